// The height a one-line box of the dialogs needs for its font: the four
// lines of its sunken border, the font's text, a quarter of that text as
// air, and the pixels the box adds of its own.
#pragma once

#include "platform/gui/Canvas.h"
#include "platform/gui/Font.h"

#include <cstdint>

namespace richtext {

inline int32_t RPBoxHeight(const gui::TFont& Font, int32_t Extra) {
    constexpr int32_t borderLine = 1;
    gui::TCanvas measure;
    measure.Font.Assign(Font);
    const int32_t textHeight = measure.GetTextMetrics().tmHeight;
    return 4 * borderLine + textHeight + textHeight / 4 + Extra;
}

} // namespace richtext
