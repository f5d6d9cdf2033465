// The chat window used as a Czech user uses it, on a private X server with
// another program (xdotool) moving the mouse and pressing the keys: the
// font boxes show the caret's style from the start and choose nothing when
// merely clicked into and left, the standard font dialog closed with OK
// keeps Arial bold italic, copied text ends its lines with LF for other
// programs, RTF pasted from another program that stops inside nested
// tables leaves the message alone, the window cannot be sized down until
// its controls overlap, printing works without a print server also in a
// new home folder, the header and footer typed into Page Setup print
// letter for letter, a received picture stretched to the largest size
// prints from the editor, and the desktop's dialogs speak Czech. Pictures
// of the dialogs and of the smallest window are saved among the build's
// artifacts.
#include "ClientFixture.h"
#include "WindowTestSupport.h"

#include "app/ActionsResource.h"
#include "app/FormChat.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/Graphic.h"
#include "platform/gui/Printer.h"
#include "platform/gui/PrinterPaper.h"
#include "platform/gui/tests/DesktopTestSupport.h"
#include "platform/gui/tests/XvfbServer.h"
#include "platform/rtl/Streams.h"
#include "richtext/actions/dialogs/RPInsTableForm.h"
#include "richtext/actions/dialogs/RPPageSetupForm.h"
#include "richtext/actions/lang/RPALanguages.h"
#include "richtext/actions/print/RPAHeaderFooter.h"
#include "richtext/editor/tests/XvfbEditorSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>

using namespace chatapp;

namespace {

using apptest::FindButton;
using apptest::FindItem;
using apptest::SaveArtifact;

std::vector<std::string> ButtonTexts(QWidget& Dialog) {
    std::vector<std::string> texts;
    for (QAbstractButton* button : Dialog.findChildren<QAbstractButton*>())
        if (button->isVisible()) texts.push_back(button->text().toStdString());
    return texts;
}

bool Contains(const std::vector<std::string>& Texts, const std::string& Text) {
    return std::find(Texts.begin(), Texts.end(), Text) != Texts.end();
}

bool HavePopplerTools() {
    return !RunOnDisplay("command -v pdftotext").empty() &&
           !RunOnDisplay("command -v pdfinfo").empty();
}

// The title a PDF file names in its information, as pdfinfo reads it.
std::string PdfTitle(const std::string& Pdf) {
    const std::string info = RunOnDisplay("pdfinfo '" + Pdf + "'");
    const size_t at = info.find("Title:");
    if (at == std::string::npos) return {};
    const size_t start = info.find_first_not_of(' ', at + 6);
    return info.substr(start, info.find('\n', start) - start);
}

// A new, empty home folder for the user while it lives: no documents
// folder, no desktop settings.
class NewHome {
public:
    NewHome() : home_(qgetenv("HOME")), config_(qgetenv("XDG_CONFIG_HOME")) {
        qputenv("HOME", folder_.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", folder_.filePath(".config").toUtf8());
    }
    ~NewHome() { Leave(); }
    // The user's own home again; the new one stays until the end.
    void Leave() const {
        qputenv("HOME", home_);
        if (config_.isEmpty())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", config_);
    }
    NewHome(const NewHome&) = delete;
    NewHome& operator=(const NewHome&) = delete;
    std::string Path() const { return folder_.path().toStdString(); }

private:
    QTemporaryDir folder_;
    QByteArray home_;
    QByteArray config_;
};

// When a window of the form class Form shows, Act runs on it. The form's
// own run is watched for, since it need not be the application's modal
// widget.
template <class Form> void WhenFormShows(std::function<void(Form*)> Act) {
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, Act] {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* form = dynamic_cast<Form*>(gui::TWinControl::ControlOfWidget(window));
                form && window->isVisible()) {
                timer->stop();
                timer->deleteLater();
                Act(form);
                return;
            }
    });
    timer->start(20);
}

