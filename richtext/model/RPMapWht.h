// Similarity measures the style sheet ranks candidate styles with: how close
// two numbers are relative to the first, and how close two colours are.
// Both are computed in 64 bits and clamped to the 32-bit range.
#pragma once

#include "platform/gui/Colors.h"

#include <cstdint>

namespace richtext {

// round((1 - |a - b| / |a|) * weight), or (1 - |b|) * weight when a is 0;
// halves round to the even neighbour.
int32_t RPWeightedSimilarity(int32_t a, int32_t b, int32_t weight);

// For two clNone colours bonus + 3 * weight, for one 0; otherwise each RGB
// channel loses |c1 - c2| * weight / 255 (truncated), and the bonus is added
// when both colours are dark (no channel above 64) or both are not.
int32_t RPColorSimilarity(gui::TColor color1, gui::TColor color2, int32_t weight, int32_t bonus);

} // namespace richtext
