/*
 * Checks that texts, charset, code page, help file and palette names follow the language that is
 * current. The RPALanguagesTest cases use the free functions, which work on one list for the whole
 * program; the RPALanguageList cases fill a TRPALanguageList of their own from FakeLanguage
 * tables, so their selections touch nothing else. Expected texts are written in UTF-8 and pass
 * through Utf8ToAnsi, because lookups return bytes in the language's code page. The order of calls
 * matters: registering the first language makes it current, but converting a later table and
 * naming the palette wait for a selection.
 */
#include "richtext/actions/lang/RPALanguages.h"

#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exception.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

using namespace richtext;

namespace {

// The program's list is shared by every test: each one leaves English
// current, as the program starts.
class RPALanguagesTest : public ::testing::Test {
protected:
    // Runs after a fatal assertion too, so a test that fails while Czech is current does not spoil
    // the next one.
    void TearDown() override { RPASelectLanguage("English (US)"); }
};

// A language table of empty texts except the ones given, for lists of
// the tests' own.
struct FakeLanguage {
    // Each pair is a message number and its text. The number indexes the array directly, so it
    // must be from 0 to RPAMessageCount - 1.
    FakeLanguage(const char* name, uint8_t charset, uint16_t codePage,
                 std::initializer_list<std::pair<int, const char*>> texts) {
        // The array starts with indeterminate pointers; every slot needs a valid text before the
        // list converts the whole table.
        Texts.fill("");
        for (auto [id, text] : texts)
            Texts[id] = text;
        // Source points into this same object, so a copy of a FakeLanguage would still refer to
        // the first one's array. The object must also outlive the first selection of its language,
        // since the table is read only then.
        Source = {name, charset, codePage, Texts.data()};
    }
    // Indexed by message number. The texts are borrowed, not copied: their owner must keep them
    // alive.
    std::array<const char*, RPAMessageCount> Texts;
    TRPALanguageSource Source;
};

} // namespace

TEST_F(RPALanguagesTest, EnglishIsCurrentAtStartWithEnglishColourNames) {
    EXPECT_EQ(CurrentLanguage(), 0);
    EXPECT_EQ(RPAGetLanguageName(), "English (US)");
    EXPECT_EQ(RPALanguageCharset(), 0);
    EXPECT_EQ(RPALanguageCodePage(), 1252);
    EXPECT_EQ(RPAGetHelpFileName(), "");
    EXPECT_EQ(RPAGetMessage(0), "");
    EXPECT_EQ(RPAGetMessage(1), "&File");
    // A lookup returns the whole text with its bar, even when, as here, nothing follows the bar.
    EXPECT_EQ(RPAGetMessage(464), "Insert Number|");
    EXPECT_EQ(RPAGetMessage(75),
              "Fill Color|Changes background color of  text, paragraph, cell, table or document");
    EXPECT_STREQ(RPAColors()[0].Name, "Black");
    EXPECT_EQ(RPAColors()[0].Color, 0x000000);
    EXPECT_STREQ(RPAColors()[7].Name, "Gray-80%");
    // Red is the low byte of a colour: 0x0099FF is red 255, green 153, blue 0.
    EXPECT_EQ(RPAColors()[17].Color, 0x0099FF);
    EXPECT_STREQ(RPAColors()[39].Name, "White");
    EXPECT_EQ(RPAColors()[39].Color, 0xFFFFFF);
}

TEST_F(RPALanguagesTest, SwitchingLanguagesChangesTextsCharsetAndColourNames) {
    RPASelectLanguage("Czech");
    // The index is the place in the order of registration, so a language added ahead of Czech
    // would move it.
    EXPECT_EQ(CurrentLanguage(), 8);
    EXPECT_EQ(RPALanguageCharset(), 238);
    EXPECT_EQ(RPALanguageCodePage(), 1250);
    EXPECT_EQ(RPAGetMessage(1), "Soubor");
    EXPECT_EQ(RPAGetMessage(10), "Konec");
    EXPECT_EQ(RPAGetMessage(3), rtl::Utf8ToAnsi("Formát"));
    EXPECT_EQ(RPAGetMessage(17), rtl::Utf8ToAnsi("Ohranič&ení buňky"));
    EXPECT_EQ(RPAColors()[0].Name, rtl::Utf8ToAnsi("Černá"));
    EXPECT_EQ(RPAColors()[0].Color, 0x000000); // colours stay, names change
    // Both sides are char pointers, so this compares addresses: a palette name is the message text
    // itself, entry i borrowing message RPAFirstColorMessage + i.
    for (int i = 0; i < RPAColorCount; ++i)
        EXPECT_EQ(RPAColors()[i].Name, RPAGetMessagePChar(RPAFirstColorMessage + i)) << i;

    RPASelectLanguage("English (US)");
    EXPECT_EQ(RPAGetMessage(1), "&File");
    EXPECT_STREQ(RPAColors()[0].Name, "Black");
    EXPECT_EQ(RPALanguageCharset(), 0);
}

