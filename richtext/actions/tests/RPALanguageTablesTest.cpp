// Every language table, read back through the program's registry: its
// name, character set and code page, texts that survive the code page,
// the placeholders, "|" separators and accelerators of the English texts,
// and no English text left but the entries each language lists in
// lang/<Key>SameAsEnglish.inc.
#include "richtext/actions/lang/RPALanguages.h"

#include "platform/rtl/CodePage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

using namespace richtext;

namespace {

// What the registry must report for one language, and the table its texts come from. Key serves as
// the test name and in failure messages; Name is what the language is selected by.
struct LanguageCase {
    const char* Key;
    const TRPALanguageSource* Source;
    const char* Name; // UTF-8
    uint8_t Charset;
    uint16_t CodePage;
    // Ids whose text may equal the English one. The match must be exact both ways, so an entry has
    // to go once its text is translated.
    std::set<int> SameAsEnglish;
};

// In registration order. Hungarian uses windows-1250 and its character set:
// windows-1252 holds neither ő nor ű.
const LanguageCase kLanguages[] = {
    {"English", &RPALanguageEnglish, "English (US)", 0, 1252, {}},
    {"Russian",
     &RPALanguageRussian,
     "Russian",
     204,
     1251,
     {
#include "lang/RussianSameAsEnglish.inc"
     }},
    {"Svenska",
     &RPALanguageSvenska,
     "Svenska",
     0,
     1252,
     {
#include "lang/SvenskaSameAsEnglish.inc"
     }},
    {"Norsk",
     &RPALanguageNorsk,
     "Norsk (Bokmål)",
     0,
     1252,
     {
#include "lang/NorskSameAsEnglish.inc"
     }},
    {"German",
     &RPALanguageGerman,
     "German",
     0,
     1252,
     {
#include "lang/GermanSameAsEnglish.inc"
     }},
    {"Italian",
     &RPALanguageItalian,
     "Italian",
     0,
     1252,
     {
#include "lang/ItalianSameAsEnglish.inc"
     }},
    {"Francais",
     &RPALanguageFrancais,
     "Francais",
     0,
     1252,
     {
#include "lang/FrancaisSameAsEnglish.inc"
     }},
    {"Portuguese",
     &RPALanguagePortuguese,
     "Portuguese (Brazilian)",
     0,
     1252,
     {
#include "lang/PortugueseSameAsEnglish.inc"
     }},
    {"Czech",
     &RPALanguageCzech,
     "Czech",
     238,
     1250,
     {
#include "lang/CzechSameAsEnglish.inc"
     }},
    {"Dutch",
     &RPALanguageDutch,
     "Dutch (NL)",
     0,
     1252,
     {
#include "lang/DutchSameAsEnglish.inc"
     }},
    {"Slovak",
     &RPALanguageSlovak,
     "Slovak",
     238,
     1250,
     {
#include "lang/SlovakSameAsEnglish.inc"
     }},
    {"Farsi",
     &RPALanguageFarsi,
     "Farsi",
     178,
     1256,
     {
#include "lang/FarsiSameAsEnglish.inc"
     }},
    {"Lithuanian",
     &RPALanguageLithuanian,
     "Lithuanian",
     186,
     1257,
     {
#include "lang/LithuanianSameAsEnglish.inc"
     }},
    {"Spanish",
     &RPALanguageSpanish,
     "Spanish",
     0,
     1252,
     {
#include "lang/SpanishSameAsEnglish.inc"
     }},
    {"Ukrainian",
     &RPALanguageUkrainian,
     "Ukrainian",
     204,
     1251,
     {
#include "lang/UkrainianSameAsEnglish.inc"
     }},
    {"Turkish",
     &RPALanguageTurkish,
     "Turkish",
     162,
     1254,
     {
#include "lang/TurkishSameAsEnglish.inc"
     }},
    {"Byelorussian",
     &RPALanguageByelorussian,
     "Byelorussian",
     204,
     1251,
     {
#include "lang/ByelorussianSameAsEnglish.inc"
     }},
    {"ChineseSimplified",
     &RPALanguageChineseSimplified,
     "Chinese (Simplified)",
     134,
     936,
     {
#include "lang/ChineseSimplifiedSameAsEnglish.inc"
     }},
    {"Hungarian",
     &RPALanguageHungarian,
     "Hungarian",
     238,
     1250,
     {
#include "lang/HungarianSameAsEnglish.inc"
     }},
    {"Polish",
     &RPALanguagePolish,
     "Polish",
     238,
     1250,
     {
#include "lang/PolishSameAsEnglish.inc"
     }},
    {"ChineseBig5",
     &RPALanguageChineseBig5,
     "Chinese (Big5)",
     136,
     950,
     {
#include "lang/ChineseBig5SameAsEnglish.inc"
     }},
};

// Captions that a language shows without the accelerator of the English
// one: the Czech menu bar of the chat client is captioned without them.
const std::set<int>& WithoutAccelerator(const std::string& key) {
    // Both sets are static because the function returns a reference to one of them. For Czech, ids
    // 8 and 9 are not exempt and are compared like the rest.
    static const std::set<int> czech = {1, 2, 3, 4, 5, 6, 7, 10};
    static const std::set<int> none;
    return key == "Czech" ? czech : none;
}

// The directives the formatter fills, in order ("%s", "%d", "%-5.2f", ...);
// "%%" and a "%" that begins no directive (as in "10 %") are text.
std::vector<std::string> Placeholders(const std::string& text) {
    std::vector<std::string> found;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') continue;
        // Skips both characters, so that the second "%" is not taken for the start of a directive:
        // "%%d" holds none.
        if (i + 1 < text.size() && text[i + 1] == '%') {
            ++i;
            continue;
        }
        // Reads an optional "-", then digits and dots, then one conversion letter. In "%-5.2f" end
        // passes "-" and "5.2", stops at "f", and the whole six characters are kept. In "10 %" end
        // reaches the end of the text and nothing is kept.
        size_t end = i + 1;
        if (end < text.size() && text[end] == '-') ++end;
        while (end < text.size() &&
               (isdigit(static_cast<unsigned char>(text[end])) || text[end] == '.'))
            ++end;
        if (end < text.size() &&
            std::string_view("sducxXfegn").find(text[end]) != std::string_view::npos) {
            found.push_back(text.substr(i, end - i + 1));
            // Goes on behind the conversion letter. When no directive was found, i stays at the
            // "%" and the characters after it are scanned as usual.
            i = end;
        }
    }
    return found;
}

