/*
 * Turns the formatting an RTF reader reports into style numbers of a sheet. Text and paragraphs
 * each have their own mode: a fixed number, the style with the highest similarity score, or an
 * exact match that is added when the sheet has none. For exact matching the RTF values are first
 * converted to the sheet's units in an intermediate format, which the comparison and the new style
 * both use. The fields compared and the fields written have to stay in step, or the same
 * formatting would keep adding styles.
 */
#include "RPRTFStyleMatch.h"

#include "platform/rtl/SysUtils.h"
#include "richtext/model/RPFuncs.h"
#include "richtext/model/RPMapWht.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace richtext {

namespace {

// RTF gives a multiple line spacing in 240ths of a line, as any whole
// number a file holds: the percentage is worked out on 64 bits.
int32_t LineSpacingPercent(int32_t LineSpacing) {
    // Widening comes before abs because the lowest 32-bit value has no positive counterpart. A
    // LineSpacing of 360 or -360 gives 150, and even -2147483648 gives 894784853, which fits the
    // result type again.
    return static_cast<int32_t>(std::abs(int64_t{LineSpacing}) * 100 / 240);
}

TRPTabAlign TabAlignOf(const TRPRTFTab& Tab) {
    // Values 1 and 3 both become right alignment; anything outside 1 to 3 is left.
    return Tab.Align == 2 ? rptaCenter : Tab.Align == 1 || Tab.Align == 3 ? rptaRight : rptaLeft;
}

std::string TabLeaderOf(const TRPRTFTab& Tab) {
    static constexpr std::string_view kLeaders[] = {".", "\xB7", "-", "_", "="};
    // Leader counts from 1 and the array from 0, so 4 picks the underscore. The range test keeps 0
    // or 9 from indexing outside the array and gives an empty leader instead.
    return Tab.Leader >= 1 && Tab.Leader <= 5 ? std::string(kLeaders[Tab.Leader - 1]) : "";
}

// A missing side and a side of style 0 both come back as null, so callers test one pointer to know
// whether a line is drawn there.
const TRPRTFBorderSide* StyledSide(const TRPRTFParaBorder& Border, int32_t Side) {
    const TRPRTFBorderSide* side = Border.GetSide(Side);
    return side && side->Style != 0 ? side : nullptr;
}

bool SideVisible(const TRPBooleanRect& Visible, int32_t Side) {
    return Side == 0   ? Visible.Left
           : Side == 1 ? Visible.Top
           : Side == 2 ? Visible.Right
                       : Visible.Bottom;
}

// Sides are numbered as RTF numbers them: 0 left, 1 top, 2 right, 3 bottom.
int32_t TRPRect::*RectSide(int32_t Side) {
    // A pointer to member lets one loop over side numbers reach the same edge in several
    // rectangles, such as the offsets of the border and of the background.
    return Side == 0   ? &TRPRect::Left
           : Side == 1 ? &TRPRect::Top
           : Side == 2 ? &TRPRect::Right
                       : &TRPRect::Bottom;
}

// A border colour that RTF leaves automatic is the text colour.
gui::TColor BorderColorOf(const TRPRTFBorderSide& Side) {
    return Side.Color == gui::clNone ? gui::clWindowText : Side.Color;
}

// The paragraph's RTF border as a border of the style sheet, in pixels.
struct ParaBorder {
    bool Exists = false;
    TRPBorder Border;
};

} // namespace

