// The editor's document after its selection changed: the item resizer
// follows it and the caret goes to the selection's moving end (off a list
// marker). A search that does not start at an end of the document begins
// at the caret, stepping over the edge of the caret's item into the next
// (down) or previous (up) one. Before the selection changes, live
// spelling checks a word typed into at the caret.
#include "richtext/editor/RPEditRPData.h"

#include "richtext/editor/RichPaneEdit.h"

namespace richtext {

void TRPEditRPData::AfterSelectionChange(bool Moved) {
    TRichPaneRPData::AfterSelectionChange(Moved);
    if (SelStartDrawItem >= 0 && SelStartDrawItem + 1 < DrawLines.Count() &&
        GetDrawItemStyle(SelStartDrawItem) == rpsListMarker) {
        ++SelStartDrawItem;
        SelStartDrawOffset = GetDrawItemStartOffset(SelStartDrawItem);
    }
    // The handles first: the caret is not shown while they are.
    UpdateResizer();
    if (SelEndDrawItem >= 0 && SelEndDrawItem < DrawLines.Count() && !PartiallySelectedItem) {
        MoveCaretToDrawItem(SelEndDrawItem, SelEndDrawOffset, true);
        ChangeCaret(false, Moved, false, false);
    }
}

void TRPEditRPData::BeforeSelectionChange() {
    TCustomRichPaneEdit* editor = Editor();
    TCustomRichPane* view = RPRootView(*this);
    if (!editor || !view) return TRichPaneRPData::BeforeSelectionChange();
    TRPEditRPData& inner = editor->GetRootEditor().GetInnermostEditor().EditData();
    view->LiveSpellingCheckModifiedWord(inner, inner.GetCaretItemNo());
}

void TRPEditRPData::GetSearchStart(bool Down, bool FromStart, int32_t& ItemNo, int32_t& Offs) {
    if (FromStart || CaretDrawItemNo < 0 || SelectionExists(false, false))
        return TRichPaneRPData::GetSearchStart(Down, FromStart, ItemNo, Offs);
    ItemNo = GetCaretItemNo();
    Offs = GetCaretOffset();
    if (Down && Offs >= GetItemEndOffset(ItemNo) && ItemNo + 1 < GetItemCount()) {
        ++ItemNo;
        Offs = GetItemStartOffset(ItemNo);
    } else if (!Down && Offs <= GetItemStartOffset(ItemNo) && ItemNo > 0) {
        --ItemNo;
        Offs = GetItemEndOffset(ItemNo);
    }
}

} // namespace richtext
