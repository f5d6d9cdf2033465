#include "platform/rtl/SharedCounters.h"

#include <atomic>
#include <sys/mman.h>
#include <sys/stat.h>

namespace rtl {

TSharedCounters::~TSharedCounters() {
    Unmap();
}

bool TSharedCounters::Map(THandle handle, int64_t offset) {
    Unmap();
    struct stat info {};
    // Touching a mapped page beyond the file's end would raise SIGBUS.
    if (handle <= 0 || offset < 0 || offset % PageBytes != 0 || fstat(handle, &info) != 0 ||
        info.st_size < offset + PageBytes)
        return false;
    void* page = mmap(nullptr, PageBytes, PROT_READ | PROT_WRITE, MAP_SHARED, handle, offset);
    if (page == MAP_FAILED) return false;
    counters_ = static_cast<uint64_t*>(page);
    return true;
}

void TSharedCounters::Unmap() {
    if (!counters_) return;
    munmap(counters_, PageBytes);
    counters_ = nullptr;
}

uint64_t* TSharedCounters::Slot(int32_t index) const {
    return counters_ + static_cast<uint32_t>(index) % Count;
}

uint64_t TSharedCounters::Load(int32_t index) const {
    if (!counters_) return 0;
    // Whatever was read before the look is ordered before it: a reader that
    // finds a count unchanged after reading read nothing written after the
    // count's next increase.
    std::atomic_thread_fence(std::memory_order_acquire);
    return std::atomic_ref<uint64_t>(*Slot(index)).load(std::memory_order_acquire);
}

uint64_t TSharedCounters::Increment(int32_t index) {
    if (!counters_) return 0;
    return std::atomic_ref<uint64_t>(*Slot(index)).fetch_add(1, std::memory_order_acq_rel) + 1;
}

} // namespace rtl
