// The grid operations and the table's editing operations: inserting,
// deleting, merging, unmerging, splitting and clearing, the index checks
// and limits, the selection they leave, and random operation sequences
// that must keep the covering rule.
#include "richtext/table/tests/TableTestSupport.h"

#include <gtest/gtest.h>
#include <random>

using namespace richtext;
using namespace richtext::testing;

namespace {

// One line per row: "RxC" for a cell spanning R rows and C columns, "."
// for a covered slot.
std::string Grid(const TRPTableItemInfo& t) {
    // Rows come out in order, each slot followed by a space and each row by a newline, so the
    // expected strings below carry a space before every newline.
    std::string s;
    for (int32_t r = 0; r < t.GetRowCount(); ++r) {
        for (int32_t c = 0; c < t.Rows->GetRow(r)->Count(); ++c) {
            // A slot covered by a merged cell holds no cell of its own, so null is normal here and
            // is printed as a dot.
            const TRPTableCellData* cell = t.Rows->GetRow(r)->GetCell(c);
            s += cell ? std::to_string(cell->RowSpan) + "x" + std::to_string(cell->ColSpan) : ".";
            s += ' ';
        }
        s += '\n';
    }
    return s;
}

// Joins the raw text of the cell's items with "|". A cell holding one empty item and a cell
// holding no items both give "", so tests that care about the difference also look at the item
// count or its style.
std::string CellText(const TRPTableCellData& cell) {
    std::string s;
    for (int32_t i = 0; i < cell.GetItemCount(); ++i)
        s += cell.GetRawItemText(i) + (i + 1 < cell.GetItemCount() ? "|" : "");
    return s;
}

} // namespace

class GridEdit : public TableTest {
public:
    // Called by the tests here before they use Select. It changes a copy of the options and hands
    // the whole set back through SetOptions, leaving the other options as they were.
    void AllowSelection() {
        TRPOptions options = doc->GetOptions();
        options.Include(rpoAllowSelection);
        doc->SetOptions(options);
    }
};

TEST_F(GridEdit, InsertingAColumnThroughAMergedTopRow) {
    TRPTableItemInfo* t = AddTable(3, 3);
    Merge(*t, 0, 0, 1, 3);
    // Inserting at column 1 falls inside the merged cell, so its span grows from 3 to 4 and it is
    // not cut in two, while the two rows below each get a new cell.
    t->Rows->InsertCols(1, 1, 0, false);
    EXPECT_EQ(Grid(*t), "1x4 . . . \n1x1 1x1 1x1 1x1 \n1x1 1x1 1x1 1x1 \n");
    EXPECT_TRUE(t->Rows->CheckGrid());
}

TEST_F(GridEdit, InsertedColumnsCopyTheLookAndShareTheWidth) {
    TRPTableItemInfo* t = AddTable(2, 2);
    TRPTableCellData& source = *t->GetCell(0, 1);
    source.Color = gui::clRed;
    source.BestWidth = 90;
    SetCellText(*t, 0, 1, "keep", 1);
    // An index equal to the column count appends. The arguments are the index, the number of
    // columns, the column whose look is copied and a flag.
    t->InsertCols(t->GetColCount(), 2, t->GetColCount() - 1, false);
    ASSERT_EQ(t->GetColCount(), 4);
    EXPECT_EQ(source.BestWidth, 30); // 90 x 1 div (2 + 1)
    for (int32_t c : {2, 3}) {
        const TRPTableCellData& copy = *t->GetCell(0, c);
        EXPECT_EQ(copy.Color, gui::clRed);
        EXPECT_EQ(copy.BestWidth, 30);
        ASSERT_EQ(copy.GetItemCount(), 1);
        EXPECT_EQ(copy.GetItem(0)->StyleNo, 1); // the source's text style, no text
        EXPECT_EQ(copy.GetRawItemText(0), "");
    }
    // A copy index of -1 means no source column, so the new cell has the default colour and not
    // the red of another cell.
    t->InsertCols(0, 1, -1, false);
    EXPECT_EQ(t->GetCell(0, 0)->Color, gui::clNone);
    // The table has five columns by now, so valid copy indexes run from -1 to 4 and the column
    // count itself is refused.
    EXPECT_THROW(t->InsertCols(0, 1, t->GetColCount(), false), ERichPaneError);
}

