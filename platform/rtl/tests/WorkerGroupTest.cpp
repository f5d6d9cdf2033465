#include "platform/rtl/WorkerGroup.h"

#include <gtest/gtest.h>

#include <atomic>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Runs count parts and answers how often each one ran.
std::vector<int> RunCounting(rtl::TWorkerGroup& group, int32_t count) {
    std::vector<std::atomic<int>> runs(static_cast<size_t>(count));
    group.RunParts(count, [&](int32_t part) { runs[static_cast<size_t>(part)].fetch_add(1); });
    return {runs.begin(), runs.end()};
}

TEST(WorkerGroup, EveryPartRunsOnceWhateverTheCountAndTheWorkers) {
    for (int32_t workers : {0, 1, 3}) {
        rtl::TWorkerGroup group(workers);
        EXPECT_EQ(group.Workers(), workers);
        // Many short jobs in a row: the workers meet jobs while watching,
        // right after one ended, and after falling asleep.
        for (int round = 0; round < 300; ++round) {
            const int32_t count = round % 13;
            EXPECT_EQ(RunCounting(group, count), std::vector<int>(size_t(count), 1))
                << workers << " workers, " << count << " parts";
            if (round % 100 == 99) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
}

TEST(WorkerGroup, CallersAtTheSameTimeEachGetTheirPartsRun) {
    rtl::TWorkerGroup group(2);
    std::atomic<int> wrong = 0;
    std::vector<std::thread> callers;
    for (int caller = 0; caller < 4; ++caller)
        callers.emplace_back([&] {
            for (int round = 0; round < 200; ++round)
                if (RunCounting(group, 6) != std::vector<int>(6, 1)) wrong.fetch_add(1);
        });
    for (std::thread& caller : callers)
        caller.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(WorkerGroup, AForkedChildRunsThePartsItself) {
    rtl::TWorkerGroup group(2);
    RunCounting(group, 4); // the workers exist in the parent only
    const pid_t child = fork();
    if (child == 0) _exit(RunCounting(group, 5) == std::vector<int>(5, 1) ? 0 : 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

} // namespace
