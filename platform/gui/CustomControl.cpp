// The painted control's widgets: a frame that lays out the client area and
// the two scroll bars, and the client widget whose events become the
// control's handlers. Handlers never let an exception into Qt's event loop:
// it is reported and the event ends there.
#include "platform/gui/CustomControl.h"

#include "platform/gui/Application.h"
#include "platform/gui/QtAccessibleText.h"
#include "platform/gui/QtDataSource.h"
#include "platform/gui/QtFont.h"
#include "platform/gui/QtKeys.h"
#include "platform/gui/QtPlainText.h"
#include "platform/gui/QtScrollBar.h"

#include "platform/rtl/CodePage.h"

#include <QAccessible>
#include <QApplication>
#include <QBasicTimer>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDrag>
#include <QDropEvent>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QStyleHints>
#include <QTimerEvent>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <map>

namespace gui {

// Cursors.h does not declare this function, so the signature here must be kept equal to the
// definition by hand.
QCursor CursorShape(TCursor Id); // Cursors.cpp

namespace {

// Qt hands out a number that no other registered event type has, so ClientArea::event can tell a
// posted control event by its type alone and cast it.
const QEvent::Type PostedEventType = static_cast<QEvent::Type>(QEvent::registerEventType());

// Carries a message number and its payload through Qt's queue. The event owns the payload until
// ClientArea::event moves it out; an event deleted undelivered frees it.
class PostedControlEvent : public QEvent {
public:
    PostedControlEvent(uint32_t message, std::unique_ptr<TPostedPayload> payload)
        : QEvent(PostedEventType), Message(message), Payload(std::move(payload)) {}
    uint32_t Message;
    std::unique_ptr<TPostedPayload> Payload;
};

// Runs a handler; an exception it raises is logged with the handler's name
// and reported, and goes no further: the event's other handlers still run.
template <class F> void Guarded(const char* what, F&& f) {
    // Callers that need a result set it before the call: after an exception effect is still deNone
    // and handled still false, so the code that follows reads a defined value.
    try {
        f();
    } catch (...) {
        qWarning("%s handler failed", what);
        ReportHandlerException(std::current_exception());
    }
}

// Returns false for the extra buttons, such as back and forward, and leaves button unset; the
// mouse events then return without calling a handler.
bool ButtonOf(Qt::MouseButton qt, TMouseButton& button) {
    switch (qt) {
    case Qt::LeftButton:
        button = mbLeft;
        return true;
    case Qt::RightButton:
        button = mbRight;
        return true;
    case Qt::MiddleButton:
        button = mbMiddle;
        return true;
    default:
        return false;
    }
}

// Relies on the four arrow codes being consecutive, from VK_LEFT to VK_DOWN.
bool IsArrow(uint16_t key) {
    return key >= VK_LEFT && key <= VK_DOWN;
}

// The widget that had the focus before the one that has it now: focus
// events come before the application's change notice, so both are kept.
struct FocusHistory {
    // QPointer turns null when its widget is destroyed, so the history does not keep a dangling
    // pointer.
    QPointer<QWidget> Current;
    QPointer<QWidget> Previous;

    static FocusHistory& Get() {
        static FocusHistory history;
        // The static initializer connects once per process, however many controls call Get. It
        // needs qApp to exist, so the first call must come after the application is made; the
        // constructor of ClientArea makes sure that recording starts before that widget can get
        // the focus.
        static const bool connected = [] {
            QObject::connect(qApp, &QApplication::focusChanged, [](QWidget* old, QWidget* now) {
                history.Previous = old;
                history.Current = now;
            });
            return true;
        }();
        (void)connected;
        return history;
    }
    // Works on either side of the change notice. When focus goes from A to B and the notice has
    // not come, Current is still A and is returned; once it has come, Current is B and Previous is
    // A, so A is returned again.
    QWidget* Before(QWidget* focused) const {
        return Current == focused ? Previous.data() : Current.data();
    }
};

} // namespace

// ---- the widgets ----

class ClientArea;

// The state shared by the control and its widgets. The widget pointers do not own: Client and the
// bars are children of Frame and are deleted with it. Bars, Infos and BarShown are indexed by
// TScrollBarKind.
struct TCustomControl::Impl {
    TCustomControl& Control;
    QWidget* Frame = nullptr;
    ClientArea* Client = nullptr;
    QScrollBar* Bars[2] = {nullptr, nullptr};
    // The control's own record of range, page and position. It decides where a bar stands; the
    // bars are set from it after each user action.
    TScrollInfo Infos[2];
    bool BarShown[2] = {false, false};
    bool Border = false;
    bool BarsLeft = false;
    std::map<uint32_t, QBasicTimer> Timers;
    // The caret: its rectangle, whether it exists and is shown, and the
    // blink phase with its timer.
    QRect Caret;
    bool CaretExists = false;
    bool CaretVisible = false;
    bool CaretOn = true;
    QBasicTimer CaretBlink;
    void CaretChanged();

    // The client size Resize was last called for: a resize is reported once,
    // whether it comes from SetBounds or, later, from the window system.
    QSize Reported{-1, -1};

