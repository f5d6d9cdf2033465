// The head of an index node block: leaf flag, used entry bytes and the leaf
// links, then the entries. Nothing lies past the used bytes, so the page
// file enciphers a node only that far and readers clear the rest.
#pragma once

#include "udbBytes.h"

#include <algorithm>
#include <cstdint>

namespace udb {

constexpr int32_t NodeHeaderSize = 16;
enum : int32_t {
    NodeLeafOffset = 0,
    NodeUsedOffset = 4,
    NodeNextOffset = 8,
    NodePriorOffset = 12,
};

// How many of a node block's size bytes hold anything: its head and the
// entry bytes it counts, at most size.
inline int32_t NodeExtent(const uint8_t* head, int32_t size) {
    const uint32_t used = LoadBlockInt(head + NodeUsedOffset);
    return NodeHeaderSize +
           static_cast<int32_t>(std::min<uint32_t>(used, uint32_t(size - NodeHeaderSize)));
}

} // namespace udb
