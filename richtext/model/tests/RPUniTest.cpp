/*
 * Checks text helpers that take a std::string holding either code-page bytes or raw UTF-16, with
 * rpioUnicode telling which: character access, conversion, HTML escaping, preparation for drawing
 * and line breaking. Expected results are written out as literals, except in the byte-by-byte code
 * page test, which takes them from iconv as an independent converter. Raw turns UTF-16 literals
 * into the byte form the helpers expect. The tests share no state, and the one that needs a file
 * gets it from a fixture that removes it afterwards.
 */
#include "richtext/model/RPUni.h"
#include "richtext/model/RPStyle.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <iconv.h>
#include <unistd.h>

using namespace richtext;

namespace {
std::string Raw(std::u16string_view w) {
    return RPWideStringToRaw(w);
}
} // namespace

TEST(RPUniText, CharacterAccessOnBothForms) {
    std::string uni = Raw(u"hello");
    EXPECT_EQ(RPTextLength(uni, rpioUnicode), 5);
    EXPECT_EQ(RPTextLength("hello", 0), 5);
    EXPECT_EQ(RPCopyChars(uni, 2, 3, rpioUnicode), Raw(u"ell"));
    // Positions count from 1, and a count that runs past the end is cut: from 4 on, hello has just
    // lo left. A start beyond the end gives an empty string instead of an error.
    EXPECT_EQ(RPCopyChars("hello", 4, 10, 0), "lo");
    EXPECT_EQ(RPCopyChars("hello", 9, 1, 0), "");
    std::string t = uni;
    RPDeleteChars(t, 2, 2, rpioUnicode);
    EXPECT_EQ(t, Raw(u"hlo"));
    RPInsertChars(Raw(u"XY"), t, 2, rpioUnicode);
    EXPECT_EQ(t, Raw(u"hXYlo"));
    // An insert position beyond the end appends.
    RPInsertChars(Raw(u"!"), t, 99, rpioUnicode);
    EXPECT_EQ(t, Raw(u"hXYlo!"));
    EXPECT_TRUE(RPIsSpaceAt(Raw(u"a b"), 2, rpioUnicode));
    // U+0120 has the low byte 0x20, so a test of that byte alone would take it for a blank.
    EXPECT_FALSE(RPIsSpaceAt(Raw(u"a\u0120b"), 2, rpioUnicode)); // high byte not zero
    EXPECT_FALSE(RPIsSpaceAt("a b", 4, 0));
    // Three bytes cannot be whole UTF-16 units, so an odd length raises an error.
    EXPECT_THROW(RPRawToWideString("abc"), ERichPaneError);
    EXPECT_THROW(RPCheckUnicodeLength(3), ERichPaneError);
}

TEST(RPUniText, WideCharSearchSwapAndByteOrderMarks) {
    std::u16string w = u"abcb";
    EXPECT_EQ(RPFindWideChar(w.data(), u'b', 4), w.data() + 1);
    EXPECT_EQ(RPFindWideChar(w.data(), u'b', 0), nullptr);
    EXPECT_EQ(RPFindWideChar(w.data(), u'z', 4), nullptr);

    std::u16string le = u"\uFEFFab";
    char16_t* p = le.data();
    int32_t n = 3;
    // Pointer and count move together past the mark, leaving two units.
    RPSkipUnicodeBOM(p, n);
    EXPECT_EQ(std::u16string(p, n), u"ab");

    // 0xFFFE is the byte order mark with its bytes swapped. The units after it must come out
    // swapped back, 0x6100 as 0x0061, which is the letter a.
    std::u16string be = {0xFFFE, 0x6100, 0x6200};
    p = be.data();
    n = 3;
    RPSkipUnicodeBOM(p, n);
    EXPECT_EQ(std::u16string(p, n), u"ab");
    // With a count of 0 there is no unit to look at, and the count must not go below zero.
    n = 0;
    RPSkipUnicodeBOM(p, n);
    EXPECT_EQ(n, 0);
}

