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

// ---- inserting ----

void TRPTableRows::InsertCols(int32_t Index, int32_t Count, int32_t CopyIndex,
                              bool DivideBestWidth) {
    const int32_t cols = GetColCount(), rows = this->Count();
    if (Index < 0 || Index > cols || CopyIndex < -1 || CopyIndex >= cols || Count < 0 ||
        Count > kMaxTableCols - cols || static_cast<int64_t>(cols + Count) * rows > kMaxTableSlots)
        InvalidIndex();
    if (Count == 0) return;
    // Cells that start left of Index and reach it are cut by the new
    // columns: they grow over them, and their rows get nil slots there.
    std::vector<bool> inside(static_cast<size_t>(rows), false);
    if (Index < cols)
        for (int32_t r = rows - 1; r >= 0;) {
            int32_t cr = 0, cc = 0;
            TRPTableCellData* cell = GetCoveringCell(r, Index, cr, cc);
            if (!cell) {
                --r;
                continue;
            }
            if (cc < Index) {
                for (int32_t i = cr; i < cr + cell->RowSpan; ++i)
                    inside[static_cast<size_t>(i)] = true;
                cell->ColSpan += Count;
            }
            r = cr - 1;
        }
    for (int32_t r = 0; r < rows;) {
        TRPTableRow& row = *GetRow(r);
        if (inside[static_cast<size_t>(r)]) {
            for (int32_t i = 0; i < Count; ++i)
                row.InsertEmptySlot(Index);
            ++r;
            continue;
        }
        TRPTableCellData* source = CopyIndex >= 0 ? row.GetCell(CopyIndex) : nullptr;
        // The copies span the source's rows, but never into a row whose
        // slots here belong to a cut cell.
        int32_t span = 1;
        if (source)
            while (span < source->RowSpan && r + span < rows &&
                   !inside[static_cast<size_t>(r + span)])
                ++span;
        if (source && DivideBestWidth)
            source->SetBestWidth(
                Scaled(source->BestWidth, source->ColSpan, Count + source->ColSpan));
        for (int32_t i = 0; i < Count; ++i) {
            TRPTableCellData& cell = *row.InsertCell(Index);
            if (!source) continue;
            CopyLookInto(cell, *source, source->ColSpan, 1);
            cell.RowSpan = span;
        }
        for (int32_t rr = r + 1; rr < r + span; ++rr)
            for (int32_t i = 0; i < Count; ++i)
                GetRow(rr)->InsertEmptySlot(Index);
        r += span;
    }
}

void TRPTableRows::InsertRows(int32_t Index, int32_t Count, int32_t CopyIndex,
                              bool DivideBestHeight) {
    const int32_t cols = GetColCount(), rows = this->Count();
    if (Index < 0 || Index > rows || CopyIndex < -1 || CopyIndex >= rows || Count < 0 ||
        Count > kMaxTableRows - rows || static_cast<int64_t>(rows + Count) * cols > kMaxTableSlots)
        InvalidIndex();
    if (Count == 0) return;
    std::vector<bool> inside(static_cast<size_t>(cols), false);
    if (Index < rows)
        for (int32_t c = cols - 1; c >= 0;) {
            int32_t cr = 0, cc = 0;
            TRPTableCellData* cell = GetCoveringCell(Index, c, cr, cc);
            if (!cell) {
                --c;
                continue;
            }
            if (cr < Index) {
                for (int32_t i = cc; i < cc + cell->ColSpan; ++i)
                    inside[static_cast<size_t>(i)] = true;
                cell->RowSpan += Count;
            }
            c = cc - 1;
        }
    if (CopyIndex >= Index) CopyIndex += Count;
    for (int32_t i = 0; i < Count; ++i)
        InsertRow(Index, cols);
    for (int32_t c = 0; c < cols;) {
        if (inside[static_cast<size_t>(c)]) {
            for (int32_t r = Index; r < Index + Count; ++r)
                (void)GetRow(r)->SetItem(c, nullptr);
            ++c;
            continue;
        }
        TRPTableCellData* source = CopyIndex >= 0 ? GetRow(CopyIndex)->GetCell(c) : nullptr;
        int32_t span = 1;
        if (source)
            while (span < source->ColSpan && c + span < cols &&
                   !inside[static_cast<size_t>(c + span)])
                ++span;
        if (source && DivideBestHeight)
            source->SetBestHeight(
                Scaled(source->BestHeight, source->RowSpan, Count + source->RowSpan));
        if (source)
            for (int32_t r = Index; r < Index + Count; ++r) {
                TRPTableRow& row = *GetRow(r);
                CopyLookInto(*row.GetCell(c), *source, 1, source->RowSpan);
                row.GetCell(c)->ColSpan = span;
                for (int32_t cc = c + 1; cc < c + span; ++cc)
                    (void)row.SetItem(cc, nullptr);
            }
        c += span;
    }
}

