// The table as an item of its document: insertion (the cells' numbered
// items registered once), detaching and reattaching, the boolean answers,
// cell navigation, keyboard entry through the editor's hook, Tab
// navigation, its cells as sub-documents (and so a walk over the
// document's items reaching into cells), hyperlink areas and styles used
// only inside cells.
#include "richtext/table/tests/TableTestSupport.h"

#include "platform/gui/Beep.h"
#include "richtext/model/RPMarker.h"
#include "richtext/model/RPSeqItem.h"

#include <gtest/gtest.h>

using namespace richtext;
using namespace richtext::testing;

class TableDocument : public TableTest {
protected:
    void TearDown() override {
        RPTableStartEditing = nullptr;
        gui::SetBeepHandler(nullptr);
        TableTest::TearDown();
    }
};

TEST_F(TableDocument, InsertionRegistersTheCellsNumberedItemsOnce) {
    TRPTableItemInfo* t = AddTable(1, 2, [&](TRPTableItemInfo& t) {
        TRPTableCellData& cell = *t.GetCell(0, 1);
        cell.Clear();
        cell.AddItem({}, TRPMarkerItemInfo::CreateWith(&cell, 0, 0, 1, false));
        cell.AddText("item", 0, -1);
    });
    ASSERT_NE(doc->GetMarkerList(false), nullptr);
    EXPECT_EQ(doc->GetMarkerList(false)->Count(), 1);
    EXPECT_FALSE(t->TableState & rptsFresh);
    EXPECT_EQ(t->GetOwnItemNo(), 0);
}

// A table freed with its document, or alone, takes its cells' numbered
// items out of the document's lists: once out of the document its cells no
// longer reach them, and a list left holding them would point at freed items.
TEST_F(TableDocument, AFreedTableTakesItsCellsNumberedItemsOutOfTheLists) {
    const auto numbered = [](TCustomRPData& data) {
        data.AddItem({}, TRPMarkerItemInfo::CreateWith(&data, 0, 0, 1, false));
        auto seq = TRPSeqItemInfo::CreateWith(&data, "Figure", rpseqDecimal, 0, 1, false);
        seq->ParaNo = -1;
        data.AddItem({}, std::move(seq));
    };
    for (bool alone : {true, false}) {
        SCOPED_TRACE(alone ? "the table alone" : "the document");
        doc->Clear();
        AddTable(1, 1, [&](TRPTableItemInfo& t) {
            TRPTableCellData& cell = *t.GetCell(0, 0);
            cell.Clear();
            numbered(cell);
        });
        Marker();
        doc->AddMarkerToList(1);
        ASSERT_EQ(doc->GetMarkerList(false)->Count(), 2);
        ASSERT_EQ(doc->GetSeqList(false)->Count(), 1);
        if (alone) {
            doc->DeleteItems(0, 1);
            ASSERT_NE(doc->GetMarkerList(false), nullptr);
            EXPECT_EQ(doc->GetMarkerList(false)->Count(), 1);
            EXPECT_EQ(doc->GetMarkerList(false)->GetItem(0), doc->GetItem(0));
            EXPECT_EQ(doc->GetSeqList(false), nullptr);
        } else {
            doc->Clear();
            EXPECT_EQ(doc->GetMarkerList(false), nullptr);
            EXPECT_EQ(doc->GetSeqList(false), nullptr);
        }
        // New numbered items find no freed ones in the lists.
        numbered(*doc);
        doc->AddMarkerToList(doc->GetItemCount() - 2);
        doc->AddSeqToList(doc->GetItemCount() - 1);
    }
}

TEST_F(TableDocument, DetachingAndReattaching) {
    TRPTableItemInfo* t = AddTable(1, 1);
    t->DetachFromDocument(0, *doc, nullptr);
    EXPECT_EQ(t->Rows->MainRPData, nullptr);
    EXPECT_FALSE(t->TableState & rptsInserted);
    t->ReattachToDocument(0, *doc);
    EXPECT_EQ(t->Rows->MainRPData, doc.get());
    EXPECT_EQ(t->GetCell(0, 0)->GetParentData(), doc.get());
    // A cell kept by an undo record reports no table.
    TRPTableCellData& cell = *t->GetCell(0, 0);
    cell.DetachFromTable(nullptr);
    EXPECT_EQ(cell.GetTable(), nullptr);
    cell.List = t->Rows->GetRow(0);
    cell.ReattachToTable();
    EXPECT_EQ(cell.GetTable(), t);
}

