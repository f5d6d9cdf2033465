#include "chat/connection/D6DLLSynchronizer.h"

#include "platform/rtl/Threads.h"

namespace chat {

namespace {
// Made at program start, before any thread can queue a call.
TSyncHelper Instance;
} // namespace

TSyncHelper& SyncHelper() {
    return Instance;
}

TSyncHelper::TSyncHelper() {
    rtl::SetWakeMainThread([this] { WakeMainThread(); });
}

TSyncHelper::~TSyncHelper() {
    rtl::SetWakeMainThread(nullptr);
}

void TSyncHelper::SetPoster(TMainThreadPoster poster) {
    std::lock_guard lock(mutex_);
    poster_ = std::move(poster);
}

void TSyncHelper::WakeMainThread() {
    std::lock_guard lock(mutex_);
    if (poster_) poster_([this] { WndProc(); });
}

void TSyncHelper::WndProc() {
    rtl::CheckSynchronize(0);
}

} // namespace chat
