// The recorded editing primitives: each changes one thing in the item list
// and, while a group records, first leaves the record that reverses it.
// Undoing a record calls the opposite primitive, so undo and redo are made
// of the same pieces.
#include "richtext/editor/RPEditRPData.h"

#include "richtext/editor/RPUndoRecords.h"
#include "richtext/model/RPItem.h"
#include "richtext/model/RPStyle.h"
#include "richtext/model/RPUni.h"

#include <algorithm>

namespace richtext {

namespace {

// Tells whether a new minimum width can move the layout width. With a layout width of 500, going
// from 300 to 400 does not matter, 300 to 520 does because it no longer fits, and 500 to 400 does
// because this content may have been what held the layout that wide.
bool WidthMoved(int32_t OldWidth, int32_t NewWidth, int32_t LayoutWidth) {
    return NewWidth != OldWidth && (NewWidth > LayoutWidth || OldWidth >= LayoutWidth);
}

// Fills in what the single-item records share. The caller sets the remaining fields, in some cases
// through a pointer kept after the undo list has taken the record.
template <class R> std::unique_ptr<R> MakeRecord(uint8_t Code, int32_t ItemIndex) {
    auto record = std::make_unique<R>();
    record->ActionCode = Code;
    record->ItemIndex = ItemIndex;
    return record;
}

// The paragraph style of every item First..Last, for undo.
void RecordParaStyles(TRPEditRPData& Data, TRPUndoList& List, int32_t First, int32_t Last) {
    auto record = std::make_unique<TRPUndoParaListInfo>();
    record->ActionCode = rpuaPara;
    record->FirstIndex = First;
    for (int32_t i = First; i <= Last; ++i)
        record->Values.push_back(Data.GetItemPara(i));
    List.AddInfo(std::move(record), Data.Editor());
}

} // namespace

// OldWidth must be measured by the caller before its change, since the item is measured here as it
// is now. An index outside the list counts as no change.
bool TRPEditRPData::ItemWidthChanged(int32_t ItemNo, int32_t OldWidth) {
    if (ItemNo < 0 || ItemNo >= GetItemCount()) return false;
    return WidthMoved(OldWidth, GetItemMinWidth(ItemNo), LayoutWidth);
}

void TRPEditRPData::SetItemText(int32_t Index, std::string Text) {
    // The action is announced while the item still holds its old text; only then is the new text
    // stored.
    DoItemAction(rpiaTextModifying, GetItem(Index), Text, this);
    SetRawItemText(Index, std::move(Text));
}

// Walks forward until the next item starts a paragraph or the list ends. With starts at 4 and 7,
// item 5 gives 6. Index itself is not tested, so a paragraph's first item works as well.
int32_t TRPEditRPData::GetLastItemOfPara(int32_t Index) const {
    while (Index + 1 < GetItemCount() && !GetItem(Index + 1)->IsParaStart())
        ++Index;
    return Index;
}

// Leaves only a note of the range to lay out again; no item is changed, and without an active list
// nothing happens.
void TRPEditRPData::RecordReformatRange(int32_t First, int32_t Last, bool Full) {
    if (!GetActiveUndoList()) return;
    auto record = MakeRecord<TRPUndoReformateRange>(rpuaReformat, First);
    record->LastItemIndex = Last;
    record->FullReformat = Full;
    AddRecord(std::move(record));
}

// ---- items ----

void TRPEditRPData::ForgetSelectionIn(const TCustomRPItemInfo& Item) {
    // An item that leaves the document takes the selection inside it (its
    // selected cells, its active cell) along.
    if (&Item == PartiallySelectedItem || &Item == GetEditedItem()) ResetPartialSelection(nullptr);
}

// Removes one item, checkpoint first. That goes through its own primitive and gets its own record,
// so the item is already free of it when it is detached and stored.
void TRPEditRPData::UndoableDeleteItem(int32_t Index, bool& WidthWasWidest) {
    ForgetSelectionIn(*GetItem(Index));
    // Has to be measured while the item is still in the list. True tells the caller that the item
    // was as wide as the layout, so the layout may shrink.
    WidthWasWidest = GetItemMinWidth(Index) == LayoutWidth;
    if (GetItem(Index)->Checkpoint) UndoableDeleteCheckpoint(Index);
    if (TRPUndoList* list = GetActiveUndoList()) {
        auto record = MakeRecord<TRPUndoDeleteItemInfo>(rpuaDeleteItem, Index);
        TRPUndoDeleteItemInfo& kept = *record;
        kept.ItemText = GetRawItemText(Index);
        // The list takes the record before the item is detached. The kept reference stays valid
        // because moving the unique_ptr does not move the record itself, and both the detaching
        // and the storing below still write to it.
        list->AddInfo(std::move(record), Editor());
        GetItem(Index)->DetachFromDocument(Index, *this, &kept);
        kept.StoredItem = ExtractItem(Index);
        return;
    }
    // With no list to hold the item, it is released and destroyed when gone leaves scope.
    FreeItemNo(Index, false);
    std::unique_ptr<TCustomRPItemInfo> gone = ExtractItem(Index);
}

void TRPEditRPData::UndoableDeleteItems(int32_t First, int32_t Last, bool& WidthWasWidest) {
    // An empty range returns without writing WidthWasWidest, so the caller has to give it a
    // starting value.
    if (Last < First) return;
    WidthWasWidest = GetRangeMinWidth(First, Last) == LayoutWidth;
    // Selection and checkpoints are dealt with for the whole range first, so that the checkpoint
    // records come before the single record for the items.
    for (int32_t i = Last; i >= First; --i) {
        ForgetSelectionIn(*GetItem(i));
        if (GetItem(i)->Checkpoint) UndoableDeleteCheckpoint(i);
    }
    if (TRPUndoList* list = GetActiveUndoList()) {
        auto record = std::make_unique<TRPUndoDeleteItemsInfo>();
        record->ActionCode = rpuaDeleteItems;
        record->FirstIndex = First;
        TRPUndoDeleteItemsInfo& kept = *record;
        list->AddInfo(std::move(record), Editor());
        // All items are still in place during this loop, so every index passed to
        // DetachFromDocument is the item's true position.
        for (int32_t i = Last; i >= First; --i)
            GetItem(i)->DetachFromDocument(i, *this, &kept);
        // One move of what follows, however many items go.
        kept.ItemList = ExtractItems(First, Last - First + 1);
        kept.StoredCount = static_cast<int32_t>(kept.ItemList.size());
        return;
    }
    // Going from the back keeps the lower indexes valid while items are taken out one by one.
    for (int32_t i = Last; i >= First; --i) {
        FreeItemNo(i, false);
        std::unique_ptr<TCustomRPItemInfo> gone = ExtractItem(i);
    }
}

// Inserts one item and repairs what follows it. A paragraph start put into the middle of a
// paragraph cuts it in two, and the items behind it then take the new item's paragraph style.
void TRPEditRPData::UndoableInsertItem(int32_t Index, std::string Text,
                                       std::unique_ptr<TCustomRPItemInfo> Item, bool Reattach,
                                       bool& WidthChanged) {
    WidthChanged = false;
    int32_t last = -1;
    // Found before the insertion, so it uses the old numbering. If items 5 to 7 continue a
    // paragraph and the new item goes in at 5, last is 7, and after the insertion those items are
    // 6 to 8, hence the added ones further down. It stays -1 when nothing has to be restyled.
    if (Item->IsParaStart() && Index < GetItemCount() && !GetItem(Index)->IsParaStart())
        last = GetLastItemOfPara(Index);
    // The checkpoint comes off the item and is added again at the end by its own primitive, which
    // records it and would throw if the item still carried one.
    std::unique_ptr<TRPCPInfo> checkpoint(Item->Checkpoint);
    Item->Checkpoint = nullptr;
    if (TRPUndoList* list = GetActiveUndoList()) {
        auto record = MakeRecord<TRPUndoInsertItemInfo>(rpuaInsertItem, Index);
        record->LastItemIndex = last;
        list->AddInfo(std::move(record), Editor());
    }
    // Taken before Item is moved away; the object stays at the same address, so the reference
    // holds after the insertion.
    TCustomRPItemInfo& item = *Item;
    const int32_t para = item.ParaNo;
    InsertItemAt(Index, std::move(Text), std::move(Item));
    if (Reattach) item.ReattachToDocument(Index, *this);
    item.UpdatePaletteInfo(GetDoInPaletteMode(), false, GetPaletteHandle(), GetLogicalPalette());
    if (last != -1) UndoableSetParaNo(Index + 1, last + 1, para, WidthChanged);
    if (checkpoint) UndoableAddCheckpoint(Index, std::move(checkpoint));
}

// Records a block insertion before it takes place. The returned pointer belongs to the undo list
// and is null when there is no list or nothing to insert. FinishInsertItems fills in LastItemIndex
// later.
TRPUndoInsertItemsInfo* TRPEditRPData::RecordInsertItems(int32_t Index, int32_t Count) {
    TRPUndoList* list = GetActiveUndoList();
    if (Count == 0 || !list) return nullptr;
    auto record = MakeRecord<TRPUndoInsertItemsInfo>(rpuaInsertItems, Index);
    record->ItemCount = Count;
    TRPUndoInsertItemsInfo* kept = record.get();
    list->AddInfo(std::move(record), Editor());
    return kept;
}

// Second half of a block insertion, to be called once the items are in the list. It restyles the
// rest of a paragraph the block was put into and registers the checkpoints the new items brought
// along.
void TRPEditRPData::FinishInsertItems(int32_t Index, int32_t Count, TRPUndoInsertItemsInfo* Record,
                                      bool& WidthChanged) {
    WidthChanged = false;
    if (Count == 0) return;
    const int32_t after = Index + Count;
    int32_t last = -1;
    // Counted in the numbering after the insertion, unlike in UndoableInsertItem. With three items
    // put in at 5, the first one behind them is 8; if it continues a paragraph that ends at 10,
    // last is 10.
    if (after < GetItemCount() && !GetItem(after)->IsParaStart()) last = GetLastItemOfPara(after);
    if (Record) Record->LastItemIndex = last;
    // The last inserted item passes its style on to the items that now continue its paragraph. The
    // range starts at that item itself, which already has the style.
    if (last != -1) UndoableSetParaNo(after - 1, last, GetItemPara(after - 1), WidthChanged);
    for (int32_t i = Index; i < after; ++i)
        if (TRPCPInfo* cp = GetItem(i)->Checkpoint) {
            // Taken off the item first, because UndoableAddCheckpoint throws when the place is
            // occupied. The unique_ptr owns the checkpoint in between.
            std::unique_ptr<TRPCPInfo> own(cp);
            GetItem(i)->Checkpoint = nullptr;
            UndoableAddCheckpoint(i, std::move(own));
        }
}

void TRPEditRPData::UndoableInsertItems(int32_t Index, TRPStoredItems Items, bool Reattach,
                                        bool& WidthChanged) {
    WidthChanged = false;
    if (Items.empty()) return;
    // The count is kept because Items is moved into the document below.
    const int32_t count = static_cast<int32_t>(Items.size());
    TRPUndoInsertItemsInfo* record = RecordInsertItems(Index, count);
    InsertItemsAt(Index, std::move(Items));
    // Items are reattached only after the whole block is in, so each is given its final index.
    for (int32_t i = Index; i < Index + count; ++i) {
        TCustomRPItemInfo& item = *GetItem(i);
        if (Reattach) item.ReattachToDocument(i, *this);
        item.UpdatePaletteInfo(GetDoInPaletteMode(), false, GetPaletteHandle(),
                               GetLogicalPalette());
    }
    FinishInsertItems(Index, count, record, WidthChanged);
}

// Puts another object in the place of an item that stays the same to the document: paragraph,
// options, checkpoint and animator pass over. Style and tag are left as NewItem brings them, and
// its text comes from the parameter.
void TRPEditRPData::UndoableReplaceItemObject(int32_t Index, std::string Text,
                                              std::unique_ptr<TCustomRPItemInfo> NewItem) {
    TCustomRPItemInfo& old = *GetItem(Index);
    NewItem->Checkpoint = old.Checkpoint;
    // The checkpoint points back at its item, so the link must follow the move. Clearing it on the
    // old item keeps a single owner, whether that item is then stored or freed.
    if (NewItem->Checkpoint) NewItem->Checkpoint->ItemInfo = NewItem.get();
    old.Checkpoint = nullptr;
    NewItem->ParaNo = old.ParaNo;
    NewItem->ItemOptions = old.ItemOptions;
    NewItem->JumpIndex = old.JumpIndex;
    NewItem->DrawItemIndex = old.DrawItemIndex;
    old.TransferAnimator(*NewItem, this);
    // Pointers held by the document must follow as well, or they would point at an item that is no
    // longer in it.
    if (CurrentItem == &old) CurrentItem = NewItem.get();
    if (PartiallySelectedItem == &old) PartiallySelectedItem = NewItem.get();
    TCustomRPItemInfo& fresh = *NewItem;
    // Copied before the extraction, because afterwards the text at Index is no longer that of the
    // old item.
    std::string oldText = GetRawItemText(Index);
    std::unique_ptr<TCustomRPItemInfo> oldItem = ExtractItem(Index);
    InsertItemAt(Index, std::move(Text), std::move(NewItem));
    (void)fresh;
    if (TRPUndoList* list = GetActiveUndoList()) {
        auto record = MakeRecord<TRPUndoModifyItemInfo>(rpuaModifyItem, Index);
        record->ItemText = std::move(oldText);
        record->StoredItem = std::move(oldItem);
        list->AddInfo(std::move(record), Editor());
        return;
    }
    // Without undo nothing else holds the old item, so it ends here.
    FreeItem(std::move(oldItem), false);
}

// Replaces an item by one of another style that takes over its properties, tag and text. Unlike
// UndoableReplaceItemObject it drops a selection inside the old item and, when recording, detaches
// that item from the document.
void TRPEditRPData::UndoableReplaceItem(int32_t Index, std::unique_ptr<TCustomRPItemInfo> NewItem) {
    TCustomRPItemInfo& old = *GetItem(Index);
    ForgetSelectionIn(old);
    TRPUndoList* list = GetActiveUndoList();
    // The record is made even without a list and then simply ends with the method; kept is used
    // only where list is set. The position is stored in ReplacedIndex, not in the common
    // ItemIndex, which is 0 here.
    auto record = MakeRecord<TRPUndoReplaceItemInfo>(rpuaModifyItem, 0);
    record->ReplacedIndex = Index;
    TRPUndoReplaceItemInfo* kept = record.get();
    if (list) list->AddInfo(std::move(record), Editor());
    // Saved around AssignProperties, so that the new item keeps its own style whatever is copied.
    const int32_t style = NewItem->StyleNo;
    NewItem->AssignProperties(old);
    NewItem->StyleNo = style;
    NewItem->ItemOptions = old.ItemOptions;
    NewItem->Tag = old.Tag;
    NewItem->JumpIndex = old.JumpIndex;
    NewItem->DrawItemIndex = old.DrawItemIndex;
    NewItem->Checkpoint = old.Checkpoint;
    if (NewItem->Checkpoint) NewItem->Checkpoint->ItemInfo = NewItem.get();
    old.Checkpoint = nullptr;
    // The tag has passed to the new item, so the old one gives it up before it is stored or freed.
    old.Tag = {};
    if (CurrentItem == &old) CurrentItem = NewItem.get();
    if (MouseCaptureItem == &old) MouseCaptureItem = NewItem.get();
    // Done before the extraction, while the old item still stands at Index.
    if (list) old.DetachFromDocument(Index, *this, kept);
    std::string text = GetRawItemText(Index);
    std::unique_ptr<TCustomRPItemInfo> oldItem = ExtractItem(Index);
    InsertItemAt(Index, std::move(text), std::move(NewItem));
    if (list)
        kept->StoredItem = std::move(oldItem);
    else
        FreeItem(std::move(oldItem), false);
}

// ---- text ----

void TRPEditRPData::UndoableDeleteSubstring(int32_t Index, int32_t Pos, int32_t Count) {
    std::string text = GetRawItemText(Index);
    const uint8_t options = GetItemOptions(Index);
    // A negative count means up to the end. Positions start at 1, so in a text of 10 characters
    // Pos 4 gives 7, the characters 4 to 10.
    if (Count < 0) Count = RPTextLength(text, options) - Pos + 1;
    if (Count <= 0) return;
    if (TRPUndoList* list = GetActiveUndoList()) {
        auto record = MakeRecord<TRPUndoDeleteSubstringInfo>(rpuaDeleteSubstring, Index);
        record->Offset = Pos;
        // The removed characters are copied before the deletion. The item options go along because
        // Pos and Count are characters, while the text is stored as bytes that may be Unicode.
        record->ItemText = RPCopyChars(text, Pos, Count, options);
        list->AddInfo(std::move(record), Editor());
    }
    RPDeleteChars(text, Pos, Count, options);
    SetItemText(Index, std::move(text));
}

// Text must already be in the item's own encoding, as nothing is converted here. Empty text leaves
// neither a change nor a record.
void TRPEditRPData::UndoableInsertSubstring(int32_t Index, int32_t Pos, const std::string& Text) {
    if (Text.empty()) return;
    // A negative style marks an item that is not text. Inserting into one, or outside the list,
    // throws before anything is recorded.
    if (Index < 0 || Index >= GetItemCount() || GetItemStyle(Index) < 0)
        throw rtl::Exception("Undo error");
    const uint8_t options = GetItemOptions(Index);
    if (TRPUndoList* list = GetActiveUndoList()) {
        auto record = MakeRecord<TRPUndoInsertSubstringInfo>(rpuaInsertSubstring, Index);
        record->Offset = Pos;
        // A count is enough for undo, since taking the insertion back means deleting that many
        // characters from Pos.
        record->CharCount = RPTextLength(Text, options);
        list->AddInfo(std::move(record), Editor());
    }
    std::string text = GetRawItemText(Index);
    RPInsertChars(Text, text, Pos, options);
    SetItemText(Index, std::move(text));
}

// Replaces the whole text and keeps the old one in the record. The same text again leaves no
// record.
void TRPEditRPData::UndoableChangeText(int32_t Index, const std::string& Text) {
    if (Text == GetRawItemText(Index)) return;
    if (TRPUndoList* list = GetActiveUndoList()) {
        auto record = MakeRecord<TRPUndoChangeTextInfo>(rpuaChangeText, Index);
        record->ItemText = GetRawItemText(Index);
        list->AddInfo(std::move(record), Editor());
    }
    SetItemText(Index, Text);
}

// ---- paragraph styles ----

bool TRPEditRPData::ApplyParaNo(int32_t First, int32_t Last, int32_t Para, bool& WidthChanged) {
    WidthChanged = false;
    // The width before must be taken over the whole range and ahead of the first change, to be
    // compared with the same range afterwards.
    const int32_t before = GetRangeMinWidth(First, Last);
    bool changed = false;
    for (int32_t i = First; i <= Last; ++i) {
        // Items that have the style already or are protected are passed over, so changed becomes
        // true only for a real change.
        if (!ParaNoWouldChange(i, Para)) continue;
        GetItem(i)->ParaNo = Para;
        changed = true;
    }
    if (changed) WidthChanged = WidthMoved(before, GetRangeMinWidth(First, Last), LayoutWidth);
    return changed;
}

// A protected paragraph style stays, unless the item continues a line
// whose earlier item has the new style already.
bool TRPEditRPData::ParaNoWouldChange(int32_t ItemNo, int32_t Para) const {
    const TCustomRPItemInfo& item = *GetItem(ItemNo);
    if (item.ParaNo == Para) return false;
    if (!GetRPStyle()->GetParaStyles().GetItem(item.ParaNo)->Options.Contains(rppaoStyleProtect))
        return true;
    // This looks at the previous item as it is now. ApplyParaNo goes upwards, so that item has had
    // its turn, and a style it accepted can carry on along the line.
    return ItemNo > 0 && !item.IsParaStart() && GetItem(ItemNo - 1)->ParaNo == Para;
}

// Gives one style to a range. The result is false when no item took it, although the record is
// made either way, with the old style of each item in the range.
bool TRPEditRPData::UndoableSetParaNo(int32_t First, int32_t Last, int32_t Para,
                                      bool& WidthChanged) {
    WidthChanged = false;
    // Callers may pass an end beyond the last item. If nothing is left of the range, nothing is
    // recorded.
    Last = std::min(Last, GetItemCount() - 1);
    if (Last < First) return false;
    if (TRPUndoList* list = GetActiveUndoList()) RecordParaStyles(*this, *list, First, Last);
    return ApplyParaNo(First, Last, Para, WidthChanged);
}

// Gives item First + i the style List[i]; the list must not reach past the last item. Paragraph
// protection is not asked here, unlike in UndoableSetParaNo, so the styles go in exactly as given.
bool TRPEditRPData::UndoableSetParaNos(int32_t First, const std::vector<int32_t>& List,
                                       bool& WidthChanged) {
    WidthChanged = false;
    if (List.empty()) return false;
    const int32_t last = First + static_cast<int32_t>(List.size()) - 1;
    bool oneOldStyle = true;
    for (int32_t i = First + 1; i <= last && oneOldStyle; ++i)
        oneOldStyle = GetItemPara(i) == GetItemPara(First);
    TRPUndoList* list = GetActiveUndoList();
    if (list && !oneOldStyle) {
        // Paragraphs of several styles (a conversion) keep each its own.
        RecordParaStyles(*this, *list, First, last);
    } else if (list) {
        // One style index and a count are enough for this record, because all the items had the
        // same style before. A list with a single entry comes this way too.
        auto record = MakeRecord<TRPUndoParaInfo>(rpuaPara, First);
        record->ItemCount = static_cast<int32_t>(List.size());
        int32_t from = First;
        for (int32_t i = First; i <= last; ++i)
            if (!GetItem(i)->GetBoolProperty(iqOccupiesLine)) {
                from = i;
                break;
            }
        record->ParaIndex = GetItemPara(from);
        list->AddInfo(std::move(record), Editor());
    }
    const int32_t before = GetRangeMinWidth(First, last);
    bool changed = false;
    for (int32_t i = First; i <= last; ++i)
        if (GetItem(i)->ParaNo != List[i - First]) {
            GetItem(i)->ParaNo = List[i - First];
            changed = true;
        }
    if (changed) WidthChanged = WidthMoved(before, GetRangeMinWidth(First, last), LayoutWidth);
    return changed;
}

// ---- styles ----

void TRPEditRPData::UndoableSetStyleNo(int32_t Index, int32_t Style) {
    TCustomRPItemInfo& item = *GetItem(Index);
    // Negative styles belong to items that are not text; they are left alone, as is a style
    // already set.
    if (item.StyleNo < 0 || item.StyleNo == Style) return;
    const TFontInfos& styles = GetRPStyle()->GetTextStyles();
    // The Unicode option is read from the style that Style resolves to for this paragraph, not
    // from the raw number.
    const bool unicode = styles.GetItem(ResolveStyleNo(Style, item.ParaNo))->Unicode;
    if (unicode != RPIsUnicodeText(item.ItemOptions)) {
        // The stored text follows the Unicode option: converted (and the
        // conversion recorded) before the option flips.
        const std::string& text = GetRawItemText(Index);
        // Towards Unicode, the bytes are read in the code page of the style the item has now. Away
        // from Unicode, they are written in the code page of the style it is about to get.
        const std::string converted =
            unicode ? RPAnsiToUnicode(GetStyleCodePage(GetEffectiveStyle(item)), text)
                    : RPUnicodeToAnsi(GetStyleCodePage(ResolveStyleNo(Style, item.ParaNo)), text);
        UndoableChangeText(Index, converted);
    }
    if (TRPUndoList* list = GetActiveUndoList()) {
        auto record = MakeRecord<TRPUndoStyleNoInfo>(rpuaStyle, Index);
        record->OldStyleIndex = item.StyleNo;
        list->AddInfo(std::move(record), Editor());
    }
    if (unicode)
        item.ItemOptions |= rpioUnicode;
    else
        item.ItemOptions &= ~rpioUnicode;
    item.StyleNo = Style;
}

// Changes the text style linked to an item while its own StyleNo stays. The item's text is not
// converted here.
void TRPEditRPData::UndoableSetAssociatedTextStyle(int32_t Index, int32_t Style) {
    TCustomRPItemInfo& item = *GetItem(Index);
    if (item.GetAssociatedTextStyleNo() == Style) return;
    if (TRPUndoList* list = GetActiveUndoList()) {
        auto record = MakeRecord<TRPUndoAssociatedTextStyleNoInfo>(rpuaStyle, Index);
        record->OldStyleIndex = item.GetAssociatedTextStyleNo();
        list->AddInfo(std::move(record), Editor());
    }
    item.SetAssociatedTextStyleNo(Style);
}

// ---- paragraph and line flags ----

void TRPEditRPData::UndoableSetNewLine(int32_t Index, bool SameAsPrev, int32_t Para,
                                       bool& WidthChanged) {
    WidthChanged = false;
    TCustomRPItemInfo& item = *GetItem(Index);
    // An item that takes up a whole line cannot be joined to the one before it, so its start of
    // paragraph is left as it is.
    if (item.GetBoolProperty(iqOccupiesLine)) return;
    if (!SameAsPrev && !item.GetContinuesPrevItem()) return;
    bool changed = false;
    // An item that joins the previous paragraph first loses its line break and page break. Each
    // removal leaves its own record ahead of the one for the join.
    if (SameAsPrev) {
        UndoableSetLineBreak(Index, false, changed);
        WidthChanged = WidthChanged || changed;
        UndoableSetPageBreak(Index, false);
    }
    // The last following item that shares the paragraph, or -1 if there is none. With items 5 and
    // 6 continuing and 7 a new start, Index 4 gives 6 and Index 6 gives -1. The record keeps the
    // -1; for the styling below it becomes Index itself.
    int32_t last = Index + 1 >= GetItemCount() || GetItem(Index + 1)->IsParaStart()
                       ? -1
                       : GetLastItemOfPara(Index + 1);
    if (TRPUndoList* list = GetActiveUndoList()) {
        auto record = MakeRecord<TRPUndoNewLineInfo>(rpuaNewLine, Index);
        record->WasSameParagraph = item.GetContinuesPrevItem();
        record->OldParaIndex = item.ParaNo;
        record->LastItemIndex = last;
        list->AddInfo(std::move(record), Editor());
    }
    if (last == -1) last = Index;
    // When joining, the item and those behind it take the style of the paragraph they join. When
    // splitting they take Para, and -1 leaves their styles alone.
    if (SameAsPrev && Index > 0)
        UndoableSetParaNo(Index, last, GetItemPara(Index - 1), changed);
    else if (!SameAsPrev && Para != -1)
        UndoableSetParaNo(Index, last, Para, changed);
    WidthChanged = WidthChanged || changed;
    // The flag turns last, after the record has read its old value.
    item.SetContinuesPrevItem(SameAsPrev);
}

void TRPEditRPData::UndoableSetLineBreak(int32_t Index, bool LineBreak, bool& WidthChanged) {
    WidthChanged = false;
    TCustomRPItemInfo& item = *GetItem(Index);
    if (LineBreak == (item.GetContinuesPrevItem() || item.GetBR())) return;
    // An item that fills its line cannot take a line break, but clearing one is still let through.
    if (LineBreak && item.GetBoolProperty(iqOccupiesLine)) return;
    // Measured ahead of SetBR so that ItemWidthChanged can compare the item before and after.
    const int32_t before = GetItemMinWidth(Index);
    if (TRPUndoList* list = GetActiveUndoList()) {
        auto record = MakeRecord<TRPUndoBRInfo>(rpuaLineBreak, Index);
        record->WasLineBreak = item.GetBR();
        list->AddInfo(std::move(record), Editor());
    }
    item.SetBR(LineBreak);
    WidthChanged = ItemWidthChanged(Index, before);
}

void TRPEditRPData::UndoableSetPageBreak(int32_t Index, bool PageBreak) {
    // Behind a list marker the page break belongs to the marker, which comes first on the line.
    // With a marker at 4 and its text at 5, a call for 5 changes and records item 4.
    const int32_t target =
        Index > 0 && GetItemStyle(Index - 1) == rpsListMarker ? Index - 1 : Index;
    TCustomRPItemInfo& item = *GetItem(target);
    if (PageBreak == (item.GetContinuesPrevItem() || item.GetPageBreakBefore())) return;
    if (TRPUndoList* list = GetActiveUndoList()) {
        auto record = MakeRecord<TRPUndoPageBreakInfo>(rpuaPageBreak, target);
        record->HadPageBreak = item.GetPageBreakBefore();
        list->AddInfo(std::move(record), Editor());
    }
    item.SetPageBreakBefore(PageBreak);
}

// ---- properties and tags ----

void TRPEditRPData::UndoableSetExtraIntProperty(int32_t Index, TRPExtraItemProperty Property,
                                                int32_t Value) {
    int32_t old = 0;
    TCustomRPItemInfo& item = *GetItem(Index);
    // An item that does not know the property is left alone. The value read here is also the one
    // undo needs.
    if (!item.GetExtraIntProperty(Property, old) || old == Value) return;
    if (TRPUndoList* list = GetActiveUndoList()) {
        auto record = MakeRecord<TRPUndoExtraIntProperty>(rpuaModifyItem, Index);
        record->SavedValue = old;
        record->Property = Property;
        list->AddInfo(std::move(record), Editor());
    }
    item.SetExtraIntProperty(Property, Value);
    // A picture's frames are cut at its shown size and run at its interval.
    if (Property == rpeipImageWidth || Property == rpeipImageHeight ||
        Property == rpeipAnimationInterval)
        item.UpdateAnimator(this);
}

void TRPEditRPData::UndoableSetExtraStrProperty(int32_t Index, TRPExtraItemStrProperty Property,
                                                const std::string& Text) {
    std::string old;
    TCustomRPItemInfo& item = *GetItem(Index);
    // As with the integer properties, an unknown property or an equal text ends the call before
    // anything is recorded.
    if (!item.GetExtraStrProperty(Property, old) || old == Text) return;
    if (TRPUndoList* list = GetActiveUndoList()) {
        auto record = MakeRecord<TRPUndoExtraStrProperty>(rpuaModifyItem, Index);
        record->OldText = old;
        record->Property = Property;
        list->AddInfo(std::move(record), Editor());
    }
    item.SetExtraStrProperty(Property, Text);
}

void TRPEditRPData::UndoableSetTag(int32_t Index, const TRPTag& Tag) {
    TCustomRPItemInfo& item = *GetItem(Index);
    // Setting an equal tag leaves no record.
    if (item.Tag == Tag) return;
    if (TRPUndoList* list = GetActiveUndoList()) {
        auto record = MakeRecord<TRPUndoTagInfo>(rpuaTag, Index);
        record->OldTag = item.Tag;
        record->TagsAreText = TagsArePChars();
        list->AddInfo(std::move(record), Editor());
    }
    // The item gets its own copy, so the caller's tag is not shared. The old tag was kept in the
    // record together with the tag mode in force.
    item.Tag = RPCopyTag(Tag, TagsArePChars());
}

// ---- checkpoints ----

void TRPEditRPData::UndoableAddCheckpoint(int32_t Index, std::unique_ptr<TRPCPInfo> Checkpoint) {
    if (!Checkpoint) return;
    // Index -1 stands for the checkpoint that is bound to no item. Being a reference to the
    // pointer, place lets the code below fill either spot in the same way.
    TRPCPInfo*& place = Index == -1 ? NotAddedCP : GetItem(Index)->Checkpoint;
    // A place holds one checkpoint only. The check comes before the record, so a refused call
    // leaves no trace, and the unique_ptr frees the new checkpoint.
    if (place) throw ERichPaneError("Checkpoint error");
    if (TRPUndoList* list = GetActiveUndoList())
        list->AddInfo(MakeRecord<TRPUndoAddCPInfo>(rpuaCheckpoint, Index), Editor());
    // From here the document owns the checkpoint through a plain pointer. The link back to the
    // item is set before the checkpoint is entered by InsertCheckpoint.
    place = Checkpoint.release();
    place->ItemInfo = Index == -1 ? nullptr : GetItem(Index);
    ++CPCount;
    InsertCheckpoint(*place, Index);
}

// Takes a checkpoint away, with -1 again for the one bound to no item. While recording, the object
// itself moves into the undo record; otherwise it is freed. An empty place throws.
void TRPEditRPData::UndoableDeleteCheckpoint(int32_t Index) {
    TRPCPInfo*& place = Index == -1 ? NotAddedCP : GetItem(Index)->Checkpoint;
    if (!place) throw ERichPaneError("Checkpoint error");
    if (TRPUndoList* list = GetActiveUndoList()) {
        auto record = MakeRecord<TRPUndoDeleteCPInfo>(rpuaCheckpoint, Index);
        record->TagsAreText = TagsArePChars();
        // Only a checkpoint on an item is unlinked. The object lives on in the record, so it must
        // not stay linked to the others in the document.
        if (Index != -1) UnlinkCheckpoint(*place, false);
        --CPCount;
        // The record becomes the owner, and place is cleared straight after, so that the document
        // no longer points at it.
        record->SavedCheckpoint.reset(place);
        place = nullptr;
        list->AddInfo(std::move(record), Editor());
        return;
    }
    FreeCheckpoint(place, Index != -1, true);
}

// Moves by adding a copy at To and deleting the one at From, so undo needs no record of its own
// kind. A checkpoint already at To goes first, since adding to an occupied place throws. Without
// one at From nothing happens.
void TRPEditRPData::UndoableMoveCheckpoint(int32_t From, int32_t To) {
    const TRPCPInfo* source = GetItem(From)->Checkpoint;
    if (!source) return;
    if (GetItem(To)->Checkpoint) UndoableDeleteCheckpoint(To);
    UndoableAddCheckpoint(To, TRPCPInfo::CreateCopy(*source, TagsArePChars()));
    UndoableDeleteCheckpoint(From);
}

// ---- joining and new text items ----

void TRPEditRPData::UndoableJoinItems(int32_t Index, bool& WidthChanged) {
    WidthChanged = false;
    bool changed = false;
    TCustomRPItemInfo& first = *GetItem(Index);
    TCustomRPItemInfo& second = *GetItem(Index + 1);
    // Asked now, because the text of the second item is appended to the first one further down.
    const bool firstEmpty = GetRawItemText(Index).empty();
    if (RPIsUnicodeText(first.ItemOptions) != RPIsUnicodeText(second.ItemOptions) &&
        !GetRawItemText(Index + 1).empty()) {
        // Texts of different encodings cannot be appended to each other. Here the second item
        // stays and the first goes, after passing on its paragraph start, line break and, if the
        // second has none, a copy of its checkpoint.
        if (first.IsParaStart()) UndoableSetNewLine(Index + 1, false, first.ParaNo, changed);
        // Each step overwrites changed, so its answer is gathered before the next one runs.
        WidthChanged = WidthChanged || changed;
        if (first.GetBR()) UndoableSetLineBreak(Index + 1, true, changed);
        WidthChanged = WidthChanged || changed;
        if (first.Checkpoint && !second.Checkpoint)
            UndoableAddCheckpoint(Index + 1,
                                  TRPCPInfo::CreateCopy(*first.Checkpoint, TagsArePChars()));
        UndoableDeleteItem(Index, changed);
        WidthChanged = WidthChanged || changed;
        return;
    }
    // Kept in a variable because the second item has left the document by the time the style is
    // applied.
    const int32_t style = second.StyleNo;
    // An empty first item has nothing of its own to keep, so the joined item takes the tag, and at
    // the end the style, of the second.
    if (firstEmpty) UndoableSetTag(Index, second.Tag);
    // One past the length is the position behind the last character: a text of 3 characters gets
    // the addition at 4.
    UndoableInsertSubstring(Index, RPTextLength(GetRawItemText(Index), first.ItemOptions) + 1,
                            GetRawItemText(Index + 1));
    // A copy is used because the deletion below removes the second item's own checkpoint. If both
    // items have one, the first item's stays.
    if (second.Checkpoint && !first.Checkpoint)
        UndoableAddCheckpoint(Index, TRPCPInfo::CreateCopy(*second.Checkpoint, TagsArePChars()));
    UndoableDeleteItem(Index + 1, changed);
    WidthChanged = WidthChanged || changed;
    if (firstEmpty) UndoableSetStyleNo(Index, style);
}

// Builds a text item that is not yet in the document. Its Unicode option comes from the resolved
// style, so the text later inserted with it must be in that encoding.
std::unique_ptr<TCustomRPItemInfo> TRPEditRPData::NewTextItem(const TRPTag& Tag, int32_t Para,
                                                              int32_t Style, bool SameAsPrev,
                                                              bool LineBreak) {
    std::unique_ptr<TCustomRPItemInfo> item = RPCreateItemOfClass(RPTextItemClass, this);
    item->StyleNo = Style;
    item->ParaNo = Para;
    if (GetRPStyle()->GetTextStyles().GetItem(ResolveStyleNo(Style, Para))->Unicode)
        item->ItemOptions |= rpioUnicode;
    item->SetContinuesPrevItem(SameAsPrev);
    item->SetBR(LineBreak);
    // The tag is assigned without RPCopyTag, unlike in CreateSplitTextItem.
    item->Tag = Tag;
    return item;
}

// Like NewTextItem, but style, paragraph and other properties come from an existing item.
std::unique_ptr<TCustomRPItemInfo> TRPEditRPData::NewTextItemLike(const TRPTag& Tag,
                                                                  const TCustomRPItemInfo& Item,
                                                                  bool SameAsPrev, bool LineBreak) {
    std::unique_ptr<TCustomRPItemInfo> item = RPCreateItemOfClass(RPTextItemClass, this);
    item->AssignProperties(Item);
    // The copied options are wiped, so the flags of the model item do not carry over. Encoding and
    // breaks are then set afresh from the style and the parameters.
    item->ItemOptions = 0;
    if (GetRPStyle()->GetTextStyles().GetItem(GetEffectiveStyle(*item))->Unicode)
        item->ItemOptions |= rpioUnicode;
    item->SetContinuesPrevItem(SameAsPrev);
    item->SetBR(LineBreak);
    item->Tag = Tag;
    return item;
}

// Makes the second object needed when a text item is cut in two. The caller supplies the text and
// the insertion.
std::unique_ptr<TCustomRPItemInfo>
TRPEditRPData::CreateSplitTextItem(const TCustomRPItemInfo& Item) {
    std::unique_ptr<TCustomRPItemInfo> item = RPCreateItemOfClass(RPTextItemClass, this);
    item->AssignProperties(Item);
    item->ItemOptions = 0;
    item->SetContinuesPrevItem(Item.GetContinuesPrevItem());
    // The encoding is copied from the item and not asked of its style, because the split text
    // consists of that item's own bytes.
    item->ItemOptions |= Item.ItemOptions & rpioUnicode;
    item->Tag = RPCopyTag(Item.Tag, TagsArePChars());
    // A checkpoint has one owner and stays with the original item, so the pointer must not remain
    // in the copy.
    item->Checkpoint = nullptr;
    return item;
}

// Creates and inserts in one step. The returned pointer is for further changes only: the document
// owns the item, which stays at the address noted before the move.
TCustomRPItemInfo* TRPEditRPData::UndoableInsertNewTextItem(const std::string& Text, int32_t Index,
                                                            const TRPTag& Tag, int32_t Para,
                                                            int32_t Style, bool SameAsPrev,
                                                            bool LineBreak, bool& WidthChanged) {
    std::unique_ptr<TCustomRPItemInfo> item = NewTextItem(Tag, Para, Style, SameAsPrev, LineBreak);
    TCustomRPItemInfo* kept = item.get();
    UndoableInsertItem(Index, Text, std::move(item), false, WidthChanged);
    return kept;
}

// The same for an item modelled on another. Item is read before the insertion, so it may itself be
// part of the document.
TCustomRPItemInfo* TRPEditRPData::UndoableInsertTextItemLike(const std::string& Text, int32_t Index,
                                                             const TRPTag& Tag,
                                                             const TCustomRPItemInfo& Item,
                                                             bool SameAsPrev, bool LineBreak,
                                                             bool& WidthChanged) {
    std::unique_ptr<TCustomRPItemInfo> item = NewTextItemLike(Tag, Item, SameAsPrev, LineBreak);
    TCustomRPItemInfo* kept = item.get();
    UndoableInsertItem(Index, Text, std::move(item), false, WidthChanged);
    return kept;
}

// Inserts a text item without text. Whether the width moved is not passed on, so a caller that
// needs to know must use UndoableInsertNewTextItem.
TCustomRPItemInfo* TRPEditRPData::UndoableInsertEmptyTextItem(int32_t Index, const TRPTag& Tag,
                                                              int32_t Para, int32_t Style,
                                                              bool SameAsPrev, bool LineBreak) {
    bool changed = false;
    return UndoableInsertNewTextItem({}, Index, Tag, Para, Style, SameAsPrev, LineBreak, changed);
}

} // namespace richtext
