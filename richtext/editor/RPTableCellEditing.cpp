// The table's side of in-place cell editing that needs the editor: opening
// a cell editor over a cell (its options, events, colours, place, the
// cell's items moved into it, the caret and the focus), closing it (its
// undo groups handed to the document as one cell step, the items moved
// back, the cell laid out again with the editor's selection), the table
// laid out again when the content changes its size, and moving to the
// neighbouring cell or out of the table from the keys.
#include "richtext/editor/RPTableCellEditing.h"

#include "platform/rtl/SystemInfo.h"
#include "richtext/editor/RPTableInplaceEdit.h"
#include "richtext/editor/RPTableUndoRecords.h"
#include "richtext/table/RPTableCell.h"
#include "richtext/table/RPTableItem.h"
#include "richtext/view/RPLiveSpell.h"
#include "richtext/view/RichPane.h"

namespace richtext {

namespace {

// The view that shows Doc's root: live spelling waits for it.
void PauseLiveSpelling(TCustomRPData& Doc) {
    if (TCustomRichPane* view = RPRootView(Doc)) view->LiveSpellingPause();
}

// The index, in the outermost document, of the item that holds Table
// through any nesting of tables.
int32_t RootItemNo(TRPTableItemInfo& Table) {
    int32_t itemNo = Table.GetOwnItemNo();
    for (TCustomRPData* doc = Table.Rows->MainRPData; doc; doc = doc->GetRealParentData()) {
        std::unique_ptr<TRPStoreSubRPData> store;
        const int32_t parentItemNo = doc->GetParentInfo(store);
        if (parentItemNo < 0) break;
        itemNo = parentItemNo;
    }
    return itemNo;
}

// The cell editor's mouse events belong to the editor holding it: a move
// goes to that editor's handler at once (at its client point), a press
// and a release of the document are posted to it as its own, with the
// root document's item holding the table.
void ForwardMouseEvents(TRPTableInplaceEdit& Editor) {
    Editor.OnMouseMove = [](gui::TCustomControl& Sender, gui::TShiftState Shift, int32_t X,
                            int32_t Y) {
        auto& editor = static_cast<TRPTableInplaceEdit&>(Sender);
        TCustomRichPaneEdit* outer = editor.OuterEditor();
        if (outer && outer->OnMouseMove)
            outer->OnMouseMove(*outer, Shift, X + editor.GetLeft(), Y + editor.GetTop());
    };
    const auto post = [](uint8_t Kind) {
        return [Kind](TCustomRichPane& Sender, gui::TMouseButton Button, gui::TShiftState Shift,
                      int32_t, int32_t X, int32_t Y) {
            auto& editor = static_cast<TRPTableInplaceEdit&>(Sender);
            TCustomRichPaneEdit* outer = editor.OuterEditor();
            if (!outer || !editor.Table) return;
            auto event = std::make_unique<TRPMessageData>(Kind);
            event->Button = Button;
            event->Shift = Shift;
            event->X = X + editor.GetLeft();
            event->Y = Y + editor.GetTop();
            event->ItemNo = RootItemNo(*editor.Table);
            RPPostViewEvent(*outer, std::move(event));
        };
    };
    Editor.OnRPMouseDown = post(3);
    Editor.OnRPMouseUp = post(2);
}

void CopyOuterEditor(TRPTableInplaceEdit& Editor, TCustomRichPaneEdit& Outer) {
    Editor.SetBiDiMode(Outer.GetBiDiMode());
    Editor.Cursor = Outer.Cursor;
    Editor.Delimiters = Outer.Delimiters;
    Editor.RPFTextStylesReadMode = Outer.RPFTextStylesReadMode;
    Editor.RPFParaStylesReadMode = Outer.RPFParaStylesReadMode;
    // Handlers written for the outer editor serve the cell's editor too.
    Editor.AssignEditorEvents(Outer);
    ForwardMouseEvents(Editor);
    Editor.CurStyleConversion = Outer.CurStyleConversion;
    Editor.EditorOptions = Outer.EditorOptions;
    Editor.EditorOptions.Include(rpoWantTabs);
    Editor.CustomCaretInterval = Outer.CustomCaretInterval;
    Editor.SetUndoLimit(Outer.GetUndoLimit() != 0 ? -1 : 0);
}

void PlaceCaret(TRPTableInplaceEdit& Editor, const TRPCellEditingStart& How) {
    TRPEditRPData& data = Editor.EditData();
    const int32_t last = data.GetItemCount() - 1;
    if (last < 0 || (!How.CaretAtStart && !How.CaretAtEnd)) return;
    if (How.CaretAtStart)
        data.SetCaretAtItem(0, data.GetItemStartOffset(0));
    else
        data.SetCaretAtItem(last, data.GetItemEndOffset(last));
    Editor.DoCurTextStyleChanged();
    Editor.DoCurParaStyleChanged();
}

bool CanChangeDocument(TCustomRPData& Doc) {
    auto* data = dynamic_cast<TRPEditRPData*>(&Doc);
    TCustomRichPaneEdit* editor = data ? data->Editor() : nullptr;
    return editor && editor->RequestEdit(true);
}

// The minimal width of what a cell's editor holds, measured on the
// editor's formatting canvas: a change of it may change the table's width.
int32_t EditorContentMinWidth(TRPTableInplaceEdit& Editor) {
    TCustomRPFormattedData& data = Editor.RPData();
    return data.GetMinDocWidth(0, nullptr, data.GetCanvas());
}

// Leaves the table for the document that holds it, with the caret at
// ItemNo, Offset there (ItemNo below 0: the first item's start, or the
// last item's end with AtEnd) and the focus on its editor.
void LeaveTable(TRPTableItemInfo& Table, TRPEditRPData& Doc, int32_t ItemNo, int32_t Offset) {
    Table.DestroyEditor(true);
    Doc.SetCaretAtItem(ItemNo, Offset);
    if (TCustomRichPaneEdit* editor = Doc.Editor()) {
        editor->Invalidate();
        if (editor->GetVisible() && editor->CanFocus()) editor->SetFocus();
    }
}

} // namespace

bool RPOpenCellEditor(TRPTableItemInfo& Table, int32_t Row, int32_t Col,
                      const TRPCellEditingStart& How) {
    auto* doc = dynamic_cast<TRPEditRPData*>(Table.Rows->MainRPData);
    TCustomRichPaneEdit* outer = doc ? doc->Editor() : nullptr;
    const int32_t itemNo = Table.GetOwnItemNo();
    if (!outer || itemNo < 0 || !Table.GetCell(Row, Col)) return false;
    // Taken before the editor of another cell closes: closing deselects
    // the cell the table already names as the edited one.
    TRPSavedEditorState kept;
    if (How.KeepCellSelection)
        Table.GetCell(Row, Col)->GetSelectionBounds(kept.StartItemNo, kept.StartOffs,
                                                    kept.EndItemNo, kept.EndOffs, false);
    Table.DestroyEditor(true);
    Table.DeselectInner();
    doc->PartiallySelectedItem = nullptr;
    doc->SetSelectionFromItems(itemNo, itemNo, 1, 1);
    doc->AfterSelectionChange(true);
    TRPTableCellData& cell = *Table.GetCell(Row, Col);
    Table.EditorMinWidth = doc->GetItemMinWidth(itemNo);

    auto made = std::make_unique<TRPTableInplaceEdit>();
    TRPTableInplaceEdit& editor = *made;
    editor.Options = doc->GetOptions();
    editor.OnContentChange = RPCellEditorContentChanged;
    editor.OnCaretGetOut = [](TCustomRichPaneEdit& Sender, TRPGetOutDirection Direction) {
        RPPostMoveToCell(static_cast<TRPTableInplaceEdit&>(Sender), Direction);
    };
    CopyOuterEditor(editor, *outer);
    editor.Color = Table.GetCellColor(cell);
    editor.DrawParentBackground = Table.IsCellSeeThrough(cell);
    editor.SetParent(outer);
    editor.SetVScrollVisible(false);
    editor.SetHScrollVisible(false);
    int32_t left = 0, top = 0;
    doc->GetItemClientCoords(itemNo, left, top);
    Table.CachedLeft = Table.ClientLeft = left;
    Table.CachedTop = Table.ClientTop = top;
    editor.SetParentRPData(*doc);
    editor.SetCell(Row, Col, Table, Table.CellHPadding, Table.CellVPadding);
    // The items change hands: live spelling must not be reading them.
    PauseLiveSpelling(*doc);
    editor.EditData().Clear();
    editor.EditData().AppendItemsFrom(&cell);
    Table.InplaceEditor = std::move(made);
    const int32_t v = cell.GetExtraVOffset();
    editor.PlaceOver(left + cell.Left, top + cell.Top + v, cell.Width, cell.Height - v);
    editor.FormatDocument();
    // A cell cut at the editor's greatest height stays scrollable.
    editor.Scrollable = editor.Scrollable || editor.RPData().LayoutHeight > editor.GetHeight();
    if (How.RememberClickTime) editor.CreationClickTime = rtl::GetTickCount64();
    if (How.ActivateJumps || outer->GetReadOnly()) editor.EditData().ActivateJumps(true);
    editor.SetVisible(true);
    doc->SetActiveSubData(&cell, &Table);
    Table.EditedRow = Row;
    Table.EditedCol = Col;
    Table.EditorMinTextWidth = EditorContentMinWidth(editor);
    if (kept.StartItemNo >= 0 && kept.EndItemNo >= 0)
        editor.SetSelectionBounds(kept.StartItemNo, kept.StartOffs, kept.EndItemNo, kept.EndOffs);
    else
        PlaceCaret(editor, How);
    if (outer->GetVisible() && editor.CanFocus()) editor.SetFocus();
    return true;
}

void RPCellEditorClosing(TRPTableInplaceEdit& Editor, bool Silent) {
    TRPTableItemInfo& table = *Editor.Table;
    TRPTableCellData& cell = *Editor.Cell;
    TCustomRPFormattedData& doc = *Editor.ParentRPData;
    Silent = Silent || (doc.State & rpstClearing) || !doc.GetParentControl();
    // The editor's groups become one cell step of each list.
    Editor.MoveUndoToDocument();
    TRPSavedEditorState selection;
    Editor.SaveSelection(selection);
    PauseLiveSpelling(doc);
    cell.Clear();
    cell.AppendItemsFrom(&Editor.EditData());
    if (cell.GetItemCount() == 0) cell.AddText({}, 0, 0);
    if (!Silent) {
        table.UpdateCachedCoords();
        cell.State |= rpstCellFormatting;
        {
            TRPFinally done([&cell] { cell.State &= ~rpstCellFormatting; });
            cell.Format(false);
        }
        if (selection.StartItemNo >= 0 && selection.EndItemNo < cell.GetItemCount())
            cell.SetSelectionBounds(selection.StartItemNo, selection.StartOffs, selection.EndItemNo,
                                    selection.EndOffs);
        doc.InvalidateControl();
        if (TCustomRichPaneEdit* outer = Editor.OuterEditor()) outer->GetRootEditor().DoCaretMove();
    }
    if (table.OnCellEndEdit) table.OnCellEndEdit(table, Editor.Row, Editor.Col, Silent);
}

void RPCellEditorContentChanged(TRPTableInplaceEdit& Editor, bool ClearRedo) {
    TRPTableItemInfo& table = *Editor.Table;
    auto* doc = dynamic_cast<TRPEditRPData*>(Editor.ParentRPData);
    if (!doc || (table.TableState & rptsEditorResizing)) return;
    const int32_t itemNo = table.GetOwnItemNo();
    if (itemNo >= 0 && Editor.CheckReformatted()) {
        table.TableState |= rptsEditorResizing;
        TRPFinally done([&table] { table.TableState &= ~rptsEditorResizing; });
        table.Changed();
        const gui::TRect bounds = Editor.GetBoundsRect();
        bool fullFormat = false;
        const int32_t minText = EditorContentMinWidth(Editor);
        if (minText != table.EditorMinTextWidth) {
            table.EditorMinTextWidth = minText;
            const int32_t minWidth = doc->GetItemMinWidth(itemNo);
            // The document is laid out anew only when the table's minimal
            // width may have changed its width.
            fullFormat = minWidth != table.EditorMinWidth &&
                         !(minWidth <= doc->LayoutWidth && table.EditorMinWidth < doc->LayoutWidth);
            table.EditorMinWidth = minWidth;
        }
        doc->ReformatItem(fullFormat, itemNo, true);
        if (Editor.GetBoundsRect() != bounds) doc->InvalidateControl();
        Editor.CheckReformatted();
    }
    doc->DoEditorChange(ClearRedo);
}

void RPMoveToNeighbourCell(TRPTableInplaceEdit& Editor, int32_t Direction) {
    TRPTableItemInfo* table = Editor.Table;
    auto* doc = dynamic_cast<TRPEditRPData*>(Editor.ParentRPData);
    if (!table || !doc) return;
    const int32_t row = Editor.Row, col = Editor.Col;
    if (Direction == rpdTop || Direction == rpdBottom) {
        auto* root = dynamic_cast<TRPEditRPData*>(doc->GetRealRootData());
        if (!root || root->GetItemCount() == 0) return;
        const int32_t last = root->GetItemCount() - 1;
        // The editor closes with the focus going out of every table.
        root->CloseInplaceEditor();
        if (Direction == rpdTop)
            LeaveTable(*table, *root, 0, root->GetItemStartOffset(0));
        else
            LeaveTable(*table, *root, last, root->GetItemEndOffset(last));
        return;
    }
    // Finding the next cell may append a row, which closes this editor.
    int32_t newRow = -1, newCol = -1;
    if (table->GetNeighbourCell(row, col, Direction, newRow, newCol, false, true)) {
        TRPCellEditingStart how;
        how.CaretAtStart = !(Direction == rpdLeft || Direction == rpdUp || Direction == 7);
        how.CaretAtEnd = !how.CaretAtStart;
        table->StartEditing(-1, newRow, newCol, how);
        return;
    }
    const TRPTableCellData& cell = *table->GetCell(row, col);
    const int32_t itemNo = table->GetOwnItemNo();
    if ((Direction == rpdLeft && col == 0) || (Direction == rpdUp && row == 0))
        LeaveTable(*table, *doc, itemNo, 0);
    else if ((Direction == rpdRight && col + cell.ColSpan == table->GetColCount()) ||
             (Direction == rpdDown && row + cell.RowSpan == table->GetRowCount()))
        LeaveTable(*table, *doc, itemNo, 1);
}

void RPInstallCellEditing() {
    RPTableStartEditing = RPOpenCellEditor;
    RPTableCanChange = CanChangeDocument;
}

} // namespace richtext
