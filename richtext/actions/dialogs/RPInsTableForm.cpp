/*
 * Asks for the size of a new table and how its width is decided. The width travels as one signed
 * code: SetBestWidth spreads it over the radio buttons, the number and the unit list, and
 * GetBestWidth builds it again from them. rbFitManualClick keeps the number and unit enabled just
 * for the custom width, and runs after the code is set as well as on clicks.
 */
#include "richtext/actions/dialogs/RPInsTableForm.h"

#include "richtext/actions/controls/RPSpinEdit.h"
#include "richtext/actions/dialogs/RPPlaceControl.h"
#include "richtext/actions/lang/RPALanguages.h"
#include "richtext/actions/lang/RPAMessageNumbers.h"

#include <cmath>
#include <cstdlib>

namespace richtext {

using namespace gui;

namespace {
constexpr int MsgInsertTable = 372;
constexpr int MsgTableSize = 373;
constexpr int MsgColumns = 374;
constexpr int MsgRows = 375;
constexpr int MsgLayout = 376;
constexpr int MsgAutosize = 377;
constexpr int MsgFitWindow = 378;
constexpr int MsgCustomSize = 379;
constexpr int MsgRemember = 380;
// Positions in cmbWidthType; the constructor and Localize must add the units in this order, or
// percent and pixels change places.
constexpr int32_t ItemPercent = 0;
constexpr int32_t ItemPixels = 1;

TRPSpinEdit* Spin(TWinControl& Parent, int32_t Left, int32_t Top, double Max, double Value) {
    TRPSpinEdit* se = gui::PlaceControl<TRPSpinEdit>(Parent, Left, Top, 70, 22);
    // The lower bound of 1 serves the column and row counts as well as the width. The range is set
    // before the value, so that the starting value meets its final limits.
    se->MinValue = 1;
    se->MaxValue = Max;
    se->SetValue(Value);
    return se;
}
} // namespace

TfrmInsTable::TfrmInsTable() {
    Position = poScreenCenter;
    HelpContext = 90600;
    SetClientSize(306, 283);
    gbSize = gui::PlaceControl<TGroupBox>(*this, 8, 4, 290, 78);
    lblnCols = gui::PlaceControl<TLabel>(*gbSize, 12, 24, 180, 16);
    seColumns = Spin(*gbSize, 204, 20, 100, 2);
    lblnRows = gui::PlaceControl<TLabel>(*gbSize, 12, 50, 180, 16);
    seRows = Spin(*gbSize, 204, 46, 500, 2);
    gbLayout = gui::PlaceControl<TGroupBox>(*this, 8, 88, 290, 118);
    rbFitContents = gui::PlaceControl<TRadioButton>(*gbLayout, 12, 22, 270, 18);
    rbFitWindow = gui::PlaceControl<TRadioButton>(*gbLayout, 12, 46, 270, 18);
    rbFitManual = gui::PlaceControl<TRadioButton>(*gbLayout, 12, 70, 270, 18);
    // The limit of 1000 is shared by both units; GetBestWidth brings larger percentages down to
    // 100.
    seWidth = Spin(*gbLayout, 30, 90, 1000, 100);
    seWidth->SetBounds(30, 90, 80, 22);
    cmbWidthType = gui::PlaceControl<TComboBox>(*gbLayout, 116, 90, 100, 22);
    cmbWidthType->SetStyle(csDropDownList);
    cmbWidthType->Items().Add("percent");
    cmbWidthType->Items().Add("pixels");
    for (TRadioButton* rb : {rbFitContents, rbFitWindow, rbFitManual})
        rb->OnClick = [this](TButtonControl&) { rbFitManualClick(); };
    rbFitContents->SetChecked(true);
    cbRemember = gui::PlaceControl<TCheckBox>(*this, 14, 216, 284, 18);
    btnOk = gui::PlaceControl<TButton>(*this, 142, 250, 75, 25);
    btnOk->ModalResult = mrOk;
    btnOk->SetDefault(true);
    btnCancel = gui::PlaceControl<TButton>(*this, 223, 250, 75, 25);
    btnCancel->ModalResult = mrCancel;
    btnCancel->Cancel = true;
    ActiveControl = seColumns;
    FormCreate();
    cmbWidthType->SetItemIndex(ItemPercent);
    // Brings the width controls in line with the button checked above, without relying on a click.
    rbFitManualClick();
}

void TfrmInsTable::Localize() {
    TfrmRPBase::Localize();
    SetCaption(RPAGetMessage(MsgInsertTable));
    gbSize->SetCaption(RPAGetPaddedMessage(MsgTableSize));
    lblnCols->SetCaption(RPAGetMessage(MsgColumns));
    lblnRows->SetCaption(RPAGetMessage(MsgRows));
    gbLayout->SetCaption(RPAGetPaddedMessage(MsgLayout));
    rbFitContents->SetCaption(RPAGetMessage(MsgAutosize));
    rbFitWindow->SetCaption(RPAGetMessage(MsgFitWindow));
    rbFitManual->SetCaption(RPAGetMessage(MsgCustomSize));
    // Refilling the list loses its selection, so the position is saved first and restored
    // afterwards; the unit stays the same in the new language.
    const int32_t unit = cmbWidthType->GetItemIndex();
    cmbWidthType->Items().Clear();
    cmbWidthType->Items().Add(RPAGetMessage(MsgPercent));
    cmbWidthType->Items().Add(RPAGetMessage(MsgPixels));
    cmbWidthType->SetItemIndex(unit);
    cbRemember->SetCaption(RPAGetMessage(MsgRemember));
    btnOk->SetCaption(RPAGetMessage(MsgOk));
    btnCancel->SetCaption(RPAGetMessage(MsgCancel));
}

void TfrmInsTable::rbFitManualClick() {
    const bool manual = GetRadioChecked(*rbFitManual);
    seWidth->SetEnabled(manual);
    cmbWidthType->SetEnabled(manual);
}

void TfrmInsTable::SetRowCount(int32_t Value) {
    seRows->SetValue(Value);
}

void TfrmInsTable::SetColCount(int32_t Value) {
    seColumns->SetValue(Value);
}

int32_t TfrmInsTable::GetRowCount() const {
    // Rounds to the nearest whole number, where a plain cast would cut the fraction off.
    return static_cast<int32_t>(std::lround(seRows->GetValue()));
}

int32_t TfrmInsTable::GetColCount() const {
    return static_cast<int32_t>(std::lround(seColumns->GetValue()));
}

// Zero means fit to contents, -100 fit to window, another negative number a percentage and a
// positive one pixels: -40 shows 40 percent, 250 shows 250 pixels.
void TfrmInsTable::SetBestWidth(int32_t Code) {
    if (Code == 0) {
        SetRadioChecked(*rbFitContents, true);
    } else if (Code == -100) {
        SetRadioChecked(*rbFitWindow, true);
    } else {
        SetRadioChecked(*rbFitManual, true);
        seWidth->SetValue(std::abs(Code));
        SetListIndex(*cmbWidthType, Code > 0 ? ItemPixels : ItemPercent);
    }
    rbFitManualClick();
}

// The reverse of SetBestWidth. A custom width of 100 percent gives -100, the same code as fit to
// window, so it comes back as that choice when the code is set again.
int32_t TfrmInsTable::GetBestWidth() const {
    if (GetRadioChecked(*rbFitContents)) return 0;
    if (GetRadioChecked(*rbFitWindow)) return -100;
    const int32_t width = static_cast<int32_t>(std::lround(seWidth->GetValue()));
    if (GetListIndex(*cmbWidthType) == ItemPixels) return width;
    // Percentages are capped at the full width: 150 percent gives -100, while 40 percent gives
    // -40.
    return width > 100 ? -100 : -width;
}

} // namespace richtext
