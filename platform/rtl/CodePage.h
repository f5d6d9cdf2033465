// 8-bit texts in Windows code pages and their conversion to and from UTF-16
// and UTF-8. Conversions follow Windows: a character that the target code
// page cannot hold becomes "?"; a byte that the code page leaves undefined
// maps to the same-valued code point. The ANSI code page is windows-1250,
// whatever the process locale says.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace rtl {

constexpr int CP_ANSI = 1250;
constexpr int CP_UTF8 = 65001;

// Whether the code page can be converted here (iconv knows it).
bool IsCodePageSupported(int codePage);

std::u16string AnsiToUnicode(std::string_view text, int codePage = CP_ANSI);
// Whether a single-byte code page gives the byte a character of its own.
// False only for a byte the code page leaves undefined; a byte of a
// multi-byte or unknown code page is not judged alone, so it answers true.
bool IsDefinedByte(unsigned char byte, int codePage = CP_ANSI);
std::string UnicodeToAnsi(std::u16string_view text, int codePage = CP_ANSI);

std::string Utf16ToUtf8(std::u16string_view text);
std::u16string Utf8ToUtf16(std::string_view text);

// Code page text <-> UTF-8, for literals kept as source text and for tests.
std::string AnsiToUtf8(std::string_view text, int codePage = CP_ANSI);
std::string Utf8ToAnsi(std::string_view text, int codePage = CP_ANSI);

// The longest start of text that is at most maxBytes long and does not end
// inside a character: single-byte code pages cut anywhere, double-byte and
// UTF-8 texts only between whole characters (a byte that starts no valid
// character counts as one character of its own).
std::string_view AnsiTruncate(std::string_view text, size_t maxBytes, int codePage = CP_ANSI);

// Character classes of every byte as the code page sees them; the table is
// made once per code page and lives until exit, so hot loops may keep it.
struct TCharClassTable {
    bool alpha[256];
    bool alnum[256];
};
const TCharClassTable& CharClasses(int codePage = CP_ANSI);

inline bool IsAnsiAlpha(unsigned char c, int codePage = CP_ANSI) {
    return CharClasses(codePage).alpha[c];
}
inline bool IsAnsiAlphaNumeric(unsigned char c, int codePage = CP_ANSI) {
    return CharClasses(codePage).alnum[c];
}

// Locale-aware case mapping of each character, one byte in, one byte out
// (lengths never change).
std::string AnsiUpperCase(std::string_view text, int codePage = CP_ANSI);
std::string AnsiLowerCase(std::string_view text, int codePage = CP_ANSI);
// The same for UTF-16, unit for unit (a surrogate stays as it is), so that
// positions in the result are positions in the text.
std::u16string WideUpperCase(std::u16string_view text);

// Case-insensitive comparison of two code page texts by their Unicode
// characters: < 0, 0 or > 0.
int AnsiCompareText(std::string_view a, std::string_view b, int codePage = CP_ANSI);
bool AnsiSameText(std::string_view a, std::string_view b, int codePage = CP_ANSI);

} // namespace rtl
