/*
 * Turns the text of one RTF field instruction into a small result the reader can act on, keeping
 * no state between calls. The parsers for pictures, symbols and sequences first test the keyword
 * without regard to case and give nullopt when it is not theirs, so a caller can try them one
 * after another. Pictures and sequences take their operand from RPRTFGetFieldArgument, while the
 * symbol parser finds its switches itself.
 */
#include "RPRTFFields.h"

#include "platform/rtl/SysUtils.h"

#include <algorithm>

namespace richtext {

namespace {

// The word has to be passed in upper case, since only the text is converted before comparing.
bool StartsWithUpper(std::string_view text, std::string_view word) {
    return text.size() >= word.size() && rtl::UpperCase(text.substr(0, word.size())) == word;
}

// A run of decimal digits; nullopt when there is none or it does not fit.
std::optional<int32_t> Digits(std::string_view text) {
    // Reading stops at the first other character, so "12 x" gives 12 and "-3" gives nothing.
    size_t n = 0;
    while (n < text.size() && text[n] >= '0' && text[n] <= '9')
        ++n;
    int32_t value = 0;
    if (n == 0 || !rtl::TryStrToInt(text.substr(0, n), value)) return std::nullopt;
    return value;
}

} // namespace

std::optional<TRPRTFFieldArgument> RPRTFGetFieldArgument(std::string_view Instruction,
                                                         bool BackslashAllowed) {
    const size_t n = Instruction.size();
    size_t start = 0;
    // An argument needs a space before it, so the scan begins at 1 and a start of 0 can mean that
    // none was found.
    for (size_t i = 1; i < n && start == 0; ++i) {
        const char c = Instruction[i];
        if (c == '\\' && !BackslashAllowed) return std::nullopt;
        if (c != ' ' && c != '\\' && Instruction[i - 1] == ' ') start = i;
    }
    if (start == 0) return std::nullopt;
    size_t end = n;
    if (Instruction[start] == '"') {
        // Beginning two characters on keeps the opening quote from serving as the closing one.
        // Without a quote followed by a space the argument runs to the end.
        for (size_t j = start + 2; j < n; ++j)
            if (Instruction[j] == ' ' && Instruction[j - 1] == '"') {
                end = j;
                break;
            }
    } else {
        end = std::min(n, Instruction.find(' ', start));
    }
    TRPRTFFieldArgument argument;
    argument.Start = static_cast<int32_t>(start);
    argument.Length = static_cast<int32_t>(end - start);
    std::string_view text = Instruction.substr(start, end - start);
    if (text.size() > 1 && text[0] == '"') text = text.substr(1, text.size() - 2);
    argument.Text = std::string(text);
    return argument;
}

std::optional<std::string> RPRTFIncludePictureName(std::string_view Instruction,
                                                   std::string_view BasePath) {
    std::string_view instruction = Instruction;
    if (instruction.starts_with('\\')) instruction.remove_prefix(1);
    if (!StartsWithUpper(instruction, "INCLUDEPICTURE") && !StartsWithUpper(instruction, "IMPORT"))
        return std::nullopt;
    std::optional<TRPRTFFieldArgument> argument = RPRTFGetFieldArgument(instruction, true);
    if (!argument || argument->Text.empty()) return std::nullopt;
    std::string name;
    // A backslash is dropped when the name already ends with one. The first character is kept in
    // any case, so name[0] below exists.
    for (char c : argument->Text)
        if (c != '\\' || !name.ends_with('\\')) name.push_back(c);
    const auto isSeparator = [](char c) { return c == '/' || c == '\\'; };
    // Avoids a doubled separator where the two parts meet; none is added when both lack one.
    if (!BasePath.empty() && isSeparator(BasePath.back()) && isSeparator(name[0])) name.erase(0, 1);
    // A drive letter or a colon means nothing here: every name a file gives
    // is looked up under that file's folder, never the working folder.
    name.insert(0, BasePath);
    return name;
}

std::optional<TRPRTFSymbolField> RPRTFParseSymbolField(std::string_view Instruction) {
    if (!StartsWithUpper(Instruction, "SYMBOL") || Instruction.size() < 8) return std::nullopt;
    const std::string_view text = Instruction.substr(7);
    TRPRTFSymbolField field;

    int32_t code = 0;
    if (!rtl::TryStrToInt(text.substr(0, text.find(' ')), code) || code < 1 || code > 255)
        return std::nullopt;
    field.Code = static_cast<uint8_t>(code);

    // In SYMBOL 183 \f "Symbol" \s 10 the text after the keyword has this switch at 4 and quotes
    // at 7 and 14, which gives six characters from 8.
    const size_t font = text.find("\\f");
    if (font == std::string_view::npos || font + 3 >= text.size() || text[font + 3] != '"')
        return std::nullopt;
    const size_t quote = text.find('"', font + 4);
    if (quote == std::string_view::npos) return std::nullopt;
    field.FontName = std::string(text.substr(font + 4, quote - font - 4));

    const size_t size = text.find("\\s");
    if (size == std::string_view::npos || size + 3 > text.size()) return std::nullopt;
    std::string number(text.substr(size + 3, text.find(' ', size + 3) - (size + 3)));
    // Written with either decimal separator, read the same everywhere.
    std::replace(number.begin(), number.end(), ',', '.');
    // The negated range test also refuses a NaN, which compares false with everything.
    if (!rtl::TryStrToFloat(number, field.Size) || !(field.Size > 0 && field.Size < 0x7FFF))
        return std::nullopt;
    return field;
}

std::optional<TRPRTFSeqField> RPRTFParseSeqField(std::string_view Instruction) {
    if (!StartsWithUpper(Instruction, "SEQ")) return std::nullopt;
    TRPRTFSeqField field;
    std::string rest(Instruction);
    if (std::optional<TRPRTFFieldArgument> argument = RPRTFGetFieldArgument(Instruction, true)) {
        field.Name = argument->Text;
        // Removed with its quotes, so that a sequence name cannot be taken for a switch. Start
        // counts from the beginning of the instruction, so the keyword has to go afterwards.
        rest.erase(argument->Start, argument->Length);
    }
    rest.erase(0, 3);
    static constexpr std::string_view kFormats[] = {"alphabetic", "ALPHABETIC", "roman", "ROMAN"};
    for (size_t i = 0; i < std::size(kFormats); ++i)
        if (rest.find("\\* " + std::string(kFormats[i])) != std::string::npos) {
            // Relies on kFormats following the order of TRPRTFSeqType after the decimal entry:
            // "roman" is at 2 and gives 3, rtf_seqLowerRoman.
            field.NumberingType = static_cast<TRPRTFSeqType>(i + 1);
            break;
        }
    if (size_t reset = rest.find("\\r "); reset != std::string::npos)
        if (std::optional<int32_t> start = Digits(std::string_view(rest).substr(reset + 3))) {
            field.Reset = true;
            field.StartFrom = *start;
        }
    return field;
}

} // namespace richtext
