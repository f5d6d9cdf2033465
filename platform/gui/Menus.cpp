#include "platform/gui/Menus.h"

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

void TMenuItem::Click() {
    if (enabled_ && OnClick) OnClick();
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
            if (!item->items_.empty()) {
                QMenu* sub = target.addMenu(text);
                Fill(*sub, *item);
                Watch(*item, sub->menuAction());
                continue;
            }
            QAction* action = target.addAction(text);
            TMenuItem* raw = item.get();
            QObject::connect(action, &QAction::triggered, [raw] { raw->Click(); });
            Watch(*item, action);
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
    TMenuBuilder::Fill(*menu_, Items);
    menu_->popup(QPoint(ScreenPos.X, ScreenPos.Y));
}

TPoint MouseCursorPos() {
    const QPoint at = QCursor::pos();
    return TPoint{at.x(), at.y()};
}

} // namespace gui
