// What the dialogs share in building their controls beside placing them:
// labels, number boxes, and a check box that leaves its grey state for
// good once the user clicks it.
#pragma once

#include "platform/gui/StdControls.h"
#include "richtext/actions/dialogs/RPPlaceControl.h"

namespace richtext {

class TRPSpinEdit;

gui::TLabel* RPAPlaceLabel(gui::TWinControl& Parent, int32_t Left, int32_t Top, int32_t Width,
                           const char* Caption);
// A number box within Min..Max that holds no value yet.
TRPSpinEdit* RPAPlaceSpinEdit(gui::TWinControl& Parent, int32_t Left, int32_t Top, double Min,
                              double Max, int32_t MaxLength);

// A box shown grey (no common value) turns checked on its first click and
// then toggles between checked and unchecked only; the click handler set
// before this call still runs after the change.
void RPAMakeGreyBoxToggle(gui::TCheckBox& Box);

} // namespace richtext
