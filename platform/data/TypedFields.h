// The field classes of the scalar types and their native buffer forms, the
// bytes a data set's GetFieldData and SetFieldData exchange:
//   string       the text and a terminating zero (a value set may be longer
//                than the field's Size: the data set decides what a too
//                long text means)
//   wide string  UTF-16 code units and a terminating zero unit
//   smallint, word, integer, auto-increment   16, 16, 32, 32-bit integers
//   Boolean      a 16-bit integer, 0 false, 1 true
//   float, currency   a double
//   date         the day as a 32-bit number counted from 1 January of year 1
//                (30 December 1899 is 693594)
//   time         the milliseconds of the day as a 32-bit integer
//   date-time    the milliseconds since day 1 as a double
//   bytes        Size raw bytes
#pragma once

#include "platform/data/Field.h"

#include <cstdint>

namespace data {

// 30 December 1899, the platform's day 0, as a native day number.
constexpr int32_t DateDelta = 693594;
constexpr int32_t MSecsPerDay = 86400000;

// Between a date-time and the native form of a date, time or date-time
// field. NativeToDateTime raises EConvertError for a day before year 1 or a
// time outside the day; DateTimeToNative for a value outside those.
void DateTimeToNative(TFieldType DataType, rtl::TDateTime Value, void* Buffer);
rtl::TDateTime NativeToDateTime(TFieldType DataType, const void* Buffer);

class TStringField : public TField {
public:
    explicit TStringField(int32_t Size = 20) : TStringField(ftString, Size) {}
    RTL_DECLARE_CLASS;

    int32_t GetDataSize() const override { return GetSize() + 1; }
    std::string GetAsString() const override;
    void SetAsString(const std::string& Value) override;
    int32_t GetAsInteger() const override;
    void SetAsInteger(int32_t Value) override;
    double GetAsFloat() const override;
    void SetAsFloat(double Value) override;
    // True when the text begins with T, t, Y or y.
    bool GetAsBoolean() const override;
    void SetAsBoolean(bool Value) override;
    rtl::TDateTime GetAsDateTime() const override;
    void SetAsDateTime(rtl::TDateTime Value) override;
    rtl::TVariant GetAsVariant() const override;

protected:
    TStringField(TFieldType DataType, int32_t Size) : TField(DataType, Size) {}
    bool IsValidSize(int32_t Value) const override { return Value >= 1; }
    void SetVarValue(const rtl::TVariant& Value) override;
};

// Texts of UTF-16 code units; the 8-bit accessors convert through the
// ANSI code page.
class TWideStringField : public TStringField {
public:
    explicit TWideStringField(int32_t Size = 20) : TStringField(ftWideString, Size) {}
    RTL_DECLARE_CLASS;

    int32_t GetDataSize() const override { return (GetSize() + 1) * 2; }
    std::u16string GetAsWideString() const;
    void SetAsWideString(const std::u16string& Value);
    std::string GetAsString() const override;
    void SetAsString(const std::string& Value) override;
    rtl::TVariant GetAsVariant() const override;

protected:
    void SetVarValue(const rtl::TVariant& Value) override;
};

// Integers of 32 bits (ftInteger), and the narrower and auto-increment
// kinds below. A value outside the type's range, or outside MinValue ..
// MaxValue when either is set, raises "... is not a valid value".
class TIntegerField : public TField {
public:
    TIntegerField() : TIntegerField(ftInteger, INT32_MIN, INT32_MAX) {}
    RTL_DECLARE_CLASS;

    int32_t MinValue = 0;
    int32_t MaxValue = 0;

    int32_t GetDataSize() const override;
    std::string GetAsString() const override;
    void SetAsString(const std::string& Value) override;
    int32_t GetAsInteger() const override;
    void SetAsInteger(int32_t Value) override;
    double GetAsFloat() const override;
    void SetAsFloat(double Value) override;
    rtl::TVariant GetAsVariant() const override;

protected:
    TIntegerField(TFieldType DataType, int32_t MinRange, int32_t MaxRange)
        : TField(DataType, 0), minRange_(MinRange), maxRange_(MaxRange) {}
    void SetVarValue(const rtl::TVariant& Value) override;

private:
    bool GetValue(int32_t& Value) const;