    explicit Impl(TCustomControl& control) : Control(control) {}
    void LayOut();
    void ReportSize();
    void BarAction(TScrollBarKind kind, int action);
    void BarReleased(TScrollBarKind kind);
    // The highest position at which a full page still ends at Max. Min 0, Max 99 and Page 10 give
    // 90; a Page of 0 counts as 1 and gives 99. A page larger than the range gives Min, so the
    // result is never below Min, which std::clamp in SetScrollInfo and SetScrollPos requires.
    int32_t MaxPos(TScrollBarKind kind) const {
        const TScrollInfo& i = Infos[kind];
        return std::max(i.Min, i.Max - std::max(i.Page, 1) + 1);
    }
};

class ClientArea : public QWidget {
public:
    ClientArea(QWidget* parent, TCustomControl::Impl& impl) : QWidget(parent), impl_(&impl) {
        // Qt does not erase the background before a paint, which avoids flicker but means that
        // Paint must fill the whole clip rectangle itself, or old pixels stay.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
        // Without tracking, Qt sends move events only while a button is down, and MouseMove would
        // miss plain hovering.
        setMouseTracking(true);
        FocusHistory::Get();
    }
    TCustomControl& C() { return impl_->Control; }
    // The control is going: events that still come (focus out while the
    // widget is deleted) are dropped.
    void Detach() {
        // Called from the control's destructor. From here on event passes what comes to
        // QObject::event, past the handlers that use C().
        impl_ = nullptr;
        Text = nullptr;
    }
    // What assistive tools read of the control; none for a plain control.
    IAccessibleText* Text = nullptr;

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent*) override {
        if (impl_) impl_->ReportSize();
    }
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override {
        const TShiftState shift = ShiftOf(e->modifiers(), e->buttons());
        const QPoint p = e->position().toPoint();
        Guarded("MouseMove", [&] { C().MouseMove(shift, p.x(), p.y()); });
    }
    void mouseReleaseEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent*) override {
        Guarded("MouseLeave", [&] { C().MouseLeave(); });
    }
    void wheelEvent(QWheelEvent* e) override {
        const QPoint p = e->position().toPoint();
        bool handled = false;
        Guarded("MouseWheel", [&] {
            handled = C().MouseWheel(ShiftOf(e->modifiers(), e->buttons()), e->angleDelta().y(),
                                     {p.x(), p.y()});
        });
        // An unaccepted wheel event goes on to the parent widget, so a control that returns false,
        // or whose handler raises, lets a scrolling parent take it.
        e->setAccepted(handled);
    }
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override {
        uint16_t key = VirtualKey(e->key());
        // A key without a virtual code is left to the parent widget, and KeyUp is not called for
        // it.
        if (!key) return e->ignore();
        Guarded("KeyUp", [&] { C().KeyUp(key, ShiftOf(e->modifiers(), {})); });
    }
    // QWidget asks this before it delivers Tab as a key press. Returning false keeps the focus
    // here and lets Tab reach keyPressEvent; otherwise the focus moves and no KeyDown comes.
    bool focusNextPrevChild(bool next) override {
        if (C().GetDlgCode() & (dlgcWantTab | dlgcWantAllKeys)) return false;
        return QWidget::focusNextPrevChild(next);
    }
    void focusInEvent(QFocusEvent* e) override {
        TWinControl* previous = TWinControl::ControlOfWidget(FocusHistory::Get().Before(this));
        // Set before FocusIn runs, so that the handler can already ask whether a mouse click
        // brought the focus.
        C().focusByMouse_ = e->reason() == Qt::MouseFocusReason;
        // A previous widget that belongs to this same control is passed as nullptr, so a handler
        // does not see its own control as the one that lost the focus.
        Guarded("FocusIn", [&] { C().FocusIn(previous == &C() ? nullptr : previous); });
    }
    void focusOutEvent(QFocusEvent*) override {
        Guarded("FocusOut", [&] { C().FocusOut(); });
    }
    void contextMenuEvent(QContextMenuEvent* e) override {
        const bool keyboard = e->reason() == QContextMenuEvent::Keyboard;
        // The position -1, -1 tells the handler that the keyboard asked for the menu and there is
        // no mouse point; keyPressEvent passes the same for Shift+F10.
        const TPoint pos = keyboard ? TPoint{-1, -1} : TPoint{e->pos().x(), e->pos().y()};
        bool handled = false;
        Guarded("ContextPopup", [&] { C().ContextPopup(pos, handled); });
        // Accepted whatever handled says, so the request does not go on to the parent and open a
        // second menu there.
        e->accept();
    }
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override {
        // The input method places its candidate window by this rectangle. Without a caret the
        // question falls to QWidget, and ImEnabled below answers false, so text composition
        // depends on CreateCaret having been called.
        if (query == Qt::ImCursorRectangle && impl_ && impl_->CaretExists) return impl_->Caret;
        if (query == Qt::ImEnabled) return impl_ && impl_->CaretExists;
        if (query == Qt::ImFont) {
            TFont font;
            bool own = false;
            Guarded("InputMethodFont", [&] { own = impl_->Control.InputMethodFont(font); });
            // The font counts only when InputMethodFont returns true; on false, or after an
            // exception, QWidget answers with the widget's own font.
            if (own) return QtFontOf(font);
        }
        return QWidget::inputMethodQuery(query);
    }
    void inputMethodEvent(QInputMethodEvent* e) override {
        const QString text = e->commitString();
        // Only committed text is passed on. An event that merely changes the text being composed
        // has an empty commit string and calls no handler.
        if (!text.isEmpty())
            Guarded("InputMethodCommit", [&] {
                // QString holds UTF-16, so its buffer is viewed as char16_t without a copy. The
                // view is valid during the call only; a handler that keeps the text must copy it.
                C().InputMethodCommit({reinterpret_cast<const char16_t*>(text.utf16()),
                                       static_cast<size_t>(text.size())});
            });
        e->accept();
    }
    void dragEnterEvent(QDragEnterEvent* e) override {
        // Starts as a refusal, so an exception in the handler rejects the drag. The move and drop
        // events below do the same.
        uint32_t effect = deNone;
        const QPoint p = e->position().toPoint();
        Guarded("DragEnter", [&] {
            effect = C().DragEnter(DataSourceOf(e->mimeData()), {p.x(), p.y()},
                                   ShiftOf(e->modifiers(), e->buttons()),
                                   uint32_t(e->possibleActions().toInt()));
        });
        Answer(*e, effect);
    }
    void dragMoveEvent(QDragMoveEvent* e) override {
        uint32_t effect = deNone;
        const QPoint p = e->position().toPoint();
        Guarded("DragOver", [&] {
            effect = C().DragOver({p.x(), p.y()}, ShiftOf(e->modifiers(), e->buttons()),
                                  uint32_t(e->possibleActions().toInt()));
        });
        Answer(*e, effect);
    }
    void dragLeaveEvent(QDragLeaveEvent*) override {
        Guarded("DragLeave", [&] { C().DragLeave(); });
    }
    void dropEvent(QDropEvent* e) override {
        uint32_t effect = deNone;
        const QPoint p = e->position().toPoint();
        Guarded("Drop", [&] {
            effect = C().Drop(DataSourceOf(e->mimeData()), {p.x(), p.y()},
                              ShiftOf(e->modifiers(), e->buttons()),
                              uint32_t(e->possibleActions().toInt()));
        });
        Answer(*e, effect);
    }
    // The effect goes to Qt without translation, so the control's effect values have to equal
    // those of Qt::DropAction. The action is set before the event is accepted, so the drag source
    // learns which one was chosen.
    static void Answer(QDropEvent& e, uint32_t effect) {
        if (effect == deNone) return e.ignore();
        e.setDropAction(static_cast<Qt::DropAction>(effect));
        e.accept();
    }
    void timerEvent(QTimerEvent* e) override {
        // The caret's blink timer shares this widget with the control's timers and is told apart
        // by its id. Each tick flips the phase and repaints the caret's rectangle alone.
        if (impl_ && e->timerId() == impl_->CaretBlink.timerId()) {
            impl_->CaretOn = !impl_->CaretOn;
            update(impl_->Caret);
            return;
        }
        for (auto& [id, timer] : impl_->Timers)
            if (timer.timerId() == e->timerId()) {
                // Copied because the handler may call KillTimer for this same id, which erases the
                // map entry that id refers to. For the same reason the loop is left right after
                // the call and does not step on from an erased entry.
                const uint32_t which = id;
                Guarded("Timer", [&] { C().Timer(which); });
                return;
            }
        QWidget::timerEvent(e);
    }

