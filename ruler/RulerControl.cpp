/*
 * Joins a ruler to a window in both directions. Painting, resizing and mouse events go down from
 * the control to the ruler, while the ruler's requests come back through a THost, which turns them
 * into calls on the control. The host holds a plain reference to the control and the ruler is
 * given a plain pointer to the host, so the constructor attaches it and the destructor detaches
 * it.
 */
#include "ruler/RulerControl.h"

#include "ruler/Ruler.h"

#include "platform/gui/Forms.h"
#include "platform/gui/PopupMenu.h"

namespace ruler {

// What the ruler asks of its window, done by the control.
class TRulerControl::THost : public TRulerHost {
public:
    explicit THost(TRulerControl& control) : control_(control) {}

    void Invalidate() override { control_.Invalidate(); }
    // The drag cursor while an item is dragged (the mouse is captured), the
    // ruler's own cursor again afterwards.
    void SetScreenCursor(TCursor c) override {
        control_.SetCursor(c == gui::crDefault ? control_.Ruler().Cursor : c);
    }
    void SetControlCursor(TCursor c) override { control_.SetCursor(c); }
    void ActivateHint(const std::string& text) override { control_.SetHint(text); }
    void PopupTabMenu(int32_t x, int32_t y) override {
        std::vector<std::string> captions;
        for (const TTabMenuItem& item : TabMenuItems)
            captions.push_back(control_.Ruler().RulerTexts.GetText(item.TextIndex));
        // The captions stand in the order of TabMenuItems, so the chosen position is also the
        // index TabAlignMenuClick takes. A negative result leaves the tab as it is.
        const int chosen = gui::PopupMenuService().Popup(control_, {x, y}, captions);
        if (chosen >= 0) control_.Ruler().TabAlignMenuClick(chosen);
    }
    void SizeChanged(int32_t width, int32_t height) override {
        control_.SetBounds(control_.GetLeft(), control_.GetTop(), width, height);
    }
    void MovePointer(int32_t x, int32_t y) override {
        gui::SetMouseScreenPos(control_.ClientToScreen({x, y}));
    }
    bool ControlRightToLeft() const override { return control_.GetRightToLeft(); }
    bool PaintParentBackground(gui::TCanvas& canvas) override {
        return control_.PaintParentBackground(canvas);
    }

private:
    TRulerControl& control_;
};

TRulerControl::TRulerControl(std::unique_ptr<TCustomRuler> Ruler)
    : ruler_(Ruler ? std::move(Ruler) : std::make_unique<TRuler>()),
      host_(std::make_unique<THost>(*this)) {
    // The window first takes the ruler's size, then the ruler is given the client area that
    // results.
    ruler_->SetHost(host_.get());
    SetBounds(0, 0, ruler_->Width(), ruler_->Height());
    ruler_->Resize(ClientWidth(), ClientHeight());
}

TRulerControl::~TRulerControl() {
    // host_ is declared after ruler_ and so is destroyed before it; without this the ruler would
    // hold a dangling host during its own destruction.
    ruler_->SetHost(nullptr);
}

void TRulerControl::Paint(gui::TCanvas& Canvas, const gui::TRect&) {
    ruler_->Paint(Canvas);
}

void TRulerControl::Resize() {
    ruler_->Resize(ClientWidth(), ClientHeight());
    TCustomControl::Resize();
}

void TRulerControl::MouseDown(gui::TMouseButton Button, gui::TShiftState Shift, int32_t X,
                              int32_t Y) {
    // The ruler acts first, so whatever the base class triggers finds the ruler's drag state
    // already updated.
    ruler_->MouseDown(Button, Shift, X, Y);
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TRulerControl::MouseMove(gui::TShiftState Shift, int32_t X, int32_t Y) {
    ruler_->MouseMove(Shift, X, Y);
    TCustomControl::MouseMove(Shift, X, Y);
}

void TRulerControl::MouseUp(gui::TMouseButton Button, gui::TShiftState Shift, int32_t X,
                            int32_t Y) {
    ruler_->MouseUp(Button, Shift, X, Y);
    TCustomControl::MouseUp(Button, Shift, X, Y);
}

} // namespace ruler
