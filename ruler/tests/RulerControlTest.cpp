// The ruler in its window, driven offscreen with real mouse events: drags
// of an indent, a margin, a tab (added, moved, removed) and a table column,
// the tab alignment menu through the menu service, and the hover cursor and hint;
// what the window gives the ruler (direction, its parent's background,
// moving the pointer) and the page following the program's printer.
#include "ruler/RulerControl.h"

#include "platform/gui/Forms.h"
#include "platform/gui/PopupMenu.h"
#include "platform/gui/Printer.h"
#include "platform/gui/Screen.h"

#include <QImage>
#include <QTest>
#include <QWidget>
#include <cmath>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace ruler;

namespace {

struct ChoosingMenu : gui::TPopupMenuService {
    std::vector<std::string> shown;
    int answer = -1;
    int Popup(gui::TWinControl&, gui::TPoint, const std::vector<std::string>& captions) override {
        shown = captions;
        return answer;
    }
};

class RulerControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        gui::EnsureWidgetApplication();
        gui::SetScreenPixelsPerInch(96);
        control = std::make_unique<TRulerControl>();
        control->SetBounds(0, 0, 900, 25);
        control->Widget()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(control->Widget()));
        control->Refresh();
    }
    void TearDown() override { gui::SetPopupMenuService(nullptr); }
    TCustomRuler& R() { return control->Ruler(); }
    QWidget* Client() { return control->ClientWidget(); }
    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers keys = {}) {
        QTest::mousePress(Client(), Qt::LeftButton, keys, from);
        QTest::mouseMove(Client(), (from + to) / 2);
        QTest::mouseMove(Client(), to);
        QTest::mouseRelease(Client(), Qt::LeftButton, keys, to);
        control->Refresh();
    }
    std::unique_ptr<TRulerControl> control;
};

constexpr double Near = 1e-9;

} // namespace

TEST_F(RulerControlTest, TheRulerFillsTheControl) {
    EXPECT_EQ(R().Width(), 900);
    EXPECT_EQ(R().Height(), 25);
    EXPECT_EQ(R().MarginPos(mtRight), 730);
}

TEST_F(RulerControlTest, DraggingTheFirstIndent) {
    int changes = 0;
    R().OnIndentChanged = [&](TCustomRuler&) { ++changes; };
    Drag({106, 3}, {154, 3});
    EXPECT_NEAR(R().GetFirstIndent(), 1.27, Near);
    EXPECT_NEAR(R().GetLeftIndent(), -1.27, Near);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(R().Indent(itFirst).Left, 150);
}

TEST_F(RulerControlTest, DraggingTheRightMargin) {
    Drag({730, 8}, {692, 8});
    EXPECT_NEAR(R().GetRightMargin(), 21.59 - 682 / (96 / 2.54), Near);
    EXPECT_EQ(R().MarginPos(mtRight), 692);
}

TEST_F(RulerControlTest, AddingMovingAndRemovingATab) {
    Drag({300, 12}, {300, 12});
    ASSERT_EQ(R().Tabs().Count(), 1);
    Drag({300, 12}, {348, 12});
    EXPECT_NEAR(R().Tabs()[0].GetPosition(), 338 / (96 / 2.54) - 2.54, Near);
    Drag({348, 12}, {348, 40}); // off the ruler
    EXPECT_EQ(R().Tabs().Count(), 0);
}

TEST_F(RulerControlTest, TheTabMenuChoosesTheAlignment) {
    ChoosingMenu menu;
    menu.answer = 2;
    gui::SetPopupMenuService(&menu);
    R().TabSettings.SetOptions(R().TabSettings.GetOptions() + TTabOptions{toAdvancedTabs});
    R().Tabs().Add().SetPosition(2.54);
    control->Refresh();
    QTest::mousePress(Client(), Qt::RightButton, {}, {203, 12});
    QTest::mouseRelease(Client(), Qt::RightButton, {}, {203, 12});
    EXPECT_EQ(menu.shown, (std::vector<std::string>{"Left align", "Center align", "Right align",
                                                    "Decimal align", "Word Bar align"}));
    EXPECT_EQ(R().Tabs()[0].GetAlign(), taRightAlign);
}

TEST_F(RulerControlTest, DraggingATableColumnWithShift) {
    TRulerTableEditor& te = R().TableEditor();
    for (TRulerFloat w : {2.54L, 2.54L, 5.08L})
        te.Cells().Add().SetCellWidth(w);
    te.SetTableWidth(10.16);
    te.CellIndex = 2;
    te.SetActive(true);
    control->Refresh();
    Drag({202, 8}, {250, 8}, Qt::ShiftModifier);
    EXPECT_NEAR(te.Cells()[0].GetCellWidth(), 3.81, Near);
    EXPECT_NEAR(te.GetTableWidth(), 11.43, Near);
    EXPECT_TRUE(te.ResizeTable);
}

