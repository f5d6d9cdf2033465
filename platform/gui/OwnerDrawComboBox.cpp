/*
 * Lets one callback, OnDrawItem, paint both halves of a combo box. A delegate calls it for rows of
 * the open list, and an event filter calls it for the closed box once Qt has drawn the frame. Both
 * helpers live in Impl and refer back to the control; the constructor attaches them and the
 * destructor detaches them. While OnDrawItem is empty, the painting stays with Qt.
 */
#include "platform/gui/OwnerDrawComboBox.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>

namespace gui {

RTL_DEFINE_CLASS(TOwnerDrawComboBox, TComboBox);

namespace {

TRect RectOf(const QRect& r) {
    // The right and bottom edges lie one past the last pixel. QRect::right() is left + width - 1,
    // so it is not used: left 10 and width 5 give 15 here, not 14.
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

// Paints the items of the open list through the control.
class OwnerDrawDelegate : public QStyledItemDelegate {
public:
    explicit OwnerDrawDelegate(TOwnerDrawComboBox& Combo) : combo_(Combo) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        if (!combo_.OnDrawItem) return QStyledItemDelegate::paint(painter, option, index);
        // The view goes on using this painter for other rows, so pens, brushes or clips set by the
        // callback must not outlast the call.
        painter->save();
        TCanvas canvas(*painter);
        combo_.OnDrawItem(combo_, index.row(), canvas, RectOf(option.rect),
                          option.state.testFlag(QStyle::State_Selected));
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(combo_.GetItemHeight());
        return size;
    }

private:
    TOwnerDrawComboBox& combo_;
};

// Paints the chosen item over the closed box's text field.
class ClosedBoxPainter : public QObject {
public:
    explicit ClosedBoxPainter(TOwnerDrawComboBox& Combo) : combo_(Combo) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || !combo_.OnDrawItem) return false;
        auto* box = static_cast<QComboBox*>(watched);
        box->removeEventFilter(this);
        box->event(event); // the frame and the arrow
        box->installEventFilter(this);
        QStyleOptionComboBox option;
        option.initFrom(box);
        option.editable = false;
        const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                         QStyle::SC_ComboBoxEditField, box);
        // Opened only after the box has painted itself, because a widget takes one active painter
        // at a time and the item has to land on top of the frame.
        QPainter painter(box);
        TCanvas canvas(painter);
        combo_.OnDrawItem(combo_, box->currentIndex(), canvas, RectOf(field), box->hasFocus());
        // True ends the event here; otherwise the box would paint once more and cover the item.
        return true;
    }

private:
    TOwnerDrawComboBox& combo_;
};

} // namespace

struct TOwnerDrawComboBox::Impl {
    explicit Impl(TOwnerDrawComboBox& Combo) : Delegate(Combo), Painter(Combo) {}
    OwnerDrawDelegate Delegate;
    ClosedBoxPainter Painter;
};

TOwnerDrawComboBox::TOwnerDrawComboBox() : impl_(std::make_unique<Impl>(*this)) {
    SetStyle(csDropDownList);
    auto* box = static_cast<QComboBox*>(Widget());
    box->setItemDelegate(&impl_->Delegate);
    box->installEventFilter(&impl_->Painter);
}

TOwnerDrawComboBox::~TOwnerDrawComboBox() {
    auto* box = static_cast<QComboBox*>(Widget());
    box->removeEventFilter(&impl_->Painter);
    // The box does not own its delegate, and impl_ is destroyed before the base class part, so the
    // box must not keep pointing into it. The replacement is a child of the box and goes away with
    // it.
    box->setItemDelegate(new QStyledItemDelegate(box));
}

void TOwnerDrawComboBox::SetItemHeight(int32_t Value) {
    itemHeight_ = std::max(Value, 1);
    Invalidate();
}

void TOwnerDrawComboBox::SetDropDownCount(int32_t Value) {
    static_cast<QComboBox*>(Widget())->setMaxVisibleItems(std::max(Value, 1));
}

void TOwnerDrawComboBox::Invalidate() {
    auto* box = static_cast<QComboBox*>(Widget());
    box->update();
    // The rows are drawn on the view's viewport, a widget of its own that box->update() does not
    // reach.
    if (box->view()) box->view()->viewport()->update();
}

} // namespace gui
