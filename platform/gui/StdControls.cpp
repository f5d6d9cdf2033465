// The standard dialog controls: each owns its Qt widget and turns the
// widget's signals into the control's events.
#include "platform/gui/StdControls.h"

#include "platform/gui/Graphic.h"
#include "platform/gui/QtFont.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStylePainter>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace gui {

namespace {

// Controls hold byte strings and Qt holds UTF-16. The control's own conversion is used here and in
// FromQ, so a text goes out and comes back by the same rules.
QString ToQ(const TWinControl& control, const std::string& text) {
    return QString::fromStdU16String(control.ToUnicode(text));
}

std::string FromQ(const TWinControl& control, const QString& text) {
    return control.FromUnicode(text.toStdU16String());
}

// Items kept in a combo box's or list widget's own entries.
template <class Widget> class WidgetItems : public TStringItems {
public:
    // Keeps references only and no copy of the entries, so the widget and the control must outlive
    // it.
    WidgetItems(Widget& w, const TWinControl& control) : w_(w), control_(control) {}
    int32_t GetCount() const override { return w_.count(); }
    std::string GetString(int32_t i) const override { return FromQ(control_, Text(i)); }
    // An entry without a stored number gives an invalid QVariant, which toInt turns into 0.
    int32_t GetObject(int32_t i) const override { return Data(i).toInt(); }
    void Add(const std::string& text, int32_t object) override { Insert(GetCount(), text, object); }
    void Insert(int32_t i, const std::string& text, int32_t object) override;
    void Clear() override { w_.clear(); }

private:
    QString Text(int32_t i) const;
    QVariant Data(int32_t i) const;
    Widget& w_;
    const TWinControl& control_;
};

template <> QString WidgetItems<QComboBox>::Text(int32_t i) const {
    return w_.itemText(i);
}
template <> QVariant WidgetItems<QComboBox>::Data(int32_t i) const {
    return w_.itemData(i);
}
template <>
void WidgetItems<QComboBox>::Insert(int32_t i, const std::string& text, int32_t object) {
    // The number goes in as the entry's user data, where itemData finds it again under its default
    // role.
    w_.insertItem(i, ToQ(control_, text), object);
}
template <> QString WidgetItems<QListWidget>::Text(int32_t i) const {
    // item(i) is null for an index outside the list, so such an index reads as an empty text here
    // and as object 0 through Data.
    return w_.item(i) ? w_.item(i)->text() : QString();
}
template <> QVariant WidgetItems<QListWidget>::Data(int32_t i) const {
    return w_.item(i) ? w_.item(i)->data(Qt::UserRole) : QVariant();
}
template <>
void WidgetItems<QListWidget>::Insert(int32_t i, const std::string& text, int32_t object) {
    auto* item = new QListWidgetItem(ToQ(control_, text)); // the list widget owns it
    item->setData(Qt::UserRole, object);
    w_.insertItem(i, item);
}

} // namespace

// Compares the converted texts byte by byte, so case matters. Of equal entries the first one wins,
// and -1 means none matched.
int32_t TStringItems::IndexOf(const std::string& Text) const {
    for (int32_t i = 0; i < GetCount(); ++i)
        if (GetString(i) == Text) return i;
    return -1;
}

std::vector<std::string> TStringItems::Strings() const {
    std::vector<std::string> result;
    for (int32_t i = 0; i < GetCount(); ++i)
        result.push_back(GetString(i));
    return result;
}

// ---- labels ----

RTL_DEFINE_CLASS(TLabel, TWinControl);

TLabel::TLabel() : TWinControl(NewWidget<QLabel>(), false) {
    SetBounds(0, 0, 65, 13);
    Widget()->setFocusPolicy(Qt::NoFocus);
    // Not set at first, so that the label follows the form's font (a
    // dialog's language may change it after the labels are made).
    Font.OnChange = [this] { Widget()->setFont(QtFontOf(Font)); };
}

