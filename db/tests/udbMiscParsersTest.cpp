/*
 * Checks how text becomes dates and times, at two levels. The validator tests depend on the
 * process-wide format settings, which they swap for the length of a test, and look at the value,
 * error code and message that come back. The converter tests use an object with settings of its
 * own and look at single steps: field order, month names, the century of two-digit years and the
 * position reached in the text. Results are day counts with the time of day as a fraction.
 */
#include "db/udbMiscParsers.h"

#include "db/udbConsts.h"
#include "platform/rtl/CodePage.h"

#include <gtest/gtest.h>

using namespace udb;
using rtl::EncodeDate;
using rtl::EncodeTime;

namespace {

TUdbFormatSettings English(const char* shortDateFormat) {
    TUdbFormatSettings s;
    s.ShortDateFormat = shortDateFormat;
    s.LongTimeFormat = "hh:nn:ss";
    s.ShortMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    s.TimeAMString = "AM";
    s.TimePMString = "PM";
    return s;
}

// Swaps the process-wide settings for one test.
class SettingsScope {
public:
    // The old settings are copied before the new ones are set, and the destructor puts them back
    // even when a failed ASSERT leaves the test early, so later tests do not inherit them.
    explicit SettingsScope(const TUdbFormatSettings& s) : saved_(UdbFormatSettings) {
        UdbFormatSettings = s;
    }
    ~SettingsScope() { UdbFormatSettings = saved_; }

private:
    TUdbFormatSettings saved_;
};

struct Converted {
    bool ok;
    rtl::TVariant value;
    int32_t code;
    std::string detail;
};

Converted Convert(const std::string& text, data::TFieldType type) {
    Converted c{};
    c.ok = TUdbDataConversionValidator().TryConvertStrToDateTime(text, type, c.value, c.code,
                                                                 c.detail);
    return c;
}

double Days(const Converted& c) {
    EXPECT_TRUE(c.ok) << c.detail;
    EXPECT_EQ(c.value.Type(), rtl::varDate);
    return c.value.RawFloat();
}

} // namespace

TEST(DateTexts, LocaleOrderThenYearMonthDay) {
    SettingsScope scope(English("dd.mm.yyyy"));
    EXPECT_DOUBLE_EQ(Days(Convert("15.01.2007", data::ftDate)), EncodeDate(2007, 1, 15));
    // Read day first, this text would have 2007 as its day, so it only fits the second order, year
    // first. The next one shows that slashes are accepted although the locale's format has dots.
    EXPECT_DOUBLE_EQ(Days(Convert("2007-01-15", data::ftDate)), EncodeDate(2007, 1, 15));
    EXPECT_DOUBLE_EQ(Days(Convert(" 1/2/2007", data::ftDate)), EncodeDate(2007, 2, 1));

    Converted bad = Convert("2007-02-30", data::ftDate);
    EXPECT_FALSE(bad.ok);
    EXPECT_EQ(bad.code, 10059);
    EXPECT_EQ(bad.detail, "Value 2007-02-30 was not of the expected format yyyy-mmm-dd");
    try {
        rtl::TVariant v;
        TUdbDataConversionValidator().ConvertStrToDateTime("2007-02-30", data::ftDate, v);
        ADD_FAILURE() << "no error";
    } catch (const EUdbDatabaseError& e) {
        EXPECT_EQ(e.ErrorCode, 10059);
        EXPECT_NE(e.Message.find("yyyy-mmm-dd"), std::string::npos);
    }
    EXPECT_TRUE(Convert("", data::ftDate).value.IsNull());
    EXPECT_TRUE(Convert("", data::ftTime).ok);
    EXPECT_FALSE(Convert("15.01", data::ftDate).ok); // three parts are needed
}

