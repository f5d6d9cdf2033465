// Forms on QDialog: Enter presses the default button, Escape the cancel
// button (or closes with mrCancel), and a modal run is QDialog's own.
#include "platform/gui/Forms.h"
#include "platform/gui/QtFont.h"
#include "platform/gui/QtKeys.h"

#include "platform/gui/MessageService.h"
#include "platform/gui/QtKeys.h"
#include "platform/gui/StdControls.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <algorithm>
#include <utility>

namespace gui {

namespace {

class FormWidget : public QDialog {
public:
    FormWidget() {
        setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                       Qt::WindowCloseButtonHint);
        if (qApp) qApp->installEventFilter(this);
    }

protected:
    // Key preview: a key meant for a control of this form, or for the form
    // itself when none of its controls has the focus, reaches the form's
    // OnKeyPreview first (once: at the control that has the focus).
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        QWidget* focus = QApplication::focusWidget();
        const bool atForm = watched == this && (!focus || focus->window() != this);
        if (watched != focus && !atForm) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget->window() != this) return false;
        TForm* form = static_cast<TForm*>(TWinControl::ControlOfWidget(this));
        if (!form || !form->OnKeyPreview) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        uint16_t vk = VirtualKey(key->key());
        if (vk == 0) return false;
        form->OnKeyPreview(*form, vk, ShiftOf(key->modifiers(), Qt::NoButton));
        return vk == 0;
    }

    TForm& Form() { return *static_cast<TForm*>(TWinControl::ControlOfWidget(this)); }
    // Escape and the close box: the cancel button's click when there is
    // one, else the end of the run with mrCancel. Escape in a window that
    // does not run modal (Find) presses its cancel button too; a main
    // window has none and stays.
    void reject() override {
        if (!Form().InModalRun()) {
            TButton* cancel = CancelButton(Form());
            if (cancel && cancel->GetEnabled() && cancel->GetVisible()) cancel->Click();
            return;
        }
        if (TButton* cancel = CancelButton(Form())) {
            cancel->Click();
            if (Form().GetModalResult() != 0) return;
        }
        Form().SetModalResult(mrCancel);
    }

    void closeEvent(QCloseEvent* event) override {
        if (Form().InModalRun()) return QDialog::closeEvent(event);
        event->ignore();
        if (Form().OnSystemClose)
            Form().OnSystemClose(Form());
        else
            Form().Close();
    }
    void resizeEvent(QResizeEvent* event) override {
        // Without a window manager nothing keeps the window from being
        // sized below its smallest size: it takes that size back.
        const QSize least = event->size().expandedTo(minimumSize());
        if (isWindow() && least != event->size()) return resize(least);
        QDialog::resizeEvent(event);
        if (Form().OnResize) Form().OnResize(Form());
    }

private:
    static TButton* CancelButton(const TWinControl& parent) {
        for (TControl* c : parent.Controls()) {
            if (auto* button = dynamic_cast<TButton*>(c); button && button->Cancel) return button;
            if (auto* windowed = dynamic_cast<TWinControl*>(c))
                if (TButton* found = CancelButton(*windowed)) return found;
        }
        return nullptr;
    }
};

void SetFontOfTree(QWidget& widget, const QFont& font) {
    widget.setFont(font);
    for (QObject* child : widget.children())
        if (auto* w = qobject_cast<QWidget*>(child)) SetFontOfTree(*w, font);
}

void Flip(TWinControl& parent, int32_t width, bool allLevels) {
    for (TControl* c : parent.Controls()) {
        const TRect r = c->GetBoundsRect();
        c->SetBounds(width - r.Left - r.Width(), r.Top, r.Width(), r.Height());
        if (!allLevels) continue;
        if (auto* pages = dynamic_cast<TPageControl*>(c))
            for (int32_t i = 0; i < pages->PageCount(); ++i)
                Flip(pages->Pages(i), r.Width(), true);
        else if (auto* windowed = dynamic_cast<TWinControl*>(c))
            Flip(*windowed, r.Width(), true);
    }
}

