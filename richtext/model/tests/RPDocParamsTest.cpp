/*
 * Tests the page settings of a document in their two written forms, the "Name=value" lines and the
 * RTF header. Lines and RtfHeader save the settings to a memory stream and hand back the text,
 * which the tests compare or feed line by line to ReadDocLine. Only settings that differ from
 * their defaults become lines, so a fresh object writes none, and a bad line must leave the
 * settings as they were.
 */
#include "richtext/model/RPDocParams.h"
#include "richtext/model/RPFuncs.h"

#include <clocale>
#include <gtest/gtest.h>

using namespace richtext;

namespace {
std::vector<std::string> Lines(const TRPDocParameters& p) {
    rtl::TMemoryStream s;
    p.SaveToDocStream(s);
    std::vector<std::string> lines;
    std::string text = s.DataString();
    // Each piece ends before its line end and the search goes on two characters later: "Units=2"
    // ends at 7, so the next line starts at 9. Text after the last line end would be left out.
    for (size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(text.substr(at, end - at));
    return lines;
}
std::string RtfHeader(const TRPDocParameters& p) {
    rtl::TMemoryStream s;
    p.SaveRTFHeader(s);
    return s.DataString();
}
} // namespace

TEST(RPDocParameters, DefaultsWriteNothing) {
    TRPDocParameters p;
    EXPECT_TRUE(p.AreAllDefault());
    EXPECT_EQ(p.GetLineCount(), 0);
    EXPECT_TRUE(Lines(p).empty());
}

TEST(RPDocParameters, LinesRoundTrip) {
    TRPDocParameters p;
    p.Units = rpuMillimeters;
    p.Orientation = poLandscape;
    // Enumerations are written as their numbers, and the untouched settings do not appear.
    EXPECT_EQ(Lines(p), (std::vector<std::string>{"Units=2", "Orientation=1"}));
    TRPDocParameters back;
    for (const std::string& line : Lines(p))
        back.ReadDocLine(line);
    EXPECT_EQ(back.Units, rpuMillimeters);
    EXPECT_EQ(back.Orientation, poLandscape);

    p.ResetInUnits(); // an A4 page in millimetres differs from the inch numbers
    EXPECT_NEAR(p.PageWidth, 210, 1e-6);
    EXPECT_TRUE(p.IsLengthStored(5));
    EXPECT_FALSE(p.AreAllDefault());
    p.ZoomPercent = 150;
    p.ZoomMode = rpzmPageWidth;
    p.MirrorMargins = true;
    std::vector<std::string> lines = Lines(p);
    // GetLineCount has to agree with what is really written, so a new setting must be added to
    // both.
    EXPECT_EQ(static_cast<int32_t>(lines.size()), p.GetLineCount());
    // The default inch numbers times 25.4, written with 15 digits.
    EXPECT_EQ(lines[1], "PageHeight=297.0000000044");
    EXPECT_EQ(lines[2], "PageWidth=209.99999999916");
    EXPECT_EQ(lines.back(), "MirrorMargins=1");
    TRPDocParameters copy;
    for (const std::string& line : lines)
        copy.ReadDocLine(line);
    // Comparing the written lines, not the numbers, shows that reading and writing again changes
    // nothing.
    EXPECT_EQ(Lines(copy), lines);
    TRPDocParameters assigned;
    assigned.Assign(copy);
    EXPECT_EQ(Lines(assigned), lines);
}

TEST(RPDocParameters, ReadingIgnoresBadLinesAndKeepsUsableValues) {
    TRPDocParameters p;
    // The word "yes" switches the flag on, a line without "=" and an unknown name are passed over,
    // and names are case-sensitive, so "units" leaves the unit alone.
    for (const char* line : {"MirrorMargins=yes", "Nothing", "Unknown=3", "units=2"})
        p.ReadDocLine(line);
    EXPECT_TRUE(p.MirrorMargins);
    EXPECT_EQ(p.Units, rpuInches);
    p.ReadDocLine("MirrorMargins=0");
    EXPECT_FALSE(p.MirrorMargins);
    // Values that would make later divisions fail, or that are no numbers.
    for (const char* line :
         {"Units=6", "Units=-1", "Orientation=2", "ZoomPercent=0", "ZoomPercent=-50",
          "ZoomPercent=abc", "ZoomMode=3", "PageWidth=0", "PageHeight=-3", "LeftMargin=-1",
          "PageWidth=21,5", "TopMargin=", "PageWidth=nan", "PageHeight=1e999"})
        p.ReadDocLine(line);
    // All settings were at their defaults before the loop, so a single accepted value would show
    // here.
    EXPECT_TRUE(p.AreAllDefault());
    p.ReadDocLine("PageWidth=21.5");
    EXPECT_DOUBLE_EQ(p.PageWidth, 21.5);
    // A margin may be zero, unlike the page width and height refused above.
    p.ReadDocLine("LeftMargin=0");
    EXPECT_DOUBLE_EQ(p.LeftMargin, 0);
}

// Lengths are written and read with "." even under a locale whose decimal
// separator is a comma (when one is installed to try).
TEST(RPDocParameters, NumbersUseAPointWhateverTheLocale) {
    // The call returns null for a locale that is not installed, so the loop stops at the first one
    // that works; with none the test runs under the current locale.
    for (const char* l : {"cs_CZ.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8"})
        if (std::setlocale(LC_NUMERIC, l)) break;
    TRPDocParameters p;
    p.PageWidth = 21.5;
    std::vector<std::string> lines = Lines(p);
    TRPDocParameters back;
    back.ReadDocLine(lines.at(0));
    // The locale belongs to the whole process, so it is reset before the checks and cannot affect
    // later tests.
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(lines.at(0), "PageWidth=21.5");
    EXPECT_DOUBLE_EQ(back.PageWidth, 21.5);
}

TEST(RPDocParameters, RtfHeaderAndTwips) {
    TRPDocParameters p;
    // Lengths are in twips, 1440 to the inch, so the side margins of 1800 are 1.25 inches.
    EXPECT_EQ(RtfHeader(p), "\\paperw11906\\paperh16838\\margl1800\\margr1800\\margt1440"
                            "\\margb1440\\viewscale100\\viewzk0\r\n");
    p.Orientation = poLandscape;
    p.HeaderY = 0.25;
    p.ZoomMode = rpzmFullPage;
    p.MirrorMargins = true;
    // Landscape adds its keyword but does not swap width and height, and the 0.25 inch header
    // appears as 360 twips only because it is no longer the default.
    EXPECT_EQ(RtfHeader(p), "\\landscape\\paperw11906\\paperh16838\\margl1800\\margr1800"
                            "\\margt1440\\margb1440\\headery360\\viewscale100\\viewzk1"
                            "\\margmirror\r\n");
    p.Units = rpuPoints;
    EXPECT_EQ(p.UnitsToTwips(1), 20);
    EXPECT_DOUBLE_EQ(p.TwipsToUnits(40), 2);
    p.Units = rpuPixels;
    // Pixels depend on the screen resolution: at 120 per inch, 120 pixels make 1440 twips. The
    // override is global, and setting it to 0 brings back 96 per inch.
    RPScreenPPIOverride = 120;
    EXPECT_EQ(p.UnitsToTwips(120), 1440);
    RPScreenPPIOverride = 0;
    EXPECT_EQ(p.UnitsToTwips(96), 1440);
    p.Units = rpuCentimeters;
    // A length too large for the result stops at the largest int32_t and does not wrap.
    EXPECT_EQ(p.UnitsToTwips(1e30), std::numeric_limits<int32_t>::max());
}
