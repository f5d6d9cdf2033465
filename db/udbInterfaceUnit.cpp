/*
 * Stores blocks behind one interface, either in the database file or in memory, and keeps blobs as
 * chains of such blocks. On disk an address is a byte offset, and freed blocks form a list of runs
 * that starts at FirstEmpty, which may itself live in the file's global header. In memory an
 * address is a handle that is never given out twice. The blob part encodes a value, splits it over
 * linked blocks and checks each link when reading back. The disk and blob parts must be opened
 * before use, and the blob part shares one Buffer among its operations.
 */
#include "udbInterfaceUnit.h"

#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cstring>

namespace udb {

namespace {

// A free run is described in its first block only: bytes 0 to 7 are zero, then come the address of
// the next run (0 ends the list) and the number of adjacent free blocks.
constexpr int32_t RunNextOffset = 8;
constexpr int32_t RunCountOffset = 12;
constexpr int32_t RunHeaderSize = 16;
// A blob block starts with the address of the next block (0 in the last one) and the count of data
// bytes it holds; the data follows at offset 8.
constexpr int32_t ChainNextOffset = 0;
constexpr int32_t ChainCountOffset = 4;
constexpr int32_t ChainDataOffset = 8;
// "The blob compression mode is not recognized"
constexpr int SBlobCompressionMode = 65081;

// Small values need no quarter-megabyte buffer.
TGZip GzipFor(int64_t valueSize) {
    // A 100-byte value gets a 4096-byte buffer, and a value above the default size gets the
    // default.
    return TGZip(
        static_cast<int32_t>(std::clamp<int64_t>(valueSize, 4096, TGZip::DefaultBufferSize)));
}

[[noreturn]] void RaiseCorruptChain(const std::string& caller, const std::string& message,
                                    const TUdbObject* obj) {
    RaiseUdbError(UDBERR_MEMOCORRUPT, caller, message, obj);
}

} // namespace

// ---- Base interface ----

void TBaseIOInterface::Open() {
    // The usage sits in the low four bits, so table 5 with usage 3 gives 83. A usage of 16 or more
    // would run into the table number.
    OwnerValue = uint32_t(TableId) * 16 + Usage;
}

// Operations that an interface does not override raise an error here, so an unsupported call
// cannot pass unnoticed.
void TBaseIOInterface::Empty(bool) {
    RaiseUdbError(UDBERR_INVALIDPROC, "TBaseIOInterface.Empty", {}, this);
}

uint32_t TBaseIOInterface::AllocateNewAddress(int32_t, const uint8_t*) {
    RaiseUdbError(UDBERR_INVALIDPROC, "TBaseIOInterface.AllocateNewAddress", {}, this);
}

void TBaseIOInterface::ReleaseBlock(uint32_t, int32_t) {
    RaiseUdbError(UDBERR_INVALIDPROC, "TBaseIOInterface.ReleaseBlock", {}, this);
}

void TBaseIOInterface::WriteBlock(uint32_t, int32_t, const uint8_t*) {
    RaiseUdbError(UDBERR_INVALIDPROC, "TBaseIOInterface.WriteBlock", {}, this);
}

// The fallback reads one block after another; when one fails, the destinations before it are
// already filled.
void TBaseIOInterface::ReadBlocks(const TBlockRead* reads, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        ReadBlock(static_cast<uint32_t>(reads[i].Address), reads[i].Size, reads[i].Dest);
}

void TBaseIOInterface::WriteBlockHeader(uint32_t, int32_t, const uint8_t*) {
    RaiseUdbError(UDBERR_INVALIDPROC, "TBaseIOInterface.WriteBlockHeader", {}, this);
}

// ---- Disk interface ----

void TDiskIOInterface::Open() {
    const char* caller = "TDiskIOInterface.Open";
    // DiskMgr is tested first because the later tests read through it.
    if (!DiskMgr)
        RaiseUdbError(UDBERR_INTERNAL, caller, "Unable to open Disk IOInterface - DiskMgr is null",
                      this);
    if (Usage == 0)
        RaiseUdbError(UDBERR_INTERNAL, caller, "Unable to open Disk IOInterface - Usage is not set",
                      this);
    if (BlockSize == 0)
        RaiseUdbError(UDBERR_INTERNAL, caller, "Unable to open Disk IOInterface - Block size is 0",
                      this);
    if (!DiskMgr->IsOpen() || DiskMgr->PageSize <= 0)
        RaiseUdbError(UDBERR_INTERNAL, caller,
                      "Unable to open Disk IOInterface - DiskMgr is closed", this);
    // A free run's header takes 16 bytes of its first block.
    if (BlockSize < RunHeaderSize)
        RaiseUdbError(UDBERR_INTERNAL, caller,
                      "Unable to open Disk IOInterface - Block size is below 16", this);
    // TakeFromChain hands out a free block whichever table released it. With whole pages
    // AllocateNewAddress does not take from the chain, so tables cannot get each other's blocks
    // that way.
    if (GlobalHeaderItem != 0 && TableId != 0 && !WholePages())
        RaiseUdbError(UDBERR_INTERNAL, caller,
                      "A free block chain shared by tables needs whole-page blocks", this);
    if (!Scratch.empty())
        UdbLog.Log("DiskInterface", rtl::Format("Open- BlockSize %d FirstEmpty %d",
                                                {BlockSize, int64_t(FirstEmpty)}));
    // A filled Scratch is also the sign that the interface is open: CheckRange, AllocateNewAddress
    // and Empty test it.
    Scratch.assign(2 * size_t(BlockSize), 0);
    // A node that fills its page is enciphered only as far as it is used.
    if (Usage == BlockUsageIndexNodes && BlockSize == DiskMgr->PageSize) Flags |= pfNodeExtent;
    TBaseIOInterface::Open();
}

// Keeps transfers out of page 0 and within 32-bit addresses. With 4096-byte pages the lowest
// address allowed is 4096, and a block may end exactly at 4294967296. The sum is taken in 64 bits
// so that it cannot wrap.
void TDiskIOInterface::CheckRange(uint32_t Address, int32_t Size, const char* caller) const {
    if (Scratch.empty()) RaiseUdbError(UDBERR_NOTINITIALIZED, caller, {}, this);
    if (Size < 0 || Address < uint32_t(DiskMgr->PageSize) ||
        int64_t(Address) + Size > MaxFileSize + 1)
        RaiseUdbError(UDBERR_CORRUPTFILE, caller,
                      "Block address out of range: " + rtl::IntToStr(int64_t(Address)), this);
}

// WithFirstEmpty calls this while it holds the header lock; the header goes to disk only when it
// is marked dirty.
void TDiskIOInterface::StoreGlobalFirstEmpty() {
    DiskMgr->GlobalHdr->GlobalInterfaceSetHdrItem(GlobalHeaderItem, FirstEmpty);
    if (DiskMgr->GlobalHdr->Dirty) DiskMgr->WriteHeader();
}

// Runs work with a valid FirstEmpty. A list of the interface's own needs FirstEmptyValid set
// beforehand. A list in the global header is loaded, changed and stored under one header lock, so
// that two users cannot take the same block.
template <class Work> auto TDiskIOInterface::WithFirstEmpty(const char* caller, Work work) {
    if (GlobalHeaderItem == 0) {
        if (!FirstEmptyValid)
            RaiseUdbError(UDBERR_INTERNAL, caller,
                          "DiskIOInterface - non global first empty not set", this);
        return work();
    }
    THeaderLockGuard lock(DiskMgr);
    // Read afresh under the lock on each call, because the value left from an earlier call may be
    // out of date.
    FirstEmpty = DiskMgr->GlobalHdr->GlobalInterfaceGetHdrItem(GlobalHeaderItem);
    FirstEmptyValid = true;
    try {
        auto result = work();
        StoreGlobalFirstEmpty();
        lock.Release();
        return result;
    } catch (...) {
        // The lock is still held here. The head is stored as work left it, and then the first
        // exception goes on to the caller.
        try {
            StoreGlobalFirstEmpty();
        } catch (...) {
            // The operation's own failure is the one to report.
        }
        throw;
    }
}

// An upper bound on the blocks the file can hold, used by CollectChain to detect cycles: 10000
// bytes with 4096-byte blocks give 2 + 1 = 3. A negative file size counts as 0.
int64_t TDiskIOInterface::BlockCapacity() const {
    return BlockSize > 0 ? std::max<int64_t>(DiskMgr->UdbFile->FileSize(), 0) / BlockSize + 1 : 0;
}

// Takes the first block of the first run. With 512-byte blocks and a run of 3 at 8192, the caller
// gets 8192, a header with count 2 is written at 8704, and FirstEmpty becomes 8704. A run of one
// block makes the next run the first.
uint32_t TDiskIOInterface::TakeFromChain(const uint8_t* Data) {
    const char* caller = "TDiskIOInterface.AllocateNewAddress";
    uint32_t b = FirstEmpty;
    CheckRange(b, BlockSize, caller);
    ReadBlock(b, BlockSize, Scratch.data());
    uint32_t next = LoadBlockInt(Scratch.data() + RunNextOffset);
    uint32_t count = LoadBlockInt(Scratch.data() + RunCountOffset);
    int64_t fileSize = DiskMgr->UdbFile->FileSize();
    // ReleaseBlock and AllocatePageGroup leave these eight bytes zero, so other content means that
    // the address does not lead to a free run.
    bool unusedZero = std::all_of(Scratch.begin(), Scratch.begin() + RunNextOffset,
                                  [](uint8_t v) { return v == 0; });
    // The run must lie wholly inside the file, and the next run must be another block outside page
    // 0. Without these tests a damaged header could lead to handing out space that is not free.
    bool runInFile = count >= 1 && int64_t(b) + int64_t(count) * BlockSize <= fileSize;
    bool nextInFile = next == 0 || (next != b && next >= uint32_t(DiskMgr->PageSize) &&
                                    int64_t(next) + BlockSize <= fileSize);
    if (!unusedZero || !runInFile || !nextInFile)
        RaiseUdbError(UDBERR_CORRUPTFILE, caller,
                      "The free block chain is corrupt at " + rtl::IntToStr(int64_t(b)), this);
    uint32_t newFirst = next;
    if (count > 1) {
        // The rest of the run starts one block later, with the same next run.
        StoreBlockInt(Scratch.data() + RunCountOffset, count - 1);
        newFirst = b + BlockSize;
        // The shortened run is written before block b is overwritten, and FirstEmpty moves last.
        // If this write fails, the list still starts at the old run, whose header is unchanged.
        WriteBlock(newFirst, BlockSize, Scratch.data());
    }
    WriteBlock(b, BlockSize, Data);
    FirstEmpty = newFirst;
    return b;
}

// Gets pages for at least one block, puts Data in the first and turns the rest into one free run.
// A 4096-byte request with 512-byte blocks leaves 7 free blocks, and FirstEmpty becomes c + 512.
// Unless WholePages() holds, this runs only with an empty list, so the zero next address in the
// new run loses nothing.
uint32_t TDiskIOInterface::AllocatePageGroup(const uint8_t* Data) {
    // The group is sized by the block size, as the block listing reads it.
    int32_t pageSize = DiskMgr->PageSize;
    int32_t request = TDiskMgr::GetBestPageRequestSize(BlockSize, pageSize);
    int32_t used = BlockSize;
    int32_t free = (request - used) / BlockSize;
    std::vector<uint8_t> group(request, 0);
    // A full block is copied whatever Size the caller of AllocateNewAddress gave, so Data must
    // point to BlockSize readable bytes.
    std::memcpy(group.data(), Data, BlockSize);
    if (free > 0) StoreBlockInt(group.data() + used + RunCountOffset, uint32_t(free));
    auto c = static_cast<uint32_t>(
        DiskMgr->AllocatePages(TableId, Flags, group.data(), request / pageSize, Usage));
    if (free > 0) FirstEmpty = c + used;
    return c;
}

// Size is only checked against BlockSize: one whole block is handed out even for a smaller
// request. Pages are requested only when no free block can be used.
uint32_t TDiskIOInterface::AllocateNewAddress(int32_t Size, const uint8_t* Data) {
    const char* caller = "TDiskIOInterface.AllocateNewAddress";
    if (Size > BlockSize)
        RaiseUdbError(UDBERR_INTERNAL, caller, "Block request sizes < block size", this);
    if (Scratch.empty()) RaiseUdbError(UDBERR_NOTINITIALIZED, caller, {}, this);
    return WithFirstEmpty(caller, [&] {
        return FirstEmpty != 0 && !WholePages() ? TakeFromChain(Data) : AllocatePageGroup(Data);
    });
}

// Gives back all blocks that Size touches: 700 bytes with 512-byte blocks free 2 blocks, or 1024
// bytes. An extent of whole, aligned pages goes back to DiskMgr, and anything else becomes the new
// first run of the list. Neighbouring runs are not joined.
void TDiskIOInterface::ReleaseBlock(uint32_t Address, int32_t Size) {
    const char* caller = "TDiskIOInterface.ReleaseBlock";
    if (Size <= 0) RaiseUdbError(UDBERR_INTERNAL, caller, "Invalid block size", this);
    int64_t blocks = (int64_t(Size) + BlockSize - 1) / BlockSize;
    int64_t extent = blocks * BlockSize;
    CheckRange(Address, static_cast<int32_t>(std::min<int64_t>(extent, INT32_MAX)), caller);
    WithFirstEmpty(caller, [&] {
        int32_t pageSize = DiskMgr->PageSize;
        if (extent >= pageSize && Address % pageSize == 0 && extent % pageSize == 0) {
            DiskMgr->FreePages(Address, static_cast<int32_t>(extent / pageSize));
        } else {
            // The whole run is zeroed, which also provides the eight zero bytes that TakeFromChain
            // expects.
            std::vector<uint8_t> run(extent, 0);
            StoreBlockInt(run.data() + RunNextOffset, FirstEmpty);
            StoreBlockInt(run.data() + RunCountOffset, static_cast<uint32_t>(blocks));
            WriteBlock(Address, static_cast<int32_t>(extent), run.data());
            // Moved only after the run is written, so a failed write leaves the old list in place.
            FirstEmpty = Address;
        }
        // WithFirstEmpty stores the result of work in a variable, so the lambda must return some
        // value.
        return 0;
    });
}

void TDiskIOInterface::Empty(bool matchKind) {
    if (Scratch.empty()) RaiseUdbError(UDBERR_NOTINITIALIZED, "TDiskIOInterface.Empty", {}, this);
    DiskMgr->FreeTablePages(TableId, Usage, matchKind);
    // The freed pages may have held the listed runs, so the old head is dropped. An interface with
    // its own list needs FirstEmpty and FirstEmptyValid set again before the next allocation or
    // release.
    FirstEmpty = 0;
    FirstEmptyValid = false;
}

void TDiskIOInterface::ReadBlock(uint32_t Address, int32_t Size, uint8_t* Dest) {
    CheckRange(Address, Size, "TDiskIOInterface.ReadBlock");
    DiskMgr->Read(Address, Size, Dest, Flags, TableId);
}

void TDiskIOInterface::ReadBlocks(const TBlockRead* reads, int32_t count) {
    // All ranges are checked before the first transfer, so one bad entry means that nothing is
    // read.
    for (int32_t i = 0; i < count; ++i)
        CheckRange(static_cast<uint32_t>(reads[i].Address), reads[i].Size,
                   "TDiskIOInterface.ReadBlocks");
    DiskMgr->ReadMany(reads, count, Flags, TableId);
}

// Gives the file's own cipher state only when the blocks are both enciphered and cached and the
// file uses its cache; in every other case the caller gets null.
const TBlowfishState* TDiskIOInterface::LazyCipher() const {
    const TUdbFile& file = *DiskMgr->UdbFile;
    return (Flags & pfEnciphered) && (Flags & pfCached) && file.UseCache ? &file.Cipher : nullptr;
}

void TDiskIOInterface::WriteBlock(uint32_t Address, int32_t Size, const uint8_t* Data) {
    CheckRange(Address, Size, "TDiskIOInterface.WriteBlock");
    DiskMgr->Write(Address, Size, Data, Flags, TableId);
}

// On disk a header is an ordinary transfer of fewer bytes, and a bad address raises an error,
// whereas the memory interface ignores an unknown one.
void TDiskIOInterface::ReadBlockHeader(uint32_t Address, int32_t Size, uint8_t* Dest) {
    CheckRange(Address, Size, "TDiskIOInterface.ReadBlockHeader");
    DiskMgr->Read(Address, Size, Dest, Flags, TableId);
}

void TDiskIOInterface::WriteBlockHeader(uint32_t Address, int32_t Size, const uint8_t* Data) {
    CheckRange(Address, Size, "TDiskIOInterface.WriteBlockHeader");
    DiskMgr->Write(Address, Size, Data, Flags, TableId);
}

uint8_t* TDiskIOInterface::ReadBlockByRef(uint32_t Address, int32_t Size) {
    CheckRange(Address, Size, "TDiskIOInterface.ReadBlockByRef");
    return DiskMgr->ReadByRef(Address, Size, Flags, TableId);
}

// No bytes are passed here, so changes have to be made in place through the pointer from
// ReadBlockByRef.
void TDiskIOInterface::WriteBlockByRef(uint32_t Address, int32_t Size) {
    CheckRange(Address, Size, "TDiskIOInterface.WriteBlockByRef");
    DiskMgr->WriteByRef(Address, Size, Flags, TableId);
}

void TDiskIOInterface::ListAllocatedBlocks(std::vector<uint32_t>& List) {
    std::vector<int64_t> blocks;
    DiskMgr->ListAllocatedFixedBlocks(BlockSize, TableId, blocks, Usage);
    List.assign(blocks.begin(), blocks.end());
}

// Works on the table given by Id, which need not be the interface's own TableId.
void TDiskIOInterface::InvalidateTableCache(int32_t Id) {
    DiskMgr->UdbFile->PageCache.InvalidateTable(Id);
}

// ---- Memory interface ----

const std::shared_ptr<TMemoryBlock>* TMemoryIOInterface::Slot(uint32_t Address) const {
    // Blocks[0] belongs to FirstHandle: with FirstHandle 5 and three slots, handles 5 to 7 are in
    // range. Testing the lower bound first keeps the unsigned subtraction from wrapping. A
    // released block in the middle leaves an empty slot, which also gives null.
    if (Address < FirstHandle || Address - FirstHandle >= Blocks.size()) return nullptr;
    const std::shared_ptr<TMemoryBlock>& slot = Blocks[Address - FirstHandle];
    return slot ? &slot : nullptr;
}

// An unknown address gives null and leaves the decision to the caller, but a size beyond the block
// raises an error at once.
TMemoryBlock* TMemoryIOInterface::Find(uint32_t Address, int32_t Size, const char* caller) {
    const std::shared_ptr<TMemoryBlock>* slot = Slot(Address);
    if (!slot) return nullptr;
    if (Size < 0 || size_t(Size) > (*slot)->Bytes.size())
        RaiseUdbError(UDBERR_INTERNAL, caller,
                      "Block transfer beyond the block " + rtl::IntToStr(int64_t(Address)), this);
    return slot->get();
}

TMemoryBlock* TMemoryIOInterface::FindForWriting(uint32_t Address, int32_t Size,
                                                 const char* caller) {
    if (!Find(Address, Size, caller)) return nullptr;
    std::shared_ptr<TMemoryBlock>& slot = Blocks[Address - FirstHandle];
    // A reader holding the block keeps the bytes it read; the block that
    // takes the write is a copy.
    if (slot.use_count() > 1) slot = std::make_shared<TMemoryBlock>(*slot);
    // A copied block takes over the old flag, so it is cleared after the copy. The bytes are about
    // to change, and an earlier check no longer holds for them.
    slot->Checked = false;
    return slot.get();
}

// With trace on, the wanted address and then every held address go to TraceList before the error
// is raised.
void TMemoryIOInterface::RaiseNotFound(uint32_t Address, const char* caller, bool trace) {
    if (trace && TraceList) {
        TraceList->push_back(rtl::IntToStr(int64_t(Address)) + ":::" + rtl::IntToHex(Address, 8));
        std::vector<uint32_t> addresses;
        ListAllocatedBlocks(addresses);
        for (uint32_t address : addresses)
            TraceList->push_back(rtl::IntToHex(address, 8));
    }
    RaiseUdbError(UDBERR_INTERNAL, caller,
                  "Read page error - block address not found" + rtl::IntToStr(int64_t(Address)),
                  this);
}

uint32_t TMemoryIOInterface::AllocateNewAddress(int32_t Size, const uint8_t* Data) {
    const char* caller = "TMemoryIOInterface.AllocateNewAddress";
    if (Size <= 0) RaiseUdbError(UDBERR_INTERNAL, caller, "Invalid block size", this);
    // Handles are not reused, so an old one cannot reach a newer block. The price is that
    // allocation ends once the 32-bit count is used up.
    if (LastHandle == UINT32_MAX)
        RaiseUdbError(UDBERR_NOMEMORY, caller, "No block handles left", this);
    auto block = std::make_shared<TMemoryBlock>(Size);
    if (Data) std::memcpy(block->Bytes.data(), Data, Size);
    Blocks.push_back(std::move(block));
    // Counted up only after the block is in the deque, so a failed insertion leaves handles and
    // slots in step.
    return ++LastHandle;
}

// An unknown or already released address is ignored. With handles 5, 6 and 7, releasing 6 leaves
// an empty slot so that 7 keeps its position; releasing 5 then drops both slots and FirstHandle
// becomes 7. Holders from ShareBlock keep their bytes.
void TMemoryIOInterface::ReleaseBlock(uint32_t Address, int32_t) {
    if (!Slot(Address)) return;
    Blocks[Address - FirstHandle].reset();
    // Empty slots at the front go, each once.
    while (!Blocks.empty() && !Blocks.front()) {
        Blocks.pop_front();
        ++FirstHandle;
    }
}

void TMemoryIOInterface::Empty(bool) {
    Blocks.clear();
    // LastHandle is kept, so handles from before the call stay invalid.
    FirstHandle = LastHandle + 1;
}

void TMemoryIOInterface::ReadBlock(uint32_t Address, int32_t Size, uint8_t* Dest) {
    const char* caller = "TMemoryIOInterface.ReadBlock";
    TMemoryBlock* block = Find(Address, Size, caller);
    if (!block) RaiseNotFound(Address, caller, true);
    if (!Dest) RaiseUdbError(UDBERR_INTERNAL, caller, "Unassigned memory pointer", this);
    // std::memcpy must not be given overlapping buffers, so a pointer from ReadBlockByRef is
    // refused as the destination.
    if (Dest == block->Bytes.data())
        RaiseUdbError(UDBERR_INTERNAL, caller, "Read page error - buffers equal", this);
    std::memcpy(Dest, block->Bytes.data(), Size);
}

uint8_t* TMemoryIOInterface::ReadBlockByRef(uint32_t Address, int32_t Size) {
    const char* caller = "TMemoryIOInterface.ReadBlock";
    // The caller may write through the pointer.
    TMemoryBlock* block = FindForWriting(Address, Size, caller);
    if (!block) RaiseNotFound(Address, caller, false);
    return block->Bytes.data();
}

// The returned reference raises the use count, and that makes FindForWriting copy the block before
// the next write. The holder therefore sees unchanging bytes for as long as it keeps the
// reference.
std::shared_ptr<TMemoryBlock> TMemoryIOInterface::ShareBlock(uint32_t Address, int32_t Size) {
    const char* caller = "TMemoryIOInterface.ReadBlock";
    if (!Find(Address, Size, caller)) RaiseNotFound(Address, caller, true);
    return *Slot(Address);
}

void TMemoryIOInterface::ReadBlockHeader(uint32_t Address, int32_t Size, uint8_t* Dest) {
    const char* caller = "TMemoryIOInterface.ReadBlockHeader";
    TMemoryBlock* block = Find(Address, Size, caller);
    // Unlike ReadBlock, an unknown address is no error here: Dest is left as it was, so the caller
    // must not take it as filled.
    if (!block) return;
    if (!Dest) RaiseUdbError(UDBERR_INTERNAL, caller, "Read header error - nil pointer", this);
    std::memcpy(Dest, block->Bytes.data(), Size);
}

void TMemoryIOInterface::WriteBlock(uint32_t Address, int32_t Size, const uint8_t* Data) {
    const char* caller = "TMemoryIOInterface.WriteBlock";
    // An unknown address ends the call quietly. Find is used first so that a null Data raises its
    // error before the block is copied or its Checked flag cleared.
    if (!Find(Address, Size, caller)) return;
    if (!Data) RaiseUdbError(UDBERR_INTERNAL, caller, "Write page error - nil pointer", this);
    // Data may be a reader's view of this very block, kept by the reader.
    std::memmove(FindForWriting(Address, Size, caller)->Bytes.data(), Data, Size);
}

void TMemoryIOInterface::WriteBlockHeader(uint32_t Address, int32_t Size, const uint8_t* Data) {
    const char* caller = "TMemoryIOInterface.WriteBlockHeader";
    if (!Find(Address, Size, caller)) return;
    if (!Data) RaiseUdbError(UDBERR_INTERNAL, caller, "Write header error - nil pointer", this);
    std::memmove(FindForWriting(Address, Size, caller)->Bytes.data(), Data, Size);
}

// Replaces the content of List with the held handles in ascending order.
void TMemoryIOInterface::ListAllocatedBlocks(std::vector<uint32_t>& List) {
    List.clear();
    for (size_t i = 0; i < Blocks.size(); ++i)
        if (Blocks[i]) List.push_back(FirstHandle + static_cast<uint32_t>(i));
}

uint32_t TMemoryIOInterface::GetNextBlock(uint32_t Address) const {
    // The front slot always holds a block (empty ones at the front go).
    if (Blocks.empty()) return 0;
    // An address that is not held starts the walk at the first block. A loop that releases blocks
    // must therefore fetch the next address before it releases the current one, or it starts over.
    if (!Slot(Address)) return FirstHandle;
    for (size_t i = Address - FirstHandle + 1; i < Blocks.size(); ++i)
        if (Blocks[i]) return FirstHandle + static_cast<uint32_t>(i);
    return 0;
}

// ---- Blob chains ----

void TBlobInterface::Open() {
    const char* caller = "TBlobInterface.Open";
    if (!IOInterface)
        RaiseUdbError(UDBERR_INTERNAL, caller,
                      "Unable to create blob interface - IOInterface is null", this);
    if (BlockSize == 0)
        RaiseUdbError(UDBERR_INTERNAL, caller, "Unable to create blob interface - Block size is 0",
                      this);
    // A block must have room for at least one data byte behind the 8-byte head.
    if (BlockSize <= ChainDataOffset)
        RaiseUdbError(UDBERR_INTERNAL, caller,
                      "Unable to create blob interface - Block size is too small", this);
    Buffer.assign(BlockSize, 0);
}

// IOInterface and BlockSize are forgotten too, so both must be set again before the next Open.
void TBlobInterface::Close() {
    Buffer.clear();
    IOInterface = nullptr;
    BlockSize = 0;
}

void TBlobInterface::CheckOpen(const char* caller) const {
    // Comparing the sizes also catches a BlockSize changed after Open, for which Buffer would no
    // longer fit.
    if (!IOInterface || Buffer.empty() || Buffer.size() != size_t(BlockSize))
        RaiseUdbError(UDBERR_NOTINITIALIZED, caller, {}, this);
}

// Follows a chain from Head, checks every block and returns the addresses in order; Head 0 gives
// an empty list. With a visit function each block's data is passed on as well. A negative maxBytes
// means no limit. If a later block proves bad, the earlier ones have already been visited.
std::vector<uint32_t>
TBlobInterface::CollectChain(uint32_t Head, int64_t maxBytes,
                             const std::function<void(const uint8_t*, int32_t)>& visit) {
    const char* caller = "TBlobInterface.ReadChain";
    std::vector<uint32_t> chain;
    // The file's size bounds the chain; asked of the file (a system call)
    // only by chains longer than most blobs are.
    constexpr int64_t UncheckedLength = 64;
    int64_t capacity = UncheckedLength;
    bool capacityKnown = false;
    int64_t total = 0;
    for (uint32_t address = Head; address != 0;) {
        if (int64_t(chain.size()) >= capacity && !capacityKnown) {
            // A chain with more blocks than the file can hold must have met a block twice. For a
            // 1048576-byte file with 512-byte blocks the bound is 2049.
            capacity = std::max(IOInterface->BlockCapacity(), UncheckedLength);
            capacityKnown = true;
        }
        if (int64_t(chain.size()) >= capacity)
            RaiseCorruptChain(caller, "The blob chain runs in a cycle", this);
        // The link and count first, then only the data the block holds: the
        // rest of a last block is unused, and on an enciphered table
        // deciphering it would cost most of what a short blob's read does.
        IOInterface->ReadBlock(address, ChainDataOffset, Buffer.data());
        // Both values are taken out now, because the second read below overwrites Buffer.
        uint32_t next = LoadBlockInt(Buffer.data() + ChainNextOffset);
        uint32_t count = LoadBlockInt(Buffer.data() + ChainCountOffset);
        // Every block but the last is full.
        bool countValid = count >= 1 && count <= uint32_t(DataPerBlock()) &&
                          (next == 0 || count == uint32_t(DataPerBlock()));
        // The upper limit on count also keeps the second read inside Buffer. A count of zero is
        // refused, as WriteChain and RewriteChain store at least one byte per block.
        if (!countValid)
            RaiseCorruptChain(caller, "Invalid blob block at " + rtl::IntToStr(int64_t(address)),
                              this);
        total += count;
        // Tested before visit, so the receiver never gets more than maxBytes.
        if (maxBytes >= 0 && total > maxBytes)
            RaiseCorruptChain(caller, "The blob chain is longer than its recorded length", this);
        if (visit) {
            IOInterface->ReadBlock(address, ChainDataOffset + static_cast<int32_t>(count),
                                   Buffer.data());
            // The bytes lie in Buffer and are valid only during the call; visit must not start
            // another operation on this object.
            visit(Buffer.data() + ChainDataOffset, static_cast<int32_t>(count));
        }
        chain.push_back(address);
        address = next;
    }
    return chain;
}

// Writes the last Size bytes of Source, which lets RewriteChain pass on just the tail of a value.
// With 100 data bytes per block, a 250-byte source is written as bytes 200 to 249, then 100 to
// 199, then 0 to 99, and the address of that last written block is returned as the head. Size 0
// takes no block and returns 0.
uint32_t TBlobInterface::WriteChain(int64_t Size, rtl::TStream& Source) {
    const char* caller = "TBlobInterface.WriteChain";
    CheckOpen(caller);
    if (Size == 0) return 0;
    int64_t sourceSize = Source.GetSize();
    if (Size < 0 || Size > sourceSize) RaiseUdbError(UDBERR_INVALIDBLOBLEN, caller, {}, this);
    // Built from the end, so that every block is written once with its next
    // address known.
    const int32_t data = DataPerBlock();
    int64_t left = Size;
    // The end of the chain holds the remainder, or a full block when Size divides evenly: 200
    // bytes end with 100, not with 0.
    int32_t count = static_cast<int32_t>(Size % data == 0 ? data : Size % data);
    int64_t position = sourceSize - count;
    uint32_t next = 0;
    while (left > 0) {
        std::fill(Buffer.begin(), Buffer.end(), 0);
        Source.SetPosition(position);
        Source.ReadBuffer(Buffer.data() + ChainDataOffset, count);
        StoreBlockInt(Buffer.data() + ChainNextOffset, next);
        StoreBlockInt(Buffer.data() + ChainCountOffset, uint32_t(count));
        next = IOInterface->AllocateNewAddress(BlockSize, Buffer.data());
        left -= count;
        count = data;
        position -= data;
    }
    return next;
}

// Stores a new value in an existing chain and keeps its head address. With blocks A, B, C of 100
// data bytes, 150 bytes fill A, put 50 in B and release C; 450 bytes fill all three, and a new
// chain with the last 150 is linked behind C. An empty value is refused because a block cannot
// hold zero bytes.
uint32_t TBlobInterface::RewriteChain(uint32_t Head, rtl::TStream& Source) {
    const char* caller = "TBlobInterface.RewriteChain";
    CheckOpen(caller);
    int64_t size = Source.GetSize();
    if (size <= 0) RaiseUdbError(UDBERR_INVALIDBLOBLEN, caller, {}, this);
    if (Head == 0) RaiseCorruptChain(caller, "The blob has no chain to rewrite", this);
    // Collected before anything is overwritten, so a damaged chain raises its error while the old
    // blocks are still untouched.
    std::vector<uint32_t> chain = CollectChain(Head, -1, nullptr);
    const int32_t data = DataPerBlock();
    int64_t position = 0;
    for (size_t i = 0; i < chain.size(); ++i) {
        int32_t count = static_cast<int32_t>(std::min<int64_t>(data, size - position));
        bool valueContinues = position + count < size;
        uint32_t next = 0;
        // WriteChain uses the same Buffer and moves the position of Source, so the next address
        // must be known before this block is filled.
        if (valueContinues)
            next =
                i + 1 < chain.size() ? chain[i + 1] : WriteChain(size - position - count, Source);
        std::fill(Buffer.begin(), Buffer.end(), 0);
        Source.SetPosition(position);
        Source.ReadBuffer(Buffer.data() + ChainDataOffset, count);
        StoreBlockInt(Buffer.data() + ChainNextOffset, next);
        StoreBlockInt(Buffer.data() + ChainCountOffset, uint32_t(count));
        IOInterface->WriteBlock(chain[i], BlockSize, Buffer.data());
        position += count;
        if (!valueContinues) {
            // Surplus blocks are released only after the block that now ends the chain is written,
            // so the chain does not lead into freed space.
            for (size_t j = i + 1; j < chain.size(); ++j)
                IOInterface->ReleaseBlock(chain[j], BlockSize);
            break;
        }
    }
    return Head;
}

// Appends from the current position of Dest and returns the number of bytes written.
int64_t TBlobInterface::ReadChain(uint32_t Head, rtl::TStream& Dest, int64_t maxBytes) {
    CheckOpen("TBlobInterface.ReadChain");
    int64_t total = 0;
    CollectChain(Head, maxBytes, [&](const uint8_t* bytes, int32_t count) {
        Dest.WriteBuffer(bytes, count);
        total += count;
    });
    return total;
}

void TBlobInterface::DeleteChain(uint32_t Head) {
    CheckOpen("TBlobInterface.DeleteChain");
    // The whole chain is checked before any block is given back.
    for (uint32_t address : CollectChain(Head, -1, nullptr))
        IOInterface->ReleaseBlock(address, BlockSize);
}

// Returns the stream to store, either Source itself or WorkStream, whose content lasts only until
// the next operation that clears it. OnCompressData may change Mode: dcNone stores the value as it
// is, dcUsrCustom stores what the handler wrote, and dcUdbZLib compresses here.
rtl::TStream& TBlobInterface::Encode(int32_t Field, rtl::TStream& Source, int32_t& Compressed,
                                     TDataCompressionMode& Mode) {
    Compressed = 0;
    Mode = dcNone;
    if (!Compress) return Source;
    WorkStream.Clear();
    Mode = dcUdbZLib;
    Source.SetPosition(0);
    if (OnCompressData) OnCompressData(Field, Source, Compressed, Mode, WorkStream);
    switch (Mode) {
    case dcNone:
        Compressed = 0;
        return Source;
    case dcUdbZLib:
        // The handler may have written to WorkStream or read from Source before leaving the mode
        // at dcUdbZLib, so both are reset.
        WorkStream.Clear();
        Source.SetPosition(0);
        GzipFor(Source.GetSize()).CompressStream(Source, WorkStream);
        Compressed = 1;
        return WorkStream;
    case dcUsrCustom:
        return WorkStream;
    default:
        RaiseUdbError(UDBERR_BLOBMODE, "TBlobInterface", UdbResString(SBlobCompressionMode), this);
    }
}

// The caller has to keep Mode with the returned head, since ReadBlob chooses the decoding by it.
// An empty stored stream gives head 0.
uint32_t TBlobInterface::WriteNewBlob(int32_t Field, rtl::TStream& Source, int32_t& Compressed,
                                      TDataCompressionMode& Mode) {
    CheckOpen("TBlobInterface.WriteNewBlob");
    rtl::TStream& stored = Encode(Field, Source, Compressed, Mode);
    return WriteChain(stored.GetSize(), stored);
}

uint32_t TBlobInterface::UpdateBlob(int32_t Field, uint32_t Head, int32_t& Compressed,
                                    TDataCompressionMode& Mode, rtl::TStream& Source) {
    CheckOpen("TBlobInterface.UpdateBlob");
    // Encoding finishes before the first block is overwritten, so a failure in it leaves the old
    // value whole. Head 0 and an empty stored stream are refused by RewriteChain.
    return RewriteChain(Head, Encode(Field, Source, Compressed, Mode));
}

// Length is the size of the decoded value. For the uncompressed and the built-in mode it limits
// the reading and is compared with what arrived; an application's decoder is not held to it.
int64_t TBlobInterface::ReadBlob(int32_t Field, uint32_t Head, uint32_t Length, int32_t Info,
                                 TDataCompressionMode Mode, rtl::TStream& Dest) {
    const char* caller = "TBlobInterface.ReadBlob";
    CheckOpen(caller);
    int64_t start = Dest.GetPosition();
    switch (Mode) {
    case dcNone:
        ReadChain(Head, Dest, Length);
        break;
    case dcUdbZLib: {
        // A gzip stream is never much longer than what it holds.
        WorkStream.Clear();
        // For a Length of 8000 the stored stream may take up to 8000 + 1000 + 1024 = 10024 bytes,
        // which stops a runaway chain before it fills memory.
        ReadChain(Head, WorkStream, int64_t(Length) + Length / 8 + 1024);
        try {
            GzipFor(Length).UncompressStream(WorkStream, Dest, Length);
        } catch (const rtl::Exception& e) {
            // A failed decompression is reported like a broken chain, so callers meet one error
            // code for damaged blob data.
            RaiseCorruptChain(caller, e.Message, this);
        }
        break;
    }
    case dcUsrCustom:
        if (!OnDecompressData)
            RaiseUdbError(UDBERR_BLOBMODE, caller,
                          "The blob was encoded by the application and no decoder is set", this);
        WorkStream.Clear();
        ReadChain(Head, WorkStream, -1);
        WorkStream.SetPosition(0);
        OnDecompressData(Field, WorkStream, Info, Mode, Dest);
        // Returns before the length test below, because only the handler knows how much it should
        // write.
        return Dest.GetSize();
    default:
        RaiseUdbError(UDBERR_BLOBMODE, "TBlobInterface", UdbResString(SBlobCompressionMode), this);
    }
    // Measured from the starting position, so content already in Dest does not count. The returned
    // size is that of the whole stream: 100 bytes added behind 10 existing ones give 110.
    if (Dest.GetPosition() - start != Length)
        RaiseCorruptChain(caller, "The blob is shorter than its recorded length", this);
    return Dest.GetSize();
}

} // namespace udb
