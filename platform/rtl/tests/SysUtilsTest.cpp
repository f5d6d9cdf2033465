/*
 * Checks conversions between numbers and text, rounding, trimming, letter case and Format. Tables
 * of cases pair an input with its exact result, and the text on a failed check names the case.
 * Number texts must come out the same under any process locale, so one test changes the locale for
 * a moment and puts "C" back before it checks.
 */
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Exception.h"

#include <gtest/gtest.h>

#include <clocale>

using namespace rtl;

// Spaces around the number and a plus sign are accepted. Hexadecimal may fill all 32 bits, so
// $FFFFFFFF gives -1, while decimal must fit the signed range: 2147483648 is refused.
TEST(SysUtils, IntegerTexts) {
    struct Case {
        const char* text;
        bool ok;
        int32_t value;
    } cases[] = {
        {"12", true, 12},
        {" -7 ", true, -7},
        {"+3", true, 3},
        {"$FF", true, 255},
        {"0x10", true, 16},
        {"$FFFFFFFF", true, -1},
        {"2147483647", true, INT32_MAX},
        {"2147483648", false, 0},
        {"-2147483648", true, INT32_MIN},
        {"x", false, 0},
        {"", false, 0},
        {"1.5", false, 0},
        {"-", false, 0},
        {"12a", false, 0},
    };
    for (const Case& c : cases) {
        int32_t v = 0;
        EXPECT_EQ(TryStrToInt(c.text, v), c.ok) << c.text;
        // The value is compared only on success; what a failed conversion leaves in v isn't
        // checked.
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    EXPECT_THROW(StrToInt("x"), EConvertError);
    EXPECT_EQ(StrToIntDef("x", 5), 5);
}

TEST(SysUtils, HexTexts) {
    EXPECT_EQ(IntToHex(255, 4), "00FF");
    // The digit count is a minimum: -1 shows all eight digits of its 32-bit form, and 0x12345
    // keeps its five.
    EXPECT_EQ(IntToHex(-1, 2), "FFFFFFFF");
    EXPECT_EQ(IntToHex(0x12345, 2), "12345");
}

TEST(SysUtils, FloatTextsUseDotsAndFifteenDigits) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {1.5, "1.5"},
        {-0.25, "-0.25"},
        {0.1, "0.1"},
        {100, "100"},
        {1e20, "1E20"},
        {1.5e-7, "1.5E-7"},
        {0.0001, "0.0001"},
        {1.0 / 3, "0.333333333333333"},
        {123456789012345.0, "123456789012345"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FloatToStr(c.value), c.text) << c.value;
    EXPECT_DOUBLE_EQ(StrToFloat("1.5E-7"), 1.5e-7);
    EXPECT_DOUBLE_EQ(StrToFloat(" -2.5 "), -2.5);
    EXPECT_THROW(StrToFloat("1,5"), EConvertError);
}

// The GUI library sets the process locale to the user's; a decimal comma
// there must not reach number texts (tried when such a locale is installed).
TEST(SysUtils, NumberTextsIgnoreTheProcessLocale) {
    // Stops at the first locale that is installed. With none of them, the texts are made under the
    // locale already set.
    for (const char* l : {"cs_CZ.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8"})
        if (std::setlocale(LC_NUMERIC, l)) break;
    // Both texts are made while the foreign locale is active and compared after it is reset, so a
    // failed check can't leave it set for later tests.
    std::string texts[] = {FloatToStr(21.5),
                           Format("%.2f|%.3e|%g|%.1n", {1.5, 1500.0, 0.25, 1234.5})};
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(texts[0], "21.5");
    EXPECT_EQ(texts[1], "1.50|1.500E+03|0.25|1,234.5");
}

// Round sends halves to the even neighbour, 2.5 to 2 and 3.5 to 4. MulDiv sends them away from
// zero: -30 / 4 is -7.5 and gives -8.
TEST(SysUtils, RoundIsBankersAndMulDivRounds) {
    EXPECT_EQ(Round(2.5), 2);
    EXPECT_EQ(Round(3.5), 4);
    EXPECT_EQ(Round(-2.5), -2);
    EXPECT_EQ(MulDiv(10, 3, 4), 8); // 7.5 rounds up
    EXPECT_EQ(MulDiv(-10, 3, 4), -8);
    // The product is 2^33, too large for 32 bits, though the quotient 2^29 fits.
    EXPECT_EQ(MulDiv(1 << 30, 8, 16), 1 << 29); // no 32-bit overflow
    // A zero divisor is answered with -1, which is also a possible real result.
    EXPECT_EQ(MulDiv(5, 1, 0), -1);
}

TEST(SysUtils, TrimAndCase) {
    EXPECT_EQ(Trim("\t a b \r\n"), "a b");
    EXPECT_EQ(TrimLeft("  x "), "x ");
    EXPECT_EQ(TrimRight("  x "), "  x");
    // The byte above 127 stays as it is.
    EXPECT_EQ(UpperCase("abc\x9A"), "ABC\x9A"); // ASCII only
    EXPECT_TRUE(SameText("Abc", "aBC"));
}

TEST(SysUtils, FormatDirectives) {
    // For integers the precision is a minimum number of digits, filled up with zeros: 7 becomes
    // 0007.
    EXPECT_EQ(Format("%.4d-%.2d", {int64_t(7), int64_t(3)}), "0007-03");
    EXPECT_EQ(Format("Ожидается \"%s\"", {std::string_view("/>")}), "Ожидается \"/>\"");
    EXPECT_EQ(
        Format("[%5s|%-3d|%c|%x|%%]", {std::string_view("ab"), int64_t(4), 'z', int64_t(255)}),
        "[   ab|4  |z|ff|%]");
    // 2.25 is exact in binary, so it is a true half and goes to the even digit, 2.2. Without a
    // precision, %n shows two decimals.
    EXPECT_EQ(Format("%.1f %n", {2.25, 1234567.0}), "2.2 1,234,567.00");
    // A missing argument and one of the wrong type both throw.
    EXPECT_THROW(Format("%d", {}), EConvertError);
    EXPECT_THROW(Format("%d", {std::string_view("a")}), EConvertError);
}
