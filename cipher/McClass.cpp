#include "cipher/McClass.h"

#include "platform/rtl/RandomSource.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace cipher {
namespace {

constexpr int BlockSize = RijndaelBlockSize;
// Whole blocks are moved through the cipher in chunks of this many.
constexpr int64_t ChunkBlocks = 1024;

[[noreturn]] void InvalidFormat() {
    throw ECipherException("Invalid file format");
}

void FillRandom(uint8_t* buffer, size_t count) {
    try {
        rtl::FillSystemRandom(buffer, count);
    } catch (const rtl::Exception& e) {
        throw ECipherException(e.Message);
    }
}

// Reads until count bytes have come or the stream has no more.
size_t ReadUpTo(rtl::TStream& stream, uint8_t* buffer, size_t count) {
    size_t got = 0;
    while (got < count) {
        int32_t n = stream.Read(buffer + got, int32_t(count - got));
        if (n <= 0) break;
        got += size_t(n);
    }
    return got;
}

void ReadBlock(rtl::TStream& stream, TRDLBlock& block) {
    if (ReadUpTo(stream, block, BlockSize) != BlockSize) InvalidFormat();
}

// Applies the cipher mode to consecutive blocks of one direction, carrying
// the chaining value from call to call in CBC mode.
class TBlockChain {
public:
    TBlockChain(const TRDLContext& context, TMcCipherMode mode) : context_(context), mode_(mode) {}

    void SetChainingValue(const TRDLBlock& block) { std::memcpy(chain_, block, BlockSize); }

    void Process(uint8_t* blocks, size_t count) {
        if (mode_ == cmECB) {
            RijndaelBlocks(context_, blocks, count);
            return;
        }
        for (size_t i = 0; i < count; ++i, blocks += BlockSize) {
            TRDLBlock& block = *reinterpret_cast<TRDLBlock*>(blocks);
            // The next chaining value is always this step's cipher block.
            TRDLBlock next;
            if (!context_.Encrypt) std::memcpy(next, block, BlockSize);
            RijndaelBlockCBC(context_, chain_, block);
            std::memcpy(chain_, context_.Encrypt ? block : next, BlockSize);
        }
    }

private:
    const TRDLContext& context_;
    TMcCipherMode mode_;
    TRDLBlock chain_ = {};
};

// Moves blockCount whole blocks from in to out through the chain. A short
// read still writes the whole blocks it got, then raises.
void PumpBlocks(rtl::TStream& in, rtl::TStream& out, int64_t blockCount, TBlockChain& chain) {
    if (blockCount <= 0) return;
    std::vector<uint8_t> chunk(size_t(std::min(blockCount, ChunkBlocks)) * BlockSize);
    while (blockCount > 0) {
        size_t wanted = size_t(std::min(blockCount, ChunkBlocks));
        size_t whole = ReadUpTo(in, chunk.data(), wanted * BlockSize) / BlockSize;
        chain.Process(chunk.data(), whole);
        out.WriteBuffer(chunk.data(), int64_t(whole) * BlockSize);
        if (whole < wanted) InvalidFormat();
        blockCount -= int64_t(wanted);
    }
}

// ---- Base64 (standard alphabet, "=" padding, one line) ----

constexpr char Base64Alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

[[noreturn]] void InvalidBase64() {
    throw rtl::Exception("Invalid Base64 Character");
}

std::string Base64Encode(const std::string& bytes) {
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        size_t n = std::min<size_t>(3, bytes.size() - i);
        uint32_t group = 0;
        for (size_t k = 0; k < 3; ++k)
            group = group << 8 | (k < n ? uint8_t(bytes[i + k]) : 0);
        for (size_t k = 0; k < 4; ++k)
            text += k <= n ? Base64Alphabet[(group >> (18 - 6 * k)) & 0x3F] : '=';
    }
    return text;
}

int Base64Value(char c) {
    const char* p = std::strchr(Base64Alphabet, c);
    if (c == '\0' || p == nullptr) InvalidBase64();
    return int(p - Base64Alphabet);
}

// Each group of four decodes on its own; "=" may stand only in the last two
// places of a group, and a group that "=" ends after one byte must end in
// "=" too. A trailing incomplete group is rejected rather than guessed at.
std::string Base64Decode(const std::string& text) {
    if (text.size() % 4 != 0) InvalidBase64();
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        const char* g = text.data() + i;
        size_t n = g[2] == '=' ? 1 : g[3] == '=' ? 2 : 3;
        if (n == 1 && g[3] != '=') InvalidBase64();
        uint32_t group = 0;
        for (size_t k = 0; k < 4; ++k)
            group = group << 6 | (k <= n ? Base64Value(g[k]) : 0);
        for (size_t k = 0; k < n; ++k)
            bytes += char(group >> (16 - 8 * k));
    }
    return bytes;
}

} // namespace

