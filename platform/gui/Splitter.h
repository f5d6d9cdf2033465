// A splitter: a thin bar between two areas that the user drags; it only
// reports how far, and its owner resizes the areas beside it.
#pragma once

#include "platform/gui/Controls.h"

#include <functional>

namespace gui {

enum TSplitterKind { skVertical, skHorizontal }; // the bar's own direction

class TSplitter : public TWinControl {
public:
    explicit TSplitter(TSplitterKind Kind);
    TSplitterKind Kind() const { return kind_; }
    // The pixels the bar was dragged by (right or down positive).
    std::function<void(TSplitter&, int32_t Delta)> OnMoved;

private:
    TSplitterKind kind_;
};

} // namespace gui
