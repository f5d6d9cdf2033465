// A record read from an enciphered page may keep 8-byte pieces of it
// enciphered until they are read: the area after the record in its buffer
// marks, byte by byte, what is still enciphered and keeps what deciphers it.
#pragma once

#include "udbCrypt.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace udb {

struct TLazyRecord {
    static constexpr int32_t PieceSize = 8;

    // Bytes of the area after a record of recordSize bytes.
    static int32_t AreaSize(int32_t recordSize);
    // Bytes of a mask of the record's bytes, one bit a byte (see Collect).
    static int32_t MaskSize(int32_t recordSize);
    // Marks the whole record plain: its bytes were written plain.
    static void Clear(uint8_t* record, int32_t recordSize);
    static bool AnyEnciphered(const uint8_t* record, int32_t recordSize);
    // The size bytes from start are cipher text that followed the register
    // before them (the eight cipher bytes before start in its chain): the
    // whole pieces among them stay enciphered, the rest is added to slices
    // to be deciphered in place.
    template <class AddSlice>
    static void Keep(uint8_t* record, int32_t recordSize, int32_t start, int32_t size,
                     uint64_t registerBefore, AddSlice addSlice);
    // Deciphers the bytes among size bytes from offset still enciphered. The
    // record's value does not change, so a const buffer may be passed.
    static void MakePlain(const TBlowfishState& cipher, const uint8_t* record, int32_t recordSize,
                          int32_t offset, int32_t size);
    // Whether the size bytes from offset, inside the record, are plain: most
    // reads of a field find them so, and then need not call MakePlain.
    static bool IsPlain(const uint8_t* record, int32_t recordSize, int32_t offset, int32_t size) {
        if (offset < 0 || size <= 0 || offset + size > recordSize) return false;
        const uint8_t* mask = record + recordSize; // a byte a piece
        for (int32_t piece = offset / PieceSize; piece * PieceSize < offset + size; ++piece)
            if (mask[piece] != 0) return false;
        return true;
    }
    // Adds to slices the bytes still enciphered among those set in wanted
    // (a mask of MaskSize bytes) and counts them plain already: they must be
    // deciphered before the record is read.
    static void Collect(const uint8_t* record, int32_t recordSize, const uint8_t* wanted,
                        std::vector<TCfbSlice>& slices);
    // Sets the size bytes from offset in a mask of MaskSize bytes.
    static void MarkRange(uint8_t* mask, int32_t recordSize, int32_t offset, int32_t size);

    // The register after shifting the cipher bytes [from, to) in.
    static uint64_t Shift(uint64_t reg, const uint8_t* bytes, int32_t from, int32_t to);
    // Marks the whole pieces [first, last) enciphered, from cipher text that
    // begins at start after registerBefore.
    static void MarkPieces(uint8_t* record, int32_t recordSize, int32_t first, int32_t last,
                           int32_t start, uint64_t registerBefore);
    static TCfbSlice Slice(uint8_t* bytes, int32_t count, uint64_t reg);
};

template <class AddSlice>
void TLazyRecord::Keep(uint8_t* record, int32_t recordSize, int32_t start, int32_t size,
                       uint64_t registerBefore, AddSlice addSlice) {
    const int32_t end = start + size;
    // Pieces wholly inside; the record's last piece may be short.
    const int32_t first = (start + PieceSize - 1) / PieceSize;
    const int32_t last = end == recordSize ? (end + PieceSize - 1) / PieceSize : end / PieceSize;
    if (first >= last) {
        addSlice(Slice(record + start, size, registerBefore));
        return;
    }
    const int32_t head = first * PieceSize;
    if (head > start) addSlice(Slice(record + start, head - start, registerBefore));
    MarkPieces(record, recordSize, first, last, start, registerBefore);
    const int32_t tail = last * PieceSize;
    if (tail < end)
        addSlice(Slice(record + tail, end - tail,
                       Shift(registerBefore, record, std::max(start, tail - 8), tail)));
}

} // namespace udb