TEST(DateTexts, MonthNamesAndTwoDigitYears) {
    TUdbStrToDateTimeConverter converter(English("dd-mmm-yy"));
    // A fixed Today keeps the century choice from changing with the clock. The base is 1976, so 80
    // stays 1980 while 07, as 1907, moves on to 2007.
    converter.Today = EncodeDate(2026, 6, 1);
    EXPECT_EQ(converter.LocaleOrder(), "DMY");
    rtl::TDateTime value = 0;
    ASSERT_TRUE(converter.ParseDateAt("15-Jan-07", "DMY", value));
    EXPECT_DOUBLE_EQ(value, EncodeDate(2007, 1, 15)); // 1907 lies below the base 1976
    ASSERT_TRUE(converter.ParseDateAt("15-jan-80", "DMY", value));
    EXPECT_DOUBLE_EQ(value, EncodeDate(1980, 1, 15));
    EXPECT_EQ(converter.MonthFromName("DEC"), 12);
    EXPECT_EQ(converter.MonthFromName("Foo"), 0);
    // A day given by name is refused rather than read as a weekday number.
    EXPECT_EQ(converter.ParseDate("Monday-01-2007", "DMY", value, 1), -1);
    EXPECT_EQ(converter.ParseDate("15-13-2007", "DMY", value, 1), -1);
    EXPECT_EQ(converter.ParseDate("32-1-2007", "DMY", value, 1), -1);
    EXPECT_EQ(converter.ParseDate("1-1-x", "DMY", value, 1), -1);
    // Eleven digits do not fit a 32-bit integer; such a year must be refused, not wrapped.
    EXPECT_EQ(converter.ParseDate("1-1-99999999999", "DMY", value, 1), -1);

    converter.Settings.TwoDigitYearCenturyWindow = 0;
    ASSERT_TRUE(converter.ParseDateAt("15-Jan-07", "DMY", value));
    // With a window of 0 the year stays in Today's century: 2007 lies before 2026, yet it must not
    // move on to 2107.
    EXPECT_DOUBLE_EQ(value, EncodeDate(2007, 1, 15));

    struct {
        const char* format;
        const char* order;
    } orders[] = {
        {"d.M.yyyy", "DMY"}, {"M/d/yyyy", "MDY"}, {"yyyy-MM-dd", "YMD"}, {"yyyy/dd/MM", "YDM"}};
    for (const auto& o : orders) {
        converter.Settings.ShortDateFormat = o.format;
        EXPECT_EQ(converter.LocaleOrder(), o.order) << o.format;
    }
}

TEST(DateTexts, TimesAndDateTimes) {
    SettingsScope scope(English("dd.mm.yyyy"));
    struct {
        const char* text;
        data::TFieldType type;
        double expected;
    } cases[] = {
        {"2007-01-15 14:30", data::ftDateTime, EncodeDate(2007, 1, 15) + EncodeTime(14, 30, 0, 0)},
        {"2007-01-15", data::ftDateTime, EncodeDate(2007, 1, 15)},
        {"2:30 PM", data::ftTime, EncodeTime(14, 30, 0, 0)},
        {"12:10 AM", data::ftTime, EncodeTime(0, 10, 0, 0)},
        {"12:10 pm", data::ftTime, EncodeTime(12, 10, 0, 0)},
        {"10:20:30.5", data::ftTime, EncodeTime(10, 20, 30, 500)},
        {"10:20:30.25", data::ftTime, EncodeTime(10, 20, 30, 250)},
        {"10:20:30.1239", data::ftTime, EncodeTime(10, 20, 30, 123)},
        // A designator counts only right after the time, not anywhere.
        {"12:15 Campus", data::ftTime, EncodeTime(12, 15, 0, 0)},
        {"1.1.1899 12:00", data::ftDateTime, EncodeDate(1899, 1, 1) - 0.5},
    };
    // A tolerance of 1e-9 days is about 0.09 ms, enough to tell 123 ms from 124 and so to show
    // that a longer fraction is cut, not rounded. In the 1899 case the date is -363 and the time
    // counts away from zero, so noon is -363.5.
    for (const auto& c : cases)
        EXPECT_NEAR(Days(Convert(c.text, c.type)), c.expected, 1e-9) << c.text;

    // Blank text fails here, unlike empty text, which is accepted, and a lone PM has no time to
    // apply to.
    for (const char* bad : {"25:00", "10:61", "PM", "  "}) {
        Converted c = Convert(bad, data::ftTime);
        EXPECT_FALSE(c.ok) << bad;
        EXPECT_EQ(c.code, 10058) << bad;
        EXPECT_EQ(c.detail,
                  std::string("Value ") + bad + " was not of the expected format hh:nn:ss");
    }
    // Text left over after a valid date is an error, and a date-time reports 10058, the code for
    // times, not the 10059 of dates.
    EXPECT_EQ(Convert("2007-01-15 x", data::ftDateTime).code, 10058);
}

