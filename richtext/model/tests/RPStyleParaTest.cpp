// Paragraph styles: defaults, the substitute, comparisons, similarity,
// merging and the CSS of one style.
#include "richtext/model/RPStyle.h"

#include <gtest/gtest.h>

using namespace richtext;

namespace {

// With a null base the style writes its full set of declarations; with a base it writes those that
// differ from it. The last argument of SaveCSS stays false, which gives declarations on one line,
// each led by a space.
std::string CSS(const TCustomRPParaInfo& style, const TCustomRPParaInfo* base,
                bool ignoreLeftIndents = false, bool omitLeft = false) {
    rtl::TMemoryStream s;
    style.SaveCSS(s, base, ignoreLeftIndents, omitLeft, false);
    return s.DataString();
}

} // namespace

TEST(RPParaStyles, DefaultsAndTheSubstitute) {
    TParaInfo p;
    EXPECT_EQ(p.StyleName, "Paragraph Style");
    EXPECT_FALSE(p.HasExtraLineSpacing());
    EXPECT_EQ(p.Tabs.GetOwner(), &p);

    TRPStyle sheet;
    // A new sheet has paragraph styles 0 and 1, so -3 and 2 both lie outside the range. Either
    // index returns the same substitute object instead of failing, with indents and a red border
    // that make it stand out.
    TParaInfo* missing = sheet.GetParaStyles().GetItem(-3);
    EXPECT_EQ(missing, sheet.GetParaStyles().GetItem(2));
    EXPECT_EQ(missing->SpaceBefore, 1);
    EXPECT_EQ(missing->RightIndent, 1);
    EXPECT_EQ(missing->Border.Style, rpbSingle);
    EXPECT_EQ(missing->Border.Color, gui::clRed);
    EXPECT_EQ(missing->Border.Width, 2);
    EXPECT_EQ(missing->Border.BorderOffsets.Bottom, 1);
    EXPECT_EQ(missing->Alignment, rpaLeft); // a copy of style 0
}

TEST(RPParaStyles, ExtraLineSpacing) {
    TParaInfo p;
    p.LineSpacing = 150;
    EXPECT_TRUE(p.HasExtraLineSpacing());
    p.LineSpacingType = rplsSpaceBetween;
    EXPECT_TRUE(p.HasExtraLineSpacing());
    p.LineSpacing = 0;
    EXPECT_FALSE(p.HasExtraLineSpacing());
}

TEST(RPParaStyles, Comparisons) {
    TParaInfo a, b;
    b.Options = {rppaoWidowOrphanControl};
    EXPECT_FALSE(a.IsEqualStyle(b, false, false));
    // Widow and orphan control counts for IsEqualStyle, but IsEqualExcept passes over it even when
    // no property is excused.
    EXPECT_TRUE(a.IsEqualExcept(b, {}));
    EXPECT_TRUE(a.IsEqualExcept(b, RPAllParaInfoProperties));
    b.Options = {rppaoKeepWithNext};
    // Keep with next does count here, until its own property is named as an exception.
    EXPECT_FALSE(a.IsEqualExcept(b, {}));
    EXPECT_TRUE(a.IsEqualExcept(b, {rppiKeepWithNext}));

    TParaInfo dot, comma;
    dot.Tabs.Add()->Leader = ".";
    // Both tab stops share position and alignment and differ in the leader alone. Excusing
    // rppiTabs covers the tab stops as a whole.
    comma.Tabs.Add()->Leader = ",";
    EXPECT_FALSE(dot.IsEqualStyle(comma, false, false));
    EXPECT_TRUE(dot.IsEqualExcept(comma, {rppiTabs}));

    TParaInfo c, d;
    d.NextParaNo = 1;
    d.DefStyleNo = 2;
    EXPECT_FALSE(c.IsEqualStyle(d, false, false));
    // The second argument leaves the references to other styles out of the comparison.
    // IsEqualExcept reaches the same result when both of them are named.
    EXPECT_TRUE(c.IsEqualStyle(d, true, false));
    EXPECT_TRUE(c.IsEqualExcept(d, {rppiNextParaNo, rppiDefStyleNo}));
    // No property in the full set excuses a difference in ModifiedProperties2, so the styles stay
    // unequal even when every listed property is allowed to differ.
    d.ModifiedProperties2 = {rppiNoWrap};
    EXPECT_FALSE(c.IsEqualExcept(d, RPAllParaInfoProperties));
    d.Border.Width = 3;
    EXPECT_FALSE(c.IsEqualExcept(d, {rppiNextParaNo, rppiDefStyleNo}));
}

