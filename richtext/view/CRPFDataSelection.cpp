// The selection of a formatted document: held in draw-item positions as an
// anchor and a moving end, read and set in item positions, tested,
// clamped, widened to words, lines and paragraphs, and the bookkeeping of
// a selection that lies inside an item (a table's cells).
#include "richtext/view/CRPFData.h"

#include <algorithm>
#include <utility>

namespace richtext {

namespace {

// (DrawItemNo, Offs) pairs in document order.
bool Before(int32_t DrawItem1, int32_t Offs1, int32_t DrawItem2, int32_t Offs2) {
    // The comparison is strict, so two equal positions are not before each other, and callers
    // write "not before" to mean at or after. (2, 9) lies before (3, 1), because offsets count
    // only within the same draw item.
    return DrawItem1 < DrawItem2 || (DrawItem1 == DrawItem2 && Offs1 < Offs2);
}

} // namespace

// ---- reading ----

void TCustomRPFormattedData::GetDrawSelectionBounds(int32_t& StartNo, int32_t& EndNo,
                                                    int32_t& StartOffset, int32_t& EndOffset,
                                                    bool Normalize) const {
    StartNo = SelStartDrawItem;
    EndNo = SelEndDrawItem;
    StartOffset = SelStartDrawOffset;
    EndOffset = SelEndDrawOffset;
    // Number and offset are swapped together: a selection made backwards from (5, 3) to (2, 7)
    // reads as (2, 7) to (5, 3). Only the results are put in order; the fields keep the direction.
    if (Normalize && Before(EndNo, EndOffset, StartNo, StartOffset)) {
        std::swap(StartNo, EndNo);
        std::swap(StartOffset, EndOffset);
    }
}

// Puts the two ends in order while they are still draw positions, then converts each on its own to
// an item number and offset.
void TCustomRPFormattedData::GetSelectionBounds(int32_t& StartItemNo, int32_t& StartItemOffs,
                                                int32_t& EndItemNo, int32_t& EndItemOffs,
                                                bool Normalize) const {
    int32_t startNo = 0, endNo = 0, startOffset = 0, endOffset = 0;
    GetDrawSelectionBounds(startNo, endNo, startOffset, endOffset, Normalize);
    StartItemOffs = 0;
    EndItemOffs = 0;
    DrawItemToItem(startNo, startOffset, StartItemNo, StartItemOffs);
    DrawItemToItem(endNo, endOffset, EndItemNo, EndItemOffs);
}

void TCustomRPFormattedData::QuerySelectionBounds(int32_t& StartItemNo, int32_t& StartItemOffs,
                                                  int32_t& EndItemNo, int32_t& EndItemOffs,
                                                  bool Normalize) {
    GetSelectionBounds(StartItemNo, StartItemOffs, EndItemNo, EndItemOffs, Normalize);
}

// Answers whether something is selected, but can also change the selection: with ResetEmpty an
// empty one is cleared through Deselect. While a nested document is being edited, that document
// answers instead of this one.
bool TCustomRPFormattedData::SelectionExists(bool ResetEmpty, bool AskPartial) {
    if (auto* edited = dynamic_cast<TCustomRPFormattedData*>(GetEditedSubData()))
        if (edited != this) return edited->SelectionExists(ResetEmpty, AskPartial);
    // During a mouse drag the selection may be empty for a moment. Deselect would then throw away
    // the anchor and the drag state.
    if (State & rpstMouseSelecting) ResetEmpty = false;
    if (AskPartial && PartiallySelectedItem && PartiallySelectedItem->HasInnerSelection())
        return true;
    if (State & rpstAllSelected) return GetItemCount() > 0;
    int32_t startNo = 0, endNo = 0, startOffset = 0, endOffset = 0;
    GetDrawSelectionBounds(startNo, endNo, startOffset, endOffset, true);
    if (startNo < 0 || endNo < 0) return false;
    if (startNo == endNo && startOffset == endOffset) {
        // Naming PartiallySelectedItem as the one to keep leaves a selection inside that item
        // standing.
        if (ResetEmpty) Deselect(PartiallySelectedItem, true);
        return false;
    }
    return true;
}

void TCustomRPFormattedData::GetSelEndDrawPos(int32_t& DrawItemNo, int32_t& Offs) {
    SelectionExists(true, false);
    DrawItemNo = SelStartDrawItem;
    Offs = SelStartDrawOffset;
}

bool TCustomRPFormattedData::IsDrawPosInSelection(int32_t DrawItemNo, int32_t Offs,
                                                  bool Inclusive) {
    if (!SelectionExists(false, false)) return false;
    int32_t startNo = 0, endNo = 0, startOffset = 0, endOffset = 0;
    GetDrawSelectionBounds(startNo, endNo, startOffset, endOffset, true);
    // With a selection from (2, 3) to (4, 1), the position (2, 3) counts only with Inclusive,
    // while (3, 1) counts either way.
    if (Inclusive)
        return !Before(DrawItemNo, Offs, startNo, startOffset) &&
               !Before(endNo, endOffset, DrawItemNo, Offs);
    return Before(startNo, startOffset, DrawItemNo, Offs) &&
           Before(DrawItemNo, Offs, endNo, endOffset);
}

bool TCustomRPFormattedData::IsItemPosInSelection(int32_t ItemNo, int32_t Offs, bool Inclusive) {
    // A cell of a selected table counts as selected throughout.
    if (auto* parent = dynamic_cast<TCustomRPFormattedData*>(GetParentData())) {
        std::unique_ptr<TRPStoreSubRPData> store;
        const int32_t holder = GetParentInfo(store);
        // Offsets 0 and 1 are the two sides of the holding item. Both must be inside, so a
        // selection that merely touches the table is not enough. The parent asks its own parent in
        // turn, which covers nested tables.
        if (holder >= 0 && parent->IsItemPosInSelection(holder, 0, true) &&
            parent->IsItemPosInSelection(holder, 1, true))
            return true;
    }
    if (!SelectionExists(false, false)) return false;
    int32_t startNo = 0, startOffs = 0, endNo = 0, endOffs = 0;
    GetSelectionBounds(startNo, startOffs, endNo, endOffs, true);
    if (Inclusive)
        return !Before(ItemNo, Offs, startNo, startOffs) && !Before(endNo, endOffs, ItemNo, Offs);
    return Before(startNo, startOffs, ItemNo, Offs) && Before(ItemNo, Offs, endNo, endOffs);
}

// An empty selection counts as forward, because its end is not before its start.
bool TCustomRPFormattedData::IsSelectionForward() const {
    return !Before(SelEndDrawItem, SelEndDrawOffset, SelStartDrawItem, SelStartDrawOffset);
}

bool TCustomRPFormattedData::SelectionCrossesParagraph() const {
    int32_t startNo = 0, endNo = 0, startOffset = 0, endOffset = 0;
    GetDrawSelectionBounds(startNo, endNo, startOffset, endOffset, true);
    if (startNo < 0) return false;
    // The search begins after the first draw item, since a paragraph start there opens the
    // selection and is not crossed by it. A selection within one draw item never enters the loop.
    for (int32_t i = startNo + 1; i <= endNo && i < DrawLines.Count(); ++i)
        if (IsDrawItemParaStart(i)) return true;
    return false;
}

// ---- setting ----

void TCustomRPFormattedData::SetSelectionBounds(int32_t StartItemNo, int32_t StartItemOffs,
                                                int32_t EndItemNo, int32_t EndItemOffs) {
    // The selection inside an item and the in-place editor are dropped before the new bounds are
    // stored, and the bounds are clamped before AfterSelectionChange and DoSelect run.
    BeforeSelectionChange();
    ResetPartialSelection(nullptr);
    CloseInplaceEditor();
    const int32_t count = GetItemCount();
    // Positions outside the document mean no selection rather than a read
    // past the items.
    if (StartItemNo >= count || EndItemNo >= count) StartItemNo = EndItemNo = -1;
    if (StartItemNo >= 0 && EndItemNo >= 0) {
        // Moves a position on a list marker to the start of the item after it: if item 4 is a
        // marker, the position becomes the start of item 5. A marker that is the last item has no
        // successor, so the position stays.
        auto offMarker = [&](int32_t& ItemNo, int32_t& Offs) {
            if (GetItemStyle(ItemNo) == rpsListMarker && ItemNo < count - 1) {
                ++ItemNo;
                Offs = GetItemStartOffset(ItemNo);
            }
        };
        offMarker(StartItemNo, StartItemOffs);
        offMarker(EndItemNo, EndItemOffs);
    }
    // The argument order differs from this method's own: both item numbers come first, then both
    // offsets.
    SetSelectionFromItems(StartItemNo, EndItemNo, StartItemOffs, EndItemOffs);
    ClampSelectionOffsets();
    AfterSelectionChange(true);
    DoSelect();
}

// Backward puts the anchor at the far end of the range: for Offs 5 and Len 3 the anchor is at 8
// and the moving end at 5.
void TCustomRPFormattedData::SelectRangeInItem(int32_t ItemNo, int32_t Offs, int32_t Len,
                                               bool Backward) {
    BeforeSelectionChange();
    ResetPartialSelection(nullptr);
    if (Backward)
        SetSelectionFromItems(ItemNo, ItemNo, Offs + Len, Offs);
    else
        SetSelectionFromItems(ItemNo, ItemNo, Offs, Offs + Len);
    // A negative number means the range has no draw item, and GetItem would throw on it.
    if (SelStartDrawItem >= 0) {
        const TRPDrawLineInfo& anchor = *DrawLines.GetItem(SelStartDrawItem);
        MakeRectVisible(anchor.Left, anchor.Top, anchor.Width, anchor.Height);
    }
    InvalidateControl();
    AfterSelectionChange(true);
    DoSelect();
}

// Corrects each offset in place to the range of its own draw item, so the anchor and the moving
// end keep their roles.
void TCustomRPFormattedData::ClampSelectionOffsets() {
    if (SelStartDrawItem < 0 || SelEndDrawItem < 0) return;
    SelStartDrawOffset = std::clamp(SelStartDrawOffset, GetDrawItemStartOffset(SelStartDrawItem),
                                    GetDrawItemEndOffset(SelStartDrawItem));
    SelEndDrawOffset = std::clamp(SelEndDrawOffset, GetDrawItemStartOffset(SelEndDrawItem),
                                  GetDrawItemEndOffset(SelEndDrawItem));
}

void TCustomRPFormattedData::SelectAll() {
    // Without items or draw items there is nothing the bounds could name, so the call ends before
    // any notice goes out.
    if (GetItemCount() == 0 || DrawLines.Count() == 0) return;
    BeforeSelectionChange();
    CloseInplaceEditor();
    ResetPartialSelection(nullptr);
    SelStartDrawItem = 0;
    SelEndDrawItem = DrawLines.Count() - 1;
    SelStartDrawOffset = GetDrawItemStartOffset(0);
    SelEndDrawOffset = GetDrawItemEndOffset(SelEndDrawItem);
    AfterSelectionChange(false);
    DoSelect();
}

void TCustomRPFormattedData::Deselect(TCustomRPItemInfo* NewPartial, bool RaiseSelect) {
    // The calls below into items and DoSelect may lead back here. The flag makes such an inner
    // call return at once instead of clearing everything again.
    if (State & rpstDeselecting) return;
    State |= rpstDeselecting;
    try {
        State &= ~(rpstMouseSelecting | rpstLineSelecting);
        SelStartDrawItem = -1;
        SelEndDrawItem = -1;
        SelStartDrawOffset = 0;
        SelEndDrawOffset = 0;
        // The index may lie past the last item, so it is checked before use and reset in either
        // case.
        if (FocusedItemIndex >= 0 && FocusedItemIndex < GetItemCount())
            GetItem(FocusedItemIndex)->ClearFocus();
        FocusedItemIndex = -1;
        ResetPartialSelection(NewPartial);
        if (RaiseSelect) DoSelect();
    } catch (...) {
        // The flag has to fall on the failing path too, or later calls of Deselect would return at
        // the first line.
        State &= ~rpstDeselecting;
        throw;
    }
    State &= ~rpstDeselecting;
}

// ---- selections inside items ----

void TCustomRPFormattedData::ResetPartialSelection(TCustomRPItemInfo* Keep) {
    if (PartiallySelectedItem && PartiallySelectedItem != Keep) {
        TCustomRPItemInfo* item = PartiallySelectedItem;
        // The pointer is cleared before the item is called, so code reached from DeselectInner no
        // longer finds a partial selection here.
        PartiallySelectedItem = nullptr;
        item->DeselectInner();
    }
    // Editing inside an item ends as well, unless that item is the one to keep.
    if (TCustomRPItemInfo* edited = GetEditedItem(); edited && edited != Keep) ClearActiveSubData();
}

void TCustomRPFormattedData::SetPartiallySelectedItem(TCustomRPItemInfo* Item) {
    if (Item == PartiallySelectedItem) return;
    // Deselect spares Item, but it raises DoSelect before the new item is recorded; hence the
    // second DoSelect below.
    Deselect(Item, true);
    PartiallySelectedItem = Item;
    DoSelect();
}

// Hands the notice up to the root document. At the root itself this does nothing.
void TCustomRPFormattedData::BeforeSelectionChange() {
    TCustomRPFormattedData* root = GetFormattedRoot();
    if (root && root != this) root->BeforeSelectionChange();
}

void TCustomRPFormattedData::DoSelect() {
    TCustomRPFormattedData* root = GetFormattedRealRoot();
    if (root && root != this) root->DoSelect();
}

void TCustomRPFormattedData::NotifyParentOfSubSelection() {
    TCustomRPData* parent = GetParentData();
    // Nothing needs activating if the parent already edits this document, and nothing is activated
    // while the root is being cleared.
    if (!parent || parent->GetEditedSubData() == this) return;
    if (TCustomRPFormattedData* root = GetFormattedRoot(); root && (root->State & rpstClearing))
        return;
    std::unique_ptr<TRPStoreSubRPData> store;
    const int32_t holder = GetParentInfo(store);
    if (holder < 0 || holder >= parent->GetItemCount() || !store) return;
    parent->GetItem(holder)->ActivateStoredSubRPData(*store);
}

// ---- words, lines and paragraphs ----

bool TCustomRPFormattedData::IsDrawItemDelimiter(int32_t DrawItemNo, int32_t Offs) const {
    // Offs counts from 1 within the draw item, and TextOffset is the place of its first character
    // in the item. With TextOffset 11, offset 3 is character 13 of the item.
    const TRPDrawLineInfo& drawItem = *DrawLines.GetItem(DrawItemNo);
    return IsDelimiter(GetRawItemText(drawItem.ItemNo), Offs + drawItem.TextOffset - 1,
                       GetItemOptions(drawItem.ItemNo));
}

// An offset lies between the characters Offs - 1 and Offs, and neither may be a delimiter. The
// strict limits make sure that both exist; at the edge of a draw item the answer is no, even if
// the word runs on in the next one.
bool TCustomRPFormattedData::IsDrawPosInsideWord(int32_t DrawItemNo, int32_t Offs) const {
    if (DrawItemNo < 0 || DrawItemNo >= DrawLines.Count() || !IsTextDrawItem(DrawItemNo))
        return false;
    return Offs > GetDrawItemStartOffset(DrawItemNo) && Offs < GetDrawItemEndOffset(DrawItemNo) &&
           !IsDrawItemDelimiter(DrawItemNo, Offs - 1) && !IsDrawItemDelimiter(DrawItemNo, Offs);
}

// Expects a position that IsDrawPosInsideWord accepts; Offs 1 would give From 0. To is the offset
// after the word: in "ab cde f" with Offs 5, From stops at 4 and To at 7, which covers "cde".
void TCustomRPFormattedData::GetWordBoundsInDrawItem(int32_t DrawItemNo, int32_t Offs,
                                                     int32_t& From, int32_t& To) const {
    const int32_t length = DrawLines.GetItem(DrawItemNo)->CharCount;
    From = Offs - 1;
    while (From - 1 > 0 && !IsDrawItemDelimiter(DrawItemNo, From - 1))
        --From;
    To = Offs;
    while (To <= length && !IsDrawItemDelimiter(DrawItemNo, To))
        ++To;
}

// Moves the position back, in the caller's variables, to the first draw item of its line or
// paragraph. Draw item 0 ends the walk whatever its flags say.
void TCustomRPFormattedData::GetRowStart(int32_t& DrawItemNo, int32_t& Offs, bool Paragraph) const {
    while (DrawItemNo > 0 && !(Paragraph ? IsDrawItemParaStart(DrawItemNo)
                                         : DrawLines.GetItem(DrawItemNo)->LineStart))
        --DrawItemNo;
    Offs = GetDrawItemStartOffset(DrawItemNo);
}

// A row ends where the next draw item starts a new one, so the test looks one ahead. The last draw
// item ends its row without a test.
void TCustomRPFormattedData::GetRowEnd(int32_t& DrawItemNo, int32_t& Offs, bool Paragraph) const {
    while (DrawItemNo + 1 < DrawLines.Count() &&
           !(Paragraph ? IsDrawItemParaStart(DrawItemNo + 1)
                       : DrawLines.GetItem(DrawItemNo + 1)->LineStart))
        ++DrawItemNo;
    Offs = GetDrawItemEndOffset(DrawItemNo);
}

void TCustomRPFormattedData::ExpandSelectionTo(bool CollapseToAnchor, bool Paragraph) {
    // Copying the number is enough, as GetRowEnd sets the offset afresh.
    if (CollapseToAnchor) SelEndDrawItem = SelStartDrawItem;
    if (CollapseToAnchor || IsSelectionForward()) {
        GetRowStart(SelStartDrawItem, SelStartDrawOffset, Paragraph);
        GetRowEnd(SelEndDrawItem, SelEndDrawOffset, Paragraph);
    } else {
        // In a backward selection the anchor is the later end, so it goes to the end of its row
        // and the moving end to the start of its own. The direction survives, and both end rows
        // are covered in full.
        GetRowEnd(SelStartDrawItem, SelStartDrawOffset, Paragraph);
        GetRowStart(SelEndDrawItem, SelEndDrawOffset, Paragraph);
    }
}

void TCustomRPFormattedData::ExpandSelectionToLines(bool CollapseToAnchor) {
    if (SelStartDrawItem < 0 || SelEndDrawItem < 0) return;
    ExpandSelectionTo(CollapseToAnchor, false);
}

// Returns whether the selection was widened. An empty one is left alone, and with OnlyAcross so is
// one that stays within a single paragraph.
bool TCustomRPFormattedData::ExpandSelectionToParagraphs(bool OnlyAcross) {
    if (SelStartDrawItem < 0 || SelEndDrawItem < 0) return false;
    if (SelStartDrawItem == SelEndDrawItem && SelStartDrawOffset == SelEndDrawOffset) return false;
    if (OnlyAcross && !SelectionCrossesParagraph()) return false;
    ExpandSelectionTo(false, true);
    return true;
}

} // namespace richtext
