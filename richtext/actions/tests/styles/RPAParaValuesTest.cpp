/*
 * Checks how paragraph attributes and paragraph borders are gathered from several paragraphs and
 * applied to them again. TakeFirst loads one paragraph and Intersect drops what the next does not
 * share; ApplyTo then writes the remaining values and leaves each paragraph its own for the rest.
 * Applying also raises indents and spacing where a border or padding needs the room.
 */
#include "richtext/actions/styles/RPAParaBorderValues.h"
#include "richtext/actions/styles/RPAParagraphValues.h"

#include <gtest/gtest.h>

using namespace richtext;

namespace {

void AddTab(TRPTabInfos& Tabs, int32_t Position, TRPTabAlign Align = rptaLeft) {
    TRPTabInfo& tab = *Tabs.Add();
    tab.SetPosition(Position);
    tab.Align = Align;
}

TEST(ParagraphValues, SharedValuesOnlyAndTheirTabs) {
    TParaInfo a, b;
    a.LeftIndent = 10;
    b.LeftIndent = 30;
    a.SpaceAfter = b.SpaceAfter = 6;
    a.LineSpacingType = rplsPercent;
    b.LineSpacingType = rplsSpaceBetween;
    b.LineSpacing = 0; // no space between lines is single spacing
    AddTab(a.Tabs, 48);
    AddTab(a.Tabs, 96);
    AddTab(b.Tabs, 96);
    TRPAParagraphValues values;
    // With true the tab stops are gathered too; Reset(false) further down leaves rpapTabs out of
    // the valid set.
    values.Reset(true);
    values.TakeFirst(a);
    values.Intersect(b);
    EXPECT_FALSE(values.ValidProperties.Contains(rpapLeftIndent));
    EXPECT_TRUE(values.ValidProperties.Contains(rpapSpaceAfter));
    EXPECT_TRUE(values.ValidProperties.Contains(rpapLineSpacing));
    ASSERT_EQ(values.Tabs.Count(), 1) << "only the stop both share";
    EXPECT_EQ(values.Tabs.GetItem(0)->GetPosition(), 96);

    // Applied with the left indent left as it was, each keeps its own.
    values.SpaceAfter = 12;
    // Deleting and adding are separate lists. Paragraph a has stops at 48 and 96: 96 is deleted,
    // 200 is added, and 48, which was not shared and so not shown, survives.
    values.TabsToDelete.Add(96);
    values.Tabs.Clear();
    AddTab(values.Tabs, 200, rptaRight);
    values.ApplyTo(a);
    values.ApplyTo(b);
    EXPECT_EQ(a.LeftIndent, 10);
    EXPECT_EQ(b.LeftIndent, 30);
    EXPECT_EQ(b.SpaceAfter, 12);
    // Paragraph b had space between its lines, but the two spacings counted as equal, so it now
    // takes the form gathered from a.
    EXPECT_EQ(b.LineSpacingType, rplsPercent);
    ASSERT_EQ(a.Tabs.Count(), 2);
    EXPECT_EQ(a.Tabs.GetItem(0)->GetPosition(), 48);
    EXPECT_EQ(a.Tabs.GetItem(1)->GetPosition(), 200);

    TParaInfo spaced;
    spaced.LineSpacingType = rplsSpaceBetween;
    spaced.LineSpacing = 4;
    values.Reset(false);
    values.TakeFirst(spaced);
    // A real space of 4 between lines is not single spacing and cannot be expressed by the
    // gathered value, so it is left out.
    EXPECT_FALSE(values.ValidProperties.Contains(rpapLineSpacing));
    EXPECT_FALSE(values.ValidProperties.Contains(rpapTabs));
}

TEST(ParagraphValues, BorderedParagraphKeepsItsTextClear) {
    TParaInfo para;
    para.Border.Style = rpbSingle;
    para.Border.Width = 2;
    para.Border.BorderOffsets.SetAll(3);
    TRPAParagraphValues values;
    values.Reset(true);
    values.TakeFirst(para);
    values.LeftIndent = 0;
    values.ApplyTo(para);
    // The indent of 0 is raised to the border's offset of 3 plus its total width less one, so the
    // text stays clear of the line.
    EXPECT_EQ(para.LeftIndent, 3 + para.Border.GetTotalWidth() - 1);
}

TEST(ParaBorderValues, SharedMembersAndClearance) {
    TParaInfo a, b;
    a.Border.Color = gui::clRed;
    b.Border.Color = gui::clBlue;
    a.Border.VisibleBorders.Top = false;
    TRPAParaBorderValues values;
    values.ValidProperties = RPAllParaBorderProperties;
    values.TakeFirst(a);
    values.Intersect(b);
    EXPECT_FALSE(values.ValidProperties.Contains(rpabBorderColor));
    // The top side is hidden in a and visible in b, so it is not shared, and a keeps it hidden
    // after ApplyTo.
    EXPECT_FALSE(values.ValidProperties.Contains(rpabVisibleTop));
    EXPECT_TRUE(values.ValidProperties.Contains(rpabVisibleLeft));

    values.Border.Style = rpbDouble;
    values.Background.BorderOffsets.Left = 40;
    values.Background.Color = gui::clYellow;
    values.ApplyTo(a);
    values.ApplyTo(b);
    EXPECT_EQ(a.Border.Color, gui::clRed) << "colours differed: each keeps its own";
    EXPECT_EQ(b.Border.Color, gui::clBlue);
    EXPECT_FALSE(a.Border.VisibleBorders.Top);
    EXPECT_EQ(b.Border.Style, rpbDouble);
    EXPECT_EQ(b.Background.Color, gui::clYellow);
    EXPECT_EQ(b.LeftIndent, 40) << "clear of the padding";
    // Padding was set for the left side alone, so above the paragraph the border decides by
    // itself.
    EXPECT_EQ(b.SpaceBefore, b.Border.GetTotalWidth() - 1) << "clear of the border";
}

} // namespace
