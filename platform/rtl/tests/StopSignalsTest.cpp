#include "platform/rtl/StopSignals.h"

#include <csignal>
#include <gtest/gtest.h>
#include <thread>

namespace rtl {
namespace {

TEST(StopSignals, ABlockedStopSignalWaitsForTheThreadThatTakesIt) {
    // On a thread of its own, so that the test runner's mask stays as it is:
    // the signal raised while blocked is kept, not acted on, and the wait
    // takes it at once.
    bool taken = false;
    std::thread([&] {
        BlockStopSignals();
        std::raise(SIGTERM);
        WaitForStopSignal();
        taken = true;
    }).join();
    EXPECT_TRUE(taken);
}

} // namespace
} // namespace rtl