TRPRTFConvertedBorder RPRTFConvertBorderStyle(int32_t RTFStyle, double Width, bool RightOrBottom) {
    // Widths in whole pixels; a thin border still shows one.
    auto px = [](double v) { return std::max(1, static_cast<int32_t>(rtl::Round(v))); };
    // Thin-thick kinds are thick inside on the right and bottom sides,
    // thick-thin kinds the other way round.
    auto thick = [&](bool thinThick) {
        // For style 12 thinThick is true: on the left or top it differs from RightOrBottom and
        // gives rpbThickOutside, on the right or bottom it equals it and gives rpbThickInside.
        return thinThick == RightOrBottom ? rpbThickInside : rpbThickOutside;
    };
    switch (RTFStyle) {
    case 0:
        return {};
    case 2:
        return {rpbSingle, px(2 * Width), 0};
    case 7:
        return {rpbSingle, 1, 0};
    case 4:
    case 22:
        // The internal width follows the rounded line width: a Width of 3 gives 3 and 5, a Width
        // of 0.4 gives 1 and 1.
        return {rpbDouble, px(Width), 2 * px(Width) - 1};
    case 11:
        return {rpbTriple, px(Width), 2 * px(Width) - 1};
    case 14:
        return {rpbTriple, px(Width / 3), 2 * px(Width / 3) - 1};
    case 17:
        return {rpbTriple, px(Width / 2), 3 * px(Width / 2) - 1};
    case 20:
        return {rpbTriple, 1, px(Width)};
    case 12:
    case 13:
        // With a Width of 4 the half rounds to 2, and the internal width is 2 + (2 + 1) / 2 = 3 in
        // integer division.
        return {thick(RTFStyle == 12), px(Width / 2), px(Width / 2) + (px(Width / 2) + 1) / 2};
    case 15:
    case 16:
        return {thick(RTFStyle == 15), px(Width / 2), 2 * px(Width / 2) + (px(Width / 2) + 1) / 2};
    case 18:
    case 19:
        return {thick(RTFStyle == 18), 1, px(Width) + 1};
    default:
        // A style number without a case of its own still becomes a single line, so the border does
        // not vanish.
        return {rpbSingle, px(Width), 0};
    }
}

// The reader's character formatting in the units of TFontInfo, filled by TextFormatOf and then
// scored, compared or copied into a new style. A field added here also needs a place in
// TextMatches and in the adding part of ChooseTextStyle.
struct TRPRTFStyleMatcher::TextFormat {
    std::string FontName;
    gui::TFontCharset Charset = gui::DEFAULT_CHARSET;
    int32_t Size = 1;
    gui::TColor Color = gui::clWindowText;
    gui::TColor BackColor = gui::clNone;
    gui::TColor UnderlineColor = gui::clNone;
    gui::TFontStyles Style;
    TRPFontStyles StyleEx;
    TRPUnderlineType UnderlineType = rputNormal;
    int32_t CharScale = 100;
    int32_t CharSpacing = 0; // pixels
    TRPSubSuperScriptType SubSuperScript = rpsssNormal;
    int32_t VShift = 0; // percent of the size
    TRPProtectOptions Protection;
};

TRPRTFStyleMatcher::TRPRTFStyleMatcher(TRPStyle& Sheet, double PixelsPerTwip)
    : sheet_(Sheet), k_(PixelsPerTwip) {}

int32_t TRPRTFStyleMatcher::Pixels(int32_t Twips) const {
    // At 96 pixels per inch k_ is 1/15, so 720 twips become 48 pixels.
    return static_cast<int32_t>(rtl::Round(Twips * k_));
}

TRPRTFStyleMatcher::TextFormat TRPRTFStyleMatcher::TextFormatOf(const TRPRTFReader& Reader,
                                                                bool NoteReference) const {
    const TRPRTFCharProperties& chars = Reader.GetState().CharProps;
    TextFormat f;
    const TRPRTFFont* font = Reader.GetCurrentFont();
    // An override name wins over the font table, but it brings no character set: the two symbol
    // fonts named here get the symbol set, other names borrow the set of the current font, and
    // without one the default stays.
    if (!chars.FontNameOverride.empty()) {
        f.FontName = chars.FontNameOverride;
        if (f.FontName == "Symbol" || f.FontName == "Wingdings")
            f.Charset = gui::SYMBOL_CHARSET;
        else if (font)
            f.Charset = font->Charset;
    } else if (font) {
        f.FontName = font->Name;
        f.Charset = font->Charset;
    } else {
        // Without a font table the text keeps the font of the first style.
        TFontInfos& styles = sheet_.GetTextStyles();
        f.FontName = styles.Count() > 0 ? styles.GetItem(0)->FontName : TFontInfo().FontName;
    }
    // Size is a divisor for VShift below, so zero is raised to 1 first.
    f.Size = chars.Size == 0 ? 1 : chars.Size;
    f.Color = chars.Color;
    f.BackColor = chars.BackColor;
    f.UnderlineColor = chars.UnderlineColor;
    f.Style = chars.Style;
    if (chars.AllCaps) f.StyleEx.Include(rpfsAllCaps);
    f.UnderlineType = chars.UnderlineType;
    f.CharScale = chars.CharScale;
    f.CharSpacing = Pixels(chars.CharSpacing);
    f.SubSuperScript = chars.SubSuperScript;
    // The shift becomes a percentage of the font size: a VShift of 6 at size 12 gives 6 * 50 / 12
    // = 25.
    f.VShift = static_cast<int32_t>(rtl::Round(chars.VShift * 50.0 / f.Size));
    if (NoteReference) f.Protection.Include(rpprDoNotAutoSwitch);
    return f;
}

