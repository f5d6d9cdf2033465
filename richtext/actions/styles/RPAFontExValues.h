// What the extended font command applies to the selected text styles:
// the font's name, size, character set, colour and style, the extra
// styles, offsets, scale and spacing, each only when its member is in
// ValidProperties. Gathering over the selection keeps the members all
// styles share; the font dialog's values fill and read back the same set.
#pragma once

#include "platform/gui/Font.h"
#include "platform/gui/StdControls.h"
#include "richtext/model/RPStyleText.h"

namespace richtext {

enum TRPFontExProperty {
    rpfxFontName,
    rpfxSize,
    rpfxCharset,
    rpfxBold,
    rpfxItalic,
    rpfxUnderline,
    rpfxStrikeOut,
    rpfxOverline,
    rpfxAllCaps,
    rpfxVShift,
    rpfxColor,
    rpfxCharScale,
    rpfxCharSpacing,
    rpfxSubSuperScriptType,
    rpfxUnderlineType,
    rpfxUnderlineColor
};
using TRPFontExProperties = rtl::TSet<TRPFontExProperty, 16>;
inline const TRPFontExProperties RPAllFontExProperties = TRPFontExProperties::FromMask(0xFFFF);

struct TRPAFontExValues {
    TRPFontExProperties ValidProperties;
    gui::TFont Font;
    TRPFontStyles StyleEx;
    int32_t VShift = 0;
    int32_t CharScale = 100;
    int32_t CharSpacing = 0;
    TRPSubSuperScriptType SubSuperScriptType = rpsssNormal;
    TRPUnderlineType UnderlineType = rputNormal;
    gui::TColor UnderlineColor = gui::clNone;

    // The valid members into Info, in the order of the member list (the
    // underline's type and colour only when Info ends up underlined).
    void ApplyTo(TCustomRPFontInfo& Info) const;
    // The first style of a selection fills every value; each later one
    // removes the members whose values differ from it.
    void TakeFirst(const TCustomRPFontInfo& Info);
    void Intersect(const TCustomRPFontInfo& Info);
};

// The font dialog's controls as values: check boxes that may be greyed,
// spin edits that may be indeterminate, lists by index.
struct TRPAFontDialogValues {
    gui::TCheckBoxState Bold = gui::cbGrayed, Italic = gui::cbGrayed, StrikeOut = gui::cbGrayed,
                        Overline = gui::cbGrayed, AllCaps = gui::cbGrayed;
    int32_t UnderlineIndex = -1; // 0 none, else the underline type + 1
    bool UnderlineColorEnabled = false;
    bool UnderlineColorIndeterminate = true;
    gui::TColor UnderlineColor = gui::clNone;
    std::string FontName;
    bool ColorIndeterminate = true;
    gui::TColor Color = gui::clWindowText;
    std::string SizeText;
    bool CharsetSelected = false;
    gui::TFontCharset Charset = gui::DEFAULT_CHARSET; // of the selected entry
    bool SpacingIndeterminate = true;
    int32_t Spacing = 0;
    bool Condensed = false;
    bool CharScaleIndeterminate = true;
    int32_t CharScale = 100;
    bool ShiftIndeterminate = true;
    int32_t Shift = 0;
    bool ShiftUp = true;
    enum TScript { sNone, sNormal, sSub, sSuper } Script = sNone;
};

// The dialog filled from the gathered values (members left out stay as
// the dialog holds them: greyed, empty or indeterminate).
void RPAFillFontDialog(const TRPAFontExValues& Values, TRPAFontDialogValues& Dialog);
// The values read back from the dialog: ValidProperties holds exactly the
// members the dialog decided; a box that is not greyed sets or clears its
// bit, the scale is taken.
void RPAReadFontDialog(const TRPAFontDialogValues& Dialog, TRPAFontExValues& Values);

} // namespace richtext