// Takes out the ampersands that mark access keys, since a QLabel without a buddy would show them.
// "&Open" shows as "Open" and "A&&B" as "A&B", because the character after a mark is copied
// without being looked at as a mark; an ampersand at the very end stays. A carriage return becomes
// a line feed, which breaks the line. caption_ keeps the text as it was given.
void TLabel::SetCaption(const std::string& Value) {
    caption_ = Value;
    std::string shown;
    for (size_t i = 0; i < Value.size(); ++i) {
        if (Value[i] == '&' && i + 1 < Value.size()) ++i;
        shown += Value[i] == '\r' ? '\n' : Value[i];
    }
    static_cast<QLabel*>(Widget())->setText(ToQ(*this, shown));
}

void TLabel::SetWordWrap(bool Value) {
    static_cast<QLabel*>(Widget())->setWordWrap(Value);
}

void TLabel::SetAlignment(TAlignment Value) {
    alignment_ = Value;
    // AlignAbsolute keeps left and right as asked; without it Qt swaps them in a right-to-left
    // layout. AlignTop replaces the label's default of centring the text vertically.
    const Qt::Alignment h = Value == taCenter         ? Qt::AlignHCenter
                            : Value == taRightJustify ? Qt::AlignRight | Qt::AlignAbsolute
                                                      : Qt::AlignLeft | Qt::AlignAbsolute;
    static_cast<QLabel*>(Widget())->setAlignment(h | Qt::AlignTop);
}

// ---- check boxes and radio buttons ----

TButtonControl::TButtonControl(std::unique_ptr<QWidget> Widget)
    : TWinControl(std::move(Widget), true) {
    // Qt emits clicked for the user's clicks but not for setChecked or setCheckState, so SetState
    // and SetChecked do not call OnClick. The parameter hides the Widget method and has been moved
    // from, hence this->Widget().
    QObject::connect(static_cast<QAbstractButton*>(this->Widget()), &QAbstractButton::clicked,
                     [this] {
                         if (OnClick) OnClick(*this);
                     });
}

std::string TButtonControl::GetCaption() const {
    return FromQ(*this, static_cast<QAbstractButton*>(Widget())->text());
}

void TButtonControl::SetCaption(const std::string& Value) {
    static_cast<QAbstractButton*>(Widget())->setText(ToQ(*this, Value));
}

void TButtonControl::SetAlignment(TAlignment Value) {
    alignment_ = Value;
    // Qt puts the mark on the side the layout direction begins.
    Widget()->setLayoutDirection(Value == taRightJustify ? Qt::RightToLeft : Qt::LeftToRight);
}

RTL_DEFINE_CLASS(TCheckBox, TWinControl);

TCheckBox::TCheckBox() : TButtonControl(NewWidget<QCheckBox>()) {
    SetBounds(0, 0, 97, 17);
}

TCheckBoxState TCheckBox::GetState() const {
    switch (static_cast<QCheckBox*>(Widget())->checkState()) {
    case Qt::Checked:
        return cbChecked;
    case Qt::PartiallyChecked:
        return cbGrayed;
    default:
        return cbUnchecked;
    }
}

void TCheckBox::SetState(TCheckBoxState Value) {
    auto* box = static_cast<QCheckBox*>(Widget());
    // Tristate stays on afterwards: after SetState(cbGrayed), GetAllowGrayed gives true and the
    // user's clicks pass through the grayed state too, until SetAllowGrayed(false).
    if (Value == cbGrayed) box->setTristate(true);
    box->setCheckState(Value == cbChecked  ? Qt::Checked
                       : Value == cbGrayed ? Qt::PartiallyChecked
                                           : Qt::Unchecked);
}

bool TCheckBox::GetAllowGrayed() const {
    return static_cast<QCheckBox*>(Widget())->isTristate();
}

