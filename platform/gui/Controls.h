// The widget library: windowed controls that own a Qt widget and keep the
// properties the engines use (parent, bounds, visibility, enabled state,
// tab stop, fonts, captions and colours), paint themselves into a picture
// as the platform's controls do when printed, and store their properties
// as a component stream. A control owns the children it was given with
// InsertControl or read from a stream; a parent it was merely given stays
// its owner's. Children are only ever created from a stream for classes
// registered as controls (RegisterControlClasses), at most 16 levels deep.
#pragma once

#include "platform/gui/Control.h"
#include "platform/gui/Font.h"
#include "platform/gui/Input.h"
#include "platform/rtl/PropStreams.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace gui {

// Creates the QApplication widgets need when the program has no
// application object yet; raises rtl::Exception when it has one that
// cannot show widgets (a QGuiApplication).
void EnsureWidgetApplication();

// Registers TButton, TEdit and TPanel with the class registry (once).
void RegisterControlClasses();

class TWinControl : public TControl {
public:
    ~TWinControl() override;
    TWinControl(const TWinControl&) = delete;
    TWinControl& operator=(const TWinControl&) = delete;

    RTL_DECLARE_CLASS;

    TControl* GetParent() const override { return parent_; }
    // A control can only be shown inside a windowed control.
    void SetParent(TControl* Parent) override;
    TRect GetBoundsRect() const override { return bounds_; }
    void SetBounds(int32_t Left, int32_t Top, int32_t Width, int32_t Height) override;
    bool GetVisible() const override { return visible_; }
    void SetVisible(bool Value) override;
    bool GetEnabled() const override { return enabled_; }
    void SetEnabled(bool Value) override;
    bool Windowed() const override { return true; }
    bool GetTabStop() const override { return tabStop_; }
    void SetTabStop(bool Value);
    // The tip shown while the mouse rests on the control (code-page text).
    const std::string& GetHint() const { return hint_; }
    void SetHint(const std::string& Value);
    bool CanFocus() const override;
    void SetFocus() override;
    // The mouse goes through the control to what lies under it.
    void SetMouseTransparent(bool Value);
    // Marks the whole control for a later paint.
    void Repaint();
    // Where the control lies on the screen (pop-ups open under it).
    TRect ScreenBounds() const;
    // Renders the widget with its children.
    void PaintTo(TCanvas& Canvas, int32_t X, int32_t Y) const override;
    // Right-to-left reading: texts and check marks read from the right.
    // Unless set, a control reads as its parent does.
    bool GetRightToLeft() const;
    void SetRightToLeft(bool Value);
    // Fills the control's area of Canvas (client coordinates) with the
    // background its parent erases itself with; False without a parent.
    bool PaintParentBackground(TCanvas& Canvas) const;

    // Parents the control here and takes it over.
    void InsertControl(std::unique_ptr<TControl> Control);
    // The controls shown here, in the order they were parented.
    const std::vector<TControl*>& Controls() const { return children_; }

    QWidget* Widget() const { return widget_.get(); }
    // The widget children are placed in: the widget, or the client area
    // of a control with a frame and scroll bars around it.
    // The control whose widget (or one of whose parents' widgets) Widget
    // is; none for a widget outside every control.
    static TWinControl* ControlOfWidget(QWidget* Widget);
    QWidget* ClientWidget() const { return client_ ? client_ : widget_.get(); }

    // The code page of the texts of this control and the controls on it:
    // the one set here or on the nearest parent, else the ANSI code page.
    // A dialog in another language than the program's shows its texts so.
    int TextCodePage() const;
    void SetTextCodePage(int CodePage) { codePage_ = CodePage; }
    // A text of the control as the widget shows it, and back.
    std::u16string ToUnicode(const std::string& Text) const;
    std::string FromUnicode(std::u16string_view Text) const;

    // Properties, then the owned children; reading skips what it does not
    // know and raises rtl::EReadError for data it cannot use.
    void WriteState(rtl::TStream& Stream) const override;
    void ReadState(rtl::TStream& Stream) override;

protected:
    // Widget is made with NewWidget, so that the application exists first.
    explicit TWinControl(std::unique_ptr<QWidget> Widget, bool TabStop);
    template <class W> static std::unique_ptr<W> NewWidget() {
        EnsureWidgetApplication();
        return std::make_unique<W>();
    }

    virtual void WriteProperties(rtl::TWriter& Writer) const;
    // False for a name the class does not know.
    virtual bool ReadProperty(const std::string& Name, rtl::TReader& Reader);
    // Children go into Client (a widget inside Widget) from now on; it
    // takes the keyboard focus for the control.
    void SetClientWidget(QWidget* Client);

private:
    void RemoveChild(TControl* Child);
    void ShowIfPlaced();
    void WriteChildren(rtl::TWriter& Writer) const;
    void ReadChildren(rtl::TReader& Reader);

    void ApplyFocusPolicy();

    std::unique_ptr<QWidget> widget_;
    QWidget* client_ = nullptr;
    TControl* parent_ = nullptr;
    std::vector<TControl*> children_;
    std::vector<std::unique_ptr<TControl>> owned_;
    TRect bounds_;
    int codePage_ = 0;
    std::string hint_;
    bool visible_ = true;
    bool enabled_ = true;
    bool tabStop_;
};

