// The disk manager: opens a database file (rolling back a crashed change,
// checking the fixed structures and master key), allocates and frees pages
// through the maps, and takes the header, table and record locks shared with
// other processes; a change reaches the file whole at its end.
#pragma once

#include "udbGlobalHdr.h"
#include "udbLockMgrUnit.h"
#include "udbMapPageMgr.h"
#include "udbPageFile.h"

#include "platform/rtl/SharedCounters.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace udb {

class TDiskMgr : public TUdbObject {
public:
    TDiskMgr();
    ~TDiskMgr() override;
    TDiskMgr(const TDiskMgr&) = delete;
    TDiskMgr& operator=(const TDiskMgr&) = delete;

    void Open();
    void Close();
    bool IsOpen() const { return UdbFile->IsOpen(); }

    void SetMasterKey(const std::string& key);
    void ReadSecurityHeader(uint8_t buffer[SecurityHeaderSize]);
    void SetLockRetryMaximum(int32_t value);
    void SetLockRetryInterval(int32_t value);

    void ReadHeader();
    void WriteHeader();
    void LockHeaderForRead();
    void LockHeaderForWrite();
    void UnlockHeader();

    // A change: what it writes reaches the file at its outermost EndChange,
    // at once and through the rollback journal, and the table locks it
    // releases stay held until then, so no other process sees part of it.
    // AbandonChange leaves the file as it was before the change.
    void BeginChange();
    void EndChange();
    void AbandonChange();
    bool InChange() const { return ChangeDepth > 0; }
    // Rolls back the change of a process that died while writing it (its
    // journal is left and nobody holds the journal lock), so that a
    // connection open meanwhile never reads half of it. Not inside a change
    // or under the header lock.
    void RecoverCrashedChange();

    int32_t LockTable(int32_t tableId, int32_t mode);
    void UnlockTable(int32_t tableId);
    // A count shared by every connection to the file that changes whenever
    // one of them takes a write lock on the table or on the file's header,
    // or abandons a change: a reader that sees the count it saw when it last
    // read the table under a lock knows the table unchanged since. 0 when
    // the connections share no counts (a read-only file).
    uint64_t TableChangeCount(int32_t tableId) const;
    int32_t LockRecord(int64_t recordNo, int32_t tableId);
    void UnlockRecord(int64_t recordNo);
    void UnlockAll();

    int64_t AllocatePages(int32_t tableId, int32_t flags, const uint8_t* data, int32_t count,
                          int32_t kind);
    int64_t AppendPages(const uint8_t* data, int32_t count, int32_t flags, int32_t tableId);
    void FreePages(int64_t address, int32_t count);
    void FreeTablePages(int32_t tableId, int32_t kind, bool matchKind);
    void ListAllocatedFixedBlocks(int32_t blockSize, int32_t tableId, std::vector<int64_t>& list,
                                  int32_t kind);
    static int32_t GetBestPageRequestSize(int32_t requestSize, int32_t pageSize);

    void Read(int64_t address, int32_t size, uint8_t* buffer, int32_t flags, int32_t tableId);
    // Several reads of one table at once (see TCacheMgr::ReadCacheMany).
    void ReadMany(const TBlockRead* reads, int32_t count, int32_t flags, int32_t tableId);
    void Write(int64_t address, int32_t size, const uint8_t* buffer, int32_t flags,
               int32_t tableId);
    void ReadPages(int64_t address, int32_t count, uint8_t* buffer, int32_t flags, int32_t tableId);
    void WritePages(int64_t address, int32_t count, const uint8_t* buffer, int32_t flags,
                    int32_t tableId);
    uint8_t* ReadByRef(int64_t address, int32_t size, int32_t flags, int32_t tableId);
    void WriteByRef(int64_t address, int32_t size, int32_t flags, int32_t tableId);

    std::unique_ptr<TUdbFile> UdbFile;
    int32_t PageSize = 0;
    int32_t OpenMode = 0;
    std::string FileName;
    std::unique_ptr<TGlobalHdr> GlobalHdr;
    std::unique_ptr<TMapPageMgr> MapPageMgr;
    bool Exclusive = false;
    bool HeaderLocked = false;
    bool HeaderWriteLocked = false;
    int32_t LockRetryInterval = 200;
    int32_t LockRetryMaximum = 10;
    bool Lockable = false;
    std::unique_ptr<TDBUserMonitor> UserMonitor;
    std::unique_ptr<TWinLockMgr> TableLockMgr;
    std::unique_ptr<TWinLockMgr> RecordLockMgr;
    std::unique_ptr<TWinLockMgr> TransactionLockMgr;
    // In the lock file's first page, which no user slot takes.
    rtl::TSharedCounters ChangeCounters;
    // The counter of writes to the file (TUdbFile::ShareWriteCount); a
    // table whose identifier falls on the same counter only reads its
    // header again more often.
    static constexpr int32_t FileWriteCountSlot = rtl::TSharedCounters::Count - 1;
    std::string MasterKey;
    // Open from the first change to the file's close (see TRollbackJournal).
    std::unique_ptr<TRollbackJournal> Journal;

private:
    // Rolls back the journal a crashed change left, before the file is read.
    void RecoverJournal();
    // Closes the journal and deletes its file when it holds nothing.
    void RemoveEmptyJournal();
    void ReleaseDeferredLocks();
    // Ends the outermost change without writing it.
    void DropChange();
    void CheckGlobalHeader();
    void CheckCollationRecord();
    void CreateLockManagers();
    bool ParentRangeLocked = false;
    int32_t ChangeDepth = 0;
    std::vector<int32_t> DeferredUnlocks;
};

} // namespace udb
