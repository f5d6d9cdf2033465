/*
 * Builds the find and replace windows in code and turns button clicks into callbacks. A click
 * first reads the check boxes and the direction into options_, together with one flag for the
 * button pressed, then calls OnFind or OnReplace if it is set; the receiver asks the dialog for
 * the texts and options. SetOptions goes the other way, from options to controls.
 */
#include "platform/gui/FindDialog.h"

#include "platform/gui/Application.h"
#include "platform/gui/DesktopLanguage.h"
#include "platform/gui/StdControls.h"

namespace gui {

RTL_DEFINE_CLASS(TFindDialog, TForm);
RTL_DEFINE_CLASS(TReplaceDialog, TFindDialog);

namespace {
// A caption in the desktop's language, in the form's code page.
std::string Text(const TForm& Form, const char* English) {
    return Form.FromUnicode(DesktopText(English));
}
} // namespace

// Laid out with room for the longer texts of other languages than English.
TFindDialog::TFindDialog() {
    SetCaption(Text(*this, "Find"));
    Position = poScreenCenter;
    SetClientSize(392, 96);
    lblFind = PlaceControl<TLabel>(*this, 8, 12, 84, 16);
    lblFind->SetCaption(Text(*this, "Fi&nd what:"));
    txtFind = PlaceControl<TEdit>(*this, 96, 9, 196, 22);
    cbWholeWord = PlaceControl<TCheckBox>(*this, 8, 44, 160, 20);
    cbWholeWord->SetCaption(Text(*this, "Match &whole word only"));
    cbMatchCase = PlaceControl<TCheckBox>(*this, 8, 68, 160, 20);
    cbMatchCase->SetCaption(Text(*this, "Match &case"));
    gbDirection = PlaceControl<TGroupBox>(*this, 172, 38, 120, 50);
    gbDirection->SetCaption(Text(*this, "Direction"));
    // The radio buttons are placed in the group box, not the form, and meet at 6 + 64 = 70.
    rbUp = PlaceControl<TRadioButton>(*gbDirection, 6, 20, 64, 20);
    rbUp->SetCaption(Text(*this, "&Up"));
    rbDown = PlaceControl<TRadioButton>(*gbDirection, 70, 20, 48, 20);
    rbDown->SetCaption(Text(*this, "&Down"));
    btnFindNext = PlaceControl<TButton>(*this, 302, 8, 82, 24);
    btnFindNext->SetCaption(Text(*this, "&Find Next"));
    btnFindNext->SetDefault(true);
    btnFindNext->OnClick = [this](TButton&) { FindNextClick(); };
    btnCancel = PlaceControl<TButton>(*this, 302, 38, 82, 24);
    btnCancel->SetCaption(Text(*this, "Cancel"));
    btnCancel->Cancel = true;
    btnCancel->OnClick = [this](TButton&) { CloseDialog(); };
    // This comes last because it writes to the check boxes and radio buttons made above. options_
    // starts as frDown alone, so a new dialog searches downwards.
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
    // No option stands for up; it is the absence of frDown, so ReadOptions needs to look at rbDown
    // only.
    rbUp->SetChecked(!Value.Contains(frDown));
}

void TFindDialog::ReadOptions(TFindOptions Request) {
    // Starting from Request and not from options_ drops the flag of the previous click: Find Next
    // after Replace All gives frFindNext without frReplaceAll.
    TFindOptions options = Request;
    options.Set(frMatchCase, cbMatchCase->GetChecked());
    options.Set(frWholeWord, cbWholeWord->GetChecked());
    options.Set(frDown, rbDown->GetChecked());
    options_ = options;
}

void TFindDialog::Execute() {
    // The dialog opens to be typed into: it becomes the active window, also
    // on a desktop that would leave the keys with the window that asked.
    Show();
    ForceForegroundWindow(*this);
    txtFind->SetFocus();
}

void TFindDialog::FindNextClick() {
    ReadOptions({frFindNext});
    if (OnFind) OnFind(*this);
}

// The base constructor has already placed and filled its controls, so this one only adds the
// second text row and moves what lies below it.
TReplaceDialog::TReplaceDialog() {
    SetCaption(Text(*this, "Replace"));
    SetClientSize(392, 128);
    lblReplace = PlaceControl<TLabel>(*this, 8, 40, 84, 16);
    lblReplace->SetCaption(Text(*this, "Re&place with:"));
    txtReplace = PlaceControl<TEdit>(*this, 96, 37, 196, 22);
    // The rows move down by 30 to clear the new edit: 44 to 74, 68 to 98, and the group box from
    // 38 to 68. The sizes repeat those of the base constructor, so a change there is needed here
    // too.
    cbWholeWord->SetBounds(8, 74, 160, 20);
    cbMatchCase->SetBounds(8, 98, 160, 20);
    gbDirection->SetBounds(172, 68, 120, 50);
    btnReplace = PlaceControl<TButton>(*this, 302, 38, 82, 24);
    btnReplace->SetCaption(Text(*this, "&Replace"));
    btnReplace->OnClick = [this](TButton&) { ReplaceClick(); };
    btnReplaceAll = PlaceControl<TButton>(*this, 302, 68, 82, 24);
    btnReplaceAll->SetCaption(Text(*this, "Replace &All"));
    btnReplaceAll->OnClick = [this](TButton&) { ReplaceAllClick(); };
    // Replace has taken Cancel's old place at 38 and Replace All sits at 68.
    btnCancel->SetBounds(302, 98, 82, 24);
}

std::string TReplaceDialog::GetReplaceText() const {
    return txtReplace->GetText();
}

void TReplaceDialog::SetReplaceText(const std::string& Value) {
    txtReplace->SetText(Value);
}

void TReplaceDialog::ReplaceClick() {
    // Both replace buttons call OnReplace; frReplace or frReplaceAll in the options tells the
    // receiver which one was pressed.
    ReadOptions({frReplace});
    if (OnReplace) OnReplace(*this);
}

void TReplaceDialog::ReplaceAllClick() {
    ReadOptions({frReplaceAll});
    if (OnReplace) OnReplace(*this);
}

} // namespace gui