// Adds up weighted points for each property; only the order of the totals matters, and they can be
// negative. Character set, colours of the background and underline, and the style bits weigh far
// more than the font name, size or text colour.
int64_t TRPRTFStyleMatcher::TextScore(const TFontInfo& s, const TextFormat& f) const {
    int64_t score = 0;
    if (rtl::SameText(s.FontName, f.FontName)) score += 10000;
    // Equal sets earn 50000 and a default set on one side a quarter of that; two different
    // specific sets earn nothing.
    if (s.Charset == f.Charset)
        score += 50000;
    else if (s.Charset == gui::DEFAULT_CHARSET || f.Charset == gui::DEFAULT_CHARSET)
        score += 12500;
    score += RPWeightedSimilarity(f.Size, s.Size, 10000);
    score += RPColorSimilarity(s.Color, f.Color, 3333, 3000);
    score += RPColorSimilarity(s.BackColor, f.BackColor, 10000, 50000);
    score += RPColorSimilarity(s.UnderlineColor, f.UnderlineColor, 10000, 50000);
    if (s.StyleEx.Contains(rpfsAllCaps) == f.StyleEx.Contains(rpfsAllCaps)) score += 50000;
    for (gui::TFontStyle bit : {gui::fsBold, gui::fsItalic, gui::fsUnderline, gui::fsStrikeOut})
        if (s.Style.Contains(bit) == f.Style.Contains(bit)) score += 50000;
    // Both being underlined has just earned 50000, and a different kind of line takes half of it
    // back.
    if (s.Style.Contains(gui::fsUnderline) && f.Style.Contains(gui::fsUnderline) &&
        s.UnderlineType != f.UnderlineType)
        score -= 25000;
    // Scales of 150 and 100 add (1 - 0.5) * 300 = 150; a difference of more than 100 makes this
    // term negative.
    score += rtl::Round((1 - std::abs(int64_t{s.CharScale} - f.CharScale) / 100.0) * 300);
    score += RPWeightedSimilarity(f.CharSpacing, s.CharSpacing, 10000);
    if (s.Style.Empty() == f.Style.Empty()) score += 50000;
    if (s.SubSuperScriptType == f.SubSuperScript) score += 50000;
    // Shifts are compared by amount only when they go the same way; raised against lowered or
    // unshifted text costs 50000.
    if (RPSign(s.VShift) == RPSign(f.VShift))
        score += RPWeightedSimilarity(s.VShift, f.VShift, 50000);
    else
        score -= 50000;
    // A style with any extended style keeps a quarter of its points, whatever the text itself has.
    // The protection bonus comes after the division and so counts in full.
    if (!s.StyleEx.Empty()) score /= 4;
    if ((s.Protection.Mask() & 0xFF) == f.Protection.Mask()) score += 100000;
    return score;
}

bool TRPRTFStyleMatcher::TextMatches(const TFontInfo& s, const TextFormat& f, bool Unicode,
                                     bool Hyperlink) const {
    // Hyperlink text needs a jump style. Other text takes a jump style only when
    // UseHypertextStyles is set.
    const bool jumpMatches = Hyperlink ? s.Jump : !s.Jump || UseHypertextStyles;
    return rtl::SameText(s.FontName, f.FontName) && s.Size == f.Size && s.Color == f.Color &&
           s.BackColor == f.BackColor && s.Style == f.Style && s.Charset == f.Charset &&
           s.CharScale == f.CharScale && s.CharSpacing == f.CharSpacing &&
           s.SubSuperScriptType == f.SubSuperScript && s.UnderlineType == f.UnderlineType &&
           s.UnderlineColor == f.UnderlineColor && s.StyleEx == f.StyleEx && s.VShift == f.VShift &&
           s.Protection == f.Protection && s.Unicode == Unicode && jumpMatches;
}