TEST(RPParaStyles, SimilarityOfLineSpacingAndOptions) {
    TParaInfo a, b;
    // The score of two default styles is the base line; the checks below test what each difference
    // takes off it, so they do not depend on its absolute value.
    const int32_t same = a.GetSimilarity(b);
    b.Options = {rppaoReadOnly};
    EXPECT_EQ(a.GetSimilarity(b), same - 100000);
    b.Options = {};
    b.LineSpacingType = rplsSpaceBetween;
    b.LineSpacing = 0; // neither has extra spacing
    EXPECT_EQ(a.GetSimilarity(b), same - 5000);
    // A gap of 10 gives b extra spacing that a lacks. That costs 20000 on top of the 5000 for the
    // different type.
    b.LineSpacing = 10;
    EXPECT_EQ(a.GetSimilarity(b), same - 5000 - 20000);
    // Only b has extra spacing once more, but with both styles in percent the difference costs
    // just the 5000.
    b.LineSpacingType = rplsPercent;
    b.LineSpacing = 200;
    EXPECT_EQ(a.GetSimilarity(b), same - 5000);
}

TEST(RPParaStyles, AssignCopiesEverything) {
    TParaInfo source;
    source.LeftIndent = 12;
    source.Border.Style = rpbTriple;
    source.Background.Color = gui::clAqua;
    source.Tabs.Add()->SetPosition(40);
    source.NextParaNo = 2;
    source.StyleName = "Quote";
    TParaInfo copy;
    copy.Assign(source);
    // Passing false for both flags makes this the strict comparison, so the next paragraph number
    // and the tab stops must have been copied as well.
    EXPECT_TRUE(copy.IsEqualStyle(source, false, false));
    EXPECT_EQ(copy.StyleName, "Quote");
    EXPECT_EQ(copy.Tabs.GetItem(0)->GetPosition(), 40);

    TParaInfo some;
    // Only the left indent and the tab stops arrive. The next paragraph number is listed but stays
    // at -1, the value of a new style, and the border stays as it was because it is not listed.
    some.AssignSelectedProperties(source, {rppiLeftIndent, rppiTabs, rppiNextParaNo});
    EXPECT_EQ(some.LeftIndent, 12);
    EXPECT_EQ(some.Tabs.Count(), 1);
    EXPECT_EQ(some.NextParaNo, -1); // copies nothing here
    EXPECT_EQ(some.Border.Style, rpbNone);
}

TEST(RPParaStyles, MergingRenumbersNextAndDefaultStyles) {
    TRPStyle target, source;
    TParaInfos& from = source.GetParaStyles();
    TParaInfo* added = from.Add();
    added->LeftIndent = 30;
    added->NextParaNo = 1;
    added->DefStyleNo = 1;
    // Text style 0 keeps its number and text style 1 has become 5. This mapping must exist before
    // the paragraph styles are merged, because their default text style is looked up in it.
    TRPIntegerList textMapping;
    textMapping.Add(0);
    textMapping.Add(5);
    TRPIntegerList mapping;
    target.GetParaStyles().MergeCollection(from, 0, mapping, &textMapping);
    // Source styles 0 and 1 equal the defaults of the target and map to them; the added style
    // finds no match and is appended as 2.
    EXPECT_EQ(mapping.Items(), (std::vector<int32_t>{0, 1, 2}));
    TParaInfo& appended = *target.GetParaStyles().GetItem(2);
    // The two references go through different mappings: next paragraph 1 through the paragraph
    // mapping, which gives 1, and default text style 1 through the text mapping, which gives 5.
    EXPECT_EQ(appended.NextParaNo, 1);
    EXPECT_EQ(appended.DefStyleNo, 5);
}

TEST(RPParaStyles, CSSOfADefaultStyle) {
    TParaInfo p;
    EXPECT_EQ(CSS(p, nullptr), " text-align: left; text-indent: 0px; padding: 0px 0px 0px 0px;"
                               " margin: 0px 0px 0px 0px;");
    // Omitting left alignment removes the text-align declaration and nothing else.
    EXPECT_EQ(CSS(p, nullptr, false, true),
              " text-indent: 0px; padding: 0px 0px 0px 0px; margin: 0px 0px 0px 0px;");
    EXPECT_EQ(CSS(p, &p), "");
    // Without the left indents there is no text-indent and no left margin. The margin shorthand
    // would set the left side too, so the other three sides are written one by one.
    EXPECT_EQ(CSS(p, nullptr, true), " text-align: left; padding: 0px 0px 0px 0px; margin-top: 0px;"
                                     " margin-right: 0px; margin-bottom: 0px;");
}

