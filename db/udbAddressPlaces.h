// Where record addresses stand: an address and its place (a position in a
// list, a record number), found in a table of slots that hashes the
// address. A filtered walk asks it several times for every row it shows,
// of addresses in no order, so each answer is one or two probes.
#pragma once

#include <cstdint>
#include <vector>

namespace udb {

class TAddressPlaces {
public:
    // Each address of list at its position; false when one stands twice.
    bool Assign(const std::vector<intptr_t>& list) {
        Clear();
        Reserve(list.size());
        bool distinct = true;
        for (size_t i = 0; i < list.size(); ++i)
            distinct = Put(list[i], static_cast<int32_t>(i)) && distinct;
        return distinct;
    }
    // Places are never negative; an address added twice keeps the lower.
    void Add(intptr_t address, int32_t place) {
        Reserve(Count + 1);
        Put(address, place);
    }
    void Clear() {
        Slots.clear();
        Count = 0;
    }
    // The address's place, -1 when it has none.
    int32_t Find(intptr_t address) const {
        if (Slots.empty()) return -1;
        for (size_t at = Home(address);; at = (at + 1) & (Slots.size() - 1)) {
            const TSlot& slot = Slots[at];
            if (slot.Place < 0 || slot.Address == address) return slot.Place;
        }
    }

private:
    struct TSlot {
        intptr_t Address;
        int32_t Place; // -1 in an empty slot
    };

    size_t Home(intptr_t address) const {
        // Fibonacci hashing: record addresses share their low bits, and the
        // product's top bits mix all of them.
        return static_cast<size_t>((uint64_t(address) * 0x9E3779B97F4A7C15ull) >> Shift);
    }
    // Keeps the slots at most half full, a power of two in number.
    void Reserve(size_t count) {
        if (2 * count <= Slots.size()) return;
        size_t size = 16;
        while (size < 2 * count)
            size *= 2;
        std::vector<TSlot> old(size, TSlot{0, -1});
        old.swap(Slots);
        Shift = 64;
        for (size_t s = size; s > 1; s /= 2)
            --Shift;
        Count = 0;
        for (const TSlot& slot : old)
            if (slot.Place >= 0) Put(slot.Address, slot.Place);
    }
    // False when the address had a place already.
    bool Put(intptr_t address, int32_t place) {
        for (size_t at = Home(address);; at = (at + 1) & (Slots.size() - 1)) {
            TSlot& slot = Slots[at];
            if (slot.Place < 0) {
                slot = {address, place};
                ++Count;
                return true;
            }
            if (slot.Address == address) {
                if (place < slot.Place) slot.Place = place;
                return false;
            }
        }
    }

    std::vector<TSlot> Slots;
    size_t Count = 0;
    int Shift = 64;
};

} // namespace udb