TEST_F(RulerControlTest, HoveringAGripShowsItsCursorAndHint) {
    QTest::mouseMove(Client(), {106, 8});
    EXPECT_EQ(control->GetCursor(), gui::crSizeWE);
    EXPECT_EQ(control->GetHint(), "Left margin");
    // Straight onto the First marker, whose zone touches the grip's.
    QTest::mouseMove(Client(), {106, 3});
    EXPECT_EQ(control->GetHint(), "First Indent");
    QTest::mouseMove(Client(), {300, 8});
    EXPECT_EQ(control->GetCursor(), gui::crDefault);
}

TEST_F(RulerControlTest, ADoubleClickOnAnIndent) {
    std::vector<int> doubles;
    R().OnIndentDblClick = [&](TCustomRuler&, TIndentType i) { doubles.push_back(i); };
    // A double click: a click, then the second press that says so.
    QTest::mousePress(Client(), Qt::LeftButton, {}, {106, 3});
    QTest::mouseRelease(Client(), Qt::LeftButton, {}, {106, 3});
    QTest::mouseDClick(Client(), Qt::LeftButton, {}, {106, 3});
    EXPECT_EQ(doubles, (std::vector<int>{itFirst}));
}

TEST_F(RulerControlTest, TheWindowGivesDirectionBackgroundAndPointer) {
    // The ruler reads as its window does unless told otherwise.
    EXPECT_FALSE(R().IsRightToLeft());
    control->SetRightToLeft(true);
    EXPECT_TRUE(R().IsRightToLeft());
    R().SetBiDiModeRuler(bmLeftToRight);
    EXPECT_FALSE(R().IsRightToLeft());
    R().SetBiDiModeRuler(bmUseBiDiMode);
    control->SetRightToLeft(false);

    // Behind the ruler lies its parent's background, or its own colour.
    gui::TPanel parent;
    parent.SetBounds(0, 0, 900, 40);
    parent.SetColor(gui::clLime);
    auto* placed = gui::PlaceControl<TRulerControl>(parent, 0, 10, 900, 25);
    parent.Widget()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(parent.Widget()));
    auto corner = [&] { return placed->ClientWidget()->grab().toImage().pixelColor(880, 23); };
    EXPECT_EQ(corner(), QColor(Qt::green));
    placed->Ruler().ParentBackground = false;
    placed->Ruler().Color = gui::clYellow;
    EXPECT_EQ(corner(), QColor(Qt::yellow));

    // An indent grabbed off its middle puts the pointer on its middle.
    R().IndentSettings.SetDragCursor(gui::crHSplit);
    QTest::mousePress(Client(), Qt::LeftButton, {}, {103, 3});
    EXPECT_EQ(gui::MouseScreenPos(), control->ClientToScreen({R().Indent(itFirst).Left + 4, 3}));
    QTest::mouseRelease(Client(), Qt::LeftButton, {}, {103, 3});
}

TEST_F(RulerControlTest, ThePageFollowsTheProgramsPrinterWhileAsked) {
    gui::TPrinter& printer = gui::Printer();
    const double widthMM = 25.4 * printer.GetPhysicalWidth() / printer.GetResolutionX();
    const double heightMM = 25.4 * printer.GetPhysicalHeight() / printer.GetResolutionY();
    const std::string file = printer.GetOutputFile();
    struct Restore {
        gui::TPrinter& printer;
        double w, h;
        std::string file;
        ~Restore() {
            printer.SetOrientation(gui::poPortrait);
            printer.SetPaperSizeMM(w, h);
            printer.SetOutputFile(file);
        }
    } restore{printer, widthMM, heightMM, file};
    // A PDF file is a printer to follow.
    printer.SetOutputFile(::testing::TempDir() + "ruler_" + std::to_string(getpid()) + ".pdf");
    printer.SetPaperSizeMM(148, 210);
    R().SetOptions({roAutoUpdatePrinterWidth});
    EXPECT_NEAR(R().GetPageWidth(), 14.8, 0.01);
    EXPECT_NEAR(R().GetPageHeight(), 21.0, 0.01);
    // Set up anew while the ruler shows: its timer reads the new paper.
    printer.SetOrientation(gui::poLandscape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(R().GetPageWidth() - 21.0) < 0.01; }, 5000));
    EXPECT_NEAR(R().GetPageHeight(), 14.8, 0.01);
}
