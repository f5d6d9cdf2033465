/*
 * Tests TMcRijndael through its public methods, from the exact cipher text peers expect to the
 * errors for damaged input. The fixture gives each test a new component in ECB mode with a 128-bit
 * key from one pass phrase, and tests change mode, key size or key from there. Small helpers run
 * strings through memory streams, build a single raw block with the low-level cipher, and turn a
 * raised exception into its message. Expected blocks are thus built without the component's own
 * padding code.
 */
#include "cipher/McClass.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace cipher;

namespace {

std::string Encipher(TMcRijndael& cipher, const std::string& plain) {
    rtl::TMemoryStream in(plain), out;
    cipher.EncipherStream(in, out);
    return out.DataString();
}

std::string Decipher(TMcRijndael& cipher, const std::string& cipherText) {
    rtl::TMemoryStream in(cipherText), out;
    cipher.DecipherStream(in, out);
    return out.DataString();
}

// Enciphers one raw block under the component's pass-phrase key, so tests can
// build cipher texts with any final block.
std::string RawBlock(const std::string& passPhrase, std::string block) {
    // Sixteen bytes match the default key size, so the result can be compared with the component
    // only while that size is in force.
    uint8_t key[16];
    KeyFromPassPhrase(key, 16, passPhrase);
    TRDLContext context;
    InitRijndael(key, 16, context, true);
    RijndaelBlocks(context, reinterpret_cast<uint8_t*>(block.data()), 1);
    return block;
}

// Returns the message of the exception the action raises, or "no error" when it returns normally,
// so a missing error fails the comparison with readable text.
template <class F> std::string ErrorOf(F action) {
    try {
        action();
    } catch (const rtl::Exception& e) {
        return e.Message;
    }
    return "no error";
}

// The alphabet repeats every 26 bytes, out of step with the 16-byte blocks, so neighbouring blocks
// differ and a swapped or repeated block would show.
std::string Text(size_t size) {
    std::string text;
    for (size_t i = 0; i < size; ++i)
        text += char('a' + i % 26);
    return text;
}

class McRijndael : public ::testing::Test {
protected:
    void SetUp() override { cipher.SetKeyFromPassPhrase("heslo do chatu"); }
    TMcRijndael cipher;
};

} // namespace

// A message body as a peer sends it; worked out by tools/passphrase_keys.py
// with the openssl command. The component was never given a key size, so
// this also shows the 128-bit default.
TEST_F(McRijndael, EnciphersAMessageBodyExactlyAsPeersDo) {
    // The body has 52 bytes: three whole blocks and a final one holding 4 bytes make 64, which is
    // 88 Base64 characters.
    const std::string body = "<?xml version=\"1.0\" encoding=\"windows-1250\"?><book/>";
    const std::string sent = "ETt7XlDh4phbZLpViR9aZrfc8/4970XYSNVmo5uAVL1N/XQG0ZrjlNCVhoQ3JPk+"
                             "Gqj4Eeunn5HAP8p/ZqoEAQ==";
    EXPECT_EQ(cipher.EncipherToBase64(body), sent);
    EXPECT_EQ(cipher.DecipherFromBase64(sent), body);
}

TEST_F(McRijndael, CipherTextSizesAndRoundTripsInBothModesAndAllKeySizes) {
    for (TMcCipherMode mode : {cmECB, cmCBC})
        for (TMcKeySizeRDL keySize : {ks128, ks192, ks256}) {
            cipher.CipherMode = mode;
            // The size comes first because SetKeyFromPassPhrase fills only as many key bytes as
            // the current size asks for.
            cipher.SetKeySize(keySize);
            cipher.SetKeyFromPassPhrase("key");
            // The sizes lie on both sides of block boundaries. 70000 bytes are 4375 blocks, which
            // pass through PumpBlocks as four full chunks of 1024 and one of 279.
            for (size_t size : {0, 1, 15, 16, 17, 31, 32, 100, 70000}) {
                SCOPED_TRACE(testing::Message() << int(mode) << "/" << int(keySize) << "/" << size);
                const std::string plain = Text(size);
                const std::string cipherText = Encipher(cipher, plain);
                // cmCBC has the value 1, so the product adds the 16-byte chaining start that
                // precedes the text: 17 bytes give 32 in ECB and 48 in CBC.
                EXPECT_EQ(cipherText.size(), cipher.GetOutputSize(uint32_t(size)) + 16 * mode);
                EXPECT_EQ(Decipher(cipher, cipherText), plain);
                EXPECT_EQ(cipher.DecipherFromBase64(cipher.EncipherToBase64(plain)), plain);
            }
        }
}

