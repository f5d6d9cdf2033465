#include "platform/rtl/WorkerGroup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <time.h>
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

TEST(WorkerGroup, BesideRunsOnTheCallerWhileThePartsRun) {
    for (int32_t workers : {0, 1, 3})
        for (int32_t count : {0, 1, 5}) {
            rtl::TWorkerGroup group(workers);
            std::vector<std::atomic<int>> runs(static_cast<size_t>(count));
            std::thread::id besideThread;
            int besides = 0;
            auto part = [&](int32_t index) { runs[static_cast<size_t>(index)].fetch_add(1); };
            group.RunPartsBeside(count, part, [&] {
                besideThread = std::this_thread::get_id();
                ++besides;
            });
            EXPECT_EQ(besides, 1);
            EXPECT_EQ(besideThread, std::this_thread::get_id());
            EXPECT_EQ(std::vector<int>(runs.begin(), runs.end()),
                      std::vector<int>(size_t(count), 1))
                << workers << " workers, " << count << " parts";

            // A failure beside is raised only after every part has run.
            std::atomic<int> ran = 0;
            EXPECT_THROW(group.RunPartsBeside(
                             count, [&](int32_t) { ran.fetch_add(1); },
                             [] { throw std::runtime_error("beside failed"); }),
                         std::runtime_error);
            EXPECT_EQ(ran.load(), count);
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

double CpuSeconds(clockid_t clock) {
    timespec time{};
    clock_gettime(clock, &time);
    return double(time.tv_sec) + double(time.tv_nsec) * 1e-9;
}

// The process's processor time besides this thread's: the workers'.
double WorkersCpuSeconds() {
    return CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
}

TEST(WorkerGroup, IdleWorkersUseNoProcessorTime) {
    constexpr int32_t Workers = 3;
    constexpr int Rounds = 10;
    constexpr auto Idle = std::chrono::milliseconds(5);
    rtl::TWorkerGroup group(Workers);
    std::vector<double> idleCpu;
    for (int round = 0; round < Rounds; ++round) {
        // Each part waits for the others to start, so every worker has run a
        // part when the job returns: the group is idle from here on.
        std::atomic<int32_t> started = 0;
        group.RunParts(Workers + 1, [&](int32_t) {
            started.fetch_add(1);
            while (started.load() < Workers + 1)
                std::this_thread::yield();
        });
        const double before = WorkersCpuSeconds();
        std::this_thread::sleep_for(Idle); // the idle time measured, not a wait
        idleCpu.push_back(WorkersCpuSeconds() - before);
    }
    // Workers that watch for the next job after each one show in every
    // round; sleeping ones use under a hundredth of the idle time in the
    // quieter rounds (the lower quartile: on a loaded machine a worker's
    // last steps run late in many rounds, half of ten in one full test
    // run).
    std::nth_element(idleCpu.begin(), idleCpu.begin() + Rounds / 4, idleCpu.end());
    EXPECT_LT(idleCpu[Rounds / 4], std::chrono::duration<double>(Idle).count() / 100);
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
