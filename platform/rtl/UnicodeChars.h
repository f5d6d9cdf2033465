// Character facts and normalisation of Unicode text from the platform's
// character database: the composed (NFC) form of a text, the non-spacing
// marks and the upper case of a code point.
#pragma once

#include <string>
#include <string_view>

namespace rtl {

// The text with decomposed sequences composed; the text itself when the
// character database cannot compose it.
std::u16string ComposeText(std::u16string_view Text);
bool IsNonSpacingMark(char32_t Ch);
// The simple (one code point) upper case.
char32_t UpperCaseChar(char32_t Ch);

} // namespace rtl
