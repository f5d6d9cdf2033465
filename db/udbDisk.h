// The database file: the page file with plain, scrambled and enciphered
// pages and its write-through page cache, the free-page maps, and the disk
// manager that opens a database, checks its fixed structures and master
// key, allocates and frees pages and takes the header, table and record
// locks shared with other processes. Damaged structures fail with the
// engine's corruption codes, never a crash or an endless walk.
#pragma once

#include "platform/rtl/FileLocks.h"
#include "udbCommon.h"
#include "udbConsts.h"
#include "udbCrypt.h"
#include "udbJournal.h"
#include "udbLockMgrUnit.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace udb {

// ---- File layout ----

constexpr int32_t DefaultPageSize = 4096;
constexpr int64_t InfoBlockOffset = 0;
constexpr int32_t InfoBlockSize = 254;
constexpr int64_t SecurityHeaderOffset = 768;
constexpr int32_t SecurityHeaderSize = 40;
constexpr int64_t GlobalHeaderOffset = 1024;
constexpr int32_t GlobalHeaderSize = 128;
// Which collation ordered the ANSI indexes of the file (see CollationRecord).
constexpr int64_t CollationRecordOffset = 1152;
constexpr int32_t CollationRecordSize = 40;
// Page addresses are stored in 32 bits.
constexpr int64_t MaxFileSize = 0xFFFFFFFFll;
// The fixed pages after page 0: the table-identifier maps (8192 bytes each)
// of the system tables at one page size and of the user tables at three
// page sizes, where a connection looks for them, then the first free-page
// map. The maps' pages are never recorded in the free-page maps.
constexpr int32_t SystemTableMapPage = 1;
constexpr int32_t UserTableMapPage = 3;
constexpr int32_t FirstMapPageNumber = 5;

// Global header items.
enum : int32_t {
    ghiFirstFreeMapPage = 16,
    ghiFirstMapPage = 20,
    ghiMapPageCount = 24,
    ghiTableHeaderFirstEmpty = 28,
    ghiSystemHeaderFirstEmpty = 32,
    ghiIndexNodeFirstEmpty = 36,
};

// Page protection flags.
enum : int32_t { pfCached = 1, pfScrambled = 2, pfEnciphered = 4 };

// The owner value of map pages.
constexpr uint16_t MapPageOwner = 2;

extern const char* const UdbFormatVersion; // "1.50.03"
extern const char* const DefaultMasterKey; // used when no master key is given
extern const char* const UdbXorKey;        // the built-in 71-character page key

// The information block at the start of the file.
struct TUdbInfoBlock {
    std::u16string DatabaseName; // at most 29 characters each
    std::u16string OSVersion;
    double Created = 0;
    std::u16string UserName;
    int32_t Reserved = 0;
    uint32_t SortOrderValue = 0; // low byte: TSortOrder
    std::u16string Version;      // at most 19 characters
    int32_t ProtectionLevel = 0;
    uint32_t CheckValue = 0;

    TSortOrder GetSortOrder() const { return static_cast<TSortOrder>(SortOrderValue & 0xFF); }
    // Writes the block with its check value.
    void Encode(uint8_t block[InfoBlockSize]) const;
    static TUdbInfoBlock Decode(const uint8_t block[InfoBlockSize]);
};

// CRC-32 of the byte values 0 to 255 followed by the block with its check
// value field zeroed.
uint32_t InfoBlockCheckValue(const uint8_t block[InfoBlockSize]);
// Whether a format version text ("1.50.03") is one this engine reads: all
// three numbers together no newer than its own.
bool IsSupportedFormatVersion(const std::string& version);
// Raises 8961 "Corrupt Header" for a wrong check value and 12041 for a
// newer or unreadable format version.
void CheckInfoBlock(const uint8_t block[InfoBlockSize], const std::string& caller);

// The lock file beside a database file: x.udb -> x.lck, x.dat -> x_dat.lck.
std::string LockFileNameFor(const std::string& databaseFileName);
// The rollback journal beside it, named by the same rule: x.udb -> x.jnl.
std::string JournalFileNameFor(const std::string& databaseFileName);

// ---- Page cache ----

