/*
 * Checks the Rijndael code in three ways: against published vectors, against itself across block
 * counts and engines, and at its limits on key size and chaining. The parameterised tests push
 * blocks in place through Run, which picks the engine from the test's parameter. Context prepares
 * a key for one direction, so a round trip takes two contexts from the same key. The plain tests
 * at the end call the cipher's own functions and take no engine parameter.
 */
#include "cipher/McCipher.h"
#include "cipher/McCipherEngines.h"
#include "cipher/tests/Hex.h"

#include <cstring>
#include <gtest/gtest.h>
#include <random>

using namespace cipher;

namespace {

// Every test runs on the portable code and, where the processor has them,
// on the AES instructions.
class RijndaelEngines : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        // A skip in SetUp keeps the test body from running, so Run never reaches the AES
        // instructions on a processor that lacks them.
        if (UseAesNi() && !engines::AesNiAvailable())
            GTEST_SKIP() << "no AES instructions on this processor";
    }
    bool UseAesNi() const { return GetParam() == "AesNi"; }
    void Run(const TRDLContext& context, uint8_t* blocks, size_t count) {
        UseAesNi() ? engines::AesNiBlocks(context, blocks, count)
                   : engines::PortableBlocks(context, blocks, count);
    }
};

// The parameter doubles as the end of the test's name, so a new value must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cipher, RijndaelEngines, ::testing::Values("Portable", "AesNi"),
                         [](const auto& info) { return info.param; });

struct TVector {
    const char* Key;
    const char* Cipher;
};

// The example vectors of FIPS-197, appendix C, all over the same plain text.
const char* const VectorPlain = "00112233445566778899AABBCCDDEEFF";
const TVector Vectors[] = {
    {"000102030405060708090A0B0C0D0E0F", "69C4E0D86A7B0430D8CDB78070B4C55A"},
    {"000102030405060708090A0B0C0D0E0F1011121314151617", "DDA97CA4864CDFE06EAF70A0EC0D7191"},
    {"000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F",
     "8EA2B7CA516745BFEAFC49904B496089"},
};

TRDLContext Context(const std::vector<uint8_t>& key, bool encrypt) {
    TRDLContext context;
    InitRijndael(key.data(), int32_t(key.size()), context, encrypt);
    return context;
}

} // namespace

TEST_P(RijndaelEngines, Fips197AppendixCVectors) {
    for (const TVector& v : Vectors) {
        SCOPED_TRACE(v.Key);
        const auto key = FromHex(v.Key);
        auto block = FromHex(VectorPlain);
        Run(Context(key, true), block.data(), 1);
        EXPECT_EQ(ToHex(block.data(), 16), v.Cipher);
        // Run worked in place, so the block now holds the cipher text this call deciphers.
        Run(Context(key, false), block.data(), 1);
        EXPECT_EQ(ToHex(block.data(), 16), VectorPlain);
    }
}

TEST_P(RijndaelEngines, ManyBlocksAgreeWithSingleBlocksAndRoundTrip) {
    // The fixed seed gives the same keys and texts on each run, so a failure can be repeated.
    std::mt19937 random(7);
    for (int keySize : {16, 24, 32}) {
        std::vector<uint8_t> key(keySize);
        for (auto& b : key)
            b = uint8_t(random());
        // Counts around the 8-block lanes of the instruction path.
        for (size_t count : {0, 1, 7, 8, 9, 17, 100}) {
            std::vector<uint8_t> plain(16 * count);
            for (auto& b : plain)
                b = uint8_t(random());
            auto bulk = plain;
            Run(Context(key, true), bulk.data(), count);
            for (size_t i = 0; i < count; ++i) {
                // The reference is made one block at a time by the portable code, even when the
                // bulk run used the AES instructions, so this compares the engines too. A count of
                // 17 covers two full lanes and one block over.
                std::vector<uint8_t> one(plain.begin() + 16 * i, plain.begin() + 16 * i + 16);
                engines::PortableBlocks(Context(key, true), one.data(), 1);
                ASSERT_EQ(0, std::memcmp(one.data(), bulk.data() + 16 * i, 16)) << i;
            }
            Run(Context(key, false), bulk.data(), count);
            EXPECT_EQ(bulk, plain) << keySize << " bytes, " << count << " blocks";
        }
    }
}

TEST(Rijndael, OnlyKeysOf16_24Or32BytesAreAccepted) {
    uint8_t key[40] = {};
    TRDLContext context;
    // 20 is a multiple of 4 but no key size, and -16 would pass a check that looked only at
    // divisibility.
    for (int32_t size : {0, 8, 15, 20, 33, 40, -16})
        EXPECT_THROW(InitRijndael(key, size, context, true), ECipherException) << size;
    for (int32_t size : {16, 24, 32}) {
        InitRijndael(key, size, context, true);
        // The rounds follow from the key's 32-bit words: 16 bytes give 4 + 6 = 10, 24 give 12 and
        // 32 give 14.
        EXPECT_EQ(context.Rounds, size / 4 + 6);
    }
}

TEST(Rijndael, CbcStepChainsBeforeEncipheringAndAfterDeciphering) {
    const auto key = FromHex(Vectors[0].Key);
    TRDLBlock previous, block, expected;
    for (int i = 0; i < 16; ++i) {
        previous[i] = uint8_t(0xA0 + i);
        block[i] = uint8_t(i * 7);
        // The chaining is done by hand here: byte 1 is 0x07 ^ 0xA1 = 0xA6.
        expected[i] = block[i] ^ previous[i];
    }
    TRDLBlock plain;
    std::memcpy(plain, block, 16);
    RijndaelBlock(Context(key, true), expected);
    RijndaelBlockCBC(Context(key, true), previous, block);
    EXPECT_EQ(0, std::memcmp(block, expected, 16));
    // This gives the plain text back only if the enciphering call left previous unchanged.
    RijndaelBlockCBC(Context(key, false), previous, block);
    EXPECT_EQ(0, std::memcmp(block, plain, 16));
}
