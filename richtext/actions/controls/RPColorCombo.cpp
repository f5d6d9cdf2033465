#include "richtext/actions/controls/RPColorCombo.h"

#include "richtext/actions/controls/RPBoxHeight.h"

#include "platform/gui/ThemePainting.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cmath>

namespace richtext {

using namespace gui;

namespace {

TRPColorPickerFactory& PickerFactory() {
    static TRPColorPickerFactory factory;
    return factory;
}

// The width of the drop-down button: that of a vertical scroll bar.
constexpr int32_t ButtonWidth = 17;

} // namespace

void SetColorPickerFactory(TRPColorPickerFactory Factory) {
    PickerFactory() = std::move(Factory);
}

bool ColorPickerFactoryInstalled() {
    return static_cast<bool>(PickerFactory());
}

int32_t ColorLightness(TColor Color) {
    const uint32_t rgb = ColorToRGB(Color);
    const int32_t r = rgb & 0xFF, g = (rgb >> 8) & 0xFF, b = (rgb >> 16) & 0xFF;
    const int32_t sum = std::max({r, g, b}) + std::min({r, g, b});
    return static_cast<int32_t>(std::nearbyint((sum * 240.0 + 255.0) / 510.0));
}

TRPColorCombo::TRPColorCombo() {
    SetBorder(true);
    SetTabStop(true);
    SetBounds(0, 0, 100, 22);
}

TRPColorCombo::~TRPColorCombo() {
    if (picker_) {
        auto picker = std::move(picker_);
        picker->Close();
    }
}

void TRPColorCombo::SetChosenColor(TColor Value) {
    chosen_ = Value;
    indeterminate_ = false;
    Invalidate();
}

void TRPColorCombo::SetIndeterminate(bool Value) {
    indeterminate_ = Value;
    Invalidate();
}

std::string TRPColorCombo::ShownCaption() const {
    if (indeterminate_ || chosen_ != AutoColor) return {};
    if (!DefaultCaption.empty()) return DefaultCaption;
    return AutoColor == clNone ? TransparentCaption : AutoCaption;
}

TColor TRPColorCombo::CaptionColor() const {
    if (AutoColor == clWindowText || (AutoColor != clNone && ColorLightness(chosen_) <= 150))
        return clWindow;
    return clWindowText;
}

void TRPColorCombo::Resize() {
    TCustomControl::Resize();
    const int32_t height = RPBoxHeight(Font, 6);
    const TRect b = GetBoundsRect();
    if (b.Height() != height) SetBounds(b.Left, b.Top, b.Width(), height);
}

void TRPColorCombo::Paint(TCanvas& Canvas, const TRect&) {
    const TRect client = ClientRect();
    Canvas.Brush.Style = bsSolid;
    Canvas.Brush.Color = clWindow;
    Canvas.FillRect(client);
    const TRect button{client.Right - ButtonWidth, client.Top, client.Right, client.Bottom};
    const TButtonLook look = !GetEnabled()                            ? blDisabled
                             : pressed_                               ? blPressed
                             : (hot_ && UseXPThemes && !PickerOpen()) ? blHot
                                                                      : blNormal;
    DrawComboButton(Canvas, button, look);
    const TRect swatch{client.Left + 2, client.Top + 2, button.Left - 2, client.Bottom - 2};
    if (!indeterminate_ && chosen_ != clNone) {
        Canvas.Brush.Color = chosen_;
        Canvas.FillRect(swatch);
    }
    if (Focused())
        DrawFocusRect(Canvas,
                      {swatch.Left - 1, swatch.Top - 1, swatch.Right + 1, swatch.Bottom + 1});
    const std::string caption = ShownCaption();
    if (!caption.empty()) {
        Canvas.Font.Assign(Font);
        Canvas.Font.SetColor(CaptionColor());
        DrawTextBlock(Canvas, swatch, ToUnicode(caption), dtCenter | dtVCenter);
    }
}

void TRPColorCombo::DropDown() {
    if (picker_) {
        auto picker = std::move(picker_);
        picker->Close();
        Invalidate();
        return;
    }
    if (!PickerFactory()) return;
    closedPicker_.reset();
    picker_ = PickerFactory()();
    if (!picker_) return;
    const TPoint topLeft = ClientToScreen({0, 0});
    const TRect below{topLeft.X, topLeft.Y, topLeft.X + ClientWidth(), topLeft.Y + ClientHeight()};
    TRPColorPickerWindow* opened = picker_.get();
    picker_->Popup(below, AutoColor, ColorDialog, chosen_, DefaultCaption,
                   [this, opened](bool chosen, TColor color) {
                       if (picker_.get() == opened) PickerClosed(chosen, color);
                   });
    Invalidate();
}

void TRPColorCombo::PickerClosed(bool Chosen, TColor Color) {
    // The picker is still inside its own call: it is freed later, when the
    // next one opens or the combo goes.
    closedPicker_ = std::move(picker_);
    if (Chosen) {
        SetChosenColor(Color);
        if (OnColorChange) OnColorChange(*this);
    }
    Invalidate();
}

void TRPColorCombo::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    if (Button == mbLeft) {
        if (CanFocus()) SetFocus();
        pressed_ = true;
        DropDown();
    }
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TRPColorCombo::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    pressed_ = false;
    Invalidate();
    TCustomControl::MouseUp(Button, Shift, X, Y);
}

void TRPColorCombo::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
    if (!hot_) {
        hot_ = true;
        Invalidate();
    }
    TCustomControl::MouseMove(Shift, X, Y);
}

void TRPColorCombo::MouseLeave() {
    hot_ = false;
    Invalidate();
}

void TRPColorCombo::KeyDown(uint16_t& Key, TShiftState Shift) {
    TCustomControl::KeyDown(Key, Shift);
    if (Key == VK_DOWN || Key == VK_F1 + 3) DropDown();
}

void TRPColorCombo::FocusIn(TWinControl* Previous) {
    Invalidate();
    TCustomControl::FocusIn(Previous);
}

void TRPColorCombo::FocusOut() {
    Invalidate();
    TCustomControl::FocusOut();
}

} // namespace richtext
