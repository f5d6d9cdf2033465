// The ruler's vocabulary: units, orientation, options of the ruler and of its
// settings objects, the kinds of items on it (indents, margins, tabs, table
// borders) and the rounding every pixel position goes through.
#pragma once

#include "platform/gui/Colors.h"
#include "platform/gui/Cursors.h"
#include "platform/gui/Input.h"
#include "platform/gui/Types.h"
#include "platform/rtl/BitSet.h"
#include "platform/rtl/SysUtils.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace ruler {

using gui::TColor;
using gui::TCursor;
using gui::TPoint;
using gui::TRect;

// Lengths in program units; the platform's extended floats.
using TRulerFloat = long double;

// The nearest integer with ties to even, and truncation toward zero.
inline int32_t Rnd(TRulerFloat x) {
    return static_cast<int32_t>(rtl::Round(static_cast<double>(x)));
}
inline int32_t Trunc(TRulerFloat x) {
    return static_cast<int32_t>(std::trunc(x));
}

enum TRulerUnits { ruInches, ruCentimeters, ruMillimeters, ruPicas, ruPixels, ruPoints };
enum TRulerType { rtHorizontal, rtVertical };
enum TBiDiModeRuler { bmUseBiDiMode, bmLeftToRight, bmRightToLeft };

enum TRulerOption {
    roAutoUpdatePrinterWidth,
    roItemsShowLastPos,
    roUseDefaultPrinterWidth,
    roScaleRelativeToMargin,
    roClipScaleAtPageSize,
    roClipTableAtPageSize,
    roSuppressScaleAtMarginGrips
};
using TRulerOptions = rtl::TSet<TRulerOption, 7>;

enum TIndentType { itBoth, itFirst, itLeft, itRight };
enum TMarginType { mtTop, mtBottom, mtLeft, mtRight };
enum TBorderType { btTop, btBottom, btLeft, btRight };

enum TTabAlign { taLeftAlign, taCenterAlign, taRightAlign, taDecimalAlign, taWordBarAlign };

enum TIndentOption {
    ioExtraShadow,
    ioKeepWithinMargins,
    ioShowFirstIndent,
    ioShowHangingIndent,
    ioShowLeftIndent,
    ioShowRightIndent,
    ioSnapToRuler
};
using TIndentOptions = rtl::TSet<TIndentOption, 7>;

enum TMarginOption { moAdjustable, moSnapToRuler };
using TMarginOptions = rtl::TSet<TMarginOption, 2>;

enum TTabOption {
    toAdvancedTabs,
    toShowDefaultTabs,
    toSnapToRuler,
    toDontShowDefaultTabsBeforeLeftIndent
};
using TTabOptions = rtl::TSet<TTabOption, 4>;
enum TAddTabOnLeftClick { taDisabled, taEnabled, taOnlyBetweenMargins };

enum TTableEditorOption { teoAdjustable, teoSnapToRuler };
using TTableEditorOptions = rtl::TSet<TTableEditorOption, 2>;
enum TTablePosition { tpAbsolute, tpFromFirstIndent, tpFromLeftIndent, tpFromMargin };
enum TTableEditorVisible { tevNever, tevOnlyWhenActive };

enum TLevelGraphic { lgType1, lgType2 };
enum TListEditorOption { leoAdjustable, leoLevelAdjustable };
using TListEditorOptions = rtl::TSet<TListEditorOption, 2>;

// What a press grabbed: nothing, or the kind of item being dragged.
enum TDragItem { diNone, diBorder, diColumn, diIndent, diMarginArea, diMarginGrip, diRow, diTab };

// Graphics of the markers (indents and list-level buttons); 0 draws nothing.
enum TMarkerGraphic {
    mgNone,
    mgIndentUp,   // Left and Right indent
    mgIndentDown, // First indent
    mgBoth,       // Both indent
    mgLevelDec1,  // level buttons, first style
    mgLevelDec2,  // level buttons, second style
    mgLevelInc1,
    mgLevelInc2
};

// An indent marker: its value (First, Left and Right; Both has none), its
// graphic and the pixel place of its top-left corner as last painted.
struct TIndent {
    TMarkerGraphic Graphic = mgNone;
    int32_t Left = 0;
    int32_t Top = 0;
    TRulerFloat Value = 0;
};
using TIndents = std::array<TIndent, 4>; // by TIndentType

// A margin: its value and the pixel place of its inner edge.
struct TMargin {
    int32_t Position = 0;
    TRulerFloat Value = 0;
};

} // namespace ruler
