// Menus bound to actions: a main menu shows submenus, separators, the
// actions' captions, checked states and shortcuts and follows their changes;
// an opening menu updates its actions; an action's shortcut runs it from the
// focused editor, which then does not get the key, but not from an edit box
// for a key the box uses; a failing action is reported; a menu item runs its
// action with no action component, with the keys back where the user
// left them; a pop-up menu calls OnPopup first.
#include "platform/gui/Menus.h"

#include "platform/gui/Input.h"
#include "platform/gui/StdControls.h"
#include "platform/gui/tests/ActionTestSupport.h"
#include "platform/gui/tests/RecordingMessages.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

using namespace gui;

namespace {

constexpr uint16_t Ctrl = 0x4000, Shift = 0x2000, Alt = 0x8000;

class MenusTest : public ActionWindowTest {
protected:
    void SetUp() override {
        ActionWindowTest::SetUp();
        menu = PlaceControl<TMainMenu>(form, 0, 0, 500, 20);
        bold.ShortCut = Ctrl | 'B';
        bold.Toggles = true;
        TMenuItem& format = menu->Items.Add("Format");
        format.AddAction(bold);
        format.Add("-");
        TMenuItem& size = format.Add("Size");
        size.AddAction(grow);
        grow.ShortCut = Ctrl | Shift | VK_F1;
        size.AddAction(selectTable);
        selectTable.ShortCut = Alt | VK_CLEAR;
        menu->Items.Add("Empty");
        menu->Rebuild();
    }

    QMenu& SubMenu(QWidget& Parent, int Index) { return *Parent.actions().at(Index)->menu(); }
    QMenu& Format() { return SubMenu(*menu->Widget(), 0); }
    QAction& BoldItem() { return *Format().actions().at(0); }
    void Press(int Key, Qt::KeyboardModifiers Modifiers) {
        QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(Key), Modifiers);
    }

    EditorAction& bold = NewAction("Bold");
    EditorAction& grow = NewAction("Grow");
    EditorAction& selectTable = NewAction("Select table");
    TMainMenu* menu = nullptr;
};

TEST_F(MenusTest, ShowsSubmenusSeparatorsCheckedStatesAndShortcuts) {
    QMenu& format = Format();
    ASSERT_EQ(format.actions().size(), 3);
    EXPECT_EQ(BoldItem().text(), "Bold\tCtrl+B");
    EXPECT_TRUE(format.actions().at(1)->isSeparator());
    QMenu& size = SubMenu(format, 2);
    EXPECT_EQ(size.title(), "Size");
    EXPECT_EQ(size.actions().at(0)->text(), "Grow\tCtrl+Shift+F1");
    EXPECT_EQ(size.actions().at(1)->text(), "Select table\tAlt+Clear");
    // An item without sub-items is a command, not an empty submenu.
    EXPECT_EQ(menu->Widget()->actions().at(1)->menu(), nullptr);

    // The item follows its action.
    bold.SetChecked(true);
    EXPECT_TRUE(BoldItem().isCheckable());
    EXPECT_TRUE(BoldItem().isChecked());
    bold.SetChecked(false);
    EXPECT_FALSE(BoldItem().isChecked());
    bold.SetEnabled(false);
    EXPECT_FALSE(BoldItem().isEnabled());
    bold.SetEnabled(true);
    bold.SetCaption("Fat");
    EXPECT_EQ(BoldItem().text(), "Fat\tCtrl+B");
    menu->Items.Items()[0]->Items()[0]->SetEnabled(false);
    EXPECT_FALSE(BoldItem().isEnabled());

    // Items inserted before others, as a menu's last command is kept last.
    menu->Items.Items()[0]->Insert(0, "First");
    menu->Items.Items()[0]->Insert(99, "Last");
    menu->Rebuild();
    ASSERT_EQ(Format().actions().size(), 5);
    EXPECT_EQ(Format().actions().at(0)->text(), "First");
    EXPECT_EQ(Format().actions().at(1)->text(), "Fat\tCtrl+B");
    EXPECT_EQ(Format().actions().at(4)->text(), "Last");
}

