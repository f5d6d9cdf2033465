#include "platform/rtl/CodePage.h"

#include <gtest/gtest.h>

#include <tuple>

using namespace rtl;

TEST(CodePage, CzechTextRoundTripsThroughWindows1250) {
    const std::string utf8 = "Šifrovat zprávy: příliš žluťoučký kůň";
    std::string ansi = Utf8ToAnsi(utf8);
    EXPECT_EQ(ansi.size(), AnsiToUnicode(ansi).size());   // one byte per character
    EXPECT_EQ(static_cast<unsigned char>(ansi[0]), 0x8A); // Š in windows-1250
    EXPECT_EQ(AnsiToUtf8(ansi), utf8);
}

TEST(CodePage, UnmappableCharactersBecomeQuestionMarks) {
    EXPECT_EQ(Utf8ToAnsi("a€b"), "a\x80"
                                 "b");
    EXPECT_EQ(Utf8ToAnsi("aЖb"), "a?b"); // Cyrillic is not in 1250
    EXPECT_EQ(Utf8ToAnsi("a\xF0\x9F\x98\x80"
                         "b"),
              "a?b"); // a surrogate pair is one "?"
    EXPECT_EQ(Utf8ToAnsi("Жук", 1251), "\xC6\xF3\xEA");
}

TEST(CodePage, UndefinedBytesMapToTheSameCodePoint) {
    // 0x81 is undefined in windows-1250; Windows maps it to U+0081.
    EXPECT_EQ(AnsiToUnicode("\x81"), std::u16string(1, u'\x81'));
    EXPECT_EQ(UnicodeToAnsi(std::u16string(1, u'\x81')), "\x81");
    // Only the code page can tell such a byte from one that maps to the
    // same-valued character by right (0xAA is ª in windows-1252).
    for (auto [byte, cp, defined] : {std::tuple{0x81, 1250, false}, std::tuple{0x83, 1250, false},
                                     std::tuple{0x80, 1250, true}, std::tuple{0x41, 1250, true},
                                     std::tuple{0xAA, 1253, false}, std::tuple{0xAA, 1252, true},
                                     std::tuple{0x81, 932, true}, std::tuple{0x83, CP_UTF8, true}})
        EXPECT_EQ(IsDefinedByte(static_cast<unsigned char>(byte), cp), defined)
            << byte << " " << cp;
}

TEST(CodePage, EveryByteOfASingleByteCodePageRoundTrips) {
    for (int cp : {1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258, 874}) {
        std::string all(256, '\0');
        for (int b = 0; b < 256; ++b)
            all[b] = static_cast<char>(b);
        // Bytes may share a character (then the first byte wins), so the
        // characters round-trip exactly.
        std::u16string u = AnsiToUnicode(all, cp);
        EXPECT_EQ(AnsiToUnicode(UnicodeToAnsi(u, cp), cp), u) << cp;
    }
}

TEST(CodePage, CharacterClassesFollowTheCodePage) {
    EXPECT_TRUE(IsAnsiAlpha('a'));
    EXPECT_TRUE(IsAnsiAlpha(0x8A)); // Š
    EXPECT_FALSE(IsAnsiAlpha('1'));
    EXPECT_TRUE(IsAnsiAlphaNumeric('1'));
    EXPECT_FALSE(IsAnsiAlphaNumeric('-'));
}

TEST(CodePage, CaseMappingKeepsLengthsAndComparesByCharacter) {
    EXPECT_EQ(AnsiUpperCase(Utf8ToAnsi("žluťoučký")), Utf8ToAnsi("ŽLUŤOUČKÝ"));
    EXPECT_EQ(AnsiLowerCase("ABC"), "abc");
    EXPECT_TRUE(AnsiSameText(Utf8ToAnsi("Čert"), Utf8ToAnsi("čERT")));
    EXPECT_LT(AnsiCompareText("abc", "abd"), 0);
    EXPECT_GT(AnsiCompareText("abcd", "ABC"), 0);
    // ASCII names compared for equality only.
    EXPECT_TRUE(AnsiSameText("Index2", "iNDEX2"));
    EXPECT_FALSE(AnsiSameText("index1", "index2"));
    EXPECT_FALSE(AnsiSameText("index", "index2"));
    EXPECT_FALSE(AnsiSameText("[", "{"));
}

// Hebrew and Vietnamese decoders hold a letter back for a following accent;
// Johab is a double-byte code page; the Macintosh Roman and Central European
// ones have names of their own.
TEST(CodePage, StatefulDoubleByteAndMacintoshCodePages) {
    EXPECT_EQ(AnsiToUnicode("\xe0", 1255), u"\u05d0");
    EXPECT_EQ(AnsiToUnicode("\xc3", 1258), u"\u0102");
    EXPECT_EQ(UnicodeToAnsi(u"\u0102", 1258), "\xc3");
    EXPECT_EQ(AnsiToUnicode("\x88\x61", 1361), u"\uac00");
    EXPECT_EQ(UnicodeToAnsi(u"\uac00", 1361), "\x88\x61");
    EXPECT_EQ(AnsiToUnicode("\x80", 10029), u"\u00c4");
    EXPECT_TRUE(IsCodePageSupported(10029));
    EXPECT_EQ(AnsiToUnicode("\x8e", 10000), u"\u00e9");
    EXPECT_TRUE(IsCodePageSupported(10000));
}

// A cut never leaves half of a double-byte or UTF-8 character behind.
TEST(CodePage, TruncateCutsBetweenWholeCharacters) {
    const std::string gbk = Utf8ToAnsi("a中文", 936); // 1 + 2 + 2 bytes
    ASSERT_EQ(gbk.size(), 5u);
    EXPECT_EQ(AnsiTruncate(gbk, 2, 936), "a");
    EXPECT_EQ(AnsiTruncate(gbk, 3, 936), gbk.substr(0, 3));
    EXPECT_EQ(AnsiTruncate(gbk, 4, 936), gbk.substr(0, 3));
    EXPECT_EQ(AnsiTruncate(gbk, 9, 936), gbk);
    EXPECT_EQ(AnsiTruncate(Utf8ToAnsi("中文", 950), 3, 950).size(), 2u);
    EXPECT_EQ(AnsiTruncate("aé", 2, CP_UTF8), "a");
    EXPECT_EQ(AnsiTruncate("\xFF\xFFx", 2, CP_UTF8), "\xFF\xFF"); // invalid bytes count alone
    EXPECT_EQ(AnsiTruncate(Utf8ToAnsi("žluťoučký"), 3), Utf8ToAnsi("žlu")); // single-byte
}
