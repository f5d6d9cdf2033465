// The writing direction a character gives a run of text, as the platform's
// character classification answers it (the second classification of
// characters): left-to-right, right-to-left, or neither.
#pragma once

#include <cstdint>

namespace rtl {

enum TCharDirection : uint8_t { cdOther = 0, cdLeftToRight = 1, cdRightToLeft = 2 };

// Strong left-to-right letters are cdLeftToRight, Hebrew and Arabic letters
// (and the other strong right-to-left classes) cdRightToLeft; digits,
// blanks, punctuation, marks and unpaired surrogates are cdOther.
TCharDirection GetCharDirection(char32_t Ch);

} // namespace rtl