TEST_F(GridEdit, InsertedRowsCopyTheRowThatWasAtCopyIndex) {
    TRPTableItemInfo* t = AddTable(3, 1);
    t->GetCell(2, 0)->Color = gui::clBlue;
    t->InsertRows(1, 1, 2, false); // row 2 moves to 3 but is still the one copied
    EXPECT_EQ(t->GetCell(1, 0)->Color, gui::clBlue);
    EXPECT_EQ(t->GetCell(3, 0)->Color, gui::clBlue);
}

// The new row goes in at index 2, inside the three-row cell, which grows to four rows. It copies
// row 1, and with it the two-column span, so the 1x2 cell appears twice, while the old row 2 moves
// down to row 3 with its single cells.
TEST_F(GridEdit, InsertingRowsThroughARowSpanAndUnderAColumnSpan) {
    TRPTableItemInfo* t = AddTable(3, 3);
    Merge(*t, 0, 0, 3, 1); // a column of three rows
    Merge(*t, 1, 1, 1, 2); // two columns in row 1
    t->InsertRows(2, 1, 1, false);
    EXPECT_EQ(Grid(*t), "4x1 1x1 1x1 \n. 1x2 . \n. 1x2 . \n. 1x1 1x1 \n");
    EXPECT_TRUE(t->Rows->CheckGrid());
}

TEST_F(GridEdit, DeletingRowsOfMergedCells) {
    TRPTableItemInfo* t = AddTable(4, 2);
    Merge(*t, 0, 0, 3, 1);
    t->GetCell(0, 0)->BestHeight = 100;
    // Row 1 is covered by the merged cell, so the cell loses one of its three rows and keeps that
    // share of its height.
    t->DeleteRows(1, 1, true);
    EXPECT_EQ(Grid(*t), "2x1 1x1 \n. 1x1 \n1x1 1x1 \n");
    EXPECT_EQ(t->GetCell(0, 0)->BestHeight, 66); // 2 x 100 div 3

    // Deleting the top rows of a merged cell leaves a cell for the rest.
    TRPTableItemInfo* u = AddTable(4, 2);
    Merge(*u, 0, 0, 4, 1);
    u->GetCell(0, 0)->BestHeight = 80;
    u->GetCell(0, 0)->Color = gui::clRed;
    u->DeleteRows(0, 1, false);
    EXPECT_EQ(Grid(*u), "3x1 1x1 \n. 1x1 \n. 1x1 \n");
    // Three of the four rows remain, so the height is 80 x 3 div 4 = 60.
    EXPECT_EQ(u->GetCell(0, 0)->BestHeight, 60);
    EXPECT_EQ(u->GetCell(0, 0)->Color, gui::clRed);
}

TEST_F(GridEdit, DeleteIndexChecksAndCutting) {
    TRPTableItemInfo* t = AddTable(3, 3);
    // Starting at index 0, a count larger than the table is an error. A negative index, an index
    // just past the last row and a count of zero are errors too.
    EXPECT_THROW(t->DeleteRows(0, 4, false), ERichPaneError);
    EXPECT_THROW(t->DeleteRows(-1, 1, false), ERichPaneError);
    EXPECT_THROW(t->DeleteRows(3, 1, false), ERichPaneError);
    EXPECT_THROW(t->DeleteCols(0, 0, false), ERichPaneError);
    EXPECT_THROW(t->DeleteCols(0, 4, false), ERichPaneError);
    t->DeleteRows(1, 3, false); // cut to rows 1 and 2
    EXPECT_EQ(t->GetRowCount(), 1);
    // Columns are cut in the same way: from index 1 of three columns, a count of 5 becomes 2 and
    // only column 0 is left.
    t->DeleteCols(1, 5, false);
    EXPECT_EQ(Grid(*t), "1x1 \n");
}

TEST_F(GridEdit, DeletingColumnsOfMergedCells) {
    TRPTableItemInfo* t = AddTable(2, 4);
    Merge(*t, 0, 0, 1, 4);
    t->GetCell(0, 0)->BestWidth = 100;
    t->DeleteCols(1, 2, true);
    EXPECT_EQ(Grid(*t), "1x2 . \n1x1 1x1 \n");
    // Two of the four columns remain, so the width is 100 x 2 div 4 = 50.
    EXPECT_EQ(t->GetCell(0, 0)->BestWidth, 50);
    TRPTableItemInfo* u = AddTable(2, 3);
    Merge(*u, 0, 0, 2, 3);
    // The deleted column is the one that holds the merged cell itself. The two columns left must
    // still be covered by one cell across both rows.
    u->DeleteCols(0, 1, false);
    EXPECT_EQ(Grid(*u), "2x2 . \n. . \n");
}

