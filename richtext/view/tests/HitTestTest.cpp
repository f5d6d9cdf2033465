// From points to draw items and caret offsets.
#include "richtext/view/tests/LayoutTestSupport.h"

#include <gtest/gtest.h>

#include <random>

using namespace richtext;
using namespace richtext::testing;

class HitTest : public LayoutTest {
protected:
    std::pair<int32_t, int32_t> At(int32_t x, int32_t y, bool strict = false) {
        int32_t n = -2, offset = -2;
        doc->FindDrawItemAt(x, y, n, offset, strict);
        return {n, offset};
    }
    int32_t Middle(int32_t i) const { return D(i).Top + D(i).Height / 2; }
};

TEST_F(HitTest, PointsBesideALineGoToItsEnds) {
    Text("hello");
    Picture(20, 10);
    Text("world", 0, 0);
    Picture(20, 10, rpvaBaseline, 0);
    Format(400);
    ASSERT_EQ(Count(), 4);
    EXPECT_EQ(At(0, Middle(0)), std::make_pair(0, 1));
    EXPECT_EQ(At(399, Middle(0)), std::make_pair(1, 1));
    EXPECT_EQ(At(399, Middle(2)), std::make_pair(2, 6));
    EXPECT_EQ(At(0, Middle(3)), std::make_pair(3, 0));
    // Halves of a picture.
    EXPECT_EQ(At(D(1).Left + 5, Middle(1)).second, 0);
    EXPECT_EQ(At(D(1).Left + 15, Middle(1)).second, 1);
}

TEST_F(HitTest, AClickHalfWayBetweenTwoCaretPositionsTakesTheLaterOne) {
    // A character whose width has a middle pixel.
    std::string c;
    for (const char* candidate : {"n", "o", "x", "m", "W", "e"})
        if (TextWidth(candidate) % 2 == 0) c = candidate;
    ASSERT_FALSE(c.empty());
    Text(c + c);
    Format(400);
    const int32_t w = TextWidth(c);
    EXPECT_EQ(At(D(0).Left + w / 2, Middle(0)).second, 2);
    EXPECT_EQ(At(D(0).Left + w / 2 - 1, Middle(0)).second, 1);
    EXPECT_EQ(At(D(0).Left + w + 1, Middle(0)).second, 2);
}

TEST_F(HitTest, StrictTestsMissBetweenLines) {
    const int32_t spaced = AddPara([](TParaInfo& p) { p.SpaceAfter = 10; });
    Text("above", 0, spaced);
    Text("below", 0, spaced);
    Format(400);
    const int32_t gap = D(0).Top + D(0).Height + 5;
    EXPECT_EQ(At(D(0).Left + 2, gap, true), std::make_pair(-1, -1));
    EXPECT_EQ(doc->GetDrawItemAtPoint(D(0).Left + 2, gap), -1);
    EXPECT_EQ(At(D(1).Left + 2, Middle(1), true).first, 1);
}

TEST_F(HitTest, AClickOnAListMarkerGoesToTheTextAfterIt) {
    Marker();
    Text("item", 0, -1);
    Format(400);
    ASSERT_EQ(Count(), 2);
    EXPECT_EQ(At(D(0).Left + 1, Middle(0)), std::make_pair(1, 1));
    EXPECT_EQ(At(D(0).Left + 1, Middle(0), true), std::make_pair(0, 0));
}

TEST_F(HitTest, EveryCharacterOfARandomDocumentIsFoundWhereItIsDrawn) {
    std::mt19937 random(20240611);
    const char* words[] = {"a", "bb", "ccc", "dddd", "wide", "Mmm", "ij", "xyzzy", "tr"};
    for (int p = 0; p < 12; ++p) {
        std::string text;
        const int n = 3 + static_cast<int>(random() % 15);
        for (int w = 0; w < n; ++w)
            text += std::string(words[random() % 9]) + " ";
        Text(text, static_cast<int32_t>(random() % 2), p % 3 == 0 ? 0 : -1);
    }
    Format(230);
    gui::TBitmap surface(1, 1);
    for (int32_t i = 0; i < Count(); ++i) {
        const TRPDrawLineInfo& d = D(i);
        if (d.CharCount == 0) continue;
        sheet.ApplyTextStyle(surface.Canvas(), doc->GetItemStyle(d.ItemNo), false, 0, false,
                             rpbdUnspecified);
        const std::string text = doc->DrawLines.GetDrawItemText(i, *doc);
        for (int32_t c = 0; c < d.CharCount; ++c) {
            // A point inside character c, just right of its left edge.
            const int32_t before = RPTextWidth(text.substr(0, c), surface.Canvas(), 0);
            const int32_t width = RPTextWidth(text.substr(c, 1), surface.Canvas(), 0);
            if (width < 4) continue;
            const auto [n, offset] = At(d.Left + before + 1, Middle(i));
            ASSERT_EQ(n, i) << "draw item " << i << " character " << c;
            EXPECT_EQ(offset, c + 1) << "draw item " << i << " character " << c;
            int32_t itemNo = -1, itemOffset = 0;
            doc->DrawItemToItem(n, offset, itemNo, itemOffset);
            EXPECT_EQ(itemNo, d.ItemNo);
            EXPECT_EQ(itemOffset, d.TextOffset + c);
        }
    }
}

TEST_F(HitTest, TheDrawItemUnderTheMouseIsCachedUntilThePointLeavesIt) {
    Text("first");
    Text("second");
    Format(400);
    doc->UpdateDrawItemUnderMouse(D(1).Left + 1, Middle(1) - 3, 0, 3);
    EXPECT_EQ(doc->DrawItemUnderMouse, 1);
    doc->UpdateDrawItemUnderMouse(D(0).Left + 1, Middle(0), 0, 0);
    EXPECT_EQ(doc->DrawItemUnderMouse, 0);
    doc->UpdateDrawItemUnderMouse(390, Middle(0), 0, 0);
    EXPECT_EQ(doc->DrawItemUnderMouse, -1);
}

TEST_F(HitTest, RightToLeftLinesAreSearchedInVisualOrder) {
    const int32_t rtl = AddPara([](TParaInfo& p) { p.BiDiMode = rpbdRightToLeft; });
    const int32_t first = UnicodeText(u"\u05D0\u05D1\u05D2", rtl);
    const int32_t second = UnicodeText(u"\u05D3\u05D4", -1);
    Format(400);
    ASSERT_EQ(Count(), 2);
    // The first item stands right of the second.
    ASSERT_GT(D(0).Left, D(1).Left);
    // Right of the line: the start of the first item, which is at its right.
    EXPECT_EQ(At(399, Middle(0)), std::make_pair(0, 1));
    // Left of the line: the end of the second item.
    EXPECT_EQ(At(0, Middle(1)), std::make_pair(1, 3));
    EXPECT_EQ(D(0).ItemNo, first);
    EXPECT_EQ(D(1).ItemNo, second);
}
