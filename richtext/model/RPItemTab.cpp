// The tab item: horizontal space whose width the line formatter sets from
// the paragraph's tab stops, drawn in a text style (background, underline,
// strike-out, overline) and optionally filled with a repeated leader.
#include "richtext/model/CRPData.h"
#include "richtext/model/RPFMisc.h"
#include "richtext/model/RPUni.h"

#include "platform/rtl/SysUtils.h"

namespace richtext {

// Supplies a tab's font metrics to layout and draws the space once its width is known. Screen
// painting and printing both end in PaintTab, which lays down background, lines, the tab symbol
// and the leader in that order, so later parts lie on top. The text style may be a real number or
// rpsDefStyleNo, which is resolved through the paragraph style whenever the tab is measured, drawn
// or converted. Saving writes the style number to RPF, a tab control word to RTF, and repeated
// spaces or leader text to HTML. During unused-style removal the style is marked first and
// renumbered after compaction.
RTL_DEFINE_CLASS(TRPTabItemInfo, TRPRectItemInfo);

int32_t TRPTabItemInfo::GetEffectiveTextStyleNo(const TRPStyle& RPStyle) const {
    if (TextStyleNo != rpsDefStyleNo) return TextStyleNo;
    // ParaNo must be a valid paragraph style here. A paragraph style without a default text style
    // (a negative number) falls back to text style 0.
    int32_t def = RPStyle.GetParaStyles().GetItem(ParaNo)->DefStyleNo;
    return def < 0 ? 0 : def;
}

bool TRPTabItemInfo::GetBoolProperty(TRPItemQuery Query) const {
    switch (Query) {
    case iqChangesCanvasFont:
    case iqTextExport:
    case iqFollowsTextStyle:
        return true;
    default:
        return TRPRectItemInfo::GetBoolProperty(Query);
    }
}

bool TRPTabItemInfo::GetStyleBoolProperty(TRPItemStyleQuery Query, TRPStyle& RPStyle) const {
    switch (Query) {
    case isqPrintAsBitmap:
        return false;
    case isqSizedOnDevice:
        return true;
    default:
        return TRPRectItemInfo::GetStyleBoolProperty(Query, RPStyle);
    }
}

namespace {
// The document's flag that lets fonts use the text styles' own resolution.
constexpr uint16_t kUseStylePPI = 0x400;
} // namespace

void TRPTabItemInfo::AdjustToDocWidth(int32_t, TRPDrawLineInfo& DrawItem, int32_t& Descent,
                                      int32_t& HShift, const TRPScreenDeviceInfo*,
                                      TCustomRPData* RPData, gui::TCanvas* Canvas, bool, bool,
                                      bool) {
    HShift = 0;
    TRPStyle* style = RPData ? RPData->GetRPStyle() : nullptr;
    // Without a style or a canvas there is no font to measure, so DrawItem stays as the caller
    // passed it.
    if (!style || !Canvas) {
        Descent = 1;
        return;
    }
    style->ApplyTextStyle(*Canvas, GetEffectiveTextStyleNo(*style), false, 0,
                          (RPData->GetFlags() & kUseStylePPI) != 0, rpbdUnspecified);
    // Height and descent come from the font alone, so a tab takes as much vertical room as text of
    // the same style. Width is left at 0 for the line formatter to replace.
    const gui::TTextMetric tm = Canvas->GetTextMetrics();
    Descent = tm.tmDescent;
    DrawItem.Height = tm.tmHeight;
    DrawItem.Width = 0;
}

void TRPTabItemInfo::Paint(int32_t X, int32_t Y, gui::TCanvas& Canvas, TRPItemDrawStates State,
                           TRPStyle& RPStyle, TRPDrawLineInfo* DrawItem) {
    // The width exists only in DrawItem, so without it nothing can be drawn.
    if (DrawItem)
        PaintTab(Canvas, X, Y, *DrawItem, RPStyle, State, State.Contains(rpidsStylePPI), false,
                 rpcmColor);
}

void TRPTabItemInfo::Print(gui::TCanvas& Canvas, int32_t X, int32_t Y, int32_t, bool,
                           const TRPScreenDeviceInfo&, TCustomRPData* RPData,
                           TRPDrawLineInfo* DrawItem, int32_t, TRPColorMode ColorMode) {
    TRPStyle* style = RPData ? RPData->GetRPStyle() : nullptr;
    // Printing passes an empty state set, and the resolution flag comes from the document instead
    // of from the draw state.
    if (DrawItem && style)
        PaintTab(Canvas, X, Y, *DrawItem, *style, {}, (RPData->GetFlags() & kUseStylePPI) != 0,
                 true, ColorMode);
}

void TRPTabItemInfo::PaintTab(gui::TCanvas& Canvas, int32_t X, int32_t Y,
                              const TRPDrawLineInfo& DrawItem, TRPStyle& RPStyle,
                              TRPItemDrawStates State, bool UseStylePPI, bool Printing,
                              TRPColorMode ColorMode) {
    const int32_t styleNo = GetEffectiveTextStyleNo(RPStyle);
    const TFontInfo& font = *RPStyle.GetTextStyles().GetItem(styleNo);
    TRPTextDrawStates textState;
    // Selection, hover and focus belong to the screen; on paper the tab keeps its normal colours.
    if (!Printing) {
        if (State.Contains(rpidsSelected)) textState.Include(rptsSelected);
        if (State.Contains(rpidsHover)) textState.Include(rptsHover);
        if (State.Contains(rpidsControlFocused)) textState.Include(rptsControlFocused);
    }
    RPStyle.ApplyTextStyleColor(Canvas, styleNo, textState, ColorMode, Printing);
    RPStyle.ApplyTextStyle(Canvas, styleNo, false, 0, UseStylePPI, rpbdUnspecified);
    const int32_t width = DrawItem.Width, height = DrawItem.Height;
    // A style without a background leaves the brush clear or its colour clNone, and whatever lies
    // under the tab stays visible.
    if (Canvas.Brush.Color != gui::clNone && Canvas.Brush.Style != gui::bsClear)
        Canvas.FillRect({X, Y, X + width, Y + height});

    const gui::TFontStyles fontStyle = Canvas.Font.GetStyle();
    const bool underline = fontStyle.Contains(gui::fsUnderline);
    const bool strikeOut = fontStyle.Contains(gui::fsStrikeOut);
    // The overline is taken from the text style because it is an extended style, while underline
    // and strike-out are read back from the canvas font.
    const bool overline = font.StyleEx.Contains(rpfsOverline);
    if (underline || strikeOut || overline) {
        // The line positions come from the outline metrics; when the font supplies none, no lines
        // are drawn.
        if (std::optional<gui::TOutlineTextMetric> otm = RPGetOutlineTextMetrics(Canvas)) {
            const int32_t ascent = otm->otmTextMetrics.tmAscent;
            const gui::TColor fontColor = Canvas.Font.GetColor();
            if (underline) {
                gui::TColor color = fontColor;
                // A selected tab keeps the canvas font's colour for its underline. Otherwise the
                // style's text colour is replaced by its underline colour, and that by the hover
                // underline colour under the mouse, with clNone meaning not set.
                if (!textState.Contains(rptsSelected)) {
                    color = font.Color;
                    if (font.UnderlineColor != gui::clNone) color = font.UnderlineColor;
                    if (textState.Contains(rptsHover) && font.HoverUnderlineColor != gui::clNone)
                        color = font.HoverUnderlineColor;
                    if (Printing) color = RPApplyColorModeText(color, ColorMode);
                }
                // The underscore position is measured upwards from the baseline and is usually
                // negative, so subtracting it moves down. With Y 100, ascent 12, thickness 2 and
                // position -3 the line lies at 100 + 12 + 1 + 3 = 116.
                const int32_t thickness = otm->otmsUnderscoreSize;
                RPDrawUnderline(Canvas, font.UnderlineType, color, thickness,
                                Y + ascent + thickness / 2 - otm->otmsUnderscorePosition,
                                X + width + 1, X - 1);
            }
            auto line = [&](int32_t penWidth, int32_t y) {
                Canvas.Pen.Color = fontColor;
                Canvas.Pen.Style = gui::psSolid;
                // A thin line may round to 0 at small font sizes; at least one pixel keeps it
                // visible.
                Canvas.Pen.Width = std::max(penWidth, 1);
                // The line reaches one pixel past the tab on both sides, as the underline does, so
                // that it meets the lines of neighbouring text.
                Canvas.MoveTo(X - 1, y);
                Canvas.LineTo(X + width + 1, y);
            };
            if (overline) line(otm->otmsUnderscoreSize, Y);
            if (strikeOut)
                line(static_cast<int32_t>(otm->otmsStrikeoutSize),
                     Y + ascent + static_cast<int32_t>(otm->otmsStrikeoutSize) / 2 -
                         otm->otmsStrikeoutPosition);
            // The pen may have been left wide by the lines above, so it is put back to a plain
            // one.
            Canvas.Pen.Style = gui::psSolid;
            Canvas.Pen.Width = 1;
        }
    }

    if (!Printing && State.Contains(rpidsShowSpecialCharacters)) {
        // A tab symbol: an arrow with a head of three short strokes.
        const int32_t a = std::clamp(width, 5, 10);
        const int32_t cx = (X + X + width + a) / 2, cy = (Y + Y + height) / 2;
        const bool rtl = State.Contains(rpidsRightToLeft);
        Canvas.Pen.Color = Canvas.Font.GetColor();
        Canvas.Pen.Style = gui::psSolid;
        Canvas.Pen.Width = 1;
        Canvas.MoveTo(cx, cy);
        Canvas.LineTo(cx - a - 1, cy);
        // The head at the line's right end (left end for right-to-left):
        // strokes 3, 5 and 5 pixels tall going inwards.
        const int32_t end = rtl ? cx - a : cx;
        const int32_t inwards = rtl ? 1 : -1;
        const int32_t halves[] = {1, 2, 2};
        for (int32_t i = 0; i < 3; ++i) {
            Canvas.MoveTo(end + inwards * i, cy - halves[i]);
            Canvas.LineTo(end + inwards * i, cy + halves[i] + 1);
        }
    }

    if (!Leader.empty()) {
        // The canvas must hold the tab's font here, because its charset selects the leader's code
        // page and its metrics give the width of one copy.
        RPStyle.ApplyTextStyle(Canvas, styleNo, false, 0, UseStylePPI, rpbdUnspecified);
        const std::u16string leader = RPRawToWideString(RPAnsiToUnicode(
            RPResolveCodePage(RPCharsetToCodePage(Canvas.Font.GetCharset())), Leader));
        const int32_t w = Canvas.TextWidth(leader);
        // A leader of zero width would keep p from advancing, and the loop would not end.
        if (w > 0) {
            // One copy's width stays free at each end. With X 0, width 32 and w 5, copies start at
            // 5, 10, 15 and 20; one at 25 would end at 30, past the limit of 27. A tab narrower
            // than three copies shows no leader.
            Canvas.Brush.Style = gui::bsClear;
            for (int32_t p = X + w; p + w <= X + width - w; p += w)
                Canvas.TextOut(p, Y, leader);
        }
    }
}

void TRPTabItemInfo::AssignProperties(const TCustomRPItemInfo& Source) {
    // A copied tab keeps its text style and leader.
    if (auto* s = dynamic_cast<const TRPTabItemInfo*>(&Source)) {
        TextStyleNo = s->TextStyleNo;
        Leader = s->Leader;
    }
    TRPRectItemInfo::AssignProperties(Source);
}

std::string TRPTabItemInfo::SaveRPFHeaderFields(TCustomRPData*) const {
    return rtl::IntToStr(TextStyleNo);
}

bool TRPTabItemInfo::ReadRPFHeaderFields(std::string_view Rest, TCustomRPData*) {
    // A header without a style number is accepted and leaves TextStyleNo as it was; a number that
    // cannot be read is reported as a failure.
    if (Rest.empty() || Rest[0] == '\0' || Rest[0] == '\r' || Rest[0] == '\n') return true;
    return RPFReadInteger(Rest, TextStyleNo);
}

void TRPTabItemInfo::SaveRPF(rtl::TStream& Stream, TCustomRPData& RPData, int32_t, int32_t ParaNo,
                             const std::string&, bool) {
    WriteRPFHeader(Stream, RPData, 0, ParaNo, false, 0);
}

void TRPTabItemInfo::SaveRTF(rtl::TStream& Stream, TCustomRPData&, int32_t, int32_t,
                             const TRPColorList&, TRPRTFFontTable&, TRPIntegerList&,
                             TRPIntegerList&, double) {
    RPStreamWrite(Stream, "\\tab ");
}

void TRPTabItemInfo::SaveToHTML(rtl::TStream& Stream, TCustomRPData& RPData, int32_t,
                                const std::string&, const std::string&, int32_t&, gui::TColor,
                                TRPSaveOptions SaveOptions, bool, TRPHTMLBulletInfos&) {
    const TRPStyle* style = RPData.GetRPStyle();
    // A missing style, or a SpacesInTab of 0 or less, counts as 8 spaces.
    const int32_t n = style && style->SpacesInTab > 0 ? style->SpacesInTab : 8;
    std::string piece = Leader.empty() ? " &nbsp;" : RPEscapeHTML(Leader, false);
    // The leader is text of the tab's style, in the page's encoding.
    if (!Leader.empty() && SaveOptions.Contains(rpsoUTF8) && style)
        piece = RPAnsiToUTF8(RPData.GetStyleCodePage(GetEffectiveTextStyleNo(*style)), piece);
    // The length is that of the raw leader, since escaping and UTF-8 may lengthen the piece
    // without adding visible characters. A plain piece counts as two spaces.
    const int32_t length = Leader.empty() ? 2 : static_cast<int32_t>(Leader.size());
    std::string html;
    // The division rounds up, so the result is never shorter than asked: 5 spaces give 3 plain
    // pieces, and 8 with a leader of three bytes also give 3.
    for (int32_t i = (n + length - 1) / length; i > 0; --i)
        html += piece;
    RPStreamWrite(Stream, html);
}

std::string TRPTabItemInfo::AsText(int32_t, TCustomRPData*, bool) {
    return "\t";
}

void TRPTabItemInfo::ConvertTextStyles(TCustomRPData& RPData, int32_t UserData) {
    // The default is replaced by the real number first, because the conversion works on an actual
    // text style and not on rpsDefStyleNo.
    if (TRPStyle* style = RPData.GetRPStyle()) TextStyleNo = GetEffectiveTextStyleNo(*style);
    if (auto* formatted = dynamic_cast<IRPFormattedData*>(&RPData))
        formatted->DoStyleConversion(TextStyleNo, ParaNo, false, UserData);
}

void TRPTabItemInfo::FlagUsedStyles(TRPDeleteUnusedStylesData& Data) {
    TRPRectItemInfo::FlagUsedStyles(Data);
    if (TextStyleNo != rpsDefStyleNo)
        TRPDeleteUnusedStylesData::Mark(Data.TextStylesInUse, TextStyleNo);
}

void TRPTabItemInfo::UpdateStyles(const TRPDeleteUnusedStylesData& Data) {
    TRPRectItemInfo::UpdateStyles(Data);
    // The default marker must be skipped: it lies outside the list, so Renumbered would turn it
    // into -1 and the tab would lose its link to the paragraph style.
    if (Data.PurgeTextStyles && TextStyleNo != rpsDefStyleNo)
        TextStyleNo = TRPDeleteUnusedStylesData::Renumbered(Data.TextStylesInUse, TextStyleNo);
}

} // namespace richtext
