// An owning, ordered collection of ruler items (tabs, table cells, table
// rows) that reports every change to its owner once per update: adding,
// deleting, clearing and reordering report at once, or at the end of the
// outermost BeginUpdate/EndUpdate.
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace ruler {

template <class Item> class TRulerCollection {
public:
    TRulerCollection() = default;
    TRulerCollection(const TRulerCollection&) = delete;
    TRulerCollection& operator=(const TRulerCollection&) = delete;

    int Count() const { return static_cast<int>(items_.size()); }
    Item& operator[](int i) { return *items_[i]; }
    const Item& operator[](int i) const { return *items_[i]; }
    int IndexOf(const Item* item) const {
        for (int i = 0; i < Count(); ++i)
            if (items_[i].get() == item) return i;
        return -1;
    }

    Item& Add() {
        items_.push_back(std::make_unique<Item>(*this));
        Changed();
        return *items_.back();
    }
    void Delete(int i) {
        items_.erase(items_.begin() + i);
        Changed();
    }
    // Replaces the items by copies of the source's (each item's Assign).
    void Assign(const TRulerCollection& source) {
        BeginUpdate();
        Clear();
        for (int i = 0; i < source.Count(); ++i)
            Add().Assign(source[i]);
        EndUpdate();
    }
    void Clear() {
        if (items_.empty()) return;
        items_.clear();
        Changed();
    }

    void BeginUpdate() { ++updateCount_; }
    void EndUpdate() {
        if (--updateCount_ == 0) Changed();
    }
    bool Updating() const { return updateCount_ > 0; }
    void Changed() {
        if (updateCount_ == 0 && OnChange) OnChange();
    }

    // Reorders the items stably by the key and reports the change.
    template <class Less> void Sort(Less less) {
        BeginUpdate();
        std::stable_sort(items_.begin(), items_.end(),
                         [&](const auto& a, const auto& b) { return less(*a, *b); });
        EndUpdate();
    }

    std::function<void()> OnChange;

private:
    std::vector<std::unique_ptr<Item>> items_;
    int updateCount_ = 0;
};

} // namespace ruler
