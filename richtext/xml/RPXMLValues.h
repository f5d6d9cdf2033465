// The value forms of rich-text XML attributes: colours as the platform's
// colour names or "$" and eight hexadecimal digits, character sets by
// their platform names, integers, flags ("1"/"0") and the lenient and
// strict ways readers take them. Strict readers raise the platform's
// conversion error (rtl::EConvertError) for text of another form.
#pragma once

#include "platform/gui/Colors.h"
#include "platform/gui/Font.h"
#include "platform/rtl/SysUtils.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace richtext {

std::string RPXMLColorToText(gui::TColor Color);
// A colour name (ignoring case), a decimal or a "$" hexadecimal number.
std::optional<gui::TColor> RPXMLTextToColor(std::string_view Text);
gui::TColor RPXMLStrictColor(std::string_view Text);

// The platform's name of a character set; empty for one without a name.
std::string RPXMLCharsetName(gui::TFontCharset Charset);
std::optional<gui::TFontCharset> RPXMLCharsetFromName(std::string_view Name);

// An optional "-", then decimal digits, or "$" and hexadecimal digits, in
// the 32-bit range.
std::optional<int32_t> RPXMLTextToInt(std::string_view Text);
int32_t RPXMLStrictInt(std::string_view Text);

// The largest length (pixels, points or percent) a body gives its styles
// and items: a layout adds several of them for each line, and those of
// every line and paragraph of a document, in 32 bits.
constexpr int32_t RPXMLMaxLength = 10000;
int32_t RPXMLClampLength(int32_t Length);
// An integer as RPXMLTextToInt reads it, as a length.
std::optional<int32_t> RPXMLTextToLength(std::string_view Text);
// "1" gives true, "0" false, anything else nothing.
std::optional<bool> RPXMLFlag(std::string_view Text);

// The index of Value among Names (ignoring case when asked); -1 when absent.
template <size_t N>
int32_t RPXMLIndexOf(const char* const (&Names)[N], std::string_view Value, bool IgnoreCase) {
    const std::string v = IgnoreCase ? rtl::LowerCase(Value) : std::string(Value);
    for (size_t i = 0; i < N; ++i)
        if (v == Names[i]) return static_cast<int32_t>(i);
    return -1;
}

} // namespace richtext
