// Finds the picture radio buttons of a dialog that show no picture: a
// choice drawn as an empty frame tells the user nothing.
#pragma once

#include "platform/gui/StdControls.h"
#include "richtext/actions/controls/RPOfficeRadioButton.h"

#include <QImage>
#include <QWidget>
#include <string>
#include <vector>

namespace richtext::testing {

// The captions of the picture radio buttons under Parent whose picture
// area, inside the selection frame, is all one colour.
inline std::vector<std::string> BlankPictureChoices(const gui::TWinControl& Parent) {
    std::vector<std::string> blank;
    for (gui::TControl* c : Parent.Controls()) {
        if (auto* button = dynamic_cast<TRPOfficeRadioButton*>(c)) {
            const QImage image = button->Widget()->grab().toImage();
            const int32_t inset = button->SelWidth + 4;
            const gui::TRect p = button->PictureArea(button->ClientRect());
            const QRgb back = image.pixel(p.Left + inset, p.Top + inset);
            bool ink = false;
            for (int y = p.Top + inset; y < p.Bottom - inset && !ink; ++y)
                for (int x = p.Left + inset; x < p.Right - inset && !ink; ++x)
                    ink = image.pixel(x, y) != back;
            if (!ink) blank.push_back(button->GetCaption());
        }
        std::vector<const gui::TWinControl*> inside;
        if (auto* pages = dynamic_cast<gui::TPageControl*>(c))
            for (int32_t i = 0; i < pages->PageCount(); ++i)
                inside.push_back(&pages->Pages(i));
        else if (auto* windowed = dynamic_cast<gui::TWinControl*>(c))
            inside.push_back(windowed);
        for (const gui::TWinControl* w : inside) {
            const std::vector<std::string> inner = BlankPictureChoices(*w);
            blank.insert(blank.end(), inner.begin(), inner.end());
        }
    }
    return blank;
}

} // namespace richtext::testing
