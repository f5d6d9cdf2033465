/*
 * Runs a modal dialog that picks a fill colour, what it applies to and the paragraph padding. The
 * constructor places the controls and hands the grid, the colour label, Color and NoColor to one
 * helper, choice_. Grid changes, the full colour dialog and SetColor all go through that helper,
 * and OK tests NoColor before it lets the form close. The selected target decides whether the
 * padding button is enabled. The constructor adds no targets, so the list has to be filled before
 * the dialog is of use.
 */
#include "richtext/actions/dialogs/RPFillColorForm.h"

#include "platform/gui/ColorDialog.h"
#include "platform/gui/MessageService.h"
#include "platform/gui/StdControls.h"
#include "richtext/actions/controls/RPColorGrid.h"
#include "richtext/actions/dialogs/RPDialogControls.h"
#include "richtext/actions/dialogs/RPFourSidesForm.h"
#include "richtext/actions/dialogs/RPGridColorChoice.h"
#include "richtext/actions/lang/RPALanguages.h"
#include "richtext/actions/lang/RPAMessageNumbers.h"

namespace richtext {

using namespace gui;

namespace {
constexpr int MsgFillColor = 302;
constexpr int MsgApplyTo = 303;
constexpr int MsgMoreColors = 304;
constexpr int MsgPadding = 305;
constexpr int MsgSelectColor = 306;

} // namespace

TfrmRPFillColor::TfrmRPFillColor() : ColorDialog1(std::make_unique<TColorDialog>()) {
    SetCaption("Fill Color");
    Position = poScreenCenter;
    HelpContext = 90100;
    SetClientSize(323, 239);
    gb = gui::PlaceControl<TGroupBox>(*this, 8, 8, 307, 190);
    rpcg = gui::PlaceControl<TRPColorGrid>(*gb, 20, 22, 144, 114);
    rpcg->FirstCaption = "Transparent";
    rpcg->SetIndeterminate(true);
    rpcg->OnColorChange = [this](TRPColorGrid&) { rpcgColorChange(); };
    lblColor = gui::PlaceControl<TLabel>(*gb, 174, 22, 120, 40);
    btnColor = gui::PlaceControl<TButton>(*gb, 174, 72, 120, 25);
    btnColor->SetCaption("&More Colors...");
    btnColor->OnClick = [this](TButton&) { btnColorClick(); };
    btnPadding = gui::PlaceControl<TButton>(*gb, 174, 104, 120, 25);
    btnPadding->SetCaption("&Padding...");
    btnPadding->OnClick = [this](TButton&) { btnPaddingClick(); };
    lbl = gui::PlaceControl<TLabel>(*gb, 20, 146, 140, 16);
    lbl->SetCaption("&Apply to:");
    cmb = gui::PlaceControl<TComboBox>(*gb, 20, 162, 144, 21);
    cmb->SetStyle(csDropDownList);
    cmb->OnClick = [this](TComboBox&) { cmbClick(); };
    btnOk = gui::PlaceControl<TButton>(*this, 159, 206, 75, 25);
    btnOk->SetCaption("OK");
    btnOk->SetDefault(true);
    btnOk->OnClick = [this](TButton&) { btnOkClick(); };
    btnCancel = gui::PlaceControl<TButton>(*this, 240, 206, 75, 25);
    btnCancel->SetCaption("Cancel");
    btnCancel->Cancel = true;
    btnCancel->ModalResult = mrCancel;
    // Works on rpcg and lblColor, so it can be made only once both are placed; the colour methods
    // of the form all go through it.
    choice_ = std::make_unique<TRPAGridColorChoice>(*rpcg, *lblColor, Color, NoColor);
    FormCreate();
    lblColor->SetCaption("");
    // Set last, so the form starts without a colour whatever the steps before it did.
    NoColor = true;
}

TfrmRPFillColor::~TfrmRPFillColor() = default;

void TfrmRPFillColor::Localize() {
    TfrmRPBase::Localize();
    SetCaption(RPAGetMessage(MsgFillColor));
    gb->SetCaption(RPAGetPaddedMessage(MsgFillColor));
    lbl->SetCaption(RPAGetMessage(MsgApplyTo));
    btnColor->SetCaption(RPAGetMessage(MsgMoreColors));
    btnPadding->SetCaption(RPAGetMessage(MsgPadding));
    rpcg->FirstCaption = RPAGetMessage(MsgTransparent);
    btnOk->SetCaption(RPAGetMessage(MsgOk));
    btnCancel->SetCaption(RPAGetMessage(MsgCancel));
}

TColorDialog& TfrmRPFillColor::DialogInUse() {
    // Looked up at each click, so ColorDialog may be assigned at any time before the button is
    // used.
    return ColorDialog ? *ColorDialog : *ColorDialog1;
}

void TfrmRPFillColor::SetColor(TColor Value) {
    choice_->SetColor(Value);
}

void TfrmRPFillColor::rpcgColorChange() {
    // Grid changes made before the form is on screen are not taken as the user's choice; SetColor
    // reaches the helper directly.
    if (Showing()) choice_->GridChanged();
}

void TfrmRPFillColor::btnColorClick() {
    choice_->ChooseInDialog(DialogInUse());
}

void TfrmRPFillColor::btnOkClick() {
    if (NoColor) {
        MessageService().MessageDlg(RPAGetMessage(MsgSelectColor), RPAGetMessage(MsgFillColor),
                                    mtError, mbOK);
        // ModalResult is still unset here, and that is what keeps the form open.
        return;
    }
    SetModalResult(mrOk);
}

int32_t TfrmRPFillColor::SelectedTarget() const {
    const int32_t index = cmb->GetItemIndex();
    // 0 is not the number of a target, so an empty selection matches none of them.
    return index < 0 ? 0 : cmb->Items().GetObject(index);
}

void TfrmRPFillColor::cmbClick() {
    // With no entry selected the target is 0 and the button is disabled as well.
    btnPadding->SetEnabled(SelectedTarget() == rpfctParagraph);
}

void TfrmRPFillColor::FormActivate() {
    // Brings the padding button in line with an entry that was selected in code before the form
    // was shown.
    cmbClick();
}

void TfrmRPFillColor::btnPaddingClick() {
    TfrmRPFourSides dialog;
    dialog.SetRect(padding_, paddingSides_);
    // The values are read back on mrOk only, so leaving the padding dialog in another way keeps
    // the earlier ones.
    if (dialog.ShowModal() == mrOk) dialog.GetRect(padding_, paddingSides_);
}

void TfrmRPFillColor::SetPadding(const TRPRect& Padding, const TRPBooleanRect& Sides) {
    padding_.Assign(Padding);
    paddingSides_.Assign(Sides);
}

void TfrmRPFillColor::GetPadding(TRPRect& Padding, TRPBooleanRect& Sides) const {
    Padding.Assign(padding_);
    Sides.Assign(paddingSides_);
}

} // namespace richtext
