/*
 * Changes case one UTF-16 unit at a time with ICU's single-character mappings. Code-page text goes
 * through UTF-16 and back, and what the round trip cannot keep is restored from the input.
 */
#include "platform/rtl/CaseMapping.h"

#include "platform/rtl/CodePage.h"

#include <unicode/uchar.h>

namespace rtl {

namespace {

// The one-unit case partner, or the unit itself when the partner lies
// outside the basic plane or the unit is half of a surrogate pair.
char16_t MapUnit(char16_t Ch, bool Upper) {
    if (Ch >= 0xD800 && Ch <= 0xDFFF) return Ch;
    const UChar32 mapped = Upper ? u_toupper(Ch) : u_tolower(Ch);
    return mapped <= 0xFFFF ? static_cast<char16_t>(mapped) : Ch;
}

} // namespace

bool IsWideLetterOrDigit(char16_t Ch) {
    return u_isalnum(Ch) != 0;
}

std::u16string WideChangeCase(std::u16string_view Text, TTextCase Case, bool ContinuesWord) {
    std::u16string out(Text);
    bool inWord = ContinuesWord;
    for (char16_t& ch : out) {
        // Tested before the mapping, the unit decides whether the next one starts a word: "ab 1c"
        // in title case gives "Ab 1c", as the digit begins the second word.
        const bool wordChar = IsWideLetterOrDigit(ch);
        const bool upper = Case == TTextCase::Upper || (Case == TTextCase::Title && !inWord);
        ch = MapUnit(ch, upper);
        inWord = wordChar;
    }
    return out;
}

std::string AnsiChangeCase(std::string_view Text, int CodePage, TTextCase Case,
                           bool ContinuesWord) {
    const std::u16string wide = AnsiToUnicode(Text, CodePage);
    std::string result = UnicodeToAnsi(WideChangeCase(wide, Case, ContinuesWord), CodePage);
    // A changed length would break the match of positions, so the text is returned as it was.
    if (result.size() != Text.size()) return std::string(Text);
    // A new ? stands for a character the code page lacks, so the original byte goes back.
    for (size_t i = 0; i < result.size(); ++i)
        if (result[i] == '?' && Text[i] != '?') result[i] = Text[i];
    return result;
}

TLetterCases WideLetterCases(std::u16string_view Text) {
    TLetterCases cases;
    for (char16_t ch : Text) {
        if (u_islower(ch)) cases.HasLower = true;
        if (u_isupper(ch) || u_istitle(ch)) cases.HasUpper = true;
        if (cases.HasLower && cases.HasUpper) break;
    }
    return cases;
}

} // namespace rtl
