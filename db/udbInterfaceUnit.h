// Block storage above the page level: fixed-size blocks for one owner, on
// disk (inside the database file's pages, free blocks kept in a chain of
// runs) or in memory (32-bit handles into a table of heap blocks), and blob
// values stored as block chains, optionally gzip-compressed. Damaged free
// runs and blob chains fail with the engine's corruption codes; no chain is
// followed further than its recorded length or around a cycle.
#pragma once

#include "udbBytes.h"
#include "udbComp.h"
#include "udbDisk.h"

#include "platform/rtl/Streams.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace udb {

// Block kinds, as the free-page maps record them with the owning table.
enum : uint16_t {
    BlockUsageHeaders = 1,
    BlockUsageIndexNodes = 8,
    BlockUsageRecords = 9,
    BlockUsageBlobs = 10,
};
enum : uint8_t { MediumMemory = 1, MediumDisk = 2 };

// Codes of damaged data above the page level.
enum : int32_t {
    UDBERR_MEMOCORRUPT = 0x2303,   // 8963 "Memo file corrupted"
    UDBERR_NOMEMORY = 0x2501,      // 9473
    UDBERR_BLOBMODE = 0x2A04,      // 10756 "Operation not applicable"
    UDBERR_INVALIDBLOBLEN = 0x272D // 10029 "Invalid Blob Length"
};

// A block of the memory interface: its bytes, and whether a reader's check
// of them has passed since they were last written. Readers that share it
// read it in place; a write while they hold it goes to a copy, and a block
// they still hold outlives its release.
struct TMemoryBlock {
    explicit TMemoryBlock(int32_t size) : Bytes(static_cast<size_t>(size), 0) {}
    std::vector<uint8_t> Bytes;
    bool Checked = false;
};

// Fixed-size blocks of one owner. Address 0 means no block.
class TBaseIOInterface : public TUdbObject {
public:
    virtual void Open();
    virtual void Close() {}
    // Gives back all pages of the table (of this usage only with matchKind).
    virtual void Empty(bool matchKind);
    // A new block holding Data (BlockSize bytes; Size bytes for memory).
    virtual uint32_t AllocateNewAddress(int32_t Size, const uint8_t* Data);
    virtual void ReleaseBlock(uint32_t Address, int32_t Size);
    virtual void WriteBlock(uint32_t Address, int32_t Size, const uint8_t* Data);
    virtual void WriteBlockByRef(uint32_t, int32_t) {}
    virtual void ReadBlock(uint32_t, int32_t, uint8_t*) {}
    // Several blocks at once; on disk their pages are deciphered together.
    virtual void ReadBlocks(const TBlockRead* reads, int32_t count);
    // The cipher of blocks a lazy read may leave enciphered (TLazyRecord),
    // or null when every read is plain.
    virtual const TBlowfishState* LazyCipher() const { return nullptr; }
    // The block's bytes in place (the page cache's buffer on disk).
    virtual uint8_t* ReadBlockByRef(uint32_t, int32_t) { return nullptr; }
    virtual void WriteBlockHeader(uint32_t Address, int32_t Size, const uint8_t* Data);
    virtual void ReadBlockHeader(uint32_t, int32_t, uint8_t*) {}
    virtual void ListAllocatedBlocks(std::vector<uint32_t>& List) { List.clear(); }
    virtual bool ContainsBlock(uint32_t) const { return false; }
    // The most blocks the storage can hold: what bounds every chain walk,
    // so that a damaged link that closes a circle ends in an error.
    virtual int64_t BlockCapacity() const { return 0; }
    // The block after Address in the interface's order; 0 gives the first.
    virtual uint32_t GetNextBlock(uint32_t) const { return 0; }
    virtual bool BlockExists(uint32_t) const { return false; }
    virtual void InvalidateTableCache(int32_t) {}
    // The block itself to read in place, where blocks live on the heap;
    // nullptr where they are only copied out (disk).
    virtual std::shared_ptr<TMemoryBlock> ShareBlock(uint32_t, int32_t) { return nullptr; }

