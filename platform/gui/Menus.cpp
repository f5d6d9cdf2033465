#include "platform/gui/Menus.h"

#include "platform/gui/Action.h"
#include "platform/gui/QtKeys.h"
#include "platform/rtl/CodePage.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>

#include <algorithm>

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
    return Insert(items_.size(), std::move(Caption), std::move(OnClick));
}

TMenuItem& TMenuItem::Insert(size_t Index, std::string Caption, std::function<void()> OnClick) {
    const auto at = items_.begin() + static_cast<std::ptrdiff_t>(std::min(Index, items_.size()));
    return **items_.insert(at, std::make_unique<TMenuItem>(std::move(Caption), std::move(OnClick)));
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
        Action->ExecuteFrom(nullptr);
    else if (OnClick)
        OnClick();
}

namespace {

QString ToQt(const std::string& Text) {
    return QString::fromStdU16String(rtl::AnsiToUnicode(Text));
}

// "Ctrl+B" for a key with its shift bits; empty when the key has no name.
QString ShortCutText(uint16_t ShortCut) {
    const int key = QtKey(ShortCut & 0xFF);
    if (!ShortCut || !key) return {};
    int modifiers = 0;
    if (ShortCut & scShift) modifiers |= Qt::ShiftModifier;
    if (ShortCut & scCtrl) modifiers |= Qt::ControlModifier;
    if (ShortCut & scAlt) modifiers |= Qt::AltModifier;
    return QKeySequence(modifiers | key).toString(QKeySequence::NativeText);
}

uint16_t ShortCutOf(const QKeyEvent& Key) {
    return ShortCutOfKey(VirtualKey(Key.key()), ShiftOf(Key.modifiers(), Qt::NoButton));
}

// Brings the actions of a menu's items up to date for the focused control.
void UpdateActions(const TMenuItem& Parent) {
    for (auto& item : Parent.Items())
        if (item->Action) item->Action->Update();
}

// A focused edit box (or memo, or editable combo box) takes its own editing
// keys (Ctrl+A, the clipboard's, Undo, Delete, Home, End, ...) before any
// shortcut does: it is asked as Qt asks a widget before its shortcuts.
bool EditBoxWantsKey(QWidget& Focus, const QKeyEvent& Key) {
    auto* combo = qobject_cast<QComboBox*>(&Focus);
    if (!qobject_cast<QLineEdit*>(&Focus) && !qobject_cast<QPlainTextEdit*>(&Focus) &&
        !(combo && combo->isEditable()))
        return false;
    QKeyEvent query(QEvent::ShortcutOverride, Key.key(), Key.modifiers(), Key.text(),
                    Key.isAutoRepeat(), static_cast<quint16>(Key.count()));
    query.ignore();
    QApplication::sendEvent(&Focus, &query);
    return query.isAccepted();
}

TMenuItem* FindShortCut(const TMenuItem& Parent, uint16_t ShortCut) {
    for (auto& item : Parent.Items()) {
        if (item->Action && item->Action->ShortCut == ShortCut) return item.get();
        if (TMenuItem* found = FindShortCut(*item, ShortCut)) return found;
    }
    return nullptr;
}

} // namespace

// Turns items into Qt menus and keeps each item's Qt action in step with
// the item and its action.
namespace {
constexpr const char* kKeysTakenFrom = "keysTakenFrom";

// Remembers, on a menu bar, the widget the bar took the keys from while
// its menus were open. The bar gives them back only after a chosen
// command ran; a command that runs a dialog would end with the keys on
// the bar, where typing reaches nothing.
class TKeysTakenFrom : public QObject {
public:
    explicit TKeysTakenFrom(QMenuBar& Bar) : QObject(&Bar) {
        setObjectName(kKeysTakenFrom);
        connect(qApp, &QApplication::focusChanged, this, [this, &Bar](QWidget* Old, QWidget* Now) {
            // Not from the bar's own menus, which pass the keys to and fro.
            if (Now == &Bar && Old && Old->window() == Bar.window() && Old != &Bar) from_ = Old;
        });
    }
    // Gives the keys back before a command of the bar's menus runs.
    static void GiveBack() {
        auto* bar = qobject_cast<QMenuBar*>(QApplication::focusWidget());
        auto* taken = bar ? bar->findChild<QObject*>(kKeysTakenFrom) : nullptr;
        if (!taken) return;
        QWidget* from = static_cast<TKeysTakenFrom*>(taken)->from_;
        if (from && from->isVisible() && from->window() == bar->window())
            from->setFocus(Qt::MenuBarFocusReason);
    }

private:
    QPointer<QWidget> from_;
};
} // namespace

