/*
 * Builds a paragraph border and background dialog whose controls feed a live sample. The handlers
 * that change a value end in UpdateSample, which reads the controls together with offsets_,
 * padding_ and Color, rewrites paragraph style 0 and redraws. Until FormActivate sets active_,
 * UpdateSample, DefineBorder and rgBorderTypeClick do nothing, so a caller can fill the controls
 * first without one value changing another. Colours go through choice_, offsets and padding
 * through a TfrmRPFourSides dialog. The rectangles pass in and out with a flag for each side that
 * tells whether its value is known.
 */
#include "richtext/actions/dialogs/RPParaBorderForm.h"

#include "platform/gui/ColorDialog.h"
#include "richtext/actions/controls/RPColorCombo.h"
#include "richtext/actions/controls/RPColorGrid.h"
#include "richtext/actions/controls/RPOfficeRadioGroup.h"
#include "richtext/actions/controls/RPSpinEdit.h"
#include "richtext/actions/dialogs/RPDialogControls.h"
#include "richtext/actions/dialogs/RPDialogPictures.h"
#include "richtext/actions/dialogs/RPFourSidesForm.h"
#include "richtext/actions/dialogs/RPGridColorChoice.h"
#include "richtext/actions/lang/RPALanguages.h"
#include "richtext/view/RichPane.h"

#include <algorithm>

