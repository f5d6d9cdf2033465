// The draw items of a laid-out document in reading order, owned by the
// list. A partial reformat reserves the slots of the range it redoes and
// refills them in place, so that the draw items after the range keep their
// indices; a reserved slot is empty, and reading one is an error. The
// draw items after an edit move down and take new item numbers lazily: the
// list keeps the shift of its tail and a draw item takes it when it is
// read; and the slots keep a gap where the last edit was, so that an edit
// costs what its neighbourhood costs, not what the document does.
#pragma once

#include "richtext/model/RPViewServices.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace richtext {

class TCustomRPData;

class TRPDrawLines {
public:
    int32_t Count() const { return static_cast<int32_t>(items_.size()) - gapCount_; }
    // ERichPaneError "Draw item index is out of bounds" outside the list,
    // "Reserved draw item slot read" for a reserved slot.
    TRPDrawLineInfo* GetItem(int32_t Index) const;
    TRPDrawLineInfo* Last() const { return GetItem(Count() - 1); }
    // Replaces the draw item at Index (the old one is freed).
    void SetItem(int32_t Index, std::unique_ptr<TRPDrawLineInfo> DrawItem);
    void Add(std::unique_ptr<TRPDrawLineInfo> DrawItem);
    void Clear();
    bool IsReserved(int32_t Index) const;

    // Frees the draw items First..Last and keeps their slots as the reserve.
    void ReserveRange(int32_t First, int32_t Last);
    // Without a reserve: inserts at Index. With one: fills the first
    // reserved slot, which Index must be.
    void InsertAt(int32_t Index, std::unique_ptr<TRPDrawLineInfo> DrawItem);
    // Frees the draw item at Index. Without a reserve its slot goes; with
    // one the slot (which must be the one just before the reserve) joins it.
    void DeleteAt(int32_t Index);
    // Removes the slots left in the reserve.
    void DropReserved();
    int32_t GetFirstFreedIndex() const { return firstFreedIndex_; }
    int32_t GetFreedCount() const { return freedCount_; }
    // Moves the draw items from From on down by Dy pixels and renumbers
    // their items by ItemDelta; they take it when read. Not with a reserve.
    void ShiftTail(int32_t From, int32_t Dy, int32_t ItemDelta);

    // The characters a text draw item shows (one-byte or UTF-16 bytes, by
    // its item); From is 1-based within the draw item, and Count is cut at
    // the draw item's end.
    std::string GetDrawItemText(int32_t DrawItemNo, const TCustomRPData& Items) const;
    std::string GetDrawItemSubText(int32_t DrawItemNo, const TCustomRPData& Items, int32_t From,
                                   int32_t Count) const;

private:
    // A draw item and the shift count it last took (see ShiftTail).
    struct Slot {
        std::unique_ptr<TRPDrawLineInfo> Item;
        uint32_t Shift = 0;
    };
    struct Shift {
        int64_t Top = 0;
        int64_t ItemNo = 0;
    };
    // Gives the draw item at Index the tail shifts it lacks.
    void Settle(int32_t Index) const;
    Slot MakeSlot(std::unique_ptr<TRPDrawLineInfo> DrawItem) const;
    Slot& SlotAt(int32_t Index) const {
        return items_[static_cast<size_t>(Index < gapStart_ ? Index : Index + gapCount_)];
    }
    // Moves the gap to start at Index; makes it at least one slot long.
    void MoveGap(int32_t Index);
    void WidenGap();

    // The slots: the draw items before the gap, gapCount_ empty slots that
    // no index reaches, the draw items after it.
    mutable std::vector<Slot> items_;
    int32_t gapStart_ = 0;
    int32_t gapCount_ = 0;
    // The draw items from tailFrom_ on lack shifts_.back() less the shift
    // they took, where one taken before tailShift_ counts as tailShift_;
    // shifts_ holds the running sums of the tail's shifts.
    int32_t tailFrom_ = 0;
    uint32_t tailShift_ = 0;
    std::vector<Shift> shifts_{Shift{}};
    int32_t firstFreedIndex_ = -1;
    int32_t freedCount_ = 0;
};

} // namespace richtext
