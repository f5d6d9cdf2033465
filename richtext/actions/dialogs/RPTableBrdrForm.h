// The table border dialog: one border description of a table (its outer
// border or its cells' default border) as a width, a style and two
// colours; the user picks None, Sunken, Raised or Flat, a width of 1 to 10
// pixels drawn as nested frames, and the colours. GetBorder writes back
// only what the dialog decides.
#pragma once

#include "richtext/actions/dialogs/RPBaseForm.h"
#include "richtext/table/RPTableItem.h"

namespace gui {
class TColorDialog;
} // namespace gui

namespace richtext {

class TRPColorCombo;
class TRPOfficeRadioGroup;

// The items of the border type group.
enum TRPABorderTypeItem { rpabtNone, rpabtSunken, rpabtRaised, rpabtFlat };

class TfrmRPTableBrdr : public TfrmRPBase {
public:
    TfrmRPTableBrdr();

    // The colour dialog of the colour combos (the control panel's; none
    // allowed).
    gui::TColorDialog* ColorDialog = nullptr;

    void SetBorder(TRPTableBorderStyle Style, gui::TColor LightColor, gui::TColor Color,
                   int32_t Width);
    void GetBorder(TRPTableBorderStyle& Style, gui::TColor& LightColor, gui::TColor& Color,
                   int32_t& Width) const;
    void Localize() override;

    // Runs when the dialog is shown (its caller calls it before the modal
    // run); the handlers below act only from then on, not while SetBorder
    // fills the controls.
    void FormActivate();
    void rgBorderTypeClick();
    void cmbColorChange();
    void cmbBorderWidthClick();
    void cmbBorderWidthDrawItem(int32_t Index, gui::TCanvas& Canvas, const gui::TRect& Rect,
                                bool Selected);

    gui::TGroupBox* gbTableBorder = nullptr;
    gui::TLabel* lblTableBorderColor = nullptr;
    TRPColorCombo* cmbBorderColor = nullptr;
    gui::TLabel* lblTableBorderLightColor = nullptr;
    TRPColorCombo* cmbBorderLightColor = nullptr;
    gui::TLabel* lblTableBorderWidth = nullptr;
    gui::TComboBox* cmbBorderWidth = nullptr;
    TRPOfficeRadioGroup* rgBorderType = nullptr;
    gui::TButton* btnOk = nullptr;
    gui::TButton* btnCancel = nullptr;

private:
    // The combo's colour, its automatic one while it shows none.
    static gui::TColor ShownColor(const TRPColorCombo& Combo);
    static bool ShowsAutomatic(const TRPColorCombo& Combo);
    // Sunken, when the group shows None or nothing.
    void SunkenUnlessChosen();
    bool updating_ = false;
    bool active_ = false;
};

} // namespace richtext
