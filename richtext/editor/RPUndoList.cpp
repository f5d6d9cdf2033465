/*
 * Keeps undo and redo steps as lists of record groups and carries them out. BeginItem opens a
 * group and AddInfo appends records to it, while AddTyping and AddUntyping run neighbouring
 * characters together in one record. Undo and Redo take the last group of their list, open a group
 * for the reverse steps in the other list, and have the group run its records from last to first
 * and lay out the affected paragraphs again. FinishGroup then frees the group, or keeps it with a
 * new caret while part of it is left. Recording goes into the last group, so the order of groups
 * matters.
 */
#include "richtext/editor/RPUndoList.h"

#include "richtext/editor/RPEditRPData.h"
#include "richtext/editor/RPUndoRecords.h"
#include "richtext/editor/RichPaneEdit.h"
#include "richtext/model/RPItem.h"
#include "richtext/model/RPUni.h"

#include <algorithm>

namespace richtext {

// The size in bytes of the last character of raw UTF-16 text: 4 when the last two units are a high
// and a low surrogate, as in D83D DE00, else 2. Text shorter than 4 bytes has no room for a pair
// and gives 2, even when it is empty.
int32_t RPLastCharBytes(std::string_view Text) {
    if (Text.size() < 4) return 2;
    const std::u16string tail = RPRawToWideString(Text.substr(Text.size() - 4));
    return (tail[0] & 0xFC00) == 0xD800 && (tail[1] & 0xFC00) == 0xDC00 ? 4 : 2;
}

// ---- groups ----

bool TRPUndoInfos::IsTypingGroup() const {
    // Exactly one record, of typing. BeginItem does not join such a group even when GroupDepth is
    // above 0, and AddInfo refuses to add to it.
    return Count() == 1 && GetItem(0)->ActionCode == rpuaTyping;
}

// The first record alone decides. A typing record lasts until its characters are used up and a
// composite until its nested groups are gone; a group starting with another kind of record is done
// after one run.
bool TRPUndoInfos::IsFinished() const {
    if (Count() == 0) return true;
    const TRPUndoInfo* first = GetItem(0);
    if (auto* typing = dynamic_cast<const TRPUndoTypingInfo*>(first)) return typing->CharCount <= 0;
    if (auto* redo = dynamic_cast<const TRPRedoTypingInfo*>(first)) return redo->ItemText.empty();
    if (auto* composite = dynamic_cast<const TRPCompositeUndo*>(first))
        return !composite->NestedList || composite->NestedList->Count() == 0;
    return true;
}

void TRPUndoInfos::SetOwnerList(TRPUndoList* List) {
    for (int32_t i = 0; i < Count(); ++i) {
        GetItem(i)->OwnerList = List;
        GetItem(i)->OwnerData = List ? List->OwnerData : nullptr;
    }
}

void TRPUndoInfos::Perform(TRPEditRPData& Data) {
    if (Count() == 0) return;
    Data.Deselect(nullptr, false);
    // The range starts inverted so that the first range found sets both ends. If no record names a
    // range, the swap below makes it the whole document: with 10 items, 9 and 0 become 0 and 9.
    int32_t firstItem = Data.GetItemCount() - 1, lastItem = 0, delta = 0;
    bool needFormat = false, rootReformat = false;
    for (int32_t i = Count() - 1; i >= 0; --i) {
        TRPUndoInfo& record = *GetItem(i);
        needFormat = needFormat || record.RequiresFormat();
        rootReformat = rootReformat || record.RequiresRootReformat();
        int32_t a = INT32_MIN, b = INT32_MIN;
        record.GetAffectedRange(a, b, Data);
        const int32_t d = record.GetItemDelta();
        // A start still at INT32_MIN means the record names no range, so it counts only through
        // its change of the item count.
        if (a == INT32_MIN) {
            delta += d;
            continue;
        }
        // Ends are widened by the items added so far. A record at item 5 adding 2 gives an end of
        // 7 and delta 2; a next one at item 3 adding none ends at 5, so the range becomes 3 to 7.
        if (delta > 0) b += delta;
        if (d > 0) b += d;
        delta += d;
        firstItem = std::min(firstItem, a);
        lastItem = std::max(lastItem, b);
    }
    if (lastItem < firstItem) std::swap(firstItem, lastItem);
    firstItem = std::max(firstItem, 0);
    lastItem = std::max(lastItem, firstItem);
    // When more items go than the range holds, it is stretched to cover them: first and last 4
    // with delta -3 give a last item of 7, which the next line keeps inside the document.
    if (lastItem + delta < firstItem) lastItem = firstItem - delta;
    lastItem = std::min(lastItem, Data.GetItemCount() - 1);

    // The lines are looked up before any record runs, while items and layout still match. The
    // partial formatting at the end takes these old line indexes together with delta. Without a
    // usable item the range stays at all lines.
    int32_t firstDraw = 0, lastDraw = Data.DrawLines.Count() - 1, offset = 0;
    if (firstItem >= 0 && firstItem < Data.GetItemCount()) {
        Data.ItemToDrawItem(firstItem, Data.GetItemStartOffset(firstItem), firstDraw, offset);
        if (firstDraw < 0) firstDraw = 0;
    }
    if (lastItem >= 0 && lastItem < Data.GetItemCount()) {
        int32_t d = -1;
        Data.ItemToDrawItem(lastItem, Data.GetItemStartOffset(lastItem), d, offset);
        if (d >= 0) lastDraw = d;
    }
    if (Data.DrawLines.Count() > 0)
        Data.ExpandDrawItemsToParas(firstDraw, std::max(firstDraw, lastDraw), firstDraw, lastDraw);

    // The affected paragraphs' lines, before and after: their change may
    // move the widest line where no single record can tell (a list marker
    // indents every line of its paragraph).
    auto parasMinWidth = [&Data](int32_t First, int32_t Last) {
        Data.ClampItemNo(First);
        Data.ClampItemNo(Last);
        Data.ExpandToParas(First, std::max(First, Last), First, Last);
        return Data.GetRangeMinWidth(First, Last);
    };
    // Measured before the records run: if these paragraphs reach the layout width now, undoing may
    // narrow the document, which a measurement afterwards could not tell.
    const bool widestBefore = needFormat && Data.GetItemCount() > 0 &&
                              parasMinWidth(firstItem, lastItem) >= Data.LayoutWidth;
    bool widthChanged = false;
    try {
        // Running backwards meets a closing terminator before its opening one. Records between the
        // two are not asked about the width; only the outermost pair is, the closing one before
        // its Undo and the opening one after it. The width kept by the closing one is therefore
        // handed to the opening one.
        int32_t depth = 0, savedWidth = 0;
        for (int32_t i = Count() - 1; i >= 0; --i) {
            TRPUndoInfo& record = *GetItem(i);
            if (depth == 0 && needFormat && !widthChanged)
                widthChanged = record.AffectsDocWidthBefore(Data);
            if (auto* terminator = dynamic_cast<TRPUndoModifyItemTerminator*>(&record)) {
                if (!terminator->IsOpening) {
                    if (depth == 0) savedWidth = terminator->OldMinWidth;
                    ++depth;
                } else if (--depth == 0) {
                    terminator->OldMinWidth = savedWidth;
                }
            }
            // Such a record needs a complete layout to work on, for instance to open a cell's
            // editor. Having formatted everything here, the group skips its own formatting and
            // width checks from then on.
            if (record.RequiresFormatBeforeUndo()) {
                Data.Format(false);
                needFormat = false;
            }
            record.Undo(Data);
            if (depth == 0 && needFormat && !widthChanged)
                widthChanged = record.AffectsDocWidthAfter(Data);
        }
    } catch (...) {
        // Whatever was undone stays undone and recorded; the layout is
        // made whole again before the error goes on.
        Data.Format(false);
        Data.InvalidateControl();
        throw;
    }

    // The records may have removed items, so both ends are brought back into the document before
    // they are used again.
    Data.ClampItemNo(firstItem);
    Data.ClampItemNo(lastItem);
    if (needFormat && !widthChanged && Data.GetItemCount() > 0)
        widthChanged = widestBefore ||
                       parasMinWidth(firstItem, lastItem + std::max(delta, 0)) > Data.LayoutWidth;
    Data.ExpandToLines(firstItem, lastItem, firstItem, lastItem);
    for (int32_t i = firstItem; i <= lastItem && i < Data.GetItemCount(); ++i)
        Data.GetItem(i)->ClearMisspellings();
    Data.RestartLiveSpelling(firstItem, 0, false);
    // A full format is needed only when the width changed and the layout width is outdated, or
    // when there are no lines to start from; else the old line range and delta suffice.
    if (needFormat && Data.DrawLines.Count() > 0) {
        if (widthChanged && Data.LayoutWidthOutdated())
            Data.Format(false);
        else
            Data.FormatParasAroundDrawItems(firstDraw, lastDraw, delta, false);
    } else if (needFormat) {
        Data.Format(false);
    }
    // An open in-place editor, such as a cell's, has the caret, so the document's is left alone.
    if (!Data.GetInplaceEditor()) Data.SetCaretAtItem(CaretItem, CaretOffset);
    Data.InvalidateControl();
    if (rootReformat) Data.FormatRootKeepingEditors();
}

// ---- the lists ----

bool TRPUndoList::BeginItem(TRPUndoGroupType GroupType, const std::string& GroupText,
                            int32_t CaretItem, int32_t CaretOffset, TCustomRichPaneEdit*) {
    // False means nothing is to be recorded. A limit below 0 never trims the list.
    if (UndoLimit == 0) return false;
    TRPUndoInfos* last = LastGroup();
    // Nested operations record into the group already open.
    if (GroupDepth > 0 && last && !last->IsTypingGroup()) return true;
    // A lowered limit trims the list down at the next group.
    while (UndoLimit > 0 && Count() >= UndoLimit && Count() > 0)
        DeleteAndFree(0);
    std::string text = GroupText;
    // Fetched again, since trimming may have freed the group.
    last = LastGroup();
    // An empty last group is replaced, but its text and caret pass to the new group, so the step
    // keeps the name and position it was first begun with.
    if (last && last->Count() == 0) {
        text = last->GroupText;
        CaretItem = last->CaretItem;
        CaretOffset = last->CaretOffset;
        DeleteAndFree(Count() - 1);
    }
    auto group = std::make_unique<TRPUndoInfos>();
    group->GroupType = GroupType;
    group->GroupText = text;
    group->CaretItem = CaretItem;
    group->CaretOffset = CaretOffset;
    Add(std::move(group));
    return true;
}

void TRPUndoList::AddInfo(std::unique_ptr<TRPUndoInfo> Record, TCustomRichPaneEdit* Editor) {
    // Every recorded change is a change the close question must know of,
    // whether or not a change notification follows it.
    if (Editor) Editor->Modified = true;
    // A group must have been begun first, and a typing group takes no second record, as its single
    // record is what later typing extends.
    TRPUndoInfos* last = LastGroup();
    if (!last) throw ERichPaneError("Can't modify empty undo list");
    if (last->IsTypingGroup()) throw ERichPaneError("Incorrect adding into undo list");
    Record->OwnerList = this;
    Record->OwnerData = OwnerData;
    last->Add(std::move(Record));
}

void TRPUndoList::AddInfos(std::unique_ptr<TRPUndoInfos> Group, TCustomRichPaneEdit*) {
    Group->SetOwnerList(this);
    Add(std::move(Group));
}

void TRPUndoList::AddSeparateGroup(std::unique_ptr<TRPUndoInfos> Group, bool Recording) {
    if (UndoLimit == 0) return;
    // While a group is being recorded it must stay last, because AddInfo appends to the last one.
    // The new group goes in before it, and trimming spares it: with a limit of 1 the list holds
    // two groups until the next BeginItem.
    const bool recording = (Recording || GroupDepth > 0) && Count() > 0;
    while (UndoLimit > 0 && Count() >= UndoLimit && Count() > (recording ? 1 : 0))
        DeleteAndFree(0);
    Group->SetOwnerList(this);
    if (recording)
        Insert(Count() - 1, std::move(Group));
    else
        Add(std::move(Group));
}

void TRPUndoList::AddTyping(int32_t ItemIndex, int32_t Offset, bool IsUnicode,
                            TCustomRichPaneEdit* Editor) {
    if (Editor) Editor->Modified = true;
    if (UndoLimit == 0) return;
    if (LastGroup() && LastGroup()->Count() == 0) DeleteAndFree(Count() - 1);
    if (TRPUndoInfos* last = LastGroup(); last && last->Count() > 0)
        if (auto* typing = dynamic_cast<TRPUndoTypingInfo*>(last->GetItem(0));
            typing && typing->ItemIndex == ItemIndex &&
            Offset == typing->Offset + typing->CharCount) {
            // A character joins the run only right behind it: offset 3 with 2 characters takes one
            // at 5. The caret moves along, staying on the last character of the run.
            ++typing->CharCount;
            ++last->CaretOffset;
            return;
        }
    BeginItem(ugtTyping, {}, ItemIndex, Offset, Editor);
    auto typing = std::make_unique<TRPUndoTypingInfo>();
    typing->ActionCode = rpuaTyping;
    typing->ItemIndex = ItemIndex;
    typing->Offset = Offset;
    typing->CharCount = 1;
    typing->IsUnicode = IsUnicode;
    AddInfo(std::move(typing), Editor);
}

void TRPUndoList::AddUntyping(const std::string& Text, int32_t ItemIndex, int32_t Offset,
                              TCustomRichPaneEdit* Editor) {
    if (LastGroup() && LastGroup()->Count() == 0) DeleteAndFree(Count() - 1);
    const bool unicode = Text.size() > 1;
    if (TRPUndoInfos* last = LastGroup(); last && last->Count() > 0)
        if (auto* redo = dynamic_cast<TRPRedoTypingInfo*>(last->GetItem(0));
            redo && redo->ItemIndex == ItemIndex && redo->IsUnicode == unicode) {
            // The last redo step may be of typing in another item, Unicode
            // or not: only characters of the same item join it.
            int32_t length = static_cast<int32_t>(redo->ItemText.size());
            if (unicode) length /= 2;
            // Characters come off from the end backwards, so the text is stored last character
            // first. Taking c at offset 5 and then b at 4 fits, as 5 - 1 = 4, and stores "cb".
            if (redo->Offset - length == Offset) {
                redo->ItemText += Text;
                last->CaretOffset = Offset;
                return;
            }
        }
    BeginItem(ugtTyping, {}, ItemIndex, Offset, Editor);
    auto redo = std::make_unique<TRPRedoTypingInfo>();
    redo->ActionCode = rpuaTyping;
    redo->ItemIndex = ItemIndex;
    redo->Offset = Offset;
    redo->ItemText = Text;
    redo->IsUnicode = unicode;
    AddInfo(std::move(redo), Editor);
}

void TRPUndoList::DropEmptyLastGroup() {
    // An empty group stays while an operation is open, since records may still come.
    if (LastGroup() && LastGroup()->Count() == 0 && GroupDepth <= 0) DeleteAndFree(Count() - 1);
}

TRPUndoGroupType TRPUndoList::GetLastGroupType() const {
    return LastGroup() ? LastGroup()->GroupType : ugtNone;
}

void TRPUndoList::Undo(TRPEditRPData& Data) {
    Perform(Data, false);
}

void TRPUndoList::Redo(TRPEditRPData& Data) {
    Perform(Data, true);
}

// Moves the last group's effect to the other list: while it runs, a group of the same type and
// text is open there for the reverse records. Throws when the list is empty.
void TRPUndoList::Perform(TRPEditRPData& Data, bool IsRedo) {
    TRPUndoInfos* group = LastGroup();
    if (!group) throw ERichPaneError("Undo buffer is empty");
    if (IsRedo)
        Data.BeginUndoItemWithText(group->GroupType, group->GroupText, true);
    else
        Data.BeginRedoItem(group->GroupType, group->GroupText);
    try {
        group->Perform(Data);
    } catch (...) {
        // The reverse group holds what was done; this one goes, so that
        // neither list offers a step that was only half made.
        Data.EndUndoItem();
        // Looked up by pointer, as running the records may have shifted the group's index or
        // removed it.
        if (const int32_t index = IndexOf(group); index >= 0) DeleteAndFree(index);
        throw;
    }
    Data.EndUndoItem();
    // A performance that recorded nothing (a cell's steps handed to its
    // editor, which records them itself) leaves no empty step behind.
    TRPUndoList& reverse = IsRedo ? static_cast<TRPUndoList&>(Data.UndoList) : Data.RedoList;
    reverse.DropEmptyLastGroup();
    // Performing may have added a step after it (a cell editor that
    // closed handed its own over).
    FinishGroup(group);
}

void TRPUndoList::FinishGroup(TRPUndoInfos* Group) {
    const int32_t index = IndexOf(Group);
    if (index < 0) return;
    if (Group->IsFinished()) {
        DeleteAndFree(index);
        return;
    }
    // Only typing groups move their caret: it stands where the next
    // character is taken away or put back.
    TRPUndoInfo* first = Group->GetItem(0);
    if (auto* typing = dynamic_cast<TRPUndoTypingInfo*>(first)) {
        // With offset 3 and 4 characters left, the caret goes to 3 + 4 - 1 = 6, the last of them.
        Group->CaretOffset = typing->Offset + typing->CharCount - 1;
        if (typing->IsUnicode && typing->CharCount >= 2) {
            const auto* data = dynamic_cast<TCustomRPData*>(typing->GetRPData());
            if (data && typing->ItemIndex < data->GetItemCount()) {
                const std::string chars =
                    RPCopyChars(data->GetRawItemText(typing->ItemIndex), typing->Offset,
                                typing->CharCount, rpioUnicode);
                // A surrogate pair counts as two characters here, so the caret steps back once
                // more, to its first half.
                if (RPLastCharBytes(chars) == 4) --Group->CaretOffset;
            }
        }
    } else if (auto* redo = dynamic_cast<TRPRedoTypingInfo*>(first)) {
        const int32_t length =
            static_cast<int32_t>(redo->ItemText.size()) / (redo->IsUnicode ? 2 : 1);
        // The end of the stored text is the next character to put back. With offset 5, two
        // characters left and a step of 1, the caret goes to 5 - 2 + 1 = 4; a surrogate pair makes
        // the step 2.
        const int32_t next = redo->IsUnicode ? RPLastCharBytes(redo->ItemText) / 2 : 1;
        Group->CaretOffset = redo->Offset - length + next;
    }
}

} // namespace richtext
