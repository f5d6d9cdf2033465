// The pass-phrase digest. Every step is fixed: peers derive the same key from
// the same phrase only if the words, shifts and orders below stay as they are.
#include "cipher/McCipher.h"

#include <algorithm>
#include <cstring>

namespace cipher {
namespace {

// The starting content of each digest buffer; changing one byte changes the derived keys.
constexpr uint8_t PiBytes[DigestBufferSize] = {
#include "cipher/McPiBytes.inc"
};

constexpr int DigestRounds = 8;

uint32_t Load(const uint8_t* p) {
    return p[0] | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void Store(uint8_t* p, uint32_t w) {
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(w >> (8 * i));
}

// The four-word mixing body; note that step 7 shifts a, not b.
void Mix(uint32_t& a, uint32_t& b, uint32_t& c, uint32_t& d) {
    // The additions wrap modulo 2^32, and each statement uses the values the one before it left,
    // so none can be reordered.
    d += a, a += d, d ^= d >> 7;
    c += d, d += c, c ^= c << 13;
    b += c, c += b, b ^= b >> 17;
    a += b, b += a, a ^= a << 9;
    d += a, a += d, d ^= d >> 3;
    c += d, d += c, c ^= c << 7;
    b += c, c += b, b ^= a >> 15;
    a += b, b += a, a ^= a << 11;
}

void MixState(uint32_t (&state)[4]) {
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 4; ++i)
        Mix(a, b, c, d);
    // The words go back in reverse order, so the next call starts from a differently arranged
    // state.
    state[0] = d, state[1] = c, state[2] = b, state[3] = a;
}

// The eight-word mix of the Feistel key schedule.
void Mix8(uint32_t (&v)[8]) {
    // The names are references into v, so the mixing happens in place.
    auto& [a, b, c, d, e, f, g, h] = v;
    a ^= b << 11, d += a, b += c;
    b ^= c >> 2, e += b, c += d;
    c ^= d << 8, f += c, d += e;
    d ^= e >> 16, g += d, e += f;
    e ^= f << 10, h += e, f += g;
    f ^= g >> 4, a += f, g += h;
    g ^= h << 8, b += g, h += a;
    h ^= a >> 9, c += h, a += b;
}

// An enciphering schedule: the deciphering one is never needed here.
struct TFeistelKey {
    int32_t Rounds;
    uint32_t Subkeys[32];
};

TFeistelKey MakeFeistelKey(const uint32_t (&key)[4], int32_t rounds) {
    TFeistelKey schedule;
    // Each round takes two subkeys, so 16 rounds is the most the 32 words can feed; the digest's 8
    // rounds use the first 16.
    schedule.Rounds = std::clamp(rounds, 4, 16);
    const uint32_t constants[4] = {0x55555555, 0xAAAAAAAA, 0x33333333, 0xCCCCCCCC};
    for (int k = 0; k < 4; ++k) {
        uint32_t c = constants[k];
        uint32_t v[8] = {key[0], c, key[1], c, key[2], c, key[3], c};
        for (int i = 0; i < 8; ++i)
            Mix8(v);
        std::copy(v, v + 8, schedule.Subkeys + 8 * k);
    }
    return schedule;
}

void FeistelEncipher(const TFeistelKey& schedule, uint8_t* block) {
    uint32_t x[4];
    for (int i = 0; i < 4; ++i)
        x[i] = Load(block + 4 * i);
    for (int r = 0; r < schedule.Rounds; ++r) {
        uint32_t a = schedule.Subkeys[2 * r + 1], b = x[1], c = schedule.Subkeys[2 * r], d = x[0];
        Mix(a, b, c, d);
        std::swap(a, c), std::swap(b, d);
        Mix(a, b, c, d);
        // The mix of x[0], x[1] and the round's subkeys is XORed into the other half, then the
        // halves trade places.
        uint32_t t0 = c ^ d ^ x[2], t1 = a ^ b ^ x[3];
        x[2] = x[0], x[3] = x[1], x[0] = t0, x[1] = t1;
    }
    // Undoes the swap of the last round.
    const uint32_t out[4] = {x[2], x[3], x[0], x[1]};
    for (int i = 0; i < 4; ++i)
        Store(block + 4 * i, out[i]);
}

} // namespace

void DigestInit(TDigestContext& context) {
    context.BufferPos = 0;
    std::memcpy(context.Buffer, PiBytes, DigestBufferSize);
    context.BlockPos = 0;
    std::fill(context.State, context.State + 4, 0x55555555u);
}

void DigestUpdate(TDigestContext& context, const uint8_t* data, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        uint8_t x = data[i];
        context.Buffer[context.BufferPos] ^= x;
        // Input past 256 bytes wraps around and is XORed over the earlier bytes.
        context.BufferPos = (context.BufferPos + 1) % DigestBufferSize;
        // Byte BlockPos of D0 then D1, little-endian.
        context.State[context.BlockPos / 4] ^= uint32_t(x) << (8 * (context.BlockPos % 4));
        // Input bytes enter only State[0] and State[1]; byte 5 of a block, for example, goes into
        // State[1] shifted by 8. The other two words change only through MixState, which runs once
        // per eight bytes.
        if (++context.BlockPos == 8) {
            MixState(context.State);
            context.BlockPos = 0;
        }
    }
}

void DigestFinal(TDigestContext& context, uint8_t* digest, int32_t digestSize) {
    // Padding is always added, 01 followed by zeros: five bytes when BlockPos is 3, a full eight
    // when it is 0. This completes the block, so the state is mixed before it becomes the cipher
    // key.
    uint8_t padding[8] = {0x01};
    DigestUpdate(context, padding, 8 - context.BlockPos);
    const TFeistelKey schedule = MakeFeistelKey(context.State, DigestRounds);
    // Enciphers the buffer in place, so the context is used up and needs DigestInit before another
    // digest.
    for (int offset = 0; offset < DigestBufferSize; offset += 16)
        FeistelEncipher(schedule, context.Buffer + offset);
    // A negative size copies nothing; beyond 256 the rest of digest stays unwritten.
    std::memcpy(digest, context.Buffer, std::clamp(digestSize, 0, DigestBufferSize));
}

void DigestOf(uint8_t* digest, int32_t digestSize, const uint8_t* data, size_t count) {
    TDigestContext context;
    DigestInit(context);
    DigestUpdate(context, data, count);
    DigestFinal(context, digest, digestSize);
}

void KeyFromPassPhrase(uint8_t* key, int32_t keySize, const std::string& passPhrase) {
    // The length comes from size(), so embedded NUL bytes count, and an empty phrase still yields
    // a key from the padding alone.
    DigestOf(key, keySize, reinterpret_cast<const uint8_t*>(passPhrase.data()), passPhrase.size());
}

} // namespace cipher
