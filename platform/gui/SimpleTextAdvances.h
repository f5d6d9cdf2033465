// Character advances of simple text without laying it out: characters that
// need no shaping (no marks, no surrogates, no tabs, soft hyphens, controls
// or zero-width characters; Hebrew letters only in a right-to-left run,
// mirrored characters only in a left-to-right one), from a table of glyph
// advances kept per font. They equal what text layout gives such text,
// whose glyphs are placed one after another by their hinted advances.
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

// The glyphs of one font for the simple characters and their advances, in
// pages of 256 characters filled on first use (NaN: not asked yet;
// negative: not simple in this font; glyph 0: shown by a fallback font, so
// measured but not drawn glyph by glyph),
// and the text measured last, from which the next one takes what it shares
// (typing changes a few characters of a paragraph measured again and again).
// The font keeps it (QtFontAdvancesOf); fonts are made per thread.
struct TFontAdvances {
    struct TPage {
        double Advance[256];
        quint32 Glyph[256];
    };
    QFont Font;
    QRawFont Raw;
    bool Usable = false;
    std::unique_ptr<TPage> Pages[256];
    // Every advance filled in is a whole 64th of a pixel, so that sums of
    // them are exact in any order.
    bool Exact = true;
    std::u16string LastText;
    std::vector<double> LastX;         // the position after each character
    std::vector<int32_t> LastAdvances; // whole-pixel advances
    std::vector<double> NextX;         // the positions being measured

    double Get(char16_t c) {
        const TPage* page = Pages[c >> 8].get();
        const double a = page ? page->Advance[c & 0xFF] : std::nan("");
        return std::isnan(a) ? Fill(c) : a;
    }
    // After Get(c) gave an advance.
    quint32 GlyphOf(char16_t c) const { return Pages[c >> 8]->Glyph[c & 0xFF]; }
    double Fill(char16_t c);
};

std::unique_ptr<TFontAdvances> MakeFontAdvances(const QFont& Font);

// Whole-pixel advances of a run of one direction (the rounded position
// after each character less the one before it, from the run's left end
// for a right-to-left one); False, with as many advances all 0, for text
// that is not simple.
bool SimpleTextAdvances(const TFont& Font, std::u16string_view Text, bool RightToLeft,
                        std::vector<int32_t>& Advances);
// The glyphs of simple text at their places from (0, 0) on the baseline:
// drawn, the same pixels as the text drawn by Qt (underline and strike-out
// left out); False for text that is not simple left-to-right text of the
// font's own glyphs.
bool SimpleGlyphRun(const TFont& Font, std::u16string_view Text, QGlyphRun& Run);

} // namespace gui
