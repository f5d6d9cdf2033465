// The grid of a table: rows of slots, each slot a cell or nil. A cell with
// RowSpan r and ColSpan c at (R, C) covers rows R..R+r-1 and columns
// C..C+c-1; every other slot of that rectangle is nil and no two
// rectangles overlap. CheckGrid tells whether a grid keeps this, the walk
// that finds a slot's covering cell never leaves the grid, and every
// operation that inserts, deletes, merges, unmerges, splits or clears
// keeps it, within the size limits below.
#pragma once

#include "richtext/table/RPTableCell.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace richtext {

class TRPTableRows;
struct TRPTableLines;
struct TRPTableUndoTarget;
struct TRPMergedCell;

// The largest grid a table may have; operations and readers refuse more.
constexpr int32_t kMaxTableRows = 65536;
constexpr int32_t kMaxTableCols = 1024;
constexpr int32_t kMaxTableSlots = 1 << 20;

// A rectangle of slots: its top-left slot and its size. Every grid
// operation on a rectangle takes it in this one form.
struct TRPCellRect {
    int32_t Row = 0;
    int32_t Col = 0;
    int32_t RowCount = 1;
    int32_t ColCount = 1;
};

class TRPTableRow : public TRPDataList {
public:
    TRPTableRow(int32_t ColCount, TRPTableRows* ARows);
    // The cells die while the row is still a row: they ask it for their
    // table on the way.
    ~TRPTableRow() override { Clear(); }

    TRPCellVAlign VAlign = rpcTop;
    bool PageBreakBefore = false;
    TRPTableRows* Rows;

    TCustomRPData* GetParentData() const override;

    TRPTableCellData* AddCell();
    TRPTableCellData* InsertCell(int32_t Index);
    void InsertEmptySlot(int32_t Index);
    void InsertCellObject(int32_t Index, std::unique_ptr<TRPTableCellData> Cell);
    // Stores Cell in the slot; the previous occupant goes to the caller.
    std::unique_ptr<TRPTableCellData> SetItem(int32_t Index,
                                              std::unique_ptr<TRPTableCellData> Cell);
    TRPTableCellData* GetCell(int32_t Index) const;
    int32_t GetMaxBestHeight() const;
    int32_t GetHeight(bool IgnoreContentHeight) const;
    bool HasCellEndingWithin(int32_t RowIndex, int32_t SpanTop, int32_t SpanCount) const;
};

class TRPTableRows : public TRPList<TRPTableRow> {
public:
    TRPTableRows(int32_t RowCount, int32_t ColCount, TCustomRPData* AMainRPData,
                 TRPTableItemInfo* ATable);
    ~TRPTableRows() override { Clear(); }

    TCustomRPData* MainRPData;
    TRPTableItemInfo* Table;

    void Reset(int32_t RowCount, int32_t ColCount);
    // RowCount rows of ColCount nil slots, for readers that place the
    // cells they read.
    void ResetEmpty(int32_t RowCount, int32_t ColCount);
    TRPTableRow* AddRow(int32_t ColCount);
    TRPTableRow* InsertRow(int32_t Index, int32_t ColCount);
    void InsertRowObject(int32_t Index, std::unique_ptr<TRPTableRow> Row);
    TRPTableRow* GetRow(int32_t Index) const { return GetItem(Index); }
    int32_t GetColCount() const { return Count() > 0 ? GetRow(0)->Count() : 0; }
    bool IsEmpty() const { return GetColCount() == 0; }

    // Whether every row has the same number of slots, every span is at
    // least 1 and stays inside the grid, and every slot is covered by
    // exactly one cell.
    bool CheckGrid() const;
    // The cell covering (Row, Col) and its own slot; nil (and -1, -1) for a
    // slot outside the grid or one no cell covers.
    TRPTableCellData* GetCoveringCell(int32_t Row, int32_t Col, int32_t& CellRow,
                                      int32_t& CellCol) const;

    // Column queries of the layout; they look at the cells whose slot is
    // in the column.
    int32_t GetColMinWidth(int32_t Col, const TRPScreenDeviceInfo* Resolution,
                           gui::TCanvas* Canvas) const;
    bool ColHasPercentWidth(int32_t Col) const;
    int32_t GetColPercentWidth(int32_t Col, int32_t Base) const;
    int32_t GetColPixelWidth(int32_t Col) const;
    // Whether some column (row) has no cell of its own in any row (column).
    bool HasColWithoutCells() const;
    bool HasRowWithoutCells() const;
    // Whether one of the columns Col..Col+ColCount-1 has no cell of its own
    // in rows RowA..RowA+RowCountA-1 nor in RowB..RowB+RowCountB-1.
    bool HasColWithoutCells(int32_t Col, int32_t ColCount, int32_t RowA, int32_t RowCountA,
                            int32_t RowB, int32_t RowCountB) const;
    // The same for rows against two column ranges; FirstRow receives the
    // first such row.
    bool HasRowWithoutCells(int32_t Row, int32_t RowCount, int32_t ColA, int32_t ColCountA,
                            int32_t ColB, int32_t ColCountB, int32_t* FirstRow = nullptr) const;