TEST_F(TableDocument, Answers) {
    TRPTableItemInfo* t = AddTable(1, 1);
    for (TRPItemQuery q : {iqChangesCanvasFont, iqUnicodeText, iqTextExport, iqEnterable,
                           iqHTMLBlock, iqOccupiesLine})
        EXPECT_TRUE(t->GetBoolProperty(q)) << q;
    EXPECT_FALSE(t->GetBoolProperty(iqMouseResizable));
    for (TRPItemStyleQuery q : {isqCurrentHighlight, isqPrintAsBitmap, isqJump, isqTabStop})
        EXPECT_FALSE(t->GetStyleBoolProperty(q, sheet));
    auto empty = TRPTableItemInfo::CreateWith(0, 0, nullptr);
    EXPECT_EQ(empty->GetColCount(), 0);
    EXPECT_TRUE(empty->Rows->IsEmpty());
}

TEST_F(TableDocument, NeighbourCells) {
    int32_t beeps = 0;
    gui::SetBeepHandler([&](uint32_t) { ++beeps; });
    TRPTableItemInfo* t = AddTable(3, 3, [](TRPTableItemInfo& t) { Merge(t, 0, 1, 1, 2); });
    int32_t r = -1, c = -1;
    // Right from a cell reaching the last column: the next row's first.
    EXPECT_TRUE(t->GetNeighbourCell(0, 1, 2, r, c, false, false));
    EXPECT_EQ(std::vector<int32_t>({r, c}), std::vector<int32_t>({1, 0}));
    EXPECT_FALSE(t->GetNeighbourCell(2, 2, 2, r, c, false, false));
    EXPECT_EQ(beeps, 0);
    EXPECT_TRUE(t->GetNeighbourCell(1, 2, 1, r, c, false, false)); // up into the merged cell
    EXPECT_EQ(std::vector<int32_t>({r, c}), std::vector<int32_t>({0, 1}));
    EXPECT_TRUE(t->GetNeighbourCell(1, 0, 0, r, c, false, false)); // left of column 0: back
    EXPECT_EQ(std::vector<int32_t>({r, c}), std::vector<int32_t>({0, 1}));
    // Tab in the last cell: the end of the table, with a beep unless told.
    EXPECT_FALSE(t->GetNeighbourCell(2, 2, 6, r, c, false, true));
    EXPECT_EQ(beeps, 1);
    EXPECT_FALSE(t->GetNeighbourCell(2, 2, 6, r, c, true, true));
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(t->GetNeighbourCell(1, 0, 7, r, c, false, false));
    EXPECT_EQ(std::vector<int32_t>({r, c}), std::vector<int32_t>({0, 1}));
}

TEST_F(TableDocument, EnteringFromTheKeyboardAsksTheEditor) {
    std::vector<std::tuple<int32_t, int32_t, bool>> opened;
    RPTableStartEditing = [&](TRPTableItemInfo&, int32_t row, int32_t col,
                              const TRPCellEditingStart& how) {
        opened.emplace_back(row, col, how.CaretAtEnd);
        return true;
    };
    TRPTableItemInfo* t = AddTable(2, 2);
    Format(400);
    EXPECT_TRUE(t->EnterItem(0, 0));
    EXPECT_TRUE(t->EnterItem(1, 0));
    EXPECT_TRUE(t->EnterItem(3, t->FormattingInfo.ColStarts.GetItem(1) + 1));
    EXPECT_FALSE(t->EnterItem(3, 1000)); // below the table, beside every column
    EXPECT_FALSE(t->EnterItem(4, 0));
    using O = std::tuple<int32_t, int32_t, bool>;
    EXPECT_EQ(opened, (std::vector<O>{O{0, 0, false}, O{1, 1, true}, O{1, 1, true}}));
    t->Options.Exclude(rptoEditing);
    EXPECT_FALSE(t->EnterItem(0, 0));
}

TEST_F(TableDocument, TabNavigationGoesThroughTheCellsLinks) {
    TRPTableItemInfo* t = AddTable(2, 2, [](TRPTableItemInfo& t) {
        SetCellText(t, 0, 1, "first link", 3);
        SetCellText(t, 1, 0, "second link", 3);
    });
    TCustomRPData* data = nullptr;
    int32_t itemNo = -1;
    ASSERT_TRUE(t->MoveFocus(true, data, itemNo));
    EXPECT_EQ(data, t->GetCell(0, 1));
    EXPECT_EQ(std::vector<int32_t>({t->FocusedRow, t->FocusedCol}), std::vector<int32_t>({0, 1}));
    ASSERT_TRUE(t->MoveFocus(true, data, itemNo));
    EXPECT_EQ(data, t->GetCell(1, 0));
    EXPECT_FALSE(t->MoveFocus(true, data, itemNo));
    EXPECT_EQ(t->FocusedRow, -1);
    ASSERT_TRUE(t->MoveFocus(false, data, itemNo)); // backwards from the end
    EXPECT_EQ(data, t->GetCell(1, 0));
}

