// What the deleting and breaking operations share around their change:
// asking the editor whether an edit may start, placing the caret after the
// change (giving a joined paragraph one style), and mending the layout
// after an edit that failed.
#include "richtext/editor/RPEditRPData.h"

#include "richtext/editor/RichPaneEdit.h"
#include "richtext/model/RPItem.h"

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

bool TRPEditRPData::TakeCaretDrawItem() {
    if (CaretDrawItemNo < 0 || CaretOffs < 0 ||
        CaretOffs >= static_cast<int32_t>(CharPositions.size()))
        return false;
    CaretDrawItemNo = CharPositions[CaretOffs].DrawItemIndex;
    return true;
}

void TRPEditRPData::EndEditGroup() {
    if (UndoList.GroupDepth == 0) EndUndoItem();
}

bool TRPEditRPData::IsEmptyTextItem(int32_t ItemNo) const {
    return GetItemStyle(ItemNo) >= 0 && GetRawItemText(ItemNo).empty();
}

bool TRPEditRPData::FollowsListMarker(int32_t ItemNo) const {
    return ItemNo > 0 && GetItemStyle(ItemNo - 1) == rpsListMarker;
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
    if (ApplyParaStyle) ApplyParaStyleCore(CurParaStyleNo, 0);
}

} // namespace richtext
