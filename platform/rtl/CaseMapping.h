// Case changes of text that keep every character in its place: each UTF-16
// unit (each byte of one-byte code-page text) is mapped to one unit, so a
// position in the result is the same position in the text ("ß" stays "ß"
// in upper case). Title case makes upper case every letter or digit that
// starts a word and lower case the rest.
#pragma once

#include <string>
#include <string_view>

namespace rtl {

enum class TTextCase { Lower, Upper, Title };

// ContinuesWord: the text goes on a word begun before it (title case then
// leaves its first character lower case).
std::u16string WideChangeCase(std::u16string_view Text, TTextCase Case, bool ContinuesWord);
// The same for text in a code page; a character whose other case the code
// page lacks stays as it is.
std::string AnsiChangeCase(std::string_view Text, int CodePage, TTextCase Case, bool ContinuesWord);

bool IsWideLetterOrDigit(char16_t Ch);
// Whether the text holds a lower-case / an upper-case letter.
struct TLetterCases {
    bool HasLower = false;
    bool HasUpper = false;
};
TLetterCases WideLetterCases(std::u16string_view Text);

} // namespace rtl
