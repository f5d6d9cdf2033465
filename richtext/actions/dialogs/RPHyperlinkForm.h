// The "Insert Hyperlink" dialog: the text and target of a link and the
// button to its colours dialog. OK is allowed while the text box is off
// (a selection is being linked; an empty target removes the link) or
// both a text and a target that is not only blanks are given.
#pragma once

#include "platform/gui/Colors.h"
#include "richtext/actions/dialogs/RPBaseForm.h"

namespace richtext {

class TfrmRPHyp : public TfrmRPBase {
public:
    TfrmRPHyp();

    // The link colours: given by the action, read back after OK.
    gui::TColor TextColor = gui::clBlue;
    gui::TColor HoverTextColor = gui::clBlue;
    gui::TColor BackColor = gui::clNone;
    gui::TColor HoverBackColor = gui::clNone;

    gui::TButton* GetOkButton() const override { return btnOk; }
    void Localize() override;
    void FormActivate();
    void txtTargetChange();
    void btnHypPropClick();

    gui::TGroupBox* gb = nullptr;
    gui::TLabel* lblText = nullptr;
    gui::TLabel* lblTarget = nullptr;
    gui::TEdit* txtText = nullptr;
    gui::TEdit* txtTarget = nullptr;
    gui::TButton* btnHypProp = nullptr;
    gui::TButton* btnOk = nullptr;
    gui::TButton* btnCancel = nullptr;
};

} // namespace richtext
