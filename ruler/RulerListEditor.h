// The list-level buttons beside the Both marker: shown while the caret
// paragraph is a list item (Active) and the options allow changing levels;
// Level is the paragraph's list level, kept for whoever binds the ruler.
#pragma once

#include "ruler/RulerTypes.h"

#include <functional>

namespace ruler {

class TRulerListEditor {
public:
    bool GetActive() const { return active_; }
    void SetActive(bool v) {
        if (v == active_) return;
        active_ = v;
        Repaint();
    }
    TLevelGraphic GetLevelGraphic() const { return levelGraphic_; }
    void SetLevelGraphic(TLevelGraphic v) {
        levelGraphic_ = v;
        if (active_) Repaint();
    }
    TListEditorOptions GetOptions() const { return options_; }
    void SetOptions(TListEditorOptions v) {
        options_ = v;
        if (active_) Repaint();
    }
    // The buttons show and work only while active and level-adjustable.
    bool ShowsLevelButtons() const { return active_ && options_.Contains(leoLevelAdjustable); }
    void Assign(const TRulerListEditor& s) {
        active_ = s.active_;
        Level = s.Level;
        levelGraphic_ = s.levelGraphic_;
        options_ = s.options_;
        Repaint();
    }

    int Level = 0;
    std::function<void()> OnRepaint;

private:
    void Repaint() {
        if (OnRepaint) OnRepaint();
    }
    bool active_ = false;
    TLevelGraphic levelGraphic_ = lgType1;
    TListEditorOptions options_{leoAdjustable, leoLevelAdjustable};
};

} // namespace ruler
