// The OK and Cancel pair most dialogs end with, placed as one.
#pragma once

#include "platform/gui/Controls.h"
#include "platform/gui/MessageService.h"

#include <string>

namespace richtext {

// The dialog's default button (OK) and its Cancel button side by side,
// 75 x 25 pixels each, the first at Left.
inline void RPPlaceOkCancel(gui::TWinControl& Parent, int32_t Left, int32_t Top, gui::TButton*& Ok,
                            gui::TButton*& Cancel, const std::string& OkCaption = "OK") {
    Ok = gui::PlaceControl<gui::TButton>(Parent, Left, Top, 75, 25);
    Ok->SetCaption(OkCaption);
    Ok->SetDefault(true);
    Ok->ModalResult = gui::mrOk;
    Cancel = gui::PlaceControl<gui::TButton>(Parent, Left + 81, Top, 75, 25);
    Cancel->SetCaption("Cancel");
    Cancel->Cancel = true;
    Cancel->ModalResult = gui::mrCancel;
}

} // namespace richtext