void TMcRijndael::CheckMode() const {
    if (CipherMode != cmECB && CipherMode != cmCBC) throw ECipherException("Invalid cipher mode");
}

TRDLContext TMcRijndael::MakeContext(bool encrypt) const {
    TRDLContext context;
    InitRijndael(key_, keySizeBytes_, context, encrypt);
    return context;
}

void TMcRijndael::SetKeySize(TMcKeySizeRDL value) {
    static constexpr int32_t Bytes[] = {16, 24, 32};
    if (value > ks256) throw ECipherException("Invalid key size");
    keySize_ = value;
    keySizeBytes_ = Bytes[value];
}

void TMcRijndael::SetKeyFromPassPhrase(const std::string& passPhrase) {
    KeyFromPassPhrase(key_, keySizeBytes_, passPhrase);
}

void TMcRijndael::SetRandomKey() {
    FillRandom(key_, size_t(keySizeBytes_));
}

uint64_t TMcRijndael::GetOutputSize(uint32_t inputSize) {
    return (uint64_t(inputSize) / BlockSize + 1) * BlockSize;
}

void TMcRijndael::EncipherStream(rtl::TStream& inStream, rtl::TStream& outStream) {
    CheckMode();
    const int64_t size = inStream.GetSize();
    const TRDLContext context = MakeContext(true);
    TBlockChain chain(context, CipherMode);
    if (CipherMode == cmCBC) {
        // The chaining start only has to be unpredictable; deciphering
        // never looks inside it.
        TRDLBlock start;
        FillRandom(start, BlockSize);
        RijndaelBlock(context, start);
        outStream.WriteBuffer(start, BlockSize);
        chain.SetChainingValue(start);
    }
    PumpBlocks(inStream, outStream, size / BlockSize, chain);

    // The final block: the remaining bytes, zeros, and their count last.
    const size_t tail = size_t(size % BlockSize);
    TRDLBlock last = {};
    if (ReadUpTo(inStream, last, tail) != tail) InvalidFormat();
    last[BlockSize - 1] = uint8_t(tail);
    chain.Process(last, 1);
    outStream.WriteBuffer(last, BlockSize);
}

void TMcRijndael::DecipherStream(rtl::TStream& inStream, rtl::TStream& outStream) {
    CheckMode();
    const int64_t size = inStream.GetSize();
    const TRDLContext context = MakeContext(false);
    TBlockChain chain(context, CipherMode);
    int64_t blocks = size / BlockSize - 1; // all whole blocks but the final one
    if (CipherMode == cmCBC) {
        TRDLBlock start;
        ReadBlock(inStream, start);
        chain.SetChainingValue(start);
        --blocks;
    }
    PumpBlocks(inStream, outStream, blocks, chain);

    TRDLBlock last;
    ReadBlock(inStream, last);
    chain.Process(last, 1);
    // A count above 15 means a corrupt text or a wrong key; it never
    // reaches past the block.
    const uint8_t count = last[BlockSize - 1];
    if (count >= BlockSize) InvalidFormat();
    outStream.WriteBuffer(last, count);
}

void TMcRijndael::EncipherFile(const std::string& inFile, const std::string& outFile) {
    CheckMode();
    rtl::TFileStream in(inFile, rtl::fmOpenRead | rtl::fmShareDenyWrite);
    rtl::TFileStream out(outFile, rtl::fmCreate);
    EncipherStream(in, out);
}

void TMcRijndael::DecipherFile(const std::string& inFile, const std::string& outFile) {
    CheckMode();
    rtl::TFileStream in(inFile, rtl::fmOpenRead | rtl::fmShareDenyWrite);
    rtl::TFileStream out(outFile, rtl::fmCreate);
    DecipherStream(in, out);
}

std::string TMcRijndael::EncipherToBase64(const std::string& s) {
    rtl::TMemoryStream plain(s), cipherText;
    EncipherStream(plain, cipherText);
    return Base64Encode(cipherText.DataString());
}

std::string TMcRijndael::DecipherFromBase64(const std::string& s) {
    rtl::TMemoryStream cipherText(Base64Decode(s)), plain;
    DecipherStream(cipherText, plain);
    return plain.DataString();
}

} // namespace cipher