class DesktopUseTest : public apptest::ClientFixture {
protected:
    void SetUp() override {
        if (!XvfbServer::Shared().Running()) GTEST_SKIP() << "Xvfb is not installed";
        if (RunOnDisplay("command -v xdotool").empty() || RunOnDisplay("command -v xclip").empty())
            GTEST_SKIP() << "xdotool or xclip is not installed";
        StartClient({});
        ShowWindow();
        actions = rpActionsResource;
    }
    void TearDown() override {
        gui::SetMessageService(&messages);
        if (form) form->RichPaneEdit1->Modified = false;
        ClientFixture::TearDown();
    }

    richtext::TRichPaneEdit& Editor() { return *form->RichPaneEdit1; }
    richtext::TCustomRPData& Data() { return Editor().RPData(); }
    const richtext::TFontInfo& TextStyleOf(int32_t ItemNo) {
        return *form->RPStyle1.GetTextStyles().GetItem(Data().GetItemStyle(ItemNo));
    }
    // A copy of the normal text style changed by Change; answers its number.
    int32_t AddTextStyle(const std::function<void(richtext::TFontInfo&)>& Change) {
        richtext::TFontInfos& styles = form->RPStyle1.GetTextStyles();
        richtext::TFontInfo& style = *styles.Add();
        style.Assign(*styles.GetItem(0));
        Change(style);
        return styles.Count() - 1;
    }
    // Paragraphs of text (UTF-8) in the given styles, all of them selected.
    void StartWith(std::initializer_list<std::pair<const char*, int32_t>> Paragraphs) {
        Editor().Clear();
        for (const auto& [text, style] : Paragraphs)
            Data().AddText(rtl::Utf8ToAnsi(text), style, 0);
        Editor().FormatDocument();
        Editor().SelectAll();
        Editor().DoCurTextStyleChanged();
        Editor().Modified = false;
    }
    void FocusEditor() {
        Editor().SetFocus();
        ASSERT_TRUE(Focused(&Editor()));
    }
    // Another program's input on the display, while the event loop runs.
    static void Xdotool(const std::string& Arguments) { RunWhileLooping("xdotool " + Arguments); }
    bool Focused(const gui::TWinControl* Control) {
        return WaitFor([&] { return gui::FocusedControl() == Control; });
    }
    // Ctrl+F typed: the Find window once it is the active one, else null.
    QWidget* OpenFindWithItsShortcut() {
        Xdotool("key ctrl+f");
        QWidget* find = nullptr;
        const bool opened = WaitFor([&] {
            find = QApplication::activeWindow();
            return find && find != form->Widget();
        });
        return opened ? find : nullptr;
    }
    static void ClickOn(QWidget& Widget) { ClickAt(Widget.mapToGlobal(Widget.rect().center())); }
    static void ClickAt(QPoint At) {
        Xdotool("mousemove " + std::to_string(At.x()) + " " + std::to_string(At.y()) + " click 1");
    }
    // When the modal dialog of class Dialog shows (a user's window, the
    // keys go to it): the texts of its buttons go to Buttons and its
    // picture among the artifacts, then Keys are pressed.
    template <class Dialog>
    static void AnswerWhenShown(const std::string& Picture, const std::string& Keys,
                                std::vector<std::string>& Buttons) {
        WhenModalShows<Dialog>([&Buttons, Picture, Keys](Dialog& dialog) {
            dialog.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
            Buttons = ButtonTexts(dialog);
            SaveArtifact(dialog, Picture);
            Xdotool("key " + Keys);
        });
    }

    TrvActionsResource* actions = nullptr;
};

