// String and number helpers with the behaviour the engines expect of their
// platform, independent of the process locale: numbers use "." and plain
// ASCII digits everywhere.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace rtl {

// Integers. StrToInt accepts optional blanks around an optional sign and
// decimal digits, or hexadecimal digits after "$", "0x" or "0X"; anything
// else, or a value out of range, raises EConvertError.
std::string IntToStr(int64_t value);
int32_t StrToInt(std::string_view text);
int64_t StrToInt64(std::string_view text);
int32_t StrToIntDef(std::string_view text, int32_t def);
bool TryStrToInt(std::string_view text, int32_t& value);
bool TryStrToInt64(std::string_view text, int64_t& value);
// Upper-case hexadecimal, at least `digits` digits (two's complement for
// negative values, as a 32-bit or 64-bit pattern).
std::string IntToHex(int64_t value, int digits);

// Floats. FloatToStr gives the shortest text of at most 15 significant
// digits, switching to an exponent ("1E20", "1.5E-7") for very large or
// small values. StrToFloat reads "." decimals and an optional exponent.
std::string FloatToStr(double value);
double StrToFloat(std::string_view text);
bool TryStrToFloat(std::string_view text, double& value);

// Round half to even, as the platform's Round does.
int64_t Round(double value);
// value * numerator / denominator in 64 bits, rounded half away from zero;
// -1 when the denominator is 0. MulDiv64 keeps the whole quotient (the
// product must fit 64 bits); MulDiv cuts it to 32 bits.
int64_t MulDiv64(int64_t value, int64_t numerator, int64_t denominator);
int32_t MulDiv(int32_t value, int32_t numerator, int32_t denominator);
// The nearest 32-bit whole number to value.
int32_t Clamp32(int64_t value);

// A failure that was caught and survived (a paint that raised): written
// to the standard error stream, or to the sink a program or test sets.
void LogError(std::string_view Message);
extern std::function<void(std::string_view Message)> LogErrorSink;

// Blanks are every character of code 32 or below.
std::string Trim(std::string_view text);
std::string TrimLeft(std::string_view text);
std::string TrimRight(std::string_view text);
// ASCII-only case mapping and comparison.
std::string UpperCase(std::string_view text);
std::string LowerCase(std::string_view text);
// Text safe in markup content and in a double-quoted attribute: & < > " as
// their entities, every other byte as it is.
std::string EscapeMarkup(std::string_view text);
int CompareText(std::string_view a, std::string_view b);
inline bool SameText(std::string_view a, std::string_view b) {
    return CompareText(a, b) == 0;
}

// One argument of Format.
using TFormatArg = std::variant<int64_t, double, std::string_view, char>;

// printf-like formatting of the platform's kind: %s, %d, %u, %x, %X, %c,
// %f, %e, %g, %n (number with thousands separators), %%, each with the
// optional "-", width and ".precision" ("%.4d" pads with zeros). A
// directive without a matching argument raises EConvertError.
std::string Format(std::string_view format, std::initializer_list<TFormatArg> args);

} // namespace rtl
