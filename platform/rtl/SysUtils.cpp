/*
 * Converts between text and numbers, trims, compares and changes the case of text, formats by
 * directives and reports errors. The integer parsers rest on TryStrToInt64 and the floating-point
 * one on TryStrToFloat: the Try forms answer False for bad text, and the StrTo forms turn that
 * into EConvertError or a default. Format draws on the same helpers, such as IntToHex and
 * FormatFloatC, and takes its arguments strictly in order. Apart from the error sink at the end,
 * the functions share no state, and letters change case in ASCII only.
 */
#include "SysUtils.h"

#include "Exception.h"
#include "platform/rtl/XmlEscape.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace rtl {
namespace {

// Control characters count as blanks too. The cast matters where char is signed: the bytes of
// UTF-8 letters would be negative there and would be trimmed away.
bool IsBlank(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

std::string_view TrimView(std::string_view t) {
    while (!t.empty() && IsBlank(t.front()))
        t.remove_prefix(1);
    while (!t.empty() && IsBlank(t.back()))
        t.remove_suffix(1);
    return t;
}

[[noreturn]] void RaiseNotInteger(std::string_view text) {
    throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
}

// printf's %.*f, %.*e or %.*g as in the C locale: the GUI library switches the
// process locale to the user's, whose decimal comma must never reach a text.
std::string FormatFloatC(double value, std::chars_format form, int precision) {
    char buf[400]; // a longer text (a huge precision) is refused, never cut
    // The integer part of a double has at most 309 digits, so fixed form with two decimals needs
    // at most 313 characters, sign and point included.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, form, precision);
    if (ec != std::errc()) throw EConvertError("Format: number too long");
    return std::string(buf, end);
}

} // namespace

std::string IntToStr(int64_t value) {
    return std::to_string(value);
}

// Accepts blanks around the number, one sign and then a "$" or "0x" prefix for hexadecimal, so
// "-$10" is -16. On failure value is left as it was.
bool TryStrToInt64(std::string_view text, int64_t& value) {
    std::string_view t = TrimView(text);
    bool negative = false;
    if (!t.empty() && (t[0] == '-' || t[0] == '+')) {
        negative = t[0] == '-';
        t.remove_prefix(1);
    }
    int base = 10;
    if (!t.empty() && t[0] == '$') {
        base = 16;
        t.remove_prefix(1);
    } else if (t.size() > 1 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
        base = 16;
        t.remove_prefix(2);
    }
    // A lone sign or a bare prefix such as "0x" ends here.
    if (t.empty()) return false;
    uint64_t magnitude = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), magnitude, base);
    // from_chars stops at the first character it cannot use, so the end must be checked to refuse
    // "12a". A second sign is refused as well, since an unsigned target takes none.
    if (ec != std::errc() || end != t.data() + t.size()) return false;
    if (base == 16 && !negative) {
        // Hexadecimal texts are bit patterns: "$FFFFFFFFFFFFFFFF" is -1.
        value = static_cast<int64_t>(magnitude);
        return true;
    }
    // The negative side reaches one further: "-9223372036854775808" is accepted, the same digits
    // without the sign are not.
    const uint64_t limit = negative ? uint64_t(1) << 63 : (uint64_t(1) << 63) - 1;
    if (magnitude > limit) return false;
    // Negated while still unsigned, because the lowest value has no positive counterpart in
    // int64_t.
    value = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
    return true;
}

bool TryStrToInt(std::string_view text, int32_t& value) {
    int64_t v;
    if (!TryStrToInt64(text, v)) return false;
    std::string_view t = TrimView(text);
    // The text has already parsed, so any of these characters can only come from a hexadecimal
    // prefix.
    bool hex = t.find_first_of("$xX") != std::string_view::npos;
    // A hexadecimal text may fill all 32 bits, while decimal "4294967295" falls through to the
    // range test and is refused.
    if (hex && v >= 0 && v <= 0xFFFFFFFFLL) {
        value = static_cast<int32_t>(static_cast<uint32_t>(v)); // "$FFFFFFFF" is -1
        return true;
    }
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        return false;
    value = static_cast<int32_t>(v);
    return true;
}

int32_t StrToInt(std::string_view text) {
    int32_t v;
    if (!TryStrToInt(text, v)) RaiseNotInteger(text);
    return v;
}

int64_t StrToInt64(std::string_view text) {
    int64_t v;
    if (!TryStrToInt64(text, v)) RaiseNotInteger(text);
    return v;
}

// Empty, malformed and out-of-range texts all give def.
int32_t StrToIntDef(std::string_view text, int32_t def) {
    int32_t v;
    return TryStrToInt(text, v) ? v : def;
}

std::string IntToHex(int64_t value, int digits) {
    uint64_t bits = static_cast<uint64_t>(value);
    // A negative value that fits 32 bits is shown as 32 bits: -1 gives "FFFFFFFF", while
    // -2147483649 keeps all 16 digits.
    if (value >= std::numeric_limits<int32_t>::min() && value < 0) bits &= 0xFFFFFFFFu;
    char buf[32];
    // digits is a minimum, so 255 with 4 gives "00FF" and a longer number is not cut. The limit of
    // 16 keeps the text within buf.
    int n = std::snprintf(buf, sizeof buf, "%0*llX", digits < 0 ? 0 : std::min(digits, 16),
                          static_cast<unsigned long long>(bits));
    return std::string(buf, n);
}