TEST_F(DesktopUseTest, TheFontBoxesShowTheCaretsStyleAndChooseOnlyWhatIsTyped) {
    // From the first moment: the editor writes Arial 10, which need not be
    // installed; the list names each family once.
    EXPECT_EQ(form->cmbFont->GetText(), "Arial");
    EXPECT_EQ(form->cmbFontSize->GetText(), "10");
    EXPECT_EQ(form->cmbFontSize->Items().GetCount(), 16);
    for (const std::string& name : form->cmbFont->Items().Strings())
        EXPECT_EQ(name.find(" ["), std::string::npos) << name;

    const int32_t large = AddTextStyle([](richtext::TFontInfo& s) { s.Size = 14; });
    QWidget* sizeBox = static_cast<QComboBox*>(form->cmbFontSize->Widget())->lineEdit();
    QWidget* editor = form->RichPaneEdit1->ClientWidget();
    // Clicking into the size box and back chooses nothing.
    StartWith({{"malé", 0}, {"velké", large}});
    FocusEditor();
    ClickOn(*sizeBox);
    ASSERT_TRUE(Focused(form->cmbFontSize));
    ClickOn(*editor);
    ASSERT_TRUE(Focused(&Editor())); // the box was left
    EXPECT_EQ(TextStyleOf(0).Size, 10);
    EXPECT_EQ(TextStyleOf(1).Size, 14);
    // A size typed there applies when the box is left.
    StartWith({{"malé", 0}, {"velké", large}});
    ClickOn(*sizeBox);
    ASSERT_TRUE(Focused(form->cmbFontSize));
    Xdotool("key End BackSpace BackSpace 1 8");
    ASSERT_TRUE(WaitFor([&] { return form->cmbFontSize->GetText() == "18"; }));
    ClickOn(*editor);
    ASSERT_TRUE(Focused(&Editor()));
    EXPECT_EQ(TextStyleOf(0).Size, 18);
    EXPECT_EQ(TextStyleOf(1).Size, 18);
}

TEST_F(DesktopUseTest, TheStandardFontDialogClosedWithOkKeepsArialBoldItalic) {
    const int32_t boldItalic = AddTextStyle([](richtext::TFontInfo& s) {
        s.Style = gui::TFontStyles{gui::fsBold, gui::fsItalic};
    });
    StartWith({{"tučná kurzíva", boldItalic}});
    ASSERT_EQ(TextStyleOf(0).FontName, "Arial");
    std::vector<std::string> buttons;
    AnswerWhenShown<QFontDialog>("chat_font_dialog.png", "Return", buttons);
    FindItem(*form->mitFont, actions->rpActionFonts1)->Click();
    EXPECT_TRUE(Contains(buttons, "Zrušit")) << "the dialog speaks Czech";
    EXPECT_EQ(TextStyleOf(0).FontName, "Arial");
    EXPECT_EQ(TextStyleOf(0).Size, 10);
    EXPECT_EQ(TextStyleOf(0).Style, (gui::TFontStyles{gui::fsBold, gui::fsItalic}));
}

TEST_F(DesktopUseTest, CopiedTextEndsItsLinesWithLineFeeds) {
    StartWith({{"Štěně", 0}, {"a kočka", 0}});
    FocusEditor();
    Xdotool("key ctrl+c");
    ASSERT_TRUE(WaitFor([] { return gui::ClipboardHasFormat("text/plain"); }));
    EXPECT_EQ(ReadClipboardWithXclip("-t text/plain"), "Štěně\na kočka");
}

// RTF that another program put on the clipboard and that stops inside
// nested tables: Ctrl+V in the message editor fails to read it, and the
// program goes on with the message being written as it was.
TEST_F(DesktopUseTest, PastedRTFCutInsideNestedTablesLeavesTheMessageAlone) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    const struct {
        const char* rtf;
        const char* message;
    } cases[] = {
        {"\\itap2 x}", "Rozepsaná zprávax"},
        {"\\itap4j}", "Rozepsaná zprávax"},
        // RTF that reads shows that the keys paste.
        {"{\\rtf1 vlozeno}", "Rozepsaná zprávavlozenox"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rtf);
        StartWith({{"Rozepsaná zpráva", 0}});
        FocusEditor();
        Xdotool("key ctrl+End");
        // The clipboard is ours first, so that xclip is seen taking it over.
        clipboard->setText("ours");
        ASSERT_TRUE(WaitFor([&] { return clipboard->ownsClipboard(); }));
        RunWhileLooping(std::string("printf '%s' '") + c.rtf +
                        "' | xclip -selection clipboard -i -t text/rtf >/dev/null 2>&1");
        ASSERT_TRUE(WaitFor([&] { return !clipboard->ownsClipboard(); }));
        ASSERT_TRUE(WaitFor([] { return gui::ClipboardHasFormat("text/rtf"); }));
        // A key typed after the paste shows that the paste is over.
        Xdotool("key ctrl+v");
        Xdotool("type x");
        const auto text = [&] { return richtext::testing::DocumentText(Editor().EditData()); };
        EXPECT_TRUE(WaitFor([&] { return text().ends_with("x"); }));
        EXPECT_EQ(text(), c.message);
    }
}