// Counts matches that do not overlap: "&&&" holds "&&" once. The searched text must not be empty,
// or the search would find the same place forever.
size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos;
         at = text.find(what, at + what.size()))
        ++n;
    return n;
}

bool HasAccelerator(const std::string& text) {
    // A doubled "&&" stands for a plain ampersand, so the pairs are taken out first and any "&"
    // still left marks an accelerator: "A && B" has none, while "&&&File" becomes "&File" and has
    // one.
    std::string single = text;
    for (size_t at; (at = single.find("&&")) != std::string::npos;)
        single.erase(at, 2);
    return single.find('&') != std::string::npos;
}

// Lists the ids for a failure message: 3 and 7 give "3, 7", and no ids give an empty text.
std::string Join(const std::vector<int>& ids) {
    std::string out;
    for (int id : ids)
        out += (out.empty() ? "" : ", ") + std::to_string(id);
    return out;
}

// Selects the language of the parameter before each test and collects its texts in UTF-8, so that
// they can be compared with the source tables whatever the code page.
class LanguageTable : public ::testing::TestWithParam<LanguageCase> {
protected:
    void SetUp() override {
        // The registry holds each name in the language's own code page, so the UTF-8 name is
        // converted before it is looked up.
        RPASelectLanguage(rtl::Utf8ToAnsi(GetParam().Name, GetParam().CodePage));
        // Every text as the registry gives it, back in UTF-8.
        for (int id = 0; id < RPAMessageCount; ++id)
            Texts.push_back(rtl::AnsiToUtf8(RPAGetMessage(id), GetParam().CodePage));
    }
    // The selected language is shared by the whole program, so English is put back for the tests
    // that run next.
    void TearDown() override { RPASelectLanguage("English (US)"); }

    // Reads the source table directly, as the registry answers in the selected language at this
    // point.
    static std::string English(int id) { return RPALanguageEnglish.Messages[id]; }

    // Filled in id order from 0, so the index is the message id.
    std::vector<std::string> Texts;
};

// The languages other than English itself.
class TranslatedTable : public LanguageTable {};

} // namespace

TEST(LanguageTables, RegisteredInOrderWithTheirCharsetsAndCodePages) {
    // The registry may hold further languages after these. The assertion stops the test early,
    // because the loop asks for a language at every index of kLanguages.
    ASSERT_GE(RPALanguages().GetCount(), static_cast<int>(std::size(kLanguages)));
    for (size_t i = 0; i < std::size(kLanguages); ++i) {
        const LanguageCase& expected = kLanguages[i];
        const TRPALanguageInfo& info = RPALanguages().GetLanguage(static_cast<int>(i));
        EXPECT_EQ(info.Name, rtl::Utf8ToAnsi(expected.Name, expected.CodePage)) << expected.Key;
        EXPECT_EQ(info.Charset, expected.Charset) << expected.Key;
        EXPECT_EQ(info.CodePage, expected.CodePage) << expected.Key;
        // The code page is stated both in the source table and in the registry entry, and the two
        // must agree.
        EXPECT_EQ(expected.Source->CodePage, expected.CodePage) << expected.Key;
        EXPECT_EQ(info.HelpFileName, "") << expected.Key;
    }
}

