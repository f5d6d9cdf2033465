#include "udbLazyRecord.h"

#include <bit>
#include <cstring>

namespace udb {

namespace {

constexpr int32_t PieceSize = TLazyRecord::PieceSize;

int32_t Pieces(int32_t recordSize) {
    return (recordSize + PieceSize - 1) / PieceSize;
}

// The area: a mask byte a piece (bit k set: the piece's byte k is still
// enciphered), padded to whole words, then the register before each piece,
// then each piece's cipher bytes, kept once a part of it is deciphered.
uint8_t* MaskOf(const uint8_t* record, int32_t recordSize) {
    return const_cast<uint8_t*>(record) + recordSize;
}

uint8_t* RegisterOf(const uint8_t* record, int32_t recordSize, int32_t piece) {
    return MaskOf(record, recordSize) + TLazyRecord::MaskSize(recordSize) + 8 * piece;
}

uint8_t* KeptCipherOf(const uint8_t* record, int32_t recordSize, int32_t piece) {
    return RegisterOf(record, recordSize, Pieces(recordSize) + piece);
}

int32_t PieceBytes(int32_t recordSize, int32_t piece) {
    return std::min(PieceSize, recordSize - piece * PieceSize);
}

uint8_t WholePiece(int32_t recordSize, int32_t piece) {
    return static_cast<uint8_t>((1u << PieceBytes(recordSize, piece)) - 1);
}

// The piece's bits among the bytes [offset, end).
uint8_t RangeBits(int32_t piece, int32_t offset, int32_t end) {
    const int32_t from = std::max(offset - piece * PieceSize, 0);
    const int32_t to = std::min(end - piece * PieceSize, PieceSize);
    return to <= from ? 0 : static_cast<uint8_t>(((1u << to) - 1) & ~((1u << from) - 1));
}

uint64_t Load64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

void Store64(uint64_t v, uint8_t* p) {
    std::memcpy(p, &v, 8);
}

// The slice is written where it is kept: one built aside and copied in is
// read back, in other widths, before its own stores have landed.
void SetSlice(TCfbSlice& slice, uint8_t* bytes, int32_t count, uint64_t reg) {
    slice.Bytes = bytes;
    slice.Count = count;
    slice.First = false;
    for (int i = 7; i >= 0; --i, reg >>= 8)
        slice.Previous[size_t(i)] = static_cast<uint8_t>(reg);
}

// Takes the enciphered bytes that wanted(piece) asks for of the pieces
// [first, last] out of the mask and hands them to sink as slices, a run
// that goes on in the next piece's chain joining the slice before.
template <class Wanted, class Sink>
void Take(const uint8_t* record, int32_t recordSize, int32_t first, int32_t last, Wanted wanted,
          Sink& sink) {
    uint8_t* bytes = const_cast<uint8_t*>(record);
    uint8_t* mask = MaskOf(record, recordSize);
    // The cipher bytes of the piece before, when a run reached its end.
    const uint8_t* cipherBefore = nullptr;
    for (int32_t piece = first; piece <= last; ++piece) {
        const uint8_t take = mask[piece] & wanted(piece);
        if (take == 0) {
            cipherBefore = nullptr;
            continue;
        }
        // A whole piece holds its cipher bytes in place; once a part of it
        // is deciphered, the rest takes its register from the kept copy.
        const uint8_t* cipher = bytes + piece * PieceSize;
        if (mask[piece] != WholePiece(recordSize, piece)) {
            cipher = KeptCipherOf(record, recordSize, piece);
        } else if (take != mask[piece]) {
            uint8_t* kept = KeptCipherOf(record, recordSize, piece);
            std::memcpy(kept, cipher, size_t(PieceBytes(recordSize, piece)));
            cipher = kept;
        }
        mask[piece] &= static_cast<uint8_t>(~take);
        const uint64_t reg = Load64(RegisterOf(record, recordSize, piece));
        for (unsigned bits = take; bits != 0;) {
            const int k = std::countr_zero(bits);
            const int n = std::countr_one(bits >> k);
            bits &= ~(((1u << n) - 1) << k);
            uint8_t* at = bytes + piece * PieceSize + k;
            TCfbSlice* before = sink.Last();
            if (k == 0 && cipherBefore && before && before->Bytes + before->Count == at &&
                TLazyRecord::Shift(0, cipherBefore, 0, 8) == reg) {
                before->Count += n;
                continue;
            }
            SetSlice(sink.Add(), at, n, TLazyRecord::Shift(reg, cipher, 0, k));
        }
        cipherBefore = take & 0x80 ? cipher : nullptr;
    }
}

// Slices deciphered a batch at a time, without allocating.
struct TBatch {
    static constexpr int32_t Size = 16;
    explicit TBatch(const TBlowfishState& cipher) : Cipher(cipher) {}