TEST_F(GridEdit, MergeChecksTheRectangle) {
    TRPTableItemInfo* t = AddTable(3, 3);
    TRPCellRect rect{-1, 0, 2, 2};
    EXPECT_THROW(t->Rows->CheckMergeRect(rect), ERichPaneError); // top row below 0
    rect = {0, 3, 1, 1};
    EXPECT_THROW(t->Rows->CheckMergeRect(rect), ERichPaneError);
    rect = {0, 0, 0, 2};
    EXPECT_THROW(t->Rows->CheckMergeRect(rect), ERichPaneError);
    // The rectangle is passed by reference and cut to the table: from row 1 and column 1 of a 3x3
    // table, 5x5 becomes 2x2.
    rect = {1, 1, 5, 5};
    EXPECT_TRUE(t->Rows->CheckMergeRect(rect));
    EXPECT_EQ(std::vector<int32_t>({rect.RowCount, rect.ColCount}), std::vector<int32_t>({2, 2}));
    // A single cell is a valid rectangle but leaves nothing to merge, so the answer is false and
    // no exception is thrown.
    rect = {1, 1, 1, 1};
    EXPECT_FALSE(t->Rows->CheckMergeRect(rect));

    // A rectangle cutting through a merged cell is refused.
    Merge(*t, 0, 1, 2, 1);
    EXPECT_FALSE(t->Rows->CanMergeCells({0, 0, 1, 2}, true));
    const std::string before = Grid(*t);
    // The column count comes before the row count here, unlike in TRPCellRect, so this is the same
    // one-row, two-column rectangle as above. The refusal is silent and leaves the grid as it was.
    t->MergeCells(0, 0, 2, 1, true);
    EXPECT_EQ(Grid(*t), before);
    // Merging two columns in every row would leave the right one without
    // a cell of its own, unless empty lines are allowed.
    TRPTableItemInfo* u = AddTable(2, 2);
    EXPECT_FALSE(u->Rows->CanMergeCells({0, 0, 2, 2}, false));
    EXPECT_TRUE(u->Rows->CanMergeCells({0, 0, 2, 2}, true));
    // Only row 0 is merged, so row 1 still has a cell in both columns and no line is left empty.
    EXPECT_TRUE(u->Rows->CanMergeCells({0, 0, 1, 2}, false));
}

TEST_F(GridEdit, MergingKeepsTheContentInOrderAndCombinesWidths) {
    TRPTableItemInfo* t = AddTable(2, 2);
    SetCellText(*t, 0, 0, "a");
    SetCellText(*t, 0, 1, "b");
    SetCellText(*t, 1, 1, "d");
    t->GetCell(0, 0)->BestWidth = 40;
    t->GetCell(0, 1)->BestWidth = 30;
    t->GetCell(1, 0)->BestWidth = 100;
    t->MergeCells(0, 0, 2, 2, true);
    EXPECT_EQ(Grid(*t), "2x2 . \n. . \n");
    EXPECT_EQ(CellText(*t->GetCell(0, 0)), "a|b|d"); // the empty cell adds nothing
    // The result is the 100 of the lower row, not the 170 of all three widths: widths that lie
    // above one another are not added up.
    EXPECT_EQ(t->GetCell(0, 0)->BestWidth, 100);

    TRPTableItemInfo* u = AddTable(2, 2);
    u->GetCell(0, 0)->BestWidth = 40;
    u->GetCell(0, 1)->BestWidth = -20;
    u->GetCell(1, 0)->BestWidth = 500;
    u->MergeCells(0, 0, 2, 2, true);
    EXPECT_EQ(u->GetCell(0, 0)->BestWidth, -20); // a percent beats any pixel width
}

