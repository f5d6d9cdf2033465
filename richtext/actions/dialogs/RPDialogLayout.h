// Placing the controls of a dialog built in code: a new control of class C
// at the given bounds, owned by its parent.
#pragma once

#include "platform/gui/Controls.h"

#include <memory>

namespace richtext {

template <class C>
C* RPAPlace(gui::TWinControl& Parent, int32_t Left, int32_t Top, int32_t Width, int32_t Height) {
    auto control = std::make_unique<C>();
    C* raw = control.get();
    raw->SetBounds(Left, Top, Width, Height);
    Parent.InsertControl(std::move(control));
    return raw;
}

} // namespace richtext
