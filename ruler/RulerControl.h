// The ruler in a window: a painted control that hosts a ruler (a plain
// TRuler unless it is given another, such as one bound to an editor),
// paints it on its parent's background, hands it the mouse, moves the
// mouse pointer for it, reads as the window does (right to left or not),
// and shows its cursors, hint and tab alignment menu.
#pragma once

#include "ruler/CustomRuler.h"

#include "platform/gui/CustomControl.h"

#include <memory>

namespace ruler {

class TRulerControl : public gui::TCustomControl {
public:
    explicit TRulerControl(std::unique_ptr<TCustomRuler> Ruler = nullptr);
    ~TRulerControl() override;

    TCustomRuler& Ruler() const { return *ruler_; }

protected:
    void Paint(gui::TCanvas& Canvas, const gui::TRect& ClipRect) override;
    void Resize() override;
    void MouseDown(gui::TMouseButton Button, gui::TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseMove(gui::TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseUp(gui::TMouseButton Button, gui::TShiftState Shift, int32_t X, int32_t Y) override;

private:
    class THost;
    std::unique_ptr<TCustomRuler> ruler_;
    std::unique_ptr<THost> host_;
};

} // namespace ruler
