// The signals that ask a program to stop (interrupt and terminate), taken
// by one waiting thread rather than by whichever thread they happen to hit.
#pragma once

namespace rtl {

// Blocks the stop signals in the calling thread and in the threads it
// starts afterwards, so that only WaitForStopSignal takes them.
void BlockStopSignals();
// Waits until a stop signal arrives (after BlockStopSignals).
void WaitForStopSignal();

} // namespace rtl
