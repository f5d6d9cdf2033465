// Coordination between processes that share a database: shared (read) and
// exclusive (write) locks on numbered regions of a lock file's byte ranges,
// and the user monitor that keeps one slot per computer and user in the lock
// file and deletes the file only when nobody can still be using it.
#pragma once

#include "platform/rtl/FileLocks.h"
#include "udbConsts.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace udb {

enum : int32_t { ltNone = 0, ltRead = 1, ltWrite = 4 };

struct TLockItem {
    int32_t Size;
    int32_t Kind;    // ltRead or ltWrite
    int64_t Address; // offset in the locked file
    int64_t Id;      // region number
};

// The locks a manager has taken, in the order taken.
using TLockCollection = std::vector<TLockItem>;

// The wait after a failed attempt (0 the first) of a lock request: long
// at first and shorter the longer the request has waited, so that of the
// processes waiting for one lock the one waiting longest tries most often;
// the waits of all retries still add up to about retryMaximum x
// retryInterval.
int32_t RetryWait(int32_t attempt, int32_t retryMaximum, int32_t retryInterval);

class TBaseLockMgr : public TUdbObject {
public:
    TBaseLockMgr(rtl::THandle handle, int64_t baseOffset, int32_t regionSize);
    ~TBaseLockMgr() override = default;
    TBaseLockMgr(const TBaseLockMgr&) = delete;
    TBaseLockMgr& operator=(const TBaseLockMgr&) = delete;

    // Each request is tried RetryMaximum times, RetryInterval ms apart, and
    // then fails with EUdbDatabaseError 10249 and the kind's message.
    bool SetReadLock(int64_t id, int32_t size);
    int32_t SetWriteLock(int64_t id, int32_t size);
    void UpgradeReadLockToWriteLock(int64_t id);
    void Unlock(int64_t id);
    int32_t LockState(int64_t id) const;
    void UnlockAll();

    // Requests of one region wait in turn: a request that finds the region
    // locked queues on the byte QueueBase + id (also a lock), which the
    // holder that released the region must wait for too before it locks
    // the region again. 0 (the default): no queue.
    void SetQueueBase(int64_t value) { QueueBase = value; }
    void SetRetryMaximum(int32_t value) { RetryMaximum = value; }
    void SetRetryInterval(int32_t value) { RetryInterval = value; }
    void SetReadLockMessage(const std::string& value) { ReadLockMessage = value; }
    void SetWriteLockMessage(const std::string& value) { WriteLockMessage = value; }
    const TLockCollection& GetLocks() const { return Locks; }
    // How many lock requests (read or write) were made: each costs system calls.
    int64_t RequestCount() const { return Requests; }

protected:
    virtual void ReleaseRange(int64_t offset, int64_t size);
    virtual bool LockRange(int64_t offset, int64_t size, int32_t kind);
    virtual bool UpgradeToWriteLock(int64_t id);
    // Whether another handle holds a lock on the range (a queued request).
    virtual bool LockedElsewhere(int64_t offset, int64_t size) const;

    int64_t RegionAddress(int64_t id) const;
    const TLockItem* FindLock(int64_t id, int32_t kind) const;
    // Tries LockRange up to RetryMaximum times, waiting between attempts.
    bool LockWithRetries(int64_t offset, int64_t size);
    // Tries the lock of region id (tryLock) up to RetryMaximum times, in
    // turn with the other requests of the region when it has a queue.
    bool LockInTurn(int64_t id, const std::function<bool()>& tryLock);
    // Waits about RetryWait of the attempt before the next one.
    void WaitBeforeRetry(int32_t attempt) const;

    rtl::THandle Handle;
    TLockCollection Locks;
    int32_t RegionSize;
    int32_t RetryMaximum = 10;
    int32_t RetryInterval = 200;
    int64_t BaseOffset;
    int64_t QueueBase = 0;
    int64_t Requests = 0;
    std::string WriteLockMessage;
    std::string ReadLockMessage;
};

// The byte-range locks of the operating system (exclusive, never waiting).
class TWinLockMgr : public TBaseLockMgr {
public:
    using TBaseLockMgr::TBaseLockMgr;
    ~TWinLockMgr() override;

protected:
    void ReleaseRange(int64_t offset, int64_t size) override;
    bool LockRange(int64_t offset, int64_t size, int32_t kind) override;
    bool UpgradeToWriteLock(int64_t id) override;
    bool LockedElsewhere(int64_t offset, int64_t size) const override;
};

// Lock file layout.
constexpr int64_t LockSlotSize = 4096;
constexpr int64_t LockPresenceOffset = 0x400000;
constexpr int64_t LockFileMaxSize = 0x3FFFFF;
constexpr int64_t ParentLockOffset = 8192; // in the database file

class TDBUserMonitor : public TUdbObject {
public:
    TDBUserMonitor(rtl::THandle parentHandle, const std::string& lockFileName);
    ~TDBUserMonitor() override;
    TDBUserMonitor(const TDBUserMonitor&) = delete;
    TDBUserMonitor& operator=(const TDBUserMonitor&) = delete;

    void Open(const std::string& computerName, const std::string& userName);
    void Close();

    rtl::THandle GetHandle() const { return Handle; }
    int64_t GetPresenceByte() const { return PresenceByte; }
    const std::string& GetIdentification() const { return Identification; }

private:
    void CreateLockFileIfMissing();
    // Opens the lock file and locks its byte 0; false when the file was
    // deleted or replaced before the lock was obtained (open it again).
    bool OpenAndLockCurrentFile();
    void InternalSetLock();
    void InternalSetParentLock();
    void ReleaseParentLock();
    int64_t FindSlot();
    int64_t TakeSlot();
    std::string ReadSlotText(int64_t offset);
    void WriteSlot(int64_t offset, const std::string& text);
    int64_t SlotCount();
    void TakePresence(int64_t slot);
    void CloseHandle();

    std::string Identification;
    std::string LockFileName;
    rtl::THandle Handle = 0;
    int64_t PresenceByte = 0;
    std::vector<uint8_t> SlotBuffer;
    rtl::THandle ParentHandle;
    // A writable handle of the database file that holds the parent lock of
    // a connection that opened the file only for reading (0 otherwise).
    rtl::THandle ParentLockHandle = 0;
    std::string LockFileMessage;
};

// Delphi's comma text of a list: items with blanks, commas or quotes (or
// empty ones) are quoted, quotes doubled.
std::string CommaText(const std::vector<std::string>& items);

} // namespace udb
