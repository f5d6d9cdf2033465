// Controls: what a button, an edit box and a panel with children look like
// when painted into a picture, parents and owned children (each widget
// deleted once, whoever goes first), and component streams that read back
// what they wrote and refuse classes that are not registered controls; the
// tree view's context menu requests, the status bar's simple text and
// font, and the fonts of hints and menus.
#include "platform/gui/Controls.h"

#include "platform/gui/Beep.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Forms.h"
#include "platform/gui/ImageList.h"
#include "platform/gui/MessageService.h"
#include "platform/gui/Printer.h"
#include "platform/gui/QtFont.h"
#include "platform/gui/QtPrinterPapers.h"
#include "platform/gui/Screen.h"
#include "platform/gui/ScreenFonts.h"
#include "platform/gui/StatusBar.h"
#include "platform/gui/StdControls.h"
#include "platform/gui/TreeView.h"
#include "platform/gui/tests/GraphicTestControl.h"
#include "platform/rtl/CodePage.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QTreeView>
#include <QWidget>
#include <gtest/gtest.h>

using namespace gui;

namespace {

class Controls : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureWidgetApplication();
        SetScreenPixelsPerInch(96);
        RegisterControlClasses();
    }
};

// A picture of a control on a white bitmap a little larger than it.
QImage Picture(const TControl& control, int margin = 0) {
    TBitmap bitmap(control.GetWidth() + 2 * margin, control.GetHeight() + 2 * margin);
    DrawControl(control, bitmap.Canvas(), margin, margin);
    return bitmap.ToImage();
}

QColor Sys(TColor color) {
    return ToQColor(color);
}

// The bounds of the pixels darker than mid-grey inside a rectangle.
QRect Ink(const QImage& image, const QRect& area) {
    QRect ink;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y).lightness() < 100) ink |= QRect(x, y, 1, 1);
    return ink;
}

std::string Stream(const TControl& control) {
    rtl::TMemoryStream s;
    rtl::WriteComponent(s, control);
    return s.DataString();
}

} // namespace

// A control made before anything else brings the application it needs.
TEST(ControlsAlone, MakeTheirApplication) {
    TButton button;
    EXPECT_NE(qobject_cast<QApplication*>(QCoreApplication::instance()), nullptr);
}

TEST_F(Controls, AButtonPaintsARaisedFrameWithItsCaptionCentred) {
    TButton button;
    button.SetBounds(0, 0, 80, 24);
    button.SetCaption("OK");
    const QImage image = Picture(button);
    EXPECT_EQ(image.pixelColor(0, 0), Sys(clBtnHighlight));
    EXPECT_EQ(image.pixelColor(79, 23), Sys(cl3DDkShadow));
    EXPECT_EQ(image.pixelColor(1, 1), Sys(cl3DLight));
    EXPECT_EQ(image.pixelColor(78, 22), Sys(clBtnShadow));
    EXPECT_EQ(image.pixelColor(5, 5), Sys(clBtnFace));
    const QRect ink = Ink(image, QRect(2, 2, 76, 20));
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_LE(std::abs(ink.left() + ink.right() - 79), 3) << ink.left() << ".." << ink.right();
    EXPECT_LE(std::abs(ink.top() + ink.bottom() - 23), 5) << ink.top() << ".." << ink.bottom();
}

TEST_F(Controls, AnEditBoxPaintsItsColourBorderAndText) {
    TEdit edit;
    edit.SetBounds(0, 0, 100, 22);
    edit.SetText("Hello");
    edit.SetColor(clYellow);
    QImage image = Picture(edit);
    EXPECT_EQ(image.pixelColor(0, 0), Sys(clBtnShadow));
    EXPECT_EQ(image.pixelColor(99, 21), Sys(clBtnHighlight));
    EXPECT_EQ(image.pixelColor(1, 1), Sys(cl3DDkShadow));
    EXPECT_EQ(image.pixelColor(60, 15), QColor(Qt::yellow));
    QRect ink = Ink(image, QRect(2, 2, 96, 18));
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GE(ink.left(), 3); // inside the border and one pixel more
    EXPECT_LT(ink.left(), 8);

    edit.Ctl3D = false;
    image = Picture(edit);
    EXPECT_EQ(image.pixelColor(0, 0), Sys(clWindowFrame));
    EXPECT_EQ(image.pixelColor(1, 1), QColor(Qt::yellow));

    edit.SetBorderStyle(bsNone);
    image = Picture(edit);
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::yellow));
}

