// How a text style becomes a canvas font and colours, and the default
// drawing of a run of text with its underlines, overline, justification and
// visible special characters.
#include "richtext/model/RPFuncs.h"
#include "richtext/model/RPStyle.h"
#include "richtext/model/RPUni.h"

#include "platform/rtl/CodePage.h"
#include "platform/rtl/SysUtils.h"

#include <climits>

namespace richtext {

// ---- the font ----

int32_t TCustomRPFontInfo::PPIOverride(bool usePPIOverride) const {
    // Zero stands for "no override": ResolutionFor and ApplyToCanvas both test the result against
    // 0 and then fall back to the canvas font's own resolution or point size.
    if (!usePPIOverride) return 0;
    // The override is kept by the collection that holds the style. A style outside a TFontInfos
    // collection makes the cast yield null and so counts as having no override.
    auto* styles = dynamic_cast<const TFontInfos*>(Collection());
    return styles ? styles->PixelsPerInchOverride : 0;
}

int32_t TCustomRPFontInfo::ResolutionFor(gui::TCanvas& canvas, bool usePPIOverride) const {
    int32_t ppi = PPIOverride(usePPIOverride);
    return ppi != 0 ? ppi : canvas.Font.GetPixelsPerInch();
}

// Describes the style as a log font without its colour, script size or width; ApplyToCanvas adds
// the last two after measuring the canvas.
void TCustomRPFontInfo::FillLogFont(gui::TLogFont& LogFont, gui::TCanvas& Canvas,
                                    bool UsePPIOverride) const {
    LogFont = gui::TLogFont{};
    // A negative height asks for a character height, without internal leading, rather than a cell
    // height. Size 10 at 96 pixels per inch gives 10 * 96 / 72 = 13.33, rounded to 13, so lfHeight
    // is -13.
    LogFont.lfHeight = -rtl::MulDiv(Size, ResolutionFor(Canvas, UsePPIOverride), 72);
    LogFont.lfWeight = Style.Contains(gui::fsBold) ? gui::FW_BOLD : gui::FW_NORMAL;
    LogFont.lfItalic = Style.Contains(gui::fsItalic);
    LogFont.lfUnderline = Style.Contains(gui::fsUnderline);
    LogFont.lfStrikeOut = Style.Contains(gui::fsStrikeOut);
    LogFont.lfCharSet = Charset;
    LogFont.lfFaceName = FontName;
}

// Measures the font that is selected in the canvas at the moment, so the style's full size has to
// be applied first. The answer is a positive height that callers negate, or 0 for text that is
// neither subscript nor superscript.
int32_t TCustomRPFontInfo::GetScriptHeight(gui::TCanvas& Canvas) const {
    if (SubSuperScriptType == rpsssNormal) return 0;
    if (auto metrics = RPGetOutlineTextMetrics(Canvas))
        return SubSuperScriptType == rpsssSubscript ? metrics->otmptSubscriptSize.Y
                                                    : metrics->otmptSuperscriptSize.Y;
    // Fonts without outline metrics get two thirds of the current height. A height of -13 gives
    // -8.67, rounded to -9, and the absolute value 9 is returned.
    return static_cast<int32_t>(std::abs(rtl::Round(Canvas.Font.GetHeight() * 2 / 3.0)));
}

// Brings the canvas font, character spacing and text direction in line with the style; colours are
// left to ApplyColor. At a CharScale of 100 the attributes are set one by one, while another scale
// needs a complete log font that is applied, measured and then stretched. A nonzero ScriptHeight
// replaces the measured script height.
void TCustomRPFontInfo::ApplyToCanvas(gui::TCanvas& Canvas, TRPBiDiMode DefBiDiMode,
                                      bool IgnoreScript, int32_t ScriptHeight,
                                      bool UsePPIOverride) const {
    const bool script = !IgnoreScript && SubSuperScriptType != rpsssNormal;
    gui::TFont& font = Canvas.Font;
    if (CharScale == 100) {
        // Each attribute only when it differs, so that an unchanged font is
        // not rebuilt.
        if (font.GetStyle() != Style) font.SetStyle(Style);
        // With an override the height is computed here, because setting the point size would use
        // the font's own resolution. Size 12 at 144 pixels per inch gives a height of -24.
        if (int32_t ppi = PPIOverride(UsePPIOverride)) {
            int32_t height = -rtl::MulDiv(Size, ppi, 72);
            if (font.GetHeight() != height) font.SetHeight(height);
        } else if (font.GetSize() != Size) {
            font.SetSize(Size);
        }
        if (!rtl::AnsiSameText(font.GetName(), FontName)) font.SetName(FontName);
        if (font.GetCharset() != Charset) font.SetCharset(Charset);
        // A stretched style drawn earlier leaves its width in the font; 0 brings back the natural
        // proportions.
        if (font.GetWidth() != 0) font.SetWidth(0);
        // This comes after the size has been set, since GetScriptHeight derives its answer from
        // the font now in the canvas. Done earlier, it would scale whatever the previous run used.
        if (script) font.SetHeight(-(ScriptHeight != 0 ? ScriptHeight : GetScriptHeight(Canvas)));
    } else {
        gui::TLogFont lf;
        FillLogFont(lf, Canvas, UsePPIOverride);
        // The unstretched font goes in first so that the measurements below see its natural size.
        font.SetLogFont(lf);
        // The script height is applied before the average width is taken; otherwise small script
        // characters would be stretched to a width measured at full size.
        if (script) {
            lf.lfHeight = -(ScriptHeight != 0 ? ScriptHeight : GetScriptHeight(Canvas));
            font.SetLogFont(lf);
        }
        // The width is a percentage of the natural average: an average of 7 at a CharScale of 150
        // gives 1050 / 100 = 10 after truncation. The product is formed in 64 bits so that a very
        // large scale cannot overflow before ClampExtent sees it.
        int32_t average = Canvas.GetTextMetrics().tmAveCharWidth;
        if (average <= 0) average = Canvas.TextWidth(u"x");
        // A stored scale may be any whole number; the font bounds the stretch.
        lf.lfWidth = gui::ClampExtent(int64_t{average} * CharScale / 100);
        font.SetLogFont(lf);
    }
    ApplyBiDiMode(Canvas, DefBiDiMode);
}

void TCustomRPFontInfo::ApplyBiDiMode(gui::TCanvas& Canvas, TRPBiDiMode DefBiDiMode) const {
    // The character spacing applies in every direction: an explicit
    // direction is no reason to drop the style's spacing.
    Canvas.SetTextCharacterExtra(CharSpacing);
    // The style's own direction wins over the default. When both are unspecified, the canvas keeps
    // the alignment it already has.
    switch (BiDiMode != rpbdUnspecified ? BiDiMode : DefBiDiMode) {
    case rpbdLeftToRight:
        Canvas.SetTextAlign(gui::TA_LEFT);
        break;
    case rpbdRightToLeft:
        Canvas.SetTextAlign(gui::TA_RTLREADING);
        break;
    default:
        break;
    }
}

// ---- colours ----

void TCustomRPFontInfo::ApplyColor(gui::TCanvas& Canvas, const TRPStyle& Sheet,
                                   TRPColorMode ColorMode, bool Printing,
                                   TRPTextDrawStates DrawState) const {
    // Selection takes precedence over hover, and hover over the printing conversions. The result
    // is left in the font colour and brush, where DrawText picks it up.
    gui::TFont& font = Canvas.Font;
    const bool hover = DrawState.Contains(rptsHover);
    // The underline goes into the font itself, so DrawText sees it like one from the style. It is
    // added for a selected run too, although the colours then come from the selection.
    if (hover && HoverEffects.Contains(rpheUnderline)) {
        gui::TFontStyles styles = font.GetStyle();
        styles.Include(gui::fsUnderline);
        font.SetStyle(styles);
    }
    TColor text = Color, back = BackColor;
    if (DrawState.Contains(rptsSelected)) {
        bool focused = DrawState.Contains(rptsControlFocused);
        back = focused ? Sheet.SelColor : Sheet.InactiveSelColor;
        text = focused ? Sheet.SelTextColor : Sheet.InactiveSelTextColor;
        // A selection text colour of clNone means that selected text keeps the style's colour; the
        // hover colour below follows the same rule.
        if (text == gui::clNone) text = Color;
    } else if (hover) {
        text = Sheet.GetHoverColorOf(HoverColor);
        if (text == gui::clNone) text = Color;
        back = HoverBackColor;
    } else if (Printing) {
        switch (ColorMode) {
        case rpcmPrinterColor:
            text = RPToPrinterColor(Color);
            back = RPToPrinterColor(BackColor);
            break;
        case rpcmGrayScale:
            text = RPColorToGray(RPToPrinterColor(Color));
            back = RPColorToGray(RPToPrinterColor(BackColor));
            break;
        case rpcmBlackAndWhite:
            // Without a background, text that converts to pure white stays white and any other
            // colour becomes black, so a light grey prints black. The background stays clNone.
            if (BackColor == gui::clNone) {
                bool white = gui::ColorToRGB(RPToPrinterColor(Color)) == gui::clWhite;
                text = white ? gui::clWhite : gui::clBlack;
            } else if (RPColorBrightness(RPToPrinterColor(Color)) <
                       RPColorBrightness(RPToPrinterColor(BackColor))) {
                text = gui::clBlack;
                back = gui::clWhite;
            } else {
                text = gui::clWhite;
                back = gui::clBlack;
            }
            break;
        case rpcmBlackOnWhite:
            text = gui::clBlack;
            back = gui::clNone;
            break;
        default:
            break;
        }
    }
    font.SetColor(text);
    Canvas.Brush.Color = back;
    // A clear brush is how "no background" reaches DrawText, which tests the brush style before it
    // fills any area.
    Canvas.Brush.Style = back == gui::clNone ? gui::bsClear : gui::bsSolid;
}

// ---- drawing a run ----

namespace {

// Outputs the text with explicit character widths: with a target width the
// difference to the natural width is spread from the first character on,
// otherwise `extra` is added to every character. False (nothing drawn) for
// fewer than two characters or a text that already has the target width.
bool PlaceCharacters(gui::TCanvas& canvas, std::u16string_view text, int32_t x, int32_t y,
                     const int32_t* targetWidth, int32_t extra) {
    const int32_t n = static_cast<int32_t>(text.size());
    if (n < 2) return false;
    int32_t fit = 0;
    std::vector<int32_t> extents;
    // The extents are running totals, one for each UTF-16 unit, so a character's width is its
    // extent less the one before. Extents of 5, 11 and 18 give widths of 5, 6 and 7.
    RPGetTextFit(canvas, RPWideStringToRaw(text), INT_MAX, rpioUnicode, fit, extents);
    std::vector<int32_t> widths(n);
    for (int32_t i = 0; i < n; ++i)
        widths[i] = extents[i] - (i > 0 ? extents[i - 1] : 0);
    if (targetWidth) {
        int32_t difference = *targetWidth - extents.back();
        if (difference == 0) return false;
        // Dividing what is left by the characters left makes the shares add up exactly. A
        // difference of 5 over three characters gives 1, then 4 / 2 = 2, then 2 / 1 = 2. A
        // negative difference narrows the characters in the same way.
        for (int32_t i = 0; i < n; ++i) {
            int32_t share = difference / (n - i);
            widths[i] += share;
            difference -= share;
        }
    } else {
        for (int32_t& w : widths)
            w += extra;
    }
    canvas.ExtTextOut(x, y, 0, nullptr, text, &widths);
    return true;
}

// Marks spaces with a middle dot and non-breaking spaces with a degree
// sign, each centred over its character's cell.
void MarkSpecialCharacters(gui::TCanvas& canvas, std::u16string_view text, int32_t x, int32_t y) {
    const bool spaces = RPVisibleSpecialChars.Contains(rpscSpace);
    const bool nbsp = RPVisibleSpecialChars.Contains(rpscNBSP);
    if (!spaces && !nbsp) return;
    const size_t n = text.size();
    std::vector<int32_t> left(n), width(n);
    gui::TCharacterPlacement placement;
    // The placement gives each character's visual position, which differs from its index in
    // right-to-left text. It is used when it has one entry for each character.
    bool placed = canvas.GetCharacterPlacement(text, gui::GCP_REORDER, placement) &&
                  placement.Order.size() == n && placement.Dx.size() == n;
    if (placed) {
        // Cells in visual order.
        std::vector<int32_t> logicalAt(n, -1);
        // Inverts Order, so that cells can be added up from left to right. With Order 2, 1, 0 and
        // Dx 5, 6, 7 the last character starts at 0, the middle one at 7 and the first at 13.
        for (size_t i = 0; i < n; ++i)
            if (placement.Order[i] >= 0 && static_cast<size_t>(placement.Order[i]) < n)
                logicalAt[placement.Order[i]] = static_cast<int32_t>(i);
        int32_t position = 0;
        for (size_t v = 0; v < n; ++v) {
            int32_t i = logicalAt[v];
            // A visual position that no character claims, for instance when two characters share
            // one, makes the sums unreliable, so the whole placement is dropped for the plain
            // extents.
            if (i < 0) {
                placed = false;
                break;
            }
            left[i] = position;
            width[i] = placement.Dx[i];
            position += placement.Dx[i];
        }
    }
    if (!placed) {
        int32_t fit = 0;
        std::vector<int32_t> extents;
        RPGetTextFit(canvas, RPWideStringToRaw(text), INT_MAX, rpioUnicode, fit, extents);
        for (size_t i = 0; i < n; ++i) {
            left[i] = i > 0 ? extents[i - 1] : 0;
            width[i] = extents[i] - left[i];
        }
    }
    // The marks go over text that is already drawn; with a solid brush their background would
    // cover it.
    gui::TBrushStyle brush = canvas.Brush.Style;
    canvas.Brush.Style = gui::bsClear;
    for (size_t i = 0; i < n; ++i) {
        std::u16string_view mark;
        if (text[i] == u' ' && spaces)
            mark = u"\u00B7";
        else if (text[i] == u'\u00A0' && nbsp && placed)
            mark = u"\u00B0";
        else
            continue;
        int32_t markWidth = canvas.TextWidth(mark);
        // A mark 2 wide in a cell 4 wide starts 1 after the cell's left edge. A mark wider than
        // its cell gets a negative offset and sticks out on both sides.
        canvas.TextOut(x + left[i] + (width[i] - markWidth) / 2, y, mark);
    }
    canvas.Brush.Style = brush;
}

} // namespace

// Expects the canvas to be prepared by ApplyToCanvas and ApplyColor, since it reads the underline,
// text colour, background and character spacing from there. The brush is left clear on return, so
// the caller has to set it again before filling anything.
void TFontInfo::DrawText(std::string_view Text, gui::TCanvas& Canvas, TRPBiDiMode DefBiDiMode,
                         TRPColorMode ColorMode, bool Justify, bool Printing,
                         TRPTextDrawStates DrawState, const TRPStyle& Sheet, int32_t Left,
                         int32_t Top, int32_t Width, int32_t Height, int32_t SpaceBefore,
                         int32_t /*StyleNo*/) const {
    gui::TFont& font = Canvas.Font;
    const TColor fontColor = font.GetColor();
    TColor underlineColor = fontColor;
    // Selected text keeps its underline in the selection's text colour; otherwise the hover
    // underline colour is tried first and then the style's own.
    if (!DrawState.Contains(rptsSelected)) {
        if (DrawState.Contains(rptsHover) && HoverUnderlineColor != gui::clNone)
            underlineColor = HoverUnderlineColor;
        else if (UnderlineColor != gui::clNone)
            underlineColor = UnderlineColor;
    }
    // 1. A custom underline is drawn by hand after the text.
    const bool underlined = font.GetStyle().Contains(gui::fsUnderline);
    // The font can underline only with a plain line in the text colour, so another type or colour
    // needs a separate line.
    const bool customUnderline =
        underlined && (UnderlineType != rputNormal || underlineColor != fontColor);
    // The font's underline is taken off before any output, or both lines would appear; the last
    // block puts it back.
    if (customUnderline) {
        gui::TFontStyles styles = font.GetStyle();
        styles.Exclude(gui::fsUnderline);
        font.SetStyle(styles);
    }
    // Unicode runs hold raw UTF-16 bytes. Other runs are decoded with the code page of the charset
    // now in the canvas font.
    const std::u16string text =
        Unicode
            ? RPRawToWideString(Text)
            : rtl::AnsiToUnicode(Text, RPResolveCodePage(RPCharsetToCodePage(font.GetCharset())));
    const int32_t x = Left + SpaceBefore;

    // 2-3. Printing places the characters itself for justification and
    // character spacing.
    bool placed = false;
    const TRPBiDiMode direction = BiDiMode != rpbdUnspecified ? BiDiMode : DefBiDiMode;
    // A run with a direction skips this block and is output as a whole, because widths assigned in
    // logical order do not suit reordered characters.
    if (Printing && direction == rpbdUnspecified) {
        // The whole box is filled at once and the brush cleared, so the text after it is drawn
        // without a background of its own.
        if (Canvas.Brush.Style != gui::bsClear) {
            Canvas.FillRect(gui::Bounds(Left, Top, Width, Height));
            Canvas.Brush.Style = gui::bsClear;
        }
        const int32_t extra = Canvas.GetTextCharacterExtra();
        if (Justify) {
            // Spacing is switched off while the natural widths are measured; otherwise it would be
            // part of the extents and, in the branch below, be added a second time.
            Canvas.SetTextCharacterExtra(0);
            // The text starts SpaceBefore to the right of Left, so that much less width remains to
            // be filled.
            int32_t target = Width - SpaceBefore;
            placed = PlaceCharacters(Canvas, text, x, Top, &target, 0);
        } else if (extra != 0) {
            Canvas.SetTextCharacterExtra(0);
            placed = PlaceCharacters(Canvas, text, x, Top, nullptr, extra);
        }
        // This has to come before the plain output below, which also serves runs that
        // PlaceCharacters declined, such as a single character, and relies on the canvas for their
        // spacing.
        Canvas.SetTextCharacterExtra(extra);
    }
    // 4. Plain output, with the special characters marked on request.
    if (!placed) {
        Canvas.TextOut(x, Top, text);
        if (DrawState.Contains(rptsSpecialCharacters)) MarkSpecialCharacters(Canvas, text, x, Top);
    }
    // 5. The space before the text.
    if (SpaceBefore != 0 && !Printing) {
        // An empty selected run shows its leading space in the unselected colours. ApplyColor also
        // changes the font colour, which the overline below then uses.
        if (text.empty() && DrawState.Contains(rptsSelected)) {
            TRPTextDrawStates unselected = DrawState;
            unselected.Exclude(rptsSelected);
            ApplyColor(Canvas, Sheet, ColorMode, Printing, unselected);
        }
        if (Canvas.Brush.Style != gui::bsClear)
            Canvas.FillRect(gui::Bounds(Left, Top, SpaceBefore, Height));
    }
    // 6. Underlines and the overline.
    Canvas.Brush.Style = gui::bsClear;
    // The font's own underline covers just the characters, so the gap from Left to x needs a line
    // of its own to join up with it.
    const bool spaceUnderline = underlined && !customUnderline && SpaceBefore != 0;
    const bool overline = StyleEx.Contains(rpfsOverline);
    if (customUnderline || spaceUnderline || overline) {
        // Without outline metrics the line is one pixel thick and just under the baseline: Top 100
        // and an ascent of 12 give y = 113.
        int32_t thickness = 1, y = Top + Canvas.GetTextMetrics().tmAscent + 1;
        if (auto metrics = RPGetOutlineTextMetrics(Canvas)) {
            thickness = metrics->otmsUnderscoreSize;
            // The underscore position is measured upwards from the baseline, so it is negative for
            // a line below it, and half the thickness leads to the line's middle. Top 100, ascent
            // 12, position -2 and thickness 2 give 100 + 12 + 2 + 1 = 115.
            y = Top + metrics->otmTextMetrics.tmAscent - metrics->otmsUnderscorePosition +
                thickness / 2;
        }
        if (customUnderline)
            RPDrawUnderline(Canvas, UnderlineType, underlineColor, thickness, y, Left + Width,
                            Left);
        else if (spaceUnderline)
            RPDrawUnderline(Canvas, UnderlineType, underlineColor, thickness, y, x, Left);
        // The overline spans the full width, leading space included, and takes the font colour
        // rather than the underline colour.
        if (overline)
            RPDrawStyledLine(Canvas, font.GetColor(), 0, 0, Top + thickness / 2, Left + Width, Left,
                             thickness);
        Canvas.Brush.Style = gui::bsClear;
        Canvas.Pen.Style = gui::psSolid;
    }
    if (customUnderline) {
        gui::TFontStyles styles = font.GetStyle();
        styles.Include(gui::fsUnderline);
        font.SetStyle(styles);
    }
}

} // namespace richtext
