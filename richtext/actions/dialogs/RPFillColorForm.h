// The modal "Fill Color" dialog of the fill-colour action: a colour grid
// with the chosen colour's name, the full colour dialog, the list of what
// to colour (entries carry 1 table, 2 cell, 3 paragraph, 4 text) and the
// paragraph padding. OK without a colour keeps the dialog open.
#pragma once

#include "richtext/actions/dialogs/RPBaseForm.h"
#include "richtext/model/RPStyleRects.h"

#include <memory>

namespace gui {
class TColorDialog;
}

namespace richtext {

class TRPColorGrid;
class TRPAGridColorChoice;

// The numbers the target entries carry.
enum TRPFillColorTarget { rpfctTable = 1, rpfctCell = 2, rpfctParagraph = 3, rpfctText = 4 };

class TfrmRPFillColor : public TfrmRPBase {
public:
    TfrmRPFillColor();
    ~TfrmRPFillColor() override;

    // The full colour dialog to use (none: the dialog's own).
    gui::TColorDialog* ColorDialog = nullptr;
    gui::TColor Color = gui::clNone;
    // True until a colour has been set or chosen.
    bool NoColor = true;

    void SetColor(gui::TColor Value);
    void SetPadding(const TRPRect& Padding, const TRPBooleanRect& Sides);
    void GetPadding(TRPRect& Padding, TRPBooleanRect& Sides) const;
    gui::TButton* GetOkButton() const override { return btnOk; }
    void Localize() override;
    // The number of the selected target entry, 0 when none.
    int32_t SelectedTarget() const;

    void rpcgColorChange();
    void btnColorClick();
    void btnOkClick();
    void cmbClick();
    // The padding dialog on the paragraph padding; OK takes all eight
    // values back.
    void btnPaddingClick();
    void FormActivate();

    gui::TGroupBox* gb = nullptr;
    TRPColorGrid* rpcg = nullptr;
    gui::TLabel* lblColor = nullptr;
    gui::TButton* btnColor = nullptr;
    gui::TButton* btnPadding = nullptr;
    gui::TLabel* lbl = nullptr;
    gui::TComboBox* cmb = nullptr;
    gui::TButton* btnOk = nullptr;
    gui::TButton* btnCancel = nullptr;

private:
    gui::TColorDialog& DialogInUse();

    std::unique_ptr<gui::TColorDialog> ColorDialog1;
    std::unique_ptr<TRPAGridColorChoice> choice_;
    TRPRect padding_;
    TRPBooleanRect paddingSides_{true};
};

} // namespace richtext
