/*
 * Edits a print object's margins, the printer's orientation and paper, and the shared header and
 * footer records in a dialog of two pages. Init loads the controls from these places and Apply
 * writes them back, so nothing outside the dialog changes before Apply. UseInches has to come
 * before Init, which writes the margins in the unit chosen by then. Margins are stored in whole
 * millimetres and converted only on the way to and from the controls. Header and footer go through
 * the same functions, each with its own TLineControls bundle.
 */
#include "richtext/actions/dialogs/RPPageSetupForm.h"

#include "platform/gui/FontDialog.h"
#include "platform/gui/Printer.h"
#include "platform/gui/PrinterPaper.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/SysUtils.h"
#include "richtext/actions/controls/RPOfficeRadioButton.h"
#include "richtext/actions/controls/RPOfficeRadioGroup.h"
#include "richtext/actions/controls/RPSpinEdit.h"
#include "richtext/actions/dialogs/RPDialogPictures.h"
#include "richtext/actions/lang/RPALanguages.h"
#include "richtext/actions/lang/RPAMessageNumbers.h"
#include "richtext/actions/print/RPAHeaderFooter.h"
#include "richtext/interchange/print/RPPrint.h"

namespace richtext {

using namespace gui;

namespace {

TLabel* Caption(TWinControl& Parent, int32_t L, int32_t T, int32_t W) {
    return PlaceControl<TLabel>(Parent, L, T, W, 16);
}

TRPSpinEdit* Margin(TWinControl& Parent, int32_t L, int32_t T) {
    TRPSpinEdit* edit = PlaceControl<TRPSpinEdit>(Parent, L, T, 70, 22);
    edit->MinValue = 0;
    // The limit is in millimetres; UseInches replaces it.
    edit->MaxValue = 100;
    return edit;
}

// The entry of Code in the list (the last when several carry it), or -1.
int32_t IndexOfCode(const TComboBox& Combo, int32_t Code) {
    int32_t found = -1;
    // The loop does not stop at the first match: with codes 1, 7, 7 the answer for 7 is entry 2.
    for (int32_t i = 0; i < Combo.Items().GetCount(); ++i)
        if (Combo.Items().GetObject(i) == Code) found = i;
    return found;
}

void Fill(TComboBox& Combo, const std::vector<TPrinterChoice>& Choices, int32_t Chosen) {
    Combo.Items().Clear();
    for (const TPrinterChoice& choice : Choices)
        Combo.Items().Add(choice.Name, choice.Code);
    // Code 0 and a code missing from the list both leave nothing selected, and Apply then keeps
    // the printer's own value.
    Combo.SetItemIndex(Chosen == 0 ? -1 : IndexOfCode(Combo, Chosen));
}

// The font shown in the text edit: the line's font at size 8.
void ShowFont(TEdit& Edit, const TFont& Font) {
    Edit.Font.Assign(Font);
    // Only the edit's copy gets the fixed size, so a large header font still fits the box while
    // the chosen size stays in the line's own font.
    Edit.Font.SetSize(8);
}

} // namespace

// Builds the controls and copies the header and footer fonts. The printer is not asked here; its
// papers, sources and orientation arrive with Init.
TfrmRPPageSetup::TfrmRPPageSetup() {
    SetCaption("Page Setup");
    Position = poScreenCenter;
    HelpContext = 91400;
    SetClientSize(426, 442);
    pc = PlaceControl<TPageControl>(*this, 8, 8, 410, 392);
    tsPage = &pc->AddPage("Page");
    tsHF = &pc->AddPage("Header and Footer");

    gbMargins = PlaceControl<TGroupBox>(*tsPage, 8, 8, 388, 96);
    lblLeft = Caption(*gbMargins, 12, 26, 70);
    seLeft = Margin(*gbMargins, 84, 22);
    lblTop = Caption(*gbMargins, 200, 26, 70);
    seTop = Margin(*gbMargins, 272, 22);
    lblRight = Caption(*gbMargins, 12, 58, 70);
    seRight = Margin(*gbMargins, 84, 54);
    lblBottom = Caption(*gbMargins, 200, 58, 70);
    seBottom = Margin(*gbMargins, 272, 54);
    cbMirrorMargins = PlaceControl<TCheckBox>(*tsPage, 16, 110, 300, 20);
    rgOrientation = PlaceControl<TRPOfficeRadioGroup>(*tsPage, 8, 136, 388, 110);
    rgOrientation->Square = true;
    rgOrientation->SetColumns(2);
    // The order matters: item 0 is portrait and item 1 landscape for the picture function, Init,
    // Apply and Localize alike.
    rgOrientation->Items().Add();
    rgOrientation->Items().Add();
    RPASetGroupPictures(*rgOrientation, [](TCanvas& Canvas, const TRect& Rect, int32_t Item) {
        RPADrawPagePicture(Canvas, Rect, Item == 1);
    });
    gbPaper = PlaceControl<TGroupBox>(*tsPage, 8, 254, 388, 96);
    lblSize = Caption(*gbPaper, 12, 28, 70);
    cmbSize = PlaceControl<TComboBox>(*gbPaper, 84, 24, 290, 22);
    cmbSize->SetStyle(csDropDownList);
    lblSource = Caption(*gbPaper, 12, 62, 70);
    cmbSource = PlaceControl<TComboBox>(*gbPaper, 84, 58, 290, 22);
    cmbSource->SetStyle(csDropDownList);

    // Header and footer have the same controls, so one local function builds both. It takes the
    // pointers by reference in order to fill the form's fields.
    const auto line = [this](TGroupBox*& Box, int32_t Top, TLabel*& Label, TEdit*& Text,
                             TCheckBox*& OnFirstPage, TButton*& FontButton,
                             TRPOfficeRadioButton*& Left, TRPOfficeRadioButton*& Center,
                             TRPOfficeRadioButton*& Right) {
        Box = PlaceControl<TGroupBox>(*tsHF, 8, Top, 388, 132);
        Label = Caption(*Box, 12, 26, 60);
        Text = PlaceControl<TEdit>(*Box, 74, 22, 200, 22);
        // The texts are kept in UTF-8, so they hold every letter typed
        // whatever the dialog's language and code page.
        Text->SetTextCodePage(rtl::CP_UTF8);
        OnFirstPage = PlaceControl<TCheckBox>(*Box, 12, 54, 262, 20);
        FontButton = PlaceControl<TButton>(*Box, 284, 21, 92, 25);
        // The three alignments side by side, each a parent of its own.
        auto* alignments = PlaceControl<TPanel>(*Box, 12, 78, 364, 48);
        alignments->SetCaption("");
        // Columns start at 0, 123 and 246. With a width of 118 the last one ends at 364, the
        // panel's full width.
        const auto alignment = [alignments](int32_t Column) {
            auto* button =
                PlaceControl<TRPOfficeRadioButton>(*alignments, Column * 123, 0, 118, 48);
            button->TextAreaHeight = 18;
            const TRPAlignment shown[] = {rpaLeft, rpaCenter, rpaRight};
            // The picture function is kept by the button after this call has ended, so it holds
            // the alignment by value and not the local array.
            RPASetButtonPicture(*button,
                                [Alignment = shown[Column]](TCanvas& Canvas, const TRect& Rect) {
                                    RPADrawTextLinesPicture(Canvas, Rect, Alignment, 0);
                                });
            return button;
        };
        Left = alignment(0);
        Center = alignment(1);
        Right = alignment(2);
    };
    line(gbHeader, 8, lblHText, txtHText, cbHOnFirstPage, btnHFont, rbHLeft, rbHCenter, rbHRight);
    line(gbFooter, 146, lblFText, txtFText, cbFOnFirstPage, btnFFont, rbFLeft, rbFCenter, rbFRight);
    // These values show only until Init loads the stored header and footer.
    txtHText->SetText("- &p -");
    cbHOnFirstPage->SetChecked(true);
    cbFOnFirstPage->SetChecked(true);
    btnHFont->OnClick = [this](TButton&) { btnHFontClick(); };
    btnFFont->OnClick = [this](TButton&) { btnFFontClick(); };
    gbNumbers = PlaceControl<TGroupBox>(*tsHF, 8, 284, 388, 76);
    lblStartFrom = Caption(*gbNumbers, 12, 26, 80);
    seStartFrom = PlaceControl<TRPSpinEdit>(*gbNumbers, 94, 22, 70, 22);
    seStartFrom->MinValue = 0;
    seStartFrom->MaxValue = 10000;
    lblCodes = PlaceControl<TLabel>(*gbNumbers, 176, 16, 204, 56);
    lblCodes->SetWordWrap(true);

    btnOk = PlaceControl<TButton>(*this, 262, 408, 75, 25);
    btnOk->SetDefault(true);
    btnOk->ModalResult = mrOk;
    btnCancel = PlaceControl<TButton>(*this, 343, 408, 75, 25);
    btnCancel->Cancel = true;
    btnCancel->ModalResult = mrCancel;
    // The font buttons change these copies. The shared records get them back only through
    // ReadLine, so cancelling leaves the real fonts as they were.
    HeaderFont.Assign(RPAGetHeaderInfo().Font);
    FooterFont.Assign(RPAGetFooterInfo().Font);
    FormCreate();
}

TfrmRPPageSetup::~TfrmRPPageSetup() = default;

void TfrmRPPageSetup::Localize() {
    TfrmRPBase::Localize();
    SetCaption(RPAGetMessage(594));
    tsPage->SetCaption(RPAGetPaddedMessage(595));
    tsHF->SetCaption(RPAGetPaddedMessage(596));
    // The caption follows the unit, so localizing again after UseInches keeps the one for inches.
    gbMargins->SetCaption(RPAGetPaddedMessage(inches_ ? 598 : 597));
    lblLeft->SetCaption(RPAGetMessage(599));
    lblTop->SetCaption(RPAGetMessage(600));
    lblRight->SetCaption(RPAGetMessage(601));
    lblBottom->SetCaption(RPAGetMessage(602));
    cbMirrorMargins->SetCaption(RPAGetMessage(603));
    rgOrientation->SetCaption(RPAGetPaddedMessage(604));
    rgOrientation->Items()[0].SetCaption(RPAGetMessage(605));
    rgOrientation->Items()[1].SetCaption(RPAGetMessage(606));
    gbPaper->SetCaption(RPAGetPaddedMessage(607));
    lblSize->SetCaption(RPAGetMessage(608));
    lblSource->SetCaption(RPAGetMessage(609));
    gbHeader->SetCaption(RPAGetPaddedMessage(610));
    lblHText->SetCaption(RPAGetMessage(611));
    cbHOnFirstPage->SetCaption(RPAGetMessage(612));
    btnHFont->SetCaption(RPAGetMessage(613));
    rbHLeft->SetCaption(RPAGetMessage(614));
    rbHCenter->SetCaption(RPAGetMessage(615));
    rbHRight->SetCaption(RPAGetMessage(616));
    gbFooter->SetCaption(RPAGetPaddedMessage(617));
    lblFText->SetCaption(RPAGetMessage(618));
    cbFOnFirstPage->SetCaption(RPAGetMessage(619));
    btnFFont->SetCaption(RPAGetMessage(620));
    rbFLeft->SetCaption(RPAGetMessage(621));
    rbFCenter->SetCaption(RPAGetMessage(622));
    rbFRight->SetCaption(RPAGetMessage(623));
    gbNumbers->SetCaption(RPAGetPaddedMessage(624));
    lblStartFrom->SetCaption(RPAGetMessage(625));
    lblCodes->SetCaption(RPAGetMessage(626));
    btnOk->SetCaption(RPAGetMessage(208));
    btnCancel->SetCaption(RPAGetMessage(209));
}

// Switches the four margin edits from whole millimetres to inches with fractions. Values already
// in them are not converted, which is why Init has to come afterwards.
void TfrmRPPageSetup::UseInches() {
    inches_ = true;
    gbMargins->SetCaption(RPAGetPaddedMessage(598));
    for (TRPSpinEdit* edit : {seLeft, seTop, seRight, seBottom}) {
        edit->IntegerValue = false;
        edit->MaxValue = 40;
        edit->Increment = 0.01;
        edit->Digits = 3;
    }
}

TfrmRPPageSetup::TLineControls TfrmRPPageSetup::HeaderControls() const {
    // The bundle holds a font that can be changed, because ChooseFont writes through it; this
    // const method therefore has to cast the const away.
    return {txtHText,  cbHOnFirstPage, rbHLeft,
            rbHCenter, rbHRight,       const_cast<TFont*>(&HeaderFont)};
}

TfrmRPPageSetup::TLineControls TfrmRPPageSetup::FooterControls() const {
    return {txtFText,  cbFOnFirstPage, rbFLeft,
            rbFCenter, rbFRight,       const_cast<TFont*>(&FooterFont)};
}

// An alignment that is neither left nor right is shown as centred. The font comes from the
// dialog's copy, not from Info, so a choice made in the font dialog is what the edit shows.
void TfrmRPPageSetup::ShowLine(const TLineControls& Line, const THFInfo& Info) {
    Line.Text->SetText(Info.Text);
    Line.OnFirstPage->SetChecked(Info.PrintOnFirstPage);
    (Info.Alignment == taLeftJustify    ? Line.Left
     : Info.Alignment == taRightJustify ? Line.Right
                                        : Line.Center)
        ->SetChecked(true);
    ShowFont(*Line.Text, *Line.Font);
}

// If none of the three buttons is checked, the record keeps the alignment it had.
void TfrmRPPageSetup::ReadLine(const TLineControls& Line, THFInfo& Info) {
    Info.Text = Line.Text->GetText();
    Info.PrintOnFirstPage = Line.OnFirstPage->GetChecked();
    if (Line.Left->GetChecked())
        Info.Alignment = taLeftJustify;
    else if (Line.Right->GetChecked())
        Info.Alignment = taRightJustify;
    else if (Line.Center->GetChecked())
        Info.Alignment = taCenter;
    Info.Font.Assign(*Line.Font);
}

void TfrmRPPageSetup::ChooseFont(const TLineControls& Line) {
    TFontDialog dialog;
    dialog.Font.Assign(*Line.Font);
    // The font dialog works on its own copy, so cancelling it leaves the line's font and the edit
    // unchanged.
    if (!dialog.Execute()) return;
    Line.Font->Assign(dialog.Font);
    ShowFont(*Line.Text, *Line.Font);
}

void TfrmRPPageSetup::btnHFontClick() {
    ChooseFont(HeaderControls());
}

void TfrmRPPageSetup::btnFFontClick() {
    ChooseFont(FooterControls());
}

// False means that the printer's settings could not be read; this is tested first, so no control
// has been touched by then.
bool TfrmRPPageSetup::Init(TRPPrint& Print) {
    TPrinter& printer = Print.Printer;
    TPrinterDeviceSettings settings;
    if (!printer.GetDeviceSettings(settings)) return false;
    // Automatic selection, which every printer offers, reads in the
    // dialog's language; the device names its own sources.
    std::vector<TPrinterChoice> sources = printer.PaperSources();
    for (TPrinterChoice& source : sources)
        if (source.Code == kAutomaticPaperSource) source.Name = RPAGetMessage(MsgAutomatic);
    // Entries are chosen by code, so giving the automatic source another name does not disturb the
    // choice.
    Fill(*cmbSource, sources, settings.DefaultSource);
    Fill(*cmbSize, printer.Papers(), settings.PaperSize);
    rgOrientation->SetItemIndex(printer.GetOrientation() == gui::poLandscape ? 1 : 0);
    const auto show = [this](TRPSpinEdit& Edit, int32_t MM) {
        // An inch is 25.4 mm, or 127 / 5, hence the factor 5 / 127: 25 mm shows as 0.984 at three
        // digits. Writing 5.0 keeps the division from dropping the fraction.
        Edit.SetValue(inches_ ? MM * 5.0 / 127 : MM);
    };
    show(*seLeft, Print.LeftMarginMM);
    show(*seTop, Print.TopMarginMM);
    show(*seRight, Print.RightMarginMM);
    show(*seBottom, Print.BottomMarginMM);
    cbMirrorMargins->SetChecked(Print.MirrorMargins);
    ShowLine(HeaderControls(), RPAGetHeaderInfo());
    ShowLine(FooterControls(), RPAGetFooterInfo());
    seStartFrom->SetValue(RPAFirstPageNo);
    return true;
}

// Writes the controls back to where Init read them. A margin, orientation, paper size or source
// without a value in its control leaves the stored one alone.
void TfrmRPPageSetup::Apply(TRPPrint& Print) {
    const auto read = [this](const TRPSpinEdit& Edit, int32_t& MM) {
        if (Edit.GetIndeterminate()) return;
        // The inverse of the conversion in Init, rounded to whole millimetres: 0.984 inches is
        // 24.99 mm and becomes 25 again, so a margin nobody touched comes back unchanged.
        MM =
            static_cast<int32_t>(rtl::Round(inches_ ? Edit.GetValue() * 127 / 5 : Edit.GetValue()));
    };
    read(*seLeft, Print.LeftMarginMM);
    read(*seTop, Print.TopMarginMM);
    read(*seRight, Print.RightMarginMM);
    read(*seBottom, Print.BottomMarginMM);
    Print.MirrorMargins = cbMirrorMargins->GetChecked();
    TPrinter& printer = Print.Printer;
    if (rgOrientation->GetItemIndex() >= 0)
        printer.SetOrientation(rgOrientation->GetItemIndex() == 1 ? gui::poLandscape
                                                                  : gui::poPortrait);
    TPrinterDeviceSettings settings;
    // The settings are read afresh, after the orientation has been set, and only size and source
    // are replaced, so the other fields go back as the printer gave them. If reading fails, paper
    // is skipped and the rest still applies.
    if (printer.GetDeviceSettings(settings)) {
        if (cmbSize->GetItemIndex() >= 0)
            settings.PaperSize = cmbSize->Items().GetObject(cmbSize->GetItemIndex());
        if (cmbSource->GetItemIndex() >= 0)
            settings.DefaultSource = cmbSource->Items().GetObject(cmbSource->GetItemIndex());
        printer.SetDeviceSettings(settings);
    }
    // ReadLine writes straight into the shared records, so the new header and footer hold beyond
    // this print object.
    ReadLine(HeaderControls(), RPAGetHeaderInfo());
    ReadLine(FooterControls(), RPAGetFooterInfo());
    // The edit's value is a floating number, while the page number is whole.
    RPAFirstPageNo = static_cast<int32_t>(rtl::Round(seStartFrom->GetValue()));
}

} // namespace richtext