TModalHandler& ModalHandler() {
    static TModalHandler handler;
    return handler;
}

} // namespace

RTL_DEFINE_CLASS(TForm, TWinControl);

TForm::TForm() : TWinControl(NewWidget<FormWidget>(), false) {
    SetBounds(0, 0, 662, 426);
    Font.OnChange = [this] { ApplyFont(); };
    ApplyFont();
}

TForm::~TForm() = default;

void TForm::ApplyFont() {
    SetFontOfTree(*Widget(), QtFontOf(Font));
}

void TForm::SetCaption(const std::string& Value) {
    caption_ = Value;
    Widget()->setWindowTitle(QString::fromStdU16String(ToUnicode(Value)));
}

int32_t TForm::ClientWidth() const {
    return Widget()->width();
}

int32_t TForm::ClientHeight() const {
    return Widget()->height();
}

void TForm::SetClientSize(int32_t Width, int32_t Height) {
    const TRect r = GetBoundsRect();
    SetBounds(r.Left, r.Top, Width, Height);
}

void TForm::SetBorderStyle(TFormBorderStyle Value) {
    borderStyle_ = Value;
    ApplySizeLimits();
}

void TForm::SetMinClientSize(int32_t Width, int32_t Height) {
    minClientWidth_ = std::max(Width, 0);
    minClientHeight_ = std::max(Height, 0);
    ApplySizeLimits();
}

