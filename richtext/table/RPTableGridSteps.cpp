// The reversible steps of the grid operations: spans, whole rows and
// columns taken out and put back, a merged cell split in two and joined,
// merging and its restoration, unmerging and its restoration, and cells
// replaced by empty ones and put back. Each step and its reverse are
// exact opposites, so that undo and redo give back the very same grid.
#include "richtext/table/RPTableGridAxis.h"
#include "richtext/table/RPTableItem.h"
#include "richtext/table/RPTableProps.h"
#include "richtext/table/RPTableUndo.h"

namespace richtext {

using namespace tablegrid;

namespace {

// The wanted width of a merged rectangle: per row the cells' pixel widths
// added, or their percent widths once one has a percent; a percent result
// beats every pixel result, the largest of each kind wins.
int32_t CombinedBestWidth(const TRPTableRows& Rows, const TRPCellRect& Rect) {
    // A negative BestWidth is a percent. A row with 100 and 50 gives 150 pixels; a second row with
    // -30 and 40 gives 30 percent, its pixels ignored, and the result is -30.
    int32_t pixels = 0, percents = 0;
    bool anyPercent = false;
    for (int32_t r = Rect.Row; r < Rect.Row + Rect.RowCount; ++r) {
        int64_t pixelSum = 0, percentSum = 0;
        bool percent = false;
        for (int32_t c = Rect.Col; c < Rect.Col + Rect.ColCount; ++c) {
            const TRPTableCellData* cell = Rows.GetRow(r)->GetCell(c);
            // A slot covered by another cell adds nothing; a spanning cell's width counts once, in
            // the row where it starts.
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
            // Percents are capped at 100, so -60 and -70 in one row give -100.
            percents = std::max(percents, static_cast<int32_t>(std::min<int64_t>(percentSum, 100)));
        } else {
            pixels = std::max(pixels, static_cast<int32_t>(std::min<int64_t>(pixelSum, INT32_MAX)));
        }
    }
    return anyPercent ? -percents : pixels;
}

// Moves the last Count items of From to the end of To as they are.
void MoveLastItems(TCustomRPData& From, TCustomRPData& To, int32_t Count) {
    // The index stays fixed while items leave: each extraction moves the next item up to it, so
    // the items arrive in their old order.
    const int32_t first = From.GetItemCount() - Count;
    for (int32_t i = 0; i < Count; ++i) {
        // The text is fetched and the checkpoint unlinked while the item is still in From; after
        // the extraction this index belongs to the next item.
        std::string text = From.GetRawItemText(first);
        if (TRPCPInfo* checkpoint = From.GetItem(first)->Checkpoint)
            From.UnlinkCheckpoint(*checkpoint, true);
        std::unique_ptr<TCustomRPItemInfo> item = From.ExtractItem(first);
        To.AppendItemUnchanged(std::move(text), std::move(item));
        To.AddSeqToList(To.GetItemCount() - 1);
        To.AddMarkerToList(To.GetItemCount() - 1);
    }
}

// Gives the covered slots right of the cell in its row cells of their own.
void UnmergeRowByCols(TRPTableRow& Row, int32_t Col, TRPTableCellData& Cell, int32_t Width,
                      int32_t RowSpan) {
    // The loop reads Cell.ColSpan, so it is reset only afterwards. RowSpan is how far each new
    // cell reaches down: 1 if the rows are being separated too, otherwise the merged cell's full
    // height.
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

// ---- recorded setters ----

void TRPTableRows::SetCellIntProperty(int32_t Row, int32_t Col, std::string_view Name,
                                      int64_t Value) {
    // The slot must hold a cell of its own; a covered one would give a null pointer here.
    TRPTableCellData& cell = *GetRow(Row)->GetCell(Col);
    if (rtl::GetOrdProp(cell, RPTableCellProps(), Name) == Value) return;
    // With an undo target the new value is handed to the recorder and nothing is set here, unlike
    // SetSpanWithUndo, which records the old value and then makes the change itself.
    if (const TRPTableUndoTarget t = GetUndoTarget()) {
        const uint32_t effects = rtl::GetPropInfo(RPTableCellProps(), Name, true).Data;
        t.Recorder->SetCellIntProperty(*t.Doc, t.ItemNo, Row, Col, Name, Value, effects);
        return;
    }
    rtl::SetOrdProp(cell, RPTableCellProps(), Name, Value);
}

void TRPTableRows::SetSpanWithUndo(int32_t Row, int32_t Col, bool IsColSpan, int32_t Span) {
    const TRPTableCellData& cell = *GetRow(Row)->GetCell(Col);
    const int32_t old = IsColSpan ? cell.ColSpan : cell.RowSpan;
    // An unchanged span adds no record.
    if (old == Span) return;
    if (const TRPTableUndoTarget t = GetUndoTarget())
        t.Recorder->Span(*t.Doc, t.ItemNo, IsColSpan, Row, Col, old);
    SetSpan(Row, Col, IsColSpan, Span);
}

// ---- steps ----

void TRPTableRows::SetSpan(int32_t Row, int32_t Col, bool IsColSpan, int32_t Span) {
    TRPTableCellData& cell = *GetRow(Row)->GetCell(Col);
    (IsColSpan ? cell.ColSpan : cell.RowSpan) = Span;
}

TRPTableLines TRPTableRows::TakeLines(bool ByRows, int32_t Index, int32_t Count) {
    TRPTableLines lines;
    lines.ByRows = ByRows;
    lines.Index = Index;
    lines.Count = Count;
    if (ByRows) {
        // The same index is used each time, because the following lines move up after each
        // removal.
        for (int32_t i = 0; i < Count; ++i)
            lines.Rows.push_back(DeleteWithoutFreeing(Index));
        return lines;
    }
    // Row by row, the slots come out in the order PutLines expects. Covered slots give null
    // entries, which keep their place in the list.
    for (int32_t r = 0; r < this->Count(); ++r)
        for (int32_t i = 0; i < Count; ++i)
            lines.Cells.emplace_back(
                static_cast<TRPTableCellData*>(GetRow(r)->DeleteWithoutFreeing(Index).release()));
    return lines;
}

void TRPTableRows::PutLines(TRPTableLines& Lines) {
    if (Lines.ByRows) {
        for (size_t i = 0; i < Lines.Rows.size(); ++i) {
            // The reference outlives the move on the next line: only ownership passes to the
            // table, the row object stays where it is.
            TRPTableRow& row = *Lines.Rows[i];
            InsertRowObject(Lines.Index + static_cast<int32_t>(i), std::move(Lines.Rows[i]));
            for (int32_t c = 0; c < row.Count(); ++c)
                if (TRPTableCellData* cell = row.GetCell(c)) {
                    cell->List = &row;
                    cell->ReattachToTable();
                }
        }
        Lines.Rows.clear();
        return;
    }
    // Columns need one entry per slot, null ones included: 4 rows and 2 columns make 8. A mismatch
    // throws before the grid is touched.
    if (Lines.Cells.size() != static_cast<size_t>(Count()) * Lines.Count)
        throw ERichPaneError("Invalid row or column index");
    for (int32_t r = 0; r < Count(); ++r)
        for (int32_t i = 0; i < Lines.Count; ++i) {
            std::unique_ptr<TRPTableCellData>& cell =
                Lines.Cells[static_cast<size_t>(r) * Lines.Count + i];
            // The raw pointer is kept because the entry is empty after the move; it is null for a
            // covered slot.
            TRPTableCellData* placed = cell.get();
            GetRow(r)->InsertCellObject(Lines.Index + i, std::move(cell));
            if (placed) placed->ReattachToTable();
        }
    Lines.Cells.clear();
}

// SecondLine must lie inside the cell, after its first line. The content stays with the first
// part; the second gets only the attributes.
void TRPTableRows::SplitCellAt(bool ByRows, int32_t Row, int32_t Col, int32_t SecondLine,
                               bool Shrink) {
    const TGridAxis a(*this, ByRows);
    TRPTableCellData& cell = *GetRow(Row)->GetCell(Col);
    const int32_t line = ByRows ? Row : Col, pos = ByRows ? Col : Row;
    const int32_t oldSpan = a.Span(cell);
    const int32_t newSpan = line + oldSpan - SecondLine;
    TRPTableCellData& rest = a.NewCell(SecondLine, pos);
    rest.CopyCellAttributes(cell, true, 1, 1);
    a.CrossSpan(rest) = a.CrossSpan(cell);
    a.Span(rest) = newSpan;
    // Must come before the cell itself shrinks, as it scales the undivided size: 100 over 5 lines
    // gives the 3-line part 60 and, with Shrink, the other 40.
    a.SetBest(rest, Scaled(a.Best(cell), newSpan, oldSpan));
    if (Shrink) a.SetBest(cell, Scaled(a.Best(cell), oldSpan - newSpan, oldSpan));
    a.Span(cell) = oldSpan - newSpan;
}

// Reverses SplitCellAt and drops the second cell. The old size is passed in because it cannot be
// summed back: 5 split over two single lines gives 2 and 2.
void TRPTableRows::JoinCell(bool ByRows, int32_t Row, int32_t Col, int32_t SecondLine,
                            int32_t OldBest) {
    const TGridAxis a(*this, ByRows);
    TRPTableCellData& cell = *GetRow(Row)->GetCell(Col);
    const int32_t pos = ByRows ? Col : Row;
    const int32_t restSpan = a.Span(*a.Cell(SecondLine, pos));
    (void)GetRow(a.RowOf(SecondLine, pos))->SetItem(a.ColOf(SecondLine, pos), nullptr);
    a.Span(cell) += restSpan;
    a.SetBest(cell, OldBest);
}

std::vector<TRPMergedCell> TRPTableRows::DoMergeCells(const TRPCellRect& Rect,
                                                      bool CombineBestWidth) {
    TRPTableCellData& target = *GetRow(Rect.Row)->GetCell(Rect.Col);
    // The width is worked out while the cells are still in their slots, since the loop below
    // empties them.
    if (CombineBestWidth) target.SetBestWidth(CombinedBestWidth(*this, Rect));
    std::vector<TRPMergedCell> taken;
    for (int32_t r = Rect.Row; r < Rect.Row + Rect.RowCount; ++r)
        for (int32_t c = Rect.Col; c < Rect.Col + Rect.ColCount; ++c) {
            TRPTableCellData* cell = GetRow(r)->GetCell(c);
            if (!cell || cell == &target) continue;
            // The count tells RestoreMergedCells how many items to take back. A cell without
            // content keeps what it has and is noted with 0.
            int32_t items = 0;
            if (cell->HasContent(false)) {
                items = cell->GetItemCount();
                target.AppendItemsFrom(cell);
            }
            // The cell leaves the grid, so it must not come back from the undo record marked as
            // selected.
            cell->State &= ~rpstCellSelected;
            taken.push_back({r, c, items, GetRow(r)->SetItem(c, nullptr)});
        }
    target.RowSpan = Rect.RowCount;
    target.ColSpan = Rect.ColCount;
    return taken;
}

void TRPTableRows::RestoreMergedCells(int32_t Row, int32_t Col, int32_t OldRowSpan,
                                      int32_t OldColSpan, int32_t OldBestWidth,
                                      std::vector<TRPMergedCell>& Cells) {
    TRPTableCellData& target = *GetRow(Row)->GetCell(Col);
    target.BestWidth = OldBestWidth;
    // Backwards, because each cell's items lie at the end of the target once those of later cells
    // are gone. If two cells gave 2 and then 3 items, the last 3 go back first, then the 2.
    for (auto it = Cells.rbegin(); it != Cells.rend(); ++it) {
        TRPTableCellData& cell = *it->Cell;
        (void)GetRow(it->Row)->SetItem(it->Col, std::move(it->Cell));
        cell.ReattachToTable();
        if (it->ItemCount > 0) {
            // The cell was emptied when it gave its items away.
            cell.Clear();
            MoveLastItems(target, cell, it->ItemCount);
        }
    }
    target.RowSpan = OldRowSpan;
    target.ColSpan = OldColSpan;
    Cells.clear();
}

void TRPTableRows::DoUnmergeCell(int32_t Row, int32_t Col, bool UnmergeRows, bool UnmergeCols) {
    TRPTableCellData& cell = *GetRow(Row)->GetCell(Col);
    int32_t width = cell.BestWidth;
    if (UnmergeCols) {
        // A width of 100 over 3 columns gives 33 each. A width of 2 would give 0, so it becomes 1,
        // or -1 for a percent, and the parts still have a wanted width of the same kind.
        width = cell.BestWidth / cell.ColSpan;
        if (width == 0 && cell.BestWidth != 0) width = cell.BestWidth > 0 ? 1 : -1;
    }
    if (UnmergeRows) {
        const int32_t span = cell.RowSpan;
        // Each lower row first gets one part as wide as the whole cell; if the columns are
        // separated too, that part is then divided within its row.
        for (int32_t r = Row + 1; r < Row + span; ++r) {
            TRPTableRow& row = *GetRow(r);
            auto part = std::make_unique<TRPTableCellData>(&row);
            part->CopyCellAttributes(cell, true, 1, span);
            part->ColSpan = cell.ColSpan;
            TRPTableCellData& placed = *part;
            (void)row.SetItem(Col, std::move(part));
            if (UnmergeCols) UnmergeRowByCols(row, Col, placed, width, 1);
        }
        // The new parts already copied their share of the height, so the cell's own may now be
        // divided.
        cell.SetBestHeight(cell.BestHeight / span);
        cell.RowSpan = 1;
    }
    // The cell's own row comes last, since this resets the ColSpan the lower rows copied. If only
    // the columns are separated, RowSpan is still the full height and each new cell reaches down
    // as far.
    if (UnmergeCols) UnmergeRowByCols(*GetRow(Row), Col, cell, width, cell.RowSpan);
}

// Drops the parts and writes the recorded sizes back, as the divisions lost their remainders: 100
// over 3 rows left 33 each.
void TRPTableRows::RestoreUnmergedCell(int32_t Row, int32_t Col, int32_t RowSpan, int32_t ColSpan,
                                       int32_t BestWidth, int32_t BestHeight) {
    for (int32_t r = Row; r < Row + RowSpan; ++r)
        for (int32_t c = Col; c < Col + ColSpan; ++c)
            if (r != Row || c != Col) (void)GetRow(r)->SetItem(c, nullptr);
    TRPTableCellData& cell = *GetRow(Row)->GetCell(Col);
    cell.RowSpan = RowSpan;
    cell.ColSpan = ColSpan;
    cell.BestWidth = BestWidth;
    cell.BestHeight = BestHeight;
}

std::vector<std::unique_ptr<TRPTableCellData>>
TRPTableRows::ReplaceByEmptyCells(const TRPIntegerList& RowIndexes,
                                  const TRPIntegerList& ColIndexes) {
    std::vector<std::unique_ptr<TRPTableCellData>> taken;
    for (int32_t i = 0; i < RowIndexes.Count(); ++i) {
        TRPTableRow& row = *GetRow(RowIndexes.GetItem(i));
        const int32_t col = ColIndexes.GetItem(i);
        TRPTableCellData* old = row.GetCell(col);
        if (!old) {
            // The null entry keeps the result in step with the index lists, which
            // RestoreClearedCells reads side by side.
            taken.push_back(nullptr);
            continue;
        }
        auto fresh = std::make_unique<TRPTableCellData>(&row);
        fresh->CopyCellAttributes(*old, true, 1, 1);
        fresh->CopyCellPosition(*old);
        // The new cell must span as far as the old one, or the slots under it would be covered by
        // no cell.
        fresh->RowSpan = old->RowSpan;
        fresh->ColSpan = old->ColSpan;
        // The selection passes to the new cell here, before the mark is removed from the old one.
        fresh->State |= old->State & rpstCellSelected;
        ResetContent(*fresh, FirstUntaggedTextStyle(*old), ParaOfFirstItem(*old));
        old->State &= ~rpstCellSelected;
        taken.push_back(row.SetItem(col, std::move(fresh)));
    }
    return taken;
}

void TRPTableRows::RestoreClearedCells(std::vector<std::unique_ptr<TRPTableCellData>>& Cells,
                                       const TRPIntegerList& RowIndexes,
                                       const TRPIntegerList& ColIndexes) {
    for (size_t i = 0; i < Cells.size() && static_cast<int32_t>(i) < RowIndexes.Count(); ++i) {
        // A null entry stands for a slot that was covered when it was cleared; it is left as it
        // is.
        if (!Cells[i]) continue;
        TRPTableCellData& cell = *Cells[i];
        (void)GetRow(RowIndexes.GetItem(static_cast<int32_t>(i)))
            ->SetItem(ColIndexes.GetItem(static_cast<int32_t>(i)), std::move(Cells[i]));
        // The replaced empty cell is gone by now, and the old one is attached only once it sits in
        // its slot again.
        cell.ReattachToTable();
    }
    Cells.clear();
}

} // namespace richtext
