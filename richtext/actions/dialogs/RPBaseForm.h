// The base of every editing dialog: when a dialog is made it takes the
// current language's character set and code page, the dialog font, the
// visual-style switch of its controls, right-to-left mirroring for Hebrew
// and Arabic, its translated captions and, when the language names a help
// file, a Help button; and it gives the dialogs one set of accessors for
// their controls.
#pragma once

#include "platform/gui/Forms.h"
#include "platform/gui/StdControls.h"
#include "richtext/actions/dialogs/RPPlaceControl.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace richtext {

class TRPOfficeRadioGroup;

// What the control panel decides for every dialog.
struct TRPADialogSettings {
    // Replaced by the desktop's dialog font when it is one of the classic
    // Windows dialog fonts, which Linux desktops do not have.
    std::string DialogFontName = "MS Sans Serif";
    bool UseXPThemes = true;
};
TRPADialogSettings& RPADialogSettings();

class TfrmRPBase : public gui::TForm {
public:
    TfrmRPBase();

    // Runs once the dialog's controls exist: charset, font, styles,
    // mirroring, captions, help.
    void FormCreate();
    virtual void SetXPThemes(bool Value);
    // The first button of the form with modal result 1 (OK) or 2 (Cancel).
    virtual gui::TButton* GetOkButton() const;
    gui::TButton* GetCancelButton() const;
    // Sets every caption from the current language; overrides call this
    // first.
    virtual void Localize();
    void AddHelpButton();
    void HelpButtonClick();
    gui::TButton* HelpButton() const { return helpButton_; }

    // How the application shows a help topic (none: Help does nothing).
    static std::function<void(const std::string& HelpFile, int32_t HelpContext)> OnHelp;

    // The accessors of the dialogs' controls.
    static bool GetRadioChecked(const gui::TRadioButton& C) { return C.GetChecked(); }
    static void SetRadioChecked(gui::TRadioButton& C, bool Value) { C.SetChecked(Value); }
    static bool GetCheckBoxChecked(const gui::TCheckBox& C) { return C.GetChecked(); }
    static void SetCheckBoxChecked(gui::TCheckBox& C, bool Value) { C.SetChecked(Value); }
    static gui::TCheckBoxState GetCheckBoxState(const gui::TCheckBox& C) { return C.GetState(); }
    static void SetCheckBoxState(gui::TCheckBox& C, gui::TCheckBoxState Value) {
        C.SetState(Value);
    }
    static std::vector<std::string> GetListItems(const gui::TComboBox& C) {
        return C.Items().Strings();
    }
    static std::vector<std::string> GetListItems(const gui::TListBox& C) {
        return C.Items().Strings();
    }
    static std::vector<std::string> GetListItems(TRPOfficeRadioGroup& C);
    static int32_t GetListIndex(const gui::TComboBox& C) { return C.GetItemIndex(); }
    static int32_t GetListIndex(const gui::TListBox& C) { return C.GetItemIndex(); }
    static int32_t GetListIndex(const TRPOfficeRadioGroup& C);
    static void SetListIndex(gui::TComboBox& C, int32_t Value) { C.SetItemIndex(Value); }
    static void SetListIndex(gui::TListBox& C, int32_t Value) { C.SetItemIndex(Value); }
    static void SetListIndex(TRPOfficeRadioGroup& C, int32_t Value);
    static int32_t GetPageIndex(const gui::TPageControl& C);
    static gui::TTabSheet* GetActivePage(const gui::TPageControl& C) { return C.GetActivePage(); }
    static void SetActivePage(gui::TPageControl& C, gui::TTabSheet* Page) { C.SetActivePage(Page); }
    static void HideTabSheet(gui::TTabSheet& Sheet) { Sheet.SetTabVisible(false); }
    static bool IsTabVisible(const gui::TTabSheet& Sheet) { return Sheet.GetTabVisible(); }
    void SetFormCaption(const std::string& Caption) { SetCaption(Caption); }
    static std::string GetControlText(const gui::TEdit& C) { return C.GetText(); }
    static void SetControlText(gui::TEdit& C, const std::string& Text) { C.SetText(Text); }
    template <class C> static std::string GetControlText(const C& Control) {
        return Control.GetCaption();
    }
    template <class C> static void SetControlText(C& Control, const std::string& Text) {
        Control.SetCaption(Text);
    }
    static gui::TFont& GetEditFont(gui::TEdit& C) { return C.Font; }
    static int32_t GetEditSelStart(const gui::TEdit& C) { return C.GetSelStart(); }
    static void SetEditSelStart(gui::TEdit& C, int32_t Value) { C.SetSelStart(Value); }
    static void SetEditSelLength(gui::TEdit& C, int32_t Value) { C.SetSelLength(Value); }
    static void SetEditSelText(gui::TEdit& C, const std::string& Text) { C.SetSelText(Text); }

private:
    gui::TButton* helpButton_ = nullptr;
};

} // namespace richtext
