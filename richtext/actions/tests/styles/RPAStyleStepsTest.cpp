/*
 * Checks the arithmetic behind growing and shrinking font sizes and behind changing paragraph
 * indents. The size functions take a size, a step or limit and return the new size; the indent
 * functions change a TParaInfo in place. Both keep their results within limits: a minimum or
 * maximum size, the page margin, or the room a border and padding need.
 */
#include "richtext/actions/styles/RPAFontSizeSteps.h"
#include "richtext/actions/styles/RPAIndentSteps.h"

#include <gtest/gtest.h>

using namespace richtext;

namespace {

TEST(FontSizeSteps, PercentStepsRoundHalfToEvenAndAlwaysMove) {
    struct Case {
        int32_t from, shrunk, grown;
    };
    // Shrink and grow by 10 % within 1..100.
    const Case cases[] = {
        {10, 9, 11}, {9, 8, 10}, {5, 4, 6}, {2, 1, 3}, {1, 1, 2}, {95, 86, 100}, {100, 90, 100},
    };
    // Halves go to the even number: 5 shrinks to 4.5 and so 4, 95 to 85.5 and so 86. Where
    // rounding would stand still the size moves by one: 2 grows to 2.2, which rounds to 2, so 3 is
    // given. The limits come last: 104.5 ends at 100.
    for (const Case& c : cases) {
        EXPECT_EQ(RPAShrinkFontSize(c.from, 10, 1), c.shrunk) << c.from;
        EXPECT_EQ(RPAGrowFontSize(c.from, 10, 100), c.grown) << c.from;
    }
    EXPECT_EQ(RPAShrinkFontSize(0, 10, 1), 1);
    EXPECT_EQ(RPAShrinkFontSize(20, 10, 19), 19) << "not below the minimum";
}

TEST(FontSizeSteps, OnePointStepsWithNegativeSizes) {
    struct Case {
        int32_t from, shrunk, grown;
    };
    const Case cases[] = {
        {100, 99, 100}, {1, 1, 2}, {0, 1, -1}, {-5, -4, -6}, {-1, -1, -2}, {-100, -99, -100},
    };
    // A negative size steps by its magnitude, so -5 shrinks to -4 and grows to -6, and the limits
    // hold for the magnitude as well: -1 shrinks no further and -100 grows no further.
    for (const Case& c : cases) {
        EXPECT_EQ(RPAShrinkFontSizeOnePoint(c.from, 1), c.shrunk) << c.from;
        EXPECT_EQ(RPAGrowFontSizeOnePoint(c.from, 100), c.grown) << c.from;
    }
}

TEST(IndentSteps, IncreaseUpToTheMaximum) {
    TParaInfo para;
    std::vector<int32_t> seen;
    for (int i = 0; i < 10; ++i) {
        RPAIncreaseIndent(para, false, 24, 200);
        seen.push_back(para.LeftIndent);
    }
    // Eight steps of 24 reach 192; the ninth would give 216 and stops at 200, where the tenth
    // stays.
    EXPECT_EQ(seen, (std::vector<int32_t>{24, 48, 72, 96, 120, 144, 168, 192, 200, 200}));
    EXPECT_EQ(para.RightIndent, 0);
}

TEST(IndentSteps, SideFollowsTheDirection) {
    TParaInfo para;
    EXPECT_FALSE(RPAIndentsRightSide(para, rpbdLeftToRight));
    EXPECT_TRUE(RPAIndentsRightSide(para, rpbdRightToLeft)) << "the editor's when unspecified";
    para.BiDiMode = rpbdLeftToRight;
    // A paragraph with a direction of its own ignores the one passed in.
    EXPECT_FALSE(RPAIndentsRightSide(para, rpbdRightToLeft));
    para.BiDiMode = rpbdRightToLeft;
    EXPECT_TRUE(RPAIndentsRightSide(para, rpbdUnspecified));
}

TEST(IndentSteps, DecreaseKeepsTheFirstLineWithinTheMarginAndClearOfTheBorder) {
    TParaInfo para;
    para.LeftIndent = 10;
    para.FirstIndent = -30;
    RPADecreaseIndent(para, false, 24, 5);
    EXPECT_EQ(para.LeftIndent, 0);
    // 10 - 24 is cut to 0. With no left indent a first line at -30 would stick out past the margin
    // of 5, so it is pulled in to -5.
    EXPECT_EQ(para.FirstIndent, -5);

    TParaInfo bordered;
    bordered.LeftIndent = 30;
    bordered.Border.Style = rpbDouble;
    bordered.Border.Width = 2;
    bordered.Border.BorderOffsets.Left = 4;
    RPADecreaseIndent(bordered, false, 24, 5);
    // Plain subtraction gives 30 - 24 = 6, but the indent may not go below what the offset of 4
    // and the border need.
    EXPECT_EQ(bordered.LeftIndent, 4 + bordered.Border.GetTotalWidth() - 1);

    TParaInfo rtl;
    rtl.RightIndent = 30;
    // The second argument picks the right side, where nothing stands in the way of 30 - 24 = 6.
    RPADecreaseIndent(rtl, true, 24, 5);
    EXPECT_EQ(rtl.RightIndent, 6);
}

TEST(IndentSteps, ClearOfBorderAndPadding) {
    TParaInfo para;
    para.Border.Style = rpbSingle;
    para.Border.Width = 3;
    para.Border.BorderOffsets.SetAll(2);
    para.RightIndent = 50;
    RPAKeepClearOfBorder(para);
    const int32_t a = para.Border.GetTotalWidth() - 1;
    EXPECT_EQ(para.LeftIndent, 2 + a);
    EXPECT_EQ(para.SpaceBefore, 2 + a);
    EXPECT_EQ(para.SpaceAfter, 2 + a);
    EXPECT_EQ(para.RightIndent, 50) << "a larger indent stays";

    para.Background.BorderOffsets.SetAll(20);
    RPAKeepClearOfPadding(para);
    // Clearance is a minimum and not an addition: the 20 replaces the smaller indent left by the
    // border step.
    EXPECT_EQ(para.LeftIndent, 20);
    EXPECT_EQ(para.SpaceAfter, 20);
    EXPECT_EQ(para.RightIndent, 50);
}

} // namespace