// The chat client's menu captions, and the ruler texts its Czech table
// has always shown in English, byte for byte.
TEST_F(RPALanguagesTest, CzechCaptionsOfTheChatClient) {
    RPASelectLanguage("Czech");
    const std::pair<int, const char*> captions[] = {{1, "Soubor"},
                                                    {2, "Úpravy"},
                                                    {4, "Písmo"},
                                                    {5, "Odstavec"},
                                                    {3, "Formát"},
                                                    {6, "Vložit"},
                                                    {7, "Tabulka"},
                                                    {10, "Konec"},
                                                    {13, "Velikost"},
                                                    {14, "Styl"},
                                                    {15, "Vybra&t"},
                                                    {17, "Ohranič&ení buňky"},
                                                    {16, "Zarov&nání buňky"},
                                                    {633, "Up One Level"},
                                                    {634, "Down One Level"},
                                                    {635, "Bottom margin"},
                                                    {636, "Left margin"},
                                                    {637, "Right margin"},
                                                    {638, "Top margin"}};
    for (auto [id, text] : captions)
        EXPECT_EQ(RPAGetMessage(id), rtl::Utf8ToAnsi(text, 1250)) << id;
}

TEST_F(RPALanguagesTest, UnknownNameRaisesAndLeavesTheLanguage) {
    // Starting from Czech shows that a failed selection neither falls back to the first language
    // nor resets the palette.
    RPASelectLanguage("Czech");
    // Wrong case, a trailing blank, no name and an unknown name: the match is exact, with no
    // trimming or folding.
    for (const char* name : {"czech", "Czech ", "", "Klingon"}) {
        try {
            RPASelectLanguage(name);
            // ADD_FAILURE records the failure without leaving the loop, so the remaining names are
            // still tried.
            ADD_FAILURE() << name;
        } catch (const rtl::Exception& e) {
            EXPECT_EQ(e.Message, std::string("Invalid language: ") + name);
        }
        EXPECT_EQ(RPAGetLanguageName(), "Czech");
        EXPECT_EQ(RPAColors()[0].Name, rtl::Utf8ToAnsi("Černá"));
    }
}

// Names are compared as bytes in the language's own code page.
TEST_F(RPALanguagesTest, NamesAreSelectedByTheirCodePageBytes) {
    // E5 is the single byte for å, which UTF-8 writes as C3 A5. The escape ends before the l
    // because that is not a hex digit; a letter from a to f there would be taken into it.
    RPASelectLanguage("Norsk (Bokm\xE5l)");
    EXPECT_EQ(CurrentLanguage(), 3);
    EXPECT_THROW(RPASelectLanguage("Norsk (Bokmål)"), rtl::Exception); // UTF-8 bytes
}

TEST_F(RPALanguagesTest, NumbersOutsideTheTableGiveTheEmptyText) {
    // The first two are the nearest numbers outside either end; 70000 does not fit in 16 bits.
    for (int id : {-1, RPAMessageCount, 65535, 70000}) {
        EXPECT_EQ(RPAGetMessage(id), "") << id;
        EXPECT_STREQ(RPAGetMessagePChar(id), "") << id;
        EXPECT_EQ(RPAGetPaddedMessage(id), "  ") << id;
    }
    EXPECT_EQ(RPAGetMessage(RPAMessageCount - 1), "&Add to Dictionary");
}

TEST_F(RPALanguagesTest, MessagePCharIsTheTextItselfAndStaysValid) {
    const char* english = RPAGetMessagePChar(2);
    RPASelectLanguage("Czech");
    const char* czech = RPAGetMessagePChar(2);
    RPASelectLanguage("English (US)");
    EXPECT_EQ(RPAGetMessagePChar(2), english);
    EXPECT_STREQ(english, "&Edit");
    // The Czech text is read after English has come back: leaving a language does not free its
    // texts.
    EXPECT_EQ(czech, rtl::Utf8ToAnsi("Úpravy"));
}

TEST_F(RPALanguagesTest, PaddedMessagesHaveABlankOnEachSide) {
    EXPECT_EQ(RPAGetPaddedMessage(313), " Layout ");
    RPASelectLanguage("Czech");
    EXPECT_EQ(RPAGetPaddedMessage(313), rtl::Utf8ToAnsi(" Rozložení "));
}

