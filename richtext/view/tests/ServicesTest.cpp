// The services of a laid-out document: scrolling a rectangle into view,
// the Tab-order search, checkpoint notices, soft page breaks, protection
// and draw-item queries.
#include "richtext/view/tests/LayoutTestSupport.h"

#include <gtest/gtest.h>

using namespace richtext;
using namespace richtext::testing;

namespace {

// A picture that takes the keyboard focus.
class TFocusPicture : public TRPGraphicItemInfo {
public:
    bool GetStyleBoolProperty(TRPItemStyleQuery Query, TRPStyle& Sheet) const override {
        return Query == isqTabStop || TRPGraphicItemInfo::GetStyleBoolProperty(Query, Sheet);
    }
};

// An item holding a focusable part of its own (as a table holds cells).
class TFocusContainer : public TRPGraphicItemInfo {
public:
    TCustomRPData* Inner = nullptr;
    bool MoveFocus(bool, TCustomRPData*& RPData, int32_t& ItemNo) override {
        RPData = Inner;
        ItemNo = 0;
        return Inner != nullptr;
    }
};

// Printed pages as a print layout reports them.
class TPages : public IRPPrintedPages {
public:
    int32_t Count = 1;
    int32_t SplitPage = -1;
    int32_t SplitNotices = 0;
    int32_t GetPageCount() const override { return Count; }
    bool PageStartsInSplitCells(int32_t PageNo) override { return PageNo == SplitPage; }
    void AssignSplitCellsPageBreak(int32_t, TCustomRPFormattedData&) override { ++SplitNotices; }
    void GetSoftPageBreakInfo(int32_t PageNo, int32_t& ItemNo, int32_t& Offset,
                              int32_t& ExtraData) override {
        ItemNo = PageNo * 10;
        Offset = 1;
        ExtraData = -1;
    }
};

} // namespace

class Services : public LayoutTest {
protected:
    void SetUp() override {
        LayoutTest::SetUp();
        doc->ClientHeight = 100;
        doc->VScrollStep = 10;
        doc->VScrollRange = 10000;
        doc->HScrollRange = 10000;
        doc->VScrollOffset = 500;
    }
};

TEST_F(Services, MakeRectVisibleScrollsOnlyWhatIsOutOfView) {
    struct Case {
        int32_t top, height, expected;
    };
    const Case cases[] = {
        // Begins above (or in the first step) and ends below (or in the
        // last two steps): left alone.
        {480, 200, 500},
        {505, 90, 500},
        // Taller than the window and wholly below it: scrolled to.
        {700, 300, 1000 - 100 + 10},
        // Just below: its bottom one step above the window's bottom.
        {600, 20, 620 - 100 + 10},
        // Above: its top at the window's top.
        {400, 20, 400},
        // Inside: nothing.
        {550, 10, 500},
    };
    for (const Case& c : cases) {
        doc->VScrollOffset = 500;
        doc->MakeRectVisible(10, c.top, 10, c.height);
        EXPECT_EQ(doc->VScrollOffset, c.expected) << c.top << " " << c.height;
    }
    doc->MakeRectVisible(900, 550, 30, 10);
    EXPECT_EQ(doc->HScrollOffset, 900 - doc->ClientWidth / 4);
}

TEST_F(Services, TabOrderSearchLooksInsideTheItemAtTheStartFirst) {
    Text("text");
    auto container = std::make_unique<TFocusContainer>();
    TFocusContainer* holder = container.get();
    const int32_t table = Item(std::move(container), 0);
    Text("more");
    const int32_t focusable = Item(std::make_unique<TFocusPicture>(), 0);
    TRPLayoutRPData cell(&sheet);
    TCustomRPData* found = nullptr;
    int32_t foundItem = -1;
    // The container has no part to focus: the search goes on after it.
    EXPECT_EQ(doc->FindFocusableItem(table, true, found, foundItem), focusable);
    EXPECT_EQ(found, doc.get());
    EXPECT_EQ(foundItem, focusable);
    holder->Inner = &cell;
    EXPECT_EQ(doc->FindFocusableItem(table, true, found, foundItem), table);
    EXPECT_EQ(found, &cell);
    // Forward from the focusable item: nothing after it.
    EXPECT_EQ(doc->FindFocusableItem(focusable, true, found, foundItem), -1);
    // Backward from the end: the focusable item itself.
    EXPECT_EQ(doc->FindFocusableItem(-1, false, found, foundItem), focusable);
    EXPECT_EQ(doc->FindFocusableItem(focusable, false, found, foundItem), table);
}

