// The cipher library's primitives: the AES (Rijndael) block cipher with
// 128, 192 and 256-bit keys, and the library's digest that turns a pass
// phrase into key bytes. Both give byte-exact results that peers rely on.
#pragma once

#include "platform/rtl/Exception.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace cipher {

// The error of every cipher routine.
class ECipherException : public rtl::Exception {
    using Exception::Exception;
};

// ---- Rijndael ----

constexpr int RijndaelBlockSize = 16;
using TRDLBlock = uint8_t[RijndaelBlockSize];

// One key in one direction. Deciphering walks the same round keys backwards.
struct TRDLContext {
    bool Encrypt = false;
    int32_t Rounds = 0;
    uint8_t RoundKeys[15][RijndaelBlockSize] = {};
};

// keySize is 16, 24 or 32 bytes; any other size raises ECipherException.
void InitRijndael(const uint8_t* key, int32_t keySize, TRDLContext& context, bool encrypt);
// Enciphers or deciphers one block in place, by the context's direction.
void RijndaelBlock(const TRDLContext& context, TRDLBlock& block);
// The same over blockCount consecutive blocks (ECB), using the processor's
// parallelism where it can.
void RijndaelBlocks(const TRDLContext& context, uint8_t* blocks, size_t blockCount);
// One chaining step in place; the caller keeps the previous cipher block.
void RijndaelBlockCBC(const TRDLContext& context, const TRDLBlock& previous, TRDLBlock& block);

// ---- Pass-phrase digest ----

constexpr int DigestBufferSize = 256;

struct TDigestContext {
    uint32_t BufferPos;
    uint8_t Buffer[DigestBufferSize];
    uint32_t BlockPos;
    uint32_t State[4];
};

void DigestInit(TDigestContext& context);
void DigestUpdate(TDigestContext& context, const uint8_t* data, size_t count);
// Writes the first min(digestSize, 256) digest bytes.
void DigestFinal(TDigestContext& context, uint8_t* digest, int32_t digestSize);
void DigestOf(uint8_t* digest, int32_t digestSize, const uint8_t* data, size_t count);
// The key bytes of a pass phrase: its digest over the phrase's bytes as stored.
void KeyFromPassPhrase(uint8_t* key, int32_t keySize, const std::string& passPhrase);

} // namespace cipher
