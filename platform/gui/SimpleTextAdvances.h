// Character advances of simple text without laying it out: left-to-right
// characters that each map to one glyph of the font itself (no marks, no
// surrogates, no tabs, soft hyphens or zero-width characters, nothing a
// fallback font must show), from a table of glyph advances kept per font.
// They equal what text layout gives such text, whose glyphs are placed
// one after another by their hinted advances, and so do its glyphs.
#pragma once

#include <QFont>
#include <QGlyphRun>
#include <cstdint>
#include <string_view>
#include <vector>

namespace gui {

// Whole-pixel advances (the rounded position after each character less
// the one before it); False, leaving Advances as they were, for text that
// is not simple.
bool SimpleTextAdvances(const QFont& Font, std::u16string_view Text,
                        std::vector<int32_t>& Advances);
// The glyphs of simple text at their places from (0, 0) on the baseline:
// drawn, the same pixels as the text drawn by Qt (underline and strike-out
// left out); False for text that is not simple.
bool SimpleGlyphRun(const QFont& Font, std::u16string_view Text, QGlyphRun& Run);

} // namespace gui
