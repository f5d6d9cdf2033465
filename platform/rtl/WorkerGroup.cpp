#include "platform/rtl/WorkerGroup.h"

#include "platform/rtl/ProcessId.h"

#include <algorithm>
#include <chrono>
#include <exception>

namespace rtl {

namespace {

// How long an idle worker keeps looking for the next job before it sleeps:
// longer than the work between two pages of a scan, short enough that an
// idle program does not spin.
constexpr auto WatchTime = std::chrono::microseconds(200);

void Pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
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
    }
    wake_.notify_all();
    for (std::thread& thread : threads_)
        thread.join();
}

TWorkerGroup& TWorkerGroup::Shared() {
    static TWorkerGroup group(
        std::clamp(static_cast<int32_t>(std::thread::hardware_concurrency()) - 1, 0, 3));
    return group;
}

void TWorkerGroup::Work(TJob& job) {
    for (int32_t index; (index = job.Next.fetch_add(1)) < job.Count;) {
        job.Function(job.Context, index);
        job.Done.fetch_add(1);
    }
}

TWorkerGroup::TJob* TWorkerGroup::NewJob(uint64_t seen) const {
    TJob* job = current_.load();
    return job && job->Generation != seen ? job : nullptr;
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
    current_.store(&job);
    published_.store(job.Generation);
    if (sleepers_.load() > 0) {
        std::lock_guard lock(mutex_);
        wake_.notify_all();
    }
    runBeside();
    Work(job);
    // A worker may have been preempted inside its part: let it run.
    for (int spins = 0; job.Done.load() < count; ++spins)
        spins < 1000 ? Pause() : std::this_thread::yield();
    // No worker may still look at the job once it is gone: unpublish it,
    // then wait for those that entered it before that.
    current_.store(nullptr);
    while (inJob_.load() > 0)
        Pause();
    busy_.clear();
    if (besideFailure) std::rethrow_exception(besideFailure);
}

void TWorkerGroup::WorkerLoop() {
    uint64_t seen = 0;
    while (!stopping_.load()) {
        const auto watchEnd = std::chrono::steady_clock::now() + WatchTime;
        bool worked = false;
        while (!worked && !stopping_.load() && std::chrono::steady_clock::now() < watchEnd) {
            inJob_.fetch_add(1);
            if (TJob* job = NewJob(seen)) {
                seen = job->Generation;
                Work(*job);
                worked = true;
            }
            inJob_.fetch_sub(1);
            Pause();
        }
        if (worked) continue;
        // A job published from here on wakes the worker; one published just
        // before is run by its caller alone.
        std::unique_lock lock(mutex_);
        const uint64_t published = published_.load();
        sleepers_.fetch_add(1);
        wake_.wait(lock, [&] { return stopping_.load() || published_.load() != published; });
        sleepers_.fetch_sub(1);
    }
}

} // namespace rtl
