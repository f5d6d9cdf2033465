/*
 * Builds type-tagged values and converts between their types. The factories set the tag and fill
 * the field that goes with it: integers, Booleans and scaled Currency in i_, floats and dates in
 * d_, arrays in items_. The conversions look at the tag first, read the matching raw field, and
 * end in RaiseCast when the type has no such conversion. VarToInt narrows what VarToInt64 gives
 * and VarToDateTime and VarSameValue lean on VarToDouble, so a changed rule in one shows in the
 * others.
 */
#include "Variant.h"

#include "CodePage.h"
#include "Exception.h"
#include "SysUtils.h"

#include <cmath>

namespace rtl {
namespace {

// Gives the type's name for the text of cast errors. The default stands for varByteArray, so a new
// type code needs a case of its own or it is reported as a byte array.
const char* TypeName(TVarType t) {
    switch (t) {
    case varEmpty:
        return "Empty";
    case varNull:
        return "Null";
    case varSmallint:
        return "Smallint";
    case varInteger:
        return "Integer";
    case varSingle:
        return "Single";
    case varDouble:
        return "Double";
    case varCurrency:
        return "Currency";
    case varDate:
        return "Date";
    case varOleStr:
        return "OleStr";
    case varBoolean:
        return "Boolean";
    case varShortInt:
        return "ShortInt";
    case varByte:
        return "Byte";
    case varWord:
        return "Word";
    case varLongWord:
        return "LongWord";
    case varInt64:
        return "Int64";
    case varString:
        return "String";
    case varVariantArray:
        return "Array Variant";
    default:
        return "Array Byte";
    }
}

[[noreturn]] void RaiseCast(TVarType from, const char* to) {
    throw EVariantError(std::string("Could not convert variant of type (") + TypeName(from) +
                        ") into type (" + to + ")");
}

// The types whose i_ is the plain number. Boolean and Currency use i_ too but are left out: True
// has to convert to -1, and Currency has to be divided by 10000.
bool IsIntegerType(TVarType t) {
    switch (t) {
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
        return true;
    default:
        return false;
    }
}

// Expects a string variant; for other types s_ is simply empty. Wide text is converted to ANSI so
// that callers parse and compare one string form.
std::string AsText(const TVariant& v) {
    return v.Type() == varOleStr ? UnicodeToAnsi(v.RawOleString()) : v.RawString();
}

// Accepts the two words first, then any number, where nonzero is true: " 2 " gives true if the
// number parser takes the blanks, since only the word tests trim.
bool TextToBool(const std::string& text) {
    if (SameText(Trim(text), "True")) return true;
    if (SameText(Trim(text), "False")) return false;
    double d;
    if (TryStrToFloat(text, d)) return d != 0;
    throw EConvertError("'" + text + "' is not a valid boolean value");
}

} // namespace

TVariant TVariant::Null() {
    TVariant v;
    v.type_ = varNull;
    return v;
}

// The casts cut the value to the width of the type instead of raising: 70000 as varWord is kept as
// 70000 - 65536 = 4464. Readers of RawInt can therefore rely on the type's range.
TVariant TVariant::Of(TVarType type, int64_t value) {
    TVariant v;
    v.type_ = type;
    switch (type) {
    case varSmallint:
        v.i_ = static_cast<int16_t>(value);
        break;
    case varInteger:
        v.i_ = static_cast<int32_t>(value);
        break;
    case varShortInt:
        v.i_ = static_cast<int8_t>(value);
        break;
    case varByte:
        v.i_ = static_cast<uint8_t>(value);
        break;
    case varWord:
        v.i_ = static_cast<uint16_t>(value);
        break;
    case varLongWord:
        v.i_ = static_cast<uint32_t>(value);
        break;
    case varBoolean:
        v.i_ = value != 0;
        break;
    case varInt64:
    // Currency arrives already scaled, so it is kept unchanged like an Int64.
    case varCurrency:
        v.i_ = value;
        break;
    default:
        throw EVariantError("Invalid variant type");
    }
    return v;
}

TVariant TVariant::OfFloat(TVarType type, double value) {
    if (type != varSingle && type != varDouble && type != varDate)
        throw EVariantError("Invalid variant type");
    TVariant v;
    v.type_ = type;
    // A single is rounded to float precision before it is kept as a double, so 0.1 as varSingle is
    // not equal to 0.1 as varDouble.
    v.d_ = type == varSingle ? static_cast<float>(value) : value;
    return v;
}

TVariant TVariant::Currency(int64_t scaled) {
    return Of(varCurrency, scaled);
}

TVariant TVariant::ArrayOf(std::vector<TVariant> items) {
    TVariant v;
    v.type_ = varVariantArray;
    v.items_ = std::move(items);
    return v;
}

int32_t VarArrayHighBound(const TVariant& v) {
    if (v.Type() == varByteArray) return static_cast<int32_t>(v.RawBytes().size()) - 1;
    if (v.Type() == varVariantArray) return static_cast<int32_t>(v.RawArray().size()) - 1;
    throw EVariantError("Invalid variant type");
}

TVariant VarArrayGet(const TVariant& v, int32_t index) {
    // The bound of an empty array is -1, so every index fails here. For a value that is no array,
    // an index of 0 or more raises from VarArrayHighBound instead.
    if (index < 0 || index > VarArrayHighBound(v))
        throw EVariantError("Variant or safe array index out of bounds");
    if (v.Type() == varByteArray) return TVariant::Of(varByte, v.RawBytes()[index]);
    return v.RawArray()[index];
}

bool TVariant::IsNumeric() const {
    return IsIntegerType(type_) || type_ == varSingle || type_ == varDouble ||
           type_ == varCurrency || type_ == varDate || type_ == varBoolean;
}

std::string VarToStr(const TVariant& v) {
    TVarType t = v.Type();
    if (t == varEmpty || t == varNull) return "";
    if (IsIntegerType(t)) return IntToStr(v.RawInt());
    switch (t) {
    case varSingle:
    case varDouble:
        return FloatToStr(v.RawFloat());
    case varCurrency:
        // Undoes the scaling: 12345 is the amount 1.2345.
        return FloatToStr(static_cast<double>(v.RawInt()) / 10000.0);
    case varDate:
        return DateTimeToStr(v.RawFloat());
    case varBoolean:
        return v.RawInt() ? "True" : "False";
    case varString:
    case varOleStr:
        return AsText(v);
    default:
        RaiseCast(t, "String");
    }
}

int64_t VarToInt64(const TVariant& v) {
    TVarType t = v.Type();
    if (t == varEmpty) return 0;
    if (IsIntegerType(t)) return v.RawInt();
    switch (t) {
    case varSingle:
    case varDouble:
    case varDate:
        // NaN needs the isfinite test, because a comparison with it is false. The limit lies a
        // little under 2^63, about 9.223e18, so the rounded value fits in int64_t.
        if (!std::isfinite(v.RawFloat()) || std::fabs(v.RawFloat()) > 9.2e18) RaiseCast(t, "Int64");
        return Round(v.RawFloat());
    case varCurrency:
        return Round(static_cast<double>(v.RawInt()) / 10000.0);
    case varBoolean:
        return v.RawInt() ? -1 : 0; // the platform's True is all bits set
    case varString:
    case varOleStr:
        return StrToInt64(AsText(v));
    default:
        RaiseCast(t, "Int64");
    }
}

int32_t VarToInt(const TVariant& v) {
    // Text goes straight to StrToInt, so its errors are those of the parser; the range check below
    // serves the other types.
    if (v.IsString()) return StrToInt(AsText(v));
    int64_t n = VarToInt64(v);
    // A LongWord of 4294967295 fits Int64 but raises here rather than turning into -1.
    if (n < INT32_MIN || n > INT32_MAX) RaiseCast(v.Type(), "Integer");
    return static_cast<int32_t>(n);
}

double VarToDouble(const TVariant& v) {
    TVarType t = v.Type();
    if (t == varEmpty) return 0;
    if (IsIntegerType(t)) return static_cast<double>(v.RawInt());
    switch (t) {
    case varSingle:
    case varDouble:
    case varDate:
        return v.RawFloat();
    case varCurrency:
        return static_cast<double>(v.RawInt()) / 10000.0;
    case varBoolean:
        return v.RawInt() ? -1 : 0;
    case varString:
    case varOleStr:
        return StrToFloat(AsText(v));
    default:
        RaiseCast(t, "Double");
    }
}

bool VarToBool(const TVariant& v) {
    TVarType t = v.Type();
    if (t == varEmpty) return false;
    // Currency needs no division here: the scaled integer is zero exactly when the amount is, so
    // 0.0001, held as 1, is true.
    if (t == varBoolean || IsIntegerType(t) || t == varCurrency) return v.RawInt() != 0;
    if (t == varSingle || t == varDouble || t == varDate) return v.RawFloat() != 0;
    if (v.IsString()) return TextToBool(AsText(v));
    RaiseCast(t, "Boolean");
}

TDateTime VarToDateTime(const TVariant& v) {
    if (v.IsString()) return StrToDateTime(AsText(v));
    // Checked before VarToDouble so that the error names Date, not Double, as the target. Empty
    // passes and gives 0.
    if (v.Type() == varNull || v.IsArray()) RaiseCast(v.Type(), "Date");
    return VarToDouble(v);
}

bool VarSameValue(const TVariant& a, const TVariant& b) {
    // Empty equals Empty and Null equals Null, but neither equals the other, nor 0 or "".
    // Returning here also keeps Null away from VarToDouble, which would raise.
    if (a.IsEmptyOrNull() || b.IsEmptyOrNull()) return a.Type() == b.Type();
    if (a.IsString() && b.IsString()) return AsText(a) == AsText(b);
    if (a.Type() == varVariantArray && b.Type() == varVariantArray) {
        const auto& x = a.RawArray();
        const auto& y = b.RawArray();
        if (x.size() != y.size()) return false;
        for (size_t i = 0; i < x.size(); ++i)
            if (!VarSameValue(x[i], y[i])) return false;
        return true;
    }
    // Reached with a byte array on at least one side, or an array against a plain value. The
    // memberwise comparison includes the type, so an array never equals a number or a text.
    if (a.IsArray() || b.IsArray()) return a == b;
    // Boolean True converts to -1, so it matches the integer -1 and not 1.
    return VarToDouble(a) == VarToDouble(b);
}

} // namespace rtl
