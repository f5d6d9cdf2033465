/*
 * Converts between the typed accessors of each scalar field class and the native bytes a data set
 * exchanges. A setter parses or range-checks its argument, builds the native form in a local
 * buffer and hands it to SetData; a getter has GetData fill a local buffer and decodes it. Text,
 * variant and cross-type accessors are mostly layered on one main accessor of the class, so its
 * checks apply to them too. A null field reads as 0, false or an empty text, and only IsNull or
 * GetAsVariant tells it from a real value of that kind.
 */
#include "TypedFields.h"

#include "DataErrors.h"
#include "DataSet.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace data {

// ---- native date and time forms ----

namespace {
// SetAsDateTime catches this error and raises a database error that names the field. On the
// reading side it passes through to the caller.
[[noreturn]] void InvalidTimeStamp() {
    throw rtl::EConvertError("Invalid argument to date encode");
}
} // namespace

// Splits the value into a day number and milliseconds, then stores the part or parts the type
// keeps. Value 1.5 gives day 693595 and 43200000 ms; a date keeps the first, a time the second,
// and a date-time stores 59926651200000. Buffer needs 4 bytes for a date or time and 8 otherwise,
// with no alignment.
void DateTimeToNative(TFieldType DataType, rtl::TDateTime Value, void* Buffer) {
    // NaN needs its own test because it compares false with the limit. The limit keeps the day
    // number well inside 32 bits for the cast below.
    if (!std::isfinite(Value) || std::fabs(Value) > 3.0e6) InvalidTimeStamp();
    double whole = std::trunc(Value);
    // The fraction is the time of day also before day 0: -1.25 is
    // 29 December 1899, 6:00.
    auto time = static_cast<int64_t>(std::llround(std::fabs(Value - whole) * MSecsPerDay));
    int64_t date = DateDelta + static_cast<int64_t>(whole);
    // Rounding can reach a full day, which is not a valid time of day. For 1.9999999999 the time
    // rounds to 86400000, so it becomes 0 and day 693595 becomes 693596.
    if (time == MSecsPerDay) {
        time = 0;
        date += Value < 0 ? -1 : 1;
    }
    // Day 1 is the first valid day, so -693593 is accepted and -693594 is not. The test applies to
    // time fields as well, although they drop the day.
    if (date <= 0) InvalidTimeStamp();
    if (DataType == ftDate) {
        auto day = static_cast<int32_t>(date);
        std::memcpy(Buffer, &day, 4);
    } else if (DataType == ftTime) {
        auto msecs = static_cast<int32_t>(time);
        std::memcpy(Buffer, &msecs, 4);
    } else {
        double msecs = static_cast<double>(date) * MSecsPerDay + static_cast<double>(time);
        std::memcpy(Buffer, &msecs, 8);
    }
}

rtl::TDateTime NativeToDateTime(TFieldType DataType, const void* Buffer) {
    // A date or time field holds one half of the value, and these defaults supply the other: a
    // time falls on day 0, so its result is the bare fraction, and a date is at midnight.
    int64_t date = DateDelta;
    int64_t time = 0;
    if (DataType == ftDate) {
        int32_t day;
        std::memcpy(&day, Buffer, 4);
        date = day;
    } else if (DataType == ftTime) {
        int32_t msecs;
        std::memcpy(&msecs, Buffer, 4);
        time = msecs;
    } else {
        double msecs;
        std::memcpy(&msecs, Buffer, 8);
        // These tests must precede the casts, since converting NaN or a huge double to an integer
        // is undefined.
        if (!std::isfinite(msecs) || msecs < 0 || msecs > 1.0e18) InvalidTimeStamp();
        date = static_cast<int64_t>(msecs / MSecsPerDay);
        time = static_cast<int64_t>(msecs - static_cast<double>(date) * MSecsPerDay);
    }
    if (date <= 0 || time < 0 || time >= MSecsPerDay) InvalidTimeStamp();
    double days = static_cast<double>(date - DateDelta);
    double fraction = static_cast<double>(time) / MSecsPerDay;
    // Before day 0 the time is subtracted, matching the encoding: day -1 at 6:00 gives -1.25,
    // where adding would give -0.75.
    return days < 0 ? days - fraction : days + fraction;
}

