// A drop-down list whose items its owner paints (line and border width
// samples): every item of the open list and the chosen item of the closed
// box are drawn by OnDrawItem on a canvas, ItemHeight pixels high.
#pragma once

#include "platform/gui/Canvas.h"
#include "platform/gui/StdControls.h"

#include <functional>
#include <memory>

namespace gui {

class TOwnerDrawComboBox : public TComboBox {
public:
    TOwnerDrawComboBox();
    ~TOwnerDrawComboBox() override;
    RTL_DECLARE_CLASS;

    int32_t GetItemHeight() const { return itemHeight_; }
    void SetItemHeight(int32_t Value);
    // How many items the open list shows at once.
    void SetDropDownCount(int32_t Value);
    // Index -1 paints the closed box without a choice.
    std::function<void(TOwnerDrawComboBox&, int32_t Index, TCanvas& Canvas, const TRect& Rect,
                       bool Selected)>
        OnDrawItem;
    // Repaints the closed box and the open list.
    void Invalidate();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int32_t itemHeight_ = 16;
};

} // namespace gui