std::string FloatToStr(double value) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
    // Catches negative zero too, which would otherwise keep its sign.
    if (value == 0) return "0";
    // Mantissa digits and decimal exponent of the value rounded to 15 digits.
    std::string s = FormatFloatC(value, std::chars_format::scientific, 14);
    // Rounding to 15 digits hides binary noise: 0.1 + 0.2 arrives as "3.00000000000000e-01" and
    // leaves as "0.3".
    bool negative = s[0] == '-';
    size_t epos = s.find('e');
    std::string digits;
    for (size_t i = negative ? 1 : 0; i < epos; ++i)
        if (s[i] >= '0' && s[i] <= '9') digits.push_back(s[i]);
    int exponent = std::stoi(s.substr(epos + 1));
    // Trailing zeros carry no value here; the branches below put back those that an integer needs.
    // One digit must stay, as digits[0] is read.
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    std::string out = negative ? "-" : "";
    // Plain notation covers exponents -5 to 14: 0.00001 stays "0.00001", while 1e15 becomes "1E15"
    // and 0.0000015 becomes "1.5E-6".
    if (exponent >= 15 || exponent < -5) {
        out += digits[0];
        if (digits.size() > 1) {
            out += '.';
            out.append(digits, 1);
        }
        out += 'E';
        out += std::to_string(exponent);
    } else if (exponent < 0) {
        // For 0.00015 the digits are "15" and the exponent is -4, so three zeros follow the point.
        out += "0." + std::string(-exponent - 1, '0') + digits;
    } else if (static_cast<int>(digits.size()) <= exponent + 1) {
        // For 1500 the digits are "15" and the exponent is 3, so two zeros are added.
        out += digits + std::string(exponent + 1 - digits.size(), '0');
    } else {
        // For 1234.5 the exponent 3 puts the point after four digits.
        out += digits.substr(0, exponent + 1) + "." + digits.substr(exponent + 1);
    }
    return out;
}

bool TryStrToFloat(std::string_view text, double& value) {
    std::string_view t = TrimView(text);
    // from_chars takes a minus sign but no plus, so the plus is removed first.
    if (!t.empty() && t[0] == '+') t.remove_prefix(1);
    if (t.empty()) return false;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    // Text left over after the number, or a number outside the range of double, is a failure.
    return ec == std::errc() && end == t.data() + t.size();
}

double StrToFloat(std::string_view text) {
    double v;
    if (!TryStrToFloat(text, v))
        throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
    return v;
}

int64_t Round(double value) {
    // Under the default rounding mode a half goes to the even neighbour: 2.5 gives 2 and 3.5 gives
    // 4.
    return static_cast<int64_t>(std::nearbyint(value));
}

int64_t MulDiv64(int64_t value, int64_t numerator, int64_t denominator) {
    // -1 is the answer for a zero denominator, though it can also be an ordinary result.
    if (denominator == 0) return -1;
    const int64_t product = value * numerator;
    // Adding half the denominator rounds to nearest, with halves away from zero: 7 * 1 / 2 is (7 +
    // 1) / 2 = 4, and -7 gives -4. Absolute values are used because integer division cuts towards
    // zero.
    const int64_t q = (std::abs(product) + std::abs(denominator) / 2) / std::abs(denominator);
    return (product < 0) != (denominator < 0) ? -q : q;
}

int32_t MulDiv(int32_t value, int32_t numerator, int32_t denominator) {
    // The product of two 32-bit factors is at most 2^62 in size, so it fits the 64-bit
    // calculation.
    return static_cast<int32_t>(MulDiv64(value, numerator, denominator));
}

