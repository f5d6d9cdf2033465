/*
 * Builds one set of signals, SIGINT and SIGTERM, that is first blocked in the thread mask and then
 * waited for with sigwait.
 */
#include "StopSignals.h"

#include <csignal>
#include <pthread.h>

namespace rtl {

namespace {
sigset_t StopSet() {
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    return stop;
}
} // namespace

void BlockStopSignals() {
    const sigset_t stop = StopSet();
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
}

void WaitForStopSignal() {
    const sigset_t stop = StopSet();
    int signal = 0;
    sigwait(&stop, &signal);
}

} // namespace rtl