TEST_F(Services, CheckpointsReportedWhenVisible) {
    doc->ReportCheckpoints = true;
    doc->CheckpointKind = cpeWhenVisible;
    doc->ClientHeight = 60;
    for (int i = 0; i < 20; ++i) {
        Text("line " + std::to_string(i));
        if (i == 3) doc->CreateCheckpoint(i, {}, "three", true);
    }
    doc->AddNamedCheckpoint("end", true, {});
    Format(300);
    doc->VScrollOffset = 0;
    const int32_t top3 = D(3).Top;
    doc->VScrollOffset = top3 - 30;
    doc->NotifyCheckpointVisibility();
    ASSERT_EQ(doc->Reported.size(), 1u);
    EXPECT_EQ(doc->Reported[0], doc->GetItemCheckpoint(3));
    // Scrolled so that it lies below the window: nil, once.
    doc->VScrollOffset = top3 - 100;
    doc->NotifyCheckpointVisibility();
    doc->NotifyCheckpointVisibility();
    ASSERT_EQ(doc->Reported.size(), 2u);
    EXPECT_EQ(doc->Reported[1], nullptr);
    // The end of the document in view below all checkpoints: the end
    // checkpoint once.
    doc->VScrollOffset = doc->LayoutHeight - 50;
    doc->NotifyCheckpointVisibility();
    doc->NotifyCheckpointVisibility();
    ASSERT_EQ(doc->Reported.size(), 3u);
    EXPECT_EQ(doc->Reported[2], doc->NotAddedCP);
}

TEST_F(Services, CheckpointOfTheSectionAtTheTop) {
    doc->ReportCheckpoints = true;
    doc->CheckpointKind = cpeAsSectionStart;
    doc->ClientHeight = 40;
    for (int i = 0; i < 20; ++i) {
        Text("line " + std::to_string(i));
        if (i == 2 || i == 12) doc->CreateCheckpoint(i, {}, "cp", true);
    }
    Format(300);
    // Between the two, the next one below the window: the earlier one.
    doc->VScrollOffset = D(6).Top;
    doc->NotifyCheckpointVisibility();
    ASSERT_EQ(doc->Reported.size(), 1u);
    EXPECT_EQ(doc->Reported[0], doc->GetItemCheckpoint(2));
    doc->VScrollOffset = D(11).Top;
    doc->NotifyCheckpointVisibility();
    ASSERT_EQ(doc->Reported.size(), 2u);
    EXPECT_EQ(doc->Reported[1], doc->GetItemCheckpoint(12));
}

TEST_F(Services, SoftPageBreaksFromAPrintLayout) {
    Text("text");
    Format(300);
    TPages pages;
    doc->AssignSoftPageBreaks(pages);
    ASSERT_NE(doc->GetSoftPageBreaks(), nullptr);
    EXPECT_EQ(doc->GetSoftPageBreaks()->Count(), 0);
    pages.Count = 4;
    pages.SplitPage = 3;
    doc->AssignSoftPageBreaks(pages);
    ASSERT_EQ(doc->GetSoftPageBreaks()->Count(), 2);
    EXPECT_EQ(doc->GetSoftPageBreaks()->GetItem(0)->ItemNo, 20);
    EXPECT_EQ(doc->GetSoftPageBreaks()->GetItem(1)->ItemNo, 40);
    EXPECT_EQ(pages.SplitNotices, 1);
    // While printing keeps them, clearing is refused.
    doc->State |= rpstKeepSoftPageBreaks;
    EXPECT_FALSE(doc->ClearSoftPageBreaks());
    EXPECT_NE(doc->GetSoftPageBreaks(), nullptr);
    doc->State &= ~rpstKeepSoftPageBreaks;
    EXPECT_TRUE(doc->ClearSoftPageBreaks());
    EXPECT_EQ(doc->GetSoftPageBreaks(), nullptr);
}

