// Forms: top-level dialog windows that hold controls, with a caption, a
// client size, a font handed to every control on them, right-to-left
// reading with mirrored child positions, and a modal run that ends when a
// modal result is set. Modal runs go through one replaceable service, so
// tests drive dialogs without ever blocking.
#pragma once

#include "platform/gui/Controls.h"

#include <string>

namespace gui {

class TForm : public TWinControl {
public:
    TForm();
    ~TForm() override;
    static rtl::TPersistentClass StaticClass();
    rtl::TPersistentClass ClassType() const override { return StaticClass(); }

    const std::string& GetCaption() const { return caption_; }
    void SetCaption(const std::string& Value);
    int32_t ClientWidth() const;
    int32_t ClientHeight() const;
    void SetClientSize(int32_t Width, int32_t Height);

    // The form's font; a change reaches every control on the form.
    TFont Font;
    // Right-to-left reading: texts and check marks read from the right.
    bool GetRightToLeft() const;
    void SetRightToLeft(bool Value);
    // Mirrors the positions of the children (and of theirs, with AllLevels)
    // within their parent's client width.
    void FlipChildren(bool AllLevels);

    // Setting a result other than 0 ends a modal run with it.
    int32_t GetModalResult() const { return modalResult_; }
    void SetModalResult(int32_t Value);
    // Shows the form modally through the modal service; answers the result.
    int32_t ShowModal();

    std::string HelpFile;
    int32_t HelpContext = 0;

private:
    friend class TModalService;
    void ApplyFont();
    std::string caption_;
    int32_t modalResult_ = 0;
};

class TModalService {
public:
    virtual ~TModalService() = default;
    // Runs the form until its modal result is set or it is closed (mrCancel).
    virtual int32_t ShowModal(TForm& Form);
};

// Whether the desktop's own language reads right to left.
bool DesktopReadsRightToLeft();

// The service in use (the platform's own until another is set).
TModalService& ModalService();
// Installs a service (not owned; nullptr goes back to the platform's).
void SetModalService(TModalService* Service);

} // namespace gui
