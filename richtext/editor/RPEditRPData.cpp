/*
 * Ties an editable document's caret, current styles and undo recording to the document it extends.
 * BeginUndoItem and BeginRedoItem set UndoRecordingState, GetActiveUndoList turns that state into
 * the list that takes the records, and EndUndoItem switches recording off again. The selection
 * queries fall back on CaretDrawItemNo, CaretOffs and CharPositions, which ClearFormatting resets
 * together. Editor() can be null, so code that calls into the control tests it first.
 */
#include "richtext/editor/RPEditRPData.h"

#include "platform/gui/Bitmap.h"
#include "richtext/editor/RPTableUndoRecords.h"
#include "richtext/editor/RPUndoRecords.h"
#include "richtext/editor/RichPaneEdit.h"
#include "richtext/model/RPItem.h"

namespace richtext {

TRPEditRPData::TRPEditRPData(TCustomRichPane& RichPane)
    : TRichPaneRPData(RichPane), UndoList(GetRealRootData()), RedoList(GetRealRootData()) {
    TabNavigation = rptnNone;
    RPInstallTableUndo();
}

TRPEditRPData::~TRPEditRPData() {
    // The records free their items through this document: they go first.
    UndoList.Clear();
    RedoList.Clear();
}

TCustomRichPaneEdit* TRPEditRPData::Editor() const {
    return dynamic_cast<TCustomRichPaneEdit*>(&RichPane);
}

bool TRPEditRPData::AcceptsEdits() const {
    const TCustomRichPaneEdit* editor = Editor();
    return editor && !editor->GetReadOnly();
}

void TRPEditRPData::Clear() {
    TRichPaneRPData::Clear();
    UndoList.Clear();
    RedoList.Clear();
    LastSwitchableTextStyleNo = 0;
    // With an editor the styles are reset through its setters; without one the two fields are
    // written directly.
    if (TCustomRichPaneEdit* editor = Editor()) {
        editor->Modified = false;
        editor->SetCurTextStyle(0);
        editor->SetCurParaStyle(0);
    } else {
        CurTextStyleNo = CurParaStyleNo = 0;
    }
    State |= rpstStylesFromCaret;
}

void TRPEditRPData::ClearFormatting() {
    Resizer.reset();
    // The entries name draw items by index, so they go with the layout. Both caret fields at -1
    // keep the selection queries from reading the emptied collection.
    CharPositions.clear();
    CaretDrawItemNo = -1;
    CaretOffs = -1;
    DropPendingTag();
    State &= ~rpstInsertingText;
    StopCustomCaretTimer();
    CustomCaretBackground.reset();
    TRichPaneRPData::ClearFormatting();
}

void TRPEditRPData::SetPartiallySelectedItem(TCustomRPItemInfo* Item) {
    // Compared before the base call, so that setting the same item again raises no caret event.
    const bool changed = Item != PartiallySelectedItem;
    TRichPaneRPData::SetPartiallySelectedItem(Item);
    if (changed)
        if (TCustomRichPaneEdit* editor = Editor()) editor->DoCaretMove();
}

void TRPEditRPData::FlagUsedStyles(TRPDeleteUnusedStylesData& Data) {
    // Marked before the sheet's own references are followed, so that what
    // the current styles refer to stays too.
    if (TRPStyle* sheet = GetRPStyle()) Data.Init(*sheet);
    TRPDeleteUnusedStylesData::Mark(Data.TextStylesInUse, GetResolvedTextStyle());
    TRPDeleteUnusedStylesData::Mark(Data.ParaStylesInUse, CurParaStyleNo);
    TRichPaneRPData::FlagUsedStyles(Data);
}

void TRPEditRPData::GetDrawSelectionBounds(int32_t& StartNo, int32_t& EndNo, int32_t& StartOffset,
                                           int32_t& EndOffset, bool Normalize) const {
    TRichPaneRPData::GetDrawSelectionBounds(StartNo, EndNo, StartOffset, EndOffset, Normalize);
    const bool empty = StartNo == EndNo && StartOffset == EndOffset;
    if (StartNo >= 0 && !empty) return;
    // An empty selection is the caret: it stays where it was made while the
    // caret moves on by keys, typing and Enter.
    const bool caret = CaretDrawItemNo >= 0 && CaretOffs >= 0 &&
                       CaretOffs < static_cast<int32_t>(CharPositions.size());
    // While positions are being built CaretOffs is CaretNotFound (100000), which fails the size
    // test, so no entry is read.
    if (caret) {
        StartNo = EndNo = CharPositions[CaretOffs].DrawItemIndex;
        StartOffset = EndOffset = CharPositions[CaretOffs].DrawOffset;
    } else if (StartNo < 0) {
        // No selection and no usable entry: only the draw item is known. With CaretDrawItemNo 3
        // the answer is 3..3 with offsets -1; with -1 it still means no selection.
        StartNo = EndNo = CaretDrawItemNo;
        StartOffset = EndOffset = -1;
    }
}

void TRPEditRPData::GetSelEndDrawPos(int32_t& DrawItemNo, int32_t& Offs) {
    TRichPaneRPData::GetSelEndDrawPos(DrawItemNo, Offs);
    // A selection end already found wins, even that of an empty selection, unlike in
    // GetDrawSelectionBounds.
    if (DrawItemNo >= 0 || CaretDrawItemNo < 0 || CaretOffs < 0 ||
        CaretOffs >= static_cast<int32_t>(CharPositions.size()))
        return;
    DrawItemNo = CharPositions[CaretOffs].DrawItemIndex;
    Offs = CharPositions[CaretOffs].DrawOffset;
}

void TRPEditRPData::ResetPartialSelection(TCustomRPItemInfo* Keep) {
    const bool had = PartiallySelectedItem != nullptr;
    TRichPaneRPData::ResetPartialSelection(Keep);
    // The event fires only when an item really was released: Keep may have preserved it, and
    // clearing the document stays silent.
    if (had && !PartiallySelectedItem && !(State & rpstClearing))
        if (TCustomRichPaneEdit* editor = Editor()) editor->DoCaretMove();
}

// ---- undo groups ----

TRPUndoList* TRPEditRPData::GetActiveUndoList() {
    switch (UndoRecordingState) {
    case 1:
        // A limit of 0 answers null, so callers build no records at all.
        return UndoList.UndoLimit == 0 ? nullptr : &UndoList;
    case 2:
        return &RedoList;
    default:
        return nullptr;
    }
}

bool TRPEditRPData::BeginUndoItem(TRPUndoGroupType GroupType, bool MergeEditedItem) {
    return BeginUndoItemWithText(GroupType, {}, MergeEditedItem);
}

bool TRPEditRPData::BeginUndoItemWithText(TRPUndoGroupType GroupType, const std::string& Text,
                                          bool MergeEditedItem) {
    // Runs before this group opens and before the recording state changes.
    if (MergeEditedItem) MergeEditedItemUndo();
    const int32_t item = GetCaretItemNo();
    const int32_t offset = GetCaretOffset();
    const bool accepted = UndoList.BeginItem(GroupType, Text, item, offset, Editor());
    // A refused group sets 0, so the primitives that follow record nothing instead of adding to an
    // earlier group.
    UndoRecordingState = accepted ? 1 : 0;
    return accepted;
}

bool TRPEditRPData::BeginRedoItem(TRPUndoGroupType GroupType, const std::string& Text) {
    const int32_t item = GetCaretItemNo();
    const int32_t offset = GetCaretOffset();
    const bool accepted = RedoList.BeginItem(GroupType, Text, item, offset, Editor());
    UndoRecordingState = accepted ? 2 : 0;
    return accepted;
}

void TRPEditRPData::MergeEditedItemUndo() {
    // A merge that leads back here through BeginUndoItem returns at once.
    if (State & rpstMergingEditedUndo) return;
    State |= rpstMergingEditedUndo;
    try {
        if (PartiallySelectedItem)
            PartiallySelectedItem->MergeEditorUndo();
        else if (TCustomRPItemInfo* edited = GetEditedItem())
            edited->MergeEditorUndo();
    } catch (...) {
        // Left set, this bit would turn every later merge into a no-op.
        State &= ~rpstMergingEditedUndo;
        throw;
    }
    State &= ~rpstMergingEditedUndo;
}

void TRPEditRPData::ChangeUndoGroupDepth(bool Increase) {
    UndoList.ChangeGroupDepth(Increase);
}

void TRPEditRPData::RecordAsOneGroup(TRPUndoGroupType GroupType,
                                     const std::function<void()>& Work) {
    // The answer is ignored: when the group is refused, Work still runs, only unrecorded.
    BeginUndoItem(GroupType, true);
    ChangeUndoGroupDepth(true);
    try {
        Work();
    } catch (...) {
        ChangeUndoGroupDepth(false);
        // Recording is off on return, whatever the state was before the call.
        EndUndoItem();
        throw;
    }
    ChangeUndoGroupDepth(false);
    EndUndoItem();
}

void TRPEditRPData::AddModifyItemTerminator(int32_t ItemNo, bool Opening) {
    TRPUndoList* list = GetActiveUndoList();
    if (!list) return;
    auto record = std::make_unique<TRPUndoModifyItemTerminator>();
    record->ItemIndex = ItemNo;
    record->IsOpening = Opening;
    list->AddInfo(std::move(record), Editor());
}

void TRPEditRPData::AddRecord(std::unique_ptr<TRPUndoInfo> Record) {
    // The record is owned here, so it is simply freed when nothing records.
    if (TRPUndoList* list = GetActiveUndoList()) list->AddInfo(std::move(Record), Editor());
}

} // namespace richtext
