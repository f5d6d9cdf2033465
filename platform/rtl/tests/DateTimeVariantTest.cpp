/*
 * Checks date encoding, date texts and conversions between variant types, mostly by exact values.
 * Dates are floating-point day numbers with the time of day as the fraction, while variants carry
 * a type along with their value. Conversions either give a definite result or throw, with
 * EConvertError for text that cannot be converted and EVariantError for a variant of an unsuitable
 * kind.
 */
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Variant.h"

#include <gtest/gtest.h>

using namespace rtl;

TEST(DateTime, DaysCountFromTheEndOf1899) {
    // Day 0 is 30 December 1899, so the last day of that year is 1 and New Year 1900 is 2.
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0);
    EXPECT_EQ(EncodeDate(1900, 1, 1), 2);
    EXPECT_EQ(EncodeDate(2000, 3, 1), 36586);
    // 2023 is not a leap year; the date is refused instead of rolling over to 1 March.
    EXPECT_THROW(EncodeDate(2023, 2, 29), EConvertError);
    TDateTime t = EncodeDateTime(2024, 2, 29, 13, 45, 59, 250);
    TDateTimeParts p = DecodeDateTime(t);
    EXPECT_EQ(p.year, 2024);
    EXPECT_EQ(p.month, 2);
    EXPECT_EQ(p.day, 29);
    EXPECT_EQ(p.hour, 13);
    EXPECT_EQ(p.minute, 45);
    EXPECT_EQ(p.second, 59);
    EXPECT_EQ(p.msec, 250);
}

TEST(DateTime, DatesBeforeDayZeroKeepTheirTime) {
    TDateTime t = EncodeDateTime(1899, 12, 29, 6, 0, 0, 0);
    // The fraction counts forward from midnight even when the day is negative: day -1 at 06:00 is
    // -1 with 0.25 appended, not -0.75. Rounding down to -2 when decoding would wrongly give 28
    // December, 18:00.
    EXPECT_DOUBLE_EQ(t, -1.25);
    TDateTimeParts p = DecodeDateTime(t);
    EXPECT_EQ(p.day, 29);
    EXPECT_EQ(p.hour, 6);
}

TEST(DateTime, TextsReadBack) {
    TDateTime t = EncodeDateTime(2026, 12, 12, 8, 5, 3, 0);
    EXPECT_EQ(DateTimeToStr(t), "2026-12-12 08:05:03");
    EXPECT_DOUBLE_EQ(StrToDateTime(DateTimeToStr(t)), t);
    // A time of midnight is left out of the text.
    EXPECT_EQ(DateTimeToStr(EncodeDate(2001, 1, 2)), "2001-01-02");
    EXPECT_THROW(StrToDateTime("2001-02-30"), EConvertError);
    EXPECT_THROW(StrToDateTime("soon"), EConvertError);
}

TEST(Variant, ConversionsBetweenTypes) {
    EXPECT_EQ(VarToStr(TVariant(12)), "12");
    EXPECT_EQ(VarToStr(TVariant(true)), "True");
    EXPECT_EQ(VarToStr(TVariant(2.5)), "2.5");
    // Currency is given in ten-thousandths, so 12345 stands for 1.2345.
    EXPECT_EQ(VarToStr(TVariant::Currency(12345)), "1.2345");
    EXPECT_EQ(VarToStr(TVariant::Null()), "");
    EXPECT_EQ(VarToStr(TVariant(u"Ščk")), Utf8ToAnsi("Ščk"));
    EXPECT_EQ(VarToInt(TVariant("12")), 12);
    EXPECT_THROW(VarToInt(TVariant("x")), EConvertError);
    EXPECT_THROW(VarToInt(TVariant::Null()), EVariantError);
    // True becomes -1, not 1, when converted to a number.
    EXPECT_EQ(VarToInt(TVariant(true)), -1);
    EXPECT_EQ(VarToInt(TVariant(2.5)), 2);
    EXPECT_TRUE(VarToBool(TVariant("true")));
    EXPECT_FALSE(VarToBool(TVariant("0")));
    EXPECT_THROW(VarToBool(TVariant("maybe")), EConvertError);
    // Values too large for the type keep their low bits: 300 - 256 = 44 for a byte, and 0x18000
    // leaves 0x8000, which is -32768 as a signed 16-bit number.
    EXPECT_EQ(TVariant::Of(varByte, 300).RawInt(), 44);
    EXPECT_EQ(TVariant::Of(varSmallint, 0x18000).RawInt(), -32768);
}

TEST(Variant, SameValue) {
    EXPECT_TRUE(VarSameValue(TVariant(1), TVariant(1.0)));
    // Text compared with a number is converted first, which is why "x" against 1 throws below
    // instead of being unequal.
    EXPECT_TRUE(VarSameValue(TVariant("1"), TVariant(1)));
    EXPECT_FALSE(VarSameValue(TVariant("a"), TVariant("A")));
    EXPECT_TRUE(VarSameValue(TVariant::Null(), TVariant::Null()));
    EXPECT_FALSE(VarSameValue(TVariant(), TVariant(0)));
    EXPECT_THROW(VarSameValue(TVariant("x"), TVariant(1)), EConvertError);
}

TEST(Variant, ArraysOfVariantsHoldMixedValuesAndCompareElementwise) {
    TVariant a = VarArrayOf({TVariant("nick"), TVariant(3), TVariant::Null()});
    EXPECT_TRUE(a.IsArray());
    EXPECT_EQ(a.Type(), varVariantArray);
    EXPECT_EQ(VarArrayHighBound(a), 2);
    EXPECT_EQ(VarArrayGet(a, 1), TVariant(3));
    EXPECT_TRUE(VarArrayGet(a, 2).IsNull());
    EXPECT_THROW(VarArrayGet(a, 3), EVariantError);
    EXPECT_THROW(VarArrayGet(a, -1), EVariantError);
    EXPECT_THROW(VarArrayHighBound(TVariant(1)), EVariantError);
    // An empty array has -1 as its high bound, so a loop from 0 to the bound does not run.
    EXPECT_EQ(VarArrayHighBound(VarArrayOf({})), -1);
    EXPECT_EQ(VarArrayGet(TVariant(std::vector<uint8_t>{7, 9}), 1), TVariant::Of(varByte, 9));

    // Elements are compared by value, so 3 equals 3.0; arrays of different lengths are unequal.
    EXPECT_TRUE(VarSameValue(a, VarArrayOf({TVariant("nick"), TVariant(3.0), TVariant::Null()})));
    EXPECT_FALSE(VarSameValue(a, VarArrayOf({TVariant("nick"), TVariant(3)})));
    EXPECT_FALSE(VarSameValue(a, TVariant("nick")));
    EXPECT_THROW(VarToStr(a), EVariantError);
    EXPECT_THROW(VarToDateTime(a), EVariantError);
}
