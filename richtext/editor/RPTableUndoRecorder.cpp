// The editor's side of a table's changes: the recorder tables hand their
// steps to. It turns each step into its undo record in the active list of
// the editor's document that holds the table, and opens an editing group
// for a property change made outside an operation.
#include "richtext/editor/RPTableCellEditing.h"
#include "richtext/editor/RPTableTemporalEditor.h"
#include "richtext/editor/RPTableUndoRecords.h"
#include "richtext/editor/RichPaneEdit.h"
#include "richtext/table/RPTableItem.h"
#include "richtext/table/RPTableProps.h"

namespace richtext {

namespace {

// The reference cast throws std::bad_cast for a document that is not an editor's. Of the
// recorder's methods, IsUndoEnabled and IsEditorDocument cast a pointer instead and can be asked
// about any document; the others need an editor's document.
TRPEditRPData& EditData(TCustomRPData& Doc) {
    return dynamic_cast<TRPEditRPData&>(Doc);
}

// An editing group for one change unless an operation's group records
// already; an empty group is dropped again.
class TChangeGroup {
public:
    // opened_ is decided before BeginUndoItem runs, so it tells for the guard's whole life whether
    // the group is its own. With UndoRecordingState at 1 or 2 nothing is opened, and the step
    // joins the operation in progress.
    explicit TChangeGroup(TRPEditRPData& Data)
        : data_(Data), opened_(Data.UndoRecordingState == 0) {
        if (opened_) data_.BeginUndoItem(ugtModifyItem, true);
    }
    // Also runs when a property method returns early because no record was made; the group is then
    // empty, and DropEmptyLastGroup takes it off the list before EndUndoItem.
    ~TChangeGroup() {
        if (!opened_) return;
        data_.UndoList.DropEmptyLastGroup();
        data_.EndUndoItem();
    }
    TChangeGroup(const TChangeGroup&) = delete;
    TChangeGroup& operator=(const TChangeGroup&) = delete;

private:
    TRPEditRPData& data_;
    bool opened_;
};

// Keeps no state of its own: the document comes with each call, so one instance serves all
// editors. The grid methods from Span to CellsCleared open no group themselves, while the property
// methods do so through TChangeGroup.
class TTableUndoRecorder final : public TRPTableUndoRecorder {
public:
    // The limit that counts is the root document's, because a cell's document answers
    // GetRealRootData with the root of the editor around it. A document or root that is no
    // editor's gives false.
    bool IsUndoEnabled(TCustomRPData& Doc) override {
        auto* data = dynamic_cast<TRPEditRPData*>(&Doc);
        auto* root = data ? dynamic_cast<TRPEditRPData*>(data->GetRealRootData()) : nullptr;
        return root && root->UndoList.UndoLimit != 0;
    }
    // Opens a group or goes one level deeper into the open one: from state 0 the depth becomes 1,
    // and a nested call makes it 2. False means the depth was not raised, so that call must not be
    // matched by EndGroup, which lowers it.
    bool BeginGroup(TCustomRPData& Doc) override {
        TRPEditRPData& data = EditData(Doc);
        // Within an operation that records at its own level (no group
        // depth) the table's steps are that operation's: a group of their
        // own would end its recording.
        if (data.UndoRecordingState != 0 && data.UndoList.GroupDepth == 0) return false;
        data.BeginUndoItem(ugtModifyItem, true);
        data.ChangeUndoGroupDepth(true);
        return true;
    }
    void EndGroup(TCustomRPData& Doc) override {
        TRPEditRPData& data = EditData(Doc);
        data.ChangeUndoGroupDepth(false);
        // After a nested call the depth is still above 0, for instance 2 has become 1, and the
        // outer group stays open; the call that reaches 0 closes it.
        if (data.UndoList.GroupDepth > 0) return;
        // An operation that changed nothing leaves no step to undo.
        data.UndoList.DropEmptyLastGroup();
        data.EndUndoItem();
    }
    // The caller keeps the result and passes it to ReformatAfterChange as OldWidth, so this is
    // called while the item still has its old size.
    int32_t MeasureBeforeChange(TCustomRPData& Doc, int32_t ItemNo) override {
        return EditData(Doc).MeasureItemBeforeChange(ItemNo);
    }
    void ReformatAfterChange(TCustomRPData& Doc, int32_t ItemNo, int32_t OldWidth) override {
        EditData(Doc).ReformatItemAfterChange(ItemNo, OldWidth);
    }
    void DoChange(TCustomRPData& Doc) override { EditData(Doc).DoEditorChange(true); }
    void Terminator(TCustomRPData& Doc, int32_t ItemNo, bool Opening) override {
        EditData(Doc).AddModifyItemTerminator(ItemNo, Opening);
    }
    bool IsEditorDocument(TCustomRPData& Doc) override {
        return dynamic_cast<TRPEditRPData*>(&Doc) != nullptr;
    }
    // The event is raised on the root editor even for a table nested in a cell, but ItemNo counts
    // in data, the document that holds the table. Without an editor the change is still notified.
    void ItemResized(TCustomRPData& Doc, int32_t ItemNo, int32_t Val1, int32_t Val2) override {
        TRPEditRPData& data = EditData(Doc);
        data.DoEditorChange(true);
        TCustomRichPaneEdit* editor = data.Editor();
        if (!editor) return;
        TCustomRichPaneEdit& root = editor->GetRootEditor();
        if (root.OnItemResize) root.OnItemResize(root, data, ItemNo, Val1, Val2);
    }

