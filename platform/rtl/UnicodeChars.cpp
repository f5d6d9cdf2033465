/*
 * Composes text to NFC and looks up single characters through ICU; when normalisation fails, the
 * text comes back unchanged.
 */
#include "platform/rtl/UnicodeChars.h"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>

namespace rtl {

std::u16string ComposeText(std::u16string_view Text) {
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* nfc = unorm2_getNFCInstance(&status);
    if (U_FAILURE(status)) return std::u16string(Text);
    // Composition can lengthen a text in rare cases: a second call gets the
    // room the first one asked for.
    std::u16string composed(Text.size(), u'\0');
    // On overflow ICU still returns the length it needs, which sizes the second attempt. U+0958
    // alone becomes two units, so its first attempt overflows; "e" with U+0301 shrinks to one.
    for (int attempt = 0; attempt < 2; ++attempt) {
        status = U_ZERO_ERROR;
        int32_t length = unorm2_normalize(nfc, reinterpret_cast<const UChar*>(Text.data()),
                                          static_cast<int32_t>(Text.size()),
                                          reinterpret_cast<UChar*>(composed.data()),
                                          static_cast<int32_t>(composed.size()), &status);
        if (U_SUCCESS(status)) {
            composed.resize(static_cast<size_t>(length));
            return composed;
        }
        if (status != U_BUFFER_OVERFLOW_ERROR) break;
        composed.resize(static_cast<size_t>(length));
    }
    return std::u16string(Text);
}

bool IsNonSpacingMark(char32_t Ch) {
    return u_charType(static_cast<UChar32>(Ch)) == U_NON_SPACING_MARK;
}

char32_t UpperCaseChar(char32_t Ch) {
    // This mapping is one character to one, so U+00DF stays as it is instead of becoming "SS".
    return static_cast<char32_t>(u_toupper(static_cast<UChar32>(Ch)));
}

} // namespace rtl
