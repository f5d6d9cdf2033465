// The grid and the cells: a new table's defaults, cell documents and their
// properties, the covering walk (also on grids that break the covering
// rule), index checks, the geometry queries and the cells' component form.
#include "richtext/table/tests/TableTestSupport.h"

#include "platform/gui/Bitmap.h"
#include "richtext/model/RPFMisc.h"

#include <gtest/gtest.h>
#include <random>

using namespace richtext;
using namespace richtext::testing;

class RowsAndCells : public TableTest {};

// The cell is asked for its parent, style sheet and table because a new grid has to be wired to
// the document before anything is typed into it.
TEST_F(RowsAndCells, ANewTableHasItsDefaults) {
    TRPTableItemInfo* t = AddTable(1, 1);
    EXPECT_EQ(t->StyleNo, rpsTable);
    EXPECT_EQ(t->Options.Mask(), 0x1Fu);
    EXPECT_EQ(t->PrintOptions.Mask(), 0x03u);
    EXPECT_EQ(std::vector<int32_t>({t->CellHSpacing, t->CellVSpacing, t->BorderHSpacing,
                                    t->BorderVSpacing, t->CellHPadding, t->CellVPadding,
                                    t->BorderWidth, t->CellBorderWidth}),
              std::vector<int32_t>({2, 2, 2, 2, 1, 1, 0, 0}));
    EXPECT_EQ(t->Color, gui::clWindow);
    EXPECT_EQ(t->BorderStyle, rptbRaised);
    EXPECT_EQ(t->CellBorderStyle, rptbLowered);
    TRPTableCellData& cell = *t->GetCell(0, 0);
    ASSERT_EQ(cell.GetItemCount(), 1);
    EXPECT_EQ(cell.GetRawItemText(0), "");
    // A new cell holds one empty text item, so an item count of 1 does not mean there is content;
    // HasContent has to look at the item itself.
    EXPECT_FALSE(cell.HasContent(true));
    EXPECT_FALSE(cell.HasDataProperty());
    EXPECT_EQ(cell.GetTable(), t);
    EXPECT_EQ(cell.GetParentData(), doc.get());
    EXPECT_EQ(cell.GetRPStyle(), &sheet);
    // AddTable has already put the table in the document, so it must carry the inserted mark and
    // have lost the fresh one.
    EXPECT_TRUE(t->TableState & rptsInserted);
    EXPECT_FALSE(t->TableState & rptsFresh);
    // A cell refuses to have its flags set at all, even to 0.
    EXPECT_THROW(cell.SetFlags(0), ERichPaneError);
}

// The value is resolved from the cell to its row, then to the middle. Each step below changes one
// link, so the order of the assignments matters: the cell still has its default while the row is
// tested.
TEST_F(RowsAndCells, VerticalAlignmentFallsBackOnTheRow) {
    TRPTableItemInfo* t = AddTable(1, 1);
    TRPTableCellData& cell = *t->GetCell(0, 0);
    EXPECT_EQ(cell.GetRealVAlign(), rpcTop); // a new row aligns to the top
    t->Rows->GetRow(0)->VAlign = rpcVDefault;
    EXPECT_EQ(cell.GetRealVAlign(), rpcMiddle);
    cell.VAlign = rpcBottom;
    EXPECT_EQ(cell.GetRealVAlign(), rpcBottom);
}

TEST_F(RowsAndCells, CoveringCellOfAMergedArea) {
    TRPTableItemInfo* t = AddTable(4, 3);
    // The arguments are first row, first column, row span and column span, so this area takes rows
    // 1 to 3 and columns 0 to 1.
    Merge(*t, 1, 0, 3, 2);
    EXPECT_TRUE(t->Rows->CheckGrid());
    int32_t r = -1, c = -1;
    EXPECT_EQ(t->Rows->GetCoveringCell(3, 1, r, c), t->GetCell(1, 0));
    EXPECT_EQ(std::vector<int32_t>({r, c}), std::vector<int32_t>({1, 0}));
    // A covered slot is null in the grid, so code that walks the slots must test for null or ask
    // GetCoveringCell. Slot (3, 2) lies just right of the area and still answers with its own
    // cell.
    EXPECT_EQ(t->GetCell(3, 1), nullptr);
    EXPECT_EQ(t->Rows->GetCoveringCell(3, 2, r, c), t->GetCell(3, 2));
}

