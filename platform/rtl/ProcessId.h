// The identifier of the running process, known without a system call: it is
// read once and again in a child after a fork.
#pragma once

#include <cstdint>

namespace rtl {

uint32_t CurrentProcessId();

} // namespace rtl
