#include "richtext/actions/dialogs/RPHyperlinkPropForm.h"

#include "platform/gui/StdControls.h"
#include "richtext/actions/controls/RPColorCombo.h"
#include "richtext/actions/dialogs/RPPlaceControl.h"
#include "richtext/actions/lang/RPALanguages.h"

namespace richtext {

using namespace gui;

namespace {
TRPColorCombo* PlaceCombo(TWinControl& Parent, int32_t Top, TColor AutoColor) {
    TRPColorCombo* combo = RPAPlaceControl<TRPColorCombo>(Parent, 150, Top, 180, 22);
    combo->AutoColor = AutoColor;
    combo->SetIndeterminate(true);
    return combo;
}
} // namespace

TfrmRPHypProp::TfrmRPHypProp() {
    SetCaption("Hyperlink Attributes");
    Position = poScreenCenter;
    HelpContext = 90450;
    SetClientSize(362, 306);
    gbNormal = RPAPlaceControl<TGroupBox>(*this, 8, 8, 346, 92);
    lblText = RPAPlaceControl<TLabel>(*gbNormal, 12, 28, 130, 16);
    lblText->SetCaption("&Text:");
    cmbText = PlaceCombo(*gbNormal, 24, clWindowText);
    lblTextBack = RPAPlaceControl<TLabel>(*gbNormal, 12, 60, 130, 16);
    lblTextBack->SetCaption("&Background");
    cmbTextBack = PlaceCombo(*gbNormal, 56, clNone);
    gbHover = RPAPlaceControl<TGroupBox>(*this, 8, 108, 346, 152);
    lblHoverText = RPAPlaceControl<TLabel>(*gbHover, 12, 28, 130, 16);
    lblHoverText->SetCaption("T&ext:");
    cmbHoverText = PlaceCombo(*gbHover, 24, clWindowText);
    lblHoverTextBack = RPAPlaceControl<TLabel>(*gbHover, 12, 60, 130, 16);
    lblHoverTextBack->SetCaption("B&ackground");
    cmbHoverTextBack = PlaceCombo(*gbHover, 56, clNone);
    cbAsNormal = RPAPlaceControl<TCheckBox>(*gbHover, 12, 96, 318, 20);
    cbAsNormal->SetCaption("As &normal");
    cbAsNormal->OnClick = [this](TButtonControl&) { cbAsNormalClick(); };
    btnOk = RPAPlaceControl<TButton>(*this, 198, 273, 75, 25);
    btnOk->SetCaption("OK");
    btnOk->SetDefault(true);
    btnOk->ModalResult = mrOk;
    btnCancel = RPAPlaceControl<TButton>(*this, 279, 273, 75, 25);
    btnCancel->SetCaption("Cancel");
    btnCancel->Cancel = true;
    btnCancel->ModalResult = mrCancel;
    FormCreate();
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
    if (same) {
        cmbHoverText->SetChosenColor(cmbText->GetChosenColor());
        cmbHoverTextBack->SetChosenColor(cmbTextBack->GetChosenColor());
    }
    cmbHoverText->SetEnabled(!same);
    cmbHoverTextBack->SetEnabled(!same);
}

} // namespace richtext
