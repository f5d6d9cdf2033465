#include "platform/gui/FindDialog.h"

#include "platform/gui/StdControls.h"

namespace gui {

RTL_DEFINE_CLASS(TFindDialog, TForm);
RTL_DEFINE_CLASS(TReplaceDialog, TFindDialog);

TFindDialog::TFindDialog() {
    SetCaption("Find");
    Position = poScreenCenter;
    SetClientSize(352, 96);
    lblFind = PlaceControl<TLabel>(*this, 8, 12, 72, 16);
    lblFind->SetCaption("Fi&nd what:");
    txtFind = PlaceControl<TEdit>(*this, 82, 9, 170, 22);
    cbWholeWord = PlaceControl<TCheckBox>(*this, 8, 44, 150, 20);
    cbWholeWord->SetCaption("Match &whole word only");
    cbMatchCase = PlaceControl<TCheckBox>(*this, 8, 68, 150, 20);
    cbMatchCase->SetCaption("Match &case");
    gbDirection = PlaceControl<TGroupBox>(*this, 156, 38, 100, 50);
    gbDirection->SetCaption("Direction");
    rbUp = PlaceControl<TRadioButton>(*gbDirection, 6, 20, 40, 20);
    rbUp->SetCaption("&Up");
    rbDown = PlaceControl<TRadioButton>(*gbDirection, 48, 20, 50, 20);
    rbDown->SetCaption("&Down");
    btnFindNext = PlaceControl<TButton>(*this, 262, 8, 82, 24);
    btnFindNext->SetCaption("&Find Next");
    btnFindNext->SetDefault(true);
    btnFindNext->OnClick = [this](TButton&) { FindNextClick(); };
    btnCancel = PlaceControl<TButton>(*this, 262, 38, 82, 24);
    btnCancel->SetCaption("Cancel");
    btnCancel->Cancel = true;
    btnCancel->OnClick = [this](TButton&) { CloseDialog(); };
    SetOptions(options_);
}

TFindDialog::~TFindDialog() = default;

std::string TFindDialog::GetFindText() const {
    return txtFind->GetText();
}

void TFindDialog::SetFindText(const std::string& Value) {
    txtFind->SetText(Value);
}

void TFindDialog::SetOptions(TFindOptions Value) {
    options_ = Value;
    cbMatchCase->SetChecked(Value.Contains(frMatchCase));
    cbWholeWord->SetChecked(Value.Contains(frWholeWord));
    rbDown->SetChecked(Value.Contains(frDown));
    rbUp->SetChecked(!Value.Contains(frDown));
}

void TFindDialog::ReadOptions(TFindOptions Request) {
    TFindOptions options = Request;
    options.Set(frMatchCase, cbMatchCase->GetChecked());
    options.Set(frWholeWord, cbWholeWord->GetChecked());
    options.Set(frDown, rbDown->GetChecked());
    options_ = options;
}

void TFindDialog::Execute() {
    Show();
    txtFind->SetFocus();
}

void TFindDialog::FindNextClick() {
    ReadOptions({frFindNext});
    if (OnFind) OnFind(*this);
}

TReplaceDialog::TReplaceDialog() {
    SetCaption("Replace");
    SetClientSize(352, 128);
    lblReplace = PlaceControl<TLabel>(*this, 8, 40, 72, 16);
    lblReplace->SetCaption("Re&place with:");
    txtReplace = PlaceControl<TEdit>(*this, 82, 37, 170, 22);
    cbWholeWord->SetBounds(8, 74, 150, 20);
    cbMatchCase->SetBounds(8, 98, 150, 20);
    gbDirection->SetBounds(156, 68, 100, 50);
    btnReplace = PlaceControl<TButton>(*this, 262, 38, 82, 24);
    btnReplace->SetCaption("&Replace");
    btnReplace->OnClick = [this](TButton&) { ReplaceClick(); };
    btnReplaceAll = PlaceControl<TButton>(*this, 262, 68, 82, 24);
    btnReplaceAll->SetCaption("Replace &All");
    btnReplaceAll->OnClick = [this](TButton&) { ReplaceAllClick(); };
    btnCancel->SetBounds(262, 98, 82, 24);
}

std::string TReplaceDialog::GetReplaceText() const {
    return txtReplace->GetText();
}

void TReplaceDialog::SetReplaceText(const std::string& Value) {
    txtReplace->SetText(Value);
}

void TReplaceDialog::ReplaceClick() {
    ReadOptions({frReplace});
    if (OnReplace) OnReplace(*this);
}

void TReplaceDialog::ReplaceAllClick() {
    ReadOptions({frReplaceAll});
    if (OnReplace) OnReplace(*this);
}

} // namespace gui