private:
    TCustomControl::Impl* impl_;
};

// The outer widget: border, scroll bars and the client area between them.
class FrameArea : public QWidget {
public:
    TCustomControl::Impl* Owner = nullptr; // set once the control has its impl

protected:
    void resizeEvent(QResizeEvent*) override {
        // Qt can resize the frame before the control has its Impl and after the destructor has
        // cleared Owner; both cases are skipped.
        if (Owner) Owner->LayOut();
    }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), palette().window());
        if (Owner && Owner->Border) {
            painter.setPen(palette().color(QPalette::Dark));
            // A one pixel pen draws the right and bottom edges at x + width and y + height. For a
            // frame 185 wide the last column is 184, so the rectangle is made one smaller to keep
            // those edges inside.
            painter.drawRect(rect().adjusted(0, 0, -1, -1));
        }
    }
};

bool ClientArea::event(QEvent* e) {
    // After Detach the widget's own event methods must not run, since they reach the control
    // through impl_. QObject::event still does the basic object handling.
    if (!impl_) return QObject::event(e);
    if (e->type() == PostedEventType) {
        auto* posted = static_cast<PostedControlEvent*>(e);
        // The payload moves to a local owner first, so it is freed at the end of this block even
        // when the handler raises before taking it.
        std::unique_ptr<TPostedPayload> payload = std::move(posted->Payload);
        Guarded("PostedEvent", [&] { C().PostedEvent(posted->Message, std::move(payload)); });
        return true;
    }
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        std::string hint;
        Guarded("Hint", [&] { hint = C().HintAt({help->pos().x(), help->pos().y()}); });
        // An empty hint, also the result of an exception in HintAt, takes down a tip that is still
        // open from another place in the control.
        if (hint.empty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(),
                               QtPlainTip(QString::fromStdU16String(rtl::AnsiToUnicode(hint))),
                               this);
        return true;
    }
    if (e->type() == QEvent::ShortcutOverride) {
        // A control that wants every key gets it before shortcuts do.
        auto* key = static_cast<QKeyEvent*>(e);
        // Accepting this event makes Qt deliver the key as an ordinary key press instead of
        // running a shortcut. Keys that VirtualKey cannot name are not claimed.
        uint32_t code = 0;
        Guarded("GetDlgCode", [&] { code = C().GetDlgCode(); });
        if ((code & dlgcWantAllKeys) && VirtualKey(key->key())) {
            e->accept();
            return true;
        }
    }
    return QWidget::event(e);
}

