// A dialog form: a top-level window with a caption and a client area that
// holds controls, shown modally through the dialog service; its buttons
// end it with their modal results.
#pragma once

#include "platform/gui/Controls.h"
#include "platform/gui/DialogService.h"

namespace gui {

enum TPosition { poDesigned, poScreenCenter };

class TForm : public TWinControl {
public:
    TForm();
    static rtl::TPersistentClass StaticClass();
    rtl::TPersistentClass ClassType() const override { return StaticClass(); }

    const std::string& GetCaption() const { return caption_; }
    void SetCaption(const std::string& Value);
    void SetClientSize(int32_t Width, int32_t Height) {
        SetBounds(GetLeft(), GetTop(), Width, Height);
    }
    TPosition Position = poDesigned;
    // The control that has the focus when the form is shown.
    TWinControl* ActiveControl = nullptr;
    TModalResult ModalResult = mrNone;

    // Shows the form through the dialog service; answers how it ended.
    TModalResult ShowModal();
    // The screen's way of showing it (what the service does by default).
    TModalResult ExecuteOnScreen();

private:
    std::string caption_;
};

} // namespace gui