TEST_F(GridEdit, Unmerging) {
    TRPTableItemInfo* t = AddTable(3, 3);
    Merge(*t, 0, 0, 2, 3);
    TRPTableCellData& cell = *t->GetCell(0, 0);
    cell.BestWidth = 2;
    cell.BestHeight = 50;
    cell.Color = gui::clLime;
    // The two flags choose the directions, rows first and columns second. Only the columns are
    // split here, so the 2x3 cell becomes three cells that still span two rows.
    t->Rows->UnmergeCell(0, 0, false, true);
    EXPECT_EQ(Grid(*t), "2x1 2x1 2x1 \n. . . \n1x1 1x1 1x1 \n");
    EXPECT_EQ(t->GetCell(0, 2)->BestWidth, 1); // 2 div 3 is 0: the sign's unit
    EXPECT_EQ(t->GetCell(0, 2)->Color, gui::clLime);
    // The rectangle names row 0 only, yet the cells starting there are split over both of their
    // rows.
    t->Rows->UnmergeCells({0, 0, 1, 3}, true, false);
    EXPECT_EQ(Grid(*t), "1x1 1x1 1x1 \n1x1 1x1 1x1 \n1x1 1x1 1x1 \n");
    EXPECT_EQ(t->GetCell(1, 0)->BestHeight, 25);
    // The reference taken before unmerging is still the cell at the top left, which is kept as the
    // first part and gets half of the height of 50.
    EXPECT_EQ(cell.BestHeight, 25);
    EXPECT_THROW(t->Rows->UnmergeCell(-1, 0, true, true), ERichPaneError);

    Merge(*t, 0, 0, 3, 3);
    t->Rows->UnmergeCell(0, 0, true, true);
    EXPECT_EQ(Grid(*t), "1x1 1x1 1x1 \n1x1 1x1 1x1 \n1x1 1x1 1x1 \n");
}

// The return value is the number of columns or rows added to the table. Splitting a single cell
// into three parts adds two, and the cells beside or below it grow spans to cover them.
TEST_F(GridEdit, SplittingCells) {
    TRPTableItemInfo* t = AddTable(2, 1);
    EXPECT_EQ(t->Rows->SplitCellVertically(0, 0, 3), 2);
    EXPECT_EQ(Grid(*t), "1x1 1x1 1x1 \n1x3 . . \n");

    TRPTableItemInfo* u = AddTable(1, 4);
    Merge(*u, 0, 0, 1, 4);
    SetCellText(*u, 0, 0, "x");
    // The merged cell already covers four columns, enough for two parts of two columns each, so
    // nothing is added and the text stays in the left part.
    EXPECT_EQ(u->Rows->SplitCellVertically(0, 0, 2), 0);
    EXPECT_EQ(Grid(*u), "1x2 . 1x2 . \n");
    EXPECT_EQ(CellText(*u->GetCell(0, 0)), "x");

    TRPTableItemInfo* v = AddTable(1, 2);
    EXPECT_EQ(v->Rows->SplitCellHorizontally(0, 1, 3), 2);
    EXPECT_EQ(Grid(*v), "3x1 1x1 \n. 1x1 \n. 1x1 \n");
    // Splitting into one part changes nothing, hence 0.
    EXPECT_EQ(v->Rows->SplitCellsHorizontally({0, 0, 3, 2}, 1), 0);
}

TEST_F(GridEdit, SplittingASelectionSelectsTheGrownRectangle) {
    TRPTableItemInfo* t = AddTable(2, 2);
    AllowSelection();
    // The last two arguments of Select are offsets from the start cell, not counts, so 1, 1
    // selects a 2x2 block. Splitting its two columns into three parts each gives the six columns
    // expected below.
    t->Select(0, 0, 1, 1);
    t->SplitSelectedCellsVertically(3);
    EXPECT_EQ(t->GetColCount(), 6);
    TRPCellRect rect;
    ASSERT_TRUE(t->GetSelectionBounds(false, rect));
    EXPECT_EQ(std::vector<int32_t>({rect.Row, rect.Col, rect.RowCount, rect.ColCount}),
              std::vector<int32_t>({0, 0, 2, 6}));
    EXPECT_TRUE(t->Rows->CheckGrid());
}

