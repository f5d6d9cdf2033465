// Text and paragraph styles chosen for RTF formatting: the closest existing
// style, an equal one reused, a new one added, and paragraph borders in the
// sheet's terms.
#include "richtext/interchange/tests/RTFRecorder.h"

#include "richtext/interchange/RPRTFStyleMatch.h"

using namespace richtext;
using namespace richtext::testing;

namespace {

class RTFStyleMatch : public ::testing::Test {
protected:
    // The scale is pixels per twip at 96 dots per inch, so 720 twips become 48 pixels and 15
    // become 1. The expected sizes below rest on it.
    RTFStyleMatch() : matcher(sheet, 96.0 / 1440) {
        gui::EnsureGuiApplication();
        // Adding styles is the mode for the tests that do not set another one.
        matcher.TextStyleMode = matcher.ParaStyleMode = rprsAddIfNeeded;
    }

    // The text and paragraph style of every run.
    std::vector<std::pair<int32_t, int32_t>> Import(const std::string& body, bool hyperlink = false,
                                                    bool note = false) {
        // Has one pair per run in the order of the text, so styles[1] belongs to the second run,
        // not to the second paragraph.
        std::vector<std::pair<int32_t, int32_t>> styles;
        RTFRecorder recorder;
        // The styles have to be chosen during the callback, while the reader's state is still that
        // of the run. In the adding mode this also changes the sheet, so the order of runs decides
        // the order of new styles.
        recorder.reader.OnNewText = [&](TRPRTFReader& r, const std::string&, TRPRTFPosition) {
            styles.push_back({matcher.ChooseTextStyle(r, false, hyperlink, note),
                              matcher.ChooseParaStyle(r.GetState().ParaProps)});
        };
        // The body can rely on \f0 and \f1 being Arial and Courier New and on \cf1 being red.
        EXPECT_EQ(recorder.Read("{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}"
                                "{\\colortbl;\\red255\\green0\\blue0;}" +
                                body + "}"),
                  rtf_ec_OK);
        return styles;
    }

