// Which bytes of a block hold anything, told a step at a time from the bytes
// read so far: a cache that holds the block enciphered deciphers only those
// into the reader's buffer, the rest read as zero.
#pragma once

#include <cstdint>
#include <vector>

namespace udb {

// Size bytes from Offset in a block.
struct TByteRange {
    int32_t Offset = 0;
    int32_t Size = 0;
};

class TBlockUse {
public:
    virtual ~TBlockUse() = default;
    // Adds the ranges of block to read next, given that its head and the
    // ranges added before hold the block's bytes (the rest is unknown); adds
    // none once they are all read. Ranges never overlap one another or those
    // added before, and stay inside the block.
    virtual void NextRanges(const uint8_t* block, std::vector<TByteRange>& ranges) = 0;
};

} // namespace udb
