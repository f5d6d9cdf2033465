/*
 * Builds the controls that border dialogs have in common and keeps the rule that a side switch,
 * once touched, is no longer undecided. Mouse clicks and Ctrl shortcuts both end in the virtual
 * btnClick, where a descendant can react to them. A change in the colour box repaints the width
 * list, whose drawing handler asks LineColor for the current colour. FormCreate is not called
 * here, and controls added after that call would miss its styling and mirroring.
 */
#include "richtext/actions/dialogs/RPBorderSidesForm.h"

#include "richtext/actions/controls/RPColorCombo.h"
#include "richtext/actions/dialogs/RPDialogControls.h"
#include "richtext/actions/framework/RPAWidthSamples.h"
#include "richtext/view/RichPane.h"

namespace richtext {

using namespace gui;

TfrmRPBorderSides::TfrmRPBorderSides() {
    SetCaption("frmRPBorderSides");
    // FormKeyDown takes the key by value, so the preview leaves Key unchanged.
    OnKeyPreview = [this](TForm&, uint16_t& Key, TShiftState Shift) { FormKeyDown(Key, Shift); };
    // Placed by the descendant.
    RPPlaceOkCancel(*this, 0, 0, btnOk, btnCancel);
    PageControl1 = gui::PlaceControl<TPageControl>(*this, 8, 8, 100, 100);
    ts1 = &PageControl1->AddPage("Borders");
    ts2 = &PageControl1->AddPage("");
    // Beside the pages, so that every page shows the sample.
    gbSample = gui::PlaceControl<TGroupBox>(*this, 8, 8, 100, 100);
    gbSample->SetCaption("  Sample");
    rp = gui::PlaceControl<TRichPane>(*gbSample, 10, 20, 80, 80);
    rp->SetVScrollVisible(false);
    rp->SetHScrollVisible(false);
    rp->TopMargin = rp->BottomMargin = 0;
    auto side = [this](const char* caption, const char* hint) {
        auto* box = gui::PlaceControl<TCheckBox>(*gbSample, 0, 0, 80, 17);
        box->SetCaption(caption);
        box->SetHint(hint);
        box->SetState(cbGrayed);
        // The pointer is captured by value because the local variable is gone when a click
        // arrives.
        box->OnClick = [this, box](TButtonControl&) { btnClick(*box); };
        RPAMakeGreyBoxToggle(*box);
        return box;
    };
    btnLeft = side("Left", "Left Side (Ctrl+L)");
    btnRight = side("Right", "Right Side (Ctrl+R)");
    btnTop = side("Top", "Top Side (Ctrl+T)");
    btnBottom = side("Bottom", "Bottom Side (Ctrl+B)");
    gbSettings = gui::PlaceControl<TGroupBox>(*ts1, 0, 0, 100, 100);
    gbSettings->SetCaption(" Settings ");
    lblColor = gui::PlaceControl<TLabel>(*gbSettings, 10, 22, 100, 16);
    lblColor->SetCaption("&Color:");
    cmbColor = gui::PlaceControl<TRPColorCombo>(*gbSettings, 10, 40, 130, 22);
    cmbColor->AutoColor = clWindowText;
    // While the colour is indeterminate, LineColor returns the AutoColor set above.
    cmbColor->SetIndeterminate(true);
    cmbColor->OnColorChange = [this](TRPColorCombo&) { cmbColorColorChange(); };
    lblWidth = gui::PlaceControl<TLabel>(*gbSettings, 10, 70, 100, 16);
    lblWidth->SetCaption("&Width:");
    cmbWidth = gui::PlaceControl<TComboBox>(*gbSettings, 10, 88, 130, 22);
    cmbWidth->SetStyle(csDropDownList);
    cmbWidth->SetItemHeight(16);
    for (int32_t i = 1; i <= 6; ++i)
        cmbWidth->Items().Add(std::to_string(i), i);
    // No width is selected at the start, which leaves it undecided like the grey sides.
    cmbWidth->SetItemIndex(-1);
    cmbWidth->OnDrawItem = [this](TComboBox&, int32_t Index, TCanvas& Canvas, const TRect& Rect,
                                  bool Selected) {
        // A negative index means that there is no entry to draw, so the area is just cleared to
        // the window colour.
        if (Index < 0) {
            Canvas.Brush.Color = clWindow;
            Canvas.Brush.Style = bsSolid;
            Canvas.FillRect(Rect);
            return;
        }
        RPADrawLineWidthItem(Canvas, Rect, Index, LineColor(), Selected);
    };
}

TColor TfrmRPBorderSides::LineColor() const {
    return cmbColor->GetIndeterminate() ? cmbColor->AutoColor : cmbColor->GetChosenColor();
}

void TfrmRPBorderSides::FormKeyDown(uint16_t Key, TShiftState Shift) {
    // Only Ctrl is tested, so the shortcut also works with Shift or Alt held down.
    if (!Shift.Contains(ssCtrl)) return;
    // Letter keys arrive as their upper-case codes, so one comparison per side is enough.
    TCheckBox* side = Key == 'B'   ? btnBottom
                      : Key == 'L' ? btnLeft
                      : Key == 'R' ? btnRight
                      : Key == 'T' ? btnTop
                                   : nullptr;
    if (!side) return;
    // Grey is ruled out before the flip, so that the switch ends up either checked or unchecked.
    side->SetAllowGrayed(false);
    side->SetChecked(!side->GetChecked());
    // Called directly so that an override of btnClick also runs for the keyboard.
    btnClick(*side);
}

void TfrmRPBorderSides::btnClick(TCheckBox& Side) {
    // A click decides the side: it leaves the grey state for good.
    Side.SetAllowGrayed(false);
}

void TfrmRPBorderSides::cmbColorColorChange() {
    // The entries are drawn in the chosen colour, and the list has to be told that it changed.
    cmbWidth->Repaint();
}

} // namespace richtext