TEST_F(TableDocument, CellsAreSubDocumentsSoWalksReachIntoThem) {
    Text("before");
    TRPTableItemInfo* t = AddTable(2, 2, [](TRPTableItemInfo& t) {
        Merge(t, 1, 0, 1, 2);
        SetCellText(t, 0, 0, "a");
        SetCellText(t, 0, 1, "b");
        SetCellText(t, 1, 0, "needle");
    });
    std::unique_ptr<TRPStoreSubRPData> store;
    std::vector<TCustomRPData*> order;
    for (TCustomRPData* sub = t->GetSubRPData(store, rpdpFirst); sub;
         sub = t->GetSubRPData(store, rpdpNext))
        order.push_back(sub);
    EXPECT_EQ(order,
              (std::vector<TCustomRPData*>{t->GetCell(0, 0), t->GetCell(0, 1), t->GetCell(1, 0)}));
    EXPECT_EQ(t->GetSubRPData(store, rpdpLast), t->GetCell(1, 0));
    EXPECT_EQ(t->GetSubRPData(store, rpdpPrev), t->GetCell(0, 1));
    std::vector<std::string> texts;
    doc->EnumItems([&](TCustomRPData& data, int32_t itemNo, bool&) {
        if (data.GetItemStyle(itemNo) >= 0) texts.push_back(data.GetRawItemText(itemNo));
    });
    EXPECT_EQ(texts, (std::vector<std::string>{"before", "a", "b", "needle"}));
    // A cell knows its place.
    std::unique_ptr<TRPStoreSubRPData> place;
    EXPECT_EQ(t->GetCell(1, 0)->GetParentInfo(place), 1);
    auto* position = dynamic_cast<TRPTableStoreSubRPData*>(place.get());
    ASSERT_NE(position, nullptr);
    EXPECT_EQ(std::vector<int32_t>({position->Row, position->Col}), std::vector<int32_t>({1, 0}));
    EXPECT_LT(TRPTableStoreSubRPData(0, 1).Compare(*position), 0);
}

TEST_F(TableDocument, HyperlinksInCellsAreNumberedInDocumentOrder) {
    doc->Flags |= rpdfBuildJumps;
    Text("link before", 3);
    TRPTableItemInfo* t =
        AddTable(1, 2, [](TRPTableItemInfo& t) { SetCellText(t, 0, 1, "cell link", 3); });
    Text("link after", 3);
    Format(400);
    ASSERT_EQ(doc->Jumps.Count(), 3);
    const TRPJumpInfo& inCell = *doc->Jumps.GetItem(1);
    EXPECT_EQ(inCell.RPData, t->GetCell(0, 1));
    EXPECT_EQ(inCell.JumpId, 1);
    EXPECT_EQ(doc->Jumps.GetItem(2)->JumpId, 2);
    EXPECT_EQ(t->GetCell(0, 1)->GetItem(0)->JumpIndex, 1);
    // The area lies where the cell's text is drawn in the document.
    const TRPDrawLineInfo& table = *doc->DrawLines.GetItem(t->DrawItemIndex);
    const TRPTableCellData& cell = *t->GetCell(0, 1);
    EXPECT_EQ(inCell.Left, table.Left + cell.Left + t->CellHPadding);
    EXPECT_EQ(inCell.Top, table.Top + cell.Top + t->CellVPadding);
    // A click on it reports the cell's number, hovering it too, and the
    // number leads back to the cell's item.
    const int32_t left = inCell.Left, x = inCell.Left + 2, y = inCell.Top + 2;
    doc->FirstJumpNo = 10;
    Format(400);
    doc->MouseMove({}, x, y);
    doc->MouseDown(gui::mbLeft, {gui::ssLeft}, x, y);
    doc->MouseUp(gui::mbLeft, {}, x, y);
    EXPECT_EQ(doc->HoverMoves, std::vector<int32_t>({11}));
    EXPECT_EQ(doc->JumpsRaised, std::vector<int32_t>({11}));
    TCustomRPFormattedData* where = nullptr;
    int32_t itemNo = -1;
    ASSERT_TRUE(doc->GetJumpLocation(11, where, itemNo));
    EXPECT_EQ(where, t->GetCell(0, 1));
    EXPECT_EQ(itemNo, 0);
    // Building the list again numbers through the cells the same way.
    doc->Jumps.Clear();
    int32_t next = 0;
    doc->BuildJumpList(next, 0, 0);
    EXPECT_EQ(next, 3);
    ASSERT_EQ(doc->Jumps.Count(), 3);
    EXPECT_EQ(doc->Jumps.GetItem(1)->JumpId, 1);
    EXPECT_EQ(doc->Jumps.GetItem(1)->Left, left);
}

