// Background pictures of tables and cells: the item background styles
// (colour only, stretched, tiled, centred) kept in a TRPBackground, and
// drawing such a background over a box.
#pragma once

#include "richtext/model/RPViewServices.h"

#include <memory>

namespace richtext {

TBackgroundStyle RPItemBackgroundToStyle(TRPItemBackgroundStyle Value);
TRPItemBackgroundStyle RPStyleToItemBackground(TBackgroundStyle Value);
// No picture (or an empty one) and no picture style.
bool RPBackgroundIsEmpty(const TRPBackground* Background);
// Gives Holder the picture (a copy unless Take), making or freeing the
// background object so that it exists only while it holds something.
void RPAssignBackgroundImage(std::unique_ptr<TRPBackground>& Holder, const gui::TGraphic* Graphic);
void RPSetBackgroundStyle(std::unique_ptr<TRPBackground>& Holder, TRPItemBackgroundStyle Value);
// Draws the picture as its style lays it over Box (a picture as big as
// Box's size with its corner at Box's top-left), clipped to Area, on the
// colour when that is not clNone.
void RPDrawItemBackground(gui::TCanvas& Canvas, const TRPBackground& Background,
                          const gui::TRect& Box, const gui::TRect& Area, gui::TColor Color);

} // namespace richtext