TEST_F(Controls, APanelPaintsItselfAndThenItsWindowedChildren) {
    TPanel panel;
    panel.SetBounds(0, 0, 120, 60);
    panel.SetColor(clLime);
    auto button = std::make_unique<TButton>();
    button->SetBounds(10, 20, 40, 20);
    panel.InsertControl(std::move(button));
    TGraphicTestControl graphic; // drawn by its parent
    QImage image = Picture(panel, 5);
    EXPECT_EQ(image.pixelColor(5 + 60, 5 + 50), QColor(Qt::green));   // the panel's colour
    EXPECT_EQ(image.pixelColor(5 + 10, 5 + 20), Sys(clBtnHighlight)); // the child's frame
    EXPECT_EQ(image.pixelColor(5 + 49, 5 + 39), Sys(cl3DDkShadow));
    EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::white)); // outside

    // A graphic control is not drawn by the painter.
    TBitmap bitmap(10, 10);
    DrawControl(graphic, bitmap.Canvas(), 0, 0);
    EXPECT_EQ(bitmap.ToImage().pixelColor(5, 5), QColor(Qt::white));
}

TEST_F(Controls, AnyOtherWindowedControlRendersItsWidget) {
    class Plain : public TWinControl {
    public:
        Plain() : TWinControl(NewWidget<QWidget>(), false) {
            QPalette palette;
            palette.setColor(QPalette::Window, Qt::red);
            Widget()->setPalette(palette);
            Widget()->setAutoFillBackground(true);
            SetBounds(0, 0, 20, 10);
        }
    } plain;
    const QImage image = Picture(plain, 2);
    EXPECT_EQ(image.pixelColor(10, 6), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::white));
}

TEST_F(Controls, ParentsShowChildrenAndEachWidgetIsDeletedOnce) {
    auto panel = std::make_unique<TPanel>();
    TButton given;
    EXPECT_FALSE(given.Widget()->isVisibleTo(panel->Widget())); // no parent yet
    given.SetParent(panel.get());
    EXPECT_EQ(given.Widget()->parentWidget(), panel->Widget());
    EXPECT_TRUE(given.Widget()->isVisibleTo(panel->Widget()));
    given.SetVisible(false);
    EXPECT_FALSE(given.Widget()->isVisibleTo(panel->Widget()));
    EXPECT_THROW(panel->SetParent(&given), rtl::Exception);  // a loop
    TGraphicTestControl graphic;                             // drawn by its parent
    EXPECT_THROW(given.SetParent(&graphic), rtl::Exception); // not windowed
    auto* owned = new TEdit;
    panel->InsertControl(std::unique_ptr<TControl>(owned));
    ASSERT_EQ(panel->Controls().size(), 2u);
    EXPECT_EQ(panel->Controls()[1], owned);
    // The panel goes first: the given button stays, parentless; the owned
    // edit box goes with the panel.
    panel.reset();
    EXPECT_EQ(given.GetParent(), nullptr);
    EXPECT_EQ(given.Widget()->parentWidget(), nullptr);
    // A child that goes first leaves its parent.
    TPanel parent;
    {
        TButton child;
        child.SetParent(&parent);
    }
    EXPECT_TRUE(parent.Controls().empty());
}

TEST_F(Controls, FocusNeedsVisibleEnabledControlsUpToTheTop) {
    TPanel panel;
    TEdit edit;
    edit.SetParent(&panel);
    EXPECT_TRUE(edit.GetTabStop());
    EXPECT_FALSE(panel.GetTabStop());
    EXPECT_TRUE(edit.CanFocus());
    panel.SetEnabled(false);
    EXPECT_FALSE(edit.CanFocus());
    panel.SetEnabled(true);
    panel.SetVisible(false);
    EXPECT_FALSE(edit.CanFocus());
}

