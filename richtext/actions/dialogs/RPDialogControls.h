// What the dialogs share in building their controls: a control made,
// placed at its bounds and handed to its parent in one step, the caption
// of a colour chosen on a grid, and a check box that leaves its grey state
// for good once the user clicks it.
#pragma once

#include "platform/gui/StdControls.h"

#include <memory>

namespace richtext {

class TRPColorGrid;

template <class C>
C* RPAPlace(gui::TWinControl& Parent, int32_t Left, int32_t Top, int32_t Width, int32_t Height) {
    auto control = std::make_unique<C>();
    C* raw = control.get();
    raw->SetBounds(Left, Top, Width, Height);
    Parent.InsertControl(std::move(control));
    return raw;
}

// The name a colour label shows for the colour the grid was just set to:
// the grid's name of it, or "RGB(r,g,b)" when it is none of the grid's.
std::string RPAGridColorCaption(const TRPColorGrid& Grid, gui::TColor Color);

// A box shown grey (no common value) turns checked on its first click and
// then toggles between checked and unchecked only; the click handler set
// before this call still runs after the change.
void RPAMakeGreyBoxToggle(gui::TCheckBox& Box);

} // namespace richtext
