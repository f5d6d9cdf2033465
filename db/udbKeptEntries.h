// The index entries of the runs a filter collected, kept by the address of
// the record each names, so that a row is held against the entry that named
// it when a move reads the row anyway, instead of being read once more to
// check it while the run is collected.
#pragma once

#include "udbAddressPlaces.h"
#include "udbIndexUnit.h"

#include <cstdint>
#include <vector>

namespace udb {

class TKeptEntries {
public:
    // Keeps the entries of one whole run: Addresses[First + i] is the
    // record Entries.At(i) names.
    void Add(TIndexItem& index, const std::vector<intptr_t>& addresses, size_t first,
             const TCollectedEntries& entries) {
        for (size_t i = 0; i < entries.Count(); ++i) {
            const auto item = static_cast<int32_t>(Items.size());
            Items.push_back({&index, Bytes.size(), -1, item});
            Bytes.insert(Bytes.end(), entries.At(i), entries.At(i) + entries.Size);
            // A record's entries are chained in the order their runs came.
            const int32_t head = FirstOf.Find(addresses[first + i]);
            if (head < 0) {
                FirstOf.Add(addresses[first + i], item);
                continue;
            }
            Items[size_t(Items[size_t(head)].Last)].Next = item;
            Items[size_t(head)].Last = item;
        }
    }
    void Clear() {
        Items = {};
        Bytes = {};
        FirstOf.Clear();
    }
    size_t Count() const { return Items.size(); }
    // Calls hold(index, entry) for each entry kept for the record at address.
    template <class F> void ForEachOf(intptr_t address, F hold) const {
        for (int32_t at = FirstOf.Find(address); at >= 0; at = Items[size_t(at)].Next)
            hold(*Items[size_t(at)].Index, Bytes.data() + Items[size_t(at)].Offset);
    }

private:
    struct TItem {
        TIndexItem* Index;
        size_t Offset; // of the entry's bytes in Bytes
        int32_t Next;  // the record's next kept entry, -1 after its last
        int32_t Last;  // in a record's first entry: its last one
    };
    std::vector<TItem> Items;
    std::vector<uint8_t> Bytes;
    TAddressPlaces FirstOf; // each record's first kept entry
};

} // namespace udb
