/*
 * Runs the print commands on the editor's document. Each printing command opens a TPrintSession,
 * which picks or makes a print component and hooks the header and footer into it; Paginate then
 * copies the document and formats it, and a result of no pages ends the command with a beep.
 * Preview shows those pages and leaves the printing to the linked Print action, which starts again
 * with a session of its own. Page Setup needs no session and changes the control panel's component
 * directly.
 */
#include "richtext/actions/print/RPAPrintActions.h"

#include "platform/gui/Beep.h"
#include "platform/gui/BusyCursor.h"
#include "platform/gui/Forms.h"
#include "platform/gui/PrintDialog.h"
#include "platform/gui/Printer.h"
#include "platform/rtl/Streams.h"
#include "richtext/actions/dialogs/RPPageSetupForm.h"
#include "richtext/actions/framework/RPAControlPanel.h"
#include "richtext/actions/framework/RPARoutines.h"
#include "richtext/actions/preview/RPPreviewForm.h"
#include "richtext/actions/preview/RPPrintPreview.h"
#include "richtext/actions/print/RPAHeaderFooter.h"
#include "richtext/editor/RichPaneEdit.h"
#include "richtext/interchange/print/RPPrint.h"
#include "richtext/model/RPStyleSheet.h"
#include "richtext/view/RichPane.h"