// Sized down as far as it goes, and its side panel dragged across: the
// connection panel's controls stay whole and apart, the editor keeps lines
// and the status texts their panels.
TEST_F(DesktopUseTest, TheWindowSizedDownKeepsEveryControlUsable) {
    QWidget* window = form->Widget();
    const std::string id = std::to_string(window->winId());
    Xdotool("windowsize " + id + " 200 120");
    ASSERT_TRUE(WaitFor([&] { return window->width() < 807; }));
    EXPECT_EQ(window->size(), window->minimumSize());
    SaveArtifact(*window, "chat_minimum_size.png");

    const gui::TRect splitter = form->splitterSvisly->GetBoundsRect();
    const QPoint grip = window->mapToGlobal(QPoint(splitter.Left + 2, splitter.Top + 40));
    Xdotool("mousemove " + std::to_string(grip.x()) + " " + std::to_string(grip.y()) +
            " mousedown 1 mousemove_relative 400 0 mouseup 1");

    auto right = [](const gui::TControl* c) { return c->GetLeft() + c->GetWidth(); };
    auto bottom = [](const gui::TControl* c) { return c->GetTop() + c->GetHeight(); };
    const gui::TControl* row[] = {form->btnConnect,          form->btnDisconnect, form->btnSend,
                                  form->btnNastaveniKlienta, form->btnMenu,       form->btnVersion};
    for (size_t i = 1; i < std::size(row); ++i)
        EXPECT_LE(right(row[i - 1]), row[i]->GetLeft()) << i;
    EXPECT_LE(right(row[std::size(row) - 1]), form->panelNastroj->GetWidth());
    EXPECT_LE(right(form->cbClient), form->chbSifrovat->GetLeft());
    EXPECT_LE(right(form->chbSifrovat), form->panelMenu->GetLeft());
    EXPECT_GE(form->RichPaneEdit1->GetHeight(), 40);
    EXPECT_LE(bottom(form->RichPaneEdit1), form->panelNastroj->GetTop());
    EXPECT_LE(bottom(form->panelSpodni), form->panelObsah->GetHeight());
    EXPECT_GE(form->panelBok->GetWidth(), 100);
    EXPECT_GE(form->ClientWidth(), 150 + 170 + 260) << "the status texts keep their panels";
}

