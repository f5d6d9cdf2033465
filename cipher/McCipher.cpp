/*
 * Computes the AES tables at compile time, expands a key into round keys, and enciphers or
 * deciphers 16-byte blocks in place. InitRijndael has to run first: it fills the context with
 * direction, round count and round keys, which the block functions then only read. RijndaelBlock
 * and RijndaelBlockCBC both go through RijndaelBlocks, which picks the AES instruction engine or
 * the portable one, so the two must give the same bytes. State words are little-endian, so byte r
 * of a word is row r of its column.
 */
#include "cipher/McCipher.h"

#include "cipher/McCipherEngines.h"

#include <algorithm>
#include <array>
#include <bit>

namespace cipher {
namespace {

// ---- Tables, computed at compile time from the field GF(2^8) ----

constexpr uint8_t XTime(uint8_t x) {
    // Doubling in the field: a bit shifted out of the top is folded back with 0x1B, so 0x80
    // becomes 0x1B.
    return uint8_t((x << 1) ^ ((x & 0x80) ? 0x1B : 0));
}

constexpr uint8_t GfMul(uint8_t a, uint8_t b) {
    uint8_t product = 0;
    // Adds (XORs) the doublings of a that b's set bits select; for b = 3 that is a ^ 2a.
    for (; b; b >>= 1, a = XTime(a))
        if (b & 1) product ^= a;
    return product;
}

constexpr uint8_t GfInverse(uint8_t x) {
    // Exhaustive search is affordable because it only runs in the compiler. Zero has no inverse,
    // skips the loop and maps to 0, which gives SBox[0] = 0x63.
    for (int y = 1; x && y < 256; ++y)
        if (GfMul(x, uint8_t(y)) == 1) return uint8_t(y);
    return 0;
}

constexpr std::array<uint8_t, 256> MakeSBox() {
    std::array<uint8_t, 256> box{};
    for (int x = 0; x < 256; ++x) {
        uint8_t b = GfInverse(uint8_t(x));
        box[x] = uint8_t(b ^ std::rotl(b, 1) ^ std::rotl(b, 2) ^ std::rotl(b, 3) ^ std::rotl(b, 4) ^
                         0x63);
    }
    return box;
}

constexpr std::array<uint8_t, 256> Invert(const std::array<uint8_t, 256>& box) {
    std::array<uint8_t, 256> inverse{};
    for (int x = 0; x < 256; ++x)
        inverse[box[x]] = uint8_t(x);
    return inverse;
}

constexpr uint32_t Word(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
    return b0 | uint32_t(b1) << 8 | uint32_t(b2) << 16 | uint32_t(b3) << 24;
}

using TRoundTables = std::array<std::array<uint32_t, 256>, 4>;

// Table r holds the column that byte x of row r contributes; the tables of
// rows 1 to 3 are the row-0 table rotated by 8, 16 and 24 bits.
template <class Column> constexpr TRoundTables MakeTables(Column column) {
    // Rotating by 8 turns row 0's (2s, s, s, 3s) into row 1's (3s, 2s, s, s), the next column of
    // the MixColumns matrix.
    TRoundTables tables{};
    for (int x = 0; x < 256; ++x)
        for (int row = 0; row < 4; ++row)
            tables[row][x] = std::rotl(column(uint8_t(x)), 8 * row);
    return tables;
}

constexpr auto SBox = MakeSBox();
constexpr auto InvSBox = Invert(SBox);
static_assert(SBox[0x00] == 0x63 && SBox[0x53] == 0xED && InvSBox[0x63] == 0x00);

// SubBytes and MixColumns in one: (2·S(x), S(x), S(x), 3·S(x)).
constexpr TRoundTables EncTables = MakeTables([](uint8_t x) {
    uint8_t s = SBox[x];
    return Word(GfMul(s, 2), s, s, GfMul(s, 3));
});
// InvMixColumns alone: (14·x, 9·x, 13·x, 11·x); the inverse S-box follows.
constexpr TRoundTables DecTables = MakeTables(
    [](uint8_t x) { return Word(GfMul(x, 14), GfMul(x, 9), GfMul(x, 13), GfMul(x, 11)); });

// ---- Words and bytes, little-endian ----

uint32_t Load(const uint8_t* p) {
    return Word(p[0], p[1], p[2], p[3]);
}

void Store(uint8_t* p, uint32_t w) {
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(w >> (8 * i));
}

uint8_t Byte(uint32_t w, int index) {
    return uint8_t(w >> (8 * index));
}

uint32_t SubWord(uint32_t w) {
    return Word(SBox[Byte(w, 0)], SBox[Byte(w, 1)], SBox[Byte(w, 2)], SBox[Byte(w, 3)]);
}

// ---- Portable single-block cipher ----

void AddRoundKey(uint32_t (&s)[4], const uint8_t* roundKey) {
    for (int c = 0; c < 4; ++c)
        s[c] ^= Load(roundKey + 4 * c);
}

void EncipherBlock(const TRDLContext& context, uint8_t* block) {
    uint32_t s[4], t[4];
    for (int c = 0; c < 4; ++c)
        s[c] = Load(block + 4 * c);
    AddRoundKey(s, context.RoundKeys[0]);
    // Row r of column c comes from column c + r (ShiftRows).
    for (int round = 1; round < context.Rounds; ++round) {
        // Each new column reads all four old ones, so the results collect in t and s stays intact
        // until the copy.
        for (int c = 0; c < 4; ++c)
            t[c] = EncTables[0][Byte(s[c], 0)] ^ EncTables[1][Byte(s[(c + 1) % 4], 1)] ^
                   EncTables[2][Byte(s[(c + 2) % 4], 2)] ^ EncTables[3][Byte(s[(c + 3) % 4], 3)];
        std::copy(t, t + 4, s);
        AddRoundKey(s, context.RoundKeys[round]);
    }
    // The last round has no MixColumns, hence the plain S-box instead of the tables.
    for (int c = 0; c < 4; ++c)
        t[c] = Word(SBox[Byte(s[c], 0)], SBox[Byte(s[(c + 1) % 4], 1)],
                    SBox[Byte(s[(c + 2) % 4], 2)], SBox[Byte(s[(c + 3) % 4], 3)]);
    AddRoundKey(t, context.RoundKeys[context.Rounds]);
    for (int c = 0; c < 4; ++c)
        Store(block + 4 * c, t[c]);
}

// InvShiftRows and InvSubBytes: row r of column c comes from column c - r.
void InvShiftSub(const uint32_t (&s)[4], uint32_t (&t)[4]) {
    for (int c = 0; c < 4; ++c)
        t[c] = Word(InvSBox[Byte(s[c], 0)], InvSBox[Byte(s[(c + 3) % 4], 1)],
                    InvSBox[Byte(s[(c + 2) % 4], 2)], InvSBox[Byte(s[(c + 1) % 4], 3)]);
}

void DecipherBlock(const TRDLContext& context, uint8_t* block) {
    uint32_t s[4], t[4];
    for (int c = 0; c < 4; ++c)
        s[c] = Load(block + 4 * c);
    AddRoundKey(s, context.RoundKeys[context.Rounds]);
    InvShiftSub(s, t);
    for (int round = context.Rounds - 1; round >= 1; --round) {
        // The key goes in before InvMixColumns, so the enciphering round keys serve unchanged; the
        // AES instruction engine swaps these steps and has to transform its inner keys.
        AddRoundKey(t, context.RoundKeys[round]);
        for (int c = 0; c < 4; ++c)
            s[c] = DecTables[0][Byte(t[c], 0)] ^ DecTables[1][Byte(t[c], 1)] ^
                   DecTables[2][Byte(t[c], 2)] ^ DecTables[3][Byte(t[c], 3)];
        InvShiftSub(s, t);
    }
    AddRoundKey(t, context.RoundKeys[0]);
    for (int c = 0; c < 4; ++c)
        Store(block + 4 * c, t[c]);
}

} // namespace

void engines::PortableBlocks(const TRDLContext& context, uint8_t* blocks, size_t blockCount) {
    for (size_t i = 0; i < blockCount; ++i, blocks += RijndaelBlockSize)
        context.Encrypt ? EncipherBlock(context, blocks) : DecipherBlock(context, blocks);
}

void InitRijndael(const uint8_t* key, int32_t keySize, TRDLContext& context, bool encrypt) {
    // Checked before the context is touched, so a rejected size leaves the old schedule in place.
    if (keySize != 16 && keySize != 24 && keySize != 32) throw ECipherException("Invalid key size");
    context = TRDLContext{};
    context.Encrypt = encrypt;
    const int nk = keySize / 4;
    // 16, 24 and 32 key bytes give 10, 12 and 14 rounds; w below has room for the largest case, 60
    // words.
    context.Rounds = nk + 6;

    // The FIPS-197 key schedule over 4 * (Rounds + 1) words.
    const int total = 4 * (context.Rounds + 1);
    uint32_t w[4 * 15];
    uint8_t rcon = 0x01;
    for (int i = 0; i < total; ++i) {
        if (i < nk) {
            w[i] = Load(key + 4 * i);
            continue;
        }
        uint32_t t = w[i - 1];
        if (i % nk == 0) {
            // With little-endian words a right rotation by 8 moves the first byte to the end, and
            // rcon lands in the first byte.
            t = SubWord(std::rotr(t, 8)) ^ rcon;
            rcon = XTime(rcon);
        } else if (nk > 6 && i % nk == 4) {
            // Only 256-bit keys get here: with nk = 8, words 12, 20, 28 and so on take an extra
            // substitution.
            t = SubWord(t);
        }
        w[i] = w[i - nk] ^ t;
    }
    for (int i = 0; i < total; ++i)
        Store(&context.RoundKeys[i / 4][4 * (i % 4)], w[i]);
}

void RijndaelBlocks(const TRDLContext& context, uint8_t* blocks, size_t blockCount) {
    // The processor is queried once, on the first call, and the answer holds for the life of the
    // process.
    static const bool useAesNi = engines::AesNiAvailable();
    if (useAesNi)
        engines::AesNiBlocks(context, blocks, blockCount);
    else
        engines::PortableBlocks(context, blocks, blockCount);
}

void RijndaelBlock(const TRDLContext& context, TRDLBlock& block) {
    RijndaelBlocks(context, block, 1);
}

void RijndaelBlockCBC(const TRDLContext& context, const TRDLBlock& previous, TRDLBlock& block) {
    auto chain = [&] {
        for (int i = 0; i < RijndaelBlockSize; ++i)
            block[i] ^= previous[i];
    };
    // Enciphering XORs before the cipher, deciphering after it. As block is overwritten, a
    // deciphering caller must copy the cipher block first to pass it as previous for the next one.
    if (context.Encrypt) {
        chain();
        RijndaelBlock(context, block);
    } else {
        RijndaelBlock(context, block);
        chain();
    }
}

} // namespace cipher