// In closest mode the sheet is left unchanged; only the adding mode can make it grow.
int32_t TRPRTFStyleMatcher::ChooseTextStyle(const TRPRTFReader& Reader, bool Unicode,
                                            bool Hyperlink, bool NoteReference) {
    if (TextStyleMode == rprsUseSpecified) return TextStyleNo;
    TFontInfos& styles = sheet_.GetTextStyles();
    const TextFormat f = TextFormatOf(Reader, NoteReference);
    if (TextStyleMode == rprsUseClosest) {
        // Style 0 is the answer when no candidate scores above zero, which includes an empty sheet
        // and one where every style is filtered out.
        int32_t best = 0;
        int64_t bestScore = 0;
        for (int32_t i = 0; i < styles.Count(); ++i) {
            const TFontInfo& s = *styles.GetItem(i);
            // Jump styles are kept from ordinary text, yet a hyperlink may end up with a style
            // that is no jump. Allowed stands last, so the handler is not asked about styles
            // already ruled out.
            if (s.Unicode != Unicode || (s.Jump && !Hyperlink && !UseHypertextStyles) ||
                !Allowed(i, true))
                continue;
            // The strict comparison leaves a tie with the style of the lower number.
            if (const int64_t score = TextScore(s, f); score > bestScore) {
                best = i;
                bestScore = score;
            }
        }
        return best;
    }
    // The first equal style is taken, so repeated formatting shares one number.
    for (int32_t i = 0; i < styles.Count(); ++i)
        if (TextMatches(*styles.GetItem(i), f, Unicode, Hyperlink)) return i;
    TFontInfo& s = *styles.Add();
    s.Standard = false;
    s.FontName = f.FontName;
    s.Size = f.Size;
    s.Color = f.Color;
    s.BackColor = f.BackColor;
    s.Style = f.Style;
    s.Charset = f.Charset;
    s.CharScale = f.CharScale;
    s.CharSpacing = f.CharSpacing;
    s.SubSuperScriptType = f.SubSuperScript;
    s.UnderlineType = f.UnderlineType;
    s.UnderlineColor = f.UnderlineColor;
    s.StyleEx = f.StyleEx;
    s.VShift = f.VShift;
    s.Protection = f.Protection;
    s.Unicode = Unicode;
    s.Jump = Hyperlink;
    return styles.Count() - 1;
}

