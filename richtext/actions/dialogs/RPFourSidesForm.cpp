/*
 * Shows four side values, each of which may be open, and reads them back. SetValues fills the
 * boxes, the user's edits pass through seTopChange and cbEqualClick, and GetValues turns the boxes
 * into numbers and validity flags. The code that writes several boxes raises the shared updating_
 * flag meanwhile, so that seTopChange does not answer it. The protected constructor builds the
 * controls from a layout, and FormCreate has to follow once the form's own controls exist.
 */
#include "richtext/actions/dialogs/RPFourSidesForm.h"

#include "richtext/actions/controls/RPSpinEdit.h"
#include "richtext/actions/dialogs/RPDialogControls.h"
#include "richtext/actions/lang/RPALanguages.h"
#include "richtext/actions/lang/RPAMessageNumbers.h"

namespace richtext {

using namespace gui;

TfrmRPFourSides::TfrmRPFourSides() : TfrmRPFourSides(TLayout{-50, 100, false}) {
    FormCreate();
}

// Leaves FormCreate to the public constructors: while this one runs for TfrmRPSpacing, a virtual
// call would not reach that class's Localize, and its two extra labels are not there yet.
TfrmRPFourSides::TfrmRPFourSides(const TLayout& Layout) {
    SetCaption(Layout.Spacing ? "Cell Spacing" : "Padding");
    Position = poScreenCenter;
    HelpContext = Layout.Spacing ? 91900 : 90300;
    // The spacing form is wider than it was designed: its column captions
    // run longer in several languages.
    const int32_t width = Layout.Spacing ? 480 : 345, height = Layout.Spacing ? 206 : 163;
    SetClientSize(width, height);
    gb = gui::PlaceControl<TGroupBox>(*this, 8, 6, width - 16, height - 48);
    gb->SetCaption(Layout.Spacing ? " Spacing " : "Padding");
    // Two columns of two values; the spacing form has a caption over each.
    const int32_t top = Layout.Spacing ? 44 : 24, column = (width - 16) / 2;
    // For padding a column is (345 - 16) / 2 = 164 wide, so the second column's label starts at
    // 176 and its box at 256. The label and edit parameters are references to the members, which
    // receive the new controls here.
    auto side = [&](int32_t col, int32_t row, const char* caption, TLabel*& label,
                    TRPSpinEdit*& edit) {
        label = gui::PlaceControl<TLabel>(*gb, 12 + col * column, top + 4 + row * 30, 80, 16);
        label->SetCaption(caption);
        edit = gui::PlaceControl<TRPSpinEdit>(*gb, 92 + col * column, top + row * 30, 60, 21);
        edit->MinValue = Layout.Min;
        edit->MaxValue = Layout.Max;
        edit->Increment = 1;
        // The capture copies the pointer, so the handler does not depend on the reference
        // parameter, which is gone by the time it runs.
        edit->OnChange = [this, edit](TEdit&) { seTopChange(*edit); };
    };
    side(0, 0, "&Top:", lblTop, seTop);
    side(0, 1, "&Bottom", lblBottom, seBottom);
    side(1, 0, "&Left:", lblLeft, seLeft);
    side(1, 1, "&Right", lblRight, seRight);
    cbEqual = gui::PlaceControl<TCheckBox>(*gb, 12, top + 64, 200, 17);
    cbEqual->SetCaption("&Equal values");
    cbEqual->OnClick = [this](TButtonControl&) { cbEqualClick(); };
    RPPlaceOkCancel(*this, width - 10 - 156, height - 33, btnOk, btnCancel);
}

void TfrmRPFourSides::Localize() {
    TfrmRPBase::Localize();
    SetCaption(RPAGetMessage(343));
    gb->SetCaption(RPAGetPaddedMessage(343));
    lblLeft->SetCaption(RPAGetMessage(345));
    lblRight->SetCaption(RPAGetMessage(347));
    lblTop->SetCaption(RPAGetMessage(344));
    lblBottom->SetCaption(RPAGetMessage(346));
    cbEqual->SetCaption(RPAGetMessage(348));
    btnOk->SetCaption(RPAGetMessage(MsgOk));
    btnCancel->SetCaption(RPAGetMessage(MsgCancel));
}

void TfrmRPFourSides::SetValues(int32_t Left, int32_t Top, int32_t Right, int32_t Bottom,
                                bool LeftValid, bool TopValid, bool RightValid, bool BottomValid) {
    updating_ = true;
    auto show = [](TRPSpinEdit& edit, int32_t value, bool valid) {
        if (valid)
            edit.SetValue(value);
        else
            edit.SetIndeterminate(true);
    };
    show(*seLeft, Left, LeftValid);
    show(*seTop, Top, TopValid);
    show(*seRight, Right, RightValid);
    show(*seBottom, Bottom, BottomValid);
    // The numbers of open sides count as well: four open sides given as 0, 0, 0, 0 check the box,
    // while 0, 0, 0, 5 leave it unchecked.
    cbEqual->SetChecked(Left == Top && Top == Right && Right == Bottom && LeftValid == TopValid &&
                        TopValid == RightValid && RightValid == BottomValid);
    updating_ = false;
}

void TfrmRPFourSides::GetValues(int32_t& Left, int32_t& Top, int32_t& Right, int32_t& Bottom,
                                bool& LeftValid, bool& TopValid, bool& RightValid,
                                bool& BottomValid) const {
    // A number is read for an open side too, so the caller has to look at the side's flag before
    // using it.
    Left = static_cast<int32_t>(seLeft->AsInteger());
    Top = static_cast<int32_t>(seTop->AsInteger());
    Right = static_cast<int32_t>(seRight->AsInteger());
    Bottom = static_cast<int32_t>(seBottom->AsInteger());
    LeftValid = !seLeft->GetIndeterminate();
    TopValid = !seTop->GetIndeterminate();
    RightValid = !seRight->GetIndeterminate();
    BottomValid = !seBottom->GetIndeterminate();
}

void TfrmRPFourSides::SetRect(const TRPRect& Values, const TRPBooleanRect& Valid) {
    SetValues(Values.Left, Values.Top, Values.Right, Values.Bottom, Valid.Left, Valid.Top,
              Valid.Right, Valid.Bottom);
}

void TfrmRPFourSides::GetRect(TRPRect& Values, TRPBooleanRect& Valid) const {
    GetValues(Values.Left, Values.Top, Values.Right, Values.Bottom, Valid.Left, Valid.Top,
              Valid.Right, Valid.Bottom);
}

void TfrmRPFourSides::cbEqualClick() {
    if (!Showing() || !cbEqual->GetChecked()) return;
    // The common value is the average, cut toward zero by the integer division: 1, 2, 3 and 5 give
    // 11 / 4 = 2, and -1, -1, -1 and 0 give 0.
    const int64_t sum =
        seLeft->AsInteger() + seRight->AsInteger() + seTop->AsInteger() + seBottom->AsInteger();
    // The box is checked by now, so without the flag seTopChange would copy the first value over
    // the others in the middle of the loop.
    updating_ = true;
    for (TRPSpinEdit* edit : {seLeft, seTop, seRight, seBottom})
        edit->SetValue(static_cast<double>(sum / 4));
    updating_ = false;
}

void TfrmRPFourSides::seTopChange(TRPSpinEdit& Changed) {
    // Nothing is spread before the form is showing, so different sides can be filled in beforehand
    // without overwriting one another.
    if (!Showing() || updating_ || !cbEqual->GetChecked()) return;
    updating_ = true;
    const bool open = Changed.GetIndeterminate();
    for (TRPSpinEdit* edit : {seLeft, seTop, seRight, seBottom}) {
        // The changed box is the source and keeps what was entered; if it was left open, the other
        // three open with it.
        if (edit == &Changed) continue;
        if (open)
            edit->SetIndeterminate(true);
        else
            edit->SetValue(Changed.GetValue());
    }
    updating_ = false;
}

// The inherited boxes take new meanings by column: seTop and seBottom hold the horizontal and
// vertical spacing between cells, seLeft and seRight the horizontal and vertical spacing from the
// table border. Code that calls SetValues or GetValues on this form must map its values that way.
TfrmRPSpacing::TfrmRPSpacing() : TfrmRPFourSides(TLayout{-1, 30, true}) {
    const int32_t column = (ClientWidth() - 16) / 2;
    Label5 = gui::PlaceControl<TLabel>(*gb, 8, 22, column - 16, 16);
    Label5->SetCaption("Between cells");
    Label5->SetAlignment(taCenter);
    Label6 = gui::PlaceControl<TLabel>(*gb, column + 8, 22, column - 16, 16);
    Label6->SetCaption("From table border to cells");
    Label6->SetAlignment(taCenter);
    lblTop->SetCaption("&Horizontal:");
    lblBottom->SetCaption("&Vertical:");
    lblLeft->SetCaption("H&orizontal:");
    lblRight->SetCaption("V&ertical:");
    FormCreate();
}

void TfrmRPSpacing::Localize() {
    // Has to come first, because it writes the padding captions into the same controls; run last,
    // it would undo the ones below.
    TfrmRPFourSides::Localize();
    SetCaption(RPAGetMessage(564));
    gb->SetCaption(RPAGetPaddedMessage(565));
    Label5->SetCaption(RPAGetMessage(566));
    Label6->SetCaption(RPAGetMessage(567));
    lblTop->SetCaption(RPAGetMessage(569));
    lblBottom->SetCaption(RPAGetMessage(568));
    lblLeft->SetCaption(RPAGetMessage(571));
    lblRight->SetCaption(RPAGetMessage(570));
}

} // namespace richtext
