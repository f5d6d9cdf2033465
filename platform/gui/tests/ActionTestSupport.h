// Fixture for tool bars and menus: a shown, active window holding an editor
// that wants every key and has the focus, and actions that serve only that
// editor, recording what executed them and with which action component.
#pragma once

#include "platform/gui/Action.h"
#include "platform/gui/Controls.h"
#include "platform/gui/CustomControl.h"
#include "platform/gui/Screen.h"
#include "platform/rtl/Exception.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

class KeyEditor : public gui::TCustomControl {
public:
    std::vector<uint16_t> Keys;
    void KeyDown(uint16_t& Key, gui::TShiftState) override {
        if (Key != gui::VK_SHIFT && Key != gui::VK_CONTROL && Key != gui::VK_MENU)
            Keys.push_back(Key);
    }
    uint32_t GetDlgCode() override { return gui::dlgcWantAllKeys; }
};

// Serves the editor only; UpdateTarget takes Enabled and Checked from the
// test, as the editing actions take them from the editor's selection.
class EditorAction : public gui::TAction {
public:
    explicit EditorAction(gui::TWinControl& Editor) : editor_(Editor) {}
    bool Serves = true;
    // Serves whatever has the focus, as actions with a default editor do.
    bool ServesAnyControl = false;
    // When set, executing fails with this text.
    std::string Failure;
    bool CheckedWhenUpdated = false;
    bool EnabledWhenUpdated = true;
    int Updates = 0;
    std::vector<gui::TWinControl*> Targets;
    std::vector<rtl::TComponent*> Components; // ActionComponent while running
    // Toggles CheckedWhenUpdated, as a style toggle does to the text.
    bool Toggles = false;

    bool HandlesTarget(gui::TWinControl* Target) override {
        return Serves && (ServesAnyControl || Target == &editor_);
    }
    void UpdateTarget(gui::TWinControl*) override {
        ++Updates;
        SetEnabled(EnabledWhenUpdated);
        SetChecked(CheckedWhenUpdated);
    }
    void ExecuteTarget(gui::TWinControl* Target) override {
        Targets.push_back(Target);
        Components.push_back(ActionComponent);
        if (!Failure.empty()) throw rtl::Exception(Failure);
        if (Toggles) CheckedWhenUpdated = !CheckedWhenUpdated;
    }

private:
    gui::TWinControl& editor_;
};

class ActionWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        gui::EnsureWidgetApplication();
        gui::SetScreenPixelsPerInch(96);
        form.SetBounds(0, 0, 500, 300);
        editor.SetBounds(10, 150, 200, 100);
        editor.SetParent(&form);
        form.Widget()->show();
        QApplication::setActiveWindow(form.Widget());
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.Widget()));
        editor.SetFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return editor.Focused(); }));
    }
    void TearDown() override { editor.SetParent(nullptr); }

    EditorAction& NewAction(const std::string& Caption) {
        auto action = std::make_unique<EditorAction>(editor);
        action->SetCaption(Caption);
        return actions.Add(std::move(action));
    }

    gui::TPanel form;
    KeyEditor editor;
    gui::TActionList actions;
};
