// The RTF helpers: escaping of text, field arguments and names, bookmark
// names.
#include "platform/rtl/CodePage.h"
#include "richtext/model/RPFMisc.h"
#include "richtext/model/RPFuncs.h"
#include "richtext/model/RPUni.h"

namespace richtext {

// ---- RTF ----

std::string RPEscapeRTFBytes(std::string_view S, bool BulletAndNbsp) {
    std::string out;
    for (char c : S) {
        auto b = static_cast<uint8_t>(c);
        if (b >= 32 && b <= 127)
            out.push_back(c);
        else if (BulletAndNbsp && b == 0x95)
            out += "\\bullet ";
        else if (BulletAndNbsp && b == 0xA0)
            out += "\\~";
        else
            out += "\\'" + rtl::LowerCase(rtl::IntToHex(b, 2));
    }
    return out;
}

std::string RPEscapeRTF(std::string_view Text, bool IsRTFCode, bool BulletAndNbsp) {
    std::string s = IsRTFCode ? std::string(Text) : RPPrefixCharsInSet(Text, '\\', "\\{}");
    return RPEscapeRTFBytes(s, BulletAndNbsp);
}

// A field argument doubles its backslashes; then the whole is escaped for
// RTF. The other order would leave a brace of the argument unescaped (its
// backslash doubled into a literal one), and the brace would open or close
// a group of the file.
std::string RPEscapeRTFFieldArg(std::string_view Text) {
    std::string s = RPPrefixCharsInSet(Text, '\\', "\\");
    s = RPPrefixCharsInSet(s, '\\', "\\{}");
    return RPEscapeRTFBytes(s, false);
}

std::string RPEscapeRTFName(std::string_view Text) {
    return RPEscapeRTFBytes(RPReplaceCharsInSet(Text, '_', "\\{}"), false);
}

std::string RPMakeRTFBookmarkName(std::string_view Text) {
    std::string s(Text);
    for (char& c : s)
        if (!rtl::IsAnsiAlphaNumeric(static_cast<uint8_t>(c))) c = '_';
    return RPEscapeRTFBytes(s, false);
}

void RPWriteRTFUnicodeText(rtl::TStream& Stream, std::string_view Text, int32_t CodePage,
                           bool IsRTFCode, bool WriteAnsiEquivalent) {
    static const std::pair<char16_t, const char*> kControlWords[] = {
        {149, "\\bullet "},   {160, "\\~"},         {173, "\\-"},           {8194, "\\enspace "},
        {8195, "\\emspace "}, {8197, "\\qmspace "}, {8211, "\\endash "},    {8212, "\\emdash "},
        {8216, "\\lquote "},  {8217, "\\rquote "},  {8220, "\\ldblquote "}, {8221, "\\rdblquote "}};
    for (char16_t c : RPRawToWideString(Text)) {
        if (c >= 1 && c <= 127) {
            RPFWrite(Stream, RPEscapeRTF(std::string(1, static_cast<char>(c)), IsRTFCode, true));
            continue;
        }
        const char* word = nullptr;
        if (!IsRTFCode)
            for (const auto& [unit, controlWord] : kControlWords)
                if (unit == c) word = controlWord;
        if (word) {
            RPFWrite(Stream, word);
            continue;
        }
        const std::string code = "\\u" + rtl::IntToStr(static_cast<int16_t>(c)) + " ";
        // Under \uc0 a reader skips nothing after \u: a fallback would be
        // read as a second character.
        if (!WriteAnsiEquivalent) {
            RPFWrite(Stream, code);
            continue;
        }
        // Under \uc1 a reader that knows \u skips the fallback, one that does
        // not shows it. It is plain text: a control word there would be
        // shown by both.
        std::string fallback = RPUnicodeToAnsi(CodePage, RPWideStringToRaw(std::u16string(1, c)));
        if (fallback.empty()) fallback = "?";
        const bool uc = fallback.size() != 1;
        if (uc) RPFWrite(Stream, "\\uc" + rtl::IntToStr(static_cast<int64_t>(fallback.size())));
        RPFWrite(Stream, code + RPEscapeRTF(fallback, false, false));
        if (uc) RPFWrite(Stream, "\\uc1 ");
    }
}

} // namespace richtext