    int32_t BlockSize = 0;
    uint8_t Medium = 0;
    TDiskMgr* DiskMgr = nullptr; // not owned
    uint16_t Usage = 0;
    uint16_t TableId = 0;
    uint32_t OwnerValue = 0; // TableId x 16 + Usage, set by Open
    uint32_t FirstEmpty = 0; // first free block run, 0 when none
    bool FirstEmptyValid = false;
    int32_t GlobalHeaderItem = 0; // global header item of FirstEmpty, 0: the owner keeps it
    int32_t Flags = 0;            // page flags of every transfer
};

// Blocks inside the pages of the database file. A free run's first block
// starts with 8 zero bytes, the next run (bytes 8 to 11) and the run's block
// count (12 to 15). Blocks that are whole pages come from and go back to the
// page maps and never enter the chain, so a chain shared by several tables
// (the index nodes') must hold whole pages: no table is ever handed a block
// inside a page enciphered for another.
class TDiskIOInterface : public TBaseIOInterface {
public:
    TDiskIOInterface() { Medium = MediumDisk; }

    void Open() override;
    void Close() override { Scratch.clear(); }
    void Empty(bool matchKind) override;
    uint32_t AllocateNewAddress(int32_t Size, const uint8_t* Data) override;
    void ReleaseBlock(uint32_t Address, int32_t Size) override;
    void WriteBlock(uint32_t Address, int32_t Size, const uint8_t* Data) override;
    void WriteBlockByRef(uint32_t Address, int32_t Size) override;
    void ReadBlock(uint32_t Address, int32_t Size, uint8_t* Dest) override;
    void ReadBlocks(const TBlockRead* reads, int32_t count) override;
    const TBlowfishState* LazyCipher() const override;
    uint8_t* ReadBlockByRef(uint32_t Address, int32_t Size) override;
    void WriteBlockHeader(uint32_t Address, int32_t Size, const uint8_t* Data) override;
    void ReadBlockHeader(uint32_t Address, int32_t Size, uint8_t* Dest) override;
    void ListAllocatedBlocks(std::vector<uint32_t>& List) override;
    int64_t BlockCapacity() const override;
    void InvalidateTableCache(int32_t Id) override;

    std::vector<uint8_t> Scratch; // two blocks, allocated by Open

private:
    bool WholePages() const { return BlockSize % DiskMgr->PageSize == 0; }
    // Runs work with FirstEmpty loaded from its store and, for a global
    // chain, stored back under the header write lock (also on failure).
    template <class Work> auto WithFirstEmpty(const char* caller, Work work);
    void StoreGlobalFirstEmpty();
    uint32_t TakeFromChain(const uint8_t* Data);
    uint32_t AllocatePageGroup(const uint8_t* Data);
    // Refuses a transfer that reaches into page 0 or past the 32-bit file.
    void CheckRange(uint32_t Address, int32_t Size, const char* caller) const;
};

// Blocks on the heap for in-memory tables. A block's address is a 32-bit
// handle, given out in increasing order and never reused, so a stale
// address never reaches another block; the handle is also the block's
// place in the table of blocks, found without a search.
class TMemoryIOInterface : public TBaseIOInterface {
public:
    TMemoryIOInterface() { Medium = MediumMemory; }

    void Empty(bool matchKind) override;
    uint32_t AllocateNewAddress(int32_t Size, const uint8_t* Data) override;
    void ReleaseBlock(uint32_t Address, int32_t Size) override;
    void WriteBlock(uint32_t Address, int32_t Size, const uint8_t* Data) override;
    void ReadBlock(uint32_t Address, int32_t Size, uint8_t* Dest) override;
    uint8_t* ReadBlockByRef(uint32_t Address, int32_t Size) override;
    void WriteBlockHeader(uint32_t Address, int32_t Size, const uint8_t* Data) override;
    void ReadBlockHeader(uint32_t Address, int32_t Size, uint8_t* Dest) override;
    void ListAllocatedBlocks(std::vector<uint32_t>& List) override;
    int64_t BlockCapacity() const override { return int64_t(Blocks.size()) + 1; }
    bool ContainsBlock(uint32_t Address) const override { return Slot(Address) != nullptr; }
    uint32_t GetNextBlock(uint32_t Address) const override;
    bool BlockExists(uint32_t Address) const override { return ContainsBlock(Address); }
    // Size beyond the block is refused; an unknown address raises as a read.
    std::shared_ptr<TMemoryBlock> ShareBlock(uint32_t Address, int32_t Size) override;

