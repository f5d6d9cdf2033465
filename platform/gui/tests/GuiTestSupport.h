// Test fixture for anything that draws or measures: a Qt application (for
// fonts), the screen at 96 pixels per inch, and an offscreen image canvas.
#pragma once

#include "platform/gui/Canvas.h"
#include "platform/gui/Screen.h"

#include <QImage>
#include <gtest/gtest.h>

class GuiTest : public ::testing::Test {
protected:
    void SetUp() override {
        gui::EnsureGuiApplication();
        gui::SetScreenPixelsPerInch(96);
    }
};

// A white image of the given size with a canvas on it.
struct ImageCanvas {
    ImageCanvas(int width, int height) : image(width, height, QImage::Format_RGB32) {
        image.fill(Qt::white);
        canvas = std::make_unique<gui::TCanvas>(&image);
    }
    QImage image;
    std::unique_ptr<gui::TCanvas> canvas;
};
