// The page cache: page buffers found by page address through a hash and
// replaced least recently used first, growing while the pages in use do not
// fit. It writes through, so the file is always current. An enciphered page
// is deciphered piece by piece, as far as it is read, and the pages holding
// deciphered bytes are replaced only after those that cost a read.
#pragma once

#include "udbBlockUse.h"
#include "udbCommon.h"
#include "udbCrypt.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace udb {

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
    // The chunks of Buffer still enciphered, one bit each (0: all plain).
    uint64_t Enciphered = 0;
    // For each chunk deciphered, the last eight cipher bytes it had: the
    // register that deciphers the chunk after it.
    std::vector<std::array<uint8_t, 8>> ChunkTails;
    // A block of it was deciphered in part into a reader's buffer, the page
    // left as it lies: a second such read makes the page plain instead.
    bool ReadInPart = false;
    // It holds bytes deciphered here, so taking it back costs a decipher
    // and not only a read (see TCacheMgr::Keep).
    bool Kept = false;
    // Neighbours in the cache's order of use, least recently used first.
    TCachePage* Older = nullptr;
    TCachePage* Newer = nullptr;
};

// Reads or writes one whole page at address (buffer, table id, flags,
// address, key part).
using TPageIO = std::function<void(uint8_t*, int32_t, int32_t, int64_t, uint32_t)>;
// Reads one whole page as TPageIO does; answers true when it left the page
// enciphered, one cipher-feedback chain for TPageDecipher to undo.
using TPageReadIO = std::function<bool(uint8_t*, int32_t, int32_t, int64_t, uint32_t)>;
// Deciphers slices of such chains in place (CfbDecryptSlices).
using TPageDecipher = std::function<void(const TCfbSlice*, int32_t)>;

// How many of a block's bytes hold anything, told by its first bytes (a
// head of TBlockRead::HeadSize bytes); answers at most size.
using TBlockExtent = int32_t (*)(const uint8_t* head, int32_t size);

// Size bytes at Address, to be read into Dest. A lazy read of an enciphered
// page leaves what it can of Dest enciphered, as TLazyRecord describes in
// the area after Size bytes, which the caller hands over cleared. With an
// Extent, a cached enciphered block is deciphered only as far as its head
// says it is used, head and rest from one image of the block, and the rest
// of Dest is cleared; elsewhere the whole block is read. With a Use as well,
// the first such read of a page still wholly enciphered deciphers only the
// head and the ranges Use names into Dest, leaving the page as it lies; a
// later one reads as Extent says and so leaves the page plain that far.
struct TBlockRead {
    int64_t Address = 0;
    int32_t Size = 0;
    uint8_t* Dest = nullptr;
    bool Lazy = false;
    int32_t HeadSize = 0;
    TBlockExtent Extent = nullptr;
    TBlockUse* Use = nullptr;
};

