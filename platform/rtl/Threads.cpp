#include "platform/rtl/Threads.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>

namespace rtl {

namespace {

// One call handed to the GUI thread; it lives on the caller's stack while
// the caller waits.
struct TSyncRequest {
    TThread* caller;
    const std::function<void()>* method;
    bool finished = false; // run, or dropped without running
    bool ran = false;
    std::exception_ptr error;
};

struct TSyncState {
    std::mutex mutex;
    std::condition_variable queued;   // the GUI thread waits for a call
    std::condition_variable finished; // callers wait for their call
    std::deque<TSyncRequest*> queue;
    bool shuttingDown = false;

    // Its own lock, so removing the hook waits for a call in progress
    // without holding up the queue.
    std::mutex hookMutex;
    std::function<void()> hook;
};

TSyncState& State() {
    static TSyncState state;
    return state;
}

// Static initialisation runs on the thread that starts the program.
const std::thread::id MainThreadId = std::this_thread::get_id();

// Drops queued calls (all, or only those of one thread) and releases their
// callers. The caller holds the state's lock.
void DropQueued(TSyncState& state, const TThread* only) {
    std::erase_if(state.queue, [only](TSyncRequest* request) {
        if (only && request->caller != only) return false;
        request->finished = true;
        return true;
    });
    state.finished.notify_all();
}

} // namespace

bool IsMainThread() {
    return std::this_thread::get_id() == MainThreadId;
}

TThread::~TThread() {
    if (thread_.joinable()) {
        Terminate();
        thread_.join();
    }
}

void TThread::Start() {
    if (started_) throw EThread("Cannot call Start on a running or finished thread.");
    started_ = true;
    thread_ = std::thread([this] {
        try {
            Execute();
        } catch (...) {
            // An exception ends the thread; nobody is there to take it.
        }
    });
}

void TThread::Terminate() {
    TSyncState& state = State();
    std::lock_guard lock(state.mutex);
    terminated_ = true;
    DropQueued(state, this);
}

void TThread::WaitFor() {
    if (!thread_.joinable()) return;
    if (thread_.get_id() == std::this_thread::get_id())
        throw EThread("Thread cannot wait for itself.");
    thread_.join();
}

bool TThread::Synchronize(const std::function<void()>& method) {
    if (IsMainThread()) {
        method();
        return true;
    }
    TSyncState& state = State();
    TSyncRequest request{this, &method, false, false, nullptr};
    {
        std::lock_guard lock(state.mutex);
        if (terminated_ || state.shuttingDown) return false;
        state.queue.push_back(&request);
        state.queued.notify_all();
    }
    {
        std::lock_guard lock(state.hookMutex);
        if (state.hook) {
            try {
                state.hook();
            } catch (...) {
                // The call is queued; CheckSynchronize will still find it.
            }
        }
    }
    std::unique_lock lock(state.mutex);
    state.finished.wait(lock, [&] { return request.finished; });
    if (request.error) std::rethrow_exception(request.error);
    return request.ran;
}

bool CheckSynchronize(int timeoutMs) {
    if (!IsMainThread())
        throw EThread("CheckSynchronize called from a thread that is not the GUI thread.");
    TSyncState& state = State();
    std::unique_lock lock(state.mutex);
    if (state.queue.empty() && timeoutMs > 0)
        state.queued.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return !state.queue.empty(); });
    bool any = false;
    // One at a time, so a call that terminates another thread still finds
    // that thread's call in the queue and can drop it.
    while (!state.queue.empty()) {
        TSyncRequest* request = state.queue.front();
        state.queue.pop_front();
        lock.unlock();
        std::exception_ptr error;
        try {
            (*request->method)();
        } catch (...) {
            error = std::current_exception();
        }
        lock.lock();
        request->error = error;
        request->ran = true;
        request->finished = true;
        state.finished.notify_all();
        any = true;
    }
    return any;
}

void SetWakeMainThread(std::function<void()> hook) {
    TSyncState& state = State();
    std::lock_guard lock(state.hookMutex);
    state.hook = std::move(hook);
}

void SetSynchronizeShutdown(bool shuttingDown) {
    TSyncState& state = State();
    std::lock_guard lock(state.mutex);
    state.shuttingDown = shuttingDown;
    if (shuttingDown) DropQueued(state, nullptr);
}

} // namespace rtl
