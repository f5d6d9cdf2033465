// The print commands of the editor: Print Preview, Print (through the
// desktop's print dialog: all pages, a page range or the selection),
// Quick Print and Page Setup. The printing commands paginate the editor's
// document with the control panel's print component (or one made for the
// command), show the page breaks in the editor when the panel asks, and
// print every page with the header and footer.
#pragma once

#include "richtext/actions/framework/RPAAction.h"
#include "richtext/actions/framework/RPALink.h"

#include <functional>
#include <memory>
#include <string>

namespace richtext {

class TfrmRPPreview;
class TRPPrint;
class TrvActionPrint;
class TrvActionPageSetup;

class TrvCustomPrintAction : public TrvAction {
public:
    RTL_DECLARE_CLASS;
    // Enabled for an editor with items while a printer exists.
    void UpdateTarget(gui::TWinControl* Target) override;

protected:
    // The print component of one command with the header and footer hooked
    // in: the control panel's, else the first one the editor's window
    // holds, else one made for the command, which goes when the command
    // ends (and so does the hook).
    class TPrintSession {
    public:
        explicit TPrintSession(const TCustomRichPaneEdit& Edit);
        ~TPrintSession();
        TPrintSession(const TPrintSession&) = delete;
        TPrintSession& operator=(const TPrintSession&) = delete;
        TRPPrint& Print() const { return *print_; }

    private:
        struct THook;
        std::unique_ptr<TRPPrint> created_;
        TRPPrint* print_;
        std::unique_ptr<THook> hook_;
    };
    // Takes the editor's document into the print component and formats
    // it, soft page breaks shown when asked; the number of pages.
    static int32_t Paginate(TCustomRichPaneEdit& Edit, TRPPrint& Print);
    static void ShowSoftPageBreaks(TCustomRichPaneEdit& Edit, TRPPrint& Print);
};

class TrvActionPrintPreview : public TrvCustomPrintAction {
public:
    TrvActionPrintPreview();
    RTL_DECLARE_CLASS;

    // The linked actions, else the first of their class in the list.
    TrvActionPrint* GetActionPrint() const { return actionPrint_.Get(*this); }
    void SetActionPrint(TrvActionPrint* Value) { actionPrint_.Set(*this, Value); }
    // Only the linked one: the window has a page-setup command of its own.
    TrvActionPageSetup* GetActionPageSetup() const { return actionPageSetup_.Linked(); }
    void SetActionPageSetup(TrvActionPageSetup* Value) { actionPageSetup_.Set(*this, Value); }
    bool Maximized = false;
    // Makes the preview window (none: the standard one).
    std::function<std::unique_ptr<TfrmRPPreview>(TrvActionPrintPreview& Sender)>
        OnGetPreviewFormClass;
    // How the window is shown (tests look at it and answer).
    std::function<void(TfrmRPPreview& Form)> OnShowPreview;

    void ExecuteTarget(gui::TWinControl* Target) override;
    void Notification(rtl::TComponent& AComponent, rtl::TOperation Operation) override;

private:
    TRPALink<TrvActionPrint> actionPrint_;
    TRPALink<TrvActionPageSetup> actionPageSetup_;
};

class TrvActionPrint : public TrvCustomPrintAction {
public:
    TrvActionPrint();
    RTL_DECLARE_CLASS;
    std::string Title;
    void ExecuteTarget(gui::TWinControl* Target) override;
};

class TrvActionQuickPrint : public TrvCustomPrintAction {
public:
    TrvActionQuickPrint();
    RTL_DECLARE_CLASS;
    std::string Title;
    void ExecuteTarget(gui::TWinControl* Target) override;
};

enum TrvPaperMarginsUnits { rppmuMillimeters, rppmuInches };

// Needs no editor: it sets up the control panel's print component.
class TrvActionPageSetup : public TrvCustomAction {
public:
    TrvActionPageSetup();
    RTL_DECLARE_CLASS;
    TrvPaperMarginsUnits MarginsUnits = rppmuMillimeters;
    std::function<void(TrvCustomAction& Sender)> OnChange;

    bool HandlesTarget(gui::TWinControl* /*Target*/) override { return true; }
    void UpdateTarget(gui::TWinControl* Target) override;
    void ExecuteTarget(gui::TWinControl* Target) override;
};

} // namespace richtext