    int32_t minRange_;
    int32_t maxRange_;
};

class TSmallintField : public TIntegerField {
public:
    TSmallintField() : TIntegerField(ftSmallint, INT16_MIN, INT16_MAX) {}
    RTL_DECLARE_CLASS;
};

class TWordField : public TIntegerField {
public:
    TWordField() : TIntegerField(ftWord, 0, UINT16_MAX) {}
    RTL_DECLARE_CLASS;
};

// Numbered by the data set when a record is added.
class TAutoIncField : public TIntegerField {
public:
    TAutoIncField() : TIntegerField(ftAutoInc, INT32_MIN, INT32_MAX) {}
    RTL_DECLARE_CLASS;
};

// Doubles; MinValue .. MaxValue limit the values when either is set.
class TFloatField : public TField {
public:
    TFloatField() : TField(ftFloat, 0) {}
    RTL_DECLARE_CLASS;

    double MinValue = 0;
    double MaxValue = 0;

    int32_t GetDataSize() const override { return 8; }
    std::string GetAsString() const override;
    void SetAsString(const std::string& Value) override;
    int32_t GetAsInteger() const override;
    void SetAsInteger(int32_t Value) override;
    double GetAsFloat() const override;
    void SetAsFloat(double Value) override;
    rtl::TVariant GetAsVariant() const override;

protected:
    explicit TFloatField(TFieldType DataType) : TField(DataType, 0) {}
    void SetVarValue(const rtl::TVariant& Value) override;
};

class TCurrencyField : public TFloatField {
public:
    TCurrencyField() : TFloatField(ftCurrency) {}
    RTL_DECLARE_CLASS;
};

// Texts "True" and "False"; any leading part of them is accepted, in any
// case, and an empty text makes the field null.
class TBooleanField : public TField {
public:
    TBooleanField() : TField(ftBoolean, 0) {}
    RTL_DECLARE_CLASS;

    int32_t GetDataSize() const override { return 2; }
    std::string GetAsString() const override;
    void SetAsString(const std::string& Value) override;
    bool GetAsBoolean() const override;
    void SetAsBoolean(bool Value) override;
    rtl::TVariant GetAsVariant() const override;

protected:
    void SetVarValue(const rtl::TVariant& Value) override;
};

// Date-times (ftDateTime), dates and times; texts in the platform's
// "yyyy-mm-dd hh:nn:ss" form.
class TDateTimeField : public TField {
public:
    TDateTimeField() : TField(ftDateTime, 0) {}
    RTL_DECLARE_CLASS;

    int32_t GetDataSize() const override { return DataType() == ftDateTime ? 8 : 4; }
    std::string GetAsString() const override;
    void SetAsString(const std::string& Value) override;
    double GetAsFloat() const override { return GetAsDateTime(); }
    void SetAsFloat(double Value) override { SetAsDateTime(Value); }
    rtl::TDateTime GetAsDateTime() const override;
    void SetAsDateTime(rtl::TDateTime Value) override;
    rtl::TVariant GetAsVariant() const override;

protected:
    explicit TDateTimeField(TFieldType DataType) : TField(DataType, 0) {}
    void SetVarValue(const rtl::TVariant& Value) override;
};

class TDateField : public TDateTimeField {
public:
    TDateField() : TDateTimeField(ftDate) {}
    RTL_DECLARE_CLASS;
};

class TTimeField : public TDateTimeField {
public:
    TTimeField() : TDateTimeField(ftTime) {}
    RTL_DECLARE_CLASS;
};

// Size raw bytes; the text form is the bytes themselves.
class TBytesField : public TField {
public:
    explicit TBytesField(int32_t Size = 16) : TField(ftBytes, Size) {}
    RTL_DECLARE_CLASS;

    int32_t GetDataSize() const override { return GetSize(); }
    std::string GetAsString() const override;
    void SetAsString(const std::string& Value) override;
    rtl::TVariant GetAsVariant() const override;

protected:
    bool IsValidSize(int32_t Value) const override { return Value >= 1; }
    void SetVarValue(const rtl::TVariant& Value) override;
};

} // namespace data
