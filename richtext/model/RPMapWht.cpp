/*
 * Scores how alike two numbers or two colours are; with a positive weight a higher score is a
 * closer match, and scores can go below zero. Extreme inputs saturate at the 32-bit limits instead
 * of wrapping.
 */
#include "RPMapWht.h"

#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace richtext {

namespace {
// The limits are tested before the cast, because converting an out-of-range double to int32_t is
// undefined.
int32_t ClampRound(double v) {
    if (v >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v <= std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(rtl::Round(v));
}
} // namespace

// With a = 10 and weight 50, b = 12 scores (1 - 0.2) * 50 = 40 and b = 30 scores -50.
int32_t RPWeightedSimilarity(int32_t a, int32_t b, int32_t weight) {
    int64_t diff = std::llabs(static_cast<int64_t>(a) - b);
    if (a != 0)
        return ClampRound((1.0 - static_cast<double>(diff) / std::llabs(static_cast<int64_t>(a))) *
                          weight);
    return rtl::Clamp32((1 - std::llabs(static_cast<int64_t>(b))) * static_cast<int64_t>(weight));
}

int32_t RPColorSimilarity(gui::TColor color1, gui::TColor color2, int32_t weight, int32_t bonus) {
    if (color1 == gui::clNone || color2 == gui::clNone) {
        if (color1 == color2)
            return rtl::Clamp32(static_cast<int64_t>(bonus) + 3 * static_cast<int64_t>(weight));
        return 0;
    }
    // clNone is dealt with first because it names no colour whose channels could be compared.
    gui::TColor rgb1 = gui::ColorToRGB(color1), rgb2 = gui::ColorToRGB(color2);
    uint8_t c1[3] = {gui::GetRValue(rgb1), gui::GetGValue(rgb1), gui::GetBValue(rgb1)};
    uint8_t c2[3] = {gui::GetRValue(rgb2), gui::GetGValue(rgb2), gui::GetBValue(rgb2)};
    int64_t result = 0;
    for (int i = 0; i < 3; ++i)
        result -= std::abs(c1[i] - c2[i]) * static_cast<int64_t>(weight) / 255;
    auto light = [](const uint8_t* c) { return c[0] > 64 || c[1] > 64 || c[2] > 64; };
    if (light(c1) == light(c2)) result += bonus;
    return rtl::Clamp32(result);
}

} // namespace richtext