// ---- strings ----

RTL_DEFINE_CLASS(TStringField, TField);

// A null field and an empty text both come back empty.
std::string TStringField::GetAsString() const {
    // A list reads a few short strings a row: those need no heap buffer.
    char small[256];
    std::vector<char> large;
    const auto size = static_cast<size_t>(GetDataSize()) + 1;
    char* buffer = small;
    // The size is GetSize() plus 2, so fields of up to 254 characters stay on the stack.
    if (size > sizeof small) {
        large.resize(size);
        buffer = large.data();
    }
    // GetData fills all but the last byte.
    buffer[size - 1] = '\0';
    if (!GetData(buffer)) return {};
    // The text ends at the first zero, or after Size characters when there is none.
    return std::string(buffer, strnlen(buffer, static_cast<size_t>(GetSize())));
}

// An empty text is stored as a text; unlike in the numeric, Boolean and date classes it does not
// make the field null.
void TStringField::SetAsString(const std::string& Value) {
    // The whole text goes to the data set, which refuses one that is too
    // long; the buffer holds at least the native size.
    std::string buffer = Value;
    // With Size 20, "abc" is padded to 21 bytes, the full GetDataSize, which is what GetData
    // copies from a pending value during validation.
    buffer.resize(std::max(Value.size(), static_cast<size_t>(GetSize())) + 1, '\0');
    SetData(buffer.data());
}

// This and the other conversions below go through the virtual GetAsString and SetAsString, so wide
// string fields inherit them and still use their own storage form.
int32_t TStringField::GetAsInteger() const {
    return rtl::StrToInt(GetAsString());
}
void TStringField::SetAsInteger(int32_t Value) {
    SetAsString(rtl::IntToStr(Value));
}
double TStringField::GetAsFloat() const {
    return rtl::StrToFloat(GetAsString());
}
void TStringField::SetAsFloat(double Value) {
    SetAsString(rtl::FloatToStr(Value));
}
bool TStringField::GetAsBoolean() const {
    std::string s = GetAsString();
    // The empty test matters: strchr also finds the terminating zero, so an empty text would
    // otherwise read as true.
    return !s.empty() && std::strchr("TtYy", s[0]) != nullptr;
}
void TStringField::SetAsBoolean(bool Value) {
    SetAsString(Value ? "True" : "False");
}
rtl::TDateTime TStringField::GetAsDateTime() const {
    return rtl::StrToDateTime(GetAsString());
}
void TStringField::SetAsDateTime(rtl::TDateTime Value) {
    SetAsString(rtl::DateTimeToStr(Value));
}
rtl::TVariant TStringField::GetAsVariant() const {
    if (IsNull()) return rtl::TVariant::Null();
    return rtl::TVariant(GetAsString());
}
void TStringField::SetVarValue(const rtl::TVariant& Value) {
    SetAsString(rtl::VarToStr(Value));
}

// ---- wide strings ----

RTL_DEFINE_CLASS(TWideStringField, TStringField);

// The buffer has one unit more than GetData fills, and the count stops at the first zero unit or
// after Size units.
std::u16string TWideStringField::GetAsWideString() const {
    std::vector<char16_t> buffer(static_cast<size_t>(GetSize()) + 2, u'\0');
    if (!GetData(buffer.data())) return {};
    size_t n = 0;
    while (n < static_cast<size_t>(GetSize()) && buffer[n] != u'\0')
        ++n;
    return std::u16string(buffer.data(), n);
}

void TWideStringField::SetAsWideString(const std::u16string& Value) {
    std::u16string buffer = Value;
    buffer.resize(std::max(Value.size(), static_cast<size_t>(GetSize())) + 1, u'\0');
    SetData(buffer.data());
}

