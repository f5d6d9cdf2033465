// A control without a window for tests: it keeps the bounds, parent and
// visibility it is given, never takes the focus, and paints a black square
// of its size when asked (the control painter never asks it).
#pragma once

#include "platform/gui/Control.h"

namespace gui {

class TGraphicTestControl : public TControl {
public:
    explicit TGraphicTestControl(int32_t Width = 10, int32_t Height = 10)
        : bounds_{0, 0, Width, Height} {}

    TControl* GetParent() const override { return parent_; }
    void SetParent(TControl* Parent) override { parent_ = Parent; }
    TRect GetBoundsRect() const override { return bounds_; }
    void SetBounds(int32_t Left, int32_t Top, int32_t Width, int32_t Height) override {
        bounds_ = {Left, Top, Left + Width, Top + Height};
    }
    bool GetVisible() const override { return visible_; }
    void SetVisible(bool Value) override { visible_ = Value; }
    bool GetEnabled() const override { return true; }
    void SetEnabled(bool) override {}
    bool Windowed() const override { return false; }
    bool GetTabStop() const override { return false; }
    bool CanFocus() const override { return false; }
    void SetFocus() override {}
    void PaintTo(TCanvas& Canvas, int32_t X, int32_t Y) const override {
        Canvas.Brush.Color = clBlack;
        Canvas.FillRect(Bounds(X, Y, bounds_.Width(), bounds_.Height()));
    }

private:
    TRect bounds_;
    TControl* parent_ = nullptr;
    bool visible_ = true;
};

} // namespace gui