void ClientArea::paintEvent(QPaintEvent* e) {
    QPainter painter(this);
    TCanvas canvas(painter);
    const QRect r = e->rect();
    Guarded("Paint", [&] {
        // TRect ends are exclusive, while QRect::right() is left + width - 1. The ends are
        // therefore computed from the size: left 10 and width 5 give 15, not 14.
        C().Paint(canvas, {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()});
    });
    // The caret goes on top of what Paint drew, and only while this widget has the focus and the
    // blink phase is on.
    if (impl_ && impl_->CaretVisible && impl_->CaretOn && hasFocus() &&
        impl_->Caret.intersects(r)) {
        // XOR with white inverts the pixels below, so the caret shows on light and dark
        // backgrounds alike. It is erased by repainting its rectangle without it.
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter.fillRect(impl_->Caret, Qt::white);
    }
}

// Called after each change of the caret. It restarts the blink with the caret on, so a caret that
// moves while the user types stays visible instead of vanishing in an off phase.
void TCustomControl::Impl::CaretChanged() {
    CaretOn = true;
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    // The flash time covers one on and one off phase, so 1000 ms gives a tick every 500 ms. At
    // zero or below the user wants no blinking: the timer stops and the caret stays on.
    if (CaretVisible && flash > 0)
        CaretBlink.start(flash / 2, Client);
    else
        CaretBlink.stop();
    Client->setAttribute(Qt::WA_InputMethodEnabled, CaretExists);
    if (CaretExists && Client->hasFocus())
        QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle);
}

// A new caret starts hidden, at the place of the former one, and shows after ShowCaret. The former
// rectangle is marked for repaint before the size changes, since its old extent is lost
// afterwards. Sizes below 1 become 1.
void TCustomControl::CreateCaret(int32_t Width, int32_t Height) {
    Impl& i = *impl_;
    i.Client->update(i.Caret);
    i.Caret.setSize(QSize(std::max(Width, 1), std::max(Height, 1)));
    i.CaretExists = true;
    i.CaretVisible = false;
    i.CaretChanged();
}

void TCustomControl::DestroyCaret() {
    Impl& i = *impl_;
    if (!i.CaretExists) return;
    i.Client->update(i.Caret);
    i.CaretExists = i.CaretVisible = false;
    i.CaretChanged();
}

void TCustomControl::SetCaretPos(int32_t X, int32_t Y) {
    Impl& i = *impl_;
    if (!i.CaretExists) return;
    // Both the old and the new place must be repainted: the first update removes the caret where
    // it was, the second draws it where it goes.
    i.Client->update(i.Caret);
    i.Caret.moveTo(X, Y);
    i.Client->update(i.Caret);
    i.CaretChanged();
}

void TCustomControl::ShowCaret() {
    Impl& i = *impl_;
    if (!i.CaretExists) return;
    i.CaretVisible = true;
    i.Client->update(i.Caret);
    i.CaretChanged();
}

void TCustomControl::HideCaret() {
    Impl& i = *impl_;
    // CaretExists stays set, so the input method remains enabled while the caret is merely hidden;
    // DestroyCaret is what turns it off.
    if (!i.CaretVisible) return;
    i.CaretVisible = false;
    i.Client->update(i.Caret);
    i.CaretChanged();
}

bool TCustomControl::CaretShown() const {
    return impl_->CaretExists && impl_->CaretVisible;
}

// Gives an empty rectangle without a caret, although Caret itself keeps its last place. A hidden
// caret still has its rectangle.
TRect TCustomControl::CaretRect() const {
    const QRect& c = impl_->Caret;
    if (!impl_->CaretExists) return {};
    return {c.left(), c.top(), c.left() + c.width(), c.top() + c.height()};
}

void ClientArea::mousePressEvent(QMouseEvent* e) {
    TMouseButton button;
    if (!ButtonOf(e->button(), button)) return;
    const QPoint p = e->position().toPoint();
    const TShiftState shift = ShiftOf(e->modifiers(), e->buttons());
    Guarded("MouseDown", [&] { C().MouseDown(button, shift, p.x(), p.y()); });
}

// Qt sends this event in place of the second press. A left double click thus runs MouseDown,
// MouseUp, Click, DblClick, MouseDown with ssDouble, MouseUp and Click, in that order.
void ClientArea::mouseDoubleClickEvent(QMouseEvent* e) {
    TMouseButton button;
    if (!ButtonOf(e->button(), button)) return;
    const QPoint p = e->position().toPoint();
    TShiftState shift = ShiftOf(e->modifiers(), e->buttons());
    shift.Include(ssDouble);
    // DblClick takes no position, so the place is stored before the call for handlers that need
    // it.
    C().dblClickPos_ = {p.x(), p.y()};
    Guarded("DblClick", [&] {
        if (button == mbLeft) C().DblClick();
    });
    Guarded("MouseDown", [&] { C().MouseDown(button, shift, p.x(), p.y()); });
}

void ClientArea::mouseReleaseEvent(QMouseEvent* e) {
    TMouseButton button;
    if (!ButtonOf(e->button(), button)) return;
    const QPoint p = e->position().toPoint();
    // On a release, Qt's buttons() no longer holds the button that went up, so a handler must use
    // Button to learn which one it was.
    const TShiftState shift = ShiftOf(e->modifiers(), e->buttons());
    Guarded("MouseUp", [&] { C().MouseUp(button, shift, p.x(), p.y()); });
    // A click needs the left button to come up inside the client area; dragging out before the
    // release cancels it. Click follows MouseUp, also when MouseUp raised.
    if (button == mbLeft && rect().contains(p)) Guarded("Click", [&] { C().Click(); });
}

