// Where a search in the editor's document begins when it does not start
// at an end of the document: at the caret, stepping over the edge of the
// caret's item into the next (down) or previous (up) one.
#include "richtext/editor/RPEditRPData.h"

namespace richtext {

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
