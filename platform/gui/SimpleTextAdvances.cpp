#include "SimpleTextAdvances.h"
#include "QtFont.h"
#include "TextCharClasses.h"

#include <QFontMetricsF>
#include <QRawFont>
#include <algorithm>
#include <cmath>
#include <memory>

namespace gui {

namespace {

// Characters from here on that the font lacks are measured as the text
// layout shows them, from a fallback font.
constexpr char16_t kFallbackFrom = 0x2000;

// std::lround for x >= 0, without a library call per character: the
// fraction x - trunc(x) is exact. On 64 bits, since the advances are
// differences of positions that pass 32 bits in a long enough text.
int64_t RoundPositive(double x) {
    const auto whole = static_cast<int64_t>(x);
    return whole + (x - static_cast<double>(whole) >= 0.5 ? 1 : 0);
}

// Whether the font's glyph substitutions join or swap glyphs of simple
// text by default (ligatures, contextual alternates): then its text must
// be shaped.
bool SubstitutesGlyphs(const QRawFont& raw) {
    const QByteArray gsub = raw.fontTable("GSUB");
    auto u16 = [&](qsizetype at) {
        return static_cast<uint16_t>((static_cast<uint8_t>(gsub[at]) << 8) |
                                     static_cast<uint8_t>(gsub[at + 1]));
    };
    if (gsub.size() < 10) return false;
    const qsizetype features = u16(6);
    if (features + 2 > gsub.size()) return true;
    const qsizetype count = u16(features);
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype record = features + 2 + 6 * i;
        if (record + 4 > gsub.size()) return true;
        const QByteArray tag = gsub.mid(record, 4);
        if (tag == "liga" || tag == "clig" || tag == "rlig" || tag == "calt") return true;
    }
    return false;
}

// The font's table when the text is simple in it, else none.
TFontAdvances* SimpleFontFor(const TFont& Font, std::u16string_view Text) {
    const TTextCharClasses& classes = TTextCharClasses::Get();
    for (char16_t c : Text)
        if (!(classes[c] & tccSimpleLeftToRight)) return nullptr;
    TFontAdvances& font = QtFontAdvancesOf(Font);
    return font.Usable ? &font : nullptr;
}

// Right-to-left advances: character i spans from the run's width less the
// position after it to the width less the position before it.
bool RightToLeftAdvances(TFontAdvances& font, std::u16string_view Text,
                         std::vector<int32_t>& Advances) {
    const size_t n = Text.size();
    std::vector<double>& xs = font.NextX;
    xs.resize(n);
    Advances.resize(n);
    const TTextCharClasses& classes = TTextCharClasses::Get();
    double x = 0;
    for (size_t i = 0; i < n; ++i) {
        const double a = classes[Text[i]] & tccSimpleRightToLeft ? font.Get(Text[i]) : -1;
        if (a < 0) {
            Advances.assign(n, 0);
            return false;
        }
        x += a;
        xs[i] = x;
    }
    int64_t right = RoundPositive(x);
    for (size_t i = 0; i < n; ++i) {
        const int64_t left = RoundPositive(x - xs[i]);
        Advances[i] = static_cast<int32_t>(right - left);
        right = left;
    }
    return true;
}

} // namespace

double TFontAdvances::Fill(char16_t c) {
    std::unique_ptr<TPage>& page = Pages[c >> 8];
    if (!page) {
        page = std::make_unique<TPage>();
        std::fill(std::begin(page->Advance), std::end(page->Advance), std::nan(""));
        std::fill(std::begin(page->Glyph), std::end(page->Glyph), 0);
    }
    double& a = page->Advance[c & 0xFF];
    a = -1;
    const QList<quint32> glyphs = Raw.glyphIndexesForString(QString(QChar(c)));
    if (glyphs.size() == 1 && glyphs.front() != 0) {
        const QList<QPointF> advances = Raw.advancesForGlyphIndexes(glyphs);
        if (!advances.isEmpty()) {
            a = advances.front().x();
            page->Glyph[c & 0xFF] = glyphs.front();
        }
    } else if (c >= kFallbackFrom) {
        a = QFontMetricsF(Font).horizontalAdvance(QChar(c));
    }
    if (a >= 0 && a * 64 != std::floor(a * 64)) Exact = false;
    return a;
}

std::unique_ptr<TFontAdvances> MakeFontAdvances(const QFont& Font) {
    auto made = std::make_unique<TFontAdvances>();
    made->Font = Font;
    made->Raw = QRawFont::fromFont(Font);
    made->Usable = made->Raw.isValid() && !SubstitutesGlyphs(made->Raw);
    return made;
}

