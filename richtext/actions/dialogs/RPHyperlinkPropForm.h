// The "Hyperlink Attributes" dialog: the normal and hover text and
// background colours of links; "As normal" copies the normal colours into
// the hover ones and keeps them so while it is checked.
#pragma once

#include "richtext/actions/dialogs/RPBaseForm.h"

namespace richtext {

class TRPColorCombo;

class TfrmRPHypProp : public TfrmRPBase {
public:
    TfrmRPHypProp();

    gui::TButton* GetOkButton() const override { return btnOk; }
    void Localize() override;
    void cbAsNormalClick();

    gui::TGroupBox* gbNormal = nullptr;
    gui::TLabel* lblText = nullptr;
    gui::TLabel* lblTextBack = nullptr;
    TRPColorCombo* cmbText = nullptr;
    TRPColorCombo* cmbTextBack = nullptr;
    gui::TGroupBox* gbHover = nullptr;
    gui::TLabel* lblHoverText = nullptr;
    gui::TLabel* lblHoverTextBack = nullptr;
    TRPColorCombo* cmbHoverText = nullptr;
    TRPColorCombo* cmbHoverTextBack = nullptr;
    gui::TCheckBox* cbAsNormal = nullptr;
    gui::TButton* btnOk = nullptr;
    gui::TButton* btnCancel = nullptr;
};

} // namespace richtext
