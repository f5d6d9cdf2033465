/*
 * Converts colours, character sets, integers, lengths and flags to and from the text of XML
 * attributes. Two constant tables serve the names in both directions by a linear search. Number
 * text is read in one place, RPXMLTextToInt, which the colour and length readers call too, so they
 * take the same decimal and "$" forms. Lenient readers return nothing for text they cannot read,
 * and the strict ones wrap them and raise EConvertError instead. No state is kept between calls.
 */
#include "richtext/xml/RPXMLValues.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace richtext {

namespace {

struct NamedValue {
    const char* name;
    // 64 bits wide, since entries such as 0xFF000005 do not fit a positive int32_t.
    int64_t value;
};

// Red is the lowest byte and blue the third, so 0x0000FF is clRed. The spelling here is what gets
// written; reading ignores case.
constexpr NamedValue kColors[] = {
    {"clBlack", 0x000000},
    {"clMaroon", 0x000080},
    {"clGreen", 0x008000},
    {"clOlive", 0x008080},
    {"clNavy", 0x800000},
    {"clPurple", 0x800080},
    {"clTeal", 0x808000},
    {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},
    {"clLime", 0x00FF00},
    {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},
    {"clFuchsia", 0xFF00FF},
    {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0},
    {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},
    {"clMedGray", 0xA4A0A0},
    {"clNone", 0x1FFFFFFF},
    {"clDefault", 0x20000000},
    {"clScrollBar", 0xFF000000},
    {"clBackground", 0xFF000001},
    {"clActiveCaption", 0xFF000002},
    {"clInactiveCaption", 0xFF000003},
    {"clMenu", 0xFF000004},
    {"clWindow", 0xFF000005},
    {"clWindowFrame", 0xFF000006},
    {"clMenuText", 0xFF000007},
    {"clWindowText", 0xFF000008},
    {"clCaptionText", 0xFF000009},
    {"clActiveBorder", 0xFF00000A},
    {"clInactiveBorder", 0xFF00000B},
    {"clAppWorkSpace", 0xFF00000C},
    {"clHighlight", 0xFF00000D},
    {"clHighlightText", 0xFF00000E},
    {"clBtnFace", 0xFF00000F},
    {"clBtnShadow", 0xFF000010},
    {"clGrayText", 0xFF000011},
    {"clBtnText", 0xFF000012},
    {"clInactiveCaptionText", 0xFF000013},
    {"clBtnHighlight", 0xFF000014},
    {"cl3DDkShadow", 0xFF000015},
    {"cl3DLight", 0xFF000016},
    {"clInfoText", 0xFF000017},
    {"clInfoBk", 0xFF000018},
    {"clHotLight", 0xFF00001A},
    {"clGradientActiveCaption", 0xFF00001B},
    {"clGradientInactiveCaption", 0xFF00001C},
    {"clMenuHighlight", 0xFF00001D},
    {"clMenuBar", 0xFF00001E},
};

constexpr NamedValue kCharsets[] = {
    {"ANSI_CHARSET", 0},     {"DEFAULT_CHARSET", 1},      {"SYMBOL_CHARSET", 2},
    {"MAC_CHARSET", 77},     {"SHIFTJIS_CHARSET", 128},   {"HANGEUL_CHARSET", 129},
    {"JOHAB_CHARSET", 130},  {"GB2312_CHARSET", 134},     {"CHINESEBIG5_CHARSET", 136},
    {"GREEK_CHARSET", 161},  {"TURKISH_CHARSET", 162},    {"HEBREW_CHARSET", 177},
    {"ARABIC_CHARSET", 178}, {"BALTIC_CHARSET", 186},     {"RUSSIAN_CHARSET", 204},
    {"THAI_CHARSET", 222},   {"EASTEUROPE_CHARSET", 238}, {"OEM_CHARSET", 255},
};

} // namespace

