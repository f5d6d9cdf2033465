#include "richtext/view/DLines.h"

#include "richtext/model/CRPData.h"
#include "richtext/model/RPClasses.h"
#include "richtext/model/RPUni.h"

#include <algorithm>

namespace richtext {

TRPDrawLineInfo* TRPDrawLines::GetItem(int32_t Index) const {
    if (Index < 0 || Index >= Count()) throw ERichPaneError("Draw item index is out of bounds");
    TRPDrawLineInfo* drawItem = items_[Index].get();
    if (!drawItem) throw ERichPaneError("Reserved draw item slot read");
    return drawItem;
}

bool TRPDrawLines::IsReserved(int32_t Index) const {
    return freedCount_ > 0 && Index >= firstFreedIndex_ && Index < firstFreedIndex_ + freedCount_;
}

void TRPDrawLines::SetItem(int32_t Index, std::unique_ptr<TRPDrawLineInfo> DrawItem) {
    if (Index < 0 || Index >= Count() || IsReserved(Index))
        throw ERichPaneError("Draw item index is out of bounds");
    items_[Index] = std::move(DrawItem);
}

void TRPDrawLines::Add(std::unique_ptr<TRPDrawLineInfo> DrawItem) {
    items_.push_back(std::move(DrawItem));
}

void TRPDrawLines::Clear() {
    items_.clear();
    firstFreedIndex_ = -1;
    freedCount_ = 0;
}

void TRPDrawLines::ReserveRange(int32_t First, int32_t Last) {
    if (First < 0 || Last >= Count() || First > Last || freedCount_ > 0)
        throw ERichPaneError("Draw item index is out of bounds");
    for (int32_t i = First; i <= Last; ++i)
        items_[i].reset();
    firstFreedIndex_ = First;
    freedCount_ = Last - First + 1;
}

void TRPDrawLines::InsertAt(int32_t Index, std::unique_ptr<TRPDrawLineInfo> DrawItem) {
    if (freedCount_ == 0) {
        if (Index < 0 || Index > Count()) throw ERichPaneError("Draw item index is out of bounds");
        items_.insert(items_.begin() + Index, std::move(DrawItem));
        return;
    }
    if (Index != firstFreedIndex_) throw ERichPaneError("Draw item index is out of bounds");
    items_[Index] = std::move(DrawItem);
    ++firstFreedIndex_;
    --freedCount_;
}

void TRPDrawLines::DeleteAt(int32_t Index) {
    if (freedCount_ == 0) {
        if (Index < 0 || Index >= Count()) throw ERichPaneError("Draw item index is out of bounds");
        items_.erase(items_.begin() + Index);
        return;
    }
    if (Index != firstFreedIndex_ - 1 || Index < 0)
        throw ERichPaneError("Draw item index is out of bounds");
    items_[Index].reset();
    --firstFreedIndex_;
    ++freedCount_;
}

void TRPDrawLines::DropReserved() {
    if (freedCount_ == 0) return;
    items_.erase(items_.begin() + firstFreedIndex_,
                 items_.begin() + firstFreedIndex_ + freedCount_);
    freedCount_ = 0;
}

std::string TRPDrawLines::GetDrawItemText(int32_t DrawItemNo, const TCustomRPData& Items) const {
    const TRPDrawLineInfo& drawItem = *GetItem(DrawItemNo);
    return RPCopyChars(Items.GetRawItemText(drawItem.ItemNo), drawItem.TextOffset,
                       drawItem.CharCount, Items.GetItemOptions(drawItem.ItemNo));
}

std::string TRPDrawLines::GetDrawItemSubText(int32_t DrawItemNo, const TCustomRPData& Items,
                                             int32_t From, int32_t Count) const {
    const TRPDrawLineInfo& drawItem = *GetItem(DrawItemNo);
    if (From + Count > drawItem.CharCount + 1) Count = drawItem.CharCount - From + 1;
    return RPCopyChars(Items.GetRawItemText(drawItem.ItemNo), drawItem.TextOffset + From - 1,
                       std::max(Count, 0), Items.GetItemOptions(drawItem.ItemNo));
}

} // namespace richtext
