// Paragraph and line breaks at the caret (Enter and Shift+Enter): an empty
// text item at a line boundary, a flag change before or after an item, or a
// text item split in two, so that every paragraph and line keeps an item.
// A paragraph that begins with a list marker passes a copy of it on; Enter
// on an empty list item ends the list instead.
#include "richtext/editor/RPEditRPData.h"

#include "richtext/model/RPItem.h"
#include "richtext/model/RPMarker.h"
#include "richtext/model/RPUni.h"

namespace richtext {

namespace {

// The item may be any one of the paragraph, since the test looks at the paragraph's first item.
bool ParaBeginsWithMarker(const TRPEditRPData& Data, int32_t ItemNo) {
    return Data.GetItemStyle(Data.GetFirstParaItem(ItemNo)) == rpsListMarker;
}

// What a break inside a line notes before its change, and finishes with
// after it: reformatting the caret's paragraphs (the whole document when
// the widest line may have moved), the caret at the start of CaretItem and
// the lists of a copied marker renumbered.
struct InLineBreak {
    TRPEditRPData& Data;
    bool NoWrap;
    // First and Last are draw item numbers of the layout before the change, and OldCount and
    // OldWidth date from then too, so the object must be built before the first edit.
    int32_t OldWidth, OldCount, First = 0, Last = 0;