TEST_F(Controls, ComponentStreamsReadBackWithTheirChildren) {
    TPanel panel;
    panel.Name = "Panel1";
    panel.SetBounds(3, 4, 150, 70);
    panel.SetCaption("Title");
    panel.SetColor(clAqua);
    auto button = std::make_unique<TButton>();
    button->Name = "Button1";
    button->SetCaption("Go");
    button->SetBounds(5, 6, 60, 22);
    button->Font.SetStyle({fsBold});
    button->Font.SetSize(12);
    panel.InsertControl(std::move(button));
    auto edit = std::make_unique<TEdit>();
    edit->SetText("text");
    edit->SetBorderStyle(bsNone);
    edit->SetEnabled(false);
    panel.InsertControl(std::move(edit));

    const std::string bytes = Stream(panel);
    TPanel copy;
    rtl::TMemoryStream s(bytes);
    rtl::ReadComponent(s, copy);
    EXPECT_EQ(copy.Name, "Panel1");
    EXPECT_EQ(copy.GetBoundsRect(), Bounds(3, 4, 150, 70));
    EXPECT_EQ(copy.GetCaption(), "Title");
    EXPECT_EQ(copy.GetColor(), clAqua);
    ASSERT_EQ(copy.Controls().size(), 2u);
    auto* b = dynamic_cast<TButton*>(copy.Controls()[0]);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Name, "Button1");
    EXPECT_EQ(b->GetCaption(), "Go");
    EXPECT_EQ(b->GetBoundsRect(), Bounds(5, 6, 60, 22));
    EXPECT_TRUE(b->Font.GetStyle().Contains(fsBold));
    EXPECT_EQ(b->Font.GetSize(), 12);
    auto* e = dynamic_cast<TEdit*>(copy.Controls()[1]);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->GetText(), "text");
    EXPECT_EQ(e->GetBorderStyle(), bsNone);
    EXPECT_FALSE(e->GetEnabled());
    EXPECT_EQ(Stream(copy), bytes);
}

TEST_F(Controls, StreamsOnlyMakeRegisteredControlsOfSensibleSize) {
    // A child frame naming a class that is registered but is no control.
    auto frameOf = [](const std::string& className) {
        rtl::TMemoryStream frame;
        rtl::WriteComponentFrame(frame, {className, "", std::string(1, '\0')});
        rtl::TMemoryStream state;
        rtl::TWriter w(state);
        w.WritePropName("Controls");
        w.WriteListBegin();
        w.WriteBinary(frame.DataString());
        w.WriteListEnd();
        w.WriteListEnd();
        return state.DataString();
    };
    TPanel panel;
    for (const char* name : {"TBitmap", "TNoSuchControl"}) {
        rtl::TMemoryStream state(frameOf(name));
        EXPECT_THROW(panel.ReadState(state), rtl::EReadError) << name;
    }
    rtl::TMemoryStream good(frameOf("TButton"));
    panel.ReadState(good);
    EXPECT_EQ(panel.Controls().size(), 1u);

    // Sizes beyond what a picture may hold are cut to it.
    rtl::TMemoryStream huge;
    rtl::TWriter w(huge);
    w.WritePropName("Width");
    w.WriteInteger(2000000000);
    w.WritePropName("Height");
    w.WriteInteger(-5);
    w.WriteListEnd();
    huge.SetPosition(0);
    TButton button;
    button.ReadState(huge);
    EXPECT_EQ(button.GetWidth(), kMaxGraphicSide);
    EXPECT_EQ(button.GetHeight(), 0);
}

TEST_F(Controls, DeeplyNestedChildrenAreRefused) {
    // Panels inside panels, deeper than any form needs.
    std::unique_ptr<TPanel> outer = std::make_unique<TPanel>();
    for (int i = 0; i < 40; ++i) {
        auto next = std::make_unique<TPanel>();
        next->InsertControl(std::move(outer));
        outer = std::move(next);
    }
    rtl::TMemoryStream s(Stream(*outer));
    TPanel copy;
    EXPECT_THROW(rtl::ReadComponent(s, copy), rtl::EReadError);
}

TEST_F(Controls, PasswordEditsShowStarsAndTakeAtMostTheirLength) {
    TEdit edit;
    edit.SetMaxLength(5);
    edit.SetPasswordChar('*');
    edit.SetText("secret text");
    EXPECT_EQ(edit.GetText(), "secre");
    EXPECT_EQ(edit.DisplayText(), "*****");
    EXPECT_EQ(static_cast<QLineEdit*>(edit.Widget())->echoMode(), QLineEdit::Password);
    edit.SetPasswordChar(0);
    EXPECT_EQ(edit.DisplayText(), "secre");
    TLabel label;
    label.SetCaption("Name:");
    EXPECT_EQ(label.GetCaption(), "Name:");
    EXPECT_FALSE(label.GetTabStop());
}

