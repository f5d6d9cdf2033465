// Deleting the selection of the editor's document: the protection rules
// that decide whether it may go as a whole, and its removal as one undo
// group that keeps every paragraph and line holding an item, rescues a
// persistent checkpoint, joins the paragraphs at the selection's ends into
// one of the first one's style and renumbers the lists it touched.
#include "richtext/editor/RPEditRPData.h"

#include "richtext/editor/RichPaneEdit.h"
#include "richtext/model/RPItem.h"

#include <algorithm>

namespace richtext {

namespace {

// Whether the part From..To of an item may be removed: an empty part
// always; otherwise delete protection guards a whole item and modify
// protection a part of a text.
bool PartRemovable(const TRPEditRPData& Data, int32_t ItemNo, int32_t From, int32_t To) {
    const int32_t first = Data.GetItemStartOffset(ItemNo);
    const int32_t last = Data.GetItemEndOffset(ItemNo);
    // The bounds are clamped to the item, so callers may pass offsets outside it. For a text of 5
    // characters with offsets 1 to 6, the part 1..6 is the whole item and asks for delete
    // protection, while 2..4 asks for modify protection.
    From = std::max(From, first);
    To = std::min(To, last);
    if (From >= To) return true;
    // An item that is not text has no parts to modify, so only delete protection matters.
    if (Data.GetItemStyle(ItemNo) < 0) return !Data.ItemHasProtection(ItemNo, rpprDeleteProtect);
    const bool whole = From == first && To == last;
    return !Data.ItemHasProtection(ItemNo, whole ? rpprDeleteProtect : rpprModifyProtect);
}

// The document's last item ends its paragraph too, as no item follows that could continue it.
bool EndsParagraph(const TRPEditRPData& Data, int32_t ItemNo) {
    return ItemNo + 1 >= Data.GetItemCount() || Data.GetItem(ItemNo + 1)->IsParaStart();
}

// Answers for the range as a whole and changes nothing, so a refusal leaves the document as it
// was. The bounds must be in document order.
bool CanDeleteRange(TRPEditRPData& Data, int32_t Start, int32_t StartOffs, int32_t End,
                    int32_t EndOffs) {
    // Items strictly between the ends always go completely, so delete protection alone decides
    // about them.
    for (int32_t i = Start + 1; i < End; ++i)
        if (Data.ItemHasProtection(i, rpprDeleteProtect)) return false;
    if (Start == End) {
        if (!PartRemovable(Data, Start, StartOffs, EndOffs)) return false;
    } else if (!PartRemovable(Data, Start, StartOffs, Data.GetItemEndOffset(Start)) ||
               !PartRemovable(Data, End, Data.GetItemStartOffset(End), EndOffs)) {
        return false;
    }
    if (Start == End && StartOffs == EndOffs && Data.IsItemParaReadOnly(Start)) return false;
    // A read-only paragraph may lose its content only from its very start on, never from the
    // middle.
    if (Data.IsItemParaReadOnly(Start) && !((Start == 0 || Data.GetItem(Start)->IsParaStart()) &&
                                            StartOffs <= Data.GetItemStartOffset(Start)))
        return false;
    // Likewise at the other end: the range must reach the end of a read-only paragraph, not stop
    // inside it.
    if (Data.IsItemParaReadOnly(End) &&
        !(EndOffs >= Data.GetItemEndOffset(End) && EndsParagraph(Data, End)))
        return false;
    if (Data.ParaHasOption(Data.CurParaStyleNo, rppaoReadOnly)) return false;
    // A join must not bury a persistent checkpoint inside a paragraph.
    bool paraStartMet = false;
    for (int32_t i = Start + 1; i <= End; ++i) {
        paraStartMet = paraStartMet || Data.GetItem(i)->IsParaStart();
        if (paraStartMet && Data.HasPersistentCheckpoint(i)) return false;
    }
    // When the range crosses a paragraph start, the rest of the last paragraph joins the first one
    // as well, so its checkpoints are looked at up to the next paragraph start.
    if (paraStartMet)
        for (int32_t i = End + 1; i < Data.GetItemCount() && !Data.GetItem(i)->IsParaStart(); ++i)
            if (Data.HasPersistentCheckpoint(i)) return false;
    return true;
}

} // namespace

// Without a selection of its own the document asks the partially selected item, and with an editor
// open inside it asks that editor's document. Nothing selected, or no valid bounds, counts as
// deletable.
bool TRPEditRPData::CanDeleteSelection() {
    if (!SelectionExists(false, false))
        return PartiallySelectedItem ? PartiallySelectedItem->CanDeleteInnerSelection() : true;
    if (TCustomRPData* sub = GetEditedSubData()) {
        auto* edited = dynamic_cast<TRPEditRPData*>(sub);
        // The comparison with this keeps the question from calling itself endlessly.
        return edited && edited != this && edited->CanDeleteSelection();
    }
    int32_t start = 0, startOffs = 0, end = 0, endOffs = 0;
    GetSelectionBounds(start, startOffs, end, endOffs, true);
    if (start < 0 || end < 0) return true;
    return CanDeleteRange(*this, start, startOffs, end, endOffs);
}

// True means that nothing selected is left to remove, also when there was no selection; False
// follows a beep and an unchanged selection.
bool TRPEditRPData::DeleteSelection() {
    if (!SelectionExists(false, false)) {
        if (!PartiallySelectedItem) return true;
        if (!PartiallySelectedItem->CanDeleteInnerSelection()) {
            Beep();
            return false;
        }
        PartiallySelectedItem->DeleteInnerSelection();
        return true;
    }
    int32_t dropCaret = -1;
    // The drop caret is asked last, so its position is computed only when the deletion is
    // otherwise allowed. It refuses when it stands inside the selection.
    if (GetEditedSubData() || !CanDeleteSelection() || !DropCaretBeforeDeletion(dropCaret)) {
        Beep();
        return false;
    }
    BeginUndoItem(ugtDelete, true);
    try {
        DeleteSelectionCore();
    } catch (...) {
        FinishFailedEdit();
        throw;
    }
    EndEditGroup();
    DropCaretAfterDeletion(dropCaret);
    return true;
}

void TRPEditRPData::DeleteSelectionCore() {
    // The affected draw items are noted while the layout still matches the items;
    // ReformatAfterEdit later needs this old range together with the change in the item count.
    int32_t firstDraw = 0, lastDraw = 0, drawStartOffs = 0, drawEndOffs = 0;
    GetDrawSelectionBounds(firstDraw, lastDraw, drawStartOffs, drawEndOffs, true);
    ExpandDrawItemsToParas(firstDraw, lastDraw, firstDraw, lastDraw);
    // The tag of the item where the selection was finished goes to an empty
    // item that replaces the selected text when it has the current style.
    int32_t start = 0, startOffs = 0, end = 0, endOffs = 0;
    GetSelectionBounds(start, startOffs, end, endOffs, false);
    TRPTag replacementTag;
    if (end >= 0 && GetItemStyle(end) == CurTextStyleNo)
        replacementTag = RPCopyTag(GetItem(end)->Tag, TagsArePChars());
    // The bounds are fetched again, this time in document order, and before Deselect clears them.
    GetSelectionBounds(start, startOffs, end, endOffs, true);
    Deselect(nullptr, false);
    // A start in front of an item that continues a line is the same place as the end of the item
    // before it. Taking that earlier item as the start leaves it standing as the anchor for the
    // caret and for the join.
    if (start > 0 && startOffs <= GetItemStartOffset(start) &&
        GetItem(start)->GetContinuesPrevItem()) {
        --start;
        startOffs = GetItemEndOffset(start);
    }
    MoveOffListMarker(start, startOffs, true);
    MoveOffListMarker(end, endOffs, true);
    const int32_t oldCount = GetItemCount();
    TRPAffectedLists lists;
    CollectAffectedLists(start, end, true, lists);
    // When the range is at least as wide as the layout, it may be what sets the width, so its
    // removal must count as a width change.
    const bool widestGoes = GetRangeMinWidth(start, end) >= LayoutWidth;
    bool widthChanged = false, changed = false;

    // A persistent checkpoint in the range moves to what survives at its
    // start.
    const int32_t startEnd = start == end ? endOffs : GetItemEndOffset(start);
    const bool startWhole =
        startOffs <= GetItemStartOffset(start) && startEnd >= GetItemEndOffset(start);
    int32_t rescued = -1;
    // The first checkpoint found is the one rescued: on the start item, then on the items behind
    // it up to a paragraph start, then on the end item if that goes completely.
    if (HasPersistentCheckpoint(start) && startOffs < GetItemEndOffset(start)) {
        rescued = start;
    } else {
        for (int32_t i = start + 1; i < end && !GetItem(i)->IsParaStart() && rescued < 0; ++i)
            if (HasPersistentCheckpoint(i)) rescued = i;
        if (rescued < 0 && end != start && HasPersistentCheckpoint(end) &&
            endOffs >= GetItemEndOffset(end) && !GetItem(end)->IsParaStart())
            rescued = end;
    }
    if (rescued >= 0) {
        // If item 4 goes completely from the middle of a paragraph and the checkpoint sits on item
        // 6, it moves to item 3. A start item that stays, or that begins its paragraph, receives
        // it itself.
        const int32_t target =
            !startWhole || GetItem(start)->IsParaStart() || start == 0 ? start : start - 1;
        if (target < rescued) UndoableMoveCheckpoint(rescued, target);
    }

    bool lineEndsAfter = false, endSurvived = false;
    // The removal runs from the back to the front, so the numbers of the items still to be handled
    // stay valid.
    if (start != end) {
        if (endOffs < GetItemEndOffset(end)) {
            // Only the part before endOffs goes: an end offset of 4 removes characters 1 to 3.
            if (GetItemStyle(end) >= 0 && endOffs > GetItemStartOffset(end))
                UndoableDeleteSubstring(end, 1, endOffs - 1);
            endSurvived = true;
        } else {
            UndoableDeleteItem(end, changed);
            // After the removal the number end belongs to the item that followed, and that item
            // tells whether the line ends here.
            lineEndsAfter = end >= GetItemCount() || StartsNewLine(end);
        }
        UndoableDeleteItems(start + 1, end - 1, changed);
    } else {
        lineEndsAfter = start + 1 >= GetItemCount() || !GetItem(start + 1)->GetContinuesPrevItem();
    }

    int32_t caretItem = start, caretOffs = startOffs;
    TCustomRPItemInfo& first = *GetItem(start);
    if (startWhole) {
        // These properties are copied now because first no longer refers to a live item once the
        // start item has been deleted.
        const bool startedLine = !first.GetContinuesPrevItem();
        const bool wasBR = first.GetBR(), pageBreak = first.GetPageBreakBefore();
        const int32_t para = first.ParaNo;
        if (!startedLine) lineEndsAfter = false;
        // A list marker must keep an item behind it, so an empty one is put in even though the
        // start item did not begin the line.
        if (start > 0 && GetItemStyle(start - 1) == rpsListMarker) lineEndsAfter = true;
        std::unique_ptr<TRPCPInfo> savedCheckpoint;
        if (lineEndsAfter && HasPersistentCheckpoint(start))
            savedCheckpoint = TRPCPInfo::CreateCopy(*first.Checkpoint, TagsArePChars());
        if (!lineEndsAfter) ReleasePersistentCheckpoint(start, false);
        UndoableDeleteItem(start, changed);
        if (lineEndsAfter) {
            // The line would otherwise lose its last item. The empty text takes over the paragraph
            // style and the break properties of the item it replaces.
            std::unique_ptr<TCustomRPItemInfo> empty =
                NewTextItem(replacementTag, para, CurTextStyleNo, !startedLine, wasBR);
            empty->SetPageBreakBefore(pageBreak);
            replacementTag = {};
            UndoableInsertItem(start, {}, std::move(empty), false, changed);
            widthChanged = widthChanged || changed;
            if (savedCheckpoint) UndoableAddCheckpoint(start, std::move(savedCheckpoint));
            caretOffs = 1;
        } else if (startedLine && start < GetItemCount()) {
            // What followed now stands at the number start and becomes the first of its line, so
            // it takes over the removed item's paragraph, line break and page break. A protected
            // paragraph start keeps its own, except at the document's start.
            if (!(ItemHasProtection(start, rpprParaStartProtect) && start != 0)) {
                UndoableSetNewLine(start, false, para, changed);
                widthChanged = widthChanged || changed;
                UndoableSetLineBreak(start, wasBR, changed);
                widthChanged = widthChanged || changed;
                if (pageBreak) UndoableSetPageBreak(start, true);
            }
            caretOffs = GetItemStartOffset(start);
        } else {
            caretItem = start - 1;
            caretOffs = GetItemEndOffset(caretItem);
            // The surviving end item may have begun a paragraph; it is attached to the line in
            // which the selection started.
            if (endSurvived) {
                UndoableSetNewLine(start, true, -1, changed);
                widthChanged = widthChanged || changed;
            }
        }
    } else {
        if (GetItemStyle(start) >= 0 && startEnd > startOffs)
            UndoableDeleteSubstring(start, startOffs, startEnd - startOffs);
        if (endSurvived) {
            // Everything between the ends is gone, so the surviving end item now has the number
            // start + 1.
            UndoableSetNewLine(start + 1, true, -1, changed);
            widthChanged = widthChanged || changed;
        }
    }
    // The two texts that met at the seam become one item where they can. The second is appended to
    // the caret's item, so caretOffs still names the same place.
    if (caretItem + 1 < GetItemCount() &&
        CanJoinItems(caretItem, GetItem(caretItem), false, GetItem(caretItem + 1))) {
        UndoableJoinItems(caretItem, changed);
        widthChanged = widthChanged || changed;
    }
    RestartLiveSpelling(caretItem, caretOffs, true);
    ReformatAfterEdit(widthChanged || widestGoes, firstDraw, lastDraw, GetItemCount() - oldCount);
    // The caret can be placed only after the reformat, because its positions come from the new
    // layout.
    PlaceCaretAtItem(caretItem, caretOffs, false);
    ApplyParaStyleCore(GetItemPara(GetCaretItemNo()), 0);
    RenumberLists(GetFirstParaItem(GetCaretItemNo()), lists.ListNos, lists.SeqNames);
    UpdateView();
    DoEditorChange(true);
    DoSelect();
}

} // namespace richtext