void TCheckBox::SetAllowGrayed(bool Value) {
    static_cast<QCheckBox*>(Widget())->setTristate(Value);
}

RTL_DEFINE_CLASS(TRadioButton, TWinControl);

TRadioButton::TRadioButton() : TButtonControl(NewWidget<QRadioButton>()) {
    SetBounds(0, 0, 113, 17);
}

bool TRadioButton::GetChecked() const {
    return static_cast<QRadioButton*>(Widget())->isChecked();
}

// Radio buttons under one Qt parent exclude each other by default, so checking one clears its
// siblings. Clearing the checked one has no effect while it has such siblings: check another
// instead.
void TRadioButton::SetChecked(bool Value) {
    static_cast<QRadioButton*>(Widget())->setChecked(Value);
}

// ---- group boxes ----

RTL_DEFINE_CLASS(TGroupBox, TWinControl);

TGroupBox::TGroupBox() : TWinControl(NewWidget<QGroupBox>(), false) {
    SetBounds(0, 0, 185, 105);
}

std::string TGroupBox::GetCaption() const {
    return FromQ(*this, static_cast<QGroupBox*>(Widget())->title());
}

void TGroupBox::SetCaption(const std::string& Value) {
    static_cast<QGroupBox*>(Widget())->setTitle(ToQ(*this, Value));
}

// ---- combo boxes ----

// The combo's widget hands typed characters to the control first.
class ComboWidget : public QComboBox {
public:
    TComboBox& Combo() { return *static_cast<TComboBox*>(TWinControl::ControlOfWidget(this)); }
    // Catches keys sent to the line edit itself, on which SetStyle installs this filter;
    // keyPressEvent catches those sent to the box. Returning true ends the event, so a dropped
    // character never reaches the edit field.
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::KeyPress && !Filter(static_cast<QKeyEvent*>(e))) return true;
        return QComboBox::eventFilter(watched, e);
    }

    // The delegate reads this through a reference, so a new value needs no new delegate. At 0
    // entries keep the height the style gives them.
    int32_t ItemHeight = 0;
    // Remembered here because a box made editable again gets a new line edit with a completer of
    // its own; SetStyle then applies the choice anew.
    bool AutoComplete = true;

protected:
    void keyPressEvent(QKeyEvent* e) override {
        if (Filter(e)) QComboBox::keyPressEvent(e);
    }
    void focusOutEvent(QFocusEvent* e) override {
        QComboBox::focusOutEvent(e);
        // Not while the control is being destroyed.
        auto* combo = dynamic_cast<TComboBox*>(TWinControl::ControlOfWidget(this));
        if (combo && combo->OnExit) combo->OnExit(*combo);
    }
    // An owner-drawn closed box: the frame and arrow, then the chosen entry.
    void paintEvent(QPaintEvent* e) override {
        TComboBox& combo = Combo();
        // An editable box is left to Qt, since its line edit covers the field where the entry
        // would be drawn.
        if (!combo.OnDrawItem || isEditable()) return QComboBox::paintEvent(e);
        QStylePainter painter(this);
        QStyleOptionComboBox option;
        initStyleOption(&option);
        option.currentText.clear();
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                    QStyle::SC_ComboBoxEditField, this);
        TCanvas canvas(static_cast<QPainter&>(painter));
        // The index is -1 when nothing is chosen, so a handler must be ready for it.
        combo.OnDrawItem(combo, currentIndex(), canvas,
                         TRect{field.left(), field.top(), field.right() + 1, field.bottom() + 1},
                         hasFocus());
    }

private:
    // False when the control dropped the character.
    bool Filter(QKeyEvent* e) {
        const QString text = e->text();
        // Keys that give no character, such as the arrows, and those that give several units at
        // once go on to Qt without asking the control.
        if (text.size() != 1) return true;
        char16_t ch = text.at(0).unicode();
        TComboBox& combo = Combo();
        // The control's own KeyPress comes first; once it has left 0 in ch, OnKeyPress is no
        // longer asked.
        combo.KeyPress(ch);
        if (ch != 0 && combo.OnKeyPress) combo.OnKeyPress(combo, ch);
        return ch != 0;
    }
};

