// The program's own font dialog: every property of the selected text,
// each of which may show that the selection has no common value (an empty
// box, a grey check box, an open number), with the underline's kind and
// colour, overline, capitals, spacing, offset, scaling and sub/superscript
// the desktop's dialog lacks, and a sample line that follows every change.
#pragma once

#include "richtext/actions/dialogs/RPBaseForm.h"
#include "richtext/actions/dialogs/RPSampleTable.h"
#include "richtext/actions/styles/RPAFontExValues.h"
#include "richtext/model/RPStyle.h"

#include <memory>

namespace gui {
class TColorDialog;
}

namespace richtext {

class TRPColorCombo;
class TRPFontComboBox;
class TRPFontSizeComboBox;
class TRPFontCharsetComboBox;
class TRPOfficeRadioButton;
class TRPSpinEdit;
class TRichPane;

class TfrmRPFont : public TfrmRPBase {
public:
    TfrmRPFont();
    ~TfrmRPFont() override;

    // The text of the sample line; empty: the font's name.
    std::string SampleText;
    // The full colour dialog of the colour combos' pickers (none: their
    // own).
    gui::TColorDialog* ColorDialog = nullptr;

    // The controls from values, and their state as values.
    void SetDialogValues(const TRPAFontDialogValues& Values);
    TRPAFontDialogValues GetDialogValues() const;
    void Localize() override;

    void UpdateSample();
    // Draws the sample line's baseline before its first run.
    void rpsDrawStyleText(TRPStyle& Sheet, gui::TCanvas& Canvas, int32_t Top);
    void cmbFontClick();
    void cmbUnderlineClick();
    void rbExpClick();
    void seSpacingChange();
    void rbUpClick();
    void seShiftChange();
    void FormActivate();

    gui::TPageControl* pc = nullptr;
    gui::TTabSheet *ts1 = nullptr, *ts2 = nullptr;
    gui::TLabel *lblFont = nullptr, *lblSize = nullptr, *lblScript = nullptr, *lblColor = nullptr;
    TRPFontComboBox* cmbFont = nullptr;
    TRPFontSizeComboBox* cmbSize = nullptr;
    TRPFontCharsetComboBox* cmbCharset = nullptr;
    TRPColorCombo* cmbColor = nullptr;
    gui::TGroupBox *gbStyle = nullptr, *gbEffects = nullptr, *gbUnderline = nullptr,
                   *gbSample = nullptr;
    gui::TCheckBox *cbB = nullptr, *cbI = nullptr, *cbO = nullptr, *cbS = nullptr, *cbAC = nullptr;
    // Entry 0 is no underline, entry k the underline kind k - 1.
    gui::TComboBox* cmbUnderline = nullptr;
    TRPColorCombo* cmbUnderlineColor = nullptr;
    TRichPane* rp = nullptr;
    gui::TGroupBox *gbSpacing = nullptr, *gbVShift = nullptr, *gbCharScale = nullptr,
                   *gbScript = nullptr;
    gui::TLabel *lblSpacing = nullptr, *lblVShift = nullptr, *lblCharScale = nullptr;
    TRPSpinEdit *seSpacing = nullptr, *seShift = nullptr, *seCharScale = nullptr;
    TRPOfficeRadioButton *rbExp = nullptr, *rbCond = nullptr, *rbUp = nullptr, *rbDown = nullptr,
                         *rbNormal = nullptr, *rbSub = nullptr, *rbSuper = nullptr;
    gui::TButton* btnOk = nullptr;
    gui::TButton* btnCancel = nullptr;
    TRPStyle rps;

private:
    void BuildFontPage();
    void BuildLayoutPage();
    void BuildSample();
    // The sample cell: Text between the arrows, on one line.
    void ShowSample(const std::string& Text);
    std::unique_ptr<TRPSampleTable> sample_;
    // Handlers run while the values are set or lists refilled do nothing.
    bool quiet_ = false;
};

} // namespace richtext
