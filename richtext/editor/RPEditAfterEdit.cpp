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