// The entries of a list or combo box painted by the control's OnDrawItem,
// when it has one, ItemHeight pixels high when that is set.
template <class Control> class OwnerDrawDelegate : public QStyledItemDelegate {
public:
    // The view does not take ownership of its delegate, so the delegate is made a child of the
    // widget and deleted with it. The height is kept as a reference and read anew at each size
    // request, so the variable must stay in place while the widget asks for sizes.
    OwnerDrawDelegate(QWidget& Widget, const int32_t& ItemHeight)
        : QStyledItemDelegate(&Widget), widget_(Widget), itemHeight_(ItemHeight) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        auto& control = *static_cast<Control*>(TWinControl::ControlOfWidget(&widget_));
        if (!control.OnDrawItem) return QStyledItemDelegate::paint(painter, option, index);
        const QRect r = option.rect;
        // The painter is shared by the whole view: save and restore keep a handler's pen, brush or
        // clipping from reaching the entries painted next.
        painter->save();
        TCanvas canvas(*painter);
        // QRect's right and bottom are the last pixels inside, while TRect gets the ones just past
        // them. An entry at left 3 and 100 pixels wide has right() 102 and is passed as 3 to 103.
        control.OnDrawItem(control, index.row(), canvas,
                           TRect{r.left(), r.top(), r.right() + 1, r.bottom() + 1},
                           option.state & QStyle::State_Selected);
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // The style's size is still asked for, because its width is kept and only the height is
        // replaced.
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (itemHeight_ > 0) size.setHeight(itemHeight_);
        return size;
    }

private:
    QWidget& widget_;
    const int32_t& itemHeight_;
};

struct TComboBox::Impl {
    Impl(QComboBox& w, const TWinControl& c) : Items(w, c) {}
    WidgetItems<QComboBox> Items;
};

RTL_DEFINE_CLASS(TMemo, TWinControl);

TMemo::TMemo() : TWinControl(NewWidget<QPlainTextEdit>(), true) {
    auto* edit = static_cast<QPlainTextEdit*>(Widget());
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Qt emits textChanged for setPlainText as well, so SetText also calls OnChange; a handler
    // that sets the text must guard against calling itself.
    QObject::connect(edit, &QPlainTextEdit::textChanged, [this] {
        if (OnChange) OnChange(*this);
    });
}

std::string TMemo::GetText() const {
    // Qt gives the lines back separated by single line feeds, even when SetText was given carriage
    // return and line feed pairs.
    return FromQ(*this, static_cast<QPlainTextEdit*>(Widget())->toPlainText());
}

void TMemo::SetText(const std::string& Value) {
    static_cast<QPlainTextEdit*>(Widget())->setPlainText(ToQ(*this, Value));
}

RTL_DEFINE_CLASS(TComboBox, TWinControl);

// The signals are connected last, so setting up the style raises no events. Qt emits activated
// only when the user picks an entry, even the same one again, so SetItemIndex does not call
// OnClick. editTextChanged comes from an editable box for typing and for changes made by the
// program alike, so SetText can call OnChange.
TComboBox::TComboBox() : TWinControl(NewWidget<ComboWidget>(), true) {
    auto* combo = static_cast<ComboWidget*>(Widget());
    impl_ = std::make_unique<Impl>(*combo, *this);
    combo->setItemDelegate(new OwnerDrawDelegate<TComboBox>(*combo, combo->ItemHeight));
    SetBounds(0, 0, 145, 21);
    SetStyle(csDropDown);
    QObject::connect(combo, &QComboBox::activated, [this] {
        if (OnClick) OnClick(*this);
    });
    QObject::connect(combo, &QComboBox::editTextChanged, [this] {
        if (OnChange) OnChange(*this);
    });
}

