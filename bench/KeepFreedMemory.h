// Runs the registered benchmarks with a heap that keeps freed memory: on
// this virtual machine touching a fresh page costs more than reading or
// writing it, and glibc would hand large freed trees and documents back to
// the system between rounds, so that only the large inputs paid for it.
#pragma once

#include <benchmark/benchmark.h>
#include <malloc.h>

inline int RunKeepingFreedMemory(int argc, char** argv) {
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
