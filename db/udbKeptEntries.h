// The index entries of the runs a filter collected, kept by the address of
// the record each names, so that a row is held against the entry that named
// it when a move reads the row anyway, instead of being read once more to
// check it while the run is collected.
#pragma once

#include "udbIndexUnit.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace udb {

class TKeptEntries {
public:
    // Keeps the entries of one whole run: Addresses[First + i] is the
    // record Entries.At(i) names.
    void Add(TIndexItem& index, const std::vector<intptr_t>& addresses, size_t first,
             const TCollectedEntries& entries) {
        const size_t from = Items.size();
        for (size_t i = 0; i < entries.Count(); ++i) {
            Items.push_back({addresses[first + i], &index, Bytes.size()});
            Bytes.insert(Bytes.end(), entries.At(i), entries.At(i) + entries.Size);
        }
        const auto mid = Items.begin() + std::ptrdiff_t(from);
        std::sort(mid, Items.end(), ByAddress);
        std::inplace_merge(Items.begin(), mid, Items.end(), ByAddress);
    }
    void Clear() {
        Items = {};
        Bytes = {};
    }
    size_t Count() const { return Items.size(); }
    // Calls hold(index, entry) for each entry kept for the record at address.
    template <class F> void ForEachOf(intptr_t address, F hold) const {
        auto at =
            std::lower_bound(Items.begin(), Items.end(), TItem{address, nullptr, 0}, ByAddress);
        for (; at != Items.end() && at->Address == address; ++at)
            hold(*at->Index, Bytes.data() + at->Offset);
    }

private:
    struct TItem {
        intptr_t Address;
        TIndexItem* Index;
        size_t Offset; // of the entry's bytes in Bytes
    };
    static bool ByAddress(const TItem& a, const TItem& b) { return a.Address < b.Address; }
    std::vector<TItem> Items; // sorted by address
    std::vector<uint8_t> Bytes;
};

} // namespace udb
