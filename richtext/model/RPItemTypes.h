// The item kinds, flags, queries and draw states of document items.
#pragma once

#include "platform/gui/Canvas.h"
#include "platform/gui/Control.h"
#include "platform/gui/Graphic.h"
#include "platform/gui/ImageList.h"
#include "platform/rtl/BitSet.h"
#include "platform/rtl/Classes.h"
#include "richtext/model/RPClasses.h"
#include "richtext/model/RPFuncs.h"
#include "richtext/model/RPStyle.h"
#include "richtext/model/RPViewServices.h"

#include <cstdint>
#include <string_view>

namespace gui {
class TBitmap;
}

namespace richtext {

class TCustomRPData;
class TCustomRPItemInfo;
class TRPRTFFontTable;

// ---- item kinds and flags ----

// Style numbers of the item kinds; 0 or more is a text style.
constexpr int32_t rpsBreak = -1;
constexpr int32_t rpsCheckpoint = -2;
constexpr int32_t rpsPicture = -3;
constexpr int32_t rpsHotspot = -4;
constexpr int32_t rpsComponent = -5;
constexpr int32_t rpsBullet = -6;
constexpr int32_t rpsBack = -7;
constexpr int32_t rpsVersionInfo = -8;
constexpr int32_t rpsDocProperty = -9;
constexpr int32_t rpsHotPicture = -10;
constexpr int32_t rpsListMarker = -11;
constexpr int32_t rpsTab = -12;
constexpr int32_t rpsTable = -60;
constexpr int32_t rpsLabel = -200;
constexpr int32_t rpsSequence = -202;
constexpr int32_t rpsFootnote = -203;
constexpr int32_t rpsEndnote = -204;
constexpr int32_t rpsNoteReference = -205;
// On a text item: the default text style of the item's paragraph style.
constexpr int32_t rpsDefStyleNo = 2147483647;

// Item option bits (0x08, UTF-16 text, is rpioUnicode of RPUni.h).
constexpr uint8_t rpioSameAsPrev = 0x01;
constexpr uint8_t rpioPageBreakBefore = 0x02;
constexpr uint8_t rpioBR = 0x04;
constexpr uint8_t rpioStored = 0x0F; // the bits RPF keeps
// Item state bits.
constexpr uint8_t rpisSpellChecked = 0x01;

// How a view treats palettes (the view's DoInPaletteMode).
enum TRPPaletteAction { rppaDoNothing, rppaAssignPalette, rppaCreateCopies, rppaCreateCopiesEx };

enum TRPItemQuery {
    iqOccupiesLine,
    iqValid,
    iqReadsBodyLines,
    iqChangesCanvasFont,
    iqUnicodeText,
    iqTextExport,
    iqHoldsFocus,
    iqMouseResizable,
    iqLiveResize,
    iqEnterable,
    iqClickSelects,
    iqHTMLBlock,
    iqFollowsTextStyle
};

enum TRPItemStyleQuery {
    isqCurrentHighlight,
    isqPrintAsBitmap,
    isqJump,
    isqTabStop,
    isqHoverRedraw,
    isqFocusRect,
    isqSizedOnDevice
};

// The view's draw state of an item, by bit.
enum TRPItemDrawState {
    rpidsSelected = 0,
    rpidsCurrent = 1,
    rpidsHover = 2,
    rpidsControlFocused = 6,
    rpidsStylePPI = 7,
    rpidsRightToLeft = 8,
    rpidsShowSpecialCharacters = 9,
    rpidsSpecialMode = 10,
    rpidsPrintToBitmap = 11
};
using TRPItemDrawStates = rtl::TSet<TRPItemDrawState, 16>;

// Extra properties travelling in RPF as "name=value" lines.
enum TRPExtraItemProperty {
    rpeipNone,
    rpeipVShift,
    rpeipVShiftAbs,
    rpeipImageWidth,
    rpeipImageHeight,
    rpeipTransparent,
    rpeipTransparentMode,
    rpeipTransparentColor,
    rpeipMinHeightOnPage,
    rpeipSpacing,
    rpeipResizable,
    rpeipDeleteProtect,
    rpeipNoHTMLImageSize,
    rpeipAnimationInterval,
    rpeipVisible
};
enum TRPExtraItemStrProperty { rpespNone, rpespHint, rpespAlt, rpespImageFileName };
// The RPF names of the codes ("" for none).
std::string_view RPExtraIntPropertyName(TRPExtraItemProperty Code);
std::string_view RPExtraStrPropertyName(TRPExtraItemStrProperty Code);

// Writes "name=value". String values have their line breaks encoded, so
// that a value can never split its record; reading decodes them.
void RPFWriteExtraIntProperty(rtl::TStream& Stream, TRPExtraItemProperty Code, int32_t Value);
void RPFWriteExtraStrProperty(rtl::TStream& Stream, TRPExtraItemStrProperty Code,
                              std::string_view Value);

// How an item answers when a document asks it for a sub-document.
enum TRPSubDataPosition {
    rpdpFirst = 0,
    rpdpLast = 1,
    rpdpCurrentUp = 2,
    rpdpCurrentDown = 3,
    rpdpNext = 4,
    rpdpPrev = 5
};

} // namespace richtext
