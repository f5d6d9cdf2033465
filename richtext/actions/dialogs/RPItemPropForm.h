// The "Properties" dialog of the object at the caret: a picture (Image and
// Layout pages), a horizontal line (Line page) or a table (Table page, and
// Rows and Cells while cells are selected). It is filled from the item,
// keeps every change pending and writes it back as one undo step on OK.
#pragma once

#include "richtext/actions/dialogs/RPBaseForm.h"
#include "richtext/table/RPTableItem.h"

#include <memory>

namespace gui {
class TColorDialog;
class TGraphic;
} // namespace gui

namespace richtext {

class TCustomRichPaneEdit;
class TRPColorCombo;
class TRPOfficeRadioGroup;
class TRPSpinEdit;
class TRPTableItemInfo;
class TRPPicturePreview;

// A border as the border dialog edits it.
struct TRPABorderValues {
    int32_t Width = 0;
    TRPTableBorderStyle Style = rptbColor;
    gui::TColor Color = gui::clWindowText;
    gui::TColor LightColor = gui::clBtnHighlight;
};

// A background placement with its own copy of the picture.
struct TRPABackgroundValues {
    TRPItemBackgroundStyle Style = rpbsColor;
    std::unique_ptr<gui::TGraphic> Picture;
    bool Changed = false;
};

class TfrmRPItemProp : public TfrmRPBase {
public:
    TfrmRPItemProp();
    ~TfrmRPItemProp() override;

    // The open-picture filter of "Change..." and of background pictures.
    std::string GraphicFilter;
    std::string BackgroundGraphicFilter;
    // The colour dialog of every colour combo, the border dialog's too
    // (the control panel's; none allowed).
    gui::TColorDialog* ColorDialog = nullptr;

    // False for an item that is neither a picture, a line nor a table.
    bool SetItem(TCustomRichPaneEdit& Editor);
    void ApplyItem(TCustomRichPaneEdit& Editor);
    void SetTable(TRPTableItemInfo& Table);
    void ApplyTable(TCustomRichPaneEdit& Editor, TRPTableItemInfo& Table);

    // Loads a picture file into the image; a file that cannot be read
    // keeps the previous picture and shows the loading error.
    bool LoadPicture(const std::string& FileName);
    // The picture the image shows (nil before SetItem).
    const gui::TGraphic* Picture() const;

    void Localize() override;
    gui::TButton* GetOkButton() const override { return btnOk; }
    // Runs when the dialog is shown (its caller calls it before the modal
    // run): the colour combos take ColorDialog.
    void FormActivate();

    // Handlers.
    void btnChangeImageClick();
    void cmbColorColorChange();
    // The line-width list shows its samples in the line's colour.
    void cmbBreakColorColorChange();
    void cmbWidthDrawItem(int32_t Index, gui::TCanvas& Canvas, const gui::TRect& Rect,
                          bool Selected);
    void cmbVShiftTypeClick();
    void cmbWTypeClick();
    void cmbHTypeClick();
    void seTableWidthChange();
    void seCellSpacingChange();
    void seCellBestWidthChange();
    void cmbCellBorderColorColorChange();
    void cmbCellBorderLightColorColorChange();
    void btnTopClick(gui::TCheckBox& Button);
    // The sub-dialogs: their OK changes only the values held until OK.
    void btnSpacingClick();
    void btnTableBorderClick();
    void btnCellBordersClick();
    void btnTableBackClick();
    void btnCellBackClick();
    void FormKeyDown(uint16_t& Key, gui::TShiftState Shift);
    // After the cell-border values change: which border controls show.
    void UpdateCellBorderControls();

    // The values held until OK.
    int32_t CellHSpacing = 0, CellVSpacing = 0, BorderHSpacing = 0, BorderVSpacing = 0;
    TRPABorderValues TableBorder, CellBorder;
    TRPABackgroundValues TableBackground, CellsBackground;
    bool CellBorderColorUnset = false, CellBorderLightColorUnset = false;