TEST_F(RowsAndCells, BrokenGridsAreFoundAndTheWalkStaysInside) {
    TRPTableItemInfo* t = AddTable(3, 3);
    // A slot that no cell covers: the walk must end at row 0, not above it.
    (void)t->Rows->GetRow(2)->SetItem(1, nullptr);
    EXPECT_FALSE(t->Rows->CheckGrid());
    int32_t r = 0, c = 0;
    t->GetCell(0, 1)->RowSpan = 1;
    EXPECT_EQ(t->Rows->GetCoveringCell(2, 1, r, c), nullptr);
    // A failed search writes -1 to both results instead of leaving the zeros they came with.
    EXPECT_EQ(std::vector<int32_t>({r, c}), std::vector<int32_t>({-1, -1}));
    // Indexes outside the grid give null here, while GetCell throws for them.
    EXPECT_EQ(t->Rows->GetCoveringCell(-1, 0, r, c), nullptr);
    EXPECT_EQ(t->Rows->GetCoveringCell(0, 7, r, c), nullptr);
    // Spans beyond the grid and overlapping spans.
    TRPTableItemInfo* u = AddTable(2, 2);
    // Cell (1, 1) stands in the last column, so a span of 2 would need a column 2 that a 2x2 grid
    // does not have.
    u->GetCell(1, 1)->ColSpan = 2;
    EXPECT_FALSE(u->Rows->CheckGrid());
    u->GetCell(1, 1)->ColSpan = 1;
    // Two rows down from (0, 0) would take in (1, 0), which still has a cell of its own. Resetting
    // each span afterwards shows that the span alone broke the check.
    u->GetCell(0, 0)->RowSpan = 2;
    EXPECT_FALSE(u->Rows->CheckGrid());
    u->GetCell(0, 0)->RowSpan = 1;
    EXPECT_TRUE(u->Rows->CheckGrid());
}

TEST_F(RowsAndCells, IndexesAreChecked) {
    TRPTableItemInfo* t = AddTable(2, 2);
    // Each pair is one step outside the 2x2 grid on one side: above, below, left and right.
    for (auto [row, col] : {std::pair{-1, 0}, {2, 0}, {0, -1}, {0, 2}})
        EXPECT_THROW(t->GetCell(row, col), ERichPaneError) << row << "," << col;
    EXPECT_THROW(t->SetEditedCell(5, 5), ERichPaneError);
    int32_t r = 0, c = 0;
    // The neighbour search reports a bad start by returning false; it does not throw.
    EXPECT_FALSE(t->GetNeighbourCell(9, 9, 2, r, c, true, false));
}

TEST_F(RowsAndCells, CopyingAttributesDividesWantedSizes) {
    TRPTableItemInfo* t = AddTable(1, 2);
    TRPTableCellData& a = *t->GetCell(0, 0);
    TRPTableCellData& b = *t->GetCell(0, 1);
    // A negative width is a percentage and a positive size is a length. Both are divided by 2 in
    // whole numbers: -50 becomes -25 and 31 becomes 15, dropping the remainder.
    a.BestWidth = -50;
    a.BestHeight = 31;
    a.Color = gui::clRed;
    a.Hint = "h";
    a.VisibleBorders->Top = false;
    b.CopyCellAttributes(a, true, 2, 2);
    EXPECT_EQ(b.BestWidth, -25);
    EXPECT_EQ(b.BestHeight, 15);
    EXPECT_EQ(b.Color, gui::clRed);
    EXPECT_EQ(b.Hint, "h");
    EXPECT_FALSE(b.VisibleBorders->Top);
    // The copied border setting differs from the default, so the target must also report it as
    // something to be stored.
    EXPECT_TRUE(b.IsVisibleBordersStored());
}

TEST_F(RowsAndCells, BackgroundsExistOnlyWhileTheyHoldSomething) {
    TRPTableItemInfo* t = AddTable(1, 1);
    TRPTableCellData& cell = *t->GetCell(0, 0);
    // A bitmap without size counts as no picture, so no background object is made for it.
    gui::TBitmap empty;
    cell.SetBackgroundImage(&empty);
    EXPECT_EQ(cell.Background, nullptr);
    gui::TBitmap picture(4, 4);
    cell.SetBackgroundImage(&picture);
    ASSERT_NE(cell.Background, nullptr);
    // Since the cell keeps its own copy, the caller may change or destroy its bitmap afterwards.
    EXPECT_NE(cell.GetBackgroundImage(), &picture); // a copy
    cell.SetBackgroundStyle(rpbsStretched);
    EXPECT_EQ(cell.GetBackgroundStyle(), rpbsStretched);
    cell.SetBackgroundImage(nullptr);
    EXPECT_EQ(cell.Background, nullptr);
    cell.SetBackgroundStyle(rpbsCentered); // no picture: nothing to keep
    // Going back to the colour style with no picture leaves nothing worth holding, so the
    // background object must be gone.
    cell.SetBackgroundStyle(rpbsColor);
    EXPECT_EQ(cell.Background, nullptr);
}