TEST(RPUniCodePages, CharsetsLanguagesAndLocales) {
    struct Case {
        int charset, codePage, language;
    } cases[] = {{0, 1252, 1033},   {1, 0, 0},         {2, 0, 1024},      {77, 2, 1024},
                 {128, 932, 1041},  {129, 949, 1042},  {130, 1361, 2066}, {134, 936, 2052},
                 {136, 950, 1028},  {161, 1253, 1032}, {162, 1254, 1055}, {163, 1258, 1066},
                 {177, 1255, 1037}, {178, 1256, 0},    {186, 1257, 0},    {204, 1251, 1049},
                 {222, 874, 1054},  {238, 1250, 0},    {255, 1, 1024},    {99, 0, 1024}};
    // The last row, charset 99, shows the answer for an unknown charset: code page 0 and language
    // 1024.
    for (const Case& c : cases) {
        EXPECT_EQ(RPCharsetToCodePage(c.charset), c.codePage) << c.charset;
        EXPECT_EQ(RPCharsetToLanguage(c.charset), c.language) << c.charset;
    }
    // The default sublanguage 1 goes above the ten bits of the primary language: 1 << 10 is 0x400,
    // and with 0x05 that makes 0x405.
    EXPECT_EQ(RPMakeLocale(0x05), 0x405u);
    EXPECT_EQ(RPLanguageCodePage(0x0405), 1250);
    EXPECT_EQ(RPLanguageCodePage(0x0419), 1251);
    // 0x0404 and 0x0804 share the primary language 4 and differ in the sublanguage, so the code
    // page has to be chosen from the whole identifier.
    EXPECT_EQ(RPLanguageCodePage(0x0404), 950);
    EXPECT_EQ(RPLanguageCodePage(0x0804), 936);
    EXPECT_EQ(RPLanguageCodePage(0x0C1A), 1251);
    EXPECT_EQ(RPLanguageCodePage(0x7F), 0);
    EXPECT_NE(RPGetKeyboardCodePage(), 0);
}

TEST(RPUniCodePages, ConversionsDegradeToQuestionMarks) {
    EXPECT_EQ(RPAnsiToUnicode(1250, "\x8a"), Raw(u"\u0160"));
    EXPECT_EQ(RPAnsiToUnicode(0, "\x8a"), Raw(u"\u0160")); // the system's code page
    EXPECT_EQ(RPAnsiToUnicode(1250, ""), "");
    EXPECT_EQ(RPAnsiToUTF8(1251, "\xc0"), "\xd0\x90");
    // U+0160 has a place in code page 1252 and U+4E00 has none, so just the latter becomes a
    // question mark.
    EXPECT_EQ(RPUnicodeToAnsi(1252, Raw(u"a\u0160\u4e00")), "a\x8a?");
    EXPECT_EQ(RPUnicodeToAnsi(1250, Raw(u"e\u0301")), "\xe9"); // composed first
    EXPECT_EQ(RPUnicodeToAnsi(1250, Raw(u"q\u0301")), "q");    // a mark with no place
    // The character is a surrogate pair of two units but must give one question mark, not two.
    EXPECT_EQ(RPUnicodeToAnsi(1250, Raw(u"\U0001F600")), "?");
    // A composition that lengthens the text, with marks the code page has.
    EXPECT_EQ(RPUnicodeToAnsi(1255, Raw(u"\uFB2C")), "\xf9\xcc\xd1");
    EXPECT_THROW(RPUnicodeToAnsi(1250, "abc"), ERichPaneError);
    EXPECT_EQ(RPAnsiToUnicode(4242, "a"), Raw(u"a")); // unknown: the system's
    EXPECT_FALSE(RPUnicodeFitsCodePage(Raw(u"a"), 1252));
}