enum TCachePageState : uint8_t { cpsEmpty = 0, cpsClean = 1, cpsDirty = 2 };
extern const char* const CachePageStateNames[3];

class TCachePage : public THashCollectionItem {
public:
    using THashCollectionItem::THashCollectionItem;

    void Open(int32_t pageSize);
    void SetPageSize(int32_t pageSize);

    std::vector<uint8_t> Buffer;
    int64_t Address = 0;
    int32_t TableId = 0;
    int32_t PageSize = 0;
    uint32_t Stamp = 0;
    TCachePageState State = cpsEmpty;
    int32_t Flags = 0;
    uint32_t KeyPart = 0;
    // Neighbours in the cache's order of use, least recently used first.
    TCachePage* Older = nullptr;
    TCachePage* Newer = nullptr;
};

// Reads or writes one whole page at address (buffer, table id, flags,
// address, key part).
using TPageIO = std::function<void(uint8_t*, int32_t, int32_t, int64_t, uint32_t)>;

// A fixed set of page buffers found by page address, replaced least
// recently used first. It writes through: the file is always current.
class TCacheMgr : public THashCollection {
public:
    void Open(int32_t count, int32_t pageSize);
    void Clear();
    void ReadCache(uint8_t* dest, int32_t tableId, int32_t size, uint32_t keyPart, int64_t address,
                   int32_t flags);
    void WriteCache(const uint8_t* source, int32_t tableId, int32_t size, uint32_t keyPart,
                    int64_t address, int32_t flags);
    uint8_t* ReadCacheByRef(int32_t tableId, int32_t size, uint32_t keyPart, int64_t address,
                            int32_t flags);
    void WriteCacheByRef(int32_t tableId, int32_t size, uint32_t keyPart, int64_t address,
                         int32_t flags);
    void InvalidateTable(int32_t tableId);
    void InvalidatePage(int64_t address, uint32_t keyPart);
    // Every page becomes Empty: the file changed under all of them.
    void InvalidateAll();
    TCachePage& GetNextEmptyPage();

    TCachePage& GetPage(int32_t index) const { return static_cast<TCachePage&>(GetItem(index)); }

    int32_t PageCount = 0;
    int32_t PageSize = 0;
    int64_t AddressMask = 0;
    uint32_t AccessCounter = 0;
    uint32_t Misses = 0;
    uint32_t Hits = 0;
    TPageIO WriteIO;
    TPageIO ReadIO;
    // The cache grows past its opening size while the pages in use do not
    // fit, up to this many pages (64 MB of 4096-byte pages); only then does
    // it replace the least recently used page.
    int32_t GrowthLimit = 16384;

protected:
    std::unique_ptr<THashCollectionItem> NewItem(int32_t id) override;

private:
    // The cached page of (keyPart, page address) whatever its table, or null.
    TCachePage* FindPage(int64_t pageAddress, uint32_t keyPart) const;
    // The page of the range's page, loaded for tableId when needed.
    TCachePage& LoadPage(int32_t tableId, uint32_t keyPart, int64_t pageAddress, int32_t flags,
                         bool needContent);
    void Rekey(TCachePage& page, int32_t tableId, uint32_t keyPart, int64_t pageAddress,
               int32_t flags);
    void Forget(TCachePage& page);
    void Touch(TCachePage& page);
    TCachePage& NewPage();
    void Unlink(TCachePage& page);
    void LinkNewest(TCachePage& page);
    void LinkOldest(TCachePage& page);
    TCachePage* Oldest = nullptr;
    TCachePage* Newest = nullptr;
};

// ---- Page file ----

class TUdbFile : public TUdbObject {
public:
    TUdbFile();
    ~TUdbFile() override;
    TUdbFile(const TUdbFile&) = delete;
    TUdbFile& operator=(const TUdbFile&) = delete;

    void SetXORKeyBuf(const uint8_t* key, int32_t length);
    void SetBlowKeyBuf(const uint8_t* key, int32_t length);

    rtl::THandle OpenUdbFile(const std::string& fileName);
    void CloseUdbFile();
    bool IsOpen() const { return Handle > 0; }
    int64_t FileSize() const;

