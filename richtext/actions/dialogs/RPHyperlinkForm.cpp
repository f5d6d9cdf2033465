/*
 * Collects a link's text and target, and holds its four colours while a second dialog edits them.
 * Each change in either box, and the form's activation, leads to txtTargetChange, which decides
 * whether OK is available.
 */
#include "richtext/actions/dialogs/RPHyperlinkForm.h"

#include "platform/gui/StdControls.h"
#include "platform/rtl/SysUtils.h"
#include "richtext/actions/controls/RPColorCombo.h"
#include "richtext/actions/dialogs/RPHyperlinkPropForm.h"
#include "richtext/actions/dialogs/RPPlaceControl.h"
#include "richtext/actions/lang/RPALanguages.h"

namespace richtext {

using namespace gui;

TfrmRPHyp::TfrmRPHyp() {
    SetCaption("Insert Hyperlink");
    Position = poScreenCenter;
    HelpContext = 90400;
    SetClientSize(356, 175);
    gb = gui::PlaceControl<TGroupBox>(*this, 8, 8, 340, 124);
    lblText = gui::PlaceControl<TLabel>(*gb, 12, 20, 316, 16);
    lblText->SetCaption("T&ext:");
    txtText = gui::PlaceControl<TEdit>(*gb, 12, 36, 316, 21);
    lblTarget = gui::PlaceControl<TLabel>(*gb, 12, 62, 316, 16);
    lblTarget->SetCaption("&Target");
    txtTarget = gui::PlaceControl<TEdit>(*gb, 12, 78, 316, 21);
    for (TEdit* box : {txtText, txtTarget})
        box->OnChange = [this](TEdit&) { txtTargetChange(); };
    btnHypProp = gui::PlaceControl<TButton>(*this, 8, 142, 110, 25);
    btnHypProp->SetCaption("&Customize...");
    btnHypProp->OnClick = [this](TButton&) { btnHypPropClick(); };
    RPPlaceOkCancel(*this, 192, 142, btnOk, btnCancel);
    FormCreate();
}

void TfrmRPHyp::Localize() {
    TfrmRPBase::Localize();
    SetCaption(RPAGetMessage(349));
    gb->SetCaption(RPAGetPaddedMessage(350));
    lblText->SetCaption(RPAGetMessage(351));
    lblTarget->SetCaption(RPAGetMessage(352));
    btnHypProp->SetCaption(RPAGetMessage(355));
}

void TfrmRPHyp::FormActivate() {
    // The state of OK also depends on whether txtText is enabled, which can be switched without a
    // text change, so it is worked out again here.
    txtTargetChange();
}

void TfrmRPHyp::txtTargetChange() {
    // Blanks are trimmed from the target but not from the text: a target of two spaces keeps OK
    // off, while a text of one space is enough.
    btnOk->SetEnabled(!txtText->GetEnabled() ||
                      (!rtl::Trim(txtTarget->GetText()).empty() && !txtText->GetText().empty()));
}

void TfrmRPHyp::btnHypPropClick() {
    TfrmRPHypProp dialog;
    dialog.cmbText->SetChosenColor(TextColor);
    dialog.cmbTextBack->SetChosenColor(BackColor);
    dialog.cmbHoverText->SetChosenColor(HoverTextColor);
    dialog.cmbHoverTextBack->SetChosenColor(HoverBackColor);
    // The edits live in the dialog's combos until this point, so leaving it by anything but OK
    // keeps the four colours as they were.
    if (dialog.ShowModal() != mrOk) return;
    TextColor = dialog.cmbText->GetChosenColor();
    BackColor = dialog.cmbTextBack->GetChosenColor();
    // Read even if the hover combos are disabled, which is how the colours copied by "As normal"
    // arrive here.
    HoverTextColor = dialog.cmbHoverText->GetChosenColor();
    HoverBackColor = dialog.cmbHoverTextBack->GetChosenColor();
}

} // namespace richtext
