// The scroll bar of the painted controls and the tree view: a Qt scroll bar
// that asks for a repaint only when a change of range, page or position
// alters what it shows (thumb place and size, an end reached), so a list
// that grows by a row at a time does not repaint a bar that looks the same.
#pragma once

#include <QRect>
#include <QScrollBar>

namespace gui {

class LazyScrollBar : public QScrollBar {
public:
    explicit LazyScrollBar(Qt::Orientation Orientation, QWidget* Parent = nullptr);

protected:
    void sliderChange(SliderChange Change) override;
    void paintEvent(QPaintEvent* Event) override;

private:
    // What a range, page or position change can alter in the picture.
    struct Look {
        QRect Thumb;
        bool AtMinimum = false;
        bool AtMaximum = false;
        bool operator==(const Look&) const = default;
    };
    Look Current() const;
    Look painted_;
    bool paintedValid_ = false;
};

} // namespace gui