// On the screen a form runs until a button with a modal result is pressed,
// or Escape cancels it; the dialog service can take its place.
TEST_F(Controls, FormsEndWithTheirButtonsResultsOrThroughTheService) {
    TForm form;
    form.SetCaption("Dialog");
    auto ok = std::make_unique<TButton>();
    ok->ModalResult = mrOk;
    TButton* button = ok.get();
    form.InsertControl(std::move(ok));
    // While it runs it blocks every other window of the program.
    bool blocking = false;
    QTimer::singleShot(0, [&] {
        blocking = QApplication::activeModalWidget() == form.Widget();
        static_cast<QPushButton*>(button->Widget())->click();
    });
    EXPECT_EQ(form.ShowModal(), mrOk);
    EXPECT_TRUE(blocking);
    EXPECT_FALSE(form.Widget()->isModal()) << "a later Show stays modeless";
    // Escape rejects the dialog.
    QTimer::singleShot(0, [&] { static_cast<QDialog*>(form.Widget())->reject(); });
    EXPECT_EQ(form.ShowModal(), mrCancel);
    EXPECT_EQ(form.GetModalResult(), mrCancel);

    int shown = 0;
    TModalHandler before = SetModalHandler([&](TForm& f) {
        EXPECT_EQ(&f, &form);
        ++shown;
        return 7;
    });
    EXPECT_EQ(form.ShowModal(), 7);
    SetModalHandler(before);
    EXPECT_EQ(shown, 1);
    struct Boxes : TMessageService {
        std::string Shown;
        TModalResult MessageDlg(const std::string& Text, const std::string&, TMsgDlgType,
                                uint32_t) override {
            Shown = Text;
            return mrOk;
        }
    } boxes;
    SetMessageService(&boxes);
    EXPECT_EQ(MessageService().MessageDlg("Bad", "", mtError, mbOK), mrOk);
    SetMessageService(nullptr);
    std::string shownText = boxes.Shown;
    EXPECT_EQ(shownText, "Bad");
}

// A window state set while the form is hidden holds when it shows, with
// a maximise button offered; a shown form changes its state at once.
TEST_F(Controls, FormsOpenInTheWindowStateSetBeforehand) {
    TForm form;
    EXPECT_EQ(form.GetWindowState(), wsNormal);
    form.SetMaximizeBox(true);
    EXPECT_TRUE(form.Widget()->windowFlags() & Qt::WindowMaximizeButtonHint);
    form.SetWindowState(wsMaximized);
    EXPECT_EQ(form.GetWindowState(), wsMaximized);
    QTimer::singleShot(0, [&] {
        EXPECT_TRUE(form.Widget()->isMaximized());
        form.SetModalResult(mrOk);
    });
    EXPECT_EQ(form.ShowModal(), mrOk);
    form.Show();
    EXPECT_EQ(form.GetWindowState(), wsMaximized);
    form.SetWindowState(wsNormal);
    EXPECT_EQ(form.GetWindowState(), wsNormal);
    EXPECT_FALSE(form.Widget()->isMaximized());
    form.Hide();
}

// A device's page sizes become papers by their classic numbers; sizes
// without one (or repeating one) are numbered from 257 on.
TEST_F(Controls, ADevicesPageSizesBecomeNumberedPapers) {
    const QList<QPageSize> sizes = {
        QPageSize(QPageSize::A4),
        QPageSize(QPageSize::Letter),
        QPageSize(QSizeF(100, 150), QPageSize::Millimeter, "Label"),
        QPageSize(QPageSize::A4),
        QPageSize(),
        QPageSize(QSizeF(50, 50), QPageSize::Millimeter, QString::fromUtf8("Čtverec")),
    };
    const std::vector<TPrinterPaper> papers = PapersOfPageSizes(sizes);
    struct Expected {
        std::string name;
        int32_t code;
        double width, height;
    } expected[] = {
        {"A4", 9, 210, 297},
        {QPageSize(QPageSize::Letter).name().toStdString(), 1, 215.9, 279.4},
        {"Label", 257, 100, 150},
        {"A4", 258, 210, 297},
        {rtl::Utf8ToAnsi("Čtverec"), 259, 50, 50},
    };
    ASSERT_EQ(papers.size(), std::size(expected));
    for (size_t i = 0; i < papers.size(); ++i) {
        EXPECT_EQ(papers[i].Name, expected[i].name) << i;
        EXPECT_EQ(papers[i].Code, expected[i].code) << i;
        EXPECT_NEAR(papers[i].WidthMM, expected[i].width, 0.2) << i;
        EXPECT_NEAR(papers[i].HeightMM, expected[i].height, 0.2) << i;
    }
}

