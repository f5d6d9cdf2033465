/*
 * Checks the pass-phrase digest that cipher keys are made from. One test compares keys with a
 * frozen table, so a change in the algorithm shows up as a changed key. The others drive
 * DigestInit, DigestUpdate and DigestFinal in that order, or DigestOf in one call, and look at
 * split input, the starting buffer and the output length. Results are compared as hex text, which
 * keeps failures readable.
 */
#include "cipher/McCipher.h"
#include "cipher/tests/Hex.h"

#include <gtest/gtest.h>

using namespace cipher;

namespace {

struct TPhraseKey {
    std::string Phrase;
    const char* Key; // the first 32 digest bytes
};

// Worked out by cipher/tools/passphrase_keys.py, written from the algorithm's
// description and independent of this library; the phrases cover the empty
// one, the 8-byte mixing boundary, letter case, windows-1250 bytes and a
// phrase that wraps the 256-byte buffer.
const TPhraseKey PhraseKeys[] = {
    {"", "0BD132AA831C56AC1F92E61084A342D27E4F9A70B731CA1D0B76A3B9DA8ECE2C"},
    {"a", "845EB2948758DC943B8A2F887491032E9163F8EAA0D4657FD17AACE963EFB42B"},
    {"A", "8FFC52B981104A1869B57F3B691859C2F19649BFBE0E27D48A6897936BB11E70"},
    {"1234567", "24FC3CDB60455598E1015696707CC1399B6345ACCE9D9382C15CB4C5E36E9D45"},
    {"12345678", "B71BCCFC7A8C64AAE7E3B7C6716AD7D6A9F5DAD21930DBC2D4965DB7C56E1FE8"},
    {"123456789", "C19B40CFE741E4DD0F903F1A60C9AF500FA66250979AB072020E5F7ED8B0BA1E"},
    {"password", "E6DA7C5283B6D01F99F06BEF30727C67F87EEC1BF139597F9D047E4FA6412F77"},
    {"Password", "E4D1A5A4D18351907D4EA1D095705B4E8C254DD1061BC088B564DA58C5D4D8E8"},
    {"heslo do chatu", "7CD711FF7D87D9EDA602DD67D18FBB9C92788629FA210BC6CD8EB3DA8CBF7201"},
    {"\x8Aifrovat zpr\xE1vy \x96 \x9Elu\x9Dou\xE8k\xFD k\xF9\xF2",
     "6359DBBB5C3CD74EF64074B618CEFF2923F602DFC33B846D97976195BE6D033F"},
    {std::string(300, 'x'), "C706176670245693DD9BEB2F2E33B77DFD0AEC247FDFB76D247EB365AAFDC067"},
};

const uint8_t* Bytes(const std::string& s) {
    return reinterpret_cast<const uint8_t*>(s.data());
}

} // namespace

TEST(Digest, FrozenKeysOfPassPhrases) {
    for (const TPhraseKey& entry : PhraseKeys) {
        uint8_t key[32];
        KeyFromPassPhrase(key, 32, entry.Phrase);
        // ToHex writes capital letters, so the keys in the table must be in capitals as well.
        EXPECT_EQ(ToHex(key, 32), entry.Key) << "phrase of " << entry.Phrase.size() << " bytes";
    }
}

TEST(Digest, UpdatesInPiecesEqualOneUpdate) {
    const std::string text = "a pass phrase long enough to cross several eight-byte blocks";
    uint8_t whole[64];
    DigestOf(whole, 64, Bytes(text), text.size());
    // The splits lie around the eight-byte boundary: after 7 bytes the second update has to
    // complete a block begun by the first, after 8 it starts on a fresh one.
    for (size_t split : {1, 7, 8, 9, 30}) {
        TDigestContext context;
        DigestInit(context);
        DigestUpdate(context, Bytes(text), split);
        DigestUpdate(context, Bytes(text) + split, text.size() - split);
        uint8_t pieces[64];
        DigestFinal(context, pieces, 64);
        EXPECT_EQ(ToHex(pieces, 64), ToHex(whole, 64)) << split;
    }
}

TEST(Digest, StartsFromTheBinaryFractionOfPi) {
    TDigestContext context;
    DigestInit(context);
    EXPECT_EQ(ToHex(context.Buffer, 16), "243F6A8885A308D313198A2E03707344");
    EXPECT_EQ(ToHex(context.Buffer + 240, 16), "B4CC5C341141E8CEA15486AF7C72E993");
}

TEST(Digest, WritesAtMost256BytesAndOnlyWhatIsAsked) {
    uint8_t digest[300];
    // 0xEE marks bytes not yet written. Of the 300 bytes asked for, 256 are filled, so index 256
    // must still hold the mark.
    std::fill(std::begin(digest), std::end(digest), 0xEE);
    DigestOf(digest, 300, Bytes("abc"), 3);
    EXPECT_EQ(digest[256], 0xEE);
    uint8_t shortKey[20];
    std::fill(std::begin(shortKey), std::end(shortKey), 0xEE);
    DigestOf(shortKey, 16, Bytes("abc"), 3);
    // A shorter request yields the beginning of the longer digest, so a 16-byte key is a prefix of
    // a 32-byte one.
    EXPECT_EQ(ToHex(shortKey, 16), ToHex(digest, 16));
    EXPECT_EQ(shortKey[16], 0xEE);
}
