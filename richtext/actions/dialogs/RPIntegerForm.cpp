/*
 * Builds a small form around one spin edit with OK and Cancel buttons and passes whole numbers in
 * and out of it.
 */
#include "richtext/actions/dialogs/RPIntegerForm.h"

#include "richtext/actions/controls/RPSpinEdit.h"
#include "richtext/actions/dialogs/RPPlaceControl.h"
#include "richtext/actions/lang/RPALanguages.h"
#include "richtext/actions/lang/RPAMessageNumbers.h"

#include <cmath>

namespace richtext {

using namespace gui;

TfrmInteger::TfrmInteger() {
    Position = poScreenCenter;
    HelpContext = 90700;
    SetClientSize(226, 102);
    gb = gui::PlaceControl<TGroupBox>(*this, 8, 4, 210, 57);
    lbl = gui::PlaceControl<TLabel>(*gb, 12, 24, 110, 16);
    se = gui::PlaceControl<TRPSpinEdit>(*gb, 128, 20, 70, 22);
    se->MinValue = 1;
    se->MaxValue = 100;
    se->SetValue(1);
    btnOk = gui::PlaceControl<TButton>(*this, 62, 69, 75, 25);
    btnOk->ModalResult = mrOk;
    btnOk->SetDefault(true);
    btnCancel = gui::PlaceControl<TButton>(*this, 143, 69, 75, 25);
    btnCancel->ModalResult = mrCancel;
    btnCancel->Cancel = true;
    ActiveControl = se;
    FormCreate();
}

// Just the two buttons get their texts here; the form's caption and the label are left to the
// caller.
void TfrmInteger::Localize() {
    TfrmRPBase::Localize();
    btnOk->SetCaption(RPAGetMessage(MsgOk));
    btnCancel->SetCaption(RPAGetMessage(MsgCancel));
}

void TfrmInteger::SetValue(int32_t Value) {
    se->SetValue(Value);
}

int32_t TfrmInteger::GetValue() const {
    // The spin edit holds a floating-point value; lround takes halves away from zero, so 2.5 gives
    // 3.
    return static_cast<int32_t>(std::lround(se->GetValue()));
}

} // namespace richtext
