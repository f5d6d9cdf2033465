// The owner-drawn items of the border dialogs' width combo boxes: a line
// of the item's width, or nested frames of the item's count, on the window
// colour, framed in the highlight colour when the item is selected.
#pragma once

#include "platform/gui/Canvas.h"

namespace richtext {

void RPADrawLineWidthItem(gui::TCanvas& Canvas, const gui::TRect& Rect, int32_t Width,
                          gui::TColor Color, bool Selected);
void RPADrawBorderWidthItem(gui::TCanvas& Canvas, const gui::TRect& Rect, int32_t Count,
                            gui::TColor TopLeftColor, gui::TColor BottomRightColor, bool Selected);

} // namespace richtext
