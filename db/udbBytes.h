// Little-endian integers inside the file's blocks, records and fixed
// structures, and the signature of the collation record.
#pragma once

#include <cstdint>

namespace udb {

constexpr uint32_t UdbCollationSignatureLow = 0x43424455;  // "UDBC"
constexpr uint32_t UdbCollationSignatureHigh = 0x314C4C4F; // "OLL1"

// Little-endian integers inside blocks and records.
inline uint32_t LoadBlockInt(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline void StoreBlockInt(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline uint16_t LoadBlockWord(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
inline void StoreBlockWord(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

} // namespace udb
