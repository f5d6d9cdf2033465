#include "richtext/table/RPTableBackground.h"

#include "richtext/model/RPStyleProps.h"

#include <algorithm>

namespace richtext {

TBackgroundStyle RPItemBackgroundToStyle(TRPItemBackgroundStyle Value) {
    switch (Value) {
    case rpbsStretched:
        return bsStretched;
    case rpbsTiled:
        return bsTiled;
    case rpbsCentered:
        return bsCentered;
    default:
        return bsNoBitmap;
    }
}

TRPItemBackgroundStyle RPStyleToItemBackground(TBackgroundStyle Value) {
    switch (Value) {
    case bsStretched:
        return rpbsStretched;
    case bsTiled:
    case bsTiledAndScrolled:
        return rpbsTiled;
    case bsCentered:
        return rpbsCentered;
    default:
        return rpbsColor;
    }
}

bool RPBackgroundIsEmpty(const TRPBackground* Background) {
    if (!Background) return true;
    const gui::TGraphic* image = Background->GetImage();
    return (!image || image->Empty()) && Background->Style == bsNoBitmap;
}

void RPAssignBackgroundImage(std::unique_ptr<TRPBackground>& Holder, const gui::TGraphic* Graphic) {
    const bool hasPicture = Graphic && !Graphic->Empty();
    if (!Holder && !hasPicture) return;
    if (!Holder) {
        Holder = std::make_unique<TRPBackground>(false);
        Holder->Style = bsTiled;
    }
    Holder->SetImage(hasPicture ? RPCloneGraphic(*Graphic) : nullptr);
    if (!hasPicture) Holder->Style = bsNoBitmap;
    if (RPBackgroundIsEmpty(Holder.get())) Holder.reset();
}

void RPSetBackgroundStyle(std::unique_ptr<TRPBackground>& Holder, TRPItemBackgroundStyle Value) {
    if (Holder ? RPStyleToItemBackground(Holder->Style) == Value : Value == rpbsColor) return;
    if (!Holder) Holder = std::make_unique<TRPBackground>(false);
    Holder->Style = RPItemBackgroundToStyle(Value);
    const gui::TGraphic* image = Holder->GetImage();
    if (!image || image->Empty()) Holder.reset();
}

void RPDrawItemBackground(gui::TCanvas& Canvas, const TRPBackground& Background,
                          const gui::TRect& Box, const gui::TRect& Area, gui::TColor Color) {
    const int level = Canvas.SaveDC();
    Canvas.IntersectClipRect(Area);
    if (Color != gui::clNone) {
        Canvas.Brush.Style = gui::bsSolid;
        Canvas.Brush.Color = Color;
        Canvas.FillRect(Area);
    }
    const gui::TGraphic* image = Background.GetImage();
    if (image && !image->Empty() && image->GetWidth() > 0 && image->GetHeight() > 0) {
        const int32_t w = image->GetWidth(), h = image->GetHeight();
        switch (RPStyleToItemBackground(Background.Style)) {
        case rpbsStretched:
            Canvas.StretchDraw(Box, *image);
            break;
        case rpbsCentered:
            Canvas.Draw(Box.Left + (Box.Right - Box.Left - w) / 2,
                        Box.Top + (Box.Bottom - Box.Top - h) / 2, *image);
            break;
        default: {
            // Tiles from the box's corner, only those that reach the area.
            const int32_t firstX = Box.Left + std::max(0, (Area.Left - Box.Left) / w) * w;
            const int32_t firstY = Box.Top + std::max(0, (Area.Top - Box.Top) / h) * h;
            for (int32_t y = firstY; y < std::min(Box.Bottom, Area.Bottom); y += h)
                for (int32_t x = firstX; x < std::min(Box.Right, Area.Right); x += w)
                    Canvas.Draw(x, y, *image);
        }
        }
    }
    Canvas.RestoreDC(level);
}

} // namespace richtext
