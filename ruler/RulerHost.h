// What the ruler needs from the window that shows it: repainting, cursors,
// hints, moving the mouse pointer, the tab alignment menu, its size and the
// parent's background. A ruler without a window uses the inert host, so it
// can be painted into a picture and driven by calls alone.
#pragma once

#include "ruler/RulerTypes.h"

#include <string>

namespace gui {
class TCanvas;
}

namespace ruler {

class TRulerHost {
public:
    virtual ~TRulerHost() = default;
    virtual void Invalidate() {}
    // The cursor of the whole screen while something is dragged.
    virtual void SetScreenCursor(TCursor) {}
    // The cursor shown over the control.
    virtual void SetControlCursor(TCursor) {}
    // Shows the control's hint text at the mouse pointer.
    virtual void ActivateHint(const std::string&) {}
    virtual void MovePointer(int32_t /*x*/, int32_t /*y*/) {}
    // Shows the ruler's tab alignment menu at a client point; the host calls
    // TCustomRuler::TabAlignMenuClick with the chosen item.
    virtual void PopupTabMenu(int32_t /*x*/, int32_t /*y*/) {}
    // The ruler changed its own size (turning swaps width and height).
    virtual void SizeChanged(int32_t /*width*/, int32_t /*height*/) {}
    // The control's own right-to-left reading (its BiDiMode).
    virtual bool ControlRightToLeft() const { return false; }
    // Paints what lies behind the control; false when it cannot.
    virtual bool PaintParentBackground(gui::TCanvas&) { return false; }
};

} // namespace ruler
