// The "Page Setup" dialog: the print component's margins (in millimetres
// or inches) and mirrored margins, the printer's orientation, paper and
// paper source, the print commands' header and footer (text, alignment,
// font, shown on the first page) and the number of the first page. Nothing
// changes before Apply.
#pragma once

#include "platform/gui/Font.h"
#include "platform/gui/StdControls.h"
#include "richtext/actions/dialogs/RPBaseForm.h"

namespace richtext {

class TRPOfficeRadioButton;
class TRPOfficeRadioGroup;
class TRPPrint;
class TRPSpinEdit;
struct THFInfo;

class TfrmRPPageSetup : public TfrmRPBase {
public:
    TfrmRPPageSetup();
    ~TfrmRPPageSetup() override;

    // The margins in inches (0 to 40, three decimals) instead of whole
    // millimetres; before Init.
    void UseInches();
    // Fills the dialog from the print component's printer and margins and
    // from the header and footer; False when the printer has no settings.
    bool Init(TRPPrint& Print);
    // Writes the dialog back to them.
    void Apply(TRPPrint& Print);
    void Localize() override;
    gui::TButton* GetOkButton() const override { return btnOk; }

    void btnHFontClick();
    void btnFFontClick();

    gui::TPageControl* pc = nullptr;
    gui::TTabSheet* tsPage = nullptr;
    gui::TTabSheet* tsHF = nullptr;
    gui::TGroupBox* gbMargins = nullptr;
    gui::TLabel *lblLeft = nullptr, *lblTop = nullptr, *lblRight = nullptr, *lblBottom = nullptr;
    TRPSpinEdit *seLeft = nullptr, *seTop = nullptr, *seRight = nullptr, *seBottom = nullptr;
    gui::TCheckBox* cbMirrorMargins = nullptr;
    TRPOfficeRadioGroup* rgOrientation = nullptr;
    gui::TGroupBox* gbPaper = nullptr;
    gui::TLabel *lblSize = nullptr, *lblSource = nullptr;
    gui::TComboBox *cmbSize = nullptr, *cmbSource = nullptr;
    gui::TGroupBox *gbHeader = nullptr, *gbFooter = nullptr, *gbNumbers = nullptr;
    gui::TLabel *lblHText = nullptr, *lblFText = nullptr, *lblStartFrom = nullptr,
                *lblCodes = nullptr;
    gui::TEdit *txtHText = nullptr, *txtFText = nullptr;
    gui::TCheckBox *cbHOnFirstPage = nullptr, *cbFOnFirstPage = nullptr;
    gui::TButton *btnHFont = nullptr, *btnFFont = nullptr;
    TRPOfficeRadioButton *rbHLeft = nullptr, *rbHCenter = nullptr, *rbHRight = nullptr;
    TRPOfficeRadioButton *rbFLeft = nullptr, *rbFCenter = nullptr, *rbFRight = nullptr;
    TRPSpinEdit* seStartFrom = nullptr;
    gui::TButton *btnOk = nullptr, *btnCancel = nullptr;

    // The dialog's own copies of the header and footer fonts.
    gui::TFont HeaderFont;
    gui::TFont FooterFont;

private:
    // One line (header or footer) in and out of its controls.
    struct TLineControls {
        gui::TEdit* Text;
        gui::TCheckBox* OnFirstPage;
        TRPOfficeRadioButton *Left, *Center, *Right;
        gui::TFont* Font;
    };
    TLineControls HeaderControls() const;
    TLineControls FooterControls() const;
    static void ShowLine(const TLineControls& Line, const THFInfo& Info);
    static void ReadLine(const TLineControls& Line, THFInfo& Info);
    static void ChooseFont(const TLineControls& Line);
    bool inches_ = false;
};

} // namespace richtext
