// A hidden editor in which a table runs editor operations on the content
// of one cell at a time: the cell's items move into its document, the
// operation or the undo of a cell's recorded steps runs there, and the
// items move back. It belongs to the editor showing the table: its
// document answers as a part of that editor's document, and its undo
// records free what they hold through that document's root.
#pragma once

#include "richtext/editor/RPEditRPData.h"
#include "richtext/editor/RichPaneEdit.h"

namespace richtext {

class TRPTableCellData;
class TRPTableItemInfo;

class TRPTableTemporalEditorData : public TRPEditRPData {
public:
    TRPTableTemporalEditorData(TCustomRichPane& Pane, TRPEditRPData& Owner)
        : TRPEditRPData(Pane), owner_(Owner) {}
    TCustomRPData* GetRealParentData() const override { return &owner_; }
    TCustomRPData* GetRealRootData() const override { return owner_.GetRealRootData(); }

private:
    TRPEditRPData& owner_;
};

class TRPTableTemporalEditor : public TCustomRichPaneEdit {
public:
    // Takes Editor's options, style sheet and width, and records undo
    // unless Editor does not.
    explicit TRPTableTemporalEditor(TCustomRichPaneEdit& Editor);

    // Moves the cell's items into the editor's document and lays it out;
    // GiveBack returns them (an empty cell keeps one empty text item).
    void TakeContent(TRPTableCellData& Cell);
    void GiveBack(TRPTableCellData& Cell);
};

// Applies to the whole content of the table's cells (the selected ones
// when SelectedOnly) that the table lets be edited: paragraph style (Kind
// 0) or text style (1) UserData, the editor's paragraph (2) or text (3)
// style conversion with UserData, paragraph (4) or text (5) style template
// UserData. It runs in a temporal editor of the editor showing the table;
// in that editor's document the change is one step of one multi-cell
// record. Other kinds, unknown styles and a table outside an editor change
// nothing.
void RPApplyStyleToTableCells(TRPTableItemInfo& Table, int32_t Kind, int32_t UserData,
                              bool SelectedOnly);

} // namespace richtext
