// Making a dialog's controls in code: a new control of class C at the
// given bounds, owned by its parent (the caller keeps the pointer), and the
// OK and Cancel pair most dialogs end with.
#pragma once

#include "platform/gui/Controls.h"
#include "platform/gui/MessageService.h"

#include <memory>
#include <string>

namespace richtext {

template <class C>
C* RPPlaceControl(gui::TWinControl& Parent, int32_t Left, int32_t Top, int32_t Width,
                  int32_t Height) {
    auto control = std::make_unique<C>();
    C* raw = control.get();
    raw->SetBounds(Left, Top, Width, Height);
    Parent.InsertControl(std::move(control));
    return raw;
}

// The dialog's default button (OK) and its Cancel button side by side,
// 75 x 25 pixels each, the first at Left.
inline void RPPlaceOkCancel(gui::TWinControl& Parent, int32_t Left, int32_t Top, gui::TButton*& Ok,
                            gui::TButton*& Cancel, const std::string& OkCaption = "OK") {
    Ok = RPPlaceControl<gui::TButton>(Parent, Left, Top, 75, 25);
    Ok->SetCaption(OkCaption);
    Ok->SetDefault(true);
    Ok->ModalResult = gui::mrOk;
    Cancel = RPPlaceControl<gui::TButton>(Parent, Left + 81, Top, 75, 25);
    Cancel->SetCaption("Cancel");
    Cancel->Cancel = true;
    Cancel->ModalResult = gui::mrCancel;
}

} // namespace richtext
