// What the dialog-control tests share: a widget application at 96 pixels
// per inch, a message service that counts beeps, and a control's picture.
#pragma once

#include "platform/gui/Controls.h"
#include "platform/gui/MessageService.h"
#include "platform/gui/Screen.h"

#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

struct CountingMessages : gui::TMessageService {
    int Beeps = 0;
    void Beep() override { ++Beeps; }
    gui::TModalResult MessageDlg(const std::string&, const std::string&, gui::TMsgDlgType,
                                 uint32_t) override {
        return gui::mrOk;
    }
};

class ControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        gui::EnsureWidgetApplication();
        gui::SetScreenPixelsPerInch(96);
        gui::SetMessageService(&messages);
    }
    void TearDown() override { gui::SetMessageService(nullptr); }

    static QImage Picture(const gui::TWinControl& control) {
        return control.Widget()->grab().toImage();
    }
    static gui::TColor PixelAt(const QImage& image, int x, int y) {
        const QRgb p = image.pixel(x, y);
        return static_cast<gui::TColor>(qRed(p) | (qGreen(p) << 8) | (qBlue(p) << 16));
    }

    CountingMessages messages;
};
