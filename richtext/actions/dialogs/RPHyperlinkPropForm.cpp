/*
 * Lets the user pick text and background colours for the normal and the hover state of a link. The
 * caller fills the four combos before showing the form and reads them after OK; the form itself
 * stores no colours elsewhere. The check box copies the normal pair into the hover pair and locks
 * the latter.
 */
#include "richtext/actions/dialogs/RPHyperlinkPropForm.h"

#include "platform/gui/StdControls.h"
#include "richtext/actions/controls/RPColorCombo.h"
#include "richtext/actions/dialogs/RPPlaceControl.h"
#include "richtext/actions/framework/RPAControlPanel.h"
#include "richtext/actions/lang/RPALanguages.h"

namespace richtext {

using namespace gui;

namespace {
// A caption and its colour combo in one line of a group.
TRPColorCombo* PlaceColorLine(TWinControl& Parent, int32_t Top, TLabel*& Label, const char* Caption,
                              TColor AutoColor) {
    // The label goes back through the reference parameter and the combo as the result, so one call
    // fills both members of a line. The label ends at 142, just short of the combo at 150.
    Label = gui::PlaceControl<TLabel>(Parent, 12, Top + 4, 130, 16);
    Label->SetCaption(Caption);
    TRPColorCombo* combo = gui::PlaceControl<TRPColorCombo>(Parent, 150, Top, 180, 22);
    combo->AutoColor = AutoColor;
    // Starts with no colour chosen; the caller's SetChosenColor supplies one.
    combo->SetIndeterminate(true);
    return combo;
}
} // namespace

TfrmRPHypProp::TfrmRPHypProp() {
    SetCaption("Hyperlink Attributes");
    Position = poScreenCenter;
    HelpContext = 90450;
    SetClientSize(362, 306);
    gbNormal = gui::PlaceControl<TGroupBox>(*this, 8, 8, 346, 92);
    // The automatic colour differs by role: the window's text colour for text, clNone for a
    // background.
    cmbText = PlaceColorLine(*gbNormal, 24, lblText, "&Text:", clWindowText);
    cmbTextBack = PlaceColorLine(*gbNormal, 56, lblTextBack, "&Background", clNone);
    gbHover = gui::PlaceControl<TGroupBox>(*this, 8, 108, 346, 152);
    cmbHoverText = PlaceColorLine(*gbHover, 24, lblHoverText, "T&ext:", clWindowText);
    cmbHoverTextBack = PlaceColorLine(*gbHover, 56, lblHoverTextBack, "B&ackground", clNone);
    cbAsNormal = gui::PlaceControl<TCheckBox>(*gbHover, 12, 96, 318, 20);
    cbAsNormal->SetCaption("As &normal");
    cbAsNormal->OnClick = [this](TButtonControl&) { cbAsNormalClick(); };
    RPPlaceOkCancel(*this, 198, 273, btnOk, btnCancel);
    FormCreate();
    // "More Colors..." of every combo's picker asks through the program's
    // colour dialog, so its custom colours are the ones the actions keep.
    for (TRPColorCombo* combo : {cmbText, cmbTextBack, cmbHoverText, cmbHoverTextBack})
        combo->ColorDialog = RPASettings().ColorDialog;
}

void TfrmRPHypProp::Localize() {
    TfrmRPBase::Localize();
    SetCaption(RPAGetMessage(356));
    gbNormal->SetCaption(RPAGetPaddedMessage(357));
    gbHover->SetCaption(RPAGetPaddedMessage(358));
    lblText->SetCaption(RPAGetMessage(359));
    lblTextBack->SetCaption(RPAGetMessage(360));
    lblHoverText->SetCaption(RPAGetMessage(361));
    lblHoverTextBack->SetCaption(RPAGetMessage(362));
    cbAsNormal->SetCaption(RPAGetMessage(363));
}

void TfrmRPHypProp::cbAsNormalClick() {
    const bool same = cbAsNormal->GetChecked();
    // Unchecking copies nothing back: the hover combos are enabled again and keep the copied
    // colours as a starting point.
    if (same) {
        cmbHoverText->SetChosenColor(cmbText->GetChosenColor());
        cmbHoverTextBack->SetChosenColor(cmbTextBack->GetChosenColor());
    }
    cmbHoverText->SetEnabled(!same);
    cmbHoverTextBack->SetEnabled(!same);
}

} // namespace richtext
