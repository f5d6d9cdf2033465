/*
 * Checks how a worker's Synchronize call reaches the GUI thread, both through a posted wake-up
 * message and by plain polling. The test thread plays the GUI thread, and the poster is global, so
 * the test that sets it also clears it.
 */
#include "chat/connection/D6DLLSynchronizer.h"

#include "platform/rtl/Threads.h"

#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <vector>

namespace chat {
namespace {

class THandOverThread : public rtl::TThread {
public:
    // Joins before the members go, since Execute still writes to them.
    ~THandOverThread() override {
        Terminate();
        WaitFor();
    }
    std::atomic<bool> done = false;
    bool ran = false;

protected:
    void Execute() override {
        // Blocks until another thread runs the queued call, so done turning true proves that the
        // call was delivered.
        Synchronize([this] { ran = true; });
        done = true;
    }
};

TEST(TSyncHelper, WakeUpPostsTheMessageThatRunsQueuedCalls) {
    std::mutex mutex;
    std::vector<std::function<void()>> posted;
    SyncHelper().SetPoster([&](std::function<void()> message) {
        // The poster runs on the worker while the test thread reads the list.
        std::lock_guard lock(mutex);
        posted.push_back(std::move(message));
    });
    THandOverThread thread;
    thread.Start();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    auto postedCount = [&] {
        std::lock_guard lock(mutex);
        return posted.size();
    };
    while (postedCount() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(postedCount(), 1u);
    // Posting alone runs nothing: the worker still waits.
    EXPECT_FALSE(thread.done.load());

    posted.front()(); // the GUI's event loop delivers the message
    thread.WaitFor();
    EXPECT_TRUE(thread.ran);
    SyncHelper().SetPoster(nullptr);
}

TEST(TSyncHelper, WithoutAPosterCallsWaitForTheGuiThread) {
    THandOverThread thread;
    thread.Start();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!thread.done.load() && std::chrono::steady_clock::now() < deadline)
        rtl::CheckSynchronize(5);
    thread.WaitFor();
    EXPECT_TRUE(thread.ran);
}

} // namespace
} // namespace chat