class TMenuBuilder {
public:
    template <class Target> static void Fill(Target& target, TMenuItem& parent) {
        parent.enabledWatchers_.clear();
        for (auto& item : parent.items_) {
            item->enabledWatchers_.clear();
            if (item->Caption == "-") {
                target.addSeparator();
                continue;
            }
            if (!item->items_.empty()) {
                QMenu* sub = target.addMenu(ToQt(item->Caption));
                TMenuItem* raw = item.get();
                std::weak_ptr<int> alive = item->alive_;
                QObject::connect(sub, &QMenu::aboutToShow, sub, [raw, alive] {
                    if (!alive.expired()) UpdateActions(*raw);
                });
                Fill(*sub, *item);
                Watch(*item, sub->menuAction(), [] {});
                continue;
            }
            QAction* action = target.addAction(QString());
            if (item->Default) {
                QFont bold = action->font();
                bold.setBold(true);
                action->setFont(bold);
            }
            TMenuItem* raw = item.get();
            std::weak_ptr<int> alive = item->alive_;
            auto show = [raw, alive, shown = QPointer<QAction>(action)] {
                if (!alive.expired() && shown) Show(*raw, *shown);
            };
            QObject::connect(action, &QAction::triggered, action, [raw, alive, show] {
                if (alive.expired()) return;
                TKeysTakenFrom::GiveBack();
                raw->Click();
                show(); // a check mark Qt toggled shows the action's state again
            });
            if (item->Action)
                QObject::connect(&item->Action->Handle(), &QAction::changed, action, show);
            Watch(*item, action, show);
        }
    }

private:
    static void Show(const TMenuItem& item, QAction& action) {
        QString text = ToQt(item.ShownCaption());
        const TAction* bound = item.Action;
        if (bound && bound->ShortCut) text += '\t' + ShortCutText(bound->ShortCut);
        action.setText(text);
        action.setEnabled(item.enabled_ && (!bound || bound->GetEnabled()));
        action.setCheckable(bound && bound->Handle().isCheckable());
        action.setChecked(bound && bound->GetChecked());
    }

    template <class Refresh> static void Watch(TMenuItem& item, QAction* action, Refresh refresh) {
        action->setEnabled(item.enabled_);
        refresh();
        item.enabledWatchers_.push_back([action, refresh](bool on) {
            action->setEnabled(on);
            refresh();
        });
    }
};

// Sees every key of the menu's form before its controls do.
class TShortCutWatch : public QObject {
public:
    explicit TShortCutWatch(TMainMenu& Menu) : menu_(Menu) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        QWidget* form = menu_.Widget()->window();
        QWidget* focus = QApplication::focusWidget();
        // Once per key: at the focused widget, or at the form without one.
        if (watched != (focus ? focus : form) || (focus && focus->window() != form)) return false;
        const auto& key = *static_cast<QKeyEvent*>(event);
        const uint16_t shortCut = ShortCutOf(key);
        if (!shortCut || (focus && EditBoxWantsKey(*focus, key))) return false;
        return menu_.IsShortCut(shortCut);
    }

private:
    TMainMenu& menu_;
};

TMainMenu::TMainMenu()
    : TWinControl(NewWidget<QMenuBar>(), false),
      keyWatch_(std::make_unique<TShortCutWatch>(*this)) {
    new TKeysTakenFrom(*static_cast<QMenuBar*>(Widget())); // the bar owns it
}

TMainMenu::~TMainMenu() = default;

void TMainMenu::Rebuild() {
    auto* bar = static_cast<QMenuBar*>(Widget());
    bar->clear();
    TMenuBuilder::Fill(*bar, Items);
}

int32_t TMainMenu::PreferredHeight() const {
    return Widget()->sizeHint().height();
}

bool TMainMenu::IsShortCut(uint16_t ShortCut) {
    TMenuItem* item = FindShortCut(Items, ShortCut);
    if (!item || !item->GetEnabled()) return false;
    item->Action->Update();
    if (!item->Action->GetEnabled()) return false;
    item->Click();
    return true;
}

TPopupMenu::TPopupMenu() = default;

TPopupMenu::~TPopupMenu() = default;

void TPopupMenu::Popup(TPoint ScreenPos) {
    EnsureWidgetApplication();
    lastPos_ = ScreenPos;
    if (OnPopup) OnPopup(*this);
    if (Items.Items().empty()) {
        menu_.reset();
        return;
    }
    menu_ = std::make_unique<QMenu>();
    // Bound actions decide their state for the control the menu serves.
    UpdateActions(Items);
    TMenuBuilder::Fill(*menu_, Items);
    menu_->popup(QPoint(ScreenPos.X, ScreenPos.Y));
}

TPoint MouseCursorPos() {
    const QPoint at = QCursor::pos();
    return TPoint{at.x(), at.y()};
}

} // namespace gui
