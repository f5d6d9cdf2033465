// The split-cells dialog: split the selected cells into a number of
// columns and rows (merging them first when asked), or back into the
// cells they were merged from, by rows, by columns or both. The caller
// enables the choices the selection allows.
#pragma once

#include "richtext/actions/dialogs/RPBaseForm.h"

namespace richtext {

class TRPSpinEdit;

class TfrmRPSplit : public TfrmRPBase {
public:
    TfrmRPSplit();

    void Localize() override;
    // Shows the group of the checked choice.
    void rbClick();

    gui::TGroupBox* GroupBox1 = nullptr;
    gui::TRadioButton* rbSplit = nullptr;
    gui::TRadioButton* rbUnmerge = nullptr;
    gui::TGroupBox* panSplit = nullptr;
    gui::TLabel* Label1 = nullptr;
    TRPSpinEdit* seColumns = nullptr;
    gui::TLabel* Label2 = nullptr;
    TRPSpinEdit* seRows = nullptr;
    gui::TCheckBox* cbMerge = nullptr;
    gui::TGroupBox* panUnmerge = nullptr;
    gui::TCheckBox* cbUnmergeRows = nullptr;
    gui::TCheckBox* cbUnmergeCols = nullptr;
    gui::TButton* btnOk = nullptr;
    gui::TButton* btnCancel = nullptr;
};

} // namespace richtext
