// The picture area of the properties dialog: shows one picture centred,
// shrunk proportionally to fit when Stretch is on; a double click asks for
// another picture.
#pragma once

#include "platform/gui/CustomControl.h"
#include "platform/gui/Graphic.h"

namespace richtext {

class TRPPicturePreview : public gui::TCustomControl {
public:
    // Not owned; nil shows nothing.
    void SetPicture(const gui::TGraphic* Picture);
    const gui::TGraphic* GetPicture() const { return picture_; }
    bool Stretch = false;
    // Where the picture is drawn in the client area.
    gui::TRect PictureRect() const;

protected:
    void Paint(gui::TCanvas& Canvas, const gui::TRect& ClipRect) override;

private:
    const gui::TGraphic* picture_ = nullptr;
};

} // namespace richtext