namespace {

// What iconv makes of the bytes (flushed, so stateful decoders give their
// last character); "" when it refuses them.
std::u16string Iconv(const char* name, const std::string& bytes) {
    iconv_t cd = iconv_open("UTF-16LE", name);
    // A missing converter gets a text of its own, because an empty result would read as a byte
    // that iconv leaves undefined.
    if (cd == reinterpret_cast<iconv_t>(-1)) return u"<no iconv>";
    // The 64 bytes of output are ample for the one or two input bytes the tests pass.
    std::string in = bytes, out(64, '\0');
    char* inp = in.data();
    char* outp = out.data();
    size_t inLeft = in.size(), outLeft = out.size();
    size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
    // A null input asks iconv to write out what it still holds back, such as a letter kept waiting
    // for a possible combining mark.
    if (r != static_cast<size_t>(-1)) r = iconv(cd, nullptr, nullptr, &outp, &outLeft);
    iconv_close(cd);
    if (r == static_cast<size_t>(-1) || inLeft != 0) return u"";
    // outLeft counts down from 64, so a single unit leaves 62 and the first two bytes are kept.
    return RPRawToWideString(out.substr(0, out.size() - outLeft));
}

struct CodePage {
    int32_t codePage;
    const char* iconvName;
    bool doubleByte;
};
const CodePage kCodePages[] = {
    {1250, "CP1250", false}, {1251, "CP1251", false}, {1252, "CP1252", false},
    {1253, "CP1253", false}, {1254, "CP1254", false}, {1255, "CP1255", false},
    {1256, "CP1256", false}, {1257, "CP1257", false}, {1258, "CP1258", false},
    {874, "CP874", false},   {852, "CP852", false},   {10029, "MAC-CENTRALEUROPE", false},
    {932, "CP932", true},    {936, "CP936", true},    {949, "CP949", true},
    {950, "CP950", true},    {1361, "JOHAB", true}};

} // namespace

// Every byte of every code page the charsets name converts as iconv does and
// back. The differences are those of the platform the engine mimics: a
// byte iconv leaves undefined maps to the code point of the same value (and
// back), and a lone lead byte of a double-byte code page becomes "?".
TEST(RPUniCodePages, EveryByteConvertsAsIconvDoesAndBack) {
    for (const CodePage& cp : kCodePages) {
        int undefined = 0;
        for (int b = 0; b < 256; ++b) {
            std::string byte(1, static_cast<char>(b));
            std::u16string ours = RPRawToWideString(RPAnsiToUnicode(cp.codePage, byte));
            std::u16string theirs = Iconv(cp.iconvName, byte);
            // An empty text can only mean a refusal here, since a missing converter answers with a
            // text and a converted byte yields at least one unit.
            if (theirs.empty()) {
                ++undefined;
                EXPECT_EQ(ours, cp.doubleByte ? u"?" : std::u16string(1, char16_t(b)))
                    << cp.codePage << " byte " << b;
                // The way back is checked for single-byte pages alone: a question mark no longer
                // tells which lead byte it came from.
                if (!cp.doubleByte) {
                    EXPECT_EQ(RPUnicodeToAnsi(cp.codePage, Raw(ours)), byte);
                }
                continue;
            }
            EXPECT_EQ(ours, theirs) << cp.codePage << " byte " << b;
            EXPECT_EQ(RPUnicodeToAnsi(cp.codePage, Raw(ours)), byte)
                << cp.codePage << " byte " << b;
        }
        if (!cp.doubleByte) {
            // Undefined bytes are held to a weaker rule than comparison with iconv, so the cap
            // keeps a converter that refuses most bytes from passing on that rule.
            EXPECT_LE(undefined, 40) << cp.codePage;
        }
    }
}

