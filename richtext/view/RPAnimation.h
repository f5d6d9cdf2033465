// Picture animation: a picture whose bitmap holds a grid of frames of its
// shown size and that has an animation interval gets a bitmap animator;
// the view's animator list counts every animator down on the view's
// timer 2 and lets the due ones show their next frame.
#pragma once

#include "richtext/model/RPViewServices.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

namespace richtext {

class TRPGraphicItemInfo;

// Frames left to right, then top to bottom, each of the item's shown size.
class TRPBitmapAnimator : public TRPAnimator {
public:
    TRPBitmapAnimator(TCustomRPData* RPData, TCustomRPItemInfo* Item);
    // Leaves its list.
    ~TRPBitmapAnimator() override;

    int32_t GetFrameCount() override;
    void Restart() override;
    void ChangeFrame() override;
    void Draw(int32_t X, int32_t Y, gui::TCanvas& Canvas, bool Animation) override;
    void Update(TCustomRPData* RPData, TCustomRPItemInfo* Item) override;
    gui::TSize GetExportImageSize() override;
    // Frame 0 at (0, 0).
    void DrawForExport(gui::TCanvas& Canvas) override;
    bool ExportIgnoresScale() override { return true; }

private:
    TRPGraphicItemInfo& Picture() const;
    gui::TSize FrameSize() const;
};

// The animators of one view; it does not own them (their pictures do).
class TRPAnimatorList {
public:
    static constexpr int32_t MaxAnimators = 100000;
    bool TimerRunning = false;
    int32_t TimerInterval = INT_MAX;
    // The smallest Interval of the animators; INT_MAX when none.
    int32_t NextDue = INT_MAX;

    // Restarts and registers the animator; beyond MaxAnimators it is
    // freed and Animator left empty.
    void Add(std::unique_ptr<TRPAnimator>& Animator);
    void Remove(TRPAnimator* Animator);
    // Detaches every animator without freeing it.
    void Clear();
    void ResetAll();
    // One timer step: every animator counts down by the time elapsed;
    // OnDue gets those whose next frame has come.
    template <class F> void Tick(F OnDue);
    bool IsEmpty() const { return animators_.empty(); }
    int32_t Count() const { return static_cast<int32_t>(animators_.size()); }
    TRPAnimator* GetItem(int32_t Index) const { return animators_[Index]; }

private:
    std::vector<TRPAnimator*> animators_;
};

template <class F> void TRPAnimatorList::Tick(F OnDue) {
    const int32_t elapsed = NextDue;
    NextDue = INT_MAX;
    for (TRPAnimator* animator : animators_) {
        animator->Interval -= elapsed;
        if (animator->Interval < 1) {
            animator->ChangeFrame();
            OnDue(*animator);
        }
        NextDue = std::min(NextDue, animator->Interval);
    }
}

// The rule for which pictures animate: gives the item a bitmap animator,
// registered with the document's view, or takes its animator away.
void RPMakeBitmapAnimator(TRPGraphicItemInfo& Item, TCustomRPData& RPData);

} // namespace richtext
