// Wakes the GUI thread whenever another thread queues a synchronous call,
// so the call runs even while the GUI's event loop is idle. The program's
// one helper installs itself as the run time's wake-up hook at start and
// removes itself at exit; the GUI layer tells it how to post to its loop.
#pragma once

#include <functional>
#include <mutex>

namespace chat {

// Posts a call to run later on the GUI thread, from any thread.
using TMainThreadPoster = std::function<void(std::function<void()>)>;

class TSyncHelper {
public:
    TSyncHelper();  // installs WakeMainThread as the wake-up hook
    ~TSyncHelper(); // removes it
    TSyncHelper(const TSyncHelper&) = delete;
    TSyncHelper& operator=(const TSyncHelper&) = delete;

    // The way to the GUI thread's event loop; until one is set (and after an
    // empty one) a wake-up does nothing and queued calls wait until the GUI
    // thread runs CheckSynchronize itself.
    void SetPoster(TMainThreadPoster poster);
    // Posts the wake-up message: WndProc is to run on the GUI thread.
    void WakeMainThread();
    // The wake-up message's handler on the GUI thread: runs every queued
    // synchronous call.
    void WndProc();

private:
    std::mutex mutex_;
    TMainThreadPoster poster_;
};

// The program's one helper.
TSyncHelper& SyncHelper();

} // namespace chat
