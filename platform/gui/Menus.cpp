#include "platform/gui/Menus.h"

#include "platform/gui/Action.h"
#include "platform/rtl/CodePage.h"

#include <QCursor>
#include <QMenu>
#include <QMenuBar>

namespace gui {

TMenuItem::TMenuItem(std::string Caption, std::function<void()> OnClick)
    : Caption(std::move(Caption)), OnClick(std::move(OnClick)) {}

TMenuItem::~TMenuItem() = default;

void TMenuItem::SetEnabled(bool Value) {
    enabled_ = Value;
    for (auto& watcher : enabledWatchers_)
        watcher(Value);
}

TMenuItem& TMenuItem::Add(std::string Caption, std::function<void()> OnClick) {
    items_.push_back(std::make_unique<TMenuItem>(std::move(Caption), std::move(OnClick)));
    return *items_.back();
}

TMenuItem& TMenuItem::AddAction(TAction& Action, std::string Caption) {
    TMenuItem& item = Add(std::move(Caption));
    item.Action = &Action;
    return item;
}

void TMenuItem::Delete(size_t Index) {
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(Index));
}

std::string TMenuItem::ShownCaption() const {
    return Caption.empty() && Action ? Action->GetCaption() : Caption;
}

void TMenuItem::Click() {
    if (!enabled_) return;
    if (Action)
        Action->Execute();
    else if (OnClick)
        OnClick();
}

// Turns items into Qt menus and keeps each action's enabled state in step
// with its item.
class TMenuBuilder {
public:
    template <class Target> static void Fill(Target& target, TMenuItem& parent) {
        parent.enabledWatchers_.clear();
        for (auto& item : parent.items_) {
            const QString text = QString::fromStdU16String(rtl::AnsiToUnicode(item->Caption));
            item->enabledWatchers_.clear();
            if (item->Caption == "-") {
                target.addSeparator();
                continue;
            }
            if (!item->items_.empty()) {
                QMenu* sub = target.addMenu(text);
                Fill(*sub, *item);
                Watch(*item, sub->menuAction());
                continue;
            }
            if (item->Action && item->Caption.empty() && !item->Default) {
                // The action's own Qt object keeps caption and state in step.
                target.addAction(&item->Action->Handle());
                continue;
            }
            QAction* action = target.addAction(
                QString::fromStdU16String(rtl::AnsiToUnicode(item->ShownCaption())));
            if (item->Default) {
                QFont bold = action->font();
                bold.setBold(true);
                action->setFont(bold);
            }
            TMenuItem* raw = item.get();
            QObject::connect(action, &QAction::triggered, [raw] { raw->Click(); });
            Watch(*item, action);
            if (item->Action) action->setEnabled(item->enabled_ && item->Action->GetEnabled());
        }
    }

private:
    static void Watch(TMenuItem& item, QAction* action) {
        action->setEnabled(item.enabled_);
        item.enabledWatchers_.push_back([action](bool on) { action->setEnabled(on); });
    }
};

TMainMenu::TMainMenu() : TWinControl(NewWidget<QMenuBar>(), false) {}

TMainMenu::~TMainMenu() = default;

void TMainMenu::Rebuild() {
    auto* bar = static_cast<QMenuBar*>(Widget());
    bar->clear();
    TMenuBuilder::Fill(*bar, Items);
}

int32_t TMainMenu::PreferredHeight() const {
    return Widget()->sizeHint().height();
}

TPopupMenu::TPopupMenu() = default;

TPopupMenu::~TPopupMenu() = default;

void TPopupMenu::Popup(TPoint ScreenPos) {
    EnsureWidgetApplication();
    lastPos_ = ScreenPos;
    menu_ = std::make_unique<QMenu>();
    // Bound actions decide their state for the control the menu serves.
    for (auto& item : Items.Items())
        if (item->Action) item->Action->Update();
    TMenuBuilder::Fill(*menu_, Items);
    menu_->popup(QPoint(ScreenPos.X, ScreenPos.Y));
}

TPoint MouseCursorPos() {
    const QPoint at = QCursor::pos();
    return TPoint{at.x(), at.y()};
}

} // namespace gui