// A machine without a print server, in a new home folder: the print
// commands stay available, and Ctrl+P then the dialog's "Tisk" button write
// the PDF file the dialog offers, named and titled after the document.
TEST_F(DesktopUseTest, WithoutAPrintServerTheDocumentPrintsToAPdfFile) {
    if (gui::DefaultPrinterPaperSize()) GTEST_SKIP() << "this machine has a printer";
    if (!HavePopplerTools()) GTEST_SKIP() << "pdftotext or pdfinfo is missing";
    StartWith({{"Tisk bez tiskárny", 0}});
    FocusEditor();
    // A link pasted from another program: its address is the item's tag, a
    // text, which the printout's copy of the message must carry too.
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText("ours");
    ASSERT_TRUE(WaitFor([&] { return clipboard->ownsClipboard(); }));
    RunWhileLooping("printf '%s' '{\\rtf1 {\\field{\\*\\fldinst HYPERLINK "
                    "\"https://example.com/\"}{\\fldrslt s odkazem}}}' | xclip -selection "
                    "clipboard -i -t text/rtf >/dev/null 2>&1");
    ASSERT_TRUE(WaitFor([] { return gui::ClipboardHasFormat("text/rtf"); }));
    Xdotool("key ctrl+End space ctrl+v");
    ASSERT_TRUE(WaitFor([&] { return Editor().GetItemCount() == 2; }));
    EXPECT_EQ(Editor().GetItem(1)->Tag.Text, "https://example.com/");
    for (gui::TAction* command : std::initializer_list<gui::TAction*>{
             actions->rpActionPrint1, actions->rpActionQuickPrint1, actions->rpActionPrintPreview1,
             actions->rpActionPageSetup1}) {
        command->Update();
        EXPECT_TRUE(command->GetEnabled()) << command->GetCaption();
    }

    const std::string title = rtl::AnsiToUtf8(actions->rpActionPrint1->Title);
    ASSERT_FALSE(title.empty());
    const NewHome home;
    const std::string expected = home.Path() + "/Documents/" + title + ".pdf";
    std::string offered;
    WhenModalShows<QPrintDialog>([&](QPrintDialog& dialog) {
        dialog.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
        SaveArtifact(dialog, "chat_print_dialog.png");
        for (QLineEdit* box : dialog.findChildren<QLineEdit*>())
            if (box->isVisible() && box->text().endsWith(".pdf"))
                offered = box->text().toStdString();
        for (QPushButton* button : dialog.findChildren<QPushButton*>())
            if (button->isVisible() && button->text().remove('&') == "Tisk") {
                ClickOn(*button);
                return;
            }
        ADD_FAILURE() << "the dialog has no Tisk button";
        dialog.reject();
    });
    Xdotool("key ctrl+p");
    EXPECT_TRUE(WaitFor([&] { return !offered.empty() && QFile::exists(expected.c_str()); }));
    home.Leave();
    gui::Printer().SetOutputFile("");
    EXPECT_EQ(offered, expected);
    ASSERT_TRUE(QFile::exists(expected.c_str()));
    EXPECT_NE(RunOnDisplay("pdftotext '" + expected + "' -").find("Tisk bez tiskárny s odkazem"),
              std::string::npos);
    EXPECT_EQ(PdfTitle(expected), title);
}