TEST(DateTexts, ParseDateTimeReportsThePosition) {
    TUdbStrToDateTimeConverter converter(English("yyyy-mm-dd"));
    rtl::TDateTime value = 0;
    ASSERT_TRUE(converter.ParseDateTime("2007-01-15 08:05", "", value, 0, data::ftDateTime));
    EXPECT_NEAR(value, EncodeDate(2007, 1, 15) + EncodeTime(8, 5, 0, 0), 1e-9);
    // Positions count from 1: the text has 16 characters, so 17 means that all of it was read.
    EXPECT_EQ(converter.Position, 17);
    ASSERT_TRUE(converter.ParseDateAt("2007-01-15 08:05", "YMD", value));
    EXPECT_EQ(converter.Position, 12); // just after the date and its separators
    // Continues at position 12, where the date parse stopped, so it has to come after that call.
    ASSERT_TRUE(converter.ParseTimeFrom("2007-01-15 08:05", value));
    EXPECT_NEAR(value, EncodeTime(8, 5, 0, 0), 1e-9);
    EXPECT_FALSE(converter.ParseDateTime("x", "", value, 1, data::ftDate));
    EXPECT_EQ(converter.Position, -1);
}

TEST(Conversions, WhatACastMayDo) {
    TUdbDataConversionValidator validator;
    for (data::TFieldType to :
         {data::ftFloat, data::ftDate, data::ftTime, data::ftDateTime, data::ftBlob})
        EXPECT_FALSE(validator.CanConvert(data::ftBoolean, to)) << int(to);
    EXPECT_TRUE(validator.CanConvert(data::ftBoolean, data::ftString));
    EXPECT_TRUE(validator.CanConvert(data::ftBoolean, data::ftInteger));
    EXPECT_TRUE(validator.CanConvert(data::ftString, data::ftDate));

    SettingsScope scope(English("dd.mm.yyyy"));
    rtl::TVariant result;
    // With 1 as the first argument the text is parsed for the date field; with 0 it comes back as
    // the same string.
    validator.ConvertValue(1, data::ftDate, result, rtl::TVariant("15.01.2007"));
    EXPECT_DOUBLE_EQ(result.RawFloat(), EncodeDate(2007, 1, 15));
    validator.ConvertValue(0, data::ftDate, result, rtl::TVariant("15.01.2007"));
    EXPECT_EQ(result, rtl::TVariant("15.01.2007"));
    validator.ConvertValue(1, data::ftString, result, rtl::TVariant("x"));
    EXPECT_EQ(result, rtl::TVariant("x"));
}

TEST(Conversions, CzechDefaults) {
    // The process-wide settings follow the Czech locale, never the process's.
    TUdbStrToDateTimeConverter converter(TUdbFormatSettings::Czech());
    EXPECT_EQ(converter.LocaleOrder(), "DMY");
    // The literal is converted from UTF-8 first because the month names are matched in the ANSI
    // code page.
    EXPECT_EQ(converter.MonthFromName(rtl::Utf8ToAnsi("ÚNO")), 2);
}