// ---- deleting ----

void TRPTableRows::DeleteRows(int32_t Index, int32_t Count, bool DecreaseHeight) {
    const int32_t rows = this->Count(), cols = GetColCount();
    if (Index < 0 || Index >= rows || Count <= 0 || (Index == 0 && Count > rows)) InvalidIndex();
    Count = std::min(Count, rows - Index);
    const int32_t last = Index + Count - 1;
    // Cells starting in the deleted rows and reaching below them leave a
    // cell for the rows that remain.
    if (last + 1 < rows)
        for (int32_t c = cols - 1; c >= 0;) {
            int32_t cr = 0, cc = 0;
            TRPTableCellData* cell = GetCoveringCell(last, c, cr, cc);
            if (!cell) {
                --c;
                continue;
            }
            if (cr >= Index && cr + cell->RowSpan - 1 > last) {
                const int32_t oldSpan = cell->RowSpan;
                const int32_t newSpan = cr + oldSpan - (last + 1);
                TRPTableRow& below = *GetRow(last + 1);
                auto rest = std::make_unique<TRPTableCellData>(&below);
                rest->CopyCellAttributes(*cell, true, 1, 1);
                rest->ColSpan = cell->ColSpan;
                rest->RowSpan = newSpan;
                rest->SetBestHeight(Scaled(cell->BestHeight, newSpan, oldSpan));
                if (DecreaseHeight)
                    cell->SetBestHeight(Scaled(cell->BestHeight, oldSpan - newSpan, oldSpan));
                cell->RowSpan = oldSpan - newSpan;
                (void)below.SetItem(cc, std::move(rest));
            }
            c = cc - 1;
        }
    // Cells starting above and reaching into them shrink.
    for (int32_t c = cols - 1; c >= 0;) {
        int32_t cr = 0, cc = 0;
        TRPTableCellData* cell = GetCoveringCell(Index, c, cr, cc);
        if (!cell) {
            --c;
            continue;
        }
        if (cr < Index) {
            const int32_t span = cr + cell->RowSpan - 1 > last ? cell->RowSpan - Count : Index - cr;
            if (DecreaseHeight) cell->SetBestHeight(Scaled(cell->BestHeight, span, cell->RowSpan));
            cell->RowSpan = span;
        }
        c = cc - 1;
    }
    for (int32_t r = last; r >= Index; --r)
        DeleteAndFree(r);
}

void TRPTableRows::DeleteCols(int32_t Index, int32_t Count, bool DecreaseWidth) {
    const int32_t rows = this->Count(), cols = GetColCount();
    if (Index < 0 || Index >= cols || Count <= 0 || (Index == 0 && Count > cols)) InvalidIndex();
    Count = std::min(Count, cols - Index);
    const int32_t last = Index + Count - 1;
    if (last + 1 < cols)
        for (int32_t r = rows - 1; r >= 0;) {
            int32_t cr = 0, cc = 0;
            TRPTableCellData* cell = GetCoveringCell(r, last, cr, cc);
            if (!cell) {
                --r;
                continue;
            }
            if (cc >= Index && cc + cell->ColSpan - 1 > last) {
                const int32_t oldSpan = cell->ColSpan;
                const int32_t newSpan = cc + oldSpan - (last + 1);
                TRPTableRow& row = *GetRow(cr);
                auto rest = std::make_unique<TRPTableCellData>(&row);
                rest->CopyCellAttributes(*cell, true, 1, 1);
                rest->RowSpan = cell->RowSpan;
                rest->ColSpan = newSpan;
                rest->SetBestWidth(Scaled(cell->BestWidth, newSpan, oldSpan));
                if (DecreaseWidth)
                    cell->SetBestWidth(Scaled(cell->BestWidth, oldSpan - newSpan, oldSpan));
                cell->ColSpan = oldSpan - newSpan;
                (void)row.SetItem(last + 1, std::move(rest));
            }
            r = cr - 1;
        }
    for (int32_t r = rows - 1; r >= 0;) {
        int32_t cr = 0, cc = 0;
        TRPTableCellData* cell = GetCoveringCell(r, Index, cr, cc);
        if (!cell) {
            --r;
            continue;
        }
        if (cc < Index) {
            const int32_t span = cc + cell->ColSpan - 1 > last ? cell->ColSpan - Count : Index - cc;
            if (DecreaseWidth) cell->SetBestWidth(Scaled(cell->BestWidth, span, cell->ColSpan));
            cell->ColSpan = span;
        }
        r = cr - 1;
    }
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = last; c >= Index; --c)
            GetRow(r)->DeleteAndFree(c);
}