// A device's paper sources become sources by their classic bin numbers,
// after automatic selection, which every printer offers; repeats and
// sources without a number are left out.
TEST_F(Controls, ADevicesPaperSourcesFollowAutomaticSelection) {
    const auto listed = [](const QList<QPrinter::PaperSource>& Sources) {
        std::vector<std::pair<std::string, int32_t>> codes;
        for (const TPaperSource& source : SourcesOfPaperSources(Sources))
            codes.emplace_back(source.Name, source.Code);
        return codes;
    };
    using Sources = std::vector<std::pair<std::string, int32_t>>;
    EXPECT_EQ(listed({}), (Sources{{"Automatically Select", 7}}));
    EXPECT_EQ(
        listed({QPrinter::Lower, QPrinter::Auto, QPrinter::Manual, QPrinter::Lower,
                QPrinter::CustomSource, QPrinter::Cassette}),
        (Sources{
            {"Automatically Select", 7}, {"Lower Tray", 2}, {"Manual Feed", 4}, {"Cassette", 14}}));
    // Printing asks the device for the chosen source by the same numbers.
    for (const QPrinter::PaperSource source :
         {QPrinter::Upper, QPrinter::Manual, QPrinter::Auto, QPrinter::Cassette})
        EXPECT_EQ(QtPaperSource(SourcesOfPaperSources({source}).back().Code), source);
    EXPECT_EQ(QtPaperSource(99), QPrinter::Auto);
}

// With no printer known the printer offers the common papers, and the
// device settings name and set them by their numbers.
TEST_F(Controls, WithoutAPrinterTheCommonPapersAreOffered) {
    if (DefaultPrinterPaperSize()) GTEST_SKIP() << "this machine has a printer";
    TPrinter printer;
    std::vector<std::string> names;
    for (const TPrinterChoice& paper : printer.Papers())
        names.push_back(paper.Name);
    EXPECT_EQ(names, (std::vector<std::string>{"Letter", "Legal", "Executive", "A3", "A4", "A5",
                                               "B5 (JIS)", "Envelope DL", "Envelope C5"}));
    ASSERT_EQ(printer.PaperSources().size(), 1u);
    EXPECT_EQ(printer.PaperSources()[0].Code, 7);
    TPrinterDeviceSettings settings;
    ASSERT_TRUE(printer.GetDeviceSettings(settings));
    EXPECT_EQ(settings.PaperSize, 9); // A4 at first
    printer.SetDeviceSettings({1, 0});
    EXPECT_EQ(printer.GetPhysicalWidth(), 2550); // 8.5 inches at 300 dpi
    ASSERT_TRUE(printer.GetDeviceSettings(settings));
    EXPECT_EQ(settings.PaperSize, 1);
    printer.SetPaperSizeMM(100, 80);
    ASSERT_TRUE(printer.GetDeviceSettings(settings));
    EXPECT_EQ(settings.PaperSize, 0);
}

