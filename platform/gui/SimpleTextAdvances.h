// Character advances of simple text without laying it out: left-to-right
// characters that each map to one glyph of the font itself (no marks, no
// surrogates, no tabs, soft hyphens or zero-width characters, nothing a
// fallback font must show), from a table of glyph advances kept per font.
// They equal what text layout gives such text, whose glyphs are placed
// one after another by their hinted advances, and so do its glyphs.
#pragma once

#include "platform/gui/Font.h"

#include <QFont>
#include <QGlyphRun>
#include <QRawFont>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace gui {

// The glyphs of one font for the simple characters and their advances,
// filled on first use (NaN: not asked yet; negative: no glyph of its own),
// and the text measured last, from which the next one takes what it shares
// (typing changes a few characters of a paragraph measured again and again).
// The font keeps it (QtFontAdvancesOf); fonts are made per thread.
struct TFontAdvances {
    QRawFont Raw;
    bool Usable = false;
    std::vector<double> Advance;
    std::vector<quint32> Glyph;
    // Every advance filled in is a whole 64th of a pixel, so that sums of
    // them are exact in any order.
    bool Exact = true;
    std::u16string LastText;
    std::vector<double> LastX;         // the position after each character
    std::vector<int32_t> LastAdvances; // whole-pixel advances
    std::vector<double> NextX;         // the positions being measured

    double Get(char16_t c) {
        const double a = Advance[c];
        return std::isnan(a) ? Fill(c) : a;
    }
    double Fill(char16_t c);
};

std::unique_ptr<TFontAdvances> MakeFontAdvances(const QFont& Font);

// Whole-pixel advances (the rounded position after each character less
// the one before it); False, with as many advances all 0, for text that
// is not simple.
bool SimpleTextAdvances(const TFont& Font, std::u16string_view Text,
                        std::vector<int32_t>& Advances);
// The glyphs of simple text at their places from (0, 0) on the baseline:
// drawn, the same pixels as the text drawn by Qt (underline and strike-out
// left out); False for text that is not simple.
bool SimpleGlyphRun(const TFont& Font, std::u16string_view Text, QGlyphRun& Run);

} // namespace gui
