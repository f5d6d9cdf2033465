/*
 * Converts between calendar fields, text and TDateTime, a count of days from 1899-12-30 with the
 * time of day as its fraction. DayNumber counts days from year 1 and kDelta shifts that to day 0;
 * DecodeDateTime finds the date again by searching with the same function. Below zero the fraction
 * is a distance from the whole day, so the time is subtracted when a value is built and read back
 * without its sign. Text is either a fixed form or, through ICU, the default locale's short form.
 */
#include "DateTime.h"

#include "CodePage.h"
#include "Exception.h"
#include "SysUtils.h"

#include <unicode/udat.h>

#include <cmath>
#include <cstdio>
#include <ctime>

namespace rtl {
namespace {

constexpr bool IsLeapYear(int y) {
    return y % 4 == 0 && (y % 100 != 0 || y % 400 == 0);
}

constexpr int DaysInMonth(int y, int m) {
    // The month must be 1 to 12, as it indexes the table; IsValidDate tests it before calling
    // here.
    constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeapYear(y) ? 29 : days[m - 1];
}

// Days from 0001-01-01 to the date, 0001-01-01 itself being day 1.
constexpr int64_t DayNumber(int y, int m, int d) {
    int64_t n = d;
    for (int i = 1; i < m; ++i)
        n += DaysInMonth(y, i);
    int64_t py = y - 1;
    return n + py * 365 + py / 4 - py / 100 + py / 400;
}

// Computed at compile time, so dates work during other files' static initialisation.
constexpr int64_t kDelta = DayNumber(1899, 12, 30); // day 0 of TDateTime

} // namespace

bool IsValidDate(int year, int month, int day) {
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= DaysInMonth(year, month);
}

bool TryEncodeDate(int year, int month, int day, TDateTime& value) {
    if (!IsValidDate(year, month, day)) return false;
    value = static_cast<double>(DayNumber(year, month, day) - kDelta);
    return true;
}

bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& value) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
        msec < 0 || msec > 999)
        return false;
    // Noon gives 43200000 / 86400000 = 0.5. As 24:00 is refused, the result stays below 1 and
    // cannot reach the day part.
    value = (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + msec) / 86400000.0;
    return true;
}

TDateTime EncodeDate(int year, int month, int day) {
    TDateTime v;
    if (!TryEncodeDate(year, month, day, v)) throw EConvertError("Invalid argument to date encode");
    return v;
}

TDateTime EncodeTime(int hour, int minute, int second, int msec) {
    TDateTime v;
    if (!TryEncodeTime(hour, minute, second, msec, v))
        throw EConvertError("Invalid argument to time encode");
    return v;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec) {
    // For 1899-12-29 06:00, d is -1 and t is 0.25, which makes -1.25 and not -0.75.
    TDateTime d = EncodeDate(year, month, day);
    TDateTime t = EncodeTime(hour, minute, second, msec);
    // Before day 0 the time counts away from zero, as the platform stores it.
    return d >= 0 ? d + t : d - t;
}

TDateTimeParts DecodeDateTime(TDateTime value) {
    TDateTimeParts p{};
    double days = std::trunc(value);
    // Undoes the signed form: -1.25 gives day -1 and 21600000 ms. Rounding absorbs the error of
    // the binary fraction.
    int64_t ms = static_cast<int64_t>(std::llround(std::fabs(value - days) * 86400000.0));
    if (ms >= 86400000) { // rounding reached the next day
        ms -= 86400000;
        days += value >= 0 ? 1 : -1;
    }
    int64_t n = static_cast<int64_t>(days) + kDelta; // day number from 0001-01-01
    // An estimate from the mean year length, corrected by the loops. For 45292, n is 738886 and
    // the estimate 2023; 2024 starts on day 738886, so the second loop moves on to 2024.
    int y = static_cast<int>((n - 1) / 365.2425) + 1;
    while (y > 1 && DayNumber(y, 1, 1) > n)
        --y;
    while (DayNumber(y + 1, 1, 1) <= n)
        ++y;
    int m = 1;
    while (m < 12 && DayNumber(y, m + 1, 1) <= n)
        ++m;
    p.year = y;
    p.month = m;
    p.day = static_cast<int>(n - DayNumber(y, m, 1) + 1);
    p.hour = static_cast<int>(ms / 3600000);
    p.minute = static_cast<int>(ms / 60000 % 60);
    p.second = static_cast<int>(ms / 1000 % 60);
    p.msec = static_cast<int>(ms % 1000);
    return p;
}