TEST_F(MenusTest, OpeningAMenuUpdatesItsActionsForTheFocusedControl) {
    bold.CheckedWhenUpdated = true;
    emit Format().aboutToShow();
    EXPECT_EQ(bold.Updates, 1);
    EXPECT_TRUE(BoldItem().isChecked());
    EXPECT_EQ(grow.Updates, 0); // its own submenu updates it when it opens
    grow.Serves = false;
    emit SubMenu(Format(), 2).aboutToShow();
    EXPECT_FALSE(SubMenu(Format(), 2).actions().at(0)->isEnabled());
}

TEST_F(MenusTest, ItemsRunTheirActionWithNoActionComponent) {
    bold.ActionComponent = &form;
    BoldItem().trigger();
    ASSERT_EQ(bold.Components.size(), 1u);
    EXPECT_EQ(bold.Components[0], nullptr);
    EXPECT_EQ(bold.Targets[0], &editor);
    EXPECT_EQ(bold.ActionComponent, &form);
    // Qt's own toggle of the check mark gives way to the action's state.
    bold.CheckedWhenUpdated = false;
    bold.SetChecked(false);
    bold.Toggles = false;
    BoldItem().trigger();
    EXPECT_FALSE(BoldItem().isChecked());
}

// The bar takes the keys while its menus are open, also from its own
// menus as the arrow keys move through them, and gives them back only
// after the chosen command ran. The command, which may run a dialog, finds
// them where the user left them, so typing goes on there after it.
TEST_F(MenusTest, AChosenCommandRunsWithTheKeysWhereTheUserLeftThem) {
    QWidget* typedIn = QApplication::focusWidget();
    ASSERT_NE(typedIn, nullptr);
    QWidget* atClick = nullptr;
    menu->Items.Add("Run", [&] { atClick = QApplication::focusWidget(); });
    menu->Rebuild();
    QWidget& bar = *menu->Widget();
    bar.setFocus(Qt::MenuBarFocusReason);
    QMenu shownMenu; // one of the bar's menus, a window of its own
    shownMenu.addAction("Item");
    shownMenu.popup(bar.mapToGlobal(QPoint(0, bar.height())));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shownMenu));
    shownMenu.setFocus(Qt::PopupFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), &shownMenu);
    bar.setFocus(Qt::MenuBarFocusReason);
    shownMenu.close();
    ASSERT_EQ(QApplication::focusWidget(), &bar);
    bar.actions().back()->trigger();
    EXPECT_EQ(atClick, typedIn);
}

