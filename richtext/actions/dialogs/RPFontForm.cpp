/*
 * Runs the font dialog with its two pages and a live sample below them. The handlers of the font
 * controls end in UpdateSample, which reads the controls through GetDialogValues, writes the
 * result into text style 0 of rps and rebuilds the sample line. SetDialogValues loads the controls
 * and GetDialogValues reads them back; a grey box, an indeterminate number or colour and a list
 * index of -1 stand for no common value. While quiet_ is set, UpdateSample does nothing, so code
 * can change several controls in a row and refresh once at the end.
 */
#include "richtext/actions/dialogs/RPFontForm.h"

#include "richtext/actions/controls/RPColorCombo.h"
#include "richtext/actions/controls/RPFontCombos.h"
#include "richtext/actions/controls/RPOfficeRadioButton.h"
#include "richtext/actions/controls/RPSpinEdit.h"
#include "richtext/actions/dialogs/RPDialogControls.h"
#include "richtext/actions/dialogs/RPDialogPictures.h"
#include "richtext/actions/lang/RPALanguages.h"
#include "richtext/model/RPFuncs.h"
#include "richtext/view/RichPane.h"

#include <algorithm>

namespace richtext {

using namespace gui;

namespace {
constexpr int MsgSample = 327;
constexpr int MsgSampleText = 328;
constexpr int MsgNone = 547;
// Entry 0 means no underline; entries 1 to 13 stand for the TRPUnderlineType values 0 to 12,
// always the index less one.
constexpr int UnderlineEntries = 14;

// Picture: the text drawn, raised by Shift sixths of the picture's height.
TRPOfficeRadioButton* PictureRadio(TWinControl& Parent, int32_t Left, int32_t Top,
                                   const char* Caption, std::u16string Picture, int32_t Shift) {
    // This size is provisional: the layout page gives each of these buttons its final bounds after
    // creating it.
    auto* button = gui::PlaceControl<TRPOfficeRadioButton>(Parent, Left, Top, 72, 64);
    button->SetCaption(Caption);
    button->Square = true;
    // The text and Shift are captured by value, as the button draws long after this call has
    // returned. In a picture 48 high a Shift of 1 raises the text by 8 pixels and -1 lowers it by
    // 8.
    RPASetButtonPicture(*button, [Picture, Shift](TCanvas& Canvas, const TRect& Rect) {
        RPADrawTextPicture(Canvas, Rect, Picture, Shift * Rect.Height() / 6);
    });
    return button;
}

} // namespace

TfrmRPFont::TfrmRPFont() {
    SetCaption("Font");
    Position = poScreenCenter;
    HelpContext = 90200;
    SetClientSize(479, 436);
    pc = gui::PlaceControl<TPageControl>(*this, 8, 8, 463, 268);
    ts1 = &pc->AddPage(" Font ");
    ts2 = &pc->AddPage(" Layout ");
    // Setting up the controls may raise their events while sample_ does not exist yet, and
    // ShowSample would then go through a null pointer. quiet_ makes UpdateSample return before it
    // gets there.
    quiet_ = true;
    BuildFontPage();
    BuildLayoutPage();
    // The sample sits below the pages, so both pages show it.
    gbSample = gui::PlaceControl<TGroupBox>(*this, 8, 282, 463, 112);
    gbSample->SetCaption(" Sample ");
    rp = gui::PlaceControl<TRichPane>(*gbSample, 10, 20, 443, 82);
    RPPlaceOkCancel(*this, 315, 403, btnOk, btnCancel);
    ActiveControl = cmbFont;
    FormCreate();
    // Comes after rp is placed, because the height of the sample cell is taken from it.
    BuildSample();
    quiet_ = false;
}

TfrmRPFont::~TfrmRPFont() = default;

void TfrmRPFont::BuildFontPage() {
    TTabSheet& page = *ts1;
    lblFont = RPAPlaceLabel(page, 8, 8, 200, "&Font:");
    cmbFont = gui::PlaceControl<TRPFontComboBox>(page, 8, 26, 200, 21);
    // The editable style lets the box hold a name that is not in its list, which SetDialogValues
    // needs for fonts it can't find there.
    cmbFont->SetStyle(csDropDown);
    // Picking from the list also hands the new font to the size and script lists; typing, handled
    // by OnChange, refreshes the sample only.
    cmbFont->OnClick = [this](TComboBox&) { cmbFontClick(); };
    cmbFont->OnChange = [this](TComboBox&) { UpdateSample(); };
    lblSize = RPAPlaceLabel(page, 216, 8, 60, "&Size:");
    cmbSize = gui::PlaceControl<TRPFontSizeComboBox>(page, 216, 26, 60, 21);
    cmbSize->SetStyle(csDropDown);
    cmbSize->OnChange = [this](TComboBox&) { UpdateSample(); };
    cmbSize->OnClick = [this](TComboBox&) { UpdateSample(); };
    lblScript = RPAPlaceLabel(page, 284, 8, 166, "Sc&ript:");
    cmbCharset = gui::PlaceControl<TRPFontCharsetComboBox>(page, 284, 26, 166, 21);
    cmbCharset->SetStyle(csDropDownList);
    cmbCharset->SetAddDefaultCharset(true);
    cmbCharset->OnClick = [this](TComboBox&) { UpdateSample(); };
    lblColor = RPAPlaceLabel(page, 8, 56, 200, "&Color:");
    cmbColor = gui::PlaceControl<TRPColorCombo>(page, 8, 74, 200, 22);
    cmbColor->AutoColor = clWindowText;
    cmbColor->SetIndeterminate(true);
    cmbColor->OnColorChange = [this](TRPColorCombo&) { UpdateSample(); };

    gbStyle = gui::PlaceControl<TGroupBox>(page, 8, 106, 140, 66);
    gbStyle->SetCaption(" Style ");
    cbB = gui::PlaceControl<TCheckBox>(*gbStyle, 10, 20, 120, 17);
    cbB->SetCaption("&Bold");
    cbI = gui::PlaceControl<TCheckBox>(*gbStyle, 10, 42, 120, 17);
    cbI->SetCaption("&Italic");
    gbEffects = gui::PlaceControl<TGroupBox>(page, 156, 106, 294, 66);
    gbEffects->SetCaption(" Effects ");
    cbO = gui::PlaceControl<TCheckBox>(*gbEffects, 10, 20, 130, 17);
    cbO->SetCaption("&Overline");
    cbS = gui::PlaceControl<TCheckBox>(*gbEffects, 10, 42, 130, 17);
    cbS->SetCaption("S&trikethrough");
    cbAC = gui::PlaceControl<TCheckBox>(*gbEffects, 150, 20, 130, 17);
    cbAC->SetCaption("&All caps");
    for (TCheckBox* box : {cbB, cbI, cbO, cbS, cbAC}) {
        box->SetState(cbGrayed);
        box->OnClick = [this](TButtonControl&) { UpdateSample(); };
        // Has to follow the OnClick assignment, as it wraps the handler it finds. UpdateSample
        // then runs after grey has turned into checked and reads the new state.
        RPAMakeGreyBoxToggle(*box);
    }

    gbUnderline = gui::PlaceControl<TGroupBox>(page, 8, 178, 442, 54);
    gbUnderline->SetCaption("Underline");
    cmbUnderline = gui::PlaceControl<TComboBox>(*gbUnderline, 10, 20, 200, 22);
    cmbUnderline->SetStyle(csDropDownList);
    cmbUnderline->SetItemHeight(20);
    for (int32_t i = 0; i < UnderlineEntries; ++i)
        cmbUnderline->Items().Add("", i);
    // No entry is selected until values are loaded, which reads as no common underline.
    cmbUnderline->SetItemIndex(-1);
    cmbUnderline->OnClick = [this](TComboBox&) { cmbUnderlineClick(); };
    // Each entry is painted here: entry 0 as a word, the others as the line they stand for, so
    // index 3 shows TRPUnderlineType value 2. The background is filled first for any index, and a
    // negative index gets nothing more.
    cmbUnderline->OnDrawItem = [](TComboBox& Combo, int32_t Index, TCanvas& Canvas,
                                  const TRect& Rect, bool Selected) {
        Canvas.Brush.Color = Selected ? clHighlight : clWindow;
        Canvas.Brush.Style = bsSolid;
        Canvas.FillRect(Rect);
        const TColor ink = Selected ? clHighlightText : clWindowText;
        if (Index == 0) {
            Canvas.Font.SetColor(ink);
            const std::u16string none = Combo.ToUnicode(RPAGetMessage(MsgNone));
            Canvas.TextOut(Rect.Left + 5, Rect.Top + (Rect.Height() - Canvas.TextHeight(none)) / 2,
                           none);
        } else if (Index > 0) {
            RPDrawUnderline(Canvas, static_cast<TRPUnderlineType>(Index - 1), ink, 1,
                            (Rect.Top + Rect.Bottom) / 2, Rect.Right - 5, Rect.Left + 5);
        }
    };
    cmbUnderlineColor = gui::PlaceControl<TRPColorCombo>(*gbUnderline, 220, 20, 210, 22);
    cmbUnderlineColor->SetIndeterminate(true);
    cmbUnderlineColor->OnColorChange = [this](TRPColorCombo&) { UpdateSample(); };
}

void TfrmRPFont::BuildLayoutPage() {
    TTabSheet& page = *ts2;
    gbSpacing = gui::PlaceControl<TGroupBox>(page, 8, 8, 216, 110);
    gbSpacing->SetCaption(" Character Spacing ");
    lblSpacing = RPAPlaceLabel(*gbSpacing, 10, 24, 60, "&Spacing:");
    // The box holds the amount only; the direction comes from the two buttons beside it. The limit
    // of 100 is for expanded text and drops to 20 while condensed is chosen.
    seSpacing = RPAPlaceSpinEdit(*gbSpacing, 10, 44, 0, 100, 4);
    seSpacing->OnChange = [this](TEdit&) { seSpacingChange(); };
    rbExp = PictureRadio(*gbSpacing, 80, 20, "&Expanded", u"A B", 0);
    rbCond = PictureRadio(*gbSpacing, 148, 20, "&Condensed", u"AB", 0);
    rbExp->SetBounds(80, 20, 64, 84);
    rbCond->SetBounds(146, 20, 64, 84);
    for (TRPOfficeRadioButton* b : {rbExp, rbCond})
        b->OnClick = [this](TCustomControl&) { rbExpClick(); };

    gbVShift = gui::PlaceControl<TGroupBox>(page, 232, 8, 218, 110);
    gbVShift->SetCaption(" Offset ");
    lblVShift = RPAPlaceLabel(*gbVShift, 10, 24, 60, "&Offset:");
    seShift = RPAPlaceSpinEdit(*gbVShift, 10, 44, 0, 500, 4);
    seShift->OnChange = [this](TEdit&) { seShiftChange(); };
    RPAPlaceLabel(*gbVShift, 78, 47, 12, "%");
    rbUp = PictureRadio(*gbVShift, 92, 20, "&Up", u"A\u2191", 1);
    rbDown = PictureRadio(*gbVShift, 152, 20, "&Down", u"A\u2193", -1);
    rbUp->SetBounds(92, 20, 58, 84);
    rbDown->SetBounds(152, 20, 58, 84);

    gbCharScale = gui::PlaceControl<TGroupBox>(page, 8, 124, 216, 110);
    gbCharScale->SetCaption(" Horizontal scaling ");
    lblCharScale = RPAPlaceLabel(*gbCharScale, 10, 24, 80, "Sc&aling:");
    seCharScale = RPAPlaceSpinEdit(*gbCharScale, 10, 44, 20, 500, 4);
    seCharScale->OnChange = [this](TEdit&) { UpdateSample(); };
    RPAPlaceLabel(*gbCharScale, 78, 47, 12, "%");

    gbScript = gui::PlaceControl<TGroupBox>(page, 232, 124, 218, 110);
    gbScript->SetCaption(" Subscripts and Superscripts ");
    rbNormal = PictureRadio(*gbScript, 8, 20, "&Normal", u"x", 0);
    rbSub = PictureRadio(*gbScript, 76, 20, "Su&bscript", u"x\u2082", 0);
    rbSuper = PictureRadio(*gbScript, 144, 20, "Su&perscript", u"x\u00B2", 0);
    // Keeps the column set at creation and changes the rest. The columns are 68 apart and the
    // buttons 66 wide, so 2 pixels stay free between them.
    for (TRPOfficeRadioButton* b : {rbNormal, rbSub, rbSuper})
        b->SetBounds(b->GetBoundsRect().Left, 20, 66, 84);
    // The script buttons share the handler of the offset buttons. Its offset step needs rbUp or
    // rbDown to be checked, so with neither checked a script click only refreshes the sample.
    for (TRPOfficeRadioButton* b : {rbUp, rbDown, rbNormal, rbSub, rbSuper})
        b->OnClick = [this](TCustomControl&) { rbUpClick(); };
}

void TfrmRPFont::BuildSample() {
    // Style 0 is the sample itself, style 1 the arrows around it.
    TFontInfo& main = *rps.GetTextStyles().GetItem(0);
    main.StyleName = "Main Text";
    main.FontName = "Small Fonts";
    main.Size = 6;
    // UpdateSample overwrites the font name, size and colour of this style but not its background,
    // so this colour stays for the life of the form.
    main.BackColor = clInfoBk;
    TFontInfo& peripheral = *rps.GetTextStyles().GetItem(1);
    peripheral.StyleName = "Peripheral Text";
    peripheral.FontName = "Arial";
    peripheral.Color = clBtnShadow;
    TParaInfo& para = *rps.GetParaStyles().GetItem(0);
    para.StyleName = "Main";
    para.Alignment = rpaCenter;
    // Keeps the sample on one line however large the font gets; rpsDrawStyleText draws a baseline
    // for a single line.
    para.Options.Include(rppaoNoWrap);
    rps.OnDrawStyleText = [this](TRPStyle& Sheet, std::string_view, TCanvas& Canvas, int32_t,
                                 int32_t, int32_t, int32_t Top, int32_t, int32_t, TRPTextDrawStates,
                                 bool&) { rpsDrawStyleText(Sheet, Canvas, Top); };
    rp->SetStyle(&rps);
    // With no margins and no scroll bars the whole view is left to the one cell of the sample.
    rp->LeftMargin = rp->RightMargin = rp->TopMargin = rp->BottomMargin = 0;
    rp->SetVScrollVisible(false);
    rp->SetHScrollVisible(false);
    // The cell as high as the view stands the sample line in its middle.
    sample_ = std::make_unique<TRPSampleTable>(*rp, rp->GetHeight() - 2, 0, rpcMiddle);
    // Stands in the view until the first UpdateSample that is not held back by quiet_.
    ShowSample(RPAGetMessage(MsgSample));
}

void TfrmRPFont::ShowSample(const std::string& Text) {
    // Without this each refresh would add its three texts behind the earlier ones.
    sample_->Clear();
    TRPTableCellData& cell = sample_->Cell();
    // The arrows must go in first, since rpsDrawStyleText recognises them as item 0. They use
    // style 1, so changes to the sample's style 0 leave them as they are. The paragraph argument 0
    // opens the line and the -1 of the next two texts continues it.
    cell.AddText(">>>   ", 1, 0);
    cell.AddText(Text, 0, -1);
    cell.AddText("   <<<", 1, -1);
    sample_->Update();
}

void TfrmRPFont::rpsDrawStyleText(TRPStyle& Sheet, TCanvas& Canvas, int32_t Top) {
    // The leading arrows share the sample's line: their baseline is the
    // line's, drawn once across the view, against which offsets show.
    if (Sheet.DrawingItemNo != 0) return;
    // Measured on the arrows, whose style has no offset, so the line marks the true baseline even
    // when the sample text is raised or lowered. A Top of 10 and an ascent of 12 put it at 22.
    const int32_t baseline = Top + Canvas.GetTextMetrics().tmAscent;
    // A copy of the pen, put back at the end, because the view goes on painting with the same
    // canvas.
    const TPen pen = Canvas.Pen;
    Canvas.Pen.Color = Canvas.Font.GetColor();
    Canvas.Pen.Width = 1;
    Canvas.Pen.Style = psSolid;
    Canvas.MoveTo(0, baseline);
    Canvas.LineTo(rp->ClientWidth() + 1, baseline);
    Canvas.Pen.Assign(pen);
}

void TfrmRPFont::Localize() {
    TfrmRPBase::Localize();
    SetCaption(RPAGetMessage(311));
    // Tabs and group boxes take the padded form of a message; labels, check boxes and buttons take
    // the plain one.
    ts1->SetCaption(RPAGetPaddedMessage(312));
    ts2->SetCaption(RPAGetPaddedMessage(313));
    lblFont->SetCaption(RPAGetMessage(314));
    lblSize->SetCaption(RPAGetMessage(315));
    gbStyle->SetCaption(RPAGetPaddedMessage(316));
    cbB->SetCaption(RPAGetMessage(317));
    cbI->SetCaption(RPAGetMessage(318));
    lblScript->SetCaption(RPAGetMessage(319));
    lblColor->SetCaption(RPAGetMessage(320));
    cmbCharset->DefaultCharsetCaption = RPAGetMessage(321);
    cmbCharset->SetFontName(cmbCharset->GetFontName());
    gbEffects->SetCaption(RPAGetPaddedMessage(322));
    gbUnderline->SetCaption(RPAGetPaddedMessage(323));
    cbO->SetCaption(RPAGetMessage(324));
    cbS->SetCaption(RPAGetMessage(325));
    cbAC->SetCaption(RPAGetMessage(326));
    cmbUnderlineColor->DefaultCaption = RPAGetMessage(246);
    gbSample->SetCaption(RPAGetPaddedMessage(327));
    gbSpacing->SetCaption(RPAGetPaddedMessage(329));
    lblSpacing->SetCaption(RPAGetMessage(330));
    rbExp->SetCaption(RPAGetMessage(331));
    rbCond->SetCaption(RPAGetMessage(332));
    gbVShift->SetCaption(RPAGetPaddedMessage(333));
    lblVShift->SetCaption(RPAGetMessage(334));
    rbDown->SetCaption(RPAGetMessage(335));
    rbUp->SetCaption(RPAGetMessage(336));
    gbCharScale->SetCaption(RPAGetPaddedMessage(337));
    lblCharScale->SetCaption(RPAGetMessage(338));
    gbScript->SetCaption(RPAGetPaddedMessage(339));
    rbNormal->SetCaption(RPAGetMessage(340));
    rbSub->SetCaption(RPAGetMessage(341));
    rbSuper->SetCaption(RPAGetMessage(342));
    btnOk->SetCaption(RPAGetMessage(208));
    btnCancel->SetCaption(RPAGetMessage(209));
}

void TfrmRPFont::SetDialogValues(const TRPAFontDialogValues& V) {
    // The handlers link controls to one another: a change in seSpacing can check rbExp, for
    // instance. They are held back until all values are in, so that none of them overrides a value
    // loaded here.
    quiet_ = true;
    cbB->SetState(V.Bold);
    cbI->SetState(V.Italic);
    cbS->SetState(V.StrikeOut);
    cbO->SetState(V.Overline);
    cbAC->SetState(V.AllCaps);
    cmbUnderline->SetItemIndex(V.UnderlineIndex);
    cmbUnderlineColor->SetEnabled(V.UnderlineColorEnabled);
    if (V.UnderlineColorIndeterminate)
        cmbUnderlineColor->SetIndeterminate(true);
    else
        cmbUnderlineColor->SetChosenColor(V.UnderlineColor);
    cmbFont->SetItemIndex(cmbFont->Items().IndexOf(V.FontName));
    // A font missing from the list is put in as text, so it is still shown and GetDialogValues
    // still returns it.
    if (cmbFont->GetItemIndex() < 0) cmbFont->SetText(V.FontName);
    // Naming the font can change the text of the size box, which is why cmbFontClick saves it. The
    // size and the charset are therefore set after this.
    cmbSize->SetFontName(V.FontName);
    cmbCharset->SetFontName(V.FontName);
    if (V.ColorIndeterminate)
        cmbColor->SetIndeterminate(true);
    else
        cmbColor->SetChosenColor(V.Color);
    cmbSize->SetText(V.SizeText);
    cmbCharset->SetItemIndex(V.CharsetSelected ? cmbCharset->IndexOfCharset(V.Charset) : -1);
    // An open value leaves the box indeterminate rather than showing a number that the selection
    // does not share.
    auto number = [](TRPSpinEdit& edit, bool open, int32_t value) {
        if (open)
            edit.SetIndeterminate(true);
        else
            edit.SetValue(value);
    };
    // With an open spacing neither direction is checked, which is also the state seSpacingChange
    // keeps for an indeterminate box.
    rbExp->SetChecked(!V.SpacingIndeterminate && !V.Condensed);
    rbCond->SetChecked(!V.SpacingIndeterminate && V.Condensed);
    // Set before the value, so that an expanded spacing of 50 does not meet the limit of 20 left
    // from a condensed one.
    seSpacing->MaxValue = V.Condensed ? 20 : 100;
    number(*seSpacing, V.SpacingIndeterminate, V.Spacing);
    number(*seCharScale, V.CharScaleIndeterminate, V.CharScale);
    // No offset checks neither direction.
    rbUp->SetChecked(!V.ShiftIndeterminate && V.Shift != 0 && V.ShiftUp);
    rbDown->SetChecked(!V.ShiftIndeterminate && V.Shift != 0 && !V.ShiftUp);
    number(*seShift, V.ShiftIndeterminate, V.Shift);
    // With sNone all three stay unchecked, and GetDialogValues turns that back into sNone.
    rbNormal->SetChecked(V.Script == TRPAFontDialogValues::sNormal);
    rbSub->SetChecked(V.Script == TRPAFontDialogValues::sSub);
    rbSuper->SetChecked(V.Script == TRPAFontDialogValues::sSuper);
    // Has to be cleared before UpdateSample, which would otherwise return without drawing the new
    // values.
    quiet_ = false;
    UpdateSample();
}

TRPAFontDialogValues TfrmRPFont::GetDialogValues() const {
    TRPAFontDialogValues V;
    V.Bold = cbB->GetState();
    V.Italic = cbI->GetState();
    V.StrikeOut = cbS->GetState();
    V.Overline = cbO->GetState();
    V.AllCaps = cbAC->GetState();
    V.UnderlineIndex = cmbUnderline->GetItemIndex();
    V.UnderlineColorEnabled = cmbUnderlineColor->GetEnabled();
    V.UnderlineColorIndeterminate = cmbUnderlineColor->GetIndeterminate();
    V.UnderlineColor = cmbUnderlineColor->GetChosenColor();
    // Taken from the text and not from the selected entry, so a typed name counts too.
    V.FontName = rtl::Trim(cmbFont->GetText());
    V.ColorIndeterminate = cmbColor->GetIndeterminate();
    V.Color = cmbColor->GetChosenColor();
    V.SizeText = rtl::Trim(cmbSize->GetText());
    V.CharsetSelected = cmbCharset->GetItemIndex() >= 0;
    // Without a selected entry there is no charset to ask for, so Charset keeps its initial value
    // and CharsetSelected tells the caller to ignore it.
    if (V.CharsetSelected)
        V.Charset = static_cast<TFontCharset>(cmbCharset->GetCharset(cmbCharset->GetItemIndex()));
    V.SpacingIndeterminate = seSpacing->GetIndeterminate();
    V.Spacing = static_cast<int32_t>(seSpacing->AsInteger());
    // Amount and direction travel apart: 3 with rbCond checked is returned as Spacing 3 and
    // Condensed true, and only UpdateSample makes -3 of it.
    V.Condensed = rbCond->GetChecked();
    V.CharScaleIndeterminate = seCharScale->GetIndeterminate();
    V.CharScale = static_cast<int32_t>(seCharScale->AsInteger());
    V.ShiftIndeterminate = seShift->GetIndeterminate();
    V.Shift = static_cast<int32_t>(seShift->AsInteger());
    V.ShiftUp = !rbDown->GetChecked();
    V.Script = rbNormal->GetChecked()  ? TRPAFontDialogValues::sNormal
               : rbSub->GetChecked()   ? TRPAFontDialogValues::sSub
               : rbSuper->GetChecked() ? TRPAFontDialogValues::sSuper
                                       : TRPAFontDialogValues::sNone;
    return V;
}

void TfrmRPFont::UpdateSample() {
    if (quiet_) return;
    // A size outside 1..100 is corrected where the user typed it.
    const std::string sizeText = rtl::Trim(cmbSize->GetText());
    // Text that is no number counts as 10 and stays as typed, while "0" becomes 1 and "250"
    // becomes 100. An empty box is left alone so that the user can clear it and type anew. The
    // corrected text is within range, so a further pass started by SetText finds nothing to
    // change.
    const int32_t typed = rtl::StrToIntDef(sizeText, 10);
    if (!sizeText.empty() && typed < 1) cmbSize->SetText("1");
    if (!sizeText.empty() && typed > 100) cmbSize->SetText("100");
    const TRPAFontDialogValues V = GetDialogValues();

    TFontInfo& style = *rps.GetTextStyles().GetItem(0);
    std::string text = SampleText;
    // The sample shows a font of the list only.
    const int32_t listed = cmbFont->GetItemIndex();
    const std::string font = listed >= 0 ? cmbFont->Items().GetString(listed) : "";
    // A SampleText that has been set wins. Otherwise the sample spells the name of the listed
    // font, or a stock message when the name in the box is not from the list.
    if (text.empty()) text = font.empty() ? RPAGetMessage(MsgSampleText) : font;
    style.FontName = font.empty() ? "Arial" : font;
    style.Size = rtl::StrToIntDef(rtl::Trim(cmbSize->GetText()), 10);
    style.Charset = V.CharsetSelected ? V.Charset : DEFAULT_CHARSET;
    // Grey counts as off in the sample: an attribute is shown only when its box is checked.
    style.Style.Set(fsBold, V.Bold == cbChecked);
    style.Style.Set(fsItalic, V.Italic == cbChecked);
    style.Style.Set(fsStrikeOut, V.StrikeOut == cbChecked);
    // Both 0 (none) and -1 (no common value) show no underline. Index 3 gives TRPUnderlineType
    // value 2.
    const bool underlined = V.UnderlineIndex > 0;
    style.Style.Set(fsUnderline, underlined);
    style.UnderlineType =
        underlined ? static_cast<TRPUnderlineType>(V.UnderlineIndex - 1) : rputNormal;
    if (underlined && !V.UnderlineColorIndeterminate) style.UnderlineColor = V.UnderlineColor;
    style.StyleEx.Set(rpfsOverline, V.Overline == cbChecked);
    style.StyleEx.Set(rpfsAllCaps, V.AllCaps == cbChecked);
    // Here the direction becomes the sign: an offset of 30 with rbDown checked is stored as -30.
    style.VShift = V.ShiftUp ? V.Shift : -V.Shift;
    style.Color = V.ColorIndeterminate ? clWindowText : V.Color;
    style.CharSpacing = V.Condensed ? -V.Spacing : V.Spacing;
    // An open scaling shows the font at its natural width.
    style.CharScale = V.CharScaleIndeterminate ? 100 : V.CharScale;
    if (V.Script != TRPAFontDialogValues::sNone)
        style.SubSuperScriptType = V.Script == TRPAFontDialogValues::sSub     ? rpsssSubscript
                                   : V.Script == TRPAFontDialogValues::sSuper ? rpsssSuperScript
                                                                              : rpsssNormal;
    // The style was changed in place, and the text may now have another width and height, so the
    // line is built and laid out again.
    ShowSample(text);
}

void TfrmRPFont::cmbFontClick() {
    if (quiet_) return;
    const int32_t index = cmbFont->GetItemIndex();
    if (index >= 0) {
        quiet_ = true;
        const std::string name = cmbFont->Items().GetString(index);
        // SetFontName may replace the text of the size box, so the user's size is kept here and
        // put back after it. quiet_ holds back the refreshes these changes would start.
        const std::string size = cmbSize->GetText();
        cmbSize->SetFontName(name);
        cmbSize->SetText(size);
        cmbCharset->SetFontName(name);
        quiet_ = false;
    }
    // One refresh for all the changes above; it also covers a click that leaves no entry selected.
    UpdateSample();
}

void TfrmRPFont::cmbUnderlineClick() {
    // Only entry 0 disables the colour. At -1, no common underline, it stays enabled, since some
    // of the text may be underlined.
    const bool enabled = cmbUnderline->GetItemIndex() != 0;
    cmbUnderlineColor->SetEnabled(enabled);
    // Drops the colour along with the underline, so GetDialogValues does not return one that
    // applies to nothing.
    if (!enabled) cmbUnderlineColor->SetIndeterminate(true);
    UpdateSample();
}

void TfrmRPFont::rbExpClick() {
    if (quiet_) return;
    // A direction chosen without an amount starts at 1. If SetValue raises OnChange,
    // seSpacingChange finds a button checked already and leaves the choice as it is.
    if (seSpacing->GetIndeterminate() && (rbExp->GetChecked() || rbCond->GetChecked()))
        seSpacing->SetValue(1);
    if (rbExp->GetChecked()) seSpacing->MaxValue = 100;
    if (rbCond->GetChecked()) {
        seSpacing->MaxValue = 20;
        // Setting the value again applies the lowered limit to what the box already holds: 50
        // entered for expanded text comes down to 20.
        seSpacing->SetValue(seSpacing->GetValue());
    }
    UpdateSample();
}

void TfrmRPFont::seSpacingChange() {
    if (quiet_) return;
    // The reverse of rbExpClick: there a direction brings an amount, here a box without an amount
    // takes the direction away.
    if (seSpacing->GetIndeterminate()) {
        rbExp->SetChecked(false);
        rbCond->SetChecked(false);
    } else if (!rbExp->GetChecked() && !rbCond->GetChecked()) {
        // An amount typed before any direction is chosen counts as expanded, so the limit goes
        // back to 100 with it.
        rbExp->SetChecked(true);
        seSpacing->MaxValue = 100;
    }
    UpdateSample();
}

void TfrmRPFont::rbUpClick() {
    if (quiet_) return;
    // As with the spacing, a direction picked while the offset is open starts from 1, so the click
    // has a visible effect.
    if (seShift->GetIndeterminate() && (rbUp->GetChecked() || rbDown->GetChecked()))
        seShift->SetValue(1);
    UpdateSample();
}

void TfrmRPFont::seShiftChange() {
    if (quiet_) return;
    // An open offset has no direction, so both buttons are cleared.
    if (seShift->GetIndeterminate()) {
        rbUp->SetChecked(false);
        rbDown->SetChecked(false);
    } else if (!rbUp->GetChecked() && !rbDown->GetChecked()) {
        rbDown->SetChecked(true);
    }
    UpdateSample();
}

void TfrmRPFont::FormActivate() {
    cmbSize->SetItemIndex(cmbSize->Items().IndexOf(cmbSize->GetText()));
    // Passed on at activation, so that a dialog assigned to the form after it was built still
    // reaches both colour boxes.
    cmbColor->ColorDialog = cmbUnderlineColor->ColorDialog = ColorDialog;
    // The change handlers were held back while the values were loaded. Running them now matches
    // the direction buttons to the number boxes before the user sees the form, and each call also
    // refreshes the sample.
    seSpacingChange();
    seShiftChange();
}

} // namespace richtext
