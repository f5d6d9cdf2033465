// Texts of the library: values as text and back, the name character
// classes, Base64, and the splitting of CDATA text around "]]>".
#pragma once

#include "platform/rtl/DateTime.h"
#include "xml/XmlValue.h"

#include "platform/rtl/Variant.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace xml {

// Which bytes may start and continue a name: "_" or a letter, then letters,
// digits, "-", ".", ":" and "_", letters and digits as the ANSI code page
// classifies them.
struct TXmlNameChars {
    bool start[256];
    bool part[256];
};
const TXmlNameChars& XmlNameChars();
bool IsXmlName(std::string_view name);

// Whether the n bytes at a and b are the same. Names and end tags are
// short, and a call to memcmp costs more than comparing them a word at a
// time here, the last word overlapping the one before.
[[gnu::always_inline]] inline bool XmlSameBytes(const char* a, const char* b, size_t n) {
    auto differ = [&](size_t at, auto word) {
        decltype(word) x, y;
        std::memcpy(&x, a + at, sizeof x);
        std::memcpy(&y, b + at, sizeof y);
        return x != y;
    };
    if (n >= 8) {
        for (size_t at = 0; at + 8 < n; at += 8)
            if (differ(at, uint64_t{})) return false;
        return !differ(n - 8, uint64_t{});
    }
    if (n >= 4) return !differ(0, uint32_t{}) && !differ(n - 4, uint32_t{});
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// A value as the writer puts it into XML text.
std::string ValueToText(const rtl::TVariant& value);
std::string ValueToText(const TXmlValue& value);

// "yyyy-mm-ddThh-nn-ss", each part optional from the right; raises
// EConvertError for an impossible date.
rtl::TDateTime ParseXmlDateTime(std::string_view text);
// A float with "." or "," as the decimal separator.
double ParseXmlFloat(std::string_view text);

// Standard Base64 with "=" padding; lineLength >= 1 puts CR LF after every
// lineLength characters except at the end.
std::string Base64Encode(const void* data, size_t size, int32_t lineLength = 0);
// Ignores bytes of code 32 or below; characters outside the alphabet count
// as 0; a final group of fewer than four characters yields nothing.
std::vector<uint8_t> Base64Decode(std::string_view text);

// The pieces a CDATA text is written as, so that none holds "]]>": each
// cut falls between the two "]" of a "]]>".
std::vector<std::string_view> SplitCDataText(std::string_view text);

} // namespace xml
