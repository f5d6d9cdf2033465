/*
 * Checks colour conversion and canvas drawing by painting into small images and comparing single
 * pixels, mostly on both sides of an expected edge. Each canvas test makes its own image, sets the
 * pen and brush, draws, and reads back through Pixel, which asks for the painter before looking at
 * the image. Pixels that nothing has painted are expected to be white.
 */
#include "GuiTestSupport.h"
#include "platform/gui/Colors.h"

#include <QColor>
#include <QPainter>

using namespace gui;

namespace {
QRgb White() {
    return qRgb(255, 255, 255);
}
QRgb Pixel(const ImageCanvas& c, int x, int y) {
    c.canvas->Painter(); // drawing is flushed into the image as it happens
    // Forces full alpha, because qRgb gives opaque values and the comparisons cover all 32 bits.
    return c.image.pixel(x, y) | 0xFF000000u;
}
} // namespace

TEST(Colors, WindowsValuesTurnIntoRgbAndQtColours) {
    EXPECT_EQ(ColorToRGB(clRed), 0x0000FF);
    EXPECT_EQ(ColorToRGB(clWindow), 0xFFFFFF);
    EXPECT_EQ(ColorToRGB(clWindowText), 0x000000);
    EXPECT_EQ(ColorToRGB(clBtnFace), RGB(240, 240, 240));
    EXPECT_EQ(ColorToRGB(clNone), clNone);
    EXPECT_EQ(ColorToRGB(SysColor(200)), 0); // no such system colour
    EXPECT_EQ(ToQColor(clRed), QColor(255, 0, 0));
    // Windows keeps red in the lowest byte, so 0x12 is the red part here and 0x56 the blue.
    EXPECT_EQ(ToQColor(0x00563412), QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(ToQColor(clNone).alpha(), 0);
    EXPECT_EQ(FromQColor(QColor(0x12, 0x34, 0x56)), 0x563412);
}

class Canvas : public GuiTest {};

TEST_F(Canvas, RectanglesExcludeRightAndBottomEdges) {
    ImageCanvas c(20, 20);
    TCanvas& canvas = *c.canvas;
    canvas.Pen.Color = clBlack;
    canvas.Brush.Color = clRed;
    // Covers pixels 2 to 7 in both directions, outline included; 8 is the first one outside.
    canvas.Rectangle(2, 2, 8, 8);
    EXPECT_EQ(Pixel(c, 2, 2), qRgb(0, 0, 0));
    EXPECT_EQ(Pixel(c, 7, 7), qRgb(0, 0, 0));
    EXPECT_EQ(Pixel(c, 8, 8), White());
    EXPECT_EQ(Pixel(c, 4, 4), qRgb(255, 0, 0));

    canvas.Brush.Color = clBlue;
    canvas.FillRect({10, 10, 12, 13});
    EXPECT_EQ(Pixel(c, 10, 10), qRgb(0, 0, 255));
    EXPECT_EQ(Pixel(c, 11, 12), qRgb(0, 0, 255));
    EXPECT_EQ(Pixel(c, 12, 12), White());
    EXPECT_EQ(Pixel(c, 11, 13), White());

    canvas.Brush.Style = bsClear;
    canvas.FillRect({0, 0, 20, 20}); // a clear brush fills nothing
    EXPECT_EQ(Pixel(c, 15, 1), White());
}

TEST_F(Canvas, WideInsideFramePensStayWithinTheRectangle) {
    ImageCanvas c(20, 20);
    TCanvas& canvas = *c.canvas;
    canvas.Pen.Color = clBlack;
    canvas.Pen.Width = 3;
    canvas.Pen.Style = psInsideFrame;
    canvas.Brush.Color = clRed;
    // The outline lies wholly inside: 3 pixels of pen at 2 to 4 and at 9 to 11, with the brush
    // between them from 5 on.
    canvas.Rectangle(2, 2, 12, 12);
    EXPECT_EQ(Pixel(c, 1, 5), White());
    EXPECT_EQ(Pixel(c, 2, 5), qRgb(0, 0, 0));
    EXPECT_EQ(Pixel(c, 4, 5), qRgb(0, 0, 0));
    EXPECT_EQ(Pixel(c, 5, 5), qRgb(255, 0, 0));
    EXPECT_EQ(Pixel(c, 11, 11), qRgb(0, 0, 0));
    EXPECT_EQ(Pixel(c, 12, 11), White());
    EXPECT_EQ(Pixel(c, 11, 12), White());
}

TEST_F(Canvas, LinesLeaveOutTheirLastPoint) {
    ImageCanvas c(20, 20);
    c.canvas->Pen.Color = clGreen;
    c.canvas->MoveTo(2, 5);
    c.canvas->LineTo(10, 5);
    EXPECT_EQ(Pixel(c, 2, 5), qRgb(0, 128, 0));
    EXPECT_EQ(Pixel(c, 9, 5), qRgb(0, 128, 0));
    EXPECT_EQ(Pixel(c, 10, 5), White());
    // The pen position still moves to the end point, although its pixel is not painted, so a
    // following line would start there.
    EXPECT_EQ(c.canvas->PenPos, (TPoint{10, 5}));
    c.canvas->Pen.Style = psClear;
    c.canvas->LineTo(10, 15);
    EXPECT_EQ(Pixel(c, 10, 10), White());
}

TEST_F(Canvas, ClipAndOriginAreSavedAndRestored) {
    ImageCanvas c(20, 20);
    TCanvas& canvas = *c.canvas;
    canvas.Brush.Color = clBlack;
    int level = canvas.SaveDC();
    canvas.IntersectClipRect({5, 5, 10, 10});
    EXPECT_EQ(canvas.ClipRect(), (TRect{5, 5, 10, 10}));
    // Set after the clip, which must stay where it was on the device. The fill then covers device
    // x from 2 on, but shows only in 5 to 9.
    canvas.SetViewportOrg({2, 0});
    canvas.FillRect({0, 0, 20, 20});
    EXPECT_EQ(Pixel(c, 4, 7), White());
    EXPECT_EQ(Pixel(c, 5, 7), qRgb(0, 0, 0));
    EXPECT_EQ(Pixel(c, 10, 7), White());
    EXPECT_EQ(canvas.GetPixel(3, 7), clBlack); // logical (3,7) is device (5,7)
    // One restore must bring back both the origin and the clip.
    canvas.RestoreDC(level);
    EXPECT_EQ(canvas.GetViewportOrg(), (TPoint{0, 0}));
    EXPECT_EQ(canvas.ClipRect(), (TRect{0, 0, 20, 20}));
    // Leaves x from 10 to 19 open to the next fill.
    canvas.ExcludeClipRect({0, 0, 10, 20});
    canvas.Brush.Color = clRed;
    canvas.FillRect({0, 0, 20, 20});
    EXPECT_EQ(Pixel(c, 12, 1), qRgb(255, 0, 0));
    EXPECT_EQ(Pixel(c, 9, 1), White());
}

TEST_F(Canvas, PolygonsAndEllipsesFillWithTheBrush) {
    ImageCanvas c(30, 30);
    TCanvas& canvas = *c.canvas;
    canvas.Pen.Style = psClear;
    canvas.Brush.Color = clRed;
    canvas.Polygon({{0, 0}, {20, 0}, {0, 20}});
    EXPECT_EQ(Pixel(c, 3, 3), qRgb(255, 0, 0));
    // Beyond the slanted side, where x + y is 20.
    EXPECT_EQ(Pixel(c, 18, 18), White());
    canvas.Brush.Color = clBlue;
    canvas.Ellipse(10, 10, 30, 30);
    EXPECT_EQ(Pixel(c, 20, 20), qRgb(0, 0, 255));
    // In the corner of the ellipse's bounds, but about 12 from its centre with a radius of 10.
    EXPECT_EQ(Pixel(c, 11, 11), White());
}

TEST_F(Canvas, TurnedTextRunsUpFromItsReferencePoint) {
    ImageCanvas c(60, 60);
    c.canvas->Brush.Style = bsClear;
    // The angle is in tenths of a degree, counter-clockwise, so 900 makes the text run upwards.
    c.canvas->RotatedTextOut(20, 50, 900, u"1111111");
    // Start values are inverted so that the first dark pixel sets all four; with no ink bottom
    // stays -1, which the assertion after the loop catches.
    int top = 60, bottom = -1, left = 60, right = -1;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x)
            if (qGray(Pixel(c, x, y)) < 128) {
                top = std::min(top, y), bottom = std::max(bottom, y);
                left = std::min(left, x), right = std::max(right, x);
            }
    ASSERT_GE(bottom, 0);
    EXPECT_GT(bottom - top, 2 * (right - left)); // a column, not a row
    EXPECT_LE(bottom, 50);                       // above the reference point
    EXPECT_GE(left, 20);                         // the text's top faces left
}
