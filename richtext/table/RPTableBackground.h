// Background pictures of tables and cells: the item background styles
// (colour only, stretched, tiled, centred) kept in a TRPBackground,
// drawing such a background over a box, and the stored form of a
// background picture, which stored data can only make a bitmap, JPEG or
// PNG picture of.
#pragma once

#include "richtext/model/RPViewServices.h"

#include <memory>
#include <string_view>

namespace richtext {

TBackgroundStyle RPItemBackgroundToStyle(TRPItemBackgroundStyle Value);
TRPItemBackgroundStyle RPStyleToItemBackground(TBackgroundStyle Value);
// No picture (or an empty one) and no picture style.
bool RPBackgroundIsEmpty(const TRPBackground* Background);
// Gives Holder the picture (a copy unless Take), making or freeing the
// background object so that it exists only while it holds something.
void RPAssignBackgroundImage(std::unique_ptr<TRPBackground>& Holder, const gui::TGraphic* Graphic);
void RPSetBackgroundStyle(std::unique_ptr<TRPBackground>& Holder, TRPItemBackgroundStyle Value);
// Swaps Holder's picture object and style with Image and Style as they
// are (no copy), making or freeing the background object as needed: the
// step undo takes a picture back with.
void RPExchangeBackgroundImage(std::unique_ptr<TRPBackground>& Holder,
                               std::unique_ptr<gui::TGraphic>& Image, TBackgroundStyle& Style);
// A new, empty picture of a background picture class; nil for any other
// class name.
std::unique_ptr<gui::TGraphic> RPCreateBackgroundGraphic(std::string_view ClassName);
// A 4-byte length, the class name, then the picture as RPFWriteGraphicBytes
// writes it.
void RPWriteBackgroundImgBytes(rtl::TStream& Stream, const gui::TGraphic& Graphic);
// Raises ERichPaneError for a class name that is too long or not a
// background picture class, EReadError for picture data that cannot be
// read.
std::unique_ptr<gui::TGraphic> RPReadBackgroundImgBytes(rtl::TStream& Stream);
// Draws the picture as its style lays it over Box (a picture as big as
// Box's size with its corner at Box's top-left; none for the colour
// style), clipped to Area, on the colour when that is not clNone.
void RPDrawItemBackground(gui::TCanvas& Canvas, const TRPBackground& Background,
                          const gui::TRect& Box, const gui::TRect& Area, gui::TColor Color);
// The same with Background nil: Area filled with the colour (nothing for
// clNone).
void RPFillItemBackground(gui::TCanvas& Canvas, const TRPBackground* Background,
                          const gui::TRect& Box, const gui::TRect& Area, gui::TColor Color);
// A table's or cell's colour as painted: white on paper when the table
// prints white backgrounds, else by colour mode; clNone stays.
gui::TColor RPTableBackColor(gui::TColor Color, bool WhiteBackground, TRPColorMode ColorMode);

} // namespace richtext