// The order is fixed: keys the control does not want go back to Qt, then KeyDown, then Enter and
// Escape to the window, then the context menu key, and the typed text last.
void ClientArea::keyPressEvent(QKeyEvent* e) {
    const QString text = e->text();
    // A key that types comes down first even when Qt cannot name it.
    uint16_t key = VirtualKey(e->key());
    // The test against the space keeps control characters out: an unnamed key whose text starts
    // below it gets no KeyDown.
    if (!key && !text.isEmpty() && text.at(0) >= QChar(u' ')) key = VK_PACKET;
    const TShiftState shift = ShiftOf(e->modifiers(), {});
    uint32_t code = 0;
    Guarded("GetDlgCode", [&] { code = C().GetDlgCode(); });
    const bool all = code & dlgcWantAllKeys;
    // Unwanted arrows and Tab are ignored before KeyDown, so the parent can use them and the
    // handler does not see them. Ctrl+Tab passes even without dlgcWantTab.
    if ((IsArrow(key) && !all && !(code & dlgcWantArrows)) ||
        (key == VK_TAB && !all && !(code & dlgcWantTab) && !shift.Contains(ssCtrl)))
        return e->ignore();
    // KeyDown takes key by reference and the tests below use what it leaves there. A handler that
    // sets key to 0 on Enter thereby keeps Enter from the window's default button.
    if (key) Guarded("KeyDown", [&] { C().KeyDown(key, shift); });
    // Enter and Escape of a control that does not ask for every key are its
    // window's, after its own handlers: a dialog presses its default or
    // cancel button with them.
    if (!all && (key == VK_RETURN || key == VK_ESCAPE)) return e->ignore();
    // Shift+F10 asks for the context menu, as the menu key does.
    if (key == VK_F1 + 9 && shift == TShiftState{ssShift}) {
        bool handled = false;
        Guarded("ContextPopup", [&] { C().ContextPopup({-1, -1}, handled); });
        return;
    }
    // Alt without Ctrl makes a key the menus' (Ctrl with Alt is AltGr on
    // some desktops, which types): its character is not typed.
    const bool menuKey = shift.Contains(ssAlt) && !shift.Contains(ssCtrl);
    if (!text.isEmpty() && !menuKey)
        Guarded("TextInput", [&] {
            C().TextInput({reinterpret_cast<const char16_t*>(text.utf16()),
                           static_cast<size_t>(text.size())});
        });
}

// Reached from SetBounds and from the client's resize event; whichever comes second finds the size
// unchanged and stops. The first call reports because Reported starts at -1, -1.
void TCustomControl::Impl::ReportSize() {
    if (Client->size() == Reported) return;
    // Stored before the handler runs, so a Resize that sets the same bounds again does not call
    // itself without end.
    Reported = Client->size();
    Guarded("Resize", [&] { Control.Resize(); });
}

// Places the client area and the bars inside the border. A 185 by 89 frame with a border and a
// vertical bar 16 wide has an inner width of 183: the client gets x 1 and width 167, the bar x
// 168. With BarsLeft the bar is at 1 and the client at 17.
void TCustomControl::Impl::LayOut() {
    const QSize size = Frame->size();
    const int border = Border ? 1 : 0;
    const bool v = BarShown[sbVertical], h = BarShown[sbHorizontal];
    const int vw = v ? Bars[sbVertical]->sizeHint().width() : 0;
    const int hh = h ? Bars[sbHorizontal]->sizeHint().height() : 0;
    const int inner = size.width() - 2 * border, innerH = size.height() - 2 * border;
    const int clientX = border + (BarsLeft ? vw : 0);
    // Kept at zero or more, as a frame smaller than its border and bars would give a negative
    // size.
    const int clientW = std::max(0, inner - vw), clientH = std::max(0, innerH - hh);
    Client->setGeometry(clientX, border, clientW, clientH);
    Bars[sbVertical]->setVisible(v);
    Bars[sbHorizontal]->setVisible(h);
    if (v) Bars[sbVertical]->setGeometry(BarsLeft ? border : border + clientW, border, vw, clientH);
    if (h) Bars[sbHorizontal]->setGeometry(clientX, border + clientH, clientW, hh);
}

// Qt emits actionTriggered after it has moved the slider position and before it takes it over as
// the value, so sliderPosition() is the place the action asks for.
void TCustomControl::Impl::BarAction(TScrollBarKind kind, int action) {
    QScrollBar* bar = Bars[kind];
    const int proposed = bar->sliderPosition();
    TScrollCode code;
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
        code = scLineDown;
        break;
    case QAbstractSlider::SliderSingleStepSub:
        code = scLineUp;
        break;
    case QAbstractSlider::SliderPageStepAdd:
        code = scPageDown;
        break;
    case QAbstractSlider::SliderPageStepSub:
        code = scPageUp;
        break;
    case QAbstractSlider::SliderToMinimum:
        code = scTop;
        break;
    case QAbstractSlider::SliderToMaximum:
        code = scBottom;
        break;
    default:
        return; // dragging the thumb comes as sliderMoved and sliderReleased
    }
    // Puts the slider back where it was, so the handler meets an unmoved bar and decides itself
    // whether to go to proposed.
    bar->setSliderPosition(bar->value());
    Guarded("Scroll", [&] {
        Control.Scroll(kind, code, proposed);
        Control.Scroll(kind, scEndScroll, proposed);
    });
    // Qt makes the slider position its value once this slot returns. Setting it to Infos here lets
    // the position the handler chose win; if the handler did nothing, the bar stays where it was.
    bar->setSliderPosition(Infos[kind].Pos);
}