std::string TWideStringField::GetAsString() const {
    return rtl::UnicodeToAnsi(GetAsWideString());
}
void TWideStringField::SetAsString(const std::string& Value) {
    SetAsWideString(rtl::AnsiToUnicode(Value));
}
rtl::TVariant TWideStringField::GetAsVariant() const {
    if (IsNull()) return rtl::TVariant::Null();
    return rtl::TVariant(GetAsWideString());
}
void TWideStringField::SetVarValue(const rtl::TVariant& Value) {
    // UTF-16 text is taken as it is. Going through the 8-bit form would lose characters the ANSI
    // code page lacks.
    if (Value.Type() == rtl::varOleStr)
        SetAsWideString(Value.RawOleString());
    else
        SetAsString(rtl::VarToStr(Value));
}

// ---- integers ----

RTL_DEFINE_CLASS(TIntegerField, TField);
// The derived kinds differ by the type and range their constructors pass; TIntegerField's methods
// do the work for all of them.
RTL_DEFINE_CLASS(TSmallintField, TIntegerField);
RTL_DEFINE_CLASS(TWordField, TIntegerField);
RTL_DEFINE_CLASS(TAutoIncField, TIntegerField);

int32_t TIntegerField::GetDataSize() const {
    return DataType() == ftSmallint || DataType() == ftWord ? 2 : 4;
}

// Leaves Value untouched and returns false for a null field, so callers may read their variable
// only after true. The type decides how 16 bits widen: FF FF is -1 as a smallint and 65535 as a
// word.
bool TIntegerField::GetValue(int32_t& Value) const {
    uint8_t buffer[4] = {};
    if (!GetData(buffer)) return false;
    if (DataType() == ftSmallint) {
        int16_t v;
        std::memcpy(&v, buffer, 2);
        Value = v;
    } else if (DataType() == ftWord) {
        uint16_t v;
        std::memcpy(&v, buffer, 2);
        Value = v;
    } else {
        std::memcpy(&Value, buffer, 4);
    }
    return true;
}

std::string TIntegerField::GetAsString() const {
    int32_t value;
    return GetValue(value) ? rtl::IntToStr(value) : std::string();
}

void TIntegerField::SetAsString(const std::string& Value) {
    if (Value.empty()) {
        Clear();
        return;
    }
    int32_t v;
    if (!rtl::TryStrToInt(Value, v)) DatabaseErrorFmt(SInvalidIntegerValue, {Value, DisplayName()});
    SetAsInteger(v);
}

int32_t TIntegerField::GetAsInteger() const {
    int32_t value;
    return GetValue(value) ? value : 0;
}

void TIntegerField::SetAsInteger(int32_t Value) {
    int32_t low = minRange_, high = maxRange_;
    // Both limits at 0 mean no limit. Setting one brings the other into force as well: MinValue
    // -10 with MaxValue left at 0 allows -10 to 0. The limits can narrow the type's range but not
    // widen it.
    if (MinValue != 0 || MaxValue != 0) {
        low = std::max(low, MinValue);
        high = std::min(high, MaxValue);
    }
    if (Value < low || Value > high)
        DatabaseErrorFmt(SFieldRangeError, {rtl::IntToStr(Value), DisplayName(), rtl::IntToStr(low),
                                            rtl::IntToStr(high)});
    uint8_t buffer[4];
    if (GetDataSize() == 2) {
        // The range check has passed, so the low 16 bits hold the whole value for either 16-bit
        // type. A smallint -1 is stored as FF FF, which GetValue reads back as -1.
        auto v = static_cast<uint16_t>(Value);
        std::memcpy(buffer, &v, 2);
    } else {
        std::memcpy(buffer, &Value, 4);
    }
    SetData(buffer);
}

double TIntegerField::GetAsFloat() const {
    return GetAsInteger();
}

void TIntegerField::SetAsFloat(double Value) {
    // Written as a negated test so that NaN fails it too, before the cast. Narrower types are
    // checked after rounding, in SetAsInteger: 32767.4 fits a smallint as 32767.
    if (!(Value >= INT32_MIN && Value <= INT32_MAX))
        DatabaseErrorFmt(SFieldRangeError, {rtl::FloatToStr(Value), DisplayName(),
                                            rtl::IntToStr(minRange_), rtl::IntToStr(maxRange_)});
    SetAsInteger(static_cast<int32_t>(rtl::Round(Value)));
}

