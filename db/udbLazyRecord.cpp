#include "udbLazyRecord.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace udb {

namespace {

int32_t Pieces(int32_t recordSize) {
    return (recordSize + TLazyRecord::PieceSize - 1) / TLazyRecord::PieceSize;
}

// The 64-bit words of the area's mask.
int32_t MaskWords(int32_t recordSize) {
    return (Pieces(recordSize) + 63) / 64;
}

// The area: one bit a piece (set: still enciphered) in 64-bit words, then
// the register before each piece.
uint8_t* MaskWord(const uint8_t* record, int32_t recordSize, int32_t piece) {
    return const_cast<uint8_t*>(record) + recordSize + 8 * (piece / 64);
}

uint8_t* RegisterOf(const uint8_t* record, int32_t recordSize, int32_t piece) {
    return const_cast<uint8_t*>(record) + recordSize + 8 * MaskWords(recordSize) + 8 * piece;
}

uint64_t Load64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

void Store64(uint64_t v, uint8_t* p) {
    std::memcpy(p, &v, 8);
}

} // namespace

int32_t TLazyRecord::AreaSize(int32_t recordSize) {
    return 8 * MaskWords(recordSize) + 8 * Pieces(recordSize);
}

void TLazyRecord::Clear(uint8_t* record, int32_t recordSize) {
    std::memset(record + recordSize, 0, size_t(8 * MaskWords(recordSize)));
}

bool TLazyRecord::AnyEnciphered(const uint8_t* record, int32_t recordSize) {
    for (int32_t word = 0; word < MaskWords(recordSize); ++word)
        if (Load64(record + recordSize + 8 * word) != 0) return true;
    return false;
}

uint64_t TLazyRecord::Shift(uint64_t reg, const uint8_t* bytes, int32_t from, int32_t to) {
    // Eight bytes replace the register whole: one big-endian load.
    if (to - from == 8) {
        const uint64_t v = Load64(bytes + from);
        return std::endian::native == std::endian::little ? __builtin_bswap64(v) : v;
    }
    for (int32_t i = from; i < to; ++i)
        reg = reg << 8 | bytes[i];
    return reg;
}

void TLazyRecord::MarkPiece(uint8_t* record, int32_t recordSize, int32_t piece, uint64_t reg) {
    uint8_t* word = MaskWord(record, recordSize, piece);
    Store64(Load64(word) | uint64_t(1) << (piece % 64), word);
    Store64(reg, RegisterOf(record, recordSize, piece));
}

TCfbSlice TLazyRecord::Slice(uint8_t* bytes, int32_t count, uint64_t reg) {
    TCfbSlice slice;
    slice.Bytes = bytes;
    slice.Count = count;
    for (int i = 7; i >= 0; --i, reg >>= 8)
        slice.Previous[size_t(i)] = static_cast<uint8_t>(reg);
    return slice;
}

void TLazyRecord::MakePlain(const TBlowfishState& cipher, const uint8_t* record, int32_t recordSize,
                            int32_t offset, int32_t size) {
    if (size <= 0) return;
    uint8_t* bytes = const_cast<uint8_t*>(record);
    const int32_t last = std::min(Pieces(recordSize) - 1, (offset + size - 1) / PieceSize);
    constexpr int32_t Batch = 16;
    TCfbSlice slices[Batch];
    int32_t count = 0;
    for (int32_t piece = std::max(0, offset / PieceSize); piece <= last; ++piece) {
        uint8_t* word = MaskWord(record, recordSize, piece);
        const uint64_t bit = uint64_t(1) << (piece % 64);
        if ((Load64(word) & bit) == 0) continue;
        Store64(Load64(word) & ~bit, word);
        const int32_t from = piece * PieceSize;
        const int32_t count8 = std::min(PieceSize, recordSize - from);
        const uint64_t reg = Load64(RegisterOf(record, recordSize, piece));
        // A piece that follows the one before in its chain joins its slice.
        if (count > 0 && slices[count - 1].Bytes + slices[count - 1].Count == bytes + from &&
            Shift(0, bytes, from - 8, from) == reg) {
            slices[count - 1].Count += count8;
            continue;
        }
        if (count == Batch) {
            CfbDecryptSlices(cipher, slices, count);
            count = 0;
        }
        slices[count++] = Slice(bytes + from, count8, reg);
    }
    CfbDecryptSlices(cipher, slices, count);
}

} // namespace udb
