/*
 * Folds ICU's bidirectional classes into three answers; embedding and override controls count with
 * the letters of their direction, and classes not listed give cdOther.
 */
#include "platform/rtl/CharDirection.h"

#include <unicode/uchar.h>

namespace rtl {

TCharDirection GetCharDirection(char32_t Ch) {
    switch (u_charDirection(static_cast<UChar32>(Ch))) {
    case U_LEFT_TO_RIGHT:
    case U_LEFT_TO_RIGHT_EMBEDDING:
    case U_LEFT_TO_RIGHT_OVERRIDE:
        return cdLeftToRight;
    case U_RIGHT_TO_LEFT:
    case U_RIGHT_TO_LEFT_ARABIC:
    case U_RIGHT_TO_LEFT_EMBEDDING:
    case U_RIGHT_TO_LEFT_OVERRIDE:
        return cdRightToLeft;
    default:
        return cdOther;
    }
}

} // namespace rtl