rtl::TVariant TIntegerField::GetAsVariant() const {
    int32_t value;
    return GetValue(value) ? rtl::TVariant(value) : rtl::TVariant::Null();
}

void TIntegerField::SetVarValue(const rtl::TVariant& Value) {
    SetAsInteger(rtl::VarToInt(Value));
}

// ---- floats ----

RTL_DEFINE_CLASS(TFloatField, TField);
RTL_DEFINE_CLASS(TCurrencyField, TFloatField);

double TFloatField::GetAsFloat() const {
    double value = 0;
    return GetData(&value) ? value : 0;
}

void TFloatField::SetAsFloat(double Value) {
    // The negated comparison refuses NaN when limits are set. Without limits the finite test below
    // catches NaN and the infinities.
    if ((MinValue != 0 || MaxValue != 0) && !(Value >= MinValue && Value <= MaxValue))
        DatabaseErrorFmt(SFieldRangeError, {rtl::FloatToStr(Value), DisplayName(),
                                            rtl::FloatToStr(MinValue), rtl::FloatToStr(MaxValue)});
    if (!std::isfinite(Value))
        DatabaseErrorFmt(SInvalidFloatValue, {rtl::FloatToStr(Value), DisplayName()});
    SetData(&Value);
}

std::string TFloatField::GetAsString() const {
    return IsNull() ? std::string() : rtl::FloatToStr(GetAsFloat());
}

void TFloatField::SetAsString(const std::string& Value) {
    if (Value.empty()) {
        Clear();
        return;
    }
    double v;
    if (!rtl::TryStrToFloat(Value, v)) DatabaseErrorFmt(SInvalidFloatValue, {Value, DisplayName()});
    SetAsFloat(v);
}

int32_t TFloatField::GetAsInteger() const {
    double value = GetAsFloat();
    // Tested before rounding, because the cast is valid only for values that fit; NaN fails here
    // as well.
    if (!(value >= INT32_MIN && value <= INT32_MAX)) AccessError("Integer");
    return static_cast<int32_t>(rtl::Round(value));
}

void TFloatField::SetAsInteger(int32_t Value) {
    SetAsFloat(Value);
}

rtl::TVariant TFloatField::GetAsVariant() const {
    double value = 0;
    return GetData(&value) ? rtl::TVariant(value) : rtl::TVariant::Null();
}

void TFloatField::SetVarValue(const rtl::TVariant& Value) {
    SetAsFloat(rtl::VarToDouble(Value));
}

// ---- Booleans ----

RTL_DEFINE_CLASS(TBooleanField, TField);

bool TBooleanField::GetAsBoolean() const {
    int16_t value = 0;
    // Any nonzero stored number reads as true, though SetAsBoolean writes just 0 and 1. A null
    // field reads as false.
    return GetData(&value) && value != 0;
}

void TBooleanField::SetAsBoolean(bool Value) {
    int16_t value = Value ? 1 : 0;
    SetData(&value);
}

std::string TBooleanField::GetAsString() const {
    if (IsNull()) return {};
    return GetAsBoolean() ? "True" : "False";
}

void TBooleanField::SetAsString(const std::string& Value) {
    // Must come before the prefix test, as an empty text is a leading part of "True" and would set
    // the field to true.
    if (Value.empty()) {
        Clear();
        return;
    }
    // Cuts the word to the length of the input and compares without case, so "t" and "TR" match
    // "True", while "yes" matches neither word and raises.
    auto startsText = [&](std::string_view word) {
        return Value.size() <= word.size() && rtl::SameText(word.substr(0, Value.size()), Value);
    };
    if (startsText("True"))
        SetAsBoolean(true);
    else if (startsText("False"))
        SetAsBoolean(false);
    else
        DatabaseErrorFmt(SInvalidBoolValue, {Value, DisplayName()});
}

rtl::TVariant TBooleanField::GetAsVariant() const {
    int16_t value = 0;
    return GetData(&value) ? rtl::TVariant(value != 0) : rtl::TVariant::Null();
}

