#include "platform/rtl/WorkerGroup.h"

#include "platform/rtl/ProcessId.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <sched.h>

namespace rtl {

namespace {

void Pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

// The published generation that tells watching workers to stop.
constexpr uint64_t Stopped = ~uint64_t{0};

// The processors this process may run on, not all the machine has: workers
// held to the caller's processor (taskset, a container's share) only take
// turns with it.
int32_t UsableProcessors() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
    return static_cast<int32_t>(std::thread::hardware_concurrency());
}

} // namespace

TWorkerGroup::TWorkerGroup(int32_t workers) : ownerProcess_(CurrentProcessId()) {
    for (int32_t i = 0; i < workers; ++i)
        threads_.emplace_back([this] { WorkerLoop(); });
}

TWorkerGroup::~TWorkerGroup() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        published_.store(Stopped);
    }
    wake_.notify_all();
    for (std::thread& thread : threads_)
        thread.join();
}

TWorkerGroup& TWorkerGroup::Shared() {
    static TWorkerGroup group(std::clamp(UsableProcessors() - 1, 0, 3));
    return group;
}

void TWorkerGroup::Work(TJob& job) {
    for (int32_t index; (index = job.Next.fetch_add(1)) < job.Count;)
        job.Function(job.Context, index);
}

void TWorkerGroup::Run(int32_t count, TPartFunction function, void* context, TBesideFunction beside,
                       void* besideContext) {
    std::exception_ptr besideFailure;
    auto runBeside = [&] {
        if (!beside) return;
        try {
            beside(besideContext);
        } catch (...) {
            besideFailure = std::current_exception();
        }
    };
    const int32_t fewest = beside ? 1 : 2; // below it the caller alone is as quick
    if (threads_.empty() || count < fewest || CurrentProcessId() != ownerProcess_ ||
        busy_.test_and_set()) {
        runBeside();
        for (int32_t index = 0; index < count; ++index)
            function(context, index);
        if (besideFailure) std::rethrow_exception(besideFailure);
        return;
    }
    TJob job{function, context, count, ++generation_};
    bool anyAsleep = false;
    {
        std::lock_guard lock(mutex_);
        current_ = &job;
        published_.store(job.Generation);
        anyAsleep = sleepers_ > 0;
    }
    // Waking a sleeper is a system call, and on some machines takes longer
    // than a part: workers still watching take the job without it.
    if (anyAsleep) wake_.notify_all();
    runBeside();
    Work(job);
    // Every part is taken. Unpublish the job so that a worker waking late
    // finds nothing, then wait for the workers still running a part of it:
    // at most a part's time, too short to sleep on.
    {
        std::lock_guard lock(mutex_);
        current_ = nullptr;
    }
    for (int spins = 0; inJob_.load() > 0; ++spins)
        spins < 1000 ? Pause() : std::this_thread::yield();
    busy_.clear();
    if (besideFailure) std::rethrow_exception(besideFailure);
}

void TWorkerGroup::KeepWatchingFor(std::chrono::microseconds time) {
    watchUntil_.store((std::chrono::steady_clock::now() + time).time_since_epoch().count(),
                      std::memory_order_relaxed);
}

// A watch that outlasts a few hundred pauses yields between looks, so that
// on a busy machine it gives its processor to any thread that can run.
void TWorkerGroup::WatchForJob(uint64_t seen) const {
    for (int spins = 0; published_.load(std::memory_order_relaxed) == seen; ++spins) {
        if (spins % 64 == 0 && std::chrono::steady_clock::now().time_since_epoch().count() >=
                                   watchUntil_.load(std::memory_order_relaxed))
            return;
        spins < 512 ? Pause() : std::this_thread::yield();
    }
}

// An idle worker sleeps on the condition until a job is published: a job
// costs its caller one wake-up, an idle program costs no processor time.
void TWorkerGroup::WorkerLoop() {
    for (uint64_t seen = 0;;) {
        WatchForJob(seen);
        std::unique_lock lock(mutex_);
        ++sleepers_;
        wake_.wait(lock, [&] { return stopping_ || (current_ && current_->Generation != seen); });
        --sleepers_;
        if (stopping_) return;
        TJob& job = *current_;
        seen = job.Generation;
        inJob_.fetch_add(1);
        lock.unlock();
        Work(job);
        inJob_.fetch_sub(1); // the job may end from here on
    }
}

} // namespace rtl
