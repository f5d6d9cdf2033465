/*
 * Runs an open database file: checks its fixed structures, takes the locks shared with other
 * processes, allocates and frees pages, and groups writes into changes. Open sets up the page
 * file, user monitor, lock managers, change counters and journal, undoes an unfinished change and
 * then reads the header. The header counts as table 0: allocating and freeing pages hold its lock
 * through THeaderLockGuard, and ReadHeader and WriteHeader refuse to run without it. Inside a
 * change, unlocks are queued until the outermost EndChange or AbandonChange, so the locks last
 * until the writes are committed or dropped.
 */
#include "udbDisk.h"

#include "platform/rtl/CodePage.h"
#include "platform/rtl/SysUtils.h"
#include "udbBytes.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <random>

namespace udb {

// ---- Global header ----

TGlobalHdr::TGlobalHdr(int32_t headerSize, int64_t headerOffset)
    : HeaderSize(headerSize), HeaderOffset(headerOffset) {
    if (headerSize <= 0)
        RaiseUdbError(UDBERR_INTERNAL, "TGlobalHdr.Initialize",
                      "Unable to initialize header - size not set", this);
    Buffer.assign(headerSize, 0);
}

void TGlobalHdr::CheckOffset(int32_t offset, const char* caller) const {
    // Offset 0 is never an item; an item must lie wholly inside the block.
    if (offset <= 0 || offset > HeaderSize - 4)
        RaiseUdbError(UDBERR_INTERNAL, caller, "DB Header. Item offset is out of range", this);
}

uint32_t TGlobalHdr::GlobalInterfaceGetHdrItem(int32_t offset) const {
    CheckOffset(offset, "TGlobalHdr.GlobalInterfaceGetHdrItem");
    return LoadBlockInt(Buffer.data() + offset);
}

void TGlobalHdr::GlobalInterfaceSetHdrItem(int32_t offset, uint32_t value) {
    CheckOffset(offset, "TGlobalHdr.GlobalInterfaceSetHdrItem");
    // Storing the same value leaves Dirty clear, so an unchanged header is not written at unlock.
    if (LoadBlockInt(Buffer.data() + offset) == value) return;
    StoreBlockInt(Buffer.data() + offset, value);
    Dirty = true;
}

// ---- Disk manager ----

namespace {

constexpr int64_t TableLockBase = 0x800000;
constexpr int32_t TableLockRegion = 8192;
constexpr int64_t RecordLockBase = 0x2000000;
constexpr int64_t TransactionLockBase = 0x1FFE000;
// The queue bytes of the table locks, past every record lock (record
// addresses stay below 4 GB).
constexpr int64_t TableQueueBase = 0x200000000;
// Locked on the database file's own handle, while the lock managers use the ranges above on the
// user monitor's file.
constexpr int64_t ReservedRangeOffset = 0xFF10000;
constexpr int64_t ReservedRangeSize = 1000;

const uint8_t* Bytes(const std::string& s) {
    return reinterpret_cast<const uint8_t*>(s.data());
}

} // namespace

TDiskMgr::TDiskMgr() : UdbFile(std::make_unique<TUdbFile>()) {}

TDiskMgr::~TDiskMgr() {
    try {
        Close();
    } catch (...) {
        // Closing the page file below drops every lock with its handle.
    }
}

// The table and record lock managers copy this value when Open creates them, so a value set later
// reaches only the page file until the next Open.
void TDiskMgr::SetLockRetryMaximum(int32_t value) {
    LockRetryMaximum = value;
    UdbFile->LockRetryMaximum = value;
}

void TDiskMgr::SetLockRetryInterval(int32_t value) {
    LockRetryInterval = value;
    UdbFile->LockRetryInterval = value;
}

void TDiskMgr::CreateLockManagers() {
    rtl::THandle lockFile = UserMonitor->GetHandle();
    TableLockMgr = std::make_unique<TWinLockMgr>(lockFile, TableLockBase, TableLockRegion);
    TableLockMgr->SetQueueBase(TableQueueBase);
    RecordLockMgr = std::make_unique<TWinLockMgr>(lockFile, RecordLockBase, 1);
    TransactionLockMgr = std::make_unique<TWinLockMgr>(lockFile, TransactionLockBase, 1);
    for (TWinLockMgr* mgr : {TableLockMgr.get(), RecordLockMgr.get()}) {
        mgr->SetRetryMaximum(LockRetryMaximum);
        mgr->SetRetryInterval(LockRetryInterval);
    }
    TableLockMgr->SetReadLockMessage(UdbResString(SUdbReadLockTable));
    TableLockMgr->SetWriteLockMessage(UdbResString(SUdbWriteLockTable));
    RecordLockMgr->SetReadLockMessage(UdbResString(SUdbRecordLock));
    RecordLockMgr->SetWriteLockMessage(UdbResString(SUdbRecordLock));
    static std::mt19937 jitter(std::random_device{}());
    TransactionLockMgr->SetRetryMaximum(20);
    // The interval falls between 80 and 119, so two processes that collide on the journal lock are
    // unlikely to keep retrying in step.
    TransactionLockMgr->SetRetryInterval(80 + static_cast<int32_t>(jitter() % 40));
    TransactionLockMgr->SetReadLockMessage(UdbResString(SUdbTransactionLock));
    TransactionLockMgr->SetWriteLockMessage(UdbResString(SUdbTransactionLock));
}

void TDiskMgr::Open() {
    Close();
    if (PageSize == 0) RaiseUdbError(UDBERR_INTERNAL, "TDiskMgr.Open", "PageSize is 0", this);
    if (!rtl::FileExists(FileName))
        RaiseUdbError(UDBERR_NOSUCHFILE, "TDiskMgr.Open", FileName, this);
    // A read-only file gets no monitor, lock managers or change counters; the lock methods then
    // report success without locking.
    Lockable = !rtl::FileIsReadOnly(FileName);
    UdbFile->SetXORKeyBuf(Bytes(UdbXorKey), static_cast<int32_t>(std::strlen(UdbXorKey)));
    // The sharing mode sits in bits 4 to 6 of OpenMode and the access in the lowest two. Mode 0x12
    // opens exclusively with write access; 0x40 is shared and read-only.
    Exclusive = (OpenMode & 0x70) == 0x10;
    UdbFile->PageSize = PageSize;
    UdbFile->ReadAccess = true;
    UdbFile->WriteAccess = (OpenMode & 3) != 0;
    UdbFile->DenyRead = UdbFile->DenyWrite = Exclusive;
    UdbFile->LockRetryMaximum = LockRetryMaximum;
    UdbFile->LockRetryInterval = LockRetryInterval;
    UdbFile->OpenUdbFile(FileName);
    if (UdbFile->FileSize() < CollationRecordOffset + CollationRecordSize)
        RaiseUdbError(UDBERR_CORRUPTHEADER, "TDiskMgr.Open", "The file is too short", this);
    if (Lockable) {
        UserMonitor = std::make_unique<TDBUserMonitor>(UdbFile->Handle, LockFileNameFor(FileName));
        UserMonitor->Open(SystemComputerName(), SystemUserName());
        CreateLockManagers();
        ChangeCounters.Map(UserMonitor->GetHandle(), 0);
        UdbFile->ShareWriteCount(&ChangeCounters, FileWriteCountSlot);
    }
    Journal = std::make_unique<TRollbackJournal>(JournalFileNameFor(FileName), PageSize);
    // Needs the lock managers made above, and must come before the collation record and header are
    // read, or they could be taken from a half-written change.
    RecoverJournal();
    UdbFile->UseCache = true;
    GlobalHdr = std::make_unique<TGlobalHdr>();
    MapPageMgr = std::make_unique<TMapPageMgr>(*this, *GlobalHdr, PageSize);
    CheckCollationRecord();
    // Taking the lock reads and checks the global header, so a damaged one fails here and not at
    // the first allocation. The lock itself is not kept.
    LockHeaderForRead();
    UnlockHeader();
    ParentRangeLocked = rtl::LockFile(UdbFile->Handle, ReservedRangeOffset, ReservedRangeSize);
}

void TDiskMgr::Close() {
    if (UdbFile->Handle > 0 && ParentRangeLocked)
        rtl::UnlockFile(UdbFile->Handle, ReservedRangeOffset, ReservedRangeSize);
    ParentRangeLocked = false;
    // An unfinished change ends with the file: nothing of it was written.
    ChangeDepth = 0;
    DeferredUnlocks.clear();
    // Everything is closed even when a step fails; the first failure is
    // reported afterwards.
    std::exception_ptr failure;
    auto step = [&](auto&& action) {
        try {
            action();
        } catch (...) {
            if (!failure) failure = std::current_exception();
        }
    };
    if (UdbFile->IsOpen()) {
        // The header has to be written while its lock is still held, so this step precedes
        // UnlockAll.
        step([&] {
            if (!GlobalHdr || !GlobalHdr->Dirty) return;
            if (HeaderWriteLocked)
                WriteHeader();
            else
                UdbLog.Log("TDiskMgr.Close", "Header changes made without the write lock dropped");
        });
        step([&] { RemoveEmptyJournal(); });
        step([&] { UnlockAll(); });
        // The lock managers and the mapped counters work on the monitor's file handle, so they go
        // before the monitor is closed.
        Journal.reset();
        TableLockMgr.reset();
        RecordLockMgr.reset();
        TransactionLockMgr.reset();
        UdbFile->ShareWriteCount(nullptr, 0);
        ChangeCounters.Unmap();
        step([&] {
            if (UserMonitor) UserMonitor->Close();
        });
        UserMonitor.reset();
        UdbFile->CloseUdbFile();
    }
    Exclusive = false;
    HeaderLocked = HeaderWriteLocked = false;
    GlobalHdr.reset();
    MapPageMgr.reset();
    // Rethrown only after all state is reset, so the object is closed and can be opened again even
    // when this throws.
    if (failure) std::rethrow_exception(failure);
}

void TDiskMgr::CheckCollationRecord() {
    uint8_t record[CollationRecordSize];
    UdbFile->ReadRaw(record, CollationRecordOffset, CollationRecordSize);
    if (LoadBlockInt(record) == 0 && LoadBlockInt(record + 4) == 0)
        return; // written before collations were recorded: the same order is assumed
    if (LoadBlockInt(record) != UdbCollationSignatureLow ||
        LoadBlockInt(record + 4) != UdbCollationSignatureHigh ||
        LoadBlockInt(record + 36) != Crc32(record, 36))
        RaiseUdbError(UDBERR_CORRUPTHEADER, "TDiskMgr.Open", "The collation record is corrupt",
                      this);
    // The name field is bytes 8 to 31 and may fill them without a terminator, hence the bounded
    // length.
    std::string name(reinterpret_cast<const char*>(record + 8),
                     strnlen(reinterpret_cast<const char*>(record + 8), 24));
    if (name != UdbCollationName)
        RaiseUdbError(UDBERR_LANGDRIVERNOTFOUND, "TDiskMgr.Open", "Collation " + name, this);
    // Another version is only logged and the file still opens, whereas another collation name is
    // refused above.
    if (LoadBlockInt(record + 32) != UdbCollationVersion())
        UdbLog.Log("TDiskMgr.Open", "The file's ANSI indexes were ordered by collation version " +
                                        rtl::IntToHex(LoadBlockInt(record + 32), 8) + ", this is " +
                                        rtl::IntToHex(UdbCollationVersion(), 8));
}

// Gives the page file its cipher key without comparing it with the file; ReadSecurityHeader does
// that through the digest. An empty key selects the default, as in CreateDatabaseFile, so both
// sides hash the same text.
void TDiskMgr::SetMasterKey(const std::string& key) {
    MasterKey = key.empty() ? DefaultMasterKey : key;
    UdbFile->SetBlowKeyBuf(Bytes(MasterKey), static_cast<int32_t>(MasterKey.size()));
}

void TDiskMgr::ReadSecurityHeader(uint8_t buffer[SecurityHeaderSize]) {
    const char* caller = "TDiskMgr.ReadSecurityHeader";
    UdbFile->ReadRaw(buffer, SecurityHeaderOffset, SecurityHeaderSize);
    uint32_t stored = LoadBlockInt(buffer + 36);
    // The stored sum was computed with this field zero, so it is cleared for the computation and
    // put back afterwards for the caller. The sum is checked before the digest, so a damaged block
    // is not reported as a wrong key.
    StoreBlockInt(buffer + 36, 0);
    uint32_t computed = Crc32(buffer, SecurityHeaderSize);
    if (stored != computed)
        RaiseUdbError(UDBERR_DATACORRUPT, caller, "The Security Header CRC is incorrect", this);
    StoreBlockInt(buffer + 36, computed);
    TSha1Digest digest = HashString(MasterKey.empty() ? DefaultMasterKey : MasterKey);
    for (int i = 0; i < 5; ++i)
        if (LoadBlockInt(buffer + 16 + 4 * i) != digest[i])
            RaiseUdbError(UDBERR_DATACORRUPT, caller, "The MasterKey is incorrect", this);
}

void TDiskMgr::CheckGlobalHeader() {
    int64_t size = UdbFile->FileSize();
    uint32_t first = GlobalHdr->GlobalInterfaceGetHdrItem(ghiFirstMapPage);
    uint32_t count = GlobalHdr->GlobalInterfaceGetHdrItem(ghiMapPageCount);
    uint32_t hint = GlobalHdr->GlobalInterfaceGetHdrItem(ghiFirstFreeMapPage);
    // Bounds the values that later address map pages. With 4096-byte pages and a file of 10 pages,
    // a first map page at 12288 passes, 12000 and 40960 fail, and the count may be 1 to 10. A hint
    // of 0 is valid.
    bool valid = first != 0 && first % PageSize == 0 && first < size && count >= 1 &&
                 count <= size / PageSize && hint % PageSize == 0 && hint < size;
    if (!valid)
        RaiseUdbError(UDBERR_CORRUPTHEADER, "TDiskMgr.ReadHeader", "The global header is corrupt",
                      this);
}

void TDiskMgr::ReadHeader() {
    if (!HeaderLocked) RaiseUdbError(UDBERR_NEEDLOCK, "TDiskMgr.ReadHeader", {}, this);
    // Replaces the whole buffer, so header changes not yet written are lost; the callers below
    // read only when the lock is newly taken.
    UdbFile->ReadRaw(GlobalHdr->Buffer.data(), GlobalHdr->HeaderOffset, GlobalHdr->HeaderSize);
    GlobalHdr->Dirty = false;
    GlobalHdr->Loaded = true;
    CheckGlobalHeader();
}

void TDiskMgr::WriteHeader() {
    // Taking the lock here would re-read the header and lose the changes.
    if (!HeaderWriteLocked) RaiseUdbError(UDBERR_NEEDLOCK, "TDiskMgr.WriteHeader", {}, this);
    UdbFile->WriteRaw(GlobalHdr->Buffer.data(), GlobalHdr->HeaderOffset, GlobalHdr->HeaderSize);
    GlobalHdr->Dirty = false;
}

void TDiskMgr::LockHeaderForWrite() {
    bool hadLock = HeaderLocked;
    LockTable(0, ltWrite);
    // Set before ReadHeader, which refuses to run without the flag. A caller that already held the
    // lock keeps its buffer, together with any unsaved items in it.
    HeaderWriteLocked = HeaderLocked = true;
    if (!hadLock) ReadHeader();
}

void TDiskMgr::LockHeaderForRead() {
    bool hadLock = HeaderLocked;
    LockTable(0, ltRead);
    HeaderLocked = true;
    if (!hadLock) ReadHeader();
}

void TDiskMgr::UnlockHeader() {
    try {
        // Changed items reach the file here, while the lock still keeps other processes out. If
        // the write fails, the lock is released before the error goes on.
        if (GlobalHdr && GlobalHdr->Dirty) WriteHeader();
    } catch (...) {
        UnlockTable(0);
        throw;
    }
    UnlockTable(0);
}

void TDiskMgr::BeginChange() {
    // Only the outermost call starts a transaction. Two nested calls raise the depth to 2, the
    // first EndChange lowers it to 1 and returns, and the second commits.
    if (ChangeDepth++ == 0) UdbFile->StartTransaction();
}

void TDiskMgr::EndChange() {
    if (ChangeDepth == 0 || --ChangeDepth > 0) return;
    try {
        if (UdbFile->HasPendingWrites()) {
            // Whoever holds the journal lock has a live journal: an opening
            // process waits for it instead of rolling it back.
            if (TransactionLockMgr) TransactionLockMgr->SetWriteLock(0, 0);
            try {
                UdbFile->CommitTransaction(*Journal);
            } catch (...) {
                if (TransactionLockMgr) TransactionLockMgr->Unlock(0);
                throw;
            }
            if (TransactionLockMgr) TransactionLockMgr->Unlock(0);
        } else {
            // Nothing was written, so the transaction is ended without touching the journal or its
            // lock.
            UdbFile->RollbackTransaction();
        }
    } catch (...) {
        DropChange();
        throw;
    }
    ReleaseDeferredLocks();
}

// An inner call only lowers the depth: its writes stay pending, and the outermost EndChange or
// AbandonChange decides what becomes of them.
void TDiskMgr::AbandonChange() {
    if (ChangeDepth == 0 || --ChangeDepth > 0) return;
    DropChange();
}

void TDiskMgr::DropChange() {
    UdbFile->RollbackTransaction();
    // Header changes made inside the change went with it, and table headers
    // held in memory may be newer than the file: every reader reads again.
    if (GlobalHdr) GlobalHdr->Dirty = false;
    if (MapPageMgr) MapPageMgr->ForgetMapAddresses();
    // TableChangeCount adds slot 0 to the count of each other table, so this one step changes the
    // count seen for all of them.
    ChangeCounters.Increment(0);
    ReleaseDeferredLocks();
}

void TDiskMgr::ReleaseDeferredLocks() {
    std::vector<int32_t> ids;
    // The depth is already 0 here, so UnlockTable really releases and does not queue the id again.
    // Swapping first leaves the member list empty even if an unlock throws.
    ids.swap(DeferredUnlocks);
    for (int32_t id : ids)
        UnlockTable(id);
}

void TDiskMgr::RemoveEmptyJournal() {
    if (!Journal || !TransactionLockMgr) return;
    Journal->Close();
    // An empty journal is kept open between changes, and may be again by
    // the next change of any connection: it goes only under the journal lock,
    // and with the write count raised, so that none of them reuses it.
    if (!Journal->Exists()) return;
    try {
        TransactionLockMgr->SetWriteLock(0, 0);
    } catch (const EUdbDatabaseError&) {
        return; // a change holds it long: the journal stays, empty or not
    }
    struct Release {
        TWinLockMgr& mgr;
        ~Release() { mgr.Unlock(0); }
    } release{*TransactionLockMgr};
    // Checked again under the lock, because another connection may have filled or removed the
    // journal while this one waited.
    if (Journal->Exists() && !Journal->HoldsImages()) {
        UdbFile->NoteOutsideWrite();
        Journal->Remove();
    }
}

void TDiskMgr::RecoverJournal() {
    TRollbackJournal& journal = *Journal;
    // An empty journal guards no change: its holder keeps it for the next.
    if (!journal.HoldsImages()) return;
    // Waits for a live change to finish, since EndChange holds this lock throughout its commit.
    // Images still there afterwards belong to a change that nobody is completing.
    if (TransactionLockMgr) TransactionLockMgr->SetWriteLock(0, 0);
    struct Release {
        TWinLockMgr* mgr;
        ~Release() {
            if (mgr) mgr->Unlock(0);
        }
    } release{TransactionLockMgr.get()};
    if (!journal.HoldsImages()) return; // its change completed meanwhile
    // Nothing else may read the file while it is put back.
    if (Lockable) LockTable(0, ltWrite);
    // Declared after the journal lock's guard and so destroyed before it: table 0 is unlocked
    // first, then the journal.
    struct UnlockHeaderTable {
        TDiskMgr& disk;
        ~UnlockHeaderTable() { disk.UnlockTable(0); }
    } unlock{*this};
    rtl::THandle handle = UdbFile->Handle;
    // A database opened for reading must still be repaired before use, so a second, writable
    // handle is opened just for the rollback and closed on both paths.
    bool reopened = !rtl::FileHandleWritable(handle);
    if (reopened) handle = rtl::FileReopenForWriting(handle);
    if (handle == rtl::INVALID_HANDLE_VALUE)
        RaiseUdbError(UDBERR_OPENFAILED, "TDiskMgr.Open",
                      "The file holds an unfinished change and cannot be written", this);
    try {
        journal.BeforeWrite = UdbFile->BeforeDiskWrite;
        UdbFile->NoteOutsideWrite();
        if (journal.RollBack(handle))
            UdbLog.Log("TDiskMgr.Open", "An unfinished change was rolled back: " + FileName);
    } catch (...) {
        if (reopened) rtl::FileClose(handle);
        throw;
    }
    if (reopened) rtl::FileClose(handle);
    // Cached pages and remembered map addresses may come from the undone change and no longer
    // match the file.
    UdbFile->PageCache.InvalidateAll();
    if (MapPageMgr) MapPageMgr->ForgetMapAddresses();
}

void TDiskMgr::RecoverCrashedChange() {
    // Skipped inside a change or under the header lock, because RecoverJournal ends by unlocking
    // table 0, which would take the lock away from its holder.
    if (!Lockable || InChange() || HeaderLocked || !UdbFile->IsOpen()) return;
    // A journal is made only after the file's write count rose.
    if (UdbFile->UnchangedSinceCommit()) return;
    RecoverJournal();
}

int32_t TDiskMgr::LockTable(int32_t tableId, int32_t mode) {
    if (mode != ltRead && mode != ltWrite)
        RaiseUdbError(UDBERR_INTERNAL, "TDiskMgr.LockTable", "Invalid lock mode", this);
    if (!Lockable) return mode;
    // Taken again inside a change: its holder releases it again.
    std::erase(DeferredUnlocks, tableId);
    if (mode == ltWrite) {
        TableLockMgr->SetWriteLock(tableId, 0);
        // Before anything is written: a writer that dies holding the lock
        // has still made every reader read the table again.
        ChangeCounters.Increment(tableId);
    } else {
        TableLockMgr->SetReadLock(tableId, 1);
    }
    return TableLockMgr->LockState(tableId);
}

// Gives a number that differs once the table, or table 0, has been locked for writing again.
// Counts of 7 for the table and 3 for table 0 give 11. The added 1 keeps 0 free to mean that no
// counters are mapped.
uint64_t TDiskMgr::TableChangeCount(int32_t tableId) const {
    if (!ChangeCounters.Mapped()) return 0;
    // Both counts only grow, so their sum stays only while both do.
    uint64_t count = ChangeCounters.Load(tableId);
    if (tableId != 0) count += ChangeCounters.Load(0);
    return count + 1;
}

void TDiskMgr::UnlockTable(int32_t tableId) {
    if (ChangeDepth > 0 && Lockable && TableLockMgr) {
        if (std::find(DeferredUnlocks.begin(), DeferredUnlocks.end(), tableId) ==
            DeferredUnlocks.end())
            DeferredUnlocks.push_back(tableId);
    } else if (Lockable && TableLockMgr) {
        TableLockMgr->Unlock(tableId);
    }
    // Cleared even when the release was only queued, so the next header lock reads the header
    // again; LockTable then takes id 0 off the queue.
    if (tableId == 0) HeaderLocked = HeaderWriteLocked = false;
}

// The mode is ignored: a record lock is always a write lock.
int32_t TDiskMgr::LockRecord(int64_t recordNo, int32_t) {
    if (!Lockable) return ltWrite;
    return RecordLockMgr->SetWriteLock(recordNo, 0);
}

void TDiskMgr::UnlockRecord(int64_t recordNo) {
    if (Lockable && RecordLockMgr) RecordLockMgr->Unlock(recordNo);
}

void TDiskMgr::UnlockAll() {
    for (TWinLockMgr* mgr : {TableLockMgr.get(), RecordLockMgr.get(), TransactionLockMgr.get()})
        if (mgr) mgr->UnlockAll();
    HeaderLocked = HeaderWriteLocked = false;
}

int64_t TDiskMgr::AllocatePages(int32_t tableId, int32_t flags, const uint8_t* data, int32_t count,
                                int32_t kind) {
    // Held from the search to the map update, so that no other process can be given the same pages
    // in between.
    THeaderLockGuard lock(this);
    int64_t address = MapPageMgr->FindEmptyPages(count);
    if (address != 0)
        WritePages(address, count, data, flags, tableId);
    else
        address = AppendPages(data, count, flags, tableId);
    // The owner word keeps the kind in its low four bits and the table id above them: table 5 with
    // kind 2 gives 82.
    MapPageMgr->SetMapEntries(static_cast<uint16_t>(tableId * 16 + kind), address, count);
    // Released explicitly so that a failed header write reaches the caller; the guard's destructor
    // would swallow it.
    lock.Release();
    return address;
}

int64_t TDiskMgr::AppendPages(const uint8_t* data, int32_t count, int32_t flags, int32_t tableId) {
    THeaderLockGuard lock(this);
    int64_t size = UdbFile->FileSize();
    if (size < 0) RaiseUdbError(UDBERR_FILESIZELIMIT, "TUdbFile.SeekAndAppendUdbFile", {}, this);
    // Pages start at multiples of the page size even after an odd-sized end.
    int64_t address = (size + PageSize - 1) / PageSize * PageSize;
    if (address + int64_t(count) * PageSize > MaxFileSize)
        RaiseUdbError(UDBERR_FILESIZELIMIT, "TUdbFile.SeekAndAppendUdbFile", {}, this);
    WritePages(address, count, data, flags, tableId);
    lock.Release();
    return address;
}

void TDiskMgr::FreePages(int64_t address, int32_t count) {
    THeaderLockGuard lock(this);
    // The map changes and the pages are zeroed under one header lock, so a page cannot be handed
    // out again and then be wiped.
    MapPageMgr->SetMapEntries(0x8000, address, count);
    std::vector<uint8_t> zeros(PageSize, 0);
    for (int32_t i = 0; i < count; ++i)
        UdbFile->WritePageDirect(address + int64_t(i) * PageSize, zeros.data());
    lock.Release();
}

void TDiskMgr::FreeTablePages(int32_t tableId, int32_t kind, bool matchKind) {
    THeaderLockGuard lock(this);
    UdbFile->PageCache.InvalidateTable(tableId);
    std::vector<int64_t> freed;
    MapPageMgr->FreePagesOfOwner(tableId, kind, freed, matchKind);
    // Written before the pages are zeroed; Release then finds the header clean and only has to
    // unlock.
    if (GlobalHdr->Dirty) WriteHeader();
    std::vector<uint8_t> zeros(PageSize, 0);
    for (int64_t address : freed)
        UdbFile->WritePageDirect(address, zeros.data());
    lock.Release();
}

// Picks how many bytes of whole pages to request so that fixed blocks waste little space. Blocks
// of 1000 in a 4096-byte page leave 96, within a quarter page, so one page does. Blocks of 3000
// would leave 1096, so sizes below ten times the first are tried, and 12288 wins with 288 left
// over.
int32_t TDiskMgr::GetBestPageRequestSize(int32_t requestSize, int32_t pageSize) {
    int64_t a = requestSize, b = pageSize;
    if (a <= 0 || b <= 0) return 0;
    int64_t c = (a + b - 1) / b * b;
    if (a <= b && c % a <= b / 4) return static_cast<int32_t>(c);
    int64_t best = c;
    for (int64_t e = c; e < 10 * c; e += b)
        if (e % a < best % a) best = e;
    return static_cast<int32_t>(best);
}

void TDiskMgr::ListAllocatedFixedBlocks(int32_t blockSize, int32_t tableId,
                                        std::vector<int64_t>& list, int32_t kind) {
    UDB_ASSERT(blockSize != 0, "Invalid block size of 0 in ListAllocatedFixedBlocks");
    list.clear();
    // Under an enclosing header lock, unlocking table 0 here would drop it.
    bool ownLock = !HeaderLocked;
    if (ownLock) LockTable(0, ltRead);
    try {
        // Must give the same group size that was used when the pages were allocated, as blocks may
        // cross page borders inside a group but never leave it.
        int32_t perGroup = GetBestPageRequestSize(blockSize, PageSize) / PageSize;
        UDB_ASSERT(perGroup >= 1, "Invalid request size returned from GetBestPageRequestSize");
        std::vector<int64_t> pages;
        MapPageMgr->ListPagesOfOwner(tableId, kind, pages, true);
        for (size_t start = 0; start < pages.size(); start += perGroup) {
            size_t end = std::min(pages.size(), start + perGroup);
            for (size_t i = start + 1; i < end; ++i)
                UDB_ASSERT(pages[i] == pages[i - 1] + PageSize,
                           "Invalid requestpage/pagelist sequence");
            int64_t groupEnd = pages[start] + int64_t(end - start) * PageSize;
            // For 3000-byte blocks in a 12288-byte group this lists offsets 0, 3000, 6000 and
            // 9000. A shorter last group simply yields fewer.
            for (int64_t block = pages[start]; block + blockSize <= groupEnd; block += blockSize)
                list.push_back(block);
        }
    } catch (...) {
        if (ownLock) UnlockTable(0);
        throw;
    }
    if (ownLock) UnlockTable(0);
}

void TDiskMgr::Read(int64_t address, int32_t size, uint8_t* buffer, int32_t flags,
                    int32_t tableId) {
    UdbFile->SeekAndReadUdbFile(buffer, address, flags, tableId, size);
}

void TDiskMgr::ReadMany(const TBlockRead* reads, int32_t count, int32_t flags, int32_t tableId) {
    UdbFile->SeekAndReadUdbFileMany(reads, count, flags, tableId);
}

void TDiskMgr::Write(int64_t address, int32_t size, const uint8_t* buffer, int32_t flags,
                     int32_t tableId) {
    UdbFile->SeekAndWriteUdbFile(buffer, address, flags, tableId, size);
}

void TDiskMgr::ReadPages(int64_t address, int32_t count, uint8_t* buffer, int32_t flags,
                         int32_t tableId) {
    Read(address, count * PageSize, buffer, flags, tableId);
}

void TDiskMgr::WritePages(int64_t address, int32_t count, const uint8_t* buffer, int32_t flags,
                          int32_t tableId) {
    Write(address, count * PageSize, buffer, flags, tableId);
}

uint8_t* TDiskMgr::ReadByRef(int64_t address, int32_t size, int32_t flags, int32_t tableId) {
    return UdbFile->SeekAndReadUdbFileByRef(address, size, flags, tableId);
}

void TDiskMgr::WriteByRef(int64_t address, int32_t size, int32_t flags, int32_t tableId) {
    UdbFile->SeekAndWriteUdbFileByRef(address, size, flags, tableId);
}

// ---- Change scope ----

TChangeScope::TChangeScope(TDiskMgr* disk) : disk_(disk) {
    // A null disk makes the whole scope do nothing.
    if (disk_) disk_->BeginChange();
}

TChangeScope::~TChangeScope() {
    if (disk_) disk_->AbandonChange();
}

void TChangeScope::Commit() {
    TDiskMgr* disk = disk_;
    // Cleared before EndChange, which lowers the depth even when it throws; otherwise the
    // destructor would lower it a second time and could end an enclosing change.
    disk_ = nullptr;
    if (disk) disk->EndChange();
}

// ---- Header lock guard ----

THeaderLockGuard::THeaderLockGuard(TDiskMgr* disk, bool write) : disk_(disk) {
    if (!disk_) return;
    bool hadLock = disk_->HeaderLocked;
    // Locks only when the lock held is too weak: a write guard inside a read lock upgrades it, and
    // a read guard inside any header lock does nothing.
    if (write ? !disk_->HeaderWriteLocked : !hadLock) {
        try {
            if (write)
                disk_->LockHeaderForWrite();
            else
                disk_->LockHeaderForRead();
        } catch (...) {
            // The lock may have been taken before reading the header failed.
            if (!hadLock && disk_->HeaderLocked) disk_->UnlockTable(0);
            throw;
        }
    }
    // An upgraded lock is not counted as taken, so it stays in force until the outer holder
    // unlocks.
    taken_ = !hadLock;
}

THeaderLockGuard::~THeaderLockGuard() {
    try {
        Release();
    } catch (...) {
        // The operation's own outcome is the one to report.
    }
}

void THeaderLockGuard::Release() {
    if (!taken_) return;
    // Cleared first, so that the destructor does not unlock again after a failure here.
    taken_ = false;
    disk_->UnlockHeader();
}

} // namespace udb
