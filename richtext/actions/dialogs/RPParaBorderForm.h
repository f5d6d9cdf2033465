// The paragraph border and background dialog: border kind, colour, width,
// internal width, offsets and visible sides, the background colour and
// its padding, with a sample paragraph that follows every change. Values
// the selected paragraphs do not share stay open until the user sets them.
#pragma once

#include "richtext/actions/dialogs/RPBorderSidesForm.h"
#include "richtext/actions/dialogs/RPSampleTable.h"
#include "richtext/model/RPStyleRects.h"

#include <memory>

namespace gui {
class TColorDialog;
}

namespace richtext {

class TRPColorGrid;
class TRPAGridColorChoice;
class TRPOfficeRadioGroup;
class TRPSpinEdit;

class TfrmRPParaBrdr : public TfrmRPBorderSides {
public:
    TfrmRPParaBrdr();
    ~TfrmRPParaBrdr() override;

    // The full colour dialog to use (none: the dialog's own).
    gui::TColorDialog* ColorDialog = nullptr;
    // The background colour; NoColor while none is decided.
    gui::TColor Color = gui::clNone;
    bool NoColor = true;

    void SetColor(gui::TColor Value);
    void SetBorderOffsets(const TRPRect& Offsets, const TRPBooleanRect& Valid);
    void GetBorderOffsets(TRPRect& Offsets, TRPBooleanRect& Valid) const;
    void SetPadding(const TRPRect& Padding, const TRPBooleanRect& Valid);
    void GetPadding(TRPRect& Padding, TRPBooleanRect& Valid) const;
    void Localize() override;

    void UpdateSample();
    void rgBorderTypeClick();
    void cmbWidthClick();
    void btnClick(gui::TCheckBox& Side) override;
    void btnOffsetsClick();
    void btnPaddingClick();
    void rpcgColorChange();
    void btnColorClick();
    void PageControl1Change();
    // The handlers that answer the user work from here on (filling the
    // controls before it changes nothing else).
    void FormActivate();

    gui::TLabel* lblIW = nullptr;
    TRPSpinEdit* seIW = nullptr;
    gui::TButton* btnOffsets = nullptr;
    TRPOfficeRadioGroup* rgBorderType = nullptr;
    gui::TGroupBox* gbFillColor = nullptr;
    TRPColorGrid* rpcg = nullptr;
    gui::TLabel* lblBackColor = nullptr;
    gui::TButton* btnColor = nullptr;
    gui::TButton* btnPadding = nullptr;

private:
    // A colour, width, pressed side or offsets turn a border of kind None
    // into a single line on every side.
    void DefineBorder();
    gui::TColorDialog& DialogInUse();

    std::unique_ptr<gui::TColorDialog> ColorDialog1;
    std::unique_ptr<TRPAGridColorChoice> choice_;
    std::unique_ptr<TRPSampleTable> sample_;
    bool active_ = false;
    TRPRect offsets_, padding_;
    TRPBooleanRect offsetsValid_{true}, paddingValid_{true};
};

} // namespace richtext
