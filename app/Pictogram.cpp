/*
 * Paints small shapes, letters and digits onto one 16 x 16 bitmap. Each drawing method takes
 * unmirrored coordinates and passes every x through X() once, just before it reaches the canvas,
 * so mirroring stays out of the callers' sight. Ranges include both ends while the canvas leaves
 * out the right and bottom edge, hence the many "+ 1". Pen and brush belong to the canvas and keep
 * their settings between calls, so a method sets what it depends on. Letters are first written on
 * a scratch bitmap, measured there, and copied over as whole pixels.
 */
#include "app/Pictogram.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace chatapp {

namespace {

// Digits 0 to 9, five rows of three pixels each ('#' painted).
constexpr std::array<std::array<const char*, 5>, 10> kDigits = {{
    {"###", "#.#", "#.#", "#.#", "###"},
    {".#.", "##.", ".#.", ".#.", "###"},
    {"##.", "..#", ".#.", "#..", "###"},
    {"##.", "..#", ".#.", "..#", "##."},
    {"#.#", "#.#", "###", "..#", "..#"},
    {"###", "#..", "##.", "..#", "##."},
    {".##", "#..", "###", "#.#", "###"},
    {"###", "..#", ".#.", ".#.", ".#."},
    {"###", "#.#", "###", "#.#", "###"},
    {"###", "#.#", "###", "..#", "##."},
}};

// A pixel of black text on white counts as ink when it is darker than this.
constexpr int32_t kInkThreshold = 140;

// Black text written on white: its dark pixels and their bounds.
struct TInk {
    static constexpr int32_t Scratch = 64;
    std::vector<bool> Dark = std::vector<bool>(Scratch * Scratch);
    // The bounds start inside out, so the first dark pixel sets all four. Right stays -1 when
    // nothing is dark, which is how Letters recognises text without ink.
    int32_t Left = Scratch, Top = Scratch, Right = -1, Bottom = -1;

    int32_t Width() const { return Right - Left + 1; }
    int32_t Height() const { return Bottom - Top + 1; }
    bool At(int32_t x, int32_t y) const { return Dark[static_cast<size_t>(y * Scratch + x)]; }
};

// Writes the text once at the given size and scans the whole scratch bitmap for its ink; what
// falls outside the 64 x 64 pixels is not measured.
TInk WriteInk(std::u16string_view Text, int32_t FontHeight, bool Italic) {
    gui::TBitmap scratch(TInk::Scratch, TInk::Scratch);
    gui::TCanvas& canvas = scratch.Canvas();
    canvas.Brush.Color = gui::clWhite;
    canvas.FillRect({0, 0, TInk::Scratch, TInk::Scratch});
    canvas.Font.SetName("Arial");
    canvas.Font.SetHeight(-FontHeight);
    gui::TFontStyles style;
    style.Include(gui::fsBold);
    if (Italic) style.Include(gui::fsItalic);
    canvas.Font.SetStyle(style);
    canvas.Font.SetColor(gui::clBlack);
    canvas.Brush.Style = gui::bsClear;
    // The offset of 4 leaves room for ink that reaches left of or above the writing position, as
    // slanted letters may.
    canvas.TextOut(4, 4, Text);
    // Painting ends here, before the pixels are read back.
    canvas.ReleasePainter();

    TInk ink;
    for (int32_t y = 0; y < TInk::Scratch; ++y)
        for (int32_t x = 0; x < TInk::Scratch; ++x) {
            const gui::TColor c = canvas.GetPixel(x, y);
            // The mean of the three channels decides, so coloured edge pixels are judged by
            // brightness: (90, 140, 170) gives 133 and is ink, (150, 150, 150) is not.
            if ((gui::GetRValue(c) + gui::GetGValue(c) + gui::GetBValue(c)) / 3 >= kInkThreshold)
                continue;
            ink.Dark[static_cast<size_t>(y * TInk::Scratch + x)] = true;
            ink.Left = std::min(ink.Left, x);
            ink.Right = std::max(ink.Right, x);
            ink.Top = std::min(ink.Top, y);
            ink.Bottom = std::max(ink.Bottom, y);
        }
    return ink;
}

} // namespace

TPictogram::TPictogram() : bitmap_(Size, Size) {
    Canvas().Brush.Color = Transparent;
    Canvas().FillRect({0, 0, Size, Size});
}

// Mirroring swaps the ends, so they are sorted after X(): columns 2 to 5 become 13 and 10, and the
// rectangle runs from 10 up to, but not including, 14.
void TPictogram::Fill(int32_t X0, int32_t Y0, int32_t X1, int32_t Y1, gui::TColor Color) {
    const int32_t left = std::min(X(X0), X(X1)), right = std::max(X(X0), X(X1));
    Canvas().Brush.Style = gui::bsSolid;
    Canvas().Brush.Color = Color;
    Canvas().FillRect({left, std::min(Y0, Y1), right + 1, std::max(Y0, Y1) + 1});
}

void TPictogram::Frame(int32_t X0, int32_t Y0, int32_t X1, int32_t Y1, gui::TColor Color) {
    const int32_t left = std::min(X(X0), X(X1)), right = std::max(X(X0), X(X1));
    // FrameRect draws its edge with the brush, not the pen, so the colour goes there.
    Canvas().Brush.Color = Color;
    Canvas().FrameRect({left, std::min(Y0, Y1), right + 1, std::max(Y0, Y1) + 1});
}

void TPictogram::Box(int32_t X0, int32_t Y0, int32_t X1, int32_t Y1, gui::TColor Inside,
                     gui::TColor Edge) {
    // The inside goes first, because it covers the full rectangle and would paint over the edge.
    Fill(X0, Y0, X1, Y1, Inside);
    Frame(X0, Y0, X1, Y1, Edge);
}