// Header and footer texts typed into Page Setup with the keys print letter
// for letter, in the chat's Czech and with the dialogs in Russian (another
// code page); automatic paper selection reads in the dialog's language.
TEST_F(DesktopUseTest, HeadersAndFootersTypedInPageSetupPrintLetterForLetter) {
    if (!CanTypeWithXdotool()) GTEST_SKIP() << "xdotool or xmodmap is not installed";
    if (!HavePopplerTools()) GTEST_SKIP() << "pdftotext or pdfinfo is missing";
    StartWith({{"Tělo zprávy", 0}});
    const struct {
        const char* language;
        const char* source;
        const char* header;
        const char* footer;
        const char* printedHeader;
    } cases[] = {
        {"Czech", "Automaticky", "Stránka &p – Žluťoučký kůň", "Příliš úpěl ďábelské ódy",
         "Stránka 1 – Žluťoučký kůň"},
        {"Russian", "Авто", "Страница &p – Съешь же ещё", "этих мягких французских булок",
         "Страница 1 – Съешь же ещё"},
    };
    // The language and the lines are the program's: put back however the
    // test ends.
    const std::shared_ptr<void> restore(nullptr, [](void*) {
        richtext::RPASelectLanguage("Czech");
        richtext::RPAGetHeaderInfo().Text = "- &p -";
        richtext::RPAGetFooterInfo().Text.clear();
    });
    QTemporaryDir folder;
    for (const auto& c : cases) {
        richtext::RPASelectLanguage(c.language);
        std::string source;
        WhenFormShows<richtext::TfrmRPPageSetup>([&](richtext::TfrmRPPageSetup* dialog) {
            QWidget& window = *dialog->Widget();
            // A step that fails leaves the dialog cancelled, not waiting.
            const std::unique_ptr<QWidget, void (*)(QWidget*)> cancel(&window, [](QWidget* w) {
                if (w->isVisible()) static_cast<QDialog*>(w)->reject();
            });
            window.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
            source =
                static_cast<QComboBox*>(dialog->cmbSource->Widget())->currentText().toStdString();
            QTabBar* tabs = window.findChild<QTabBar*>();
            ASSERT_NE(tabs, nullptr);
            const QPoint tab = tabs->mapToGlobal(tabs->tabRect(1).center());
            Xdotool("mousemove " + std::to_string(tab.x()) + " " + std::to_string(tab.y()) +
                    " click 1");
            for (const auto& [edit, text] :
                 {std::pair{dialog->txtHText, c.header}, std::pair{dialog->txtFText, c.footer}}) {
                auto* line = static_cast<QLineEdit*>(edit->Widget());
                ASSERT_TRUE(WaitFor([&] { return line->isVisible(); }));
                ClickOn(*line);
                ASSERT_TRUE(WaitFor([&] { return line->hasFocus(); }));
                Xdotool("key ctrl+a BackSpace");
                TypeWithXdotool(text);
                const QString typed = QString::fromUtf8(text);
                EXPECT_TRUE(WaitFor([&] { return line->text() == typed; }))
                    << line->text().toStdString();
            }
            SaveArtifact(window, std::string("page_setup_") + c.language + ".png");
            ClickOn(*dialog->btnOk->Widget());
        });
        FindItem(*form->mitFile, actions->rpActionPageSetup1)->Click();
        EXPECT_EQ(source, c.source) << c.language;

        const std::string pdf = folder.filePath(QString(c.language) + ".pdf").toStdString();
        gui::Printer().SetOutputFile(pdf);
        ClickOn(*FindButton(*form->ToolBar1, actions->rpActionQuickPrint1)->Widget());
        EXPECT_TRUE(WaitFor([&] { return QFile::exists(pdf.c_str()); }));
        gui::Printer().SetOutputFile("");
        const std::string text = RunOnDisplay("pdftotext '" + pdf + "' -");
        EXPECT_NE(text.find(c.printedHeader), std::string::npos) << text;
        EXPECT_NE(text.find(c.footer), std::string::npos) << text;
    }
}

// A received message whose picture of two pixels claims the largest size,
// copied from the viewer into the editor, prints with Quick Print: the
// picture would need a bitmap of a gigabyte to print through one.
TEST_F(DesktopUseTest, AReceivedPictureStretchedToTheLargestSizePrints) {
    if (!HavePopplerTools()) GTEST_SKIP() << "pdftotext or pdfinfo is missing";
    StartWith({{"Obrázek:", 0}});
    FocusEditor();
    Xdotool("key ctrl+End");
    rtl::TMemoryStream body(std::string(
        R"(<?xml version="1.0" encoding="UTF-8"?><book><document><text>Zpráva</text>)"
        R"(<image class="TBitmap" width="16384" height="16384" img="424D46000000000000003600)"
        R"(0000280000000200000002000000010018000000000010000000C40E0000C40E00000000000000000000)"
        R"(0000FF0000FF0000FFFFFF0000FF0000"/></document></book>)"));
    form->xml2.LoadFromStream(body);
    ASSERT_EQ(form->rpeMessage->GetItemCount(), 2);
    ClickOn(*form->rpeMessage->ClientWidget());
    form->rpeMessage->SelectAll();
    Xdotool("key ctrl+c");
    ASSERT_TRUE(WaitFor([] { return QGuiApplication::clipboard()->text().contains("Zpráva"); }));
    ClickOn(*Editor().ClientWidget());
    Xdotool("key ctrl+End space ctrl+v");
    ASSERT_TRUE(WaitFor([&] { return Editor().GetItemCount() == 2; }));
    ASSERT_EQ(Editor().GetItem(1)->GetImageWidth(form->RPStyle1), gui::kMaxGraphicSide);

    messages.Texts.clear();
    QTemporaryDir folder;
    const std::string pdf = folder.filePath("stretched.pdf").toStdString();
    gui::Printer().SetOutputFile(pdf);
    ClickOn(*FindButton(*form->ToolBar1, actions->rpActionQuickPrint1)->Widget());
    EXPECT_TRUE(WaitFor([&] { return QFile::exists(pdf.c_str()); }));
    gui::Printer().SetOutputFile("");
    EXPECT_TRUE(messages.Texts.empty()) << messages.Texts.front();
    // The text on the first page, the picture on a page of its own.
    EXPECT_NE(RunOnDisplay("pdfinfo '" + pdf + "'").find("Pages:           2"), std::string::npos);
    EXPECT_NE(RunOnDisplay("pdftotext -f 1 -l 1 '" + pdf + "' -").find("Obrázek: Zpráva"),
              std::string::npos);
}

