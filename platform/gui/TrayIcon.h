// The program's icon in the desktop's notification area, with a tip and
// its mouse clicks. The icon keeps its own shown state whether or not a
// desktop shows it; whether the desktop has a notification area at all is
// asked apart (replaceable, so tests can stand for either desktop).
#pragma once

#include "platform/gui/Types.h"

#include <functional>
#include <memory>
#include <string>

namespace gui {

enum TTrayButton { tbLeft, tbRight };

class TTrayIcon {
public:
    TTrayIcon();
    ~TTrayIcon();
    TTrayIcon(const TTrayIcon&) = delete;
    TTrayIcon& operator=(const TTrayIcon&) = delete;

    // The tip is a code-page text; the icon is the application's.
    void SetTip(const std::string& Tip);
    void Show();
    void Hide();
    // Shown by the program (whether or not a desktop shows it).
    bool GetVisible() const;
    // Whether the desktop has a notification area at all.
    static bool Available();
    // Replaces the desktop's answer to Available (tests); an empty one
    // goes back to asking the desktop.
    static void SetAvailability(std::function<bool()> Answer);

    // A click released on the icon, at a screen point.
    std::function<void(TTrayButton Button, TPoint ScreenPos)> OnClick;
    // Reports a click as the desktop would (tests).
    void Click(TTrayButton Button, TPoint ScreenPos);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace gui