// Without a system printer a document goes to a PDF file in the user's
// documents folder (made when the file is first named, so that a dialog
// can offer it), named after the job and never over a file there, and the
// copies are left to the program.
TEST_F(Controls, WithoutAPrinterDocumentsGoToAPdfFile) {
    if (DefaultPrinterPaperSize()) GTEST_SKIP() << "this machine has a printer";
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const std::string savedHome = getenv("HOME") ? getenv("HOME") : "";
    setenv("HOME", home.path().toUtf8().constData(), 1);
    setenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8().constData(), 1);
    TPrinter printer;
    EXPECT_TRUE(printer.HasPrinter());
    EXPECT_FALSE(printer.CanCopy());
    const std::string documents = home.filePath("Documents").toStdString();
    std::vector<std::string> written;
    for (const char* title : {"Zpráva/kopie", "Zpráva/kopie", ""}) {
        printer.Title = rtl::Utf8ToAnsi(title);
        written.push_back(printer.FallbackPdfPath());
        EXPECT_TRUE(QFileInfo(QString::fromStdString(documents)).isDir());
        printer.BeginDoc();
        printer.Canvas().TextOut(10, 10, u"x");
        printer.EndDoc();
    }
    setenv("HOME", savedHome.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(written, (std::vector<std::string>{documents + "/Zpráva_kopie.pdf",
                                                 documents + "/Zpráva_kopie (2).pdf",
                                                 documents + "/print.pdf"}));
    for (const std::string& path : written) {
        QFile pdf(QString::fromStdString(path));
        ASSERT_TRUE(pdf.open(QIODevice::ReadOnly)) << path;
        EXPECT_TRUE(pdf.read(5).startsWith("%PDF-")) << path;
    }
}

// The beep sounds through a handler put in its place, else through the
// default the widget library installs.
TEST_F(Controls, TheBeepGoesToTheHandlerInItsPlace) {
    std::vector<uint32_t> beeps;
    TBeepHandler before = SetBeepHandler([&](uint32_t type) { beeps.push_back(type); });
    MessageBeep();
    MessageBeep(0x30);
    SetBeepHandler(before);
    EXPECT_EQ(beeps, (std::vector<uint32_t>{0, 0x30}));
    std::vector<uint32_t> fallback;
    SetDefaultBeepHandler([&](uint32_t type) { fallback.push_back(type); });
    MessageBeep();
    EXPECT_EQ(fallback.size(), 1u);
    SetDefaultBeepHandler([](uint32_t) { QApplication::beep(); });
}

// A dialog frame offers no sizing: its smallest and largest sizes are the
// size the program set. A sizeable form follows the user's frame, down to
// its minimum, and its bounds and OnResize follow too.
TEST_F(Controls, DialogFramesKeepTheirSizeAndSizeableFormsFollowTheUser) {
    TForm dialog;
    dialog.SetBorderStyle(bsDialog);
    dialog.SetClientSize(300, 200);
    QWidget* fixed = dialog.Widget();
    EXPECT_EQ(fixed->minimumSize(), QSize(300, 200));
    EXPECT_EQ(fixed->maximumSize(), QSize(300, 200));
    fixed->resize(500, 400); // what dragging the frame would ask
    EXPECT_EQ(dialog.ClientWidth(), 300);
    dialog.SetClientSize(320, 210); // the program still may
    EXPECT_EQ(fixed->maximumSize(), QSize(320, 210));

    TForm form;
    EXPECT_EQ(form.GetBorderStyle(), bsSizeable);
    form.SetClientSize(300, 200);
    form.SetMinClientSize(250, 150);
    int resized = 0;
    form.OnResize = [&](TForm&) { ++resized; };
    form.Show();
    QWidget* window = form.Widget();
    window->resize(420, 330);
    QApplication::processEvents();
    EXPECT_EQ(form.GetBoundsRect().Width(), 420);
    EXPECT_EQ(form.GetBoundsRect().Height(), 330);
    EXPECT_GT(resized, 0);
    window->resize(100, 100);
    EXPECT_EQ(form.ClientWidth(), 250);
    EXPECT_EQ(form.ClientHeight(), 150);
    // Turned into a dialog it keeps the size it has.
    form.SetBorderStyle(bsDialog);
    EXPECT_EQ(window->maximumSize(), QSize(250, 150));
    form.Hide();
}

