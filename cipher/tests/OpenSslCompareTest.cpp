// Our cipher texts against the openssl command line over the same padded
// plain text; skipped where the command is missing.
#include "cipher/McClass.h"
#include "cipher/tests/Hex.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <random>
#include <unistd.h>

using namespace cipher;

namespace {

// Each test writes its input to a file, lets the command encipher it and reads the result back.
// The process id in the names keeps test runs at the same time apart.
class OpenSslCompare : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::system("openssl version >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "the openssl command is not installed";
    }
    void TearDown() override {
        std::remove(inFile.c_str());
        std::remove(outFile.c_str());
    }

    // Runs `openssl enc <args>` over the input and returns its output.
    std::string OpenSsl(const std::string& args, const std::string& input) {
        rtl::TMemoryStream(input).SaveToFile(inFile);
        const std::string command =
            "openssl enc " + args + " -in '" + inFile + "' -out '" + outFile + "' 2>/dev/null";
        // An ASSERT macro cannot be used here, since it returns without a value and this function
        // returns a string.
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        rtl::TMemoryStream out;
        out.LoadFromFile(outFile);
        return out.DataString();
    }

    // Members are initialised in the order they are declared, so base has to stand before the
    // names built from it.
    const std::string base = ::testing::TempDir() + "cipher_openssl_" + std::to_string(getpid());
    const std::string inFile = base + ".in", outFile = base + ".out";
};

// The plain text as the cipher sees it: whole blocks, then the remainder,
// zeros and the remainder's length in the last byte.
std::string Padded(const std::string& plain) {
    // For 5 bytes over, 10 zeros and the count 5 complete the block; with none over, a block of 15
    // zeros and the count 0 is added.
    const size_t tail = plain.size() % 16;
    return plain + std::string(15 - tail, '\0') + char(tail);
}

std::string RandomBytes(std::mt19937& random, size_t size) {
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = char(random());
    return bytes;
}

} // namespace

TEST_F(OpenSslCompare, EcbCipherTextAndBase64OfTextsUpTo100Bytes) {
    // The fixed seed repeats the same phrases and texts in each run, so a failing size can be
    // reproduced.
    std::mt19937 random(2024);
    TMcRijndael cipher;
    for (size_t size = 0; size <= 100; ++size) {
        const std::string phrase = RandomBytes(random, 16), plain = RandomBytes(random, size);
        cipher.SetKeyFromPassPhrase(phrase);
        uint8_t key[16];
        KeyFromPassPhrase(key, 16, phrase);
        // Padded has already filled the last block, and -nopad keeps the command from adding a
        // block of its own.
        const std::string args = "-aes-128-ecb -nopad -K " + ToHex(key, 16);

        rtl::TMemoryStream in(plain), out;
        cipher.EncipherStream(in, out);
        ASSERT_EQ(ToHex(out.DataString()), ToHex(OpenSsl(args, Padded(plain)))) << size;
        std::string base64 = OpenSsl(args + " -a -A", Padded(plain));
        // Cuts off a line end if the command wrote one; without one, find returns npos and the
        // whole text stays.
        ASSERT_EQ(cipher.EncipherToBase64(plain), base64.substr(0, base64.find('\n'))) << size;
    }
}

TEST_F(OpenSslCompare, CbcAndLongerKeysChainFromTheFirstBlock) {
    std::mt19937 random(99);
    TMcRijndael cipher;
    cipher.CipherMode = cmCBC;
    const std::pair<TMcKeySizeRDL, const char*> keySizes[] = {
        {ks128, "-aes-128-cbc"}, {ks192, "-aes-192-cbc"}, {ks256, "-aes-256-cbc"}};
    for (auto [keySize, name] : keySizes)
        for (size_t size : {0, 5, 16, 47, 100}) {
            cipher.SetKeySize(keySize);
            const std::string phrase = RandomBytes(random, 10), plain = RandomBytes(random, size);
            cipher.SetKeyFromPassPhrase(phrase);
            uint8_t key[32];
            // The enum values 0, 1 and 2 give 16, 24 and 32 bytes.
            const int keyBytes = 16 + 8 * keySize;
            KeyFromPassPhrase(key, keyBytes, phrase);

            rtl::TMemoryStream in(plain), out;
            cipher.EncipherStream(in, out);
            const std::string ours = out.DataString();
            // The chaining start is random, so the command is given the one our text begins with,
            // and only the blocks after it are compared.
            const std::string args = std::string(name) + " -nopad -K " + ToHex(key, keyBytes) +
                                     " -iv " + ToHex(ours.substr(0, 16));
            EXPECT_EQ(ToHex(ours.substr(16)), ToHex(OpenSsl(args, Padded(plain))))
                << name << " " << size;
        }
}
