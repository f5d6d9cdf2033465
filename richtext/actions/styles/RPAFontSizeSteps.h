// The font sizes the shrink and grow commands give: a percent step
// rounded half to even that always moves by at least one point, and the
// one-point steps; a negative size (a character height) counts by its
// magnitude.
#pragma once

#include <cstdint>

namespace richtext {

int32_t RPAShrinkFontSize(int32_t Size, int32_t Percent, int32_t MinSize);
int32_t RPAGrowFontSize(int32_t Size, int32_t Percent, int32_t MaxSize);
int32_t RPAShrinkFontSizeOnePoint(int32_t Size, int32_t MinSize);
int32_t RPAGrowFontSizeOnePoint(int32_t Size, int32_t MaxSize);

} // namespace richtext
