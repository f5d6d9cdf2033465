// The scrolling base of every rich-text view and editor: a painted control
// with both scroll bars that keeps a horizontal position in pixels and a
// vertical one in steps of VScrollStep pixels, scrolls its pixels and its
// child controls, and answers scroll bars, keys and the wheel. It knows no
// documents: the view tells it the document size (UpdateScrollBars) and
// hears position changes (VScrolled, HScrolled, BeforeScroll). Each child
// control's true top (which may lie far outside the window) is kept here,
// apart from the control, and its window top is that value clamped.
#pragma once

#include "platform/gui/CustomControl.h"
#include "richtext/model/RPClasses.h"
#include "richtext/model/RPItem.h"

#include <functional>
#include <map>

namespace richtext {

class TRPScroller : public gui::TCustomControl {
public:
    TRPScroller();
    ~TRPScroller() override;

    gui::TBorderStyle GetBorderStyle() const { return borderStyle_; }
    void SetBorderStyle(gui::TBorderStyle Value);
    TRPBiDiMode GetBiDiMode() const { return biDiMode_; }
    virtual void SetBiDiMode(TRPBiDiMode Value);
    bool GetVScrollVisible() const { return vScrollVisible_; }
    void SetVScrollVisible(bool Value);
    bool GetHScrollVisible() const { return hScrollVisible_; }
    void SetHScrollVisible(bool Value);

    int32_t VScrollStep = 1;
    bool Tracking = true;
    bool FullRedraw = false;
    bool UpdatingScrollBars = false;
    int32_t VScrollMax = 0;
    int32_t VScrollPage = 0;
    int32_t HScrollMax = 0;
    int32_t HScrollPage = 0;
    TRPPaletteAction DoInPaletteMode = rppaCreateCopies;
    bool UseXPThemes = true;
    std::function<void(TRPScroller&)> OnVScrolled;
    std::function<void(TRPScroller&)> OnHScrolled;
    bool VScrollDisableNoScroll = false;
    int32_t HScrollPos = 0;
    int32_t VScrollPos = 0;
    int32_t HScrollExtent = 0;
    int32_t VScrollExtent = 0;
    bool KeyboardScroll = true;
    int32_t LineStep = 1;
    int32_t WheelStep = 2;

    // XSize in pixels, YSize in steps.
    void UpdateScrollBars(int32_t XSize, int32_t YSize, bool UpdateHorizontal,
                          bool AllowDisableNoScroll);
    virtual void SetVScrollPos(int32_t Pos, bool Redraw);
    virtual void SetHScrollPos(int32_t Pos);
    void ScrollToPos(int32_t Pos) { SetVScrollPos(Pos, true); }
    void ScrollTo(int32_t Y) { SetVScrollPos(Y / VScrollStep, true); }
    void ScrollToNoRedraw(int32_t Y) { SetVScrollPos(Y / VScrollStep, false); }
    int32_t GetVScrollMax() const;
    virtual void SetVScrollStep(int32_t Value) { VScrollStep = Value; }

    // Child controls: their true top in the client area (unclamped) and
    // the window top that follows it, clamped to -10000..10000.
    int32_t GetControlTop(const gui::TControl& Control) const;
    void SetControlTop(gui::TControl& Control, int32_t Top);

protected:
    virtual void VScrolled();
    virtual void HScrolled();
    virtual void BeforeScroll() {}
    virtual void InitScrollPositions();
    virtual void InitScrollBars();
    virtual int32_t GetDefaultVScrollStep() const { return 10; }
    // The platform's wheel-scroll-lines setting (negative: a page a notch).
    virtual int32_t GetWheelScrollLines() const;
    // Sets the step, positions and bars as creating the window does.
    void CreateWnd();

    void Scroll(gui::TScrollBarKind Kind, gui::TScrollCode Code, int32_t Pos) override;
    void KeyDown(uint16_t& Key, gui::TShiftState Shift) override;
    bool MouseWheel(gui::TShiftState Shift, int32_t WheelDelta, gui::TPoint MousePos) override;
    uint32_t GetDlgCode() override { return gui::dlgcWantArrows; }

private:
    void MoveChildren(int32_t Dx, int32_t Dy);
    void HideBar(gui::TScrollBarKind Kind);

    gui::TBorderStyle borderStyle_ = gui::bsNone;
    TRPBiDiMode biDiMode_ = rpbdUnspecified;
    bool vScrollVisible_ = true;
    bool hScrollVisible_ = true;
    std::map<const gui::TControl*, int32_t> controlTops_;
};

// The clamp of a child control's window top.
int32_t RPClampControlTop(int32_t Top);

} // namespace richtext