// ---- merging ----

bool TRPTableRows::HasColWithoutCells(int32_t Col, int32_t ColCount, int32_t RowA,
                                      int32_t RowCountA, int32_t RowB, int32_t RowCountB) const {
    const auto hasOwn = [this](int32_t c, int32_t from, int32_t count) {
        for (int32_t r = std::max(from, 0); r < std::min(from + count, Count()); ++r)
            if (GetRow(r)->GetCell(c)) return true;
        return false;
    };
    for (int32_t c = std::max(Col, 0); c < std::min(Col + ColCount, GetColCount()); ++c)
        if (!hasOwn(c, RowA, RowCountA) && !hasOwn(c, RowB, RowCountB)) return true;
    return false;
}

bool TRPTableRows::HasRowWithoutCells(int32_t Row, int32_t RowCount, int32_t ColA,
                                      int32_t ColCountA, int32_t ColB, int32_t ColCountB,
                                      int32_t* FirstRow) const {
    const auto hasOwn = [this](const TRPTableRow& row, int32_t from, int32_t count) {
        for (int32_t c = std::max(from, 0); c < std::min(from + count, row.Count()); ++c)
            if (row.GetCell(c)) return true;
        return false;
    };
    for (int32_t r = std::max(Row, 0); r < std::min(Row + RowCount, Count()); ++r) {
        const TRPTableRow& row = *GetRow(r);
        if (!hasOwn(row, ColA, ColCountA) && !hasOwn(row, ColB, ColCountB)) {
            if (FirstRow) *FirstRow = r;
            return true;
        }
    }
    return false;
}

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
    if (Rect.Row < 0 || Rect.Col < 0 || Rect.RowCount < 0 || Rect.ColCount < 0 ||
        Rect.Row + static_cast<int64_t>(Rect.RowCount) > Count() ||
        Rect.Col + static_cast<int64_t>(Rect.ColCount) > GetColCount())
        InvalidIndex();
    for (int32_t r = Rect.Row + Rect.RowCount - 1; r >= Rect.Row; --r)
        for (int32_t c = Rect.Col + Rect.ColCount - 1; c >= Rect.Col; --c)
            UnmergeCell(r, c, UnmergeRows, UnmergeCols);
}

// ---- splitting ----

