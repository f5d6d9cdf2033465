// Reformatting the paragraphs around an edit: only the draw items of the
// changed lines are laid out again, into the slots they held; the draw
// items after them move by the change in height and take the new item
// numbers, and only the strip that changed is repainted.
#include "richtext/view/CRPFData.h"

#include <algorithm>

namespace richtext {

namespace {

// The item neither starts a paragraph nor a line of its own.
bool ContinuesLine(const TCustomRPItemInfo& Item) {
    return Item.GetContinuesPrevItem();
}

// The item belongs to the paragraph before it.
bool ContinuesPara(const TCustomRPItemInfo& Item) {
    return !Item.IsParaStart();
}

} // namespace

void TCustomRPFormattedData::ExpandDrawItemsToParas(int32_t FirstDrawItem, int32_t LastDrawItem,
                                                    int32_t& First, int32_t& Last) const {
    const int32_t count = DrawLines.Count();
    auto itemOf = [&](int32_t d) { return DrawLines.GetItem(d)->ItemNo; };
    auto paraStartBack = [&](int32_t d) {
        while (d > 0 && (ContinuesPara(*GetItem(itemOf(d))) || itemOf(d - 1) == itemOf(d)))
            --d;
        return d;
    };
    First = paraStartBack(std::clamp(FirstDrawItem, 0, count - 1));
    if (First > 0) First = paraStartBack(First - 1);
    auto paraEndForward = [&](int32_t d) {
        const int32_t item = itemOf(d);
        while (d < count && itemOf(d) == item)
            ++d;
        while (d < count && ContinuesPara(*GetItem(itemOf(d))))
            ++d;
        return d;
    };
    Last = paraEndForward(std::clamp(LastDrawItem, 0, count - 1));
    if (Last < count) Last = paraEndForward(Last);
    --Last;
}

void TCustomRPFormattedData::FormatParasAroundDrawItems(int32_t FirstDrawItem, int32_t LastDrawItem,
                                                        int32_t ItemDelta, bool UpdateNow) {
    const int32_t count = DrawLines.Count();
    if (count == 0) return;
    auto itemOf = [&](int32_t d) { return DrawLines.GetItem(d)->ItemNo; };
    int32_t first = std::clamp(FirstDrawItem, 0, count - 1);
    while (first > 0 &&
           (ContinuesLine(*GetItem(itemOf(first))) || itemOf(first - 1) == itemOf(first)))
        --first;
    int32_t last = std::clamp(LastDrawItem, 0, count - 1);
    const int32_t lastItem = GetItemCount() - 1;
    if (itemOf(last) >= lastItem) {
        last = count - 1;
    } else {
        const int32_t item = itemOf(last);
        int32_t d = last;
        while (d < count && itemOf(d) == item)
            ++d;
        if (d >= count || itemOf(d) + ItemDelta >= lastItem) {
            last = count - 1;
        } else {
            // Draw items after the edit still carry the old numbers.
            while (d < count) {
                const int32_t renumbered = itemOf(d) + ItemDelta;
                if (renumbered < 0 || renumbered > lastItem || !ContinuesLine(*GetItem(renumbered)))
                    break;
                ++d;
            }
            last = d >= count ? count - 1 : d - 1;
        }
    }
    FormatParas(first, last, ItemDelta, false, UpdateNow);
}

void TCustomRPFormattedData::FormatParas(int32_t First, int32_t Last, int32_t ItemDelta,
                                         bool ForceItemLayout, bool UpdateNow) {
    gui::TCanvas* canvas = GetCanvas();
    if (!canvas || !GetRPStyle() || GetItemCount() == 0 || DrawLines.Count() == 0) return;
    const int32_t oldCount = DrawLines.Count();
    First = std::clamp(First, 0, oldCount - 1);
    Last = std::clamp(Last, First, oldCount - 1);
    const int32_t lastItem = GetItemCount() - 1;
    const int32_t startItem = std::clamp(DrawLines.GetItem(First)->ItemNo, 0, lastItem);
    const int32_t endItem =
        std::clamp(DrawLines.GetItem(Last)->ItemNo + ItemDelta, startItem, lastItem);

    // Where the range starts: below the line before it.
    int32_t top = GetTopMargin();
    if (First > 0) {
        int32_t d = First - 1;
        int32_t bottom = 0;
        for (;; --d) {
            const TRPDrawLineInfo& drawItem = *DrawLines.GetItem(d);
            bottom = std::max(bottom, drawItem.Top + drawItem.Height + drawItem.ExtraSpaceBelow);
            if (drawItem.LineStart || d == 0) break;
        }
        top = std::max(top, bottom);
    }
    int32_t oldNextTop = -1;
    if (Last < oldCount - 1) {
        oldNextTop = DrawLines.GetItem(Last + 1)->Top;
        for (int32_t d = Last + 2; d < oldCount && !DrawLines.GetItem(d)->LineStart; ++d)
            oldNextTop = std::min(oldNextTop, DrawLines.GetItem(d)->Top);
    }
    const int32_t vOffset = GetVScrollOffset();
    gui::TRect rect{0, top - vOffset - 10, GetWidth(), 0};

    // The hyperlink areas of the range are made again by the pass; those
    // below it move with their draw items.
    const bool buildJumps = (GetFlags() & rpdfBuildJumps) != 0;
    const int32_t rangeBottom = oldNextTop < 0 ? INT32_MAX : oldNextTop;
    if (buildJumps)
        for (int32_t j = Jumps.Count() - 1; j >= 0; --j) {
            const TRPJumpInfo& jump = *Jumps.GetItem(j);
            const bool inRange = jump.RPData == this
                                     ? jump.DrawItemNo >= First && jump.DrawItemNo <= Last
                                     : jump.Top >= top && jump.Top < rangeBottom;
            if (inRange) Jumps.DeleteAndFree(j);
        }
    const int32_t jumpsBefore = Jumps.Count();

    // The placed draw items of the range are found again after the pass.
    const auto placedRange =
        std::lower_bound(placedDrawItems_.begin(), placedDrawItems_.end(), First);
    const size_t placedAt = static_cast<size_t>(placedRange - placedDrawItems_.begin());
    placedDrawItems_.erase(placedRange,
                           std::upper_bound(placedRange, placedDrawItems_.end(), Last));

    TRPLineFormatState s;
    DrawLines.ReserveRange(First, Last);
    int32_t newEnd = First;
    try {
        BeginFormatPass(s, *canvas, top, First, ForceItemLayout, false);
        FormatItems(s, startItem, endItem);
        s.BaselineY += FinishFormatPass(s, true);
        newEnd = s.DrawItemIndex;
        DrawLines.DropReserved();
    } catch (...) {
        FreeFontInfoCache(s.FontCache);
        DrawLines.DropReserved();
        placedDrawItemsKnown_ = false;
        throw;
    }

    // The paragraph spacing between the range and what follows, scaled
    // to the device as the full layout scales it.
    const TParaInfos& paras = GetRPStyle()->GetParaStyles();
    int32_t spacing = 0;
    const bool nextStartsPara = endItem < lastItem && GetItem(endItem + 1)->IsParaStart();
    if (endItem == lastItem || nextStartsPara)
        spacing += DevY(s, paras.GetItem(GetItemPara(endItem))->SpaceAfter);
    if (nextStartsPara) spacing += DevY(s, paras.GetItem(GetItemPara(endItem + 1))->SpaceBefore);
    const int32_t newBottom = s.BaselineY + s.BelowBaseline + spacing;
    rect.Bottom = newBottom - vOffset + 10;

    const int32_t newCount = DrawLines.Count();
    const int32_t drawDelta = newCount - oldCount;
    if (placedDrawItemsKnown_) {
        for (size_t i = placedAt; i < placedDrawItems_.size(); ++i)
            placedDrawItems_[i] += drawDelta;
        std::vector<int32_t> placed;
        for (int32_t d = First; d < newEnd; ++d)
            if (IsPlacedDrawItem(d)) placed.push_back(d);
        placedDrawItems_.insert(placedDrawItems_.begin() + static_cast<std::ptrdiff_t>(placedAt),
                                placed.begin(), placed.end());
    }
    const bool moved = ItemDelta != 0 || drawDelta != 0 || newBottom != oldNextTop;
    if (moved) {
        const int32_t dy = oldNextTop < 0 ? 0 : newBottom - oldNextTop;
        // A tail that would move below gui::kMaxExtent is laid out again
        // from the top instead, which keeps every line within it.
        if (dy > 0 && LayoutHeight > gui::kMaxExtent - dy) {
            Format(false);
            InvalidateControl();
            return;
        }
        // Every later draw item moves by the same amount, so does the
        // content's bottom; the draw items take it when they are read, and
        // their items find their first draw items again when asked.
        DrawLines.ShiftTail(newEnd, dy, ItemDelta);
        // (The old bottom includes the last paragraph's spacing after it.)
        int32_t maxBottom = newBottom;
        if (newEnd < newCount)
            maxBottom = std::max(maxBottom, LayoutHeight - GetBottomMargin() + dy);
        if (buildJumps)
            for (int32_t j = 0; j < jumpsBefore; ++j) {
                TRPJumpInfo& jump = *Jumps.GetItem(j);
                if (jump.RPData == this ? jump.DrawItemNo > Last : jump.Top >= rangeBottom) {
                    if (jump.RPData == this) jump.DrawItemNo += drawDelta;
                    jump.Top += dy;
                }
            }
        rect.Bottom = std::max(maxBottom - vOffset + 10, LayoutHeight - GetBottomMargin() + 10);
        rect.Bottom = std::min(rect.Bottom, GetHeight());
        if (GetBottomMargin() + maxBottom != LayoutHeight) {
            LayoutHeight = GetBottomMargin() + maxBottom;
            AdjustVScrollUnits();
            const int32_t oldWidth = GetWidth();
            SkipNextFormat = true;
            AdjustScrollRange(GetLeftMargin() + LayoutWidth + GetRightMargin(), LayoutHeight, true);
            SkipNextFormat = false;
            if (GetWidth() != oldWidth) {
                // A scroll bar came or went: the lines have another width.
                Format(false);
                InvalidateControl();
                return;
            }
            if (GetVScrollOffset() != vOffset) rect = {0, 0, GetWidth(), GetHeight()};
        }
    }
    // Controls before the range stay; those after it moved only with it.
    PlaceControls(First, moved ? INT32_MAX : newEnd);
    LastFormattedItemNo = lastItem;
    InvalidateRectInControl(rect);
    if (UpdateNow) UpdateView();
    DoAfterFormat(startItem, endItem, true);
}

} // namespace richtext