TEST_F(McRijndael, EmptyTextIsOneBlockOf24Base64Characters) {
    const std::string text = cipher.EncipherToBase64("");
    // Sixteen bytes are five groups of three and one byte over, hence six groups of four
    // characters, the last ending in "==".
    EXPECT_EQ(text.size(), 24u);
    EXPECT_EQ(text.substr(22), "==");
    EXPECT_EQ(cipher.DecipherFromBase64(text), "");
}

TEST_F(McRijndael, OutputSizeIsTheEcbSizeWithoutOverflow) {
    // The largest input gives 0x0FFFFFFF whole blocks plus one, times 16, which is 0x100000000 and
    // no longer fits in 32 bits.
    const std::pair<uint32_t, uint64_t> cases[] = {
        {0, 16}, {15, 16}, {16, 32}, {17, 32}, {0xFFFFFFFF, 0x100000000}};
    for (auto [input, output] : cases)
        EXPECT_EQ(cipher.GetOutputSize(input), output) << input;
}

TEST_F(McRijndael, FinalBlockHoldsTheRemainderAndItsCountLast) {
    EXPECT_EQ(Encipher(cipher, "abc"),
              RawBlock("heslo do chatu", std::string("abc") + std::string(12, '\0') + "\x03"));
    // A text that fills its last block still gets a final block, here with no remainder and a
    // count of 0. Without it the reader would take text bytes for the count.
    EXPECT_EQ(Encipher(cipher, Text(16)).substr(16),
              RawBlock("heslo do chatu", std::string(16, '\0')));
}

TEST_F(McRijndael, BytesPastTheLastWholeBlockAreIgnored) {
    // The 20 bytes hold one whole block, which is taken as the final one; the 4 bytes after it are
    // not read.
    EXPECT_EQ(Decipher(cipher, Encipher(cipher, "hello") + "tail"), "hello");
}

TEST_F(McRijndael, OutputIsAppendedAtTheOutputPosition) {
    rtl::TMemoryStream in("x"), out("prefix");
    out.SetPosition(6);
    cipher.EncipherStream(in, out);
    EXPECT_EQ(out.GetSize(), 6 + 16);
    EXPECT_EQ(out.DataString().substr(0, 6), "prefix");
}

TEST_F(McRijndael, TruncatedOrCorruptCipherTextIsAnInvalidFormat) {
    const std::string block = Encipher(cipher, Text(16));
    // No bytes give a block count of -1, which PumpBlocks treats as nothing to do; the error then
    // comes from reading the final block.
    EXPECT_EQ(ErrorOf([&] { cipher.DecipherFromBase64(""); }), "Invalid file format");
    EXPECT_EQ(ErrorOf([&] { Decipher(cipher, block.substr(0, 15)); }), "Invalid file format");
    cipher.CipherMode = cmCBC;
    // In CBC mode the first 16 bytes are the chaining start, so nothing is left for the final
    // block.
    EXPECT_EQ(ErrorOf([&] { Decipher(cipher, block.substr(0, 16)); }), "Invalid file format");
    EXPECT_EQ(ErrorOf([&] { Decipher(cipher, block.substr(0, 31)); }), "Invalid file format");
    cipher.CipherMode = cmECB;

    // A final count of 16 or more never reads past its block; the whole
    // blocks before it stay written.
    for (uint8_t count : {16, 200, 255}) {
        const std::string corrupt =
            block.substr(0, 16) + RawBlock("heslo do chatu", std::string(15, 'z') + char(count));
        rtl::TMemoryStream in(corrupt), out;
        EXPECT_THROW(cipher.DecipherStream(in, out), ECipherException) << int(count);
        // The first block is written before the final one is deciphered, so a caller must discard
        // the output after an error.
        EXPECT_EQ(out.DataString(), Text(16));
    }
}

TEST_F(McRijndael, EncipheringAStreamShorterThanItsSizeFails) {
    rtl::TMemoryStream in(Text(40)), out;
    // The size of 40 calls for two blocks and a tail of 8, but only 32 bytes follow position 8.
    // Both blocks are written, then the tail is missing.
    in.SetPosition(8); // the size counts from the start, the reading does not
    EXPECT_THROW(cipher.EncipherStream(in, out), ECipherException);
    EXPECT_EQ(out.GetSize(), 32); // the whole blocks it could read
}

TEST_F(McRijndael, Base64OutsideTheAlphabetIsRejected) {
    // Four bytes make one block, so this is 24 characters ending in "==". Replacing one character
    // keeps the length a multiple of four and gets past the length check to the later ones;
    // inserting or cutting fails the length check itself. The zero byte needs its own case because
    // strchr finds the alphabet's terminator for it.
    const std::string good = cipher.EncipherToBase64("text");
    const std::string bad[] = {
        good.substr(0, 12) + "\n" + good.substr(12), // a line break
        good.substr(0, 12) + "-" + good.substr(13),  // outside the alphabet
        good.substr(0, 12) + " " + good.substr(13),
        std::string("=") + good.substr(1), // "=" first in a group
        good.substr(0, 22) + "=A",         // data after a one-byte end
        good.substr(0, 22),                // an incomplete last group
        good + "QQ",
        good.substr(0, 4) + std::string(1, '\0') + good.substr(5),
    };
    for (const std::string& text : bad) {
        EXPECT_EQ(ErrorOf([&] { cipher.DecipherFromBase64(text); }), "Invalid Base64 Character")
            << text;
    }
}