    // Transaction mode: writes collect in memory, where reads find them,
    // until CommitTransaction puts them into the file through the rollback
    // journal, all of them or (after a crash, once rolled back) none.
    bool InTransaction() const { return Transaction; }
    void StartTransaction();
    void CommitTransaction(TRollbackJournal& journal);
    // Drops what the transaction wrote; the file is as it was before it.
    void RollbackTransaction();
    bool HasPendingWrites() const { return !Pending.empty(); }
    // Called before every write to the file and its journal (a test hook
    // that counts the writes of a change).
    std::function<void()> BeforeDiskWrite;

    void SeekAndReadUdbFile(uint8_t* buffer, int64_t address, int32_t flags, int32_t tableId,
                            int32_t size);
    void SeekAndWriteUdbFile(const uint8_t* buffer, int64_t address, int32_t flags, int32_t tableId,
                             int32_t size);
    int64_t SeekAndAppendUdbFile(const uint8_t* buffer, int32_t size, int32_t flags,
                                 int32_t tableId);
    uint8_t* SeekAndReadUdbFileByRef(int64_t address, int32_t size, int32_t flags, int32_t tableId);
    void SeekAndWriteUdbFileByRef(int64_t address, int32_t size, int32_t flags, int32_t tableId);
    void ReadRaw(uint8_t* buffer, int64_t address, int32_t size);
    void WriteRaw(const uint8_t* buffer, int64_t address, int32_t size);
    void WritePageDirect(int64_t address, const uint8_t* buffer);

    void InternalRead(uint8_t* buffer, int32_t size, int64_t address);
    void InternalWrite(const uint8_t* buffer, int32_t size, int64_t address);
    void InternalReadPage(uint8_t* buffer, int32_t seed, int64_t address, int32_t flags);
    void InternalWritePage(const uint8_t* buffer, int32_t seed, int64_t address, int32_t flags);

    rtl::THandle Handle = 0;
    std::vector<uint8_t> PageBuffer;
    std::vector<uint8_t> XorKey;
    std::vector<uint8_t> BlowKey;
    TCacheMgr PageCache;
    bool WriteAccess = false;
    bool ReadAccess = false;
    bool DenyRead = false;
    bool DenyWrite = false;
    int32_t LockRetryInterval = 200;
    int32_t LockRetryMaximum = 10;
    int32_t PageSize = DefaultPageSize;
    bool UseCache = false;
    TBlowfishState Cipher;

private:
    // Reads and writes at the file's level: the pending pages of a
    // transaction first, then the file. GetBytes answers as FileReadAt.
    int32_t GetBytes(uint8_t* buffer, int32_t size, int64_t address);
    void PutBytes(const uint8_t* buffer, int32_t size, int64_t address, const char* caller);
    std::vector<uint8_t>& PendingPage(int64_t pageAddress, const char* caller);
    void CheckTableId(int32_t tableId) const;
    void CipherPage(uint8_t* page, int32_t seed, int32_t flags, bool encipher);
    // Transfers take their position with them; a negative one is refused.
    void CheckAddress(int64_t address, const char* caller, const char* message);

    bool Transaction = false;
    // Disk images of the pages the transaction wrote, by address, and the
    // end of the file with them.
    std::map<int64_t, std::vector<uint8_t>> Pending;
    int64_t PendingEnd = 0;
};

// ---- Free-page maps ----

class TDiskMgr;
class TGlobalHdr;

class TMapPageMgr : public TUdbObject {
public:
    TMapPageMgr(TDiskMgr& diskMgr, TGlobalHdr& globalHdr, int32_t pageSize);

    int64_t FindEmptyPages(int32_t count);
    void SetMapEntries(uint16_t value, int64_t address, int32_t count);
    void FreePagesOfOwner(int32_t tableId, int32_t kind, std::vector<int64_t>& list,
                          bool matchKind);
    void ListPagesOfOwner(int32_t tableId, int32_t kind, std::vector<int64_t>& list,
                          bool matchKind);
    // Walks every map page and its free chain and adds what is wrong to
    // findings: a damaged page, a broken chain, pages recorded beyond the
    // file's end, a first-free hint that names no map page.
    void CheckMaps(int64_t fileSize, std::vector<std::string>& findings);