// The end of a thumb drag. During the drag sliderMoved sent scTrack; now scPosition gives the
// final place and scEndScroll closes the action.
void TCustomControl::Impl::BarReleased(TScrollBarKind kind) {
    QScrollBar* bar = Bars[kind];
    const int released = bar->sliderPosition();
    Guarded("Scroll", [&] {
        Control.Scroll(kind, scPosition, released);
        Control.Scroll(kind, scEndScroll, released);
    });
    // Value and slider position must agree when this returns, since Qt applies a position that
    // differs from the value after the release. When the handler set no position, the thumb jumps
    // back to Infos.
    bar->setValue(Infos[kind].Pos);
    bar->setSliderPosition(Infos[kind].Pos);
}

// ---- the control ----

RTL_DEFINE_CLASS(TCustomControl, TWinControl);

namespace {
// The client area, which takes the keyboard focus, answers the tools.
QAccessibleInterface* ClientAreaAccessible(const QString&, QObject* Object) {
    // Qt offers the factory other objects too; nullptr for those leaves them to the other
    // factories.
    auto* area = dynamic_cast<ClientArea*>(Object);
    if (!area) return nullptr;
    // Text is read through the function at the time of use, so a later SetAccessibleText takes
    // effect and Detach makes it null.
    return NewAccessibleText(area, [area] { return area->Text; });
}
} // namespace

// Builds the frame first, through the base, and then the shared state, the client area and the two
// bars as the frame's children.
TCustomControl::TCustomControl()
    : TWinControl(NewWidget<FrameArea>(), true), impl_(std::make_unique<Impl>(*this)) {
    // The factory serves the whole process, so the static initializer installs it for the first
    // control alone.
    static const bool accessible = [] {
        QAccessible::installFactory(&ClientAreaAccessible);
        return true;
    }();
    (void)accessible;
    impl_->Frame = Widget();
    impl_->Client = new ClientArea(Widget(), *impl_);
    for (TScrollBarKind kind : {sbHorizontal, sbVertical}) {
        auto* bar = new LazyScrollBar(kind == sbVertical ? Qt::Vertical : Qt::Horizontal, Widget());
        // The bar never moves by itself: the handler of Scroll sets it.
        bar->setTracking(false);
        bar->setFocusPolicy(Qt::NoFocus);
        bar->hide();
        // These connections hold this and use impl_, so the destructor cuts them before the bars
        // are deleted.
        QObject::connect(bar, &QAbstractSlider::actionTriggered,
                         [this, kind](int action) { impl_->BarAction(kind, action); });
        QObject::connect(bar, &QAbstractSlider::sliderMoved, [this, kind](int pos) {
            Guarded("Scroll", [&] { Scroll(kind, scTrack, pos); });
        });
        QObject::connect(bar, &QAbstractSlider::sliderReleased,
                         [this, kind] { impl_->BarReleased(kind); });
        impl_->Bars[kind] = bar;
    }
    // Set once both bars and the client exist, because the frame's resize event runs LayOut, which
    // uses all three.
    static_cast<FrameArea*>(Widget())->Owner = impl_.get();
    SetClientWidget(impl_->Client);
    // Runs LayOut and ReportSize inside the constructor. A Resize of a derived class is not
    // reached from here, and as the size is now recorded, setting the same size later reports
    // nothing.
    SetBounds(0, 0, 185, 89);
    impl_->LayOut();
}

void TCustomControl::SetAccessibleText(IAccessibleText* Text) {
    impl_->Client->Text = Text;
}

void TCustomControl::SetBounds(int32_t Left, int32_t Top, int32_t Width, int32_t Height) {
    TWinControl::SetBounds(Left, Top, Width, Height);
    // A hidden widget gets its resize events only when it is shown; the
    // control's client area and Resize follow the bounds at once, as the
    // controls placed and measured before they are shown expect.
    impl_->LayOut();
    // Must follow LayOut, which gives the client the new size that is compared here.
    impl_->ReportSize();
}

TCustomControl::~TCustomControl() {
    // The widgets go with the frame (in the base); they must not call back.
    static_cast<FrameArea*>(Widget())->Owner = nullptr;
    for (auto& [id, timer] : impl_->Timers)
        timer.stop();
    for (QScrollBar* bar : impl_->Bars)
        QObject::disconnect(bar, nullptr, nullptr, nullptr);
    impl_->Client->Detach();
}

int32_t TCustomControl::ClientWidth() const {
    return impl_->Client->width();
}

int32_t TCustomControl::ClientHeight() const {
    return impl_->Client->height();
}

TPoint TCustomControl::ClientToScreen(TPoint P) const {
    const QPoint g = impl_->Client->mapToGlobal(QPoint(P.X, P.Y));
    return {g.x(), g.y()};
}

TPoint TCustomControl::ScreenToClient(TPoint P) const {
    const QPoint c = impl_->Client->mapFromGlobal(QPoint(P.X, P.Y));
    return {c.x(), c.y()};
}

