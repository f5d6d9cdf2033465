/*
 * Lends one table cell's content to a hidden editor and takes it back. The constructor copies the
 * outer editor's settings and ties both undo lists to the root document; then TakeContent and
 * GiveBack are called in pairs, since each first empties its destination.
 */
#include "richtext/editor/RPTableTemporalEditor.h"

#include "richtext/table/RPTableCell.h"

#include <algorithm>

namespace richtext {

TRPTableTemporalEditor::TRPTableTemporalEditor(TCustomRichPaneEdit& Editor)
    : TCustomRichPaneEdit([&Editor](TCustomRichPane& Pane) {
          return std::make_unique<TRPTableTemporalEditorData>(Pane, Editor.EditData());
      }) {
    Options = Editor.Options;
    EditorOptions = Editor.EditorOptions;
    SetStyle(Editor.GetStyle());
    SetBounds(0, 0, std::max(Editor.GetWidth(), 1), std::max(Editor.GetHeight(), 1));
    // Any limit but 0 becomes -1: 20 turns into -1, while 0 still means no recording.
    SetUndoLimit(Editor.GetUndoLimit() != 0 ? -1 : 0);
    // Records made here address the items of the main document's root.
    TCustomRPData* root = EditData().GetRealRootData();
    EditData().UndoList.OwnerData = root;
    EditData().RedoList.OwnerData = root;
}

void TRPTableTemporalEditor::TakeContent(TRPTableCellData& Cell) {
    EditData().Clear();
    EditData().AppendItemsFrom(&Cell);
    FormatDocument();
}

void TRPTableTemporalEditor::GiveBack(TRPTableCellData& Cell) {
    Cell.Clear();
    Cell.AppendItemsFrom(&EditData());
    if (Cell.GetItemCount() == 0) Cell.AddText({}, 0, 0);
}

} // namespace richtext
