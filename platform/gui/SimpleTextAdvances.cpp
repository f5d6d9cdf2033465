#include "SimpleTextAdvances.h"

#include <QRawFont>
#include <cmath>
#include <memory>

namespace gui {

namespace {

// Characters a simple text may hold: Latin, Greek and Cyrillic letters,
// digits and punctuation, but no controls, marks or format characters.
bool IsSimpleChar(char16_t c) {
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || c == 0xAD) return false;
    if (c >= 0x0300 && c < 0x0370) return false; // combining marks
    if (c >= 0x0483 && c < 0x048A) return false; // Cyrillic marks
    return c < 0x0530;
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

// The glyphs of one font for the simple characters and their advances,
// filled on first use (NaN: not asked yet; negative: no glyph of its own).
struct TFontAdvances {
    QFont Font;
    QRawFont Raw;
    bool Usable = false;
    std::vector<double> Advance = std::vector<double>(0x0530, std::nan(""));
    std::vector<quint32> Glyph = std::vector<quint32>(0x0530, 0);

    double Get(char16_t c) {
        double& a = Advance[c];
        if (std::isnan(a)) {
            const QList<quint32> glyphs = Raw.glyphIndexesForString(QString(QChar(c)));
            if (glyphs.size() != 1 || glyphs.front() == 0) {
                a = -1;
            } else {
                const QList<QPointF> advances = Raw.advancesForGlyphIndexes(glyphs);
                a = advances.isEmpty() ? -1 : advances.front().x();
                Glyph[c] = glyphs.front();
            }
        }
        return a;
    }
};

// The fonts asked for last (a formatting pass uses a few at a time).
TFontAdvances& AdvancesOf(const QFont& font) {
    static thread_local std::vector<std::unique_ptr<TFontAdvances>> fonts;
    for (size_t i = 0; i < fonts.size(); ++i)
        if (fonts[i]->Font == font) {
            if (i > 0) std::swap(fonts[i], fonts[0]);
            return *fonts[0];
        }
    constexpr size_t kKept = 16;
    if (fonts.size() == kKept) fonts.pop_back();
    auto entry = std::make_unique<TFontAdvances>();
    entry->Font = font;
    entry->Raw = QRawFont::fromFont(font);
    entry->Usable = entry->Raw.isValid() && !SubstitutesGlyphs(entry->Raw);
    fonts.insert(fonts.begin(), std::move(entry));
    return *fonts[0];
}

// The font's table when the text is simple in it, else none.
TFontAdvances* SimpleFontFor(const QFont& Font, std::u16string_view Text) {
    for (char16_t c : Text)
        if (!IsSimpleChar(c)) return nullptr;
    TFontAdvances& font = AdvancesOf(Font);
    return font.Usable ? &font : nullptr;
}

} // namespace

bool SimpleTextAdvances(const QFont& Font, std::u16string_view Text,
                        std::vector<int32_t>& Advances) {
    TFontAdvances* font = SimpleFontFor(Font, Text);
    if (!font) return false;
    std::vector<int32_t> result(Text.size());
    double x = 0;
    int32_t previous = 0;
    for (size_t i = 0; i < Text.size(); ++i) {
        const double a = font->Get(Text[i]);
        if (a < 0) return false;
        x += a;
        const auto rounded = static_cast<int32_t>(std::lround(x));
        result[i] = rounded - previous;
        previous = rounded;
    }
    Advances = std::move(result);
    return true;
}

bool SimpleGlyphRun(const QFont& Font, std::u16string_view Text, QGlyphRun& Run) {
    TFontAdvances* font = SimpleFontFor(Font, Text);
    if (!font) return false;
    QList<quint32> glyphs(static_cast<qsizetype>(Text.size()));
    QList<QPointF> positions(static_cast<qsizetype>(Text.size()));
    double x = 0;
    for (size_t i = 0; i < Text.size(); ++i) {
        const double a = font->Get(Text[i]);
        if (a < 0) return false;
        glyphs[static_cast<qsizetype>(i)] = font->Glyph[Text[i]];
        positions[static_cast<qsizetype>(i)] = QPointF(x, 0);
        x += a;
    }
    Run.setRawFont(font->Raw);
    Run.setGlyphIndexes(glyphs);
    Run.setPositions(positions);
    return true;
}

} // namespace gui