    InLineBreak(TRPEditRPData& D, int32_t ItemNo, bool CoverNextDrawItem)
        : Data(D), NoWrap(D.ParaHasOption(D.GetItemPara(ItemNo), rppaoNoWrap) || !D.GetWordWrap()),
          OldWidth(D.GetItemMinWidth(ItemNo)), OldCount(D.GetItemCount()) {
        D.GetLineDrawItems(D.CaretDrawItemNo, First, Last);
        // BreakBeforeItem may be given the item after the caret's. The clamp keeps Last in range:
        // with 10 draw items a Last of 9 stays 9.
        if (CoverNextDrawItem) Last = std::min(Last + 1, D.DrawLines.Count() - 1);
        D.ExpandDrawItemsToParas(First, Last, First, Last);
    }
    bool Finish(bool WidthChanged, int32_t CaretItem, bool MarkerCopied) {
        // In a paragraph that does not wrap, an item at least as wide as the layout may have set
        // that width, so it counts even if the edit reports no change. The last argument is the
        // number of items added: 0 for a flag change, 1 for a split, 2 for a split with a marker
        // copy.
        Data.ReformatAfterEdit(WidthChanged || (NoWrap && OldWidth >= Data.LayoutWidth), First,
                               Last, Data.GetItemCount() - OldCount);
        Data.PlaceCaretAtItem(CaretItem, Data.GetItemStartOffset(CaretItem), false);
        if (MarkerCopied) Data.RenumberListsOfRange(CaretItem, CaretItem);
        Data.UpdateView();
        return true;
    }
};

} // namespace

// Copies the marker that begins From's paragraph to index At, and returns false with nothing
// inserted when there is none. With Recorded false the undoable call is bypassed and WidthChanged
// stays false. Items from At on move up by one, which callers must allow for in their own indexes.
bool TRPEditRPData::DuplicateListMarker(int32_t From, int32_t At, bool& WidthChanged,
                                        bool Recorded) {
    WidthChanged = false;
    const int32_t first = GetFirstParaItem(From);
    if (GetItemStyle(first) != rpsListMarker) return false;
    std::unique_ptr<TCustomRPItemInfo> copy = RPCreateItemCopy(*GetItem(first), this, false);
    if (auto* marker = dynamic_cast<TRPMarkerItemInfo*>(copy.get())) {
        // Cleared on the copy only; the marker it came from keeps its settings.
        marker->DeleteProtect = false;
        marker->Reset = false;
    }
    if (Recorded)
        UndoableInsertItem(At, GetRawItemText(first), std::move(copy), false, WidthChanged);
    else
        InsertItemAt(At, GetRawItemText(first), std::move(copy));
    return true;
}

bool TRPEditRPData::InsertParagraphBreak(bool LineBreak, bool Internal) {
    if (!TakeCaretDrawItem()) {
        Beep();
        return false;
    }
    const TRPDrawLineInfo& d = *DrawLines.GetItem(CaretDrawItemNo);
    const int32_t item = d.ItemNo;
    const int32_t para = GetItemPara(item);
    const bool readOnly = ParaHasOption(para, rppaoReadOnly);
    if (ParaHasOption(para, rppaoDoNotWantReturns) || (LineBreak && readOnly)) {
        Beep();
        return false;
    }
    bool done = false;
    if (IsCaretAtLineStart(false) || IsCaretAtLineEnd(false)) {
        if (readOnly && !IsCaretAtLineStart(true) && !IsCaretAtLineEnd(true)) {
            Beep();
            return false;
        }
        // A refusal inside the group returns false and still reaches EndEditGroup; only an
        // exception takes the FinishFailedEdit path.
        BeginUndoItem(ugtTextEntry, true);
        try {
            done = BreakAtLineBoundary(item, LineBreak, Internal);
        } catch (...) {
            FinishFailedEdit();
            throw;
        }
        EndEditGroup();
        return done;
    }
    if (readOnly) {
        Beep();
        return false;
    }
    BeginUndoItem(ugtTextEntry, true);
    try {
        const int32_t offset = GetCaretOffset();
        // For a text item "abcd", whose offsets run from 1 to 5, offset 1 breaks before the item,
        // 2 to 4 split it and 5 breaks before the next item. An item that is not text is not
        // split.
        if (offset <= GetItemStartOffset(item))
            done = BreakBeforeItem(item, LineBreak);
        else if (GetItemStyle(item) >= 0 && offset < GetItemEndOffset(item))
            done = SplitItemAtCaret(item, offset, LineBreak);
        else
            done = BreakBeforeItem(item + 1, LineBreak);
    } catch (...) {
        FinishFailedEdit();
        throw;
    }
    EndEditGroup();
    return done;
}

bool TRPEditRPData::BreakAtLineBoundary(int32_t ItemNo, bool LineBreak, bool Internal) {
    if (ItemHasProtection(ItemNo, rpprParaStartProtect)) {
        Beep();
        return false;
    }
    const bool emptyText = GetItemStyle(ItemNo) >= 0 && GetRawItemText(ItemNo).empty();
    if (!LineBreak && !Internal && emptyText && FollowsListMarker(ItemNo)) {
        // Enter on an empty list item ends the list: the marker goes.
        BackspaceAtCaret(false, false, false);
        return true;
    }
    const TParaInfo& paraStyle = *GetRPStyle()->GetParaStyles().GetItem(GetItemPara(ItemNo));
    const bool atLineEnd = IsCaretAtLastPosition();
    const bool readOnly = paraStyle.Options.Contains(rppaoReadOnly);
    if (atLineEnd && GetItemStyle(ItemNo) == CurTextStyleNo) {
        const int32_t next = GetRPStyle()->GetTextStyles().GetItem(CurTextStyleNo)->NextStyleNo;
        if (next != -1) SetCurTextStyleFromData(next);
    }
    // If the next item is a further line of the same paragraph, the break falls inside that
    // paragraph, so its style does not move on to the next one.
    const bool nextHasBreak = ItemNo + 1 < GetItemCount() && GetItem(ItemNo + 1)->GetBR();
    if (!LineBreak && !nextHasBreak) {
        if (readOnly)
            SetCurParaStyleFromData(std::max(paraStyle.NextParaNo, 0));
        else if (atLineEnd && paraStyle.NextParaNo != -1)
            SetCurParaStyleFromData(paraStyle.NextParaNo);
    }
    const TFontInfos& texts = GetRPStyle()->GetTextStyles();
    const int32_t style =
        texts.GetItem(CurTextStyleNo)->Protection.Contains(rpprModifyProtect) ? 0 : CurTextStyleNo;
    const TCustomRPItemInfo& here = *GetItem(ItemNo);
    std::unique_ptr<TCustomRPItemInfo> fresh =
        NewTextItem({}, LineBreak ? here.ParaNo : CurParaStyleNo, style, false, false);
    bool changed = false, widthChanged = false;
    if (LineBreak) {
        // At the start of a line with other positions, the new item goes in front and takes over
        // how the line began, while the existing item becomes the line after the break. Otherwise
        // the new item is itself that line.
        if (!IsCaretAtFirstPosition() || CharPositions.size() == 1)
            fresh->SetBR(true);
        else {
            fresh->SetBR(here.GetBR());
            UndoableSetLineBreak(ItemNo, true, changed);
            widthChanged = changed;
        }
    }
    if (GetItemStyle(ItemNo) == style) {
        fresh->Tag = RPCopyTag(here.Tag, TagsArePChars());
        fresh->Hint = here.Hint;
    }
    const int32_t oldCount = GetItemCount();
    bool markerCopied = false;
    int32_t at = 0, caretItem = 0;
    if (atLineEnd) {
        at = ItemNo + 1;
        // The list goes on only if the paragraph style stays the same. With a marker at 3 and its
        // text at 4, the copy goes in at 5 and the empty item at 6, on the copy's line, where the
        // caret lands.
        if (!LineBreak && fresh->ParaNo == here.ParaNo && ParaBeginsWithMarker(*this, ItemNo)) {
            markerCopied = DuplicateListMarker(ItemNo, at, changed, true);
            widthChanged = widthChanged || changed;
            ++at;
            fresh->SetContinuesPrevItem(true);
        }
        caretItem = at;
    } else {
        at = ItemNo;
        const bool lineAfterMarker = FollowsListMarker(ItemNo);
        if (lineAfterMarker) fresh->SetContinuesPrevItem(true);
        caretItem = ItemNo + 1;
        if (LineBreak && lineAfterMarker) {
            fresh->SetBR(false);
            // The item shared the marker's line, so it is first cut off from that line and then
            // marked as a line break.
            UndoableSetNewLine(ItemNo, false, -1, changed);
            widthChanged = widthChanged || changed;
            UndoableSetLineBreak(ItemNo, true, changed);
            widthChanged = widthChanged || changed;
        }
    }
    // An item that continues a line belongs to that line's paragraph.
    if (fresh->GetContinuesPrevItem()) fresh->ParaNo = GetItemPara(at - 1);
    UndoableInsertItem(at, {}, std::move(fresh), false, changed);
    widthChanged = widthChanged || changed;
    if (!atLineEnd) {
        UndoableMoveCheckpoint(caretItem, at);
        // Checked after the insertion, since the indexes have moved. With a marker at 3 and text
        // at 4, the empty item is now at 4 and the text at 5. The copy goes in at 5, and the text,
        // now at 6, continues the copy's line.
        if (!LineBreak && ParaBeginsWithMarker(*this, caretItem)) {
            markerCopied = DuplicateListMarker(caretItem, caretItem, changed, true);
            widthChanged = widthChanged || changed;
            UndoableSetNewLine(caretItem + 1, true, -1, changed);
            ++caretItem;
        }
    }
    RestartLiveSpelling(at, 1, true);
    // CaretDrawItemNo still belongs to the old layout here. The third argument is the number of
    // items added, 1, or 2 with a marker copy.
    FormatParasAroundDrawItems(CaretDrawItemNo, CaretDrawItemNo, GetItemCount() - oldCount, true);
    if (widthChanged && LayoutWidthOutdated()) Format(false);
    PlaceCaretAtItem(caretItem, GetItemStartOffset(caretItem), false);
    if (markerCopied) RenumberListsOfRange(caretItem, caretItem);
    return true;
}

// Makes the existing item ItemNo begin a line, without adding text. The item before it is read
// too, so ItemNo must be at least 1; the caller has already dealt with a caret at a line start.
bool TRPEditRPData::BreakBeforeItem(int32_t ItemNo, bool LineBreak) {
    if (ItemNo >= GetItemCount() || ItemHasProtection(ItemNo, rpprParaStartProtect)) {
        Beep();
        return false;
    }
    InLineBreak step(*this, ItemNo, true);
    bool changed = false, widthChanged = false, markerCopied = false;
    int32_t caretItem = ItemNo;
    if (LineBreak) {
        UndoableSetNewLine(ItemNo, false, -1, changed);
        widthChanged = changed;
        UndoableSetLineBreak(ItemNo, true, changed);
        widthChanged = widthChanged || changed;
    } else if (ParaBeginsWithMarker(*this, ItemNo - 1)) {
        // The copy takes the item's index; the item moves up by one and goes on continuing the
        // line before it, now the copy's, so its flags need no change.
        markerCopied = DuplicateListMarker(ItemNo - 1, ItemNo, changed, true);
        widthChanged = changed;
        RestartLiveSpelling(ItemNo, 0, false);
        ++caretItem;
    } else {
        UndoableSetNewLine(ItemNo, false, -1, changed);
        widthChanged = changed;
    }
    return step.Finish(widthChanged, caretItem, markerCopied);
}

bool TRPEditRPData::SplitItemAtCaret(int32_t ItemNo, int32_t Position, bool LineBreak) {
    if (ItemHasProtection(ItemNo, rpprParaStartProtect) ||
        ItemHasProtection(ItemNo, rpprModifyProtect)) {
        Beep();
        return false;
    }
    InLineBreak step(*this, ItemNo, false);
    const uint8_t options = GetItemOptions(ItemNo);
    // Taken before the deletion, which drops it from the item. Positions count from 1: "abcd"
    // split at 3 copies 4 - 3 + 1 = 2 characters, "cd", and leaves "ab".
    const std::string rest =
        RPCopyChars(GetRawItemText(ItemNo), Position,
                    RPTextLength(GetRawItemText(ItemNo), options) - Position + 1, options);
    UndoableDeleteSubstring(ItemNo, Position, -1);
    std::unique_ptr<TCustomRPItemInfo> second = CreateSplitTextItem(*GetItem(ItemNo));
    second->SetContinuesPrevItem(false);
    second->SetBR(LineBreak);
    second->SetPageBreakBefore(false);
    bool changed = false, widthChanged = false, markerCopied = false;
    int32_t at = ItemNo + 1;
    // The marker copy goes between the halves: with the first half at 4, the copy is at 5 and the
    // second half at 6, on the copy's line.
    if (!LineBreak && ParaBeginsWithMarker(*this, ItemNo)) {
        markerCopied = DuplicateListMarker(ItemNo, at, changed, true);
        widthChanged = changed;
        ++at;
        second->SetContinuesPrevItem(true);
    }
    UndoableInsertItem(at, rest, std::move(second), false, changed);
    widthChanged = widthChanged || changed;
    RestartLiveSpelling(at, 1, true);
    return step.Finish(widthChanged, at, markerCopied);
}

} // namespace richtext
