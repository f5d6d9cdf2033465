// A timer of the GUI thread: calls OnTimer every Interval milliseconds
// while enabled, from the event loop.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace gui {

class TTimer {
public:
    TTimer();
    ~TTimer();
    TTimer(const TTimer&) = delete;
    TTimer& operator=(const TTimer&) = delete;

    // Enabling starts the count afresh; a changed interval restarts it.
    void SetEnabled(bool Value);
    bool GetEnabled() const { return enabled_; }
    void SetInterval(uint32_t Milliseconds);
    uint32_t GetInterval() const { return interval_; }

    std::function<void(TTimer&)> OnTimer;

private:
    struct TImpl;
    std::unique_ptr<TImpl> impl_;
    bool enabled_ = false;
    uint32_t interval_ = 1000;
};

} // namespace gui