int64_t TRPRTFStyleMatcher::ParaScore(const TParaInfo& s, const TRPRTFParaProperties& p) const {
    int64_t score = 0;
    // The total width of the style's own border is added to the paragraph's indents and spacings
    // before they are compared: 20 pixels on the left against a border of 3 are matched as 23. The
    // first-line indent is compared without it.
    const int32_t o = s.Border.GetTotalWidth();
    if (s.Alignment == p.Alignment) score += 50000;
    if (s.BiDiMode == p.BiDiMode) score += 50000;
    // Any option costs 100000, while the two keep options below give back only 500 each when they
    // agree, so styles without options are strongly preferred.
    if (!s.Options.Empty()) score -= 100000;
    score += RPWeightedSimilarity(Pixels(p.LeftIndent) + o, s.LeftIndent, 1000);
    score += RPWeightedSimilarity(Pixels(p.RightIndent) + o, s.RightIndent, 1000);
    score += RPWeightedSimilarity(Pixels(p.FirstIndent), s.FirstIndent, 1000);
    score += RPWeightedSimilarity(Pixels(p.SpaceBefore) + o, s.SpaceBefore, 1000);
    score += RPWeightedSimilarity(Pixels(p.SpaceAfter) + o, s.SpaceAfter, 1000);
    score += RPColorSimilarity(s.Background.Color, p.BackColor, 10000, 50000);
    if (s.Options.Contains(rppaoKeepLinesTogether) == p.KeepLinesTogether) score += 500;
    if (s.Options.Contains(rppaoKeepWithNext) == p.KeepWithNext) score += 500;
    if (p.LineSpacingMultiple) {
        // Spacing under 100 percent counts as 100 here, on both sides of the comparison.
        const int32_t percent = std::max(LineSpacingPercent(p.LineSpacing), 100);
        // A space-between style with more than one pixel is penalised; with less it suits only a
        // paragraph of single spacing, and for wider spacing it neither gains nor loses.
        if (s.LineSpacingType == rplsSpaceBetween)
            score += s.LineSpacing > 1 ? -20000 : percent <= 100 ? 5000 : 0;
        else
            score += RPWeightedSimilarity(percent, std::max(s.LineSpacing, 100), 5000);
    }
    const TRPRTFParaBorder* border = p.GetBorder();
    if (border && border->HasBorder()) {
        for (int32_t side = 0; side < 4; ++side) {
            const TRPRTFBorderSide* rtf = border->GetSide(side);
            const int32_t space = rtf ? Pixels(rtf->Space) : 0;
            score += RPWeightedSimilarity(space, s.Border.BorderOffsets.*RectSide(side), 1000) +
                     RPWeightedSimilarity(space, s.Background.BorderOffsets.*RectSide(side), 1000);
            const bool shown =
                s.Border.Style != rpbNone && SideVisible(s.Border.VisibleBorders, side);
            const TRPRTFBorderSide* styled = StyledSide(*border, side);
            // A side without a line earns points when the style shows none there either. When only
            // one of the two has a line, the side earns nothing beyond its offsets.
            if (!styled) {
                if (!shown) score += 20000;
                continue;
            }
            if (!shown) continue;
            const TRPRTFConvertedBorder c =
                RPRTFConvertBorderStyle(styled->Style, styled->Width * k_, side >= 2);
            // Having a line on the same side already earns 5000 and the right kind of line just
            // 1000 more, so presence outweighs appearance.
            score += RPWeightedSimilarity(c.Width, s.Border.Width, 1000) +
                     RPWeightedSimilarity(c.InternalWidth, s.Border.InternalWidth, 1000) +
                     RPColorSimilarity(s.Border.Color, BorderColorOf(*styled), 3333, 3000) +
                     (c.Style == s.Border.Style ? 6000 : 5000);
        }
    } else if (s.Border.Style == rpbNone) {
        score += 20000;
    }
    // Tab stops take part only when SpacesInTab is zero or less; ParaMatches follows the same
    // rule.
    if (sheet_.SpacesInTab <= 0) {
        const int32_t styleTabs = s.Tabs.Count(), rtfTabs = static_cast<int32_t>(p.Tabs.size());
        const int32_t n = std::min(styleTabs, rtfTabs);
        for (int32_t i = 0; i < n; ++i) {
            const TRPTabInfo& tab = *s.Tabs.GetItem(i);
            score += RPWeightedSimilarity(Pixels(p.Tabs[i].Position), tab.GetPosition(), 200);
            if (tab.Align == TabAlignOf(p.Tabs[i])) score += 100;
            if (tab.Leader == TabLeaderOf(p.Tabs[i])) score += 50;
        }
        // This comes to -400 for each tab stop one list has beyond the other: 3 against 1 gives
        // 800 - 1200 - 400 = -800, and equal counts give 0.
        score += 800 * n - 400 * styleTabs - 400 * rtfTabs;
    }
    return score;
}

