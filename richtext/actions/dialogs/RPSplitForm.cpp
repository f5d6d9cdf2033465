/*
 * Lets the user choose between splitting cells into columns and rows and undoing an earlier merge.
 * Each choice has its own group of settings, and rbClick shows the one that belongs to the checked
 * radio button. The constructor sets no captions; all of them come from Localize. The form only
 * collects the settings, which the caller reads from its public controls.
 */
#include "richtext/actions/dialogs/RPSplitForm.h"

#include "richtext/actions/controls/RPSpinEdit.h"
#include "richtext/actions/dialogs/RPPlaceControl.h"
#include "richtext/actions/lang/RPALanguages.h"
#include "richtext/actions/lang/RPAMessageNumbers.h"

namespace richtext {

using namespace gui;

namespace {
constexpr int MsgSplit = 583;
constexpr int MsgSplitTo = 584;
constexpr int MsgSpecified = 585;
constexpr int MsgOriginal = 586;
constexpr int MsgColumns = 587;
constexpr int MsgRows = 588;
constexpr int MsgMerge = 589;
constexpr int MsgOriginalCols = 590;
constexpr int MsgOriginalRows = 591;

// Makes a number field that starts at 2 and can't go below 1, so an untouched dialog asks for two
// columns and two rows. Only the upper limit differs: 100 for columns, 500 for rows.
TRPSpinEdit* Spin(TWinControl& Parent, int32_t Top, double Max) {
    TRPSpinEdit* se = gui::PlaceControl<TRPSpinEdit>(Parent, 190, Top, 70, 22);
    se->MinValue = 1;
    se->MaxValue = Max;
    se->SetValue(2);
    return se;
}
} // namespace

TfrmRPSplit::TfrmRPSplit() {
    Position = poScreenCenter;
    HelpContext = 92000;
    SetClientSize(314, 240);
    GroupBox1 = gui::PlaceControl<TGroupBox>(*this, 8, 4, 298, 194);
    rbSplit = gui::PlaceControl<TRadioButton>(*GroupBox1, 12, 22, 280, 18);
    rbUnmerge = gui::PlaceControl<TRadioButton>(*GroupBox1, 12, 46, 280, 18);
    panSplit = gui::PlaceControl<TGroupBox>(*GroupBox1, 12, 72, 274, 112);
    Label1 = gui::PlaceControl<TLabel>(*panSplit, 10, 20, 170, 16);
    seColumns = Spin(*panSplit, 16, 100);
    Label2 = gui::PlaceControl<TLabel>(*panSplit, 10, 48, 170, 16);
    seRows = Spin(*panSplit, 44, 500);
    cbMerge = gui::PlaceControl<TCheckBox>(*panSplit, 10, 80, 256, 18);
    // Takes exactly the rectangle of panSplit, so only one of the two may be visible at a time.
    panUnmerge = gui::PlaceControl<TGroupBox>(*GroupBox1, 12, 72, 274, 112);
    cbUnmergeRows = gui::PlaceControl<TCheckBox>(*panUnmerge, 10, 20, 256, 18);
    cbUnmergeCols = gui::PlaceControl<TCheckBox>(*panUnmerge, 10, 46, 256, 18);
    cbUnmergeRows->SetChecked(true);
    cbUnmergeCols->SetChecked(true);
    // Hidden to match rbSplit, which is checked below as the starting choice.
    panUnmerge->SetVisible(false);
    for (TRadioButton* rb : {rbSplit, rbUnmerge})
        rb->OnClick = [this](TButtonControl&) { rbClick(); };
    rbSplit->SetChecked(true);
    btnOk = gui::PlaceControl<TButton>(*this, 150, 207, 75, 25);
    btnOk->ModalResult = mrOk;
    btnOk->SetDefault(true);
    btnCancel = gui::PlaceControl<TButton>(*this, 231, 207, 75, 25);
    btnCancel->ModalResult = mrCancel;
    btnCancel->Cancel = true;
    FormCreate();
}

// Uses every captioned control without a null test, so the constructor must have created them all
// before this runs.
void TfrmRPSplit::Localize() {
    TfrmRPBase::Localize();
    SetCaption(RPAGetMessage(MsgSplit));
    GroupBox1->SetCaption(RPAGetPaddedMessage(MsgSplitTo));
    rbSplit->SetCaption(RPAGetMessage(MsgSpecified));
    rbUnmerge->SetCaption(RPAGetMessage(MsgOriginal));
    Label1->SetCaption(RPAGetMessage(MsgColumns));
    Label2->SetCaption(RPAGetMessage(MsgRows));
    cbMerge->SetCaption(RPAGetMessage(MsgMerge));
    cbUnmergeRows->SetCaption(RPAGetMessage(MsgOriginalRows));
    cbUnmergeCols->SetCaption(RPAGetMessage(MsgOriginalCols));
    btnOk->SetCaption(RPAGetMessage(MsgOk));
    btnCancel->SetCaption(RPAGetMessage(MsgCancel));
}

// Reads the state of both buttons instead of asking which was clicked, so one handler serves both
// and can be called again at any time, for instance after code has changed the choice.
void TfrmRPSplit::rbClick() {
    panSplit->SetVisible(GetRadioChecked(*rbSplit));
    panUnmerge->SetVisible(GetRadioChecked(*rbUnmerge));
}

} // namespace richtext