TEST_F(RowsAndCells, PaddingAndPercentWidths) {
    TRPTableItemInfo* t = AddTable(1, 1);
    t->CellHPadding = 2;
    t->CellVPadding = 3;
    EXPECT_EQ(t->GetCellPadding(), 2); // 2.5 to even
    // Percentages stop at -100, for the table as well as for a cell, however far below that the
    // given number lies.
    t->SetBestWidth(-5000);
    EXPECT_EQ(t->BestWidth, -100);
    t->GetCell(0, 0)->SetBestWidth(-1000000);
    EXPECT_EQ(t->GetCell(0, 0)->BestWidth, -100);
}

TEST_F(RowsAndCells, GeometryQueries) {
    TRPTableItemInfo* t = AddTable(2, 3);
    // The column and row starts queried below are filled in by formatting, so this has to come
    // first.
    Format(300);
    const TRPTableItemFormattingInfo& info = t->FormattingInfo;
    int32_t start = 0, pos = 0;
    // All widths 0, spacing 2: the outer zone still catches the edges.
    EXPECT_EQ(t->GetColBorderAt(1, start, pos), 0);
    // Three columns have borders 0 to 3. Border 0 has no column on its left whose start could be
    // given, hence -1; border 1 further down gives the start of column 0.
    EXPECT_EQ(start, -1);
    EXPECT_EQ(t->GetColBorderAt(info.Width - 1, start, pos), 3);
    EXPECT_EQ(t->GetColBorderAt(info.Width + 1, start, pos), -1);
    EXPECT_EQ(t->GetColBorderAt(info.ColStarts.GetItem(1) - 1, start, pos), 1);
    EXPECT_EQ(start, info.ColStarts.GetItem(0));
    EXPECT_EQ(t->GetColAt(info.ColStarts.GetItem(2) + 1), 2);
    // The same position that hits border 1 belongs to no column, because it lies in the spacing
    // between columns 0 and 1.
    EXPECT_EQ(t->GetColAt(info.ColStarts.GetItem(1) - 1), -1);
    EXPECT_EQ(t->GetRowAt(info.RowStarts.GetItem(1)), 1);
    TRPIntegerList starts;
    for (int32_t v : {2, 20, 40})
        starts.Add(v);
    // The answer is the last start strictly below the position: 25 gives index 1, but exactly 20
    // still gives 0. A position before the first start gives 0 too, and never -1.
    EXPECT_EQ(TRPTableItemInfo::FindStartIndex(0, starts), 0);
    EXPECT_EQ(TRPTableItemInfo::FindStartIndex(25, starts), 1);
    EXPECT_EQ(TRPTableItemInfo::FindStartIndex(20, starts), 0);
    EXPECT_EQ(TRPTableItemInfo::FindStartIndex(99, starts), 2);
}

TEST_F(RowsAndCells, TheCellsComponentFormRoundTripsAndRefusesBadData) {
    // The image stream names its picture class, so the classes are registered before one is read
    // back by name.
    gui::RegisterGraphicClasses();
    TRPTableItemInfo* t = AddTable(1, 2);
    SetCellText(*t, 0, 0, "kept text");
    TRPTableCellData& cell = *t->GetCell(0, 0);
    gui::TBitmap picture(3, 2);
    cell.SetBackgroundImage(&picture);
    ASSERT_TRUE(cell.HasDataProperty() && cell.HasBackgroundImgProperty());
    rtl::TMemoryStream data, image;
    cell.WriteDataProperty(data);
    cell.WriteBackgroundImgProperty(image);
    TRPTableCellData& other = *t->GetCell(0, 1);
    // Writing leaves both streams at their ends; without going back to the beginning the reads
    // would find nothing.
    data.Seek(0, rtl::TSeekOrigin::soBeginning);
    image.Seek(0, rtl::TSeekOrigin::soBeginning);
    EXPECT_TRUE(other.ReadDataProperty(data));
    other.ReadBackgroundImgProperty(image);
    EXPECT_EQ(other.GetRawItemText(0), "kept text");
    ASSERT_NE(other.GetBackgroundImage(), nullptr);
    EXPECT_EQ(other.GetBackgroundImage()->GetWidth(), 3);
    // At the end of the stream nothing is read.
    other.ReadBackgroundImgProperty(image);
    // A class name longer than the data, absurdly long, or of no picture.
    for (std::string bytes : {std::string("\xff\xff\xff\x7f", 4) + "TBitmap",
                              std::string("\x07\x00\x00\x00", 4) + "TBitm",
                              std::string("\x05\x00\x00\x00", 4) + "TFont"}) {
        // The first four bytes are the length of the name, low byte first: 0x7FFFFFFF against
        // seven bytes, then 7 against five. In the last case the length of 5 fits, but the class
        // is no picture.
        rtl::TMemoryStream bad(bytes);
        EXPECT_THROW(other.ReadBackgroundImgProperty(bad), ERichPaneError);
        // A refused read must leave the earlier 3 pixel wide picture in place, so the check on the
        // data comes before the change.
        EXPECT_EQ(other.GetBackgroundImage()->GetWidth(), 3); // unchanged
    }
}

