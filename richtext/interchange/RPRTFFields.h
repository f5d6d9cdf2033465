// The field instructions the RTF reader acts on: the argument of an
// instruction, INCLUDEPICTURE and IMPORT file names, SYMBOL characters and
// SEQ sequences. Numbers are read without regard to the process locale.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace richtext {

enum TRPRTFSeqType {
    rtf_seqDecimal,
    rtf_seqLowerAlpha,
    rtf_seqUpperAlpha,
    rtf_seqLowerRoman,
    rtf_seqUpperRoman
};

// The first argument of an instruction: Start (0-based) and Length give it
// as written, Text without the double quotes that enclose it.
struct TRPRTFFieldArgument {
    std::string Text;
    int32_t Start = 0;
    int32_t Length = 0;
};

// The argument starts at the first character after a space that is neither
// a space nor a backslash; a quoted one ends at a quote followed by a space.
// Without BackslashAllowed a backslash before it means there is none.
std::optional<TRPRTFFieldArgument> RPRTFGetFieldArgument(std::string_view Instruction,
                                                         bool BackslashAllowed);

// The picture file an INCLUDEPICTURE or IMPORT instruction (trimmed) names,
// runs of backslashes made single and put after BasePath; nullopt for other instructions or when no
// file is named.
std::optional<std::string> RPRTFIncludePictureName(std::string_view Instruction,
                                                   std::string_view BasePath);

// SYMBOL code \f "font" \s size: all three must be there and be numbers;
// the code must be an 8-bit character.
struct TRPRTFSymbolField {
    uint8_t Code = 0;
    std::string FontName;
    double Size = 0; // points
};
std::optional<TRPRTFSymbolField> RPRTFParseSymbolField(std::string_view Instruction);

// SEQ name [\* alphabetic|ALPHABETIC|roman|ROMAN] [\r N].
struct TRPRTFSeqField {
    std::string Name;
    TRPRTFSeqType NumberingType = rtf_seqDecimal;
    bool Reset = false;
    int32_t StartFrom = 0;
};
std::optional<TRPRTFSeqField> RPRTFParseSeqField(std::string_view Instruction);

} // namespace richtext