TEST_F(GridEdit, ClearingTheSelectedCellsAsksTheApplication) {
    TRPTableItemInfo* t = AddTable(2, 2);
    AllowSelection();
    for (int32_t r = 0; r < 2; ++r)
        for (int32_t c = 0; c < 2; ++c)
            SetCellText(*t, r, c, "t", 1);
    t->OnCellEditing = [](TRPTableItemInfo&, int32_t r, int32_t c, bool automatic, bool& allow) {
        // Allows only calls flagged as automatic, and refuses cell (1, 1) even then. The other
        // cells can be cleared only if the deletion passes that flag.
        allow = automatic && !(r == 1 && c == 1);
    };
    t->Select(0, 0, 1, 1);
    EXPECT_TRUE(t->CanDeleteInnerSelection());
    t->DeleteInnerSelection();
    EXPECT_EQ(CellText(*t->GetCell(0, 0)), "");
    // A cleared cell keeps an empty text item in its former style, so that style is not lost with
    // the text.
    EXPECT_EQ(t->GetCell(0, 0)->GetItem(0)->StyleNo, 1);
    EXPECT_EQ(CellText(*t->GetCell(1, 1)), "t");
    TRPIntegerList rows, cols;
    // Row 2 is just past the end of a two-row table, so the index check must throw.
    rows.Add(2);
    cols.Add(0);
    EXPECT_THROW(t->Rows->ClearCells(rows, cols), ERichPaneError);
}

TEST_F(GridEdit, OperationsAroundTheSelection) {
    TRPTableItemInfo* t = AddTable(3, 3);
    AllowSelection();
    t->InsertRowsAbove(1); // no selection, no cell edited: nothing
    EXPECT_EQ(t->GetRowCount(), 3);
    t->Select(1, 1, 0, 1);
    // The selection covers columns 1 and 2 of row 1, so the new columns go in at index 3. They
    // become the selection over all three rows, which is why deleting the selected columns next
    // brings the table back to three.
    t->InsertColsRight(2);
    EXPECT_EQ(t->GetColCount(), 5);
    TRPCellRect rect;
    ASSERT_TRUE(t->GetSelectionBounds(false, rect));
    EXPECT_EQ(std::vector<int32_t>({rect.Row, rect.Col, rect.RowCount, rect.ColCount}),
              std::vector<int32_t>({0, 3, 3, 2}));
    t->DeleteSelectedCols();
    EXPECT_EQ(t->GetColCount(), 3);
    EXPECT_FALSE(t->GetSelectionBounds(false, rect));
    t->Select(0, 0, 1, 1);
    EXPECT_TRUE(t->CanMergeSelectedCells(true));
    t->MergeSelectedCells(true);
    EXPECT_EQ(Grid(*t), "2x2 . 1x1 \n. . 1x1 \n1x1 1x1 1x1 \n");
    t->Select(0, 0, 0, 0);
    t->UnmergeSelectedCells(true, true);
    EXPECT_EQ(Grid(*t), "1x1 1x1 1x1 \n1x1 1x1 1x1 \n1x1 1x1 1x1 \n");
}

// Column 2 is covered in both rows and has no cell of its own, which is what makes it empty.
// Removing it shrinks the spans from 2 to 1. The second table does the same with row 1.
TEST_F(GridEdit, DeletingEmptyColumnsAndRows) {
    TRPTableItemInfo* t = AddTable(2, 4);
    Merge(*t, 0, 1, 1, 2);
    Merge(*t, 1, 1, 1, 2);
    t->DeleteEmptyCols();
    EXPECT_EQ(Grid(*t), "1x1 1x1 1x1 \n1x1 1x1 1x1 \n");
    TRPTableItemInfo* u = AddTable(3, 2);
    Merge(*u, 0, 0, 2, 1);
    Merge(*u, 0, 1, 2, 1);
    u->DeleteEmptyRows();
    EXPECT_EQ(Grid(*u), "1x1 1x1 \n1x1 1x1 \n");
}

TEST_F(GridEdit, CountsAreCapped) {
    TRPTableItemInfo* t = AddTable(1, 1);
    // The table already has one column, so adding the maximum goes one over the limit. The row
    // insertion below goes over the limit on slots in the same way.
    EXPECT_THROW(t->InsertCols(0, kMaxTableCols, -1, false), ERichPaneError);
    EXPECT_THROW(t->InsertRows(0, -1, -1, false), ERichPaneError);
    EXPECT_THROW(t->InsertRows(0, kMaxTableSlots, -1, false), ERichPaneError);
    EXPECT_THROW(t->Rows->SplitCellVertically(0, 0, kMaxTableCols + 1), ERichPaneError);
    // The refused calls must leave the table untouched, so the limits have to be checked before
    // anything is changed.
    EXPECT_EQ(Grid(*t), "1x1 \n");
}

