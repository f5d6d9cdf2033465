// Controls and their widgets: the application object, class registration,
// parents and owned children, bounds, visibility, focus, and the
// properties each class shows through its widget.
#include "platform/gui/Controls.h"
#include "platform/gui/QtFont.h"

#include "platform/gui/Application.h"
#include "platform/gui/Beep.h"

#include "platform/gui/Colors.h"
#include "platform/gui/Forms.h"
#include "platform/gui/QtKeys.h"
#include "platform/gui/QtPlainText.h"
#include "platform/rtl/CodePage.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QVariant>
#include <QWheelEvent>
#include <algorithm>
#include <cctype>

namespace gui {

namespace {
// The desktop's event sounds are its sound theme's, which the desktop's
// event-sound player plays by name ("MenuPopup" is "menu-popup"); without
// the player there is no sound.
void PlayThemeSound(const std::string& Name) {
    // Looked up once per run; a player installed later is not noticed until the program starts
    // again.
    static const QString player = QStandardPaths::findExecutable("canberra-gtk-play");
    if (player.isEmpty()) return;
    std::string id;
    for (char c : Name) {
        // A hyphen goes before each capital but a leading one, so "SystemHand" becomes
        // "system-hand". The casts matter because the character functions are undefined for
        // negative char values.
        if (std::isupper(static_cast<unsigned char>(c)) && !id.empty()) id += '-';
        id += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    QProcess::startDetached(player, {"--id=" + QString::fromStdString(id)});
}

// The application object: whatever a handler, a filter or a posted call
// raises ends with the event it came from and is reported.
class TGuardedApplication : public QApplication {
public:
    using QApplication::QApplication;
    // Exceptions must not travel through Qt's event loop, so they stop here. False tells Qt that
    // the receiver did not handle the event.
    bool notify(QObject* Receiver, QEvent* Event) override {
        try {
            return QApplication::notify(Receiver, Event);
        } catch (...) {
            ReportHandlerException(std::current_exception());
            return false;
        }
    }
};

} // namespace

// NewWidget calls this before it makes a widget, since Qt cannot construct one without a
// QApplication. Repeated calls are harmless: the handlers are set once, and an application that
// exists is kept.
void EnsureWidgetApplication() {
    // With widgets there is an application to sound the platform's beep.
    static const bool beep = [] {
        SetDefaultBeepHandler([](uint32_t) { QApplication::beep(); });
        SetDefaultSystemSoundHandler(&PlayThemeSound);
        return true;
    }();
    (void)beep;
    if (QCoreApplication* app = QCoreApplication::instance()) {
        if (!qobject_cast<QApplication*>(app))
            throw rtl::Exception("Controls need a widget application");
        return;
    }
    // QApplication keeps references to argc and argv for its whole life, so they are static rather
    // than locals of this call.
    static int argc = 1;
    static char name[] = "qvchat";
    static char* argv[] = {name, nullptr};
    // Never destroyed: at exit Qt's own registries (of input devices, which
    // a shown dialog creates) may already be gone.
    static QApplication* app = new TGuardedApplication(argc, argv);
    (void)app;
}

// Has to run before a stream with such children is read, because ReadChildren finds classes by
// name in the registry.
void RegisterControlClasses() {
    static const bool once = [] {
        rtl::RegisterClass(TButton::StaticClass());
        rtl::RegisterClass(TEdit::StaticClass());
        rtl::RegisterClass(TPanel::StaticClass());
        return true;
    }();
    (void)once;
}

namespace {

// The widget of a panel: a raised frame in the panel's colour with its
// caption in the middle.
class PanelWidget : public QFrame {
public:
    PanelWidget() {
        setFrameStyle(QFrame::Panel | QFrame::Raised);
        // Without this, Qt would not paint the palette's window colour, which is where
        // TPanel::SetColor puts the panel's colour.
        setAutoFillBackground(true);
    }
    QString Caption;
    // Points at the panel's own Font, not at a copy, so each paint uses the font as it is then.
    const TFont* CaptionFont = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override {
        QFrame::paintEvent(event);
        QPainter painter(this);
        if (CaptionFont) {
            painter.setFont(QtFontOf(*CaptionFont));
            painter.setPen(ToQColor(CaptionFont->GetColor()));
        }
        painter.drawText(contentsRect(), Qt::AlignCenter, Caption);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        auto* panel = static_cast<TPanel*>(TWinControl::ControlOfWidget(this));
        // A press that is dragged off the panel and released outside it is not a click.
        if (event->button() == Qt::LeftButton && rect().contains(event->pos()) && panel->OnClick)
            panel->OnClick(*panel);
    }
};

// The widget property that names a widget's control.
constexpr const char* ControlProperty = "qvControl";

void SetBackground(QWidget& widget, QPalette::ColorRole role, TColor color) {
    QPalette palette = widget.palette();
    palette.setColor(role, ToQColor(color));
    widget.setPalette(palette);
}

} // namespace

// ---- windowed controls ----

RTL_DEFINE_CLASS(TWinControl, TControl);

TWinControl::TWinControl(std::unique_ptr<QWidget> Widget, bool TabStop)
    : widget_(std::move(Widget)), tabStop_(TabStop) {
    // The pointer is stored as a TWinControl, and ControlOfWidget must cast it back to that same
    // type; a void pointer cannot be turned into another class of the hierarchy.
    widget_->setProperty(ControlProperty, QVariant::fromValue(static_cast<void*>(this)));
    ApplyFocusPolicy();
    widget_->hide();
}

void TWinControl::ApplyFocusPolicy() {
    // Without a tab stop the control can still take the focus from a click; it only drops out of
    // Tab navigation.
    const Qt::FocusPolicy policy = tabStop_ ? Qt::StrongFocus : Qt::ClickFocus;
    widget_->setFocusPolicy(policy);
    if (client_) client_->setFocusPolicy(policy);
}

// Client is not owned here: it lives and dies with the outer widget. Children already placed are
// not moved into it.
void TWinControl::SetClientWidget(QWidget* Client) {
    client_ = Client;
    widget_->setFocusProxy(Client);
    ApplyFocusPolicy();
}

TWinControl* TWinControl::ControlOfWidget(QWidget* Widget) {
    // Inner widgets that carry no property, such as a client area, resolve to the nearest
    // enclosing widget that does.
    for (QWidget* w = Widget; w; w = w->parentWidget()) {
        const QVariant control = w->property(ControlProperty);
        if (control.isValid()) return static_cast<TWinControl*>(control.value<void*>());
    }
    return nullptr;
}

TWinControl::~TWinControl() {
    // Qt deletes the widgets of a deleted widget's children: every child
    // leaves first, so each widget is deleted once, by its control.
    owned_.clear();
    // Controls parented here but owned elsewhere remain after the owned ones are gone. The loop
    // ends because SetParent on a windowed child takes it out of children_ through RemoveChild.
    while (!children_.empty())
        children_.back()->SetParent(nullptr);
    SetParent(nullptr);
}

// Both checks come before any change, so a refused parent leaves the control where it was. Only
// the place of display changes; ownership in owned_ is not touched.
void TWinControl::SetParent(TControl* Parent) {
    if (Parent == parent_) return;
    auto* windowed = dynamic_cast<TWinControl*>(Parent);
    if (Parent && !windowed)
        throw rtl::Exception("A control can only be placed on a windowed control");
    // Climbs from the new parent to the top. If B lies on A, placing A on B meets A on the way and
    // is refused.
    for (TControl* p = Parent; p; p = p->GetParent())
        if (p == this) throw rtl::Exception("A control cannot be placed on itself");
    if (auto* old = dynamic_cast<TWinControl*>(parent_)) old->RemoveChild(this);
    parent_ = Parent;
    widget_->setParent(windowed ? windowed->ClientWidget() : nullptr);
    if (windowed) windowed->children_.push_back(this);
    // Qt hides a widget and moves it when its parent changes, so bounds and visibility are applied
    // again.
    widget_->setGeometry(bounds_.Left, bounds_.Top, bounds_.Width(), bounds_.Height());
    ShowIfPlaced();
}

void TWinControl::RemoveChild(TControl* Child) {
    std::erase(children_, Child);
}

void TWinControl::ShowIfPlaced() {
    // A Qt widget shown without a parent would open as a window of its own, so a parentless
    // control stays hidden whatever its flag says.
    widget_->setVisible(visible_ && parent_ != nullptr);
}

void TWinControl::SetBounds(int32_t Left, int32_t Top, int32_t Width, int32_t Height) {
    // Negative sizes become 0 before they are stored. The getters answer from bounds_, not from
    // the widget.
    bounds_ = Bounds(Left, Top, std::max(Width, 0), std::max(Height, 0));
    widget_->setGeometry(bounds_.Left, bounds_.Top, bounds_.Width(), bounds_.Height());
}

void TWinControl::SetVisible(bool Value) {
    visible_ = Value;
    ShowIfPlaced();
}

void TWinControl::SetMouseTransparent(bool Value) {
    widget_->setAttribute(Qt::WA_TransparentForMouseEvents, Value);
}

void TWinControl::SetEnabled(bool Value) {
    enabled_ = Value;
    widget_->setEnabled(Value);
}

void TWinControl::SetHint(const std::string& Value) {
    hint_ = Value;
    widget_->setToolTip(QtPlainTip(QString::fromStdU16String(ToUnicode(Value))));
}

void TWinControl::SetTabStop(bool Value) {
    tabStop_ = Value;
    ApplyFocusPolicy();
}

bool TWinControl::CanFocus() const {
    // Each control keeps only its own flags, so a hidden or disabled parent is found only by
    // climbing the whole chain.
    for (const TControl* c = this; c; c = c->GetParent())
        if (!c->GetVisible() || !c->GetEnabled()) return false;
    return true;
}

TRect TWinControl::ScreenBounds() const {
    const QPoint topLeft = widget_->mapToGlobal(QPoint(0, 0));
    // Right and bottom lie just past the last pixel: a 75 by 25 control at (100, 50) gives (100,
    // 50, 175, 75).
    return TRect{topLeft.x(), topLeft.y(), topLeft.x() + widget_->width(),
                 topLeft.y() + widget_->height()};
}

void TWinControl::Repaint() {
    widget_->update();
}

void TWinControl::SetFocus() {
    widget_->setFocus(Qt::OtherFocusReason);
}

void TWinControl::InsertControl(std::unique_ptr<TControl> Control) {
    // Parenting comes first because it may raise; the control is then still held by the argument
    // and is freed, and owned_ never lists it.
    Control->SetParent(this);
    owned_.push_back(std::move(Control));
}

int TWinControl::TextCodePage() const {
    // A code page of 0 means not set. With 1251 on a dialog and 0 on its button, the button
    // answers 1251.
    for (const TControl* c = this; c; c = c->GetParent())
        if (auto* w = dynamic_cast<const TWinControl*>(c); w && w->codePage_ != 0)
            return w->codePage_;
    return rtl::CP_ANSI;
}

// Converts with the code page in force at the time of the call. Setting another one later does not
// convert texts the widgets already show, so it belongs before the texts.
std::u16string TWinControl::ToUnicode(const std::string& Text) const {
    return rtl::AnsiToUnicode(Text, TextCodePage());
}

std::string TWinControl::FromUnicode(std::u16string_view Text) const {
    return rtl::UnicodeToAnsi(Text, TextCodePage());
}

// ---- buttons ----

RTL_DEFINE_CLASS(TButton, TWinControl);

TButton::TButton() : TWinControl(NewWidget<QPushButton>(), true) {
    SetBounds(0, 0, 75, 25);
    // The handler covers later changes; the font the button starts with has to be applied once by
    // hand.
    Font.OnChange = [this] { Widget()->setFont(QtFontOf(Font)); };
    Widget()->setFont(QtFontOf(Font));
    auto* button = static_cast<QPushButton*>(Widget());
    // Qt would otherwise let a focused button in a dialog become the default by itself; here only
    // SetDefault decides.
    button->setAutoDefault(false);
    QObject::connect(button, &QPushButton::clicked, [this] { Click(); });
}

bool TButton::GetDefault() const {
    return static_cast<QPushButton*>(Widget())->isDefault();
}

void TButton::SetDefault(bool Value) {
    static_cast<QPushButton*>(Widget())->setDefault(Value);
}

void TButton::Click() {
    // The handler runs before the modal result is looked at, so it can set ModalResult to 0 to
    // keep the form open, or choose another result. It must not destroy the button, whose fields
    // are still read afterwards.
    if (OnClick) OnClick(*this);
    if (ModalResult == 0) return;
    for (TControl* c = GetParent(); c; c = c->GetParent())
        if (auto* form = dynamic_cast<TForm*>(c)) {
            form->SetModalResult(ModalResult);
            return;
        }
}

void TButton::SetCaption(const std::string& Value) {
    caption_ = Value;
    static_cast<QPushButton*>(Widget())->setText(QString::fromStdU16String(ToUnicode(Value)));
}

// ---- edit boxes ----

namespace {
// Enter in a one-line edit presses its window's default button, where
// there is one, before the edit's handlers see the key.
bool EnterPressesDefaultButton(const QKeyEvent& Key, const QWidget& Edit) {
    if (Key.key() != Qt::Key_Return && Key.key() != Qt::Key_Enter) return false;
    // Searches the whole window, not just the edit's parent. A default button that is hidden or
    // disabled does not count, and Enter then stays an ordinary key for the edit.
    const QList<QPushButton*> buttons = Edit.window()->findChildren<QPushButton*>();
    return std::any_of(buttons.begin(), buttons.end(), [](const QPushButton* button) {
        return button->isDefault() && button->isEnabled() && button->isVisible();
    });
}
} // namespace

// The line edit of a TEdit: hands keys, characters, the wheel and focus
// changes to the control's handlers before the line edit sees them.
class EditWidget : public QLineEdit {
public:
    // The plain cast holds only while the TEdit is whole. While it is being destroyed the control
    // is no more than a TWinControl, which is why focusOutEvent uses a checked cast instead.
    TEdit& Edit() const {
        return *static_cast<TEdit*>(TWinControl::ControlOfWidget(const_cast<EditWidget*>(this)));
    }

protected:
    void keyPressEvent(QKeyEvent* e) override {
        // A one-line edit does not ask for Enter: it goes on to the dialog.
        if (EnterPressesDefaultButton(*e, *this)) return e->ignore();
        // Returning without ignoring the event swallows the key, so it does not reach the parent
        // either.
        if ((e->matches(QKeySequence::Cut) || e->matches(QKeySequence::Paste)) &&
            !Edit().CanChangeByClipboard())
            return;
        uint16_t key = VirtualKey(e->key());
        if (key) {
            // The handler can stop the key by setting it to 0. Any other new value has no effect
            // on the line edit, which still gets the original event.
            Edit().KeyDown(key, ShiftOf(e->modifiers(), Qt::NoButton));
            if (!key) return;
        }
        const QString text = e->text();
        if (text.size() == 1) {
            char16_t ch = text.at(0).unicode();
            Edit().KeyPress(ch);
            if (ch == 0) return;
            // A replaced character is inserted directly and the original event dropped: if the
            // handler turns "a" into "A", only "A" arrives, in place of any selection.
            if (ch != text.at(0).unicode()) {
                insert(QString(QChar(ch)));
                return;
            }
        }
        QLineEdit::keyPressEvent(e);
    }
    void wheelEvent(QWheelEvent* e) override {
        if (!Edit().MouseWheel(e->angleDelta().y())) QLineEdit::wheelEvent(e);
    }
    void focusInEvent(QFocusEvent* e) override {
        // The base class goes first, so the selection made here stands and DoEnter sees it. A
        // mouse click selects nothing, since it is about to place the caret.
        QLineEdit::focusInEvent(e);
        const bool byMouse = e->reason() == Qt::MouseFocusReason;
        if (Edit().AutoSelect && !byMouse) selectAll();
        Edit().DoEnter(byMouse);
    }
    void focusOutEvent(QFocusEvent* e) override {
        QLineEdit::focusOutEvent(e);
        // Not while the control is being destroyed.
        if (auto* edit = dynamic_cast<TEdit*>(TWinControl::ControlOfWidget(this))) edit->DoExit();
    }
};

RTL_DEFINE_CLASS(TEdit, TWinControl);

TEdit::TEdit() : TWinControl(NewWidget<EditWidget>(), true) {
    SetBounds(0, 0, 121, 21);
    Font.OnChange = [this] { Widget()->setFont(QtFontOf(Font)); };
    Widget()->setFont(QtFontOf(Font));
    SetColor(color_);
    // Qt sends this signal for changes made by code as well as by typing, so SetText also runs
    // OnChange when the text differs.
    QObject::connect(static_cast<QLineEdit*>(Widget()), &QLineEdit::textChanged, [this] {
        if (OnChange) OnChange(*this);
    });
}

static QLineEdit& LineEdit(const TEdit& edit) {
    return *static_cast<QLineEdit*>(edit.Widget());
}

bool TEdit::GetReadOnly() const {
    return LineEdit(*this).isReadOnly();
}

void TEdit::SetReadOnly(bool Value) {
    LineEdit(*this).setReadOnly(Value);
}

int32_t TEdit::GetSelStart() const {
    const QLineEdit& e = LineEdit(*this);
    // The caret can be at either end of a selection. With characters 1 to 3 selected it stands at
    // 1 or 4, but the start is 1 both ways.
    return e.hasSelectedText() ? e.selectionStart() : e.cursorPosition();
}

void TEdit::SetSelStart(int32_t Value) {
    // Moving the caret drops the selection, so the start must be set before the length: start 2,
    // then length 3, selects characters 2 to 4.
    LineEdit(*this).setCursorPosition(Value);
}

int32_t TEdit::GetSelLength() const {
    return static_cast<int32_t>(LineEdit(*this).selectedText().size());
}

void TEdit::SetSelLength(int32_t Value) {
    QLineEdit& e = LineEdit(*this);
    e.setSelection(GetSelStart(), Value);
}

void TEdit::SetSelText(const std::string& Value) {
    LineEdit(*this).insert(QString::fromStdU16String(ToUnicode(Value)));
}

void TEdit::SelectAll() {
    LineEdit(*this).selectAll();
}

void TEdit::SetTextMargins(int32_t Left, int32_t Right) {
    LineEdit(*this).setTextMargins(Left, 0, Right, 0);
}

std::string TEdit::GetText() const {
    return FromUnicode(LineEdit(*this).text().toStdU16String());
}

void TEdit::SetText(const std::string& Value) {
    static_cast<QLineEdit*>(Widget())->setText(QString::fromStdU16String(ToUnicode(Value)));
}

void TEdit::SetPasswordChar(char Value) {
    passwordChar_ = Value;
    auto* edit = static_cast<QLineEdit*>(Widget());
    edit->setEchoMode(Value ? QLineEdit::Password : QLineEdit::Normal);
    // The style sheet wants the character as a number, so an asterisk is passed as 42. With no
    // password character the sheet is emptied again.
    edit->setStyleSheet(Value ? QString("QLineEdit { lineedit-password-character: %1 }")
                                    .arg(static_cast<int>(ToUnicode(std::string(1, Value))[0]))
                              : QString());
}

void TEdit::SetMaxLength(int32_t Value) {
    maxLength_ = std::max(Value, 0);
    // Qt has no value for "no limit", so 0 maps to 32767, its own default.
    static_cast<QLineEdit*>(Widget())->setMaxLength(maxLength_ > 0 ? maxLength_ : 32767);
}

std::string TEdit::DisplayText() const {
    const std::string text = GetText();
    if (!passwordChar_) return text;
    // Counts converted characters, not code-page bytes: a two-byte character followed by "ab" is
    // four bytes but shows three password characters.
    return std::string(ToUnicode(text).size(), passwordChar_);
}

void TEdit::SetColor(TColor Value) {
    color_ = Value;
    // A line edit fills its field with the Base role, whereas a panel uses Window.
    SetBackground(*Widget(), QPalette::Base, Value);
}

void TEdit::SetBorderStyle(TBorderStyle Value) {
    borderStyle_ = Value;
    static_cast<QLineEdit*>(Widget())->setFrame(Value == bsSingle);
}

// ---- panels ----

RTL_DEFINE_CLASS(TPanel, TWinControl);

TPanel::TPanel() : TWinControl(NewWidget<PanelWidget>(), false) {
    SetBounds(0, 0, 185, 41);
    SetColor(color_);
    static_cast<PanelWidget*>(Widget())->CaptionFont = &Font;
    // The widget reads the font through CaptionFont when it paints, so a change only needs a new
    // paint, not a setFont.
    Font.OnChange = [this] { Widget()->update(); };
}

void TPanel::SetCaption(const std::string& Value) {
    if (Value == caption_) return; // nothing to paint again
    caption_ = Value;
    static_cast<PanelWidget*>(Widget())->Caption = QString::fromStdU16String(ToUnicode(Value));
    Widget()->update();
}

void TPanel::SetColor(TColor Value) {
    color_ = Value;
    SetBackground(*Widget(), QPalette::Window, Value);
}

} // namespace gui
