// Counters in one page of a file mapped into memory, so that every process
// (and every handle of one process) that maps the same page of the same file
// sees the others' counts at once, without a system call per look.
#pragma once

#include "platform/rtl/FileLocks.h"

#include <cstdint>

namespace rtl {

// Counts are 64-bit, read and increased atomically; a page that cannot be
// mapped leaves the counters unmapped, and an unmapped counter reads 0 and
// is never increased.
class TSharedCounters {
public:
    static constexpr int32_t PageBytes = 4096;
    static constexpr int32_t Count = PageBytes / 8;

    TSharedCounters() = default;
    ~TSharedCounters();
    TSharedCounters(const TSharedCounters&) = delete;
    TSharedCounters& operator=(const TSharedCounters&) = delete;

    // Maps the PageBytes at offset (a multiple of PageBytes) of the file open
    // on handle for reading and writing; the file must already hold them.
    // False when they cannot be mapped.
    bool Map(THandle handle, int64_t offset);
    void Unmap();
    bool Mapped() const { return counters_ != nullptr; }

    // Counter index modulo Count.
    uint64_t Load(int32_t index) const;
    // Answers the count it made (0 when unmapped), which no other increase
    // can have made too.
    uint64_t Increment(int32_t index);

private:
    uint64_t* Slot(int32_t index) const;
    uint64_t* counters_ = nullptr;
};

} // namespace rtl
