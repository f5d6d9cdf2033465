/*
 * Takes back changes made to a table, and redoes them by the same code. The records for properties
 * and the grid find their table through ItemIndex, put its present state into a reverse record and
 * restore what they saved; undoing the reverse record is the redo. Grid records also own the cells
 * taken out of the table. Text edited in cells travels as nested undo groups instead, replayed in
 * the cell's reopened editor or in a hidden temporal one.
 */
#include "richtext/editor/RPTableUndoRecords.h"

#include "richtext/editor/RPTableInplaceEdit.h"
#include "richtext/editor/RPTableTemporalEditor.h"

#include "richtext/table/RPTableBackground.h"
#include "richtext/table/RPTableItem.h"

#include <algorithm>

namespace richtext {

namespace {

// Moves every group of From to the end of To.
void MoveGroups(TRPUndoList& From, TRPUndoList& To, TCustomRichPaneEdit* Editor) {
    // Taking from the front and adding at the end keeps the groups in order; From ends up empty.
    while (From.Count() > 0)
        To.AddInfos(From.DeleteWithoutFreeing(0), Editor);
}

// Tells the cells, in whole rows and in the loose list, that the undo record holds them now and
// not the table. Places without a cell are null and skipped.
void DetachLines(TRPTableLines& Lines, TRPUndoInfo* Owner) {
    for (auto& row : Lines.Rows)
        for (int32_t c = 0; c < row->Count(); ++c)
            if (TRPTableCellData* cell = row->GetCell(c)) cell->DetachFromTable(Owner);
    for (auto& cell : Lines.Cells)
        if (cell) cell->DetachFromTable(Owner);
}

} // namespace

// ItemIndex is only a number, so the item found there is checked; a null item fails the cast as
// well and throws.
TRPTableItemInfo& RPTableAt(TRPEditRPData& Data, int32_t ItemIndex) {
    auto* table = dynamic_cast<TRPTableItemInfo*>(Data.GetItem(ItemIndex));
    if (!table) throw ERichPaneError("The undo record's item is not a table");
    return *table;
}

TRPTableCellData* RPChangedTableCell(TRPEditRPData& Data, int32_t ItemIndex, int32_t Row,
                                     int32_t Col) {
    TRPTableItemInfo& table = RPTableAt(Data, ItemIndex);
    // The table's layout is to be redone.
    table.Changed();
    return table.GetCell(Row, Col);
}

TRPTableItemInfo& TRPTableUndoInfo::Table(TRPEditRPData& Data) const {
    return RPTableAt(Data, ItemIndex);
}

// ---- properties ----

void TRPUndoModifyVisibleBorders::Undo(TRPEditRPData& Data) {
    TRPTableItemInfo& table = Table(Data);
    // A negative row or column stands for the table's own borders.
    TRPBooleanRect& borders = RowIndex < 0 || ColumnIndex < 0
                                  ? *table.VisibleBorders
                                  : *table.GetCell(RowIndex, ColumnIndex)->VisibleBorders;
    // borders refers to the live values, so they are copied to the reverse record before SetValues
    // overwrites them.
    if (auto* reverse =
            RPAddTableUndoRecord<TRPUndoModifyVisibleBorders>(Data, ItemIndex, false, false)) {
        reverse->RowIndex = RowIndex;
        reverse->ColumnIndex = ColumnIndex;
        reverse->LeftVisible = borders.Left;
        reverse->RightVisible = borders.Right;
        reverse->TopVisible = borders.Top;
        reverse->BottomVisible = borders.Bottom;
    }
    borders.SetValues(LeftVisible, TopVisible, RightVisible, BottomVisible);
    table.Changed();
}

void TRPUndoModifyRowVAlign::Undo(TRPEditRPData& Data) {
    TRPTableItemInfo& table = Table(Data);
    TRPTableRow& row = *table.Rows->GetRow(RowIndex);
    // The row's present alignment has to be saved before the line below the block replaces it.
    if (auto* reverse =
            RPAddTableUndoRecord<TRPUndoModifyRowVAlign>(Data, ItemIndex, false, false)) {
        reverse->RowIndex = RowIndex;
        reverse->SavedVAlign = row.VAlign;
    }
    row.VAlign = SavedVAlign;
    table.Changed();
}

void TRPUndoModifyBackgroundImage::Undo(TRPEditRPData& Data) {
    TRPTableItemInfo& table = Table(Data);
    // The saved picture goes back; the displaced one moves on to the
    // reverse record (or dies with this one).
    RPExchangeBackgroundImage(table.BackgroundOf(RowIndex, ColumnIndex), SavedImage, SavedStyle);
    // The exchange has already run, so the members now describe what was displaced, which is what
    // the reverse record needs.
    if (auto* reverse =
            RPAddTableUndoRecord<TRPUndoModifyBackgroundImage>(Data, ItemIndex, false, false)) {
        reverse->RowIndex = RowIndex;
        reverse->ColumnIndex = ColumnIndex;
        reverse->SavedImage = std::move(SavedImage);
        reverse->SavedStyle = SavedStyle;
    }
    table.Changed();
}

// ---- the grid ----

void TRPUndoSpan::Undo(TRPEditRPData& Data) {
    TRPTableItemInfo& table = Table(Data);
    const TRPTableCellData& cell = *table.GetCell(RowIndex, ColumnIndex);
    // A column span changed from 1 to 3 left OldSpanValue 1: undo stores the present 3 in the
    // reverse record and sets 1, and the redo sets 3 again. The span must be read before SetSpan,
    // as cell refers to the live cell.
    if (auto* reverse = RPAddTableUndoRecord<TRPUndoSpan>(Data, ItemIndex, true, true)) {
        reverse->IsColumnSpan = IsColumnSpan;
        reverse->RowIndex = RowIndex;
        reverse->ColumnIndex = ColumnIndex;
        reverse->OldSpanValue = IsColumnSpan ? cell.ColSpan : cell.RowSpan;
    }
    table.Rows->SetSpan(RowIndex, ColumnIndex, IsColumnSpan, OldSpanValue);
    table.AfterGridChange();
}

void TRPUndoDeleteLines::TakeOwnership() {
    DetachLines(Saved, this);
}

// IsDelete says what this call does, not what the user did: true takes the lines out, false puts
// Saved back. The reverse record is built first so that lines taken out go straight into it.
void TRPUndoDeleteLines::Undo(TRPEditRPData& Data) {
    TRPTableItemInfo& table = Table(Data);
    std::unique_ptr<TRPUndoDeleteLines> reverse = NewReverse();
    reverse->IsDelete = !IsDelete;
    reverse->Index = Index;
    reverse->Count = Count;
    if (IsDelete) {
        reverse->Saved = table.Rows->TakeLines(ByRows(), Index, Count);
    } else {
        table.Rows->PutLines(Saved);
    }
    // The list takes over the record below, so its address is kept for TakeOwnership, which names
    // that record as the owner of the cells.
    TRPUndoDeleteLines* added = nullptr;
    if (TRPUndoList* list = Data.GetActiveUndoList()) {
        reverse->ActionCode = rpuaModifyItem;
        reverse->ItemIndex = ItemIndex;
        reverse->ChangesSize = reverse->ChangesWidth = true;
        added = reverse.get();
        list->AddInfo(std::move(reverse), Data.Editor());
    }
    // Lines taken out belong to the reverse record, or die here without one.
    if (added) added->TakeOwnership();
    table.AfterGridChange();
}

void TRPUndoCellSplit::Undo(TRPEditRPData& Data) {
    TRPTableItemInfo& table = Table(Data);
    TRPTableCellData& cell = *table.GetCell(RowIndex, ColumnIndex);
    // Read before the grid changes. If a split by columns had cut the best width from 100 to 50,
    // OldBestValue is 100: the join gets 100, while the reverse record notes 50.
    const int32_t best = ByRows() ? cell.BestHeight : cell.BestWidth;
    if (TRPUndoList* list = Data.GetActiveUndoList()) {
        std::unique_ptr<TRPUndoCellSplit> reverse = NewReverse();
        reverse->ActionCode = rpuaModifyItem;
        reverse->ItemIndex = ItemIndex;
        reverse->ChangesSize = reverse->ChangesWidth = true;
        reverse->IsSplit = !IsSplit;
        reverse->Shrink = Shrink;
        reverse->RowIndex = RowIndex;
        reverse->ColumnIndex = ColumnIndex;
        reverse->SecondLine = SecondLine;
        reverse->OldBestValue = best;
        list->AddInfo(std::move(reverse), Data.Editor());
    }
    if (IsSplit)
        table.Rows->SplitCellAt(ByRows(), RowIndex, ColumnIndex, SecondLine, Shrink);
    else
        table.Rows->JoinCell(ByRows(), RowIndex, ColumnIndex, SecondLine, OldBestValue);
    table.AfterGridChange();
}

// MergedCells must be filled before this call, and its entries must hold a cell, as there is no
// null check here.
void TRPUndoMerge::TakeOwnership() {
    for (TRPMergedCell& merged : MergedCells)
        merged.Cell->DetachFromTable(this);
}

// The record carries the spans of both states, so they are copied unchanged in either direction;
// only the best width is read from the cell. With old spans 1 and 1 and new ones 2 and 3, IsMerge
// false restores 1 by 1, and the reverse record merges 2 rows by 3 columns.
void TRPUndoMerge::Undo(TRPEditRPData& Data) {
    TRPTableItemInfo& table = Table(Data);
    const int32_t bestWidth = table.GetCell(RowIndex, ColumnIndex)->BestWidth;
    auto* reverse = RPAddTableUndoRecord<TRPUndoMerge>(Data, ItemIndex, true, true);
    if (reverse) {
        reverse->IsMerge = !IsMerge;
        reverse->RowIndex = RowIndex;
        reverse->ColumnIndex = ColumnIndex;
        reverse->OldColSpanValue = OldColSpanValue;
        reverse->OldRowSpanValue = OldRowSpanValue;
        reverse->NewColSpanValue = NewColSpanValue;
        reverse->NewRowSpanValue = NewRowSpanValue;
        reverse->OldBestWidthValue = bestWidth;
        reverse->CombineBestWidth = CombineBestWidth;
    }
    if (IsMerge) {
        TRPMergedCells taken = table.Rows->DoMergeCells(
            {RowIndex, ColumnIndex, NewRowSpanValue, NewColSpanValue}, CombineBestWidth);
        if (reverse) {
            reverse->MergedCells = std::move(taken);
            reverse->TakeOwnership();
        }
    } else {
        table.Rows->RestoreMergedCells(RowIndex, ColumnIndex, OldRowSpanValue, OldColSpanValue,
                                       OldBestWidthValue, MergedCells);
    }
    table.AfterGridChange();
}

void TRPUndoUnmerge::Undo(TRPEditRPData& Data) {
    TRPTableItemInfo& table = Table(Data);
    const TRPTableCellData& cell = *table.GetCell(RowIndex, ColumnIndex);
    // Unlike the merge's spans, these are read from the live cell, so the record is filled before
    // the grid changes.
    if (auto* reverse = RPAddTableUndoRecord<TRPUndoUnmerge>(Data, ItemIndex, true, true)) {
        reverse->IsUnmerge = !IsUnmerge;
        reverse->SplitColumns = SplitColumns;
        reverse->SplitRows = SplitRows;
        reverse->RowIndex = RowIndex;
        reverse->ColumnIndex = ColumnIndex;
        reverse->OldColSpanValue = cell.ColSpan;
        reverse->OldRowSpanValue = cell.RowSpan;
        reverse->OldBestHeightValue = cell.BestHeight;
        reverse->OldBestWidthValue = cell.BestWidth;
    }
    if (IsUnmerge)
        table.Rows->DoUnmergeCell(RowIndex, ColumnIndex, SplitRows, SplitColumns);
    else
        table.Rows->RestoreUnmergedCell(RowIndex, ColumnIndex, OldRowSpanValue, OldColSpanValue,
                                        OldBestWidthValue, OldBestHeightValue);
    table.AfterGridChange();
}

void TRPUndoCellsClear::TakeOwnership() {
    for (auto& cell : SavedCells)
        if (cell) cell->DetachFromTable(this);
}

void TRPUndoCellsClear::Undo(TRPEditRPData& Data) {
    TRPTableItemInfo& table = Table(Data);
    auto* reverse = RPAddTableUndoRecord<TRPUndoCellsClear>(Data, ItemIndex, true, true);
    if (reverse) {
        reverse->IsClear = !IsClear;
        // The index lists are copied and not moved, because the calls below still need them.
        reverse->RowIndexes.Assign(RowIndexes);
        reverse->ColumnIndexes.Assign(ColumnIndexes);
    }
    if (IsClear) {
        auto taken = table.Rows->ReplaceByEmptyCells(RowIndexes, ColumnIndexes);
        if (reverse) {
            reverse->SavedCells = std::move(taken);
            reverse->TakeOwnership();
        }
    } else {
        table.Rows->RestoreClearedCells(SavedCells, RowIndexes, ColumnIndexes);
    }
    table.AfterGridChange();
}

// ---- text edited in cells ----

namespace {

// Performs the groups of the multi-cell record's cell, Count of them from
// the front of From (ForRedo: as redo groups), on the cell's content in
// Temporal, all at once; what they recorded goes to the end of Produced,
// and the content back to the cell whatever happens.
void PerformOnCell(TRPTableTemporalEditor& Temporal, TRPTableItemInfo& Table,
                   TRPTableCellData& Cell, TRPUndoList& From, int32_t Count, bool ForRedo,
                   TRPUndoList& Produced) {
    TRPEditRPData& data = Temporal.EditData();
    Temporal.TakeContent(Cell);
    // Undoing fills the redo list and redoing the undo list, so the two lists swap roles with
    // ForRedo.
    TRPUndoList& performed = ForRedo ? data.RedoList : data.UndoList;
    TRPUndoList& recorded = ForRedo ? data.UndoList : data.RedoList;
    for (int32_t i = 0; i < Count; ++i)
        performed.AddInfos(From.DeleteWithoutFreeing(0), &Temporal);
    // Set up before the first step runs: if one throws, the groups not yet performed are dropped,
    // what was recorded so far goes to Produced, and the cell gets its items back.
    TRPFinally giveBack([&] {
        performed.Clear();
        MoveGroups(recorded, Produced, nullptr);
        Temporal.GiveBack(Cell);
        Table.Changed();
    });
    while (performed.Count() > 0)
        if (ForRedo)
            performed.Redo(data);
        else
            performed.Undo(data);
}

} // namespace

// Has to run before the change and before AffectsDocWidthAfter, which compares with the
// OldMinWidth stored here.
bool TRPUndoCellsComposite::AffectsDocWidthBefore(TRPEditRPData& Data) {
    OldMinWidth = Data.GetItemMinWidth(ItemIndex);
    return OldMinWidth >= Data.LayoutWidth;
}

// With LayoutWidth 500 and an old minimum of 500, growing to 600 gives true, while shrinking to
// 400 or staying at 500 gives false.
bool TRPUndoCellsComposite::AffectsDocWidthAfter(TRPEditRPData& Data) {
    const int32_t width = Data.GetItemMinWidth(ItemIndex);
    return width != OldMinWidth && width > Data.LayoutWidth;
}

// Does not undo the text itself: it hands the nested groups to the cell's editor and posts the
// request, so the steps run from the event loop after this undo is over. No reverse record is
// added here.
void TRPUndoCellModify::Undo(TRPEditRPData& Data) {
    if (!NestedList || NestedList->Count() == 0) return;
    TRPTableItemInfo& table = RPTableAt(Data, ItemIndex);
    int32_t row = -1, col = -1;
    table.GetOpenCellEditor(row, col);
    if (row != RowIndex || col != ColumnIndex) {
        TRPCellEditingStart how;
        how.NoQuery = true;
        table.StartEditing(ItemIndex, RowIndex, ColumnIndex, how);
    }
    // Asked again, because StartEditing may not have opened this cell. The check throws before
    // MoveGroups, so the steps then stay in NestedList.
    TRPTableCellEditor* opened = table.GetOpenCellEditor(row, col);
    auto* editor = opened ? dynamic_cast<TRPTableInplaceEdit*>(&opened->GetControl()) : nullptr;
    if (!editor || row != RowIndex || col != ColumnIndex)
        throw ERichPaneError("The cell's editor cannot be opened to undo its editing");
    TRPEditRPData& cellData = editor->EditData();
    MoveGroups(*NestedList,
               ForRedo ? static_cast<TRPUndoList&>(cellData.RedoList) : cellData.UndoList, editor);
    const int32_t last = cellData.GetItemCount() - 1;
    // The saved caret is used only if its item exists: with 3 items, 0 to 2 are accepted, and -1
    // or 3 leave the caret alone.
    if (CellCaretItem >= 0 && CellCaretItem <= last)
        cellData.SetCaretAtItem(CellCaretItem, CellCaretOffset);
    editor->Modified = true;
    RPPostCellUndo(*editor, ForRedo);
}

void TRPUndoMultiCellsModify::Undo(TRPEditRPData& Data) {
    TRPTableItemInfo& table = RPTableAt(Data, ItemIndex);
    auto* reverse = RPAddTableUndoRecord<TRPUndoMultiCellsModify>(Data, ItemIndex, true, true);
    if (reverse) {
        reverse->ForRedo = !ForRedo;
        reverse->NestedList = std::make_unique<TRPUndoList>(Data.GetRealRootData());
    }
    TCustomRichPaneEdit* editor = Data.Editor();
    if (!editor) throw ERichPaneError("Cell editing can be undone only in an editor");
    TRPTableTemporalEditor temporal(*editor);
    TRPUndoList produced(Data.GetRealRootData());
    // The front entries of the three lists describe the next cell, whose groups are at the front
    // of NestedList. GroupCounts 2 and 1 over three groups give the first cell two and the second
    // cell the third; the minimum keeps a count within what is left.
    while (NestedList && NestedList->Count() > 0 && GroupCounts.Count() > 0) {
        const int32_t row = RowIndexes.GetItem(0), col = ColumnIndexes.GetItem(0);
        const int32_t count = std::min(GroupCounts.GetItem(0), NestedList->Count());
        PerformOnCell(temporal, table, *table.GetCell(row, col), *NestedList, count, ForRedo,
                      produced);
        if (reverse) {
            reverse->RowIndexes.Add(row);
            reverse->ColumnIndexes.Add(col);
            // The count must be taken before MoveGroups empties produced.
            reverse->GroupCounts.Add(produced.Count());
            MoveGroups(produced, *reverse->NestedList, nullptr);
        }
        produced.Clear();
        RowIndexes.Delete(0);
        ColumnIndexes.Delete(0);
        GroupCounts.Delete(0);
    }
    table.Changed();
}

// Wraps the steps in List in one record of the document holding the table and leaves List empty.
// The record keeps the caret's place in the cell, the group the document's own;
// TRPUndoCellModify::Undo later hands the steps back to an editor of that cell.
void RPMoveCellEditorUndo(TRPEditRPData& Doc, int32_t ItemNo, int32_t Row, int32_t Col,
                          int32_t CaretItem, int32_t CaretOffset, TRPUndoList& List, bool ForRedo) {
    // Nothing to hand over; the document's lists stay as they are (an
    // operation may have opened its group already).
    if (List.Count() == 0) return;
    TRPUndoList& target = ForRedo ? Doc.RedoList : Doc.UndoList;
    auto record = std::make_unique<TRPUndoCellModify>();
    record->ActionCode = rpuaModifyItem;
    record->ItemIndex = ItemNo;
    record->RowIndex = Row;
    record->ColumnIndex = Col;
    record->CellCaretItem = CaretItem;
    record->CellCaretOffset = CaretOffset;
    record->ForRedo = ForRedo;
    record->NestedList = std::make_unique<TRPUndoList>(Doc.GetRealRootData());
    MoveGroups(List, *record->NestedList, nullptr);
    auto group = std::make_unique<TRPUndoInfos>();
    group->GroupType = ugtModifyItem;
    group->CaretItem = Doc.GetCaretItemNo();
    group->CaretOffset = Doc.GetCaretOffset();
    group->Add(std::move(record));
    // Recorded changes are changes the close question must know of.
    if (TCustomRichPaneEdit* editor = Doc.Editor()) editor->Modified = true;
    // The flag is true when the document's recording state is the one paired with target: 1 for
    // the undo list, 2 for the redo list. At 0 it is false.
    target.AddSeparateGroup(std::move(group), Doc.UndoRecordingState == (ForRedo ? 2 : 1));
}

} // namespace richtext
