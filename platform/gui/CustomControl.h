// A painted windowed control: a client area the control paints itself
// (no background erase; painting is buffered, so it never flickers) inside
// an optional border with two scroll bars, and its window's events turned
// into named handlers: mouse with capture, double click and leave, keys
// with the keys the control wants, timers by id, scroll-bar codes with
// 32-bit thumb positions, focus with the control focused before, context
// menus, posted events with owned payloads, tooltips and cursors, drags
// out of it and drops onto it. Views,
// rulers and dialog grids derive from it; children sit in the client area.
#pragma once

#include "platform/gui/AccessibleText.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Cursors.h"
#include "platform/gui/DataTransfer.h"
#include "platform/gui/Input.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace gui {

enum TScrollBarKind { sbHorizontal, sbVertical };
// The scroll-bar codes handed to Scroll; scTrack comes while the thumb is
// dragged, scPosition when it is released, scEndScroll after every action.
enum TScrollCode {
    scLineUp,
    scLineDown,
    scPageUp,
    scPageDown,
    scPosition,
    scTrack,
    scTop,
    scBottom,
    scEndScroll
};

// A scroll bar's range Min..Max, its page and its position. The position
// runs from Min to Max - Page + 1; a page larger than Max - Min leaves
// nothing to scroll, and the bar is hidden (or shown disabled).
struct TScrollInfo {
    int32_t Min = 0;
    int32_t Max = 0;
    int32_t Page = 0;
    int32_t Pos = 0;
    bool operator==(const TScrollInfo&) const = default;
};

// What the control wants of the keyboard besides letters (dialog code):
// navigation keys that would otherwise move the focus or press buttons.
constexpr uint32_t dlgcWantArrows = 1;
constexpr uint32_t dlgcWantTab = 2;
constexpr uint32_t dlgcWantAllKeys = 4;

// The payload of a posted event; the event owns it and deletes it after
// the handler ran, or with the event when the receiver is gone first.
class TPostedPayload {
public:
    virtual ~TPostedPayload() = default;
};

class TCustomControl : public TWinControl {
public:
    TCustomControl();
    ~TCustomControl() override;

    RTL_DECLARE_CLASS;

    void SetBounds(int32_t Left, int32_t Top, int32_t Width, int32_t Height) override;

    // The client area: the bounds less border and visible scroll bars.
    int32_t ClientWidth() const;
    int32_t ClientHeight() const;
    TRect ClientRect() const { return {0, 0, ClientWidth(), ClientHeight()}; }
    TPoint ClientToScreen(TPoint P) const;
    TPoint ScreenToClient(TPoint P) const;
    // The mouse position in client coordinates, and the state of the
    // modifier keys and mouse buttons now.
    TPoint CursorPos() const;
    static TShiftState CurrentShiftState();
    // The platform's lines per wheel notch (negative: a page per notch).
    static int32_t WheelScrollLines();
    // The longest gap in milliseconds between the clicks of a double click.
    static uint32_t DoubleClickTime();
    // The thickness of the platform's scroll bars (the length of an arrow).
    static int32_t ScrollBarSize();

    // A single-line border around the client area.
    bool GetBorder() const;
    void SetBorder(bool Value);
    // The vertical bar on the left (right-to-left reading).
    bool GetScrollBarsLeft() const;
    void SetScrollBarsLeft(bool Value);

    // Repainting: Invalidate marks for a later paint, Update paints what is
    // marked now, Refresh paints everything now.
    void Invalidate();
    void InvalidateRect(const TRect& R);
    void Update();
    void Refresh();
    // Moves the pixels of the client area (children stay where they are)
    // and paints the uncovered strips at once.
    void ScrollClient(int32_t Dx, int32_t Dy);
    bool HandleAllocated() const { return true; }

    // Scroll bars. With DisableNoScroll a bar with nothing to scroll stays
    // shown but disabled; otherwise it is hidden. SetScrollPos answers the
    // position the bar took (clamped to its range).
    void SetScrollInfo(TScrollBarKind Kind, const TScrollInfo& Info, bool DisableNoScroll);
    TScrollInfo GetScrollInfo(TScrollBarKind Kind) const;
    int32_t SetScrollPos(TScrollBarKind Kind, int32_t Pos);
    int32_t GetScrollPos(TScrollBarKind Kind) const { return GetScrollInfo(Kind).Pos; }
    void ShowScrollBar(TScrollBarKind Kind, bool Show);
    bool ScrollBarVisible(TScrollBarKind Kind) const;
    bool ScrollBarEnabled(TScrollBarKind Kind) const;

    // Timers by id; setting a running id restarts it with the interval.
    void SetTimer(uint32_t Id, uint32_t IntervalMs);
    void KillTimer(uint32_t Id);
    bool TimerActive(uint32_t Id) const;

    // The mouse stays with the control while captured, wherever it goes.
    bool GetMouseCapture() const;
    void SetMouseCapture(bool Value);

    bool Focused() const;

    // The text caret: one per control, drawn by the control over its client
    // area (inverting what is under it), blinking while shown and focused;
    // its rectangle is where input methods open their composition window.
    void CreateCaret(int32_t Width, int32_t Height);
    void DestroyCaret();
    void SetCaretPos(int32_t X, int32_t Y);
    void ShowCaret();
    void HideCaret();
    bool CaretShown() const;
    // Empty without a caret.
    TRect CaretRect() const;

    TCursor GetCursor() const { return cursor_; }
    void SetCursor(TCursor Value);
    // The tooltip text (code page text); empty for none.
    const std::string& GetHint() const { return hint_; }
    void SetHint(const std::string& Value);

