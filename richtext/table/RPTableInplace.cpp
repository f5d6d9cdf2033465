// The table's side of in-place cell editing: opening an editor over a cell
// through the editor library, freeing it (which gives the cell its items
// back), closing and reopening it around changes that lay the table out
// anew, keeping it over its cell when the document places the table, and
// the colours a cell shows while it is edited.
#include "richtext/table/RPTableItem.h"

#include "richtext/model/RPStyle.h"
#include "richtext/model/RPStylePara.h"
#include "richtext/table/RPTableCell.h"

namespace richtext {

namespace {

// Gives null for null and for data that isn't a formatted document, so callers can test the result
// in one step.
TCustomRPFormattedData* FormattedOf(TCustomRPData* Data) {
    return dynamic_cast<TCustomRPFormattedData*>(Data);
}

} // namespace

// Set from outside to decide whether a document may be changed. While it is empty, CanChange
// answers false.
std::function<bool(TCustomRPData&)> RPTableCanChange;

// The gate through which the methods here open an editor. It returns false if no editor library
// has set the hook, the table isn't inserted in a document, or DoCellEditing refuses; NoQuery
// skips that last question.
bool TRPTableItemInfo::StartEditing(int32_t ItemNo, int32_t Row, int32_t Col,
                                    const TRPCellEditingStart& How) {
    if (!RPTableStartEditing || !(TableState & rptsInserted)) return false;
    if (!How.NoQuery && !DoCellEditing(Row, Col, false)) return false;
    // A negative number means that the caller doesn't know the item's position, so the cached one
    // is kept. GetOwnItemNo checks the cache before using it.
    if (ItemNo >= 0) CachedItemNo = ItemNo;
    return RPTableStartEditing(*this, Row, Col, How);
}

bool TRPTableItemInfo::StartEditingAt(int32_t Row, int32_t Col, bool CaretAtEnd) {
    TRPCellEditingStart how;
    how.CaretAtStart = !CaretAtEnd;
    how.CaretAtEnd = CaretAtEnd;
    return StartEditing(-1, Row, Col, how);
}

void TRPTableItemInfo::EditCellImpl(int32_t Row, int32_t Col, bool Force, bool KeepCellSelection) {
    if (!(TableState & rptsInserted)) return;
    // Outside an editor the cell only becomes the document's active part; no in-place editor is
    // opened.
    if (!(TableState & rptsInEditor)) {
        if (auto* doc = FormattedOf(Rows->MainRPData))
            doc->SetActiveSubData(GetCell(Row, Col), this);
        return;
    }
    // Force overrides the table's rptoEditing option here and, through NoQuery below, the question
    // to the document.
    if (!Force && !Options.Contains(rptoEditing)) return;
    // A table inside a cell is reached through the editor of that cell.
    if (auto* outerCell = dynamic_cast<TRPTableCellData*>(Rows->MainRPData)) {
        TRPTableItemInfo* outer = outerCell->GetTable();
        int32_t row = -1, col = -1;
        if (outer) outer->GetCellPosition(outerCell, row, col);
        // The row stays -1 both when there is no outer table and when the cell isn't found in it,
        // so this also guards the use of outer below.
        if (row < 0) throw ERichPaneError("Internal error");
        outer->EditCellImpl(row, col, Force);
        // An opened outer editor takes over the cell's items, and this table then belongs to the
        // editor's document. If the parent is still a cell, the outer editor didn't open and the
        // inner one can't either.
        if (dynamic_cast<TRPTableCellData*>(Rows->MainRPData)) return;
    }
    TRPCellEditingStart how;
    how.NoQuery = Force;
    how.KeepCellSelection = KeepCellSelection;
    StartEditing(-1, Row, Col, how);
}

// Does nothing without an open editor. The document's active part is cleared first, while the
// editor still exists.
void TRPTableItemInfo::DestroyEditor(bool ClearActive) {
    if (!InplaceEditor) return;
    if (ClearActive)
        if (auto* doc = FormattedOf(Rows->MainRPData)) doc->ClearActiveSubData();
    // Freeing runs the editor's closing, which finds the table without it.
    std::unique_ptr<TRPTableCellEditor> editor = std::move(InplaceEditor);
    editor.reset();
}

void TRPTableItemInfo::MergeEditorUndo() {
    if (InplaceEditor) InplaceEditor->MoveUndoToDocument();
}

// First half of a pair with ReopenEditorAfterReformat. A busy editor raises the error before
// anything is saved or closed, so the state is left as it was.
void TRPTableItemInfo::CloseEditorForReformat() {
    if (!InplaceEditor) return;
    if (InplaceEditor->IsBusy())
        throw ERPTableInplaceError("Cannot destroy cell inplace editor at this time");
    InplaceEditor->SaveSelection(SavedEditorState);
    SavedEditorState.Row = InplaceEditor->GetRow();
    SavedEditorState.Col = InplaceEditor->GetCol();
    // Set last, once selection, row and column are all stored. It is what tells the second half to
    // reopen.
    SavedEditorState.Valid = true;
    DestroyEditor(true);
}

void TRPTableItemInfo::ReopenEditorAfterReformat() {
    if (!SavedEditorState.Valid) return;
    // The state is copied and marked as used before the editor opens, so one closing leads to one
    // reopening at most.
    const TRPSavedEditorState saved = SavedEditorState;
    SavedEditorState.Valid = false;
    // The change in between may have removed the cell. With three rows left, a saved row of 3 is
    // past the end and no editor is opened.
    if (saved.Row >= GetRowCount() || saved.Col >= GetColCount()) return;
    TRPCellEditingStart how;
    // The user was already editing this cell, so permission isn't asked again.
    how.NoQuery = true;
    if (StartEditing(-1, saved.Row, saved.Col, how) && InplaceEditor)
        InplaceEditor->RestoreSelection(saved);
}

// Sets both positions to -1 and returns null when no editor is open. The table keeps ownership of
// the returned editor.
TRPTableCellEditor* TRPTableItemInfo::GetOpenCellEditor(int32_t& Row, int32_t& Col) const {
    Row = InplaceEditor ? InplaceEditor->GetRow() : -1;
    Col = InplaceEditor ? InplaceEditor->GetCol() : -1;
    return InplaceEditor.get();
}

void TRPTableItemInfo::AppendRowLikeLast() {
    TCustomRPData* doc = Rows->MainRPData;
    // The undo recorder needs a document and the table's place in it. Without them the row is
    // still added, but nothing is measured, laid out or reported.
    const int32_t itemNo = GetOwnItemNo();
    TRPTableUndoRecorder* editor = doc && itemNo >= 0 ? RPTableUndoRecorder : nullptr;
    // The width has to be taken before the insertion, as the later reformatting compares against
    // it.
    const int32_t oldWidth = editor ? editor->MeasureBeforeChange(*doc, itemNo) : 0;
    InsertRows(GetRowCount(), 1, GetRowCount() - 1, false);
    if (!editor) return;
    editor->ReformatAfterChange(*doc, itemNo, oldWidth);
    editor->DoChange(*doc);
}

bool TRPTableItemInfo::OwnsInplaceEditor(const rtl::TComponent* Editor) const {
    return InplaceEditor && Editor == &InplaceEditor->GetControl();
}

// All three must hold: a document, an installed hook and its consent.
bool TRPTableItemInfo::CanChange() {
    return Rows->MainRPData && RPTableCanChange && RPTableCanChange(*Rows->MainRPData);
}

// The position is stored even when no editor is open; an open editor is moved along with the
// table.
void TRPTableItemInfo::PlaceAt(int32_t Left, int32_t Top, bool /*Show*/) {
    ClientLeft = Left;
    ClientTop = Top;
    if (!InplaceEditor) return;
    const TRPTableCellData* cell =
        Rows->GetRow(InplaceEditor->GetRow())->GetCell(InplaceEditor->GetCol());
    if (!cell) return;
    const int32_t v = cell->GetExtraVOffset();
    // The offset moves the top down and shortens the height by the same amount, so the bottom edge
    // stays. With Top 10, a cell at 20 with height 40 and an offset of 5, the editor starts at 35,
    // is 35 high and ends at 70.
    InplaceEditor->PlaceOver(Left + cell->Left, Top + cell->Top + v, cell->Width, cell->Height - v);
}

// Takes the first colour that is set, in the order cell, table, paragraph style, document.
gui::TColor TRPTableItemInfo::GetCellColor(const TRPTableCellData& Cell) const {
    if (Cell.Color != gui::clNone) return Cell.Color;
    if (Color != gui::clNone) return Color;
    TCustomRPData* doc = Rows->MainRPData;
    // ParaNo is checked against the style list before it is used as an index.
    if (FormattedOf(doc) && doc->GetRPStyle() && ParaNo >= 0 &&
        ParaNo < doc->GetRPStyle()->GetParaStyles().Count()) {
        const gui::TColor para =
            doc->GetRPStyle()->GetParaStyles().GetItem(ParaNo)->Background.Color;
        if (para != gui::clNone) return para;
    }
    return doc ? doc->GetColor() : gui::clNone;
}

// True in the cases where GetCellColor gets past cell, table and paragraph to the document's
// colour. The two must be changed together.
bool TRPTableItemInfo::IsCellSeeThrough(const TRPTableCellData& Cell) const {
    if (Cell.Color != gui::clNone || Color != gui::clNone) return false;
    TCustomRPData* doc = Rows->MainRPData;
    if (!FormattedOf(doc) || !doc->GetRPStyle() || ParaNo < 0 ||
        ParaNo >= doc->GetRPStyle()->GetParaStyles().Count())
        return true;
    return doc->GetRPStyle()->GetParaStyles().GetItem(ParaNo)->Background.Color == gui::clNone;
}

bool TRPTableCellData::GetJumpLocation(int32_t JumpNo, TCustomRPFormattedData*& RPData,
                                       int32_t& ItemNo) {
    TRPTableItemInfo* table = GetTable();
    int32_t row = -1, col = -1;
    // While this cell is being edited its items are in the editor's document, so the jump has to
    // be looked up there.
    if (table && table->GetOpenCellEditor(row, col) && table->GetCell(row, col) == this)
        return table->InplaceEditor->GetDocument().GetJumpLocation(JumpNo, RPData, ItemNo);
    return TRPItemFormattedData::GetJumpLocation(JumpNo, RPData, ItemNo);
}

// Opens the cell for editing if needed and returns the document that now holds its items. Callers
// should go on with the result, which is the cell itself if no editor could be opened.
TCustomRPData* TRPTableCellData::Edit() {
    TRPTableItemInfo* table = GetTable();
    if (table && !EditorDocument()) {
        int32_t row = -1, col = -1;
        table->GetCellPosition(this, row, col);
        if (row >= 0) table->EditCell(row, col);
    }
    TCustomRPFormattedData* editor = EditorDocument();
    return editor ? editor : static_cast<TCustomRPData*>(this);
}

rtl::TComponent* TRPTableCellData::GetOwnInplaceEditor() {
    TRPTableItemInfo* table = GetTable();
    int32_t row = -1, col = -1;
    // The open editor may belong to another cell of the same table, so its position is compared as
    // well.
    if (!table || !table->GetOpenCellEditor(row, col) || table->GetCell(row, col) != this)
        return nullptr;
    return &table->InplaceEditor->GetControl();
}

} // namespace richtext
