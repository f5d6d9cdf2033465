/*
 * Carries out the reversal of recorded edits and answers two questions about it: which items it
 * touches and whether the document width may change. Most reversals go through an Undoable
 * primitive of the edit data; the typing pair edits raw text itself and feeds RedoList and
 * UndoList directly. Width is judged in two halves: the Before check reads the state still in
 * place, and the After check reads OldMinWidth or MayChangeWidth, which Undo usually sets. One
 * record therefore needs the order Before, Undo, After. Item objects held by a record go back to
 * the document in Undo, or are freed by its destructor.
 */
#include "richtext/editor/RPUndoRecords.h"

#include "richtext/editor/RichPaneEdit.h"
#include "richtext/model/RPItem.h"
#include "richtext/model/RPUni.h"

namespace richtext {

namespace {

// Frees an item a record still owns as its document would.
void FreeStoredItem(TRPUndoInfo& Record, std::unique_ptr<TCustomRPItemInfo> Item) {
    // Null means Undo has already handed the item on. Without owner data the item simply dies with
    // the unique_ptr.
    if (!Item) return;
    if (TCustomRPData* data = Record.GetRPData()) data->FreeItem(std::move(Item), false);
}

// The minimal width of the lines of items First..Last; a list marker among
// them indents the lines of its whole paragraph, so they count too.
int32_t LinesMinWidth(TRPEditRPData& Data, int32_t First, int32_t Last) {
    // With First = Last = 3, a marker at 3 and a paragraph ending at 6, the lines of items 3..6
    // are measured.
    int32_t last = Last;
    for (int32_t i = First; i <= Last; ++i)
        if (Data.GetItemStyle(i) == rpsListMarker) last = Data.GetLastItemOfPara(Last);
    return Data.GetRangeMinWidth(First, last);
}

} // namespace

// ---- bases ----

void TRPUndoItemNoInfo::GetAffectedRange(int32_t& FirstItem, int32_t& LastItem, TRPEditRPData&) {
    // A record without an item leaves the caller's range as it was.
    if (ItemIndex < 0) return;
    FirstItem = ItemIndex;
    LastItem = LastItemIndex >= 0 ? LastItemIndex : ItemIndex;
}

TRPUndoItemInfo::~TRPUndoItemInfo() {
    FreeStoredItem(*this, std::move(StoredItem));
}

TRPUndoStringItemListInfo::~TRPUndoStringItemListInfo() {
    for (TRPStoredItem& entry : ItemList)
        FreeStoredItem(*this, std::move(entry.Item));
}

void TRPUndoItemRangeInfo::GetAffectedRange(int32_t& FirstItem, int32_t& LastItem, TRPEditRPData&) {
    FirstItem = FirstIndex;
    // Without LastItemIndex the range runs one past the restored items: FirstIndex 4 with 3 stored
    // items gives 4..7. It depends on ItemList, so the answer changes once Undo has emptied the
    // list.
    LastItem =
        LastItemIndex >= 0 ? LastItemIndex : FirstIndex + static_cast<int32_t>(ItemList.size());
}

bool TRPUndoWidthInfo::AffectsDocWidthAfter(TRPEditRPData& Data) {
    return Data.ItemWidthChanged(ItemIndex, OldMinWidth);
}

// ---- records ----

void TRPUndoReformateRange::Undo(TRPEditRPData& Data) {
    Data.RecordReformatRange(ItemIndex, LastItemIndex, FullReformat);
}

// An item as wide as the layout may be the one that sets its width, so equality counts: removing
// it can narrow the document. The check after an insertion uses a strict comparison, since an
// equally wide item adds nothing.
bool TRPUndoInsertItemInfo::AffectsDocWidthBefore(TRPEditRPData& Data) {
    return LinesMinWidth(Data, ItemIndex, ItemIndex) >= Data.LayoutWidth;
}

void TRPUndoInsertItemInfo::Undo(TRPEditRPData& Data) {
    bool widest = false;
    Data.UndoableDeleteItem(ItemIndex, widest);
}

bool TRPUndoDeleteItemInfo::AffectsDocWidthAfter(TRPEditRPData& Data) {
    return MayChangeWidth || LinesMinWidth(Data, ItemIndex, ItemIndex) > Data.LayoutWidth;
}

void TRPUndoDeleteItemInfo::Undo(TRPEditRPData& Data) {
    bool changed = false;
    Data.UndoableInsertItem(ItemIndex, ItemText, std::move(StoredItem), true, changed);
    // The flag is only ever raised here, so a true value set before Undo survives.
    MayChangeWidth = MayChangeWidth || changed;
}

bool TRPUndoInsertItemsInfo::AffectsDocWidthBefore(TRPEditRPData& Data) {
    return LinesMinWidth(Data, ItemIndex, ItemIndex + ItemCount - 1) >= Data.LayoutWidth;
}

void TRPUndoInsertItemsInfo::Undo(TRPEditRPData& Data) {
    bool widest = false;
    Data.UndoableDeleteItems(ItemIndex, ItemIndex + ItemCount - 1, widest);
}

bool TRPUndoDeleteItemsInfo::AffectsDocWidthAfter(TRPEditRPData& Data) {
    return MayChangeWidth ||
           (EndIndex >= FirstIndex && LinesMinWidth(Data, FirstIndex, EndIndex) > Data.LayoutWidth);
}

void TRPUndoDeleteItemsInfo::Undo(TRPEditRPData& Data) {
    // Counted before the list is moved away. Three items put back at 4 give EndIndex 6; an empty
    // list gives FirstIndex - 1, which AffectsDocWidthAfter treats as nothing to measure.
    const int32_t count = static_cast<int32_t>(ItemList.size());
    bool changed = false;
    Data.UndoableInsertItems(FirstIndex, std::move(ItemList), true, changed);
    // Leaves the list definitely empty after the move, so the destructor finds no items to free.
    ItemList.clear();
    EndIndex = FirstIndex + count - 1;
    MayChangeWidth = MayChangeWidth || changed;
}

void TRPUndoInsertSubstringInfo::Undo(TRPEditRPData& Data) {
    // Must be read before the text changes, as AffectsDocWidthAfter compares the new width with
    // it.
    OldMinWidth = Data.GetItemMinWidth(ItemIndex);
    Data.UndoableDeleteSubstring(ItemIndex, Offset, CharCount);
}

bool TRPUndoDeleteSubstringInfo::AffectsDocWidthAfter(TRPEditRPData& Data) {
    return Data.ItemWidthChanged(ItemIndex, OldMinWidth);
}

void TRPUndoDeleteSubstringInfo::Undo(TRPEditRPData& Data) {
    OldMinWidth = Data.GetItemMinWidth(ItemIndex);
    Data.UndoableInsertSubstring(ItemIndex, Offset, ItemText);
}

// Takes one character off the end of the run and keeps the record for the rest. With Offset 5 and
// CharCount 3, a plain character is removed at 7 and leaves CharCount 2; a surrogate pair is
// removed at 6 and leaves 1, because CharCount counts UTF-16 units.
void TRPUndoTypingInfo::Undo(TRPEditRPData& Data) {
    OldMinWidth = Data.GetItemMinWidth(ItemIndex);
    std::string text = Data.GetRawItemText(ItemIndex);
    const uint8_t options = Data.GetItemOptions(ItemIndex);
    // The last character typed; a surrogate pair is one character.
    int32_t units = 1;
    // At least two units are needed for a pair, and the test keeps the read from reaching back
    // before the run.
    if (IsUnicode && CharCount >= 2)
        units = RPLastCharBytes(RPCopyChars(text, Offset + CharCount - 2, 2, options)) / 2;
    const int32_t position = Offset + CharCount - units;
    const std::string removed = RPCopyChars(text, position, units, options);
    RPDeleteChars(text, position, units, options);
    CharCount -= units;
    // The item is told of the new text while the old one is still stored.
    Data.DoItemAction(rpiaTextModifying, Data.GetItem(ItemIndex), text, &Data);
    Data.SetRawItemText(ItemIndex, std::move(text));
    // Passes the end of the removed character, 8 in both cases above; the redo record counts back
    // from such an end.
    Data.RedoList.AddUntyping(removed, ItemIndex, position + units, Data.Editor());
}

bool TRPRedoTypingInfo::AffectsDocWidthAfter(TRPEditRPData& Data) {
    return Data.ItemWidthChanged(ItemIndex, OldMinWidth);
}

// Puts back the character at the end of ItemText, which was the first one typed. After undoing
// "abc" typed at 5, ItemText is "cba" and Offset 8: successive calls insert a at 8 - 3 = 5, b at 6
// and c at 7. Offset stays fixed while ItemText shrinks. ItemText must hold at least one
// character.
void TRPRedoTypingInfo::Undo(TRPEditRPData& Data) {
    OldMinWidth = Data.GetItemMinWidth(ItemIndex);
    if (IsUnicode) RPCheckUnicodeLength(static_cast<int64_t>(ItemText.size()));
    // Taken before ItemText is shortened, since the insert position depends on the full length.
    const int32_t length = static_cast<int32_t>(ItemText.size()) / (IsUnicode ? 2 : 1);
    const int32_t bytes = IsUnicode ? RPLastCharBytes(ItemText) : 1;
    const std::string piece = ItemText.substr(ItemText.size() - bytes);
    ItemText.resize(ItemText.size() - bytes);
    std::string text = Data.GetRawItemText(ItemIndex);
    const int32_t position = Offset - length;
    RPInsertChars(piece, text, position, Data.GetItemOptions(ItemIndex));
    Data.DoItemAction(rpiaTextModifying, Data.GetItem(ItemIndex), text, &Data);
    Data.SetRawItemText(ItemIndex, std::move(text));
    const int32_t units = IsUnicode ? bytes / 2 : 1;
    // A surrogate pair is recorded as two units at neighbouring positions, matching the unit count
    // that undoing typing subtracts.
    for (int32_t i = 0; i < units; ++i)
        Data.UndoList.AddTyping(ItemIndex, position + i, IsUnicode, Data.Editor());
}

bool TRPUndoChangeTextInfo::AffectsDocWidthAfter(TRPEditRPData& Data) {
    return Data.ItemWidthChanged(ItemIndex, OldMinWidth);
}

void TRPUndoChangeTextInfo::Undo(TRPEditRPData& Data) {
    OldMinWidth = Data.GetItemMinWidth(ItemIndex);
    Data.UndoableChangeText(ItemIndex, ItemText);
}

// Has to be asked before Undo, which gives StoredItem away.
bool TRPUndoModifyItemInfo::AffectsDocWidthBefore(TRPEditRPData& Data) {
    if (!StoredItem) return false;
    TCustomRPItemInfo& current = *Data.GetItem(ItemIndex);
    const int32_t a = Data.GetItemMinWidth(ItemIndex);
    const int32_t b = current.GetMinWidth(nullptr, Data.GetCanvas(), &Data);
    const int32_t c = StoredItem->GetMinWidth(nullptr, Data.GetCanvas(), &Data);
    // Swaps the current object's own width for the stored one's within the item's line width: a =
    // 120, b = 100, c = 150 gives 170, which exceeds a layout of 160. An item already as wide as
    // the layout counts too, as a narrower replacement may shrink the document.
    return b != c && (a + c - b > Data.LayoutWidth || a >= Data.LayoutWidth);
}

void TRPUndoModifyItemInfo::Undo(TRPEditRPData& Data) {
    Data.UndoableReplaceItemObject(ItemIndex, ItemText, std::move(StoredItem));
}

void TRPUndoReplaceItemInfo::GetAffectedRange(int32_t& FirstItem, int32_t& LastItem,
                                              TRPEditRPData&) {
    // The range comes from ReplacedIndex; ItemIndex plays no part in this record.
    if (ReplacedIndex < 0) return;
    FirstItem = LastItem = ReplacedIndex;
}

void TRPUndoReplaceItemInfo::Undo(TRPEditRPData& Data) {
    Data.UndoableReplaceItem(ReplacedIndex, std::move(StoredItem));
}

void TRPUndoResizeInfo::Undo(TRPEditRPData& Data) {
    OldMinWidth = Data.GetItemMinWidth(ItemIndex);
    Data.UndoableResizeControl(ItemIndex, ControlWidth, ControlHeight, false);
}

void TRPUndoStyleNoInfo::Undo(TRPEditRPData& Data) {
    OldMinWidth = Data.GetItemMinWidth(ItemIndex);
    Data.UndoableSetStyleNo(ItemIndex, OldStyleIndex);
}

void TRPUndoAssociatedTextStyleNoInfo::Undo(TRPEditRPData& Data) {
    OldMinWidth = Data.GetItemMinWidth(ItemIndex);
    Data.UndoableSetAssociatedTextStyle(ItemIndex, OldStyleIndex);
}

void TRPUndoParaInfo::GetAffectedRange(int32_t& FirstItem, int32_t& LastItem, TRPEditRPData&) {
    FirstItem = ItemIndex;
    // One past the last restyled item: ItemIndex 2 with ItemCount 3 restyles 2..4 but reports
    // 2..5.
    LastItem = ItemIndex + ItemCount;
}

void TRPUndoParaInfo::Undo(TRPEditRPData& Data) {
    bool changed = false;
    Data.UndoableSetParaNo(ItemIndex, ItemIndex + ItemCount - 1, ParaIndex, changed);
    MayChangeWidth = MayChangeWidth || changed;
}

void TRPUndoParaListInfo::GetAffectedRange(int32_t& FirstItem, int32_t& LastItem, TRPEditRPData&) {
    FirstItem = FirstIndex;
    LastItem = FirstIndex + static_cast<int32_t>(Values.size());
}

void TRPUndoParaListInfo::Undo(TRPEditRPData& Data) {
    bool changed = false;
    Data.UndoableSetParaNos(FirstIndex, Values, changed);
    MayChangeWidth = MayChangeWidth || changed;
}

void TRPUndoNewLineInfo::Undo(TRPEditRPData& Data) {
    bool changed = false;
    Data.UndoableSetNewLine(ItemIndex, WasSameParagraph, OldParaIndex, changed);
    MayChangeWidth = MayChangeWidth || changed;
}

void TRPUndoBRInfo::Undo(TRPEditRPData& Data) {
    bool changed = false;
    Data.UndoableSetLineBreak(ItemIndex, WasLineBreak, changed);
}

void TRPUndoPageBreakInfo::Undo(TRPEditRPData& Data) {
    Data.UndoableSetPageBreak(ItemIndex, HadPageBreak);
}

void TRPUndoExtraIntProperty::Undo(TRPEditRPData& Data) {
    OldMinWidth = Data.GetItemMinWidth(ItemIndex);
    Data.UndoableSetExtraIntProperty(ItemIndex, Property, SavedValue);
}

void TRPUndoExtraStrProperty::Undo(TRPEditRPData& Data) {
    Data.UndoableSetExtraStrProperty(ItemIndex, Property, OldText);
}

void TRPUndoTagInfo::Undo(TRPEditRPData& Data) {
    Data.UndoableSetTag(ItemIndex, OldTag);
}

void TRPUndoAddCPInfo::Undo(TRPEditRPData& Data) {
    Data.UndoableDeleteCheckpoint(ItemIndex);
}

void TRPUndoDeleteCPInfo::Undo(TRPEditRPData& Data) {
    // Ownership of the checkpoint goes back to the document, so this record can be performed once.
    Data.UndoableAddCheckpoint(ItemIndex, std::move(SavedCheckpoint));
}

// Also stores the width that AffectsDocWidthAfter compares with. The terminator's Undo does not
// measure, so it relies on this call coming first.
bool TRPUndoModifyItemProps::AffectsDocWidthBefore(TRPEditRPData& Data) {
    if (!ChangesSize || !ChangesWidth) return false;
    OldMinWidth = Data.GetItemMinWidth(ItemIndex);
    return OldMinWidth >= Data.LayoutWidth;
}

bool TRPUndoModifyItemProps::AffectsDocWidthAfter(TRPEditRPData& Data) {
    if (!ChangesSize || !ChangesWidth) return false;
    const int32_t width = Data.GetItemMinWidth(ItemIndex);
    // With a layout of 500, going from 480 to 520 counts, while 480 to 490 does not.
    return width != OldMinWidth && width > Data.LayoutWidth;
}

void TRPUndoModifyItemTerminator::Undo(TRPEditRPData& Data) {
    // Records are performed backwards, so the closing bracket comes first and has to open the
    // bracket in the reverse group.
    Data.AddModifyItemTerminator(ItemIndex, !IsOpening);
}

void TRPUndoModifyItemIntProperty::Undo(TRPEditRPData& Data) {
    OldMinWidth = Data.GetItemMinWidth(ItemIndex);
    // NewReverse supplies a record of the subclass's own type. A null result means there is no
    // reverse record to complete, so InitReverseInfo is skipped.
    if (TRPUndoModifyItemIntProperty* reverse = Data.SetItemIntPropertyByName(
            ItemIndex, TargetObject, PropName, SavedValue, ChangesSize, ChangesWidth, NewReverse()))
        InitReverseInfo(*reverse);
}

void TRPUndoModifyItemIntProperties::Undo(TRPEditRPData& Data) {
    OldMinWidth = Data.GetItemMinWidth(ItemIndex);
    if (TRPUndoModifyItemIntProperties* reverse = Data.SetItemIntPropertiesByName(
            ItemIndex, TargetObject, PropertyValues, ChangesSize, ChangesWidth, NewReverse()))
        InitReverseInfo(*reverse);
}

void TRPUndoModifyItemStrProperty::Undo(TRPEditRPData& Data) {
    if (TRPUndoModifyItemStrProperty* reverse = Data.SetItemStrPropertyByName(
            ItemIndex, TargetObject, PropName, SavedText, NewReverse()))
        InitReverseInfo(*reverse);
}

void TRPCompositeUndo::GetAffectedRange(int32_t& FirstItem, int32_t& LastItem, TRPEditRPData&) {
    // However many nested steps there are, the outer document sees just the item that hosts them.
    FirstItem = LastItem = ItemIndex;
}

void TRPCompositeUndo::Undo(TRPEditRPData& Data) {
    // The count is tested first because Undo on an empty list raises an error.
    if (NestedList && NestedList->Count() > 0) NestedList->Undo(Data);
}

} // namespace richtext