TEST_F(RowsAndCells, NestingDeeperThanTheBoundIsNotRead) {
    // A cell whose stored document holds a table whose cell holds a table
    // ... deeper than any document may go: reading stops at the bound.
    TRPTableItemInfo* t = AddTable(1, 1);
    TRPTableCellData* cell = t->GetCell(0, 0);
    for (int32_t level = 0; level < kMaxTableNesting + 3; ++level) {
        cell->Clear();
        auto inner = TRPTableItemInfo::CreateWith(1, 1, cell);
        // The raw pointer is taken before the table is moved into the cell, which then owns it;
        // the next round goes on inside its only cell.
        TRPTableItemInfo* innerTable = inner.get();
        cell->AddItem({}, std::move(inner));
        cell = innerTable->GetCell(0, 0);
    }
    // The loop nests tables past the bound, yet the reported level stops at kMaxTableNesting.
    EXPECT_EQ(cell->GetTable()->GetNestingLevel(), kMaxTableNesting);
    rtl::TMemoryStream deep;
    cell->AddText("x", 0, 0);
    cell->WriteDataProperty(deep);
    deep.Seek(0, rtl::TSeekOrigin::soBeginning);
    EXPECT_FALSE(cell->ReadDataProperty(deep));
    // The refused document is still read to its end, so whatever follows it in a larger stream
    // would be found at the right place.
    EXPECT_EQ(deep.GetPosition(), deep.GetSize());
}

TEST_F(RowsAndCells, TheCoveringWalkAnswersSoundlyOnRandomBrokenGrids) {
    // The fixed seed gives the same grids on each run, so a failure can be repeated.
    std::mt19937 random(11);
    for (int32_t round = 0; round < 200; ++round) {
        auto t = TRPTableItemInfo::CreateWith(4, 4, nullptr);
        for (int32_t r = 0; r < 4; ++r)
            for (int32_t c = 0; c < 4; ++c) {
                if (random() % 3 == 0) (void)t->Rows->GetRow(r)->SetItem(c, nullptr);
                if (TRPTableCellData* cell = t->Rows->GetRow(r)->GetCell(c)) {
                    // The spans run from -1 to 2, so zero and negative ones occur too. About a
                    // third of the slots were emptied just before.
                    cell->RowSpan = static_cast<int32_t>(random() % 4) - 1;
                    cell->ColSpan = static_cast<int32_t>(random() % 4) - 1;
                }
            }
        // The queries go one step beyond the 4x4 grid on each side.
        for (int32_t r = -1; r <= 4; ++r)
            for (int32_t c = -1; c <= 4; ++c) {
                int32_t cr = 0, cc = 0;
                const TRPTableCellData* cell = t->Rows->GetCoveringCell(r, c, cr, cc);
                // Null is a fair answer on a broken grid, so only the cells that are returned are
                // checked.
                if (!cell) continue;
                // Whatever it answers lies in the grid and reaches the slot.
                ASSERT_TRUE(cr >= 0 && cr <= r && cc >= 0 && cc <= c);
                ASSERT_EQ(t->Rows->GetRow(cr)->GetCell(cc), cell);
                // If slot (2, 1) is answered with the cell at (1, 1), that cell needs a row span
                // of at least 2 and a column span of at least 1.
                ASSERT_TRUE(r - cr < cell->RowSpan && c - cc < cell->ColSpan);
            }
    }
}
