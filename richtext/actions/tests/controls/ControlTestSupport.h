// What the dialog-control tests share: a widget application at 96 pixels
// per inch, a beep that is counted, and a control's picture.
#pragma once

#include "platform/gui/Beep.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Screen.h"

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