    gui::TPageControl* pc = nullptr;
    gui::TTabSheet *tsImage = nullptr, *tsImgLayout = nullptr, *tsBreak = nullptr,
                   *tsTable = nullptr, *tsRows = nullptr, *tsCells = nullptr;
    // Image page.
    gui::TLabel* lblPreview = nullptr;
    TRPPicturePreview* img = nullptr;
    gui::TButton* btnChangeImage = nullptr;
    gui::TGroupBox* gbTransp = nullptr;
    gui::TCheckBox* cbTransp = nullptr;
    gui::TLabel* lblTrColor = nullptr;
    TRPColorCombo* cmbColor = nullptr;
    // Layout page.
    gui::TGroupBox *gbVAlign = nullptr, *gbSize = nullptr, *gbSpacing = nullptr, *gbWeb = nullptr;
    gui::TLabel *lblAlignTo = nullptr, *lblVShift = nullptr, *lblWidth = nullptr,
                *lblHeight = nullptr, *lblDefSize = nullptr, *lblSpacing = nullptr,
                *lblAlt = nullptr;
    gui::TComboBox *cmbAlignTo = nullptr, *cmbVShiftType = nullptr, *cmbWType = nullptr,
                   *cmbHType = nullptr;
    TRPSpinEdit *seVShift = nullptr, *seWidth = nullptr, *seHeight = nullptr, *seSpacing = nullptr;
    gui::TEdit* txtAlt = nullptr;
    // Line page.
    gui::TGroupBox* gbBreak = nullptr;
    gui::TLabel *lblBreakColor = nullptr, *lblBreakWidth = nullptr;
    TRPColorCombo* cmbBreakColor = nullptr;
    gui::TComboBox* cmbWidth = nullptr;
    // Table page.
    gui::TGroupBox *gbTableSize = nullptr, *gbTablePrint = nullptr;
    gui::TLabel *lblTableWidth = nullptr, *lblTableColor = nullptr, *lblCellPadding = nullptr,
                *lblCellSpacing = nullptr, *lblHeadingRows = nullptr, *lblHeadingRowsTip = nullptr;
    TRPSpinEdit *seTableWidth = nullptr, *seCellPadding = nullptr, *seCellSpacing = nullptr,
                *seHRC = nullptr;
    gui::TComboBox* cmbTWType = nullptr;
    TRPColorCombo* cmbTableColor = nullptr;
    gui::TButton *btnSpacing = nullptr, *btnTableBack = nullptr, *btnTableBorder = nullptr,
                 *btnCellBorder = nullptr;
    gui::TCheckBox* cbNoSplit = nullptr;
    // Rows page.
    TRPOfficeRadioGroup* rgRowVAlign = nullptr;
    // Cells page.
    gui::TGroupBox *gbCells = nullptr, *gbCellBorder = nullptr;
    gui::TCheckBox *cbCellWidth = nullptr, *cbCellHeight = nullptr;
    TRPSpinEdit *seCellBestWidth = nullptr, *seCellBestHeight = nullptr;
    gui::TComboBox* cmbCellBWType = nullptr;
    gui::TLabel *lblPixels = nullptr, *lblCellColor = nullptr, *lblVS = nullptr,
                *lblCellBorderColor = nullptr, *lblCellBorderLightColor = nullptr;
    TRPColorCombo *cmbCellColor = nullptr, *cmbCellBorderColor = nullptr,
                  *cmbCellBorderLightColor = nullptr;
    gui::TButton* btnCellBack = nullptr;
    TRPOfficeRadioGroup* rgCellVAlign = nullptr;
    // Down: the side shows in every selected cell; grayed: the cells differ.
    gui::TCheckBox *btnTop = nullptr, *btnLeft = nullptr, *btnRight = nullptr, *btnBottom = nullptr;
    gui::TButton *btnOk = nullptr, *btnCancel = nullptr;

private:
    void CreatePages();
    void CreateImagePages();
    void CreateLinePage();
    void CreateTablePage();
    void CreateCellPages();
    void ShowPicture(std::unique_ptr<gui::TGraphic> Picture);
    void AfterPictureChange();
    void SetPicture(TCustomRichPaneEdit& Editor);
    void ApplyPicture(TCustomRichPaneEdit& Editor);
    // The cells' settings, read from the selection / written back.
    void SetCells(TRPTableItemInfo& Table);
    void ApplyCells(TRPTableItemInfo& Table);
    void ApplyCell(TRPTableItemInfo& Table, int32_t Row, int32_t Col);
    // Converts a spin edit between percent (unit 0) and pixels of Size.
    static void SwitchUnit(TRPSpinEdit& Edit, const gui::TComboBox& Unit, int32_t Size);
    void ShowSpacing();
    bool EditBorder(TRPABorderValues& Border, int32_t CaptionMessage);
    void EditBackground(TRPABackgroundValues& Background, gui::TColor ShownBehind);

    std::unique_ptr<gui::TGraphic> picture_;
    int32_t itemAlign_ = 0;
    int32_t vshiftUnit_ = 0, widthUnit_ = 0, heightUnit_ = 0;
};

} // namespace richtext