TEST(RPParaStyles, CSSLineHeights) {
    struct Case {
        int32_t spacing;
        std::string css;
    };
    // Percent becomes a factor with two decimals: 250 gives 2.50, and 105 gives 1.05, where the
    // zero after the point must not get lost.
    const Case cases[] = {{250, " line-height: 2.50;"},
                          {105, " line-height: 1.05;"},
                          {90, " line-height: 0.90;"},
                          {-50, ""}}; // a negative spacing has no CSS
    TParaInfo base;
    for (const Case& c : cases) {
        TParaInfo p;
        p.LineSpacing = c.spacing;
        EXPECT_EQ(CSS(p, &base), c.css) << c.spacing;
    }
    TParaInfo wide, between;
    wide.LineSpacing = 200;
    between.LineSpacingType = rplsSpaceBetween;
    between.LineSpacing = 200;
    // A gap between lines has no line-height of its own, but the 200 percent of the base must be
    // undone, hence "normal".
    EXPECT_EQ(CSS(between, &wide), " line-height: normal;");
}

TEST(RPParaStyles, CSSBordersBackgroundsAndOptions) {
    TParaInfo base, p;
    p.Border.Style = rpbDouble;
    p.Border.Width = 1;
    p.Border.InternalWidth = 1;
    p.Border.Color = gui::clRed;
    p.Border.VisibleBorders.Right = false;
    p.Border.BorderOffsets.SetAll(3);
    p.SpaceBefore = 10;
    p.LeftIndent = 5;
    // Padding pushes the border outwards, so each margin gives up the offset of 3: top 10 - 3 = 7,
    // left 5 - 3 = 2, right and bottom 0 - 3 = -3. The hidden right side is switched off after the
    // declarations for the whole border.
    EXPECT_EQ(CSS(p, &base), " border-color: #ff0000; border-style: double; border-width: 2px;"
                             " border-right: none; padding: 3px 3px 3px 3px;"
                             " margin: 7px -3px -3px 2px;");
    // In the other direction the plain style has to cancel what the base sets, so the border, the
    // padding and the margins are written although they are at their defaults.
    EXPECT_EQ(CSS(base, &p), " border: none; padding: 0px 0px 0px 0px;"
                             " margin: 0px 0px 0px 0px;");
    TParaInfo back;
    back.Background.Color = gui::clYellow;
    back.Background.BorderOffsets.Left = 4;
    back.Options = {rppaoNoWrap, rppaoKeepLinesTogether, rppaoKeepWithNext};
    back.Alignment = rpaJustify;
    back.BiDiMode = rpbdRightToLeft;
    // The background offset of 4 on the left is treated like a border offset: 4 of padding and a
    // left margin of 0 - 4 = -4.
    EXPECT_EQ(CSS(back, &base),
              " text-align: justify; direction: rtl; white-space: nowrap;"
              " page-break-inside: avoid; page-break-after: avoid; background: #ffff00;"
              " padding: 0px 0px 0px 4px; margin: 0px 0px 0px -4px;");
    EXPECT_EQ(CSS(base, &back), " text-align: left; direction: inherit; white-space: normal;"
                                " page-break-inside: auto; page-break-after: auto;"
                                " background: transparent;");
    struct Width {
        TRPBorderStyle style;
        std::string width;
    };
    for (const Width& w : {Width{rpbSingle, "3px"}, Width{rpbTriple, "7px"},
                           Width{rpbThickInside, "6px"}, Width{rpbThickOutside, "6px"}}) {
        TParaInfo b;
        b.Border.Style = w.style;
        b.Border.Width = 3;
        b.Border.InternalWidth = 2;
        std::string css = CSS(b, &base);
        EXPECT_NE(css.find(" border-width: " + w.width + ";"), std::string::npos) << css;
        // The single border is written as "solid"; the triple and the two thick kinds are all
        // written as "double".
        EXPECT_NE(css.find(w.style == rpbSingle ? "solid" : "double"), std::string::npos);
    }
}
