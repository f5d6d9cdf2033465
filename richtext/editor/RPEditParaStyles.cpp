// Paragraph styles applied to whole paragraphs: the paragraphs the
// selection (or the caret) touches take one style, or each converts its own
// through the editor's conversion routine; the change is recorded, the
// paragraphs are laid out again and selection and caret come back.
#include "richtext/editor/RPEditRPData.h"

#include "richtext/editor/RichPaneEdit.h"
#include "richtext/model/RPItem.h"

namespace richtext {

// Starts from OldStyleNo, so the style stays as it was when there is no editor, no conversion
// handler, or a handler that leaves the result alone.
int32_t TRPEditRPData::ConvertTextStyleNo(int32_t OldStyleNo, int32_t ParaStyleNo, int32_t UserData,
                                          bool WholeParagraphs, bool AppliedToText) {
    int32_t result = OldStyleNo;
    TCustomRichPaneEdit* editor = Editor();
    if (editor && editor->CurStyleConversion)
        editor->CurStyleConversion(*editor, OldStyleNo, ParaStyleNo, UserData, AppliedToText,
                                   result, WholeParagraphs);
    return result;
}

// Turns a run of items into the run of draw items that shows them. The end is found from the item
// after LastItem: if that one starts at draw item 12, LastDraw is 11. With no such item the range
// runs to the end of the layout.
void TRPEditRPData::ParaDrawRange(int32_t FirstItem, int32_t LastItem, int32_t& FirstDraw,
                                  int32_t& LastDraw) const {
    ItemToFirstDrawItem(FirstItem, FirstDraw);
    LastDraw = DrawLines.Count() - 1;
    if (LastItem + 1 < GetItemCount()) {
        int32_t next = -1;
        ItemToFirstDrawItem(LastItem + 1, next);
        // A start of 0 or -1 gives no usable end, so LastDraw then keeps the last draw item of the
        // document.
        if (next > 0) LastDraw = next - 1;
    }
    FirstDraw = std::max(FirstDraw, 0);
    LastDraw = std::max(LastDraw, FirstDraw);
}

void TRPEditRPData::ReformatParasAfterStyling(int32_t FirstDraw, int32_t LastDraw, int32_t Delta,
                                              bool WidthChanged) {
    // The resizer is not made again while the layout is incomplete.
    State |= rpstApplyingStyles;
    try {
        // A partial layout needs existing draw items and a layout width that still holds. If
        // either is missing, the whole document is formatted.
        if (DrawLines.Count() == 0 || (WidthChanged && LayoutWidthOutdated())) {
            Format(false);
            InvalidateControl();
        } else {
            FormatParasAroundDrawItems(FirstDraw, LastDraw, Delta, true);
        }
    } catch (...) {
        // The flag has to go on this path too, or the editor would stay in the applying state
        // after a failed layout.
        State &= ~rpstApplyingStyles;
        throw;
    }
    State &= ~rpstApplyingStyles;
}

// With Mode 0 every touched paragraph takes Value. With another Mode each item's own style goes
// through the conversion handler, and Value is passed on as its user data.
void TRPEditRPData::ApplyParaStyleCore(int32_t Value, int32_t Mode) {
    if (PartiallySelectedItem) {
        PartiallySelectedItem->ApplyConversionToSubDocs(Value, true, Mode);
        return;
    }
    const bool selected = SelectionExists(false, false);
    int32_t startNo = -1, endNo = -1, startOffs = 0, endOffs = 0;
    // The bounds are draw items. A negative one means there is nothing to style, and the method
    // ends without a change notice.
    GetDrawSelectionBounds(startNo, endNo, startOffs, endOffs, true);
    if (startNo < 0 || endNo < 0) return;
    int32_t firstItem = DrawLines.GetItem(startNo)->ItemNo;
    int32_t lastItem = DrawLines.GetItem(endNo)->ItemNo;
    // Items wholly inside the selection convert their sub-documents too.
    int32_t coveredFirst = firstItem, coveredLast = firstItem - 1;
    if (selected) {
        // An edge that only touches an item does not cover it. For items 3 to 6, a start at the
        // end of 3 and an end at the start of 6 leave 4 to 5. This is worked out before the range
        // grows to whole paragraphs below.
        coveredFirst = firstItem + (startOffs >= GetDrawItemEndOffset(startNo) ? 1 : 0);
        coveredLast = lastItem - (endOffs <= GetDrawItemStartOffset(endNo) ? 1 : 0);
    }
    // Caret and selection are kept as item positions, because the new layout can renumber the draw
    // items.
    const int32_t caretItem = GetCaretItemNo();
    const int32_t caretOffset = GetCaretOffset();
    int32_t selStart = -1, selStartOffs = 0, selEnd = -1, selEndOffs = 0;
    GetSelectionBounds(selStart, selStartOffs, selEnd, selEndOffs, false);

    firstItem = GetFirstParaItem(firstItem);
    lastItem = GetLastItemOfPara(lastItem);
    bool changed = false, widthChanged = false;
    if (Mode != 0) {
        std::vector<int32_t> styles;
        TCustomRichPaneEdit* editor = Editor();
        for (int32_t i = firstItem; i <= lastItem; ++i) {
            const int32_t old = GetItemPara(i);
            int32_t converted = old;
            if (editor && editor->CurStyleConversion)
                editor->CurStyleConversion(*editor, old, old, Value, false, converted, true);
            styles.push_back(converted);
            changed = changed || converted != old;
        }
        if (changed) changed = UndoableSetParaNos(firstItem, styles, widthChanged);
    } else {
        // Stops at the first item that would change, so applying a style already in place leaves
        // no undo record.
        for (int32_t i = firstItem; i <= lastItem && !changed; ++i)
            changed = ParaNoWouldChange(i, Value);
        if (changed) changed = UndoableSetParaNo(firstItem, lastItem, Value, widthChanged);
    }
    for (int32_t i = coveredFirst; i <= coveredLast; ++i)
        GetItem(i)->ApplyConversionToSubDocs(Value, false, Mode);

    if (changed) {
        int32_t firstDraw = 0, lastDraw = 0;
        ParaDrawRange(firstItem, lastItem, firstDraw, lastDraw);
        ReformatParasAfterStyling(firstDraw, lastDraw, 0, widthChanged);
        if (selStart >= 0) SetSelectionFromItems(selStart, selEnd, selStartOffs, selEndOffs);
        InvalidateControl();
        if (caretItem >= 0 && caretItem < GetItemCount()) {
            int32_t drawOffset = 0;
            ItemToDrawItem(caretItem, caretOffset, CaretDrawItemNo, drawOffset);
            BuildCaretPositions(drawOffset - 2);
        }
    }
    // From here on nothing depends on changed, because sub-documents converted above do not set
    // it.
    ChangeCaret(false, true, false, true);
    DoEditorChange(true);
}

} // namespace richtext
