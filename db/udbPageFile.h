// The page file: reads and writes of plain, scrambled and enciphered pages
// through the page cache, and the transaction mode that collects a change's
// writes in memory and puts them into the file through the rollback journal.
#pragma once

#include "platform/rtl/FileLocks.h"
#include "platform/rtl/SharedCounters.h"
#include "udbCacheMgr.h"
#include "udbCrypt.h"
#include "udbInfoBlock.h"
#include "udbJournal.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace udb {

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

    // A count shared by every connection to the file (slot of counters),
    // which rises before any of them writes to it. While it stays where this
    // connection's last commit left it, the pages its last commits wrote
    // (up to a few hundred, back to another writer's change) and the file's
    // size are known without asking the system: a post rewrites most of the
    // pages the one before it wrote, and index nodes a few posts before
    // wrote. Null: nothing is known.
    void ShareWriteCount(rtl::TSharedCounters* counters, int32_t slot);
    // At most this many pages are kept so, and as spares: enough for a few
    // posts and the inner index nodes a run of them rewrites. A change of
    // more pages leaves none kept.
    static constexpr size_t KeptPages = 256;
    // Raises the count and forgets what was known, before the file is
    // written other than through this page file (a journal's roll-back).
    void NoteOutsideWrite();
    // Whether nothing was written to the file since this connection's last
    // commit, which left no journal behind.
    bool UnchangedSinceCommit() const;

    void SeekAndReadUdbFile(uint8_t* buffer, int64_t address, int32_t flags, int32_t tableId,
                            int32_t size);
    // Several reads at once, through the cache's ReadCacheMany when cached.
    void SeekAndReadUdbFileMany(const TBlockRead* reads, int32_t count, int32_t flags,
                                int32_t tableId);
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
    // Answers true when it left the page enciphered, for the cache to
    // decipher as far as it is read.
    bool InternalReadPage(uint8_t* buffer, int32_t seed, int64_t address, int32_t flags);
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
    // The file's image of the page when the last commit wrote it and
    // nothing was written since, else null.
    const std::vector<uint8_t>* CommittedImage(int64_t pageAddress) const;
    // Before a write of the file: every connection, this one too, forgets
    // what it knew of it. Answers the count it made (0: no count is shared).
    uint64_t RaiseWriteCount();
    void CheckTableId(int32_t tableId) const;
    // Enciphers a page under its flags' cipher; the XOR scrambler, its own
    // inverse, also unscrambles.
    void CipherPage(uint8_t* page, int32_t seed, int32_t flags);
    // Raises the key error for a page of the Blowfish cipher without a key.
    void CheckBlowKey(int32_t flags, const char* caller) const;
    // Enciphers a pending page kept plain, before its bytes reach the file
    // or a reader of disk bytes.
    void SealPage(int64_t pageAddress);
    // Transfers take their position with them; a negative one is refused.
    void CheckAddress(int64_t address, const char* caller, const char* message);

    // Page images by address. Their entries (map node and page buffer) are
    // used again: a post would otherwise allocate dozens of pages.
    using TPageMap = std::map<int64_t, std::vector<uint8_t>>;
    // Enciphers every page of pages kept plain (the commit's), those of the
    // page cipher together on the worker threads while beside() runs here.
    void SealAllPages(TPageMap& pages, const std::function<void()>& beside);
    // Whether flags encipher a page as one feedback chain.
    static bool IsChained(int32_t flags);
    // How many leading bytes of a plain page flags encipher: all of them,
    // or an index node's used part.
    int32_t CipherExtent(const uint8_t* page, int32_t flags) const;
    // The file's image of the page at address before this change, read
    // into Originals when not known yet; null for a page past the end.
    const uint8_t* FileImage(int64_t address);
    // A feedback chain changes from its first changed byte on: how many of
    // the first extent bytes of the plain page are those of the file's image.
    int32_t KnownCipherPrefix(int64_t address, const uint8_t* page, int32_t extent);
    // Gives the plain page at address the file's cipher bytes for what did
    // not change and answers the slice of it still to encipher.
    TCfbSlice ChangedSlice(int64_t address, uint8_t* page, int32_t flags);
    // Keeps an entry taken out of a map as a spare while there is room.
    void Spare(TPageMap::node_type page);
    void Recycle(TPageMap& pages);
    // Takes the page at address out of pages, as Recycle does.
    void DropPage(TPageMap& pages, int64_t address);
    // Makes the pages a commit wrote part of Committed (and their plain
    // images, in SealedPlain, part of CommittedPlain), dropping the oldest
    // beyond KeptPages.
    void KeepCommitted(TPageMap& written);
    // Forgets every page kept from the last commits.
    void ForgetCommitted();
    // A new entry of pages with a buffer of PageSize bytes, content unset.
    std::vector<uint8_t>& AddPage(TPageMap& pages, int64_t address);
    std::vector<TPageMap::node_type> SparePages;

    bool Transaction = false;
    // Disk images of the pages the transaction wrote, by address, and the
    // end of the file with them.
    TPageMap Pending;
    // The file's images of the pending pages that were in the file, as
    // read when the transaction first wrote them.
    TPageMap Originals;
    // The commit's lists, kept for the next one.
    std::vector<TRollbackJournal::TPageImage> JournalPages;
    std::vector<rtl::TWritePiece> WriteRun;
    int64_t PendingEnd = 0;
    // Pending pages still plain, by address, with the seed and flags that
    // encipher them (see SealPage).
    struct TPageCipher {
        int32_t Seed = 0, Flags = 0;
        bool operator==(const TPageCipher&) const = default;
    };
    std::map<int64_t, TPageCipher> PlainPending;

    rtl::TSharedCounters* WriteCounts = nullptr;
    int32_t WriteCountSlot = 0;
    // The disk images the last commits wrote (up to KeptPages pages, while
    // no other writer came between them), the file's size after the last
    // and the count it raised (see ShareWriteCount); a size below 0 when
    // nothing is known.
    TPageMap Committed;
    // The plain images of the enciphered pages among them, and those of
    // the commit under way, which become them.
    TPageMap CommittedPlain, SealedPlain;
    std::vector<TCfbSlice> Slices; // the commit's, kept for the next one
    // Addresses of Committed, oldest written first.
    std::vector<int64_t> KeptOrder;
    int64_t CommittedSize = -1;
    uint64_t CommittedCount = 0;
};

} // namespace udb