void TPictogram::Line(int32_t X0, int32_t Y0, int32_t X1, int32_t Y1, gui::TColor Color) {
    Polyline({{X0, Y0}, {X1, Y1}}, Color);
}

void TPictogram::Dots(int32_t X0, int32_t Y0, int32_t X1, int32_t Y1, gui::TColor Color) {
    const int32_t dx = X1 > X0 ? 1 : (X1 < X0 ? -1 : 0);
    const int32_t dy = Y1 > Y0 ? 1 : (Y1 < Y0 ? -1 : 0);
    // The longer distance sets the number of steps. From x 2 to x 7 there are 5, so i takes 0, 2
    // and 4 and paints 2, 4 and 6; the far end is painted only when the distance is even.
    const int32_t steps = std::max(std::abs(X1 - X0), std::abs(Y1 - Y0));
    for (int32_t i = 0; i <= steps; i += 2)
        Canvas().SetPixel(X(X0 + i * dx), Y0 + i * dy, Color);
}

void TPictogram::Polyline(const std::vector<gui::TPoint>& Points, gui::TColor Color) {
    if (Points.empty()) return;
    gui::TCanvas& canvas = Canvas();
    canvas.Pen.Color = Color;
    canvas.Pen.Width = 1;
    canvas.Pen.Style = gui::psSolid;
    canvas.MoveTo(X(Points[0].X), Points[0].Y);
    // The first LineTo goes to where the pen already stands, so a list of one point is painted by
    // the SetPixel below.
    for (const gui::TPoint& point : Points)
        canvas.LineTo(X(point.X), point.Y);
    // The platform's lines leave out their last point.
    canvas.SetPixel(X(Points.back().X), Points.back().Y, Color);
}

void TPictogram::Shape(const std::vector<gui::TPoint>& Points, gui::TColor Inside,
                       gui::TColor Edge) {
    std::vector<gui::TPoint> placed;
    placed.reserve(Points.size());
    for (const gui::TPoint& point : Points)
        placed.push_back({X(point.X), point.Y});
    gui::TCanvas& canvas = Canvas();
    canvas.Pen.Color = Edge;
    canvas.Pen.Width = 1;
    canvas.Pen.Style = gui::psSolid;
    canvas.Brush.Style = gui::bsSolid;
    canvas.Brush.Color = Inside;
    canvas.Polygon(placed);
}

void TPictogram::Oval(int32_t X0, int32_t Y0, int32_t X1, int32_t Y1, gui::TColor Inside,
                      gui::TColor Edge) {
    // Only the columns are sorted; the rows are used as given, so Y0 has to be the upper one.
    const int32_t left = std::min(X(X0), X(X1)), right = std::max(X(X0), X(X1));
    gui::TCanvas& canvas = Canvas();
    canvas.Pen.Color = Edge;
    canvas.Pen.Width = 1;
    canvas.Pen.Style = gui::psSolid;
    canvas.Brush.Style = Inside == gui::clNone ? gui::bsClear : gui::bsSolid;
    canvas.Brush.Color = Inside;
    canvas.Ellipse(left, Y0, right + 1, Y1 + 1);
    // The style outlasts this call and Frame sets only the brush colour, so a clear brush must not
    // be left behind.
    canvas.Brush.Style = gui::bsSolid;
}

void TPictogram::Letters(std::u16string_view Text, int32_t Height, const gui::TRect& Box,
                         gui::TColor Color, bool Italic) {
    // Written black on white on a larger scratch picture, then copied pixel by
    // pixel where the ink is dark enough: no half-tone edge meets the mask.
    // The font shrinks from the size whose capitals are about Height pixels
    // high until the ink fits.
    const int32_t boxLeft = std::min(X(Box.Left), X(Box.Right));
    const int32_t boxWidth = std::abs(Box.Right - Box.Left) + 1;
    TInk ink;
    // For Height 7 the search starts at 7 * 10 / 7 + 1 = 11. If not even size 4 fits, its ink is
    // used all the same and may reach past the box.
    for (int32_t fontHeight = Height * 10 / 7 + 1; fontHeight >= 4; --fontHeight) {
        ink = WriteInk(Text, fontHeight, Italic);
        // Without ink the bounds are still inside out and the centring below would be meaningless.
        if (ink.Right < 0) return;
        if (ink.Height() <= Height && ink.Width() <= boxWidth) break;
    }
    // Centres the ink and takes off its place on the scratch bitmap. An odd spare column goes to
    // the left: 5 columns of ink in 16 leave (16 - 5 + 1) / 2 = 6 before and 5 after.
    const int32_t dx = boxLeft + (boxWidth - ink.Width() + 1) / 2 - ink.Left;
    const int32_t dy = Box.Top + (Box.Bottom - Box.Top + 1 - ink.Height() + 1) / 2 - ink.Top;
    // The offset dx already contains the mirrored box, so X() is not applied again and the letters
    // stay readable.
    for (int32_t y = ink.Top; y <= ink.Bottom; ++y)
        for (int32_t x = ink.Left; x <= ink.Right; ++x)
            if (ink.At(x, y)) Canvas().SetPixel(x + dx, y + dy, Color);
}

void TPictogram::Digit(char Digit, int32_t X0, int32_t Y0, gui::TColor Color) {
    if (Digit < '0' || Digit > '9') return;
    const auto& rows = kDigits[static_cast<size_t>(Digit - '0')];
    const int32_t left = std::min(X(X0), X(X0 + 2)); // the digit itself reads unmirrored
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 3; ++x)
            if (rows[static_cast<size_t>(y)][x] == '#') Canvas().SetPixel(left + x, Y0 + y, Color);
}

} // namespace chatapp
