// The print commands on an editor printing to PDF: when they are enabled,
// a page range and the selection printed through the print dialog (read
// back with pdftotext), Quick Print, the preview window's navigation, zoom
// box and Print, and the page setup dialog's values in and out.
#include "richtext/actions/print/RPAPrintActions.h"

#include "platform/gui/Beep.h"
#include "platform/gui/FontDialog.h"
#include "platform/gui/Forms.h"
#include "platform/gui/PrintDialog.h"
#include "platform/gui/StdControls.h"
#include "platform/gui/tests/RecordingMessages.h"
#include "richtext/actions/controls/RPOfficeRadioButton.h"
#include "richtext/actions/controls/RPOfficeRadioGroup.h"
#include "richtext/actions/controls/RPSpinEdit.h"
#include "richtext/actions/dialogs/RPPageSetupForm.h"
#include "richtext/actions/framework/RPAControlPanel.h"
#include "richtext/actions/preview/RPPreviewForm.h"
#include "richtext/actions/preview/RPPrintPreview.h"
#include "richtext/actions/print/RPAHeaderFooter.h"
#include "richtext/actions/tests/controls/PictureChoices.h"
#include "richtext/editor/RichPaneEdit.h"
#include "richtext/interchange/print/tests/PrintTestSupport.h"
#include "richtext/model/RPTabItem.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTest>

using namespace richtext;
using namespace richtext::testing;

namespace {

class PrintActions : public PrintTest {
protected:
    void SetUp() override {
        PrintTest::SetUp();
        editor = std::make_unique<TRichPaneEdit>();
        editor->SetStyle(&sheet);
        editor->SetBounds(0, 0, 300, 200);
        panel.SetDefaultControl(editor.get());
        panel.SetRPPrint(print.get());
        gui::SetDefaultBeepHandler([this](uint32_t) { ++beeps; });
        preview = &list.Add(std::make_unique<TrvActionPrintPreview>());
        printAction = &list.Add(std::make_unique<TrvActionPrint>());
        quickPrint = &list.Add(std::make_unique<TrvActionQuickPrint>());
        pageSetup = &list.Add(std::make_unique<TrvActionPageSetup>());
    }
    void TearDown() override {
        gui::SetPrintDialogHandler(nullptr);
        gui::SetDefaultBeepHandler(nullptr);
        panel.SetDefaultControl(nullptr);
        panel.SetRPPrint(nullptr);
        editor.reset();
        PrintTest::TearDown();
    }
    // Paragraphs "Body 1".."Body Count", one line each.
    void Fill(int32_t Count) {
        for (int32_t i = 1; i <= Count; ++i)
            editor->RPData().AddText("Body " + std::to_string(i), 0, 0);
        editor->FormatDocument();
    }
    // The lines on a printed page, from "Body A" to "Body B".
    std::pair<int32_t, int32_t> BodyLines(int32_t Page) {
        const std::string text = PdfText(Page);
        int32_t first = 0, last = 0;
        for (int32_t i = 1; i <= 200; ++i)
            if (text.find("Body " + std::to_string(i) + "\n") != std::string::npos ||
                text.find("Body " + std::to_string(i) + " ") != std::string::npos) {
                if (!first) first = i;
                last = i;
            }
        return {first, last};
    }
    // Whether the page's header shows "- N -" (the PDF reader may close up
    // the blanks of the small header font).
    bool HasHeader(int32_t Page, int32_t Number) {
        std::string text = PdfText(Page);
        std::erase(text, ' ');
        return text.find("-" + std::to_string(Number) + "-") != std::string::npos;
    }
    static bool Enabled(gui::TAction& Action) {
        Action.Update(nullptr);
        return Action.GetEnabled();
    }

