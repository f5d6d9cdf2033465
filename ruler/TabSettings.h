// How tab stops are added, drawn and moved: adding by a left click, the
// alignment of a new tab, the cursors and the options. Changing a cursor or
// the options asks the ruler to repaint; options without advanced tabs make
// every tab left-aligned (the ruler does that on OnOptionsChange).
#pragma once

#include "ruler/RulerTypes.h"

#include <functional>

namespace ruler {

class TTabSettings {
public:
    TAddTabOnLeftClick AddTabOnLeftClick = taOnlyBetweenMargins;
    TTabAlign DefaultTabAlign = taLeftAlign;

    TCursor GetDeleteCursor() const { return deleteCursor_; }
    void SetDeleteCursor(TCursor v) {
        deleteCursor_ = v;
        Changed();
    }
    TCursor GetDragCursor() const { return dragCursor_; }
    void SetDragCursor(TCursor v) {
        dragCursor_ = v;
        Changed();
    }
    TTabOptions GetOptions() const { return options_; }
    void SetOptions(TTabOptions v) {
        options_ = v;
        if (OnOptionsChange) OnOptionsChange();
        Changed();
    }
    void Assign(const TTabSettings& s) {
        AddTabOnLeftClick = s.AddTabOnLeftClick;
        DefaultTabAlign = s.DefaultTabAlign;
        SetDeleteCursor(s.deleteCursor_);
        SetDragCursor(s.dragCursor_);
        SetOptions(s.options_);
    }

    std::function<void()> OnChange;
    std::function<void()> OnOptionsChange;

private:
    void Changed() {
        if (OnChange) OnChange();
    }
    TCursor deleteCursor_ = gui::crDrag;
    TCursor dragCursor_ = gui::crDrag;
    TTabOptions options_{toShowDefaultTabs, toDontShowDefaultTabsBeforeLeftIndent};
};

} // namespace ruler
