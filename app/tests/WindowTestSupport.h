// For tests of the main window on a screen: its tool buttons and menu
// items by the action they run, and pictures of windows saved among the
// build's artifacts (QV_ARTIFACTS_DIR).
#pragma once

#include "platform/gui/Menus.h"
#include "platform/gui/ToolBar.h"

#include <QTest>
#include <QWidget>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace apptest {

inline gui::TToolButton* FindButton(gui::TToolBar& Bar, gui::TAction* Action) {
    for (int32_t i = 0; i < Bar.ButtonCount(); ++i)
        if (Bar.Button(i).GetAction() == Action) return &Bar.Button(i);
    return nullptr;
}

// At any depth of the menu.
inline gui::TMenuItem* FindItem(gui::TMenuItem& Menu, gui::TAction* Action) {
    for (const auto& item : Menu.Items()) {
        if (item->Action == Action) return item.get();
        if (gui::TMenuItem* inner = FindItem(*item, Action)) return inner;
    }
    return nullptr;
}

// Once the window has painted what it shows.
inline void SaveArtifact(QWidget& Widget, const std::string& Name) {
    const std::string dir = QV_ARTIFACTS_DIR;
    std::filesystem::create_directories(dir);
    QTest::qWait(200);
    EXPECT_TRUE(Widget.grab().save(QString::fromStdString(dir + "/" + Name)));
}

} // namespace apptest