TEST_F(MenusTest, ShortcutsRunFromTheEditorWhichDoesNotGetTheKey) {
    Press(Qt::Key_B, Qt::ControlModifier);
    ASSERT_EQ(bold.Targets.size(), 1u);
    EXPECT_EQ(bold.Targets[0], &editor);
    EXPECT_TRUE(editor.Keys.empty());

    Press(Qt::Key_F1, Qt::ControlModifier | Qt::ShiftModifier); // in a submenu
    EXPECT_EQ(grow.Targets.size(), 1u);
    Press(Qt::Key_Clear, Qt::AltModifier);
    EXPECT_EQ(selectTable.Targets.size(), 1u);
    EXPECT_TRUE(editor.Keys.empty());

    // Keys that are no enabled shortcut go to the editor.
    Press(Qt::Key_B, Qt::NoModifier);
    Press(Qt::Key_B, Qt::ControlModifier | Qt::AltModifier);
    bold.EnabledWhenUpdated = false;
    Press(Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(bold.Targets.size(), 1u);
    EXPECT_EQ(editor.Keys, (std::vector<uint16_t>{'B', 'B', 'B'}));

    EXPECT_TRUE(menu->IsShortCut(Ctrl | Shift | VK_F1));
    EXPECT_FALSE(menu->IsShortCut(Ctrl | 'Q'));
}

TEST_F(MenusTest, AShortcutWhoseActionFailsIsReportedAndTheProgramGoesOn) {
    RecordingMessages messages;
    bold.Failure = rtl::Utf8ToAnsi("Styl nelze použít");
    Press(Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(messages.Texts, std::vector<std::string>{"Styl nelze použít"});
    EXPECT_TRUE(editor.Keys.empty()); // the key ended with its shortcut
    bold.Failure.clear();
    Press(Qt::Key_B, Qt::ControlModifier);
    Press(Qt::Key_X, Qt::NoModifier);
    EXPECT_EQ(bold.Targets.size(), 2u);
    EXPECT_EQ(editor.Keys, std::vector<uint16_t>{'X'});
    EXPECT_EQ(messages.Texts.size(), 1u);
}

// An edit box or an editable combo box keeps its own editing keys from the
// actions that would serve it; a key it does not use still runs its action.
TEST_F(MenusTest, AFocusedEditBoxTakesItsOwnEditingKeys) {
    EditorAction& selectAll = NewAction("Select all");
    selectAll.ShortCut = Ctrl | 'A';
    selectAll.ServesAnyControl = bold.ServesAnyControl = true;
    menu->Items.Add("Edit").AddAction(selectAll);
    menu->Rebuild();
    auto* box = PlaceControl<TEdit>(form, 250, 150, 100, 20);
    auto* combo = PlaceControl<TComboBox>(form, 250, 180, 100, 20);
    for (TWinControl* control : std::initializer_list<TWinControl*>{box, combo}) {
        control->SetFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return FocusedControl() == control; }));
        QLineEdit& line = control == box ? *static_cast<QLineEdit*>(box->Widget())
                                         : *static_cast<QComboBox*>(combo->Widget())->lineEdit();
        line.setText("Arial");
        line.setCursorPosition(2);
        Press(Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(line.selectedText(), "Arial");
        Press(Qt::Key_Delete, Qt::NoModifier);
        Press(Qt::Key_C, Qt::NoModifier);
        EXPECT_EQ(line.text(), "c");
        EXPECT_TRUE(selectAll.Targets.empty());
        Press(Qt::Key_B, Qt::ControlModifier);
    }
    EXPECT_EQ(bold.Targets, (std::vector<TWinControl*>{box, combo}));
    editor.SetFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor.Focused(); }));
    Press(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(selectAll.Targets, std::vector<TWinControl*>{&editor});
}

TEST_F(MenusTest, ItemsDeletedBeforeTheNextRebuildAreLeftAlone) {
    QPointer<QAction> shown = &BoldItem();
    menu->Items.Items()[0]->Delete(0);
    bold.SetChecked(true); // the shown item must not reach the deleted one
    bold.SetCaption("Fat");
    ASSERT_TRUE(shown);
    shown->trigger();
    EXPECT_TRUE(bold.Targets.empty());
    emit Format().aboutToShow();
    menu->Items.Clear();
    emit Format().aboutToShow();
    EXPECT_EQ(grow.Updates, 0);
}

TEST(PopupMenuTest, OnPopupRunsFirstAndAnEmptyMenuOpensNothing) {
    EnsureWidgetApplication();
    TPopupMenu popup;
    std::vector<std::string> seen;
    popup.OnPopup = [&](TPopupMenu& Menu) {
        seen.push_back(Menu.Items.Items().empty() ? "empty" : "filled");
    };
    popup.Popup({30, 40});
    EXPECT_EQ(popup.LastPopupPos(), (TPoint{30, 40}));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    popup.Items.Add("Item");
    popup.Popup({50, 60});
    EXPECT_EQ(seen, (std::vector<std::string>{"empty", "filled"}));
    EXPECT_NE(QApplication::activePopupWidget(), nullptr);
    QApplication::activePopupWidget()->close();
}

} // namespace