int32_t Clamp32(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

std::string Trim(std::string_view text) {
    return std::string(TrimView(text));
}

std::string TrimLeft(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    return std::string(text);
}

std::string TrimRight(std::string_view text) {
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

std::string UpperCase(std::string_view text) {
    std::string s(text);
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return s;
}

std::string LowerCase(std::string_view text) {
    std::string s(text);
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return s;
}

std::string EscapeMarkup(std::string_view text) {
    return XmlEscaped(text);
}

// Compares byte by byte with ASCII letters folded to capitals, so "_" sorts after the letters.
// Bytes are unsigned, which puts non-ASCII text after ASCII; when one text begins the other, the
// shorter comes first.
int CompareText(std::string_view a, std::string_view b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned char ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[i]);
        if (ca >= 'a' && ca <= 'z') ca -= 32;
        if (cb >= 'a' && cb <= 'z') cb -= 32;
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

namespace {

std::string ThousandsGrouped(const std::string& number) {
    size_t start = number[0] == '-' ? 1 : 0;
    size_t dot = number.find('.');
    size_t intEnd = dot == std::string::npos ? number.size() : dot;
    std::string out = number.substr(0, start);
    for (size_t i = start; i < intEnd; ++i) {
        out += number[i];
        // Counts the integer digits still to come, so commas fall in threes from the point:
        // "-1234567.50" becomes "-1,234,567.50".
        size_t left = intEnd - i - 1;
        if (left > 0 && left % 3 == 0) out += ',';
    }
    return out + number.substr(intEnd);
}

int64_t AsInteger(const TFormatArg& a) {
    if (auto p = std::get_if<int64_t>(&a)) return *p;
    // Goes through unsigned char so that a character gives 0 to 255, not a negative number.
    if (auto p = std::get_if<char>(&a)) return static_cast<unsigned char>(*p);
    throw EConvertError("Format: argument is not an integer");
}

double AsDouble(const TFormatArg& a) {
    if (auto p = std::get_if<double>(&a)) return *p;
    if (auto p = std::get_if<int64_t>(&a)) return static_cast<double>(*p);
    throw EConvertError("Format: argument is not a number");
}

} // namespace

// Each directive is "%", an optional "-", a width, a precision after a point, and a letter. Each
// directive except "%%" uses up the next argument; arguments left over at the end are ignored.
std::string Format(std::string_view format, std::initializer_list<TFormatArg> args) {
    std::string out;
    auto next = args.begin();
    for (size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        if (c != '%') {
            out += c;
            continue;
        }
        if (++i >= format.size()) throw EConvertError("Format: incomplete directive");
        if (format[i] == '%') {
            out += '%';
            continue;
        }
        bool left = false;
        if (format[i] == '-') {
            left = true;
            ++i;
        }
        int width = 0, precision = -1;
        // A leading zero is just a digit of the width: "%05d" pads 42 with spaces, not zeros.
        while (i < format.size() && format[i] >= '0' && format[i] <= '9')
            width = width * 10 + (format[i++] - '0');
        if (i < format.size() && format[i] == '.') {
            // A point without digits means precision 0, unlike no point at all, which stays -1 and
            // selects each directive's default.
            precision = 0;
            ++i;
            while (i < format.size() && format[i] >= '0' && format[i] <= '9')
                precision = precision * 10 + (format[i++] - '0');
        }
        if (i >= format.size()) throw EConvertError("Format: incomplete directive");
        if (next == args.end()) throw EConvertError("Format: missing argument");
        const TFormatArg& arg = *next++;
        std::string piece;
        switch (format[i]) {
        case 's':
            if (auto p = std::get_if<std::string_view>(&arg))
                piece = std::string(*p);
            else if (auto p = std::get_if<char>(&arg))
                piece = std::string(1, *p);
            else
                throw EConvertError("Format: argument is not a string");
            // For text the precision is a maximum length in bytes.
            if (precision >= 0 && piece.size() > static_cast<size_t>(precision))
                piece.resize(precision);
            break;
        case 'c':
            piece = std::string(1, static_cast<char>(AsInteger(arg)));
            break;
        case 'd':
        case 'u': {
            int64_t v = AsInteger(arg);
            // Takes the size as unsigned, so the lowest int64_t value does not overflow when
            // negated.
            std::string digits = std::to_string(v < 0 ? 0 - static_cast<uint64_t>(v) : v);
            // For integers the precision is a minimum number of digits, not counting the sign:
            // "%.5d" of -42 gives "-00042".
            if (precision > static_cast<int>(digits.size()))
                digits.insert(0, precision - digits.size(), '0');
            piece = (v < 0 ? "-" : "") + digits;
            break;
        }
        case 'x':
        case 'X':
            piece = IntToHex(AsInteger(arg), precision < 0 ? 0 : precision);
            if (format[i] == 'x') piece = LowerCase(piece);
            break;
        case 'f':
        case 'e':
        case 'g': {
            auto form = format[i] == 'f'   ? std::chars_format::fixed
                        : format[i] == 'e' ? std::chars_format::scientific
                                           : std::chars_format::general;
            piece = FormatFloatC(AsDouble(arg), form, precision < 0 ? 2 : precision);
            // to_chars writes a small "e"; 12345.678 comes out as "1.23E+04".
            if (format[i] == 'e') piece = UpperCase(piece);
            break;
        }
        case 'n':
            piece = ThousandsGrouped(FormatFloatC(AsDouble(arg), std::chars_format::fixed,
                                                  precision < 0 ? 2 : precision));
            break;
        default:
            throw EConvertError("Format: unknown directive");
        }
        // The width only pads and does not cut a longer piece; it counts bytes, not characters.
        if (static_cast<int>(piece.size()) < width)
            piece = left ? piece + std::string(width - piece.size(), ' ')
                         : std::string(width - piece.size(), ' ') + piece;
        out += piece;
    }
    return out;
}

// LogError reads this without a lock, so it must not be replaced while another thread may be
// logging.
std::function<void(std::string_view Message)> LogErrorSink;

// Hands the message to the sink when one is set, else to stderr. The length is passed to fprintf
// because a string_view need not end in a zero byte.
void LogError(std::string_view Message) {
    if (LogErrorSink)
        LogErrorSink(Message);
    else
        std::fprintf(stderr, "%.*s\n", static_cast<int>(Message.size()), Message.data());
}

} // namespace rtl
