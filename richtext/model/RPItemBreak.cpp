// The break item: a horizontal line on a line of its own, solid, dotted,
// dashed, outlined or sunken, in its colour or that of text style 0, on
// screen and on paper, and its HTML, RTF and RPF forms.
#include "richtext/model/CRPData.h"
#include "richtext/model/RPFMisc.h"
#include "richtext/model/RPUni.h"

#include "platform/rtl/SysUtils.h"

#include <cmath>

namespace richtext {

// Keeps a line's colour, style and thickness and turns them into pixels, plain text, HTML, RTF or
// an RPF record. Painting and printing share one geometry: a margin of five screen pixels at each
// end, and the line centred five pixels below the item's top. Both resolve the colour through
// LineColor, while the saved forms work from the raw Color, so a line without a colour of its own
// stays that way in a file. SaveRPFHeaderFields and ReadRPFHeaderFields must agree on the order of
// the three fields, and an RTF export needs FillRTFTables before SaveRTF.
RTL_DEFINE_CLASS(TRPBreakItemInfo, TRPFullLineItemInfo);

// The item is made directly rather than through the registry, so Created is called here by hand,
// before the line's own fields are set.
std::unique_ptr<TRPBreakItemInfo> TRPBreakItemInfo::CreateWith(TCustomRPData* RPData,
                                                               uint8_t ALineWidth,
                                                               TRPBreakLineStyle ALineStyle,
                                                               gui::TColor AColor) {
    auto item = std::make_unique<TRPBreakItemInfo>();
    item->Created(RPData);
    item->LineWidth = ALineWidth;
    item->LineStyle = ALineStyle;
    item->Color = AColor;
    return item;
}

// clNone means "follow text style 0" and is resolved at each drawing, so a change to that style
// shows without touching the item. The style sheet must hold at least one text style.
gui::TColor TRPBreakItemInfo::LineColor(const TRPStyle& RPStyle) const {
    return Color != gui::clNone ? Color : RPStyle.GetTextStyles().GetItem(0)->Color;
}

// Answers false for bitmap printing whatever the base class says, as Print below draws straight on
// the printer canvas.
bool TRPBreakItemInfo::GetStyleBoolProperty(TRPItemStyleQuery Query, TRPStyle& RPStyle) const {
    if (Query == isqPrintAsBitmap) return false;
    return TRPFullLineItemInfo::GetStyleBoolProperty(Query, RPStyle);
}

void TRPBreakItemInfo::AssignProperties(const TCustomRPItemInfo& Source) {
    // A source of another kind leaves the line's fields as they are; the base properties are still
    // copied below.
    if (auto* s = dynamic_cast<const TRPBreakItemInfo*>(&Source)) {
        LineWidth = s->LineWidth;
        Color = s->Color;
        LineStyle = s->LineStyle;
    }
    TRPFullLineItemInfo::AssignProperties(Source);
}

namespace {

// The kind of RPDrawStyledLine for a line style.
int32_t StyledLineKind(TRPBreakLineStyle style) {
    return style == blsDotted ? 1 : style == blsDashed ? 3 : 0;
}

// A one-pixel 3-D frame: left and top in one colour, right and bottom in
// the other (those two only when the box is at least a pixel high).
void Frame3D(gui::TCanvas& canvas, const gui::TRect& r, gui::TColor topLeft,
             gui::TColor bottomRight) {
    canvas.Pen.Width = 1;
    canvas.Pen.Style = gui::psSolid;
    canvas.Pen.Color = topLeft;
    canvas.MoveTo(r.Left, r.Bottom);
    canvas.LineTo(r.Left, r.Top);
    canvas.LineTo(r.Right, r.Top);
    // The corners are inclusive, so a line one pixel thick arrives with Bottom equal to Top and is
    // finished by the top edge alone.
    if (r.Bottom - r.Top < 1) return;
    canvas.Pen.Color = bottomRight;
    canvas.MoveTo(r.Right, r.Top);
    canvas.LineTo(r.Right, r.Bottom);
    // LineTo leaves out its end point, so the stroke runs one pixel past Left to fill the bottom
    // left corner.
    canvas.LineTo(r.Left - 1, r.Bottom);
}

} // namespace

void TRPBreakItemInfo::PaintFullWidth(int32_t Left, int32_t Right, int32_t Top,
                                      gui::TCanvas& Canvas, TRPItemDrawStates State,
                                      TRPStyle& RPStyle, IRPFormattedData*) {
    const gui::TColor color = LineColor(RPStyle);
    Canvas.Pen.Color = color;
    Canvas.Pen.Style = gui::psInsideFrame;
    Canvas.Brush.Style = gui::bsClear;
    const int32_t x1 = Left + 5, x2 = Right - 5, y = Top + 5, w = LineWidth;
    switch (LineStyle) {
    case blsRectangle:
        Canvas.Pen.Width = 1;
        // Splitting w this way keeps the full thickness for odd values: w = 3 spans y - 1 to y +
        // 2, where w / 2 on both sides would lose a pixel.
        Canvas.Rectangle(x1, y - w / 2, x2, y + w - w / 2);
        break;
    case bls3D:
        // Frame3D takes inclusive corners while Rectangle excludes its right and bottom edges,
        // hence one less on both here.
        Frame3D(Canvas, {x1, y - w / 2, Right - 6, y + w - w / 2 - 1}, gui::clBtnShadow,
                gui::clBtnFace);
        break;
    default:
        RPDrawStyledLine(Canvas, color, StyledLineKind(LineStyle), 0, y, x2, x1, w);
        break;
    }
    // The pen is put back to a solid single pixel before the selection frame, which would
    // otherwise take on the line's own pen.
    Canvas.Pen.Style = gui::psSolid;
    Canvas.Pen.Width = 1;
    Canvas.Brush.Style = gui::bsClear;
    if (State.Contains(rpidsSelected)) {
        const gui::TColor selection =
            State.Contains(rpidsControlFocused) ? RPStyle.SelColor : RPStyle.InactiveSelColor;
        if (selection != gui::clNone) {
            Canvas.Pen.Color = selection;
            // The frame lies one pixel outside the line above and below, so even a thin line stays
            // visible inside it.
            Canvas.Rectangle(x1, y - w / 2 - 1, x2, y + w - w / 2 + 1);
        }
    }
}

void TRPBreakItemInfo::Print(gui::TCanvas& Canvas, int32_t X, int32_t Y, int32_t X2, bool,
                             const TRPScreenDeviceInfo& Sad, TCustomRPData* RPData,
                             TRPDrawLineInfo*, int32_t, TRPColorMode ColorMode) {
    TRPStyle* style = RPData ? RPData->GetRPStyle() : nullptr;
    // Without a document there is no style sheet to take colours from, so nothing is printed.
    if (!style) return;
    const gui::TColor color = RPApplyColorModeText(LineColor(*style), ColorMode);
    Canvas.Pen.Style = gui::psInsideFrame;
    Canvas.Pen.Color = color;
    Canvas.Brush.Style = gui::bsClear;
    // Margins are scaled per axis because a printer's horizontal and vertical resolutions may
    // differ; the thickness uses the vertical one.
    const int32_t dy5 = RPScreenToDeviceY(5, Sad), dx5 = RPScreenToDeviceX(5, Sad);
    const int32_t w = RPScreenToDeviceY(LineWidth, Sad);
    const int32_t x1 = X + dx5, x2 = X2 - dx5, y = Y + dy5, top = y - w / 2;
    switch (LineStyle) {
    case blsRectangle:
        Canvas.Pen.Width = std::max(RPScreenToDeviceY(1, Sad), 1);
        Canvas.Rectangle(x1, top, x2, top + w);
        break;
    // A one-pixel frame would be hairline thin on paper, so several are nested, each a pixel
    // further in: 600 dpi against a 96 dpi screen gives 6.25, rounded to 6 frames.
    case bls3D: {
        const int32_t frames =
            Sad.ppiyScreen > 0
                ? static_cast<int32_t>(std::lround(double(Sad.ppiyDevice) / Sad.ppiyScreen))
                : 1;
        const gui::TColor shadow = RPApplyColorModeText(gui::clBtnShadow, ColorMode);
        const gui::TColor light = RPApplyColorModeText(gui::clBtnHighlight, ColorMode);
        for (int32_t i = 0; i < frames; ++i)
            Frame3D(Canvas, {x1 + i, top + i, x2 - 1 - i, top + w - 1 - i}, shadow, light);
        break;
    }
    default:
        RPDrawStyledLine(Canvas, color, StyledLineKind(LineStyle), 0, y, x2, x1, w);
        break;
    }
    Canvas.Pen.Style = gui::psSolid;
    Canvas.Pen.Width = 1;
}

std::string TRPBreakItemInfo::AsText(int32_t Width, TCustomRPData*, bool) {
    // Width is raised to at least 1, since a negative value cast to size_t would ask for an
    // enormous string.
    return std::string(static_cast<size_t>(std::max(Width, 1)), LineWidth >= 2 ? '=' : '-');
}

// Writes one of three tags: with a style attribute when CSS is allowed and there is something to
// put in it, otherwise plain attributes, with or without a colour. A solid line without a colour
// thus takes the plain form even under CSS, and dots or dashes are lost when CSS is off.
void TRPBreakItemInfo::SaveToHTML(rtl::TStream& Stream, TCustomRPData& RPData, int32_t,
                                  const std::string&, const std::string&, int32_t&, gui::TColor,
                                  TRPSaveOptions SaveOptions, bool UseCSS, TRPHTMLBulletInfos&) {
    std::string title;
    if (!Hint.empty()) {
        title = RPMakeHintAttr(1, Hint) + " ";
        if (SaveOptions.Contains(rpsoUTF8))
            title = RPAnsiToUTF8(RPData.GetDefaultCodePage(), title);
    }
    std::string style;
    if (UseCSS || SaveOptions.Contains(rpsoForceNonTextCSS)) {
        if (Color != gui::clNone) style = "color : " + RPColorToHTML(Color, false);
        if (LineStyle == blsDotted || LineStyle == blsDashed)
            style = RPAppendWithSeparator(
                style, LineStyle == blsDotted ? "border-style: dotted" : "border-style: dashed",
                "; ");
    }
    const std::string noshade = RPHTMLFlagAttr("noshade", SaveOptions);
    const std::string size = RPHTMLIntAttrValue(LineWidth, SaveOptions);
    const std::string end = RPHTMLTagEnd(SaveOptions);
    std::string html;
    if (!style.empty())
        html = "<hr " + noshade + " size=" + size + " " + title + "style=\"" + style + "\"" + end +
               ">";
    else if (Color == gui::clNone)
        html = "<hr " + noshade + " " + title + "size=" + size + end + ">";
    else
        html = "<hr " + noshade + " size=" + size + " " + title +
               "color=" + RPColorToHTML(Color, true) + end + ">";
    RPStreamWrite(Stream, html);
}

void TRPBreakItemInfo::FillRTFTables(TRPColorList& ColorList, TRPIntegerList&, TCustomRPData&) {
    // SaveRTF looks this colour up by index; a colour missing from the table falls back to index 0
    // there.
    ColorList.AddUnique(Color);
}

// The line becomes the bottom border of an empty paragraph, set in 3-point type (fs6 counts
// half-points) to keep it low. The border is a single one for every LineStyle. The closing pard
// stops it from carrying over to the next paragraph, and the table prefix is repeated because pard
// clears that too.
void TRPBreakItemInfo::SaveRTF(rtl::TStream& Stream, TCustomRPData&, int32_t, int32_t Level,
                               const TRPColorList& ColorList, TRPRTFFontTable&, TRPIntegerList&,
                               TRPIntegerList&, double TwipsPerPixel) {
    const std::string table = Level == 0   ? ""
                              : Level == 1 ? "\\intbl\\itap1"
                                           : "\\itap" + rtl::IntToStr(Level);
    // RTF allows border widths of at most 75 twips.
    const auto width = std::clamp<long>(std::lround(LineWidth * TwipsPerPixel), 0, 75);
    const int32_t colorIndex = Color == gui::clNone ? 0 : std::max(ColorList.IndexOf(Color), 0);
    RPStreamWrite(Stream, "\\pard" + table + "\\plain\\fs6\\brdrb\\brdrs\\brdrw" +
                              rtl::IntToStr(static_cast<int32_t>(width)) + "\\brdrcf" +
                              rtl::IntToStr(colorIndex) + "\\par\\pard" + table);
}

std::string TRPBreakItemInfo::SaveRPFHeaderFields(TCustomRPData*) const {
    return rtl::IntToStr(Color) + " " + rtl::IntToStr(LineStyle) + " " + rtl::IntToStr(LineWidth);
}

bool TRPBreakItemInfo::ReadRPFHeaderFields(std::string_view Rest, TCustomRPData*) {
    // A header that ends before the line's fields is accepted and gives a solid, one-pixel line in
    // the colour of text style 0.
    if (Rest.empty() || Rest[0] == '\0' || Rest[0] == '\r' || Rest[0] == '\n') {
        Color = gui::clNone;
        LineStyle = blsSolid;
        LineWidth = 1;
        return true;
    }
    // Values are read into locals and checked first, so a refused record leaves the item
    // unchanged.
    int32_t color, style, width;
    if (!RPFReadInteger(Rest, color) || !RPFReadInteger(Rest, style) ||
        !RPFReadInteger(Rest, width))
        return false;
    // A style the engine does not know, or a width beyond a byte, is bad
    // data rather than a line to guess at.
    if (style < blsSolid || style > blsDashed || width < 0 || width > 255) return false;
    Color = static_cast<gui::TColor>(color);
    LineStyle = static_cast<TRPBreakLineStyle>(style);
    LineWidth = static_cast<uint8_t>(width);
    return true;
}

void TRPBreakItemInfo::SaveRPF(rtl::TStream& Stream, TCustomRPData& RPData, int32_t, int32_t ParaNo,
                               const std::string&, bool) {
    // The line count announced in the header must match what SaveRPFExtraProperties writes next.
    // ForceSameAsPrev is ignored, as a break fills a line of its own and cannot continue a
    // paragraph.
    WriteRPFHeader(Stream, RPData, GetRPFExtraPropertyCount(), ParaNo, false, 0);
    SaveRPFExtraProperties(Stream);
}

} // namespace richtext
