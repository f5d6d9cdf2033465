/*
 * Turns a border description into the dialog's controls and back. SetBorder selects a type, a
 * width and two colours, GetBorder reads them out, and in between the handlers keep the choices
 * consistent: a visible type gets a width, and choosing a width or colour replaces None by Sunken.
 * The handlers stay idle until FormActivate has set active_, so the order is SetBorder,
 * FormActivate, modal run, GetBorder. The width list is drawn in the chosen type and colours,
 * which is why a change of either repaints it.
 */
#include "richtext/actions/dialogs/RPTableBrdrForm.h"

#include "richtext/actions/controls/RPColorCombo.h"
#include "richtext/actions/controls/RPOfficeRadioGroup.h"
#include "richtext/actions/dialogs/RPPlaceControl.h"
#include "richtext/actions/framework/RPAWidthSamples.h"
#include "richtext/actions/lang/RPALanguages.h"
#include "richtext/actions/lang/RPAMessageNumbers.h"

namespace richtext {

using namespace gui;

namespace {
constexpr int MsgSettings = 573;
constexpr int MsgColor = 574;
constexpr int MsgLightColor = 575;
constexpr int MsgShadowColor = 576;
constexpr int MsgWidth = 577;
constexpr int MsgBorderType = 578;
constexpr int MsgNone = 579;
// Item i of the width list stands for a width of i + 1 pixels, so the ten items cover 1 to 10.
constexpr int32_t WidthItems = 10;

// The border type's picture: a sample frame in the type's look.
void DrawBorderSample(TCanvas& Canvas, const TRect& R, int32_t Item) {
    // The box is a square that leaves four pixels free at each end of the shorter side: a cell of
    // 60 by 50 gives a box of 42 at offset 9, 4.
    const int32_t size = std::min(R.Width(), R.Height()) - 8;
    const int32_t left = R.Left + (R.Width() - size) / 2, top = R.Top + (R.Height() - size) / 2;
    const TRect box{left, top, left + size, top + size};
    Canvas.Brush.Style = bsSolid;
    Canvas.Brush.Color = clWindow;
    Canvas.FillRect(box);
    TColor topLeft = clBtnFace, bottomRight = clBtnFace;
    if (Item == rpabtSunken) {
        topLeft = clBtnShadow;
        bottomRight = clBtnHighlight;
    } else if (Item == rpabtRaised) {
        topLeft = clBtnHighlight;
        bottomRight = clBtnShadow;
    } else if (Item == rpabtFlat) {
        topLeft = bottomRight = clWindowText;
    }
    // Two nested one-pixel frames make the edge two pixels thick. The bottom and right strips are
    // painted last, so the corners they share with the top and left strips take bottomRight.
    for (int32_t i = 0; i < 2; ++i) {
        const TRect f{box.Left + i, box.Top + i, box.Right - i, box.Bottom - i};
        Canvas.Brush.Color = topLeft;
        Canvas.FillRect({f.Left, f.Top, f.Right, f.Top + 1});
        Canvas.FillRect({f.Left, f.Top, f.Left + 1, f.Bottom});
        Canvas.Brush.Color = bottomRight;
        Canvas.FillRect({f.Left, f.Bottom - 1, f.Right, f.Bottom});
        Canvas.FillRect({f.Right - 1, f.Top, f.Right, f.Bottom});
    }
}
} // namespace

TfrmRPTableBrdr::TfrmRPTableBrdr() {
    Position = poScreenCenter;
    HelpContext = 92200;
    SetClientSize(330, 262);
    gbTableBorder = gui::PlaceControl<TGroupBox>(*this, 8, 4, 314, 216);
    rgBorderType = gui::PlaceControl<TRPOfficeRadioGroup>(*gbTableBorder, 10, 20, 294, 92);
    rgBorderType->SetColumns(4);
    rgBorderType->Square = true;
    // The item indexes are the TRPABorderTypeItem values, which the drawing and the handlers
    // compare against.
    for (int32_t i = 0; i < 4; ++i)
        rgBorderType->Items().Add();
    rgBorderType->OnCustomDraw = [](TRPOfficeRadioGroup&, int32_t Item, TCanvas& Canvas,
                                    const TRect& R, bool& DoDefault) {
        DrawBorderSample(Canvas, R, Item);
        DoDefault = false;
    };
    rgBorderType->UpdateButtons();
    rgBorderType->OnClick = [this](TCustomControl&) { rgBorderTypeClick(); };
    lblTableBorderWidth = gui::PlaceControl<TLabel>(*gbTableBorder, 10, 124, 110, 16);
    cmbBorderWidth = gui::PlaceControl<TComboBox>(*gbTableBorder, 130, 120, 174, 36);
    cmbBorderWidth->SetStyle(csDropDownList);
    cmbBorderWidth->SetItemHeight(30);
    cmbBorderWidth->SetDropDownCount(WidthItems);
    for (int32_t i = 1; i <= WidthItems; ++i)
        cmbBorderWidth->Items().Add(std::to_string(i));
    cmbBorderWidth->SetItemIndex(-1);
    cmbBorderWidth->OnDrawItem = [this](TComboBox&, int32_t Index, TCanvas& Canvas, const TRect& R,
                                        bool Selected) {
        cmbBorderWidthDrawItem(Index, Canvas, R, Selected);
    };
    cmbBorderWidth->OnClick = [this](TComboBox&) { cmbBorderWidthClick(); };
    lblTableBorderColor = gui::PlaceControl<TLabel>(*gbTableBorder, 10, 164, 110, 16);
    cmbBorderColor = gui::PlaceControl<TRPColorCombo>(*gbTableBorder, 10, 182, 140, 22);
    cmbBorderColor->AutoColor = clWindowText;
    cmbBorderColor->SetIndeterminate(true);
    cmbBorderColor->OnColorChange = [this](TRPColorCombo&) { cmbColorChange(); };
    lblTableBorderLightColor = gui::PlaceControl<TLabel>(*gbTableBorder, 164, 164, 140, 16);
    cmbBorderLightColor = gui::PlaceControl<TRPColorCombo>(*gbTableBorder, 164, 182, 140, 22);
    cmbBorderLightColor->AutoColor = clBtnFace;
    cmbBorderLightColor->SetIndeterminate(true);
    cmbBorderLightColor->OnColorChange = [this](TRPColorCombo&) { cmbColorChange(); };
    btnOk = gui::PlaceControl<TButton>(*this, 166, 229, 75, 25);
    btnOk->ModalResult = mrOk;
    btnOk->SetDefault(true);
    btnCancel = gui::PlaceControl<TButton>(*this, 247, 229, 75, 25);
    btnCancel->ModalResult = mrCancel;
    btnCancel->Cancel = true;
    FormCreate();
}

void TfrmRPTableBrdr::Localize() {
    TfrmRPBase::Localize();
    gbTableBorder->SetCaption(RPAGetPaddedMessage(MsgSettings));
    lblTableBorderColor->SetCaption(RPAGetMessage(MsgColor));
    lblTableBorderLightColor->SetCaption(RPAGetMessage(MsgLightColor));
    lblTableBorderWidth->SetCaption(RPAGetMessage(MsgWidth));
    rgBorderType->SetCaption(RPAGetMessage(MsgBorderType));
    // Item i takes message MsgNone + i, so the four messages must stay consecutive and in enum
    // order: rpabtRaised, item 2, reads message 581.
    for (int32_t i = 0; i < rgBorderType->Items().Count(); ++i)
        rgBorderType->Items()[i].SetCaption(RPAGetMessage(MsgNone + i));
    btnOk->SetCaption(RPAGetMessage(MsgOk));
    btnCancel->SetCaption(RPAGetMessage(MsgCancel));
}

TColor TfrmRPTableBrdr::ShownColor(const TRPColorCombo& Combo) {
    return Combo.GetIndeterminate() ? Combo.AutoColor : Combo.GetChosenColor();
}

// Also true when the user picks a colour equal to the automatic one, because the colours are
// compared and not the way they were chosen.
bool TfrmRPTableBrdr::ShowsAutomatic(const TRPColorCombo& Combo) {
    return ShownColor(Combo) == Combo.AutoColor;
}

void TfrmRPTableBrdr::SetBorder(TRPTableBorderStyle Style, TColor LightColor, TColor Color,
                                int32_t Width) {
    const bool coloured =
        Style == rptbColor || Style == rptbRaisedColor || Style == rptbLoweredColor;
    // A plain style shows no colours of its own, so both combos get their automatic colour
    // whatever the caller passed. GetBorder recognises that state and can return the plain style
    // again.
    cmbBorderColor->SetChosenColor(coloured ? Color : cmbBorderColor->AutoColor);
    cmbBorderLightColor->SetChosenColor(coloured ? LightColor : cmbBorderLightColor->AutoColor);
    // Zero or less means no border. The width list is not touched here; rgBorderTypeClick empties
    // it on activation.
    if (Width <= 0) return SetListIndex(*rgBorderType, rpabtNone);
    // A border wider than the list leaves the list as it was.
    if (Width <= WidthItems) SetListIndex(*cmbBorderWidth, Width - 1);
    switch (Style) {
    case rptbRaised:
    case rptbRaisedColor:
        return SetListIndex(*rgBorderType, rpabtRaised);
    case rptbColor:
        return SetListIndex(*rgBorderType, rpabtFlat);
    case rptbLowered:
    case rptbLoweredColor:
        return SetListIndex(*rgBorderType, rpabtSunken);
    }
}

// The parameters come in with the caller's border and change only where a control decides them.
// None sets Width to 0 and leaves the style and colours as they were.
void TfrmRPTableBrdr::GetBorder(TRPTableBorderStyle& Style, TColor& LightColor, TColor& Color,
                                int32_t& Width) const {
    const int32_t type = GetListIndex(*rgBorderType);
    if (type == rpabtNone) {
        Width = 0;
        return;
    }
    // With no item selected the caller's width stays, except that 0 becomes 1, since a visible
    // type needs at least one pixel. Item 2 gives 3.
    if (const int32_t item = GetListIndex(*cmbBorderWidth); item >= 0) Width = item + 1;
    if (Width == 0) Width = 1;
    // One colour off its automatic value is enough for the coloured style, and then both colours
    // are written.
    const bool automatic = ShowsAutomatic(*cmbBorderColor) && ShowsAutomatic(*cmbBorderLightColor);
    switch (type) {
    case rpabtSunken:
    case rpabtRaised:
        if (automatic) {
            Style = type == rpabtSunken ? rptbLowered : rptbRaised;
            return;
        }
        Style = type == rpabtSunken ? rptbLoweredColor : rptbRaisedColor;
        LightColor = ShownColor(*cmbBorderLightColor);
        Color = ShownColor(*cmbBorderColor);
        return;
    case rpabtFlat:
        Style = rptbColor;
        // A flat border has a single colour, so LightColor is left alone.
        Color = ShownColor(*cmbBorderColor);
        return;
    default:
        return;
    }
}

void TfrmRPTableBrdr::FormActivate() {
    // "More Colors..." of both combos opens the caller's colour dialog, so
    // that its custom colours are the program's.
    cmbBorderColor->ColorDialog = cmbBorderLightColor->ColorDialog = ColorDialog;
    // Has to be set before the call below, which returns at once while active_ is false and would
    // leave the captions, the light colour's visibility and the width list unadjusted.
    active_ = true;
    rgBorderTypeClick();
}

void TfrmRPTableBrdr::rgBorderTypeClick() {
    if (!active_ || updating_) return;
    // Changing the width list may raise its click handler. While updating_ is set that handler
    // does nothing; otherwise emptying the list for None could switch the type to Sunken.
    updating_ = true;
    const int32_t type = GetListIndex(*rgBorderType);
    if (type == rpabtNone)
        SetListIndex(*cmbBorderWidth, -1);
    else if (GetListIndex(*cmbBorderWidth) < 0)
        SetListIndex(*cmbBorderWidth, 0);
    const bool flat = type == rpabtFlat;
    lblTableBorderColor->SetCaption(RPAGetMessage(flat ? MsgColor : MsgShadowColor));
    lblTableBorderLightColor->SetVisible(!flat);
    cmbBorderLightColor->SetVisible(!flat);
    cmbBorderWidth->Repaint();
    updating_ = false;
}

void TfrmRPTableBrdr::SunkenUnlessChosen() {
    const int32_t type = GetListIndex(*rgBorderType);
    if (type < 0 || type == rpabtNone) SetListIndex(*rgBorderType, rpabtSunken);
}

void TfrmRPTableBrdr::cmbColorChange() {
    if (!active_) return;
    cmbBorderWidth->Repaint();
    // GetBorder ignores the colours for None, so a colour picked in that state would be lost;
    // Sunken makes it count.
    SunkenUnlessChosen();
}

void TfrmRPTableBrdr::cmbBorderWidthClick() {
    if (!active_ || updating_) return;
    SunkenUnlessChosen();
}

void TfrmRPTableBrdr::cmbBorderWidthDrawItem(int32_t Index, TCanvas& Canvas, const TRect& Rect,
                                             bool Selected) {
    const TColor color = ShownColor(*cmbBorderColor);
    const TColor light = ShownColor(*cmbBorderLightColor);
    TColor topLeft = color, bottomRight = color;
    // The light falls from the upper left: a sunken border has its main colour at top left and the
    // light one at bottom right, a raised one the reverse. Other types use the main colour on all
    // sides.
    switch (GetListIndex(*rgBorderType)) {
    case rpabtSunken:
        bottomRight = light;
        break;
    case rpabtRaised:
        topLeft = light;
        break;
    default:
        break;
    }
    if (Index < 0) {
        Canvas.Brush.Style = bsSolid;
        Canvas.Brush.Color = clWindow;
        Canvas.FillRect(Rect);
        return;
    }
    RPADrawBorderWidthItem(Canvas, Rect, Index, topLeft, bottomRight, Selected);
}

} // namespace richtext
