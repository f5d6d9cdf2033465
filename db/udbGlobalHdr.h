// The global header of page 0: the free-map and empty-block hints the disk
// manager keeps, read and written as numbered 32-bit items.
#pragma once

#include "udbInfoBlock.h"

#include <cstdint>
#include <vector>

namespace udb {

class TGlobalHdr : public TUdbObject {
public:
    TGlobalHdr(int32_t headerSize = GlobalHeaderSize, int64_t headerOffset = GlobalHeaderOffset);

    uint32_t GlobalInterfaceGetHdrItem(int32_t offset) const;
    void GlobalInterfaceSetHdrItem(int32_t offset, uint32_t value);

    int32_t HeaderSize;
    int64_t HeaderOffset;
    std::vector<uint8_t> Buffer;
    bool Dirty = false;
    bool Loaded = false;

private:
    void CheckOffset(int32_t offset, const char* caller) const;
};

} // namespace udb
