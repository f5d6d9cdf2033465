// A variant value: a value that keeps its type. The type codes are the
// platform's (they are stored in files, so they never change).
#pragma once

#include "DateTime.h"

#include <cstdint>
#include <string>
#include <vector>

namespace rtl {

enum TVarType : uint16_t {
    varEmpty = 0,
    varNull = 1,
    varSmallint = 2,
    varInteger = 3,
    varSingle = 4,
    varDouble = 5,
    varCurrency = 6,
    varDate = 7,
    varOleStr = 8,
    varBoolean = 11,
    varVariant = 12,
    varShortInt = 16,
    varByte = 17,
    varWord = 18,
    varLongWord = 19,
    varInt64 = 20,
    varString = 256,
    varArray = 0x2000,
    varByteArray = varArray | varByte,       // 8209
    varVariantArray = varArray | varVariant, // 8204
};

class TVariant {
public:
    TVariant() = default;
    static TVariant Null();
    TVariant(int32_t v) : type_(varInteger) { i_ = v; }
    TVariant(int64_t v) : type_(varInt64) { i_ = v; }
    TVariant(double v) : type_(varDouble) { d_ = v; }
    TVariant(bool v) : type_(varBoolean) { i_ = v; }
    TVariant(std::string v) : type_(varString), s_(std::move(v)) {}
    TVariant(const char* v) : TVariant(std::string(v)) {}
    TVariant(const char16_t* v) : TVariant(std::u16string(v)) {}
    TVariant(std::u16string v) : type_(varOleStr), w_(std::move(v)) {}
    TVariant(std::vector<uint8_t> bytes) : type_(varByteArray), bytes_(std::move(bytes)) {}
    // A one-dimensional array of variants, indexed from 0 (what multi-field
    // searches take and give).
    static TVariant ArrayOf(std::vector<TVariant> items);

    // Typed constructors for the types without a C++ type of their own.
    static TVariant Of(TVarType type, int64_t value);     // integer types, Boolean
    static TVariant OfFloat(TVarType type, double value); // single, double, date
    static TVariant Date(TDateTime value) { return OfFloat(varDate, value); }
    // Currency holds the value × 10000 as a 64-bit integer.
    static TVariant Currency(int64_t scaled);

    TVarType Type() const { return type_; }
    bool IsEmpty() const { return type_ == varEmpty; }
    bool IsNull() const { return type_ == varNull; }
    bool IsEmptyOrNull() const { return IsEmpty() || IsNull(); }
    bool IsNumeric() const; // integer types, floats, currency, date, Boolean
    bool IsString() const { return type_ == varString || type_ == varOleStr; }
    bool IsArray() const { return (type_ & varArray) != 0; }

    // Raw access for writers that keep the type (stored forms).
    int64_t RawInt() const { return i_; }
    double RawFloat() const { return d_; }
    const std::string& RawString() const { return s_; }
    const std::u16string& RawOleString() const { return w_; }
    const std::vector<uint8_t>& RawBytes() const { return bytes_; }
    const std::vector<TVariant>& RawArray() const { return items_; }

    bool operator==(const TVariant& o) const = default;

private:
    TVarType type_ = varEmpty;
    int64_t i_ = 0;
    double d_ = 0;
    std::string s_;
    std::u16string w_;
    std::vector<uint8_t> bytes_;
    std::vector<TVariant> items_;
};

inline TVariant VarArrayOf(std::vector<TVariant> items) {
    return TVariant::ArrayOf(std::move(items));
}
// The highest index of an array (-1 when empty); EVariantError for a value
// that is not an array.
int32_t VarArrayHighBound(const TVariant& v);
// One element of a byte or variant array; EVariantError for a value that is
// not an array or an index outside it.
TVariant VarArrayGet(const TVariant& v, int32_t index);

// The platform's conversions. Each raises EVariantError when the type
// cannot be converted (null to a number, an array to text) and
// EConvertError when a text is not of the requested form.
std::string VarToStr(const TVariant& v); // empty and null give ""
int32_t VarToInt(const TVariant& v);
int64_t VarToInt64(const TVariant& v);
double VarToDouble(const TVariant& v);
bool VarToBool(const TVariant& v);
TDateTime VarToDateTime(const TVariant& v);
// Whether two variants hold the same value: numbers by value, texts
// exactly, a text and a number by the text's number, arrays element by
// element; raises when a text is not a number.
bool VarSameValue(const TVariant& a, const TVariant& b);

} // namespace rtl
