/*
 * Lets the user choose a background colour, picture, placement and padding, with a rich text pane
 * serving as both preview and working copy. SetFromEditor loads the pane from an editor, the
 * handlers work on the pane and not on the editor, and ApplyToEditor writes the pane's state out,
 * so it belongs after SetFromEditor and the user's changes. ShowPlacement and EnablePictureButtons
 * read the pane to bring the radio group and the buttons in line with it. The Placements table
 * joins radio items to background styles, so its order must match the items and their captions.
 */
#include "richtext/actions/dialogs/RPBackForm.h"

#include "platform/gui/Beep.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/FileDialog.h"
#include "richtext/actions/controls/RPColorCombo.h"
#include "richtext/actions/controls/RPOfficeRadioGroup.h"
#include "richtext/actions/dialogs/RPChosenPicture.h"
#include "richtext/actions/dialogs/RPDialogControls.h"
#include "richtext/actions/dialogs/RPDialogPictures.h"
#include "richtext/actions/dialogs/RPFourSidesForm.h"
#include "richtext/actions/framework/RPAEvents.h"
#include "richtext/actions/lang/RPALanguages.h"
#include "richtext/editor/RichPaneEdit.h"

#include <utility>

namespace richtext {

using namespace gui;

namespace {
constexpr int MsgSampleText = 295;
constexpr int SampleParagraphs = 51;

// The radio items in order of the placements they choose.
constexpr TBackgroundStyle Placements[5] = {bsNoBitmap, bsStretched, bsTiled, bsTiledAndScrolled,
                                            bsCentered};
// A picture of the placement: a picture's copies, grey, in the area.
void DrawPlacement(TCanvas& Canvas, const TRect& Rect, TBackgroundStyle Style) {
    Canvas.Brush.Style = bsSolid;
    Canvas.Brush.Color = clGrayText;
    // In a 60 x 60 area w and h are 15. Tiles start at offsets 3, 21 and 39 and end at 54, inside
    // the area; the centred block is inset by 15 + 7 = 22 on each side, leaving 16 x 16.
    const int32_t w = Rect.Width() / 4, h = Rect.Height() / 4;
    switch (Style) {
    case bsStretched:
        Canvas.FillRect({Rect.Left + 3, Rect.Top + 3, Rect.Right - 3, Rect.Bottom - 3});
        break;
    case bsTiled:
    case bsTiledAndScrolled:
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 3; ++x) {
                const int32_t left = Rect.Left + 3 + x * (w + 3), top = Rect.Top + 3 + y * (h + 3);
                Canvas.FillRect({left, top, left + w, top + h});
            }
        break;
    case bsCentered:
        Canvas.FillRect({Rect.Left + w + w / 2, Rect.Top + h + h / 2, Rect.Right - w - w / 2,
                         Rect.Bottom - h - h / 2});
        break;
    default:
        break;
    }
}
} // namespace

TfrmRPBack::TfrmRPBack() : spd(std::make_unique<TSavePictureDialog>()) {
    SetCaption("Background");
    Position = poScreenCenter;
    HelpContext = 90000;
    SetClientSize(538, 430);
    lblColor = gui::PlaceControl<TLabel>(*this, 8, 10, 80, 16);
    lblColor->SetCaption("C&olor:");
    cmbColor = gui::PlaceControl<TRPColorCombo>(*this, 92, 6, 120, 22);
    cmbColor->AutoColor = clWindow;
    cmbColor->SetIndeterminate(true);
    cmbColor->OnColorChange = [this](TRPColorCombo&) { cmbColorColorChange(); };
    gbBack = gui::PlaceControl<TGroupBox>(*this, 8, 36, 522, 350);
    gbBack->SetCaption(" Background ");
    rp = gui::PlaceControl<TRichPane>(*gbBack, 10, 22, 310, 310);
    rp->OnDblClick = [this](TCustomControl&) { btnOpenClick(); };
    rg = gui::PlaceControl<TRPOfficeRadioGroup>(*gbBack, 330, 18, 182, 236);
    rg->SetCaption(" Position ");
    rg->SetColumns(2);
    rg->Square = true;
    // One item for each entry of Placements, in the same order: rgClick and the drawing callback
    // below use the item index directly in that table.
    for (const char* caption : {"&None", "St&retched", "F&ixed Tiles", "&Tiles", "C&enter"})
        rg->Items().Add().SetCaption(caption);
    rg->OnClick = [this](TCustomControl&) { rgClick(); };
    RPASetGroupPictures(*rg, [](TCanvas& Canvas, const TRect& Rect, int32_t Item) {
        DrawPlacement(Canvas, Rect, Placements[Item]);
    });
    btnOpen = gui::PlaceControl<TButton>(*gbBack, 330, 262, 88, 25);
    btnOpen->SetCaption("&Open...");
    btnOpen->OnClick = [this](TButton&) { btnOpenClick(); };
    btnSave = gui::PlaceControl<TButton>(*gbBack, 424, 262, 88, 25);
    btnSave->SetCaption("&Save...");
    btnSave->OnClick = [this](TButton&) { btnSaveClick(); };
    btnClear = gui::PlaceControl<TButton>(*gbBack, 330, 294, 88, 25);
    btnClear->SetCaption("&Clear");
    btnClear->OnClick = [this](TButton&) { btnClearClick(); };
    btnMargins = gui::PlaceControl<TButton>(*this, 8, 396, 120, 25);
    btnMargins->SetCaption("&Padding...");
    btnMargins->OnClick = [this](TButton&) { btnMarginsClick(); };
    RPPlaceOkCancel(*this, 374, 396, btnOk, btnCancel);
    ActiveControl = cmbColor;
    spd->DefaultExt = "bmp";
    spd->Filter = "Bitmaps (*.bmp)|*.bmp";

    // Until an editor's styles replace them.
    auto& texts = RPStyle1.GetTextStyles();
    const char* names[6] = {"Normal text", "Heading", "Subheading", "Keywords", "Jump 1", "Jump 2"};
    // Styles are added up to six first, so that each name below has an item to go to.
    while (texts.Count() < 6)
        texts.Add();
    for (int32_t i = 0; i < 6; ++i)
        texts.GetItem(i)->StyleName = names[i];
    // The pane works with the form's own style object, so SetFromEditor can change a charset there
    // without touching the editor's styles.
    rp->SetStyle(&RPStyle1);
    FormCreate();
}

