/*
 * Shows and changes the properties of the item at hand in the innermost editor: a picture, a line,
 * or a table with its selected cells. SetItem finds the kind of item, hides the pages that do not
 * fit it and fills the rest; ApplyItem looks the item up again and writes the values back as one
 * step. Between the two, the item stays untouched: the picture, spacings, borders and backgrounds
 * wait in fields of the form, some of them edited through further dialogs. For cells, an undecided
 * control (grey, indeterminate or without a choice) marks values that differ and leaves each cell
 * its own.
 */
#include "richtext/actions/dialogs/RPItemPropForm.h"

#include "platform/gui/Bitmap.h"
#include "platform/gui/FileDialog.h"
#include "platform/gui/Icon.h"
#include "platform/rtl/SysUtils.h"
#include "richtext/actions/controls/RPColorCombo.h"
#include "richtext/actions/controls/RPOfficeRadioGroup.h"
#include "richtext/actions/controls/RPPicturePreview.h"
#include "richtext/actions/controls/RPSpinEdit.h"
#include "richtext/actions/dialogs/RPChosenPicture.h"
#include "richtext/actions/dialogs/RPDialogPictures.h"
#include "richtext/actions/dialogs/RPFourSidesForm.h"
#include "richtext/actions/dialogs/RPTableBackForm.h"
#include "richtext/actions/dialogs/RPTableBrdrForm.h"
#include "richtext/actions/framework/RPARoutines.h"
#include "richtext/actions/framework/RPAWidthSamples.h"
#include "richtext/actions/lang/RPALanguages.h"
#include "richtext/actions/lang/RPAMessageNumbers.h"
#include "richtext/editor/RPEditRPData.h"
#include "richtext/editor/RichPaneEdit.h"
#include "richtext/model/RPBreakItem.h"
#include "richtext/model/RPGraphicItem.h"
#include "richtext/model/RPStyleProps.h"
#include "richtext/table/RPTableItem.h"
#include "richtext/table/RPTableRows.h"

#include <cmath>

