// The Backspace key without a selection: inside a paragraph it removes the
// code point, the whole character or the word before the caret, or the item
// there; at the start of a line it removes a page break, a list marker or an
// empty paragraph, or joins the line to the one before. Plain Backspace
// never splits a surrogate pair.
#include "richtext/editor/RPEditRPData.h"

#include "richtext/editor/RichPaneEdit.h"
#include "richtext/model/RPItem.h"
#include "richtext/model/RPUni.h"

#include <algorithm>

namespace richtext {

namespace {

bool OccupiesLine(const TRPEditRPData& Data, int32_t ItemNo) {
    return Data.GetItem(ItemNo)->GetBoolProperty(iqOccupiesLine);
}

// True for the leading half of a surrogate pair, 0xD800 to 0xDBFF; a position that yields no
// character counts as false.
bool IsHighSurrogateAt(const std::string& Text, int32_t Position, uint8_t Options) {
    const std::u16string unit = RPRawToWideString(RPCopyChars(Text, Position, 1, Options));
    return !unit.empty() && unit[0] >= 0xD800 && unit[0] <= 0xDBFF;
}

// How many units before position C + 1 of a text item go: a word, a whole
// character, or one code point (a surrogate pair whole).
int32_t UnitsToRemove(const TRPEditRPData& Data, int32_t ItemNo, int32_t C, bool Word,
                      bool WholeCharacter) {
    const std::string& text = Data.GetRawItemText(ItemNo);
    const uint8_t options = Data.GetItemOptions(ItemNo);
    // Walks left from C until a word boundary lies between p - 1 and p. In "one two" with C at 7,
    // the space at 4 stops it at p = 5 and count is 3. Spaces after a word go with it, as a space
    // does not form the second kind of boundary, while other delimiters after a word are removed
    // without it.
    if (Word) {
        auto delimiter = [&](int32_t p) { return Data.IsDelimiter(text, p, options); };
        int32_t count = 1;
        for (int32_t p = C; p >= 2; --p) {
            const bool boundary =
                (delimiter(p - 1) && !delimiter(p)) ||
                (!delimiter(p - 1) && !RPIsSpaceAt(text, p, options) && delimiter(p));
            if (boundary) break;
            ++count;
        }
        return count;
    }
    // At least one unit goes, even if the previous character position is no further left.
    if (WholeCharacter) return std::max(1, C + 1 - Data.GetPrevCharPos(text, ItemNo, C + 1));
    // With a letter at 1 and a pair at 2 and 3, C is 3: unit 2 is a high half and unit 3 is not,
    // so both go.
    if (RPIsUnicodeText(options) && C >= 2 && IsHighSurrogateAt(text, C - 1, options) &&
        !IsHighSurrogateAt(text, C, options))
        return 2;
    return 1;
}

} // namespace

// Settles the cases that merely move the caret or drop the first page break, then runs the
// deletion inside one undo item. Internal marks the nested call made after stepping back over a
// wrapped line.
void TRPEditRPData::BackspaceAtCaret(bool Word, bool WholeCharacter, bool Internal) {
    // Besides checking the caret, this sets CaretDrawItemNo to the draw item the caret position
    // belongs to; the lines below rely on it.
    if (!TakeCaretDrawItem()) return;
    const TRPDrawLineInfo& d = *DrawLines.GetItem(CaretDrawItemNo);
    const int32_t item = d.ItemNo;
    const bool text = GetItemStyle(item) >= 0;
    int32_t off = CharPositions[CaretOffs].DrawOffset;
    // At the end of the line above, the drawn part may stop short of the item's end. This offset
    // makes charPos equal GetItemEndOffset: with TextOffset 11 and end offset 21, off is 11 and
    // charPos is 21.
    if (Internal && CaretDrawItemNo + 1 < DrawLines.Count() &&
        DrawLines.GetItem(CaretDrawItemNo + 1)->ItemNo != item)
        off = GetItemEndOffset(item) - d.TextOffset + 1;
    if (IsItemParaReadOnly(item)) {
        Beep();
        return;
    }
    // Turns the offset within the draw item into one within the whole item. If the draw item
    // starts at character 11 and the caret is before it, off is 1 and charPos is 11, so character
    // 10 is the one to delete.
    const int32_t charPos = d.TextOffset + off - 1;
    const bool atItemStart = text ? charPos <= 1 : off == 0;
    if (IsCaretAtFirstPosition() && atItemStart) {
        // Nothing precedes the first item, so its page break is all that can be removed here.
        if (item == 0) {
            if (GetPageBreakBefore(0)) RemovePageBreakAt(0, ugtRemovePageBreak);
            return;
        }
        // An item that fills its line is not joined with its neighbour, so the caret just moves to
        // the end of the previous item. An empty text item after such an item is let through, to
        // be deleted below.
        if (OccupiesLine(*this, item) ||
            (OccupiesLine(*this, item - 1) && !IsEmptyTextItem(item))) {
            PlaceCaretAtItem(item - 1, GetItemEndOffset(item - 1), false);
            return;
        }
    }
    // The draw items of the affected paragraphs are noted before the edit, because the
    // reformatting afterwards needs the old range.
    int32_t first = 0, last = 0;
    GetLineDrawItems(CaretDrawItemNo, first, last);
    ExpandDrawItemsToParas(first, last, first, last);
    // This applies when a new item begins at the wrap. A wrap in the middle of a text item needs
    // no step back, since charPos already points past the character to delete. The nested call
    // opens its own undo item, so this comes before BeginUndoItem.
    if (IsCaretAtFirstPosition() && GetItem(item)->GetContinuesPrevItem() && atItemStart &&
        !FollowsListMarker(item) && CaretDrawItemNo > 0) {
        // The line wrapped inside the paragraph: what goes ends the line above.
        --CaretDrawItemNo;
        BuildCaretPositions(GetDrawItemEndOffset(CaretDrawItemNo) - 2);
        CaretOffs = static_cast<int32_t>(CharPositions.size()) - 1;
        BackspaceAtCaret(Word, WholeCharacter, true);
        ChangeCaret(false, true, false, true);
        return;
    }
    BeginUndoItem(ugtDelete, true);
    try {
        // For an item that is not text, C is passed as -1, which leads past character deletion to
        // removal of the item itself.
        if (IsCaretAtLineStart(false))
            BackspaceAtLineStart(item, first, last);
        else
            BackspaceInParagraph(item, text ? charPos - 1 : -1, Word, WholeCharacter, first, last);
    } catch (...) {
        // Closes the undo item and rebuilds the layout and caret before the exception goes on, so
        // the editor is not left with positions from before the change.
        FinishFailedEdit();
        throw;
    }
    EndEditGroup();
}

void TRPEditRPData::BackspaceInParagraph(int32_t ItemNo, int32_t C, bool Word, bool WholeCharacter,
                                         int32_t FirstDraw, int32_t LastDraw) {
    const int32_t length = GetItemLength(ItemNo);
    if (C >= 1) {
        const int32_t count = UnitsToRemove(*this, ItemNo, C, Word, WholeCharacter);
        // Characters are deleted only if some remain. Taking all of them, as with a one-letter
        // item, goes on to remove the item instead, so no empty text is left between other items.
        if (count < length) {
            // With C at 7 and count 3, deletion starts at 5 and takes characters 5 to 7.
            DeleteCharsAtCaret(ItemNo, C - count + 1, count, FirstDraw, LastDraw);
            return;
        }
    }
    // An item that is the whole content of its line, or all that follows a list marker, is
    // replaced by an empty text item so that the line itself survives.
    const bool alone = ItemNo + 1 >= GetItemCount() || !GetItem(ItemNo + 1)->GetContinuesPrevItem();
    if ((StartsNewLine(ItemNo) || FollowsListMarker(ItemNo)) && alone)
        ReplaceByEmptyTextItem(ItemNo, FirstDraw, LastDraw);
    else
        DeleteItemAtCaret(ItemNo, FirstDraw, LastDraw);
}

void TRPEditRPData::DeleteCharsAtCaret(int32_t ItemNo, int32_t Position, int32_t Count,
                                       int32_t FirstDraw, int32_t LastDraw) {
    if (!RequestEditFromData()) return;
    if (ItemHasProtection(ItemNo, rpprModifyProtect)) {
        Beep();
        return;
    }
    // Measured before the change: an item at least as wide as the layout may have determined its
    // width, so the reformatting is told that the width may change.
    const int32_t oldWidth = GetItemMinWidth(ItemNo);
    UndoableDeleteSubstring(ItemNo, Position, Count);
    if (TCustomRichPane* view = RPRootView(*this))
        view->LiveSpellingAdjustOnDelete(*this, ItemNo, Position, Count);
    ReformatAfterEdit(oldWidth >= LayoutWidth, FirstDraw, LastDraw, 0);
    PlaceCaretAtItem(ItemNo, Position, false);
    UpdateView();
}

void TRPEditRPData::ReplaceByEmptyTextItem(int32_t ItemNo, int32_t FirstDraw, int32_t LastDraw) {
    if (!RequestEditFromData()) return;
    if (IsItemParaReadOnly(ItemNo) || ItemHasProtection(ItemNo, rpprDeleteProtect)) {
        Beep();
        return;
    }
    const TCustomRPItemInfo& old = *GetItem(ItemNo);
    // The tag carries over only if the item already has the current text style; otherwise the new
    // item starts with an empty one.
    const TRPTag tag =
        GetItemStyle(ItemNo) == CurTextStyleNo ? RPCopyTag(old.Tag, TagsArePChars()) : TRPTag{};
    std::unique_ptr<TCustomRPItemInfo> empty =
        NewTextItem(tag, CurParaStyleNo, CurTextStyleNo, old.GetContinuesPrevItem(), old.GetBR());
    // The page break and checkpoint are copied while the old item is still in place, since old
    // refers to the item deleted below.
    empty->SetPageBreakBefore(old.GetPageBreakBefore());
    if (old.Checkpoint)
        empty->Checkpoint = TRPCPInfo::CreateCopy(*old.Checkpoint, TagsArePChars()).release();
    const int32_t oldWidth = GetItemMinWidth(ItemNo);
    bool changed = false, inserted = false;
    UndoableDeleteItem(ItemNo, changed);
    UndoableInsertItem(ItemNo, {}, std::move(empty), false, inserted);
    RestartLiveSpelling(ItemNo, 1, true);
    ReformatAfterEdit(changed || inserted || oldWidth >= LayoutWidth, FirstDraw, LastDraw, 0);
    PlaceCaretAtItem(ItemNo, 1, false);
    UpdateView();
}

// Removes a whole item, then either joins the neighbours that now meet or lets the next item take
// over the start of the line. Also used for a list marker, hence the renumbering at the end.
void TRPEditRPData::DeleteItemAtCaret(int32_t ItemNo, int32_t FirstDraw, int32_t LastDraw) {
    if (!RequestEditFromData()) return;
    if (IsItemParaReadOnly(ItemNo) || ItemHasProtection(ItemNo, rpprDeleteProtect) ||
        !ReleasePersistentCheckpoint(ItemNo, false)) {
        Beep();
        return;
    }
    TRPAffectedLists lists;
    // Collected before the deletion, while the item still shows which lists and sequences it
    // belongs to.
    CollectAffectedLists(ItemNo, ItemNo, true, lists);
    const int32_t oldCount = GetItemCount();
    const int32_t oldWidth = GetItemMinWidth(ItemNo);
    const TCustomRPItemInfo& gone = *GetItem(ItemNo);
    // These properties are copied now, because gone must not be read after the item has been
    // deleted.
    const bool continued = gone.GetContinuesPrevItem() && ItemNo > 0;
    const bool wasBR = gone.GetBR(), pageBreak = gone.GetPageBreakBefore();
    const int32_t para = gone.ParaNo;
    int32_t target = ItemNo - 1;
    int32_t targetOffs = target >= 0 ? GetItemEndOffset(target) : 0;
    bool changed = false, widthChanged = false;
    UndoableDeleteItem(ItemNo, changed);
    // Later calls reuse changed for their own answer, so each result is merged into widthChanged
    // first.
    widthChanged = changed;
    bool restarted = false;
    // After the deletion, ItemNo is the index of the item that followed.
    if (ItemNo < GetItemCount() && GetItem(ItemNo)->GetContinuesPrevItem()) {
        if (continued) {
            // Removing a picture between "ab" and "cd" lets the texts join as "abcd"; targetOffs,
            // taken earlier as the end of "ab", is then the seam where the caret goes.
            if (CanJoinItems(ItemNo - 1, GetItem(ItemNo - 1), false, GetItem(ItemNo))) {
                UndoableJoinItems(ItemNo - 1, changed);
                widthChanged = widthChanged || changed;
                RestartLiveSpelling(ItemNo - 1, targetOffs, true);
                restarted = true;
            }
        } else {
            // The next item takes over the line the deleted one began.
            UndoableSetNewLine(ItemNo, false, para, changed);
            widthChanged = widthChanged || changed;
            UndoableSetLineBreak(ItemNo, wasBR, changed);
            widthChanged = widthChanged || changed;
            if (pageBreak) UndoableSetPageBreak(ItemNo, true);
            RestartLiveSpelling(ItemNo, 1, true);
            restarted = true;
            target = ItemNo;
            targetOffs = GetItemStartOffset(ItemNo);
        }
    }
    // If the last item was deleted, ItemNo is past the end, so the index is brought back to the
    // new last item.
    if (!restarted) RestartLiveSpelling(std::min(ItemNo, GetItemCount() - 1), 1, false);
    // The difference in item count is -1 for a plain deletion and -2 when the neighbours were
    // joined as well.
    ReformatAfterEdit(widthChanged || oldWidth >= LayoutWidth, FirstDraw, LastDraw,
                      GetItemCount() - oldCount);
    // When item 0 was deleted there is no previous item, so the caret goes to the start of the new
    // first one.
    if (target < 0) {
        target = 0;
        targetOffs = GetItemStartOffset(0);
    }
    PlaceCaretAtItem(target, targetOffs, false);
    RenumberLists(target, lists.ListNos, lists.SeqNames);
    UpdateView();
}

// Callers that already have an undo item open pass ugtNone, and the removal becomes part of
// theirs; any other type gives it an undo item of its own.
void TRPEditRPData::RemovePageBreakAt(int32_t ItemNo, TRPUndoGroupType GroupType) {
    if (!RequestEditFromData()) return;
    if (GroupType != ugtNone) BeginUndoItem(GroupType, true);
    UndoableSetPageBreak(ItemNo, false);
    if (GroupType != ugtNone) EndEditGroup();
    InvalidateControl();
    DoEditorChange(true);
}

// Handles one obstacle per key press, in order: page break, list marker, then the boundary with
// the previous line. A numbered paragraph after a page break thus takes three presses to reach the
// line above.
void TRPEditRPData::BackspaceAtLineStart(int32_t ItemNo, int32_t FirstDraw, int32_t LastDraw) {
    const int32_t prev = ItemNo - 1;
    const bool afterMarker = FollowsListMarker(ItemNo);
    if ((GetItem(ItemNo)->IsParaStart() || afterMarker) && GetPageBreakBefore(ItemNo)) {
        RemovePageBreakAt(ItemNo, ugtNone);
        return;
    }
    if (afterMarker) {
        DeleteItemAtCaret(prev, FirstDraw, LastDraw);
        return;
    }
    if (prev < 0) return;
    const bool readOnly = IsItemParaReadOnly(ItemNo) || IsItemParaReadOnly(prev);
    bool changed = false, widthChanged = false;
    // An empty line is removed outright, and the caret goes to the end of the previous item.
    if (IsEmptyTextItem(ItemNo)) {
        if (!RequestEditFromData()) return;
        if (ItemHasProtection(ItemNo, rpprDeleteProtect) || IsItemParaReadOnly(ItemNo) ||
            HasPersistentCheckpoint(ItemNo)) {
            Beep();
            return;
        }
        UndoableDeleteItem(ItemNo, changed);
        RestartLiveSpelling(prev, GetItemEndOffset(prev), true);
        ReformatAfterEdit(changed, FirstDraw, LastDraw, -1);
        PlaceCaretAtItem(prev, GetItemEndOffset(prev), true);
        return;
    }
    // Deleting the empty line above, instead of joining with it, lets the current text keep its
    // own paragraph style, which is why the caret is placed without applying one.
    if (IsEmptyTextItem(prev)) {
        if (!RequestEditFromData()) return;
        if (ItemHasProtection(prev, rpprDeleteProtect) || readOnly ||
            ParaHasPersistentCheckpoint(prev) ||
            (FollowsListMarker(prev) && ParaHasPersistentCheckpoint(ItemNo))) {
            Beep();
            return;
        }
        // If the empty line began a paragraph, the current item must begin one in its place and
        // not remain a mere line break.
        if (!GetItem(prev)->GetBR()) UndoableSetLineBreak(ItemNo, false, changed);
        widthChanged = changed;
        // With a list marker before the empty text, the current item is made to continue that
        // line, so the marker keeps text after it.
        if (FollowsListMarker(prev)) UndoableSetNewLine(ItemNo, true, -1, changed);
        widthChanged = widthChanged || changed;
        UndoableDeleteItem(prev, changed);
        // The current item has moved down by one, so prev is now its index.
        RestartLiveSpelling(prev, 1, true);
        ReformatAfterEdit(widthChanged || changed, FirstDraw, LastDraw, -1);
        PlaceCaretAtItem(prev, GetItemStartOffset(prev), false);
        return;
    }
    const bool refused = readOnly || ItemHasProtection(ItemNo, rpprParaStartProtect) ||
                         ParaHasPersistentCheckpoint(ItemNo);
    if (CanJoinItems(prev, GetItem(prev), true, GetItem(ItemNo))) {
        if (!RequestEditFromData()) return;
        if (refused) {
            Beep();
            return;
        }
        // Taken before the join, when it still measures the first part: after joining onto "abc"
        // the caret goes to offset 4, right after the c.
        const int32_t length = GetItemLength(prev);
        UndoableJoinItems(prev, changed);
        RestartLiveSpelling(prev, length + 1, true);
        ReformatAfterEdit(true, FirstDraw, LastDraw, -1);
        PlaceCaretAtItem(prev, length + 1, true);
        return;
    }
    if (!RequestEditFromData()) return;
    if (refused) {
        Beep();
        return;
    }
    // The two items cannot become one, for example because they differ in kind, so both stay and
    // the second simply continues the first one's line. The item count is unchanged, hence the 0
    // below.
    UndoableSetNewLine(ItemNo, true, -1, changed);
    ReformatAfterEdit(true, FirstDraw, LastDraw, 0);
    PlaceCaretAtItem(ItemNo, GetItemStartOffset(ItemNo), true);
    UpdateView();
}

} // namespace richtext