std::string DateTimeToStr(TDateTime value) {
    TDateTimeParts p = DecodeDateTime(value);
    char buf[64];
    // A whole value prints as a date alone, a value within day 0 as a time alone. Milliseconds are
    // dropped, not rounded.
    if (std::trunc(value) == value)
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", p.year, p.month, p.day);
    else if (std::trunc(value) == 0)
        std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", p.hour, p.minute, p.second);
    else
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day,
                      p.hour, p.minute, p.second);
    return buf;
}

TDateTime StrToDateTime(const std::string& text) {
    std::string t = Trim(text);
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    int used = 0;
    TDateTime date = 0, time = 0;
    bool ok = false;
    if (std::sscanf(t.c_str(), "%d-%d-%d%n", &y, &mo, &d, &used) == 3 &&
        TryEncodeDate(y, mo, d, date)) {
        // %n stored how far the date reached: in "2024-01-01 12:00" it is 10, leaving "12:00" and
        // a result of 45292.5.
        std::string rest = Trim(t.substr(used));
        if (rest.empty())
            ok = true;
        else if (std::sscanf(rest.c_str(), "%d:%d%n", &h, &mi, &used) == 2) {
            // If there are no seconds, %n is not reached and used still marks the end of the
            // minutes. "12:30:" thus leaves ":" over and is refused.
            if (std::sscanf(rest.c_str(), "%d:%d:%d%n", &h, &mi, &s, &used) != 3) s = 0;
            ok = TryEncodeTime(h, mi, s, 0, time) && Trim(rest.substr(used)).empty();
        }
    } else if (std::sscanf(t.c_str(), "%d:%d%n", &h, &mi, &used) == 2) {
        if (std::sscanf(t.c_str(), "%d:%d:%d%n", &h, &mi, &s, &used) != 3) s = 0;
        ok = TryEncodeTime(h, mi, s, 0, time) && Trim(t.substr(used)).empty();
    }
    if (!ok) throw EConvertError("'" + text + "' is not a valid date and time");
    return date >= 0 ? date + time : date - time;
}

TDateTime Now() {
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    std::tm tm;
    localtime_r(&ts.tv_sec, &tm);
    // tm counts years from 1900 and months from 0.
    return EncodeDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                          tm.tm_sec, static_cast<int>(ts.tv_nsec / 1000000));
}

namespace {
// Days from the platform's day 0 to 1970-01-01.
constexpr double kUnixEpochDays = 25569.0;

// The value formatted in the locale's short form; the wall-clock value is
// kept by formatting it as UTC.
std::string ShortText(TDateTime value, UDateFormatStyle timeStyle, UDateFormatStyle dateStyle) {
    UErrorCode status = U_ZERO_ERROR;
    const std::u16string utc = u"UTC";
    UDateFormat* format = udat_open(timeStyle, dateStyle, nullptr, utc.data(),
                                    static_cast<int32_t>(utc.size()), nullptr, 0, &status);
    if (U_FAILURE(status)) return DateTimeToStr(value);
    // ICU counts milliseconds from 1970: 45292.5 gives 19723.5 days, or 1704110400000.
    const UDate ms = std::round((value - kUnixEpochDays) * 86400000.0);
    // A text longer than this buffer sets a failure status, and the fixed form is returned
    // instead.
    std::u16string text(64, u'\0');
    const int32_t length =
        udat_format(format, ms, text.data(), static_cast<int32_t>(text.size()), nullptr, &status);
    udat_close(format);
    if (U_FAILURE(status)) return DateTimeToStr(value);
    text.resize(static_cast<size_t>(length));
    return Utf16ToUtf8(text);
}
} // namespace

std::string DateToStr(TDateTime value) {
    return ShortText(value, UDAT_NONE, UDAT_SHORT);
}

std::string TimeToStr(TDateTime value) {
    return ShortText(value, UDAT_SHORT, UDAT_NONE);
}

} // namespace rtl
