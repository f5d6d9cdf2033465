// Menus: items with a caption, an enabled state, a click handler or a
// bound action, and sub-items; the main menu, a menu bar shown as a control
// at the top of a form, whose actions' shortcuts work anywhere on the form;
// and pop-up menus shown at a screen point. Showing a pop-up menu never
// waits for the choice, so nothing blocks a test.
#pragma once

#include "platform/gui/Controls.h"
#include "platform/gui/Types.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QMenu;
class QObject;

namespace gui {

class TAction;

class TMenuItem {
public:
    explicit TMenuItem(std::string Caption = {}, std::function<void()> OnClick = {});
    ~TMenuItem();
    TMenuItem(const TMenuItem&) = delete;
    TMenuItem& operator=(const TMenuItem&) = delete;

    std::string Caption; // code-page text; "-" is a separator
    std::function<void()> OnClick;
    // An item bound to an action shows the action's caption (unless Caption
    // is given), enabled and checked states and shortcut, follows their
    // changes, and a click executes the action.
    TAction* Action = nullptr;
    // Shown in bold, as the menu's default command.
    bool Default = false;
    bool GetEnabled() const { return enabled_; }
    void SetEnabled(bool Value);
    // Adds a sub-item and answers it.
    TMenuItem& Add(std::string Caption, std::function<void()> OnClick = {});
    TMenuItem& AddAction(TAction& Action, std::string Caption = {});
    // Adds a sub-item before the one at Index (at the end past the last).
    TMenuItem& Insert(size_t Index, std::string Caption, std::function<void()> OnClick = {});
    // Frees the sub-item at Index.
    void Delete(size_t Index);
    void Clear() { items_.clear(); }
    // The caption shown: Caption, else the bound action's.
    std::string ShownCaption() const;
    const std::vector<std::unique_ptr<TMenuItem>>& Items() const { return items_; }
    // Runs the click handler (or executes the action, with no action
    // component) when enabled.
    void Click();

private:
    friend class TMenuBuilder;
    std::vector<std::unique_ptr<TMenuItem>> items_;
    bool enabled_ = true;
    std::vector<std::function<void(bool)>> enabledWatchers_; // shown menus
    // Shown menus outlive items deleted or cleared before the next Rebuild:
    // their handlers check this before they reach the item.
    std::shared_ptr<int> alive_ = std::make_shared<int>();
};

// The menu bar of a form. A key pressed anywhere on the form that is the
// ShortCut of an item's action runs that item before the focused control
// sees the key (the control does not get it too); a menu updates its
// items' actions for the focused control as it opens.
class TMainMenu : public TWinControl {
public:
    TMainMenu();
    ~TMainMenu() override;
    TMenuItem Items;
    // Shows what Items hold now; call after adding items or changing
    // their own captions.
    void Rebuild();
    // The height the bar needs.
    int32_t PreferredHeight() const;
    // Runs the enabled item whose action has ShortCut (a key with its
    // shift bits); False when no item did.
    bool IsShortCut(uint16_t ShortCut);

private:
    std::unique_ptr<QObject> keyWatch_;
};

class TPopupMenu {
public:
    TPopupMenu();
    ~TPopupMenu();
    TMenuItem Items;
    // Called first by Popup: may fill Items, or show something else and
    // leave them empty (an empty menu opens nothing).
    std::function<void(TPopupMenu&)> OnPopup;
    // Opens the menu at a screen point and returns at once; a chosen item
    // is clicked later from the event loop.
    void Popup(TPoint ScreenPos);
    // Where the last Popup opened the menu.
    TPoint LastPopupPos() const { return lastPos_; }

private:
    std::unique_ptr<QMenu> menu_;
    TPoint lastPos_;
};

// The mouse cursor's position on the screen.
TPoint MouseCursorPos();

} // namespace gui
