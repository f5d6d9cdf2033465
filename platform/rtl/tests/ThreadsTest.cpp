/*
 * Checks how worker threads hand calls to the GUI thread, here the thread running the tests.
 * Synchronize queues a call, wakes the GUI thread through the installed hook and blocks until
 * CheckSynchronize has run the call or it is dropped. It answers whether the call ran. The tests
 * use the hook's count to know that a call is queued, then pump, terminate or shut down. Waits in
 * the fixture are bounded, so a lost call fails a test and doesn't hang it there.
 */
#include "platform/rtl/Threads.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>

namespace rtl {
namespace {

// A thread that runs a given body; the body reaches Synchronize through
// the thread it gets.
class TBodyThread : public TThread {
public:
    explicit TBodyThread(std::function<void(TBodyThread&)> body) : body_(std::move(body)) {}
    ~TBodyThread() override {
        // The thread must be stopped and joined here, while body_ still exists, since Execute is
        // running it. Terminate comes first because it releases a caller stuck in Synchronize, for
        // which WaitFor alone would wait for ever.
        Terminate();
        WaitFor();
    }
    // Lets bodies and tests call Synchronize; true means the method ran, false that it was dropped
    // or refused.
    bool Hand(const std::function<void()>& method) { return Synchronize(method); }

protected:
    void Execute() override { body_(*this); }

private:
    std::function<void(TBodyThread&)> body_;
};

// Counts wake-ups; removed again at the end of each test.
class ThreadsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The hook runs on the thread that queues the call, hence the atomic counter.
        SetWakeMainThread([this] { ++wakeUps; });
    }
    void TearDown() override {
        // The hook holds this fixture, which is about to go away. The shutdown flag outlives a
        // test too, and left set it would make later tests' calls be refused.
        SetWakeMainThread(nullptr);
        SetSynchronizeShutdown(false);
    }
    // Waits, with a bound, until `count` calls were queued.
    bool WaitForWakeUps(int count) {
        // Only sleeps and never pumps, so the calls it waited for are still queued when it
        // returns.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (wakeUps.load() < count && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return wakeUps.load() >= count;
    }
    // Runs queued calls until done() holds, with a bound.
    static bool PumpUntil(const std::function<bool()>& done) {
        // Must be called on the GUI thread, as CheckSynchronize throws elsewhere. Each pass waits
        // up to 10 ms for a call, then looks at done() again.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < deadline)
            CheckSynchronize(10);
        return done();
    }

    std::atomic<int> wakeUps = 0;
};

TEST_F(ThreadsTest, SynchronizeRunsTheCallOnTheGuiThreadAndWaitsForIt) {
    std::thread::id ranOn;
    std::atomic<int> result = 0; // 1 ran, 2 returned
    TBodyThread thread([&](TBodyThread& self) {
        int value = 0;
        // The GUI thread writes to value on this thread's stack, which works because Hand doesn't
        // return before the call is over.
        bool ran = self.Hand([&] {
            ranOn = std::this_thread::get_id();
            value = 42;
        });
        result = ran && value == 42 ? 2 : 1;
    });
    thread.Start();
    ASSERT_TRUE(WaitForWakeUps(1));
    // Nothing has pumped yet, so the body can't have got past Hand.
    EXPECT_EQ(result.load(), 0); // still waiting for the GUI thread
    ASSERT_TRUE(PumpUntil([&] { return result.load() != 0; }));
    EXPECT_EQ(result.load(), 2);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_TRUE(IsMainThread());
}

TEST_F(ThreadsTest, AnExceptionOfTheCallIsRaisedInTheCallingThread) {
    std::atomic<bool> caught = false;
    TBodyThread thread([&](TBodyThread& self) {
        try {
            // Thrown while the GUI thread runs the call, but caught here, where Hand was called.
            self.Hand([] { throw EConvertError("bad"); });
        } catch (const EConvertError& e) {
            caught = e.Message == "bad";
        }
    });
    thread.Start();
    ASSERT_TRUE(PumpUntil([&] { return caught.load(); }));
}

TEST_F(ThreadsTest, OnTheGuiThreadSynchronizeRunsAtOnce) {
    bool ran = false;
    TBodyThread thread([](TBodyThread&) {});
    // The thread is never started: what counts is the thread that calls Hand. On the GUI thread,
    // queuing and waiting would block for ever.
    EXPECT_TRUE(thread.Hand([&] { ran = true; }));
    EXPECT_TRUE(ran);
    EXPECT_EQ(wakeUps.load(), 0);
    EXPECT_FALSE(CheckSynchronize(1)); // nothing queued: waits 1 ms, runs nothing
}

TEST_F(ThreadsTest, TerminateDropsAPendingCallAndReleasesItsCaller) {
    std::atomic<int> outcome = 0; // 1 released without running, 2 ran
    std::atomic<bool> laterCallRefused = false;
    bool ran = false;
    TBodyThread thread([&](TBodyThread& self) {
        // The first call is queued and then dropped by Terminate; the second comes after it and is
        // refused. Both answer false, so outcome becomes 1.
        outcome = self.Hand([&] { ran = true; }) ? 2 : 1;
        laterCallRefused = !self.Hand([&] { ran = true; });
    });
    thread.Start();
    ASSERT_TRUE(WaitForWakeUps(1));
    thread.Terminate();
    thread.WaitFor(); // returns: nothing left to wait for
    EXPECT_EQ(outcome.load(), 1);
    EXPECT_TRUE(laterCallRefused.load());
    // The dropped call has also left the queue, so there is nothing to run.
    EXPECT_FALSE(CheckSynchronize(0));
    EXPECT_FALSE(ran);
}

TEST_F(ThreadsTest, ShutdownReleasesEveryWaitingCallerAndRefusesNewCalls) {
    std::atomic<int> released = 0;
    auto body = [&](TBodyThread& self) {
        if (!self.Hand([] {})) ++released;
    };
    TBodyThread first(body), second(body);
    first.Start();
    second.Start();
    // Both callers must be waiting before shutdown, so that the release of queued calls is tested
    // and not just refusal.
    ASSERT_TRUE(WaitForWakeUps(2));
    SetSynchronizeShutdown(true);
    first.WaitFor();
    second.WaitFor();
    EXPECT_EQ(released.load(), 2);

    // Started after shutdown, its call is refused at once: released goes from 2 to 3.
    TBodyThread late(body);
    late.Start();
    late.WaitFor();
    EXPECT_EQ(released.load(), 3);
    EXPECT_EQ(wakeUps.load(), 2); // the refused call queued nothing
}

TEST_F(ThreadsTest, OwnerStopsAndJoinsALoopingThread) {
    std::atomic<bool> running = false;
    {
        TBodyThread thread([&](TBodyThread& self) {
            running = true;
            while (!self.Terminated())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
        thread.Start();
        // A thread can't be started a second time.
        EXPECT_THROW(thread.Start(), EThread);
        // Waits for the body to begin; otherwise the destructor could terminate the thread before
        // the loop had run.
        PumpUntil([&] { return running.load(); });
    } // the destructor terminates and joins
    EXPECT_TRUE(running.load());
}

TEST_F(ThreadsTest, CheckSynchronizeBelongsToTheGuiThread) {
    std::atomic<bool> raised = false;
    TBodyThread thread([&](TBodyThread&) {
        try {
            // The exception is caught inside the body, since one leaving it isn't what this test
            // is about.
            CheckSynchronize(0);
        } catch (const EThread&) {
            raised = true;
        }
    });
    thread.Start();
    thread.WaitFor();
    EXPECT_TRUE(raised.load());
}

} // namespace
} // namespace rtl
