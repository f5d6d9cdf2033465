/*
 * Turns text into date and time values, decides which type conversions are allowed and reads a
 * type clause token by token. ParseDate and ParseTime do the scanning and return a 1-based
 * position; ParseDateTime keeps it in Position, and ParseTimeFrom goes on from there, so a date
 * has to be read before the time behind it. The validator builds a new converter for each text,
 * tries two date orders before it gives up, and its raising form wraps the one that returns a
 * code. The type parser works apart from these and records its errors in its base parser.
 */
#include "udbMiscParsers.h"

#include "platform/rtl/CodePage.h"
#include "platform/rtl/SysUtils.h"
#include "udbConsts.h"

#include <cmath>

namespace udb {

namespace {

constexpr const char* ConversionCaller = "TExprOptimizerMgr.ConvertStrToDateTime";
constexpr const char* ConversionFormat = "Value %s was not of the expected format %s";

// A plain range test depends on no C locale and takes ANSI bytes above 127, which isdigit must not
// be given as negative chars.
bool IsAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsAsciiAlphaNumeric(char c) {
    return IsAsciiDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// A run of at most nine digits as a number; -1 for anything else.
int32_t SmallNumber(const std::string& part) {
    // Nine digits give at most 999999999, so the sum below cannot overflow an int32_t.
    if (part.empty() || part.size() > 9) return -1;
    int32_t value = 0;
    for (char c : part) {
        if (!IsAsciiDigit(c)) return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

bool StartsWith(const std::string& text, const std::string& prefix) {
    // An empty prefix would match every text, so an empty PM setting would move every morning hour
    // to the afternoon.
    return !prefix.empty() && text.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

TUdbFormatSettings TUdbFormatSettings::Czech() {
    TUdbFormatSettings s;
    s.ShortDateFormat = "d.M.yyyy";
    s.LongTimeFormat = "H:mm:ss";
    const char* months[] = {"led", "úno", "bře", "dub", "kvě", "čvn",
                            "čvc", "srp", "zář", "říj", "lis", "pro"};
    // The literals are UTF-8, while the settings hold ANSI text that is compared with the input as
    // it stands.
    for (size_t i = 0; i < 12; ++i)
        s.ShortMonthNames[i] = rtl::Utf8ToAnsi(months[i]);
    const char* days[] = {"neděle", "pondělí", "úterý", "středa", "čtvrtek", "pátek", "sobota"};
    for (size_t i = 0; i < 7; ++i)
        s.LongDayNames[i] = rtl::Utf8ToAnsi(days[i]);
    s.TimeAMString = "dop.";
    s.TimePMString = "odp.";
    return s;
}

// Filled by a call at startup, so a static object in another source file may see it still empty
// during its own initialisation. Converters copy it when built: a later change reaches only new
// ones.
TUdbFormatSettings UdbFormatSettings = TUdbFormatSettings::Czech();

// ---- TUdbStrToDateTimeConverter ----

TUdbStrToDateTimeConverter::TUdbStrToDateTimeConverter(const TUdbFormatSettings& settings)
    : Today(std::floor(rtl::Now())), Settings(settings) {}

std::string TUdbStrToDateTimeConverter::LocaleOrder() const {
    // Upper case lets d and D count alike. "d.M.yyyy" has D at 0 and M at 2, which gives DMY; with
    // neither letter present the comparison is false and the month comes first.
    const std::string format = rtl::UpperCase(Settings.ShortDateFormat);
    const bool dayFirst = format.find('D') < format.find('M');
    if (!format.empty() && format[0] == 'Y') return dayFirst ? "YDM" : "YMD";
    return dayFirst ? "DMY" : "MDY";
}

int32_t TUdbStrToDateTimeConverter::MonthFromName(const std::string& part) const {
    for (size_t i = 0; i < Settings.ShortMonthNames.size(); ++i)
        if (rtl::AnsiSameText(Settings.ShortMonthNames[i], part))
            return static_cast<int32_t>(i) + 1;
    return 0;
}

int32_t TUdbStrToDateTimeConverter::ParseDate(const std::string& text, const std::string& order,
                                              rtl::TDateTime& value, int32_t start) {
    const rtl::TDateTimeParts today = rtl::DecodeDateTime(Today);
    int32_t year = today.year, month = today.month, day = today.day;
    const int32_t base = today.year - Settings.TwoDigitYearCenturyWindow;
    bool yearRead = false;

    size_t i = start > 0 ? static_cast<size_t>(start - 1) : 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    size_t parts = 0;
    while (parts < 3 && parts < order.size() && i < text.size()) {
        const size_t begin = i;
        while (i < text.size() && IsAsciiAlphaNumeric(text[i]))
            ++i;
        // Any run of other characters separates parts, so 5.1.2024 and 5/1/2024 read alike. A text
        // that starts with punctuation yields an empty first part, which is refused.
        const std::string part = text.substr(begin, i - begin);
        while (i < text.size() && !IsAsciiAlphaNumeric(text[i]))
            ++i;
        switch (order[parts++]) {
        case 'D':
            // A day given by name is refused: a weekday names no day of a month.
            day = part.size() < 3 ? std::max(SmallNumber(part), 0) : 0;
            break;
        case 'M':
            // One or two characters are taken as a number, longer parts as a name: "12" gives 12
            // and "led" gives 1, but "012" matches no name and gives 0, which the range test below
            // refuses.
            month = part.size() < 3 ? std::max(SmallNumber(part), 0) : MonthFromName(part);
            break;
        case 'Y':
            year = SmallNumber(part);
            if (year < 0) return -1;
            yearRead = true;
            // Goes by value, not by digits, so 0024 is placed in a century too. In 2024 with a
            // window of 50, base is 1974: 73 becomes 1973, lies before base and moves to 2073,
            // while 74 stays 1974. With a window of 0, base is 2024 and both stay in the 2000s.
            if (year < 100) {
                year += base / 100 * 100;
                if (Settings.TwoDigitYearCenturyWindow > 0 && year < base) year += 100;
            }
            break;
        default:
            return -1;
        }
    }
    rtl::TDateTime date;
    // All three parts must have been read; TryEncodeDate then refuses days the month lacks, such
    // as 31 April. The caller's value is written only after that.
    if (parts != 3 || month < 1 || month > 12 || day < 1 || day > 31 || !yearRead ||
        !rtl::TryEncodeDate(year, month, day, date))
        return -1;
    value = date;
    // Separators after the last part are already skipped: for "5.1.2024 13:45" this is 10, where
    // the hour starts, and for "5.1.2024" it is 9, one past the end.
    return static_cast<int32_t>(i) + 1;
}

int32_t TUdbStrToDateTimeConverter::ParseTime(const std::string& text, int32_t start,
                                              rtl::TDateTime& value) {
    // Hour, minute, second and millisecond; parts the text leaves out stay 0, so "13" reads as
    // 13:00.
    int32_t parts[4] = {0, 0, 0, 0};
    size_t i = start > 0 ? static_cast<size_t>(start - 1) : 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    int32_t count = 0;
    size_t afterDigits = i;
    while (count < 4 && i < text.size()) {
        const size_t begin = i;
        while (i < text.size() && IsAsciiDigit(text[i]))
            ++i;
        std::string part = text.substr(begin, i - begin);
        if (count == 3) {
            // Digits after the seconds are a fraction: .5 is 500 ms.
            if (part.empty()) return -1;
            // Padded or cut to three digits, never rounded: "05" gives 50 ms and "9999" gives 999.
            part = (part + "00").substr(0, 3);
        }
        parts[count++] = SmallNumber(part);
        // Moves on with each group, so only text behind the last digits read can be a designator:
        // "1 PM 30" reads as 1:30.
        afterDigits = i;
        while (i < text.size() && !IsAsciiDigit(text[i]))
            ++i;
    }
    if (count == 0) return -1;
    int32_t hour = parts[0];
    // A designator counts only where it follows the time's digits.
    std::string rest = rtl::AnsiUpperCase(rtl::TrimLeft(text.substr(afterDigits)));
    // 1 PM becomes 13 and 12 PM stays 12, while 12 AM becomes 0. An hour already past 12 is left
    // alone.
    if (StartsWith(rest, "PM") || StartsWith(rest, rtl::AnsiUpperCase(Settings.TimePMString))) {
        if (hour >= 0 && hour < 12) hour += 12;
    } else if (StartsWith(rest, "AM") ||
               StartsWith(rest, rtl::AnsiUpperCase(Settings.TimeAMString))) {
        if (hour == 12) hour = 0;
    }
    rtl::TDateTime time;
    // A text that does not start with a digit has left -1 as its hour and fails here.
    if (hour < 0 || parts[1] < 0 || parts[2] < 0 || parts[3] < 0 ||
        !rtl::TryEncodeTime(hour, parts[1], parts[2], parts[3], time))
        return -1;
    value = time;
    return static_cast<int32_t>(i) + 1;
}

bool TUdbStrToDateTimeConverter::ParseDateTime(const std::string& text, const std::string& order,
                                               rtl::TDateTime& value, int32_t start,
                                               data::TFieldType dataType) {
    value = 0;
    int32_t position = start > 0 ? start : 1;
    if (dataType == data::ftDate || dataType == data::ftDateTime) {
        position = ParseDate(text, order.empty() ? LocaleOrder() : order, value, position);
        rtl::TDateTime time = 0;
        // The time is required here: with nothing after the date, ParseTime answers -1 and the
        // whole read fails, though value already holds the date.
        if (position > 0 && dataType == data::ftDateTime) {
            position = ParseTime(text, position, time);
            // Before day 0 the fraction counts away from zero: day -1 at 6:00 is -1.25, not -0.75.
            value = value < 0 ? value - time : value + time;
        }
    } else if (dataType == data::ftTime) {
        position = ParseTime(text, position, value);
    }
    Position = position;
    return position > 0;
}

bool TUdbStrToDateTimeConverter::ParseDateAt(const std::string& text, const std::string& order,
                                             rtl::TDateTime& value) {
    return ParseDateTime(text, order, value, 1, data::ftDate);
}

bool TUdbStrToDateTimeConverter::ParseTimeFrom(const std::string& text, rtl::TDateTime& value) {
    return ParseDateTime(text, {}, value, Position, data::ftTime);
}

// ---- TUdbDataConversionValidator ----

bool TUdbDataConversionValidator::CanConvert(data::TFieldType fromType,
                                             data::TFieldType toType) const {
    // Only a Boolean source is ever refused. True does not promise that a given text will convert:
    // ConvertValue can still raise.
    if (fromType != data::ftBoolean) return true;
    switch (toType) {
    case data::ftFloat:
    case data::ftDate:
    case data::ftTime:
    case data::ftDateTime:
    case data::ftBlob:
        return false;
    default:
        return true;
    }
}

void TUdbDataConversionValidator::ConvertValue(int32_t mode, data::TFieldType dataType,
                                               rtl::TVariant& result,
                                               const rtl::TVariant& value) const {
    if (mode == 1 &&
        (dataType == data::ftDate || dataType == data::ftTime || dataType == data::ftDateTime))
        ConvertStrToDateTime(rtl::VarToStr(value), dataType, result);
    else
        result = value;
}

bool TUdbDataConversionValidator::TryConvertStrToDateTime(const std::string& text,
                                                          data::TFieldType dataType,
                                                          rtl::TVariant& result, int32_t& errorCode,
                                                          std::string& errorDetail) const {
    // Cleared first, so a failure leaves an empty variant and not the caller's old value.
    result = rtl::TVariant();
    if (text.empty()) {
        result = rtl::TVariant::Null();
        return true;
    }
    TUdbStrToDateTimeConverter converter;
    rtl::TDateTime date = 0, time = 0;
    if (dataType == data::ftDate || dataType == data::ftDateTime) {
        // The locale's order wins where both fit: under DMY, 01-02-03 is the first of February.
        // 2024-01-05 fails there, as a four-character day is refused, and reads on the second try.
        if (!converter.ParseDateAt(text, converter.LocaleOrder(), date) &&
            !converter.ParseDateAt(text, "YMD", date)) {
            errorCode = UDBERR_INVALIDDATE;
            errorDetail = rtl::Format(ConversionFormat, {text, "yyyy-mmm-dd"});
            return false;
        }
    }
    // Unlike in ParseDateTime, the time is optional: a Position past the end means the date stands
    // alone, at midnight. Anything else left over must read as a time, or the time code is
    // reported.
    const bool timeFollows =
        dataType == data::ftDateTime && converter.Position <= static_cast<int32_t>(text.size());
    if (dataType == data::ftTime || timeFollows) {
        if (dataType == data::ftTime) converter.Position = 1;
        if (!converter.ParseTimeFrom(text, time)) {
            errorCode = UDBERR_INVALIDTIME;
            errorDetail = rtl::Format(ConversionFormat, {text, UdbFormatSettings.LongTimeFormat});
            return false;
        }
    }
    result = rtl::TVariant::Date(date < 0 ? date - time : date + time);
    return true;
}

void TUdbDataConversionValidator::ConvertStrToDateTime(const std::string& text,
                                                       data::TFieldType dataType,
                                                       rtl::TVariant& result) const {
    int32_t code = 0;
    std::string detail;
    if (!TryConvertStrToDateTime(text, dataType, result, code, detail))
        RaiseUdbError(code, ConversionCaller, detail);
}

// ---- TUdbDataTypeParser ----

bool TUdbDataTypeParser::Parse(uint8_t options, TParserStack* tokens) {
    TBaseParser::Parse(options, tokens);
    ParseType();
    // Restores the default after every parse, failed or not, so a caller's own set of refused
    // kinds holds for one call and must be set again before the next.
    InvalidKinds = {ustAutoInc};
    return !HasError();
}

int32_t TUdbDataTypeParser::ReadNumber(const char* message) {
    int32_t value = 0;
    // TryStrToInt also refuses numbers too large for an int32_t. On failure the token is not
    // consumed, so the error points at it.
    if (TokenKind() != stNumber || !rtl::TryStrToInt(Token->Text, value) || value < 0) {
        SetError(Token, message);
        return -1;
    }
    NextToken();
    return value;
}

void TUdbDataTypeParser::ParseType() {
    Scale = 0;
    Length = 0;
    switch (TokenKind()) {
    case ustChar:
    case ustVarChar:
        DataType = data::ftString;
        break;
    case ustInt:
        DataType = data::ftInteger;
        break;
    case ustSmallInt:
        DataType = data::ftSmallint;
        break;
    case ustDate:
        DataType = data::ftDate;
        break;
    case ustTime:
        DataType = data::ftTime;
        break;
    case ustTimeStamp:
        DataType = data::ftDateTime;
        break;
    case ustDecimal:
    case ustNumeric:
        DataType = data::ftFloat;
        break;
    case ustBoolean:
        DataType = data::ftBoolean;
        break;
    case ustMoney:
        DataType = data::ftCurrency;
        break;
    case ustBlob:
        DataType = data::ftBlob;
        break;
    case ustAutoInc:
        DataType = data::ftAutoInc;
        break;
    default:
        SetError(Token, "Unknown Datatype");
        return;
    }
    // DataType is already set at this point, so after a refusal callers must go by the error and
    // not by the type.
    if (InvalidKinds.Contains(TokenKind())) {
        SetError(Token, "Data type is invalid");
        return;
    }
    // A string type without a length gets 1, so plain CHAR means CHAR(1).
    Length = DataType == data::ftString ? 1 : 0;
    NextToken();

    // Relies on the order of the TFieldType values from ftBlob to ftFmtMemo.
    const bool isBlob = DataType >= data::ftBlob && DataType <= data::ftFmtMemo;
    const bool takesLength = DataType == data::ftString || DataType == data::ftFloat ||
                             DataType == data::ftTime || DataType == data::ftTimeStamp || isBlob;
    // Without a parenthesis the clause ends here, and the token stays current for the caller.
    if (!takesLength || TokenKind() != stLParen) return;
    NextToken();
    Length = ReadNumber("Data type length/precision not specified");
    if (Length < 0) return;
    // Other types take one number only: in VARCHAR(10, 2) the comma is left to the test below,
    // which reports a missing parenthesis.
    if (TokenKind() == stComma && (DataType == data::ftFloat || isBlob)) {
        NextToken();
        Scale = ReadNumber("Data type scale invalid");
        if (Scale < 0) return;
    }
    if (TokenKind() != stRParen) {
        SetError(Token, "Missing Right Parenthesis");
        return;
    }
    NextToken();
    // The second number picks the kind of blob: BLOB(1, 1) becomes ftMemo with Length 1. Numbers
    // not listed leave it ftBlob.
    if (DataType == data::ftBlob) {
        if (Scale == 1) DataType = data::ftMemo;
        if (Scale == 3) DataType = data::ftFmtMemo;
        if (Scale == 5) DataType = data::ftGraphic;
    }
}

} // namespace udb
