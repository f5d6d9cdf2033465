#include "platform/gui/FindDialog.h"

#include "platform/gui/StdControls.h"

namespace gui {

RTL_DEFINE_CLASS(TFindDialog, TForm);
RTL_DEFINE_CLASS(TReplaceDialog, TFindDialog);

namespace {
template <class C> C* Place(TWinControl& Parent, int32_t L, int32_t T, int32_t W, int32_t H) {
    auto control = std::make_unique<C>();
    C* raw = control.get();
    raw->SetBounds(L, T, W, H);
    Parent.InsertControl(std::move(control));
    return raw;
}
} // namespace

TFindDialog::TFindDialog() {
    SetCaption("Find");
    Position = poScreenCenter;
    SetClientSize(352, 96);
    lblFind = Place<TLabel>(*this, 8, 12, 72, 16);
    lblFind->SetCaption("Fi&nd what:");
    txtFind = Place<TEdit>(*this, 82, 9, 170, 22);
    cbWholeWord = Place<TCheckBox>(*this, 8, 44, 150, 20);
    cbWholeWord->SetCaption("Match &whole word only");
    cbMatchCase = Place<TCheckBox>(*this, 8, 68, 150, 20);
    cbMatchCase->SetCaption("Match &case");
    gbDirection = Place<TGroupBox>(*this, 156, 38, 100, 50);
    gbDirection->SetCaption("Direction");
    rbUp = Place<TRadioButton>(*gbDirection, 6, 20, 40, 20);
    rbUp->SetCaption("&Up");
    rbDown = Place<TRadioButton>(*gbDirection, 48, 20, 50, 20);
    rbDown->SetCaption("&Down");
    btnFindNext = Place<TButton>(*this, 262, 8, 82, 24);
    btnFindNext->SetCaption("&Find Next");
    btnFindNext->SetDefault(true);
    btnFindNext->OnClick = [this](TButton&) { FindNextClick(); };
    btnCancel = Place<TButton>(*this, 262, 38, 82, 24);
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
    lblReplace = Place<TLabel>(*this, 8, 40, 72, 16);
    lblReplace->SetCaption("Re&place with:");
    txtReplace = Place<TEdit>(*this, 82, 37, 170, 22);
    cbWholeWord->SetBounds(8, 74, 150, 20);
    cbMatchCase->SetBounds(8, 98, 150, 20);
    gbDirection->SetBounds(156, 68, 100, 50);
    btnReplace = Place<TButton>(*this, 262, 38, 82, 24);
    btnReplace->SetCaption("&Replace");
    btnReplace->OnClick = [this](TButton&) { ReplaceClick(); };
    btnReplaceAll = Place<TButton>(*this, 262, 68, 82, 24);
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