    const TBlowfishState& Cipher;
    TCfbSlice Items[Size];
    int32_t Count = 0;

    TCfbSlice* Last() { return Count > 0 ? &Items[Count - 1] : nullptr; }
    // A new slice at the end, to be set.
    TCfbSlice& Add() {
        if (Count == Size) Flush();
        return Items[Count++];
    }
    void Flush() {
        CfbDecryptSlices(Cipher, Items, Count);
        Count = 0;
    }
};

struct TSliceList {
    std::vector<TCfbSlice>& Items;

    TCfbSlice* Last() { return Items.empty() ? nullptr : &Items.back(); }
    TCfbSlice& Add() { return Items.emplace_back(); }
};

} // namespace

int32_t TLazyRecord::MaskSize(int32_t recordSize) {
    return (Pieces(recordSize) + 7) / 8 * 8;
}

int32_t TLazyRecord::AreaSize(int32_t recordSize) {
    return MaskSize(recordSize) + 16 * Pieces(recordSize);
}

void TLazyRecord::Clear(uint8_t* record, int32_t recordSize) {
    std::memset(MaskOf(record, recordSize), 0, size_t(MaskSize(recordSize)));
}

bool TLazyRecord::AnyEnciphered(const uint8_t* record, int32_t recordSize) {
    const uint8_t* mask = MaskOf(record, recordSize);
    for (int32_t at = 0; at < MaskSize(recordSize); at += 8)
        if (Load64(mask + at) != 0) return true;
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

void TLazyRecord::MarkPieces(uint8_t* record, int32_t recordSize, int32_t first, int32_t last,
                             int32_t start, uint64_t registerBefore) {
    if (first >= last) return;
    uint8_t* mask = MaskOf(record, recordSize);
    std::memset(mask + first, 0xFF, size_t(last - first));
    mask[last - 1] = WholePiece(recordSize, last - 1);
    // Only the first piece may take bytes of the register before start;
    // every later one's register is the eight cipher bytes before it.
    uint8_t* registers = RegisterOf(record, recordSize, 0);
    const int32_t head = first * PieceSize;
    Store64(head - 8 >= start ? Shift(0, record, head - 8, head)
                              : Shift(registerBefore, record, start, head),
            registers + 8 * first);
    for (int32_t piece = first + 1; piece < last; ++piece)
        Store64(Shift(0, record, piece * PieceSize - 8, piece * PieceSize), registers + 8 * piece);
}

TCfbSlice TLazyRecord::Slice(uint8_t* bytes, int32_t count, uint64_t reg) {
    TCfbSlice slice;
    SetSlice(slice, bytes, count, reg);
    return slice;
}

void TLazyRecord::MarkRange(uint8_t* mask, int32_t recordSize, int32_t offset, int32_t size) {
    const int32_t end = std::min(offset + size, recordSize);
    for (int32_t piece = std::max(0, offset / PieceSize); piece * PieceSize < end; ++piece)
        mask[piece] |= RangeBits(piece, offset, end);
}

void TLazyRecord::MakePlain(const TBlowfishState& cipher, const uint8_t* record, int32_t recordSize,
                            int32_t offset, int32_t size) {
    if (size <= 0) return;
    const int32_t end = offset + size;
    const int32_t first = std::max(0, offset / PieceSize);
    const int32_t last = std::min(Pieces(recordSize), (end + PieceSize - 1) / PieceSize) - 1;
    const auto wanted = [&](int32_t piece) { return RangeBits(piece, offset, end); };
    // Most reads find their bytes plain already (a window deciphered them).
    const uint8_t* mask = MaskOf(record, recordSize);
    int32_t piece = first;
    while (piece <= last && (mask[piece] == 0 || (mask[piece] & wanted(piece)) == 0))
        ++piece;
    if (piece > last) return;
    TBatch batch(cipher);
    Take(record, recordSize, piece, last, wanted, batch);
    batch.Flush();
}

void TLazyRecord::Collect(const uint8_t* record, int32_t recordSize, const uint8_t* wanted,
                          std::vector<TCfbSlice>& slices) {
    TSliceList list{slices};
    const int32_t pieces = Pieces(recordSize);
    const uint8_t* mask = MaskOf(record, recordSize);
    // Eight pieces at a time (the mask is padded to whole words): most of a
    // record holds nothing the reader asks for. Neighbouring words that do
    // go to Take together, so that a run across their border stays whole.
    auto asked = [&](int32_t word) {
        return word < pieces && (Load64(mask + word) & Load64(wanted + word)) != 0;
    };
    for (int32_t word = 0; word < pieces; word += 8) {
        if (!asked(word)) continue;
        const int32_t first = word;
        while (asked(word + 8))
            word += 8;
        Take(
            record, recordSize, first, std::min(word + 8, pieces) - 1,
            [&](int32_t piece) { return wanted[piece]; }, list);
    }
}

} // namespace udb