// A fixed set of page buffers found by page address, replaced least
// recently used first. It writes through: the file is always current.
class TCacheMgr : public THashCollection {
public:
    void Open(int32_t count, int32_t pageSize);
    void Clear();
    void ReadCache(uint8_t* dest, int32_t tableId, int32_t size, uint32_t keyPart, int64_t address,
                   int32_t flags);
    // Several reads at once: the pages they need are read first, then what
    // they need of them is deciphered together (see TPageDecipher).
    void ReadCacheMany(const TBlockRead* reads, int32_t count, int32_t tableId, uint32_t keyPart,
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
    TPageReadIO ReadIO;
    TPageDecipher Decipher;
    // The register before a page's first byte (the cipher's initial vector).
    std::array<uint8_t, 8> ChainStart{};
    // The cache grows past its opening size while the pages in use do not
    // fit, up to this many pages; only then does it replace the least
    // recently used page. A miss costs a read and, on an enciphered page, a
    // block encryption per byte, so the limit holds the tables of a long
    // chat history (256 MB of 4096-byte pages).
    int32_t GrowthLimit = 65536;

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
    // Deciphers the chunks of size bytes from offset that are still
    // enciphered: a read of a few rows pays for those rows, not the page.
    void MakePlain(TCachePage& page, int64_t offset, int32_t size);
    // The cached page of read's block when it has a head and lies in one
    // page (offset: the block's place in it), else null.
    TCachePage* HeadedBlockPage(const TBlockRead& read, int32_t tableId, uint32_t keyPart,
                                int32_t flags, int32_t& offset);
    // The bytes of that block to copy: as far as its head says when the
    // page is enciphered, else all of it.
    int32_t UsedExtent(const TBlockRead& read, TCachePage& page, int32_t offset);
    // Reads the head and the ranges read.Use names into read.Dest, straight
    // from the cipher bytes of the page when the block still lies wholly
    // enciphered there and was not read so before; false, reading nothing,
    // otherwise.
    bool ReadUsedInPart(const TBlockRead& read, TCachePage& page, int32_t offset);
    // Adds those chunks to Slices and counts them plain already; their
    // cipher bytes stay until DecipherSlices.
    void CollectSlices(TCachePage& page, int64_t offset, int32_t size);
    void DecipherSlices();
    // The register before the page's byte at offset, whose chunk is still
    // enciphered.
    uint64_t RegisterBefore(const TCachePage& page, int32_t offset) const;
    // Copies size bytes from offset into the record at recordOffset, the
    // page's enciphered chunks kept enciphered in the record.
    void CopyLazy(const TCachePage& page, int32_t offset, int32_t size, uint8_t* record,
                  int32_t recordOffset, int32_t recordSize);
    // Stamps the page; moves it to the newest end of its order only while
    // that order is kept (see UseOrderCurrent).
    void Touch(TCachePage& page);
    // Looks up the page where each read starts and fetches its first bytes
    // into the processor's cache, touching nothing else: the look-ups go a
    // step for all pages at a time (see THashCollection::FetchAhead), so a
    // walk's misses on scattered records overlap instead of coming one
    // after the other.
    void FetchAhead(const TBlockRead* reads, int32_t count, uint32_t keyPart);
    // Sorts both orders by the pages' stamps, empty pages first, and keeps
    // them so from now on.
    void OrderByUse();
    TCachePage& NewPage();
    void Unlink(TCachePage& page);
    enum class TOrderEnd { Oldest, Newest };
    // Links an unlinked page at that end of its order.
    void Link(TCachePage& page, TOrderEnd end);
    // Bytes per chunk deciphered at once: at most 64 chunks a page.
    int32_t ChunkSize = 64;
    // Pages in their order of use, least recently used first.
    struct TPageOrder {
        TCachePage* Oldest = nullptr;
        TCachePage* Newest = nullptr;
        int32_t Count = 0;
    };
    TPageOrder& OrderOf(const TCachePage& page) { return page.Kept ? KeptOrder : ReadOrder; }
    // Moves a page that now holds deciphered bytes to the kept pages. A walk
    // through more pages than the cache holds would otherwise push out every
    // page it deciphered (an index, say) for pages that cost only a read, and
    // decipher them all again on the next walk. Kept pages are at most half
    // the growth limit: past it the least recently used goes back to be
    // replaced first.
    void Keep(TCachePage& page);
    // Empty pages and those that cost a read, empty ones first.
    TPageOrder ReadOrder;
    // Pages holding deciphered bytes of an enciphered page.
    TPageOrder KeptOrder;
    // Whether the orders above hold the pages in their order of use. Until
    // the first page is replaced or moved out of the kept pages, no order
    // but that of the empty pages, which lead, is ever read; a hit then
    // only stamps its page and leaves the neighbours in the order untouched,
    // which on a walk through a large table saves two cache misses a row.
    bool UseOrderCurrent = false;
    // The page LoadPage answered last (it may have been emptied since).
    TCachePage* LastLoaded = nullptr;
    // Kept between reads, so that a read allocates nothing.
    std::vector<TCfbSlice> Slices;
    std::vector<THashKey> AheadKeys;
    std::vector<TCfbSlice> PartSlices;
    std::vector<TByteRange> PartRanges;
    struct TPendingCopy {
        const TCachePage* Page;
        int32_t Offset, Size;
        uint8_t* Dest;
    };
    std::vector<TPendingCopy> Copies;
};

} // namespace udb
