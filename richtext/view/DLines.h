// The draw items of a laid-out document in reading order, owned by the
// list. A partial reformat reserves the slots of the range it redoes and
// refills them in place, so that the draw items after the range keep their
// indices; a reserved slot is empty, and reading one is an error.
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
    int32_t Count() const { return static_cast<int32_t>(items_.size()); }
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

    // The characters a text draw item shows (one-byte or UTF-16 bytes, by
    // its item); From is 1-based within the draw item, and Count is cut at
    // the draw item's end.
    std::string GetDrawItemText(int32_t DrawItemNo, const TCustomRPData& Items) const;
    std::string GetDrawItemSubText(int32_t DrawItemNo, const TCustomRPData& Items, int32_t From,
                                   int32_t Count) const;

private:
    std::vector<std::unique_ptr<TRPDrawLineInfo>> items_;
    int32_t firstFreedIndex_ = -1;
    int32_t freedCount_ = 0;
};

} // namespace richtext
