// The Delete key without a selection: inside a line the caret steps over
// one whole character and Backspace removes it; at the end of a paragraph
// an empty item at the boundary goes, or the next paragraph joins the
// caret's one (its first text merged into the caret's item when they can
// merge). Before an item that fills its line the caret only moves.
#include "richtext/editor/RPEditRPData.h"

#include "richtext/model/RPItem.h"

namespace richtext {

// Sorts out the cases in which nothing is deleted or the caret must first go to the next line, and
// leaves the rest to DeleteInLine or DeleteAtParagraphEnd within one undo group. Internal marks a
// call made after such a line change.
void TRPEditRPData::DeleteAtCaret(bool Ctrl, bool Internal) {
    if (!TakeCaretDrawItem()) return;
    const TRPDrawLineInfo& d = *DrawLines.GetItem(CaretDrawItemNo);
    const int32_t item = d.ItemNo;
    if (IsItemParaReadOnly(item)) {
        Beep();
        return;
    }
    const bool text = GetItemStyle(item) >= 0;
    const int32_t charPos = d.TextOffset + CharPositions[CaretOffs].DrawOffset - 1;
    // The line's last position is the item's end only if no characters follow: in a text of 5
    // characters position 6 is the end, while a smaller one means that the text wraps onto the
    // next line.
    const bool atEnd = IsCaretAtLastPosition() && (!text || charPos > GetItemLength(item));
    const bool last = item + 1 >= GetItemCount();
    if (atEnd) {
        const bool occupies = GetItem(item)->GetBoolProperty(iqOccupiesLine);
        const bool nextOccupies = !last && GetItem(item + 1)->GetBoolProperty(iqOccupiesLine);
        // Such an item cannot share a line with text, so no join is tried. An empty text before it
        // is the exception and goes on to be removed.
        if (occupies || (nextOccupies && !IsEmptyTextItem(item))) {
            if (!last) PlaceCaretAtItem(item + 1, GetItemStartOffset(item + 1), false);
            return;
        }
        if (last) {
            // No paragraph follows that could join, so an empty last item is handed to Backspace;
            // behind a last item with content nothing happens.
            if (IsEmptyTextItem(item)) BackspaceAtCaret(false, false, false);
            return;
        }
    }
    // The paragraph's draw items are taken before the edit, as the reformat needs the old range.
    int32_t first = 0, lastDraw = 0;
    GetLineDrawItems(CaretDrawItemNo, first, lastDraw);
    ExpandDrawItemsToParas(first, lastDraw, first, lastDraw);
    const bool nextContinuesPara = !last && !GetItem(item + 1)->IsParaStart();
    if (atEnd && nextContinuesPara) {
        // The line ends inside the paragraph: what goes begins the next line.
        if (CaretDrawItemNo + 1 >= DrawLines.Count()) return;
        // The caret goes to the start of the next line and the method runs again from there. It
        // returns before the group below is opened, since the inner call opens its own.
        ++CaretDrawItemNo;
        BuildCaretPositions(-1);
        CaretOffs = 0;
        DeleteAtCaret(Ctrl, true);
        ChangeCaret(false, true, false, true);
        return;
    }
    BeginUndoItem(ugtDelete, true);
    try {
        // The last branch is reached only at the end of an item whose successor starts a
        // paragraph, so DeleteAtParagraphEnd can rely on a following item.
        if (!IsCaretAtLastPosition() || (text && charPos <= GetItemLength(item)) ||
            nextContinuesPara)
            DeleteInLine(Ctrl, Internal);
        else
            DeleteAtParagraphEnd(item, first, lastDraw);
    } catch (...) {
        FinishFailedEdit();
        throw;
    }
    EndEditGroup();
}

// Delete is carried out as a step to the right followed by Backspace, so Backspace does the actual
// removal.
void TRPEditRPData::DeleteInLine(bool Ctrl, bool Internal) {
    const TRPDrawLineInfo& d = *DrawLines.GetItem(CaretDrawItemNo);
    if (IsCaretAtLastPosition()) {
        if (CaretDrawItemNo + 1 >= DrawLines.Count()) return;
        const TRPDrawLineInfo& next = *DrawLines.GetItem(CaretDrawItemNo + 1);
        // True when the next line goes on directly after this one: characters 1 to 10 here and a
        // start at 11 there. With a start at 12, character 11 belongs to neither line.
        const bool seamless =
            next.ItemNo == d.ItemNo && d.TextOffset + d.CharCount >= next.TextOffset;
        ++CaretDrawItemNo;
        BuildCaretPositions(-1);
        CaretOffs = 0;
        if (seamless) {
            DeleteAtCaret(Ctrl, true);
            ChangeCaret(false, true, false, true);
            return;
        }
    }
    if (!IsCaretAtLastPosition()) {
        const TRPDrawLineInfo& here = *DrawLines.GetItem(CaretDrawItemNo);
        const bool otherBefore =
            CaretDrawItemNo > 0 && DrawLines.GetItem(CaretDrawItemNo - 1)->ItemNo != here.ItemNo;
        // The caret stays put when, after a line change, the draw item before belongs to another
        // item and this one starts after character 1. The item's earlier characters then stand in
        // no draw item, and Backspace works from before the caret.
        if (!(Internal && otherBefore && here.TextOffset > 1)) ++CaretOffs;
    }
    BackspaceAtCaret(false, true, false);
    ChangeCaret(false, true, false, true);
}

// The order of the cases matters: an empty item on either side is removed without a join, then a
// merge of the two texts is tried, and only what cannot merge is joined as separate items.
void TRPEditRPData::DeleteAtParagraphEnd(int32_t ItemNo, int32_t FirstDraw, int32_t LastDraw) {
    const int32_t next = ItemNo + 1;
    if (IsEmptyTextItem(ItemNo)) {
        RemoveEmptyItem(ItemNo, true, FirstDraw, LastDraw);
    } else if (IsEmptyTextItem(next)) {
        RemoveEmptyItem(next, false, FirstDraw, LastDraw);
    } else if (CanJoinItems(ItemNo, GetItem(ItemNo), true, GetItem(next))) {
        if (!RequestEditFromData()) return;
        // All refusals come before the first change, so a beep leaves both paragraphs as they
        // were.
        if (IsItemParaReadOnly(ItemNo) || IsItemParaReadOnly(next) ||
            ItemHasProtection(next, rpprParaStartProtect) || ParaHasPersistentCheckpoint(next)) {
            Beep();
            return;
        }
        // Taken before the join, because afterwards the item's end lies behind the appended text,
        // while the caret belongs at the seam.
        const int32_t endOffset = GetItemEndOffset(ItemNo);
        bool changed = false;
        UndoableJoinItems(ItemNo, changed);
        RestartLiveSpelling(ItemNo, endOffset, true);
        // A join may make the widest line.
        ReformatAfterEdit(true, FirstDraw, LastDraw, -1);
        PlaceCaretAtItem(ItemNo, endOffset, true);
        UpdateView();
    } else {
        JoinNextParagraph(ItemNo, FirstDraw, LastDraw);
    }
}

// Forward says that the caret goes on to what followed the removed item; otherwise it goes to the
// end of what stood before. A list marker in front of the empty item goes with it, as it would
// have nothing left to mark.
void TRPEditRPData::RemoveEmptyItem(int32_t ItemNo, bool Forward, int32_t FirstDraw,
                                    int32_t LastDraw) {
    if (!RequestEditFromData()) return;
    const bool afterMarker = FollowsListMarker(ItemNo);
    if (ItemHasProtection(ItemNo, rpprDeleteProtect) || IsItemParaReadOnly(ItemNo) ||
        ParaHasPersistentCheckpoint(ItemNo) ||
        (afterMarker && ItemHasProtection(ItemNo - 1, rpprDeleteProtect))) {
        Beep();
        return;
    }
    TRPAffectedLists lists;
    // The lists must be collected while the marker still exists, since the renumbering at the end
    // works from them.
    if (afterMarker) CollectAffectedLists(ItemNo - 1, ItemNo, true, lists);
    const int32_t oldCount = GetItemCount();
    bool changed = false, widthChanged = false;
    // Done before the deletion, while the following item still has the number ItemNo + 1.
    if (Forward && ItemNo + 1 < GetItemCount() && !GetItem(ItemNo)->GetBR())
        UndoableSetLineBreak(ItemNo + 1, false, widthChanged);
    UndoableDeleteItem(ItemNo, changed);
    widthChanged = widthChanged || changed;
    int32_t at = ItemNo;
    if (afterMarker) {
        // The marker goes second: deleting the later item first keeps its number valid. With a
        // marker at 4 and the empty item at 5, what followed ends up at 4, hence the step back of
        // at.
        UndoableDeleteItem(ItemNo - 1, changed);
        widthChanged = widthChanged || changed;
        --at;
    }
    int32_t target = 0, offset = 0;
    if (Forward) {
        target = std::min(at, GetItemCount() - 1);
        // The caret does not stay on a marker, so it goes to the item behind it.
        if (GetItemStyle(target) == rpsListMarker && target + 1 < GetItemCount()) ++target;
        offset = GetItemStartOffset(target);
    } else {
        target = std::max(at - 1, 0);
        offset = GetItemEndOffset(target);
    }
    RestartLiveSpelling(target, offset, false);
    ReformatAfterEdit(widthChanged, FirstDraw, LastDraw, GetItemCount() - oldCount);
    PlaceCaretAtItem(target, offset, !Forward);
    RenumberLists(target, lists.ListNos, lists.SeqNames);
    UpdateView();
}

// Turns the next paragraph into a continuation of the caret's line without merging texts, except
// when a removed marker brings two texts together that can merge.
void TRPEditRPData::JoinNextParagraph(int32_t ItemNo, int32_t FirstDraw, int32_t LastDraw) {
    if (!RequestEditFromData()) return;
    const int32_t next = ItemNo + 1;
    const bool marker = GetItemStyle(next) == rpsListMarker;
    if (IsItemParaReadOnly(ItemNo) || IsItemParaReadOnly(next) ||
        ItemHasProtection(next, rpprParaStartProtect) || ParaHasPersistentCheckpoint(next) ||
        (marker && ItemHasProtection(next, rpprDeleteProtect))) {
        Beep();
        return;
    }
    TRPAffectedLists lists;
    if (marker) CollectAffectedLists(next, next, true, lists);
    const int32_t oldCount = GetItemCount();
    const int32_t endOffset = GetItemEndOffset(ItemNo);
    bool changed = false, widthChanged = false;
    // The paragraph boundary goes first. A marker is then deleted from within the joined line,
    // after which the number next belongs to the item that stood behind it.
    UndoableSetNewLine(next, true, -1, widthChanged);
    if (marker) {
        UndoableDeleteItem(next, changed);
        widthChanged = widthChanged || changed;
        if (next < GetItemCount() && CanJoinItems(ItemNo, GetItem(ItemNo), false, GetItem(next))) {
            UndoableJoinItems(ItemNo, changed);
            widthChanged = widthChanged || changed;
            // A merged text is checked again from the seam, an unmerged one from the start of the
            // item that moved up.
            RestartLiveSpelling(ItemNo, endOffset, true);
        } else if (next < GetItemCount()) {
            RestartLiveSpelling(next, GetItemStartOffset(next), true);
        }
    }
    // The joined line may be the widest of the document, so the width always counts as changed.
    ReformatAfterEdit(true, FirstDraw, LastDraw, GetItemCount() - oldCount);
    PlaceCaretAtItem(ItemNo, endOffset, true);
    RenumberLists(ItemNo, lists.ListNos, lists.SeqNames);
    UpdateView();
}

} // namespace richtext