TComboBox::~TComboBox() = default;

TStringItems& TComboBox::Items() {
    return impl_->Items;
}

const TStringItems& TComboBox::Items() const {
    return impl_->Items;
}

int32_t TComboBox::GetItemIndex() const {
    auto* combo = static_cast<QComboBox*>(Widget());
    // Typing does not move currentIndex. With entry 2, "Blue", chosen and "Blu" left in the field,
    // currentIndex is still 2 but the texts differ, so the result is -1; with "Blue" typed in full
    // it is 2 again.
    const int32_t index = combo->currentIndex();
    // Text typed over the chosen entry stands for itself, not for the
    // entry the list still marks.
    if (index >= 0 && combo->isEditable() && combo->currentText() != combo->itemText(index))
        return -1;
    return index;
}

void TComboBox::SetItemPicture(int32_t Index, const TGraphic& Picture) {
    static_cast<QComboBox*>(Widget())->setItemIcon(Index, QPixmap::fromImage(Picture.ToImage()));
}

void TComboBox::SetItemIndex(int32_t Value) {
    auto* combo = static_cast<QComboBox*>(Widget());
    // An index outside the list means no choice. In an editable box this also empties the edit
    // field.
    combo->setCurrentIndex(Value >= 0 && Value < combo->count() ? Value : -1);
}

std::string TComboBox::GetText() const {
    return FromQ(*this, static_cast<QComboBox*>(Widget())->currentText());
}

void TComboBox::SetText(const std::string& Value) {
    auto* combo = static_cast<QComboBox*>(Widget());
    // An editable box takes any text and leaves its current index alone, which is why GetItemIndex
    // compares the texts. A box with a fixed list can only choose an entry: findText wants an
    // exact match with the same case, and its -1 for no match clears the choice.
    if (combo->isEditable())
        combo->setEditText(ToQ(*this, Value));
    else
        combo->setCurrentIndex(combo->findText(ToQ(*this, Value)));
}

TComboBoxStyle TComboBox::GetStyle() const {
    return static_cast<QComboBox*>(Widget())->isEditable() ? csDropDown : csDropDownList;
}

void TComboBox::SetStyle(TComboBoxStyle Value) {
    auto* combo = static_cast<ComboWidget*>(Widget());
    // Must come first: switching to editable creates the line edit that the lines below work on,
    // and switching back removes it, so lineEdit() is then null. Setting the same style twice does
    // no harm, since Qt keeps the line edit and does not install a filter twice.
    combo->setEditable(Value == csDropDown);
    // Return in the edit field would otherwise add the typed text to the entries.
    combo->setInsertPolicy(QComboBox::NoInsert);
    if (combo->lineEdit()) {
        combo->lineEdit()->installEventFilter(combo);
        if (!combo->AutoComplete) combo->setCompleter(nullptr);
    }
}

void TComboBox::SetAutoComplete(bool Value) {
    auto* combo = static_cast<ComboWidget*>(Widget());
    combo->AutoComplete = Value;
    // Without a line edit there is nothing to hold a completer; the stored flag waits until
    // SetStyle makes the box editable.
    if (combo->isEditable())
        combo->setCompleter(Value ? new QCompleter(combo->model(), combo) : nullptr);
}

void TComboBox::SetItemHeight(int32_t Value) {
    // Only stored: the delegate's reference picks it up the next time the list asks for an entry's
    // size.
    static_cast<ComboWidget*>(Widget())->ItemHeight = Value;
}

void TComboBox::SetDropDownCount(int32_t Value) {
    // Zero or a negative count becomes 1, so the open list has room for at least one entry.
    static_cast<QComboBox*>(Widget())->setMaxVisibleItems(std::max(Value, 1));
}