namespace {

// The paragraph's border as the sheet keeps borders: style, widths and
// colour from its top side (else left, bottom, right), visible sides and
// offsets from each side.
ParaBorder ConvertParaBorder(const TRPRTFParaProperties& p, const TRPRTFStyleMatcher& m, double k) {
    ParaBorder result;
    const TRPRTFParaBorder* border = p.GetBorder();
    if (!border || !border->HasBorder()) return result;
    result.Exists = true;
    // The sheet keeps one look for the whole border, so the first styled side in this order
    // decides it and differences on the others are dropped.
    for (int32_t side : {1, 0, 3, 2})
        if (const TRPRTFBorderSide* styled = StyledSide(*border, side)) {
            const TRPRTFConvertedBorder c =
                RPRTFConvertBorderStyle(styled->Style, styled->Width * k, side >= 2);
            result.Border.Style = c.Style;
            result.Border.Width = c.Width;
            result.Border.InternalWidth = c.InternalWidth;
            result.Border.Color = BorderColorOf(*styled);
            break;
        }
    // The pointers are passed as truth values: a side is visible when it has a style.
    result.Border.VisibleBorders.SetValues(StyledSide(*border, 0), StyledSide(*border, 1),
                                           StyledSide(*border, 2), StyledSide(*border, 3));
    for (int32_t side = 0; side < 4; ++side) {
        const TRPRTFBorderSide* rtf = border->GetSide(side);
        // The offset comes from the side itself and not from StyledSide, so a side without a line
        // keeps its spacing.
        result.Border.BorderOffsets.*RectSide(side) = rtf ? m.Pixels(rtf->Space) : 0;
    }
    return result;
}

// A paragraph style as the reader's paragraph asks for it.
struct ParaFormat {
    TRPAlignment Alignment;
    TRPBiDiMode BiDiMode;
    // The index is the side number, which lets ParaFormatOf pair each value with RectSide of the
    // same side.
    int32_t Indents[4]; // left, space before, right, space after, raised for the border
    int32_t FirstIndent;
    gui::TColor Background;
    TRPParaOptions Options;
    // When false, LineSpacing is neither compared nor written.
    bool LineSpacingGiven;
    int32_t LineSpacing; // percent
    ParaBorder Border;
};

ParaFormat ParaFormatOf(const TRPRTFParaProperties& p, const TRPRTFStyleMatcher& m, double k) {
    ParaFormat f;
    f.Alignment = p.Alignment;
    f.BiDiMode = p.BiDiMode;
    f.Indents[0] = m.Pixels(p.LeftIndent);
    f.Indents[1] = m.Pixels(p.SpaceBefore);
    f.Indents[2] = m.Pixels(p.RightIndent);
    f.Indents[3] = m.Pixels(p.SpaceAfter);
    f.FirstIndent = m.Pixels(p.FirstIndent);
    f.Background = p.BackColor;
    if (p.KeepLinesTogether) f.Options.Include(rppaoKeepLinesTogether);
    if (p.KeepWithNext) f.Options.Include(rppaoKeepWithNext);
    f.LineSpacingGiven = p.LineSpacingMultiple;
    f.LineSpacing = LineSpacingPercent(p.LineSpacing);
    f.Border = ConvertParaBorder(p, m, k);
    // An indent too small for the border is raised to make room for it: with an offset of 5 and a
    // total width of 3, an indent of 0 becomes 5 + 3 - 1 = 7, while one of 20 stays.
    if (f.Border.Exists) {
        const int32_t total = f.Border.Border.GetTotalWidth();
        for (int32_t side = 0; side < 4; ++side)
            f.Indents[side] = std::max(f.Indents[side],
                                       f.Border.Border.BorderOffsets.*RectSide(side) + total - 1);
    }
    return f;
}

bool ParaMatches(const TParaInfo& s, const ParaFormat& f, const TRPRTFParaProperties& p,
                 const TRPRTFStyleMatcher& m, int32_t spacesInTab) {
    if (s.Alignment != f.Alignment || s.BiDiMode != f.BiDiMode || s.LeftIndent != f.Indents[0] ||
        s.SpaceBefore != f.Indents[1] || s.RightIndent != f.Indents[2] ||
        s.SpaceAfter != f.Indents[3] || s.FirstIndent != f.FirstIndent ||
        s.Background.Color != f.Background || s.Options != f.Options)
        return false;
    // A paragraph that gives no multiple spacing accepts any spacing of the style. Otherwise a
    // space-between style fits only up to 100 percent, and two percentages below 100, such as 80
    // and 90, count as equal.
    if (f.LineSpacingGiven) {
        if (s.LineSpacingType == rplsSpaceBetween) {
            if (s.LineSpacing >= 2 || f.LineSpacing >= 101) return false;
        } else if (f.LineSpacing != s.LineSpacing &&
                   !(f.LineSpacing < 100 && s.LineSpacing < 100)) {
            return false;
        }
    }
    if (spacesInTab <= 0) {
        // Comparing the counts first also keeps the index below within p.Tabs.
        if (s.Tabs.Count() != static_cast<int32_t>(p.Tabs.size())) return false;
        for (int32_t i = 0; i < s.Tabs.Count(); ++i) {
            const TRPTabInfo& tab = *s.Tabs.GetItem(i);
            if (tab.GetPosition() != m.Pixels(p.Tabs[i].Position) ||
                tab.Align != TabAlignOf(p.Tabs[i]) || tab.Leader != TabLeaderOf(p.Tabs[i]))
                return false;
        }
    }
    if (!f.Border.Exists) return s.Border.Style == rpbNone;
    const TRPBorder& b = f.Border.Border;
    // The internal width is ignored for a single line. Both sets of offsets must agree because
    // ChooseParaStyle writes the same values to the border and the background.
    return s.Border.Style == b.Style && s.Border.Width == b.Width && s.Border.Color == b.Color &&
           (b.Style == rpbSingle || s.Border.InternalWidth == b.InternalWidth) &&
           s.Border.VisibleBorders.IsEqual(b.VisibleBorders) &&
           s.Border.BorderOffsets.IsEqual(b.BorderOffsets) &&
           s.Background.BorderOffsets.IsEqual(b.BorderOffsets);
}

} // namespace

