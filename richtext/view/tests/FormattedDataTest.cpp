// The formatted document's own state: clearing the layout, the selection
// in draw-item positions, positions between items and draw items, and the
// search by y.
#include "richtext/view/tests/LayoutTestSupport.h"

#include <gtest/gtest.h>

using namespace richtext;
using namespace richtext::testing;

class FormattedData : public LayoutTest {};

TEST_F(FormattedData, ClearingTheLayoutLeavesTheMarginsAsHeight) {
    Text("some text");
    Format(300);
    ASSERT_GT(Count(), 0);
    doc->SelStartDrawItem = 0;
    doc->ClearFormatting();
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(doc->LayoutHeight, 10);
    EXPECT_EQ(doc->LastFormattedItemNo, -1);
    EXPECT_EQ(doc->SelStartDrawItem, 0); // the selection is the caller's
}

TEST_F(FormattedData, SelectionBoundsNormaliseOnRequest) {
    doc->SelStartDrawItem = 7;
    doc->SelStartDrawOffset = 3;
    doc->SelEndDrawItem = 7;
    doc->SelEndDrawOffset = 1;
    int32_t s = 0, e = 0, so = 0, eo = 0;
    doc->GetDrawSelectionBounds(s, e, so, eo, true);
    EXPECT_EQ(std::vector<int32_t>({s, so, e, eo}), std::vector<int32_t>({7, 1, 7, 3}));
    doc->GetDrawSelectionBounds(s, e, so, eo, false);
    EXPECT_EQ(std::vector<int32_t>({s, so, e, eo}), std::vector<int32_t>({7, 3, 7, 1}));
}

TEST_F(FormattedData, SelectAllOfAnEmptyDocumentDoesNothing) {
    Format(300);
    doc->SelectAll();
    EXPECT_EQ(doc->SelStartDrawItem, -1);
    EXPECT_EQ(doc->SelectEvents, 0);
    Text("abc");
    Text("de");
    Format(300);
    doc->SelectAll();
    EXPECT_EQ(doc->SelectEvents, 1);
    int32_t s = 0, e = 0, so = 0, eo = 0;
    doc->GetSelectionBounds(s, so, e, eo, true);
    EXPECT_EQ(std::vector<int32_t>({s, so, e, eo}), std::vector<int32_t>({0, 1, 1, 3}));
}

TEST_F(FormattedData, DeselectCalledFromItsOwnNotificationReturnsAtOnce) {
    Text("abc");
    Format(300);
    doc->SelectAll();
    int32_t nested = 0;
    doc->OnSelect = [&] {
        ++nested;
        doc->SelStartDrawItem = 5;
        doc->Deselect(nullptr, true);
    };
    doc->Deselect(nullptr, true);
    EXPECT_EQ(nested, 1);
    EXPECT_EQ(doc->SelStartDrawItem, 5); // the nested call changed nothing
    EXPECT_EQ(doc->State & rpstDeselecting, 0u);
}

TEST_F(FormattedData, AnOffsetAtTheEndOfAWrappedLineStaysOnThatLine) {
    const int32_t n = Text("alpha beta gamma");
    Format(TextWidth("alpha beta") + 20);
    ASSERT_EQ(Lines().size(), 2u);
    ASSERT_EQ(Shown(0), "alpha beta");
    int32_t drawItemNo = -1, offset = 0;
    // After "beta": the end of line 1, not the start of line 2.
    doc->ItemToDrawItem(n, 11, drawItemNo, offset);
    EXPECT_EQ(drawItemNo, 0);
    EXPECT_EQ(offset, 11);
    // After the swallowed space: the start of line 2.
    doc->ItemToDrawItem(n, 12, drawItemNo, offset);
    EXPECT_EQ(drawItemNo, 1);
    EXPECT_EQ(offset, 1);
    int32_t itemNo = -1, itemOffset = 0;
    doc->DrawItemToItem(1, 3, itemNo, itemOffset);
    EXPECT_EQ(itemNo, n);
    EXPECT_EQ(itemOffset, 14);
    doc->DrawItemToItem(-1, 3, itemNo, itemOffset);
    EXPECT_EQ(itemNo, -1);
}

TEST_F(FormattedData, APositionAfterASwallowedTrailingSpaceMovesToTheNextItem) {
    Text("one");
    const int32_t spaced = Text(" two ", 0, -1);
    const int32_t next = Text("three", 0, -1);
    Format(TextWidth("one two ") + 12);
    ASSERT_EQ(Lines().size(), 2u);
    ASSERT_EQ(D(1).CharCount, 4); // the trailing space trimmed at the line end
    ASSERT_EQ(D(2).ItemNo, next);
    int32_t drawItemNo = -1, offset = 0;
    doc->ItemToDrawItem(spaced, 6, drawItemNo, offset);
    EXPECT_EQ(drawItemNo, 2);
    EXPECT_EQ(offset, 1);
}

TEST_F(FormattedData, SearchByY) {
    for (int i = 0; i < 6; ++i)
        Text("line " + std::to_string(i));
    Format(300);
    ASSERT_EQ(Count(), 6);
    const int32_t lineHeight = D(1).Top - D(0).Top;
    for (int32_t mode : {rpfdLineMode, rpfdLastMode}) {
        EXPECT_EQ(doc->FindDrawItemAtY(D(0).Top, mode), 0);
        EXPECT_EQ(doc->FindDrawItemAtY(-50, mode), 0);
    }
    EXPECT_EQ(doc->FindDrawItemAtY(D(5).Top + 1, rpfdLastMode), 5);
    // The first draw item at or below y.
    EXPECT_EQ(doc->FindDrawItemAtY(D(3).Top - 1, rpfdLastMode), 3);
    EXPECT_EQ(doc->FindDrawItemAtY(D(3).Top, rpfdLastMode), 3);
    // Painting from y starts with the last draw item two lines above the
    // line there.
    EXPECT_EQ(doc->FindDrawItemAtY(D(4).Top + lineHeight / 2, rpfdLineMode), 2);
    doc->VScrollRange = 1000;
    doc->VScrollTo(D(4).Top + 1, false);
    EXPECT_EQ(doc->GetFirstVisibleItem(), 2);
}