// A dialog opened from the menu or by a shortcut takes the keys typed
// next, and while Insert Table runs the editor behind it takes none:
// neither keys nor a click into it. When it ends, the window takes the
// keys again.
TEST_F(DesktopUseTest, DialogsTakeTheKeysAndModalOnesShutTheEditorOut) {
    StartWith({{"text", 0}});
    FocusEditor();
    bool shown = false;
    WhenFormShows<richtext::TfrmInsTable>([&](richtext::TfrmInsTable* dialog) {
        QWidget& window = *dialog->Widget();
        const std::unique_ptr<QWidget, void (*)(QWidget*)> cancel(&window, [](QWidget* w) {
            if (w->isVisible()) static_cast<QDialog*>(w)->reject();
        });
        shown = QTest::qWaitForWindowActive(&window);
        // The dialog stands over the editor's middle: click its corner.
        const QPoint corner = Editor().Widget()->mapToGlobal(QPoint(8, 8));
        ASSERT_FALSE(window.geometry().contains(corner));
        ClickAt(corner);
        Xdotool("type Z");
        Xdotool("key ctrl+a Delete");
        QTest::qWait(100);
    });
    FindItem(*form->mitTable, actions->rpActionInsertTable1)->Click();
    EXPECT_TRUE(shown) << "the dialog became the active window";
    EXPECT_EQ(Data().GetItemCount(), 1);
    EXPECT_EQ(Data().GetRawItemText(0), "text");

    // The window is the user's again: its shortcut opens Find.
    QWidget* find = OpenFindWithItsShortcut();
    ASSERT_NE(find, nullptr);
    Xdotool("type find");
    auto* field = find->findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(WaitFor([&] { return field->text() == "find"; })) << field->text().toStdString();
    EXPECT_EQ(Data().GetRawItemText(0), "text");
    find->close();
}

