// The expression language's small readers: date and time texts in the
// locale's order and then in year-month-day order, the type conversions a
// CAST may perform, and the data-type clause of a CAST. Readers answer
// failure; only the conversion routines meant to raise do so, with the
// engine's date and time codes.
#pragma once

#include "platform/data/FieldTypes.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variant.h"
#include "udbBaseParser.h"

#include <array>
#include <cstdint>
#include <string>

namespace udb {

// The user's date and time conventions as the engine reads them: 8-bit texts
// in the ANSI code page. The process-wide settings start as the Czech
// locale's and never follow the process locale.
struct TUdbFormatSettings {
    std::string ShortDateFormat;
    std::string LongTimeFormat;
    std::array<std::string, 12> ShortMonthNames;
    std::array<std::string, 7> LongDayNames; // Sunday first
    std::string TimeAMString;
    std::string TimePMString;
    int32_t TwoDigitYearCenturyWindow = 50;

    static TUdbFormatSettings Czech();
};
extern TUdbFormatSettings UdbFormatSettings;

// Engine codes of texts that are no date or time.
enum : int32_t { UDBERR_INVALIDTIME = 10058, UDBERR_INVALIDDATE = 10059 };

// Reads dates and times from free text. Positions are 1-based.
class TUdbStrToDateTimeConverter {
public:
    explicit TUdbStrToDateTimeConverter(const TUdbFormatSettings& settings = UdbFormatSettings);

    // A date from position 1; false when it does not read.
    bool ParseDateAt(const std::string& text, const std::string& order, rtl::TDateTime& value);
    // A time from Position; false when it does not read.
    bool ParseTimeFrom(const std::string& text, rtl::TDateTime& value);
    // A date (ftDate, ftDateTime) and a time after it (ftTime, ftDateTime)
    // from start (1 when 0), the date in order (the locale's when empty).
    bool ParseDateTime(const std::string& text, const std::string& order, rtl::TDateTime& value,
                       int32_t start, data::TFieldType dataType);
    // The position after the date or time read, or -1.
    int32_t ParseDate(const std::string& text, const std::string& order, rtl::TDateTime& value,
                      int32_t start);
    int32_t ParseTime(const std::string& text, int32_t start, rtl::TDateTime& value);
    // "DMY", "MDY", "YMD" or "YDM" from the short date format.
    std::string LocaleOrder() const;
    // 1 to 12 for a short month name (ignoring case), 0 for none.
    int32_t MonthFromName(const std::string& part) const;

    // Just after the part the last parse read; 0 or -1 after a failure.
    int32_t Position = 0;
    // The date whose year two-digit years are placed around.
    rtl::TDateTime Today;
    TUdbFormatSettings Settings;
};

// Which type conversions a CAST may perform, and the text conversions of
// date and time values.
class TUdbDataConversionValidator {
public:
    bool CanConvert(data::TFieldType fromType, data::TFieldType toType) const;
    // With mode 1 and a date or time type, the value's text converted;
    // otherwise the value unchanged.
    void ConvertValue(int32_t mode, data::TFieldType dataType, rtl::TVariant& result,
                      const rtl::TVariant& value) const;
    // The text as a value of the type: Null for an empty text. Raises 10059
    // for a text that is no date and 10058 for one that is no time.
    void ConvertStrToDateTime(const std::string& text, data::TFieldType dataType,
                              rtl::TVariant& result) const;
    // The same without raising: false with the code and the detail text.
    bool TryConvertStrToDateTime(const std::string& text, data::TFieldType dataType,
                                 rtl::TVariant& result, int32_t& errorCode,
                                 std::string& errorDetail) const;
};

// Reads the data-type clause of a CAST (VARCHAR(10), DECIMAL(8, 2),
// BLOB(1, 1), ...). It takes over the caller's current token and leaves the
// token after the clause current.
class TUdbDataTypeParser : public TBaseParser {
public:
    bool Parse(uint8_t options, TParserStack* tokens) override;

    int32_t Scale = -1;
    int32_t Length = 0;
    data::TFieldType DataType = data::ftUnknown;
    TUdbTokenKinds InvalidKinds{ustAutoInc};

private:
    void ParseType();
    // A whole number that is not negative, or -1 after recording the message.
    int32_t ReadNumber(const char* message);
};

} // namespace udb