    // ---- grid operations; bad indexes raise ERichPaneError "Invalid row
    // or column index" before anything changes ----
    // Count columns before column Index (the column count appends); the
    // new cells copy column CopyIndex (-1: defaults), whose wanted widths
    // are shared with them when DivideBestWidth.
    void InsertCols(int32_t Index, int32_t Count, int32_t CopyIndex, bool DivideBestWidth);
    void InsertRows(int32_t Index, int32_t Count, int32_t CopyIndex, bool DivideBestHeight);
    // Count is cut to the rows (columns) that exist from Index; merged
    // cells losing rows (columns) keep the rest, with their wanted size
    // scaled down when Decrease.
    void DeleteRows(int32_t Index, int32_t Count, bool DecreaseHeight);
    void DeleteCols(int32_t Index, int32_t Count, bool DecreaseWidth);
    // Cuts the rectangle to the grid; False when merging it would change
    // nothing; "Parameters for cell merging are not correct" for an empty
    // one.
    bool CheckMergeRect(TRPCellRect& Rect) const;
    bool CanMergeCells(TRPCellRect Rect, bool AllowEmptyLines) const;
    // Merges the rectangle into its top-left cell, the others' content
    // appended row by row; beeps through the document when it cannot.
    void MergeCells(TRPCellRect Rect, bool AllowEmptyLines, bool CombineBestWidth);
    void UnmergeCell(int32_t Row, int32_t Col, bool UnmergeRows, bool UnmergeCols);
    void UnmergeCells(TRPCellRect Rect, bool UnmergeRows, bool UnmergeCols);
    // Divides the cell into Count columns (rows); answers how many columns
    // (rows) the table gained.
    int32_t SplitCellVertically(int32_t Row, int32_t Col, int32_t Count);
    int32_t SplitCellHorizontally(int32_t Row, int32_t Col, int32_t Count);
    int32_t SplitCellsVertically(TRPCellRect Rect, int32_t Count);
    int32_t SplitCellsHorizontally(TRPCellRect Rect, int32_t Count);
    // Empties the cells at the listed slots, each keeping one empty text
    // item in the style of its first untagged text and first paragraph.
    void ClearCells(const TRPIntegerList& RowIndexes, const TRPIntegerList& ColIndexes);
    // Where the grid's changes are recorded: its table's, when it is the
    // table's own grid.
    TRPTableUndoTarget GetUndoTarget() const;
    // Sets a cell's wanted size or its ordinal property through undo when
    // the table records its changes.
    void SetCellIntProperty(int32_t Row, int32_t Col, std::string_view Name, int64_t Value);
    void SetSpanWithUndo(int32_t Row, int32_t Col, bool IsColSpan, int32_t Span);

    // ---- the reversible steps the operations are made of; undo records
    // run them back and forth ----
    void SetSpan(int32_t Row, int32_t Col, bool IsColSpan, int32_t Span);
    // Takes Count rows (columns) from Index out of the grid; the cells stay
    // attached until the taker detaches them. PutLines puts them back and
    // reattaches their cells.
    TRPTableLines TakeLines(bool ByRows, int32_t Index, int32_t Count);
    void PutLines(TRPTableLines& Lines);
    // Splits the cell at (Row, Col) at line SecondLine: a cell with its look
    // takes the lines from there; Shrink scales the first part's wanted
    // size. JoinCell frees that cell again and gives back OldBest.
    void SplitCellAt(bool ByRows, int32_t Row, int32_t Col, int32_t SecondLine, bool Shrink);
    void JoinCell(bool ByRows, int32_t Row, int32_t Col, int32_t SecondLine, int32_t OldBest);
    // Merges without checks: the other cells' items go to the top-left
    // cell and the cells to the caller.
    std::vector<TRPMergedCell> DoMergeCells(const TRPCellRect& Rect, bool CombineBestWidth);
    void RestoreMergedCells(int32_t Row, int32_t Col, int32_t OldRowSpan, int32_t OldColSpan,
                            int32_t OldBestWidth, std::vector<TRPMergedCell>& Cells);
    void DoUnmergeCell(int32_t Row, int32_t Col, bool UnmergeRows, bool UnmergeCols);
    void RestoreUnmergedCell(int32_t Row, int32_t Col, int32_t RowSpan, int32_t ColSpan,
                             int32_t BestWidth, int32_t BestHeight);
    // Replaces the listed cells by empty ones of the same look; the old
    // cells go to the caller. RestoreClearedCells puts them back.
    std::vector<std::unique_ptr<TRPTableCellData>>
    ReplaceByEmptyCells(const TRPIntegerList& RowIndexes, const TRPIntegerList& ColIndexes);
    void RestoreClearedCells(std::vector<std::unique_ptr<TRPTableCellData>>& Cells,
                             const TRPIntegerList& RowIndexes, const TRPIntegerList& ColIndexes);
    // The text style of the first untagged text item; 0 without one.
    static int32_t FirstUntaggedTextStyle(const TCustomRPData& Data);

    // Calls F(cell, row, col) for every cell, row by row, left to right.
    template <class F> void ForEachCell(F f) const {
        for (int32_t r = 0; r < Count(); ++r) {
            const TRPTableRow& row = *GetRow(r);
            for (int32_t c = 0; c < row.Count(); ++c)
                if (TRPTableCellData* cell = row.GetCell(c)) f(*cell, r, c);
        }
    }
};

} // namespace richtext
