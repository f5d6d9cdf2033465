/*
 * Builds the block list by walking every code from 0 to FFFF and closing a run whenever ICU
 * reports a different block. A run is kept only if one of its codes was assigned by the requested
 * version, and its name is then respelled for display.
 */
#include "platform/rtl/UnicodeBlocks.h"

#include <unicode/uchar.h>

namespace rtl {

namespace {

// The search resumes after the inserted text, so a replacement is never scanned again.
void ReplaceAll(std::string& Text, const std::string& From, const std::string& To) {
    for (size_t at = Text.find(From); at != std::string::npos; at = Text.find(From, at + To.size()))
        Text.replace(at, From.size(), To);
}

// The data's property name ("Latin_1_Supplement", "Arabic_Presentation_
// Forms_A") written as the block lists write it.
std::string ShownName(const char* PropertyName) {
    // Underscores go first, since the later patterns contain spaces. "Arabic_Presentation_Forms_A"
    // ends as "Arabic Presentation Forms-A".
    std::string name = PropertyName ? PropertyName : "";
    ReplaceAll(name, "_", " ");
    ReplaceAll(name, " And ", " and ");
    ReplaceAll(name, " For ", " for ");
    ReplaceAll(name, "Latin 1", "Latin-1");
    if (name.size() > 2 && name[name.size() - 2] == ' ' &&
        (name.back() == 'A' || name.back() == 'B'))
        name[name.size() - 2] = '-';
    return name;
}

bool AssignedBy(UChar32 Code, int MajorVersion, int MinorVersion) {
    UVersionInfo age;
    u_charAge(Code, age);
    // Age 0 marks an unassigned code. For version 3.0, an age of 2.1 passes and 3.1 does not.
    if (age[0] == 0) return false;
    return age[0] < MajorVersion || (age[0] == MajorVersion && age[1] <= MinorVersion);
}

} // namespace

std::vector<TUnicodeBlock> UnicodeBlocksOfBMP(int MajorVersion, int MinorVersion) {
    std::vector<TUnicodeBlock> blocks;
    UBlockCode current = UBLOCK_NO_BLOCK;
    UChar32 start = 0;
    bool known = false;
    const auto close = [&](UChar32 Last) {
        if (current == UBLOCK_NO_BLOCK || !known) return;
        blocks.push_back(
            {static_cast<char16_t>(start), static_cast<char16_t>(Last),
             ShownName(u_getPropertyValueName(UCHAR_BLOCK, current, U_LONG_PROPERTY_NAME))});
    };
    for (UChar32 code = 0; code <= 0xFFFF; ++code) {
        const UBlockCode block = ublock_getCode(code);
        if (block != current) {
            close(code - 1);
            current = block;
            start = code;
            known = false;
        }
        known = known || AssignedBy(code, MajorVersion, MinorVersion);
    }
    // No block change follows the last code, so the final run is closed here.
    close(0xFFFF);
    return blocks;
}

} // namespace rtl
