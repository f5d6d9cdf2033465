// Date-time values as the platform keeps them: a double of days since
// 1899-12-30, the fraction being the time of day.
#pragma once

#include <cstdint>
#include <string>

namespace rtl {

using TDateTime = double;

bool IsValidDate(int year, int month, int day);
bool TryEncodeDate(int year, int month, int day, TDateTime& value);
bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& value);
// Raise EConvertError for an impossible date or time.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int msec);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec);

struct TDateTimeParts {
    int year, month, day, hour, minute, second, msec;
};
TDateTimeParts DecodeDateTime(TDateTime value);

// "yyyy-mm-dd hh:nn:ss", the locale-independent text of a date-time
// (the time is left out when it is midnight, the date when it is 0).
std::string DateTimeToStr(TDateTime value);
// Reads the form DateTimeToStr writes ("yyyy-mm-dd", optionally followed by
// " hh:nn[:ss]"), or a time alone; raises EConvertError otherwise.
TDateTime StrToDateTime(const std::string& text);

// The current local time.
TDateTime Now();

// The date (the time of day) in the short form of the user's locale.
std::string DateToStr(TDateTime value);
std::string TimeToStr(TDateTime value);

} // namespace rtl