TEST_F(Services, ProtectionOfInsertionPoints) {
    TFontInfos& texts = sheet.GetTextStyles();
    auto styled = [&](std::initializer_list<TRPProtectOption> options) {
        TFontInfo& style = *texts.Add();
        style.Assign(*texts.GetItem(0));
        for (TRPProtectOption o : options)
            style.Protection.Include(o);
        return texts.Count() - 1;
    };
    const int32_t s2 = styled({rpprSticking2});
    const int32_t s1 = styled({rpprSticking});
    const int32_t top = styled({rpprStickToTop, rpprModifyProtect});
    const int32_t bottom = styled({rpprStickToBottom});
    Text("top", top);
    Text("a", s2, -1);
    Text("b", s2, -1);
    Text("c", s1, -1);
    Text("bottom", bottom, -1);
    EXPECT_FALSE(doc->CanInsertAt(0, 1)); // before the first item
    EXPECT_FALSE(doc->CanInsertAt(0, 2)); // inside modify-protected text
    EXPECT_FALSE(doc->CanInsertAt(1, 2)); // between two of Sticking2
    EXPECT_TRUE(doc->CanInsertAt(2, 2));  // Sticking2 then Sticking
    EXPECT_FALSE(doc->CanInsertAt(4, 7)); // after the last item
    EXPECT_TRUE(doc->CanInsertAt(4, 3));
    const int32_t readOnly = AddPara([](TParaInfo& p) { p.Options.Include(rppaoReadOnly); });
    Text("locked", 0, readOnly);
    for (int32_t offset : {1, 3, 7})
        EXPECT_FALSE(doc->CanInsertAt(5, offset));

    const int32_t picture = Picture(5, 5);
    EXPECT_FALSE(doc->ItemHasProtection(picture, rpprDeleteProtect));
    static_cast<TRPNonTextItemInfo*>(doc->GetItem(picture))->DeleteProtect = true;
    EXPECT_TRUE(doc->ItemHasProtection(picture, rpprDeleteProtect));
    EXPECT_FALSE(doc->ItemHasProtection(picture, rpprModifyProtect));
}

TEST_F(Services, DrawItemQueries) {
    Text("one two three four");
    LineBreakText("br");
    Marker(0);
    Text("listed", 0, -1);
    Format(TextWidth("one two") + 20);
    // one two | three four | br | marker listed
    ASSERT_EQ(Count(), 5);
    EXPECT_TRUE(doc->IsDrawItemParaStart(0));
    EXPECT_FALSE(doc->IsDrawItemParaStart(1));
    EXPECT_TRUE(doc->IsDrawItemWrapEnd(0));
    EXPECT_FALSE(doc->IsDrawItemWrapEnd(1));
    EXPECT_TRUE(doc->IsDrawItemItemLineStart(2));
    EXPECT_FALSE(doc->IsDrawItemParaStart(2));
    EXPECT_TRUE(doc->IsDrawItemParaEnd(2));
    EXPECT_TRUE(doc->IsDrawItemAtLineStart(4));
    EXPECT_FALSE(doc->IsFirstDrawItemOfItem(1));
    EXPECT_TRUE(doc->HasHiddenTextAfter(0)); // the swallowed space
    EXPECT_FALSE(doc->HasHiddenTextAfter(1));
    EXPECT_EQ(doc->GetDrawItemStyle(3), rpsListMarker);
    int32_t left = 0, top = 0;
    EXPECT_TRUE(doc->GetItemCoords(2, left, top));
    EXPECT_EQ(top, D(3).Top);
    doc->VScrollOffset = 3;
    EXPECT_TRUE(doc->GetItemClientCoords(2, left, top));
    EXPECT_EQ(top, D(3).Top - 3);
}
