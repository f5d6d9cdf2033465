/*
 * Builds tool bars from Qt tool buttons and stacks them as bands in rows. A button keeps its own
 * down state and shows it on the widget; with an action attached, clicks go to the action, and the
 * action's changes come back through Refresh. A bar lays its controls out from left to right in
 * Arrange, then asks an enclosing TCoolBar to arrange its bands again, since the bar's size may
 * have changed. A button reads its bar's images and flat look in Refresh, so changes to those show
 * after the next Refresh or Arrange.
 */
#include "platform/gui/ToolBar.h"

#include "platform/gui/Action.h"
#include "platform/gui/Colors.h"
#include "platform/gui/ImageList.h"
#include "platform/gui/Menus.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOptionToolButton>
#include <QToolButton>

#include <algorithm>

namespace gui {

namespace {

constexpr int32_t SeparatorWidth = 8;
constexpr int32_t BandGap = 2; // between the bands of a row and between rows

// A tool button whose arrow part reports to its owner instead of opening a
// Qt menu, so that the drop-down menu is ours and never blocks.
class ToolButtonWidget : public QToolButton {
public:
    // Set by the TToolButton constructor; while it is null, both event handlers behave as in a
    // plain QToolButton.
    TToolButton* Owner = nullptr;

protected:
    void mousePressEvent(QMouseEvent* e) override {
        if (Owner && e->button() == Qt::LeftButton && popupMode() == MenuButtonPopup) {
            QStyleOptionToolButton option;
            initStyleOption(&option);
            // The style decides where the arrow part lies, so it is asked for the rectangle rather
            // than assuming a width.
            const QRect arrow = style()->subControlRect(QStyle::CC_ToolButton, &option,
                                                        QStyle::SC_ToolButtonMenu, this);
            if (arrow.contains(e->position().toPoint())) {
                Owner->ClickArrow();
                // Qt never sees this press, so the button does not go down and no click follows
                // it.
                return;
            }
        }
        QToolButton::mousePressEvent(e);
    }
    // A separator is an etched line down the middle of its gap.
    void paintEvent(QPaintEvent* e) override {
        if (!Owner || Owner->Style != tbsSeparator) return QToolButton::paintEvent(e);
        QPainter painter(this);
        // A separator 8 pixels wide gets its shadow line at x = 3 and its highlight at x = 4.
        const int x = width() / 2 - 1;
        painter.setPen(ToQColor(clBtnShadow));
        painter.drawLine(x, 1, x, height() - 2);
        painter.setPen(ToQColor(clBtnHighlight));
        painter.drawLine(x + 1, 1, x + 1, height() - 2);
    }
};

// A click on a button that cannot take the focus gives it to the nearest
// parent that can (the form), unless a parent's focus proxy has it: the bar
// names the focused control of its window as its proxy, so that a click
// leaves the focus where it was.
void FollowFocus(QWidget& Bar) {
    QWidget* focus = QApplication::focusWidget();
    // A focused widget of another window cannot stand in for this bar, so the proxy is cleared
    // then, as it is when nothing has the focus.
    Bar.setFocusProxy(focus && focus->window() == Bar.window() ? focus : nullptr);
}

ToolButtonWidget& ButtonWidget(const TToolButton& Button) {
    // The cast holds because the TToolButton constructor creates its widget as a ToolButtonWidget.
    return *static_cast<ToolButtonWidget*>(Button.Widget());
}

// The image as an icon; Qt derives the greyed look of a disabled button.
QIcon ImageIcon(const TCustomImageList* Images, int32_t Index) {
    if (!Images || Index < 0 || Index >= Images->Count()) return {};
    QImage image(Images->GetWidth(), Images->GetHeight(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels; without the fill, they would show wherever the picture
    // leaves gaps.
    image.fill(Qt::transparent);
    {
        // The canvas lives in a block of its own so that it is gone before the image is turned
        // into a pixmap.
        TCanvas canvas(&image);
        Images->Draw(canvas, 0, 0, Index);
    }
    return QIcon(QPixmap::fromImage(image));
}

} // namespace

RTL_DEFINE_CLASS(TToolButton, TWinControl);
RTL_DEFINE_CLASS(TToolBar, TWinControl);
RTL_DEFINE_CLASS(TCoolBar, TWinControl);

// ---- TToolButton ----

TToolButton::TToolButton() : TWinControl(NewWidget<ToolButtonWidget>(), false) {
    auto& widget = ButtonWidget(*this);
    widget.Owner = this;
    widget.setFocusPolicy(Qt::NoFocus);
    widget.setAutoRaise(true);
    // Checkable, so that Down shows as pressed; the state itself is ours.
    widget.setCheckable(true);
    // Qt toggles a checkable button before it emits clicked. Setting the check mark back from code
    // does not emit clicked, so this handler does not call itself.
    QObject::connect(&widget, &QToolButton::clicked, &widget, [this] {
        ShowDown(); // undo Qt's own toggle before deciding
        Click();
    });
}

TToolButton::~TToolButton() = default;

void TToolButton::SetAction(TAction* Value) {
    if (action_ == Value) return;
    if (action_) {
        // Drops the old action's connections to this widget; otherwise its changes would go on
        // refreshing a button that no longer belongs to it.
        QObject::disconnect(&action_->Handle(), nullptr, Widget(), nullptr);
        action_->RemoveFreeNotification(this);
    }
    action_ = Value;
    if (action_) {
        // Asks to be told when the action is destroyed, so that Notification can clear the
        // pointer.
        action_->FreeNotification(this);
        QObject::connect(&action_->Handle(), &QAction::changed, Widget(), [this] { Refresh(); });
    }
    Refresh();
}

void TToolButton::Notification(rtl::TComponent& AComponent, rtl::TOperation Operation) {
    TWinControl::Notification(AComponent, Operation);
    if (Operation == rtl::opRemove && &AComponent == action_) action_ = nullptr;
}

TToolBar* TToolButton::Bar() const {
    // Null while the button has no parent or sits on something other than a tool bar; callers must
    // allow for that.
    return dynamic_cast<TToolBar*>(GetParent());
}

void TToolButton::SetDown(bool Value) {
    down_ = Value;
    // Only going down affects the neighbours; letting a button up leaves the rest of its group as
    // it is.
    if (down_ && Grouped && Style == tbsCheck) ReleaseGroup();
    ShowDown();
}

void TToolButton::ShowDown() {
    ButtonWidget(*this).setChecked(down_);
}

void TToolButton::ReleaseGroup() {
    TToolBar* bar = Bar();
    if (!bar) return;
    const int32_t count = bar->ButtonCount();
    int32_t self = 0;
    while (self < count && &bar->Button(self) != this)
        ++self;
    // A group is the run of grouped check buttons around this one.
    auto inGroup = [](const TToolButton& b) { return b.Grouped && b.Style == tbsCheck; };
    // Walks left, then right, until a button that is not a grouped check button ends the run. With
    // check buttons A, B and C, a separator and then D, pressing C releases B and A but not D.
    for (int32_t step : {-1, 1})
        for (int32_t i = self + step; i >= 0 && i < count && inGroup(bar->Button(i)); i += step) {
            bar->Button(i).down_ = false;
            bar->Button(i).ShowDown();
        }
}

void TToolButton::Click() {
    if (Style == tbsSeparator) return;
    if (action_) { // the action decides for the focused control whether it runs
        action_->ExecuteFrom(this);
        // Show the action's new state now, not at the next update cycle.
        if (action_) action_->Update();
        return;
    }
    if (Style == tbsCheck) {
        // A down button of a group stays down unless all may be up.
        if (!(down_ && Grouped && !AllowAllUp)) SetDown(!down_);
    }
    // Also runs when a grouped button was already down and stayed so.
    if (OnClick) OnClick(*this);
}

void TToolButton::ClickArrow() {
    if (!DropdownMenu) return;
    // The bottom left corner of the button in screen coordinates, so the menu opens right below
    // it.
    const QPoint below = Widget()->mapToGlobal(QPoint(0, Widget()->height()));
    DropdownMenu->Popup({below.x(), below.y()});
}

void TToolButton::Refresh() {
    auto& widget = ButtonWidget(*this);
    widget.setPopupMode(Style == tbsDropDown ? QToolButton::MenuButtonPopup
                                             : QToolButton::DelayedPopup);
    const TToolBar* bar = Bar();
    const TCustomImageList* images = bar ? bar->Images : nullptr;
    if (images) widget.setIconSize(QSize(images->GetWidth(), images->GetHeight()));
    widget.setAutoRaise(!bar || bar->Flat);
    if (Style == tbsSeparator) {
        widget.setIcon({});
        // Disabled, so that the gap does not react to the mouse.
        TWinControl::SetEnabled(false);
        return;
    }
    widget.setIcon(ImageIcon(images, action_ ? action_->ImageIndex : ImageIndex));
    if (action_) {
        const std::string& hint = action_->GetHint();
        // Only the part before the bar character becomes the hint: "Save|Writes the file" gives
        // "Save". Without that character, find yields npos and the whole text is used.
        SetHint(bar && !bar->ShowHint ? std::string() : hint.substr(0, hint.find('|')));
        TWinControl::SetEnabled(action_->GetEnabled());
        const bool checked = action_->GetChecked();
        // A check button always takes the action's state. Other buttons take it only when it has
        // changed and Down still matched the old value, so a Down set separately survives: with
        // Down true and the action going from false to true, nothing is set; when the action
        // returns to false, the button goes up.
        if (Style == tbsCheck || (checked != actionChecked_ && down_ == actionChecked_))
            SetDown(checked);
        actionChecked_ = checked;
    }
    ShowDown();
}

// ---- TToolBar ----

TToolBar::TToolBar() : TWinControl(NewWidget<QWidget>(), false) {
    QWidget* bar = Widget();
    bar->setFocusPolicy(Qt::NoFocus);
    // The bar is the connection's context, so the connection ends with it.
    QObject::connect(qApp, &QApplication::focusChanged, bar, [bar] { FollowFocus(*bar); });
}

TToolBar::~TToolBar() = default;

TToolButton& TToolBar::AddButton(TAction* Action, TToolButtonStyle Style) {
    auto button = std::make_unique<TToolButton>();
    TToolButton& added = *button;
    added.Style = Style;
    buttons_.push_back(&added);
    // Insertion comes before SetAction so that Refresh can already find the bar and its images.
    // Arrange refreshes again, which also covers a button without an action.
    InsertControl(std::move(button));
    added.SetAction(Action);
    Arrange();
    return added;
}

void TToolBar::AddSeparator() {
    AddButton(nullptr, tbsSeparator);
}

void TToolBar::AddControl(std::unique_ptr<TWinControl> Control) {
    // The control is not entered in buttons_, so ButtonCount and the button indices pass over it,
    // while Arrange still places it among the buttons.
    InsertControl(std::move(Control));
    Arrange();
}

int32_t TToolBar::ButtonCount() const {
    return static_cast<int32_t>(buttons_.size());
}

TToolButton& TToolBar::Button(int32_t Index) const {
    // An index out of range throws; a negative one becomes a huge size_t and throws as well.
    return *buttons_.at(static_cast<size_t>(Index));
}

int32_t TToolBar::ItemWidth(const TControl& Control) const {
    const auto* button = dynamic_cast<const TToolButton*>(&Control);
    if (!button) return Control.GetWidth();
    if (button->Style == tbsSeparator) return SeparatorWidth;
    if (button->Style != tbsDropDown) return ButtonWidth;
    // The arrow part is added to the normal width: 23 plus an indicator of 12 gives 35.
    return ButtonWidth + button->Widget()->style()->pixelMetric(QStyle::PM_MenuButtonIndicator);
}

TPoint TToolBar::PreferredSize() const {
    TPoint size{0, ButtonHeight};
    for (const TControl* control : Controls()) {
        size.X += ItemWidth(*control);
        // Buttons are given ButtonHeight, so only other controls can make the bar taller.
        if (!dynamic_cast<const TToolButton*>(control))
            size.Y = std::max(size.Y, control->GetHeight());
    }
    return size;
}

void TToolBar::Arrange() {
    FollowFocus(*Widget());
    const int32_t height = PreferredSize().Y;
    int32_t x = 0;
    for (TControl* control : Controls()) {
        const int32_t width = ItemWidth(*control);
        auto* button = dynamic_cast<TToolButton*>(control);
        const int32_t h = button ? ButtonHeight : control->GetHeight();
        // Centres each control vertically: in a bar 24 high, a button of height 22 starts at y =
        // 1.
        control->SetBounds(x, (height - h) / 2, width, h);
        if (button) button->Refresh();
        x += width;
    }
    if (auto* cool = dynamic_cast<TCoolBar*>(GetParent())) cool->Arrange();
}

// ---- TCoolBar ----

TCoolBar::TCoolBar() : TWinControl(NewWidget<QWidget>(), false) {}

TCoolBar::~TCoolBar() = default;

TToolBar& TCoolBar::AddBand(std::unique_ptr<TToolBar> Bar, bool BreakBefore) {
    TToolBar& added = *Bar;
    bands_.push_back({&added, BreakBefore});
    InsertControl(std::move(Bar));
    // Must follow the insertion: the bar's Arrange finds this cool bar as its parent and has all
    // bands laid out.
    added.Arrange();
    return added;
}

void TCoolBar::Arrange() {
    const int32_t height = LayOutBands(GetWidth(), true);
    if (!AutoSize || height == GetHeight()) return;
    // The base method is called directly because the bands are already placed; this class's
    // SetBounds would lay them out again.
    TWinControl::SetBounds(GetLeft(), GetTop(), GetWidth(), height);
    if (OnResize) OnResize(*this);
}

int32_t TCoolBar::BandCount() const {
    return static_cast<int32_t>(bands_.size());
}

TToolBar& TCoolBar::Band(int32_t Index) const {
    return *bands_.at(static_cast<size_t>(Index)).Bar;
}

int32_t TCoolBar::PreferredHeight() const {
    return LayOutBands(GetWidth(), false);
}

void TCoolBar::SetBounds(int32_t Left, int32_t Top, int32_t Width, int32_t Height) {
    // With AutoSize the given Height is ignored in favour of what the bands need at the new Width.
    TWinControl::SetBounds(Left, Top, Width, AutoSize ? LayOutBands(Width, false) : Height);
    LayOutBands(Width, true);
}

// Measures the rows and, with Place, also moves the bars. For Width 200 and two bands of 120 by 24
// and 100 by 24, the second would end at 122 + 100 = 222, so it starts a row at 26 and the result
// is 50. A Width of 0 or less never wraps, and no bands give 0.
int32_t TCoolBar::LayOutBands(int32_t Width, bool Place) const {
    int32_t x = 0, rowTop = 0, rowHeight = 0;
    for (const TBand& band : bands_) {
        const TPoint size = band.Bar->PreferredSize();
        const bool overflows = Width > 0 && x + size.X > Width;
        // The test of x keeps the first band of a row in place, so a band wider than Width gets a
        // row of its own instead of leaving an empty one above it.
        if ((band.BreakBefore || overflows) && x > 0) {
            rowTop += rowHeight + BandGap;
            x = rowHeight = 0;
        }
        if (Place) band.Bar->SetBounds(x, rowTop, size.X, size.Y);
        x += size.X + BandGap;
        rowHeight = std::max(rowHeight, size.Y);
    }
    return rowTop + rowHeight;
}

} // namespace gui
