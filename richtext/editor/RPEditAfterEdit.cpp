// What the deleting and breaking operations share around their change:
// asking the editor whether an edit may start, placing the caret after the
// change, giving a joined paragraph one style, renumbering the lists an
// edit touched, and mending the layout after an edit that failed.
#include "richtext/editor/RPEditRPData.h"

#include "richtext/editor/RichPaneEdit.h"
#include "richtext/model/RPItem.h"
#include "richtext/model/RPSeqItem.h"

namespace richtext {

bool TRPEditRPData::RequestEditFromData() {
    TCustomRichPaneEdit* editor = Editor();
    if (!GetRPStyle() || (editor && editor->GetReadOnly())) {
        Beep();
        return false;
    }
    EnsureCaretItem();
    return true;
}

void TRPEditRPData::FinishFailedEdit() {
    EndUndoItem();
    Deselect(nullptr, false);
    Format(false);
    if (DrawLines.Count() > 0) {
        CaretDrawItemNo = 0;
        BuildCaretPositions(GetDrawItemStartOffset(0) - 2);
        CaretOffs = 0;
    }
    InvalidateControl();
}

void TRPEditRPData::PlaceCaretAtItem(int32_t ItemNo, int32_t Offset, bool ApplyParaStyle) {
    if (ItemNo < 0 || ItemNo >= GetItemCount()) return;
    MoveOffListMarker(ItemNo, Offset, true);
    int32_t drawOffset = 0;
    ItemToDrawItem(ItemNo, Offset, CaretDrawItemNo, drawOffset);
    if (CaretDrawItemNo < 0) return;
    BuildCaretPositionsAt(drawOffset);
    ChangeCaret(false, true, false, true);
    if (ApplyParaStyle) ApplyParaStyleOfCaret();
}

bool TRPEditRPData::RangeHoldsLists(int32_t First, int32_t Last) const {
    First = std::max(First, 0);
    Last = std::min(Last, GetItemCount() - 1);
    for (int32_t i = First; i <= Last; ++i) {
        const TCustomRPItemInfo* item = GetItem(i);
        if (item->StyleNo == rpsListMarker || dynamic_cast<const TRPSeqItemInfo*>(item))
            return true;
    }
    return false;
}

void TRPEditRPData::RenumberListsAfterEdit(bool ListsTouched, int32_t /*FromItem*/) {
    if (!ListsTouched) return;
    // The numbers of later paragraphs may have changed with their widths.
    RecordReformatRange(-1, -1, true);
    ReformatItem(true, GetCaretItemNo(), false);
}

void TRPEditRPData::ApplyParaStyleOfCaret() {
    const int32_t item = GetCaretItemNo();
    if (item < 0) return;
    bool widthChanged = false;
    if (UndoableSetParaNo(GetFirstParaItem(item), GetLastItemOfPara(item), CurParaStyleNo,
                          widthChanged))
        ReformatItem(widthChanged, item, false);
}

} // namespace richtext