namespace richtext {

using namespace gui;

namespace {
constexpr int MsgDummyLine = 509;
} // namespace

// Places the inherited controls, adds those for paragraphs, then prepares the sample. The sample
// comes last; active_ is still false here, so UpdateSample cannot reach sample_ before it exists.
TfrmRPParaBrdr::TfrmRPParaBrdr() : ColorDialog1(std::make_unique<TColorDialog>()) {
    SetCaption("Paragraph Border and Background");
    Position = poScreenCenter;
    HelpContext = 91500;
    SetClientSize(560, 420);
    btnOk->SetBounds(396, 388, 75, 25);
    btnCancel->SetBounds(477, 388, 75, 25);
    gbSample->SetBounds(8, 8, 220, 372);
    PageControl1->SetBounds(236, 8, 316, 372);
    PageControl1->OnChange = [this](TPageControl&) { PageControl1Change(); };
    ts1->SetCaption(" Border ");
    ts2->SetCaption(" Background ");
    rp->SetBounds(10, 20, 200, 296);
    rp->SetEnabled(false);
    btnTop->SetBounds(10, 322, 95, 17);
    btnBottom->SetBounds(112, 322, 95, 17);
    btnLeft->SetBounds(10, 344, 95, 17);
    btnRight->SetBounds(112, 344, 95, 17);

    gbSettings->SetBounds(8, 8, 296, 130);
    // An indeterminate colour is no choice by the user, so it refreshes the sample without turning
    // a border of kind None into a line.
    cmbColor->OnColorChange = [this](TRPColorCombo&) {
        cmbColorColorChange();
        if (!cmbColor->GetIndeterminate()) DefineBorder();
        UpdateSample();
    };
    lblWidth->SetBounds(150, 22, 130, 16);
    cmbWidth->SetBounds(150, 40, 130, 22);
    cmbWidth->OnClick = [this](TComboBox&) { cmbWidthClick(); };
    lblIW = gui::PlaceControl<TLabel>(*gbSettings, 10, 74, 130, 16);
    lblIW->SetCaption("Int&ernal width:");
    seIW = gui::PlaceControl<TRPSpinEdit>(*gbSettings, 10, 92, 64, 21);
    seIW->MinValue = 1;
    seIW->MaxValue = 10;
    seIW->SetIndeterminate(true);
    seIW->OnChange = [this](TEdit&) { UpdateSample(); };
    btnOffsets = gui::PlaceControl<TButton>(*gbSettings, 150, 90, 130, 25);
    btnOffsets->SetCaption("O&ffsets...");
    btnOffsets->OnClick = [this](TButton&) { btnOffsetsClick(); };
    rgBorderType = gui::PlaceControl<TRPOfficeRadioGroup>(*ts1, 8, 144, 296, 196);
    rgBorderType->SetCaption(" Border type ");
    rgBorderType->SetColumns(3);
    rgBorderType->Square = true;
    for (const char* caption :
         {"&None", "&Single", "&Double", "&Triple", "Thick &inside", "Thick &outside"})
        rgBorderType->Items().Add().SetCaption(caption);
    rgBorderType->OnClick = [this](TCustomControl&) { rgBorderTypeClick(); };
    // Item i is drawn as border style i, so the captions above must keep the order of
    // TRPBorderStyle. UpdateSample depends on the same match when it casts the item index.
    RPASetGroupPictures(*rgBorderType, [](TCanvas& Canvas, const TRect& Rect, int32_t Item) {
        RPADrawBorderPicture(Canvas, Rect, static_cast<TRPBorderStyle>(Item));
    });

    gbFillColor = gui::PlaceControl<TGroupBox>(*ts2, 8, 8, 296, 200);
    gbFillColor->SetCaption(" Fill color ");
    rpcg = gui::PlaceControl<TRPColorGrid>(*gbFillColor, 12, 22, 144, 114);
    rpcg->FirstCaption = "Transparent";
    // Set before the handler is attached: rpcgColorChange uses choice_, which is created further
    // down.
    rpcg->SetIndeterminate(true);
    rpcg->OnColorChange = [this](TRPColorGrid&) { rpcgColorChange(); };
    lblBackColor = gui::PlaceControl<TLabel>(*gbFillColor, 166, 22, 120, 40);
    btnColor = gui::PlaceControl<TButton>(*gbFillColor, 166, 72, 120, 25);
    btnColor->SetCaption("&More Colors...");
    btnColor->OnClick = [this](TButton&) { btnColorClick(); };
    btnPadding = gui::PlaceControl<TButton>(*gbFillColor, 166, 104, 120, 25);
    btnPadding->SetCaption("&Padding...");
    btnPadding->OnClick = [this](TButton&) { btnPaddingClick(); };

    TFontInfo& text = *rps.GetTextStyles().GetItem(0);
    text.StyleName = "Main Text";
    text.FontName = "Small Fonts";
    text.Size = 6;
    text.Color = clInfoText;
    rps.GetParaStyles().GetItem(0)->StyleName = "In Table";
    rps.GetParaStyles().GetItem(1)->StyleName = "Outside";
    choice_ = std::make_unique<TRPAGridColorChoice>(*rpcg, *lblBackColor, Color, NoColor);
    FormCreate();
    text.Charset = RPALanguageCharset();
    lblBackColor->SetCaption("");
    NoColor = true;
    Color = clNone;
    rp->SetStyle(&rps);
    // The sample paragraphs in a cell that fills the view, so that their
    // border and background show whole within it.
    sample_ = std::make_unique<TRPSampleTable>(*rp, rp->GetHeight(), 1, rpcTop);
    const std::string line = RPAGetMessage(MsgDummyLine);
    sample_->Clear();
    // All three paragraphs use text style 0 and paragraph style 0, the style that UpdateSample
    // rewrites.
    for (int32_t i = 0; i < 3; ++i)
        sample_->Cell().AddText(line, 0, 0);
    sample_->Update();
}

TfrmRPParaBrdr::~TfrmRPParaBrdr() = default;

void TfrmRPParaBrdr::Localize() {
    TfrmRPBase::Localize();
    btnOk->SetCaption(RPAGetMessage(208));
    btnCancel->SetCaption(RPAGetMessage(209));
    SetCaption(RPAGetMessage(490));
    ts1->SetCaption(RPAGetPaddedMessage(491));
    ts2->SetCaption(RPAGetPaddedMessage(492));
    gbSettings->SetCaption(RPAGetPaddedMessage(493));
    lblColor->SetCaption(RPAGetMessage(494));
    lblWidth->SetCaption(RPAGetMessage(495));
    lblIW->SetCaption(RPAGetMessage(496));
    btnOffsets->SetCaption(RPAGetMessage(497));
    gbSample->SetCaption(RPAGetPaddedMessage(498));
    rgBorderType->SetCaption(RPAGetPaddedMessage(499));
    // The six captions are messages 500 to 505, in the order of the border types.
    for (int32_t i = 0; i < 6; ++i)
        rgBorderType->Items()[i].SetCaption(RPAGetMessage(500 + i));
    struct {
        TCheckBox* side;
        int message;
        const char* key;
    } sides[] = {{btnTop, 219, " (Ctrl+T)"},
                 {btnLeft, 218, " (Ctrl+L)"},
                 {btnBottom, 221, " (Ctrl+B)"},
                 {btnRight, 220, " (Ctrl+R)"}};
    // The shortcut goes into the hint alone; the caption is the plain translated name.
    for (const auto& s : sides) {
        s.side->SetHint(RPAGetMessage(s.message) + s.key);
        s.side->SetCaption(RPAGetMessage(s.message));
    }
    gbFillColor->SetCaption(RPAGetPaddedMessage(506));
    btnColor->SetCaption(RPAGetMessage(507));
    btnPadding->SetCaption(RPAGetMessage(508));
    rpcg->FirstCaption = RPAGetMessage(245);
}

// Ends the filling phase. ColorDialog has to be assigned before this point if the colour combo is
// to use it, because the combo gets its dialog here, while btnColorClick asks DialogInUse at each
// click.
void TfrmRPParaBrdr::FormActivate() {
    active_ = true;
    cmbColor->ColorDialog = &DialogInUse();
    UpdateSample();
}

void TfrmRPParaBrdr::UpdateSample() {
    if (!active_) return;
    TParaInfo& para = *rps.GetParaStyles().GetItem(0);
    TRPBorder& border = para.Border;
    const int32_t kind = rgBorderType->GetItemIndex();
    // With no border type chosen the index is -1, and the sample shows no border.
    border.Style = kind < 0 ? rpbNone : static_cast<TRPBorderStyle>(kind);
    border.Color = LineColor();
    // Entry 0 stands for width 1, so entry 2 gives 3. No selection (-1) is raised to 0 and also
    // gives 1.
    border.Width = std::max(cmbWidth->GetItemIndex(), 0) + 1;
    border.InternalWidth = static_cast<int32_t>(seIW->AsInteger());
    border.VisibleBorders.Left = btnLeft->GetChecked();
    border.VisibleBorders.Top = btnTop->GetChecked();
    border.VisibleBorders.Right = btnRight->GetChecked();
    border.VisibleBorders.Bottom = btnBottom->GetChecked();
    // A side whose value is not known counts as 0 in the sample; the stored rectangle and its
    // flags stay as they are.
    auto valid = [](int32_t value, bool known) { return known ? value : 0; };
    border.BorderOffsets.Left = valid(offsets_.Left, offsetsValid_.Left);
    border.BorderOffsets.Top = valid(offsets_.Top, offsetsValid_.Top);
    border.BorderOffsets.Right = valid(offsets_.Right, offsetsValid_.Right);
    border.BorderOffsets.Bottom = valid(offsets_.Bottom, offsetsValid_.Bottom);
    TRPRect& pad = para.Background.BorderOffsets;
    pad.Left = valid(padding_.Left, paddingValid_.Left);
    pad.Top = valid(padding_.Top, paddingValid_.Top);
    pad.Right = valid(padding_.Right, paddingValid_.Right);
    pad.Bottom = valid(padding_.Bottom, paddingValid_.Bottom);
    // The text keeps clear of the border and of the padding on each side.
    const int32_t total = border.GetTotalWidth();
    // The larger of the two distances wins; they are not added. With a total border width of 3, an
    // offset of 5 and a padding of 10, the indent is max(8, 10) = 10; with a padding of 4 it is 8.
    para.LeftIndent = std::max(total + border.BorderOffsets.Left, pad.Left);
    para.RightIndent = std::max(total + border.BorderOffsets.Right, pad.Right);
    para.SpaceBefore = std::max(total + border.BorderOffsets.Top, pad.Top);
    para.SpaceAfter = std::max(total + border.BorderOffsets.Bottom, pad.Bottom);
    para.Background.Color = Color;
    // The internal width is the gap between lines, so None, Single and an undecided type (-1)
    // disable it.
    seIW->SetEnabled(kind > rpbSingle);
    sample_->Update();
}

// Choosing a real border type switches on all four sides and ends their grey state. None and an
// undecided type leave the sides alone.
void TfrmRPParaBrdr::rgBorderTypeClick() {
    if (!active_) return;
    if (rgBorderType->GetItemIndex() > rpbNone)
        for (TCheckBox* side : Sides()) {
            side->SetAllowGrayed(false);
            side->SetChecked(true);
        }
    UpdateSample();
}

// Acts on the explicit choice None. An undecided type (-1) stays undecided, so the open value is
// not overwritten by setting a width or colour.
void TfrmRPParaBrdr::DefineBorder() {
    if (active_ && rgBorderType->GetItemIndex() == rpbNone) rgBorderType->SetItemIndex(rpbSingle);
}

void TfrmRPParaBrdr::cmbWidthClick() {
    DefineBorder();
    UpdateSample();
}

// The base class handles the click first, so GetChecked below sees its result. Switching a side
// off does not define a border.
void TfrmRPParaBrdr::btnClick(TCheckBox& Side) {
    TfrmRPBorderSides::btnClick(Side);
    if (Side.GetChecked()) DefineBorder();
    UpdateSample();
}

void TfrmRPParaBrdr::btnOffsetsClick() {
    TfrmRPFourSides dialog;
    dialog.SetFormCaption(RPAGetMessage(510));
    dialog.gb->SetCaption(RPAGetPaddedMessage(511));
    dialog.HelpContext = 90301;
    dialog.SetRect(offsets_, offsetsValid_);
    // Cancel leaves both rectangles untouched. OK also counts as a wish for a border, hence
    // DefineBorder.
    if (dialog.ShowModal() == mrOk) {
        dialog.GetRect(offsets_, offsetsValid_);
        DefineBorder();
    }
    UpdateSample();
}

// Works like btnOffsetsClick, but without DefineBorder: padding belongs to the background and is
// valid without a border.
void TfrmRPParaBrdr::btnPaddingClick() {
    TfrmRPFourSides dialog;
    dialog.SetRect(padding_, paddingValid_);
    if (dialog.ShowModal() == mrOk) dialog.GetRect(padding_, paddingValid_);
    UpdateSample();
}

// Stores the values without redrawing. Called before FormActivate, they appear in the first
// sample; later, they show at the next UpdateSample.
void TfrmRPParaBrdr::SetBorderOffsets(const TRPRect& Offsets, const TRPBooleanRect& Valid) {
    offsets_.Assign(Offsets);
    offsetsValid_.Assign(Valid);
}

// A caller must look at Valid for each side, since a side that is still open has no agreed value
// in Offsets.
void TfrmRPParaBrdr::GetBorderOffsets(TRPRect& Offsets, TRPBooleanRect& Valid) const {
    Offsets.Assign(offsets_);
    Valid.Assign(offsetsValid_);
}

void TfrmRPParaBrdr::SetPadding(const TRPRect& Padding, const TRPBooleanRect& Valid) {
    padding_.Assign(Padding);
    paddingValid_.Assign(Valid);
}

void TfrmRPParaBrdr::GetPadding(TRPRect& Padding, TRPBooleanRect& Valid) const {
    Padding.Assign(padding_);
    Valid.Assign(paddingValid_);
}

// The caller's dialog takes precedence; ColorDialog1 is the fallback owned by this form.
TColorDialog& TfrmRPParaBrdr::DialogInUse() {
    return ColorDialog ? *ColorDialog : *ColorDialog1;
}

void TfrmRPParaBrdr::SetColor(TColor Value) {
    choice_->SetColor(Value);
    UpdateSample();
}

void TfrmRPParaBrdr::rpcgColorChange() {
    choice_->GridChanged();
    UpdateSample();
}

void TfrmRPParaBrdr::btnColorClick() {
    // The sample is redrawn when ChooseInDialog reports true.
    if (choice_->ChooseInDialog(DialogInUse())) UpdateSample();
}

// The side boxes concern the border alone, so they are hidden while the background page is active.
void TfrmRPParaBrdr::PageControl1Change() {
    const bool borderPage = GetActivePage(*PageControl1) == ts1;
    for (TCheckBox* side : Sides())
        side->SetVisible(borderPage);
}

} // namespace richtext
