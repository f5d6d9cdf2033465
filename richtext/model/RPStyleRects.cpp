// Four-sided values, paragraph borders and backgrounds, and tab stops.
#include "platform/rtl/SysUtils.h"
#include "richtext/model/RPFuncs.h"
#include "richtext/model/RPMapWht.h"
#include "richtext/model/RPStyleProps.h"

#include <algorithm>

namespace richtext {

using props::As;

// ---- TRPRect ----

RTL_DEFINE_CLASS(TRPRect, rtl::TPersistent);

// Another TRPRect is copied side by side. A source of a different class goes to the inherited
// Assign, so the cast decides the path and no side is touched here in that case.
void TRPRect::Assign(const rtl::TPersistent& Source) {
    if (auto* r = dynamic_cast<const TRPRect*>(&Source))
        AssignSelectedSides(*r, true, true, true, true);
    else
        TPersistent::Assign(Source);
}

void TRPRect::AssignSelectedSides(const TRPRect& Source, bool ALeft, bool ATop, bool ARight,
                                  bool ABottom) {
    if (ALeft) Left = Source.Left;
    if (ATop) Top = Source.Top;
    if (ARight) Right = Source.Right;
    if (ABottom) Bottom = Source.Bottom;
}

void TRPRect::SetAll(int32_t Value) {
    Top = Left = Right = Bottom = Value;
}

// Treats Rect as four separate margins, not as coordinates: each side becomes the larger of the
// two values and never shrinks. With Left = 5, a Rect.Left of 3 becomes 5 and one of 8 stays 8.
// Calling it for several objects in turn gathers the largest margin of each side.
void TRPRect::ExtendRect(gui::TRect& Rect) const {
    Rect.Left = std::max(Rect.Left, Left);
    Rect.Top = std::max(Rect.Top, Top);
    Rect.Right = std::max(Rect.Right, Right);
    Rect.Bottom = std::max(Rect.Bottom, Bottom);
}

// Moves the edges outward, so left and top are subtracted while right and bottom are added. With
// all sides 5, the rectangle 100,100,200,200 becomes 95,95,205,205; negative values move the edges
// inward.
void TRPRect::InflateRect(gui::TRect& Rect) const {
    Rect.Left -= Left;
    Rect.Top -= Top;
    Rect.Right += Right;
    Rect.Bottom += Bottom;
}

// The same outward move as InflateRect, for device coordinates: left and right are converted with
// the horizontal scale, top and bottom with the vertical one, since the two may differ.
void TRPRect::InflateRectScaled(gui::TRect& Rect, const TRPScreenDeviceInfo& ScreenDevice) const {
    Rect.Left -= RPScreenToDeviceX(Left, ScreenDevice);
    Rect.Top -= RPScreenToDeviceY(Top, ScreenDevice);
    Rect.Right += RPScreenToDeviceX(Right, ScreenDevice);
    Rect.Bottom += RPScreenToDeviceY(Bottom, ScreenDevice);
}

bool TRPRect::IsEqual(const TRPRect& Value) const {
    return IsEqualExcept(Value, false, false, false, false);
}

// An ignored side counts as equal, so with all four flags set the result is true for any Value.
// IsEqual is this test with nothing ignored.
bool TRPRect::IsEqualExcept(const TRPRect& Value, bool IgnoreLeft, bool IgnoreTop, bool IgnoreRight,
                            bool IgnoreBottom) const {
    return (IgnoreLeft || Left == Value.Left) && (IgnoreTop || Top == Value.Top) &&
           (IgnoreRight || Right == Value.Right) && (IgnoreBottom || Bottom == Value.Bottom);
}

// The four sides are compared independently with the same Weight and their results added.
int32_t TRPRect::GetSimilarity(const TRPRect& Value, int32_t Weight) const {
    return RPWeightedSimilarity(Left, Value.Left, Weight) +
           RPWeightedSimilarity(Top, Value.Top, Weight) +
           RPWeightedSimilarity(Right, Value.Right, Weight) +
           RPWeightedSimilarity(Bottom, Value.Bottom, Weight);
}

// The table is built on the first call and then shared by all callers. A side equal to 0 is not
// written, so an object being read must already hold 0 there; a changed default would alter what
// existing documents mean.
const TRPPropertyTable& RPRectProperties() {
    using namespace props;
    static const TRPPropertyTable table = [] {
        TRPPropertyTable t;
        t.Add(Int("Left", &TRPRect::Left, 0));
        t.Add(Int("Right", &TRPRect::Right, 0));
        t.Add(Int("Top", &TRPRect::Top, 0));
        t.Add(Int("Bottom", &TRPRect::Bottom, 0));
        return t;
    }();
    return table;
}

// ---- TRPBooleanRect ----

RTL_DEFINE_CLASS(TRPBooleanRect, rtl::TPersistent);

void TRPBooleanRect::Assign(const rtl::TPersistent& Source) {
    if (auto* r = dynamic_cast<const TRPBooleanRect*>(&Source))
        AssignSelectedSides(*r, true, true, true, true);
    else
        TPersistent::Assign(Source);
}

void TRPBooleanRect::SetValues(bool ALeft, bool ATop, bool ARight, bool ABottom) {
    Left = ALeft;
    Top = ATop;
    Right = ARight;
    Bottom = ABottom;
}

void TRPBooleanRect::AssignSelectedSides(const TRPBooleanRect& Source, bool ALeft, bool ATop,
                                         bool ARight, bool ABottom) {
    if (ALeft) Left = Source.Left;
    if (ATop) Top = Source.Top;
    if (ARight) Right = Source.Right;
    if (ABottom) Bottom = Source.Bottom;
}

bool TRPBooleanRect::IsEqual(const TRPBooleanRect& Value) const {
    return IsEqualToValues(Value.Left, Value.Top, Value.Right, Value.Bottom);
}

bool TRPBooleanRect::IsEqualToValues(bool ALeft, bool ATop, bool ARight, bool ABottom) const {
    return Left == ALeft && Top == ATop && Right == ARight && Bottom == ABottom;
}

// False for a mixed rectangle whichever Value is given, so a false result for true does not mean
// that all sides are off.
bool TRPBooleanRect::IsAllEqual(bool Value) const {
    return IsEqualToValues(Value, Value, Value, Value);
}

bool TRPBooleanRect::IsEqualExcept(const TRPBooleanRect& Value, bool IgnoreLeft, bool IgnoreTop,
                                   bool IgnoreRight, bool IgnoreBottom) const {
    return (IgnoreLeft || Left == Value.Left) && (IgnoreTop || Top == Value.Top) &&
           (IgnoreRight || Right == Value.Right) && (IgnoreBottom || Bottom == Value.Bottom);
}

// The default is true here, unlike the 0 of RPRectProperties: a side that is switched on leaves
// nothing in the stored form, and just the switched-off sides are written.
const TRPPropertyTable& RPBooleanRectProperties() {
    using namespace props;
    static const TRPPropertyTable table = [] {
        TRPPropertyTable t;
        t.Add(Bool("Left", &TRPBooleanRect::Left, true));
        t.Add(Bool("Right", &TRPBooleanRect::Right, true));
        t.Add(Bool("Top", &TRPBooleanRect::Top, true));
        t.Add(Bool("Bottom", &TRPBooleanRect::Bottom, true));
        return t;
    }();
    return table;
}

// ---- TRPBorder ----

RTL_DEFINE_CLASS(TRPBorder, rtl::TPersistent);

// Copying runs through the property table, so a new member is assigned once it has a table entry
// with a copy function. The two nested rectangles are copied whole by the extra entry that Nested
// adds for each of them.
void TRPBorder::Assign(const rtl::TPersistent& Source) {
    if (dynamic_cast<const TRPBorder*>(&Source))
        RPBorderProperties().Copy(*this, Source);
    else
        TPersistent::Assign(Source);
}

// Sums the lines and the gaps between them. The thick styles have one normal line and one of
// double width, hence three widths but a single gap. With Width = 2 and InternalWidth = 3 a double
// border gives 7, a triple one 12 and a thick one 9.
int32_t TRPBorder::GetTotalWidth() const {
    switch (Style) {
    case rpbSingle:
        return Width;
    case rpbDouble:
        return 2 * Width + InternalWidth;
    case rpbTriple:
        return 3 * Width + 2 * InternalWidth;
    case rpbThickInside:
    case rpbThickOutside:
        return 3 * Width + InternalWidth;
    default:
        return 0;
    }
}

void TRPBorder::Draw(const gui::TRect& Rect, gui::TCanvas& Canvas) const {
    // This exit is needed: DrawLines takes any style it does not name as a single line, so rpbNone
    // would be drawn as one.
    if (Style == rpbNone) return;
    gui::TRect r = Rect;
    BorderOffsets.InflateRect(r);
    DrawLines(r, Canvas, rpcmColor, 1, InternalWidth, Width);
}

// The scaled counterpart of Draw: offsets, line width, gap and the one-pixel step are all
// converted to device units before DrawLines runs.
void TRPBorder::DrawScaled(const gui::TRect& Rect, gui::TCanvas& Canvas, TRPColorMode ColorMode,
                           const TRPScreenDeviceInfo& ScreenDevice) const {
    if (Style == rpbNone) return;
    gui::TRect r = Rect;
    BorderOffsets.InflateRectScaled(r, ScreenDevice);
    // Line width and gap use the vertical scale for all four sides, so vertical and horizontal
    // lines come out equally thick even where the two resolutions differ.
    DrawLines(r, Canvas, ColorMode, RPScreenToDeviceY(1, ScreenDevice),
              RPScreenToDeviceY(InternalWidth, ScreenDevice),
              RPScreenToDeviceY(Width, ScreenDevice));
}

// Draws one rectangle per line of the style, from the inside outward, enlarging its own copy of
// the rectangle after each pass. The parameters unit, gap and width are already in the units of
// the canvas, while the members Width and Style remain unscaled.
void TRPBorder::DrawLines(gui::TRect r, gui::TCanvas& canvas, TRPColorMode colorMode, int32_t unit,
                          int32_t gap, int32_t width) const {
    gui::TColor color = Color;
    switch (colorMode) {
    case rpcmColor:
        break;
    case rpcmPrinterColor:
        color = RPToPrinterColor(Color);
        break;
    case rpcmGrayScale:
        color = RPColorToGray(RPToPrinterColor(Color));
        break;
    default:
        // The color modes without a case of their own draw the border in black, whatever Color
        // holds.
        color = gui::clBlack;
    }
    canvas.Pen.Style = gui::psInsideFrame;
    canvas.Pen.Color = color;
    // Both thick styles consist of two lines; they differ from rpbDouble in the pen width chosen
    // in the loop.
    const int32_t count =
        Style == rpbTriple                                                          ? 3
        : Style == rpbDouble || Style == rpbThickInside || Style == rpbThickOutside ? 2
                                                                                    : 1;
    // Both directions, so that both end pixels are drawn.
    auto side = [&](bool visible, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        if (!visible) return;
        canvas.MoveTo(x1, y1);
        canvas.LineTo(x2, y2);
        canvas.LineTo(x1, y1);
    };
    // Counts down, so the first pass draws the innermost line and n == 1 is the outermost. That is
    // why rpbThickOutside doubles the pen at n == 1 and rpbThickInside at n == 2.
    for (int32_t n = count; n >= 1; --n) {
        bool thick = (Style == rpbThickOutside && n == 1) || (Style == rpbThickInside && n == 2);
        canvas.Pen.Width = thick ? 2 * width : width;
        side(VisibleBorders.Top, r.Left, r.Top, r.Right, r.Top);
        side(VisibleBorders.Right, r.Right, r.Top, r.Right, r.Bottom);
        side(VisibleBorders.Bottom, r.Right, r.Bottom, r.Left, r.Bottom);
        side(VisibleBorders.Left, r.Left, r.Bottom, r.Left, r.Top);
        // The next line lies one unit plus the gap further out on every side: with unit 1 and gap
        // 2, a left edge at 10 moves to 7. The enlargement after the last pass has no effect, as r
        // is a local copy.
        r = {r.Left - unit - gap, r.Top - unit - gap, r.Right + unit + gap, r.Bottom + unit + gap};
        // Tests the unscaled member, so the correction applies to a border of Width 1 at any
        // resolution. With unit 1 and gap 1, the rectangle 10,10,20,20 first grows to 8,8,22,22;
        // rpbThickOutside then makes it 8,8,23,23 and rpbThickInside 7,7,22,22.
        if (Width == 1 && Style == rpbThickOutside) {
            r.Right += unit;
            r.Bottom += unit;
        } else if (Width == 1 && Style == rpbThickInside) {
            r.Left -= unit;
            r.Top -= unit;
        }
    }
    // The pen width returns to 1, but the pen keeps the style and color set above. Code that draws
    // on the same canvas afterwards has to set its own.
    canvas.Pen.Width = 1;
}

bool TRPBorder::IsEqual(const TRPBorder& Value) const {
    return IsEqualExcept(Value, {});
}

// A property in Ignored counts as equal. The nested rectangles take flags that say what to ignore,
// so keep is negated when passed on to them.
bool TRPBorder::IsEqualExcept(const TRPBorder& Value, TRPParaInfoProperties Ignored) const {
    auto keep = [&](TRPParaInfoProperty p) { return !Ignored.Contains(p); };
    return (!keep(rppiBorder_Color) || Color == Value.Color) &&
           (!keep(rppiBorder_Style) || Style == Value.Style) &&
           (!keep(rppiBorder_Width) || Width == Value.Width) &&
           (!keep(rppiBorder_InternalWidth) || InternalWidth == Value.InternalWidth) &&
           BorderOffsets.IsEqualExcept(Value.BorderOffsets, !keep(rppiBorder_BO_Left),
                                       !keep(rppiBorder_BO_Top), !keep(rppiBorder_BO_Right),
                                       !keep(rppiBorder_BO_Bottom)) &&
           VisibleBorders.IsEqualExcept(Value.VisibleBorders, !keep(rppiBorder_Vis_Left),
                                        !keep(rppiBorder_Vis_Top), !keep(rppiBorder_Vis_Right),
                                        !keep(rppiBorder_Vis_Bottom));
}

// Copies the properties named in the set and leaves the others as they are. Members of the set
// that do not concern the border have no effect, so a set covering the whole paragraph can be
// passed.
void TRPBorder::AssignSelectedProperties(const TRPBorder& Source,
                                         TRPParaInfoProperties Properties) {
    auto has = [&](TRPParaInfoProperty p) { return Properties.Contains(p); };
    if (has(rppiBorder_Color)) Color = Source.Color;
    if (has(rppiBorder_Style)) Style = Source.Style;
    if (has(rppiBorder_Width)) Width = Source.Width;
    if (has(rppiBorder_InternalWidth)) InternalWidth = Source.InternalWidth;
    BorderOffsets.AssignSelectedSides(Source.BorderOffsets, has(rppiBorder_BO_Left),
                                      has(rppiBorder_BO_Top), has(rppiBorder_BO_Right),
                                      has(rppiBorder_BO_Bottom));
    VisibleBorders.AssignSelectedSides(Source.VisibleBorders, has(rppiBorder_Vis_Left),
                                       has(rppiBorder_Vis_Top), has(rppiBorder_Vis_Right),
                                       has(rppiBorder_Vis_Bottom));
}

// Scores side by side, higher meaning more alike. A side shown in neither border adds 20000, a
// side shown in just one takes 20000 off, and a side shown in both adds the likeness of its
// offsets and of the line itself. Two borders with rpbNone score 4 * 20000 = 80000; one with a
// single visible side against none scores 60000 - 20000 = 40000.
int32_t TRPBorder::GetSimilarity(const TRPBorder& Value) const {
    const bool own[4] = {VisibleBorders.Left, VisibleBorders.Top, VisibleBorders.Right,
                         VisibleBorders.Bottom};
    const bool other[4] = {Value.VisibleBorders.Left, Value.VisibleBorders.Top,
                           Value.VisibleBorders.Right, Value.VisibleBorders.Bottom};
    const int32_t ownOffsets[4] = {BorderOffsets.Left, BorderOffsets.Top, BorderOffsets.Right,
                                   BorderOffsets.Bottom};
    const int32_t otherOffsets[4] = {Value.BorderOffsets.Left, Value.BorderOffsets.Top,
                                     Value.BorderOffsets.Right, Value.BorderOffsets.Bottom};
    int64_t result = 0;
    int32_t both = 0;
    for (int side = 0; side < 4; ++side) {
        // A side counts as shown only if the border has a style at all, so the VisibleBorders
        // flags of an rpbNone border carry no weight.
        bool a = Style != rpbNone && own[side];
        bool b = Value.Style != rpbNone && other[side];
        if (a && b) {
            ++both;
            result += RPWeightedSimilarity(ownOffsets[side], otherOffsets[side], 100);
        } else if (a || b) {
            result -= 20000;
        } else {
            result += 20000;
        }
    }
    // Color, widths and style belong to the whole border, so their likeness is worked out once and
    // multiplied by the number of sides shown in both. With no such side they do not count.
    int64_t perSide = RPColorSimilarity(Color, Value.Color, 3333, 3000) +
                      RPWeightedSimilarity(Width, Value.Width, 1000) +
                      RPWeightedSimilarity(InternalWidth, Value.InternalWidth, 1000) +
                      (Style == Value.Style ? 1000 : 0);
    result += both * perSide;
    // The sum is kept in 64 bits and limited at the end, so the intermediate steps cannot wrap
    // around.
    return rtl::Clamp32(result);
}

const TRPPropertyTable& RPBorderProperties() {
    using namespace props;
    // The position of a name is the ordinal of its value in the enumeration, for writing as well
    // as reading, so the order has to follow the enumeration. The list must be static because the
    // codec in the table keeps a pointer to it.
    static const TNames styles = {"rpbNone",   "rpbSingle",      "rpbDouble",
                                  "rpbTriple", "rpbThickInside", "rpbThickOutside"};
    static const TRPPropertyTable table = [] {
        TRPPropertyTable t;
        t.Add(Int("Color", &TRPBorder::Color, gui::clWindowText));
        t.Add(Enum("Style", &TRPBorder::Style, styles, rpbNone));
        t.Add(Int("Width", &TRPBorder::Width, 1));
        t.Add(Int("InternalWidth", &TRPBorder::InternalWidth, 1));
        // Stores the sides under dotted names such as "VisibleBorders.Left" and adds a nameless
        // entry that copies the whole member. Without that entry, Assign would leave the nested
        // rectangle unchanged.
        Nested(t, "VisibleBorders", &TRPBorder::VisibleBorders, RPBooleanRectProperties());
        Nested(t, "BorderOffsets", &TRPBorder::BorderOffsets, RPRectProperties());
        return t;
    }();
    return table;
}

// ---- TRPBackgroundRect ----

RTL_DEFINE_CLASS(TRPBackgroundRect, rtl::TPersistent);

void TRPBackgroundRect::Assign(const rtl::TPersistent& Source) {
    if (dynamic_cast<const TRPBackgroundRect*>(&Source))
        RPBackgroundRectProperties().Copy(*this, Source);
    else
        TPersistent::Assign(Source);
}

// Fills Rect as given; BorderOffsets are not applied here, so a caller that wants them must
// enlarge the rectangle first.
void TRPBackgroundRect::Draw(const gui::TRect& Rect, gui::TCanvas& Canvas,
                             TRPColorMode ColorMode) const {
    // A background of clNone is transparent, and the two black modes draw no background at all.
    // The canvas is left untouched in these cases.
    if (Color == gui::clNone || ColorMode == rpcmBlackAndWhite || ColorMode == rpcmBlackOnWhite)
        return;
    Canvas.Brush.Style = gui::bsSolid;
    Canvas.Brush.Color = RPApplyColorModeBack(Color, ColorMode);
    Canvas.Pen.Style = gui::psClear;
    // One more at the right and bottom, so that the last column and row of Rect are covered too:
    // 0,0,9,9 is passed as 0,0,10,10.
    Canvas.FillRect({Rect.Left, Rect.Top, Rect.Right + 1, Rect.Bottom + 1});
    // Pen and brush are put into a fixed state, a solid pen and a clear brush, not back to what
    // they were before the call.
    Canvas.Pen.Style = gui::psSolid;
    Canvas.Brush.Style = gui::bsClear;
}

bool TRPBackgroundRect::IsEqual(const TRPBackgroundRect& Value) const {
    return Color == Value.Color && BorderOffsets.IsEqual(Value.BorderOffsets);
}

// Each ignored property counts as equal, as in TRPBorder::IsEqualExcept, but with the background
// members of the set.
bool TRPBackgroundRect::IsEqualExcept(const TRPBackgroundRect& Value,
                                      TRPParaInfoProperties Ignored) const {
    return (Ignored.Contains(rppiBackground_Color) || Color == Value.Color) &&
           BorderOffsets.IsEqualExcept(
               Value.BorderOffsets, Ignored.Contains(rppiBackground_BO_Left),
               Ignored.Contains(rppiBackground_BO_Top), Ignored.Contains(rppiBackground_BO_Right),
               Ignored.Contains(rppiBackground_BO_Bottom));
}

void TRPBackgroundRect::AssignSelectedProperties(const TRPBackgroundRect& Source,
                                                 TRPParaInfoProperties Properties) {
    if (Properties.Contains(rppiBackground_Color)) Color = Source.Color;
    BorderOffsets.AssignSelectedSides(
        Source.BorderOffsets, Properties.Contains(rppiBackground_BO_Left),
        Properties.Contains(rppiBackground_BO_Top), Properties.Contains(rppiBackground_BO_Right),
        Properties.Contains(rppiBackground_BO_Bottom));
}

int32_t TRPBackgroundRect::GetSimilarity(const TRPBackgroundRect& Value) const {
    return RPColorSimilarity(Color, Value.Color, 10000, 50000) +
           BorderOffsets.GetSimilarity(Value.BorderOffsets, 100);
}

// The default color is clNone, so a background without a color writes no Color entry, while any
// real color is written.
const TRPPropertyTable& RPBackgroundRectProperties() {
    using namespace props;
    static const TRPPropertyTable table = [] {
        TRPPropertyTable t;
        Nested(t, "BorderOffsets", &TRPBackgroundRect::BorderOffsets, RPRectProperties());
        t.Add(Int("Color", &TRPBackgroundRect::Color, gui::clNone));
        return t;
    }();
    return table;
}

// ---- tab stops ----

namespace {
// Indexed by the ordinal of the alignment, so the order must match the enumeration. The names in
// GetDisplayName follow the same order and have to change together with it.
const props::TNames kTabAlignNames = {"rptaLeft", "rptaRight", "rptaCenter"};
} // namespace

RTL_DEFINE_CLASS(TRPTabInfo, rtl::TCollectionItem);

// A changed position makes the owning TRPTabInfos sort itself, so the item's index may differ
// after the call. Code that walks the collection by index must allow for this. An item outside
// such a collection just keeps the value.
void TRPTabInfo::SetPosition(int32_t Value) {
    if (position_ == Value) return;
    position_ = Value;
    if (auto* tabs = dynamic_cast<TRPTabInfos*>(Collection())) tabs->SortTabs();
}

// The copy sets Position through SetPosition, so the owning collection may reorder its items while
// it runs. The remaining properties still reach this item, as it is addressed by reference and not
// by index.
void TRPTabInfo::Assign(const rtl::TPersistent& Source) {
    if (dynamic_cast<const TRPTabInfo*>(&Source))
        GetPropertyTable().Copy(*this, Source);
    else
        TCollectionItem::Assign(Source);
}

// Gives a text such as "right at 96 (......)" for a tab at 96 with the leader "."; the leader is
// repeated six times, and the brackets are left out when it is empty.
std::string TRPTabInfo::GetDisplayName() const {
    static const char* const names[] = {"left", "right", "center"};
    std::string s = std::string(names[Align]) + " at " + rtl::IntToStr(position_);
    if (!Leader.empty()) {
        s += " (";
        for (int i = 0; i < 6; ++i)
            s += Leader;
        s += ")";
    }
    return s;
}

bool TRPTabInfo::IsEqual(const TRPTabInfo& Value) const {
    return position_ == Value.position_ && Align == Value.Align && Leader == Value.Leader;
}

int32_t TRPTabInfo::GetSimilarity(const TRPTabInfo& Value) const {
    return RPWeightedSimilarity(position_, Value.position_, 200) +
           (Align == Value.Align ? 100 : 0) + (Leader == Value.Leader ? 50 : 0);
}

// Position has no stored condition and is therefore written even when it is 0, unlike Leader and
// Align, which are left out at their defaults. Reading it goes through SetPosition and so through
// the sorting.
const TRPPropertyTable& TRPTabInfo::GetPropertyTable() const {
    using namespace props;
    static const TRPPropertyTable table = [] {
        TRPPropertyTable t;
        t.Add(Accessor<TRPTabInfo, int32_t>(
            "Position", [](const TRPTabInfo& o) { return o.GetPosition(); },
            [](TRPTabInfo& o, int32_t v) { o.SetPosition(v); }, IntCodec<int32_t>{}, nullptr));
        t.Add(String("Leader", &TRPTabInfo::Leader, std::string()));
        t.Add(Enum("Align", &TRPTabInfo::Align, kTabAlignNames, rptaLeft));
        return t;
    }();
    return table;
}

RTL_DEFINE_CLASS(TRPTabInfos, rtl::TCollection);

TRPTabInfos::TRPTabInfos(rtl::TPersistent* Owner)
    : rtl::TCollection(TRPTabInfo::StaticClass()), owner_(Owner) {}

// Find needs the ascending order made here, and the index-by-index comparisons rely on it too.
void TRPTabInfos::SortTabs() {
    // Insertion sort by moves: stable, and every item ends at its rank.
    for (int32_t i = 1; i < Count(); ++i) {
        int32_t j = i;
        // The strict comparison stops at an equal position, which keeps such tabs in their former
        // order. For positions 10, 30, 20 the last item passes 30, stops after 10 and is moved
        // from index 2 to 1.
        while (j > 0 && GetItem(j - 1)->GetPosition() > GetItem(i)->GetPosition())
            --j;
        if (j != i) Move(i, j);
    }
}

// Compares items of the same index, so two lists with the same tabs are equal provided both are in
// the same order.
bool TRPTabInfos::IsEqual(const TRPTabInfos& Value) const {
    if (Count() != Value.Count()) return false;
    for (int32_t i = 0; i < Count(); ++i)
        if (!GetItem(i)->IsEqual(*Value.GetItem(i))) return false;
    return true;
}

// Binary search, valid only while the items are in ascending order of position. Returns the index
// or -1, which is also the result for an empty list. If several tabs share the position, any one
// of them may be returned.
int32_t TRPTabInfos::Find(int32_t Position) const {
    int32_t low = 0, high = Count() - 1;
    while (low <= high) {
        int32_t middle = low + (high - low) / 2;
        int32_t p = GetItem(middle)->GetPosition();
        if (p < Position)
            low = middle + 1;
        else if (p > Position)
            high = middle - 1;
        else
            return middle;
    }
    return -1;
}

// Keeps the tabs that Value holds with the same position, alignment and leader; an empty Value
// removes them all. The loop runs from the end so that a deletion does not shift the items still
// to be visited.
void TRPTabInfos::IntersectWith(const TRPTabInfos& Value) {
    for (int32_t i = Count() - 1; i >= 0; --i) {
        int32_t j = Value.Find(GetItem(i)->GetPosition());
        if (j < 0 || !GetItem(i)->IsEqual(*Value.GetItem(j))) Delete(i);
    }
}

void TRPTabInfos::AddFrom(const TRPTabInfos& Value) {
    for (int32_t i = 0; i < Value.Count(); ++i) {
        const TRPTabInfo& source = *Value.GetItem(i);
        int32_t j = Find(source.GetPosition());
        // A tab already at that position is overwritten in place, so alignment and leader of Value
        // win and no second tab is added for it.
        TRPTabInfo* target = j >= 0 ? GetItem(j) : Add();
        target->Assign(source);
    }
}

// Positions without a tab are skipped. Deleting leaves the order of the remaining tabs intact, so
// Find stays usable through the whole loop.
void TRPTabInfos::DeleteAtPositions(const TRPIntegerList& Positions) {
    for (int32_t position : Positions.Items()) {
        int32_t i = Find(position);
        if (i >= 0) Delete(i);
    }
}

// Pairs the tabs by index up to the shorter list; extra tabs of the longer one have no partner.
int32_t TRPTabInfos::GetSimilarity(const TRPTabInfos& Value) const {
    int32_t n = std::min(Count(), Value.Count());
    int64_t result = 0;
    for (int32_t i = 0; i < n; ++i)
        result += GetItem(i)->GetSimilarity(*Value.GetItem(i));
    // Comes down to minus 400 for each tab without a partner: for 3 and 5 tabs it is 2400 - 1200 -
    // 2000 = -800, and for equal counts 0. Two empty lists score 0.
    result += int64_t(n) * 800 - int64_t(400) * Count() - int64_t(400) * Value.Count();
    return rtl::Clamp32(result);
}

} // namespace richtext