// A dialog chosen in the menu bar with the mouse gives the keys back to
// the editor when it ends, so typing goes on in the message. Escape closes
// Find, which runs beside the window.
TEST_F(DesktopUseTest, AfterADialogFromTheMenuBarTypingGoesOnInTheEditor) {
    StartWith({{"text", 0}});
    FocusEditor();
    Xdotool("key ctrl+End");
    const auto textOf = [](const gui::TMenuItem& Item) {
        return QString::fromStdU16String(rtl::AnsiToUnicode(Item.ShownCaption()));
    };
    const auto actionOf = [](QWidget& Menu, const QString& Text) -> QAction* {
        for (QAction* action : Menu.actions())
            if (action->text().section('\t', 0, 0) == Text) return action;
        return nullptr;
    };
    auto& bar = *static_cast<QMenuBar*>(form->MainMenu1->Widget());
    QAction* tableMenu = actionOf(bar, textOf(*form->mitTable));
    ASSERT_NE(tableMenu, nullptr);
    ClickAt(bar.mapToGlobal(bar.actionGeometry(tableMenu).center()));
    QMenu& menu = *tableMenu->menu();
    ASSERT_TRUE(WaitFor([&] { return menu.isVisible(); }));
    QAction* insert =
        actionOf(menu, textOf(*FindItem(*form->mitTable, actions->rpActionInsertTable1)));
    ASSERT_NE(insert, nullptr);
    bool shown = false;
    WhenFormShows<richtext::TfrmInsTable>([&](richtext::TfrmInsTable* dialog) {
        shown = QTest::qWaitForWindowActive(dialog->Widget());
        Xdotool("key Escape");
    });
    ClickAt(menu.mapToGlobal(menu.actionGeometry(insert).center()));
    ASSERT_TRUE(WaitFor([&] { return shown && !QApplication::activeModalWidget(); }));

    Xdotool("type Q");
    EXPECT_TRUE(WaitFor([&] { return Data().GetRawItemText(0) == "textQ"; }))
        << Data().GetRawItemText(0);

    QWidget* find = OpenFindWithItsShortcut();
    ASSERT_NE(find, nullptr);
    Xdotool("key Escape");
    EXPECT_TRUE(WaitFor([&] { return !find->isVisible(); }));
}

TEST_F(DesktopUseTest, TheDesktopsDialogsAndMessageBoxesSpeakCzech) {
    // A question of the editing commands, on the platform's own box.
    StartWith({{"neuloženo", 0}});
    Editor().Modified = true;
    gui::SetMessageService(nullptr);
    std::vector<std::string> buttons;
    AnswerWhenShown<QMessageBox>("chat_message_box.png", "Escape", buttons);
    FindItem(*form->mitFile, actions->rpActionNew1)->Click();
    std::sort(buttons.begin(), buttons.end());
    EXPECT_EQ(buttons, (std::vector<std::string>{"&Ano", "&Ne", "Storno"}));
    EXPECT_TRUE(Editor().Modified) << "cancelled: the message stays";
    Editor().Modified = false;

    // The file dialog of Open.
    AnswerWhenShown<QFileDialog>("chat_file_dialog.png", "Escape", buttons);
    FindItem(*form->mitFile, actions->rpActionOpen1)->Click();
    EXPECT_TRUE(Contains(buttons, "&Otevřít")) << testing::PrintToString(buttons);
    EXPECT_TRUE(Contains(buttons, "Zrušit")) << testing::PrintToString(buttons);

    // The find and replace dialogs, through their tool buttons.
    auto shownWindow = [&](const char* title) {
        QWidget* found = nullptr;
        EXPECT_TRUE(WaitFor([&] {
            for (QWidget* window : QApplication::topLevelWidgets())
                if (window->isVisible() && window->windowTitle() == QString::fromUtf8(title))
                    found = window;
            return found != nullptr;
        })) << title;
        return found;
    };
    ClickOn(*FindButton(*form->ToolBar1, actions->rpActionFind1)->Widget());
    QWidget* find = shownWindow("Najít");
    ASSERT_NE(find, nullptr);
    std::vector<std::string> labels;
    for (QLabel* label : find->findChildren<QLabel*>())
        labels.push_back(label->text().toStdString());
    EXPECT_EQ(labels, (std::vector<std::string>{"Najít:"}));
    EXPECT_TRUE(Contains(ButtonTexts(*find), "Na&jít další"));
    SaveArtifact(*find, "chat_find_dialog.png");
    find->close();
    ClickOn(*FindButton(*form->ToolBar1, actions->rpActionReplace1)->Widget());
    QWidget* replace = shownWindow("Nahradit");
    ASSERT_NE(replace, nullptr);
    EXPECT_TRUE(Contains(ButtonTexts(*replace), "Nahradit &vše"));
    SaveArtifact(*replace, "chat_replace_dialog.png");
    replace->close();
}

} // namespace
