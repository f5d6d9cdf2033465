// Tool bars: clicks run the bound action on the editor that keeps the focus,
// with the button as the action component; buttons follow their action's
// hint, enabled and checked states and picture; check buttons in groups act
// as radio buttons; the drop-down arrow opens its menu (after OnPopup) under
// the button; bars and cool bars lay out what they hold.
#include "platform/gui/ToolBar.h"

#include "platform/gui/Colors.h"
#include "platform/gui/ImageList.h"
#include "platform/gui/Menus.h"
#include "platform/gui/StdControls.h"
#include "platform/gui/tests/ActionTestSupport.h"

#include <QEventLoop>
#include <QIcon>
#include <QImage>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

using namespace gui;

namespace {

class ToolBarTest : public ActionWindowTest {
protected:
    void SetUp() override {
        ActionWindowTest::SetUp();
        bar = PlaceControl<TToolBar>(form, 0, 0, 400, 30);
        TBitmap red(16, 16);
        red.Canvas().Brush.Color = clRed;
        red.Canvas().FillRect({0, 0, 16, 16});
        images.Add(red);
        bar->Images = &images;
    }

    static QToolButton& Qt(const TToolButton& Button) {
        return *static_cast<QToolButton*>(Button.Widget());
    }
    // Runs the event loop as the program does, waiting when idle.
    static void RunEventLoop() {
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    static void ClickOn(const TToolButton& Button) {
        QTest::mouseClick(&Qt(Button), Qt::LeftButton, {}, QPoint(4, 4));
    }

    TImageList images;
    TToolBar* bar = nullptr;
};

TEST_F(ToolBarTest, ClickRunsTheActionOnTheFocusedEditorWithTheButtonAsComponent) {
    EditorAction& action = NewAction("Bold");
    TToolButton& button = bar->AddButton(&action);
    ClickOn(button);
    ASSERT_EQ(action.Targets.size(), 1u);
    EXPECT_EQ(action.Targets[0], &editor);
    EXPECT_EQ(action.Components[0], &button);
    EXPECT_EQ(action.ActionComponent, nullptr);
    EXPECT_TRUE(editor.Focused());
    EXPECT_EQ(Qt(button).focusPolicy(), Qt::NoFocus);

    // An action that does not serve the focused control does not run.
    action.Serves = false;
    button.Click();
    EXPECT_EQ(action.Targets.size(), 1u);
}

TEST_F(ToolBarTest, ButtonsFollowTheirActionsState) {
    EditorAction& action = NewAction("Bold");
    action.SetHint("Bold|Makes the selected text bold");
    action.ImageIndex = 0;
    TToolButton& button = bar->AddButton(&action);
    EXPECT_EQ(Qt(button).toolTip(), "Bold");
    EXPECT_FALSE(Qt(button).icon().isNull());
    const QImage normal = Qt(button).icon().pixmap(16, 16, QIcon::Normal).toImage();
    const QImage disabled = Qt(button).icon().pixmap(16, 16, QIcon::Disabled).toImage();
    EXPECT_NE(normal, disabled);

    action.SetEnabled(false);
    EXPECT_FALSE(Qt(button).isEnabled());
    action.SetEnabled(true);
    EXPECT_TRUE(Qt(button).isEnabled());
    action.SetHint("Fat|Makes it fat");
    EXPECT_EQ(Qt(button).toolTip(), "Fat");

    TToolBar* quiet = PlaceControl<TToolBar>(form, 0, 40, 400, 30);
    quiet->ShowHint = false;
    EXPECT_TRUE(Qt(quiet->AddButton(&action)).toolTip().isEmpty());
}

TEST_F(ToolBarTest, CheckButtonsShowTheActionsCheckedState) {
    EditorAction& bold = NewAction("Bold");
    bold.Toggles = true;
    TToolButton& button = bar->AddButton(&bold, tbsCheck);
    EXPECT_FALSE(button.GetDown());
    ClickOn(button); // runs, then shows the state the action updates to
    EXPECT_TRUE(button.GetDown());
    EXPECT_TRUE(Qt(button).isChecked());
    ClickOn(button);
    EXPECT_FALSE(button.GetDown());
    EXPECT_FALSE(Qt(button).isChecked());
    bold.SetChecked(true); // the update cycle
    EXPECT_TRUE(button.GetDown());
}

TEST_F(ToolBarTest, IdleUpdatesBringButtonsUpToDate) {
    EditorAction& bold = NewAction("Bold");
    TToolButton& button = bar->AddButton(&bold, tbsCheck);
    bold.CheckedWhenUpdated = true; // the caret moved into bold text
    RunEventLoop();
    EXPECT_FALSE(button.GetDown()); // nobody asked the action
    actions.SetIdleUpdates(true);
    RunEventLoop();
    EXPECT_TRUE(button.GetDown());
    bold.Serves = false; // the focus went where the action does not serve
    RunEventLoop();
    EXPECT_FALSE(button.GetEnabled());
    actions.SetIdleUpdates(false);
    bold.Serves = true;
    RunEventLoop();
    EXPECT_FALSE(button.GetEnabled());
}

TEST_F(ToolBarTest, GroupedCheckButtonsActAsRadioButtons) {
    for (bool allowAllUp : {false, true}) {
        SCOPED_TRACE(allowAllUp);
        TToolBar* group = PlaceControl<TToolBar>(form, 0, 40, 400, 30);
        std::vector<TToolButton*> b;
        for (int i = 0; i < 3; ++i) {
            b.push_back(&group->AddButton(nullptr, tbsCheck));
            b.back()->Grouped = true;
            b.back()->AllowAllUp = allowAllUp;
        }
        group->AddSeparator();
        b.push_back(&group->AddButton(nullptr, tbsCheck)); // a group of its own
        b.back()->Grouped = true;
        auto downs = [&] {
            std::string s;
            for (TToolButton* button : b)
                s += button->GetDown() ? 'd' : 'u';
            return s;
        };
        int clicks = 0;
        b[0]->OnClick = [&](TToolButton&) { ++clicks; };
        ClickOn(*b[3]);
        ClickOn(*b[3]); // alone in its group, it stays down
        EXPECT_EQ(downs(), "uuud");
        ClickOn(*b[0]);
        EXPECT_EQ(downs(), "duud");
        ClickOn(*b[1]);
        EXPECT_EQ(downs(), "udud");
        ClickOn(*b[1]); // the down button of the group
        EXPECT_EQ(downs(), allowAllUp ? "uuud" : "udud");
        b[2]->SetDown(true);
        EXPECT_EQ(downs(), "uudd");
        ClickOn(*b[0]);
        EXPECT_EQ(downs(), "duud");
        EXPECT_EQ(clicks, 2);
    }
}

TEST_F(ToolBarTest, GroupedActionButtonsReleaseEachOther) {
    EditorAction& left = NewAction("Left");
    EditorAction& right = NewAction("Right");
    TToolButton& l = bar->AddButton(&left, tbsCheck);
    TToolButton& r = bar->AddButton(&right, tbsCheck);
    l.Grouped = r.Grouped = true;
    left.SetChecked(true);
    right.SetChecked(true);
    EXPECT_FALSE(l.GetDown());
    EXPECT_TRUE(r.GetDown());
}

TEST_F(ToolBarTest, PlainButtonsFollowCheckedWhileInStepWithIt) {
    EditorAction& color = NewAction("Text colour");
    TToolButton& button = bar->AddButton(&color);
    button.SetDown(true); // the picker is open
    color.SetEnabled(false);
    color.SetEnabled(true);
    EXPECT_TRUE(button.GetDown());
    button.SetDown(false);

    color.SetChecked(true);
    EXPECT_TRUE(button.GetDown());
    color.SetChecked(false);
    EXPECT_FALSE(button.GetDown());
}

TEST_F(ToolBarTest, DownPressesAPlainButtonUntilReleased) {
    int clicks = 0;
    TToolButton& button = bar->AddButton();
    button.OnClick = [&](TToolButton&) { ++clicks; };
    button.SetDown(true);
    EXPECT_TRUE(Qt(button).isChecked());
    ClickOn(button); // a click leaves the pressed look as it was
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(Qt(button).isChecked());
    button.SetDown(false);
    ClickOn(button);
    EXPECT_FALSE(Qt(button).isChecked());
}

TEST_F(ToolBarTest, DropDownArrowOpensItsMenuUnderTheButton) {
    EditorAction& insert = NewAction("Insert table");
    TToolButton& button = bar->AddButton(&insert, tbsDropDown);
    TPopupMenu menu;
    int popups = 0;
    menu.OnPopup = [&](TPopupMenu&) { ++popups; };
    button.DropdownMenu = &menu;
    QToolButton& widget = Qt(button);
    EXPECT_EQ(widget.popupMode(), QToolButton::MenuButtonPopup);

    QTest::mouseClick(&widget, Qt::LeftButton, {}, QPoint(widget.width() - 3, 10));
    EXPECT_EQ(popups, 1);
    EXPECT_TRUE(insert.Targets.empty());
    const QPoint below = widget.mapToGlobal(QPoint(0, widget.height()));
    EXPECT_EQ(menu.LastPopupPos(), (TPoint{below.x(), below.y()}));

    ClickOn(button); // the button part runs the action
    EXPECT_EQ(insert.Targets.size(), 1u);
    EXPECT_EQ(popups, 1);
    EXPECT_TRUE(editor.Focused());
}

TEST_F(ToolBarTest, BarsLayOutButtonsSeparatorsAndControls) {
    bar->ButtonWidth = 24;
    TToolButton& first = bar->AddButton();
    bar->AddSeparator();
    TToolButton& drop = bar->AddButton(nullptr, tbsDropDown);
    auto combo = std::make_unique<TComboBox>();
    combo->SetBounds(0, 0, 145, 30);
    TComboBox& box = *combo;
    bar->AddControl(std::move(combo));
    TToolButton& last = bar->AddButton();

    const int arrow = drop.Widget()->style()->pixelMetric(QStyle::PM_MenuButtonIndicator);
    EXPECT_EQ(bar->ButtonCount(), 4);
    EXPECT_EQ(&bar->Button(2), &drop);
    EXPECT_EQ(bar->Button(1).Style, tbsSeparator);
    EXPECT_EQ(first.GetBoundsRect(), (TRect{0, 4, 24, 26}));
    EXPECT_EQ(drop.GetLeft(), 32);
    EXPECT_EQ(drop.GetWidth(), 24 + arrow);
    EXPECT_EQ(box.GetLeft(), 56 + arrow);
    EXPECT_EQ(box.GetTop(), 0);
    EXPECT_EQ(last.GetLeft(), 201 + arrow);
    EXPECT_EQ(bar->PreferredSize(), (TPoint{225 + arrow, 30}));

    // The separator is an etched line in the middle of its gap.
    const QImage separator = bar->Button(1).Widget()->grab().toImage();
    EXPECT_EQ(separator.pixelColor(3, 11), ToQColor(clBtnShadow));
    EXPECT_EQ(separator.pixelColor(4, 11), ToQColor(clBtnHighlight));
    EXPECT_NE(separator.pixelColor(1, 11), ToQColor(clBtnShadow));
}

TEST_F(ToolBarTest, ClicksLeaveTheFocusInABarsComboBox) {
    EditorAction& action = NewAction("Bold");
    TToolButton& button = bar->AddButton(&action);
    auto combo = std::make_unique<TComboBox>();
    combo->SetBounds(0, 0, 100, 22);
    TComboBox& box = *combo;
    bar->AddControl(std::move(combo));
    box.SetFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return FocusedControl() == &box; }));
    ClickOn(button);
    EXPECT_EQ(FocusedControl(), &box);
    EXPECT_TRUE(action.Targets.empty()); // the action serves the editor only
    editor.SetFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor.Focused(); }));
    EXPECT_FALSE(button.GetEnabled()); // updated for the combo box it does not serve
    actions.UpdateActions();           // the update cycle, for the editor
    ClickOn(button);
    EXPECT_EQ(action.Targets.size(), 1u);
    EXPECT_TRUE(editor.Focused());
}

