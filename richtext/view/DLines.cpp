/*
 * Keeps draw items in an array with a movable gap, so that repeated inserts and deletes near one
 * place move few slots. A change of Top or ItemNo for the rest of the list is stored as a running
 * sum, and GetItem adds what a draw item still lacks through Settle before returning it.
 * ReserveRange empties a range whose slots InsertAt refills from the front. Slots left over must
 * be closed with DropReserved before ShiftTail or another ReserveRange is accepted.
 */
#include "richtext/view/DLines.h"

#include "richtext/model/CRPData.h"
#include "richtext/model/RPClasses.h"
#include "richtext/model/RPUni.h"

#include <algorithm>
#include <iterator>

namespace richtext {

namespace {

// Past this many tail shifts the list takes them all in one go and starts
// counting again, so that the running sums stay few.
constexpr size_t kMaxShifts = 1 << 16;

} // namespace

// The values are current as of this call. After a ShiftTail a pointer kept by the caller may show
// an old Top and ItemNo until the index is read again.
TRPDrawLineInfo* TRPDrawLines::GetItem(int32_t Index) const {
    if (Index < 0 || Index >= Count()) throw ERichPaneError("Draw item index is out of bounds");
    TRPDrawLineInfo* drawItem = SlotAt(Index).Item.get();
    if (!drawItem) throw ERichPaneError("Reserved draw item slot read");
    Settle(Index);
    return drawItem;
}

void TRPDrawLines::Settle(int32_t Index) const {
    Slot& slot = SlotAt(Index);
    const uint32_t current = static_cast<uint32_t>(shifts_.size() - 1);
    if (Index < tailFrom_ || slot.Shift == current) return;
    if (slot.Item) {
        const Shift& now = shifts_.back();
        const Shift& taken = shifts_[slot.Shift];
        // Adds the difference between two sums: with totals 0, 20 and 50, a draw item last settled
        // at 20 moves by 30.
        slot.Item->Top += static_cast<int32_t>(now.Top - taken.Top);
        slot.Item->ItemNo += static_cast<int32_t>(now.ItemNo - taken.ItemNo);
    }
    slot.Shift = current;
}

TRPDrawLines::Slot TRPDrawLines::MakeSlot(std::unique_ptr<TRPDrawLineInfo> DrawItem) const {
    // A new slot is stamped with the latest sum, so the draw item must arrive with its current Top
    // and ItemNo.
    return Slot{std::move(DrawItem), static_cast<uint32_t>(shifts_.size() - 1)};
}

// Shifts only the slots between the old and the new place: with a gap of 5 at 10 and Index 7,
// slots 7 to 9 go to 12 to 14. An empty gap is widened, so an insert finds a slot.
void TRPDrawLines::MoveGap(int32_t Index) {
    const auto at = [&](int32_t physical) { return items_.begin() + physical; };
    if (Index < gapStart_)
        std::move_backward(at(Index), at(gapStart_), at(gapStart_ + gapCount_));
    else if (Index > gapStart_)
        std::move(at(gapStart_ + gapCount_), at(Index + gapCount_), at(gapStart_));
    gapStart_ = Index;
    if (gapCount_ == 0) WidenGap();
}

void TRPDrawLines::WidenGap() {
    // In proportion to the list, so that widening stays rare.
    const int32_t added = std::max(64, Count() / 8);
    std::vector<Slot> empty(static_cast<size_t>(added));
    items_.insert(items_.begin() + gapStart_ + gapCount_, std::make_move_iterator(empty.begin()),
                  std::make_move_iterator(empty.end()));
    gapCount_ += added;
}

void TRPDrawLines::ShiftTail(int32_t From, int32_t Dy, int32_t ItemDelta) {
    if (freedCount_ > 0) throw ERichPaneError("Draw item index is out of bounds");
    From = std::clamp(From, 0, Count());
    const uint32_t current = static_cast<uint32_t>(shifts_.size() - 1);
    // The draw items between the old and the new start of the tail: those
    // leaving it take what they lack, those joining it lack nothing yet.
    for (int32_t i = tailFrom_; i < From; ++i)
        Settle(i);
    for (int32_t i = From; i < tailFrom_ && i < Count(); ++i)
        SlotAt(i).Shift = current;
    // Set only after the loops, because Settle skips indexes below tailFrom_ and would otherwise
    // pass over the draw items leaving the tail.
    tailFrom_ = From;
    if (shifts_.size() >= kMaxShifts) {
        // The tail must be settled before the stamps return to 0, as the old sums are gone
        // afterwards.
        for (int32_t i = tailFrom_; i < Count(); ++i)
            Settle(i);
        for (Slot& slot : items_)
            slot.Shift = 0;
        shifts_.assign(1, Shift{});
    }
    shifts_.push_back({shifts_.back().Top + Dy, shifts_.back().ItemNo + ItemDelta});
}

bool TRPDrawLines::IsReserved(int32_t Index) const {
    return freedCount_ > 0 && Index >= firstFreedIndex_ && Index < firstFreedIndex_ + freedCount_;
}

void TRPDrawLines::SetItem(int32_t Index, std::unique_ptr<TRPDrawLineInfo> DrawItem) {
    if (Index < 0 || Index >= Count() || IsReserved(Index))
        throw ERichPaneError("Draw item index is out of bounds");
    SlotAt(Index) = MakeSlot(std::move(DrawItem));
}

void TRPDrawLines::Add(std::unique_ptr<TRPDrawLineInfo> DrawItem) {
    // After the gap wherever it is: the last index either way.
    items_.push_back(MakeSlot(std::move(DrawItem)));
}

void TRPDrawLines::Clear() {
    items_.clear();
    gapStart_ = 0;
    gapCount_ = 0;
    firstFreedIndex_ = -1;
    freedCount_ = 0;
    tailFrom_ = 0;
    // One zero entry has to remain, since the latest sum is read as the last element.
    shifts_.assign(1, Shift{});
}

void TRPDrawLines::ReserveRange(int32_t First, int32_t Last) {
    if (First < 0 || Last >= Count() || First > Last || freedCount_ > 0)
        throw ERichPaneError("Draw item index is out of bounds");
    // The reserve lies just before the gap, which then takes what is left
    // of it.
    MoveGap(Last + 1);
    for (int32_t i = First; i <= Last; ++i)
        SlotAt(i).Item.reset();
    firstFreedIndex_ = First;
    // The emptied slots still count, so later indexes stay put: reserving 3 to 5 and filling index
    // 3 leaves 4 and 5 reserved.
    freedCount_ = Last - First + 1;
}

void TRPDrawLines::InsertAt(int32_t Index, std::unique_ptr<TRPDrawLineInfo> DrawItem) {
    if (freedCount_ == 0) {
        if (Index < 0 || Index > Count()) throw ERichPaneError("Draw item index is out of bounds");
        MoveGap(Index);
        items_[static_cast<size_t>(gapStart_)] = MakeSlot(std::move(DrawItem));
        ++gapStart_;
        --gapCount_;
        // An insert before the tail pushes its start along. One exactly at the start joins the
        // tail, already stamped as current.
        if (Index < tailFrom_) ++tailFrom_;
        return;
    }
    // While a reserve is open, only its first slot can be filled, and no index moves.
    if (Index != firstFreedIndex_) throw ERichPaneError("Draw item index is out of bounds");
    SlotAt(Index) = MakeSlot(std::move(DrawItem));
    ++firstFreedIndex_;
    --freedCount_;
}

void TRPDrawLines::DeleteAt(int32_t Index) {
    if (freedCount_ == 0) {
        if (Index < 0 || Index >= Count()) throw ERichPaneError("Draw item index is out of bounds");
        MoveGap(Index + 1);
        items_[static_cast<size_t>(Index)] = Slot{};
        --gapStart_;
        ++gapCount_;
        if (Index < tailFrom_) --tailFrom_;
        return;
    }
    // With a reserve open, only the draw item just before it can go; its slot joins the reserve.
    if (Index != firstFreedIndex_ - 1 || Index < 0)
        throw ERichPaneError("Draw item index is out of bounds");
    SlotAt(Index).Item.reset();
    --firstFreedIndex_;
    ++freedCount_;
}

void TRPDrawLines::DropReserved() {
    if (freedCount_ == 0) return;
    // The reserve's slots left are the last ones before the gap.
    gapStart_ -= freedCount_;
    gapCount_ += freedCount_;
    // With 4 to 6 still reserved, a tail starting at 10 now starts at 7, and one starting at 5
    // starts at 4.
    if (tailFrom_ >= firstFreedIndex_ + freedCount_)
        tailFrom_ -= freedCount_;
    else if (tailFrom_ > firstFreedIndex_)
        tailFrom_ = firstFreedIndex_;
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
    // From counts from 1. With CharCount 10, From 8 and Count 5, only 3 characters remain; a From
    // past the end gives a count that is raised to 0 below.
    if (From + Count > drawItem.CharCount + 1) Count = drawItem.CharCount - From + 1;
    return RPCopyChars(Items.GetRawItemText(drawItem.ItemNo), drawItem.TextOffset + From - 1,
                       std::max(Count, 0), Items.GetItemOptions(drawItem.ItemNo));
}

} // namespace richtext