// The window manager offers no sizing for a window whose smallest and
// largest sizes agree: that is the dialog frame.
void TForm::ApplySizeLimits() {
    QWidget* window = Widget();
    if (borderStyle_ == bsDialog) {
        window->setFixedSize(window->size());
        return;
    }
    window->setMinimumSize(minClientWidth_, minClientHeight_);
    window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

TRect TForm::GetBoundsRect() const {
    const QRect r = Widget()->geometry();
    return Bounds(r.x(), r.y(), r.width(), r.height());
}

void TForm::SetBounds(int32_t Left, int32_t Top, int32_t Width, int32_t Height) {
    if (borderStyle_ == bsDialog) Widget()->setFixedSize(std::max(Width, 0), std::max(Height, 0));
    TWinControl::SetBounds(Left, Top, Width, Height);
}

void TForm::FlipChildren(bool AllLevels) {
    Flip(*this, ClientWidth(), AllLevels);
}

void TForm::SetModalResult(int32_t Value) {
    modalResult_ = Value;
    auto* dialog = static_cast<QDialog*>(Widget());
    if (Value != 0 && dialog->isVisible()) dialog->done(Value);
}

int32_t TForm::ShowModal() {
    modalResult_ = 0;
    ApplyFont();
    if (ModalHandler()) {
        modalRun_ = true;
        const int32_t result = ModalHandler()(*this);
        modalRun_ = false;
        modalResult_ = result;
        return modalResult_;
    }
    return ExecuteOnScreen();
}

namespace {
void PlaceOnScreen(QWidget& window, TPosition position) {
    if (position == poScreenCenter)
        if (QScreen* screen = QGuiApplication::primaryScreen())
            window.move(screen->availableGeometry().center() - window.rect().center());
}
} // namespace

int32_t TForm::ExecuteOnScreen() {
    auto* dialog = static_cast<QDialog*>(Widget());
    PlaceOnScreen(*dialog, Position);
    modalRun_ = true;
    // The dialog is shown before it runs so that its first control can take
    // the focus; a dialog already shown would run modeless, so it is made
    // modal first, and modeless again for a later Show.
    dialog->setWindowModality(Qt::ApplicationModal);
    // The window the user worked in gets the keys back when the dialog
    // ends, also where no window manager hands them back.
    const QPointer<QWidget> owner = QApplication::activeWindow();
    dialog->show();
    if (ActiveControl) ActiveControl->SetFocus();
    dialog->exec();
    dialog->setWindowModality(Qt::NonModal);
    if (owner && owner->isVisible()) owner->activateWindow();
    modalRun_ = false;
    if (modalResult_ == 0) modalResult_ = mrCancel;
    return modalResult_;
}

void TForm::Show() {
    QWidget* window = Widget();
    if (!window->isVisible() && !shownBefore_) PlaceOnScreen(*window, Position);
    shownBefore_ = true;
    window->show();
    if (ActiveControl) ActiveControl->SetFocus();
}

void TForm::Hide() {
    Widget()->hide();
}

void TForm::SetPopupWindow() {
    Widget()->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
}

TRect ScreenWorkAreaAt(TPoint P) {
    QScreen* screen = QGuiApplication::screenAt(QPoint(P.X, P.Y));
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return {};
    const QRect r = screen->availableGeometry();
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

TPoint MouseScreenPos() {
    const QPoint p = QCursor::pos();
    return {p.x(), p.y()};
}

void SetMouseScreenPos(TPoint P) {
    QCursor::setPos(P.X, P.Y);
}

TForm* ParentFormOf(const TControl& Control) {
    for (const TControl* c = &Control; c; c = c->GetParent())
        if (auto* form = dynamic_cast<const TForm*>(c)) return const_cast<TForm*>(form);
    return nullptr;
}

std::vector<TWinControl*> TabOrderList(const TWinControl& Parent) {
    std::vector<TWinControl*> order;
    QWidget* root = Parent.Widget();
    QWidget* window = root->window();
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        if (w == root || !root->isAncestorOf(w)) continue;
        // A control's own widget, not the inner widgets it is made of.
        TWinControl* control = TWinControl::ControlOfWidget(w);
        if (control && control->Widget() == w) order.push_back(control);
    }
    return order;
}

void TForm::InsertComponent(rtl::TComponent& Component) {
    if (std::find(components_.begin(), components_.end(), &Component) != components_.end()) return;
    components_.push_back(&Component);
    FreeNotification(&Component);
}

void TForm::RemoveComponent(rtl::TComponent& Component) {
    std::erase(components_, &Component);
    RemoveFreeNotification(&Component);
}

void TForm::Notification(rtl::TComponent& AComponent, rtl::TOperation Operation) {
    TWinControl::Notification(AComponent, Operation);
    if (Operation == rtl::opRemove) std::erase(components_, &AComponent);
}

void TForm::Minimize() {
    Widget()->showMinimized();
}

TWindowState TForm::GetWindowState() const {
    const Qt::WindowStates state = Widget()->windowState();
    if (state & Qt::WindowMinimized) return wsMinimized;
    if (state & Qt::WindowMaximized) return wsMaximized;
    return wsNormal;
}

void TForm::SetWindowState(TWindowState Value) {
    Qt::WindowStates state = Widget()->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
    if (Value == wsMinimized) state |= Qt::WindowMinimized;
    if (Value == wsMaximized) state |= Qt::WindowMaximized;
    Widget()->setWindowState(state);
}

void TForm::SetMaximizeBox(bool Value) {
    Widget()->setWindowFlag(Qt::WindowMaximizeButtonHint, Value);
}

bool TForm::Showing() const {
    return Widget()->isVisible();
}

bool TForm::Close() {
    bool canClose = true;
    if (OnCloseQuery) OnCloseQuery(*this, canClose);
    if (!canClose) return false;
    if (OnClose) OnClose(*this);
    Hide();
    return true;
}

bool DesktopReadsRightToLeft() {
    return QGuiApplication::layoutDirection() == Qt::RightToLeft;
}

TModalHandler SetModalHandler(TModalHandler Handler) {
    return std::exchange(ModalHandler(), std::move(Handler));
}

} // namespace gui