TPoint TCustomControl::CursorPos() const {
    const QPoint g = QCursor::pos();
    // The result can be negative or beyond the client size, since the mouse may be outside the
    // control.
    return ScreenToClient({g.x(), g.y()});
}

TShiftState TCustomControl::CurrentShiftState() {
    // Asks for the keys and buttons as they are now, for callers outside an event; the event
    // methods take the state stored in their event instead.
    return ShiftOf(QGuiApplication::queryKeyboardModifiers(), QGuiApplication::mouseButtons());
}

int32_t TCustomControl::WheelScrollLines() {
    return QApplication::wheelScrollLines();
}

uint32_t TCustomControl::DoubleClickTime() {
    return static_cast<uint32_t>(QApplication::doubleClickInterval());
}

int32_t TCustomControl::ScrollBarSize() {
    // The style belongs to the application object, so that must exist before the style is asked;
    // the size can thus be read before any control is made.
    EnsureWidgetApplication();
    return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

bool TCustomControl::GetBorder() const {
    return impl_->Border;
}

void TCustomControl::SetBorder(bool Value) {
    impl_->Border = Value;
    impl_->LayOut();
    // The frame paints the border itself, and LayOut alone need not repaint it.
    Widget()->update();
}

bool TCustomControl::GetScrollBarsLeft() const {
    return impl_->BarsLeft;
}

void TCustomControl::SetScrollBarsLeft(bool Value) {
    impl_->BarsLeft = Value;
    impl_->LayOut();
}

void TCustomControl::Invalidate() {
    // Marks the area and returns; Qt joins several marks into one later paint. Update paints what
    // is marked at once, and Refresh paints the whole client area at once.
    impl_->Client->update();
}

void TCustomControl::InvalidateRect(const TRect& R) {
    impl_->Client->update(R.Left, R.Top, R.Width(), R.Height());
}

void TCustomControl::Update() {
    // Paints the marked region now when the window is shown.
    if (impl_->Client->isVisible())
        QCoreApplication::sendPostedEvents(impl_->Client->window(), QEvent::UpdateRequest);
}

void TCustomControl::Refresh() {
    if (impl_->Client->isVisible()) impl_->Client->repaint();
}

void TCustomControl::ScrollClient(int32_t Dx, int32_t Dy) {
    if (Dx == 0 && Dy == 0) return;
    ClientArea* client = impl_->Client;
    // With a rectangle, the children are not moved: their owner places them.
    client->scroll(Dx, Dy, client->rect());
    Update();
}

// Stores the record, sets the bar from it and shows or hides the bar. With DisableNoScroll a bar
// that has nothing to scroll stays visible but disabled.
void TCustomControl::SetScrollInfo(TScrollBarKind Kind, const TScrollInfo& Info,
                                   bool DisableNoScroll) {
    QScrollBar* bar = impl_->Bars[Kind];
    TScrollInfo& info = impl_->Infos[Kind];
    info = Info;
    const int32_t maxPos = impl_->MaxPos(Kind);
    // With Min 0, Max 99 and Page 10, a Pos of 95 is stored as 90. GetScrollInfo then returns the
    // corrected value.
    info.Pos = std::clamp(Info.Pos, info.Min, maxPos);
    // The range counts both ends: 0 to 9 holds ten positions and fits a Page of 10, and 9 >= 10 is
    // false, so nothing scrolls. With Max 10 it does. The wider type keeps the subtraction from
    // overflowing on extreme ranges.
    const bool scrollable = int64_t(info.Max) - info.Min >= std::max(info.Page, 1);
    {
        // While the thumb is held, setSliderPosition emits sliderMoved, which would call Scroll
        // again from inside the handler that set the position.
        const QSignalBlocker block(bar);
        bar->setRange(info.Min, maxPos);
        bar->setPageStep(std::max(info.Page, 1));
        bar->setValue(info.Pos);
        bar->setSliderPosition(info.Pos);
    }
    bar->setEnabled(scrollable);
    const bool show = scrollable || DisableNoScroll;
    // The layout runs only on a change, as it resizes the client area and can lead to Resize.
    if (show != impl_->BarShown[Kind]) {
        impl_->BarShown[Kind] = show;
        impl_->LayOut();
    }
}

TScrollInfo TCustomControl::GetScrollInfo(TScrollBarKind Kind) const {
    return impl_->Infos[Kind];
}

// Returns the position really set, which differs from Pos when that was out of range; callers
// should scroll by the result. It does not call Scroll.
int32_t TCustomControl::SetScrollPos(TScrollBarKind Kind, int32_t Pos) {
    TScrollInfo& info = impl_->Infos[Kind];
    info.Pos = std::clamp(Pos, info.Min, impl_->MaxPos(Kind));
    QScrollBar* bar = impl_->Bars[Kind];
    // Usually called from Scroll itself, so the bar's signals are held back here for the same
    // reason as in SetScrollInfo.
    const QSignalBlocker block(bar);
    bar->setValue(info.Pos);
    bar->setSliderPosition(info.Pos);
    return info.Pos;
}

// Changes the visibility and not the range. The next SetScrollInfo decides again by its own rule
// and can undo this.
void TCustomControl::ShowScrollBar(TScrollBarKind Kind, bool Show) {
    if (Show == impl_->BarShown[Kind]) return;
    impl_->BarShown[Kind] = Show;
    impl_->LayOut();
}

bool TCustomControl::ScrollBarVisible(TScrollBarKind Kind) const {
    return impl_->BarShown[Kind];
}

// A hidden bar counts as disabled, whatever state its widget has.
bool TCustomControl::ScrollBarEnabled(TScrollBarKind Kind) const {
    return impl_->BarShown[Kind] && impl_->Bars[Kind]->isEnabled();
}

void TCustomControl::SetTimer(uint32_t Id, uint32_t IntervalMs) {
    // An id already in use is restarted with the new interval instead of getting a second timer.
    // The timer repeats until KillTimer.
    impl_->Timers[Id].start(static_cast<int>(IntervalMs), impl_->Client);
}

void TCustomControl::KillTimer(uint32_t Id) {
    // An unknown id is ignored, so a timer may be killed twice.
    auto it = impl_->Timers.find(Id);
    if (it == impl_->Timers.end()) return;
    it->second.stop();
    impl_->Timers.erase(it);
}

bool TCustomControl::TimerActive(uint32_t Id) const {
    auto it = impl_->Timers.find(Id);
    return it != impl_->Timers.end() && it->second.isActive();
}

bool TCustomControl::GetMouseCapture() const {
    return QWidget::mouseGrabber() == impl_->Client;
}

void TCustomControl::SetMouseCapture(bool Value) {
    if (Value)
        impl_->Client->grabMouse();
    else if (GetMouseCapture())
        impl_->Client->releaseMouse();
}

bool TCustomControl::Focused() const {
    return impl_->Client->hasFocus();
}

void TCustomControl::SetCursor(TCursor Value) {
    // Setting the number already in use does nothing, so a custom cursor registered anew under
    // that number is not picked up until another cursor has been set in between.
    if (Value == cursor_) return;
    cursor_ = Value;
    if (Value == crDefault)
        impl_->Client->unsetCursor();
    else
        impl_->Client->setCursor(CursorShape(Value));
}

void TCustomControl::SetHint(const std::string& Value) {
    hint_ = Value;
}

void TCustomControl::SetAcceptDrops(bool Value) {
    impl_->Client->setAcceptDrops(Value);
}

uint32_t TCustomControl::StartDrag(std::shared_ptr<TDragData> Data, uint32_t Allowed) {
    auto* drag = new QDrag(impl_->Client); // deleted by Qt after the loop
    drag->setMimeData(NewMimeDataOf(std::move(Data)));
    // exec runs its own event loop and returns when the drag ends, so other handlers of the
    // control can run meanwhile. The mask keeps Qt's copy, move and link bits (1, 2 and 4): an
    // Allowed of 9 becomes 1. A refused or cancelled drag returns 0.
    return uint32_t(drag->exec(Qt::DropActions::fromInt(int(Allowed & 7))));
}

// Returns at once; Target's PostedEvent runs later from the event loop. The payload belongs to the
// event from here on.
void TCustomControl::PostEvent(TCustomControl& Target, uint32_t Message,
                               std::unique_ptr<TPostedPayload> Payload) {
    // Qt deletes the events still queued for a destroyed receiver, and the
    // payload with them.
    QCoreApplication::postEvent(Target.impl_->Client,
                                new PostedControlEvent(Message, std::move(Payload)));
}

// The plain background. A derived Paint that does not call this has to cover ClipRect itself, as
// Qt erases nothing beforehand.
void TCustomControl::Paint(TCanvas& Canvas, const TRect& ClipRect) {
    Canvas.Brush.Style = bsSolid;
    Canvas.Brush.Color = clWindow;
    Canvas.FillRect(ClipRect);
}

void TCustomControl::Resize() {
    if (OnResize) OnResize(*this);
}

void TCustomControl::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    if (OnMouseDown) OnMouseDown(*this, Button, Shift, X, Y);
}