TEST_F(McRijndael, UnknownModeOrKeySizeIsAnError) {
    cipher.CipherMode = TMcCipherMode(2);
    EXPECT_THROW(cipher.EncipherToBase64("x"), ECipherException);
    // A whole block of input would be long enough for ECB, so the mode is what fails, and it is
    // checked before anything is written.
    rtl::TMemoryStream in("0123456789abcdef"), out;
    EXPECT_THROW(cipher.DecipherStream(in, out), ECipherException);
    EXPECT_EQ(out.GetSize(), 0);

    EXPECT_THROW(cipher.SetKeySize(TMcKeySizeRDL(3)), ECipherException);
    // The size is checked before either field is set, so a refused value leaves the old size in
    // place.
    EXPECT_EQ(cipher.GetKeySize(), ks128);
}

TEST_F(McRijndael, KeySizeSelectsHowManyDigestBytesFormTheKey) {
    uint8_t key[32];
    KeyFromPassPhrase(key, 32, "heslo do chatu");
    for (auto [keySize, bytes] : {std::pair{ks128, 16}, {ks192, 24}, {ks256, 32}}) {
        cipher.SetKeySize(keySize);
        cipher.SetKeyFromPassPhrase("heslo do chatu");
        // Fifteen letters and their count fill the final block exactly, with no zeros between, so
        // the whole cipher text is this one block.
        std::string block = Text(15) + '\x0F';
        TRDLContext context;
        InitRijndael(key, bytes, context, true);
        RijndaelBlocks(context, reinterpret_cast<uint8_t*>(block.data()), 1);
        EXPECT_EQ(Encipher(cipher, Text(15)), block) << bytes;
    }
}

TEST_F(McRijndael, RandomKeysAndChainingStartsDifferEveryTime) {
    TMcRijndael other;
    cipher.SetRandomKey();
    other.SetRandomKey();
    const std::string plain = Text(40);
    // ECB has no random part: the same key and text would give equal results, so the difference
    // comes from the keys.
    EXPECT_NE(Encipher(cipher, plain), Encipher(other, plain));
    EXPECT_EQ(Decipher(other, Encipher(other, plain)), plain);

    cipher.CipherMode = cmCBC;
    // Here key and text are both the same and only the random chaining start differs. Each text
    // carries its start in its first block, so both decipher.
    const std::string first = Encipher(cipher, plain), second = Encipher(cipher, plain);
    EXPECT_NE(first, second);
    EXPECT_EQ(Decipher(cipher, first), plain);
    EXPECT_EQ(Decipher(cipher, second), plain);
}

TEST_F(McRijndael, FilesRoundTrip) {
    const std::string base = ::testing::TempDir() + "cipher_" + std::to_string(getpid());
    const std::string plainFile = base + ".txt", cipherFile = base + ".enc",
                      backFile = base + ".out";
    const std::string plain = Text(1000);
    rtl::TMemoryStream(plain).SaveToFile(plainFile);
    // Longer than the 1000-byte text, so old bytes left behind would show up in the comparison.
    rtl::TMemoryStream(std::string(5000, '!')).SaveToFile(backFile); // overwritten, not kept
    for (TMcCipherMode mode : {cmECB, cmCBC}) {
        cipher.CipherMode = mode;
        cipher.EncipherFile(plainFile, cipherFile);
        cipher.DecipherFile(cipherFile, backFile);
        rtl::TMemoryStream back;
        back.LoadFromFile(backFile);
        EXPECT_EQ(back.DataString(), plain);
    }
    cipher.CipherMode = TMcCipherMode(7);
    // The loop above left this file behind; it must go first, or the check below could not tell
    // whether the failed call created it. The mode is checked before the output file is opened.
    std::remove(cipherFile.c_str());
    EXPECT_THROW(cipher.EncipherFile(plainFile, cipherFile), ECipherException);
    EXPECT_NE(access(cipherFile.c_str(), F_OK), 0); // nothing created
    for (const std::string& f : {plainFile, cipherFile, backFile})
        std::remove(f.c_str());
}

TEST_F(McRijndael, VersionIsFixed) {
    cipher.SetVersion("9.99");
    EXPECT_EQ(cipher.GetVersion(), "2.07");
}
