// The common body of the marker and sequence lists: items in document order
// (not owned) that know their own place. Each item's ListIndex is kept in
// step with the list as entries come and go, so finding an item's place is
// one comparison, not a search. While a document is cleared its items are
// only crossed out, and the list closes the gaps in one pass when it is next
// read, so that clearing costs time linear in the document.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace richtext {

// TItem has a public int32_t ListIndex: its slot here, -1 when in no list.
template <class TItem> class TRPNumberingList {
public:
    int32_t Count() const {
        Compact();
        return static_cast<int32_t>(items_.size());
    }
    TItem* GetItem(int32_t Index) const {
        Compact();
        return items_.at(static_cast<size_t>(Index));
    }
    // The item's position, or -1 when it is not in this list.
    int32_t IndexOf(const TItem* Item) const {
        if (!Contains(Item)) return -1;
        Compact();
        return Item->ListIndex;
    }
    bool Contains(const TItem* Item) const {
        const int32_t slot = Item ? Item->ListIndex : -1;
        return slot >= 0 && static_cast<size_t>(slot) < items_.size() && items_[slot] == Item;
    }
    // Whether nothing is left, crossed-out entries not counted.
    bool IsEmpty() const { return items_.size() == crossedOut_; }

    void Insert(int32_t Index, TItem* Item) {
        Compact();
        Index = std::clamp(Index, 0, static_cast<int32_t>(items_.size()));
        items_.insert(items_.begin() + Index, Item);
        Renumber(Index);
    }
    void Delete(int32_t Index) {
        Compact();
        TItem* item = items_.at(static_cast<size_t>(Index));
        items_.erase(items_.begin() + Index);
        item->ListIndex = -1;
        Renumber(Index);
    }
    // Takes an item out of a list whose document is being cleared: the
    // entry is crossed out and the others keep their slots.
    void CrossOut(TItem* Item) {
        if (!Contains(Item)) return;
        items_[Item->ListIndex] = nullptr;
        Item->ListIndex = -1;
        ++crossedOut_;
    }

protected:
    // Replaces the entries by Items, in their order.
    void Assign(std::vector<TItem*> Items) {
        for (TItem* item : items_)
            if (item) item->ListIndex = -1;
        items_ = std::move(Items);
        crossedOut_ = 0;
        Renumber(0);
    }

private:
    void Renumber(int32_t From) const {
        for (size_t i = static_cast<size_t>(From); i < items_.size(); ++i)
            items_[i]->ListIndex = static_cast<int32_t>(i);
    }
    void Compact() const {
        if (crossedOut_ == 0) return;
        std::erase(items_, nullptr);
        crossedOut_ = 0;
        Renumber(0);
    }

    // Mutable so that reading closes the gaps that clearing left.
    mutable std::vector<TItem*> items_;
    mutable size_t crossedOut_ = 0;
};

} // namespace richtext
