// Bitmap animators, the view's animator list and its timer 2.
#include "richtext/view/RPAnimation.h"

#include "platform/gui/Bitmap.h"
#include "richtext/model/RPGraphicItem.h"
#include "richtext/view/RichPane.h"

namespace richtext {

namespace {
constexpr uint32_t AnimationTimer = 2;

// The bitmap in PaletteImage wins over the one in Image; the result is null when neither is a
// bitmap, and callers must test for that.
const gui::TBitmap* FramesOf(const TRPGraphicItemInfo& Item) {
    if (const auto* copy = dynamic_cast<const gui::TBitmap*>(Item.PaletteImage.get())) return copy;
    return dynamic_cast<const gui::TBitmap*>(Item.Image.get());
}
} // namespace

// ---- the bitmap animator ----

TRPBitmapAnimator::TRPBitmapAnimator(TCustomRPData* ARPData, TCustomRPItemInfo* AItem) {
    Update(ARPData, AItem);
}

// Freeing an animator is enough to unregister it: the list holds plain pointers, and this keeps it
// from reaching a freed one on the next tick.
TRPBitmapAnimator::~TRPBitmapAnimator() {
    if (List) List->Remove(this);
}

// A null ARPData keeps the document set before, while the item is replaced either way.
void TRPBitmapAnimator::Update(TCustomRPData* ARPData, TCustomRPItemInfo* AItem) {
    if (ARPData) RPData = ARPData;
    Item = AItem;
}

TRPGraphicItemInfo& TRPBitmapAnimator::Picture() const {
    return static_cast<TRPGraphicItemInfo&>(*Item);
}

// Without a document or style sheet the size is worked out with a default TRPStyle, so callers get
// a size in either case.
gui::TSize TRPBitmapAnimator::FrameSize() const {
    const TRPStyle* style = RPData ? RPData->GetRPStyle() : nullptr;
    if (!style) return {Picture().GetImageWidth(TRPStyle()), Picture().GetImageHeight(TRPStyle())};
    return {Picture().GetImageWidth(*style), Picture().GetImageHeight(*style)};
}

gui::TSize TRPBitmapAnimator::GetExportImageSize() {
    return FrameSize();
}

// Whole frames only: a 96 x 64 bitmap with a shown size of 32 x 32 holds 3 * 2 = 6. A missing
// bitmap or an empty size gives 0, which also keeps the divisions from a zero divisor.
int32_t TRPBitmapAnimator::GetFrameCount() {
    const gui::TBitmap* frames = FramesOf(Picture());
    const gui::TSize size = FrameSize();
    if (!frames || size.cx <= 0 || size.cy <= 0) return 0;
    return (frames->GetWidth() / size.cx) * (frames->GetHeight() / size.cy);
}

void TRPBitmapAnimator::Restart() {
    // The picture's interval counts hundredths of a second.
    Interval = Picture().Interval * 10;
    FrameIndex = 0;
}

void TRPBitmapAnimator::ChangeFrame() {
    Interval = Picture().Interval * 10;
    const int32_t count = GetFrameCount();
    // The last frame wraps to the first: with 6 frames, index 5 goes to 0. A count of 0 must not
    // reach the remainder.
    FrameIndex = count > 0 ? (FrameIndex + 1) % count : 0;
}

void TRPBitmapAnimator::Draw(int32_t X, int32_t Y, gui::TCanvas& Canvas, bool) {
    const gui::TBitmap* frames = FramesOf(Picture());
    const gui::TSize size = FrameSize();
    if (!frames || size.cx <= 0 || size.cy <= 0) return;
    // In a bitmap 96 wide with 32 x 32 frames there are 3 columns, so frame 4 is copied from left
    // 32, top 32. The minimum of 1 keeps the divisions valid when the bitmap is narrower than a
    // frame.
    const int32_t columns = std::max(frames->GetWidth() / size.cx, 1);
    const int32_t left = (FrameIndex % columns) * size.cx;
    const int32_t top = (FrameIndex / columns) * size.cy;
    Canvas.CopyRect(gui::Bounds(X, Y, size.cx, size.cy),
                    const_cast<gui::TBitmap*>(frames)->Canvas(),
                    gui::Bounds(left, top, size.cx, size.cy));
}

void TRPBitmapAnimator::DrawForExport(gui::TCanvas& Canvas) {
    // The current frame is put back afterwards, so an export doesn't disturb the animation on
    // screen.
    const int32_t frame = FrameIndex;
    FrameIndex = 0;
    Draw(0, 0, Canvas, false);
    FrameIndex = frame;
}

// ---- the list ----

void TRPAnimatorList::Add(std::unique_ptr<TRPAnimator>& Animator) {
    if (Count() >= MaxAnimators) {
        Animator.reset();
        return;
    }
    // Restart comes first because it sets the Interval that NextDue is then compared with.
    Animator->Restart();
    NextDue = std::min(NextDue, Animator->Interval);
    animators_.push_back(Animator.get());
    Animator->List = this;
}

// Only the flag is cleared when the list runs empty; the view's timer itself is killed by the next
// AnimationTick, which finds the flag down.
void TRPAnimatorList::Remove(TRPAnimator* Animator) {
    std::erase(animators_, Animator);
    Animator->List = nullptr;
    if (animators_.empty()) TimerRunning = false;
}

// The back pointers must go too, or an animator freed later would call Remove on this list.
void TRPAnimatorList::Clear() {
    for (TRPAnimator* animator : animators_)
        animator->List = nullptr;
    animators_.clear();
    TimerRunning = false;
}

void TRPAnimatorList::ResetAll() {
    for (TRPAnimator* animator : animators_)
        animator->Reset();
}

// ---- the rule ----

void RPMakeBitmapAnimator(TRPGraphicItemInfo& Item, TCustomRPData& RPData) {
    TCustomRichPane* view = RPRootView(RPData);
    const bool animates =
        view && Item.Interval > 0 && dynamic_cast<const gui::TBitmap*>(Item.Image.get()) != nullptr;
    // An animator of another kind can't be updated for a bitmap, so it is freed and the item
    // treated as having none.
    if (Item.Animator && !dynamic_cast<TRPBitmapAnimator*>(Item.Animator.get()))
        Item.Animator.reset();
    if (!animates) {
        Item.Animator.reset();
        return;
    }
    if (!Item.Animator) {
        auto animator = std::make_unique<TRPBitmapAnimator>(&RPData, &Item);
        // A single frame has nothing to animate; the local animator is freed before it joins a
        // list.
        if (animator->GetFrameCount() <= 1) return;
        Item.Animator = std::move(animator);
        // The item owns the animator before it is registered, and a full list empties that same
        // pointer, so the item may end up without one.
        view->InsertAnimator(Item.Animator);
        return;
    }
    // An existing animator keeps its place in the list; the frame count is read after the update
    // because the picture or its size may have changed.
    Item.Animator->Update(&RPData, &Item);
    if (Item.Animator->GetFrameCount() <= 1) {
        Item.Animator.reset();
        return;
    }
    Item.Animator->Restart();
}

void TCustomRPFormattedData::MakeAnimator(TRPGraphicItemInfo& Item) {
    RPMakeBitmapAnimator(Item, *this);
}

// ---- the view ----

void TCustomRichPane::InsertAnimator(std::unique_ptr<TRPAnimator>& Animator) {
    if (!animators_) animators_ = std::make_unique<TRPAnimatorList>();
    animators_->Add(Animator);
    // The pointer is empty when the list refused the animator. A view whose animation was started
    // earlier, even with no animators, begins its timer here.
    if (Animator && animationsStarted_) StartAnimation();
}

void TCustomRichPane::SetAnimationMode(TRPAnimationMode Value) {
    if (Value == animationMode_) return;
    animationMode_ = Value;
    if (Value == rpaniDisabled) FreeAnimators();
}

void TCustomRichPane::FreeAnimators() {
    StopAnimation();
    if (!animators_) return;
    // The pictures own their animators: each picture lets its go.
    while (!animators_->IsEmpty()) {
        // Taken from the end until the list is empty: freeing a bitmap animator removes it from
        // the list through its destructor, and one that its picture doesn't own is only detached.
        TRPAnimator* animator = animators_->GetItem(animators_->Count() - 1);
        auto* picture = dynamic_cast<TRPGraphicItemInfo*>(animator->Item);
        if (picture && picture->Animator.get() == animator)
            picture->Animator.reset();
        else
            animators_->Remove(animator);
    }
    animators_.reset();
}

void TCustomRichPane::StartAnimation() {
    animationsStarted_ = true;
    if (!animators_ || animators_->IsEmpty() || animators_->TimerRunning) return;
    animators_->TimerRunning = true;
    animators_->TimerInterval = animators_->NextDue;
    SetTimer(AnimationTimer, static_cast<uint32_t>(std::max(animators_->TimerInterval, 1)));
}

void TCustomRichPane::StopAnimation() {
    animationsStarted_ = false;
    if (!animators_ || !animators_->TimerRunning) return;
    animators_->TimerRunning = false;
    KillTimer(AnimationTimer);
}

void TCustomRichPane::AnimationTick() {
    // The timer can outlive its animators, since Remove lowers the flag without killing it; this
    // tick ends it.
    if (!animators_ || animators_->IsEmpty() || !animators_->TimerRunning) {
        if (animators_) animators_->TimerRunning = false;
        KillTimer(AnimationTimer);
        return;
    }
    animators_->Tick([&](TRPAnimator& Animator) {
        auto* data = dynamic_cast<TCustomRPFormattedData*>(Animator.RPData);
        // The item is looked up again on each due frame, because edits change item numbers; an
        // animator whose item has no draw item is reset.
        const int32_t itemNo = data ? data->GetItemNo(Animator.Item) : -1;
        const int32_t drawItemNo = itemNo >= 0 ? data->FindFirstDrawItemOf(itemNo) : -1;
        if (drawItemNo < 0 || drawItemNo >= data->DrawLines.Count()) {
            Animator.Reset();
            return;
        }
        const TRPDrawLineInfo& drawItem = *data->DrawLines.GetItem(drawItemNo);
        int32_t x = 0, y = 0;
        data->GetOrigin(x, y);
        // The draw item's place in the window: with origin 0, Top 500 and a scroll position of 10
        // steps of 10, y is 400, which is out of sight in a window 300 high.
        y += drawItem.Top - VScrollPos * VScrollStep;
        if (y >= ClientHeight() || y + drawItem.Height <= 0) {
            Animator.Reset(); // out of sight: counted, not drawn
            return;
        }
        // The new frame shows when the view paints the picture again.
        data->InvalidateDrawItem(drawItemNo, 0);
    });
    // The timer is set again only when the wait changes. Animators with 100 and 250 left: after
    // the first tick they have 100 (renewed) and 150, so the wait stays 100; after the second, 100
    // and 50, so it becomes 50.
    if (animators_->NextDue != animators_->TimerInterval) {
        animators_->TimerInterval = animators_->NextDue;
        SetTimer(AnimationTimer, static_cast<uint32_t>(std::max(animators_->TimerInterval, 1)));
    }
}

} // namespace richtext