int32_t TRPTableRows::SplitCellVertically(int32_t Row, int32_t Col, int32_t Count) {
    if (Row < 0 || Col < 0 || Row >= this->Count() || Col >= GetColCount() || Count > kMaxTableCols)
        InvalidIndex();
    TRPTableCellData* cell = GetRow(Row)->GetCell(Col);
    if (Count <= 1 || !cell) return 0;
    int32_t columns = cell->ColSpan;
    const int32_t rowSpan = cell->RowSpan;
    if (columns > 1) UnmergeCell(Row, Col, false, true);
    int32_t last = Col + columns - 1;
    if (columns >= Count) {
        // Enough columns: merge them back into Count groups from the right.
        while (columns > 0 && Count > 0) {
            const int32_t group = columns / Count;
            MergeCells({Row, last - group + 1, rowSpan, group}, true, true);
            last -= group;
            columns -= group;
            --Count;
        }
        return 0;
    }
    // Too few: spread the pieces over the columns from the right, adding
    // columns after each and merging the other rows' cells across them.
    int32_t added = 0;
    for (int32_t pieces = Count; pieces > 0 && columns > 0; --columns, --last) {
        const int32_t share = pieces / columns;
        pieces -= share;
        if (share <= 1) continue;
        InsertCols(last + 1, share - 1, last, true);
        added += share - 1;
        for (int32_t r = 0; r < this->Count(); ++r) {
            if (r >= Row && r < Row + rowSpan) continue;
            int32_t cr = 0, cc = 0, er = 0, ec = 0;
            TRPTableCellData* first = GetCoveringCell(r, last, cr, cc);
            TRPTableCellData* end = GetCoveringCell(r, last + share - 1, er, ec);
            if (!first || !end || cr != r) continue;
            MergeCells({cr, cc, first->RowSpan, ec + end->ColSpan - cc}, true, true);
        }
    }
    return added;
}

int32_t TRPTableRows::SplitCellHorizontally(int32_t Row, int32_t Col, int32_t Count) {
    if (Row < 0 || Col < 0 || Row >= this->Count() || Col >= GetColCount() || Count > kMaxTableRows)
        InvalidIndex();
    TRPTableCellData* cell = GetRow(Row)->GetCell(Col);
    if (Count <= 1 || !cell) return 0;
    int32_t rows = cell->RowSpan;
    const int32_t colSpan = cell->ColSpan;
    if (rows > 1) UnmergeCell(Row, Col, true, false);
    int32_t last = Row + rows - 1;
    if (rows >= Count) {
        while (rows > 0 && Count > 0) {
            const int32_t group = rows / Count;
            MergeCells({last - group + 1, Col, group, colSpan}, true, true);
            last -= group;
            rows -= group;
            --Count;
        }
        return 0;
    }
    int32_t added = 0;
    for (int32_t pieces = Count; pieces > 0 && rows > 0; --rows, --last) {
        const int32_t share = pieces / rows;
        pieces -= share;
        if (share <= 1) continue;
        InsertRows(last + 1, share - 1, last, true);
        added += share - 1;
        for (int32_t c = 0; c < GetColCount(); ++c) {
            if (c >= Col && c < Col + colSpan) continue;
            int32_t cr = 0, cc = 0, er = 0, ec = 0;
            TRPTableCellData* first = GetCoveringCell(last, c, cr, cc);
            TRPTableCellData* end = GetCoveringCell(last + share - 1, c, er, ec);
            if (!first || !end || cc != c) continue;
            MergeCells({cr, cc, er + end->RowSpan - cr, first->ColSpan}, true, true);
        }
    }
    return added;
}

int32_t TRPTableRows::SplitCellsVertically(TRPCellRect Rect, int32_t Count) {
    if (Rect.Row < 0 || Rect.Col < 0 ||
        Rect.Row + static_cast<int64_t>(Rect.RowCount) > this->Count() ||
        Rect.Col + static_cast<int64_t>(Rect.ColCount) > GetColCount())
        InvalidIndex();
    int32_t added = 0;
    for (int32_t c = Rect.Col + Rect.ColCount - 1; c >= Rect.Col; --c)
        for (int32_t r = Rect.Row; r < Rect.Row + Rect.RowCount; ++r)
            if (GetRow(r)->GetCell(c)) added += SplitCellVertically(r, c, Count);
    return added;
}

int32_t TRPTableRows::SplitCellsHorizontally(TRPCellRect Rect, int32_t Count) {
    if (Rect.Row < 0 || Rect.Col < 0 ||
        Rect.Row + static_cast<int64_t>(Rect.RowCount) > this->Count() ||
        Rect.Col + static_cast<int64_t>(Rect.ColCount) > GetColCount())
        InvalidIndex();
    int32_t added = 0;
    for (int32_t r = Rect.Row + Rect.RowCount - 1; r >= Rect.Row; --r)
        for (int32_t c = Rect.Col; c < Rect.Col + Rect.ColCount; ++c)
            if (GetRow(r)->GetCell(c)) added += SplitCellHorizontally(r, c, Count);
    return added;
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