    TRPAControlPanel panel;
    std::unique_ptr<TRichPaneEdit> editor;
    RecordingMessages boxes;
    int32_t beeps = 0;
    gui::TActionList list;
    TrvActionPrintPreview* preview = nullptr;
    TrvActionPrint* printAction = nullptr;
    TrvActionQuickPrint* quickPrint = nullptr;
    TrvActionPageSetup* pageSetup = nullptr;
};

TEST_F(PrintActions, TheCommandsNeedItemsAPrinterAndThePanelsPrintComponent) {
    for (gui::TAction* action :
         std::initializer_list<gui::TAction*>{preview, printAction, quickPrint})
        EXPECT_FALSE(Enabled(*action));
    EXPECT_TRUE(Enabled(*pageSetup));
    Fill(3);
    for (gui::TAction* action :
         std::initializer_list<gui::TAction*>{preview, printAction, quickPrint})
        EXPECT_TRUE(Enabled(*action));
    panel.SetRPPrint(nullptr);
    EXPECT_FALSE(Enabled(*pageSetup));
}

TEST_F(PrintActions, APageRangeAndTheSelectionArePrintedAsAsked) {
    if (!HavePopplerTools()) GTEST_SKIP() << "poppler-utils are not installed";
    Fill(45);
    gui::TPrintDialog offered;
    gui::TPrintRange range = gui::prPageNums;
    gui::SetPrintDialogHandler([&](gui::TPrintDialog& Dialog) {
        offered = Dialog;
        Dialog.PrintRange = range;
        Dialog.FromPage = 2;
        Dialog.ToPage = 3;
        return true;
    });
    int32_t earlier = 0;
    print->OnPagePrepaint = [&](TRPPrint&, int32_t, gui::TCanvas&, bool, const gui::TRect&,
                                const gui::TRect&) { ++earlier; };
    printAction->Title = "range";
    ASSERT_TRUE(printAction->Execute(nullptr));
    const int32_t pages = offered.MaxPage;
    ASSERT_GE(pages, 4);
    EXPECT_EQ(offered.MinPage, 1);
    EXPECT_EQ(offered.ToPage, pages);
    EXPECT_FALSE(offered.Options.Contains(gui::poSelection));
    ASSERT_EQ(PdfPages(), 2);
    // Each printed page carries its own number in the header, and the
    // lines of that page of the whole printout.
    EXPECT_TRUE(HasHeader(1, 2)) << PdfText(1);
    EXPECT_TRUE(HasHeader(2, 3)) << PdfText(2);
    const auto [first, last] = BodyLines(1);
    EXPECT_GT(first, 1);
    EXPECT_EQ(BodyLines(2).first, last + 1);
    // The printout is forgotten and the page-prepaint handler is back.
    EXPECT_FALSE(print->IsReady());
    ASSERT_TRUE(print->OnPagePrepaint);
    EXPECT_EQ(earlier, 2);

    // The selection is laid out anew: its lines alone, from the top.
    editor->SetSelectionBounds(4, 1, 6, 7);
    range = gui::prSelection;
    ASSERT_TRUE(printAction->Execute(nullptr));
    EXPECT_TRUE(offered.Options.Contains(gui::poSelection));
    ASSERT_EQ(PdfPages(), 1);
    EXPECT_EQ(BodyLines(1), (std::pair<int32_t, int32_t>{5, 7})) << PdfText(1);
    EXPECT_TRUE(HasHeader(1, 1)) << PdfText(1);

    // A dialog cancelled prints nothing.
    std::filesystem::remove(pdf);
    gui::SetPrintDialogHandler([](gui::TPrintDialog&) { return false; });
    ASSERT_TRUE(printAction->Execute(nullptr));
    EXPECT_FALSE(std::filesystem::exists(pdf));
}

// The selection prints with the editor's style sheet: its settings beyond
// the styles (here the default tab width) hold, and the sheet keeps its
// styles.
TEST_F(PrintActions, TheSelectionPrintsWithTheEditorsStyleSheet) {
    if (!HavePopplerTools()) GTEST_SKIP() << "poppler-utils are not installed";
    sheet.DefTabWidth = 200;
    Fill(2);
    auto tab = std::make_unique<TRPTabItemInfo>();
    tab->ParaNo = -1;
    editor->RPData().AddItem({}, std::move(tab));
    editor->RPData().AddText("Tabbed", 0, -1);
    editor->FormatDocument();
    const int32_t styles = sheet.GetTextStyles().Count();
    editor->SetSelectionBounds(1, 1, editor->GetItemCount() - 1, 7);
    gui::SetPrintDialogHandler([](gui::TPrintDialog& Dialog) {
        Dialog.PrintRange = gui::prSelection;
        return true;
    });
    ASSERT_TRUE(printAction->Execute(nullptr));
    ASSERT_EQ(PdfPages(), 1);
    double tabbed = -1;
    for (const auto& [word, left] : PdfWords(1))
        if (word == "Tabbed") tabbed = left;
    // The tab stop lies 200 screen pixels into the text, which starts at
    // the editor's left margin inside the 10 mm page margin; 72 points an
    // inch.
    EXPECT_NEAR(tabbed, 10 * 72 / 25.4 + (editor->LeftMargin + 200) * 72 / 96.0, 1);
    EXPECT_EQ(sheet.GetTextStyles().Count(), styles);
}

TEST_F(PrintActions, QuickPrintPrintsEveryPageWithAPrintComponentOfItsOwn) {
    if (!HavePopplerTools()) GTEST_SKIP() << "poppler-utils are not installed";
    Fill(30);
    panel.SetRPPrint(nullptr);
    gui::TPrinter& printer = gui::Printer();
    printer.SetOutputFile(pdf);
    printer.SetResolution(96);
    printer.SetPaperSizeMM(100, 80);
    ASSERT_TRUE(quickPrint->Execute(nullptr));
    printer.SetOutputFile("");
    EXPECT_GE(PdfPages(), 3);
    EXPECT_TRUE(HasHeader(3, 3)) << PdfText(3);
    EXPECT_EQ(beeps, 0);
}

TEST_F(PrintActions, WithoutThePanelsPrintComponentTheWindowsIsUsed) {
    Fill(3);
    panel.SetRPPrint(nullptr);
    gui::TForm form;
    editor->SetParent(&form);
    TRPFinally unparent([&] { editor->SetParent(nullptr); });
    form.InsertComponent(*print);
    {
        // A component that goes leaves the window's list.
        TRPPrint gone(printer);
        form.InsertComponent(gone);
        EXPECT_EQ(form.GetComponents().size(), 2u);
    }
    ASSERT_EQ(form.GetComponents(), std::vector<rtl::TComponent*>{print.get()});
    bool hooked = false;
    print->OnPagePrepaint = [&](TRPPrint&, int32_t, gui::TCanvas&, bool, const gui::TRect&,
                                const gui::TRect&) { hooked = true; };
    ASSERT_TRUE(quickPrint->Execute(nullptr));
    // The window's component printed (to its printer's file), its own
    // handler ran and is back in place.
    EXPECT_TRUE(std::filesystem::exists(pdf));
    EXPECT_TRUE(hooked);
    EXPECT_EQ(print->GetPageCount(), 1);
    hooked = false;
    gui::TBitmap surface(1, 1);
    print->OnPagePrepaint(*print, 1, surface.Canvas(), false, {}, {});
    EXPECT_TRUE(hooked);
}

TEST_F(PrintActions, ThePreviewWindowNavigatesZoomsAndPrints) {
    Fill(30);
    gui::SetPrintDialogHandler([](gui::TPrintDialog& Dialog) {
        Dialog.PrintRange = gui::prAllPages;
        return true;
    });
    int32_t shown = 0;
    preview->OnShowPreview = [&](TfrmRPPreview& Form) {
        ++shown;
        TRPPrintPreview& control = *Form.rppp;
        ASSERT_EQ(control.GetRPPrint(), print.get());
        const int32_t pages = control.GetPageCount();
        ASSERT_GE(pages, 3);
        EXPECT_EQ(control.GetPageNo(), 1);
        EXPECT_FALSE(Form.btnPrior->GetEnabled());
        EXPECT_EQ(Form.Label2->GetCaption(), "of " + std::to_string(pages));
        // Typed pages are clamped to the printout.
        for (const auto& [typed, page] :
             std::vector<std::pair<std::string, int32_t>>{{"0", 1}, {"99", pages}, {"2", 2}}) {
            Form.txtPageNo->SetText(typed);
            Form.GoToTypedPage();
            EXPECT_EQ(control.GetPageNo(), page) << typed;
        }
        Form.actLastExecute();
        EXPECT_FALSE(Form.btnNext->GetEnabled());
        EXPECT_TRUE(Form.btnFirst->GetEnabled());
        // Zoom texts: a number with or without "%", the two modes, and a
        // message for anything else.
        for (const auto& [text, zoom] : std::vector<std::pair<std::string, int32_t>>{
                 {"150", 150}, {" 75% ", 75}, {"9", 75}, {"abc", 75}}) {
            Form.cmb->SetText(text);
            Form.ApplyZoomText();
            EXPECT_EQ(control.GetZoomPercent(), zoom) << text;
        }
        EXPECT_EQ(boxes.Texts, (std::vector<std::string>(2, "Please enter number from 10 to 500")));
        // Leaving the box applies its text too; the warning's box, which
        // takes the focus from it, does not warn again.
        QFocusEvent leave(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        Form.cmb->SetText("60%");
        QApplication::sendEvent(Form.cmb->Widget(), &leave);
        EXPECT_EQ(control.GetZoomPercent(), 60);
        boxes.OnShown = [&] { QApplication::sendEvent(Form.cmb->Widget(), &leave); };
        Form.cmb->SetText("1000");
        QApplication::sendEvent(Form.cmb->Widget(), &leave);
        EXPECT_EQ(boxes.Texts.size(), 3u);
        boxes.OnShown = nullptr;
        Form.cmb->SetText("Page width");
        Form.ApplyZoomText();
        EXPECT_EQ(control.GetZoomMode(), rpzmPageWidth);
        EXPECT_EQ(Form.cmb->GetText(), std::to_string(control.GetZoomPercent()) + "%");
        Form.actPrintExecute();
    };
    ASSERT_TRUE(preview->Execute(nullptr));
    EXPECT_EQ(shown, 1);
    if (HavePopplerTools()) {
        EXPECT_GE(PdfPages(), 3);
    }
    // No Print action: the window cannot print.
    gui::TActionList alone;
    TrvActionPrintPreview& lonely = alone.Add(std::make_unique<TrvActionPrintPreview>());
    lonely.OnShowPreview = [&](TfrmRPPreview& Form) { EXPECT_FALSE(Form.btnPrint->GetEnabled()); };
    ASSERT_TRUE(lonely.Execute(nullptr));
}

// The window opens maximised when the action asks for it, and its keys
// page through the printout and print.
TEST_F(PrintActions, ThePreviewWindowsKeysPageAndPrint) {
    Fill(30);
    gui::SetPrintDialogHandler([](gui::TPrintDialog&) { return false; });
    preview->Maximized = true;
    int32_t shown = 0;
    preview->OnShowPreview = [&](TfrmRPPreview& Form) {
        ++shown;
        EXPECT_EQ(Form.GetWindowState(), gui::wsMaximized);
        TRPPrintPreview& control = *Form.rppp;
        const int32_t pages = control.GetPageCount();
        ASSERT_GE(pages, 3);
        struct Press {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            int32_t page;
        } presses[] = {{Qt::Key_PageDown, Qt::NoModifier, 2},
                       {Qt::Key_PageDown, Qt::NoModifier, 3},
                       {Qt::Key_PageUp, Qt::NoModifier, 2},
                       {Qt::Key_End, Qt::ControlModifier, pages},
                       {Qt::Key_PageDown, Qt::NoModifier, pages},
                       {Qt::Key_Home, Qt::ControlModifier, 1},
                       {Qt::Key_PageUp, Qt::NoModifier, 1},
                       // Not a shortcut: End without Ctrl.
                       {Qt::Key_End, Qt::NoModifier, 1}};
        for (const Press& press : presses) {
            QTest::keyClick(Form.Widget(), press.key, press.modifiers);
            EXPECT_EQ(control.GetPageNo(), press.page) << press.key;
            EXPECT_EQ(Form.txtPageNo->GetText(), std::to_string(press.page));
        }
        EXPECT_EQ(Form.GetModalResult(), 0);
        QTest::keyClick(Form.Widget(), Qt::Key_P, Qt::ControlModifier);
        EXPECT_EQ(Form.GetModalResult(), gui::mrOk);
    };
    ASSERT_TRUE(preview->Execute(nullptr));
    EXPECT_EQ(shown, 1);
    // Without a Print action Ctrl+P does nothing; not maximised unless asked.
    gui::TActionList alone;
    TrvActionPrintPreview& lonely = alone.Add(std::make_unique<TrvActionPrintPreview>());
    lonely.OnShowPreview = [&](TfrmRPPreview& Form) {
        EXPECT_EQ(Form.GetWindowState(), gui::wsNormal);
        QTest::keyClick(Form.Widget(), Qt::Key_P, Qt::ControlModifier);
        EXPECT_EQ(Form.GetModalResult(), 0);
    };
    ASSERT_TRUE(lonely.Execute(nullptr));
}

class PageSetup : public PrintActions {
protected:
    void TearDown() override {
        THFInfo& header = RPAGetHeaderInfo();
        header.Text = "- &p -";
        header.Alignment = gui::taCenter;
        header.Font.SetName("Arial");
        header.Font.SetSize(10);
        THFInfo& footer = RPAGetFooterInfo();
        footer.Text.clear();
        footer.Alignment = gui::taCenter;
        footer.PrintOnFirstPage = true;
        footer.Font.SetName("Arial");
        footer.Font.SetSize(10);
        RPAFirstPageNo = 1;
        gui::SetFontDialogHandler(nullptr);
        gui::SetModalHandler(nullptr);
        PrintActions::TearDown();
    }
    static void Type(gui::TEdit& Edit, const char* Text) {
        auto* line = qobject_cast<QLineEdit*>(Edit.Widget());
        ASSERT_NE(line, nullptr);
        line->selectAll();
        QTest::keyClicks(line, Text);
    }
};

TEST_F(PageSetup, ValuesGoInAndComeOutOnlyOnApply) {
    print->LeftMarginMM = 20;
    print->MirrorMargins = true;
    RPAGetFooterInfo().Text = "Page &p";
    RPAGetFooterInfo().Alignment = gui::taRightJustify;
    TfrmRPPageSetup dialog;
    ASSERT_TRUE(dialog.Init(*print));
    EXPECT_EQ(dialog.seLeft->GetText(), "20");
    EXPECT_TRUE(dialog.cbMirrorMargins->GetChecked());
    EXPECT_EQ(dialog.txtHText->GetText(), "- &p -");
    EXPECT_TRUE(dialog.rbHCenter->GetChecked());
    EXPECT_EQ(dialog.txtFText->GetText(), "Page &p");
    EXPECT_TRUE(dialog.rbFRight->GetChecked());
    EXPECT_EQ(dialog.txtHText->Font.GetSize(), 8);
    // The test printer's 100 x 80 mm paper is none of the listed papers.
    EXPECT_EQ(dialog.cmbSize->GetItemIndex(), -1);
    EXPECT_EQ(dialog.cmbSource->GetText(), "Auto"); // in the dialog's language
    EXPECT_EQ(dialog.rgOrientation->GetItemIndex(), 0);
    // Each alignment and orientation choice shows its picture.
    EXPECT_EQ(richtext::testing::BlankPictureChoices(dialog), std::vector<std::string>{});

    Type(*dialog.seLeft, "15");
    Type(*dialog.txtFText, "&d");
    Type(*dialog.seStartFrom, "5");
    dialog.rbFLeft->SetChecked(true);
    dialog.rgOrientation->SetItemIndex(1);
    gui::SetFontDialogHandler([](gui::TFont& Font) {
        Font.SetName("Liberation Serif");
        Font.SetSize(14);
        return true;
    });
    dialog.btnFFontClick();
    EXPECT_EQ(dialog.txtFText->Font.GetName(), "Liberation Serif");
    EXPECT_EQ(dialog.txtFText->Font.GetSize(), 8);
    // Nothing reached the print component or the footer yet.
    EXPECT_EQ(print->LeftMarginMM, 20);
    EXPECT_EQ(RPAGetFooterInfo().Text, "Page &p");
    const double paperWidth = printer.GetPhysicalWidth();
    dialog.Apply(*print);
    EXPECT_EQ(print->LeftMarginMM, 15);
    EXPECT_EQ(RPAGetFooterInfo().Text, "&d");
    EXPECT_EQ(RPAGetFooterInfo().Alignment, gui::taLeftJustify);
    EXPECT_EQ(RPAGetFooterInfo().Font.GetName(), "Liberation Serif");
    EXPECT_EQ(RPAGetFooterInfo().Font.GetSize(), 14);
    // Only the footer's font changed.
    EXPECT_EQ(RPAGetHeaderInfo().Font.GetName(), "Arial");
    EXPECT_EQ(RPAFirstPageNo, 5);
    // Landscape turned the paper; no paper chosen left its size alone.
    EXPECT_EQ(printer.GetOrientation(), gui::poLandscape);
    EXPECT_EQ(printer.GetPhysicalHeight(), paperWidth);
    printer.SetOrientation(gui::poPortrait);
}

TEST_F(PageSetup, InchesAreShownAndStoredAsMillimetres) {
    print->LeftMarginMM = 20;
    TfrmRPPageSetup dialog;
    dialog.UseInches();
    ASSERT_TRUE(dialog.Init(*print));
    EXPECT_EQ(dialog.seLeft->GetText(), "0.787");
    Type(*dialog.seLeft, "1");
    // A4 chosen from the list gives the printer its size.
    dialog.cmbSize->SetItemIndex(dialog.cmbSize->Items().IndexOf("A4"));
    dialog.Apply(*print);
    EXPECT_EQ(print->LeftMarginMM, 25);
    gui::TPrinterDeviceSettings settings;
    ASSERT_TRUE(printer.GetDeviceSettings(settings));
    EXPECT_EQ(settings.PaperSize, 9);
}

TEST_F(PageSetup, TheActionAppliesOnlyOnOk) {
    int32_t changes = 0;
    pageSetup->OnChange = [&](TrvCustomAction& Sender) {
        EXPECT_EQ(&Sender, pageSetup);
        ++changes;
    };
    gui::TModalResult answer = gui::mrCancel;
    gui::SetModalHandler([&](gui::TForm& Form) {
        auto& dialog = dynamic_cast<TfrmRPPageSetup&>(Form);
        dialog.seTop->SetValue(33);
        return int32_t(answer);
    });
    ASSERT_TRUE(pageSetup->Execute(nullptr));
    EXPECT_EQ(print->TopMarginMM, 10);
    EXPECT_EQ(changes, 0);
    answer = gui::mrOk;
    ASSERT_TRUE(pageSetup->Execute(nullptr));
    EXPECT_EQ(print->TopMarginMM, 33);
    EXPECT_EQ(changes, 1);
}

} // namespace