// Makes a control of class C at (Left, Top) with the size, parented on
// Parent, which takes it over; answers it.
template <class C>
C* PlaceControl(TWinControl& Parent, int32_t Left, int32_t Top, int32_t Width, int32_t Height) {
    auto control = std::make_unique<C>();
    C* placed = control.get();
    placed->SetBounds(Left, Top, Width, Height);
    Parent.InsertControl(std::move(control));
    return placed;
}

// A push button with a caption. In a dialog, pressing it ends the dialog
// with its modal result (when not 0); the default button answers Enter,
// the cancel button Escape.
class TButton : public TWinControl {
public:
    TButton();
    RTL_DECLARE_CLASS;

    TFont Font;
    const std::string& GetCaption() const { return caption_; }
    void SetCaption(const std::string& Value);
    // A click with a modal result other than mrNone closes the form the
    // button is on with that result (mrOk is 1, mrCancel 2).
    int32_t ModalResult = 0;
    // Enter presses the default button of a form, Escape its cancel button.
    bool GetDefault() const;
    void SetDefault(bool Value);
    bool Cancel = false;
    std::function<void(TButton&)> OnClick;
    // Presses the button as a click would.
    void Click();

    // A raised push-button frame with the caption centred on one line.
    void PaintTo(TCanvas& Canvas, int32_t X, int32_t Y) const override;

protected:
    void WriteProperties(rtl::TWriter& Writer) const override;
    bool ReadProperty(const std::string& Name, rtl::TReader& Reader) override;

private:
    std::string caption_;
};

enum TBorderStyle { bsNone, bsSingle };

// A one-line edit box.
class TEdit : public TWinControl {
public:
    TEdit();
    RTL_DECLARE_CLASS;

    TFont Font;
    std::string GetText() const;
    void SetText(const std::string& Value);
    TColor GetColor() const { return color_; }
    void SetColor(TColor Value);
    TBorderStyle GetBorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle Value);
    // A sunken 3-D border instead of a flat one.
    bool Ctl3D = true;
    // Shown in place of every character when not 0 (the text stays).
    char GetPasswordChar() const { return passwordChar_; }
    void SetPasswordChar(char Value);
    // The most characters the user can type; 0 is no limit.
    int32_t GetMaxLength() const { return maxLength_; }
    void SetMaxLength(int32_t Value);
    // The text as shown: password characters in place of the text.
    std::string DisplayText() const;

    bool GetReadOnly() const;
    void SetReadOnly(bool Value);
    // The selection in characters of the text.
    int32_t GetSelStart() const;
    void SetSelStart(int32_t Value);
    int32_t GetSelLength() const;
    void SetSelLength(int32_t Value);
    // Replaces the selection (or inserts at the caret).
    void SetSelText(const std::string& Value);
    void SelectAll();
    // Room kept free of text at the two ends, in pixels.
    void SetTextMargins(int32_t Left, int32_t Right);
    // Selects the whole text when the focus comes from the keyboard.
    bool AutoSelect = true;
    std::function<void(TEdit&)> OnChange;

    // Its colour, its border and its text from the top left.
    void PaintTo(TCanvas& Canvas, int32_t X, int32_t Y) const override;

protected:
    void WriteProperties(rtl::TWriter& Writer) const override;
    bool ReadProperty(const std::string& Name, rtl::TReader& Reader) override;

    // Input handlers of derived edits. A key set to 0 goes no further; a
    // character set to 0 is dropped. Enter never comes here while the window
    // has a default button: it presses that button.
    virtual void KeyDown(uint16_t& /*Key*/, TShiftState /*Shift*/) {}
    virtual void KeyPress(char16_t& /*Key*/) {}
    // One notch is 120; answers whether the edit used it.
    virtual bool MouseWheel(int32_t /*WheelDelta*/) { return false; }
    virtual void DoEnter(bool /*ByMouse*/) {}
    virtual void DoExit() {}
    // Cut and paste reach the text only while this answers True.
    virtual bool CanChangeByClipboard() const { return true; }

private:
    friend class EditWidget;
    TColor color_ = clWindow;
    TBorderStyle borderStyle_ = bsSingle;
    char passwordChar_ = 0;
    int32_t maxLength_ = 0;
};

// A raised panel with a centred caption that holds other controls.
class TPanel : public TWinControl {
public:
    TPanel();
    RTL_DECLARE_CLASS;

    const std::string& GetCaption() const { return caption_; }
    void SetCaption(const std::string& Value);
    TColor GetColor() const { return color_; }
    void SetColor(TColor Value);
    // The caption's font and colour.
    TFont Font;
    std::function<void(TPanel&)> OnClick;

    // The panel itself, then each windowed child at its place.
    void PaintTo(TCanvas& Canvas, int32_t X, int32_t Y) const override;

protected:
    void WriteProperties(rtl::TWriter& Writer) const override;
    bool ReadProperty(const std::string& Name, rtl::TReader& Reader) override;

private:
    std::string caption_;
    TColor color_ = clBtnFace;
};

} // namespace gui
