// What code that places, prints or stores controls sees of a control: a
// component with a parent, bounds in its parent, visibility, an enabled
// state, keyboard focus and a picture of itself on a canvas. The widget
// library (gui_controls, Controls.h) gives controls their windows; the
// document model holds and prints controls through this face alone, so it
// needs no widgets.
#pragma once

#include "platform/gui/Canvas.h"
#include "platform/gui/Types.h"
#include "platform/rtl/Classes.h"

#include <cstdint>

namespace gui {

class TControl : public rtl::TComponent {
public:
    static rtl::TPersistentClass StaticClass() {
        return rtl::DefineClass<TControl, rtl::TComponent>("TControl");
    }
    rtl::TPersistentClass ClassType() const override { return StaticClass(); }

    // The control this one is shown in, or none. A control never owns its
    // parent, and a parent does not own the children it was given.
    virtual TControl* GetParent() const = 0;
    virtual void SetParent(TControl* Parent) = 0;
    // Components name their parent as a component; anything that is not a
    // control makes the control parentless.
    void SetParentComponent(rtl::TComponent* Parent) override {
        SetParent(dynamic_cast<TControl*>(Parent));
    }

    // Bounds in the parent's pixels; sizes are never negative.
    virtual TRect GetBoundsRect() const = 0;
    virtual void SetBounds(int32_t Left, int32_t Top, int32_t Width, int32_t Height) = 0;
    int32_t GetLeft() const { return GetBoundsRect().Left; }
    int32_t GetTop() const { return GetBoundsRect().Top; }
    int32_t GetWidth() const { return GetBoundsRect().Width(); }
    int32_t GetHeight() const { return GetBoundsRect().Height(); }
    void SetLeft(int32_t Value) { SetBounds(Value, GetTop(), GetWidth(), GetHeight()); }
    void SetTop(int32_t Value) { SetBounds(GetLeft(), Value, GetWidth(), GetHeight()); }
    void SetWidth(int32_t Value) { SetBounds(GetLeft(), GetTop(), Value, GetHeight()); }
    void SetHeight(int32_t Value) { SetBounds(GetLeft(), GetTop(), GetWidth(), Value); }

    // The control's own flag; it shows only while it also has a parent.
    virtual bool GetVisible() const = 0;
    virtual void SetVisible(bool Value) = 0;
    virtual bool GetEnabled() const = 0;
    virtual void SetEnabled(bool Value) = 0;

    // A windowed control has a window of its own: it takes part in focus
    // navigation and can paint itself into a picture. Graphic controls are
    // drawn by their parent and are neither.
    virtual bool Windowed() const = 0;
    virtual bool GetTabStop() const = 0;
    // Visible and enabled, with its parents.
    virtual bool CanFocus() const = 0;
    virtual void SetFocus() = 0;

    // Draws the control as it looks, its top-left corner at (X, Y) of the
    // canvas.
    virtual void PaintTo(TCanvas& Canvas, int32_t X, int32_t Y) const = 0;
};

// The control painter: a windowed control paints itself at (X, Y); a
// graphic control is not drawn.
inline void DrawControl(const TControl& Control, TCanvas& Canvas, int32_t X, int32_t Y) {
    if (Control.Windowed()) Control.PaintTo(Canvas, X, Y);
}

} // namespace gui
