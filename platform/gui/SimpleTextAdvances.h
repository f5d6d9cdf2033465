// Character advances of simple text without laying it out: left-to-right
// characters that each map to one glyph of the font itself (no marks, no
// surrogates, no tabs, soft hyphens or zero-width characters, nothing a
// fallback font must show), from a table of glyph advances kept per font.
// They equal what text layout gives such text, whose glyphs are placed
// one after another by their hinted advances.
#pragma once

#include <QFont>
#include <cstdint>
#include <string_view>
#include <vector>

namespace gui {

// Whole-pixel advances (the rounded position after each character less
// the one before it); False, leaving Advances as they were, for text that
// is not simple.
bool SimpleTextAdvances(const QFont& Font, std::u16string_view Text,
                        std::vector<int32_t>& Advances);

} // namespace gui