void TComboBox::BeginUpdate() {
    // Stops painting only: entries still change and events are still raised meanwhile. Calls are
    // not counted, so with nested pairs the first EndUpdate already turns painting on again.
    Widget()->setUpdatesEnabled(false);
}

void TComboBox::EndUpdate() {
    Widget()->setUpdatesEnabled(true);
}

// ---- list boxes ----

struct TListBox::Impl {
    Impl(QListWidget& w, const TWinControl& c) : Items(w, c) {}
    WidgetItems<QListWidget> Items;
    int32_t ItemHeight = 0;
};

RTL_DEFINE_CLASS(TListBox, TWinControl);

TListBox::TListBox() : TWinControl(NewWidget<QListWidget>(), true) {
    auto* list = static_cast<QListWidget*>(Widget());
    // Comes before the delegate, which binds a reference to impl_->ItemHeight.
    impl_ = std::make_unique<Impl>(*list, *this);
    list->setItemDelegate(new OwnerDrawDelegate<TListBox>(*list, impl_->ItemHeight));
    SetBounds(0, 0, 121, 97);
    // itemClicked needs a mouse click on an entry, so moving through the list by keyboard or
    // SetItemIndex does not call OnClick.
    QObject::connect(list, &QListWidget::itemClicked, [this] {
        if (OnClick) OnClick(*this);
    });
    QObject::connect(list, &QListWidget::itemDoubleClicked, [this] {
        if (OnDblClick) OnDblClick(*this);
    });
}

TListBox::~TListBox() = default;

TStringItems& TListBox::Items() {
    return impl_->Items;
}

const TStringItems& TListBox::Items() const {
    return impl_->Items;
}

int32_t TListBox::GetItemIndex() const {
    return static_cast<QListWidget*>(Widget())->currentRow();
}

void TListBox::SetItemIndex(int32_t Value) {
    auto* list = static_cast<QListWidget*>(Widget());
    list->setCurrentRow(Value >= 0 && Value < list->count() ? Value : -1);
}

void TListBox::SetItemHeight(int32_t Value) {
    impl_->ItemHeight = Value;
    // The view remembers its layout, so it is told to ask the delegate for the sizes again.
    static_cast<QListWidget*>(Widget())->doItemsLayout();
}

// ---- up-down arrows ----

RTL_DEFINE_CLASS(TUpDown, TWinControl);

TUpDown::TUpDown() : TWinControl(NewWidget<QWidget>(), false) {
    QWidget* w = Widget();
    auto* layout = new QVBoxLayout(w); // the widget owns its layout and buttons
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // btNext comes first and so lies on top, with the arrow up.
    for (TUDBtnType kind : {btNext, btPrev}) {
        auto* button = new QToolButton(w);
        button->setArrowType(kind == btNext ? Qt::UpArrow : Qt::DownArrow);
        // While an arrow is held, Qt repeats pressed and clicked at intervals, so both events
        // below come again and again.
        button->setAutoRepeat(true);
        // A click on an arrow leaves the keyboard focus where it was, such as in a field beside
        // it.
        button->setFocusPolicy(Qt::NoFocus);
        // Tool buttons keep a fixed size by default; expanding lets the two fill the control at
        // whatever size it is given.
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        layout->addWidget(button);
        // For one press OnArrowPressed comes first, when the button goes down, and OnClick follows
        // on release, so a handler can prepare in the first what the second changes.
        QObject::connect(button, &QToolButton::pressed, [this] {
            if (OnArrowPressed) OnArrowPressed(*this);
        });
        QObject::connect(button, &QToolButton::clicked, [this, kind] {
            if (OnClick) OnClick(*this, kind);
        });
    }
    SetBounds(0, 0, 15, 17);
}

// ---- page controls ----

RTL_DEFINE_CLASS(TTabSheet, TWinControl);

// Does not add the page to the tab widget; AddPage does that. The caption and visibility methods
// look up the tab by the page's widget, so they need it to be there already.
TTabSheet::TTabSheet(TPageControl& Owner)
    : TWinControl(NewWidget<QWidget>(), false), pageControl_(&Owner) {}