TfrmRPBack::~TfrmRPBack() = default;

void TfrmRPBack::Localize() {
    TfrmRPBase::Localize();
    SetCaption(RPAGetMessage(291));
    lblColor->SetCaption(RPAGetMessage(292));
    rg->SetCaption(RPAGetPaddedMessage(293));
    gbBack->SetCaption(RPAGetPaddedMessage(294));
    // Messages 296 to 300 hold the captions in the order of Placements, so item 2 takes 298.
    for (int32_t i = 0; i < 5; ++i)
        rg->Items()[i].SetCaption(RPAGetMessage(296 + i));
    btnOpen->SetCaption(RPAGetMessage(212));
    btnSave->SetCaption(RPAGetMessage(213));
    btnClear->SetCaption(RPAGetMessage(214));
    btnMargins->SetCaption(RPAGetMessage(301));
    btnOk->SetCaption(RPAGetMessage(208));
    btnCancel->SetCaption(RPAGetMessage(209));
}

void TfrmRPBack::ShowPlacement() {
    const TBackgroundStyle style = rp->GetBackgroundStyle();
    // The corner placements have no item of their own: shown as centred,
    // kept until the user chooses an item.
    int32_t item = 4;
    for (int32_t i = 0; i < 5; ++i)
        if (Placements[i] == style) item = i;
    // SetItemIndex fires OnClick on a change, which would run rgClick and write the item's style
    // back to the pane. For a corner placement, shown as item 4, that would replace the style by
    // bsCentered, so the handler is taken off during the call.
    auto click = std::exchange(rg->OnClick, nullptr);
    rg->SetItemIndex(item);
    rg->OnClick = click;
}

void TfrmRPBack::EnablePictureButtons() {
    const TGraphic* picture = rp->Background().GetImage();
    const bool has = picture && !picture->Empty();
    btnSave->SetEnabled(has);
    btnClear->SetEnabled(has);
}

void TfrmRPBack::SetFromEditor(TCustomRichPaneEdit& Editor, TColorDialog* ColorDialog,
                               TrvAction* Action) {
    FileName.clear();
    action_ = Action;
    rp->LeftMargin = Editor.LeftMargin;
    rp->TopMargin = Editor.TopMargin;
    rp->RightMargin = Editor.RightMargin;
    rp->BottomMargin = Editor.BottomMargin;
    rp->SetBackgroundBitmap(Editor.Background().GetImage());
    rp->SetBackgroundStyle(Editor.GetBackgroundStyle());
    RPStyle1.GetTextStyles().Assign(Editor.GetStyle()->GetTextStyles());
    RPStyle1.GetParaStyles().Assign(Editor.GetStyle()->GetParaStyles());
    // An editor whose own colour is clNone takes the colour of its style, so the preview starts
    // from that one.
    rp->Color = Editor.Color != clNone ? Editor.Color : Editor.GetStyle()->Color;
    // Both calls read the pane, so they must follow the lines that load its picture and placement.
    ShowPlacement();
    EnablePictureButtons();
    cmbColor->ColorDialog = ColorDialog;
    cmbColor->SetChosenColor(rp->Color);

    // An index into the editor's text styles, valid in RPStyle1 too because those styles were
    // assigned above. Its charset is then set to that of the dialog language, since the sample
    // text is a message in that language.
    const int32_t style = Editor.GetEffectiveCurTextStyle();
    RPStyle1.GetTextStyles().GetItem(style)->Charset = RPALanguageCharset();
    rp->ClearDocument();
    const std::string text = RPAGetMessage(MsgSampleText);
    for (int32_t i = 0; i < SampleParagraphs; ++i)
        rp->AddText(text, style, 0);
    rp->FormatDocument();
}

