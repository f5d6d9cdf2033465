// The "Customize List" dialog: edits one list style level by level (the
// number of levels, each level's list type, bullet character and font,
// number format and font, start value, marker alignment and indents) with
// a live preview in which clicking a level's text picks it. The number
// format is typed with "<L1>", "<L2>", ... for the levels' numbers; any
// other text, "%" included, is kept literally.
#pragma once

#include "platform/gui/CustomControl.h"
#include "platform/gui/Font.h"
#include "richtext/actions/dialogs/RPBaseForm.h"
#include "richtext/model/RPStyle.h"

#include <array>
#include <functional>
#include <memory>

namespace richtext {

class TRPOfficeRadioGroup;
class TRPSpinEdit;
class TRichPane;

// One of the six bullet characters the dialog offers; the table lives as
// long as the program, so a slot keeps the last bullet shown in it.
struct TBulletCharacter {
    gui::TFont Font;
    std::string Char;
    std::u16string WideChar;
    bool Unicode = false;
};
std::array<TBulletCharacter, 6>& RPABulletCharacters();

// The number format of the edit for a level whose number is <L{Level+1}>
// and back: stored placeholders become "<Lk>" and literal text is
// escaped for the marker's formatter.
std::string RPADecodeNumberFormat(const std::string& Format, int32_t Level);
std::string RPAEncodeNumberFormat(const std::string& Text, int32_t Level);

class TfrmRPParaList : public TfrmRPBase {
public:
    TfrmRPParaList();
    ~TfrmRPParaList() override;

    void SetListStyle(const TRPListInfo& ListStyle);
    void GetListStyle(TRPListInfo& Dest) const;
    void Localize() override;
    gui::TButton* GetOkButton() const override { return btnOk; }

    // The level being edited, and showing one.
    int32_t ShownLevel() const { return shownLevel_; }
    void lstLevelsClick();
    void seLevelsChange();
    void cmbNumbersClick();
    void rgBulletClick();
    // The symbol dialog for the chosen slot's character and font, which
    // the slot and the shown level take on OK.
    void btnBulletClick();
    void btnFontClick();
    void btnNumberFontClick();
    void txtNumbersChange();
    void cmbLevelClick();
    void btnInsertClick();
    // A picture file for the shown level's picture bullet; a file that
    // holds no picture is reported and changes nothing.
    void btnImageClick();
    // A value control's change stored into the shown level.
    void ChangeLevel(const std::function<void(TRPListLevel&)>& Change);
    void rpJump(int32_t JumpNo);

    gui::TGroupBox* gbLevels = nullptr;
    gui::TListBox* lstLevels = nullptr;
    gui::TLabel* lblLevelCount = nullptr;
    TRPSpinEdit* seLevels = nullptr;
    gui::TGroupBox* gbListProperties = nullptr;
    gui::TLabel* lblNumber = nullptr;
    gui::TComboBox* cmbNumbers = nullptr;
    gui::TPageControl* nb = nullptr;
    TRPOfficeRadioGroup* rgBullet = nullptr;
    gui::TButton* btnBullet = nullptr;
    gui::TButton* btnFont = nullptr;
    gui::TLabel* lblNumFormat = nullptr;
    gui::TEdit* txtNumbers = nullptr;
    gui::TGroupBox* gbNumber = nullptr;
    gui::TComboBox* cmbLevel = nullptr;
    gui::TButton* btnInsert = nullptr;
    gui::TLabel* lblStartAt = nullptr;
    TRPSpinEdit* seStartAt = nullptr;
    gui::TButton* btnNumberFont = nullptr;
    // Shows the level's marker picture.
    gui::TCustomControl* img = nullptr;
    gui::TButton* btnImage = nullptr;
    gui::TGroupBox* gbListTextPos = nullptr;
    gui::TLabel* lblAt = nullptr;
    gui::TComboBox* cmbMarkerAlign = nullptr;
    TRPSpinEdit* seMarkerIndent = nullptr;
    gui::TGroupBox* gbTextPos = nullptr;
    gui::TLabel* lblLI = nullptr;
    TRPSpinEdit* seLeftIndent = nullptr;
    gui::TLabel* lblFI = nullptr;
    TRPSpinEdit* seFirstIndent = nullptr;
    gui::TLabel* lblFLI = nullptr;
    gui::TCheckBox* cbOneLevelPreview = nullptr;
    gui::TGroupBox* gbPreview = nullptr;
    TRichPane* rp = nullptr;
    gui::TButton* btnOk = nullptr;
    gui::TButton* btnCancel = nullptr;

    // The edited style (list style 0) and the preview's sheet.
    TRPStyle rps;
    TRPStyle rps2;

private:
    TRPListLevel& Level() const;
    void ShowLevel(int32_t Index);
    void FillLevelList(int32_t Count);
    void UpdatePreview();
    void ShowNumberFont();
    void ShowPicture();

    int32_t shownLevel_ = 0;
    int32_t bulletSlot_ = 5;
    bool updating_ = false;
    bool rebuilding_ = false;
    // What a level takes back when its list type changes again.
    std::string lastBullet_;
    std::string lastBulletFont_;
    gui::TFontCharset lastBulletCharset_ = gui::SYMBOL_CHARSET;
    bool lastBulletWide_ = false;
    bool bulletRemembered_ = false;
    std::string lastNumberFormat_ = "%0:s.";
    std::string lastNumberFont_ = "Arial";
    gui::TFontCharset lastNumberCharset_ = gui::ANSI_CHARSET;
};

} // namespace richtext