// Random operations on random tables keep the covering rule.
TEST_F(GridEdit, RandomOperationsKeepTheGrid) {
    // The fixed seed makes a failure repeatable with the same build. Other standard libraries may
    // draw other numbers, as the distribution's algorithm is not fixed by the standard.
    std::mt19937 rng(1234);
    const auto pick = [&](int32_t n) {
        // Gives 0 to n - 1. The lower bound of 0 keeps the range valid for n = 0, and pick(2)
        // serves as a random flag.
        return std::uniform_int_distribution<int32_t>(0, std::max(n - 1, 0))(rng);
    };
    for (int round = 0; round < 60; ++round) {
        TRPTableItemInfo* t = AddTable(1 + pick(5), 1 + pick(5));
        // A deletion can take the last rows or columns, for example two rows from row 0 of a
        // two-row table, so the sequence stops once the table is empty.
        for (int step = 0; step < 25 && t->GetRowCount() > 0 && t->GetColCount() > 0; ++step) {
            const int32_t rows = t->GetRowCount(), cols = t->GetColCount();
            const int32_t r = pick(rows), c = pick(cols);
            switch (pick(9)) {
            case 0:
                // The insertion index may equal the column count, which appends, and the copy
                // index runs from -1, no source, to the last column.
                t->Rows->InsertCols(pick(cols + 1), 1 + pick(2), pick(cols + 1) - 1, pick(2));
                break;
            case 1:
                t->Rows->InsertRows(pick(rows + 1), 1 + pick(2), pick(rows + 1) - 1, pick(2));
                break;
            case 2:
                if (rows > 1) t->Rows->DeleteRows(r, 1 + pick(2), pick(2));
                break;
            case 3:
                if (cols > 1) t->Rows->DeleteCols(c, 1 + pick(2), pick(2));
                break;
            case 4:
                // The rectangle may reach past the table or cut through a merged cell. Refused
                // merges are part of the test, since the grid must hold after them as well.
                t->Rows->MergeCells({r, c, 1 + pick(3), 1 + pick(3)}, pick(2), pick(2));
                break;
            case 5:
                t->Rows->UnmergeCell(r, c, pick(2), pick(2));
                break;
            case 6:
                t->Rows->SplitCellVertically(r, c, 1 + pick(4));
                break;
            case 7:
                t->Rows->SplitCellHorizontally(r, c, 1 + pick(4));
                break;
            default:
                t->Rows->SplitCellsVertically({0, 0, rows, cols}, 1 + pick(2));
                break;
            }
            // Checking after each step makes the message name the first operation that broke the
            // grid, with the grid as it then stood.
            ASSERT_TRUE(t->Rows->CheckGrid()) << "round " << round << " step " << step << "\n"
                                              << Grid(*t);
        }
    }
}

// In an editor, deleting rows above the edited cell goes on editing it at
// its new row; deleting it moves editing to the row that takes its place.
TEST_F(GridEdit, DeletingRowsKeepsEditingTheCell) {
    TRPTableItemInfo* t = AddTable(4, 2);
    // Set by hand so that the table acts as it does in an editor. The hook below stands in for the
    // opening of a cell and records which one was asked for.
    t->TableState |= rptsInEditor;
    std::vector<std::pair<int32_t, int32_t>> opened;
    RPTableStartEditing = [&](TRPTableItemInfo&, int32_t r, int32_t c, const TRPCellEditingStart&) {
        opened.emplace_back(r, c);
        return true;
    };
    // The hook is global and refers to the local vector, so it must be cleared before the vector
    // is destroyed. Being declared later, this object is destroyed first, also when the test ends
    // early.
    TRPFinally unhook([] { RPTableStartEditing = nullptr; });
    t->SetEditedCell(3, 1);
    // Two rows above the edited cell go, so row 3 becomes row 1.
    t->DeleteRows(0, 2, false);
    EXPECT_EQ(std::make_pair(t->EditedRow, t->EditedCol), std::make_pair(1, 1));
    // This deletes the edited cell's own column. It was the last one, so no column takes its place
    // and editing moves to column 0.
    t->DeleteCols(1, 1, false);
    EXPECT_EQ(std::make_pair(t->EditedRow, t->EditedCol), std::make_pair(1, 0));
    EXPECT_EQ(opened.back(), std::make_pair(1, 0));
}