void TTabSheet::SetCaption(const std::string& Value) {
    caption_ = Value;
    auto* tabs = static_cast<QTabWidget*>(pageControl_->Widget());
    tabs->setTabText(tabs->indexOf(Widget()), ToQ(*this, Value));
}

// Qt places a page's widget inside a stack of the tab widget's own, so the owner is named here
// directly instead of being found through the widget's parent.
TControl* TTabSheet::GetParent() const {
    return pageControl_;
}

// Tells whether the tab is shown in the row of tabs, not whether its page is in front.
bool TTabSheet::GetTabVisible() const {
    auto* tabs = static_cast<QTabWidget*>(pageControl_->Widget());
    return tabs->isTabVisible(tabs->indexOf(Widget()));
}

void TTabSheet::SetTabVisible(bool Value) {
    auto* tabs = static_cast<QTabWidget*>(pageControl_->Widget());
    // Hiding the tab of the current page makes Qt move to another visible one, if there is one,
    // which calls the page control's OnChange.
    tabs->setTabVisible(tabs->indexOf(Widget()), Value);
}

RTL_DEFINE_CLASS(TPageControl, TWinControl);

TPageControl::TPageControl() : TWinControl(NewWidget<QTabWidget>(), true) {
    SetBounds(0, 0, 289, 193);
    // Qt emits this for changes by the program as well as by the user, so SetActivePage calls
    // OnChange when the page really changes.
    QObject::connect(static_cast<QTabWidget*>(Widget()), &QTabWidget::currentChanged, [this] {
        if (OnChange) OnChange(*this);
    });
}

TPageControl::~TPageControl() {
    // The tab widget would delete the pages' widgets; their controls do.
    // Removing the tabs is no change of page for the control's users.
    auto* tabs = static_cast<QTabWidget*>(Widget());
    QObject::disconnect(tabs, &QTabWidget::currentChanged, nullptr, nullptr);
    // removeTab takes a page out but leaves its widget a child inside the tab widget, so the loop
    // after this one must still cut the parent.
    while (tabs->count() > 0)
        tabs->removeTab(0);
    for (auto& page : pages_)
        page->Widget()->setParent(nullptr);
}

TTabSheet& TPageControl::AddPage(const std::string& Caption) {
    // Goes into pages_ before addTab: the first page becomes current at once, and an OnChange
    // handler that calls GetActivePage must find it in the list.
    pages_.push_back(std::unique_ptr<TTabSheet>(new TTabSheet(*this)));
    TTabSheet& page = *pages_.back();
    static_cast<QTabWidget*>(Widget())->addTab(page.Widget(), ToQ(*this, Caption));
    // Set directly, because addTab has already given the tab its text.
    page.caption_ = Caption;
    return page;
}

TTabSheet* TPageControl::GetActivePage() const {
    // Null while there are no pages; no page matches it then, and the result is null too.
    QWidget* current = static_cast<QTabWidget*>(Widget())->currentWidget();
    for (const auto& page : pages_)
        if (page->Widget() == current) return page.get();
    return nullptr;
}

void TPageControl::SetActivePage(TTabSheet* Page) {
    // A null page or one of another page control is ignored, and the current page stays.
    if (Page && &Page->PageControl() == this)
        static_cast<QTabWidget*>(Widget())->setCurrentWidget(Page->Widget());
}

// Compares addresses, not captions. Pages are only ever appended, to pages_ and to the tab widget
// alike, so the result counts in the order of AddPage calls, hidden tabs included.
int32_t TPageControl::IndexOfPage(const TTabSheet& Page) const {
    for (size_t i = 0; i < pages_.size(); ++i)
        if (pages_[i].get() == &Page) return static_cast<int32_t>(i);
    return -1;
}

} // namespace gui
