/*
 * Wires a tool panel to a print preview control and keeps the two in step. The constructor places
 * the controls and binds their events; each navigation command moves the preview's page and then
 * calls UpdateNavigation, which reads the page back and resets buttons, count and page box. For
 * the zoom, ApplyZoomText sets it and the preview's OnZoomChanged writes the resulting percent
 * into the box. A page setup change formats the printout first and then refreshes page, zoom and
 * panel.
 */
#include "richtext/actions/preview/RPPreviewForm.h"

#include "platform/gui/Beep.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Input.h"
#include "platform/gui/MessageService.h"
#include "platform/gui/StdControls.h"
#include "platform/rtl/SysUtils.h"
#include "richtext/actions/framework/RPARoutines.h"
#include "richtext/actions/lang/RPALanguages.h"
#include "richtext/actions/preview/RPPrintPreview.h"
#include "richtext/actions/print/RPAPrintActions.h"
#include "richtext/interchange/print/RPPrint.h"

#include <algorithm>

namespace richtext {

using namespace gui;

namespace {

constexpr int32_t kPanelHeight = 34;
constexpr int MsgPrintPreview = 554;
// These two captions fill the zoom list and are compared with the box's text in ApplyZoomText, so
// both uses must take the same message.
constexpr int MsgPageWidth = 555;
constexpr int MsgFullPage = 556;

// The zoom box: Enter applies the typed zoom (and goes no further).
class TRPAZoomBox : public TComboBox {
public:
    std::function<void()> OnEnter;

protected:
    void KeyPress(char16_t& Key) override {
        if (Key != u'\r') return;
        Key = 0;
        if (OnEnter) OnEnter();
    }
};

// The page number: digits only (anything else beeps); Enter or leaving
// goes to the typed page.
class TRPAPageNoEdit : public TEdit {
public:
    std::function<void()> OnGo;

protected:
    // Codes up to 31 other than Enter are left alone, so Backspace (8) and the Ctrl+C character
    // (3) neither beep nor get dropped.
    void KeyPress(char16_t& Key) override {
        if (Key == u'\r') {
            Key = 0;
            if (OnGo) OnGo();
        } else if (Key > 31 && (Key < u'0' || Key > u'9')) {
            Key = 0;
            MessageBeep();
        }
    }
    void DoExit() override {
        if (OnGo) OnGo();
    }
};

} // namespace

TfrmRPPreview::TfrmRPPreview() : ownPageSetup_(std::make_unique<TrvActionPageSetup>()) {
    SetCaption("Print Preview");
    Position = poScreenCenter;
    HelpContext = 91800;
    SetClientSize(592, 354);
    SetBorderStyle(bsSizeable);
    SetMinClientSize(592, 166);
    Panel1 = PlaceControl<TPanel>(*this, 0, 0, 592, kPanelHeight);
    Panel1->SetCaption("");
    Label1 = PlaceControl<TLabel>(*Panel1, 6, 10, 40, 16);
    const auto button = [this](int32_t Left, int32_t Width, const char* Caption) {
        TButton* b = PlaceControl<TButton>(*Panel1, Left, 5, Width, 24);
        b->SetCaption(Caption);
        return b;
    };
    btnFirst = button(48, 26, "|<");
    btnFirst->OnClick = [this](TButton&) { actFirstExecute(); };
    btnPrior = button(76, 26, "<");
    btnPrior->OnClick = [this](TButton&) { actPriorExecute(); };
    auto* pageNo = PlaceControl<TRPAPageNoEdit>(*Panel1, 106, 6, 44, 22);
    pageNo->SetMaxLength(5);
    pageNo->OnGo = [this] { GoToTypedPage(); };
    txtPageNo = pageNo;
    Label2 = PlaceControl<TLabel>(*Panel1, 154, 10, 50, 16);
    // Left is 0 for now: the width of the count's caption decides the place, which
    // UpdateNavigation sets at the end of the constructor.
    btnNext = button(0, 26, ">");
    btnNext->OnClick = [this](TButton&) { actNextExecute(); };
    btnLast = button(0, 26, ">|");
    btnLast->OnClick = [this](TButton&) { actLastExecute(); };
    btnPrint = button(268, 64, "Print");
    btnPrint->OnClick = [this](TButton&) { actPrintExecute(); };
    btnPageSetup = button(334, 86, "Page Setup");
    // Reads pageSetup_ at the click, so an action given later by SetPageSetupAction is the one
    // that runs.
    btnPageSetup->OnClick = [this](TButton&) {
        if (pageSetup_) pageSetup_->Execute(nullptr);
    };
    auto* zoom = PlaceControl<TRPAZoomBox>(*Panel1, 424, 6, 92, 22);
    zoom->SetStyle(csDropDown);
    zoom->OnClick = [this](TComboBox&) { ApplyZoomText(); };
    zoom->OnEnter = [this] { ApplyZoomText(); };
    zoom->OnExit = [this](TComboBox&) { ApplyZoomText(); };
    cmb = zoom;
    Button1 = button(520, 66, "Close");
    Button1->Cancel = true;
    Button1->ModalResult = mrCancel;
    rppp = PlaceControl<TRPPrintPreview>(*this, 0, kPanelHeight, 592, 354 - kPanelHeight);
    // The preview picks its cursor only when it has something to show. Until then this one fits
    // its start at 100 percent, where a click would go to 50.
    rppp->SetCursor(rppp->ZoomOutCursor);
    rppp->MarginsPen.Style = psDot;
    rppp->OnZoomChanged = [this](TCustomRPPrintPreview&) { ZoomChanged(); };
    OnResize = [this](TForm&) { LayOut(); };
    OnKeyPreview = [this](TForm&, uint16_t& Key, TShiftState Shift) { FormKeyDown(Key, Shift); };
    SetMaximizeBox(true);
    ownPageSetup_->OnChange = [this](TrvCustomAction&) { PageSetupChanged(); };
    pageSetup_ = ownPageSetup_.get();
    FormCreate();
    UpdateNavigation();
}

TfrmRPPreview::~TfrmRPPreview() = default;

void TfrmRPPreview::Localize() {
    TfrmRPBase::Localize();
    SetCaption(RPAGetMessage(MsgPrintPreview));
    Label1->SetCaption(RPAGetMessage(557));
    btnFirst->SetHint(RPAGetMessage(560));
    btnPrior->SetHint(RPAGetMessage(561));
    btnNext->SetHint(RPAGetMessage(562));
    btnLast->SetHint(RPAGetMessage(563));
    btnPrint->SetCaption(RPACaptionToTitle(RPAGetMessage(30)));
    btnPrint->SetHint(RPAGetMessage(31));
    if (pageSetup_ == ownPageSetup_.get())
        btnPageSetup->SetCaption(RPACaptionToTitle(RPAGetMessage(34)));
    btnPageSetup->SetHint(RPAGetMessage(35));
    Button1->SetCaption(RPAGetMessage(210));
    // The text is put aside while the list is rebuilt, so the zoom on show survives a change of
    // language.
    const std::string text = cmb->GetText();
    cmb->Items().Clear();
    for (const char* zoom : {"200%", "150%", "100%", "75%", "50%", "25%", "10%"})
        cmb->Items().Add(zoom);
    cmb->Items().Add(RPAGetMessage(MsgPageWidth));
    cmb->Items().Add(RPAGetMessage(MsgFullPage));
    cmb->SetText(text);
    ownPageSetup_->Localize();
}

void TfrmRPPreview::LayOut() {
    Panel1->SetBounds(0, 0, ClientWidth(), kPanelHeight);
    // A client area shorter than the panel would give a negative height, as 20 - 34 = -14; the
    // preview then gets 1.
    rppp->SetBounds(0, kPanelHeight, ClientWidth(), std::max(ClientHeight() - kPanelHeight, 1));
}

void TfrmRPPreview::UpdateNavigation() {
    const int32_t page = rppp->GetPageNo();
    // With nothing to preview the count is not asked for and stands at 1, so on page 1 all four
    // buttons are off.
    const int32_t count = rppp->CanPreview() ? rppp->GetPageCount() : 1;
    btnFirst->SetEnabled(page > 1);
    btnPrior->SetEnabled(page > 1);
    btnNext->SetEnabled(page < count);
    btnLast->SetEnabled(page < count);
    Label2->SetCaption(rtl::Format(RPAGetMessage(559), {int64_t(count)}));
    txtPageNo->SetText(std::to_string(page));
    // Next starts 5 pixels right of the page count.
    const TRect label = Label2->GetBoundsRect();
    // The 33 is the gap of 5, the width of 26 and a gap of 2: with the label ending at 204, Next
    // spans 209 to 235 and Last starts at 237.
    btnNext->SetBounds(label.Right + 5, 5, 26, 24);
    btnLast->SetBounds(label.Right + 33, 5, 26, 24);
}

// Ctrl must match exactly, so plain Home and End stay with the focused control and Ctrl+Page Up
// does nothing here. Going through the button's Click shares its handler, and setting Key to 0
// marks the key as used.
void TfrmRPPreview::FormKeyDown(uint16_t& Key, TShiftState Shift) {
    if (Shift.Contains(ssShift) || Shift.Contains(ssAlt)) return;
    const bool ctrl = Shift.Contains(ssCtrl);
    const struct {
        uint16_t Key;
        bool Ctrl;
        TButton* Button;
    } shortcuts[] = {{VK_HOME, true, btnFirst},
                     {VK_PRIOR, false, btnPrior},
                     {VK_NEXT, false, btnNext},
                     {VK_END, true, btnLast},
                     {'P', true, btnPrint}};
    for (const auto& shortcut : shortcuts) {
        // A command that is not available leaves the key to the control.
        if (shortcut.Key != Key || shortcut.Ctrl != ctrl || !shortcut.Button->GetEnabled())
            continue;
        shortcut.Button->Click();
        Key = 0;
        return;
    }
}

void TfrmRPPreview::actFirstExecute() {
    rppp->First();
    UpdateNavigation();
}

void TfrmRPPreview::actPriorExecute() {
    rppp->Prev();
    UpdateNavigation();
}

void TfrmRPPreview::actNextExecute() {
    rppp->Next();
    UpdateNavigation();
}

void TfrmRPPreview::actLastExecute() {
    rppp->Last();
    UpdateNavigation();
}

void TfrmRPPreview::actPrintExecute() {
    SetModalResult(mrOk);
}

// Ctrl+P follows, since FormKeyDown skips a disabled button.
void TfrmRPPreview::SetPrintEnabled(bool Value) {
    btnPrint->SetEnabled(Value);
}

void TfrmRPPreview::SetPageSetupAction(TrvActionPageSetup* Action) {
    // Action is borrowed and must stay alive while it is set. The window keeps its own action
    // beside it, so null switches back.
    pageSetup_ = Action ? Action : ownPageSetup_.get();
    btnPageSetup->SetCaption("");
}

void TfrmRPPreview::GoToTypedPage() {
    if (!rppp->CanPreview()) return;
    const int32_t typed = rtl::StrToIntDef(rtl::Trim(txtPageNo->GetText()), rppp->GetPageNo());
    // Text that is no number stands for the current page. Of 5 pages, 9 becomes 5 and 0 becomes 1.
    // The upper limit is at least 1 because std::clamp needs its bounds in order, even for a count
    // of 0.
    rppp->SetPageNo(std::clamp(typed, 1, std::max(rppp->GetPageCount(), 1)));
    UpdateNavigation();
}

void TfrmRPPreview::ApplyZoomText() {
    // The warning's box takes the focus from the zoom box: that exit must
    // not warn again.
    if (warning_) return;
    std::string text = rtl::Trim(cmb->GetText());
    if (text == RPAGetMessage(MsgPageWidth)) {
        rppp->SetZoomMode(rpzmPageWidth);
        return;
    }
    if (text == RPAGetMessage(MsgFullPage)) {
        rppp->SetZoomMode(rpzmFullPage);
        return;
    }
    // Both 75% and 75 give 75. Empty or unreadable text gives 0, which is below 10 and ends in the
    // warning.
    if (!text.empty() && text.back() == '%') text.pop_back();
    const int32_t zoom = rtl::StrToIntDef(text, 0);
    if (zoom >= 10 && zoom <= 500) {
        rppp->SetZoom(zoom);
        return;
    }
    warning_ = true;
    // Clears the flag on leaving the function, also when the message box throws.
    TRPFinally warned([this] { warning_ = false; });
    MessageService().MessageDlg(RPAGetMessage(558), RPAGetMessage(MsgPrintPreview), mtWarning,
                                mbOK);
}

void TfrmRPPreview::ZoomChanged() {
    // A mode picked by name thus turns into its percent, such as 26%, once the zoom changes.
    cmb->SetText(std::to_string(rppp->GetZoomPercent()) + "%");
}

void TfrmRPPreview::PageSetupChanged() {
    if (TRPPrint* print = rppp->GetRPPrint()) {
        // Formatting comes first, since the page count is read from its result. If 8 pages shrink
        // to 6, a preview on page 8 moves to 6. The zoom is then worked out again for the new page
        // size.
        print->FormatPages();
        rppp->SetPageNo(std::clamp(rppp->GetPageNo(), 1, std::max(print->GetPageCount(), 1)));
    }
    rppp->UpdateZoom();
    UpdateNavigation();
}

} // namespace richtext