namespace richtext {

RTL_DEFINE_CLASS(TrvCustomPrintAction, TrvAction);
RTL_DEFINE_CLASS(TrvActionPrintPreview, TrvCustomPrintAction);
RTL_DEFINE_CLASS(TrvActionPrint, TrvCustomPrintAction);
RTL_DEFINE_CLASS(TrvActionQuickPrint, TrvCustomPrintAction);
RTL_DEFINE_CLASS(TrvActionPageSetup, TrvCustomAction);

namespace {

// Prints the editor's selection alone, laid out anew in a hidden view with
// the editor's style sheet (its tab width, note numbering and handlers
// included). The selection's items name the sheet's styles: the styles
// written with them are not read, so the sheet stays as it is.
void PrintSelection(TCustomRichPaneEdit& Edit, TRPPrint& Print, const std::string& Title,
                    int32_t Copies, bool Collate) {
    TRichPane hidden;
    hidden.SetVisible(false);
    hidden.SetStyle(Edit.GetStyle());
    hidden.Options = Edit.Options;
    hidden.RPFTextStylesReadMode = rpf_sIgnore;
    hidden.RPFParaStylesReadMode = rpf_sIgnore;
    rtl::TMemoryStream stream;
    Edit.SaveRPFToStream(stream, true);
    // Writing leaves the position at the end of the stream, so loading needs it moved back to the
    // start.
    stream.SetPosition(0);
    hidden.LoadRPFFromStream(stream);
    // The printout may share the hidden view's items: it forgets them
    // before the view goes.
    TRPFinally forget([&] { Print.Clear(); });
    // This replaces the whole document's printout that the caller had formatted in the same
    // component, so the selection's pages count from 1.
    Print.CopyFromView(hidden);
    Print.FormatPages();
    Print.Print(Title, Copies, Collate);
}

// The print component a command uses when it makes none: the panel's,
// else the first one the editor's window holds.
TRPPrint* ExistingPrint(const TCustomRichPaneEdit& Edit) {
    // The panel's component wins even when the window holds others. A null result makes
    // TPrintSession create one on the program's printer, and HavePrinter asks that same printer.
    if (TRPPrint* print = RPASettings().RPPrint) return print;
    if (const gui::TForm* form = gui::ParentFormOf(Edit))
        for (rtl::TComponent* component : form->GetComponents())
            if (auto* print = dynamic_cast<TRPPrint*>(component)) return print;
    return nullptr;
}

// The printer the commands would print on: that print component's, else
// the program's.
bool HavePrinter(const TCustomRichPaneEdit& Edit) {
    const TRPPrint* print = ExistingPrint(Edit);
    return (print ? print->Printer : gui::Printer()).HasPrinter();
}

} // namespace

// ---- the print component of a command ----

struct TrvCustomPrintAction::TPrintSession::THook {
    explicit THook(TRPPrint& Print) : Hook(Print) {}
    TRPAPagePrepaintHook Hook;
};

TrvCustomPrintAction::TPrintSession::TPrintSession(const TCustomRichPaneEdit& Edit)
    : print_(ExistingPrint(Edit)) {
    if (!print_) {
        created_ = std::make_unique<TRPPrint>(gui::Printer());
        print_ = created_.get();
    }
    hook_ = std::make_unique<THook>(*print_);
}

// The hook writes the old handler back into the component, so it must go while the component still
// exists, including one held by created_.
TrvCustomPrintAction::TPrintSession::~TPrintSession() {
    hook_.reset();
}

void TrvCustomPrintAction::UpdateTarget(gui::TWinControl* Target) {
    TCustomRichPaneEdit* edit = GetControl(Target);
    // HavePrinter takes a reference, so the null test on edit has to stay before it.
    SetEnabled(ActionsAllowed() && edit && edit->GetItemCount() > 0 && HavePrinter(*edit));
}

void TrvCustomPrintAction::ShowSoftPageBreaks(TCustomRichPaneEdit& Edit, TRPPrint& Print) {
    if (!RPASettings().ShowSoftPageBreaks) return;
    // The breaks come from the component's formatted pages, so FormatPages must have run on this
    // document first.
    Edit.TakeSoftPageBreaks(Print.GetPrintableData());
}

int32_t TrvCustomPrintAction::Paginate(TCustomRichPaneEdit& Edit, TRPPrint& Print) {
    const gui::TBusyCursor busy;
    Print.CopyFromView(Edit);
    Print.FormatPages();
    ShowSoftPageBreaks(Edit, Print);
    return Print.GetPageCount();
}

// ---- Print Preview ----

TrvActionPrintPreview::TrvActionPrintPreview() {
    MessageId = 28;
    Localize();
}

// The links hold pointers to other actions, so both must hear of components coming and going, as
// the base class does.
void TrvActionPrintPreview::Notification(rtl::TComponent& AComponent, rtl::TOperation Operation) {
    TrvCustomPrintAction::Notification(AComponent, Operation);
    actionPrint_.Notification(AComponent, Operation);
    actionPageSetup_.Notification(AComponent, Operation);
}

void TrvActionPrintPreview::ExecuteTarget(gui::TWinControl* Target) {
    TrvActionPrint* printAction = GetActionPrint();
    std::unique_ptr<TfrmRPPreview> form =
        OnGetPreviewFormClass ? OnGetPreviewFormClass(*this) : std::make_unique<TfrmRPPreview>();
    if (!form) throw ERichPaneError("Preview form must be inherited from TfrmRPPreview");
    if (Maximized) form->SetWindowState(gui::wsMaximized);
    TCustomRichPaneEdit* edit = GetControl(Target);
    if (!edit) return;
    // The answer is kept outside the block because it is used after the session has ended.
    bool print = false;
    {
        // The block ends the session before printing starts. Were it still open, the Print
        // action's hook would wrap this one on a shared component, and each page would get its
        // header and footer drawn twice.
        TPrintSession session(*edit);
        if (Paginate(*edit, session.Print()) <= 0) {
            gui::MessageBeep();
            return;
        }
        form->SetPrintEnabled(printAction != nullptr);
        // The preview control gets the component only now, when its pages are formatted.
        form->rppp->SetRPPrint(&session.Print());
        form->actFirstExecute();
        if (TrvActionPageSetup* setup = GetActionPageSetup()) form->SetPageSetupAction(setup);
        if (OnShowPreview)
            OnShowPreview(*form);
        else
            form->ShowModal();
        print = form->GetModalResult() == gui::mrOk && printAction;
        // The control must let go of the component here, because a component made for this session
        // is destroyed at the end of the block while the form still lives.
        form->rppp->SetRPPrint(nullptr);
    }
    form.reset();
    if (print) printAction->ExecuteTarget(Target);
}

// ---- Print ----

TrvActionPrint::TrvActionPrint() {
    MessageId = 30;
    Localize();
}

void TrvActionPrint::ExecuteTarget(gui::TWinControl* Target) {
    TCustomRichPaneEdit* edit = GetControl(Target);
    if (!edit) return;
    TPrintSession session(*edit);
    TRPPrint& print = session.Print();
    const int32_t pages = Paginate(*edit, print);
    if (pages <= 0) {
        gui::MessageBeep();
        return;
    }
    // Runs on every way out from here, a cancelled dialog and an exception included. Being
    // declared after the session, it clears the printout before the session can destroy the
    // component.
    TRPFinally forget([&] { print.Clear(); });
    gui::TPrintDialog dialog;
    dialog.Options = {gui::poPageNums};
    if (edit->SelectionExists()) dialog.Options.Include(gui::poSelection);
    // The range starts as the whole document: with 7 pages the dialog opens at 1 to 7.
    dialog.MinPage = dialog.FromPage = 1;
    dialog.MaxPage = dialog.ToPage = pages;
    dialog.Printer = &print.Printer;
    // The dialog offers a file named after the job, as Quick Print names it.
    print.Printer.Title = Title;
    if (!dialog.Execute()) return;
    const gui::TBusyCursor busy;
    // The printer or its settings may have changed in the dialog.
    print.FormatPages();
    switch (dialog.PrintRange) {
    // Soft page breaks are not updated here, since the selection is laid out by itself and its
    // breaks would not match the document's pages.
    case gui::prSelection:
        PrintSelection(*edit, print, Title, dialog.Copies, dialog.Collate);
        break;
    case gui::prPageNums:
        // Paginate showed the breaks of the settings before the dialog; they are taken again
        // because the pages have been formatted anew since.
        ShowSoftPageBreaks(*edit, print);
        print.PrintPages(dialog.FromPage, dialog.ToPage, Title, dialog.Copies, dialog.Collate);
        break;
    case gui::prAllPages:
        ShowSoftPageBreaks(*edit, print);
        print.Print(Title, dialog.Copies, dialog.Collate);
        break;
    }
}

// ---- Quick Print ----

TrvActionQuickPrint::TrvActionQuickPrint() {
    MessageId = 32;
    Localize();
}

void TrvActionQuickPrint::ExecuteTarget(gui::TWinControl* Target) {
    TCustomRichPaneEdit* edit = GetControl(Target);
    if (!edit) return;
    TPrintSession session(*edit);
    if (Paginate(*edit, session.Print()) <= 0) {
        gui::MessageBeep();
        return;
    }
    // Paginate's busy cursor ended when it returned, so printing needs one of its own.
    const gui::TBusyCursor busy;
    session.Print().Print(Title, 1, false);
}

// ---- Page Setup ----

TrvActionPageSetup::TrvActionPageSetup() {
    MessageId = 34;
    Localize();
}

void TrvActionPageSetup::UpdateTarget(gui::TWinControl* /*Target*/) {
    const TRPPrint* print = RPASettings().RPPrint;
    // Only the panel's component counts here. One found in the editor's window, which the printing
    // commands would accept, does not enable Page Setup.
    SetEnabled(RPASettings().ActionsEnabled && !Disabled && print && print->Printer.HasPrinter());
}

void TrvActionPageSetup::ExecuteTarget(gui::TWinControl* /*Target*/) {
    TRPPrint* print = RPASettings().RPPrint;
    if (!print) return;
    TfrmRPPageSetup dialog;
    // The unit must be set before Init fills in the margins: 20 mm then appears as 0.787.
    if (MarginsUnits == rppmuInches) dialog.UseInches();
    if (!dialog.Init(*print) || dialog.ShowModal() != gui::mrOk) return;
    // Until this call the values live only in the dialog, so Cancel changes nothing. Apply also
    // writes the shared header, footer and first page number, and OnChange runs once all of it is
    // in place.
    dialog.Apply(*print);
    if (OnChange) OnChange(*this);
}

} // namespace richtext
