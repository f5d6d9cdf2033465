/*
 * Turns mouse drags on a bar widget into OnMoved calls. A press stores the mouse position; a move
 * with the left button down reports the step since the stored position and stores the new one, so
 * the steps add up to the whole drag.
 */
#include "platform/gui/Splitter.h"

#include <QMouseEvent>
#include <QWidget>

namespace gui {

namespace {

class SplitterWidget : public QWidget {
public:
    TSplitterKind Kind = skVertical;

protected:
    void mousePressEvent(QMouseEvent* event) override { last_ = Along(event); }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (!(event->buttons() & Qt::LeftButton)) return;
        const int now = Along(event);
        const int delta = now - last_;
        last_ = now;
        auto* splitter = static_cast<TSplitter*>(TWinControl::ControlOfWidget(this));
        if (delta != 0 && splitter->OnMoved) splitter->OnMoved(*splitter, delta);
    }

private:
    int Along(QMouseEvent* event) const {
        // Global, because the bar itself moves when its owner resizes the areas, which would shift
        // local coordinates.
        const QPoint at = event->globalPosition().toPoint();
        return Kind == skVertical ? at.x() : at.y();
    }
    int last_ = 0;
};

} // namespace

TSplitter::TSplitter(TSplitterKind Kind)
    : TWinControl(NewWidget<SplitterWidget>(), false), kind_(Kind) {
    auto* widget = static_cast<SplitterWidget*>(Widget());
    widget->Kind = Kind;
    widget->setCursor(Kind == skVertical ? Qt::SplitHCursor : Qt::SplitVCursor);
}

} // namespace gui
