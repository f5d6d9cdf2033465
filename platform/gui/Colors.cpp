/*
 * Resolves system colours through a constant table indexed by their low byte, and converts between
 * TColor and QColor with clNone standing for full transparency.
 */
#include "Colors.h"

#include <QColor>
#include <array>

namespace gui {
namespace {
// The classic system palette of the platform the engines were written for.
constexpr std::array<TColor, 31> kSystemColors = {
    RGB(200, 200, 200), RGB(0, 0, 0),       RGB(153, 180, 209), RGB(191, 205, 219),
    RGB(240, 240, 240), RGB(255, 255, 255), RGB(100, 100, 100), RGB(0, 0, 0),
    RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(180, 180, 180), RGB(244, 247, 252),
    RGB(171, 171, 171), RGB(51, 153, 255),  RGB(255, 255, 255), RGB(240, 240, 240),
    RGB(160, 160, 160), RGB(109, 109, 109), RGB(0, 0, 0),       RGB(0, 0, 0),
    RGB(255, 255, 255), RGB(105, 105, 105), RGB(227, 227, 227), RGB(0, 0, 0),
    RGB(255, 255, 225), RGB(0, 0, 0),       RGB(0, 102, 204),   RGB(185, 209, 234),
    RGB(215, 228, 242), RGB(51, 153, 255),  RGB(240, 240, 240)};
} // namespace

TColor ColorToRGB(TColor color) {
    // System colours carry 0xFF in the top byte and so are negative; clNone and clDefault are
    // positive and pass unchanged.
    if (color >= 0) return color;
    // clWindow, 0xFF000005, picks entry 5, white; an index past 30 gives black.
    size_t index = static_cast<uint32_t>(color) & 0xFF;
    return index < kSystemColors.size() ? kSystemColors[index] : 0;
}

QColor ToQColor(TColor color) {
    // Tested before the conversion, since the low bytes of clNone would read as opaque white.
    if (color == clNone) return QColor(Qt::transparent);
    TColor rgb = ColorToRGB(color);
    return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

TColor FromQColor(const QColor& color) {
    // Partial alpha is dropped: red at alpha 128 becomes plain clRed.
    if (color.alpha() == 0) return clNone;
    return RGB(static_cast<uint8_t>(color.red()), static_cast<uint8_t>(color.green()),
               static_cast<uint8_t>(color.blue()));
}

} // namespace gui
