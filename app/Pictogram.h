// A 16 x 16 pictogram being drawn: flat shapes in pixel coordinates (both
// ends of every range are painted), mirrored left to right on request, and
// letters of a bold font cut to whole pixels, so that the mask colour that
// marks the transparent background leaves no fringe around them.
#pragma once

#include "platform/gui/Bitmap.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace chatapp {

class TPictogram {
public:
    static constexpr int32_t Size = 16;
    // The colour of the untouched background; no picture paints with it.
    static constexpr gui::TColor Transparent = gui::clFuchsia;

    TPictogram();

    const gui::TBitmap& Bitmap() const { return bitmap_; }
    // While set, every x is read as Size - 1 - x (the letters themselves
    // are never mirrored, only where they stand).
    void SetMirrored(bool Mirrored) { mirrored_ = Mirrored; }

    void Fill(int32_t X0, int32_t Y0, int32_t X1, int32_t Y1, gui::TColor Color);
    void Frame(int32_t X0, int32_t Y0, int32_t X1, int32_t Y1, gui::TColor Color);
    // A filled rectangle with an edge of another colour.
    void Box(int32_t X0, int32_t Y0, int32_t X1, int32_t Y1, gui::TColor Inside, gui::TColor Edge);
    void Line(int32_t X0, int32_t Y0, int32_t X1, int32_t Y1, gui::TColor Color);
    // Every other pixel of a horizontal or vertical line, from the first.
    void Dots(int32_t X0, int32_t Y0, int32_t X1, int32_t Y1, gui::TColor Color);
    void Polyline(const std::vector<gui::TPoint>& Points, gui::TColor Color);
    // A closed polygon filled with Inside and outlined with Edge.
    void Shape(const std::vector<gui::TPoint>& Points, gui::TColor Inside, gui::TColor Edge);
    // An ellipse within the rectangle; a clNone inside leaves a ring.
    void Oval(int32_t X0, int32_t Y0, int32_t X1, int32_t Y1, gui::TColor Inside, gui::TColor Edge);
    // The text in a bold font, its ink at most Height pixels high and as
    // wide as the rectangle, centred in it (corners included, as everywhere
    // here).
    void Letters(std::u16string_view Text, int32_t Height, const gui::TRect& Box, gui::TColor Color,
                 bool Italic = false);
    // A digit 3 pixels wide and 5 high with its top left corner at X, Y
    // (digits too small for any font).
    void Digit(char Digit, int32_t X, int32_t Y, gui::TColor Color);

private:
    int32_t X(int32_t x) const { return mirrored_ ? Size - 1 - x : x; }
    gui::TCanvas& Canvas() { return bitmap_.Canvas(); }

    gui::TBitmap bitmap_;
    bool mirrored_ = false;
};

} // namespace chatapp
