/*
 * Turns variant values into the text that XML carries, reads dates and floats back, and holds the
 * byte-level helpers for names, Base64 and CDATA text. Nothing here keeps state apart from two
 * lookup tables, the name characters and the Base64 decoding values, which are built on first use
 * and constant afterwards. Byte arrays go through Base64Encode on their way to text, and dates get
 * the layout that ParseXmlDateTime takes apart again.
 */
#include "xml/XmlText.h"

#include "xml/XmlCore.h"

#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"

#include <array>
#include <cstdio>

namespace xml {

const TXmlNameChars& XmlNameChars() {
    static const TXmlNameChars table = [] {
        const rtl::TCharClassTable& classes = rtl::CharClasses(rtl::CP_ANSI);
        TXmlNameChars t{};
        for (int c = 0; c < 256; ++c) {
            t.start[c] = c == '_' || classes.alpha[c];
            // ":" may continue a name but not start one, so "a:b" passes and ":b" does not.
            t.part[c] = t.start[c] || classes.alnum[c] || c == '-' || c == '.' || c == ':';
        }
        return t;
    }();
    return table;
}

bool IsXmlName(std::string_view name) {
    const TXmlNameChars& chars = XmlNameChars();
    // The test for an empty name must come first, since name[0] is read right after it. The cast
    // keeps bytes from 0x80 up from becoming negative indexes where char is signed.
    if (name.empty() || !chars.start[static_cast<unsigned char>(name[0])]) return false;
    for (char c : name.substr(1))
        if (!chars.part[static_cast<unsigned char>(c)]) return false;
    return true;
}

std::string ValueToText(const rtl::TVariant& value) {
    using namespace rtl;
    switch (value.Type()) {
    case varEmpty:
        return "";
    case varNull:
        return "{{null}}";
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
        return IntToStr(value.RawInt());
    case varSingle:
    case varDouble:
        return FloatToStr(value.RawFloat());
    case varCurrency:
        // Currency is held as an integer count of ten-thousandths: -123456789 stands for
        // -12345.6789.
        return FloatToStr(static_cast<double>(value.RawInt()) / 10000.0);
    case varDate: {
        // Dates from 0001-01-01 to 9999-12-31 have a text; any other number
        // (a binary form may hold one) is no date.
        const TDateTime first = EncodeDate(1, 1, 1), last = EncodeDate(9999, 12, 31) + 1;
        // Written as a negated "in range" test so that a NaN, which fails both comparisons, is
        // refused as well.
        if (!(value.RawFloat() > first - 1 && value.RawFloat() < last))
            throw EConvertError("Invalid date");
        TDateTimeParts p = DecodeDateTime(value.RawFloat());
        char text[64];
        // The time is separated by "-" as the date is, the form ParseXmlDateTime expects, and
        // stops at whole seconds.
        std::snprintf(text, sizeof text, "%.4d-%.2d-%.2dT%.2d-%.2d-%.2d", p.year, p.month, p.day,
                      p.hour, p.minute, p.second);
        return text;
    }
    case varBoolean:
        return std::string(value.RawInt() ? XmlTrueText : XmlFalseText);
    case varString:
        return value.RawString();
    case varOleStr:
        return UnicodeToAnsi(value.RawOleString());
    case varByteArray:
        return Base64Encode(value.RawBytes().data(), value.RawBytes().size());
    default:
        return VarToStr(value);
    }
}

std::string ValueToText(const TXmlValue& value) {
    // A string is copied straight from its bytes; other types take the detour through a TVariant.
    return value.IsString() ? std::string(value.Text()) : ValueToText(value.ToVariant());
}

rtl::TDateTime ParseXmlDateTime(std::string_view text) {
    // Year, month, day, hour, minute, second, each followed by its separator.
    static constexpr char separators[] = {'-', '-', 'T', '-', '-', '\0'};
    // Parts the text does not reach stay 0: "2024-05-06T07" gives 2024, 5, 6, 7, 0, 0.
    int parts[6] = {};
    size_t pos = 0;
    for (int i = 0; i < 6; ++i) {
        int64_t n = 0;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
            // The cap keeps n at 999999999 or less, which fits the int it is cast to. Further
            // digits are skipped but still consumed, so the separator check looks at the right
            // byte.
            if (n < 100000000) // longer runs are impossible dates anyway
                n = n * 10 + (text[pos] - '0');
            ++pos;
        }
        parts[i] = static_cast<int>(n);
        if (pos >= text.size() || text[pos] != separators[i]) break;
        ++pos;
    }
    // No range is checked in the loop; judging whether the parts form a date is left to
    // EncodeDateTime.
    return rtl::EncodeDateTime(parts[0], parts[1], parts[2], parts[3], parts[4], parts[5], 0);
}