std::string RPXMLColorToText(gui::TColor Color) {
    // Going through uint32_t keeps a negative colour from being sign-extended: -16777211 becomes
    // 0xFF000005 and matches clWindow, where a direct widening would match no entry.
    const int64_t value = static_cast<uint32_t>(Color);
    for (const NamedValue& named : kColors)
        if (named.value == value) return named.name;
    char buffer[16];
    // Eight padded digits, so 0x123456 gives "$00123456"; with the "$" and the terminator that
    // takes 10 of the 16 bytes.
    std::snprintf(buffer, sizeof buffer, "$%08X", static_cast<uint32_t>(Color));
    return buffer;
}

std::optional<gui::TColor> RPXMLTextToColor(std::string_view Text) {
    for (const NamedValue& named : kColors)
        if (rtl::SameText(named.name, Text)) return static_cast<gui::TColor>(named.value);
    // Text that is no name may still be a number: "255" and "$FF" both give the value of clRed.
    if (auto value = RPXMLTextToInt(Text)) return *value;
    return std::nullopt;
}

gui::TColor RPXMLStrictColor(std::string_view Text) {
    if (auto color = RPXMLTextToColor(Text)) return *color;
    throw rtl::EConvertError("'" + std::string(Text) + "' is not a valid colour");
}

std::string RPXMLCharsetName(gui::TFontCharset Charset) {
    for (const NamedValue& named : kCharsets)
        if (named.value == Charset) return named.name;
    return {};
}

std::optional<gui::TFontCharset> RPXMLCharsetFromName(std::string_view Name) {
    for (const NamedValue& named : kCharsets)
        if (rtl::SameText(named.name, Name)) return static_cast<gui::TFontCharset>(named.value);
    return std::nullopt;
}

std::optional<int32_t> RPXMLTextToInt(std::string_view Text) {
    if (Text.empty()) return std::nullopt;
    if (Text[0] == '$') {
        uint32_t value = 0;
        Text.remove_prefix(1);
        auto [end, ec] = std::from_chars(Text.data(), Text.data() + Text.size(), value, 16);
        // The emptiness test rejects a lone "$". The end test rejects trailing characters, so
        // "$12G" gives nothing rather than 0x12, and more than 32 bits fails through ec.
        if (Text.empty() || ec != std::errc() || end != Text.data() + Text.size())
            return std::nullopt;
        // The full unsigned range is accepted and reinterpreted, so "$FFFFFFFF" gives -1 and the
        // system colours written by RPXMLColorToText read back.
        return static_cast<int32_t>(value);
    }
    int32_t value = 0;
    // from_chars skips no blanks and takes no "+", so " 5" and "+5" give nothing, as does empty
    // text.
    auto [end, ec] = std::from_chars(Text.data(), Text.data() + Text.size(), value, 10);
    if (ec != std::errc() || end != Text.data() + Text.size()) return std::nullopt;
    return value;
}

int32_t RPXMLStrictInt(std::string_view Text) {
    if (auto value = RPXMLTextToInt(Text)) return *value;
    throw rtl::EConvertError("'" + std::string(Text) + "' is not a valid integer value");
}

int32_t RPXMLClampLength(int32_t Length) {
    return std::clamp(Length, -RPXMLMaxLength, RPXMLMaxLength);
}

std::optional<int32_t> RPXMLTextToLength(std::string_view Text) {
    // Only a number that fits 32 bits is clamped: "70000" gives 10000, but "99999999999" gives
    // nothing, because the integer reader has already refused it.
    if (auto value = RPXMLTextToInt(Text)) return RPXMLClampLength(*value);
    return std::nullopt;
}

// The match is exact, so "true" or "01" gives nothing and the caller can tell a missing flag from
// a false one.
std::optional<bool> RPXMLFlag(std::string_view Text) {
    if (Text == "1") return true;
    if (Text == "0") return false;
    return std::nullopt;
}

} // namespace richtext
