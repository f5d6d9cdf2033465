// The selection model: reading and setting it in item positions, testing
// and clamping it, the words inside a draw item, the expansion to lines and
// paragraphs, and a selection held inside an item.
#include "richtext/view/tests/LayoutTestSupport.h"

#include <gtest/gtest.h>

using namespace richtext;
using namespace richtext::testing;

namespace {

// An item that holds a selection of its own, as a table with selected
// cells does.
class TInnerSelectionItem : public TRPBreakItemInfo {
public:
    bool Inner = true;
    int32_t Deselected = 0;
    void DeselectInner() override {
        ++Deselected;
        Inner = false;
    }
    bool HasInnerSelection() const override { return Inner; }
};

class Selection : public LayoutTest {
public:
    // Start item, offset, end item, offset.
    std::vector<int32_t> Bounds(bool normalize) const {
        int32_t s = 0, so = 0, e = 0, eo = 0;
        doc->GetSelectionBounds(s, so, e, eo, normalize);
        return {s, so, e, eo};
    }
    std::vector<int32_t> DrawBounds() const {
        return {doc->SelStartDrawItem, doc->SelStartDrawOffset, doc->SelEndDrawItem,
                doc->SelEndDrawOffset};
    }
};

TEST_F(Selection, BoundsReadBackInBothOrders) {
    Text("alpha beta");
    Text("gamma");
    Format(300);
    doc->SetSelectionBounds(1, 3, 0, 2);
    EXPECT_EQ(Bounds(false), std::vector<int32_t>({1, 3, 0, 2}));
    EXPECT_EQ(Bounds(true), std::vector<int32_t>({0, 2, 1, 3}));
    EXPECT_FALSE(doc->IsSelectionForward());
    EXPECT_EQ(doc->SelectEvents, 1);
    // Offsets beyond a draw item are clamped to it; items outside the
    // document select nothing.
    doc->SetSelectionBounds(0, -4, 1, 99);
    EXPECT_EQ(Bounds(false), std::vector<int32_t>({0, 1, 1, 6}));
    doc->SetSelectionBounds(0, 1, 7, 1);
    EXPECT_EQ(doc->SelStartDrawItem, -1);
    EXPECT_FALSE(doc->SelectionExists(false, false));
}

TEST_F(Selection, AnEndOnAListMarkerMovesToTheItemAfterIt) {
    Marker(0);
    Text("listed", 0, -1);
    Format(300);
    doc->SetSelectionBounds(0, 0, 1, 4);
    EXPECT_EQ(Bounds(false), std::vector<int32_t>({1, 1, 1, 4}));
    // The last item stays even when it is a marker.
    Marker(0);
    Format(300);
    doc->SetSelectionBounds(1, 1, 2, 1);
    EXPECT_EQ(Bounds(false), std::vector<int32_t>({1, 1, 2, 1}));
}

TEST_F(Selection, AnEmptySelectionExistsOnlyAsACaret) {
    Text("alpha");
    Format(300);
    doc->SetSelectionBounds(0, 3, 0, 3);
    EXPECT_FALSE(doc->SelectionExists(false, false));
    EXPECT_EQ(doc->SelStartDrawItem, 0); // kept without ResetEmpty
    // While the mouse selects, an empty selection is its beginning.
    doc->State |= rpstMouseSelecting;
    EXPECT_FALSE(doc->SelectionExists(true, false));
    EXPECT_EQ(doc->SelStartDrawItem, 0);
    doc->State &= ~rpstMouseSelecting;
    EXPECT_FALSE(doc->SelectionExists(true, false));
    EXPECT_EQ(doc->SelStartDrawItem, -1);
    doc->SetSelectionBounds(0, 3, 0, 4);
    EXPECT_TRUE(doc->SelectionExists(true, false));
}

TEST_F(Selection, SelectRangeInItemPutsTheMovingEndWhereTheRangeGoes) {
    Text("alpha beta gamma");
    Format(300);
    doc->SelectRangeInItem(0, 7, 4, false);
    EXPECT_EQ(Bounds(false), std::vector<int32_t>({0, 7, 0, 11}));
    doc->SelectRangeInItem(0, 7, 4, true);
    EXPECT_EQ(Bounds(false), std::vector<int32_t>({0, 11, 0, 7}));
    EXPECT_EQ(doc->SelectEvents, 2);
}

TEST_F(Selection, PositionsInsideTheSelection) {
    Text("alpha beta");
    Format(300);
    doc->SetSelectionBounds(0, 7, 0, 3);
    struct Case {
        int32_t Offs;
        bool Inclusive, Expected;
    };
    for (const Case& c : {Case{3, true, true}, Case{3, false, false}, Case{5, false, true},
                          Case{7, true, true}, Case{7, false, false}, Case{8, true, false}}) {
        EXPECT_EQ(doc->IsDrawPosInSelection(0, c.Offs, c.Inclusive), c.Expected) << c.Offs;
        EXPECT_EQ(doc->IsItemPosInSelection(0, c.Offs, c.Inclusive), c.Expected) << c.Offs;
    }
    doc->Deselect(nullptr, false);
    EXPECT_FALSE(doc->IsDrawPosInSelection(0, 5, true));
}

TEST_F(Selection, WordsInsideADrawItemEndAtTheDelimiters) {
    Text("one, two-three  four");
    Format(600);
    ASSERT_EQ(Count(), 1);
    struct Case {
        int32_t Offs;
        bool Inside;
        int32_t From, To;
    };
    // Caret offsets: "one" 1..4, "two" 6..9, "three" 10..15, "four" 17..21.
    for (const Case& c : {Case{2, true, 1, 4}, Case{7, true, 6, 9}, Case{12, true, 10, 15},
                          Case{18, true, 17, 21}, Case{1, false, 0, 0}, Case{4, false, 0, 0},
                          Case{16, false, 0, 0}, Case{21, false, 0, 0}}) {
        EXPECT_EQ(doc->IsDrawPosInsideWord(0, c.Offs), c.Inside) << c.Offs;
        if (!c.Inside) continue;
        int32_t from = 0, to = 0;
        doc->GetWordBoundsInDrawItem(0, c.Offs, from, to);
        EXPECT_EQ(std::vector<int32_t>({from, to}), std::vector<int32_t>({c.From, c.To})) << c.Offs;
    }
    // A picture has no words.
    Picture(10, 10);
    Format(600);
    EXPECT_FALSE(doc->IsDrawPosInsideWord(1, 0));
}

TEST_F(Selection, LinesAndParagraphsWidenInTheSelectionsDirection) {
    // One paragraph wrapped over three lines, then a second paragraph.
    Text("aaaa bbbb cccc dddd eeee ffff");
    Text("second");
    Format(TextWidth("aaaa bbbb ") + 12);
    const auto lines = Lines();
    ASSERT_GE(lines.size(), 4u);
    const int32_t secondLine = lines[1].front();
    const int32_t lastDrawItem = Count() - 1;
    // Forward inside the second line: the whole line.
    doc->SelStartDrawItem = doc->SelEndDrawItem = secondLine;
    doc->SelStartDrawOffset = 3;
    doc->SelEndDrawOffset = 4;
    doc->ExpandSelectionToLines(false);
    EXPECT_EQ(DrawBounds(),
              std::vector<int32_t>({secondLine, 1, secondLine, D(secondLine).CharCount + 1}));
    // Backward: the anchor goes to its line's end, the moving end to its
    // line's start.
    doc->SelStartDrawItem = secondLine;
    doc->SelStartDrawOffset = 3;
    doc->SelEndDrawItem = 0;
    doc->SelEndDrawOffset = 2;
    doc->ExpandSelectionToLines(false);
    EXPECT_EQ(DrawBounds(), std::vector<int32_t>({secondLine, D(secondLine).CharCount + 1, 0, 1}));
    // Collapsing to the anchor selects the anchor's line only.
    doc->ExpandSelectionToLines(true);
    EXPECT_EQ(DrawBounds(),
              std::vector<int32_t>({secondLine, 1, secondLine, D(secondLine).CharCount + 1}));

    // Inside one paragraph the paragraph mode stays character-precise...
    doc->SelStartDrawItem = doc->SelEndDrawItem = secondLine;
    doc->SelStartDrawOffset = 2;
    doc->SelEndDrawOffset = 3;
    EXPECT_FALSE(doc->ExpandSelectionToParagraphs(true));
    EXPECT_EQ(DrawBounds(), std::vector<int32_t>({secondLine, 2, secondLine, 3}));
    // ...and takes both paragraphs whole once it reaches the second one.
    doc->SelEndDrawItem = lastDrawItem;
    EXPECT_TRUE(doc->SelectionCrossesParagraph());
    EXPECT_TRUE(doc->ExpandSelectionToParagraphs(true));
    EXPECT_EQ(DrawBounds(), std::vector<int32_t>({0, 1, lastDrawItem, 7}));
    // An empty selection does not grow.
    doc->SelEndDrawItem = 0;
    doc->SelEndDrawOffset = 1;
    EXPECT_FALSE(doc->ExpandSelectionToParagraphs(false));
}

TEST_F(Selection, ASelectionInsideAnItemEndsWhenTheDocumentSelects) {
    Text("before");
    auto owned = std::make_unique<TInnerSelectionItem>();
    TInnerSelectionItem* inner = owned.get();
    Item(std::move(owned), 0);
    Format(300);
    doc->SetSelectionBounds(0, 1, 0, 3);
    doc->SetPartiallySelectedItem(inner);
    EXPECT_EQ(doc->PartiallySelectedItem, inner);
    EXPECT_EQ(doc->SelStartDrawItem, -1); // its own selection went
    EXPECT_FALSE(doc->SelectionExists(false, false));
    EXPECT_TRUE(doc->SelectionExists(false, true));
    doc->SetSelectionBounds(0, 1, 0, 3);
    EXPECT_EQ(inner->Deselected, 1);
    EXPECT_EQ(doc->PartiallySelectedItem, nullptr);
    EXPECT_FALSE(doc->SelectionExists(false, true) && inner->Inner);
}

} // namespace