void TCustomControl::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
    if (OnMouseMove) OnMouseMove(*this, Shift, X, Y);
}

void TCustomControl::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    if (OnMouseUp) OnMouseUp(*this, Button, Shift, X, Y);
}

void TCustomControl::Click() {
    if (OnClick) OnClick(*this);
}

void TCustomControl::DblClick() {
    if (OnDblClick) OnDblClick(*this);
}

// Not handled by default, so wheelEvent leaves the event to the parent.
bool TCustomControl::MouseWheel(TShiftState, int32_t, TPoint) {
    return false;
}

void TCustomControl::KeyDown(uint16_t& Key, TShiftState Shift) {
    if (OnKeyDown) OnKeyDown(*this, Key, Shift);
}

void TCustomControl::KeyUp(uint16_t& Key, TShiftState Shift) {
    if (OnKeyUp) OnKeyUp(*this, Key, Shift);
}

void TCustomControl::KeyPress(char16_t& Key) {
    if (OnKeyPress) OnKeyPress(*this, Key);
}

// Calls KeyPress once for each UTF-16 unit, so a character outside the basic plane, such as an
// emoji, comes as two calls. The key is a copy: what a handler writes to it is dropped here.
void TCustomControl::TextInput(std::u16string_view Text) {
    for (char16_t unit : Text) {
        char16_t key = unit;
        KeyPress(key);
    }
}

// The default ignores the control that had the focus; a derived class that needs it overrides
// this.
void TCustomControl::FocusIn(TWinControl*) {
    if (OnEnter) OnEnter(*this);
}

void TCustomControl::FocusOut() {
    if (OnExit) OnExit(*this);
}

void TCustomControl::ContextPopup(TPoint Pos, bool& Handled) {
    if (OnContextPopup) OnContextPopup(*this, Pos, Handled);
}

} // namespace gui