TEST(RPUniCodePages, DoubleByteCharactersConvertBothWays) {
    struct Case {
        int32_t codePage;
        const char* iconvName;
        std::string bytes;
        char16_t unit;
    } cases[] = {{932, "CP932", "\x82\xa0", 0x3042},
                 {936, "CP936", "\xc4\xe3", 0x4f60},
                 {949, "CP949", "\xb0\xa1", 0xac00},
                 {950, "CP950", "\xa7\xda", 0x6211},
                 {1361, "JOHAB", "\x88\x61", 0xac00}};
    for (const Case& c : cases) {
        // Checking iconv against the table first separates a wrong table entry from a wrong
        // conversion. Code pages 949 and 1361 reach the same U+AC00 from different bytes.
        EXPECT_EQ(Iconv(c.iconvName, c.bytes), std::u16string(1, c.unit)) << c.codePage;
        EXPECT_EQ(RPAnsiToUnicode(c.codePage, c.bytes), Raw(std::u16string(1, c.unit)))
            << c.codePage;
        EXPECT_EQ(RPUnicodeToAnsi(c.codePage, Raw(std::u16string(1, c.unit))), c.bytes)
            << c.codePage;
    }
}

class TempFile : public ::testing::Test {
protected:
    // The process id keeps parallel test processes from writing to the same file.
    std::string path = ::testing::TempDir() + "rpuni_" + std::to_string(getpid());
    void Write(const std::string& bytes) {
        // Mode wb truncates, so each Write replaces what the previous one left and a test can
        // reuse the path.
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    void TearDown() override { std::remove(path.c_str()); }
};

TEST_F(TempFile, FileTextTypes) {
    Write("");
    EXPECT_EQ(RPGetFileTextType(path), 3);
    // Three bytes cannot be UTF-16, so the answer is 0 without any zero byte or mark, whereas the
    // even-sized abcd below gives the undecided 2.
    Write("abc");
    EXPECT_EQ(RPGetFileTextType(path), 0);
    // The length is passed because the text contains a zero byte, at which a plain literal would
    // end.
    Write(std::string("\xff\xfe\x41\x00", 4));
    EXPECT_EQ(RPGetFileTextType(path), 1);
    Write(std::string("\xfe\xff\x00\x41", 4));
    EXPECT_EQ(RPGetFileTextType(path), 1);
    Write(std::string("ab\0d", 4));
    EXPECT_EQ(RPGetFileTextType(path), 1);
    // The file has 504 bytes with its zero at offset 502, out of reach of a scan of the first 500.
    Write(std::string(502, 'a') + std::string("\0x", 2)); // zero beyond the first 500
    EXPECT_EQ(RPGetFileTextType(path), 2);
    Write("abcd");
    EXPECT_EQ(RPGetFileTextType(path), 2);
    // A file that cannot be opened has an answer of its own, different from the 3 of an empty one.
    EXPECT_EQ(RPGetFileTextType(path + ".missing"), 4);
}

TEST(RPUniHTML, EntitiesAndBlanks) {
    // HTML collapses runs of blanks, so some are replaced: of the two leading blanks the first
    // becomes &nbsp; and the second stays, and the closing blank is replaced too.
    EXPECT_EQ(RPUnicodeToHTMLEntities(Raw(u"  a "), false), "&nbsp; a&nbsp;");
    EXPECT_EQ(RPUnicodeToHTMLEntities(Raw(u"\u00e9"), false), "&#233;");
    EXPECT_EQ(RPUnicodeToHTMLEntities(Raw(u"<a&b>"), false), "&lt;a&amp;b&gt;");
    EXPECT_EQ(RPUnicodeToHTMLEntities(Raw(u"<a&b>"), true), "<a&b>");
    // The blank after a real U+00A0 is replaced as well, while in the run of four blanks below
    // plain and replaced ones alternate.
    EXPECT_EQ(RPUnicodeToHTMLEntities(Raw(u"x \u00a0 y"), false), "x &nbsp;&nbsp;y");
    EXPECT_EQ(RPUnicodeToHTMLEntities(Raw(u"\U0001F600"), false), "&#128512;");
    EXPECT_EQ(RPUnicodeToHTMLEntities(Raw(u"a\xD800z"), false), "a&#65533;z");
    EXPECT_EQ(RPUnicodeToHTMLEntities(Raw(u"a    b"), false), "a &nbsp; &nbsp;b");

    // Unlike the entity form, this one writes characters outside ASCII as UTF-8: U+010D becomes
    // the bytes C4 8D.
    EXPECT_EQ(RPUnicodeToHTML(Raw(u" a  b\u00a0<\u010d "), false),
              "&nbsp;a &nbsp;b&nbsp;&lt;\xc4\x8d&nbsp;");
    // With the last argument true, blanks and markup characters pass unchanged, but the conversion
    // to UTF-8 still takes place.
    EXPECT_EQ(RPUnicodeToHTML(Raw(u" <\u010d"), true), " <\xc4\x8d");
    EXPECT_EQ(RPCharToHTMLEntity(u'&'), "&amp;");
    EXPECT_EQ(RPCharToHTMLEntity(0xA0), "&nbsp;");
    // An empty answer means that the character needs no entity.
    EXPECT_EQ(RPCharToHTMLEntity(u'x'), "");
}

TEST(RPUniDisplay, PrepareDrawText) {
    TFontInfo style;
    std::string soft = Raw(u"ab\u00adcd\u00ad");
    EXPECT_EQ(RPPrepareDrawText(soft, style, rpioUnicode, true, false, false),
              Raw(u"ab\u200bcd\u00ad")); // the final one stays visible at a line end
    // With the first of the three closing flags false, the final soft hyphen becomes a zero-width
    // space like the inner one.
    EXPECT_EQ(RPPrepareDrawText(soft, style, rpioUnicode, false, false, false),
              Raw(u"ab\u200bcd\u200b"));
    EXPECT_EQ(RPPrepareDrawText(soft, style, rpioUnicode, true, true, false),
              Raw(u"ab\u00accd\u00ac"));
    EXPECT_EQ(RPPrepareDrawText(soft, style, rpioUnicode, false, false, true), Raw(u"abcd"));
    EXPECT_EQ(RPPrepareDrawText("a\xadz", style, 0, false, false, true), "a\xadz");
    // Units with a byte 0xAD are no soft hyphens; zero-width characters go
    // only when asked; an odd byte count is no UTF-16 text.
    const std::string bytes = Raw(u"\u4ead\uad00\u200b.");
    // U+4EAD ends in the byte AD and U+AD00 begins with it, so a search by bytes would damage
    // both.
    EXPECT_EQ(RPPrepareDrawText(bytes, style, rpioUnicode, false, false, false), bytes);
    EXPECT_EQ(RPPrepareDrawText(bytes, style, rpioUnicode, false, false, true),
              Raw(u"\u4ead\uad00."));
    EXPECT_THROW(RPPrepareDrawText("abc", style, rpioUnicode, false, false, false), ERichPaneError);

    style.StyleEx.Include(rpfsAllCaps);
    // One character for one: the German sharp s keeps its single unit.
    EXPECT_EQ(RPPrepareDrawText(Raw(u"stra\u00dfe \u010d\U00010428"), style, rpioUnicode, false,
                                false, false),
              Raw(u"STRA\u00dfE \u010c\U00010400"));
    // Charset 238 selects code page 1250 for the bytes: 0x9A becomes its capital 0x8A, and 0xE8
    // becomes 0xC8.
    style.Charset = 238;
    EXPECT_EQ(RPPrepareDrawText("\x9a\xe8x", style, 0, false, false, false), "\x8a\xc8X");
}

// The classes the line-breaking rules name for particular characters.
TEST(RPUniWrap, LineBreakClassesOfTheNamedMembers) {
    // Both ends of a range are included. Neighbours can differ, as U+3041 and U+3042 do, and
    // U+20A7 is left out between two ranges, so nothing is checked for it.
    struct Range {
        char16_t from, to;
        TRPLineBreakClass cls;
    } ranges[] = {{0x0020, 0x0020, rplbAL}, {0x0009, 0x0009, rplbBA}, {0x0000, 0x0008, rplbCM},
                  {0x000B, 0x000B, rplbCM}, {0x000E, 0x001F, rplbCM}, {0x007F, 0x009F, rplbCM},
                  {0x002D, 0x002D, rplbHY}, {0x002F, 0x002F, rplbSY}, {0x00A0, 0x00A0, rplbGL},
                  {0x0F0C, 0x0F0C, rplbGL}, {0x2007, 0x2007, rplbGL}, {0x2011, 0x2011, rplbGL},
                  {0x202F, 0x202F, rplbGL}, {0x2060, 0x2060, rplbGL}, {0xFEFF, 0xFEFF, rplbGL},
                  {0x00AD, 0x00AD, rplbBA}, {0x00B4, 0x00B4, rplbBB}, {0x02C8, 0x02C8, rplbBB},
                  {0x02CC, 0x02CC, rplbBB}, {0x1806, 0x1806, rplbBB}, {0x2014, 0x2014, rplbB2},
                  {0x200B, 0x200B, rplbZW}, {0x2024, 0x2026, rplbIN}, {0x0030, 0x0039, rplbNU},
                  {0x0660, 0x0669, rplbNU}, {0x0966, 0x096F, rplbNU}, {0x0E50, 0x0E59, rplbNU},
                  {0x0ED0, 0x0ED9, rplbNU}, {0x0F20, 0x0F29, rplbNU}, {0x1040, 0x1049, rplbNU},
                  {0x17E0, 0x17E9, rplbNU}, {0x1810, 0x1819, rplbNU}, {0x4E00, 0x4E10, rplbID},
                  {0xAC00, 0xAC10, rplbID}, {0x3042, 0x3042, rplbID}, {0x3041, 0x3041, rplbNS},
                  {0x3005, 0x3005, rplbNS}, {0xFF70, 0xFF70, rplbNS}, {0x0024, 0x0024, rplbPR},
                  {0x002B, 0x002B, rplbPR}, {0x005C, 0x005C, rplbPR}, {0x00A3, 0x00A5, rplbPR},
                  {0x00B1, 0x00B1, rplbPR}, {0x20A0, 0x20A6, rplbPR}, {0x20A8, 0x20B1, rplbPR},
                  {0x0025, 0x0025, rplbPO}, {0x00A2, 0x00A2, rplbPO}, {0x00B0, 0x00B0, rplbPO},
                  {0x2030, 0x2037, rplbPO}, {0xFE43, 0xFE43, rplbOP}, {0x0028, 0x0028, rplbOP},
                  {0x0029, 0x0029, rplbCL}, {0x0E01, 0x0E01, rplbAL}, {0xD800, 0xD800, rplbAL},
                  {0xE000, 0xE000, rplbAL}, {0x000A, 0x000A, rplbAL}};
    // The counter is a char16_t, so a range ending at 0xFFFF would wrap to 0 and loop forever; the
    // highest end in the table is 0xFF70.
    for (const Range& r : ranges)
        for (char16_t c = r.from; c <= r.to; ++c)
            EXPECT_EQ(RPGetLineBreakClass(c), r.cls) << std::hex << int(c);
}

TEST(RPUniWrap, FindUnicodeWrapPos) {
    // The expected value is the number of characters before the break, with 0 for no break. In x$5
    // the currency sign stays with its digit, so the break falls after the x and gives 1; in a (b
    // the bracket stays with the b, which gives 2. The last row has an index beyond the text and
    // must give 0.
    struct Case {
        std::u16string text;
        int32_t index;
        bool space;
        int32_t expected;
    } cases[] = {{u"a b", 3, false, 2},  {u"a-b", 3, false, 2},
                 {u"(b", 2, false, 0},   {u"ab", 2, false, 0},
                 {u"a  b", 4, false, 3}, {u"a b ", 4, true, 2},
                 {u" x", 1, true, 0},    {u"\u4e00\u4e01", 2, false, 1},
                 {u"a (b", 4, false, 2}, {u"x$5", 3, false, 1},
                 {u"ab", 7, false, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(RPFindUnicodeWrapPos(c.text, c.index, c.space), c.expected)
            << c.text.size() << " at " << c.index;
}