    void Span(TCustomRPData& Doc, int32_t ItemNo, bool IsColSpan, int32_t Row, int32_t Col,
              int32_t OldSpan) override {
        if (auto* r = RPAddTableUndoRecord<TRPUndoSpan>(EditData(Doc), ItemNo, true, true)) {
            r->IsColumnSpan = IsColSpan;
            r->RowIndex = Row;
            r->ColumnIndex = Col;
            r->OldSpanValue = OldSpan;
        }
    }
    // Undoing an insertion removes lines, hence IsDelete is true and no cells are saved. Two rows
    // inserted at 3 leave Index 3 and Count 2, and TRPUndoDeleteLines::Undo takes those two out
    // again.
    void LinesInserted(TCustomRPData& Doc, int32_t ItemNo, bool ByRows, int32_t Index,
                       int32_t Count) override {
        TRPUndoDeleteLines* r =
            ByRows ? static_cast<TRPUndoDeleteLines*>(
                         RPAddTableUndoRecord<TRPUndoDeleteRows>(EditData(Doc), ItemNo, true, true))
                   : RPAddTableUndoRecord<TRPUndoDeleteCols>(EditData(Doc), ItemNo, true, true);
        if (!r) return;
        r->IsDelete = true;
        r->Index = Index;
        r->Count = Count;
    }
    // The record takes over the deleted lines so that undo can put the same cells back.
    // TakeOwnership walks Saved, so it has to follow the move. Without a record Lines ends here,
    // and the cells with it.
    void LinesDeleted(TCustomRPData& Doc, int32_t ItemNo, TRPTableLines Lines) override {
        TRPUndoDeleteLines* r =
            Lines.ByRows
                ? static_cast<TRPUndoDeleteLines*>(
                      RPAddTableUndoRecord<TRPUndoDeleteRows>(EditData(Doc), ItemNo, true, true))
                : RPAddTableUndoRecord<TRPUndoDeleteCols>(EditData(Doc), ItemNo, true, true);
        if (!r) return;
        r->Index = Lines.Index;
        r->Count = Lines.Count;
        r->Saved = std::move(Lines);
        r->TakeOwnership();
    }
    // OldBest is the cell's best height for a split by rows and its best width otherwise, matching
    // what TRPUndoCellSplit::Undo reads. Shrink plays no part in joining the cell again; it is
    // passed along for the redo.
    void CellSplit(TCustomRPData& Doc, int32_t ItemNo, bool ByRows, int32_t Row, int32_t Col,
                   int32_t SecondLine, bool Shrink, int32_t OldBest) override {
        TRPUndoCellSplit* r =
            ByRows ? static_cast<TRPUndoCellSplit*>(RPAddTableUndoRecord<TRPUndoCellSpitHorz>(
                         EditData(Doc), ItemNo, true, true))
                   : RPAddTableUndoRecord<TRPUndoCellSpitVert>(EditData(Doc), ItemNo, true, true);
        if (!r) return;
        r->Shrink = Shrink;
        r->RowIndex = Row;
        r->ColumnIndex = Col;
        r->SecondLine = SecondLine;
        r->OldBestValue = OldBest;
    }
    // Rect holds the merged block: 2 rows by 3 columns at row 1, column 0 give the new spans 2 and
    // 3 for cell (1, 0). Old and new spans are both stored, since undo needs the old ones and redo
    // the new ones.
    void Merged(TCustomRPData& Doc, int32_t ItemNo, const TRPCellRect& Rect, int32_t OldRowSpan,
                int32_t OldColSpan, int32_t OldBestWidth, bool CombineBestWidth,
                TRPMergedCells Cells) override {
        auto* r = RPAddTableUndoRecord<TRPUndoMerge>(EditData(Doc), ItemNo, true, true);
        if (!r) return;
        r->RowIndex = Rect.Row;
        r->ColumnIndex = Rect.Col;
        r->OldRowSpanValue = OldRowSpan;
        r->OldColSpanValue = OldColSpan;
        r->NewRowSpanValue = Rect.RowCount;
        r->NewColSpanValue = Rect.ColCount;
        r->OldBestWidthValue = OldBestWidth;
        r->CombineBestWidth = CombineBestWidth;
        r->MergedCells = std::move(Cells);
        r->TakeOwnership();
    }
    // The two flags are kept for the redo; the old spans and best sizes are what
    // RestoreUnmergedCell needs for the undo.
    void Unmerged(TCustomRPData& Doc, int32_t ItemNo, int32_t Row, int32_t Col, bool UnmergeRows,
                  bool UnmergeCols, int32_t OldRowSpan, int32_t OldColSpan, int32_t OldBestWidth,
                  int32_t OldBestHeight) override {
        auto* r = RPAddTableUndoRecord<TRPUndoUnmerge>(EditData(Doc), ItemNo, true, true);
        if (!r) return;
        r->SplitRows = UnmergeRows;
        r->SplitColumns = UnmergeCols;
        r->RowIndex = Row;
        r->ColumnIndex = Col;
        r->OldRowSpanValue = OldRowSpan;
        r->OldColSpanValue = OldColSpan;
        r->OldBestWidthValue = OldBestWidth;
        r->OldBestHeightValue = OldBestHeight;
    }
    // The index lists are copied, while the cells move into the record, which then becomes their
    // owner.
    void CellsCleared(TCustomRPData& Doc, int32_t ItemNo, const TRPIntegerList& RowIndexes,
                      const TRPIntegerList& ColIndexes,
                      std::vector<std::unique_ptr<TRPTableCellData>> Cells) override {
        auto* r = RPAddTableUndoRecord<TRPUndoCellsClear>(EditData(Doc), ItemNo, true, true);
        if (!r) return;
        r->RowIndexes.Assign(RowIndexes);
        r->ColumnIndexes.Assign(ColIndexes);
        r->SavedCells = std::move(Cells);
        r->TakeOwnership();
    }