TEST_F(ToolBarTest, CoolBarRowsAndAutoSize) {
    TCoolBar* cool = PlaceControl<TCoolBar>(form, 0, 0, 500, 10);
    int resizes = 0;
    cool->OnResize = [&](TCoolBar&) { ++resizes; };
    auto band = [](int buttons, int height) {
        auto bar = std::make_unique<TToolBar>();
        bar->ButtonHeight = height;
        for (int i = 0; i < buttons; ++i)
            bar->AddButton();
        return bar;
    };
    TToolBar& one = cool->AddBand(band(3, 22));
    EXPECT_EQ(cool->GetHeight(), 22);
    EXPECT_EQ(resizes, 1);
    TToolBar& two = cool->AddBand(band(0, 26)); // filled after it was added
    two.AddButton();
    two.AddButton();
    TToolBar& three = cool->AddBand(band(1, 22), true);
    EXPECT_EQ(cool->BandCount(), 3);
    EXPECT_EQ(&cool->Band(1), &two);
    EXPECT_EQ(one.GetBoundsRect(), (TRect{0, 0, 69, 22}));
    EXPECT_EQ(two.GetBoundsRect(), (TRect{71, 0, 117, 26}));
    EXPECT_EQ(three.GetBoundsRect(), (TRect{0, 28, 23, 50}));
    EXPECT_EQ(cool->PreferredHeight(), 50);
    EXPECT_EQ(cool->GetHeight(), 50);
    EXPECT_EQ(resizes, 3);
    cool->SetBounds(0, 0, 300, 5);
    EXPECT_EQ(cool->GetHeight(), 50);
    // Too narrow for the first row: its second band starts a row of its
    // own instead of running past the edge.
    cool->SetBounds(0, 0, 100, 5);
    EXPECT_EQ(two.GetBoundsRect(), (TRect{0, 24, 46, 50}));
    EXPECT_EQ(three.GetBoundsRect(), (TRect{0, 52, 23, 74}));
    EXPECT_EQ(cool->GetHeight(), 74);
    cool->SetBounds(0, 0, 300, 5);
    EXPECT_EQ(two.GetBoundsRect(), (TRect{71, 0, 117, 26}));
    cool->AutoSize = false;
    cool->SetBounds(0, 0, 300, 5);
    EXPECT_EQ(cool->GetHeight(), 5);
}

} // namespace
