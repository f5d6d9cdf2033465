// The header lock held for the length of one operation, shared with the
// operations it nests in.
#pragma once

namespace udb {

class TDiskMgr;

// Holds the header lock (write, or read) for one operation: taken unless
// already held, and released at the end only when no header lock at all was
// held when the operation began, so nested operations share the outermost
// one's lock. Release() reports a failure to release; the destructor releases
// best effort, leaving the operation's own error the one reported. Without a
// disk manager (memory storage) it does nothing.
class THeaderLockGuard {
public:
    explicit THeaderLockGuard(TDiskMgr* disk, bool write = true);
    ~THeaderLockGuard();
    THeaderLockGuard(const THeaderLockGuard&) = delete;
    THeaderLockGuard& operator=(const THeaderLockGuard&) = delete;
    void Release();

private:
    TDiskMgr* disk_;
    bool taken_ = false;
};

} // namespace udb
