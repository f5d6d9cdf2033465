// The engine's small cryptographic toolkit: SHA-1 as a write-only stream
// (master key check, stored passwords), Blowfish in 8-bit cipher feedback
// (strongly protected pages), the keyed XOR scrambler (weakly protected
// pages) and CRC-32 (check values of the file's fixed structures).
#pragma once

#include "platform/rtl/Streams.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace udb {

using TSha1Digest = std::array<uint32_t, 5>; // H0 to H4

class TSha1Stream : public rtl::TStream {
public:
    TSha1Stream() { Reset(); }

    int32_t Read(void* buffer, int32_t count) override; // answers 0
    int32_t Write(const void* buffer, int32_t count) override;
    int64_t Seek(int64_t offset, rtl::TSeekOrigin origin) override; // moves nothing
    void SetSize(int64_t) override {}

    void AddByte(uint8_t value);
    // The digest as 20 bytes: H0 to H4, each little-endian.
    std::string DigestString();
    void Reset();
    // Finishes the hash, delivers H0 to H4 and starts a new one.
    void Digest(TSha1Digest& digest);

private:
    void ProcessBlock();
    // Feeds the count bytes of a little-endian value from the last to the first.
    void WriteReversed(const void* buffer, int32_t count);

    uint32_t blockCountLow_ = 0, blockCountHigh_ = 0;
    uint32_t bytesInBlock_ = 0;
    uint32_t schedule_[80] = {};
    uint32_t h_[5] = {};
};

// The SHA-1 of text's bytes. An empty text is hashed too (it used to give
// five zero words, which a zeroed stored hash would have accepted).
TSha1Digest HashString(const std::string& text);

struct TBlowfishState {
    uint8_t InitVector[8];
    uint8_t ShiftRegister[8];
    uint32_t SBox[4][256];
    uint32_t PArray[18];
};

// keyBits must be 8 to 448 and a multiple of 8; any other length raises
// rtl::Exception and leaves the state as it was (never a silently unkeyed
// cipher). Without an initial vector the vector becomes eight 0xFF bytes
// enciphered under the new key.
void BlowfishInit(TBlowfishState& state, const uint8_t* key, int keyBits,
                  const uint8_t* initVector = nullptr);
void BlowfishEncryptBlock(const TBlowfishState& state, const uint8_t in[8], uint8_t out[8]);
void CfbEncrypt(TBlowfishState& state, const uint8_t* source, uint8_t* dest, int32_t count);
void CfbDecrypt(TBlowfishState& state, const uint8_t* source, uint8_t* dest, int32_t count);
void CfbReset(TBlowfishState& state);
// Deciphers count bytes of a text enciphered as one chain from the initial
// vector, given the eight cipher bytes before them (previous), or null when
// they begin the text. Leaves the state's register alone; source may be dest.
void CfbDecryptAfter(const TBlowfishState& state, const uint8_t* previous, const uint8_t* source,
                     uint8_t* dest, int32_t count);
// A piece of such a chain to decipher in place: its bytes and the eight
// cipher bytes before them, or the chain's start (the initial vector).
struct TCfbSlice {
    uint8_t* Bytes = nullptr;
    int32_t Count = 0;
    bool First = false;
    std::array<uint8_t, 8> Previous{};
};
// Deciphers every slice in place, side by side on the worker threads with
// the caller, long ones cut into parts. The slices must not overlap.
void CfbDecryptSlices(const TBlowfishState& state, const TCfbSlice* slices, int32_t count);
// The piece of a chain from byte at on, count bytes long, whose first at
// bytes are cipher text already: its register comes from them.
TCfbSlice CfbSliceAt(const TBlowfishState& state, uint8_t* chain, int32_t at, int32_t count);
// Enciphers every slice in place, each going on with its chain from the
// cipher bytes before it (or from the initial vector, as CfbReset then
// CfbEncrypt would). The chains are independent, so they run side by side
// on the worker threads. beside(), when given, runs on the caller
// meanwhile; its exception is raised once every slice is enciphered.
void CfbEncryptSlices(const TBlowfishState& state, const TCfbSlice* slices, int32_t count,
                      const std::function<void()>& beside = {});

// Dest[i] := Source[i] XOR Key[k], k stepping by (Seed AND 0x64) + 1 modulo
// keyLength; applying it twice with the same seed restores the data.
void XorScramble(const uint8_t* source, uint8_t* dest, const uint8_t* key, uint32_t seed,
                 int32_t keyLength, int32_t count);

// The standard CRC-32 of zlib and gzip.
uint32_t Crc32(const void* buffer, int32_t count);
// Continues a CRC-32 over further bytes.
uint32_t Crc32Update(uint32_t crc, const void* buffer, int32_t count);

} // namespace udb
