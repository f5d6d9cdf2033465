// How the ruler's margins look and move: drag cursor, grip colour and size,
// whether they can be dragged and whether they snap. Every change asks the
// ruler to repaint.
#pragma once

#include "ruler/RulerTypes.h"

#include <functional>

namespace ruler {

class TMarginSettings {
public:
    TCursor GetDragCursor() const { return dragCursor_; }
    void SetDragCursor(TCursor v) {
        dragCursor_ = v;
        Changed();
    }
    TColor GetGripColor() const { return gripColor_; }
    void SetGripColor(TColor v) {
        gripColor_ = v;
        Changed();
    }
    int32_t GetGripSize() const { return gripSize_; }
    void SetGripSize(int32_t v) {
        gripSize_ = v;
        Changed();
    }
    TMarginOptions GetOptions() const { return options_; }
    void SetOptions(TMarginOptions v) {
        options_ = v;
        Changed();
    }
    void Assign(const TMarginSettings& s) {
        SetDragCursor(s.dragCursor_);
        SetGripColor(s.gripColor_);
        SetGripSize(s.gripSize_);
        SetOptions(s.options_);
    }

    std::function<void()> OnChange;

private:
    void Changed() {
        if (OnChange) OnChange();
    }
    TCursor dragCursor_ = gui::crSizeWE;
    TColor gripColor_ = gui::clBtnShadow;
    int32_t gripSize_ = 5;
    TMarginOptions options_{moAdjustable};
};

} // namespace ruler
