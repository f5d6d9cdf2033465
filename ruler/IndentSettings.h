// How the ruler's indent markers look and move: the drag cursor and the
// options (which markers show, snapping, keeping them within the margins).
// Every change asks the ruler to repaint.
#pragma once

#include "ruler/RulerTypes.h"

#include <functional>

namespace ruler {

class TIndentSettings {
public:
    TCursor GetDragCursor() const { return dragCursor_; }
    void SetDragCursor(TCursor v) {
        dragCursor_ = v;
        Changed();
    }
    TIndentOptions GetOptions() const { return options_; }
    // A set that shows the Both marker shows the hanging (Left) one as well.
    void SetOptions(TIndentOptions v) {
        if (v.Contains(ioShowLeftIndent)) v.Include(ioShowHangingIndent);
        options_ = v;
        Changed();
    }
    void Assign(const TIndentSettings& s) {
        SetDragCursor(s.dragCursor_);
        SetOptions(s.options_);
    }

    std::function<void()> OnChange;

private:
    void Changed() {
        if (OnChange) OnChange();
    }
    TCursor dragCursor_ = gui::crDrag;
    TIndentOptions options_{ioKeepWithinMargins, ioShowFirstIndent, ioShowHangingIndent,
                            ioShowLeftIndent, ioShowRightIndent};
};

} // namespace ruler
