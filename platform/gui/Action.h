// Commands that menus and tool buttons are bound to: an action has a
// caption, a hint, enabled and checked states, a shortcut and an image
// index, decides by itself whether it serves the focused control
// (HandlesTarget, UpdateTarget) and runs on it (ExecuteTarget). An action
// list owns its actions and updates them together.
#pragma once

#include "platform/gui/Input.h"
#include "platform/rtl/Classes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QObject;

namespace gui {

class TWinControl;
class TActionList;

// The shift bits of a shortcut, added to a virtual-key number.
constexpr uint16_t scShift = 0x2000;
constexpr uint16_t scCtrl = 0x4000;
constexpr uint16_t scAlt = 0x8000;
// The shortcut a key press makes: the key with the shift bits of its
// modifiers; 0 for a key number beyond one byte, which no shortcut has.
uint16_t ShortCutOfKey(uint16_t Key, TShiftState Shift);

class TAction : public rtl::TComponent {
public:
    TAction();
    ~TAction() override;
    TAction(const TAction&) = delete;
    TAction& operator=(const TAction&) = delete;

    RTL_DECLARE_CLASS;

    // Code-page texts; the hint is "short|long" as menus and tips show it.
    const std::string& GetCaption() const { return caption_; }
    void SetCaption(const std::string& Value);
    const std::string& GetHint() const { return hint_; }
    void SetHint(const std::string& Value);
    bool GetEnabled() const { return enabled_; }
    void SetEnabled(bool Value);
    bool GetChecked() const { return checked_; }
    void SetChecked(bool Value);
    // Key code with the shift bits scShift, scCtrl and scAlt.
    uint16_t ShortCut = 0;
    int32_t ImageIndex = -1;

    // Whether the action serves Target (the focused control, or none).
    virtual bool HandlesTarget(TWinControl* /*Target*/) { return true; }
    // Brings Enabled and Checked up to date for Target.
    virtual void UpdateTarget(TWinControl* /*Target*/) {}
    virtual void ExecuteTarget(TWinControl* /*Target*/) {}

    // The update cycle: an action that does not serve the target is
    // disabled, else UpdateTarget decides.
    void Update(TWinControl* Target);
    void Update();
    // Updates for the target and, when enabled, runs on it; False when the
    // action did not serve the target or stayed disabled.
    bool Execute(TWinControl* Target);
    bool Execute();
    // Executes for the focused control with Component (a tool button, or
    // none for a menu item) as the action component while it runs.
    bool ExecuteFrom(rtl::TComponent* Component);

    // The control or menu item executing the action right now; a colour
    // action presses the tool button that opened its picker.
    rtl::TComponent* ActionComponent = nullptr;

    TActionList* GetActionList() const { return list_; }
    // The Qt object that menus show for this action.
    QAction& Handle() const { return *handle_; }

private:
    friend class TActionList;
    std::unique_ptr<QAction> handle_;
    TActionList* list_ = nullptr;
    std::string caption_, hint_;
    bool enabled_ = true, checked_ = false;
};

class TActionList : public rtl::TComponent {
public:
    TActionList();
    ~TActionList() override;
    RTL_DECLARE_CLASS;

    // Takes the action over; answers it.
    template <class T> T& Add(std::unique_ptr<T> Action) {
        T& added = *Action;
        AddAction(std::move(Action));
        return added;
    }
    int32_t Count() const { return static_cast<int32_t>(actions_.size()); }
    TAction& GetAction(int32_t Index) const { return *actions_.at(Index); }
    // Updates every action for the focused control.
    void UpdateActions();
    // With idle updates the list updates its actions whenever the event
    // loop has nothing more to do, so that the controls bound to them show
    // the state of the focused control's selection; off until set.
    void SetIdleUpdates(bool Value);

private:
    void AddAction(std::unique_ptr<TAction> Action);
    std::vector<std::unique_ptr<TAction>> actions_;
    std::unique_ptr<QObject> idleWatch_; // set while idle updates are on
};

// The control that has the keyboard focus, or none.
TWinControl* FocusedControl();

} // namespace gui
