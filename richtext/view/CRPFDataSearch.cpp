// Text search in a laid-out document, up or down from the selection, with
// or without case and whole words, through tab items and the cells of
// tables; a match becomes the selection. Texts are compared in UTF-16, so
// that Unicode items match whatever their characters are.
#include "platform/rtl/CodePage.h"
#include "richtext/model/RPUni.h"
#include "richtext/view/CRPFData.h"

#include <algorithm>

namespace richtext {

namespace {

bool IsIn(char16_t Ch, std::u16string_view Set) {
    return Set.find(Ch) != std::u16string_view::npos;
}

// Whether Sub at the 0-based Pos of S stands as a word of its own.
bool IsWholeWordAt(std::u16string_view Sub, std::u16string_view S, size_t Pos,
                   std::u16string_view Delimiters) {
    const size_t end = Pos + Sub.size();
    return (Pos == 0 || IsIn(S[Pos - 1], Delimiters)) &&
           (end >= S.size() || IsIn(S[end], Delimiters));
}

} // namespace

std::u16string TCustomRPFormattedData::GetSearchDelimiters() const {
    const TRPStyle* style = GetRPStyle();
    return RPRawToWideString(RPAnsiToUnicode(style ? style->DefCodePage : 0, GetDelimiters()));
}

int32_t TCustomRPFormattedData::FindFirstMatch(std::u16string_view Sub, std::u16string_view S,
                                               bool WholeWord) const {
    if (Sub.empty() || Sub.size() > S.size()) return 0;
    const std::u16string delimiters = WholeWord ? GetSearchDelimiters() : std::u16string();
    // Every position is tried: an occurrence that does not count may hide
    // one that does and overlaps it.
    for (size_t pos = S.find(Sub); pos != std::u16string_view::npos; pos = S.find(Sub, pos + 1))
        if (!WholeWord || IsWholeWordAt(Sub, S, pos, delimiters))
            return static_cast<int32_t>(pos) + 1;
    return 0;
}

int32_t TCustomRPFormattedData::FindLastMatch(std::u16string_view Sub, std::u16string_view S,
                                              bool WholeWord) const {
    if (Sub.empty() || Sub.size() > S.size()) return 0;
    const std::u16string delimiters = WholeWord ? GetSearchDelimiters() : std::u16string();
    // Overlapping occurrences count: the last one is the one that starts last.
    for (size_t pos = S.rfind(Sub); pos != std::u16string_view::npos;
         pos = pos == 0 ? std::u16string_view::npos : S.rfind(Sub, pos - 1))
        if (!WholeWord || IsWholeWordAt(Sub, S, pos, delimiters))
            return static_cast<int32_t>(pos) + 1;
    return 0;
}

std::u16string TCustomRPFormattedData::GetItemSearchText(int32_t ItemNo) const {
    const std::string& raw = GetRawItemText(ItemNo);
    if (RPIsUnicodeText(GetItemOptions(ItemNo))) return RPRawToWideString(raw);
    return RPRawToWideString(RPAnsiToUnicode(GetStyleCodePage(GetItemStyle(ItemNo)), raw));
}

int32_t TCustomRPFormattedData::SearchUnitsToItemChars(int32_t ItemNo,
                                                       std::u16string_view Units) const {
    if (RPIsUnicodeText(GetItemOptions(ItemNo))) return static_cast<int32_t>(Units.size());
    return static_cast<int32_t>(
        RPUnicodeToAnsi(GetStyleCodePage(GetItemStyle(ItemNo)), RPWideStringToRaw(Units)).size());
}

void TCustomRPFormattedData::GetSearchStart(bool Down, bool FromStart, int32_t& ItemNo,
                                            int32_t& Offs) {
    const int32_t last = GetItemCount() - 1;
    if (FromStart) {
        ItemNo = Down ? 0 : last;
    } else if (SelectionExists(true, false)) {
        int32_t startNo = 0, startOffs = 0;
        GetSelectionBounds(startNo, startOffs, ItemNo, Offs, false);
    } else {
        ItemNo = Down ? GetFirstVisibleItem() : GetLastVisibleItem();
        FromStart = true;
    }
    ItemNo = std::clamp(ItemNo, 0, std::max(last, 0));
    if (FromStart && last >= 0)
        Offs = Down ? GetItemStartOffset(ItemNo) : GetItemEndOffset(ItemNo) + 1;
}

bool TCustomRPFormattedData::SearchText(bool Down, bool MatchCase, bool WholeWord, bool FromStart,
                                        const std::string& Text) {
    const TRPStyle* style = GetRPStyle();
    return SearchUnicodeText(
        Down, MatchCase, WholeWord, FromStart,
        RPRawToWideString(RPAnsiToUnicode(style ? style->DefCodePage : 0, Text)));
}

bool TCustomRPFormattedData::SearchUnicodeText(bool Down, bool MatchCase, bool WholeWord,
                                               bool FromStart, std::u16string_view Text) {
    return SearchPrepared(Down, MatchCase, WholeWord, FromStart,
                          MatchCase ? std::u16string(Text) : rtl::WideUpperCase(Text));
}

bool TCustomRPFormattedData::SearchInItem(int32_t ItemNo, int32_t Offs, bool Down, bool MatchCase,
                                          bool WholeWord, const std::u16string& Text) {
    const std::u16string text = GetItemSearchText(ItemNo);
    const int32_t length = static_cast<int32_t>(text.size());
    // Offs is a caret position in units: down from it, or up to it.
    int32_t startUnit = 0;
    std::u16string piece;
    if (Offs <= 0) {
        piece = text;
    } else {
        const int32_t caret = std::clamp(Offs, 1, length + 1);
        startUnit = Down ? caret - 1 : 0;
        piece = Down ? text.substr(caret - 1) : text.substr(0, caret - 1);
    }
    if (!MatchCase) piece = rtl::WideUpperCase(piece);
    const int32_t pos =
        Down ? FindFirstMatch(Text, piece, WholeWord) : FindLastMatch(Text, piece, WholeWord);
    if (pos == 0) return false;
    const std::u16string_view units(text);
    const size_t at = static_cast<size_t>(startUnit + pos - 1);
    SelectRangeInItem(ItemNo, SearchUnitsToItemChars(ItemNo, units.substr(0, at)) + 1,
                      SearchUnitsToItemChars(ItemNo, units.substr(at, Text.size())), !Down);
    return true;
}

bool TCustomRPFormattedData::SearchSubDocuments(TCustomRPItemInfo& Item, TRPSubDataPosition First,
                                                bool Down, bool MatchCase, bool WholeWord,
                                                bool FromStart, const std::u16string& Text) {
    std::unique_ptr<TRPStoreSubRPData> store;
    TCustomRPData* sub = Item.GetSubRPData(store, First);
    // Only the current sub-document goes on from its selection; the ones
    // after it are searched from their beginning.
    bool fromStart = (First == rpdpCurrentDown || First == rpdpCurrentUp) ? FromStart : true;
    while (sub) {
        // A cell open in its editor has its items there.
        auto* formatted = dynamic_cast<TCustomRPFormattedData*>(sub);
        if (formatted && formatted->GetCurrentData().SearchPrepared(Down, MatchCase, WholeWord,
                                                                    fromStart, Text)) {
            // The sub-document that was current gives up its selection.
            std::unique_ptr<TRPStoreSubRPData> current;
            if (auto* old = dynamic_cast<TCustomRPFormattedData*>(
                    Item.GetSubRPData(current, rpdpCurrentDown));
                old && old != sub)
                old->Deselect(nullptr, false);
            if (store) Item.ActivateStoredSubRPData(*store);
            SetPartiallySelectedItem(&Item);
            return true;
        }
        fromStart = true;
        sub = Item.GetSubRPData(store, Down ? rpdpNext : rpdpPrev);
    }
    return false;
}

bool TCustomRPFormattedData::SearchPrepared(bool Down, bool MatchCase, bool WholeWord,
                                            bool FromStart, const std::u16string& Text) {
    const int32_t count = GetItemCount();
    if (Text.empty() || count == 0) return false;
    const int32_t step = Down ? 1 : -1;
    int32_t itemNo = 0, offs = 0;
    TCustomRPItemInfo* holder = nullptr;
    if (!FromStart) {
        holder = GetEditedItem() ? GetEditedItem() : PartiallySelectedItem;
        if (holder && SearchSubDocuments(*holder, Down ? rpdpCurrentDown : rpdpCurrentUp, Down,
                                         MatchCase, WholeWord, FromStart, Text))
            return true;
    }
    if (holder && GetItemNo(holder) >= 0) {
        // The selection is inside the item just searched: go on after it.
        itemNo = GetItemNo(holder) + step;
    } else {
        GetSearchStart(Down, FromStart, itemNo, offs);
        if (itemNo >= count) return false;
        if (GetItemStyle(itemNo) >= 0) {
            if (SearchInItem(itemNo, offs, Down, MatchCase, WholeWord, Text)) return true;
            itemNo += step;
        } else if (Down ? offs >= GetItemEndOffset(itemNo) : offs <= GetItemStartOffset(itemNo)) {
            // Already past this item (a tab just found): it is not found again.
            itemNo += step;
        }
    }
    for (; itemNo >= 0 && itemNo < count; itemNo += step) {
        const int32_t styleNo = GetItemStyle(itemNo);
        if (styleNo >= 0) {
            if (SearchInItem(itemNo, 0, Down, MatchCase, WholeWord, Text)) return true;
        } else if (styleNo == rpsTab) {
            if (Text == u"\t") {
                SelectRangeInItem(itemNo, 0, 1, !Down);
                return true;
            }
        } else if (SearchSubDocuments(*GetItem(itemNo), Down ? rpdpFirst : rpdpLast, Down,
                                      MatchCase, WholeWord, FromStart, Text)) {
            return true;
        }
    }
    return false;
}

} // namespace richtext