TEST_F(TableDocument, StylesUsedOnlyInCellsAreKept) {
    for (int32_t i = 1; i < sheet.GetTextStyles().Count(); ++i)
        sheet.GetTextStyles().GetItem(i)->Standard = false;
    AddTable(1, 1, [](TRPTableItemInfo& t) { SetCellText(t, 0, 0, "big", 1); });
    Text("plain");
    doc->DeleteUnusedStyles(true, false, false);
    // Style 1 survives; the unused 2 and 3 go, so the cell keeps style 1.
    EXPECT_EQ(sheet.GetTextStyles().Count(), 2);
    EXPECT_EQ(sheet.GetTextStyles().GetItem(1)->Size, 16);
}

TEST_F(TableDocument, SearchGoesThroughTheCellsAndOnAfterTheTable) {
    Text("before");
    TRPTableItemInfo* t = AddTable(1, 2, [](TRPTableItemInfo& t) {
        SetCellText(t, 0, 0, "needle needle");
        SetCellText(t, 0, 1, "needle");
    });
    Text("needle after");
    Format(400);
    TRPTableCellData* first = t->GetCell(0, 0);
    TRPTableCellData* second = t->GetCell(0, 1);
    // Where the selection is: which document, and its bounds there.
    auto where = [&]() -> std::pair<TCustomRPFormattedData*, std::vector<int32_t>> {
        for (TCustomRPFormattedData* d : {static_cast<TCustomRPFormattedData*>(doc.get()),
                                          static_cast<TCustomRPFormattedData*>(first),
                                          static_cast<TCustomRPFormattedData*>(second)}) {
            int32_t s = 0, so = 0, e = 0, eo = 0;
            d->GetSelectionBounds(s, so, e, eo, true);
            if (s >= 0 && (s != e || so != eo)) return {d, {s, so, eo}};
        }
        return {nullptr, {}};
    };
    using Found = std::pair<TCustomRPFormattedData*, std::vector<int32_t>>;
    for (bool down : {true, false}) {
        // A selection left behind in the second cell, past its needle,
        // must not hide the needle when the search comes to that cell.
        second->SetSelectionBounds(0, 5, 0, 7);
        doc->Deselect(nullptr, false);
        std::vector<Found> found;
        bool fromStart = true;
        while (doc->SearchText(down, false, false, fromStart, "needle") && found.size() < 10) {
            fromStart = false;
            found.push_back(where());
            if (found.back().first != doc.get()) {
                EXPECT_EQ(doc->PartiallySelectedItem, t);
            }
        }
        std::vector<Found> expected = {
            {first, {0, 1, 7}}, {first, {0, 8, 14}}, {second, {0, 1, 7}}, {doc.get(), {2, 1, 7}}};
        if (!down) std::reverse(expected.begin(), expected.end());
        EXPECT_EQ(found, expected) << down;
    }
}

// From cells selected together, a search goes on in the cells after them
// (before them, up), not after the table.
TEST_F(TableDocument, SearchFromSelectedCellsGoesOnInTheTable) {
    TRPTableItemInfo* t = AddTableOfTexts(2, 2, {"above", "b", "c", "below"});
    Text("after");
    Format(400);
    doc->Options.Include(rpoAllowSelection);
    struct Case {
        bool down;
        int32_t selectedRow, foundRow;
        const char* text;
    };
    for (const Case& c : {Case{true, 0, 1, "below"}, Case{false, 1, 0, "above"}}) {
        SCOPED_TRACE(c.text);
        t->Select(c.selectedRow, 0, 0, 1);
        ASSERT_TRUE(doc->SearchText(c.down, false, false, false, c.text));
        TRPTableCellData* found = t->GetCell(c.foundRow, c.foundRow);
        int32_t s = 0, so = 0, e = 0, eo = 0;
        found->GetSelectionBounds(s, so, e, eo, true);
        EXPECT_EQ(std::vector<int32_t>({s, so, e, eo}), std::vector<int32_t>({0, 1, 0, 6}));
        EXPECT_EQ(doc->PartiallySelectedItem, t);
        found->Deselect(nullptr, false);
    }
}
