// The grid operations of a table's rows: inserting and deleting rows and
// columns, merging a rectangle into one cell and undoing a merge,
// splitting cells into more rows or columns, and clearing cells. Each
// keeps the covering rule (every slot is a cell's own or covered by exactly
// one cell) and checks its indexes and the size limits before it changes
// anything.
#include "richtext/table/RPTableItem.h"
#include "richtext/table/RPTableRows.h"

#include <algorithm>
#include <vector>

namespace richtext {

namespace {

[[noreturn]] void InvalidIndex() {
    throw ERichPaneError("Invalid row or column index");
}

// A rectangle inside the grid (empty ones included).
void CheckRect(const TRPTableRows& Rows, const TRPCellRect& Rect) {
    if (Rect.Row < 0 || Rect.Col < 0 || Rect.RowCount < 0 || Rect.ColCount < 0 ||
        Rect.Row + static_cast<int64_t>(Rect.RowCount) > Rows.Count() ||
        Rect.Col + static_cast<int64_t>(Rect.ColCount) > Rows.GetColCount())
        InvalidIndex();
}

int32_t ParaOfFirstItem(const TCustomRPData& Data) {
    return Data.GetItemCount() > 0 ? std::max(Data.GetItem(0)->ParaNo, 0) : 0;
}

// Empties a cell's document down to one empty text item.
void ResetContent(TRPTableCellData& Cell, int32_t StyleNo, int32_t ParaNo) {
    Cell.Clear();
    Cell.AddText({}, StyleNo, ParaNo);
}

// A new cell taking Source's look and, divided, its wanted sizes, with an
// empty text item in the style of Source's first text.
void CopyLookInto(TRPTableCellData& Cell, const TRPTableCellData& Source, int32_t ColDivisor,
                  int32_t RowDivisor) {
    Cell.CopyCellAttributes(Source, true, ColDivisor, RowDivisor);
    ResetContent(Cell, TRPTableRows::FirstUntaggedTextStyle(Source), ParaOfFirstItem(Source));
}

// A wanted size scaled by Part / Whole without overflowing.
int32_t Scaled(int32_t Value, int32_t Part, int32_t Whole) {
    return Whole == 0 ? Value : static_cast<int32_t>(static_cast<int64_t>(Value) * Part / Whole);
}

} // namespace

int32_t TRPTableRows::FirstUntaggedTextStyle(const TCustomRPData& Data) {
    for (int32_t i = 0; i < Data.GetItemCount(); ++i) {
        const TCustomRPItemInfo& item = *Data.GetItem(i);
        if (item.StyleNo >= 0 && item.Tag == TRPTag()) return item.StyleNo;
    }
    return 0;
}

// ---- rows and columns alike ----

namespace {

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
    void InsertEmptyLines(int32_t Index, int32_t Count) const {
        const int32_t cols = rows_.GetColCount();
        for (int32_t i = 0; i < Count; ++i)
            if (byRows_) {
                TRPTableRow& row = *rows_.InsertRow(Index, 0);
                for (int32_t c = 0; c < cols; ++c)
                    row.InsertEmptySlot(c);
            } else {
                for (int32_t r = 0; r < rows_.Count(); ++r)
                    rows_.GetRow(r)->InsertEmptySlot(Index);
            }
    }
    void DeleteLines(int32_t Index, int32_t Count) const {
        for (int32_t line = Index + Count - 1; line >= Index; --line)
            if (byRows_)
                rows_.DeleteAndFree(line);
            else
                for (int32_t r = 0; r < rows_.Count(); ++r)
                    rows_.GetRow(r)->DeleteAndFree(line);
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

private:
    TRPTableRows& rows_;
    bool byRows_;
};

void InsertLines(const TGridAxis& A, int32_t Index, int32_t Count, int32_t CopyIndex,
                 bool DivideBest) {
    const int32_t lines = A.Lines(), positions = A.Positions();
    if (Index < 0 || Index > lines || CopyIndex < -1 || CopyIndex >= lines || Count < 0 ||
        Count > A.MaxLines() - lines ||
        static_cast<int64_t>(lines + Count) * positions > kMaxTableSlots)
        InvalidIndex();
    if (Count == 0) return;
    // Cells that start before Index and reach it are cut by the new lines:
    // they grow over them, and the new lines stay empty where they pass.
    std::vector<bool> inside(static_cast<size_t>(positions), false);
    if (Index < lines)
        A.ForEachCovering(Index, [&](TRPTableCellData& cell, int32_t cl, int32_t cp) {
            if (cl >= Index) return;
            for (int32_t i = cp; i < cp + A.CrossSpan(cell); ++i)
                inside[static_cast<size_t>(i)] = true;
            A.Span(cell) += Count;
        });
    std::vector<TRPTableCellData*> sources(static_cast<size_t>(positions), nullptr);
    if (CopyIndex >= 0)
        for (int32_t p = 0; p < positions; ++p)
            sources[static_cast<size_t>(p)] = A.Cell(CopyIndex, p);
    A.InsertEmptyLines(Index, Count);
    for (int32_t p = 0; p < positions;) {
        if (inside[static_cast<size_t>(p)]) {
            ++p;
            continue;
        }
        TRPTableCellData* source = sources[static_cast<size_t>(p)];
        // The copies span as far as the source, but never over a position
        // where a cut cell passes.
        int32_t span = 1;
        if (source)
            while (span < A.CrossSpan(*source) && p + span < positions &&
                   !inside[static_cast<size_t>(p + span)])
                ++span;
        if (source && DivideBest)
            A.SetBest(*source, Scaled(A.Best(*source), A.Span(*source), Count + A.Span(*source)));
        for (int32_t line = Index; line < Index + Count; ++line) {
            TRPTableCellData& cell = A.NewCell(line, p);
            if (!source) continue;
            A.CopyLook(cell, *source);
            A.CrossSpan(cell) = span;
        }
        p += span;
    }
}

void DeleteLines(const TGridAxis& A, int32_t Index, int32_t Count, bool DecreaseBest) {
    const int32_t lines = A.Lines();
    if (Index < 0 || Index >= lines || Count <= 0 || (Index == 0 && Count > lines)) InvalidIndex();
    Count = std::min(Count, lines - Index);
    const int32_t last = Index + Count - 1;
    // Cells starting in the deleted lines and reaching beyond them leave a
    // cell for the lines that remain.
    if (last + 1 < lines)
        A.ForEachCovering(last, [&](TRPTableCellData& cell, int32_t cl, int32_t cp) {
            if (cl < Index || cl + A.Span(cell) - 1 <= last) return;
            const int32_t oldSpan = A.Span(cell);
            const int32_t newSpan = cl + oldSpan - (last + 1);
            TRPTableCellData& rest = A.NewCell(last + 1, cp);
            rest.CopyCellAttributes(cell, true, 1, 1);
            A.CrossSpan(rest) = A.CrossSpan(cell);
            A.Span(rest) = newSpan;
            A.SetBest(rest, Scaled(A.Best(cell), newSpan, oldSpan));
            if (DecreaseBest) A.SetBest(cell, Scaled(A.Best(cell), oldSpan - newSpan, oldSpan));
            A.Span(cell) = oldSpan - newSpan;
        });
    // Cells starting before them and reaching into them shrink.
    A.ForEachCovering(Index, [&](TRPTableCellData& cell, int32_t cl, int32_t) {
        if (cl >= Index) return;
        const int32_t span = cl + A.Span(cell) - 1 > last ? A.Span(cell) - Count : Index - cl;
        if (DecreaseBest) A.SetBest(cell, Scaled(A.Best(cell), span, A.Span(cell)));
        A.Span(cell) = span;
    });
    A.DeleteLines(Index, Count);
}

bool HasLineWithoutCells(const TGridAxis& A, int32_t Line, int32_t LineCount, int32_t PosA,
                         int32_t CountA, int32_t PosB, int32_t CountB, int32_t* First) {
    const auto hasOwn = [&](int32_t line, int32_t from, int32_t count) {
        for (int32_t p = std::max(from, 0); p < std::min(from + count, A.Positions()); ++p)
            if (A.Cell(line, p)) return true;
        return false;
    };
    for (int32_t line = std::max(Line, 0); line < std::min(Line + LineCount, A.Lines()); ++line)
        if (!hasOwn(line, PosA, CountA) && !hasOwn(line, PosB, CountB)) {
            if (First) *First = line;
            return true;
        }
    return false;
}

// Divides the cell at (Line, Pos) into Count lines; answers how many lines
// the table gained.
int32_t SplitCell(const TGridAxis& A, int32_t Line, int32_t Pos, int32_t Count) {
    if (Line < 0 || Pos < 0 || Line >= A.Lines() || Pos >= A.Positions() || Count > A.MaxLines())
        InvalidIndex();
    TRPTableCellData* cell = A.Cell(Line, Pos);
    if (Count <= 1 || !cell) return 0;
    int32_t lines = A.Span(*cell);
    const int32_t crossSpan = A.CrossSpan(*cell);
    if (lines > 1) A.Unmerge(Line, Pos);
    int32_t last = Line + lines - 1;
    if (lines >= Count) {
        // Enough lines: merge them back into Count groups from the end.
        while (lines > 0 && Count > 0) {
            const int32_t group = lines / Count;
            A.Rows().MergeCells(A.Rect(last - group + 1, Pos, group, crossSpan), true, true);
            last -= group;
            lines -= group;
            --Count;
        }
        return 0;
    }
    // Too few: spread the pieces over the lines from the end, adding lines
    // after each and merging the other positions' cells across them.
    int32_t added = 0;
    for (int32_t pieces = Count; pieces > 0 && lines > 0; --lines, --last) {
        const int32_t share = pieces / lines;
        pieces -= share;
        if (share <= 1) continue;
        InsertLines(A, last + 1, share - 1, last, true);
        added += share - 1;
        for (int32_t p = 0; p < A.Positions(); ++p) {
            if (p >= Pos && p < Pos + crossSpan) continue;
            int32_t fl = 0, fp = 0, el = 0, ep = 0;
            TRPTableCellData* first = A.Covering(last, p, fl, fp);
            TRPTableCellData* end = A.Covering(last + share - 1, p, el, ep);
            if (!first || !end || fp != p) continue;
            A.Rows().MergeCells(A.Rect(fl, fp, el + A.Span(*end) - fl, A.CrossSpan(*first)), true,
                                true);
        }
    }
    return added;
}

// Splits every cell of the lines from the last to the first.
int32_t SplitCells(const TGridAxis& A, int32_t Line, int32_t LineCount, int32_t Pos,
                   int32_t PosCount, int32_t Count) {
    int32_t added = 0;
    for (int32_t line = Line + LineCount - 1; line >= Line; --line)
        for (int32_t p = Pos; p < Pos + PosCount; ++p)
            if (A.Cell(line, p)) added += SplitCell(A, line, p, Count);
    return added;
}

} // namespace

void TRPTableRows::InsertCols(int32_t Index, int32_t Count, int32_t CopyIndex,
                              bool DivideBestWidth) {
    InsertLines(TGridAxis(*this, false), Index, Count, CopyIndex, DivideBestWidth);
}

void TRPTableRows::InsertRows(int32_t Index, int32_t Count, int32_t CopyIndex,
                              bool DivideBestHeight) {
    InsertLines(TGridAxis(*this, true), Index, Count, CopyIndex, DivideBestHeight);
}

void TRPTableRows::DeleteRows(int32_t Index, int32_t Count, bool DecreaseHeight) {
    DeleteLines(TGridAxis(*this, true), Index, Count, DecreaseHeight);
}

void TRPTableRows::DeleteCols(int32_t Index, int32_t Count, bool DecreaseWidth) {
    DeleteLines(TGridAxis(*this, false), Index, Count, DecreaseWidth);
}

bool TRPTableRows::HasColWithoutCells(int32_t Col, int32_t ColCount, int32_t RowA,
                                      int32_t RowCountA, int32_t RowB, int32_t RowCountB) const {
    return HasLineWithoutCells(TGridAxis(const_cast<TRPTableRows&>(*this), false), Col, ColCount,
                               RowA, RowCountA, RowB, RowCountB, nullptr);
}

bool TRPTableRows::HasRowWithoutCells(int32_t Row, int32_t RowCount, int32_t ColA,
                                      int32_t ColCountA, int32_t ColB, int32_t ColCountB,
                                      int32_t* FirstRow) const {
    return HasLineWithoutCells(TGridAxis(const_cast<TRPTableRows&>(*this), true), Row, RowCount,
                               ColA, ColCountA, ColB, ColCountB, FirstRow);
}

// ---- merging ----

bool TRPTableRows::CheckMergeRect(TRPCellRect& Rect) const {
    if (Rect.Row < 0 || Rect.Col < 0 || Rect.Row >= Count() || Rect.Col >= GetColCount())
        InvalidIndex();
    Rect.RowCount = std::min(Rect.RowCount, Count() - Rect.Row);
    Rect.ColCount = std::min(Rect.ColCount, GetColCount() - Rect.Col);
    if (Rect.RowCount <= 1 && Rect.ColCount <= 1) return false;
    if (Rect.RowCount <= 0 || Rect.ColCount <= 0)
        throw ERichPaneError("Parameters for cell merging are not correct");
    const TRPTableCellData* cell = GetRow(Rect.Row)->GetCell(Rect.Col);
    return cell && (cell->RowSpan < Rect.RowCount || cell->ColSpan < Rect.ColCount);
}

bool TRPTableRows::CanMergeCells(TRPCellRect Rect, bool AllowEmptyLines) const {
    if (!CheckMergeRect(Rect)) return false;
    const TRPTableCellData* first = GetRow(Rect.Row)->GetCell(Rect.Col);
    bool second = false;
    for (int32_t r = Rect.Row; r < Rect.Row + Rect.RowCount; ++r)
        for (int32_t c = Rect.Col; c < Rect.Col + Rect.ColCount; ++c) {
            int32_t cr = 0, cc = 0;
            const TRPTableCellData* cell = GetCoveringCell(r, c, cr, cc);
            if (!cell || cr < Rect.Row || cc < Rect.Col ||
                cr + cell->RowSpan > Rect.Row + Rect.RowCount ||
                cc + cell->ColSpan > Rect.Col + Rect.ColCount)
                return false;
            second = second || cell != first;
        }
    if (AllowEmptyLines) return second;
    // Without empty lines allowed, no column (row) of the rectangle but
    // its first may be left without a cell of its own.
    const int32_t bottom = Rect.Row + Rect.RowCount;
    if (Rect.ColCount > 1 &&
        HasColWithoutCells(Rect.Col + 1, Rect.ColCount - 1, 0, Rect.Row, bottom, Count() - bottom))
        return false;
    if (Rect.RowCount < 2) return true;
    const int32_t right = Rect.Col + Rect.ColCount;
    return !HasRowWithoutCells(Rect.Row + 1, Rect.RowCount - 1, 0, Rect.Col, right,
                               GetColCount() - right);
}

namespace {

// The wanted width of a merged rectangle: per row the cells' pixel widths
// added, or their percent widths once one has a percent; a percent result
// beats every pixel result, the largest of each kind wins.
int32_t CombinedBestWidth(const TRPTableRows& Rows, const TRPCellRect& Rect) {
    int32_t pixels = 0, percents = 0;
    bool anyPercent = false;
    for (int32_t r = Rect.Row; r < Rect.Row + Rect.RowCount; ++r) {
        int64_t pixelSum = 0, percentSum = 0;
        bool percent = false;
        for (int32_t c = Rect.Col; c < Rect.Col + Rect.ColCount; ++c) {
            const TRPTableCellData* cell = Rows.GetRow(r)->GetCell(c);
            if (!cell) continue;
            if (cell->BestWidth < 0) {
                percent = true;
                percentSum += -cell->BestWidth;
            } else {
                pixelSum += cell->BestWidth;
            }
        }
        if (percent) {
            anyPercent = true;
            percents = std::max(percents, static_cast<int32_t>(std::min<int64_t>(percentSum, 100)));
        } else {
            pixels = std::max(pixels, static_cast<int32_t>(std::min<int64_t>(pixelSum, INT32_MAX)));
        }
    }
    return anyPercent ? -percents : pixels;
}

} // namespace

void TRPTableRows::MergeCells(TRPCellRect Rect, bool AllowEmptyLines, bool CombineBestWidth) {
    if (!CheckMergeRect(Rect)) return;
    if (!CanMergeCells(Rect, AllowEmptyLines)) {
        if (MainRPData) MainRPData->Beep();
        return;
    }
    TRPTableCellData& target = *GetRow(Rect.Row)->GetCell(Rect.Col);
    if (CombineBestWidth) target.SetBestWidth(CombinedBestWidth(*this, Rect));
    for (int32_t r = Rect.Row; r < Rect.Row + Rect.RowCount; ++r)
        for (int32_t c = Rect.Col; c < Rect.Col + Rect.ColCount; ++c) {
            TRPTableCellData* cell = GetRow(r)->GetCell(c);
            if (!cell || cell == &target) continue;
            if (cell->HasContent(false)) target.AppendItemsFrom(cell);
            (void)GetRow(r)->SetItem(c, nullptr);
        }
    target.RowSpan = Rect.RowCount;
    target.ColSpan = Rect.ColCount;
}

// ---- unmerging ----

namespace {

// Gives the covered slots right of the cell in its row cells of their own.
void UnmergeRowByCols(TRPTableRow& Row, int32_t Col, TRPTableCellData& Cell, int32_t Width,
                      int32_t RowSpan) {
    for (int32_t c = Col + 1; c < Col + Cell.ColSpan; ++c) {
        auto part = std::make_unique<TRPTableCellData>(&Row);
        part->CopyCellAttributes(Cell, false, 1, 1);
        part->SetBestWidth(Width);
        part->RowSpan = RowSpan;
        (void)Row.SetItem(c, std::move(part));
    }
    Cell.ColSpan = 1;
    Cell.SetBestWidth(Width);
}

} // namespace

void TRPTableRows::UnmergeCell(int32_t Row, int32_t Col, bool UnmergeRows, bool UnmergeCols) {
    if (Row < 0 || Col < 0 || Row >= Count() || Col >= GetColCount()) InvalidIndex();
    TRPTableCellData* cell = GetRow(Row)->GetCell(Col);
    if (!cell) return;
    UnmergeCols = UnmergeCols && cell->ColSpan > 1;
    UnmergeRows = UnmergeRows && cell->RowSpan > 1;
    if (!UnmergeCols && !UnmergeRows) return;
    int32_t width = cell->BestWidth;
    if (UnmergeCols) {
        width = cell->BestWidth / cell->ColSpan;
        if (width == 0 && cell->BestWidth != 0) width = cell->BestWidth > 0 ? 1 : -1;
    }
    if (UnmergeRows) {
        const int32_t span = cell->RowSpan;
        for (int32_t r = Row + 1; r < Row + span; ++r) {
            TRPTableRow& row = *GetRow(r);
            auto part = std::make_unique<TRPTableCellData>(&row);
            part->CopyCellAttributes(*cell, true, 1, span);
            part->ColSpan = cell->ColSpan;
            TRPTableCellData& placed = *part;
            (void)row.SetItem(Col, std::move(part));
            if (UnmergeCols) UnmergeRowByCols(row, Col, placed, width, 1);
        }
        cell->SetBestHeight(cell->BestHeight / span);
        cell->RowSpan = 1;
    }
    if (UnmergeCols) UnmergeRowByCols(*GetRow(Row), Col, *cell, width, cell->RowSpan);
}

void TRPTableRows::UnmergeCells(TRPCellRect Rect, bool UnmergeRows, bool UnmergeCols) {
    CheckRect(*this, Rect);
    for (int32_t r = Rect.Row + Rect.RowCount - 1; r >= Rect.Row; --r)
        for (int32_t c = Rect.Col + Rect.ColCount - 1; c >= Rect.Col; --c)
            UnmergeCell(r, c, UnmergeRows, UnmergeCols);
}

// ---- splitting ----

int32_t TRPTableRows::SplitCellVertically(int32_t Row, int32_t Col, int32_t Count) {
    return SplitCell(TGridAxis(*this, false), Col, Row, Count);
}

int32_t TRPTableRows::SplitCellHorizontally(int32_t Row, int32_t Col, int32_t Count) {
    return SplitCell(TGridAxis(*this, true), Row, Col, Count);
}

int32_t TRPTableRows::SplitCellsVertically(TRPCellRect Rect, int32_t Count) {
    CheckRect(*this, Rect);
    return SplitCells(TGridAxis(*this, false), Rect.Col, Rect.ColCount, Rect.Row, Rect.RowCount,
                      Count);
}

int32_t TRPTableRows::SplitCellsHorizontally(TRPCellRect Rect, int32_t Count) {
    CheckRect(*this, Rect);
    return SplitCells(TGridAxis(*this, true), Rect.Row, Rect.RowCount, Rect.Col, Rect.ColCount,
                      Count);
}

// ---- clearing ----

void TRPTableRows::ClearCells(const TRPIntegerList& RowIndexes, const TRPIntegerList& ColIndexes) {
    if (RowIndexes.Count() != ColIndexes.Count()) InvalidIndex();
    for (int32_t i = 0; i < RowIndexes.Count(); ++i) {
        const int32_t r = RowIndexes.GetItem(i), c = ColIndexes.GetItem(i);
        if (r < 0 || c < 0 || r >= Count() || c >= GetColCount()) InvalidIndex();
    }
    for (int32_t i = 0; i < RowIndexes.Count(); ++i)
        if (TRPTableCellData* cell = GetRow(RowIndexes.GetItem(i))->GetCell(ColIndexes.GetItem(i)))
            ResetContent(*cell, FirstUntaggedTextStyle(*cell), ParaOfFirstItem(*cell));
}

} // namespace richtext
