// Where record addresses stand: pairs of an address and its place (a
// position in a list, a record number), kept sorted and found by halving.
// Made once and looked up many times, as a filter's lists are.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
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
        auto at = std::lower_bound(Items.begin(), Items.end(),
                                   std::make_pair(address, std::numeric_limits<int32_t>::min()));
        return at != Items.end() && at->first == address ? at->second : -1;
    }

private:
    std::vector<std::pair<intptr_t, int32_t>> Items;
};

} // namespace udb
