/*
 * Fits a finished dialog to the current language, the chosen font, the visual style and the
 * reading direction. FormCreate drives the work and has to run after the dialog has inserted its
 * controls, because the tree walk behind SetXPThemes, Localize and the button lookups meets just
 * the controls that exist by then. Controls are found by their type or by their modal result, so a
 * dialog registers nothing. The settings object and the help callback are static and shared
 * between dialogs.
 */
#include "richtext/actions/dialogs/RPBaseForm.h"

#include "platform/gui/FontList.h"
#include "platform/gui/MessageService.h"
#include "platform/gui/ThemePainting.h"
#include "richtext/actions/controls/RPColorCombo.h"
#include "richtext/actions/controls/RPColorGrid.h"
#include "richtext/actions/controls/RPOfficeRadioGroup.h"
#include "richtext/actions/dialogs/RPColorPicker.h"
#include "richtext/actions/lang/RPALanguages.h"
#include "richtext/actions/lang/RPAMessageNumbers.h"

namespace richtext {

using namespace gui;

namespace {

// Message numbers of the texts the base sets.
constexpr int MsgAuto = 246;
constexpr int MsgHelp = 215;

// Calls f for every control on the form, at every level.
template <class F> void ForEachControl(const TWinControl& parent, F&& f) {
    // A control is visited before its own children. For a page control the inner loop hands f the
    // controls on each sheet, not the sheet itself.
    for (TControl* c : parent.Controls()) {
        f(*c);
        if (auto* w = dynamic_cast<TWinControl*>(c)) ForEachControl(*w, f);
        if (auto* pages = dynamic_cast<TPageControl*>(c))
            for (int32_t i = 0; i < pages->PageCount(); ++i)
                ForEachControl(pages->Pages(i), f);
    }
}

// The walk cannot stop early, so the test of found keeps the first match in walking order. The
// result is null when no button has that modal result.
TButton* ButtonWithResult(const TWinControl& form, int32_t result) {
    TButton* found = nullptr;
    ForEachControl(form, [&](TControl& c) {
        if (auto* b = dynamic_cast<TButton*>(&c); b && !found && b->ModalResult == result)
            found = b;
    });
    return found;
}

// Centred text has no opposite side and stays as it is.
TAlignment Swapped(TAlignment a) {
    return a == taLeftJustify ? taRightJustify : a == taRightJustify ? taLeftJustify : a;
}

} // namespace

// Built on the first call. FormCreate reads the font and the style switch once, so a later change
// of them does not restyle a dialog that already exists.
TRPADialogSettings& RPADialogSettings() {
    static TRPADialogSettings settings;
    return settings;
}

std::function<void(const std::string&, int32_t)> TfrmRPBase::OnHelp;

TfrmRPBase::TfrmRPBase() {
    SetCaption("frmRPBase");
    // A dialog keeps the size it was laid out for; the few that the user
    // may size say so themselves.
    SetBorderStyle(bsDialog);
    SetClientSize(662, 426);
    Font.SetName("MS Sans Serif");
    Font.SetHeight(-11);
}

void TfrmRPBase::FormCreate() {
    // The colour combos of the dialogs drop down the picker form, unless
    // another picker was installed (tests install their own).
    if (!ColorPickerFactoryInstalled())
        SetColorPickerFactory([] { return std::make_unique<TRPColorPickerPopup>(); });
    const uint8_t charset = RPALanguageCharset();
    Font.SetCharset(charset);
    SetTextCodePage(RPALanguageCodePage());
    const std::string& fontName = RPADialogSettings().DialogFontName;
    // A name that is neither classic nor installed changes nothing, and the font set by the
    // constructor stays.
    if (IsClassicDialogFontName(fontName))
        Font.SetName(DesktopDialogFontName());
    else if (FontInstalled(fontName))
        Font.SetName(fontName);
    SetXPThemes(RPADialogSettings().UseXPThemes);
    if (charset == HEBREW_CHARSET || charset == ARABIC_CHARSET) {
        SetRightToLeft(true);
        FlipChildren(true);
        // Where the desktop does not itself read right to left, the alignments are swapped one by
        // one: a left-aligned label becomes right-aligned.
        if (!DesktopReadsRightToLeft())
            ForEachControl(*this, [](TControl& c) {
                if (auto* l = dynamic_cast<TLabel*>(&c))
                    l->SetAlignment(Swapped(l->GetAlignment()));
                if (auto* b = dynamic_cast<TCheckBox*>(&c))
                    b->SetAlignment(Swapped(b->GetAlignment()));
                if (auto* r = dynamic_cast<TRadioButton*>(&c))
                    r->SetAlignment(Swapped(r->GetAlignment()));
            });
    }
    // Localize is virtual. When FormCreate is called from a constructor, the call reaches the
    // override of the class being constructed, not one of a class derived from it.
    Localize();
    const std::string helpFile = RPAGetHelpFileName();
    // The Help button comes last because its place is worked out from OK and Cancel, which
    // mirroring may have moved.
    if (!helpFile.empty()) {
        HelpFile = helpFile;
        AddHelpButton();
    }
}

void TfrmRPBase::SetXPThemes(bool Value) {
    ForEachControl(*this, [Value](TControl& c) {
        if (auto* b = dynamic_cast<TRPOfficeRadioButton*>(&c)) b->UseXPThemes = Value;
        if (auto* g = dynamic_cast<TRPOfficeRadioGroup*>(&c)) {
            g->UseXPThemes = Value;
            g->UpdateButtons();
        }
        if (auto* combo = dynamic_cast<TRPColorCombo*>(&c)) combo->UseXPThemes = Value;
        // The grid turns flat only if styles are both wanted and active; the other controls
        // receive the plain wish.
        if (auto* grid = dynamic_cast<TRPColorGrid*>(&c))
            grid->SetFlat(Value && VisualStylesActive());
    });
}

TButton* TfrmRPBase::GetOkButton() const {
    return ButtonWithResult(*this, mrOk);
}

TButton* TfrmRPBase::GetCancelButton() const {
    return ButtonWithResult(*this, mrCancel);
}

void TfrmRPBase::Localize() {
    // Every dialog's OK and Cancel read alike; a dialog whose first button
    // says more (Insert) sets it after this.
    if (TButton* ok = GetOkButton()) ok->SetCaption(RPAGetMessage(MsgOk));
    if (TButton* cancel = GetCancelButton()) cancel->SetCaption(RPAGetMessage(MsgCancel));
    ForEachControl(*this, [](TControl& c) {
        if (auto* combo = dynamic_cast<TRPColorCombo*>(&c)) {
            combo->TransparentCaption = RPAGetMessage(MsgTransparent);
            combo->AutoCaption = RPAGetMessage(MsgAuto);
            combo->Invalidate();
        }
    });
    // The palette's names follow the current language in the registry.
}

void TfrmRPBase::AddHelpButton() {
    TButton* ok = GetOkButton();
    TButton* cancel = GetCancelButton();
    // Without both buttons there is no place to derive, and a second call would shift OK and
    // Cancel once more.
    if (!ok || !cancel || helpButton_) return;
    auto help = std::make_unique<TButton>();
    helpButton_ = help.get();
    helpButton_->SetCaption(RPAGetMessage(MsgHelp));
    // Both rectangles are copied before any button moves, since each button takes its place from
    // these old positions.
    const TRect okBounds = ok->GetBoundsRect(), cancelBounds = cancel->GetBoundsRect();
    helpButton_->SetBounds(cancelBounds.Left, cancelBounds.Top, cancelBounds.Width(),
                           cancelBounds.Height());
    cancel->SetBounds(okBounds.Left, okBounds.Top, okBounds.Width(), okBounds.Height());
    // OK moves on by the old distance between the two buttons. With OK at 400 and Cancel at 490,
    // Help goes to 490, Cancel to 400 and OK to 2 * 400 - 490 = 310. In a mirrored row the same
    // sum moves OK to the right.
    ok->SetBounds(2 * okBounds.Left - cancelBounds.Left, 2 * okBounds.Top - cancelBounds.Top,
                  okBounds.Width(), okBounds.Height());
    helpButton_->OnClick = [this](TButton&) { HelpButtonClick(); };
    InsertControl(std::move(help));
}

void TfrmRPBase::HelpButtonClick() {
    if (OnHelp) OnHelp(HelpFile, HelpContext);
}

std::vector<std::string> TfrmRPBase::GetListItems(TRPOfficeRadioGroup& C) {
    std::vector<std::string> items;
    for (int32_t i = 0; i < C.Items().Count(); ++i)
        items.push_back(C.Items()[i].GetCaption());
    return items;
}

int32_t TfrmRPBase::GetListIndex(const TRPOfficeRadioGroup& C) {
    return C.GetItemIndex();
}

void TfrmRPBase::SetListIndex(TRPOfficeRadioGroup& C, int32_t Value) {
    C.SetItemIndex(Value);
}

int32_t TfrmRPBase::GetPageIndex(const TPageControl& C) {
    const TTabSheet* page = C.GetActivePage();
    // With no active page the result is -1, as for a list without a selection.
    return page ? C.IndexOfPage(*page) : -1;
}

} // namespace richtext
