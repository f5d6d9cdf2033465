// Making a dialog's control: created, placed at its bounds and handed to
// its parent, which owns it; the caller keeps the pointer.
#pragma once

#include "platform/gui/Controls.h"

#include <memory>

namespace richtext {

template <class C>
C* RPAPlaceControl(gui::TWinControl& Parent, int32_t Left, int32_t Top, int32_t Width,
                   int32_t Height) {
    auto control = std::make_unique<C>();
    C* raw = control.get();
    raw->SetBounds(Left, Top, Width, Height);
    Parent.InsertControl(std::move(control));
    return raw;
}

} // namespace richtext
