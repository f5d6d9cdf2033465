// Inserting one item at the caret: where it goes relative to the caret's
// item (before or after a non-text item, over an empty text item, at the
// start or end of a text item, or splitting it), how the paragraph
// structure follows (paragraph starts, line and page breaks, list markers,
// checkpoints, sticking protection), all through recorded primitives, then
// the least reformatting that is right and the caret after (or before) it.
#include "richtext/editor/RPEditRPData.h"

#include "richtext/editor/RichPaneEdit.h"
#include "richtext/model/RPItem.h"
#include "richtext/model/RPMarker.h"
#include "richtext/model/RPSeqItem.h"
#include "richtext/model/RPStyle.h"
#include "richtext/model/RPUni.h"

namespace richtext {

namespace {

bool OccupiesLine(const TCustomRPItemInfo& Item) {
    return Item.GetBoolProperty(iqOccupiesLine);
}

// Item.Checkpoint may be null, so it is tested before its Persistent flag is read; an item without
// a checkpoint counts as not holding one.
bool HoldsPersistentCheckpoint(const TCustomRPItemInfo& Item) {
    return Item.Checkpoint && Item.Checkpoint->Persistent;
}

} // namespace

// Works out Index and adjusts neighbours in one branch per kind of caret item, then inserts at the
// shared tail. Returns false when refused, and true with Index still -1 when a list marker was
// dropped. ItemDelta is the net change in item count: 1 for a plain insert, 2 after a split, 0
// when an empty text item is replaced, -1 when its old list marker goes too. Each refusal comes
// before the first recorded change, so a refused insert leaves the document as it was.
bool TRPEditRPData::InsertItemAtCaretCore(std::unique_ptr<TCustomRPItemInfo>& Item,
                                          std::string Text, bool TakeNeighbourTag, int32_t& Index,
                                          int32_t& ItemDelta, bool& WidthChanged,
                                          bool CallItemTextEdit) {
    ItemDelta = 1;
    WidthChanged = false;
    Index = -1;
    TCustomRPItemInfo& item = *Item;
    const TRPStyle& sheet = *GetRPStyle();
    // The paragraph style to give the whole paragraph once the item is in, or -1 for none. Only an
    // item that asks to start a paragraph with a valid style number sets it, and the branches
    // below reset it to -1 wherever the item ends up inside an existing paragraph.
    int32_t requestedPara = !item.GetContinuesPrevItem() && item.ParaNo >= 0 &&
                                    item.ParaNo < sheet.GetParaStyles().Count()
                                ? item.ParaNo
                                : -1;
    const bool wholeLine = OccupiesLine(item);
    const bool marker = item.StyleNo == rpsListMarker;
    const bool checkpoint = HoldsPersistentCheckpoint(item);
    const TRPCharPos& caret = CharPositions[CaretOffs];
    const int32_t n = DrawLines.GetItem(caret.DrawItemIndex)->ItemNo;
    TCustomRPItemInfo& at = *GetItem(n);
    // Ordinary items join the caret's paragraph. Whole-line items, persistent checkpoints and list
    // markers begin as paragraph starts in the current style. The read-only test below depends on
    // this choice, because it looks at the style set here.
    if (DrawLines.Count() > 0 && !wholeLine && !checkpoint && !marker) {
        item.SetContinuesPrevItem(true);
        item.ParaNo = at.ParaNo;
    } else {
        item.SetContinuesPrevItem(false);
        item.ParaNo = CurParaStyleNo;
    }
    auto refuse = [&] {
        Item.reset();
        return false;
    };
    if (ParaHasOption(item.ParaNo, rppaoReadOnly)) return refuse();
    // The pending tag goes only to untagged text in the current text style, so a tag the item
    // brought with it is kept.
    if (TakeNeighbourTag && item.StyleNo >= 0 && (item.Tag == TRPTag{}) &&
        item.StyleNo == CurTextStyleNo && HasPendingTag)
        item.Tag = PendingTag;
    bool changed = false;
    // Called after the primitives that report through changed, so that a true from an earlier step
    // survives whatever the next one writes there.
    auto collect = [&] { WidthChanged = WidthChanged || changed; };
    // The new item begins the line N began: it takes N's line and page
    // break, and N goes on in its line.
    auto takeLineStart = [&] {
        item.SetContinuesPrevItem(false);
        item.SetBR(at.GetBR());
        // After a line break the item does not begin a paragraph, so it must not restyle the one
        // it is in.
        if (at.GetBR()) requestedPara = -1;
        item.SetPageBreakBefore(at.GetPageBreakBefore());
        // Comes last because it turns N into a continuation; the line and page break have to be
        // read from N before that.
        UndoableSetNewLine(n, true, -1, changed);
        collect();
    };
    const bool afterMarker = n > 0 && GetItemStyle(n - 1) == rpsListMarker;
    // A whole-line item, or a second persistent checkpoint, cannot directly follow a list marker.
    // An empty text item has to stand between them, and each branch below provides it in its own
    // way.
    const bool markerNeedsText =
        afterMarker && (wholeLine || (checkpoint && HoldsPersistentCheckpoint(*GetItem(n - 1))));
    const bool textItem = at.StyleNo >= 0;
    const std::string& text = GetRawItemText(n);
    if (!textItem) {
        // A list marker is only inserted over an empty text item. Here it is freed and the call
        // succeeds with Index at -1, which the caller must test before using Index.
        if (marker) {
            Item.reset();
            return true;
        }
        // For a non-text item, draw offset 0 means the caret is before it and any other offset
        // means after it. After an item that fills its line, the new one has to start a line of
        // its own.
        if (caret.DrawOffset != 0) {
            Index = n + 1;
            requestedPara = -1;
            if (OccupiesLine(at)) item.SetContinuesPrevItem(false);
        } else {
            Index = n;
            if (at.GetContinuesPrevItem()) {
                requestedPara = -1;
                if (markerNeedsText) {
                    // The separating text item takes position n, so the new item moves to n + 1
                    // and two items are added in all.
                    UndoableInsertEmptyTextItem(n, {}, at.ParaNo, CurTextStyleNo, true, false);
                    ++Index;
                    ++ItemDelta;
                }
            } else {
                takeLineStart();
            }
        }
    } else if (text.empty()) {
        if (IsStickingBetween(n - 1, false) || IsStickingBetween(n, false)) return refuse();
        if (markerNeedsText) {
            // The empty text item already separates the marker from the new item, so it stays and
            // nothing is deleted.
            Index = n + 1;
        } else {
            // Must run before the old marker is deleted, since it finds the paragraph through n,
            // which that deletion would make stale.
            if (marker) ContinuePreviousList(static_cast<TRPMarkerItemInfo&>(item), n);
            if (marker && afterMarker) {
                // A marker over the empty item of a list item replaces the
                // marker there.
                UndoableDeleteItem(n - 1, changed);
                collect();
                --ItemDelta;
            }
            // Deleting the marker at n - 1 moves this item down by one, so its number is looked up
            // again instead of reusing n.
            const int32_t target = GetItemNo(&at);
            // The new item takes the empty one's place in its line: going
            // on in it, or starting it (a paragraph or a line break).
            if (at.GetContinuesPrevItem() && !(marker && afterMarker)) {
                item.SetContinuesPrevItem(true);
                item.ParaNo = at.ParaNo;
            } else {
                item.SetContinuesPrevItem(false);
                item.SetBR(at.GetBR());
            }
            if (at.GetBR() || at.GetContinuesPrevItem()) requestedPara = -1;
            item.SetPageBreakBefore(at.GetPageBreakBefore());
            // The breaks and the continuation flag are copied from the empty item before this
            // point; at must not be used after it.
            UndoableDeleteItem(target, changed);
            collect();
            Index = target;
            --ItemDelta;
            item.ParaNo = CurParaStyleNo;
        }
    } else {
        if (marker) {
            Item.reset();
            return true;
        }
        const uint8_t options = at.ItemOptions;
        const int32_t length = RPTextLength(text, options);
        // Turns the offset within the drawn piece into a 1-based character position in the whole
        // item. If the piece starts at character 4 and the caret offset is 2, the result is 4 + 2
        // - 1 = 5, just before the fifth character. In a five-character text, 6 means the end.
        const int32_t position =
            DrawLines.GetItem(caret.DrawItemIndex)->TextOffset + caret.DrawOffset - 1;
        // With markerNeedsText a caret at position 1 goes on to the split instead: the whole text
        // moves to the tail and item n stays behind empty as the separator.
        if (position <= 1 && !markerNeedsText) {
            Index = n;
            if (IsStickingBetween(n - 1, false)) return refuse();
            if (!wholeLine && at.GetContinuesPrevItem()) {
                requestedPara = -1;
            } else if (wholeLine) {
                requestedPara = -1;
            } else {
                takeLineStart();
            }
            if (TakeNeighbourTag && (item.Tag == TRPTag{}) && item.StyleNo == at.StyleNo)
                item.Tag = at.Tag;
        } else if (position > length) {
            requestedPara = -1;
            Index = n + 1;
            if (IsStickingBetween(n, false)) return refuse();
            if (TakeNeighbourTag && (item.Tag == TRPTag{}) && item.StyleNo == at.StyleNo)
                item.Tag = at.Tag;
        } else {
            // Only a split alters the text of item n, so modify protection is tested here and not
            // for inserts at either end.
            if (ItemHasProtection(n, rpprModifyProtect)) return refuse();
            requestedPara = -1;
            ++ItemDelta;
            RestartLiveSpelling(n, position, true);
            const std::string oldText = text;
            // Splitting "hello" at position 3 copies 5 - 3 + 1 = 3 characters, "llo", and leaves
            // "he" in item n. The tail is copied before it is deleted.
            const std::string tail = RPCopyChars(text, position, length - position + 1, options);
            UndoableDeleteSubstring(n, position, length - position + 1);
            std::unique_ptr<TCustomRPItemInfo> second = CreateSplitTextItem(at);
            second->SetContinuesPrevItem(true);
            second->SetBR(false);
            second->SetPageBreakBefore(false);
            if (CallItemTextEdit) FireItemTextEdit(n, oldText);
            // Must come before second is moved into the document. It uses the tag the split gave
            // the tail, which was made before the handler ran on the first half.
            if (TakeNeighbourTag && (item.Tag == TRPTag{}) && item.StyleNo == second->StyleNo)
                item.Tag = second->Tag;
            UndoableInsertItem(n + 1, tail, std::move(second), false, changed);
            collect();
            if (CallItemTextEdit) FireItemTextEdit(n + 1, oldText);
            // The tail now sits at n + 1, so inserting there pushes it to n + 2 and leaves the new
            // item between the halves.
            Index = n + 1;
        }
    }
    // Whatever follows a list marker shares its line, so this overrides a paragraph start chosen
    // earlier, even for a whole-line item.
    if (Index > 0 && GetItemStyle(Index - 1) == rpsListMarker) item.SetContinuesPrevItem(true);
    // The item now at Index will follow the whole-line item, so it is made a paragraph start with
    // its own style and no line break. This also undoes the continuation that takeLineStart may
    // have given it.
    if (wholeLine && Index < GetItemCount()) {
        UndoableSetNewLine(Index, false, GetItemPara(Index), changed);
        collect();
        UndoableSetLineBreak(Index, false, changed);
        collect();
        if (item.StyleNo == rpsBreak) item.ParaNo = 0;
    }
    UndoableInsertItem(Index, std::move(Text), std::move(Item), false, changed);
    collect();
    // Item has been moved from, so the inserted item is fetched from the document again.
    TCustomRPItemInfo& inserted = *GetItem(Index);
    if (Index + 1 < GetItemCount() && HasPersistentCheckpoint(Index + 1))
        ReleasePersistentCheckpoint(Index + 1, true);
    if (requestedPara >= 0 && requestedPara != inserted.ParaNo && inserted.StyleNo != rpsBreak) {
        // A paragraph style belongs to the whole paragraph, so it is set on each item from the
        // paragraph's start to its end, not just on the new one.
        int32_t first = Index, last = Index;
        ExpandToParas(Index, Index, first, last);
        UndoableSetParaNo(first, last, requestedPara, changed);
        collect();
    }
    if (Index + 1 < GetItemCount() && !GetItem(Index + 1)->IsParaStart() &&
        HasPersistentCheckpoint(Index + 1)) {
        UndoableSetNewLine(Index + 1, false, -1, changed);
        collect();
    }
    RestartLiveSpelling(Index, 1, true);
    return true;
}

// Inserts, lays out again and places the caret. On refusal it frees the item, beeps and returns
// false. CharPositions must not be empty, as its ends give the range of draw items to lay out
// again.
bool TRPEditRPData::InsertItemAtCaret(std::unique_ptr<TCustomRPItemInfo>& Item, std::string Text,
                                      bool TakeNeighbourTag, bool CaretBefore,
                                      bool CallItemTextEdit) {
    if (Item->StyleNo != rpsBreak && !HoldsPersistentCheckpoint(*Item))
        Item->ParaNo = CurParaStyleNo;
    int32_t index = -1, delta = 0;
    bool widthChanged = false;
    const int32_t first = CharPositions.front().DrawItemIndex;
    const int32_t last = CharPositions.back().DrawItemIndex;
    if (PartiallySelectedItem ||
        !InsertItemAtCaretCore(Item, std::move(Text), TakeNeighbourTag, index, delta, widthChanged,
                               CallItemTextEdit)) {
        Item.reset();
        Beep();
        return false;
    }
    if (index < 0) return true; // a list marker dropped
    // Local formatting will do only if no step changed the width, the item fits the layout width
    // and that width is current. Otherwise everything is formatted.
    if (!widthChanged && GetItemMinWidth(index) <= LayoutWidth && !LayoutWidthOutdated()) {
        FormatParasAroundDrawItems(first, last, delta, true);
        // The numbers after a new sequence item or list marker move.
        if (dynamic_cast<TRPSeqItemInfo*>(GetItem(index)) ||
            dynamic_cast<TRPMarkerItemInfo*>(GetItem(index)))
            RenumberListsOfRange(index, index);
    } else {
        Format(false);
        InvalidateControl();
    }
    const bool text = GetItemStyle(index) >= 0;
    int32_t offset = 0;
    // Text offsets count from 1, so "abc" has 1 before it and 4 after it. Non-text items use 0 and
    // 1.
    if (CaretBefore)
        offset = text ? 1 : 0;
    else
        offset = text ? RPTextLength(GetRawItemText(index), GetItemOptions(index)) + 1 : 1;
    PlaceCaretAtItem(index, offset, false);
    return true;
}

// Lets the editor's handler change the tag and style of an edited text item. It works on local
// copies, and differences are written back through recorded primitives, so undo covers them. A
// negative or out-of-range style is ignored, so a text item cannot become a non-text one here.
void TRPEditRPData::FireItemTextEdit(int32_t ItemNo, const std::string& OldText) {
    TCustomRichPaneEdit* editor = Editor();
    if (!editor || !editor->OnItemTextEdit) return;
    TRPTag tag = GetItem(ItemNo)->Tag;
    int32_t style = GetItemStyle(ItemNo);
    editor->OnItemTextEdit(*editor, OldText, *this, ItemNo, tag, style);
    if (tag != GetItem(ItemNo)->Tag) UndoableSetTag(ItemNo, tag);
    if (style != GetItemStyle(ItemNo) && style >= 0 &&
        style < GetRPStyle()->GetTextStyles().Count())
        UndoableSetStyleNo(ItemNo, style);
}

// Gives Marker the list number of the previous paragraph's marker when both lists have equal
// levels, so that numbering runs on. Without a paragraph before, or if that one does not begin
// with a marker, Marker is left alone.
void TRPEditRPData::ContinuePreviousList(TRPMarkerItemInfo& Marker, int32_t ItemNo) {
    const TRPListInfos& lists = GetRPStyle()->GetListStyles();
    if (Marker.ListNo < 0 || Marker.ListNo >= lists.Count() ||
        !lists.GetItem(Marker.ListNo)->HasNumbering())
        return;
    const int32_t paraStart = GetFirstParaItem(ItemNo);
    if (paraStart <= 0) return;
    // paraStart - 1 is the last item of the previous paragraph. If that paragraph holds items 3 to
    // 5 and this one starts at 6, the lookup goes from 5 to 3.
    auto* previous = dynamic_cast<TRPMarkerItemInfo*>(GetItem(GetFirstParaItem(paraStart - 1)));
    if (!previous || previous->ListNo < 0 || previous->ListNo >= lists.Count()) return;
    if (lists.GetItem(previous->ListNo)->Levels.IsEqual(lists.GetItem(Marker.ListNo)->Levels))
        Marker.ListNo = previous->ListNo;
}

} // namespace richtext