    int32_t EntriesPerPage;
    int32_t PageShift;
    int32_t PageSize;
    std::vector<uint8_t> MapBuffer;

private:
    uint16_t Entry(int32_t offset) const;
    void SetEntry(int32_t offset, uint16_t value);
    bool IsEntryOffset(int32_t offset) const;
    int32_t Head() const { return Entry(8); }
    // The map page's free chain, validated: ascending entry offsets of free
    // entries, never more than there are entries.
    std::vector<int32_t> Chain(const char* caller) const;
    void WriteChain(std::vector<int32_t> offsets);
    void ReadMapAt(int64_t address, int64_t index, const char* caller);
    void WriteMap(int64_t address);
    int64_t MapPageAddress(int64_t index) const;
    void SearchMapsForMapPage(int64_t index, int64_t& address);
    // The first map page after the one at address after (0: from the
    // start) whose chain is not empty, or 0.
    int64_t SearchMapsForFirstEmptyMapPage(int64_t after = 0);
    bool FindEmptyPagesInMap(int32_t count, int32_t& entry);
    bool SearchMapsForEmptyPages(int32_t count, int64_t& address);
    void SetMapEntryFlags(uint16_t value, int64_t address, int32_t count);
    // Visits every map page in order (address, index) with its content in
    // MapBuffer.
    void ForEachMapPage(const char* caller, const std::function<void(int64_t, int64_t)>& visit);
    bool OwnedBy(uint16_t value, int32_t target, bool matchKind) const;

    TDiskMgr& DiskMgr;
    TGlobalHdr& GlobalHdr;
};

// ---- Disk manager ----

class TGlobalHdr : public TUdbObject {
public:
    TGlobalHdr(int32_t headerSize = GlobalHeaderSize, int64_t headerOffset = GlobalHeaderOffset);

    uint32_t GlobalInterfaceGetHdrItem(int32_t offset) const;
    void GlobalInterfaceSetHdrItem(int32_t offset, uint32_t value);

    int32_t HeaderSize;
    int64_t HeaderOffset;
    std::vector<uint8_t> Buffer;
    bool Dirty = false;
    bool Loaded = false;

private:
    void CheckOffset(int32_t offset, const char* caller) const;
};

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

    int32_t LockTable(int32_t tableId, int32_t mode);
    void UnlockTable(int32_t tableId);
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
    std::string MasterKey;

private:
    // Rolls back the journal a crashed change left, before the file is read.
    void RecoverJournal();
    void ReleaseDeferredLocks();
    void CheckGlobalHeader();
    void CheckCollationRecord();
    void CreateLockManagers();
    bool ParentRangeLocked = false;
    int32_t ChangeDepth = 0;
    std::vector<int32_t> DeferredUnlocks;
};

// One change of the file (see TDiskMgr::BeginChange): committed by Commit,
// handed on by Keep, abandoned when left without either. Without a disk
// manager it does nothing.
class TChangeScope {
public:
    explicit TChangeScope(TDiskMgr* disk);
    ~TChangeScope();
    TChangeScope(const TChangeScope&) = delete;
    TChangeScope& operator=(const TChangeScope&) = delete;
    void Commit();
    // Leaves the change open for a later EndChange or AbandonChange.
    void Keep() { disk_ = nullptr; }

private:
    TDiskMgr* disk_;
};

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

// ---- Creating a database file ----

struct TUdbCreateOptions {
    std::string DatabaseName; // ANSI text, cut to 29 characters
    std::string MasterKey;    // empty: the built-in default key
    int32_t ProtectionLevel = 0;
    TSortOrder SortOrder = soANSI;
    int32_t PageSize = DefaultPageSize;
};

// Writes a new, empty database file (page 0 with the information block,
// security header, global header and collation record, the two empty
// table-identifier maps and the first map page) that TDiskMgr::Open
// accepts. The page size must hold a map in two pages (4096 or more). An existing file is refused
// with 8582 "The database file could not be created"; tables are a later layer's work.
void CreateDatabaseFile(const std::string& fileName, const TUdbCreateOptions& options);

} // namespace udb