void TBooleanField::SetVarValue(const rtl::TVariant& Value) {
    SetAsBoolean(rtl::VarToBool(Value));
}

// ---- dates and times ----

RTL_DEFINE_CLASS(TDateTimeField, TField);
RTL_DEFINE_CLASS(TDateField, TDateTimeField);
RTL_DEFINE_CLASS(TTimeField, TDateTimeField);

rtl::TDateTime TDateTimeField::GetAsDateTime() const {
    // Eight bytes hold the largest native form; dates and times fill the first four. A null field
    // returns 0, the same as midnight on day 0.
    uint8_t buffer[8] = {};
    return GetData(buffer) ? NativeToDateTime(DataType(), buffer) : 0;
}

void TDateTimeField::SetAsDateTime(rtl::TDateTime Value) {
    uint8_t buffer[8];
    // Only the encoding is inside the try, so errors that SetData raises keep their own message.
    try {
        DateTimeToNative(DataType(), Value, buffer);
    } catch (const rtl::EConvertError&) {
        DatabaseErrorFmt(SInvalidDateTimeValue, {rtl::FloatToStr(Value), DisplayName()});
    }
    SetData(buffer);
}

std::string TDateTimeField::GetAsString() const {
    if (IsNull()) return {};
    rtl::TDateTime value = GetAsDateTime();
    // A time field holds no date, so it shows hours, minutes and seconds alone, each padded to two
    // digits, as in "09:05:03". Milliseconds are left out.
    if (DataType() != ftTime) return rtl::DateTimeToStr(value);
    rtl::TDateTimeParts p = rtl::DecodeDateTime(value);
    return rtl::Format("%.2d:%.2d:%.2d", {p.hour, p.minute, p.second});
}

void TDateTimeField::SetAsString(const std::string& Value) {
    if (Value.empty()) {
        Clear();
        return;
    }
    rtl::TDateTime v;
    try {
        v = rtl::StrToDateTime(Value);
    } catch (const rtl::EConvertError&) {
        DatabaseErrorFmt(SInvalidDateTimeValue, {Value, DisplayName()});
    }
    // Storing stays outside the try above, so a failure here is not reported as unreadable text.
    SetAsDateTime(v);
}

rtl::TVariant TDateTimeField::GetAsVariant() const {
    if (IsNull()) return rtl::TVariant::Null();
    return rtl::TVariant::Date(GetAsDateTime());
}

void TDateTimeField::SetVarValue(const rtl::TVariant& Value) {
    SetAsDateTime(rtl::VarToDateTime(Value));
}

// ---- bytes ----

RTL_DEFINE_CLASS(TBytesField, TField);

// Returns all Size bytes, zeros included, since the native form carries no length.
std::string TBytesField::GetAsString() const {
    std::string bytes(static_cast<size_t>(GetSize()), '\0');
    return GetData(bytes.data()) ? bytes : std::string();
}

// Shorter input is padded with zeros: with Size 16, three bytes read back as 16. An empty text
// therefore stores 16 zeros and does not make the field null. For input that is too long, the
// error gives its length and the range 0 to Size.
void TBytesField::SetAsString(const std::string& Value) {
    if (Value.size() > static_cast<size_t>(GetSize()))
        DatabaseErrorFmt(SFieldRangeError, {rtl::IntToStr(static_cast<int64_t>(Value.size())),
                                            DisplayName(), "0", rtl::IntToStr(GetSize())});
    std::string bytes = Value;
    bytes.resize(static_cast<size_t>(GetSize()), '\0');
    SetData(bytes.data());
}

rtl::TVariant TBytesField::GetAsVariant() const {
    if (IsNull()) return rtl::TVariant::Null();
    std::string bytes = GetAsString();
    return rtl::TVariant(std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

void TBytesField::SetVarValue(const rtl::TVariant& Value) {
    // A byte array is copied byte for byte, zeros included; other variants are stored as their
    // text.
    if (Value.Type() == rtl::varByteArray)
        SetAsString(std::string(Value.RawBytes().begin(), Value.RawBytes().end()));
    else
        SetAsString(rtl::VarToStr(Value));
}

} // namespace data