namespace richtext {

using namespace gui;

namespace {

constexpr int MsgProperties = 381;
constexpr int MsgDefaultSize = 402;
constexpr int MsgShadowColor = 434;
constexpr int MsgColor = 436;
constexpr int MsgTableBorder = 418;
constexpr int MsgCellBorders = 419;
// These are also the positions at which FillUnits adds the two units, so the item index of a unit
// combo is compared with them directly. Changing the order there means changing them here.
constexpr int32_t UnitPercent = 0;
constexpr int32_t UnitPixels = 1;

// The picture's place of a table's or cell's background, copied.
void CopyBackground(TRPABackgroundValues& To, TRPItemBackgroundStyle Style,
                    const TGraphic* Picture) {
    // Changed is left alone, so loading a background into the form does not count as an edit. The
    // picture is cloned because the table or cell keeps its own.
    To.Style = Style;
    To.Picture = Picture ? RPCloneGraphic(*Picture) : nullptr;
}

// Halves go away from zero, also below it: 2.5 gives 3 and -2.5 gives -3.
int32_t Rounded(double Value) {
    return static_cast<int32_t>(std::lround(Value));
}

// A best width from a spin edit and its unit: negative for percent, at
// most 100 percent; 0 for no value.
int32_t BestWidthOf(const TRPSpinEdit& Edit, int32_t Unit) {
    // For example 40 percent gives -40, 150 percent gives -100 and 150 pixels stays 150. A unit
    // index of -1, no unit chosen, counts as pixels.
    if (Edit.GetIndeterminate()) return 0;
    const int32_t value = static_cast<int32_t>(Edit.AsInteger());
    return Unit == UnitPercent ? -std::min(value, 100) : value;
}

// A combo that shows its automatic colour.
bool ShowsAuto(const TRPColorCombo& Combo) {
    return !Combo.GetIndeterminate() && Combo.GetChosenColor() == Combo.AutoColor;
}

// The two units in the current language, the choice kept.
void FillUnits(TComboBox& Combo) {
    // Clearing the list loses the selection, so it is read first. It is kept as an index and not
    // as text, since the texts change with the language.
    const int32_t chosen = Combo.GetItemIndex();
    Combo.SetStyle(csDropDownList);
    Combo.Items().Clear();
    Combo.Items().Add(RPAGetMessage(MsgPercent));
    Combo.Items().Add(RPAGetMessage(MsgPixels));
    Combo.SetItemIndex(chosen);
}

// The box starts undecided, so a value the item does not have stays visibly empty unless something
// fills it in. Boxes that must hold a number at all times are switched over by their callers.
TRPSpinEdit* PlaceSpin(TWinControl& Parent, int32_t L, int32_t T, double Min, double Max) {
    TRPSpinEdit* edit = gui::PlaceControl<TRPSpinEdit>(Parent, L, T, 70, 21);
    edit->MinValue = Min;
    edit->MaxValue = Max;
    edit->SetIndeterminate(true);
    return edit;
}

// The picture of a vertical alignment: a cell (at most twice as wide as
// high) with two lines of text at its top, middle or bottom; the default
// one (the top) in a dotted cell.
void DrawVAlignPicture(TCanvas& Canvas, const TRect& Rect, TRPCellVAlign Align) {
    // The cell is centred in Rect. In a space of 60 by 24 it becomes 48 wide and 24 high.
    const int32_t height = std::min(Rect.Width(), Rect.Height());
    const int32_t width = std::min(Rect.Width(), 2 * height);
    if (height < 10) return;
    const int32_t left = Rect.Left + (Rect.Width() - width) / 2;
    const int32_t top = Rect.Top + (Rect.Height() - height) / 2;
    Canvas.Brush.Style = bsClear;
    Canvas.Pen.Color = clGrayText;
    Canvas.Pen.Width = 1;
    Canvas.Pen.Style = Align == rpcVDefault ? psDot : psSolid;
    Canvas.Rectangle(left, top, left + width, top + height);
    // The dots are for the cell's outline alone; the text lines are drawn solid.
    Canvas.Pen.Style = psSolid;
    // In a cell 24 high the padding is 4 and the gap 3, so the first text line lies at 4 for the
    // top, 10 for the middle and 16 for the bottom alignment, with the second one 3 lower.
    const int32_t pad = std::max<int32_t>(2, height / 6), gap = std::max<int32_t>(2, height / 8);
    const int32_t y = Align == rpcMiddle   ? top + (height - gap) / 2
                      : Align == rpcBottom ? top + height - 1 - pad - gap
                                           : top + pad;
    for (int32_t i = 0; i < 2; ++i) {
        // The second line ends a third of the text width earlier, like the last line of a
        // paragraph: in a cell 48 wide the lines end at 44 and 31.
        const int32_t right = left + width - pad - i * (width - 2 * pad) / 3;
        Canvas.MoveTo(left + pad, y + i * gap);
        Canvas.LineTo(right, y + i * gap);
    }
}

// The vertical alignment group of the Rows and Cells pages.
void FillVAlignItems(TRPOfficeRadioGroup& Group, int32_t Count) {
    // Count may be at most 4, the length of this list. The rows take the first three; the fourth,
    // the default, is for cells. The positions must match the values of TRPCellVAlign, because
    // cells and the button pictures use the item index as the alignment itself.
    static constexpr int kItems[] = {424, 425, 426, 427};
    Group.Items().Clear();
    for (int32_t i = 0; i < Count; ++i)
        Group.Items().Add().SetCaption(RPAGetMessage(kItems[i]));
    Group.SetCaption(RPAGetPaddedMessage(394));
}

// The reverse of ChoiceOfRowAlign. Any other choice, -1 included, gives the top, so a caller that
// means "leave it" has to test for that first.
TRPCellVAlign RowAlignOfChoice(int32_t Choice) {
    return Choice == 1 ? rpcMiddle : Choice == 2 ? rpcBottom : rpcTop;
}

// A row with the default alignment is shown as top, since the row group has no entry for it.
int32_t ChoiceOfRowAlign(TRPCellVAlign Align) {
    return Align == rpcMiddle ? 1 : Align == rpcBottom ? 2 : 0;
}

} // namespace

TfrmRPItemProp::TfrmRPItemProp() {
    SetCaption("Properties");
    Position = poScreenCenter;
    SetClientSize(426, 442);
    CreatePages();
    btnOk = gui::PlaceControl<TButton>(*this, 262, 410, 75, 25);
    btnOk->SetCaption("OK");
    btnOk->SetDefault(true);
    btnOk->ModalResult = mrOk;
    btnCancel = gui::PlaceControl<TButton>(*this, 343, 410, 75, 25);
    btnCancel->SetCaption("Cancel");
    btnCancel->Cancel = true;
    btnCancel->ModalResult = mrCancel;
    OnKeyPreview = [this](TForm&, uint16_t& Key, TShiftState Shift) { FormKeyDown(Key, Shift); };
    FormCreate();
}

TfrmRPItemProp::~TfrmRPItemProp() {
    // The image points at the picture: it goes first.
    if (img) img->SetPicture(nullptr);
}

void TfrmRPItemProp::CreatePages() {
    pc = gui::PlaceControl<TPageControl>(*this, 8, 8, 410, 394);
    tsImage = &pc->AddPage("Image");
    tsImgLayout = &pc->AddPage("Layout");
    tsBreak = &pc->AddPage("Line");
    tsTable = &pc->AddPage("Table");
    tsRows = &pc->AddPage("Rows");
    tsCells = &pc->AddPage("Cells");
    CreateImagePages();
    CreateLinePage();
    CreateTablePage();
    CreateCellPages();
}

void TfrmRPItemProp::CreateImagePages() {
    lblPreview = gui::PlaceControl<TLabel>(*tsImage, 8, 8, 200, 16);
    auto* frame = gui::PlaceControl<TPanel>(*tsImage, 8, 26, 386, 214);
    // The image leaves one pixel of the panel free on each side, so the panel's colour shows as a
    // thin frame.
    frame->SetColor(clBtnShadow);
    img = gui::PlaceControl<TRPPicturePreview>(*frame, 1, 1, 384, 212);
    img->Stretch = true;
    img->OnDblClick = [this](TCustomControl&) { btnChangeImageClick(); };
    btnChangeImage = gui::PlaceControl<TButton>(*tsImage, 294, 246, 100, 25);
    btnChangeImage->OnClick = [this](TButton&) { btnChangeImageClick(); };
    gbTransp = gui::PlaceControl<TGroupBox>(*tsImage, 8, 276, 386, 80);
    cbTransp = gui::PlaceControl<TCheckBox>(*gbTransp, 12, 20, 200, 20);
    lblTrColor = gui::PlaceControl<TLabel>(*gbTransp, 12, 48, 150, 16);
    cmbColor = gui::PlaceControl<TRPColorCombo>(*gbTransp, 170, 44, 120, 22);
    // Left undecided for a picture that is no bitmap; ApplyPicture treats this like the automatic
    // colour.
    cmbColor->SetIndeterminate(true);
    cmbColor->OnColorChange = [this](TRPColorCombo&) { cmbColorColorChange(); };

    gbVAlign = gui::PlaceControl<TGroupBox>(*tsImgLayout, 8, 8, 386, 84);
    lblAlignTo = gui::PlaceControl<TLabel>(*gbVAlign, 12, 24, 90, 16);
    cmbAlignTo = gui::PlaceControl<TComboBox>(*gbVAlign, 110, 20, 260, 21);
    cmbAlignTo->SetStyle(csDropDownList);
    lblVShift = gui::PlaceControl<TLabel>(*gbVAlign, 12, 54, 90, 16);
    seVShift = PlaceSpin(*gbVAlign, 110, 50, -500, 500);
    // The shift has a value at all times, and ApplyPicture reads it without asking whether the box
    // is undecided.
    seVShift->SetIndeterminate(false);
    cmbVShiftType = gui::PlaceControl<TComboBox>(*gbVAlign, 186, 50, 90, 21);
    cmbVShiftType->OnClick = [this](TComboBox&) { cmbVShiftTypeClick(); };

    gbSize = gui::PlaceControl<TGroupBox>(*tsImgLayout, 8, 98, 386, 108);
    lblWidth = gui::PlaceControl<TLabel>(*gbSize, 12, 24, 90, 16);
    seWidth = PlaceSpin(*gbSize, 110, 20, 1, 500);
    cmbWType = gui::PlaceControl<TComboBox>(*gbSize, 186, 20, 90, 21);
    cmbWType->OnClick = [this](TComboBox&) { cmbWTypeClick(); };
    lblHeight = gui::PlaceControl<TLabel>(*gbSize, 12, 54, 90, 16);
    seHeight = PlaceSpin(*gbSize, 110, 50, 1, 500);
    cmbHType = gui::PlaceControl<TComboBox>(*gbSize, 186, 50, 90, 21);
    cmbHType->OnClick = [this](TComboBox&) { cmbHTypeClick(); };
    lblDefSize = gui::PlaceControl<TLabel>(*gbSize, 12, 82, 360, 16);

    gbSpacing = gui::PlaceControl<TGroupBox>(*tsImgLayout, 8, 212, 386, 56);
    lblSpacing = gui::PlaceControl<TLabel>(*gbSpacing, 12, 24, 90, 16);
    seSpacing = PlaceSpin(*gbSpacing, 110, 20, 0, 500);
    gbWeb = gui::PlaceControl<TGroupBox>(*tsImgLayout, 8, 274, 386, 56);
    lblAlt = gui::PlaceControl<TLabel>(*gbWeb, 12, 24, 110, 16);
    txtAlt = gui::PlaceControl<TEdit>(*gbWeb, 130, 20, 240, 21);
}

void TfrmRPItemProp::CreateLinePage() {
    gbBreak = gui::PlaceControl<TGroupBox>(*tsBreak, 8, 8, 386, 90);
    lblBreakColor = gui::PlaceControl<TLabel>(*gbBreak, 12, 26, 90, 16);
    cmbBreakColor = gui::PlaceControl<TRPColorCombo>(*gbBreak, 110, 22, 120, 22);
    cmbBreakColor->AutoColor = clWindowText;
    cmbBreakColor->OnColorChange = [this](TRPColorCombo&) { cmbBreakColorColorChange(); };
    lblBreakWidth = gui::PlaceControl<TLabel>(*gbBreak, 12, 58, 90, 16);
    cmbWidth = gui::PlaceControl<TComboBox>(*gbBreak, 110, 54, 120, 21);
    cmbWidth->SetStyle(csDropDownList);
    cmbWidth->SetItemHeight(16);
    // Entry i stands for a line i + 1 pixels wide; SetItem and ApplyItem convert by the same rule.
    for (int32_t i = 1; i <= 6; ++i)
        cmbWidth->Items().Add(std::to_string(i));
    cmbWidth->OnDrawItem = [this](TComboBox&, int32_t Index, TCanvas& Canvas, const TRect& Rect,
                                  bool Selected) {
        cmbWidthDrawItem(Index, Canvas, Rect, Selected);
    };
}

void TfrmRPItemProp::CreateTablePage() {
    gbTableSize = gui::PlaceControl<TGroupBox>(*tsTable, 8, 8, 386, 210);
    lblTableWidth = gui::PlaceControl<TLabel>(*gbTableSize, 12, 24, 110, 16);
    seTableWidth = PlaceSpin(*gbTableSize, 130, 20, 1, 1000);
    seTableWidth->OnChange = [this](TEdit&) { seTableWidthChange(); };
    cmbTWType = gui::PlaceControl<TComboBox>(*gbTableSize, 206, 20, 90, 21);
    lblTableColor = gui::PlaceControl<TLabel>(*gbTableSize, 12, 54, 110, 16);
    cmbTableColor = gui::PlaceControl<TRPColorCombo>(*gbTableSize, 130, 50, 120, 22);
    cmbTableColor->SetIndeterminate(true);
    btnTableBack = gui::PlaceControl<TButton>(*gbTableSize, 260, 49, 110, 25);
    btnTableBack->OnClick = [this](TButton&) { btnTableBackClick(); };
    lblCellPadding = gui::PlaceControl<TLabel>(*gbTableSize, 12, 86, 110, 16);
    seCellPadding = PlaceSpin(*gbTableSize, 130, 82, 0, 30);
    lblCellSpacing = gui::PlaceControl<TLabel>(*gbTableSize, 12, 118, 110, 16);
    seCellSpacing = PlaceSpin(*gbTableSize, 130, 114, -1, 30);
    seCellSpacing->OnChange = [this](TEdit&) { seCellSpacingChange(); };
    btnSpacing = gui::PlaceControl<TButton>(*gbTableSize, 260, 113, 110, 25);
    btnSpacing->OnClick = [this](TButton&) { btnSpacingClick(); };
    btnTableBorder = gui::PlaceControl<TButton>(*gbTableSize, 12, 170, 170, 25);
    btnTableBorder->OnClick = [this](TButton&) { btnTableBorderClick(); };
    btnCellBorder = gui::PlaceControl<TButton>(*gbTableSize, 200, 170, 170, 25);
    btnCellBorder->OnClick = [this](TButton&) { btnCellBordersClick(); };

    gbTablePrint = gui::PlaceControl<TGroupBox>(*tsTable, 8, 226, 386, 130);
    cbNoSplit = gui::PlaceControl<TCheckBox>(*gbTablePrint, 12, 22, 360, 20);
    lblHeadingRows = gui::PlaceControl<TLabel>(*gbTablePrint, 12, 56, 200, 16);
    seHRC = PlaceSpin(*gbTablePrint, 220, 52, 0, 1000);
    // ApplyTable reads the number of heading rows without a test for an undecided box, so this one
    // starts with a value.
    seHRC->SetIndeterminate(false);
    lblHeadingRowsTip = gui::PlaceControl<TLabel>(*gbTablePrint, 12, 86, 360, 32);
}

void TfrmRPItemProp::CreateCellPages() {
    rgRowVAlign = gui::PlaceControl<TRPOfficeRadioGroup>(*tsRows, 8, 8, 386, 110);
    rgRowVAlign->SetColumns(3);
    rgRowVAlign->SetMargin(5);
    rgRowVAlign->TextAreaHeight = 25;
    rgRowVAlign->Square = true;

    gbCells = gui::PlaceControl<TGroupBox>(*tsCells, 8, 8, 386, 110);
    cbCellWidth = gui::PlaceControl<TCheckBox>(*gbCells, 12, 22, 150, 20);
    // A check means "write this width to the selected cells". SetCells turns the box grey when
    // their widths differ, and ApplyCell then leaves them as they are. The height box works the
    // same way.
    cbCellWidth->SetChecked(true);
    seCellBestWidth = PlaceSpin(*gbCells, 170, 20, 1, 2000);
    seCellBestWidth->OnChange = [this](TEdit&) { seCellBestWidthChange(); };
    cmbCellBWType = gui::PlaceControl<TComboBox>(*gbCells, 246, 20, 90, 21);
    cbCellHeight = gui::PlaceControl<TCheckBox>(*gbCells, 12, 50, 150, 20);
    cbCellHeight->SetChecked(true);
    seCellBestHeight = PlaceSpin(*gbCells, 170, 48, 1, 2000);
    lblPixels = gui::PlaceControl<TLabel>(*gbCells, 246, 52, 90, 16);
    lblCellColor = gui::PlaceControl<TLabel>(*gbCells, 12, 82, 150, 16);
    cmbCellColor = gui::PlaceControl<TRPColorCombo>(*gbCells, 170, 78, 100, 22);
    btnCellBack = gui::PlaceControl<TButton>(*gbCells, 280, 77, 90, 25);
    btnCellBack->OnClick = [this](TButton&) { btnCellBackClick(); };

    rgCellVAlign = gui::PlaceControl<TRPOfficeRadioGroup>(*tsCells, 8, 124, 386, 80);
    rgCellVAlign->SetColumns(4);
    // One line of caption leaves the low buttons room for their pictures.
    rgCellVAlign->TextAreaHeight = 20;
    // Both groups list top, middle, bottom (and the cell's default).
    for (TRPOfficeRadioGroup* group : {rgRowVAlign, rgCellVAlign})
        RPASetGroupPictures(*group, [](TCanvas& Canvas, const TRect& Rect, int32_t Item) {
            DrawVAlignPicture(Canvas, Rect, static_cast<TRPCellVAlign>(Item));
        });

    gbCellBorder = gui::PlaceControl<TGroupBox>(*tsCells, 8, 208, 386, 150);
    lblVS = gui::PlaceControl<TLabel>(*gbCellBorder, 12, 22, 120, 16);
    // The addresses of the fields let one loop create the four boxes and store them.
    TCheckBox** sides[] = {&btnTop, &btnLeft, &btnRight, &btnBottom};
    for (int32_t i = 0; i < 4; ++i) {
        // Two boxes to a line: top and left at height 40, right and bottom at 62. For i = 2 the
        // place is column 12, height 62.
        TCheckBox* side = gui::PlaceControl<TCheckBox>(*gbCellBorder, 12 + (i % 2) * 180,
                                                       40 + (i / 2) * 22, 170, 20);
        side->OnClick = [this, side](TButtonControl&) { btnTopClick(*side); };
        *sides[i] = side;
    }
    lblCellBorderColor = gui::PlaceControl<TLabel>(*gbCellBorder, 12, 94, 150, 16);
    cmbCellBorderColor = gui::PlaceControl<TRPColorCombo>(*gbCellBorder, 170, 90, 100, 22);
    cmbCellBorderColor->AutoColor = clWindowText;
    cmbCellBorderColor->OnColorChange = [this](TRPColorCombo&) { cmbCellBorderColorColorChange(); };
    lblCellBorderLightColor = gui::PlaceControl<TLabel>(*gbCellBorder, 12, 122, 150, 16);
    cmbCellBorderLightColor = gui::PlaceControl<TRPColorCombo>(*gbCellBorder, 170, 118, 100, 22);
    cmbCellBorderLightColor->AutoColor = clBtnFace;
    cmbCellBorderLightColor->OnColorChange = [this](TRPColorCombo&) {
        cmbCellBorderLightColorColorChange();
    };
}

void TfrmRPItemProp::Localize() {
    TfrmRPBase::Localize();
    SetCaption(RPAGetMessage(MsgProperties));
    TTabSheet* sheets[] = {tsImage, tsImgLayout, tsBreak, tsTable, tsRows, tsCells};
    // The page captions have consecutive message numbers from 382 in the order of the list above,
    // so tsBreak, at index 2, takes 384.
    for (int32_t i = 0; i < 6; ++i)
        sheets[i]->SetCaption(RPAGetPaddedMessage(382 + i));
    lblPreview->SetCaption(RPAGetMessage(388));
    gbTransp->SetCaption(RPAGetPaddedMessage(389));
    cbTransp->SetCaption(RPAGetMessage(390));
    lblTrColor->SetCaption(RPAGetMessage(391));
    btnChangeImage->SetCaption(RPAGetMessage(392));
    cmbColor->DefaultCaption = RPAGetMessage(MsgAutomatic);
    gbVAlign->SetCaption(RPAGetPaddedMessage(394));
    lblAlignTo->SetCaption(RPAGetMessage(395));
    cmbAlignTo->Items().Clear();
    cmbAlignTo->Items().Add(RPAGetMessage(396));
    cmbAlignTo->Items().Add(RPAGetMessage(397));
    lblVShift->SetCaption(RPAGetMessage(398));
    // The units are refilled with their selection kept, so switching the language does not change
    // the meaning of a number beside them.
    for (TComboBox* units : {cmbVShiftType, cmbWType, cmbHType, cmbTWType, cmbCellBWType})
        FillUnits(*units);
    gbSize->SetCaption(RPAGetPaddedMessage(399));
    lblWidth->SetCaption(RPAGetMessage(400));
    lblHeight->SetCaption(RPAGetMessage(401));
    gbSpacing->SetCaption(RPAGetPaddedMessage(403));
    lblSpacing->SetCaption(RPAGetMessage(404));
    gbWeb->SetCaption(RPAGetPaddedMessage(405));
    lblAlt->SetCaption(RPAGetMessage(406));
    gbBreak->SetCaption(RPAGetPaddedMessage(407));
    lblBreakColor->SetCaption(RPAGetMessage(408));
    lblBreakWidth->SetCaption(RPAGetMessage(409));
    gbTableSize->SetCaption(RPAGetPaddedMessage(410));
    lblTableWidth->SetCaption(RPAGetMessage(411));
    lblTableColor->SetCaption(RPAGetMessage(412));
    lblCellPadding->SetCaption(RPAGetMessage(413));
    lblCellSpacing->SetCaption(RPAGetMessage(414));
    btnSpacing->SetCaption(RPAGetMessage(415));
    btnTableBorder->SetCaption(RPAGetMessage(416));
    btnCellBorder->SetCaption(RPAGetMessage(417));
    btnTableBack->SetCaption(RPAGetMessage(437));
    gbTablePrint->SetCaption(RPAGetPaddedMessage(420));
    cbNoSplit->SetCaption(RPAGetMessage(421));
    lblHeadingRows->SetCaption(RPAGetMessage(422));
    lblHeadingRowsTip->SetCaption(RPAGetMessage(423));
    FillVAlignItems(*rgRowVAlign, 3);
    FillVAlignItems(*rgCellVAlign, 4);
    gbCells->SetCaption(RPAGetPaddedMessage(428));
    cbCellWidth->SetCaption(RPAGetMessage(429));
    cbCellHeight->SetCaption(RPAGetMessage(430));
    lblPixels->SetCaption(RPAGetMessage(MsgPixels));
    lblCellColor->SetCaption(RPAGetMessage(431));
    btnCellBack->SetCaption(RPAGetMessage(437));
    gbCellBorder->SetCaption(RPAGetPaddedMessage(432));
    lblVS->SetCaption(RPAGetMessage(433));
    // The label of the other border colour is missing here because its text depends on the border
    // style; UpdateCellBorderControls sets it.
    lblCellBorderLightColor->SetCaption(RPAGetMessage(435));
    // The keys named in the hints are those FormKeyDown handles, so the two have to change
    // together.
    const std::pair<TCheckBox*, std::pair<int, const char*>> sides[] = {
        {btnTop, {219, " (Ctrl+T)|"}},
        {btnLeft, {218, " (Ctrl+L)|"}},
        {btnRight, {220, " (Ctrl+R)|"}},
        {btnBottom, {221, " (Ctrl+B)|"}}};
    for (const auto& [button, hint] : sides) {
        button->SetCaption(RPAGetMessage(hint.first));
        button->SetHint(RPAGetMessage(hint.first) + hint.second);
    }
    btnOk->SetCaption(RPAGetMessage(MsgOk));
    btnCancel->SetCaption(RPAGetMessage(MsgCancel));
}

// Hands the form's colour dialog on to the combos. It copies the pointer, so ColorDialog has to be
// set before this runs.
void TfrmRPItemProp::FormActivate() {
    for (TRPColorCombo* combo : {cmbColor, cmbBreakColor, cmbTableColor, cmbCellColor,
                                 cmbCellBorderColor, cmbCellBorderLightColor})
        combo->ColorDialog = ColorDialog;
}

const TGraphic* TfrmRPItemProp::Picture() const {
    return picture_.get();
}

// ---- pictures ----

void TfrmRPItemProp::ShowPicture(std::unique_ptr<TGraphic> Picture) {
    // The preview points at the picture without owning it. It has to turn to the new one before
    // the assignment below destroys the old one.
    img->SetPicture(Picture.get());
    picture_ = std::move(Picture);
}

// Brings the controls that depend on the kind and size of the picture up to date. Without a
// picture the natural size is shown as 0 by 0.
void TfrmRPItemProp::AfterPictureChange() {
    const int32_t w = picture_ ? picture_->GetWidth() : 0;
    const int32_t h = picture_ ? picture_->GetHeight() : 0;
    lblDefSize->SetCaption(rtl::Format(RPAGetMessage(MsgDefaultSize), {w, h}));
    // The transparency settings belong to bitmaps; for other graphics, and for none, the group is
    // hidden.
    gbTransp->SetVisible(dynamic_cast<const TBitmap*>(picture_.get()) != nullptr);
}

// Puts the picture of a file into the form, not yet into the document. If it cannot be loaded, the
// former picture stays and the result is false.
bool TfrmRPItemProp::LoadPicture(const std::string& FileName) {
    std::unique_ptr<TGraphic> loaded = RPALoadChosenPicture(FileName);
    const bool ok = loaded != nullptr;
    if (ok) ShowPicture(std::move(loaded));
    AfterPictureChange();
    return ok;
}

void TfrmRPItemProp::btnChangeImageClick() {
    TOpenPictureDialog dialog;
    dialog.Filter = GraphicFilter;
    if (dialog.Execute())
        LoadPicture(dialog.FileName);
    else
        AfterPictureChange();
}

// The current item of Editor must be a picture: the cast below is not checked, and SetItem makes
// sure of it before calling.
void TfrmRPItemProp::SetPicture(TCustomRichPaneEdit& Editor) {
    auto& item = static_cast<TRPGraphicItemInfo&>(*Editor.GetCurrentItem());
    HelpContext = 90800;
    for (TTabSheet* sheet : {tsBreak, tsTable, tsCells, tsRows})
        HideTabSheet(*sheet);
    pc->SetActivePage(tsImage);
    // The form works on a copy, so changes made here reach the document just through ApplyPicture.
    ShowPicture(item.Image ? RPCloneGraphic(*item.Image) : nullptr);
    if (const auto* bitmap = dynamic_cast<const TBitmap*>(picture_.get())) {
        cbTransp->SetChecked(bitmap->GetTransparent());
        // The bitmap's own colour counts in the fixed mode alone; in the automatic mode the combo
        // shows its automatic entry.
        cmbColor->SetChosenColor(bitmap->GetTransparentMode() == tmFixed
                                     ? bitmap->GetTransparentColor()
                                     : cmbColor->AutoColor);
    }
    // The list offers just baseline and middle. An item with another alignment shows no choice,
    // and the value kept here lets ApplyPicture give it back unchanged.
    itemAlign_ = item.VAlign;
    cmbAlignTo->SetItemIndex(item.VAlign == rpvaBaseline ? 0 : item.VAlign == rpvaMiddle ? 1 : -1);
    seVShift->SetValue(item.VShift);
    vshiftUnit_ = item.VShiftAbs ? UnitPixels : UnitPercent;
    cmbVShiftType->SetItemIndex(vshiftUnit_);
    // The units last shown are remembered so that the click handlers can tell a real change of
    // unit from a click on the same entry.
    widthUnit_ = heightUnit_ = UnitPixels;
    cmbWType->SetItemIndex(UnitPixels);
    cmbHType->SetItemIndex(UnitPixels);
    // A stored size of 0 leaves the box undecided, and ApplyPicture writes an undecided box back
    // as 0.
    if (item.ImageWidth > 0) seWidth->SetValue(item.ImageWidth);
    if (item.ImageHeight > 0) seHeight->SetValue(item.ImageHeight);
    AfterPictureChange();
    // The size group is hidden for icons; its boxes still keep what was loaded, so applying writes
    // the same size back.
    gbSize->SetVisible(dynamic_cast<const TIcon*>(picture_.get()) == nullptr);
    seSpacing->SetValue(item.Spacing);
    txtAlt->SetText(item.Alt);
}

// Returns false, with nothing filled in, when the current item is no picture, line or table, or
// when there is none: each cast then gives null.
bool TfrmRPItemProp::SetItem(TCustomRichPaneEdit& Editor) {
    TCustomRichPaneEdit& inner = Editor.GetInnermostEditor();
    TCustomRPItemInfo* item = inner.GetCurrentItem();
    if (dynamic_cast<TRPGraphicItemInfo*>(item)) {
        SetPicture(inner);
        return true;
    }
    if (auto* line = dynamic_cast<TRPBreakItemInfo*>(item)) {
        HelpContext = 90900;
        for (TTabSheet* sheet : {tsImage, tsImgLayout, tsTable, tsCells, tsRows})
            HideTabSheet(*sheet);
        pc->SetActivePage(tsBreak);
        cmbBreakColor->SetChosenColor(line->Color);
        // The list ends at 6 pixels and begins at 1. A width of 3 selects index 2, a width of 9 is
        // shown as 6, and 0 is shown as 1.
        cmbWidth->SetItemIndex(line->LineWidth == 0 ? 0
                                                    : std::min<int32_t>(line->LineWidth, 6) - 1);
        return true;
    }
    if (auto* table = dynamic_cast<TRPTableItemInfo*>(item)) {
        SetTable(*table);
        return true;
    }
    return false;
}

// Needs a picture in picture_, which ApplyItem tests. The graphic is replaced first and the other
// properties follow one by one, with a single reformat at the end.
void TfrmRPItemProp::ApplyPicture(TCustomRichPaneEdit& Editor) {
    // The copy is handed over to the item, while the form keeps its own picture for the preview.
    std::unique_ptr<TGraphic> graphic = RPCloneGraphic(*picture_);
    if (auto* bitmap = dynamic_cast<TBitmap*>(graphic.get())) {
        bitmap->SetTransparent(cbTransp->GetChecked());
        if (ShowsAuto(*cmbColor) || cmbColor->GetIndeterminate()) {
            bitmap->SetTransparentMode(tmAuto);
        } else {
            bitmap->SetTransparentMode(tmFixed);
            bitmap->SetTransparentColor(cmbColor->GetChosenColor());
        }
    }
    // The natural size is read now because the graphic is moved away in the call below;
    // percentages are taken from it.
    const int32_t w = graphic->GetWidth(), h = graphic->GetHeight();
    // Without a choice the item keeps its own alignment.
    const int32_t choice = cmbAlignTo->GetItemIndex();
    const TRPVAlign align = choice < 0    ? static_cast<TRPVAlign>(itemAlign_)
                            : choice == 0 ? rpvaBaseline
                                          : rpvaMiddle;
    Editor.ChangeCurrentPictureInfo(Editor.GetCurrentItemText(), std::move(graphic), align,
                                    Editor.GetCurrentItemTag());
    // The old width is measured before the size, shift and spacing change, and the reformat below
    // takes it. Any further property change belongs between these two calls.
    const int32_t oldWidth = Editor.MeasureCurrentItemBeforeChange();
    // Turns a box into pixels: 50 percent of a natural 200 gives 100. An undecided box gives 0,
    // the value SetPicture shows as undecided.
    auto size = [](const TRPSpinEdit& Edit, int32_t Unit, int32_t Natural) {
        if (Edit.GetIndeterminate()) return 0;
        return Unit == UnitPixels ? static_cast<int32_t>(Edit.AsInteger())
                                  : Rounded(Natural * Edit.GetValue() / 100);
    };
    Editor.ChangeCurrentItemExtraIntProperty(rpeipImageWidth,
                                             size(*seWidth, cmbWType->GetItemIndex(), w), false);
    Editor.ChangeCurrentItemExtraIntProperty(rpeipImageHeight,
                                             size(*seHeight, cmbHType->GetItemIndex(), h), false);
    // The stored shift is either pixels or percent, and this flag says which, so it is written
    // together with the number.
    Editor.ChangeCurrentItemExtraIntProperty(
        rpeipVShiftAbs, cmbVShiftType->GetItemIndex() == UnitPixels ? 1 : 0, false);
    Editor.ChangeCurrentItemExtraIntProperty(rpeipVShift, Rounded(seVShift->GetValue()), false);
    if (!seSpacing->GetIndeterminate())
        Editor.ChangeCurrentItemExtraIntProperty(
            rpeipSpacing, static_cast<int32_t>(seSpacing->AsInteger()), false);
    Editor.ChangeCurrentItemExtraStrProperty(rpespAlt, txtAlt->GetText(), false);
    Editor.ReformatCurrentItemAfterChange(oldWidth);
    Editor.Change();
}

// Looks up the item again instead of keeping a pointer from SetItem, so the same item must still
// be the current one. A picture item is left alone if the form holds no picture.
void TfrmRPItemProp::ApplyItem(TCustomRichPaneEdit& Editor) {
    TCustomRichPaneEdit& inner = Editor.GetInnermostEditor();
    TCustomRPItemInfo* item = inner.GetCurrentItem();
    // All the property changes of one dialog are bundled into one step.
    RPAModifyInOneStep(inner, [&] {
        if (dynamic_cast<TRPGraphicItemInfo*>(item) && picture_) {
            ApplyPicture(inner);
        } else if (dynamic_cast<TRPBreakItemInfo*>(item)) {
            // Index 0 stands for a width of 1, the reverse of what SetItem does.
            inner.ChangeCurrentBreakInfo(static_cast<uint8_t>(cmbWidth->GetItemIndex() + 1),
                                         TRPBreakLineStyle(0), cmbBreakColor->GetChosenColor(),
                                         inner.GetCurrentItemTag());
        } else if (auto* table = dynamic_cast<TRPTableItemInfo*>(item)) {
            ApplyTable(inner, *table);
        }
    });
}

// Converts the number when its unit has just changed: Unit already shows the new one, and as there
// are two, the old one is the other. With Size 200, 50 pixels become 25 percent and 25 percent
// become 50 pixels. Rounding can lose a little on the way: with 300, 100 pixels give 33 percent,
// which gives 99 pixels.
void TfrmRPItemProp::SwitchUnit(TRPSpinEdit& Edit, const TComboBox& Unit, int32_t Size) {
    // A Size of 0, no picture, would be a division by zero below; the number then stays as it is
    // under the new unit.
    if (Edit.GetIndeterminate() || Size == 0) return;
    const double value = Edit.GetValue();
    Edit.SetValue(Unit.GetItemIndex() == UnitPixels ? Rounded(Size * value / 100)
                                                    : Rounded(value * 100 / Size));
}

void TfrmRPItemProp::cmbVShiftTypeClick() {
    // While the form is being filled the number already fits its unit. Without the second test a
    // click on the unit already chosen would convert the number once more.
    if (!Showing() || cmbVShiftType->GetItemIndex() == vshiftUnit_) return;
    vshiftUnit_ = cmbVShiftType->GetItemIndex();
    // A shift in percent is measured against the height of the picture.
    SwitchUnit(*seVShift, *cmbVShiftType, picture_ ? picture_->GetHeight() : 0);
}

void TfrmRPItemProp::cmbWTypeClick() {
    if (!Showing() || cmbWType->GetItemIndex() == widthUnit_) return;
    widthUnit_ = cmbWType->GetItemIndex();
    SwitchUnit(*seWidth, *cmbWType, picture_ ? picture_->GetWidth() : 0);
}

void TfrmRPItemProp::cmbHTypeClick() {
    if (!Showing() || cmbHType->GetItemIndex() == heightUnit_) return;
    heightUnit_ = cmbHType->GetItemIndex();
    SwitchUnit(*seHeight, *cmbHType, picture_ ? picture_->GetHeight() : 0);
}

void TfrmRPItemProp::cmbColorColorChange() {
    // Picking a colour implies transparency. While SetPicture fills the form this must not happen,
    // or it would tick the box for an opaque bitmap.
    if (Showing()) cbTransp->SetChecked(true);
}

// ---- lines ----

void TfrmRPItemProp::cmbBreakColorColorChange() {
    // The samples in the width list are drawn in the chosen colour, so they have to be painted
    // anew.
    cmbWidth->Repaint();
}

void TfrmRPItemProp::cmbWidthDrawItem(int32_t Index, TCanvas& Canvas, const TRect& Rect,
                                      bool Selected) {
    // The sample draws one pixel more than its width: entry i is i + 1 wide.
    RPADrawLineWidthItem(Canvas, Rect, Index, cmbBreakColor->GetChosenColor(), Selected);
}

// ---- tables ----

void TfrmRPItemProp::ShowSpacing() {
    // One box stands for four spacings and can show a number just when all are equal. Otherwise it
    // is undecided, and the four fields keep their separate values for ApplyTable.
    const bool same = CellHSpacing == CellVSpacing && CellHSpacing == BorderHSpacing &&
                      CellHSpacing == BorderVSpacing;
    if (same)
        seCellSpacing->SetValue(CellHSpacing);
    else
        seCellSpacing->SetIndeterminate(true);
}

// Loads the table's values into the controls and the pending fields. The cell pages follow if the
// table reports cells to edit.
void TfrmRPItemProp::SetTable(TRPTableItemInfo& Table) {
    HelpContext = 91000;
    for (TTabSheet* sheet : {tsBreak, tsImage, tsImgLayout})
        HideTabSheet(*sheet);
    pc->SetActivePage(tsTable);
    // The sign carries the unit: 300 is shown as 300 pixels, -50 as 50 percent. With 0 both the
    // number and the unit stay without a value.
    if (Table.BestWidth > 0) {
        cmbTWType->SetItemIndex(UnitPixels);
        seTableWidth->SetValue(Table.BestWidth);
    } else if (Table.BestWidth < 0) {
        cmbTWType->SetItemIndex(UnitPercent);
        seTableWidth->SetValue(-Table.BestWidth);
    }
    // The box says the opposite of the stored option, which allows rows to be split; ApplyTable
    // turns it round again.
    cbNoSplit->SetChecked(!Table.PrintOptions.Contains(rptoRowsSplit));
    seHRC->SetValue(Table.HeadingRowCount);
    cmbTableColor->SetChosenColor(Table.Color);
    seCellPadding->SetValue(Table.GetCellPadding());
    CellHSpacing = Table.CellHSpacing;
    CellVSpacing = Table.CellVSpacing;
    BorderHSpacing = Table.BorderHSpacing;
    BorderVSpacing = Table.BorderVSpacing;
    ShowSpacing();
    TableBorder = {Table.BorderWidth, Table.BorderStyle, Table.BorderColor, Table.BorderLightColor};
    CellBorder = {Table.CellBorderWidth, Table.CellBorderStyle, Table.CellBorderColor,
                  Table.CellBorderLightColor};
    CopyBackground(TableBackground, Table.GetBackgroundStyle(), Table.GetBackgroundImage());
    TRPCellRect rect;
    // Hiding both pages also tells ApplyTable, which asks for the Rows page, that there are no
    // cells to write.
    if (!Table.GetSelectionBounds(true, rect)) {
        HideTabSheet(*tsCells);
        HideTabSheet(*tsRows);
        return;
    }
    // This order matters: SetCells finds out whether the cells have border colours of their own,
    // and UpdateCellBorderControls uses the answer.
    SetCells(Table);
    UpdateCellBorderControls();
}

// The first selected cell fills the controls, and each later one is compared with it; any
// difference makes that control undecided. Comparing with the first cell is enough, because if no
// cell differs from it they are all alike.
void TfrmRPItemProp::SetCells(TRPTableItemInfo& Table) {
    int32_t editedRow = -1, editedCol = -1;
    bool pictureTaken = false;
    // The cell being edited has the first say about the background. If it has no picture, the
    // selected cells are tried in turn until one has.
    if (Table.GetOpenCellEditor(editedRow, editedCol)) {
        const TRPTableCellData& cell = *Table.GetCell(editedRow, editedCol);
        CopyBackground(CellsBackground, cell.GetBackgroundStyle(), cell.GetBackgroundImage());
        pictureTaken = CellsBackground.Picture != nullptr;
    }
    const TRPTableCellData* first = nullptr;
    int32_t lastRow = -1;
    bool rowShown = false;
    TCheckBox* sides[] = {btnLeft, btnTop, btnRight, btnBottom};
    auto sideOf = [](const TRPTableCellData& Cell, int32_t Side) {
        const TRPBooleanRect& b = *Cell.VisibleBorders;
        return Side == 0 ? b.Left : Side == 1 ? b.Top : Side == 2 ? b.Right : b.Bottom;
    };
    RPAForEachSelectedCell(Table, [&](int32_t Row, int32_t, TRPTableCellData& cell) {
        if (!pictureTaken) {
            CopyBackground(CellsBackground, cell.GetBackgroundStyle(), cell.GetBackgroundImage());
            pictureTaken = CellsBackground.Picture != nullptr;
        }
        if (!first) {
            first = &cell;
            if (cell.BestWidth != 0) {
                // The number is shown without its sign, which goes into the unit: -30 becomes 30
                // percent.
                seCellBestWidth->SetValue(std::abs(cell.BestWidth));
                cmbCellBWType->SetItemIndex(cell.BestWidth > 0 ? UnitPixels : UnitPercent);
            }
            if (cell.BestHeight > 0) seCellBestHeight->SetValue(cell.BestHeight);
            cmbCellColor->SetChosenColor(cell.Color);
            // The entries stand in the order of the alignment values, so the value is the index.
            rgCellVAlign->SetItemIndex(cell.VAlign);
            for (int32_t s = 0; s < 4; ++s)
                sides[s]->SetChecked(sideOf(cell, s));
            cmbCellBorderColor->SetChosenColor(cell.BorderColor);
            cmbCellBorderLightColor->SetChosenColor(cell.BorderLightColor);
            // clNone means that the cell has no border colour of its own. The flags are set after
            // the combos, so that a change event from those cannot overwrite them.
            CellBorderColorUnset = cell.BorderColor == clNone;
            CellBorderLightColorUnset = cell.BorderLightColor == clNone;
        } else {
            // A value the cells do not share is shown as undecided.
            if (cell.BestWidth != first->BestWidth) cbCellWidth->SetState(cbGrayed);
            if (cell.BestHeight != first->BestHeight) cbCellHeight->SetState(cbGrayed);
            if (cell.Color != first->Color) cmbCellColor->SetIndeterminate(true);
            if (cell.VAlign != first->VAlign) rgCellVAlign->SetItemIndex(-1);
            for (int32_t s = 0; s < 4; ++s)
                if (sideOf(cell, s) != sideOf(*first, s)) {
                    // Grey has to be allowed for as long as the cells disagree; btnTopClick takes
                    // it back once the user decides.
                    sides[s]->SetAllowGrayed(true);
                    sides[s]->SetState(cbGrayed);
                }
            if (cell.BorderColor != first->BorderColor) {
                cmbCellBorderColor->SetIndeterminate(true);
                // With mixed colours the combo must stay undecided and not turn to the table's
                // colour.
                CellBorderColorUnset = false;
            }
            if (cell.BorderLightColor != first->BorderLightColor) {
                cmbCellBorderLightColor->SetIndeterminate(true);
                CellBorderLightColorUnset = false;
            }
        }
        // A row's alignment is looked at when the walk enters the row, not again for each of its
        // cells.
        if (Row != lastRow) {
            lastRow = Row;
            const TRPCellVAlign align = Table.Rows->GetRow(Row)->VAlign;
            if (!rowShown) {
                rowShown = true;
                rgRowVAlign->SetItemIndex(ChoiceOfRowAlign(align));
            } else if (rgRowVAlign->GetItemIndex() != ChoiceOfRowAlign(align)) {
                rgRowVAlign->SetItemIndex(-1);
            }
        }
        return true;
    });
    // Unlike the border sides, these two can be clicked back to grey, so the user may return to
    // leaving the widths or heights alone.
    for (TCheckBox* grey : {cbCellWidth, cbCellHeight})
        if (grey->GetState() == cbGrayed) grey->SetAllowGrayed(true);
}

// Fits the border controls to the pending cell border, after loading and after each change in the
// border dialog. With a width of 0 the whole group is hidden, and ApplyCell then leaves sides and
// colours as they are.
void TfrmRPItemProp::UpdateCellBorderControls() {
    gbCellBorder->SetVisible(CellBorder.Width != 0);
    if (CellBorder.Width == 0) return;
    // The plain colour style needs one colour, the two coloured relief styles need a shadow and a
    // light one, and the other styles need none.
    const bool colored = CellBorder.Style == rptbColor;
    const bool both = CellBorder.Style == rptbRaisedColor || CellBorder.Style == rptbLoweredColor;
    lblCellBorderColor->SetVisible(colored || both);
    cmbCellBorderColor->SetVisible(colored || both);
    lblCellBorderLightColor->SetVisible(both);
    cmbCellBorderLightColor->SetVisible(both);
    lblCellBorderColor->SetCaption(RPAGetMessage(colored ? MsgColor : MsgShadowColor));
    cmbCellBorderColor->AutoColor = CellBorder.Color;
    cmbCellBorderLightColor->AutoColor = CellBorder.LightColor;
    // A cell without its own colour shows the table's. When that has changed, the combo has to
    // follow, or ShowsAuto would fail and ApplyCell would store the old colour as the cell's own.
    if (CellBorderColorUnset && !cmbCellBorderColor->GetIndeterminate())
        cmbCellBorderColor->SetChosenColor(cmbCellBorderColor->AutoColor);
    if (CellBorderLightColorUnset && !cmbCellBorderLightColor->GetIndeterminate())
        cmbCellBorderLightColor->SetChosenColor(cmbCellBorderLightColor->AutoColor);
}

// Keeps the flag in step with the user's choice: the automatic entry means no colour of the cell's
// own. An undecided combo says nothing about it, so the flag stays.
void TfrmRPItemProp::cmbCellBorderColorColorChange() {
    if (!cmbCellBorderColor->GetIndeterminate())
        CellBorderColorUnset = ShowsAuto(*cmbCellBorderColor);
}

void TfrmRPItemProp::cmbCellBorderLightColorColorChange() {
    if (!cmbCellBorderLightColor->GetIndeterminate())
        CellBorderLightColorUnset = ShowsAuto(*cmbCellBorderLightColor);
}

// A table without a width has no unit chosen either, and ApplyTable skips a width that lacks one.
// So the first number typed selects pixels.
void TfrmRPItemProp::seTableWidthChange() {
    if (Showing() && !seTableWidth->GetIndeterminate() && cmbTWType->GetItemIndex() < 0)
        cmbTWType->SetItemIndex(UnitPixels);
}

// The same rule for cells: a number typed without a unit is shown as pixels, which is also how
// BestWidthOf reads it.
void TfrmRPItemProp::seCellBestWidthChange() {
    if (Showing() && !seCellBestWidth->GetIndeterminate() && cmbCellBWType->GetItemIndex() < 0)
        cmbCellBWType->SetItemIndex(UnitPixels);
}

// A number typed into the one box goes to all four spacings. Filling the form or an undecided box
// must not do so, or it would level spacings that differ.
void TfrmRPItemProp::seCellSpacingChange() {
    if (!Showing() || seCellSpacing->GetIndeterminate()) return;
    const int32_t value = static_cast<int32_t>(seCellSpacing->AsInteger());
    CellHSpacing = CellVSpacing = BorderHSpacing = BorderVSpacing = value;
}

void TfrmRPItemProp::btnTopClick(TCheckBox& Button) {
    // A click decides the side for every cell.
    if (Button.GetState() == cbGrayed) Button.SetState(cbChecked);
    // From now on the box has two states, and ApplyCell writes the side to each selected cell.
    Button.SetAllowGrayed(false);
}

void TfrmRPItemProp::btnSpacingClick() {
    // Between cells on the top and bottom boxes, from the table's border
    // to the cells on the left and right ones.
    TfrmRPSpacing dialog;
    // The order of the values here, in GetValues and in the list of pending fields is the same and
    // has to stay so.
    dialog.SetValues(BorderHSpacing, CellHSpacing, BorderVSpacing, CellVSpacing, true, true, true,
                     true);
    if (dialog.ShowModal() != mrOk) return;
    int32_t values[4];
    bool valid[4];
    dialog.GetValues(values[0], values[1], values[2], values[3], valid[0], valid[1], valid[2],
                     valid[3]);
    int32_t* pending[4] = {&BorderHSpacing, &CellHSpacing, &BorderVSpacing, &CellVSpacing};
    // A box left without a valid number keeps the former spacing.
    for (int32_t i = 0; i < 4; ++i)
        if (valid[i]) *pending[i] = values[i];
    ShowSpacing();
}

// Edits a pending border in its own dialog. Border changes, and the result is true, just when the
// user accepts; the table itself is not touched until ApplyTable.
bool TfrmRPItemProp::EditBorder(TRPABorderValues& Border, int32_t CaptionMessage) {
    TfrmRPTableBrdr dialog;
    dialog.ColorDialog = ColorDialog;
    dialog.SetFormCaption(RPAGetMessage(CaptionMessage));
    dialog.SetBorder(Border.Style, Border.LightColor, Border.Color, Border.Width);
    dialog.FormActivate();
    if (dialog.ShowModal() != mrOk) return false;
    dialog.GetBorder(Border.Style, Border.LightColor, Border.Color, Border.Width);
    return true;
}

void TfrmRPItemProp::btnTableBorderClick() {
    EditBorder(TableBorder, MsgTableBorder);
}

void TfrmRPItemProp::btnCellBordersClick() {
    // The style and width of the cell border decide which colour boxes show, so they are brought
    // up to date. The table border has no such controls on the form.
    if (EditBorder(CellBorder, MsgCellBorders)) UpdateCellBorderControls();
}

// Lets the user edit a pending background, with ShownBehind as the colour passed to the dialog for
// display. After a cancel the former values stay.
void TfrmRPItemProp::EditBackground(TRPABackgroundValues& Background, TColor ShownBehind) {
    TfrmRPTableBack dialog;
    dialog.OpenFilter = BackgroundGraphicFilter;
    dialog.SetBackground(ShownBehind, Background.Style, Background.Picture.get());
    if (dialog.ShowModal() != mrOk) return;
    dialog.GetBackground(Background.Style, Background.Picture);
    // The mark is set on every accepted dialog, even if the values are the same. Without it
    // ApplyTable and ApplyCell leave the stored background alone, which lets cells keep different
    // ones.
    Background.Changed = true;
}

void TfrmRPItemProp::btnTableBackClick() {
    EditBackground(TableBackground,
                   cmbTableColor->GetIndeterminate() ? clNone : cmbTableColor->GetChosenColor());
}

void TfrmRPItemProp::btnCellBackClick() {
    EditBackground(CellsBackground, clNone);
}

// Toggles a border side by Ctrl and its letter, as long as the cell borders can be edited at all.
// Other keys pass through unchanged.
void TfrmRPItemProp::FormKeyDown(uint16_t& Key, TShiftState Shift) {
    if (!IsTabVisible(*tsCells) || !gbCellBorder->GetVisible() || !Shift.Contains(ssCtrl)) return;
    TCheckBox* button = Key == 'B'   ? btnBottom
                        : Key == 'L' ? btnLeft
                        : Key == 'R' ? btnRight
                        : Key == 'T' ? btnTop
                                     : nullptr;
    if (!button) return;
    // A grey side counts as not checked, so the key turns it on. btnTopClick then settles it as a
    // click with the mouse would.
    button->SetChecked(button->GetState() != cbChecked);
    btnTopClick(*button);
    // Zero marks the key as used, so the focused control does not get it as well.
    Key = 0;
}

// Writes the whole form to the table. The item's width is measured before the first change and
// passed to the reformat after the last, so new properties belong between the two.
void TfrmRPItemProp::ApplyTable(TCustomRichPaneEdit& Editor, TRPTableItemInfo& Table) {
    const int32_t itemNo = Table.GetOwnItemNo();
    const int32_t oldWidth = Editor.EditData().MeasureItemBeforeChange(itemNo);
    // An empty or zero width takes the table's width away. A number without a unit writes nothing
    // and leaves the stored width.
    if (seTableWidth->GetIndeterminate() || seTableWidth->AsInteger() == 0)
        Table.SetIntProperty("BestWidth", 0);
    else if (cmbTWType->GetItemIndex() >= 0)
        Table.SetIntProperty("BestWidth", BestWidthOf(*seTableWidth, cmbTWType->GetItemIndex()));
    if (!cmbTableColor->GetIndeterminate())
        Table.SetIntProperty("Color", cmbTableColor->GetChosenColor());
    if (!seCellPadding->GetIndeterminate())
        Table.SetIntProperty("CellPadding", seCellPadding->AsInteger());
    // These are written without a test, because SetTable loaded the fields from the table: what
    // the user did not touch goes back as it was. Spacings that differ survive in this way even
    // though their box is undecided.
    const std::pair<const char*, int64_t> always[] = {
        {"CellHSpacing", CellHSpacing},
        {"CellVSpacing", CellVSpacing},
        {"BorderHSpacing", BorderHSpacing},
        {"BorderVSpacing", BorderVSpacing},
        {"BorderWidth", TableBorder.Width},
        {"BorderStyle", TableBorder.Style},
        {"BorderColor", TableBorder.Color},
        {"BorderLightColor", TableBorder.LightColor},
        {"CellBorderWidth", CellBorder.Width},
        {"CellBorderColor", CellBorder.Color},
        {"CellBorderLightColor", CellBorder.LightColor},
        {"CellBorderStyle", CellBorder.Style}};
    for (const auto& [name, value] : always)
        Table.SetIntProperty(name, value);
    if (TableBackground.Changed) {
        Table.SetIntProperty("BackgroundStyle", TableBackground.Style);
        Table.SetBackgroundImage(TableBackground.Picture.get());
    }
    // One option is changed in a copy and the rest of the set is written back as found.
    TRPTablePrintOptions print = Table.PrintOptions;
    print.Set(rptoRowsSplit, !cbNoSplit->GetChecked());
    Table.SetIntProperty("PrintOptions", static_cast<int64_t>(print.Mask()));
    Table.SetIntProperty("HeadingRowCount", Rounded(seHRC->GetValue()));
    // SetTable hides the Rows page together with the Cells page, so asking for one of them is
    // enough.
    if (IsTabVisible(*tsRows)) ApplyCells(Table);
    Editor.EditData().ReformatItemAfterChange(itemNo, oldWidth);
    Editor.Change();
}

void TfrmRPItemProp::ApplyCells(TRPTableItemInfo& Table) {
    // The Cells page applies whether or not the rows were given an
    // alignment: a mixed-alignment selection keeps the user's cell edits.
    const int32_t rowChoice = rgRowVAlign->GetItemIndex();
    int32_t lastRow = -1;
    RPAForEachSelectedCell(Table, [&](int32_t Row, int32_t Col, TRPTableCellData&) {
        ApplyCell(Table, Row, Col);
        // The row is set when the walk enters it. With no choice in the group, as after a mixed
        // selection, each row keeps its alignment.
        if (Row != lastRow && rowChoice >= 0) Table.SetRowVAlign(Row, RowAlignOfChoice(rowChoice));
        lastRow = Row;
        return true;
    });
}

// Writes to one cell the values the form has decided; each undecided control leaves the cell's own
// value in place.
void TfrmRPItemProp::ApplyCell(TRPTableItemInfo& Table, int32_t Row, int32_t Col) {
    if (CellsBackground.Changed) {
        Table.SetCellIntProperty("BackgroundStyle", CellsBackground.Style, Row, Col);
        Table.SetCellBackgroundImage(CellsBackground.Picture.get(), Row, Col);
    }
    // Grey and unchecked both mean "leave it". A checked box beside an empty number writes 0,
    // which takes the cell's width away.
    if (cbCellWidth->GetState() == cbChecked)
        Table.SetCellIntProperty(
            "BestWidth", BestWidthOf(*seCellBestWidth, cmbCellBWType->GetItemIndex()), Row, Col);
    // Heights are in pixels alone, so there is no unit or sign to work out; an empty box gives 0
    // here too.
    if (cbCellHeight->GetState() == cbChecked)
        Table.SetCellIntProperty(
            "BestHeight", seCellBestHeight->GetIndeterminate() ? 0 : seCellBestHeight->AsInteger(),
            Row, Col);
    if (!cmbCellColor->GetIndeterminate())
        Table.SetCellIntProperty("Color", cmbCellColor->GetChosenColor(), Row, Col);
    // The index is stored as the alignment itself, the reverse of SetCells; -1 stands for a mixed
    // selection and is skipped.
    if (rgCellVAlign->GetItemIndex() >= 0)
        Table.SetCellIntProperty("VAlign", rgCellVAlign->GetItemIndex(), Row, Col);
    // The group is hidden when the cell border has no width, so its boxes have no say then.
    if (!gbCellBorder->GetVisible()) return;
    const TRPBooleanRect& own = *Table.GetCell(Row, Col)->VisibleBorders;
    // A grey side gives back the cell's own setting: if the left box is grey, a cell with a left
    // border keeps it and one without stays without.
    auto side = [](const TCheckBox& Button, bool Own) {
        return Button.GetState() == cbGrayed ? Own : Button.GetChecked();
    };
    Table.SetCellVisibleBorders(side(*btnLeft, own.Left), side(*btnTop, own.Top),
                                side(*btnRight, own.Right), side(*btnBottom, own.Bottom), Row, Col);
    auto colorOf = [](const TRPColorCombo& Combo) {
        // The automatic colour is stored as clNone and not as the colour shown, so the cell still
        // counts as having none of its own the next time the form opens.
        return ShowsAuto(Combo) ? clNone : Combo.GetChosenColor();
    };
    // A colour the current border style does not use is hidden and stays stored as it was.
    if (cmbCellBorderColor->GetVisible() && !cmbCellBorderColor->GetIndeterminate())
        Table.SetCellIntProperty("BorderColor", colorOf(*cmbCellBorderColor), Row, Col);
    if (cmbCellBorderLightColor->GetVisible() && !cmbCellBorderLightColor->GetIndeterminate())
        Table.SetCellIntProperty("BorderLightColor", colorOf(*cmbCellBorderLightColor), Row, Col);
}

} // namespace richtext
