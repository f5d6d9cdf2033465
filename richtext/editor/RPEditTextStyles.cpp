// Text styles applied to the selection: the editor's conversion routine
// names the new style of each piece, text items are split where the
// selection begins and ends inside them, text moves between 8-bit and
// UTF-16 where the styles differ, and pieces that end alike are joined
// again, all as one undo group.
#include "richtext/editor/RPEditRPData.h"

#include "richtext/editor/RichPaneEdit.h"
#include "richtext/model/RPItem.h"
#include "richtext/model/RPUni.h"

namespace richtext {

// The selection's ends as item positions while items are split and
// joined: First/Last in document order, Forward its direction.
struct TRPEditRPData::TRPStyledSelection {
    int32_t First = -1, FirstOffs = 0, Last = -1, LastOffs = 0;
    bool Forward = true;
    int32_t Delta = 0; // items added by the splits and removed by joins
};

namespace {

// The text would come back changed from the code page: it would lose
// characters ("?") as 8-bit text.
bool LosesCharacters(const std::string& Raw, int32_t CodePage) {
    return RPAnsiToUnicode(CodePage, RPUnicodeToAnsi(CodePage, Raw)) != Raw;
}

} // namespace

// UTF-16 text that an 8-bit style cannot hold keeps UTF-16: it takes the
// style's Unicode twin (the same style but Unicode), made when the sheet
// has none.
int32_t TRPEditRPData::KeepUnicodeStyle(int32_t ItemNo, int32_t StyleNo) {
    if (!RPIsUnicodeText(GetItemOptions(ItemNo))) return StyleNo;
    const int32_t resolved = ResolveStyleNo(StyleNo, GetItemPara(ItemNo));
    if (GetRPStyle()->GetTextStyles().GetItem(resolved)->Unicode ||
        !LosesCharacters(GetRawItemText(ItemNo), GetStyleCodePage(resolved)))
        return StyleNo;
    return UnicodeVariantOf(resolved);
}

void TRPEditRPData::ConvertItem(int32_t ItemNo, int32_t UserData) {
    TCustomRPItemInfo& item = *GetItem(ItemNo);
    const int32_t converted = KeepUnicodeStyle(
        ItemNo, ConvertTextStyleNo(item.StyleNo, item.ParaNo, UserData, styleWholeParagraphs_));
    if (converted == item.StyleNo) return;
    TCustomRichPaneEdit* editor = Editor();
    if (editor && editor->EditorOptions.Contains(rpoClearTagOnStyleApp)) UndoableSetTag(ItemNo, {});
    // The text follows the new style between 8-bit and UTF-16 (recorded).
    UndoableSetStyleNo(ItemNo, converted);
}

void TRPEditRPData::ConvertAssociatedTextStyle(int32_t ItemIndex, int32_t UserData) {
    TCustomRPItemInfo& item = *GetItem(ItemIndex);
    const int32_t old = item.GetAssociatedTextStyleNo();
    item.ConvertTextStyles(*this, UserData);
    const int32_t converted = item.GetAssociatedTextStyleNo();
    if (converted == old) return;
    // The item set its style itself: put back, then set with a record.
    item.SetAssociatedTextStyleNo(old);
    UndoableSetAssociatedTextStyle(ItemIndex, converted);
}

void TRPEditRPData::DoStyleConversion(int32_t& StyleNo, int32_t ParaNo, bool Flag,
                                      int32_t UserData) {
    if (!(GetFlags() & rpdfViewRoot)) {
        TRichPaneRPData::DoStyleConversion(StyleNo, ParaNo, Flag, UserData);
        return;
    }
    StyleNo = ConvertTextStyleNo(StyleNo, ParaNo, UserData, styleWholeParagraphs_);
}

void TRPEditRPData::ConvertItemWhole(int32_t ItemNo, int32_t UserData) {
    if (GetItemStyle(ItemNo) < 0)
        ConvertAssociatedTextStyle(ItemNo, UserData);
    else
        ConvertItem(ItemNo, UserData);
}

// Characters 1..Pos-1 of text item ItemNo move into a new item before it,
// which takes over the paragraph or line start, the page break and the
// checkpoint; the old item (now ItemNo + 1) continues its line.
void TRPEditRPData::CutHead(int32_t ItemNo, int32_t Pos, int32_t& Delta) {
    TCustomRPItemInfo& old = *GetItem(ItemNo);
    std::unique_ptr<TCustomRPItemInfo> head = CreateSplitTextItem(old);
    head->SetBR(old.GetBR());
    head->SetPageBreakBefore(old.GetPageBreakBefore());
    std::string text = RPCopyChars(GetRawItemText(ItemNo), 1, Pos - 1, old.ItemOptions);
    bool changed = false;
    UndoableInsertItem(ItemNo, std::move(text), std::move(head), false, changed);
    UndoableDeleteSubstring(ItemNo + 1, 1, Pos - 1);
    UndoableSetNewLine(ItemNo + 1, true, -1, changed);
    UndoableMoveCheckpoint(ItemNo + 1, ItemNo);
    ++Delta;
}

// Characters Pos.. of text item ItemNo move into a new item after it that
// continues its line.
void TRPEditRPData::CutTail(int32_t ItemNo, int32_t Pos, int32_t& Delta) {
    TCustomRPItemInfo& old = *GetItem(ItemNo);
    const int32_t count = RPTextLength(GetRawItemText(ItemNo), old.ItemOptions) - Pos + 1;
    if (count <= 0) return;
    std::string text = RPCopyChars(GetRawItemText(ItemNo), Pos, count, old.ItemOptions);
    std::unique_ptr<TCustomRPItemInfo> tail = CreateSplitTextItem(old);
    tail->SetContinuesPrevItem(true);
    UndoableDeleteSubstring(ItemNo, Pos, -1);
    bool changed = false;
    UndoableInsertItem(ItemNo + 1, std::move(text), std::move(tail), false, changed);
    ++Delta;
}

// Converts from the last selected item back to the first, so that the
// pieces splits add do not move the items still to come.
void TRPEditRPData::ConvertSelectedItems(TRPStyledSelection& S, int32_t UserData) {
    auto splittable = [&](int32_t i) {
        return GetItemStyle(i) >= 0 && !ItemHasProtection(i, rpprStyleSplitProtect);
    };
    // An item that keeps its style is not split.
    auto changes = [&](int32_t i) {
        return ConvertTextStyleNo(GetItemStyle(i), GetItemPara(i), UserData,
                                  styleWholeParagraphs_) != GetItemStyle(i);
    };
    const int32_t first = S.First, last = S.Last;
    if (first == last) {
        const bool atStart = S.FirstOffs <= GetItemStartOffset(first);
        const bool atEnd = S.LastOffs >= GetItemEndOffset(first);
        if (!splittable(first) || (atStart && atEnd)) {
            ConvertItemWhole(first, UserData);
            return;
        }
        if (S.FirstOffs >= S.LastOffs || !changes(first)) return;
        if (!atEnd) CutTail(first, S.LastOffs, S.Delta);
        if (!atStart) {
            CutHead(first, S.FirstOffs, S.Delta);
            S.First = S.Last = first + 1;
            S.LastOffs = S.LastOffs - S.FirstOffs + 1;
            S.FirstOffs = 1;
        }
        ConvertItem(S.First, UserData);
        return;
    }
    // The last item: its selected start.
    if (!splittable(last) || S.LastOffs >= GetItemEndOffset(last)) {
        ConvertItemWhole(last, UserData);
    } else if (S.LastOffs > GetItemStartOffset(last) && changes(last)) {
        CutTail(last, S.LastOffs, S.Delta);
        ConvertItem(last, UserData);
    }
    for (int32_t i = last - 1; i > first; --i)
        ConvertItemWhole(i, UserData);
    // The first item: its selected end.
    if (GetItemStyle(first) < 0) {
        if (S.FirstOffs <= GetItemStartOffset(first)) ConvertItemWhole(first, UserData);
    } else if (!splittable(first) || S.FirstOffs <= GetItemStartOffset(first)) {
        ConvertItem(first, UserData);
    } else if (S.FirstOffs < GetItemEndOffset(first) && changes(first)) {
        const int32_t before = S.Delta;
        CutTail(first, S.FirstOffs, S.Delta);
        if (S.Delta != before) {
            ConvertItem(first + 1, UserData);
            S.First = first + 1;
            S.FirstOffs = 1;
            ++S.Last;
        }
    }
}

// Neighbours of the converted range that now look alike become one item;
// the selection's ends stay on the same characters.
void TRPEditRPData::JoinConvertedItems(TRPStyledSelection& S) {
    const int32_t from = std::max(S.First - 1, 0);
    const int32_t to = std::min(S.Last + 1, GetItemCount() - 1);
    for (int32_t i = to; i > from; --i) {
        if (!CanJoinItems(i - 1, GetItem(i - 1), false, GetItem(i))) continue;
        const int32_t length = RPTextLength(GetRawItemText(i - 1), GetItemOptions(i - 1));
        for (auto [item, offs] : {std::pair{&S.First, &S.FirstOffs}, {&S.Last, &S.LastOffs}}) {
            if (*item == i) {
                *item = i - 1;
                *offs += length;
            } else if (*item > i) {
                --*item;
            }
        }
        bool changed = false;
        UndoableJoinItems(i - 1, changed);
        --S.Delta;
    }
    for (int32_t i = from; i <= std::min(S.Last + 1, GetItemCount() - 1); ++i)
        GetItem(i)->ClearWordPainters(0);
    RestartLiveSpelling(from, 0, false);
}

void TRPEditRPData::ApplyStyleConversion(int32_t UserData, int32_t Mode, bool WholeParagraphs) {
    if (PartiallySelectedItem) {
        PartiallySelectedItem->ApplyConversionToSubDocs(UserData, true, Mode);
        return;
    }
    styleWholeParagraphs_ = WholeParagraphs;
    textStyleMode_ = Mode;
    const TFontInfos& styles = GetRPStyle()->GetTextStyles();
    if (!styles.GetItem(CurTextStyleNo)->Protection.Contains(rpprDoNotAutoSwitch))
        LastSwitchableTextStyleNo = CurTextStyleNo;
    const bool selected = SelectionExists(false, false);
    const int32_t newCurrent = ConvertTextStyleNo(CurTextStyleNo, CurParaStyleNo, UserData,
                                                  WholeParagraphs, selected || WholeParagraphs);
    if (!WholeParagraphs && !selected) {
        const int32_t caretItem = GetCaretItemNo();
        if (caretItem >= 0 && GetItemStyle(caretItem) >= 0 && GetRawItemText(caretItem).empty()) {
            BeginUndoItem(ugtTextStyle, true);
            try {
                ConvertItem(caretItem, UserData);
            } catch (...) {
                EndUndoItem();
                throw;
            }
            EndUndoItem();
            ReformatItem(false, caretItem, false);
            SetCurTextStyleFromData(newCurrent);
            DoEditorChange(true);
        }
        SetCurTextStyleFromData(newCurrent);
        return;
    }

    BeginUndoItem(ugtTextStyle, true);
    TRPStyledSelection s;
    if (selected) {
        int32_t a = -1, ao = 0, b = -1, bo = 0;
        GetSelectionBounds(a, ao, b, bo, false);
        s.Forward = a < b || (a == b && ao <= bo);
        GetSelectionBounds(s.First, s.FirstOffs, s.Last, s.LastOffs, true);
    } else {
        s.First = s.Last = GetCaretItemNo();
        s.FirstOffs = s.LastOffs = GetCaretOffset();
    }
    if (s.First < 0) {
        EndUndoItem();
        return;
    }
    if (WholeParagraphs) {
        s.First = GetFirstParaItem(s.First);
        s.FirstOffs = GetItemStartOffset(s.First);
        s.Last = GetLastItemOfPara(s.Last);
        s.LastOffs = GetItemEndOffset(s.Last);
    }
    int32_t paraFirst = 0, paraLast = 0, firstDraw = 0, lastDraw = 0;
    ExpandToParas(s.First, s.Last, paraFirst, paraLast);
    ParaDrawRange(paraFirst, paraLast, firstDraw, lastDraw);
    const int32_t widthBefore = GetRangeMinWidth(paraFirst, paraLast);
    try {
        ConvertSelectedItems(s, UserData);
        JoinConvertedItems(s);
    } catch (...) {
        EndUndoItem();
        Format(false);
        InvalidateControl();
        throw;
    }
    EndUndoItem();
    const int32_t widthAfter = GetRangeMinWidth(paraFirst, paraLast + s.Delta);
    const bool widthChanged =
        widthAfter != widthBefore && (widthAfter > LayoutWidth || widthBefore >= LayoutWidth);
    ReformatParasAfterStyling(firstDraw, lastDraw, s.Delta, widthChanged);

    const int32_t anchor = s.Forward ? s.First : s.Last;
    const int32_t anchorOffs = s.Forward ? s.FirstOffs : s.LastOffs;
    const int32_t moving = s.Forward ? s.Last : s.First;
    const int32_t movingOffs = s.Forward ? s.LastOffs : s.FirstOffs;
    SetCaretAtItem(moving, movingOffs);
    if (selected) SetSelectionFromItems(anchor, moving, anchorOffs, movingOffs);
    SetCurTextStyleFromData(newCurrent);
    InvalidateControl();
    DoEditorChange(true);
}

} // namespace richtext
