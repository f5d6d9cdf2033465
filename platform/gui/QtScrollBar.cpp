#include "platform/gui/QtScrollBar.h"

#include <QStyle>
#include <QStyleOptionSlider>

namespace gui {

LazyScrollBar::LazyScrollBar(Qt::Orientation Orientation, QWidget* Parent)
    : QScrollBar(Orientation, Parent) {}

LazyScrollBar::Look LazyScrollBar::Current() const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    Look look;
    look.Thumb =
        style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
    // Styles grey an arrow out at its end, by the value or by the thumb.
    look.AtMinimum =
        option.sliderValue == option.minimum || option.sliderPosition == option.minimum;
    look.AtMaximum =
        option.sliderValue == option.maximum || option.sliderPosition == option.maximum;
    return look;
}

void LazyScrollBar::sliderChange(SliderChange Change) {
    // Everything else that alters the picture (size, state, hover, style)
    // asks for its own repaint.
    if (paintedValid_ && Current() == painted_) return;
    QScrollBar::sliderChange(Change);
}

void LazyScrollBar::paintEvent(QPaintEvent* Event) {
    painted_ = Current();
    paintedValid_ = true;
    QScrollBar::paintEvent(Event);
}

} // namespace gui
