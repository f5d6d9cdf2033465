#include "platform/rtl/WorkerGroup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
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
            if (round % 100 == 50) group.KeepWatchingFor(std::chrono::microseconds(round % 200));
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

// The workers' processor time in each of ten rounds of idle time, least
// first, each measured from settle after a job that every worker took part
// in; beforeJob runs before each job. A loaded machine moves a round's
// figure only one way: a sleeping worker's last steps run late into the
// idle time (half of ten rounds in one full test run), a spinning worker
// waits for a processor. So "at most" is judged by the lower quartile and
// "at least" by the upper one.
std::vector<double>
IdleWorkersCpuSeconds(std::chrono::milliseconds idle, std::chrono::milliseconds settle,
                      const std::function<void(rtl::TWorkerGroup&)>& beforeJob) {
    constexpr int32_t Workers = 3;
    constexpr int Rounds = 10;
    rtl::TWorkerGroup group(Workers);
    std::vector<double> idleCpu;
    for (int round = 0; round < Rounds; ++round) {
        beforeJob(group);
        // Each part waits for the others to start, so every worker has run a
        // part when the job returns: the group is idle from here on.
        std::atomic<int32_t> started = 0;
        group.RunParts(Workers + 1, [&](int32_t) {
            started.fetch_add(1);
            while (started.load() < Workers + 1)
                std::this_thread::yield();
        });
        std::this_thread::sleep_for(settle);
        const double before = WorkersCpuSeconds();
        std::this_thread::sleep_for(idle); // the idle time measured, not a wait
        idleCpu.push_back(WorkersCpuSeconds() - before);
    }
    std::sort(idleCpu.begin(), idleCpu.end());
    return idleCpu;
}

double LowerQuartile(const std::vector<double>& Sorted) {
    return Sorted[Sorted.size() / 4];
}
double UpperQuartile(const std::vector<double>& Sorted) {
    return Sorted[Sorted.size() * 3 / 4];
}

constexpr auto Idle = std::chrono::milliseconds(5);
const double IdleSeconds = std::chrono::duration<double>(Idle).count();

TEST(WorkerGroup, IdleWorkersUseNoProcessorTime) {
    // Sleeping workers use under a hundredth of the idle time.
    EXPECT_LT(LowerQuartile(IdleWorkersCpuSeconds(Idle, {}, [](rtl::TWorkerGroup&) {})),
              IdleSeconds / 100);
}

TEST(WorkerGroup, WorkersAskedToWatchSleepOnceTheWatchEnds) {
    constexpr auto Watch = std::chrono::milliseconds(3);
    auto watch = [&](rtl::TWorkerGroup& group) { group.KeepWatchingFor(Watch); };
    // Watching, they spin through the idle time; by the watch's end they
    // are asleep again.
    EXPECT_GT(
        UpperQuartile(IdleWorkersCpuSeconds(
            Idle, {},
            [](rtl::TWorkerGroup& group) { group.KeepWatchingFor(std::chrono::seconds(1)); })),
        IdleSeconds / 10);
    EXPECT_LT(LowerQuartile(IdleWorkersCpuSeconds(Idle, Watch, watch)), IdleSeconds / 100);
}

TEST(WorkerGroup, StopsWhileWorkersWatch) {
    const auto start = std::chrono::steady_clock::now();
    {
        rtl::TWorkerGroup group(3);
        group.KeepWatchingFor(std::chrono::minutes(10));
        EXPECT_EQ(RunCounting(group, 4), std::vector<int>(4, 1));
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::minutes(1));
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
