// Boundaries and break properties of Unicode text, as the platform's
// character database gives them: where a user-perceived character (a
// grapheme cluster) begins and ends, and each code point's line-break class.
#pragma once

#include <cstdint>
#include <string_view>

namespace rtl {

// The character boundary after (or before) a 0-based code-unit index of
// UTF-16 text; -1 when there is none.
int32_t NextCharacterBoundary(std::u16string_view Text, int32_t Unit);
int32_t PreviousCharacterBoundary(std::u16string_view Text, int32_t Unit);
// Whether a character boundary lies between two adjacent code units
// whatever text is around them (both are characters that never join
// another): a step over most text without a boundary search.
bool IsBoundaryBetween(char16_t Before, char16_t After);

// The Unicode line-break classes the wrapping rules tell apart; the others
// are lbOther.
enum TUnicodeLineBreak : uint8_t {
    lbOther,
    lbOpenPunctuation,
    lbClosePunctuation,
    lbCloseParenthesis,
    lbQuotation,
    lbGlue,
    lbWordJoiner,
    lbNonstarter,
    lbConditionalJapaneseStarter,
    lbExclamation,
    lbBreakSymbols,
    lbInfixNumeric,
    lbPrefixNumeric,
    lbPostfixNumeric,
    lbNumeric,
    lbIdeographic,
    lbHangulLV,
    lbHangulLVT,
    lbHangulL,
    lbHangulV,
    lbHangulT,
    lbInseparable,
    lbHyphen,
    lbBreakAfter,
    lbBreakBefore,
    lbBreakBoth,
    lbZeroWidthSpace,
    lbCombiningMark,
    lbZeroWidthJoiner
};

TUnicodeLineBreak LineBreakClass(char32_t Ch);

} // namespace rtl
