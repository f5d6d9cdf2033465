#include "TextCharClasses.h"

#include <unicode/uchar.h>

namespace gui {

namespace {

// Characters a simple text may hold: letters, digits and punctuation of
// scripts whose glyphs go one after another (Latin, Greek, Cyrillic,
// Hebrew letters, the general punctuation, CJK ideographs, kana and Hangul
// syllables), but no controls, marks, format characters or separators.
bool IsSimpleChar(char16_t c) {
    if (c < 0x0530) {
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || c == 0xAD) return false;
        if (c >= 0x0300 && c < 0x0370) return false; // combining marks
        if (c >= 0x0483 && c < 0x048A) return false; // Cyrillic marks
        return true;
    }
    struct Range {
        char16_t first, last;
    };
    static constexpr Range ranges[] = {
        {0x05D0, 0x05EA}, {0x05EF, 0x05F4}, // Hebrew letters and punctuation
        {0x2010, 0x2027},                   // dashes, quotation marks, ellipsis
        {0x2030, 0x205E},                   // per mille, primes, more punctuation
        {0x20A0, 0x20C0},                   // currency signs
        {0x2100, 0x214F},                   // letterlike symbols
        {0x3000, 0x3029}, {0x3030, 0x303F}, // CJK symbols (not the tone marks)
        {0x3041, 0x3096}, {0x309B, 0x30FF}, // kana (not the voicing marks)
        {0x3400, 0x4DBF}, {0x4E00, 0x9FFF}, // CJK ideographs
        {0xAC00, 0xD7A3},                   // Hangul syllables
        {0xFF01, 0xFF60},                   // full-width forms
    };
    for (const Range& r : ranges)
        if (c >= r.first && c <= r.last) return true;
    return false;
}

uint8_t UnitClass(char16_t c) {
    uint8_t classes = 0;
    // In a left-to-right run no right-to-left letter; in a right-to-left
    // one no character that is shown mirrored there.
    if (IsSimpleChar(c)) {
        const bool hebrew = c >= 0x0590 && c < 0x0600;
        if (!hebrew) classes |= tccSimpleLeftToRight;
        if (hebrew || !u_isMirrored(c)) classes |= tccSimpleRightToLeft;
    }
    switch (u_charDirection(c)) {
    case U_LEFT_TO_RIGHT:
        classes |= tccStrongLeft;
        break;
    case U_RIGHT_TO_LEFT:
        classes |= tccStrongRight;
        break;
    case U_WHITE_SPACE_NEUTRAL:
    case U_OTHER_NEUTRAL:
    case U_EUROPEAN_NUMBER_SEPARATOR:
    case U_EUROPEAN_NUMBER_TERMINATOR:
    case U_COMMON_NUMBER_SEPARATOR:
        classes |= tccNeutral;
        break;
    default:
        break;
    }
    if ((c >= 0x0590 && c < 0x0900) || (c >= 0xD800 && c < 0xE000) || c >= 0xFB1D || c == 0x200E ||
        c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069))
        classes |= tccMayReorder;
    return classes;
}

} // namespace

TTextCharClasses::TTextCharClasses() {
    for (uint32_t c = 0; c < 0x10000; ++c)
        classes_[c] = UnitClass(static_cast<char16_t>(c));
}

const TTextCharClasses& TTextCharClasses::Get() {
    static const TTextCharClasses table;
    return table;
}

} // namespace gui