TEST_P(LanguageTable, EveryTextSurvivesTheCodePage) {
    std::vector<int> lost;
    // A character that the code page cannot hold comes back from the conversion as something else,
    // so its text no longer equals the UTF-8 source and the id is reported.
    for (int id = 0; id < RPAMessageCount; ++id)
        if (Texts[id] != GetParam().Source->Messages[id]) lost.push_back(id);
    EXPECT_TRUE(lost.empty()) << "changed by code page " << GetParam().CodePage << ": "
                              << Join(lost);
    EXPECT_EQ(RPALanguageCharset(), GetParam().Charset);
    EXPECT_EQ(RPALanguageCodePage(), GetParam().CodePage);
}

TEST_P(LanguageTable, PlaceholdersSeparatorsAndAcceleratorsMatchEnglish) {
    // Message 0 is the one text that must be empty, which is why the loops that forbid empty or
    // English texts start at 1.
    EXPECT_EQ(Texts[0], "");
    std::vector<int> placeholders, separators, accelerators, emptiness;
    const std::set<int>& withoutAccelerator = WithoutAccelerator(GetParam().Key);
    for (int id = 1; id < RPAMessageCount; ++id) {
        const std::string& text = Texts[id];
        const std::string english = English(id);
        // The lists are compared in order and by spelling, since the arguments are filled in by
        // position: "%d of %s" does not match "%s of %d".
        if (Placeholders(text) != Placeholders(english)) placeholders.push_back(id);
        if (Count(text, "|") != Count(english, "|")) separators.push_back(id);
        // An exempt id skips both tests, that of the accelerator and that of the doubled
        // ampersands.
        if (!withoutAccelerator.contains(id) && (HasAccelerator(text) != HasAccelerator(english) ||
                                                 Count(text, "&&") != Count(english, "&&")))
            accelerators.push_back(id);
        if (text.empty()) emptiness.push_back(id);
    }
    EXPECT_TRUE(placeholders.empty()) << "placeholders differ: " << Join(placeholders);
    EXPECT_TRUE(separators.empty()) << "\"|\" separators differ: " << Join(separators);
    EXPECT_TRUE(accelerators.empty()) << "accelerators differ: " << Join(accelerators);
    EXPECT_TRUE(emptiness.empty()) << "empty texts: " << Join(emptiness);
}

TEST_P(TranslatedTable, OnlyTheListedEntriesAreLeftInEnglish) {
    std::vector<int> unlisted, listedButTranslated;
    for (int id = 1; id < RPAMessageCount; ++id) {
        bool same = Texts[id] == English(id);
        bool listed = GetParam().SameAsEnglish.contains(id);
        // The two lists catch opposite mistakes: a text forgotten in English, and a list entry
        // left behind after the text was translated.
        if (same && !listed) unlisted.push_back(id);
        if (!same && listed) listedButTranslated.push_back(id);
    }
    EXPECT_TRUE(unlisted.empty()) << "English texts not listed: " << Join(unlisted);
    EXPECT_TRUE(listedButTranslated.empty())
        << "listed but not English: " << Join(listedButTranslated);
}

TEST_P(LanguageTable, ColourNamesFollowTheLanguage) {
    // The colour names are consecutive messages from RPAFirstColorMessage on, in the order of
    // RPAColors, so colour i must carry text RPAFirstColorMessage + i of the selected language.
    for (int i = 0; i < RPAColorCount; ++i)
        EXPECT_EQ(rtl::AnsiToUtf8(RPAColors()[i].Name, GetParam().CodePage),
                  Texts[RPAFirstColorMessage + i])
            << i;
}

// GoogleTest accepts only letters, digits and underscores in these names, so the key is used and
// not the display name, which may hold spaces and brackets. Keys must be unique for the same
// reason.
const auto kKeyOf = [](const auto& info) { return std::string(info.param.Key); };
INSTANTIATE_TEST_SUITE_P(AllLanguages, LanguageTable, ::testing::ValuesIn(kLanguages), kKeyOf);
// Starts one past the beginning to leave out English, whose texts would all count as untranslated.
// English therefore has to stay first in kLanguages.
INSTANTIATE_TEST_SUITE_P(AllTranslations, TranslatedTable,
                         ::testing::ValuesIn(std::begin(kLanguages) + 1, std::end(kLanguages)),
                         kKeyOf);
