// What the dialog-control tests share: a widget application at 96 pixels
// per inch, a beep that is counted, a control's picture, and the height of
// a line-width list's sample.
#pragma once

#include "platform/gui/Beep.h"
#include "platform/gui/Colors.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Screen.h"
#include "platform/gui/StdControls.h"
#include "platform/gui/tests/GuiTestSupport.h"

#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

class ControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        gui::EnsureWidgetApplication();
        gui::SetScreenPixelsPerInch(96);
        gui::SetBeepHandler([this](uint32_t) { ++messages.Beeps; });
    }
    void TearDown() override { gui::SetBeepHandler(nullptr); }

    static QImage Picture(const gui::TWinControl& control) {
        return control.Widget()->grab().toImage();
    }
    static gui::TColor PixelAt(const QImage& image, int x, int y) {
        const QRgb p = image.pixel(x, y);
        return static_cast<gui::TColor>(qRed(p) | (qGreen(p) << 8) | (qBlue(p) << 16));
    }

    struct {
        int Beeps = 0;
    } messages;
};

// The pixels down the middle of a line-width list's entry, as the list
// draws it, that have the line's colour: the line's width.
inline int32_t LineSampleHeight(gui::TComboBox& Widths, int32_t Index, gui::TColor Color) {
    ImageCanvas sample(40, 16);
    Widths.OnDrawItem(Widths, Index, *sample.canvas, {0, 0, 40, 16}, false);
    sample.canvas.reset();
    const gui::TColor rgb = gui::ColorToRGB(Color);
    const QRgb wanted = qRgb(gui::GetRValue(rgb), gui::GetGValue(rgb), gui::GetBValue(rgb));
    int32_t height = 0;
    for (int y = 0; y < 16; ++y)
        height += sample.image.pixel(20, y) == wanted;
    return height;
}
