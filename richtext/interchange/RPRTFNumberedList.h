// The RTF tables whose entries carry a number that text refers to (fonts,
// Word 97 lists, list overrides): entries in file order, and the first entry
// of a number found without walking the table, since RTF from the clipboard
// may hold huge tables and refer to them on every line.
#pragma once

#include <cstdint>
#include <set>
#include <unordered_map>
#include <vector>

namespace richtext {

// Number is the member of Entry that carries the number.
template <class Entry, int32_t Entry::*Number> class TRPRTFNumberedList {
public:
    int32_t Count() const { return static_cast<int32_t>(entries_.size()); }
    // The entry at an index, nullptr outside the table.
    const Entry* GetItem(int32_t Index) const {
        return Index >= 0 && Index < Count() ? &entries_[Index] : nullptr;
    }
    // The entry the table's destinations fill: the last one, nullptr
    // before the first.
    Entry* Last() { return entries_.empty() ? nullptr : &entries_.back(); }
    Entry& Add(int32_t Value) {
        entries_.emplace_back().*Number = Value;
        numbers_[Value].insert(Count() - 1);
        return entries_.back();
    }
    // Gives the last entry another number.
    void Renumber(int32_t Value) {
        if (entries_.empty()) return;
        numbers_[entries_.back().*Number].erase(Count() - 1);
        numbers_[Value].insert(Count() - 1);
        entries_.back().*Number = Value;
    }
    // The index of the first entry carrying Value, -1 when none does.
    int32_t IndexOf(int32_t Value) const {
        auto it = numbers_.find(Value);
        return it == numbers_.end() || it->second.empty() ? -1 : *it->second.begin();
    }
    void Clear() {
        entries_.clear();
        numbers_.clear();
    }

protected:
    std::vector<Entry> entries_;

private:
    std::unordered_map<int32_t, std::set<int32_t>> numbers_;
};

} // namespace richtext
