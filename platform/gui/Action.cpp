/*
 * Runs commands on the focused control and mirrors their caption, hint, enabled and checked state
 * into a Qt action. Triggering that Qt action calls Execute, which asks HandlesTarget, refreshes
 * the state through UpdateTarget and runs ExecuteTarget only if the action is then enabled. A list
 * does the updating half for its actions, on request or whenever the event loop is about to wait.
 */
#include "platform/gui/Action.h"

#include "platform/gui/Controls.h"
#include "platform/rtl/CodePage.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>

namespace gui {

uint16_t ShortCutOfKey(uint16_t Key, TShiftState Shift) {
    if (Key == 0 || Key > 0xFF) return 0;
    // Key 0x43 with Ctrl held gives 0x4043.
    return static_cast<uint16_t>(Key | (Shift.Contains(ssShift) ? scShift : 0) |
                                 (Shift.Contains(ssCtrl) ? scCtrl : 0) |
                                 (Shift.Contains(ssAlt) ? scAlt : 0));
}

namespace {

QString ToQt(const std::string& Text) {
    return QString::fromStdU16String(rtl::AnsiToUnicode(Text));
}

} // namespace

RTL_DEFINE_CLASS(TAction, rtl::TComponent);
RTL_DEFINE_CLASS(TActionList, rtl::TComponent);

TAction::TAction() {
    EnsureWidgetApplication();
    handle_ = std::make_unique<QAction>();
    // Capturing this is sound because the action owns handle_, and the connection ends with it.
    QObject::connect(handle_.get(), &QAction::triggered, [this] { Execute(); });
}

TAction::~TAction() = default;

void TAction::SetCaption(const std::string& Value) {
    caption_ = Value;
    handle_->setText(ToQt(Value));
}

void TAction::SetHint(const std::string& Value) {
    hint_ = Value;
    // The short hint is the tip, the long one the status text.
    const size_t bar = Value.find('|');
    // "Open|Opens a file" gives the tip "Open" and the status "Opens a file". Without a bar, npos
    // makes substr take the whole text, so both show it.
    handle_->setToolTip(ToQt(Value.substr(0, bar)));
    handle_->setStatusTip(ToQt(bar == std::string::npos ? Value : Value.substr(bar + 1)));
}

void TAction::SetEnabled(bool Value) {
    enabled_ = Value;
    handle_->setEnabled(Value);
}

void TAction::SetChecked(bool Value) {
    checked_ = Value;
    // Qt ignores a check on an action that is not checkable, so this comes first. Once checkable,
    // the action stays so when unchecked.
    handle_->setCheckable(Value || handle_->isCheckable());
    handle_->setChecked(Value);
}

void TAction::Update(TWinControl* Target) {
    if (HandlesTarget(Target))
        UpdateTarget(Target);
    else
        SetEnabled(false);
}

void TAction::Update() {
    Update(FocusedControl());
}

bool TAction::Execute(TWinControl* Target) {
    if (!HandlesTarget(Target)) return false;
    // The enabled state may date from another target, so it is refreshed before it is tested.
    UpdateTarget(Target);
    if (!enabled_) return false;
    ExecuteTarget(Target);
    return true;
}

bool TAction::Execute() {
    return Execute(FocusedControl());
}

bool TAction::ExecuteFrom(rtl::TComponent* Component) {
    // A destructor puts the previous component back, so nested calls and exceptions restore it
    // too.
    struct Restore {
        TAction& Action;
        rtl::TComponent* Previous;
        ~Restore() { Action.ActionComponent = Previous; }
    } restore{*this, ActionComponent};
    ActionComponent = Component;
    return Execute();
}

TActionList::TActionList() = default;

TActionList::~TActionList() = default;

void TActionList::AddAction(std::unique_ptr<TAction> Action) {
    Action->list_ = this;
    actions_.push_back(std::move(Action));
}

void TActionList::UpdateActions() {
    // Looked up once, so that the whole pass works on the same control.
    TWinControl* target = FocusedControl();
    for (auto& action : actions_)
        action->Update(target);
}

void TActionList::SetIdleUpdates(bool Value) {
    if (!Value) {
        // Destroying the context object breaks the connection made with it below.
        idleWatch_.reset();
        return;
    }
    // A second connection would run the updates twice.
    if (idleWatch_) return;
    EnsureWidgetApplication();
    idleWatch_ = std::make_unique<QObject>();
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                     idleWatch_.get(), [this] { UpdateActions(); });
}

TWinControl* FocusedControl() {
    EnsureWidgetApplication();
    return TWinControl::ControlOfWidget(QApplication::focusWidget());
}

} // namespace gui