bool SimpleTextAdvances(const TFont& Font, std::u16string_view Text, bool RightToLeft,
                        std::vector<int32_t>& Advances) {
    TFontAdvances* font = &QtFontAdvancesOf(Font);
    if (!font->Usable) {
        Advances.assign(Text.size(), 0);
        return false;
    }
    if (RightToLeft) return RightToLeftAdvances(*font, Text, Advances);
    // The positions are sums from the text's start: those of a prefix the
    // last text shares are the same. After a changed middle, the shared
    // end's positions all move by the change in the middle's width; when
    // the sums are exact and that change is whole pixels, its whole-pixel
    // advances stay as they were.
    // A short text (a hyphen measured for a style) is not worth keeping in
    // place of the paragraph.
    constexpr size_t kKeptLength = 16;
    const bool keep = Text.size() >= kKeptLength;
    const std::u16string_view last = keep ? std::u16string_view(font->LastText) : u"";
    const size_t n = Text.size(), m = last.size();
    const size_t prefix = static_cast<size_t>(
        std::mismatch(Text.begin(), Text.begin() + std::min(n, m), last.begin()).first -
        Text.begin());
    size_t suffix = 0;
    if (font->Exact)
        while (suffix < std::min(n, m) - prefix && Text[n - 1 - suffix] == last[m - 1 - suffix])
            ++suffix;
    // The shared ends were simple in the last text.
    const TTextCharClasses& classes = TTextCharClasses::Get();
    if (!std::all_of(Text.begin() + prefix, Text.end() - suffix,
                     [&](char16_t c) { return (classes[c] & tccSimpleLeftToRight) != 0; })) {
        Advances.assign(n, 0);
        return false;
    }
    std::vector<double>& xs = font->NextX;
    std::vector<int32_t>& result = Advances;
    xs.resize(n);
    result.resize(n);
    std::copy_n(font->LastX.begin(), prefix, xs.begin());
    std::copy_n(font->LastAdvances.begin(), prefix, result.begin());
    double x = prefix > 0 ? xs[prefix - 1] : 0;
    int64_t previous = RoundPositive(x);
    size_t i = prefix;
    for (; i < n; ++i) {
        if (i == n - suffix) {
            constexpr double kExactSums = 1e12; // far below 2^53 / 64
            const size_t from = m - suffix;
            const double delta = x - (from > 0 ? font->LastX[from - 1] : 0);
            if (font->Exact && delta == std::floor(delta) &&
                font->LastX.back() + std::abs(delta) < kExactSums) {
                for (size_t k = 0; k < suffix; ++k) {
                    xs[i + k] = font->LastX[from + k] + delta;
                    result[i + k] = font->LastAdvances[from + k];
                }
                break;
            }
        }
        const double a = font->Get(Text[i]);
        if (a < 0) {
            std::fill(result.begin(), result.end(), 0);
            return false;
        }
        x += a;
        xs[i] = x;
        const int64_t rounded = RoundPositive(x);
        result[i] = static_cast<int32_t>(rounded - previous);
        previous = rounded;
    }
    // A prefix of the kept text (a paragraph's first line) keeps it too.
    if (keep && !(prefix == n && n <= m)) {
        font->LastText.assign(Text);
        std::swap(font->LastX, font->NextX);
        font->LastAdvances = result;
    }
    return true;
}

bool SimpleGlyphRun(const TFont& Font, std::u16string_view Text, QGlyphRun& Run) {
    TFontAdvances* font = SimpleFontFor(Font, Text);
    if (!font) return false;
    QList<quint32> glyphs(static_cast<qsizetype>(Text.size()));
    QList<QPointF> positions(static_cast<qsizetype>(Text.size()));
    double x = 0;
    for (size_t i = 0; i < Text.size(); ++i) {
        const double a = font->Get(Text[i]);
        if (a < 0) return false;
        const quint32 glyph = font->GlyphOf(Text[i]);
        if (glyph == 0) return false; // a fallback font's
        glyphs[static_cast<qsizetype>(i)] = glyph;
        positions[static_cast<qsizetype>(i)] = QPointF(x, 0);
        x += a;
    }
    Run.setRawFont(font->Raw);
    Run.setGlyphIndexes(glyphs);
    Run.setPositions(positions);
    return true;
}

} // namespace gui
