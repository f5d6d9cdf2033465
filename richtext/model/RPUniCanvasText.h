// One-byte item text as a canvas font's code page shows it, shared by the
// measuring and the right-to-left units: the UTF-16 units and, for each
// unit, how many bytes it stands for (double-byte code pages have two-byte
// characters; for the others, where every unit is one byte, Bytes is
// empty).
#pragma once

#include "platform/gui/Canvas.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace richtext {

struct TRPCanvasText {
    std::u16string Text;
    std::vector<int32_t> Bytes;
};

TRPCanvasText RPOneByteForCanvas(gui::TCanvas& Canvas, std::string_view Text);

} // namespace richtext