void TfrmRPBack::ApplyToEditor(TCustomRichPaneEdit& Editor) {
    Editor.Color = rp->Color;
    Editor.SetBackgroundStyle(rp->GetBackgroundStyle());
    Editor.SetBackgroundBitmap(rp->Background().GetImage());
    // The editor is marked as changed only when the background is among the things its options
    // save with the document.
    if (Editor.RPFOptions.Contains(rpfoSaveBack)) Editor.Change();
    // Margins alter the width available to the lines, so only a change of them calls for the event
    // and a reformat; with all four equal the work ends here.
    if (rp->LeftMargin == Editor.LeftMargin && rp->TopMargin == Editor.TopMargin &&
        rp->RightMargin == Editor.RightMargin && rp->BottomMargin == Editor.BottomMargin)
        return;
    Editor.LeftMargin = rp->LeftMargin;
    Editor.TopMargin = rp->TopMargin;
    Editor.RightMargin = rp->RightMargin;
    Editor.BottomMargin = rp->BottomMargin;
    if (action_) RPAEvents().DoMarginsChanged(*action_, Editor);
    Editor.ReformatDocument();
    if (Editor.RPFOptions.Contains(rpfoSaveLayout)) Editor.Change();
}

void TfrmRPBack::btnOpenClick() {
    TOpenPictureDialog open;
    open.DefaultExt = "bmp";
    if (!open.Execute()) return;
    std::unique_ptr<TGraphic> picture = RPALoadChosenPicture(open.FileName);
    if (!picture) {
        // A picture that could not be loaded leaves the pane's background as it was; only the file
        // name is forgotten.
        FileName.clear();
    } else {
        if (dynamic_cast<TBitmap*>(picture.get())) {
            rp->SetBackgroundBitmap(picture.get());
            FileName = open.FileName;
        } else {
            // Drawn onto a bitmap of its size; the file is not the bitmap's.
            TBitmap bitmap(picture->GetWidth(), picture->GetHeight());
            bitmap.Canvas().Draw(0, 0, *picture);
            rp->SetBackgroundBitmap(&bitmap);
        }
        // With bsNoBitmap the new picture would not show, so tiling is chosen; any other placement
        // is kept.
        if (rp->GetBackgroundStyle() == bsNoBitmap) rp->SetBackgroundStyle(bsTiled);
        rp->Invalidate();
    }
    EnablePictureButtons();
    ShowPlacement();
}

void TfrmRPBack::btnSaveClick() {
    const TGraphic* picture = rp->Background().GetImage();
    if (!picture || picture->Empty()) return MessageBeep();
    if (spd->Execute()) picture->SaveToFile(spd->FileName);
}

// Removes the picture but does not set the placement, so the radio group needs no update here; the
// Save and Clear buttons do.
void TfrmRPBack::btnClearClick() {
    FileName.clear();
    rp->SetBackgroundBitmap(nullptr);
    rp->Invalidate();
    EnablePictureButtons();
}

void TfrmRPBack::rgClick() {
    const int32_t item = rg->GetItemIndex();
    // The group reports -1 when no item is selected, which is no index into Placements.
    if (item < 0) return;
    rp->SetBackgroundStyle(Placements[item]);
    rp->Invalidate();
}

void TfrmRPBack::cmbColorColorChange() {
    rp->Color = cmbColor->GetChosenColor();
    rp->Invalidate();
}

void TfrmRPBack::btnMarginsClick() {
    TfrmRPFourSides dialog;
    dialog.HelpContext = 90302;
    dialog.SetValues(rp->LeftMargin, rp->TopMargin, rp->RightMargin, rp->BottomMargin, true, true,
                     true, true);
    if (dialog.ShowModal() != mrOk) return;
    int32_t values[4];
    bool set[4];
    dialog.GetValues(values[0], values[1], values[2], values[3], set[0], set[1], set[2], set[3]);
    // The same order as in SetValues and GetValues: left, top, right, bottom. A side whose flag
    // comes back false keeps its present margin.
    int32_t* margins[4] = {&rp->LeftMargin, &rp->TopMargin, &rp->RightMargin, &rp->BottomMargin};
    for (int32_t i = 0; i < 4; ++i)
        if (set[i]) *margins[i] = values[i];
    // New margins move the line breaks, so the pane is formatted again; the colour and placement
    // handlers only need a repaint. The editor's own margins stay as they are until ApplyToEditor.
    rp->FormatDocument();
    rp->Invalidate();
}

} // namespace richtext
