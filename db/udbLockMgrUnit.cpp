/*
 * Coordinates processes that share a database through byte-range locks on its files. The lock
 * manager gives each id a region of bytes: a reader locks a few bytes at a random place in it, a
 * writer normally the whole region, and the list of held locks records exactly what to release.
 * The base class does the bookkeeping, retries and queueing, and the derived class supplies the
 * actual file locks. The user monitor keeps a separate lock file with one text slot per computer
 * and user. Byte 0 of that file guards its slots, and a lock on the parent file guards its
 * creation and deletion.
 */
#include "udbLockMgrUnit.h"

#include "platform/rtl/CodePage.h"
#include "platform/rtl/ProcessId.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SystemInfo.h"

#include <algorithm>
#include <random>

namespace udb {

namespace {

// The lock unit's random numbers: read locks pick a random byte of their
// region and waits between attempts vary. A forked child draws a new seed,
// so parent and child do not pick the same bytes in lockstep; the process id
// is known without a system call.
uint32_t RandomBelow(uint32_t limit) {
    static std::mt19937 generator;
    static uint32_t seededFor = 0;
    // The seed depends on the process id, so the first call seeds the generator and a later call
    // does so again only after a fork.
    if (seededFor != rtl::CurrentProcessId()) {
        seededFor = rtl::CurrentProcessId();
        generator.seed(std::random_device{}() ^ seededFor);
    }
    // The distribution includes both ends, hence limit - 1. A limit of 0 would wrap to the full
    // 32-bit range; both callers pass at least 2.
    return std::uniform_int_distribution<uint32_t>(0, limit - 1)(generator);
}

} // namespace

// Joins the items with commas so that they can be told apart again. The items PC 1, a"b and an
// empty one give "PC 1","a""b","" while a plain word goes out unquoted.
std::string CommaText(const std::vector<std::string>& items) {
    std::string text;
    for (size_t i = 0; i < items.size(); ++i) {
        const std::string& item = items[i];
        bool quote = item.empty() || std::any_of(item.begin(), item.end(), [](char c) {
                         // The cast keeps bytes above 127 from counting as negative, which would
                         // put them below the space and quote every item with such a letter.
                         return static_cast<unsigned char>(c) <= ' ' || c == ',' || c == '"';
                     });
        if (i > 0) text += ',';
        if (!quote) {
            text += item;
            continue;
        }
        text += '"';
        for (char c : item)
            text += c == '"' ? std::string("\"\"") : std::string(1, c);
        text += '"';
    }
    return text;
}

// ---- TBaseLockMgr ----

TBaseLockMgr::TBaseLockMgr(rtl::THandle handle, int64_t baseOffset, int32_t regionSize)
    : Handle(handle), RegionSize(regionSize), BaseOffset(baseOffset) {
    UDB_ASSERT(handle > 0, "File handle is not set");
    UDB_ASSERT(regionSize != 0, "Lock region size is 0");
}

// The base holds no real locks: its LockRange refuses every request, so a request on it runs out
// of attempts and raises a timeout. A derived class must override these for anything to be locked.
void TBaseLockMgr::ReleaseRange(int64_t, int64_t) {}
bool TBaseLockMgr::LockRange(int64_t, int64_t, int32_t) {
    return false;
}
bool TBaseLockMgr::UpgradeToWriteLock(int64_t) {
    return false;
}

// Regions lie side by side from BaseOffset. With base 1000 and region size 10, id 3 owns bytes
// 1030 to 1039.
int64_t TBaseLockMgr::RegionAddress(int64_t id) const {
    return RegionSize < 2 ? BaseOffset + id : BaseOffset + id * RegionSize;
}

// The pointer leads into Locks and is valid only until the list next changes.
const TLockItem* TBaseLockMgr::FindLock(int64_t id, int32_t kind) const {
    for (const TLockItem& lock : Locks)
        if (lock.Id == id && lock.Kind == kind) return &lock;
    return nullptr;
}

// Waits shrink evenly from one attempt to the next and average retryInterval. With 4 attempts and
// an interval of 100 they are 160, 120, 80 and 40, together 400. The product is taken in 64 bits
// so that a long interval cannot overflow it.
int32_t RetryWait(int32_t attempt, int32_t retryMaximum, int32_t retryInterval) {
    if (retryMaximum <= 0) return retryInterval;
    attempt = std::clamp(attempt, 0, retryMaximum - 1);
    return static_cast<int32_t>(2 * int64_t(retryInterval) * (retryMaximum - attempt) /
                                (retryMaximum + 1));
}

void TBaseLockMgr::WaitBeforeRetry(int32_t attempt) const {
    // Half to one and a half of the attempt's wait: waiters that polled in
    // step with a holder that locks again at once fall out of step with it.
    int32_t wait = RetryWait(attempt, RetryMaximum, RetryInterval);
    // Waits of 0 or 1 leave nothing to vary, and RandomBelow must not be given 0. A wait of 100
    // becomes 50 to 149 below.
    if (wait <= 1) return rtl::Sleep(uint32_t(std::max(wait, 0)));
    rtl::Sleep(uint32_t(wait / 2) + RandomBelow(uint32_t(wait)));
}

// Polls without joining the queue; an upgrade uses this. The first in the queue may be waiting for
// the very bytes the upgrading reader holds, so queueing behind it would block both.
bool TBaseLockMgr::LockWithRetries(int64_t offset, int64_t size) {
    for (int32_t attempt = 0; attempt < RetryMaximum; ++attempt) {
        if (LockRange(offset, size, ltWrite)) return true;
        WaitBeforeRetry(attempt);
    }
    return false;
}

bool TBaseLockMgr::LockedElsewhere(int64_t, int64_t) const {
    return false;
}

// Calls tryLock until it succeeds or the attempts are used up, and answers whether it did. It is
// called afresh each time, so a read lock can try another byte on each attempt. A QueueBase of 0
// means there is no queue, only polling.
bool TBaseLockMgr::LockInTurn(int64_t id, const std::function<bool()>& tryLock) {
    if (QueueBase == 0) {
        for (int32_t attempt = 0; attempt < RetryMaximum; ++attempt) {
            if (tryLock()) return true;
            WaitBeforeRetry(attempt);
        }
        return false;
    }
    // Without waiters the region is tried at once; otherwise the request
    // waits until it is first in the queue (holds its byte) and then until
    // the region is free, so a holder that releases and locks again at
    // once cannot keep the region from a process that waits for it.
    const int64_t queue = QueueBase + id;
    if (RetryMaximum > 0 && !LockedElsewhere(queue, 1) && tryLock()) return true;
    bool first = false;
    // The immediate try above counted as attempt 0, so the loop starts at 1 and the total stays
    // within RetryMaximum.
    for (int32_t attempt = 1; attempt < RetryMaximum; ++attempt) {
        WaitBeforeRetry(attempt - 1);
        // Once gained, the queue byte is kept across attempts, which holds this request's place.
        // It is given back on success and on timeout alike, or later waiters would stay blocked.
        first = first || LockRange(queue, 1, ltWrite);
        if (first && tryLock()) {
            ReleaseRange(queue, 1);
            return true;
        }
    }
    if (first) ReleaseRange(queue, 1);
    return false;
}

bool TBaseLockMgr::SetReadLock(int64_t id, int32_t size) {
    ++Requests;
    if (FindLock(id, ltRead)) return true;
    if (Handle < 1) RaiseUdbError(UDBERR_OPENFAILED, "TUdbFile.ReadLockUdbFile", {}, this);
    size = std::max(size, 1);
    UDB_ASSERT(size <= RegionSize, "Lock Request size is out of range");
    int64_t address = 0;
    // The lambda writes the address it tried last into address, so after success that is the range
    // really locked and the one recorded for release.
    bool locked = LockInTurn(id, [&] {
        address = RegionAddress(id);
        if (RegionSize > 1) address += RandomBelow(static_cast<uint32_t>(RegionSize));
        return LockRange(address, size, ltRead);
    });
    if (!locked)
        RaiseUdbError(UDBERR_LOCKTIMEOUT, "TBaseLockMgr.SetReadLock", ReadLockMessage, this);
    Locks.push_back({size, ltRead, address, id});
    return true;
}

int32_t TBaseLockMgr::SetWriteLock(int64_t id, int32_t size) {
    ++Requests;
    if (Handle <= 0)
        RaiseUdbError(UDBERR_SYSTEMIO, "TUdbFile.SetWriteLock", "File handle is invalid", this);
    UDB_ASSERT(size <= RegionSize, "Lock size is greater than lock region");
    // The write entry is looked for first because an upgraded id keeps its read entry as well; the
    // other order would start another upgrade.
    if (FindLock(id, ltWrite)) return ltWrite;
    if (FindLock(id, ltRead)) {
        UpgradeReadLockToWriteLock(id);
        return ltWrite;
    }
    // Size 0 asks for the whole region, which collides with a reader's byte wherever in the region
    // it was drawn.
    if (size == 0) size = RegionSize;
    int64_t address = RegionAddress(id);
    if (!LockInTurn(id, [&] { return LockRange(address, size, ltWrite); }))
        RaiseUdbError(UDBERR_LOCKTIMEOUT, "TBaseLockMgr.SetWriteLock", WriteLockMessage, this);
    Locks.push_back({size, ltWrite, address, id});
    return ltWrite;
}

void TBaseLockMgr::UpgradeReadLockToWriteLock(int64_t id) {
    if (!UpgradeToWriteLock(id))
        RaiseUdbError(UDBERR_LOCKTIMEOUT, "TBaseLockMgr.UpgradeReadLockToWriteLock",
                      WriteLockMessage, this);
}

void TBaseLockMgr::Unlock(int64_t id) {
    // An upgraded id can have three entries: the read bytes and the ranges before and after them.
    // All are released; going backwards keeps the remaining indexes valid while entries are
    // erased.
    for (size_t i = Locks.size(); i-- > 0;)
        if (Locks[i].Id == id) {
            TLockItem lock = Locks[i];
            Locks.erase(Locks.begin() + static_cast<std::ptrdiff_t>(i));
            ReleaseRange(lock.Address, lock.Size);
        }
}

int32_t TBaseLockMgr::LockState(int64_t id) const {
    for (const TLockItem& lock : Locks)
        if (lock.Id == id) return lock.Kind;
    return ltNone;
}

void TBaseLockMgr::UnlockAll() {
    while (!Locks.empty()) {
        TLockItem lock = Locks.back();
        // The entry leaves the list before its range is released, so a release that raises does
        // not leave it to be released a second time.
        Locks.pop_back();
        ReleaseRange(lock.Address, lock.Size);
    }
}

// ---- TWinLockMgr ----

TWinLockMgr::~TWinLockMgr() {
    // Released here and not left to the base destructor, where virtual calls would reach the
    // base's empty ReleaseRange.
    try {
        UnlockAll();
    } catch (...) {
        // A destructor cannot report; closing the file drops the locks anyway.
    }
}

void TWinLockMgr::ReleaseRange(int64_t offset, int64_t size) {
    if (Handle <= 0)
        RaiseUdbError(UDBERR_SYSTEMIO, "TUdbFile.UnlockUdbFile", "File handle is invalid", this);
    rtl::UnlockFile(Handle, offset, size);
}

// The kind is ignored: readers and writers take the same sort of lock. Readers share a region only
// because they lock different bytes of it.
bool TWinLockMgr::LockRange(int64_t offset, int64_t size, int32_t) {
    return rtl::LockFile(Handle, offset, size);
}

bool TWinLockMgr::LockedElsewhere(int64_t offset, int64_t size) const {
    return rtl::FileLockedElsewhere(Handle, offset, size);
}

// Locks the rest of the region around the read bytes, which stay locked throughout. With a region
// of 1000 to 1009 and a read lock on 1004, it takes 1000 to 1003 and then 1005 to 1009. Two
// readers upgrading the same region at once each hold a byte the other needs, so neither succeeds
// until one gives up its read lock.
bool TWinLockMgr::UpgradeToWriteLock(int64_t id) {
    const TLockItem* found = FindLock(id, ltRead);
    UDB_ASSERT(found, "No existing read lock can not be found");
    // Copied, because the push_back below may move the list and leave found dangling.
    TLockItem read = *found;
    int64_t region = RegionAddress(id);
    bool lockedBefore = false;
    if (read.Address > region) {
        if (!LockWithRetries(region, read.Address - region)) return false;
        Locks.push_back({static_cast<int32_t>(read.Address - region), ltWrite, region, id});
        lockedBefore = true;
    }
    int64_t restStart = read.Address + read.Size;
    int64_t rest = region + RegionSize - restStart;
    if (rest > 0) {
        if (!LockWithRetries(restStart, rest)) {
            // The front range was the last entry pushed, so pop_back removes just that one. The
            // caller is left with its read lock as before.
            if (lockedBefore) {
                Locks.pop_back();
                ReleaseRange(region, read.Address - region);
            }
            return false;
        }
        Locks.push_back({static_cast<int32_t>(rest), ltWrite, restStart, id});
    }
    return true;
}

// ---- TDBUserMonitor ----

namespace {
constexpr int ParentLockAttempts = 20;
constexpr int LockFileAttempts = 20;
constexpr uint32_t LockFileInterval = 100;
// How often a lock file that vanished under us is looked for again.
constexpr int ReopenAttempts = 20;

bool LockWithAttempts(rtl::THandle handle, int64_t offset, int64_t size) {
    for (int attempt = 0; attempt < LockFileAttempts; ++attempt) {
        if (rtl::LockFile(handle, offset, size)) return true;
        rtl::Sleep(LockFileInterval);
    }
    return false;
}
} // namespace

// The slot buffer has one byte more than a slot, so even a completely filled slot reads back as
// zero-terminated text.
TDBUserMonitor::TDBUserMonitor(rtl::THandle parentHandle, const std::string& lockFileName)
    : LockFileName(lockFileName), SlotBuffer(LockSlotSize + 1), ParentHandle(parentHandle),
      LockFileMessage(UdbResString(SUdbLockFileLock)) {}

TDBUserMonitor::~TDBUserMonitor() {
    try {
        Close();
    } catch (...) {
        CloseHandle();
    }
}

void TDBUserMonitor::InternalSetParentLock() {
    rtl::THandle handle = ParentHandle;
    // An exclusive lock needs a handle open for writing: a connection that
    // only reads the file takes it through a writable handle of its own,
    // and so excludes the others exactly as a writer does.
    if (!rtl::FileHandleWritable(ParentHandle)) {
        handle = rtl::FileReopenForWriting(ParentHandle);
        if (handle == rtl::INVALID_HANDLE_VALUE)
            RaiseUdbError(UDBERR_LOCKTIMEOUT, "TDBUserMonitor.InternalSetParentLock",
                          LockFileMessage, this);
        // Stored before the lock is tried, so that ReleaseParentLock closes this handle after a
        // failure too.
        ParentLockHandle = handle;
    }
    if (!LockWithAttempts(handle, ParentLockOffset, 1)) {
        ReleaseParentLock();
        RaiseUdbError(UDBERR_LOCKTIMEOUT, "TDBUserMonitor.InternalSetParentLock", LockFileMessage,
                      this);
    }
}

void TDBUserMonitor::ReleaseParentLock() {
    if (ParentLockHandle > 0) {
        // Closing the handle ends its lock.
        rtl::FileClose(ParentLockHandle);
        ParentLockHandle = 0;
        return;
    }
    rtl::UnlockFile(ParentHandle, ParentLockOffset, 1);
}

void TDBUserMonitor::InternalSetLock() {
    UDB_ASSERT(Handle > 0, "File handle is not set");
    if (!LockWithAttempts(Handle, 0, 1))
        RaiseUdbError(UDBERR_LOCKTIMEOUT, "TDBUserMonitor.InternalSetLock", LockFileMessage, this);
}

void TDBUserMonitor::CloseHandle() {
    if (Handle > 0) rtl::FileClose(Handle);
    Handle = 0;
    PresenceByte = 0;
}

void TDBUserMonitor::CreateLockFileIfMissing() {
    if (rtl::FileExists(LockFileName)) return;
    InternalSetParentLock();
    try {
        // Tested again under the parent lock: another process may have created the file while this
        // one waited for it.
        if (!rtl::FileExists(LockFileName)) {
            rtl::THandle created = rtl::FileCreate(LockFileName);
            if (created == rtl::INVALID_HANDLE_VALUE)
                UdbAssertFailed(("Lock File could not be created:" + LockFileName).c_str());
            // The first slot-sized block holds no user; its byte 0 is the lock that guards the
            // slots. User slots start right after it.
            std::vector<uint8_t> zeros(LockSlotSize);
            bool written = rtl::FileWrite(created, zeros.data(), LockSlotSize) == LockSlotSize;
            rtl::FileClose(created);
            UDB_ASSERT(written, "Unable to complete lock file creation");
        }
    } catch (...) {
        ReleaseParentLock();
        throw;
    }
    ReleaseParentLock();
}

// Answers true with the file open and byte 0 held, or false with Handle 0 when the file vanished
// and the caller should start over.
bool TDBUserMonitor::OpenAndLockCurrentFile() {
    Handle = rtl::FileOpen(LockFileName, rtl::fmOpenReadWrite | rtl::fmShareDenyNone);
    if (Handle == rtl::INVALID_HANDLE_VALUE) {
        Handle = 0;
        // Deleted between the test and the open: look for it again.
        if (!rtl::FileExists(LockFileName)) return false;
        UdbAssertFailed("The lock file could not be opened");
    }
    if (rtl::FileGetSize(Handle) > LockFileMaxSize) {
        CloseHandle();
        RaiseUdbError(UDBERR_TOOMANYCLIENTS, "TDBUserMonitor.Open",
                      "The lock file has grown too large", this);
    }
    try {
        InternalSetLock();
    } catch (...) {
        CloseHandle();
        throw;
    }
    // The last process out deletes the file while holding byte 0; whoever
    // opened that file before must not go on with it, or two processes
    // would lock two different files.
    if (rtl::FileHandleMatchesName(Handle, LockFileName)) return true;
    rtl::UnlockFile(Handle, 0, 1);
    CloseHandle();
    return false;
}

std::string TDBUserMonitor::ReadSlotText(int64_t offset) {
    // Cleared first, so a failed seek or short read cannot show text left from another slot.
    std::fill(SlotBuffer.begin(), SlotBuffer.end(), 0);
    if (rtl::FileSeek(Handle, offset, 0) == offset)
        rtl::FileRead(Handle, SlotBuffer.data(), LockSlotSize);
    return reinterpret_cast<const char*>(SlotBuffer.data());
}

void TDBUserMonitor::WriteSlot(int64_t offset, const std::string& text) {
    std::fill(SlotBuffer.begin(), SlotBuffer.end(), 0);
    // Cuts the text to leave a closing zero. The whole slot is written, so nothing of a longer
    // earlier text remains, and an empty text frees the slot.
    std::copy_n(text.begin(), std::min<size_t>(text.size(), LockSlotSize - 1), SlotBuffer.begin());
    bool written = rtl::FileSeek(Handle, offset, 0) == offset &&
                   rtl::FileWrite(Handle, SlotBuffer.data(), LockSlotSize) == LockSlotSize;
    UDB_ASSERT(written, "Assertion failure");
}

int64_t TDBUserMonitor::SlotCount() {
    int64_t size = rtl::FileGetSize(Handle);
    // Rounds up, so a partly written last slot counts. If slots had 64 bytes, a file of 200 would
    // give 199 / 64 = 3.
    return size <= LockSlotSize ? 0 : (size - LockSlotSize + LockSlotSize - 1) / LockSlotSize;
}

int64_t TDBUserMonitor::FindSlot() {
    for (int64_t k = 0, n = SlotCount(); k < n; ++k) {
        int64_t offset = LockSlotSize + k * LockSlotSize;
        if (rtl::AnsiSameText(ReadSlotText(offset), Identification)) return offset;
    }
    // 0 can mean "not found" because offset 0 belongs to the leading block, never to a user slot.
    return 0;
}

// Prefers the slot already bearing this identification, then the first empty one, then a new one
// at the end. Byte 0 must be held, or two processes could claim the same empty slot.
int64_t TDBUserMonitor::TakeSlot() {
    if (int64_t found = FindSlot()) return found;
    int64_t n = SlotCount(), offset = 0;
    for (int64_t k = 0; k < n && offset == 0; ++k)
        if (ReadSlotText(LockSlotSize + k * LockSlotSize).empty())
            offset = LockSlotSize + k * LockSlotSize;
    if (offset == 0) offset = LockSlotSize + n * LockSlotSize;
    WriteSlot(offset, Identification);
    return offset;
}

// Processes of the same computer and user share a slot, so each locks a byte of its own in the
// slot's presence range. The system drops that lock when a process dies, which is how Close
// recognises abandoned slots.
void TDBUserMonitor::TakePresence(int64_t slot) {
    int64_t first = slot + LockPresenceOffset;
    for (int64_t i = 0; i < LockSlotSize; ++i)
        if (rtl::LockFile(Handle, first + i, 1)) {
            PresenceByte = first + i;
            return;
        }
}

void TDBUserMonitor::Open(const std::string& computerName, const std::string& userName) {
    if (Handle > 0) Close();
    Identification = CommaText({computerName, userName});
    PresenceByte = 0;
    bool opened = false;
    for (int attempt = 0; attempt < ReopenAttempts && !opened; ++attempt) {
        CreateLockFileIfMissing();
        opened = OpenAndLockCurrentFile();
    }
    if (!opened) RaiseUdbError(UDBERR_LOCKTIMEOUT, "TDBUserMonitor.Open", LockFileMessage, this);
    try {
        // Both steps happen under byte 0: a process closing in between would find the slot without
        // a presence lock and clear it.
        TakePresence(TakeSlot());
    } catch (...) {
        rtl::UnlockFile(Handle, 0, 1);
        CloseHandle();
        throw;
    }
    rtl::UnlockFile(Handle, 0, 1);
}

void TDBUserMonitor::Close() {
    if (Handle <= 0) return;
    // Given up before the ranges are tested, so that this process does not count as a user still
    // present.
    if (PresenceByte > 0) rtl::UnlockFile(Handle, PresenceByte, 1);
    PresenceByte = 0;
    InternalSetLock();
    int64_t active = 0;
    try {
        if (int64_t own = FindSlot()) {
            // Locking the whole presence range succeeds only when no other process holds a byte in
            // it, so the text stays while another process of the same user is connected.
            if (rtl::LockFile(Handle, own + LockPresenceOffset, LockSlotSize)) {
                WriteSlot(own, {});
                rtl::UnlockFile(Handle, own + LockPresenceOffset, LockSlotSize);
            }
        }
        for (int64_t k = 0, n = SlotCount(); k < n; ++k) {
            int64_t slot = LockSlotSize + k * LockSlotSize;
            if (!rtl::LockFile(Handle, slot + LockPresenceOffset, LockSlotSize)) {
                ++active;
                continue;
            }
            if (!ReadSlotText(slot).empty())
                WriteSlot(slot, {}); // left behind by a process that ended without closing
            rtl::UnlockFile(Handle, slot + LockPresenceOffset, LockSlotSize);
        }
        if (active == 0) {
            // Deleted while byte 0 is still held: a process that opened the
            // file meanwhile sees, once it gets byte 0, that the file is gone.
            InternalSetParentLock();
            rtl::DeleteFile(LockFileName);
            CloseHandle();
            ReleaseParentLock();
            return;
        }
    } catch (...) {
        CloseHandle();
        throw;
    }
    CloseHandle(); // drops byte 0 with the handle
}

} // namespace udb