    // Must be declared before the matcher, which is built with it and works on it until it is
    // destroyed.
    TRPStyle sheet;
    TRPRTFStyleMatcher matcher;
};

TEST_F(RTFStyleMatch, AddsAStyleOnceAndReusesIt) {
    // With an empty list the first style added has the index 0, whatever the default sheet
    // contains.
    sheet.GetTextStyles().Clear();
    // Two runs with the same formatting in different paragraphs: the second must find the style
    // the first one added. \fs24 is 12 points.
    const auto styles = Import("\\plain\\f0\\b\\fs24 bold\\par\\plain\\f0\\b\\fs24 again");
    ASSERT_EQ(styles.size(), 2u);
    EXPECT_EQ(styles[0].first, 0);
    EXPECT_EQ(styles[1].first, 0);
    ASSERT_EQ(sheet.GetTextStyles().Count(), 1);
    const TFontInfo& added = *sheet.GetTextStyles().GetItem(0);
    EXPECT_FALSE(added.Standard);
    EXPECT_EQ(added.FontName, "Arial");
    EXPECT_EQ(added.Size, 12);
    EXPECT_TRUE(added.Style.Contains(gui::fsBold));
    EXPECT_EQ(added.Color, gui::clWindowText);
}

// Capitals and kept paragraphs find the styles their first import added.
TEST_F(RTFStyleMatch, ASecondImportAddsNothing) {
    const std::string body = "\\pard\\keep\\keepn\\qc\\li720\\tqr\\tldot\\tx1440\\sl-480\\slmult1"
                             "\\plain\\f1\\caps\\cf1\\ul\\up4\\expndtw30 text\\par\\pard\\plain "
                             "{\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt link}}";
    // Taken before the import, so that the checks count what was added and do not depend on the
    // size of the default sheet.
    const size_t texts = sheet.GetTextStyles().Count(), paras = sheet.GetParaStyles().Count();
    const auto first = Import(body);
    // The plain paragraph is the sheet's first style.
    EXPECT_EQ(first[1].second, 0);
    // One for the Courier New text and one for the plain link text; the field itself does not make
    // it a hyperlink style here, as hyperlink is false.
    EXPECT_EQ(sheet.GetTextStyles().Count(), static_cast<int32_t>(texts + 2));
    EXPECT_EQ(sheet.GetParaStyles().Count(), static_cast<int32_t>(paras + 1));
    // Comparing the runs' indexes shows that the same styles are found again; the counts alone
    // would miss a different but existing style being picked.
    EXPECT_EQ(Import(body), first);
    EXPECT_EQ(sheet.GetTextStyles().Count(), static_cast<int32_t>(texts + 2));
    EXPECT_EQ(sheet.GetParaStyles().Count(), static_cast<int32_t>(paras + 1));

    const TFontInfo& text = *sheet.GetTextStyles().GetItem(first[0].first);
    EXPECT_EQ(text.FontName, "Courier New");
    EXPECT_TRUE(text.StyleEx.Contains(rpfsAllCaps));
    EXPECT_EQ(text.Color, 0x0000FF);
    // The shift is a percentage of the font size: 2 of 12 points is 16.7, rounded to 17.
    EXPECT_EQ(text.VShift, 17); // 4 half points of 12 points
    // 30 twips are 2 pixels.
    EXPECT_EQ(text.CharSpacing, 2);
    const TParaInfo& para = *sheet.GetParaStyles().GetItem(first[0].second);
    EXPECT_EQ(para.Alignment, rpaCenter);
    EXPECT_EQ(para.LeftIndent, 48);
    // With \slmult1 the unit is 240 for a single line, so 480 is 200 percent.
    EXPECT_EQ(para.LineSpacing, 200); // the size of the spacing, whatever its sign
    EXPECT_TRUE(para.Options.Contains(rppaoKeepLinesTogether));
    EXPECT_TRUE(para.Options.Contains(rppaoKeepWithNext));
    ASSERT_EQ(para.Tabs.Count(), 1);
    // 1440 twips, one inch, are 96 pixels.
    EXPECT_EQ(para.Tabs.GetItem(0)->GetPosition(), 96);
    EXPECT_EQ(para.Tabs.GetItem(0)->Align, rptaRight);
    EXPECT_EQ(para.Tabs.GetItem(0)->Leader, ".");
}

TEST_F(RTFStyleMatch, HyperlinksAndNoteReferences) {
    // Starting empty, the three imports must add three styles: their formatting is the same, and
    // only the jump and protection settings keep them apart.
    sheet.GetTextStyles().Clear();
    const auto link = Import("\\plain x", true);
    const auto note = Import("\\plain x", false, true);
    const auto plain = Import("\\plain x");
    EXPECT_TRUE(sheet.GetTextStyles().GetItem(link[0].first)->Jump);
    EXPECT_TRUE(
        sheet.GetTextStyles().GetItem(note[0].first)->Protection.Contains(rpprDoNotAutoSwitch));
    EXPECT_EQ(sheet.GetTextStyles().Count(), 3);
    EXPECT_NE(plain[0].first, link[0].first);
}

TEST_F(RTFStyleMatch, ClosestStyles) {
    // This mode only picks from the sheet, so the two fonts added below are the whole choice for
    // text.
    matcher.TextStyleMode = matcher.ParaStyleMode = rprsUseClosest;
    TFontInfos& texts = sheet.GetTextStyles();
    texts.Clear();
    texts.Add()->FontName = "Arial";
    TFontInfo& bold = *texts.Add();
    bold.FontName = "Arial";
    bold.Style.Include(gui::fsBold);
    EXPECT_EQ(Import("\\plain\\b x")[0].first, 1);
    EXPECT_EQ(Import("\\plain x")[0].first, 0);
    // Refuses the bold text style but still allows paragraph style 1. The next best text style is
    // then taken although it is not bold.
    matcher.OnAllowStyle = [](int32_t styleNo, bool text) { return !(text && styleNo == 1); };
    EXPECT_EQ(Import("\\plain\\b x")[0].first, 0);
    matcher.OnAllowStyle = nullptr;
    // Scales and line spacings at the ends of the range are weighed too.
    const auto [text, para] =
        Import("\\pard\\sl-2147483647\\slmult1\\plain\\charscalex-2147483647 x")[0];
    EXPECT_TRUE(text >= 0 && text < texts.Count()) << text;
    EXPECT_TRUE(para >= 0 && para < sheet.GetParaStyles().Count()) << para;

    // Style 1 of the default sheet is centred.
    EXPECT_EQ(Import("\\pard\\qc x")[0].second, 1);
    EXPECT_EQ(Import("\\pard x")[0].second, 0);
    matcher.TextStyleMode = matcher.ParaStyleMode = rprsUseSpecified;
    // In this mode the numbers set here come back as they are, without a look at the formatting.
    matcher.TextStyleNo = 3;
    matcher.ParaStyleNo = 1;
    EXPECT_EQ(Import("\\pard x")[0], std::make_pair(3, 1));
}

TEST_F(RTFStyleMatch, BordersInTheSheetsTerms) {
    // The border is 30 twips, or 2 pixels, its space 60 twips, or 4 pixels, and the indent 15
    // twips, or 1 pixel.
    const auto styles = Import("\\pard\\brdrb\\brdrthtnsg\\brdrw30\\brsp60\\li15 x");
    const TParaInfo& para = *sheet.GetParaStyles().GetItem(styles[0].second);
    EXPECT_EQ(para.Border.Style, rpbThickOutside);
    EXPECT_EQ(para.Border.Width, 1);
    EXPECT_EQ(para.Border.InternalWidth, 2);
    EXPECT_EQ(para.Border.Color, gui::clWindowText); // automatic
    // Only the last value, the bottom side, is set, as \brdrb is the one border given.
    EXPECT_TRUE(para.Border.VisibleBorders.IsEqualToValues(false, false, false, true));
    EXPECT_EQ(para.Border.BorderOffsets.Bottom, 4);
    EXPECT_EQ(para.Background.BorderOffsets.Bottom, 4);
    // Room for the border (3 x 1 + 2 pixels) and its space.
    EXPECT_EQ(para.SpaceAfter, 4 + 5 - 1);
    EXPECT_EQ(para.LeftIndent, 5 - 1);

    const struct {
        int32_t style;
        double width;
        // Matters to borders with a thick and a thin line, whose order from the inside out depends
        // on the side they are on.
        bool rightOrBottom;
        TRPRTFConvertedBorder border;
    } cases[] = {
        {2, 1, false, {rpbSingle, 2, 0}},
        {7, 9, false, {rpbSingle, 1, 0}},
        {4, 2, false, {rpbDouble, 2, 3}},
        {14, 6, false, {rpbTriple, 2, 3}},
        {17, 4, false, {rpbTriple, 2, 5}},
        {20, 3, false, {rpbTriple, 1, 3}},
        {15, 4, true, {rpbThickInside, 2, 5}},
        {16, 4, true, {rpbThickOutside, 2, 5}},
        {18, 2.5, false, {rpbThickOutside, 1, 3}},
        {4, 0.2, false, {rpbDouble, 1, 1}},
        {0, 5, false, {rpbNone, 0, 0}},
    };
    for (const auto& c : cases) {
        // Widths and gaps do not fall below 1 for a visible border: a double line of 0.2 gives 1
        // and 1. Style 7 gives a single line of 1 even for a width of 9, and style 0 gives no
        // border and zeros whatever the width.
        const TRPRTFConvertedBorder b = RPRTFConvertBorderStyle(c.style, c.width, c.rightOrBottom);
        EXPECT_EQ(b.Style, c.border.Style) << c.style;
        EXPECT_EQ(b.Width, c.border.Width) << c.style;
        EXPECT_EQ(b.InternalWidth, c.border.InternalWidth) << c.style;
    }
}

TEST_F(RTFStyleMatch, DefaultParagraphStyleOfTables) {
    // An indent makes the sheet's first style unfit as a plain left-aligned one, which forces the
    // matcher to add another.
    sheet.GetParaStyles().GetItem(0)->LeftIndent = 10;
    const int32_t left = matcher.DefaultParaStyle(rpaLeft);
    // The default sheet already has the styles 0 and 1, so a greater index shows that a new one
    // was added. ASSERT, because the index is used next.
    ASSERT_GT(left, 1);
    const TParaInfo& copy = *sheet.GetParaStyles().GetItem(left);
    EXPECT_EQ(copy.LeftIndent, 0);
    EXPECT_FALSE(copy.Standard);
    // A second call must find the added style and not add one per table.
    EXPECT_EQ(matcher.DefaultParaStyle(rpaLeft), left);
    sheet.GetParaStyles().GetItem(0)->LeftIndent = 0;
    EXPECT_EQ(matcher.DefaultParaStyle(rpaCenter), 1); // the sheet's centred style
    matcher.ParaStyleMode = rprsUseClosest;
    // Styles are not added in this mode, so right alignment has to make do with style 0.
    EXPECT_EQ(matcher.DefaultParaStyle(rpaRight), 0);
}

} // namespace
