// The base of the border dialogs: a sample view with a switch for each of
// the four sides, a colour box and a list of line widths drawn in that
// colour. A side switch is grey while the side is not decided (the
// selection differs), then checked (visible) or unchecked (hidden).
#pragma once

#include "richtext/actions/dialogs/RPBaseForm.h"
#include "richtext/model/RPStyle.h"

#include <array>

namespace richtext {

class TRPColorCombo;
class TRichPane;

class TfrmRPBorderSides : public TfrmRPBase {
public:
    TfrmRPBorderSides();

    // Ctrl with B, L, R or T flips the bottom, left, right or top side.
    void FormKeyDown(uint16_t Key, gui::TShiftState Shift);
    virtual void btnClick(gui::TCheckBox& Side);
    void cmbColorColorChange();
    // The colour lines are drawn in: the chosen one, or the automatic
    // colour while none is decided.
    gui::TColor LineColor() const;

    gui::TButton* btnOk = nullptr;
    gui::TButton* btnCancel = nullptr;
    gui::TPageControl* PageControl1 = nullptr;
    gui::TTabSheet *ts1 = nullptr, *ts2 = nullptr;
    gui::TGroupBox* gbSample = nullptr;
    TRichPane* rp = nullptr;
    gui::TCheckBox *btnLeft = nullptr, *btnRight = nullptr, *btnTop = nullptr, *btnBottom = nullptr;
    gui::TGroupBox* gbSettings = nullptr;
    gui::TLabel *lblColor = nullptr, *lblWidth = nullptr;
    TRPColorCombo* cmbColor = nullptr;
    // Entry i is a line of i + 1 pixels.
    gui::TComboBox* cmbWidth = nullptr;
    TRPStyle rps;

protected:
    std::array<gui::TCheckBox*, 4> Sides() const { return {btnLeft, btnTop, btnRight, btnBottom}; }
};

} // namespace richtext
