// The "Print Preview" window: a tool panel with page navigation, the page
// number and count, Print, Page Setup, the zoom box and Close over a print
// preview control, with the keys of its commands. Print closes the window
// with OK, so that the print preview action prints; Page Setup formats
// the printout again; Escape closes it.
#pragma once

#include "richtext/actions/dialogs/RPBaseForm.h"

#include <memory>

namespace gui {
class TPanel;
}

namespace richtext {

class TRPPrintPreview;
class TrvActionPageSetup;

class TfrmRPPreview : public TfrmRPBase {
public:
    TfrmRPPreview();
    ~TfrmRPPreview() override;

    void Localize() override;

    // The navigation commands; each refreshes the tool panel.
    void actFirstExecute();
    void actPriorExecute();
    void actNextExecute();
    void actLastExecute();
    void actPrintExecute();
    // Enables or disables the Print button.
    void SetPrintEnabled(bool Value);
    // The page-setup button runs Action instead of the window's own.
    void SetPageSetupAction(TrvActionPageSetup* Action);
    // The zoom box's text applied (on Enter, a pick from its list, or
    // leaving it): a mode, or a percent from 10 to 500.
    void ApplyZoomText();
    // The typed page number applied, clamped to the pages.
    void GoToTypedPage();
    void UpdateNavigation();

    gui::TPanel* Panel1 = nullptr;
    gui::TLabel* Label1 = nullptr;
    gui::TButton *btnFirst = nullptr, *btnPrior = nullptr, *btnNext = nullptr, *btnLast = nullptr;
    gui::TEdit* txtPageNo = nullptr;
    gui::TLabel* Label2 = nullptr;
    gui::TButton* btnPrint = nullptr;
    gui::TButton* btnPageSetup = nullptr;
    gui::TComboBox* cmb = nullptr;
    gui::TButton* Button1 = nullptr;
    TRPPrintPreview* rppp = nullptr;

private:
    // The window's shortcuts: Ctrl+Home, Page Up, Page Down and Ctrl+End
    // page through the printout, Ctrl+P prints.
    void FormKeyDown(uint16_t& Key, gui::TShiftState Shift);
    void ZoomChanged();
    void PageSetupChanged();
    void LayOut();
    std::unique_ptr<TrvActionPageSetup> ownPageSetup_;
    TrvActionPageSetup* pageSetup_ = nullptr;
    // The zoom box's warning is up.
    bool warning_ = false;
};

} // namespace richtext
