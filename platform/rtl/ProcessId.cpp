/*
 * Caches the process identifier in an atomic, where 0 means not yet read.
 */
#include "ProcessId.h"

#include <atomic>
#include <pthread.h>
#include <unistd.h>

namespace rtl {

namespace {
std::atomic<uint32_t> knownId{0};
} // namespace

uint32_t CurrentProcessId() {
    // Registered once; if that fails, each call asks getpid again.
    static const bool watchingForks = [] {
        return ::pthread_atfork(nullptr, nullptr, [] { knownId = 0; }) == 0;
    }();
    uint32_t id = knownId.load(std::memory_order_relaxed);
    if (id == 0 || !watchingForks) {
        id = static_cast<uint32_t>(::getpid());
        knownId.store(id, std::memory_order_relaxed);
    }
    return id;
}

} // namespace rtl
