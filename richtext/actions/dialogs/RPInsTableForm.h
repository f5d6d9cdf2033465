// The insert-table dialog: the number of columns and rows of a new table
// and its width, as a width code (0 size to contents, a positive value
// pixels, -p p percent, -100 the window's width), and whether to keep
// them for the next table.
#pragma once

#include "richtext/actions/dialogs/RPBaseForm.h"

namespace richtext {

class TRPSpinEdit;

class TfrmInsTable : public TfrmRPBase {
public:
    TfrmInsTable();

    void SetRowCount(int32_t Value);
    void SetColCount(int32_t Value);
    int32_t GetRowCount() const;
    int32_t GetColCount() const;
    void SetBestWidth(int32_t Code);
    int32_t GetBestWidth() const;
    void Localize() override;
    // The width and its unit are open only for a custom size.
    void rbFitManualClick();

    gui::TGroupBox* gbSize = nullptr;
    gui::TLabel* lblnCols = nullptr;
    TRPSpinEdit* seColumns = nullptr;
    gui::TLabel* lblnRows = nullptr;
    TRPSpinEdit* seRows = nullptr;
    gui::TGroupBox* gbLayout = nullptr;
    gui::TRadioButton* rbFitContents = nullptr;
    gui::TRadioButton* rbFitWindow = nullptr;
    gui::TRadioButton* rbFitManual = nullptr;
    TRPSpinEdit* seWidth = nullptr;
    gui::TComboBox* cmbWidthType = nullptr;
    gui::TCheckBox* cbRemember = nullptr;
    gui::TButton* btnOk = nullptr;
    gui::TButton* btnCancel = nullptr;
};

} // namespace richtext
