/*
 * Works out a font size one step smaller or larger, by a percentage or by a single point. The
 * percentage steps scale and round first, then push a result that rounding left unchanged one
 * point further, and apply the limit after that.
 */
#include "richtext/actions/styles/RPAFontSizeSteps.h"

#include <cmath>
#include <cstdlib>

namespace richtext {

namespace {
// Size × Factor / 100, rounded to the nearest integer, halves to even.
int32_t Scaled(int32_t Size, int32_t Factor) {
    const double exact = static_cast<double>(int64_t{Size} * Factor) / 100.0;
    const double down = std::floor(exact);
    const double fraction = exact - down;
    double rounded = fraction > 0.5 ? down + 1 : down;
    // An exact half goes up only from an odd floor: 15 at 90 percent is 13.5 and gives 14, while
    // 25 at 90 percent is 22.5 and gives 22.
    if (fraction == 0.5 && std::fmod(down, 2.0) != 0) rounded = down + 1;
    return static_cast<int32_t>(rounded);
}
} // namespace

int32_t RPAShrinkFontSize(int32_t Size, int32_t Percent, int32_t MinSize) {
    int32_t n = Scaled(Size, 100 - Percent);
    // Size 4 less 10 percent is 3.6, which rounds back to 4, so it is moved on to 3.
    if (n == Size) n = n > 0 ? n - 1 : n + 1;
    if (n > 0 && n < MinSize) n = MinSize;
    if (n == 0) n = 1;
    return n;
}

int32_t RPAGrowFontSize(int32_t Size, int32_t Percent, int32_t MaxSize) {
    int32_t n = Scaled(Size, 100 + Percent);
    if (n == Size) n = n > 0 ? n + 1 : n - 1;
    return n < MaxSize ? n : MaxSize;
}

int32_t RPAShrinkFontSizeOnePoint(int32_t Size, int32_t MinSize) {
    const int32_t least = std::abs(MinSize);
    if (Size > 0) return Size - 1 < least ? least : Size - 1;
    const int32_t n = Size + 1;
    return std::abs(n) < least ? -least : n;
}

int32_t RPAGrowFontSizeOnePoint(int32_t Size, int32_t MaxSize) {
    const int32_t most = std::abs(MaxSize);
    if (Size > 0) return Size + 1 > most ? most : Size + 1;
    const int32_t n = Size - 1;
    return std::abs(n) > most ? -most : n;
}

} // namespace richtext