    // The text assistive tools read of the control (none: a plain control);
    // the control clears it before its text goes.
    void SetAccessibleText(IAccessibleText* Text);

    // Drags over the client area reach the drag handlers while this is on.
    void SetAcceptDrops(bool Value);
    // Runs a drag of Data from this control until it is dropped or given up
    // (the platform's loop; events go on meanwhile) and answers the effect
    // the target took, deNone when none. Allowed is a mask of TDropEffect.
    uint32_t StartDrag(std::shared_ptr<TDragData> Data, uint32_t Allowed);

    // Posts an event to Target's handler PostedEvent; it runs from the event
    // loop, and never when Target is destroyed first.
    static void PostEvent(TCustomControl& Target, uint32_t Message,
                          std::unique_ptr<TPostedPayload> Payload = nullptr);

    // Raised by the default handlers, when set.
    std::function<void(TCustomControl&)> OnResize;
    std::function<void(TCustomControl&)> OnClick;
    std::function<void(TCustomControl&)> OnDblClick;
    std::function<void(TCustomControl&, TMouseButton, TShiftState, int32_t, int32_t)> OnMouseDown;
    std::function<void(TCustomControl&, TMouseButton, TShiftState, int32_t, int32_t)> OnMouseUp;
    std::function<void(TCustomControl&, TShiftState, int32_t, int32_t)> OnMouseMove;
    std::function<void(TCustomControl&, uint16_t&, TShiftState)> OnKeyDown;
    std::function<void(TCustomControl&, uint16_t&, TShiftState)> OnKeyUp;
    std::function<void(TCustomControl&, char16_t&)> OnKeyPress;
    std::function<void(TCustomControl&, TPoint, bool&)> OnContextPopup;
    std::function<void(TCustomControl&)> OnEnter;
    std::function<void(TCustomControl&)> OnExit;

protected:
    // Paints the part ClipRect of the client area on Canvas (client
    // coordinates); the base fills it with the window colour.
    virtual void Paint(TCanvas& Canvas, const TRect& ClipRect);
    virtual void Resize();
    virtual void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
    virtual void MouseMove(TShiftState Shift, int32_t X, int32_t Y);
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
    virtual void Click();
    virtual void DblClick();
    // The client point of the double click DblClick handles (where the
    // event happened, wherever the pointer is now).
    TPoint DblClickPos() const { return dblClickPos_; }
    virtual void MouseLeave() {}
    // One wheel notch is a WheelDelta of 120 (positive: away from the
    // user); answers whether the control handled it.
    virtual bool MouseWheel(TShiftState Shift, int32_t WheelDelta, TPoint MousePos);
    virtual void KeyDown(uint16_t& Key, TShiftState Shift);
    virtual void KeyUp(uint16_t& Key, TShiftState Shift);
    virtual void KeyPress(char16_t& Key);
    // The characters a key typed (a character beyond U+FFFF is one
    // surrogate pair); the base hands each UTF-16 unit to KeyPress.
    virtual void TextInput(std::u16string_view Text);
    // The string an input method committed; the base types it as TextInput.
    virtual void InputMethodCommit(std::u16string_view Text) { TextInput(Text); }
    // The font the input method composes in; False for the platform's.
    virtual bool InputMethodFont(TFont& /*Font*/) { return false; }
    // The keys the control wants (dlgcWant* bits); the base wants none.
    virtual uint32_t GetDlgCode() { return 0; }
    virtual void Timer(uint32_t /*Id*/) {}
    // A scroll-bar action; Pos is the thumb position for scTrack and
    // scPosition. The bar moves only when the handler sets its position.
    virtual void Scroll(TScrollBarKind /*Kind*/, TScrollCode /*Code*/, int32_t /*Pos*/) {}
    // Previous is the control that had the focus before, when it was one.
    virtual void FocusIn(TWinControl* Previous);
    // The focus FocusIn handles came with a mouse click.
    bool FocusByMouse() const { return focusByMouse_; }
    virtual void FocusOut();
    // Pos is the client point, or (-1, -1) when the keyboard asked for it.
    virtual void ContextPopup(TPoint Pos, bool& Handled);
    virtual void PostedEvent(uint32_t /*Message*/, std::unique_ptr<TPostedPayload> /*Payload*/) {}
    // A drag over the client area (client points; Allowed is the source's
    // mask): each answers the effect it takes, deNone refusing. A refused
    // enter gets no more calls for that drag; an accepted one ends in
    // DragLeave or Drop.
    virtual uint32_t DragEnter(const TDataSource& /*Data*/, TPoint /*Pos*/, TShiftState /*Shift*/,
                               uint32_t /*Allowed*/) {
        return deNone;
    }
    virtual uint32_t DragOver(TPoint /*Pos*/, TShiftState /*Shift*/, uint32_t /*Allowed*/) {
        return deNone;
    }
    virtual void DragLeave() {}
    virtual uint32_t Drop(const TDataSource& /*Data*/, TPoint /*Pos*/, TShiftState /*Shift*/,
                          uint32_t /*Allowed*/) {
        return deNone;
    }
    // A hint for the point, asked when a tooltip is due; the base answers
    // GetHint.
    virtual std::string HintAt(TPoint /*Pos*/) { return hint_; }

private:
    friend class ClientArea;
    friend class FrameArea;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    TCursor cursor_ = crDefault;
    std::string hint_;
    TPoint dblClickPos_;
    bool focusByMouse_ = false;
};

} // namespace gui