    // The null cell stands for the table itself, so the record needs no position beyond ItemNo.
    void SetTableIntProperty(TCustomRPData& Doc, int32_t ItemNo, std::string_view Name,
                             int64_t Value, uint32_t Effects) override {
        TRPEditRPData& data = EditData(Doc);
        TChangeGroup group(data);
        data.SetItemIntPropertyByName(ItemNo, nullptr, Name, Value, Effects & rpppChangesSize,
                                      Effects & rpppChangesWidth,
                                      std::make_unique<TRPUndoModifyItemIntProperty>());
    }
    // The document sets the property and returns the record it was given, or null if there is none
    // to fill. The cast relies on getting back the very type passed in; the grid position is added
    // afterwards because the document's call does not take it.
    void SetCellIntProperty(TCustomRPData& Doc, int32_t ItemNo, int32_t Row, int32_t Col,
                            std::string_view Name, int64_t Value, uint32_t Effects) override {
        TRPEditRPData& data = EditData(Doc);
        TChangeGroup group(data);
        TRPTableCellData* cell = RPTableAt(data, ItemNo).GetCell(Row, Col);
        auto* r = static_cast<TRPUndoModifyCellIntProperty*>(data.SetItemIntPropertyByName(
            ItemNo, cell, Name, Value, Effects & rpppChangesSize, Effects & rpppChangesWidth,
            std::make_unique<TRPUndoModifyCellIntProperty>()));
        if (!r) return;
        r->RowIndex = Row;
        r->ColumnIndex = Col;
    }
    void SetCellStrProperty(TCustomRPData& Doc, int32_t ItemNo, int32_t Row, int32_t Col,
                            std::string_view Name, const std::string& Value) override {
        TRPEditRPData& data = EditData(Doc);
        TChangeGroup group(data);
        TRPTableCellData* cell = RPTableAt(data, ItemNo).GetCell(Row, Col);
        auto* r = static_cast<TRPUndoModifyCellStrProperty*>(data.SetItemStrPropertyByName(
            ItemNo, cell, Name, Value, std::make_unique<TRPUndoModifyCellStrProperty>()));
        if (!r) return;
        r->RowIndex = Row;
        r->ColumnIndex = Col;
    }
    // Only the old value is recorded here; setting the new one is up to the caller. The same holds
    // for VisibleBorders and BackgroundImage below.
    void RowVAlign(TCustomRPData& Doc, int32_t ItemNo, int32_t Row, TRPCellVAlign Old) override {
        TRPEditRPData& data = EditData(Doc);
        TChangeGroup group(data);
        auto* r = RPAddTableUndoRecord<TRPUndoModifyRowVAlign>(data, ItemNo, false, false);
        if (!r) return;
        r->RowIndex = Row;
        r->SavedVAlign = Old;
    }
    // The values share one record, so a single undo step reverts them together.
    void SetCellIntProperties(TCustomRPData& Doc, int32_t ItemNo, int32_t Row, int32_t Col,
                              const std::vector<std::pair<std::string, int64_t>>& Values,
                              uint32_t Effects) override {
        TRPEditRPData& data = EditData(Doc);
        TChangeGroup group(data);
        TRPTableCellData* cell = RPTableAt(data, ItemNo).GetCell(Row, Col);
        auto* r = static_cast<TRPUndoModifyCellIntProperties*>(data.SetItemIntPropertiesByName(
            ItemNo, cell, Values, Effects & rpppChangesSize, Effects & rpppChangesWidth,
            std::make_unique<TRPUndoModifyCellIntProperties>()));
        if (!r) return;
        r->RowIndex = Row;
        r->ColumnIndex = Col;
    }
    void VisibleBorders(TCustomRPData& Doc, int32_t ItemNo, int32_t Row, int32_t Col,
                        const TRPBooleanRect& Old) override {
        TRPEditRPData& data = EditData(Doc);
        TChangeGroup group(data);
        auto* r = RPAddTableUndoRecord<TRPUndoModifyVisibleBorders>(data, ItemNo, false, false);
        if (!r) return;
        r->RowIndex = Row;
        r->ColumnIndex = Col;
        r->LeftVisible = Old.Left;
        r->RightVisible = Old.Right;
        r->TopVisible = Old.Top;
        r->BottomVisible = Old.Bottom;
    }
    // Old is moved into the record; when there is none, the picture is freed on return.
    void BackgroundImage(TCustomRPData& Doc, int32_t ItemNo, int32_t Row, int32_t Col,
                         std::unique_ptr<gui::TGraphic> Old, TBackgroundStyle OldStyle) override {
        TRPEditRPData& data = EditData(Doc);
        TChangeGroup group(data);
        auto* r = RPAddTableUndoRecord<TRPUndoModifyBackgroundImage>(data, ItemNo, false, false);
        if (!r) return;
        r->RowIndex = Row;
        r->ColumnIndex = Col;
        r->SavedImage = std::move(Old);
        r->SavedStyle = OldStyle;
    }
};

} // namespace

// The recorder is static because tables reach it through a plain pointer that outlives this call.
void RPInstallTableUndo() {
    static TTableUndoRecorder recorder;
    RPTableUndoRecorder = &recorder;
    RPTableApplyToCells = RPApplyStyleToTableCells;
    RPInstallCellEditing();
}

} // namespace richtext
