// The grid operations of a table's rows: inserting and deleting rows and
// columns, merging a rectangle into one cell and undoing a merge,
// splitting cells into more rows or columns, and clearing cells. Each
// keeps the covering rule (every slot is a cell's own or covered by exactly
// one cell) and checks its indexes and the size limits before it changes
// anything.
//
// In an editor each operation records its steps (the steps of
// RPTableGridSteps.cpp) for undo, bracketed by terminators; objects the
// operation takes out of the grid go to the records.
#include "richtext/table/RPTableGridAxis.h"
#include "richtext/table/RPTableItem.h"
#include "richtext/table/RPTableRows.h"
#include "richtext/table/RPTableUndo.h"

#include <algorithm>
#include <vector>

namespace richtext {

using namespace tablegrid;

namespace {

[[noreturn]] void InvalidIndex() {
    throw ERichPaneError("Invalid row or column index");
}

// A rectangle inside the grid (empty ones included).
void CheckRect(const TRPTableRows& Rows, const TRPCellRect& Rect) {
    // The ends are added in 64 bits, so a rectangle at row 2 with the largest int32_t as its
    // RowCount is refused instead of wrapping round to a negative end. A zero count may sit right
    // at the end of the grid.
    if (Rect.Row < 0 || Rect.Col < 0 || Rect.RowCount < 0 || Rect.ColCount < 0 ||
        Rect.Row + static_cast<int64_t>(Rect.RowCount) > Rows.Count() ||
        Rect.Col + static_cast<int64_t>(Rect.ColCount) > Rows.GetColCount())
        InvalidIndex();
}

} // namespace

// An item counts as text when its StyleNo is not negative. A document without an untagged text
// item answers style 0, so callers get a usable number even for an empty cell.
int32_t TRPTableRows::FirstUntaggedTextStyle(const TCustomRPData& Data) {
    for (int32_t i = 0; i < Data.GetItemCount(); ++i) {
        const TCustomRPItemInfo& item = *Data.GetItem(i);
        if (item.StyleNo >= 0 && item.Tag == TRPTag()) return item.StyleNo;
    }
    return 0;
}

// ---- rows and columns alike ----

namespace {

// Index may equal the number of lines, which appends. CopyIndex is the line whose look the new
// cells take, in the numbering before the insertion; -1 asks for plain cells.
void InsertLines(const TGridAxis& A, int32_t Index, int32_t Count, int32_t CopyIndex,
                 bool DivideBest) {
    const int32_t lines = A.Lines(), positions = A.Positions();
    // The order of the conditions matters: once Count is known to fit in MaxLines() - lines, the
    // sum lines + Count in the last one cannot overflow.
    if (Index < 0 || Index > lines || CopyIndex < -1 || CopyIndex >= lines || Count < 0 ||
        Count > A.MaxLines() - lines ||
        static_cast<int64_t>(lines + Count) * positions > kMaxTableSlots)
        InvalidIndex();
    // Tested after the checks, so a bad index throws even for zero lines, and before the
    // terminators, so an empty insertion records nothing.
    if (Count == 0) return;
    TRPTableRows& rows = A.Rows();
    const TRPTableUndoTarget target = rows.GetUndoTarget();
    TRPTableTerminators terminators(target);
    // Cells that start before Index and reach it are cut by the new lines:
    // they grow over them, and the new lines stay empty where they pass.
    std::vector<bool> inside(static_cast<size_t>(positions), false);
    // When appending there is no line at Index to look up, and no cell can reach past the end.
    if (Index < lines)
        A.ForEachCovering(Index, [&](TRPTableCellData& cell, int32_t cl, int32_t cp) {
            // A cell that starts at Index is not cut; it moves on as a whole behind the new lines.
            if (cl >= Index) return;
            for (int32_t i = cp; i < cp + A.CrossSpan(cell); ++i)
                inside[static_cast<size_t>(i)] = true;
            rows.SetSpanWithUndo(A.RowOf(cl, cp), A.ColOf(cl, cp), !A.ByRows(),
                                 A.Span(cell) + Count);
        });
    // The new lines are made whole outside the grid, then put in as one
    // step: whole rows, or for every row its new slots.
    TRPTableLines added;
    added.ByRows = A.ByRows();
    added.Index = Index;
    added.Count = Count;
    if (A.ByRows())
        for (int32_t i = 0; i < Count; ++i) {
            // A new row needs one slot per column before SetItem can fill it; slots under a cut
            // cell simply stay empty.
            auto row = std::make_unique<TRPTableRow>(0, &rows);
            for (int32_t c = 0; c < positions; ++c)
                row->InsertEmptySlot(c);
            added.Rows.push_back(std::move(row));
        }
    else
        added.Cells.resize(static_cast<size_t>(positions) * Count);
    const auto newCell = [&](int32_t i, int32_t p) -> TRPTableCellData& {
        if (A.ByRows()) {
            TRPTableRow& row = *added.Rows[static_cast<size_t>(i)];
            (void)row.SetItem(p, std::make_unique<TRPTableCellData>(&row));
            return *row.GetCell(p);
        }
        auto& slot = added.Cells[static_cast<size_t>(p) * Count + i];
        slot = std::make_unique<TRPTableCellData>(rows.GetRow(p));
        return *slot;
    };
    for (int32_t p = 0; p < positions;) {
        if (inside[static_cast<size_t>(p)]) {
            ++p;
            continue;
        }
        // This is null as well where the copied line's slot is covered by a cell from another
        // line; the new cells there are plain ones of span 1.
        TRPTableCellData* source = CopyIndex >= 0 ? A.Cell(CopyIndex, p) : nullptr;
        // The copies span as far as the source, but never over a position
        // where a cut cell passes.
        int32_t span = 1;
        // A source spanning 3 from position 1, with a cut cell at position 3, gives copies that
        // span 2. A full span would cover a slot the cut cell already covers.
        if (source)
            while (span < A.CrossSpan(*source) && p + span < positions &&
                   !inside[static_cast<size_t>(p + span)])
                ++span;
        // The source must shrink before the copies read it, since CopyLook divides its current
        // size by its span. With size 90, span 2 and one new line, the source drops to 90 * 2 / 3
        // = 60 and the copy gets 60 / 2 = 30, so the total stays 90.
        if (source && DivideBest)
            rows.SetCellIntProperty(
                A.RowOf(CopyIndex, p), A.ColOf(CopyIndex, p), A.BestName(),
                Scaled(A.Best(*source), A.Span(*source), Count + A.Span(*source)));
        for (int32_t i = 0; i < Count; ++i) {
            TRPTableCellData& cell = newCell(i, p);
            if (!source) continue;
            A.CopyLook(cell, *source);
            A.CrossSpan(cell) = span;
        }
        p += span;
    }
    rows.PutLines(added);
    if (target)
        target.Recorder->LinesInserted(*target.Doc, target.ItemNo, A.ByRows(), Index, Count);
}

// Works in three steps that must keep this order: split the cells that reach out behind, shrink
// those that reach in from before, then take the lines out. By then no cell crosses the edge of
// the deleted range.
void DeleteLines(const TGridAxis& A, int32_t Index, int32_t Count, bool DecreaseBest) {
    const int32_t lines = A.Lines();
    // A Count that runs past the end is cut on the next line, except from Index 0, where it is
    // refused. With 5 lines, Index 3 and Count 10 delete two lines, while Index 0 and Count 5
    // delete the whole grid.
    if (Index < 0 || Index >= lines || Count <= 0 || (Index == 0 && Count > lines)) InvalidIndex();
    Count = std::min(Count, lines - Index);
    const int32_t last = Index + Count - 1;
    TRPTableRows& rows = A.Rows();
    const TRPTableUndoTarget target = rows.GetUndoTarget();
    TRPTableTerminators terminators(target);
    // Cells starting in the deleted lines and reaching beyond them leave a
    // cell for the lines that remain.
    if (last + 1 < lines)
        A.ForEachCovering(last, [&](TRPTableCellData& cell, int32_t cl, int32_t cp) {
            if (cl < Index || cl + A.Span(cell) - 1 <= last) return;
            const int32_t row = A.RowOf(cl, cp), col = A.ColOf(cl, cp);
            // Recorded before the split, because the split may shrink the size that A.Best(cell)
            // reads here.
            if (target)
                target.Recorder->CellSplit(*target.Doc, target.ItemNo, A.ByRows(), row, col,
                                           last + 1, DecreaseBest, A.Best(cell));
            rows.SplitCellAt(A.ByRows(), row, col, last + 1, DecreaseBest);
        });
    // Cells starting before them and reaching into them shrink.
    A.ForEachCovering(Index, [&](TRPTableCellData& cell, int32_t cl, int32_t cp) {
        if (cl >= Index) return;
        const int32_t row = A.RowOf(cl, cp), col = A.ColOf(cl, cp);
        const int32_t span = cl + A.Span(cell) - 1 > last ? A.Span(cell) - Count : Index - cl;
        // The size is scaled while the cell still has its old span, which is the divisor here.
        if (DecreaseBest)
            rows.SetCellIntProperty(row, col, A.BestName(),
                                    Scaled(A.Best(cell), span, A.Span(cell)));
        rows.SetSpanWithUndo(row, col, !A.ByRows(), span);
    });
    // Without an undo target the taken lines, with their cells, are freed when this function
    // returns.
    TRPTableLines taken = rows.TakeLines(A.ByRows(), Index, Count);
    if (target) target.Recorder->LinesDeleted(*target.Doc, target.ItemNo, std::move(taken));
}

// Looks for a line with no cell of its own in either of two position ranges; both are clipped to
// the grid and may be empty. First may be null, and is set only when such a line is found.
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
    // Both spans are read before the unmerge, which resets the span across the lines to 1 and
    // leaves the other one alone.
    int32_t lines = A.Span(*cell);
    const int32_t crossSpan = A.CrossSpan(*cell);
    if (lines > 1) A.Unmerge(Line, Pos);
    int32_t last = Line + lines - 1;
    // Five lines into 3 pieces gives groups of 5 / 3 = 1, 4 / 2 = 2 and 2 / 1 = 2 from the end.
    // The last group takes all that is left, so no line stays unassigned.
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
    // Five pieces over 2 lines: the last line gets 5 / 2 = 2 pieces and the one before it the
    // remaining 3. Going backwards keeps the numbers of the lines still to do valid, since new
    // lines go in behind them.
    for (int32_t pieces = Count; pieces > 0 && lines > 0; --lines, --last) {
        const int32_t share = pieces / lines;
        pieces -= share;
        if (share <= 1) continue;
        InsertLines(A, last + 1, share - 1, last, true);
        added += share - 1;
        for (int32_t p = 0; p < A.Positions(); ++p) {
            // The split cell's own positions keep the separate new cells; these are the pieces.
            if (p >= Pos && p < Pos + crossSpan) continue;
            int32_t fl = 0, fp = 0, el = 0, ep = 0;
            TRPTableCellData* first = A.Covering(last, p, fl, fp);
            TRPTableCellData* end = A.Covering(last + share - 1, p, el, ep);
            // A cell that starts at an earlier position was already merged when the loop stood
            // there.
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
    // Lines added by a split lie behind the current one, so the lines still to visit keep their
    // numbers. Splitting two neighbouring one-line cells into 3 adds 2 lines for the first; that
    // merges the second over 3 lines, so its own split needs no more.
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
    // Clips Rect in place, so the caller goes on with counts that fit the grid. Answers false,
    // without an error, when there is nothing to merge: a single slot, a covered corner slot, or a
    // corner cell that already fills the rectangle.
    if (Rect.Row < 0 || Rect.Col < 0 || Rect.Row >= Count() || Rect.Col >= GetColCount())
        InvalidIndex();
    Rect.RowCount = std::min(Rect.RowCount, Count() - Rect.Row);
    Rect.ColCount = std::min(Rect.ColCount, GetColCount() - Rect.Col);
    if (Rect.RowCount <= 1 && Rect.ColCount <= 1) return false;
    // Reached when one count is above 1 and the other is zero or negative, such as 0 rows by 3
    // columns.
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
            // A cell that sticks out on any side would be cut by the merge, so the whole rectangle
            // is refused.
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
    // Only the rows above and below the rectangle count, since its own slots will be covered.
    // Merging the first two columns over the full height fails here, because the second would have
    // no cell left.
    if (Rect.ColCount > 1 &&
        HasColWithoutCells(Rect.Col + 1, Rect.ColCount - 1, 0, Rect.Row, bottom, Count() - bottom))
        return false;
    if (Rect.RowCount < 2) return true;
    const int32_t right = Rect.Col + Rect.ColCount;
    return !HasRowWithoutCells(Rect.Row + 1, Rect.RowCount - 1, 0, Rect.Col, right,
                               GetColCount() - right);
}

void TRPTableRows::MergeCells(TRPCellRect Rect, bool AllowEmptyLines, bool CombineBestWidth) {
    // Nothing to merge ends quietly; a rectangle that would cut cells or leave forbidden empty
    // lines ends with a beep.
    if (!CheckMergeRect(Rect)) return;
    if (!CanMergeCells(Rect, AllowEmptyLines)) {
        if (MainRPData) MainRPData->Beep();
        return;
    }
    const TRPTableCellData& target = *GetRow(Rect.Row)->GetCell(Rect.Col);
    // The old values are saved first because DoMergeCells overwrites them; the record needs them
    // to restore the corner cell.
    const int32_t oldRowSpan = target.RowSpan, oldColSpan = target.ColSpan;
    const int32_t oldBestWidth = target.BestWidth;
    TRPMergedCells taken = DoMergeCells(Rect, CombineBestWidth);
    if (const TRPTableUndoTarget t = GetUndoTarget())
        t.Recorder->Merged(*t.Doc, t.ItemNo, Rect, oldRowSpan, oldColSpan, oldBestWidth,
                           CombineBestWidth, std::move(taken));
}

// ---- unmerging ----

void TRPTableRows::UnmergeCell(int32_t Row, int32_t Col, bool UnmergeRows, bool UnmergeCols) {
    if (Row < 0 || Col < 0 || Row >= Count() || Col >= GetColCount()) InvalidIndex();
    TRPTableCellData* cell = GetRow(Row)->GetCell(Col);
    if (!cell) return;
    // The flags are narrowed to directions the cell really spans, so the record tells exactly what
    // was undone and a plain cell leaves no record.
    UnmergeCols = UnmergeCols && cell->ColSpan > 1;
    UnmergeRows = UnmergeRows && cell->RowSpan > 1;
    if (!UnmergeCols && !UnmergeRows) return;
    if (const TRPTableUndoTarget t = GetUndoTarget())
        t.Recorder->Unmerged(*t.Doc, t.ItemNo, Row, Col, UnmergeRows, UnmergeCols, cell->RowSpan,
                             cell->ColSpan, cell->BestWidth, cell->BestHeight);
    DoUnmergeCell(Row, Col, UnmergeRows, UnmergeCols);
}

void TRPTableRows::UnmergeCells(TRPCellRect Rect, bool UnmergeRows, bool UnmergeCols) {
    CheckRect(*this, Rect);
    // Going from the bottom right means the cells an unmerge creates, to the right and below, are
    // not visited again.
    for (int32_t r = Rect.Row + Rect.RowCount - 1; r >= Rect.Row; --r)
        for (int32_t c = Rect.Col + Rect.ColCount - 1; c >= Rect.Col; --c)
            UnmergeCell(r, c, UnmergeRows, UnmergeCols);
}

// ---- splitting ----

int32_t TRPTableRows::SplitCellVertically(int32_t Row, int32_t Col, int32_t Count) {
    // The axis runs over columns here, so the column is passed as the line and the row as the
    // position.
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
    // The lists work in pairs: entry i of both together names one slot. All pairs are checked
    // before the first cell is replaced, so a bad one leaves the grid unchanged.
    if (RowIndexes.Count() != ColIndexes.Count()) InvalidIndex();
    for (int32_t i = 0; i < RowIndexes.Count(); ++i) {
        const int32_t r = RowIndexes.GetItem(i), c = ColIndexes.GetItem(i);
        if (r < 0 || c < 0 || r >= Count() || c >= GetColCount()) InvalidIndex();
    }
    std::vector<std::unique_ptr<TRPTableCellData>> taken =
        ReplaceByEmptyCells(RowIndexes, ColIndexes);
    if (const TRPTableUndoTarget t = GetUndoTarget())
        t.Recorder->CellsCleared(*t.Doc, t.ItemNo, RowIndexes, ColIndexes, std::move(taken));
}

} // namespace richtext