TEST_F(Controls, OwnerDrawnListsAndPageChanges) {
    // The closed box shows the chosen entry as the owner draws it.
    TComboBox combo;
    combo.SetStyle(csDropDownList);
    combo.SetBounds(0, 0, 120, 24);
    for (const char* entry : {"a", "b"})
        combo.Items().Add(entry);
    std::vector<int32_t> drawn;
    combo.OnDrawItem = [&](TComboBox&, int32_t Index, TCanvas& Canvas, const TRect& Rect, bool) {
        drawn.push_back(Index);
        Canvas.Brush.Color = Index == 1 ? clRed : clBlue;
        Canvas.Brush.Style = bsSolid;
        Canvas.FillRect(Rect);
    };
    combo.SetItemIndex(1);
    const QImage image = combo.Widget()->grab().toImage();
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.back(), 1);
    EXPECT_EQ(image.pixelColor(20, 12), QColor(Qt::red));

    // A list box's entries as the owner draws them, at its item height.
    TListBox list;
    list.SetBounds(0, 0, 120, 80);
    for (const char* entry : {"a", "b", "c"})
        list.Items().Add(entry);
    list.SetItemHeight(20);
    std::vector<std::pair<int32_t, bool>> listed;
    list.OnDrawItem = [&](TListBox&, int32_t Index, TCanvas& Canvas, const TRect& Rect,
                          bool Selected) {
        listed.emplace_back(Index, Selected);
        EXPECT_EQ(Rect.Height(), 20);
        Canvas.Brush.Color = Selected ? clRed : clBlue;
        Canvas.Brush.Style = bsSolid;
        Canvas.FillRect(Rect);
    };
    list.SetItemIndex(1);
    const QImage entries = list.Widget()->grab().toImage();
    EXPECT_EQ(listed.size(), 3u);
    EXPECT_EQ(entries.pixelColor(30, 10), QColor(Qt::blue));
    EXPECT_EQ(entries.pixelColor(30, 30), QColor(Qt::red)) << "the second entry, selected";
    EXPECT_EQ(entries.pixelColor(30, 50), QColor(Qt::blue));

    // Only a change of the active page is told; removing the pages is not.
    auto pages = std::make_unique<TPageControl>();
    TTabSheet& first = pages->AddPage("one");
    TTabSheet& second = pages->AddPage("two");
    int changes = 0;
    pages->OnChange = [&](TPageControl&) { ++changes; };
    pages->SetActivePage(&second);
    pages->SetActivePage(&second);
    pages->SetActivePage(&first);
    EXPECT_EQ(changes, 2);
    pages.reset();
    EXPECT_EQ(changes, 2);
}

// In a box with an edit line, text typed over the chosen entry chooses no
// entry, unless it is that entry's text; picking an entry chooses it again.
TEST_F(Controls, TextTypedOverAnEntryChoosesNoEntry) {
    TComboBox combo;
    for (const char* entry : {"everyone", "karel"})
        combo.Items().Add(entry);
    combo.SetItemIndex(1);
    QLineEdit& line = *static_cast<QComboBox*>(combo.Widget())->lineEdit();
    line.selectAll();
    QTest::keyClicks(&line, "jana");
    EXPECT_EQ(combo.GetText(), "jana");
    EXPECT_EQ(combo.GetItemIndex(), -1);
    line.selectAll();
    QTest::keyClicks(&line, "karel");
    EXPECT_EQ(combo.GetItemIndex(), 1);
    combo.SetItemIndex(0);
    EXPECT_EQ(combo.GetItemIndex(), 0);

    combo.SetStyle(csDropDownList);
    combo.SetItemIndex(1);
    EXPECT_EQ(combo.GetItemIndex(), 1);
}

TEST_F(Controls, TreeNodesShowTheirPictureFromTheViewsList) {
    TImageList pictures;
    for (TColor colour : {clRed, clBlue}) {
        TBitmap square(16, 16);
        square.Canvas().Brush.Color = colour;
        square.Canvas().FillRect(TRect{0, 0, 16, 16});
        pictures.Add(square);
    }
    TTreeView list;
    list.SetBounds(0, 0, 120, 80);
    TTreeNode& node = list.Add("alice");
    list.SetImages(&pictures);
    const auto pictureCentre = [&] {
        list.Widget()->show();
        const QImage image = list.Widget()->grab().toImage();
        list.Widget()->hide();
        return image.pixelColor(10, 10);
    };
    EXPECT_EQ(pictureCentre(), QColor(Qt::red));
    // The number is read when painting: a changed one shows after a repaint.
    node.ImageIndex = 1;
    list.Repaint();
    EXPECT_EQ(pictureCentre(), QColor(Qt::blue));
    list.SetImages(nullptr);
    EXPECT_NE(pictureCentre(), QColor(Qt::blue));
}

