// What the dialogs share in building their controls: a control made,
// placed at its bounds and handed to its parent in one step, the OK and
// Cancel buttons, and a check box that leaves its grey state for good once
// the user clicks it.
#pragma once

#include "platform/gui/StdControls.h"

#include <memory>

namespace richtext {

class TRPSpinEdit;

template <class C>
C* RPAPlace(gui::TWinControl& Parent, int32_t Left, int32_t Top, int32_t Width, int32_t Height) {
    auto control = std::make_unique<C>();
    C* raw = control.get();
    raw->SetBounds(Left, Top, Width, Height);
    Parent.InsertControl(std::move(control));
    return raw;
}

gui::TLabel* RPAPlaceLabel(gui::TWinControl& Parent, int32_t Left, int32_t Top, int32_t Width,
                           const char* Caption);
// A number box within Min..Max that holds no value yet.
TRPSpinEdit* RPAPlaceSpinEdit(gui::TWinControl& Parent, int32_t Left, int32_t Top, double Min,
                              double Max, int32_t MaxLength);

// The OK (default, result OK) and Cancel (cancel, result Cancel) buttons
// side by side, Cancel's right edge at Right.
void RPAPlaceOkCancel(gui::TWinControl& Form, int32_t Right, int32_t Top, gui::TButton*& Ok,
                      gui::TButton*& Cancel);

// A box shown grey (no common value) turns checked on its first click and
// then toggles between checked and unchecked only; the click handler set
// before this call still runs after the change.
void RPAMakeGreyBoxToggle(gui::TCheckBox& Box);

} // namespace richtext
