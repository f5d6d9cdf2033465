// What the ruler's tests share: a ruler rendered into a picture at 96 pixels
// per inch, pixel colours as the engines name them, and text drawn alone for
// comparing scale numbers.
#pragma once

#include "ruler/Ruler.h"

#include "platform/gui/Canvas.h"
#include "platform/gui/tests/GuiTestSupport.h"

#include <QColor>
#include <QImage>
#include <string>

namespace ruler_test {

inline QImage Render(ruler::TCustomRuler& r) {
    QImage image(r.Width(), r.Height(), QImage::Format_RGB32);
    image.fill(Qt::magenta);
    {
        gui::TCanvas canvas(&image);
        r.Paint(canvas);
    }
    return image;
}

inline gui::TColor At(const QImage& image, int x, int y) {
    return gui::FromQColor(QColor(image.pixel(x, y)));
}

inline gui::TColor RGBOf(gui::TColor c) {
    return gui::ColorToRGB(c);
}

inline bool Dark(const QImage& image, int x, int y) {
    return qGray(image.pixel(x, y)) < 100;
}

// The dark pixels of a box as rows of '#' and '.'.
inline std::string DarkMap(const QImage& image, gui::TRect box) {
    std::string s;
    for (int y = box.Top; y < box.Bottom; ++y) {
        for (int x = box.Left; x < box.Right; ++x)
            s += Dark(image, x, y) ? '#' : '.';
        s += '\n';
    }
    return s;
}

} // namespace ruler_test
