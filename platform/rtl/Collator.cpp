/*
 * Wraps an ICU collator, opened once in the constructor and then only read, behind plain integer
 * results for comparison and version.
 */
#include "Collator.h"

#include "Exception.h"

#include <unicode/ucol.h>

namespace rtl {

namespace {
UCollator* Get(void* collator) {
    return static_cast<UCollator*>(collator);
}
} // namespace

TCollator::TCollator(const std::string& localeName, TCollationStrength strength)
    : name_(localeName) {
    UErrorCode status = U_ZERO_ERROR;
    UCollator* collator = ucol_open(localeName.c_str(), &status);
    if (U_FAILURE(status)) {
        // A throwing constructor never reaches the destructor, so the handle is closed here.
        ucol_close(collator);
        throw Exception("The collation \"" + localeName +
                        "\" is not available: " + u_errorName(status));
    }
    // Secondary strength compares letters and accents but not case; tertiary adds case.
    ucol_setStrength(collator,
                     strength == TCollationStrength::IgnoreCase ? UCOL_SECONDARY : UCOL_TERTIARY);
    collator_ = collator;
}

TCollator::~TCollator() {
    ucol_close(Get(collator_));
}

int TCollator::Compare(const char16_t* a, int32_t lengthA, const char16_t* b,
                       int32_t lengthB) const {
    switch (ucol_strcoll(Get(collator_), reinterpret_cast<const UChar*>(a), lengthA,
                         reinterpret_cast<const UChar*>(b), lengthB)) {
    case UCOL_LESS:
        return -1;
    case UCOL_GREATER:
        return 1;
    default:
        return 0;
    }
}

uint32_t TCollator::Version() const {
    UVersionInfo version;
    ucol_getVersion(Get(collator_), version);
    return uint32_t(version[0]) << 24 | uint32_t(version[1]) << 16 | uint32_t(version[2]) << 8 |
           version[3];
}

} // namespace rtl
