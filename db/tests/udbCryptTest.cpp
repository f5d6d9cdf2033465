#include "db/udbCrypt.h"

#include "platform/rtl/Exception.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>
#include <zlib.h>

using namespace udb;

namespace {

std::vector<uint8_t> FromHex(const std::string& hex) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

std::string ToHex(const uint8_t* bytes, size_t count) {
    std::string hex;
    char buf[3];
    for (size_t i = 0; i < count; ++i) {
        std::snprintf(buf, sizeof buf, "%02X", bytes[i]);
        hex += buf;
    }
    return hex;
}

TSha1Digest Sha1(const std::string& bytes) {
    TSha1Stream sha;
    sha.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
    TSha1Digest digest;
    sha.Digest(digest);
    return digest;
}

// Runs openssl on the bytes with the given arguments; empty when openssl or
// its legacy provider (where Blowfish lives) is not available.
std::string OpenSsl(const std::string& arguments, const std::vector<uint8_t>& input) {
    std::string in = ::testing::TempDir() + "udb_openssl_in_" + std::to_string(getpid());
    std::string out = in + ".out";
    if (FILE* f = std::fopen(in.c_str(), "wb")) {
        std::fwrite(input.data(), 1, input.size(), f);
        std::fclose(f);
    }
    std::string command = "openssl enc " + arguments +
                          " -provider legacy -provider default -nosalt -in " + in + " -out " + out +
                          " 2>/dev/null";
    std::string result;
    FILE* f = std::system(command.c_str()) == 0 ? std::fopen(out.c_str(), "rb") : nullptr;
    if (f) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            result.append(buf, n);
        std::fclose(f);
    }
    std::remove(in.c_str());
    std::remove(out.c_str());
    return result;
}

} // namespace

TEST(Sha1, DigestOfAbcAsWordsAndAsLittleEndianBytes) {
    EXPECT_EQ(Sha1("abc"),
              (TSha1Digest{0xA9993E36, 0x4706816A, 0xBA3E2571, 0x7850C26C, 0x9CD0D89D}));
    TSha1Stream sha;
    sha.Write("abc", 3);
    std::string bytes = sha.DigestString();
    EXPECT_EQ(ToHex(reinterpret_cast<const uint8_t*>(bytes.data()), 8), "363E99A96A810647");
    // Digest resets: the stream hashes the next text from scratch.
    sha.Write("abc", 3);
    TSha1Digest again;
    sha.Digest(again);
    EXPECT_EQ(again[0], 0xA9993E36u);
    char buf[4];
    EXPECT_EQ(sha.Read(buf, 4), 0);
}

