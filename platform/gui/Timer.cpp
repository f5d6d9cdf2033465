/*
 * Wraps a QTimer whose timeouts reach OnTimer; the handler is looked up at each tick, so it may be
 * set after construction.
 */
#include "platform/gui/Timer.h"

#include <QTimer>

namespace gui {

struct TTimer::TImpl {
    QTimer timer;
};

TTimer::TTimer() : impl_(std::make_unique<TImpl>()) {
    impl_->timer.setInterval(static_cast<int>(interval_));
    QObject::connect(&impl_->timer, &QTimer::timeout, [this] {
        if (OnTimer) OnTimer(*this);
    });
}

TTimer::~TTimer() = default;

void TTimer::SetEnabled(bool Value) {
    enabled_ = Value;
    if (Value)
        impl_->timer.start();
    else
        impl_->timer.stop();
}

void TTimer::SetInterval(uint32_t Milliseconds) {
    interval_ = Milliseconds;
    // On a stopped timer this starts nothing; the next start uses the new interval.
    impl_->timer.setInterval(static_cast<int>(Milliseconds));
}

} // namespace gui
