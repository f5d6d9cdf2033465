/*
 * Answers grapheme and line-break questions from ICU's character data. The two boundary searches
 * share one helper and its per-thread iterator, while IsBoundaryBetween answers from a table of
 * bits built on its first call, without any search. LineBreakClass maps ICU's classes to the
 * smaller set of the header.
 */
#include "platform/rtl/TextBoundaries.h"

#include <bitset>
#include <memory>
#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>

namespace rtl {

namespace {
// Returns -1 both on an ICU failure and when no boundary lies in that direction. ICU keeps a
// reference to the text rather than a copy, so each call must set its own text before searching;
// the pointer left from an earlier call may be dead.
int32_t CharacterBoundary(std::u16string_view text, int32_t unit, bool forward) {
    // Opening an iterator loads its rules: one per thread serves every call.
    thread_local std::unique_ptr<UBreakIterator, decltype(&ubrk_close)> it{nullptr, ubrk_close};
    UErrorCode status = U_ZERO_ERROR;
    if (!it) {
        it.reset(ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status));
        if (U_FAILURE(status)) {
            // Leaving the pointer null makes the next call on this thread try to open the iterator
            // again.
            it.reset();
            return -1;
        }
    }
    ubrk_setText(it.get(), reinterpret_cast<const UChar*>(text.data()),
                 static_cast<int32_t>(text.size()), &status);
    if (U_FAILURE(status)) return -1;
    // Both searches are strict: unit itself is never returned. In "e", U+0301, "x", forward from 0
    // gives 2 and backward from 2 gives 0; forward from the end gives -1.
    int32_t boundary = forward ? ubrk_following(it.get(), unit) : ubrk_preceding(it.get(), unit);
    return boundary == UBRK_DONE ? -1 : boundary;
}
} // namespace

int32_t NextCharacterBoundary(std::u16string_view Text, int32_t Unit) {
    return CharacterBoundary(Text, Unit, true);
}

int32_t PreviousCharacterBoundary(std::u16string_view Text, int32_t Unit) {
    return CharacterBoundary(Text, Unit, false);
}

// True for "a" and "b". False only means the pair alone does not settle it, as with "e" and
// U+0301, and a real search is then needed. Surrogates are left out because half a pair does not
// tell which character it belongs to.
bool IsBoundaryBetween(char16_t Before, char16_t After) {
    // The property of every unit once, a bit each: the caret steps and the
    // wrapping ask for every character of a line.
    static const std::bitset<0x10000> other = [] {
        std::bitset<0x10000> bits;
        for (UChar32 c = 0; c < 0x10000; ++c)
            bits[static_cast<size_t>(c)] =
                !U16_IS_SURROGATE(c) &&
                u_getIntPropertyValue(c, UCHAR_GRAPHEME_CLUSTER_BREAK) == U_GCB_OTHER;
        return bits;
    }();
    return other[Before] && other[After];
}

// Letters, spaces and mandatory breaks are among the classes that fall to lbOther, so a caller has
// to recognise those by other means.
TUnicodeLineBreak LineBreakClass(char32_t Ch) {
    switch (u_getIntPropertyValue(static_cast<UChar32>(Ch), UCHAR_LINE_BREAK)) {
    case U_LB_OPEN_PUNCTUATION:
        return lbOpenPunctuation;
    case U_LB_CLOSE_PUNCTUATION:
        return lbClosePunctuation;
    case U_LB_CLOSE_PARENTHESIS:
        return lbCloseParenthesis;
    case U_LB_QUOTATION:
        return lbQuotation;
    case U_LB_GLUE:
        return lbGlue;
    case U_LB_WORD_JOINER:
        return lbWordJoiner;
    case U_LB_NONSTARTER:
        return lbNonstarter;
    case U_LB_CONDITIONAL_JAPANESE_STARTER:
        return lbConditionalJapaneseStarter;
    case U_LB_EXCLAMATION:
        return lbExclamation;
    case U_LB_BREAK_SYMBOLS:
        return lbBreakSymbols;
    case U_LB_INFIX_NUMERIC:
        return lbInfixNumeric;
    case U_LB_PREFIX_NUMERIC:
        return lbPrefixNumeric;
    case U_LB_POSTFIX_NUMERIC:
        return lbPostfixNumeric;
    case U_LB_NUMERIC:
        return lbNumeric;
    case U_LB_IDEOGRAPHIC:
        return lbIdeographic;
    case U_LB_H2:
        return lbHangulLV;
    case U_LB_H3:
        return lbHangulLVT;
    case U_LB_JL:
        return lbHangulL;
    case U_LB_JV:
        return lbHangulV;
    case U_LB_JT:
        return lbHangulT;
    case U_LB_INSEPARABLE:
        return lbInseparable;
    case U_LB_HYPHEN:
        return lbHyphen;
    case U_LB_BREAK_AFTER:
        return lbBreakAfter;
    case U_LB_BREAK_BEFORE:
        return lbBreakBefore;
    case U_LB_BREAK_BOTH:
        return lbBreakBoth;
    case U_LB_ZWSPACE:
        return lbZeroWidthSpace;
    case U_LB_COMBINING_MARK:
        return lbCombiningMark;
    case U_LB_ZWJ:
        return lbZeroWidthJoiner;
    default:
        return lbOther;
    }
}

} // namespace rtl