double ParseXmlFloat(std::string_view text) {
    // The platform's decimal separator is always ".", so a "," stands for it.
    std::string t(text);
    // Just the first comma is replaced; a second one reaches StrToFloat as it is.
    if (size_t comma = t.find(','); comma != std::string::npos) t[comma] = '.';
    return rtl::StrToFloat(t);
}

namespace {

constexpr char Base64Alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

} // namespace

std::string Base64Encode(const void* data, size_t size, int32_t lineLength) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    std::string out;
    // Rounds up to whole groups, so 4 bytes reserve 8 characters, and doubles that when lines are
    // broken. It is a reservation only; the string can still grow.
    out.reserve((size + 2) / 3 * 4 * (lineLength > 0 ? 2 : 1));
    int32_t column = 0;
    auto put = [&](char c) {
        // The break goes in before the character that would overflow the line, not after the one
        // that fills it, so the text never ends in CR LF.
        if (lineLength > 0 && column == lineLength) {
            out += "\r\n";
            column = 0;
        }
        out += c;
        ++column;
    };
    for (size_t i = 0; i < size; i += 3) {
        // Three bytes form 24 bits, cut into four 6-bit indexes. Bytes past the end count as zero
        // bits: the single byte 0x4D gives 0x4D0000, indexes 19 and 16, hence "TQ==".
        uint32_t group = bytes[i] << 16;
        if (i + 1 < size) group |= bytes[i + 1] << 8;
        if (i + 2 < size) group |= bytes[i + 2];
        put(Base64Alphabet[(group >> 18) & 63]);
        put(Base64Alphabet[(group >> 12) & 63]);
        put(i + 1 < size ? Base64Alphabet[(group >> 6) & 63] : '=');
        put(i + 2 < size ? Base64Alphabet[group & 63] : '=');
    }
    return out;
}

std::vector<uint8_t> Base64Decode(std::string_view text) {
    static const auto values = [] {
        std::array<uint8_t, 256> v{};
        for (int i = 0; i < 64; ++i)
            v[static_cast<unsigned char>(Base64Alphabet[i])] = static_cast<uint8_t>(i);
        return v;
    }();
    std::string chars;
    chars.reserve(text.size());
    for (char c : text)
        if (static_cast<unsigned char>(c) > ' ') chars += c;
    std::vector<uint8_t> out;
    out.reserve(chars.size() / 4 * 3);
    // The bound leaves out an incomplete last group, so chars[i + 3] is always within the string.
    for (size_t i = 0; i + 4 <= chars.size(); i += 4) {
        uint32_t group = 0;
        for (size_t k = 0; k < 4; ++k)
            group = group << 6 | values[static_cast<unsigned char>(chars[i + k])];
        out.push_back(static_cast<uint8_t>(group >> 16));
        // "=" adds zero bits to the group, and its position tells how many bytes are real: "TQ=="
        // yields one byte, 0x4D. Padding ends its own group only; decoding goes on with the next.
        if (chars[i + 2] == '=') continue;
        out.push_back(static_cast<uint8_t>(group >> 8));
        if (chars[i + 3] == '=') continue;
        out.push_back(static_cast<uint8_t>(group));
    }
    return out;
}

std::vector<std::string_view> SplitCDataText(std::string_view text) {
    std::vector<std::string_view> pieces;
    size_t cut;
    while ((cut = text.find("]]>")) != std::string_view::npos) {
        // "a]]>b" becomes "a]" and "]>b". The pieces are views into the caller's text, which must
        // outlive them.
        pieces.push_back(text.substr(0, cut + 1));
        text.remove_prefix(cut + 1);
    }
    // Empty text still yields one empty piece, so a caller writing a section per piece writes an
    // empty section.
    pieces.push_back(text);
    return pieces;
}

} // namespace xml
