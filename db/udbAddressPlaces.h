// Where record addresses stand: pairs of an address and its place (a
// position in a list, a record number), kept sorted and found by halving.
// Made once and looked up many times, as a filter's lists are.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace udb {

class TAddressPlaces {
public:
    // Each address of list at its position; false when one stands twice.
    bool Assign(const std::vector<intptr_t>& list) {
        Items.clear();
        Items.reserve(list.size());
        for (size_t i = 0; i < list.size(); ++i)
            Items.emplace_back(list[i], static_cast<int32_t>(i));
        Sort();
        return std::adjacent_find(Items.begin(), Items.end(), [](const auto& a, const auto& b) {
                   return a.first == b.first;
               }) == Items.end();
    }
    // Pairs added one by one are found only after Sort.
    void Add(intptr_t address, int32_t place) { Items.emplace_back(address, place); }
    void Sort() { std::sort(Items.begin(), Items.end()); }
    void Clear() { Items.clear(); }
    // The address's place, -1 when it has none.
    int32_t Find(intptr_t address) const {
        if (Items.empty()) return -1;
        // Halving without branches: a walk looks up scattered addresses,
        // whose way at each step the processor cannot guess. The first pair
        // not before address lies in [at, at + left].
        const std::pair<intptr_t, int32_t>* at = Items.data();
        for (size_t left = Items.size(); left > 1;) {
            const size_t half = left / 2;
            at += at[half].first < address ? half : 0;
            left -= half;
        }
        at += at->first < address;
        return at != Items.data() + Items.size() && at->first == address ? at->second : -1;
    }

private:
    std::vector<std::pair<intptr_t, int32_t>> Items;
};

} // namespace udb