int32_t TRPRTFStyleMatcher::ChooseParaStyle(TRPRTFParaProperties& Para) {
    if (ParaStyleMode == rprsUseSpecified) return ParaStyleNo;
    // Finish changes the caller's properties, hence the non-const parameter, and must run before
    // anything is scored or converted. A specified style returns earlier and leaves them
    // unfinished.
    Para.Finish();
    TParaInfos& styles = sheet_.GetParaStyles();
    if (ParaStyleMode == rprsUseClosest) {
        // As for text, style 0 is returned when no allowed style scores above zero, and ties go to
        // the lower number.
        int32_t best = 0;
        int64_t bestScore = 0;
        for (int32_t i = 0; i < styles.Count(); ++i) {
            if (!Allowed(i, false)) continue;
            if (const int64_t score = ParaScore(*styles.GetItem(i), Para); score > bestScore) {
                best = i;
                bestScore = score;
            }
        }
        return best;
    }
    const ParaFormat f = ParaFormatOf(Para, *this, k_);
    for (int32_t i = 0; i < styles.Count(); ++i)
        if (ParaMatches(*styles.GetItem(i), f, Para, *this, sheet_.SpacesInTab)) return i;
    TParaInfo& s = *styles.Add();
    s.Standard = false;
    s.Alignment = f.Alignment;
    s.BiDiMode = f.BiDiMode;
    s.LeftIndent = f.Indents[0];
    s.SpaceBefore = f.Indents[1];
    s.RightIndent = f.Indents[2];
    s.SpaceAfter = f.Indents[3];
    s.FirstIndent = f.FirstIndent;
    // Without a given spacing the new style keeps the one it was created with.
    if (f.LineSpacingGiven) s.LineSpacing = f.LineSpacing;
    s.Background.Color = f.Background;
    s.Options = f.Options;
    for (const TRPRTFTab& rtf : Para.Tabs) {
        TRPTabInfo& tab = *s.Tabs.Add();
        tab.SetPosition(Pixels(rtf.Position));
        tab.Align = TabAlignOf(rtf);
        tab.Leader = TabLeaderOf(rtf);
    }
    // Background offsets are set along with the border, since ParaMatches requires both for the
    // next equal paragraph to find this style.
    if (f.Border.Exists) {
        s.Border.Assign(f.Border.Border);
        s.Background.BorderOffsets.Assign(f.Border.Border.BorderOffsets);
    }
    return styles.Count() - 1;
}

int32_t TRPRTFStyleMatcher::DefaultParaStyle(TRPAlignment Alignment) {
    if (ParaStyleMode == rprsUseSpecified) return ParaStyleNo;
    if (ParaStyleMode == rprsUseClosest) return 0;
    // Only the left-aligned result is remembered. It stays right as long as styles already in the
    // sheet keep their numbers.
    if (Alignment == rpaLeft && defaultParaStyle_ >= 0) return defaultParaStyle_;
    TParaInfos& styles = sheet_.GetParaStyles();
    // The changes are made on a copy, so style 0 itself is not altered.
    TParaInfo style;
    if (styles.Count() > 0) style.Assign(*styles.GetItem(0));
    int32_t result = 0;
    // Style 0 serves as it is when it has no indents and the wanted alignment. An empty sheet
    // always goes through the search and adding below.
    if (styles.Count() == 0 || style.LeftIndent != 0 || style.RightIndent != 0 ||
        style.FirstIndent != 0 || style.Alignment != Alignment) {
        style.LeftIndent = style.RightIndent = style.FirstIndent = 0;
        style.Alignment = Alignment;
        // Searching first keeps repeated calls for other alignments, which are not remembered,
        // from adding the same style each time.
        result = styles.FindEqualStyle(0, style, RPAllParaInfoProperties);
        if (result < 0) {
            TParaInfo& added = *styles.Add();
            added.Assign(style);
            // Set after Assign, so that no value copied from style 0 can remain.
            added.Standard = false;
            result = styles.Count() - 1;
        }
    }
    if (Alignment == rpaLeft) defaultParaStyle_ = result;
    return result;
}

} // namespace richtext
