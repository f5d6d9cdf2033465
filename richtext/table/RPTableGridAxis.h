// How the grid operations see a table: one direction of the grid at a
// time (rows or columns), so that one algorithm serves both, and the small
// steps they share for new cells and scaled sizes.
#pragma once

#include "richtext/table/RPTableRows.h"

#include <algorithm>
#include <memory>
#include <string_view>

namespace richtext::tablegrid {

inline int32_t ParaOfFirstItem(const TCustomRPData& Data) {
    return Data.GetItemCount() > 0 ? std::max(Data.GetItem(0)->ParaNo, 0) : 0;
}

// Empties a cell's document down to one empty text item.
inline void ResetContent(TRPTableCellData& Cell, int32_t StyleNo, int32_t ParaNo) {
    Cell.Clear();
    Cell.AddText({}, StyleNo, ParaNo);
}

// A new cell taking Source's look and, divided, its wanted sizes, with an
// empty text item in the style of Source's first text.
inline void CopyLookInto(TRPTableCellData& Cell, const TRPTableCellData& Source, int32_t ColDivisor,
                         int32_t RowDivisor) {
    Cell.CopyCellAttributes(Source, true, ColDivisor, RowDivisor);
    ResetContent(Cell, TRPTableRows::FirstUntaggedTextStyle(Source), ParaOfFirstItem(Source));
}

// A wanted size scaled by Part / Whole without overflowing.
inline int32_t Scaled(int32_t Value, int32_t Part, int32_t Whole) {
    return Whole == 0 ? Value : static_cast<int32_t>(static_cast<int64_t>(Value) * Part / Whole);
}

// One direction of the grid, so that one algorithm serves rows and
// columns: "lines" are rows (ByRows) or columns, "positions" run along a
// line, Span is a cell's extent across lines and CrossSpan along them.
class TGridAxis {
public:
    TGridAxis(TRPTableRows& Rows, bool ByRows) : rows_(Rows), byRows_(ByRows) {}

    TRPTableRows& Rows() const { return rows_; }
    int32_t Lines() const { return byRows_ ? rows_.Count() : rows_.GetColCount(); }
    int32_t Positions() const { return byRows_ ? rows_.GetColCount() : rows_.Count(); }
    int32_t MaxLines() const { return byRows_ ? kMaxTableRows : kMaxTableCols; }
    TRPTableCellData* Cell(int32_t Line, int32_t Pos) const {
        return byRows_ ? rows_.GetRow(Line)->GetCell(Pos) : rows_.GetRow(Pos)->GetCell(Line);
    }
    TRPTableCellData* Covering(int32_t Line, int32_t Pos, int32_t& CellLine,
                               int32_t& CellPos) const {
        return byRows_ ? rows_.GetCoveringCell(Line, Pos, CellLine, CellPos)
                       : rows_.GetCoveringCell(Pos, Line, CellPos, CellLine);
    }
    int32_t& Span(TRPTableCellData& Cell) const { return byRows_ ? Cell.RowSpan : Cell.ColSpan; }
    int32_t& CrossSpan(TRPTableCellData& Cell) const {
        return byRows_ ? Cell.ColSpan : Cell.RowSpan;
    }
    int32_t Best(const TRPTableCellData& Cell) const {
        return byRows_ ? Cell.BestHeight : Cell.BestWidth;
    }
    void SetBest(TRPTableCellData& Cell, int32_t Value) const {
        byRows_ ? Cell.SetBestHeight(Value) : Cell.SetBestWidth(Value);
    }
    TRPCellRect Rect(int32_t Line, int32_t Pos, int32_t LineCount, int32_t PosCount) const {
        return byRows_ ? TRPCellRect{Line, Pos, LineCount, PosCount}
                       : TRPCellRect{Pos, Line, PosCount, LineCount};
    }
    // A new cell in an empty slot.
    TRPTableCellData& NewCell(int32_t Line, int32_t Pos) const {
        TRPTableRow& row = *rows_.GetRow(byRows_ ? Line : Pos);
        const int32_t col = byRows_ ? Pos : Line;
        (void)row.SetItem(col, std::make_unique<TRPTableCellData>(&row));
        return *row.GetCell(col);
    }
    // Source's look with its wanted size along the lines divided by its span.
    void CopyLook(TRPTableCellData& Cell, TRPTableCellData& Source) const {
        CopyLookInto(Cell, Source, byRows_ ? 1 : Source.ColSpan, byRows_ ? Source.RowSpan : 1);
    }
    // Calls F(cell, its line, its position) for each cell covering Line,
    // once, from the last position to the first.
    template <class F> void ForEachCovering(int32_t Line, F f) const {
        for (int32_t p = Positions() - 1; p >= 0;) {
            int32_t cl = 0, cp = 0;
            TRPTableCellData* cell = Covering(Line, p, cl, cp);
            if (!cell) {
                --p;
                continue;
            }
            f(*cell, cl, cp);
            p = cp - 1;
        }
    }
    void Unmerge(int32_t Line, int32_t Pos) const {
        byRows_ ? rows_.UnmergeCell(Line, Pos, true, false)
                : rows_.UnmergeCell(Pos, Line, false, true);
    }

    bool ByRows() const { return byRows_; }
    int32_t RowOf(int32_t Line, int32_t Pos) const { return byRows_ ? Line : Pos; }
    int32_t ColOf(int32_t Line, int32_t Pos) const { return byRows_ ? Pos : Line; }
    // The name of the wanted size along the lines.
    std::string_view BestName() const { return byRows_ ? "BestHeight" : "BestWidth"; }

private:
    TRPTableRows& rows_;
    bool byRows_;
};

} // namespace richtext::tablegrid
