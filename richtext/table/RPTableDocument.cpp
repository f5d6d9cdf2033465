// The table as an item of its document: insertion and detaching, the
// boolean answers, keyboard entry and Tab navigation, cell-to-cell
// navigation, the hyperlink areas of its cells, its cells as sub-documents
// and the style references of their items.
#include "richtext/table/RPTableItem.h"

#include "richtext/model/RPMarker.h"
#include "richtext/model/RPSeqItem.h"

namespace richtext {

namespace {

// Connects the table's cells to the document that holds the table. BeforeInsert points the rows at
// the document, AfterInsert then registers the cells' numbered items once, and detaching and
// reattaching pass the same change down to the items in the cells. Movement by keyboard, focus or
// search rests on GetNeighbourCell, which knows which grid slots merged cells hide. The focused
// and edited positions are kept as plain row and column numbers, so most code that uses them
// validates them first, as the grid may have changed since they were stored.
TCustomRPFormattedData* FormattedOf(TCustomRPData* Data) {
    return dynamic_cast<TCustomRPFormattedData*>(Data);
}

} // namespace

// ---- answers ----

bool TRPTableItemInfo::GetBoolProperty(TRPItemQuery Query) const {
    // The listed queries get a yes whatever the base class would say; the rest keep the base's
    // answer.
    switch (Query) {
    case iqChangesCanvasFont:
    case iqUnicodeText:
    case iqTextExport:
    case iqEnterable:
    case iqHTMLBlock:
    case iqReadsBodyLines:
        return true;
    default:
        return TRPFullLineItemInfo::GetBoolProperty(Query);
    }
}

bool TRPTableItemInfo::GetStyleBoolProperty(TRPItemStyleQuery, TRPStyle&) const {
    return false;
}

bool TRPTableItemInfo::OwnsControl(const rtl::TComponent* Control) const {
    int32_t row = 0, col = 0, itemNo = 0;
    return FindCellWithControl(Control, row, col, itemNo);
}

// Each item is asked through OwnsControl, so a table nested in a cell searches its own cells in
// turn; ItemNo is then the nested table's number in this cell. Row, Col and ItemNo are left
// untouched when nothing is found.
bool TRPTableItemInfo::FindCellWithControl(const rtl::TComponent* Control, int32_t& Row,
                                           int32_t& Col, int32_t& ItemNo) const {
    bool found = false;
    Rows->ForEachCell([&](const TRPTableCellData& cell, int32_t r, int32_t c) {
        // Returning from the lambda does not end the walk over the cells, so the found flag is
        // what keeps the first match from being overwritten by later cells.
        for (int32_t i = 0; i < cell.GetItemCount() && !found; ++i)
            if (cell.GetItem(i)->OwnsControl(Control)) {
                Row = r;
                Col = c;
                ItemNo = i;
                found = true;
            }
    });
    return found;
}

// ---- life in a document ----

void TRPTableItemInfo::BeforeInsert(TCustomRPData* RPData, std::string& Text, bool KeepDetached) {
    Rows->MainRPData = RPData;
    // Both flags are cleared first, so a table that moves from an editor to another kind of
    // document, or to none, does not keep the old answer.
    TableState &= ~(rptsInserted | rptsInEditor);
    if (RPData) {
        TableState |= rptsInserted;
        // The real root is tested and not RPData itself, which may be just a cell of an outer
        // table.
        if (dynamic_cast<IRPEditorData*>(RPData->GetRealRootData())) TableState |= rptsInEditor;
    }
    Rows->ForEachCell([&](TRPTableCellData& cell, int32_t r, int32_t) {
        // The cell is tied to its row again and given an empty text if it has no items, before its
        // items are updated for their new place.
        cell.List = Rows->GetRow(r);
        if (cell.GetItemCount() == 0) cell.AddText({}, 0, 0);
        cell.UpdateItemsForData(&cell, false);
    });
    TRPFullLineItemInfo::BeforeInsert(RPData, Text, KeepDetached);
}

// The numbered items are registered only while rptsFresh is set, so inserting the same table again
// does not register them twice. Both early returns leave the flag set, and a later insertion can
// still do the work.
void TRPTableItemInfo::AfterInsert(TCustomRPData* RPData, int32_t ItemNo) {
    TRPFullLineItemInfo::AfterInsert(RPData, ItemNo);
    CachedItemNo = ItemNo;
    if (!(TableState & rptsFresh) || !RPData) return;
    if (!(RPData->GetFlags() & rpdfViewRoot)) {
        // A cell not yet in a table of a document registers its numbered
        // items when its own table is inserted.
        std::unique_ptr<TRPStoreSubRPData> store;
        if (RPData->GetParentInfo(store) < 0) return;
    }
    // Created after the early returns on purpose: from here on the table stops being fresh however
    // the walk ends.
    TRPFinally fresh([this] { TableState &= ~rptsFresh; });
    Rows->ForEachCell([](TRPTableCellData& cell, int32_t, int32_t) {
        for (int32_t i = 0; i < cell.GetItemCount(); ++i) {
            cell.AddSeqToList(i);
            cell.AddMarkerToList(i);
            // Passing the call on gives a nested table its turn: if it was turned away earlier
            // because its cell had no parent, it is still fresh and registers its items now.
            cell.GetItem(i)->AfterInsert(&cell, i);
        }
    });
}

void TRPTableItemInfo::DetachFromDocument(int32_t ItemNo, TCustomRPData& RPData,
                                          TRPUndoInfo* UndoInfo) {
    // An open editor holds the items of its cell. It has to give them back first, or the loop
    // below would not reach them.
    DestroyEditor(false);
    Rows->ForEachCell([&](TRPTableCellData& cell, int32_t, int32_t) {
        for (int32_t i = 0; i < cell.GetItemCount(); ++i)
            cell.GetItem(i)->DetachFromDocument(i, cell, UndoInfo);
    });
    // Cleared only after the loop, so the rows still know their document while the items detach.
    Rows->MainRPData = nullptr;
    TableState &= ~(rptsInserted | rptsInEditor);
    TRPFullLineItemInfo::DetachFromDocument(ItemNo, RPData, UndoInfo);
}

void TRPTableItemInfo::ReattachToDocument(int32_t ItemNo, TCustomRPData& RPData) {
    // The reverse of detaching: the document is set before the items in the cells are reattached.
    Rows->MainRPData = &RPData;
    TableState |= rptsInserted;
    Rows->ForEachCell([](TRPTableCellData& cell, int32_t, int32_t) {
        for (int32_t i = 0; i < cell.GetItemCount(); ++i)
            cell.GetItem(i)->ReattachToDocument(i, cell);
    });
    TRPFullLineItemInfo::ReattachToDocument(ItemNo, RPData);
}

// ---- entering with the keyboard ----

bool TRPTableItemInfo::LastCellSlot(int32_t& Row, int32_t& Col) {
    Row = GetRowCount() - 1;
    Col = GetColCount() - 1;
    if (Row < 0 || Col < 0) return false;
    // The bottom right slot is empty when a merged cell covers it, and then the last cell in
    // reading order is taken. In a 3 by 3 table with a 2 by 2 cell at (1, 1), slots (2, 2) and (2,
    // 1) are empty, so the answer is (2, 0).
    if (Rows->GetRow(Row)->GetCell(Col)) return true;
    return GetNeighbourCell(Row, Col, 7, Row, Col, true, false);
}

bool TRPTableItemInfo::EnterItem(int32_t From, int32_t X) {
    if (Rows->IsEmpty() || !Options.Contains(rptoEditing)) return false;
    // From 0 the first cell, 1 the last one, 2 and 3 the top or bottom
    // cell of the column under X; the caret goes to the end from below.
    int32_t row = 0, col = 0, targetRow = 0, column = 0;
    switch (From) {
    case 0:
        break;
    case 1:
        targetRow = GetRowCount() - 1;
        column = GetColCount() - 1;
        break;
    case 2:
    case 3:
        // X matters only for entry from above or below; a point over no column leaves the table
        // unentered.
        column = GetColAt(X);
        if (column < 0) return false;
        targetRow = From == 2 ? 0 : GetRowCount() - 1;
        break;
    default:
        return false;
    }
    // The target slot may be hidden by a merged cell, so editing starts in the cell that covers
    // it.
    if (!Rows->GetCoveringCell(targetRow, column, row, col)) return false;
    StartEditingAt(row, col, From == 1 || From == 3);
    return true;
}

// ---- neighbours ----

bool TRPTableItemInfo::GetNeighbourCell(int32_t Row, int32_t Col, int32_t Direction,
                                        int32_t& NewRow, int32_t& NewCol, bool NoBeep,
                                        bool AllowAddRow) {
    // Directions 0 to 3 go left, up, right and down on the grid and answer with the cell covering
    // the slot they reach. Directions 6 and 7 go to the next and previous cell in reading order
    // and stop only at slots that hold a cell of their own, so a merged cell is met once.
    if (Row < 0 || Row >= GetRowCount() || Col < 0 || Col >= GetColCount()) return false;
    const TRPTableCellData* cell = Rows->GetRow(Row)->GetCell(Col);
    // A slot without a cell of its own counts as one row by one column.
    const int32_t rowSpan = cell ? cell->RowSpan : 1, colSpan = cell ? cell->ColSpan : 1;
    const int32_t lastRow = GetRowCount() - 1, lastCol = GetColCount() - 1;
    auto cover = [&](int32_t r, int32_t c) {
        return Rows->GetCoveringCell(r, c, NewRow, NewCol) != nullptr;
    };
    auto found = [&](int32_t r, int32_t c) {
        NewRow = r;
        NewCol = c;
        return true;
    };
    auto beep = [&] {
        if (!NoBeep && Rows->MainRPData) Rows->MainRPData->Beep();
        return false;
    };
    switch (Direction) {
    case 0:
        if (Col > 0) return cover(Row, Col - 1);
        // From the first column, left goes on to the previous cell in reading order, silently and
        // without adding rows.
        if (Row > 0) return GetNeighbourCell(Row, Col, 7, NewRow, NewCol, true, false);
        return false;
    case 1:
        return Row > 0 && cover(Row - 1, Col);
    case 2:
        if (Col + colSpan - 1 >= lastCol && Row + rowSpan - 1 >= lastRow) return false;
        if (Col + colSpan - 1 >= lastCol)
            return GetNeighbourCell(Row, Col, 6, NewRow, NewCol, true, false);
        // Steps over the whole width of the cell: from column 1 with a ColSpan of 2 the next slot
        // is column 3. Going down does the same with RowSpan.
        return cover(Row, Col + colSpan);
    case 3:
        return Row + rowSpan < GetRowCount() && cover(Row + rowSpan, Col);
    case 6:
        for (int32_t c = Col + 1; c <= lastCol; ++c)
            if (Rows->GetRow(Row)->GetCell(c)) return found(Row, c);
        for (int32_t r = Row + 1; r <= lastRow; ++r)
            for (int32_t c = 0; c <= lastCol; ++c)
                if (Rows->GetRow(r)->GetCell(c)) return found(r, c);
        // At the end of a table in an editor a row like the last one is
        // appended, and the search goes on into it.
        if (AllowAddRow && (TableState & rptsInEditor) && CanChange()) {
            AppendRowLikeLast();
            // The search starts again because lastRow was taken before the row was added.
            // AllowAddRow is false this time, so one call appends at most one row.
            return GetNeighbourCell(Row, Col, 6, NewRow, NewCol, NoBeep, false);
        }
        return beep();
    case 7:
        for (int32_t c = Col - 1; c >= 0; --c)
            if (Rows->GetRow(Row)->GetCell(c)) return found(Row, c);
        for (int32_t r = Row - 1; r >= 0; --r)
            for (int32_t c = lastCol; c >= 0; --c)
                if (Rows->GetRow(r)->GetCell(c)) return found(r, c);
        return beep();
    default:
        return false;
    }
}

// ---- focus ----

void TRPTableItemInfo::ValidateFocusedCell() {
    if (FocusedRow < 0 || FocusedRow >= GetRowCount() || FocusedCol < 0 ||
        FocusedCol >= GetColCount()) {
        FocusedRow = -1;
        FocusedCol = -1;
    }
}

// Goes on from the focused item of the focused cell and then through the cells in reading order
// until one has an item that can take the focus. When the cells run out, the table forgets its
// focused cell and answers false.
bool TRPTableItemInfo::MoveFocus(bool GoForward, TCustomRPData*& RPData, int32_t& ItemNo) {
    ValidateFocusedCell();
    if (Rows->IsEmpty()) return false;
    int32_t row = FocusedRow, col = FocusedCol;
    bool fresh = row < 0;
    if (fresh) {
        if (GoForward) {
            if (!Rows->GetCoveringCell(0, 0, row, col)) return false;
        } else if (!LastCellSlot(row, col)) {
            return false;
        }
    }
    for (;;) {
        TRPTableCellData* cell = Rows->GetCoveringCell(row, col, row, col);
        if (!cell) break;
        FocusedRow = row;
        FocusedCol = col;
        // A cell just entered is searched from its beginning or end, not from an item focused
        // there earlier. Only the cell that already had the focus goes on from its stored index.
        if (fresh) cell->FocusedItemIndex = -1;
        const int32_t found =
            cell->FindFocusableItem(cell->FocusedItemIndex, GoForward, RPData, ItemNo);
        cell->FocusedItemIndex = found;
        if (found >= 0) return true;
        if (!GetNeighbourCell(row, col, GoForward ? 6 : 7, row, col, true, false)) break;
        fresh = true;
    }
    FocusedRow = -1;
    FocusedCol = -1;
    return false;
}

void TRPTableItemInfo::ClearFocus() {
    ValidateFocusedCell();
    // The stored slot may have lost its cell to a merge, hence the test before the mark is
    // cleared.
    if (FocusedRow >= 0)
        if (TRPTableCellData* cell = Rows->GetRow(FocusedRow)->GetCell(FocusedCol))
            cell->ClearItemFocusMark();
    FocusedRow = -1;
    FocusedCol = -1;
}

bool TRPTableItemInfo::FocusPartWithControl(rtl::TComponent* Control) {
    int32_t row = 0, col = 0, itemNo = 0;
    if (!FindCellWithControl(Control, row, col, itemNo)) return false;
    FocusedRow = row;
    FocusedCol = col;
    TRPTableCellData* cell = Rows->GetRow(row)->GetCell(col);
    cell->FocusedItemIndex = itemNo;
    // The item gets the control too, so a nested table can set its own focused cell.
    cell->GetItem(itemNo)->FocusPartWithControl(Control);
    return true;
}

void TRPTableItemInfo::SetFocusedCell(int32_t Row, int32_t Col) {
    FocusedRow = Row;
    FocusedCol = Col;
    if (auto* doc = FormattedOf(Rows->MainRPData)) {
        const int32_t itemNo = GetOwnItemNo();
        // The row and column are stored even when the table has no item number in a formatted
        // document; only telling the document is skipped.
        if (itemNo >= 0) doc->SetFocusedItem(itemNo);
    }
}

// ---- the edited cell ----

void TRPTableItemInfo::ValidateEditedCell() {
    int32_t row = -1, col = -1;
    if (EditedRow >= 0 && EditedCol >= 0 && Rows->GetCoveringCell(EditedRow, EditedCol, row, col)) {
        EditedRow = row;
        EditedCol = col;
    } else {
        EditedRow = -1;
        EditedCol = -1;
    }
}

void TRPTableItemInfo::SetEditedCell(int32_t Row, int32_t Col, bool KeepCellSelection) {
    // Comes before the index check, so asking for -1, -1 while no cell is edited is no error.
    if (Row == EditedRow && Col == EditedCol) return;
    CheckIndexes(Row, Col);
    EditedRow = Row;
    EditedCol = Col;
    // An editor opens only for a table inserted in an editor; elsewhere the position is just
    // remembered.
    if ((TableState & (rptsInserted | rptsInEditor)) == (rptsInserted | rptsInEditor))
        EditCellImpl(Row, Col, false, KeepCellSelection);
}

void TRPTableItemInfo::ClearEditedCell() {
    DestroyEditor(true);
    ValidateEditedCell();
    // The document is told to drop its active cell only if there still was one.
    if (EditedRow >= 0)
        if (auto* doc = FormattedOf(Rows->MainRPData)) doc->ClearActiveSubData();
    EditedRow = -1;
    EditedCol = -1;
}

bool TRPTableItemInfo::EditedCellHasSelection() {
    ValidateEditedCell();
    if (EditedRow < 0) return false;
    const TRPTableCellData* cell = Rows->GetRow(EditedRow)->GetCell(EditedCol);
    int32_t s = 0, e = 0, so = 0, eo = 0;
    cell->GetDrawSelectionBounds(s, e, so, eo, true);
    // A caret alone has equal ends: item 2 at offset 5 for both is no selection, while offsets 5
    // and 8 in the same item are one.
    return s >= 0 && e >= 0 && (s != e || so != eo);
}

// Unlike ClearEditedCell, this also removes the selection of the cell's text, and it does not call
// the document back.
void TRPTableItemInfo::ReleaseActiveSubRPData() {
    DestroyEditor(false);
    ValidateEditedCell();
    if (EditedRow >= 0)
        if (TRPTableCellData* cell = Rows->GetRow(EditedRow)->GetCell(EditedCol))
            cell->Deselect(nullptr, false);
    EditedRow = -1;
    EditedCol = -1;
}

// ---- sub-documents ----

TCustomRPData* TRPTableItemInfo::GetSubRPData(std::unique_ptr<TRPStoreSubRPData>& Store,
                                              TRPSubDataPosition Position) {
    if (Rows->IsEmpty()) return nullptr;
    int32_t row = -1, col = -1;
    switch (Position) {
    case rpdpFirst:
        if (!Rows->GetCoveringCell(0, 0, row, col)) return nullptr;
        break;
    case rpdpLast:
        if (!LastCellSlot(row, col)) return nullptr;
        break;
    case rpdpCurrentUp:
    case rpdpCurrentDown: {
        // Selected cells, or the active one: a search up goes on from the
        // last of them, a search down from the first.
        TRPCellRect selected;
        if (!GetSelectionBounds(true, selected)) return nullptr;
        const bool last = Position == rpdpCurrentUp;
        // Selected rows 1 to 2 and columns 0 to 2 give slot (2, 2) for a search up and (1, 0) for
        // one down, each replaced by the cell covering it.
        if (!Rows->GetCoveringCell(last ? selected.Row + selected.RowCount - 1 : selected.Row,
                                   last ? selected.Col + selected.ColCount - 1 : selected.Col, row,
                                   col))
            return nullptr;
        break;
    }
    case rpdpNext:
    case rpdpPrev: {
        const auto* store = dynamic_cast<const TRPTableStoreSubRPData*>(Store.get());
        if (!store || !GetNeighbourCell(store->Row, store->Col, Position == rpdpNext ? 6 : 7, row,
                                        col, true, false))
            return nullptr;
        break;
    }
    default:
        return nullptr;
    }
    Store = std::make_unique<TRPTableStoreSubRPData>(row, col);
    // Each way to get here leaves a slot that holds a cell of its own, so the pointer is not null.
    return Rows->GetRow(row)->GetCell(col);
}

void TRPTableItemInfo::ActivateStoredSubRPData(const TRPStoreSubRPData& Store) {
    // The last argument keeps the cell's selection, so text found by a search stays selected when
    // the editor opens. Positions of another type are ignored.
    if (const auto* store = dynamic_cast<const TRPTableStoreSubRPData*>(&Store))
        SetEditedCell(store->Row, store->Col, true);
}

void TRPTableItemInfo::UpdateCachedCoords() {
    auto* doc = FormattedOf(Rows->MainRPData);
    if (!doc) return;
    int32_t left = 0, top = 0;
    // On failure the coordinates from the last successful call stay in place.
    if (doc->GetItemClientCoords(GetOwnItemNo(), left, top)) {
        ClientLeft = left;
        ClientTop = top;
    }
}

int32_t TRPTableItemInfo::GetSoftPageBreakOffset(int32_t Row) const {
    const TRPIntegerList& starts = FormattingInfo.RowStarts;
    // With row starts 0, 20 and 45 and a height of 70, row 2 gives 45 and row 3 gives 70, the
    // table's bottom. A table without row starts gives its height for each row.
    return Row >= 0 && Row < starts.Count() ? starts.GetItem(Row) : FormattingInfo.Height;
}

void TRPTableItemInfo::ClearSoftPageBreaks() {
    Rows->ForEachCell([](TRPTableCellData& cell, int32_t, int32_t) { cell.ClearSoftPageBreaks(); });
}

// Has to reach the same cells as UpdateStyles: a style used only inside a cell would otherwise
// count as unused, although an item still refers to it.
void TRPTableItemInfo::FlagUsedStyles(TRPDeleteUnusedStylesData& Data) {
    TRPFullLineItemInfo::FlagUsedStyles(Data);
    Rows->ForEachCell(
        [&](TRPTableCellData& cell, int32_t, int32_t) { cell.FlagItemUsedStyles(Data); });
}

void TRPTableItemInfo::UpdateStyles(const TRPDeleteUnusedStylesData& Data) {
    TRPFullLineItemInfo::UpdateStyles(Data);
    Rows->ForEachCell(
        [&](TRPTableCellData& cell, int32_t, int32_t) { cell.UpdateItemStyles(Data); });
}

// ---- hyperlinks ----

void TRPTableItemInfo::BuildJumps(int32_t Left, int32_t Top, int32_t& StartJumpNo) {
    Rows->ForEachCell([&](TRPTableCellData& cell, int32_t, int32_t) {
        if (Rows->MainRPData) cell.FirstJumpNo = Rows->MainRPData->FirstJumpNo;
        // StartJumpNo is shared by all cells. The position adds up the table, the cell and the
        // padding: 10 + 50 + 2 puts the content at x = 62; vertically the cell's extra offset is
        // added too.
        cell.BuildJumpList(StartJumpNo, Left + cell.Left + CellHPadding,
                           Top + cell.Top + CellVPadding + cell.GetExtraVOffset());
    });
}

} // namespace richtext
