// The grid of a table: rows of slots, each slot a cell or nil. A cell with
// RowSpan r and ColSpan c at (R, C) covers rows R..R+r-1 and columns
// C..C+c-1; every other slot of that rectangle is nil and no two
// rectangles overlap. CheckGrid tells whether a grid keeps this, and the
// walk that finds a slot's covering cell never leaves the grid.
#pragma once

#include "richtext/table/RPTableCell.h"

#include <cstdint>
#include <memory>

namespace richtext {

class TRPTableRows;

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
