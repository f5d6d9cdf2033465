// Forms: top-level dialog windows that hold controls, with a caption, a
// client size, a font handed to every control on them, right-to-left
// reading with mirrored child positions, and a modal run that ends when a
// modal result is set. Modal runs go through one replaceable handler, so
// tests drive dialogs without ever blocking.
#pragma once

#include "platform/gui/Controls.h"
#include "platform/gui/MessageService.h" // the modal results

#include <functional>
#include <string>
#include <vector>

namespace gui {

// The window frame of a form: one the user drags to another size (not
// below the form's minimum client size), or a fixed dialog frame. Their
// numbers follow TBorderStyle's none and single.
enum TFormBorderStyle { bsSizeable = 2, bsDialog = 3 };

enum TPosition { poDesigned, poScreenCenter };
enum TWindowState { wsNormal, wsMinimized, wsMaximized };

class TForm : public TWinControl {
public:
    TForm();
    ~TForm() override;
    RTL_DECLARE_CLASS;

    const std::string& GetCaption() const { return caption_; }
    void SetCaption(const std::string& Value);
    int32_t ClientWidth() const;
    int32_t ClientHeight() const;
    void SetClientSize(int32_t Width, int32_t Height);

    // The form's font; a change reaches every control on the form.
    TFont Font;
    // Mirrors the positions of the children (and of theirs, with AllLevels)
    // within their parent's client width.
    void FlipChildren(bool AllLevels);

    // Setting a result other than 0 ends a modal run with it.
    int32_t GetModalResult() const { return modalResult_; }
    void SetModalResult(int32_t Value);
    // Shows the form modally through the modal handler; answers the result.
    int32_t ShowModal();
    // The screen's modal run (what ShowModal does without a handler): until
    // the modal result is set or the form is closed (mrCancel).
    int32_t ExecuteOnScreen();

    // A window of its own beside the others (not modal), or hidden again.
    void Show();
    void Hide();
    void Minimize();
    // How the window stands on the screen; a state set while the form is
    // hidden holds when it is shown.
    TWindowState GetWindowState() const;
    void SetWindowState(TWindowState Value);
    // Whether the title bar offers to maximise the window (set before it
    // is shown).
    void SetMaximizeBox(bool Value);
    // A borderless pop-up window: the desktop closes it (through
    // OnSystemClose, else Close) as soon as the user clicks outside it.
    void SetPopupWindow();
    // Shown on the screen (not hidden).
    bool Showing() const;
    // Asks OnCloseQuery; when it agrees, runs OnClose and hides the form.
    // Answers whether the form closed.
    bool Close();
    // Whether a modal run of the form is going on.
    bool InModalRun() const { return modalRun_; }
    std::function<void(TForm&, bool& CanClose)> OnCloseQuery;
    std::function<void(TForm&)> OnClose;
    // The window's close box (the desktop's close command) outside a modal
    // run: when set, it decides what closing means; otherwise Close runs.
    std::function<void(TForm&)> OnSystemClose;
    // The client size changed.
    std::function<void(TForm&)> OnResize;
    // Every key pressed in one of the form's controls, before the control
    // sees it; a key set to 0 goes no further.
    std::function<void(TForm&, uint16_t& Key, TShiftState Shift)> OnKeyPreview;

    // Set before the form is shown; a new form is sizeable.
    TFormBorderStyle GetBorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle Value);
    // The smallest client area the user can drag a sizeable form to.
    void SetMinClientSize(int32_t Width, int32_t Height);
    // Bounds follow the user's sizing; a dialog frame keeps the size set.
    TRect GetBoundsRect() const override;
    void SetBounds(int32_t Left, int32_t Top, int32_t Width, int32_t Height) override;

    // The components without a window that the form holds (a print
    // component), in the order they were inserted; the form's commands
    // look for them here. A component leaves the list when it goes.
    void InsertComponent(rtl::TComponent& Component);
    void RemoveComponent(rtl::TComponent& Component);
    const std::vector<rtl::TComponent*>& GetComponents() const { return components_; }
    void Notification(rtl::TComponent& AComponent, rtl::TOperation Operation) override;

    TPosition Position = poDesigned;
    // The control that has the focus when the form is shown.
    TWinControl* ActiveControl = nullptr;
    std::string HelpFile;
    int32_t HelpContext = 0;

private:
    void ApplyFont();
    void ApplySizeLimits();
    TFormBorderStyle borderStyle_ = bsSizeable;
    int32_t minClientWidth_ = 0;
    int32_t minClientHeight_ = 0;
    std::string caption_;
    std::vector<rtl::TComponent*> components_;
    int32_t modalResult_ = 0;
    bool modalRun_ = false;
    bool shownBefore_ = false;
};

// What runs a form modally in place of the screen (tests fill the form in
// and answer for the user).
using TModalHandler = std::function<int32_t(TForm& Form)>;
// Installs a handler (an empty one goes back to the screen); answers the
// handler it replaced.
TModalHandler SetModalHandler(TModalHandler Handler);
// Whether the desktop's own language reads right to left.
bool DesktopReadsRightToLeft();
// The work area (the screen less its panels) of the screen that holds P,
// in screen coordinates; the primary screen's when no screen holds P.
TRect ScreenWorkAreaAt(TPoint P);
// The mouse pointer in screen coordinates; setting moves it there.
TPoint MouseScreenPos();
void SetMouseScreenPos(TPoint P);
// The form a control is shown on (itself for a form); none outside forms.
TForm* ParentFormOf(const TControl& Control);
// The windowed controls inside Parent (at every level) in the order the
// Tab key goes through them on its window: the window's focus chain, which
// follows the order the controls were placed.
std::vector<TWinControl*> TabOrderList(const TWinControl& Parent);

} // namespace gui