TEST_F(Controls, ATreeViewsContextMenuBelongsToTheNodeClickedOrTheSelectedOne) {
    TTreeView list;
    list.SetBounds(0, 0, 120, 80);
    for (const char* name : {"alice", "bob", "carol"})
        list.Add(name);
    list.SetSelected(list.Item(0));
    std::vector<TPoint> requests;
    list.OnContextPopup = [&](TTreeView&, TPoint at) { requests.push_back(at); };
    auto* tree = static_cast<QTreeView*>(list.Widget());
    list.Widget()->show();
    const auto rowCentre = [&](int row) {
        return tree->visualRect(tree->model()->index(row, 0)).center();
    };

    // A right click on the third node selects it; the menu is at the mouse.
    const QPoint click = rowCentre(2) + QPoint(5, 0);
    QContextMenuEvent byMouse(QContextMenuEvent::Mouse, click,
                              tree->viewport()->mapToGlobal(click));
    QApplication::sendEvent(tree->viewport(), &byMouse);
    ASSERT_EQ(requests.size(), 1u);
    const QPoint mouse = tree->viewport()->mapToGlobal(click);
    EXPECT_EQ(requests[0], (TPoint{mouse.x(), mouse.y()}));
    EXPECT_EQ(list.GetSelected(), list.Item(2));

    // The menu key: on the selected node, which stays selected.
    list.SetSelected(list.Item(1));
    QContextMenuEvent byKey(QContextMenuEvent::Keyboard, QPoint(1, 1),
                            tree->mapToGlobal(QPoint(1, 1)));
    QApplication::sendEvent(tree, &byKey);
    ASSERT_EQ(requests.size(), 2u);
    const QPoint selected = tree->viewport()->mapToGlobal(rowCentre(1));
    EXPECT_EQ(requests[1], (TPoint{selected.x(), selected.y()}));
    EXPECT_EQ(list.GetSelected(), list.Item(1));
    list.Widget()->hide();
}

TEST_F(Controls, AStatusBarsSimpleTextStandsInPlaceOfItsPanels) {
    TStatusBar bar;
    bar.SetPanels({50, 80, 60});
    bar.SetPanelText(0, "one");
    QWidget* widget = bar.Widget();
    const auto shownTexts = [&] {
        std::vector<std::string> texts;
        for (QLabel* label : widget->findChildren<QLabel*>())
            if (label->isVisibleTo(widget)) texts.push_back(label->text().toStdString());
        return texts;
    };
    EXPECT_EQ(shownTexts(), (std::vector<std::string>{"one", "", ""}));
    bar.SetSimpleText("Downloading...");
    EXPECT_EQ(shownTexts(), (std::vector<std::string>{"Downloading..."}));
    bar.SetPanelText(0, "two"); // kept while hidden
    bar.SetSimpleText("");
    EXPECT_EQ(shownTexts(), (std::vector<std::string>{"two", "", ""}));

    // A font set on the bar reaches every panel, also ones made afterwards.
    bar.Font.SetSize(15);
    bar.SetPanels({40, 40});
    for (QLabel* label : widget->findChildren<QLabel*>())
        EXPECT_EQ(label->font(), QtFontOf(bar.Font));
}

// A panel may show what a server sent (its product name): Qt would take
// markup in it for rich text and fetch the pictures it names.
TEST_F(Controls, AStatusBarShowsItsTextsAsWritten) {
    TStatusBar bar;
    bar.SetPanels({50, 80});
    const std::string text = " Server: <img src=\"/etc/x.png\"><b>x</b>";
    bar.SetPanelText(1, text);
    bar.SetSimpleText(text);
    for (QLabel* label : bar.Widget()->findChildren<QLabel*>())
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
}

TEST_F(Controls, HintsAndMenusStartInTheDesktopsFontsAndFollowChanges) {
    EXPECT_EQ(QString::fromStdString(HintFont().GetName()), QToolTip::font().family());
    EXPECT_EQ(QString::fromStdString(MenuFont().GetName()), QApplication::font("QMenu").family());
    const QFont hint = QToolTip::font(), menu = QApplication::font("QMenu");
    HintFont().SetSize(17);
    MenuFont().SetSize(19);
    EXPECT_EQ(QToolTip::font(), QtFontOf(HintFont()));
    EXPECT_EQ(QApplication::font("QMenu"), QtFontOf(MenuFont()));
    QToolTip::setFont(hint);
    QApplication::setFont(menu, "QMenu");
}