// Texts of 256 bytes: a single-byte one is cut at 255; in the double-byte
// one the last character starts at byte 254, and a cut at 255 would leave
// half of it.
TEST(RPALanguageList, PaddedMessagesAreCutTo255BytesBetweenCharacters) {
    const std::string latin(256, 'x');
    std::string chinese = "ab";
    // In code page 936 each of these characters takes two bytes, so the text has 2 + 127 * 2 =
    // 256. In UTF-8 it has 383, which shows that the limit counts converted bytes.
    for (int i = 0; i < 127; ++i)
        chinese += "中";
    // The tables keep the pointers from c_str(), so both strings must be complete by now and stay
    // unchanged.
    FakeLanguage english("English", 0, 1252, {{5, latin.c_str()}});
    FakeLanguage simplified("Chinese", 134, 936, {{5, chinese.c_str()}});
    TRPALanguageList list;
    list.RegisterLanguage(english.Source);
    list.RegisterLanguage(simplified.Source);

    EXPECT_EQ(list.GetPaddedMessage(5), " " + latin.substr(0, 255) + " ");
    list.SelectLanguage("Chinese");
    const std::string text = list.GetMessage(5);
    ASSERT_EQ(text.size(), 256u);
    EXPECT_EQ(list.GetPaddedMessage(5), " " + text.substr(0, 254) + " ");
}

// A program registers every language and uses one or two: each table is
// converted once, when its language first becomes current.
TEST(RPALanguageList, ALanguagesTextsAreConvertedWhenItFirstBecomesCurrent) {
    FakeLanguage english("English", 0, 1252, {{5, "Edit"}});
    FakeLanguage czech("Czech", 238, 1250, {{5, "Úpravy"}});
    TRPALanguageList list;
    list.RegisterLanguage(english.Source);
    list.RegisterLanguage(czech.Source);
    // The first language became current on registration, so its table is already converted in
    // full, empty texts included.
    EXPECT_EQ(list.GetLanguage(0).Messages.size(), static_cast<size_t>(RPAMessageCount));
    EXPECT_TRUE(list.GetLanguage(1).Messages.empty());

    list.SelectLanguage("Czech");
    const char* text = list.GetMessagePChar(5);
    EXPECT_EQ(std::string(text), rtl::Utf8ToAnsi("Úpravy", 1250));
    list.SelectLanguage("English");
    list.SelectLanguage("Czech");
    EXPECT_EQ(list.GetMessagePChar(5), text); // not converted again
}

TEST(RPALanguageList, WithoutALanguageEveryLookupIsEmpty) {
    TRPALanguageList list;
    EXPECT_EQ(list.GetCurrentLanguage(), -1);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetMessage(1), "");
    EXPECT_STREQ(list.GetMessagePChar(1), "");
    EXPECT_EQ(list.GetPaddedMessage(1), "  ");
    EXPECT_EQ(list.GetCharset(), RPADefaultCharset);
    EXPECT_EQ(list.GetCodePage(), rtl::CP_ANSI);
    EXPECT_EQ(list.GetLanguageName(), "");
    EXPECT_EQ(list.GetHelpFileName(), "");
    // Without a language the palette still has its colours, and its names are empty strings rather
    // than null pointers.
    EXPECT_STREQ(list.GetColors()[5].Name, "");
    EXPECT_EQ(list.GetColors()[5].Color, 0x800000);
}

// Registering makes the first language current without naming the palette;
// only a selection does that.
TEST(RPALanguageList, FirstRegisteredLanguageIsCurrentUntilOneIsSelected) {
    // Message 247 names palette entry 0, so entry 1 takes 248, which neither table fills.
    FakeLanguage first("First", 0, 1252, {{1, "one"}, {247, "Black"}});
    FakeLanguage second("Druhý", 238, 1250, {{1, "jedna"}, {247, "Černá"}});
    TRPALanguageList list;
    list.RegisterLanguage(first.Source);
    list.RegisterLanguage(second.Source, "druhy.hlp");
    EXPECT_EQ(list.GetCurrentLanguage(), 0);
    EXPECT_EQ(list.GetMessage(1), "one");
    EXPECT_STREQ(list.GetColors()[0].Name, "");

    // The table gives the name in UTF-8, but the list compares and returns it in the language's
    // code page.
    list.SelectLanguage(rtl::Utf8ToAnsi("Druhý"));
    EXPECT_EQ(list.GetCurrentLanguage(), 1);
    EXPECT_EQ(list.GetLanguageName(), rtl::Utf8ToAnsi("Druhý"));
    EXPECT_EQ(list.GetHelpFileName(), "druhy.hlp");
    EXPECT_EQ(list.GetCharset(), 238);
    EXPECT_EQ(list.GetColors()[0].Name, rtl::Utf8ToAnsi("Černá"));
    EXPECT_STREQ(list.GetColors()[1].Name, "");
}
