// Scroll ranges, positions and the shift of pixels and child controls,
// the scroll-bar codes, keyboard scrolling and the wheel.
#include "richtext/view/RPScroller.h"

#include "platform/rtl/SysUtils.h"

#include <algorithm>

namespace richtext {

// Tops past the limits are cut, so 25000 becomes 10000. SetControlTop stores the uncut value
// first, so a later shift by -20000 still lands the child at 5000.
int32_t RPClampControlTop(int32_t Top) {
    return std::clamp(Top, -10000, 10000);
}

TRPScroller::TRPScroller() {
    SetTabStop(true);
    // Virtual calls made during construction reach this class's own versions, so the step starts
    // at 10 even if a derived class overrides GetDefaultVScrollStep.
    CreateWnd();
}

TRPScroller::~TRPScroller() = default;

void TRPScroller::CreateWnd() {
    // The step comes first because InitScrollBars divides by it; it must never be zero.
    VScrollStep = GetDefaultVScrollStep();
    InitScrollPositions();
    InitScrollBars();
}

void TRPScroller::SetBorderStyle(gui::TBorderStyle Value) {
    borderStyle_ = Value;
    SetBorder(Value == gui::bsSingle);
}

void TRPScroller::SetBiDiMode(TRPBiDiMode Value) {
    biDiMode_ = Value;
    SetScrollBarsLeft(Value == rpbdRightToLeft);
}

void TRPScroller::SetVScrollVisible(bool Value) {
    // Read before the field is overwritten, since only a change from hidden to shown needs the
    // second update, the one that may keep a bar with nothing to scroll on screen.
    const bool switchedOn = Value && !vScrollVisible_;
    vScrollVisible_ = Value;
    UpdateScrollBars(HScrollExtent, VScrollExtent, true, false);
    if (switchedOn && VScrollDisableNoScroll) {
        UpdateScrollBars(HScrollExtent, VScrollExtent, true, true);
        ShowScrollBar(gui::sbVertical, true);
    }
}

void TRPScroller::SetHScrollVisible(bool Value) {
    hScrollVisible_ = Value;
    UpdateScrollBars(HScrollExtent, VScrollExtent, true, true);
}

void TRPScroller::InitScrollPositions() {
    HScrollPos = 0;
    VScrollPos = 0;
}

void TRPScroller::InitScrollBars() {
    // The range is exactly one page, so there is nothing to scroll until the view reports its
    // size: 300 pixels at step 10 give 30 steps.
    UpdateScrollBars(ClientWidth(), ClientHeight() / VScrollStep, true, true);
}

void TRPScroller::HideBar(gui::TScrollBarKind Kind) {
    // The page of 2 covers the whole range 0..1, which leaves the bar nothing to scroll. The test
    // below skips the call if the bar is already in this state.
    const gui::TScrollInfo hidden{0, 1, 2, 0};
    if (GetScrollInfo(Kind) != hidden || ScrollBarVisible(Kind)) SetScrollInfo(Kind, hidden, false);
}

void TRPScroller::UpdateScrollBars(int32_t XSize, int32_t YSize, bool UpdateHorizontal,
                                   bool AllowDisableNoScroll) {
    // Changing a bar can resize the client area and lead back here, so a nested call returns at
    // once. The guard clears the flag on every exit, exceptions included.
    if (UpdatingScrollBars) return;
    UpdatingScrollBars = true;
    struct Guard {
        bool& flag;
        ~Guard() { flag = false; }
    } guard{UpdatingScrollBars};
    if (UpdateHorizontal) {
        HScrollExtent = XSize;
        HScrollPage = ClientWidth();
        // The maximum is the last value inside the range. A width of 1000 gives 999, and with a
        // 400 pixel page the furthest position is 999 - 400 + 1 = 600.
        HScrollMax = XSize - 1;
        if (hScrollVisible_) {
            // When the document is narrower than the window the inner minimum is negative, and the
            // outer maximum brings the position back to 0.
            HScrollPos = std::max(std::min(HScrollPos, XSize - ClientWidth()), 0);
            SetScrollInfo(gui::sbHorizontal, {0, HScrollMax, ClientWidth(), HScrollPos}, false);
        } else {
            HideBar(gui::sbHorizontal);
        }
    }
    VScrollExtent = YSize;
    VScrollPage = ClientHeight() / VScrollStep;
    VScrollMax = YSize - 1;
    // Keeps the position valid after the document shrinks: with 50 steps and a page of 30,
    // position 35 becomes 20.
    VScrollPos = std::max(std::min(VScrollPos, YSize - VScrollPage), 0);
    if (vScrollVisible_)
        SetScrollInfo(gui::sbVertical, {0, VScrollMax, VScrollPage, VScrollPos},
                      AllowDisableNoScroll && VScrollDisableNoScroll);
    else
        HideBar(gui::sbVertical);
    // Showing or hiding a bar changes the client area: the page follows it.
    VScrollPage = ClientHeight() / VScrollStep;
    HScrollPage = ClientWidth();
    // The guard is still set here, so a call to UpdateScrollBars from the handler has no effect.
    if (OnResize) OnResize(*this);
}

int32_t TRPScroller::GetVScrollMax() const {
    // The last position that still shows a full page: a maximum of 49 with a page of 30 gives 20.
    // With the bar shown, the same sum uses the bar's own values.
    if (!vScrollVisible_) return VScrollMax - VScrollPage + 1;
    const gui::TScrollInfo info = GetScrollInfo(gui::sbVertical);
    return info.Max - info.Page + 1;
}

void TRPScroller::SetVScrollPos(int32_t Pos, bool Redraw) {
    const int32_t old = VScrollPos;
    if (vScrollVisible_)
        VScrollPos = SetScrollPos(gui::sbVertical, Pos);
    else
        VScrollPos = std::max(std::min(Pos, VScrollMax - VScrollPage + 1), 0);
    // An unchanged position ends here, with no shift and no notification. Past this line
    // VScrollPos already holds the new value, also for BeforeScroll.
    if (VScrollPos == old) return;
    BeforeScroll();
    // Steps become pixels, with the sign turned: going from 5 to 8 at step 10 gives -30, so the
    // content moves up.
    const int32_t dy = (old - VScrollPos) * VScrollStep;
    if (!Redraw) {
        // Without redraw the child controls still move, to stay in line with the new position; the
        // painted pixels are left as they are.
        MoveChildren(0, dy);
    } else if (FullRedraw) {
        MoveChildren(0, dy);
        Refresh();
    } else {
        ScrollClient(0, dy);
        MoveChildren(0, dy);
    }
    VScrolled();
}

void TRPScroller::SetHScrollPos(int32_t Pos) {
    const int32_t old = HScrollPos;
    if (hScrollVisible_)
        HScrollPos = SetScrollPos(gui::sbHorizontal, Pos);
    else
        HScrollPos = std::max(std::min(Pos, HScrollMax - HScrollPage + 1), 0);
    if (HScrollPos == old) return;
    BeforeScroll();
    // Horizontal positions are already pixels, so no step factor applies.
    const int32_t dx = old - HScrollPos;
    if (FullRedraw) {
        MoveChildren(dx, 0);
        Refresh();
    } else {
        ScrollClient(dx, 0);
        MoveChildren(dx, 0);
    }
    HScrolled();
}

int32_t TRPScroller::GetControlTop(const gui::TControl& Control) const {
    auto it = controlTops_.find(&Control);
    // A control never given a top through SetControlTop has no entry, and its window top counts as
    // its true top.
    return it != controlTops_.end() ? it->second : Control.GetTop();
}

void TRPScroller::SetControlTop(gui::TControl& Control, int32_t Top) {
    controlTops_[&Control] = Top;
    Control.SetTop(RPClampControlTop(Top));
}

void TRPScroller::MoveChildren(int32_t Dx, int32_t Dy) {
    if (Dx == 0 && Dy == 0) return;
    // Forget the tops of controls that have left.
    std::erase_if(controlTops_, [&](const auto& entry) {
        // Entries are matched by address alone and never dereferenced, so a control that has been
        // destroyed can be dropped here too.
        return std::find(Controls().begin(), Controls().end(), entry.first) == Controls().end();
    });
    for (gui::TControl* child : Controls()) {
        // The shift is added to the true top, not the clamped one; otherwise a child pinned at the
        // limit would come back at the wrong place.
        if (Dy != 0) SetControlTop(*child, GetControlTop(*child) + Dy);
        if (Dx != 0)
            child->SetBounds(child->GetLeft() + Dx, child->GetTop(), child->GetWidth(),
                             child->GetHeight());
    }
}

void TRPScroller::VScrolled() {
    if (OnVScrolled) OnVScrolled(*this);
}

void TRPScroller::HScrolled() {
    if (OnHScrolled) OnHScrolled(*this);
}

void TRPScroller::Scroll(gui::TScrollBarKind Kind, gui::TScrollCode Code, int32_t Pos) {
    // Vertically in positions, horizontally in pixels. Thumb positions
    // arrive in 32 bits: drags beyond 32767 go where they point.
    const bool vertical = Kind == gui::sbVertical;
    const int32_t current = vertical ? VScrollPos : HScrollPos;
    // A horizontal line covers as many pixels as a vertical one: 10 at step 10 and LineStep 1.
    const int32_t line = vertical ? LineStep : VScrollStep * LineStep;
    const int32_t page = vertical ? ClientHeight() / VScrollStep : ClientWidth();
    int32_t target;
    switch (Code) {
    case gui::scLineUp:
        target = current - line;
        break;
    case gui::scLineDown:
        target = current + line;
        break;
    case gui::scPageUp:
        target = current - page;
        break;
    case gui::scPageDown:
        target = current + page;
        break;
    case gui::scTrack:
        // With Tracking off, thumb drags are ignored and the view moves only when scPosition
        // arrives.
        if (!Tracking) return;
        target = Pos;
        break;
    case gui::scPosition:
        target = Pos;
        break;
    case gui::scTop:
        target = 0;
        break;
    case gui::scBottom:
        // The extent lies beyond the last position. Targets here may overshoot either end, as the
        // setters settle the final position.
        target = vertical ? VScrollExtent : HScrollExtent;
        break;
    default:
        return;
    }
    if (vertical)
        SetVScrollPos(target, true);
    else
        SetHScrollPos(target);
}

void TRPScroller::KeyDown(uint16_t& Key, gui::TShiftState Shift) {
    // Key is passed by reference, so the switch sees whatever the base handler left in it.
    gui::TCustomControl::KeyDown(Key, Shift);
    if (!KeyboardScroll) return;
    switch (Key) {
    case gui::VK_PRIOR:
        Scroll(gui::sbVertical, gui::scPageUp, 0);
        break;
    case gui::VK_NEXT:
        Scroll(gui::sbVertical, gui::scPageDown, 0);
        break;
    case gui::VK_HOME:
        Scroll(gui::sbVertical, gui::scTop, 0);
        break;
    case gui::VK_END:
        Scroll(gui::sbVertical, gui::scBottom, 0);
        break;
    case gui::VK_UP:
        Scroll(gui::sbVertical, gui::scLineUp, 0);
        break;
    case gui::VK_DOWN:
        Scroll(gui::sbVertical, gui::scLineDown, 0);
        break;
    case gui::VK_LEFT:
        Scroll(gui::sbHorizontal, gui::scLineUp, 0);
        break;
    case gui::VK_RIGHT:
        Scroll(gui::sbHorizontal, gui::scLineDown, 0);
        break;
    default:
        break;
    }
}

int32_t TRPScroller::GetWheelScrollLines() const {
    return gui::TCustomControl::WheelScrollLines();
}

bool TRPScroller::MouseWheel(gui::TShiftState Shift, int32_t WheelDelta, gui::TPoint MousePos) {
    gui::TCustomControl::MouseWheel(Shift, WheelDelta, MousePos);
    // A WheelStep of 0 turns wheel scrolling off and reports the event as not handled.
    if (WheelStep == 0) return false;
    const int32_t lines = GetWheelScrollLines();
    // A negative setting means a whole page. Otherwise WheelStep is the number of steps at a
    // setting of 3 lines: WheelStep 2 with 6 lines gives 4 steps.
    const int32_t amount = lines < 0 ? ClientHeight() / VScrollStep
                                     : static_cast<int32_t>(rtl::Round(WheelStep * lines / 3.0));
    // Only the sign of the delta counts, not its size; a negative one scrolls down.
    SetVScrollPos(VScrollPos + (WheelDelta < 0 ? amount : -amount), true);
    return true;
}

} // namespace richtext
