// Tab in a view on a real X server (the key pressed by xdotool): the
// focused hyperlink shows the dotted focus mark in the painted window, and
// the mark moves on with the next Tab; a view inside a panel hands the
// focus on in the form's tab order, not its panel's.
#include "LayoutTestSupport.h"
#include "platform/gui/Forms.h"
#include "platform/gui/tests/XvfbServer.h"
#include "richtext/view/RichPane.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTest>
#include <QWidget>

using namespace richtext;
using namespace richtext::testing;

namespace {

class RichPaneFocusXvfb : public ::testing::Test {
protected:
    void SetUp() override {
        if (!XvfbServer::Shared().Running()) GTEST_SKIP() << "Xvfb is not installed";
        if (RunOnDisplay("command -v xdotool").empty()) GTEST_SKIP() << "xdotool is missing";
        gui::EnsureWidgetApplication();
        gui::SetScreenPixelsPerInch(96);
        FillLayoutSheet(sheet);
        pane = std::make_unique<TRichPane>();
        pane->SetStyle(&sheet);
        pane->SetBounds(0, 0, 300, 120);
    }
    // Whether the dotted mark frames the first draw item of the item: from
    // the frame's corner every other pixel inverted, those between not.
    bool Marked(const QImage& Image, int32_t ItemNo) {
        TRichPaneRPData& data = pane->RPData();
        const TRPDrawLineInfo& d = *data.DrawLines.GetItem(data.FindFirstDrawItemOf(ItemNo));
        const QColor back = Image.pixelColor(d.Left, d.Top - 1);
        const QColor inverted(255 - back.red(), 255 - back.green(), 255 - back.blue());
        return Image.pixelColor(d.Left - 1, d.Top - 1) == inverted &&
               Image.pixelColor(d.Left + 1, d.Top - 1) == inverted &&
               Image.pixelColor(d.Left - 1, d.Top + 1) == inverted &&
               Image.pixelColor(d.Left - 1, d.Top) == back;
    }
    QImage Shown() { return pane->ClientWidget()->grab().toImage(); }
    // Presses Tab and waits until the mark is on ItemNo.
    QImage TabTo(int32_t ItemNo) {
        RunOnDisplay("xdotool key Tab");
        QImage image = Shown();
        for (int i = 0; i < 300 && !Marked(image, ItemNo); ++i) {
            QTest::qWait(10);
            image = Shown();
        }
        return image;
    }
    TRPStyle sheet;
    std::unique_ptr<TRichPane> pane;
};

TEST_F(RichPaneFocusXvfb, TabMarksTheFocusedHyperlink) {
    pane->AddText("Go to ", 0, 0);
    pane->AppendTextWithTag("first", 3, -1, {0, "one"});
    pane->AppendTextToLastPara(" or ", 0, {});
    pane->AppendTextWithTag("second", 3, -1, {0, "two"});
    pane->FormatDocument();
    QWidget* window = pane->Widget();
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    pane->SetFocus();
    for (int i = 0; i < 200 && !pane->Focused(); ++i)
        QTest::qWait(10);
    ASSERT_TRUE(pane->Focused());
    // Focused by the program, the view marks no link yet.
    EXPECT_FALSE(Marked(Shown(), 1));

    const QImage first = TabTo(1);
    QDir().mkpath(RP_ARTIFACTS_DIR);
    first.save(QString(RP_ARTIFACTS_DIR) + "/view-focus-mark.png");
    EXPECT_TRUE(Marked(first, 1));
    EXPECT_FALSE(Marked(first, 3));

    const QImage second = TabTo(3);
    EXPECT_TRUE(Marked(second, 3));
    EXPECT_FALSE(Marked(second, 1)) << "the mark left the first link";
}

// The form's order is the order of placing: an edit box, a panel holding
// the view, another edit box. Tab leaves the view for the box after the
// panel and Shift+Tab for the one before, although the panel holds no
// other control.
TEST_F(RichPaneFocusXvfb, TabLeavesTheViewInTheFormsOrder) {
    pane->AddText("No links here", 0, 0);
    pane->FormatDocument();
    gui::TForm form;
    form.SetClientSize(320, 200);
    auto* before = gui::PlaceControl<gui::TEdit>(form, 10, 10, 100, 24);
    auto* panel = gui::PlaceControl<gui::TPanel>(form, 10, 40, 300, 100);
    pane->SetBounds(5, 5, 290, 90);
    panel->InsertControl(std::move(pane));
    TRichPane* view = static_cast<TRichPane*>(panel->Controls().back());
    auto* after = gui::PlaceControl<gui::TEdit>(form, 10, 160, 100, 24);
    form.Show();
    QWidget* window = form.Widget();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    auto focusOn = [](gui::TWinControl& Control) {
        auto focused = [&] {
            return gui::TWinControl::ControlOfWidget(QApplication::focusWidget()) == &Control;
        };
        for (int i = 0; i < 300 && !focused(); ++i)
            QTest::qWait(10);
        return focused();
    };
    view->SetFocus();
    ASSERT_TRUE(focusOn(*view));
    RunOnDisplay("xdotool key Tab");
    EXPECT_TRUE(focusOn(*after));
    view->SetFocus();
    ASSERT_TRUE(focusOn(*view));
    RunOnDisplay("xdotool key shift+Tab");
    EXPECT_TRUE(focusOn(*before));
}

} // namespace
