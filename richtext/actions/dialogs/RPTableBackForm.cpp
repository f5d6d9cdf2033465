/*
 * Lets the user pick a background picture and how it is placed, with a preview on the background
 * colour. SetBackground loads the form with copies of the caller's values and GetBackground hands
 * copies back. In between, the Open and Clear buttons change the picture through ShowPicture,
 * which keeps the form's owned picture, the preview's pointer to it and the enabled buttons in
 * step. The radio items stand for placement styles, converted both ways by two small functions.
 */
#include "richtext/actions/dialogs/RPTableBackForm.h"

#include "platform/gui/Beep.h"
#include "platform/gui/CustomControl.h"
#include "platform/gui/FileDialog.h"
#include "platform/gui/MessageService.h"
#include "platform/gui/ThemePainting.h"
#include "richtext/actions/controls/RPOfficeRadioGroup.h"
#include "richtext/actions/dialogs/RPChosenPicture.h"
#include "richtext/actions/dialogs/RPPlaceControl.h"
#include "richtext/actions/lang/RPALanguages.h"
#include "richtext/actions/lang/RPAMessageNumbers.h"
#include "richtext/model/RPStyleProps.h"

#include <algorithm>

namespace richtext {

using namespace gui;

namespace {
constexpr int MsgBackground = 291;
constexpr int MsgPosition = 293;
constexpr int MsgPictureGroup = 294;
constexpr int MsgOpen = 212;
constexpr int MsgSave = 213;
constexpr int MsgClear = 214;
// The captions of the placement items, in item order.
constexpr int ItemCaptions[] = {296, 299, 300, 297};

int32_t ItemOfStyle(TRPItemBackgroundStyle Style) {
    switch (Style) {
    case rpbsTiled:
        return rpabgTiles;
    case rpbsCentered:
        return rpabgCenter;
    case rpbsStretched:
        return rpabgStretched;
    case rpbsColor:
        break;
    }
    return rpabgNone;
}

// The reverse of ItemOfStyle; the default also takes a radio group with no item chosen, which then
// counts as plain colour.
TRPItemBackgroundStyle StyleOfItem(int32_t Item) {
    switch (Item) {
    case rpabgTiles:
        return rpbsTiled;
    case rpabgCenter:
        return rpbsCentered;
    case rpabgStretched:
        return rpbsStretched;
    default:
        return rpbsColor;
    }
}

// The placement's picture: small squares laid out as the item places a
// picture on a page.
void DrawPlacementSample(TCanvas& Canvas, const TRect& R, int32_t Item) {
    // The page is a centred square with at least 4 pixels around it. In an area of 60 x 50 it is
    // 50 - 8 = 42 pixels wide and starts 9 from the left and 4 from the top.
    const int32_t size = std::min(R.Width(), R.Height()) - 8;
    const TRect page{R.Left + (R.Width() - size) / 2, R.Top + (R.Height() - size) / 2,
                     R.Left + (R.Width() - size) / 2 + size,
                     R.Top + (R.Height() - size) / 2 + size};
    Canvas.Brush.Style = bsSolid;
    Canvas.Brush.Color = clWindow;
    Canvas.FillRect(page);
    DrawFrame(Canvas, page, clBtnShadow, 1);
    Canvas.Brush.Color = clHighlight;
    // The minimum of 2 keeps the loops below advancing in tiny areas. For a page of 42 the tile is
    // 10, and tiles start at 2, 13 and 24, since one at 35 would cross the margin at 40: three
    // rows of three.
    const int32_t tile = std::max(size / 4, 2);
    switch (Item) {
    case rpabgTiles:
        for (int32_t y = page.Top + 2; y + tile <= page.Bottom - 2; y += tile + 1)
            for (int32_t x = page.Left + 2; x + tile <= page.Right - 2; x += tile + 1)
                Canvas.FillRect({x, y, x + tile, y + tile});
        break;
    case rpabgCenter:
        Canvas.FillRect({page.Left + (size - tile) / 2, page.Top + (size - tile) / 2,
                         page.Left + (size + tile) / 2, page.Top + (size + tile) / 2});
        break;
    case rpabgStretched:
        Canvas.FillRect({page.Left + 2, page.Top + 2, page.Right - 2, page.Bottom - 2});
        break;
    default:
        break;
    }
}
} // namespace

// The picture on the panel's colour: centred at its own size, or shrunk
// in proportion when it is larger than the area.
class TRPPictureView : public TCustomControl {
public:
    TRPPictureView() { SetBorder(false); }
    // Not owned: the form holds the picture and must reset this pointer whenever it replaces it.
    const TGraphic* Picture = nullptr;
    TColor BackColor = clBtnShadow;
    // The picture is larger than the area.
    bool Stretch() const {
        return Picture &&
               (Picture->GetWidth() > ClientWidth() || Picture->GetHeight() > ClientHeight());
    }

protected:
    void Paint(TCanvas& Canvas, const TRect&) override {
        Canvas.Brush.Style = bsSolid;
        Canvas.Brush.Color = BackColor;
        // Filled before the picture test, so a cleared picture is wiped from the view.
        Canvas.FillRect(ClientRect());
        if (!Picture || Picture->Empty()) return;
        int32_t w = Picture->GetWidth(), h = Picture->GetHeight();
        if (Stretch()) {
            // The smaller ratio makes both sides fit. In an area of 228 x 96, a picture of 456 x
            // 96 gets scale 0.5 and is drawn as 228 x 48, 24 pixels from the top. The lower limits
            // of 1 avoid a division by zero and keep a very thin picture visible.
            const double scale = std::min(double(ClientWidth()) / std::max(w, 1),
                                          double(ClientHeight()) / std::max(h, 1));
            w = std::max(int32_t(w * scale), 1);
            h = std::max(int32_t(h * scale), 1);
        }
        const int32_t left = (ClientWidth() - w) / 2, top = (ClientHeight() - h) / 2;
        Picture->Draw(Canvas, {left, top, left + w, top + h});
    }
};

TfrmRPTableBack::TfrmRPTableBack() : spd(std::make_unique<TSavePictureDialog>()) {
    Position = poScreenCenter;
    HelpContext = 92100;
    SetClientSize(392, 300);
    rg = gui::PlaceControl<TRPOfficeRadioGroup>(*this, 8, 4, 376, 122);
    rg->SetColumns(4);
    rg->Square = true;
    for (int32_t i = 0; i < 4; ++i)
        rg->Items().Add();
    // The sample replaces the group's own drawing of the item, hence DoDefault is turned off.
    rg->OnCustomDraw = [](TRPOfficeRadioGroup&, int32_t Item, TCanvas& Canvas, const TRect& R,
                          bool& DoDefault) {
        DrawPlacementSample(Canvas, R, Item);
        DoDefault = false;
    };
    rg->UpdateButtons();
    rg->OnClick = [this](TCustomControl&) { UpdateButtons(); };
    gbBack = gui::PlaceControl<TGroupBox>(*this, 8, 132, 376, 128);
    panImg = gui::PlaceControl<TPanel>(*gbBack, 10, 20, 230, 98);
    panImg->SetColor(clBtnShadow);
    panImg->SetCaption("");
    img = gui::PlaceControl<TRPPictureView>(*panImg, 1, 1, 228, 96);
    img->OnDblClick = [this](TCustomControl&) { btnOpenClick(); };
    btnOpen = gui::PlaceControl<TButton>(*gbBack, 254, 20, 110, 25);
    btnOpen->OnClick = [this](TButton&) { btnOpenClick(); };
    btnSave = gui::PlaceControl<TButton>(*gbBack, 254, 52, 110, 25);
    btnSave->OnClick = [this](TButton&) { btnSaveClick(); };
    btnClear = gui::PlaceControl<TButton>(*gbBack, 254, 84, 110, 25);
    btnClear->OnClick = [this](TButton&) { btnClearClick(); };
    btnOk = gui::PlaceControl<TButton>(*this, 228, 268, 75, 25);
    btnOk->ModalResult = mrOk;
    btnOk->SetDefault(true);
    btnCancel = gui::PlaceControl<TButton>(*this, 309, 268, 75, 25);
    btnCancel->ModalResult = mrCancel;
    btnCancel->Cancel = true;
    spd->DefaultExt = "bmp";
    spd->Filter = "Bitmaps (*.bmp)|*.bmp";
    FormCreate();
    UpdateButtons();
}

TfrmRPTableBack::~TfrmRPTableBack() = default;

void TfrmRPTableBack::Localize() {
    TfrmRPBase::Localize();
    SetCaption(RPAGetMessage(MsgBackground));
    rg->SetCaption(RPAGetPaddedMessage(MsgPosition));
    for (int32_t i = 0; i < rg->Items().Count(); ++i)
        rg->Items()[i].SetCaption(RPAGetMessage(ItemCaptions[i]));
    gbBack->SetCaption(RPAGetPaddedMessage(MsgPictureGroup));
    btnOpen->SetCaption(RPAGetMessage(MsgOpen));
    btnSave->SetCaption(RPAGetMessage(MsgSave));
    btnClear->SetCaption(RPAGetMessage(MsgClear));
    btnOk->SetCaption(RPAGetMessage(MsgOk));
    btnCancel->SetCaption(RPAGetMessage(MsgCancel));
}

// Takes ownership; null clears the picture. The first assignment frees the old picture while img
// still points to it, so nothing may paint before the second.
void TfrmRPTableBack::ShowPicture(std::unique_ptr<TGraphic> Picture) {
    picture_ = std::move(Picture);
    img->Picture = picture_.get();
    img->Invalidate();
    UpdateButtons();
}

// The colour only affects the preview, and clNone leaves the one already shown. An empty picture
// is stored as null, so that a non-null picture_ means there is something to show. The item is set
// first because ShowPicture ends in UpdateButtons, which reads it.
void TfrmRPTableBack::SetBackground(TColor Color, TRPItemBackgroundStyle Style,
                                    const TGraphic* Picture) {
    if (Color != clNone) {
        panImg->SetColor(Color);
        img->BackColor = Color;
    }
    SetListIndex(*rg, ItemOfStyle(Style));
    ShowPicture(Picture && !Picture->Empty() ? RPCloneGraphic(*Picture) : nullptr);
}

// Returns a copy, so the caller's picture doesn't depend on the form; it is null when there is
// none.
void TfrmRPTableBack::GetBackground(TRPItemBackgroundStyle& Style,
                                    std::unique_ptr<TGraphic>& Picture) const {
    Picture = picture_ ? RPCloneGraphic(*picture_) : nullptr;
    Style = StyleOfItem(GetListIndex(*rg));
}

void TfrmRPTableBack::UpdateButtons() {
    const bool present = picture_ != nullptr;
    btnSave->SetEnabled(present);
    btnClear->SetEnabled(present);
    const int32_t item = GetListIndex(*rg);
    // A placement needs a picture: with tiles chosen and none loaded OK is disabled, while with
    // rpabgNone it stays enabled either way. The comparison relies on rpabgNone being the lowest
    // item, with no choice below it.
    btnOk->SetEnabled(item <= rpabgNone || present);
}

void TfrmRPTableBack::btnOpenClick() {
    // The file dialog is made on first use and kept, so OpenFilter counts only if set before that.
    // Without one, the filter comes from GraphicFilter.
    if (!opd_) {
        opd_ = std::make_unique<TOpenPictureDialog>();
        if (!OpenFilter.empty()) opd_->Filter = OpenFilter;
        if (opd_->Filter.empty()) opd_->Filter = GraphicFilter(nullptr);
        if (opd_->Filter.find("*.bmp") != std::string::npos) opd_->DefaultExt = "bmp";
    }
    if (!opd_->Execute()) return;
    std::unique_ptr<TGraphic> loaded = RPALoadChosenPicture(opd_->FileName);
    // Nothing was loaded, so the former picture and placement stay.
    if (!loaded) return UpdateButtons();
    ShowPicture(std::move(loaded));
    // A placement already chosen is kept; otherwise tiles are picked, as the new picture would not
    // be used with rpabgNone.
    if (GetListIndex(*rg) <= rpabgNone) SetListIndex(*rg, rpabgTiles);
}

void TfrmRPTableBack::btnSaveClick() {
    if (!picture_) return MessageBeep();
    // Set on each save, because the filter depends on the picture held at the moment; it replaces
    // the constructor's bitmap filter.
    spd->Filter = GraphicFilter(picture_.get());
    if (!spd->Execute()) return;
    // A failed write is reported here, and the form keeps its picture so that the user can try
    // another file.
    try {
        picture_->SaveToFile(spd->FileName);
    } catch (const rtl::Exception& E) {
        MessageService().MessageDlg(E.Message, RPAGetMessage(MsgError), mtError, mbOK);
    }
}

void TfrmRPTableBack::btnClearClick() {
    ShowPicture(nullptr);
    SetListIndex(*rg, rpabgNone);
}

} // namespace richtext
