// Threads that are owned and joined, never self-freeing, and the blocking
// hand-over of a call to the GUI thread. A thread's Synchronize queues the
// call and waits; the GUI thread runs queued calls in CheckSynchronize, which
// the wake-up hook lets its event loop schedule. A terminated thread and the
// shutting-down program release their waiting callers, so no thread can
// block its own stop or the exit.
#pragma once

#include "platform/rtl/Exception.h"

#include <atomic>
#include <functional>
#include <thread>

namespace rtl {

// A thread operation used from the wrong thread.
class EThread : public Exception {
    using Exception::Exception;
};

class TThread {
public:
    TThread(const TThread&) = delete;
    TThread& operator=(const TThread&) = delete;
    // A last guard: terminates and joins a thread still running. Owners stop
    // the thread before that, while Execute's data still exists.
    virtual ~TThread();

    // Runs Execute on a new thread; a thread starts once.
    void Start();
    // Asks Execute to end. A call of this thread waiting in Synchronize is
    // dropped and its caller released; later calls are not run.
    void Terminate();
    bool Terminated() const { return terminated_.load(); }
    // Waits until Execute has returned (nothing to wait for when never
    // started). Never call it from inside this thread's synchronized call.
    void WaitFor();

protected:
    TThread() = default; // created suspended: Start runs it
    virtual void Execute() = 0;
    // Runs method on the GUI thread and waits until it has run; at once when
    // called on the GUI thread. Returns false, without running method, when
    // the thread is terminated or the program shuts down. An exception of
    // method is raised again here.
    bool Synchronize(const std::function<void()>& method);

private:
    std::atomic<bool> terminated_ = false;
    bool started_ = false;
    std::thread thread_;
};

// The thread that counts as the GUI thread: the one that initialised the
// program.
bool IsMainThread();

// Runs the calls queued by Synchronize, waiting up to timeoutMs for the
// first when none is queued. Returns whether any call ran. Raises EThread
// on any other thread than the GUI thread.
bool CheckSynchronize(int timeoutMs = 0);

// The wake-up hook, called on the queuing thread each time a call is queued;
// the GUI's event loop installs one that makes it run CheckSynchronize soon.
// An empty function removes it; setting waits for a hook call in progress.
void SetWakeMainThread(std::function<void()> hook);

// While set, every waiting caller of Synchronize is released and later calls
// return at once without running; the program sets it when its event loop
// ends.
void SetSynchronizeShutdown(bool shuttingDown);

} // namespace rtl
