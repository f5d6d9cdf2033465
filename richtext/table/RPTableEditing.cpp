// The table's editing operations at the item level and its programmatic
// cell selection. Each operation checks its arguments, closes the cell
// being edited, runs the grid operation (in an editor as one undo group),
// keeps the selection sensible and marks the table changed; the grid work
// and its undo records are the rows' own.
#include "richtext/table/RPTableItem.h"

#include <algorithm>

namespace richtext {

namespace {

// Turns commands on rows, columns and cells into calls on the grid. The cell selection is stored
// as an anchor and signed offsets; GetSelectionBounds makes a rectangle of it, and the commands
// for selected cells hand that to the ones that take indexes. Editing is closed before the grid is
// changed, because an open editor holds its cell's items, and AfterGridChange then drops the
// layout. The rptsHasSelection flag, the anchor and the mark on each cell must agree, so
// UpdateCellSelection follows a change to them.
TCustomRPFormattedData* FormattedOf(TCustomRPData* Data) {
    return dynamic_cast<TCustomRPFormattedData*>(Data);
}

[[noreturn]] void InvalidIndex() {
    throw ERichPaneError("Invalid row or column index");
}

// The rectangle from the anchor's covering cell to the corner's.
bool CornerRect(const TRPTableRows& Rows, int32_t Row, int32_t Col, int32_t RowOffs,
                int32_t ColOffs, TRPCellRect& Rect) {
    int32_t r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    const TRPTableCellData* a = Rows.GetCoveringCell(Row, Col, r1, c1);
    const TRPTableCellData* b = Rows.GetCoveringCell(Row + RowOffs, Col + ColOffs, r2, c2);
    if (!a || !b) return false;
    // The offsets may be negative. With a single cell at anchor (2, 2) and offsets -1 and -2, the
    // corner is (1, 0); if the cell there has a ColSpan of 2, the rectangle starts at row 1,
    // column 0 and has max(3, 2) - 1 = 2 rows and max(3, 2) - 0 = 3 columns.
    Rect.Row = std::min(r1, r2);
    Rect.Col = std::min(c1, c2);
    Rect.RowCount = std::max(r1 + a->RowSpan, r2 + b->RowSpan) - Rect.Row;
    Rect.ColCount = std::max(c1 + a->ColSpan, c2 + b->ColSpan) - Rect.Col;
    return true;
}

} // namespace

// ---- selection ----

bool TRPTableItemInfo::GetSelectionBounds(bool IncludeEditedCell, TRPCellRect& Rect) {
    // A selection without an anchor cannot be turned into a rectangle. It is dropped here together
    // with the mouse drag, so even this query can change the table's state.
    if ((TableState & rptsHasSelection) && (SelStartRow < 0 || SelStartCol < 0)) {
        TableState &= ~rptsHasSelection;
        MouseSelecting = false;
        if (TCustomRPFormattedData* doc = FormattedOf(Rows->MainRPData)) ReleaseDocMouse(*doc);
        UpdateCellSelection();
    }
    // A cell selection comes before the edited cell; if its corners have no cells the answer is
    // false, and the edited cell is not tried.
    if (TableState & rptsHasSelection)
        return CornerRect(*Rows, SelStartRow, SelStartCol, SelRowOffs, SelColOffs, Rect);
    ValidateEditedCell();
    if (!IncludeEditedCell || EditedRow < 0) return false;
    // ValidateEditedCell has made sure that this slot holds a cell.
    const TRPTableCellData& cell = *GetCell(EditedRow, EditedCol);
    Rect = {EditedRow, EditedCol, cell.RowSpan, cell.ColSpan};
    return true;
}

// Widens the rectangle by merged cells that reach out of it between the two corners. Looking at
// the edges is enough for that, since a cell that sticks out has to cover a slot on an edge.
bool TRPTableItemInfo::GetNormalizedSelectionBounds(bool IncludeEditedCell, TRPCellRect& Rect) {
    if (!GetSelectionBounds(IncludeEditedCell, Rect)) return false;
    if (!(TableState & rptsHasSelection)) return true;
    // One pass along the four edges of the anchor-to-corner rectangle.
    const int32_t top = std::min(SelStartRow, SelStartRow + SelRowOffs);
    const int32_t bottom = std::max(SelStartRow, SelStartRow + SelRowOffs);
    const int32_t left = std::min(SelStartCol, SelStartCol + SelColOffs);
    const int32_t right = std::max(SelStartCol, SelStartCol + SelColOffs);
    // Kept as ends and not as counts, because the top and left may still move; the counts are
    // worked out last.
    int32_t r2 = Rect.Row + Rect.RowCount, c2 = Rect.Col + Rect.ColCount;
    const auto grow = [&](int32_t r, int32_t c) {
        int32_t cr = 0, cc = 0;
        if (const TRPTableCellData* cell = Rows->GetCoveringCell(r, c, cr, cc)) {
            Rect.Row = std::min(Rect.Row, cr);
            Rect.Col = std::min(Rect.Col, cc);
            // With row 0, columns 0 to 2 selected and a cell of two rows at (0, 1), r2 goes from 1
            // to 2 and the rectangle gets two rows.
            r2 = std::max(r2, cr + cell->RowSpan);
            c2 = std::max(c2, cc + cell->ColSpan);
        }
    };
    for (int32_t c = left; c <= right; ++c) {
        grow(top, c);
        grow(bottom, c);
    }
    for (int32_t r = top; r <= bottom; ++r) {
        grow(r, left);
        grow(r, right);
    }
    Rect.RowCount = r2 - Rect.Row;
    Rect.ColCount = c2 - Rect.Col;
    return true;
}

bool TRPTableItemInfo::IsCellSelected(int32_t Row, int32_t Col) const {
    if (!(TableState & rptsHasSelection) || SelStartRow < 0 || SelStartCol < 0) return false;
    TRPCellRect rect;
    int32_t cr = 0, cc = 0;
    const TRPTableCellData* cell = Rows->GetCoveringCell(Row, Col, cr, cc);
    if (!cell || !CornerRect(*Rows, SelStartRow, SelStartCol, SelRowOffs, SelColOffs, rect))
        return false;
    // A cell counts as selected if it overlaps the rectangle at all. For columns 1 to 2, a cell at
    // column 0 with a ColSpan of 2 is in, as 0 < 3 and 2 > 1; with a ColSpan of 1 it is out, as 1
    // > 1 fails.
    return cc < rect.Col + rect.ColCount && cc + cell->ColSpan > rect.Col &&
           cr < rect.Row + rect.RowCount && cr + cell->RowSpan > rect.Row;
}

// Stores the answer of IsCellSelected in each cell's State. The marks do not follow by themselves,
// so this has to run again after the anchor, the offsets or the spans change.
void TRPTableItemInfo::UpdateCellSelection() {
    Rows->ForEachCell([this](TRPTableCellData& cell, int32_t r, int32_t c) {
        if (IsCellSelected(r, c)) {
            cell.State |= rpstCellSelected;
            return;
        }
        cell.State &= ~rpstCellSelected;
        // Only the anchor cell keeps a selection of its own text.
        if (r != SelStartRow || c != SelStartCol) cell.Deselect(nullptr, false);
    });
}

// The offsets lead from the anchor to the opposite corner, so 0, 0 selects a single cell and
// negative values select up or left.
void TRPTableItemInfo::Select(int32_t StartRow, int32_t StartCol, int32_t RowOffs,
                              int32_t ColOffs) {
    if (!(TableState & rptsInserted)) return;
    CheckIndexes(StartRow, StartCol);
    // Both corners are checked before editing is closed or the selection is touched.
    CheckIndexes(StartRow + RowOffs, StartCol + ColOffs);
    ClearEditedCell();
    TCustomRPFormattedData* doc = FormattedOf(Rows->MainRPData);
    // A document that does not allow selection leaves the cells unselected, but the edited cell
    // has been closed by then.
    if (!doc || !doc->GetOptions().Contains(rpoAllowSelection)) return;
    doc->SetPartiallySelectedItem(this);
    TableState |= rptsHasSelection;
    SelStartRow = StartRow;
    SelStartCol = StartCol;
    SelRowOffs = RowOffs;
    SelColOffs = ColOffs;
    UpdateCellSelection();
    doc->InvalidateControl();
    doc->DoSelect();
}

void TRPTableItemInfo::SelectRows(int32_t FirstRow, int32_t Count) {
    // An offset is one less than the count: rows 2 to 4 of a table with four columns become
    // Select(2, 0, 2, 3).
    Select(FirstRow, 0, Count - 1, GetColCount() - 1);
}

void TRPTableItemInfo::SelectCols(int32_t FirstCol, int32_t Count) {
    Select(0, FirstCol, GetRowCount() - 1, Count - 1);
}

void TRPTableItemInfo::Deselect() {
    ClearEditedCell();
    TableState &= ~rptsHasSelection;
    // Reset before the update below: with the anchor at -1 no cell matches it, so each one loses
    // its mark and the selection of its text.
    SelStartRow = SelStartCol = -1;
    SelRowOffs = SelColOffs = 0;
    MouseSelecting = false;
    UpdateCellSelection();
    if (TCustomRPFormattedData* doc = FormattedOf(Rows->MainRPData)) {
        doc->InvalidateControl();
        doc->DoSelect();
    }
}

// ---- shared steps ----

void TRPTableItemInfo::AfterGridChange() {
    FormattingInfo.Clear();
    Changed();
}

bool TRPTableItemInfo::DoCellEditing(int32_t Row, int32_t Col, bool Automatic) {
    // Without a handler editing is allowed; a handler refuses by setting allow to false.
    bool allow = true;
    if (OnCellEditing) OnCellEditing(*this, Row, Col, Automatic, allow);
    return allow;
}

void TRPTableItemInfo::ReopenEditing(int32_t Row, int32_t Col) {
    // The test for an empty grid also protects the clamping below, which needs an upper bound of
    // at least 0.
    if (!Options.Contains(rptoEditing) || GetRowCount() == 0 || GetColCount() == 0) return;
    if (!(TableState & rptsInEditor)) return;
    // Deleting lines at the end can leave the position outside: row 4 in a table that now has
    // three rows becomes row 2.
    Row = std::clamp(Row, 0, GetRowCount() - 1);
    Col = std::clamp(Col, 0, GetColCount() - 1);
    int32_t cr = 0, cc = 0;
    if (!Rows->GetCoveringCell(Row, Col, cr, cc) || !DoCellEditing(cr, cc, false)) return;
    // Asked once, here: the editor then opens without asking again.
    EditedRow = cr;
    EditedCol = cc;
    EditCellImpl(cr, cc, true);
}

// ---- inserting ----

bool TRPTableItemInfo::SelectionOrBeep(TRPCellRect& Rect) {
    if (GetSelectionBounds(true, Rect)) return true;
    if (Rows->MainRPData) Rows->MainRPData->Beep();
    return false;
}

void TRPTableItemInfo::InsertCols(int32_t Index, int32_t Count, int32_t CopyIndex, bool Select) {
    // Index may equal the column count, which adds the new columns after the last one. CopyIndex
    // must be an existing column or -1.
    if (Index < 0 || Index > GetColCount() || CopyIndex < -1 || CopyIndex >= GetColCount())
        InvalidIndex();
    ClearEditedCell();
    {
        // The block ends the undo group before the selection is changed.
        TRPTableUndoGroup group(*this);
        Rows->InsertCols(Index, Count, CopyIndex, true);
    }
    // The new columns now start at Index, so this selects exactly them.
    if (Select && Count > 0) SelectCols(Index, Count);
    AfterGridChange();
}

void TRPTableItemInfo::InsertRows(int32_t Index, int32_t Count, int32_t CopyIndex, bool Select) {
    if (Index < 0 || Index > GetRowCount() || CopyIndex < -1 || CopyIndex >= GetRowCount())
        InvalidIndex();
    ClearEditedCell();
    {
        TRPTableUndoGroup group(*this);
        Rows->InsertRows(Index, Count, CopyIndex, true);
    }
    if (Select && Count > 0) SelectRows(Index, Count);
    AfterGridChange();
}

void TRPTableItemInfo::InsertColsLeft(int32_t Count) {
    if (TRPCellRect r; SelectionOrBeep(r)) InsertCols(r.Col, Count, r.Col, true);
}

void TRPTableItemInfo::InsertColsRight(int32_t Count) {
    if (TRPCellRect r; SelectionOrBeep(r))
        InsertCols(r.Col + r.ColCount, Count, r.Col + r.ColCount - 1, true);
}

void TRPTableItemInfo::InsertRowsAbove(int32_t Count) {
    if (TRPCellRect r; SelectionOrBeep(r)) InsertRows(r.Row, Count, r.Row, true);
}

void TRPTableItemInfo::InsertRowsBelow(int32_t Count) {
    // The same for rows: they go in below the last selected row, which is also the one to copy.
    if (TRPCellRect r; SelectionOrBeep(r))
        InsertRows(r.Row + r.RowCount, Count, r.Row + r.RowCount - 1, true);
}

// ---- deleting ----

void TRPTableItemInfo::DeleteLines(bool ByRows, int32_t Index, int32_t Count, bool Decrease) {
    if (Rows->IsEmpty()) return;
    const int32_t lines = ByRows ? GetRowCount() : GetColCount();
    if (Index < 0 || Index >= lines || Count <= 0 || (Index == 0 && Count > lines)) InvalidIndex();
    // Editing goes on in the cell it was in, moved with the lines that go;
    // without one, in the first cell of the first line after them.
    ValidateEditedCell();
    // Copied now because Deselect below clears the edited position.
    int32_t row = EditedRow, col = EditedCol;
    // Refers to the row or the column, whichever is being deleted, so one piece of code moves the
    // position for both.
    int32_t& line = ByRows ? row : col;
    if (line < 0) {
        row = col = 0;
        // Set after the zeros, since line is one of the two variables just reset.
        line = Index;
    } else if (line >= Index + Count) {
        // Editing in row 5 while rows 1 and 2 go: 5 >= 1 + 2, so it moves to row 3. A position
        // before the deleted lines, or among them, keeps its number.
        line -= Count;
    }
    Deselect();
    {
        TRPTableUndoGroup group(*this);
        if (ByRows)
            Rows->DeleteRows(Index, Count, Decrease);
        else
            Rows->DeleteCols(Index, Count, Decrease);
    }
    // Limits the position to the lines that are left and asks the application before it opens the
    // editor.
    ReopenEditing(row, col);
    AfterGridChange();
}

void TRPTableItemInfo::DeleteRows(int32_t Index, int32_t Count, bool DecreaseHeight) {
    DeleteLines(true, Index, Count, DecreaseHeight);
}

void TRPTableItemInfo::DeleteCols(int32_t Index, int32_t Count, bool DecreaseWidth) {
    DeleteLines(false, Index, Count, DecreaseWidth);
}

void TRPTableItemInfo::DeleteSelectedRows() {
    if (TRPCellRect r; SelectionOrBeep(r)) DeleteRows(r.Row, r.RowCount, true);
}

void TRPTableItemInfo::DeleteSelectedCols() {
    if (TRPCellRect r; SelectionOrBeep(r)) DeleteCols(r.Col, r.ColCount, true);
}

void TRPTableItemInfo::DeleteEmptyRows() {
    // The outer group spans the whole loop, so the single deletions belong to one operation.
    TRPTableUndoGroup group(*this);
    // Goes from the bottom up, so a deletion does not shift the rows still to be looked at.
    for (int32_t r = GetRowCount() - 1; r >= 0; --r)
        if (Rows->HasRowWithoutCells(r, 1, 0, GetColCount(), 0, 0)) DeleteRows(r, 1, false);
}

void TRPTableItemInfo::DeleteEmptyCols() {
    TRPTableUndoGroup group(*this);
    // From right to left for the same reason as with the rows.
    for (int32_t c = GetColCount() - 1; c >= 0; --c)
        if (Rows->HasColWithoutCells(c, 1, 0, GetRowCount(), 0, 0)) DeleteCols(c, 1, false);
}

// ---- merging, splitting, unmerging ----

void TRPTableItemInfo::MergeCells(int32_t TopRow, int32_t LeftCol, int32_t ColCount,
                                  int32_t RowCount, bool AllowEmptyLines) {
    ClearEditedCell();
    {
        TRPTableUndoGroup group(*this);
        // The rectangle takes the row count before the column count, the other way round from this
        // method's parameters.
        Rows->MergeCells({TopRow, LeftCol, RowCount, ColCount}, AllowEmptyLines, true);
    }
    // The spans have changed, so the marks in the cells are worked out again.
    UpdateCellSelection();
    AfterGridChange();
}

void TRPTableItemInfo::MergeSelectedCells(bool AllowEmptyLines) {
    TRPCellRect r;
    // Passes false: merging needs a real cell selection, and an edited cell alone is not enough.
    if (!GetSelectionBounds(false, r)) return;
    MergeCells(r.Row, r.Col, r.ColCount, r.RowCount, AllowEmptyLines);
}

bool TRPTableItemInfo::CanMergeSelectedCells(bool AllowEmptyLines) {
    TRPCellRect r;
    // Uses the same bounds as MergeSelectedCells, so the answer is about the cells that would be
    // merged.
    return GetSelectionBounds(false, r) && Rows->CanMergeCells(r, AllowEmptyLines);
}

void TRPTableItemInfo::SplitSelectedCellsVertically(int32_t ColCount) {
    TRPCellRect r;
    // Read before ClearEditedCell, as the edited cell may be all there is to split.
    if (!GetSelectionBounds(true, r)) return;
    ClearEditedCell();
    int32_t added = 0;
    {
        TRPTableUndoGroup group(*this);
        added = Rows->SplitCellsVertically(r, ColCount);
    }
    // Selects the old columns and the added ones: 2 selected and 2 added give a column offset of
    // 3, that is four columns.
    Select(r.Row, r.Col, r.RowCount - 1, added + r.ColCount - 1);
    AfterGridChange();
}

void TRPTableItemInfo::SplitSelectedCellsHorizontally(int32_t RowCount) {
    TRPCellRect r;
    if (!GetSelectionBounds(true, r)) return;
    ClearEditedCell();
    int32_t added = 0;
    {
        TRPTableUndoGroup group(*this);
        added = Rows->SplitCellsHorizontally(r, RowCount);
    }
    // As for the vertical split, but here it is the rows that have grown in number.
    Select(r.Row, r.Col, added + r.RowCount - 1, r.ColCount - 1);
    AfterGridChange();
}

void TRPTableItemInfo::UnmergeSelectedCells(bool UnmergeRows, bool UnmergeCols) {
    TRPCellRect r;
    if (!GetSelectionBounds(true, r)) return;
    // The edited cell keeps its place through unmerging: its editor opens
    // again there as it was, without asking the application anew.
    CloseEditorForReformat();
    ClearEditedCell();
    // Declared before the undo group and so run after it: the group is closed by the time the
    // editor opens again. It also runs if unmerging throws.
    TRPFinally reopen([&] {
        ReopenEditorAfterReformat();
        UpdateCellSelection();
        AfterGridChange();
    });
    TRPTableUndoGroup group(*this);
    Rows->UnmergeCells(r, UnmergeRows, UnmergeCols);
}

// ---- emptying the selected cells ----

bool TRPTableItemInfo::CanDeleteInnerSelection() const {
    if (!Options.Contains(rptoEditing)) return false;
    // The cells are asked only for a cell selection inside an editor; in other cases the editing
    // option alone decides.
    if (!(TableState & rptsHasSelection) || !(TableState & rptsInEditor)) return true;
    bool deletable = true;
    Rows->ForEachCell([&](const TRPTableCellData& cell, int32_t r, int32_t c) {
        if (deletable && IsCellSelected(r, c) && !cell.IsCellDeletable()) deletable = false;
    });
    return deletable;
}

void TRPTableItemInfo::DeleteInnerSelection() {
    TRPCellRect rect;
    if (!GetSelectionBounds(false, rect)) return;
    TRPIntegerList rows, cols;
    Rows->ForEachCell([&](const TRPTableCellData&, int32_t r, int32_t c) {
        // The application is asked about each cell, and refused cells keep their content. All
        // answers are collected before the first cell is emptied, in two lists that stay in step.
        if (IsCellSelected(r, c) && DoCellEditing(r, c, true)) {
            rows.Add(r);
            cols.Add(c);
        }
    });
    if (rows.Count() == 0) return;
    const TRPTableUndoTarget target = GetUndoTarget();
    const int32_t itemNo = target ? target.ItemNo : -1;
    // The width has to be measured before the cells are emptied, since ReformatAfterChange gets it
    // afterwards as the old width. Without an undo target the cells are still emptied, but these
    // steps are skipped.
    const int32_t oldWidth = target ? target.Recorder->MeasureBeforeChange(*target.Doc, itemNo) : 0;
    {
        TRPTableUndoGroup group(*this);
        Rows->ClearCells(rows, cols);
    }
    AfterGridChange();
    if (target) {
        target.Recorder->ReformatAfterChange(*target.Doc, itemNo, oldWidth);
        target.Recorder->DoChange(*target.Doc);
    }
    if (TCustomRPFormattedData* doc = FormattedOf(Rows->MainRPData)) doc->InvalidateControl();
}

void TRPTableItemInfo::ApplyToCells(int32_t Kind, int32_t UserData, bool SelectedOnly) {
    if (!Options.Contains(rptoEditing) || !RPTableApplyToCells) return;
    // Asking for selected cells when none are selected does nothing; it does not fall back to the
    // whole table. The work is done through RPTableApplyToCells, which may be unset.
    if (SelectedOnly && !(TableState & rptsHasSelection)) return;
    RPTableApplyToCells(*this, Kind, UserData, SelectedOnly);
}

} // namespace richtext
