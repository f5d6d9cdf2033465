// A few threads that share out the parts of one job with the thread that
// asks for it: RunParts returns when every part has run. Idle workers sleep
// on a condition until the next job, unless a caller asked them to watch
// for it a while.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

namespace rtl {

class TWorkerGroup {
public:
    // workers threads besides the asking one; 0 runs every job on the caller.
    explicit TWorkerGroup(int32_t workers);
    ~TWorkerGroup();
    TWorkerGroup(const TWorkerGroup&) = delete;
    TWorkerGroup& operator=(const TWorkerGroup&) = delete;

    // One group for the process, with up to three workers as the
    // processors the process may run on allow.
    static TWorkerGroup& Shared();

    int32_t Workers() const { return static_cast<int32_t>(threads_.size()); }

    // Workers awake now, or woken by a job before time from now, watch for
    // the next job until then instead of sleeping: a caller about to publish
    // jobs in a run spares each of them the wake-up. The last call holds.
    void KeepWatchingFor(std::chrono::microseconds time);

    // Runs part(0) .. part(count - 1), each once, on the caller and the
    // workers, and returns when all have run. Parts must not throw. A caller
    // that finds the group busy with another caller's job, or a process
    // forked from the one that started the workers, runs every part itself.
    template <class Part> void RunParts(int32_t count, Part&& part) {
        Run(
            count,
            [](void* context, int32_t index) {
                (*static_cast<std::remove_reference_t<Part>*>(context))(index);
            },
            Context(&part));
    }

    // As RunParts, with beside() run on the caller first while the workers
    // start on the parts; the caller then takes any part still left. An
    // exception of beside() is raised once every part has run.
    template <class Part, class Beside>
    void RunPartsBeside(int32_t count, Part&& part, Beside&& beside) {
        Run(
            count,
            [](void* context, int32_t index) {
                (*static_cast<std::remove_reference_t<Part>*>(context))(index);
            },
            Context(&part),
            [](void* context) { (*static_cast<std::remove_reference_t<Beside>*>(context))(); },
            Context(&beside));
    }

private:
    // The callables' addresses, handed back to their trampolines as they were.
    static void* Context(const void* callable) { return const_cast<void*>(callable); }

    using TPartFunction = void (*)(void*, int32_t);
    using TBesideFunction = void (*)(void*);
    struct TJob {
        TPartFunction Function;
        void* Context;
        int32_t Count;
        uint64_t Generation;
        std::atomic<int32_t> Next{0};
    };

    void Run(int32_t count, TPartFunction function, void* context, TBesideFunction beside = nullptr,
             void* besideContext = nullptr);
    static void Work(TJob& job);
    void WatchForJob(uint64_t seen) const;
    void WorkerLoop();

    std::vector<std::thread> threads_;
    uint32_t ownerProcess_ = 0;
    std::atomic_flag busy_;
    uint64_t generation_ = 0; // the caller holding busy_ alone counts jobs
    std::mutex mutex_;
    // Under mutex_: the published job and stopping. inJob_ (the workers
    // running parts of a job) rises only under it.
    TJob* current_ = nullptr;
    bool stopping_ = false;
    int32_t sleepers_ = 0; // workers waiting on wake_
    std::atomic<int32_t> inJob_{0};
    // The generation of the job last published (Stopped when the group
    // stops), watched without the lock by workers not yet asleep.
    std::atomic<uint64_t> published_{0};
    std::atomic<int64_t> watchUntil_{0}; // steady clock ticks
    std::condition_variable wake_;       // a job is published, or the group stops
};

} // namespace rtl