    // When set, a read of an unknown address lists it and every block here.
    std::vector<std::string>* TraceList = nullptr;

private:
    // The block's slot; nullptr when the address is unknown.
    const std::shared_ptr<TMemoryBlock>* Slot(uint32_t Address) const;
    // The block for a transfer of Size bytes; nullptr when the address is
    // unknown. Size beyond the block is refused.
    TMemoryBlock* Find(uint32_t Address, int32_t Size, const char* caller);
    // As Find, for a change: a block that readers share is first replaced by
    // a copy of its own, so that what they read never changes under them.
    TMemoryBlock* FindForWriting(uint32_t Address, int32_t Size, const char* caller);
    // With trace, a trace list that is set gets the address and every block.
    [[noreturn]] void RaiseNotFound(uint32_t Address, const char* caller, bool trace);

    // Blocks[i] has the handle FirstHandle + i; a released block leaves an
    // empty slot until the blocks before it are gone too.
    std::deque<std::shared_ptr<TMemoryBlock>> Blocks;
    uint32_t FirstHandle = 1;
    uint32_t LastHandle = 0;
};

// Blob values as chains of blocks: each block holds the next block's address
// (0 in the last), its data byte count and B - 8 data bytes; every block but
// the last is full.
class TBlobInterface : public TUdbObject {
public:
    using TCompressDataEvent =
        std::function<void(int32_t Field, rtl::TStream& Source, int32_t& Compressed,
                           TDataCompressionMode& Mode, rtl::TMemoryStream& Dest)>;
    using TDecompressDataEvent =
        std::function<void(int32_t Field, rtl::TMemoryStream& Source, int32_t Info,
                           TDataCompressionMode Mode, rtl::TStream& Dest)>;

    void Open();
    void Close();

    // Store the whole of Source (compressed when Compress is set) and answer
    // the head, the compression information and the mode to record.
    uint32_t WriteNewBlob(int32_t Field, rtl::TStream& Source, int32_t& Compressed,
                          TDataCompressionMode& Mode);
    uint32_t UpdateBlob(int32_t Field, uint32_t Head, int32_t& Compressed,
                        TDataCompressionMode& Mode, rtl::TStream& Source);
    // Appends the value recorded as (Head, Length, Info, Mode) to Dest and
    // answers its size. A chain that does not match the recorded length, or
    // data that does not decode to it, is refused as corrupt.
    int64_t ReadBlob(int32_t Field, uint32_t Head, uint32_t Length, int32_t Info,
                     TDataCompressionMode Mode, rtl::TStream& Dest);
    void DeleteChain(uint32_t Head);

    // The chain level, without compression. WriteChain stores the last Size
    // bytes of Source; ReadChain appends at most maxBytes to Dest.
    uint32_t WriteChain(int64_t Size, rtl::TStream& Source);
    uint32_t RewriteChain(uint32_t Head, rtl::TStream& Source);
    int64_t ReadChain(uint32_t Head, rtl::TStream& Dest, int64_t maxBytes);

    int32_t BlockSize = 0;
    TBaseIOInterface* IOInterface = nullptr; // not owned
    std::vector<uint8_t> Buffer;             // one block, allocated by Open
    rtl::TMemoryStream WorkStream;
    TCompressDataEvent OnCompressData;
    TDecompressDataEvent OnDecompressData;
    bool Compress = false;

private:
    int32_t DataPerBlock() const { return BlockSize - 8; }
    // The chain's block addresses from Head, each block checked; the walk
    // stops with a corruption error at a cycle or past maxBytes.
    std::vector<uint32_t> CollectChain(uint32_t Head, int64_t maxBytes,
                                       const std::function<void(const uint8_t*, int32_t)>& visit);
    // The stream to store: Source itself, or WorkStream with the encoded
    // value.
    rtl::TStream& Encode(int32_t Field, rtl::TStream& Source, int32_t& Compressed,
                         TDataCompressionMode& Mode);
    void CheckOpen(const char* caller) const;
};

} // namespace udb
