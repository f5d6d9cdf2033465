// The blocks of the Basic Multilingual Plane as the character tables of
// the symbol dialog list them: every block that already held a character
// in a given Unicode version, in code order, with its English name
// ("Latin-1 Supplement", "Halfwidth and Fullwidth Forms").
#pragma once

#include <string>
#include <vector>

namespace rtl {

struct TUnicodeBlock {
    char16_t First = 0;
    char16_t Last = 0;
    std::string Name;
};

std::vector<TUnicodeBlock> UnicodeBlocksOfBMP(int MajorVersion, int MinorVersion);

} // namespace rtl