TEST(Sha1, PaddingAcrossABlockEndAndLongMessages) {
    std::string bytes57;
    for (int i = 0; i < 57; ++i)
        bytes57 += static_cast<char>(i);
    EXPECT_EQ(Sha1(bytes57),
              (TSha1Digest{0x7cb1330f, 0x35244b57, 0x43753925, 0x3304ea78, 0xa6b7c443}));
    EXPECT_EQ(Sha1("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              (TSha1Digest{0x84983E44, 0x1C3BD26E, 0xBAAE4AA1, 0xF95129E5, 0xE54670F1}));
    EXPECT_EQ(Sha1(std::string(1000000, 'a')),
              (TSha1Digest{0x34AA973C, 0xD4C4DAA4, 0xF61EEB2B, 0xDBAD2731, 0x6534016F}));
}

TEST(Sha1, EmptyTextIsHashedNotZero) {
    // Five zero words would match a zeroed stored hash.
    EXPECT_EQ(HashString(""),
              (TSha1Digest{0xDA39A3EE, 0x5E6B4B0D, 0x3255BFEF, 0x95601890, 0xAFD80709}));
    EXPECT_EQ(HashString("abc")[4], 0x9CD0D89Du);
}

TEST(Blowfish, PublishedBlockVectors) {
    struct {
        const char *key, *plain, *cipher;
    } vectors[] = {
        {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
        {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
        {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
        {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
        {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
        {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
    };
    for (const auto& v : vectors) {
        std::vector<uint8_t> key = FromHex(v.key), plain = FromHex(v.plain);
        TBlowfishState state;
        BlowfishInit(state, key.data(), 64);
        uint8_t out[8];
        BlowfishEncryptBlock(state, plain.data(), out);
        EXPECT_EQ(ToHex(out, 8), v.cipher) << v.key;
    }
}

TEST(Blowfish, KeyLengthOutOfRangeRaisesAndKeepsTheState) {
    uint8_t key[57] = {1, 2, 3};
    TBlowfishState state;
    BlowfishInit(state, key, 128);
    TBlowfishState before = state;
    EXPECT_THROW(BlowfishInit(state, key, 456), rtl::Exception);
    EXPECT_THROW(BlowfishInit(state, key, 0), rtl::Exception);
    EXPECT_THROW(BlowfishInit(state, key, 12), rtl::Exception);
    EXPECT_EQ(std::memcmp(&before, &state, sizeof state), 0);
    BlowfishInit(state, key, 448); // 56 bytes is the longest key
}

TEST(Blowfish, InitVectorDefaultsToEncipheredOnes) {
    const uint8_t key[16] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF,
                             0xF0, 0xE1, 0xD2, 0xC3, 0xB4, 0xA5, 0x96, 0x87};
    TBlowfishState state;
    BlowfishInit(state, key, 128);
    const uint8_t ones[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    uint8_t expected[8];
    BlowfishEncryptBlock(state, ones, expected);
    EXPECT_EQ(std::memcmp(state.InitVector, expected, 8), 0);
    EXPECT_EQ(std::memcmp(state.ShiftRegister, expected, 8), 0);
}

class Cfb8 : public ::testing::Test {
protected:
    std::vector<uint8_t> key = FromHex("00112233445566778899AABBCCDDEEFF");
    std::vector<uint8_t> iv = FromHex("0102030405060708");
    std::string text = "Vzorov\xE1 zpr\xE1va pro \xB9ifrov\xE1n\xED po bajtech.";
    std::vector<uint8_t> plain{text.begin(), text.end()};
    TBlowfishState state;

    Cfb8() { BlowfishInit(state, key.data(), 128, iv.data()); }
    std::vector<uint8_t> Encrypt() {
        BlowfishInit(state, key.data(), 128, iv.data());
        std::vector<uint8_t> cipher(plain.size());
        CfbEncrypt(state, plain.data(), cipher.data(), static_cast<int32_t>(plain.size()));
        return cipher;
    }
};

TEST_F(Cfb8, DecryptRestoresAndResetRestarts) {
    std::vector<uint8_t> cipher = Encrypt();
    EXPECT_NE(cipher, plain);
    std::vector<uint8_t> back(plain.size());
    CfbReset(state);
    CfbDecrypt(state, cipher.data(), back.data(), static_cast<int32_t>(back.size()));
    EXPECT_EQ(back, plain);
    // Byte-wise feedback: a text enciphered in two calls is the same.
    CfbReset(state);
    std::vector<uint8_t> split(plain.size());
    CfbEncrypt(state, plain.data(), split.data(), 5);
    CfbEncrypt(state, plain.data() + 5, split.data() + 5, static_cast<int32_t>(plain.size()) - 5);
    EXPECT_EQ(split, cipher);
}

TEST_F(Cfb8, AnySliceDeciphersFromTheCipherBytesBeforeIt) {
    std::vector<uint8_t> text(4096);
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<uint8_t>(i * 29 + 3);
    CfbReset(state);
    std::vector<uint8_t> cipher(text.size());
    CfbEncrypt(state, text.data(), cipher.data(), static_cast<int32_t>(text.size()));
    const std::vector<uint8_t> before(state.ShiftRegister, state.ShiftRegister + 8);
    struct {
        int32_t from, count;
    } slices[] = {{0, 0}, {0, 5}, {0, 4096}, {8, 1}, {9, 64}, {4090, 6}, {100, 3000}};
    for (const auto& slice : slices) {
        std::vector<uint8_t> got(cipher.begin() + slice.from,
                                 cipher.begin() + slice.from + slice.count);
        CfbDecryptAfter(state, slice.from ? cipher.data() + slice.from - 8 : nullptr, got.data(),
                        got.data(), slice.count);
        EXPECT_TRUE(std::equal(got.begin(), got.end(), text.begin() + slice.from)) << slice.from;
    }
    // The state's register is left where it was.
    EXPECT_EQ(std::vector<uint8_t>(state.ShiftRegister, state.ShiftRegister + 8), before);
}

TEST_F(Cfb8, LongTextsDecipherInPlaceAsByteByByte) {
    // Long texts are deciphered in parts side by side; every length around
    // the part sizes must give what one byte at a time gives, in place too,
    // and leave the register where the text ended.
    for (int32_t length : {0, 1, 7, 8, 9, 1023, 1024, 2047, 2048, 4096, 5001, 40000}) {
        std::vector<uint8_t> cipher(static_cast<size_t>(length));
        for (int32_t i = 0; i < length; ++i)
            cipher[size_t(i)] = static_cast<uint8_t>(i * 131 + i / 7);
        BlowfishInit(state, key.data(), 128, iv.data());
        std::vector<uint8_t> expected(cipher.size());
        for (int32_t i = 0; i < length; ++i)
            CfbDecrypt(state, cipher.data() + i, expected.data() + i, 1);
        const std::vector<uint8_t> registerAfter(state.ShiftRegister, state.ShiftRegister + 8);
        CfbReset(state);
        std::vector<uint8_t> inPlace = cipher;
        CfbDecrypt(state, inPlace.data(), inPlace.data(), length);
        EXPECT_EQ(inPlace, expected) << length;
        EXPECT_EQ(std::vector<uint8_t>(state.ShiftRegister, state.ShiftRegister + 8), registerAfter)
            << length;
    }
}

TEST_F(Cfb8, SlicesOfSeveralTextsDecipherTogether) {
    // Two texts cut into slices deciphered at once, in place: starts of a
    // text, neighbours (each slice's register taken before the one before
    // it changes), a single byte, and slices long enough to be cut in parts.
    CfbReset(state);
    std::vector<std::vector<uint8_t>> texts(2, std::vector<uint8_t>(6000));
    for (size_t t = 0; t < texts.size(); ++t)
        for (size_t i = 0; i < texts[t].size(); ++i)
            texts[t][i] = static_cast<uint8_t>(i * (t + 3) + i / 11);
    std::vector<std::vector<uint8_t>> cipher = texts;
    for (auto& text : cipher) {
        CfbReset(state);
        CfbEncrypt(state, text.data(), text.data(), static_cast<int32_t>(text.size()));
    }
    struct {
        int32_t text, from, count;
    } cuts[] = {{0, 0, 64}, {0, 64, 3000}, {0, 3064, 1},  {0, 3065, 935}, {0, 5000, 1000},
                {1, 0, 9},  {1, 9, 1},     {1, 10, 3999}, {1, 4100, 64},  {1, 4164, 1836}};
    std::vector<TCfbSlice> slices;
    for (const auto& cut : cuts) {
        uint8_t* bytes = cipher[size_t(cut.text)].data() + cut.from;
        TCfbSlice slice{bytes, cut.count, cut.from == 0};
        if (cut.from > 0) std::copy(bytes - 8, bytes, slice.Previous.begin());
        slices.push_back(slice);
    }
    CfbDecryptSlices(state, slices.data(), static_cast<int32_t>(slices.size()));
    for (const auto& cut : cuts)
        EXPECT_TRUE(std::equal(cipher[size_t(cut.text)].begin() + cut.from,
                               cipher[size_t(cut.text)].begin() + cut.from + cut.count,
                               texts[size_t(cut.text)].begin() + cut.from))
            << cut.text << " " << cut.from;
    // Bytes of no slice stay enciphered.
    EXPECT_FALSE(
        std::equal(cipher[1].begin() + 4009, cipher[1].begin() + 4100, texts[1].begin() + 4009));
}

TEST_F(Cfb8, RandomSliceSetsDecipherAsTheSerialCipherEnciphered) {
    // Slices of every short length, some from the text's start, in any
    // order, are deciphered together in lane groups that cross from one
    // slice to the next; with a 4 KB slice the set is long enough to be
    // shared out in parts. Each must give what the byte-by-byte encipher
    // was given, in place, and alone with source and dest apart.
    std::vector<uint8_t> text(24000);
    std::mt19937 rng(69);
    for (uint8_t& byte : text)
        byte = static_cast<uint8_t>(rng());
    BlowfishInit(state, key.data(), 128, iv.data());
    std::vector<uint8_t> cipher(text.size());
    CfbEncrypt(state, text.data(), cipher.data(), static_cast<int32_t>(text.size()));
    // The cipher bytes before a slice, the vector's last ones near the start.
    std::vector<uint8_t> stream(iv);
    stream.insert(stream.end(), cipher.begin(), cipher.end());
    for (int trial = 0; trial < 40; ++trial) {
        struct TCut {
            int32_t from, count;
        };
        std::vector<TCut> cuts;
        const bool withPage = trial % 2 == 1;
        for (int32_t at = trial % 3 == 0 ? 0 : int32_t(rng() % 9); at < 24000;) {
            const int32_t count = withPage && cuts.size() == 5 ? 4096 : int32_t(rng() % 71);
            if (at + count > 24000 || cuts.size() == 60) break;
            cuts.push_back({at, count});
            at += count + int32_t(rng() % 3); // neighbours, and gaps left enciphered
        }
        std::shuffle(cuts.begin(), cuts.end(), rng);
        std::vector<uint8_t> bytes = cipher;
        std::vector<TCfbSlice> slices;
        for (const TCut& cut : cuts) {
            TCfbSlice slice{bytes.data() + cut.from, cut.count, cut.from == 0};
            std::copy_n(stream.begin() + cut.from, 8, slice.Previous.begin());
            slices.push_back(slice);
        }
        CfbDecryptSlices(state, slices.data(), static_cast<int32_t>(slices.size()));
        std::vector<uint8_t> expected = cipher;
        for (const TCut& cut : cuts) {
            std::copy_n(text.begin() + cut.from, cut.count, expected.begin() + cut.from);
            std::vector<uint8_t> apart(size_t(cut.count) + 1, 0xA5);
            CfbDecryptAfter(state, cut.from ? stream.data() + cut.from : nullptr,
                            cipher.data() + cut.from, apart.data(), cut.count);
            EXPECT_TRUE(std::equal(apart.begin(), apart.end() - 1, text.begin() + cut.from))
                << trial << ": " << cut.from << "+" << cut.count;
            EXPECT_EQ(apart.back(), 0xA5);
        }
        ASSERT_EQ(bytes, expected) << trial;
    }
}

TEST_F(Cfb8, EveryLengthOfALastLaneGroupDeciphers) {
    // A set ends in a partial lane group deciphered in a narrower one, so
    // every total from one byte to past three full groups, cut in two
    // slices, must give what the serial cipher was given.
    std::vector<uint8_t> text(64);
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<uint8_t>(i * 37 + 11);
    BlowfishInit(state, key.data(), 128, iv.data());
    std::vector<uint8_t> cipher(text.size());
    CfbEncrypt(state, text.data(), cipher.data(), static_cast<int32_t>(text.size()));
    std::vector<uint8_t> stream(iv); // the cipher bytes before each byte
    stream.insert(stream.end(), cipher.begin(), cipher.end());
    for (int32_t total = 1; total <= 40; ++total) {
        std::vector<uint8_t> bytes = cipher;
        const int32_t first = total / 3;
        TCfbSlice slices[2] = {{bytes.data(), first, true},
                               {bytes.data() + first, total - first, first == 0}};
        std::copy_n(stream.begin() + first, 8, slices[1].Previous.begin());
        CfbDecryptSlices(state, slices, 2);
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + total, text.begin())) << total;
        EXPECT_TRUE(std::equal(bytes.begin() + total, bytes.end(), cipher.begin() + total))
            << total;
    }
}

TEST_F(Cfb8, SlicesEncipheredTogetherAsEachChainAlone) {
    // Full and partial groups of every width, more slices than the worker
    // threads take eight at a time, and slices that go on with a chain from
    // its start, from within the initial vector's reach and from further on,
    // so that the lanes of a group end apart.
    for (int32_t count : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 40}) {
        std::vector<std::vector<uint8_t>> together, alone;
        std::vector<int32_t> starts;
        BlowfishInit(state, key.data(), 128, iv.data());
        for (int32_t b = 0; b < count; ++b) {
            std::vector<uint8_t> buffer(plain);
            buffer[static_cast<size_t>(b) % buffer.size()] ^= static_cast<uint8_t>(b + 1);
            alone.push_back(buffer);
            CfbReset(state);
            CfbEncrypt(state, alone.back().data(), alone.back().data(),
                       static_cast<int32_t>(buffer.size()));
            // The bytes before the slice are the chain's cipher bytes already.
            starts.push_back(b % 4 == 0 ? 0 : (b * 5 + b / 4) % static_cast<int32_t>(plain.size()));
            std::copy_n(alone.back().begin(), starts.back(), buffer.begin());
            together.push_back(buffer);
        }
        std::vector<TCfbSlice> slices;
        for (int32_t b = 0; b < count; ++b) {
            std::vector<uint8_t>& buffer = together[size_t(b)];
            const int32_t at = starts[size_t(b)];
            slices.push_back(
                CfbSliceAt(state, buffer.data(), at, static_cast<int32_t>(buffer.size()) - at));
        }
        CfbEncryptSlices(state, slices.data(), count);
        for (int32_t b = 0; b < count; ++b)
            EXPECT_EQ(together[size_t(b)], alone[size_t(b)]) << count << " slices, #" << b;
    }
}

TEST_F(Cfb8, MatchesOpenSslBlowfish) {
    std::vector<uint8_t> cipher = Encrypt();
    std::string keyIv = "-K " + ToHex(key.data(), key.size()) + " -iv " + ToHex(iv.data(), 8);
    std::string direct = OpenSsl("-bf-cfb8 " + keyIv, plain);
    if (!direct.empty()) {
        EXPECT_EQ(std::vector<uint8_t>(direct.begin(), direct.end()), cipher);
    }
    // OpenSSL's Blowfish has no 8-bit feedback mode in most builds; check the
    // mode against its block cipher instead: each cipher byte is the plain
    // byte XOR the first byte of E(register), the register being the last 8
    // bytes of IV || cipher so far (NIST SP 800-38A).
    std::vector<uint8_t> registers;
    std::vector<uint8_t> stream(iv);
    stream.insert(stream.end(), cipher.begin(), cipher.end());
    for (size_t i = 0; i < cipher.size(); ++i)
        registers.insert(registers.end(), stream.begin() + i, stream.begin() + i + 8);
    std::string blocks = OpenSsl("-bf-ecb -nopad -K " + ToHex(key.data(), key.size()), registers);
    if (blocks.empty() && direct.empty())
        GTEST_SKIP() << "openssl with the legacy provider is not available";
    ASSERT_EQ(blocks.size(), registers.size());
    for (size_t i = 0; i < cipher.size(); ++i)
        EXPECT_EQ(cipher[i], plain[i] ^ static_cast<uint8_t>(blocks[i * 8])) << i;
}

TEST(XorScramble, StrideFromTheSeedAndSelfInverse) {
    std::string keyText = "8vqtpwkeb,hmzrfu;gwV;KDPLA4WRBNMC,QXgtrhvbnd,pmqko7<6?3H2zyk_bvm#qlenxo";
    ASSERT_EQ(keyText.size(), 71u);
    const uint8_t* key = reinterpret_cast<const uint8_t*>(keyText.data());
    uint8_t zeros[3] = {}, out[3], back[3];
    XorScramble(zeros, out, key, 0x60, 71, 3); // stride 97
    EXPECT_EQ(out[0], key[0]);
    EXPECT_EQ(out[1], key[26]);
    EXPECT_EQ(out[2], key[(26 + 97) % 71]);
    XorScramble(out, back, key, 0x60, 71, 3);
    EXPECT_EQ(std::memcmp(back, zeros, 3), 0);
    XorScramble(zeros, out, key, 0x1B, 71, 2); // no stride bits: stride 1
    EXPECT_EQ(out[1], key[1]);
}

TEST(Crc32, MatchesZlib) {
    std::vector<uint8_t> data(5000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 7 + 3);
    for (int32_t n : {0, 1, 9, 510, 5000})
        EXPECT_EQ(Crc32(data.data(), n), crc32(0, data.data(), n)) << n;
    EXPECT_EQ(Crc32("123456789", 9), 0xCBF43926u);
    EXPECT_EQ(Crc32Update(Crc32(data.data(), 100), data.data() + 100, 400),
              Crc32(data.data(), 500));
}
