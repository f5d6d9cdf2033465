#include "udbDisk.h"
#include "udbLazyRecord.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace udb {

const char* const CachePageStateNames[3] = {"Empty", "Clean", "Dirty"};

// ---- Page cache ----

void TCachePage::Open(int32_t pageSize) {
    if (pageSize == 0) RaiseUdbError(UDBERR_INTERNAL, "TCachePage.Open", "Page size = 0", this);
    SetPageSize(pageSize);
    // The buffer is made when the page is first loaded: a cache opened
    // with hundreds of pages costs nothing for the pages never used.
    Buffer.clear();
    State = cpsEmpty;
}

void TCachePage::SetPageSize(int32_t pageSize) {
    if (PageSize != 0 && pageSize != PageSize)
        RaiseUdbError(UDBERR_INTERNAL, "TCachePage.SetPageSize",
                      "Cannot set page size on opened cache page", this);
    PageSize = pageSize;
}

std::unique_ptr<THashCollectionItem> TCacheMgr::NewItem(int32_t id) {
    return std::make_unique<TCachePage>(*this, id);
}

void TCacheMgr::Open(int32_t count, int32_t pageSize) {
    AccessCounter = 0;
    if (!ReadIO) RaiseUdbError(UDBERR_INVALIDPROC, "TCacheMgr.Open", "ReadIO", this);
    if (!WriteIO) RaiseUdbError(UDBERR_INVALIDPROC, "TCacheMgr.Open", "WriteIO", this);
    PageCount = count;
    PageSize = pageSize;
    ChunkSize = std::max(64, (pageSize + 63) / 64);
    AddressMask = -static_cast<int64_t>(pageSize);
    for (int32_t i = 0; i < count; ++i)
        NewPage();
    Hits = Misses = 0;
}

void TCacheMgr::Clear() {
    ReadOrder = KeptOrder = {};
    UseOrderCurrent = false;
    LastLoaded = nullptr;
    ClearAll();
}

TCachePage& TCacheMgr::NewPage() {
    auto& page = static_cast<TCachePage&>(AddItem());
    page.Open(PageSize);
    Link(page, TOrderEnd::Oldest);
    return page;
}

void TCacheMgr::Unlink(TCachePage& page) {
    TPageOrder& order = OrderOf(page);
    (page.Older ? page.Older->Newer : order.Oldest) = page.Newer;
    (page.Newer ? page.Newer->Older : order.Newest) = page.Older;
    page.Older = page.Newer = nullptr;
    --order.Count;
}

void TCacheMgr::Link(TCachePage& page, TOrderEnd end) {
    TPageOrder& order = OrderOf(page);
    if (end == TOrderEnd::Newest) {
        page.Older = order.Newest;
        (order.Newest ? order.Newest->Newer : order.Oldest) = &page;
        order.Newest = &page;
    } else {
        page.Newer = order.Oldest;
        (order.Oldest ? order.Oldest->Older : order.Newest) = &page;
        order.Oldest = &page;
    }
    ++order.Count;
}

void TCacheMgr::Keep(TCachePage& page) {
    if (page.Kept) return;
    Unlink(page);
    page.Kept = true;
    Link(page, TOrderEnd::Newest);
    if (KeptOrder.Count <= GrowthLimit / 2) return;
    if (!UseOrderCurrent) OrderByUse();
    TCachePage& oldest = *KeptOrder.Oldest;
    Unlink(oldest);
    oldest.Kept = false;
    Link(oldest, TOrderEnd::Oldest);
}

TCachePage* TCacheMgr::FindPage(int64_t pageAddress, uint32_t keyPart) const {
    auto* page = static_cast<TCachePage*>(FindByKey({keyPart, static_cast<uint32_t>(pageAddress)}));
    if (page && (page->Address != pageAddress || page->KeyPart != keyPart))
        UdbAssertFailed(rtl::Format("Cache hash incorrect %d %d",
                                    {int64_t(page->Address), int64_t(pageAddress)})
                            .c_str());
    return page;
}

void TCacheMgr::Forget(TCachePage& page) {
    if (page.GetInHash()) RemoveFromHash(page);
    page.State = cpsEmpty;
    page.Enciphered = 0;
    page.ReadInPart = false;
    // An empty page is the first to be taken again.
    Unlink(page);
    page.Kept = false;
    Link(page, TOrderEnd::Oldest);
}

void TCacheMgr::Rekey(TCachePage& page, int32_t tableId, uint32_t keyPart, int64_t pageAddress,
                      int32_t flags) {
    if (page.GetInHash()) RemoveFromHash(page);
    page.TableId = tableId;
    page.Address = pageAddress;
    page.KeyPart = keyPart;
    page.Flags = flags;
    page.State = cpsClean;
    page.SetKey({keyPart, static_cast<uint32_t>(pageAddress)});
}

void TCacheMgr::Touch(TCachePage& page) {
    page.Stamp = AccessCounter++;
    if (!UseOrderCurrent || OrderOf(page).Newest == &page) return;
    Unlink(page);
    Link(page, TOrderEnd::Newest);
}

void TCacheMgr::OrderByUse() {
    std::vector<TCachePage*> pages;
    for (TPageOrder* order : {&ReadOrder, &KeptOrder}) {
        pages.clear();
        for (TCachePage* page = order->Oldest; page; page = page->Newer)
            pages.push_back(page);
        // The access counter wraps at 32 bits: the stamps' ages order them.
        std::stable_sort(pages.begin(), pages.end(), [&](TCachePage* a, TCachePage* b) {
            if ((a->State == cpsEmpty) != (b->State == cpsEmpty)) return a->State == cpsEmpty;
            return AccessCounter - a->Stamp > AccessCounter - b->Stamp;
        });
        *order = {};
        for (TCachePage* page : pages) {
            page->Older = page->Newer = nullptr;
            Link(*page, TOrderEnd::Newest);
        }
    }
    UseOrderCurrent = true;
}

TCachePage& TCacheMgr::LoadPage(int32_t tableId, uint32_t keyPart, int64_t pageAddress,
                                int32_t flags, bool needContent) {
    // Rows read one after another mostly lie in the page read last: only
    // one page is ever cached for an address, and it is the one when it
    // holds anything.
    TCachePage* page = LastLoaded && LastLoaded->Address == pageAddress &&
                               LastLoaded->KeyPart == keyPart && LastLoaded->State != cpsEmpty
                           ? LastLoaded
                           : FindPage(pageAddress, keyPart);
    if (page && page->TableId == tableId && page->State != cpsEmpty) {
        ++Hits;
        LastLoaded = page;
        return *page;
    }
    if (!page) page = &GetNextEmptyPage();
    // Until the read succeeds the page holds nothing.
    Forget(*page);
    if (page->Buffer.empty()) page->Buffer.assign(size_t(PageSize), 0);
    bool enciphered = false;
    if (needContent) {
        ++Misses;
        enciphered = ReadIO(page->Buffer.data(), tableId, flags, pageAddress, keyPart);
    } else {
        ++Hits;
    }
    Rekey(*page, tableId, keyPart, pageAddress, flags);
    // Forget put it first in line to be taken again; it is the newest now,
    // and its stamp says so should the order be built from the stamps
    // before its reader touches it (a page kept as it is deciphered).
    Unlink(*page);
    Link(*page, TOrderEnd::Newest);
    page->Stamp = AccessCounter++;
    LastLoaded = page;
    if (enciphered) {
        const int32_t chunks = (PageSize + ChunkSize - 1) / ChunkSize;
        page->Enciphered = chunks == 64 ? ~uint64_t(0) : (uint64_t(1) << chunks) - 1;
        page->ChunkTails.resize(size_t(chunks));
    }
    return *page;
}

void TCacheMgr::CollectSlices(TCachePage& page, int64_t offset, int32_t size) {
    if (!page.Enciphered || size <= 0) return;
    UDB_ASSERT(Decipher, "Page cache without a decipher");
    const int32_t chunks = static_cast<int32_t>(page.ChunkTails.size());
    const int32_t last = static_cast<int32_t>((offset + size - 1) / ChunkSize);
    uint8_t* buffer = page.Buffer.data();
    auto enciphered = [&](int32_t chunk) { return (page.Enciphered >> chunk & 1) != 0; };
    for (int32_t chunk = static_cast<int32_t>(offset / ChunkSize); chunk <= last; ++chunk) {
        if (!enciphered(chunk)) continue;
        const int32_t first = chunk;
        TCfbSlice slice;
        slice.First = first == 0;
        // The register is copied now: the chunk before may be deciphered
        // in place beside this one.
        if (!slice.First)
            std::memcpy(slice.Previous.data(),
                        enciphered(first - 1) ? buffer + first * ChunkSize - 8
                                              : page.ChunkTails[first - 1].data(),
                        8);
        // A run of enciphered chunks goes at once; each keeps its cipher
        // tail for the chunk after it, which may be deciphered later.
        for (; chunk <= last && enciphered(chunk); ++chunk) {
            if (chunk + 1 < chunks)
                std::memcpy(page.ChunkTails[chunk].data(), buffer + (chunk + 1) * ChunkSize - 8, 8);
            page.Enciphered &= ~(uint64_t(1) << chunk);
        }
        slice.Bytes = buffer + first * ChunkSize;
        slice.Count = std::min(chunk * ChunkSize, PageSize) - first * ChunkSize;
        Slices.push_back(slice);
        Keep(page);
    }
}

void TCacheMgr::DecipherSlices() {
    if (Slices.empty()) return;
    Decipher(Slices.data(), static_cast<int32_t>(Slices.size()));
    Slices.clear();
}

uint64_t TCacheMgr::RegisterBefore(const TCachePage& page, int32_t offset) const {
    uint64_t reg = 0;
    for (int32_t at = offset - 8; at < offset; ++at) {
        uint8_t byte;
        if (at < 0) {
            byte = ChainStart[size_t(at + 8)];
        } else if (page.Enciphered >> (at / ChunkSize) & 1) {
            byte = page.Buffer[size_t(at)];
        } else {
            // The chunk before was deciphered: its tail kept the cipher bytes.
            byte =
                page.ChunkTails[size_t(at / ChunkSize)][size_t(at % ChunkSize - (ChunkSize - 8))];
        }
        reg = reg << 8 | byte;
    }
    return reg;
}

void TCacheMgr::CopyLazy(const TCachePage& page, int32_t offset, int32_t size, uint8_t* record,
                         int32_t recordOffset, int32_t recordSize) {
    std::memcpy(record + recordOffset, page.Buffer.data() + offset, size_t(size));
    const int32_t end = offset + size;
    auto enciphered = [&](int32_t at) { return (page.Enciphered >> (at / ChunkSize) & 1) != 0; };
    for (int32_t at = offset; at < end;) {
        int32_t runEnd = std::min(end, (at / ChunkSize + 1) * ChunkSize);
        if (!enciphered(at)) {
            at = runEnd;
            continue;
        }
        while (runEnd < end && enciphered(runEnd))
            runEnd = std::min(end, runEnd + ChunkSize);
        TLazyRecord::Keep(record, recordSize, recordOffset + at - offset, runEnd - at,
                          RegisterBefore(page, at),
                          [&](const TCfbSlice& slice) { Slices.push_back(slice); });
        at = runEnd;
    }
}

void TCacheMgr::MakePlain(TCachePage& page, int64_t offset, int32_t size) {
    CollectSlices(page, offset, size);
    DecipherSlices();
}

TCachePage* TCacheMgr::HeadedBlockPage(const TBlockRead& read, int32_t tableId, uint32_t keyPart,
                                       int32_t flags, int32_t& offset) {
    const int64_t pageAddress = read.Address & AddressMask;
    offset = static_cast<int32_t>(read.Address - pageAddress);
    if (read.HeadSize <= 0 || read.HeadSize > read.Size || offset + read.Size > PageSize)
        return nullptr;
    // The copy that follows finds this very page: nothing is read from the
    // file between the head and the rest.
    return &LoadPage(tableId, keyPart, pageAddress, flags, true);
}

int32_t TCacheMgr::UsedExtent(const TBlockRead& read, TCachePage& page, int32_t offset) {
    if (!page.Enciphered) return read.Size;
    MakePlain(page, offset, read.HeadSize);
    return std::clamp(read.Extent(page.Buffer.data() + offset, read.Size), read.HeadSize,
                      read.Size);
}

bool TCacheMgr::ReadUsedInPart(const TBlockRead& read, TCachePage& page, int32_t offset) {
    if (page.ReadInPart) return false;
    // Only cipher bytes are copied, so every chunk of the block must still
    // hold them.
    for (int32_t chunk = offset / ChunkSize; chunk <= (offset + read.Size - 1) / ChunkSize; ++chunk)
        if ((page.Enciphered >> chunk & 1) == 0) return false;
    Touch(page);
    page.ReadInPart = true;
    std::memset(read.Dest, 0, size_t(read.Size));
    // The head first, then a step at a time what the bytes so far say is
    // used; nothing between the steps reads the file, so all of it comes
    // from this one image of the page.
    PartRanges.assign(1, TByteRange{0, read.HeadSize});
    while (!PartRanges.empty()) {
        PartSlices.clear();
        for (const TByteRange& range : PartRanges) {
            const int32_t from = std::clamp(range.Offset, 0, read.Size);
            const int32_t to = std::clamp(range.Offset + range.Size, from, read.Size);
            if (to == from) continue;
            std::memcpy(read.Dest + from, page.Buffer.data() + offset + from, size_t(to - from));
            PartSlices.push_back(TLazyRecord::Slice(read.Dest + from, to - from,
                                                    RegisterBefore(page, offset + from)));
        }
        if (!PartSlices.empty())
            Decipher(PartSlices.data(), static_cast<int32_t>(PartSlices.size()));
        PartRanges.clear();
        read.Use->NextRanges(read.Dest, PartRanges);
    }
    return true;
}

void TCacheMgr::FetchAhead(const TBlockRead* reads, int32_t count, uint32_t keyPart) {
    // Each page once, at the first read of a run of reads in it.
    auto eachPage = [&](auto&& visit) {
        int64_t lastPage = -1;
        for (int32_t i = 0; i < count; ++i) {
            const int64_t pageAddress = reads[i].Address & AddressMask;
            if (pageAddress != std::exchange(lastPage, pageAddress)) visit(pageAddress, reads[i]);
        }
    };
    AheadKeys.clear();
    eachPage([&](int64_t pageAddress, const TBlockRead&) {
        AheadKeys.push_back({keyPart, static_cast<uint32_t>(pageAddress)});
    });
    THashCollection::FetchAhead(AheadKeys.data(), static_cast<int32_t>(AheadKeys.size()));
    eachPage([&](int64_t pageAddress, const TBlockRead& read) {
        const TCachePage* page = FindPage(pageAddress, keyPart);
        if (page && page->State != cpsEmpty && !page->Buffer.empty())
            __builtin_prefetch(page->Buffer.data() + (read.Address - pageAddress));
    });
}

void TCacheMgr::ReadCache(uint8_t* dest, int32_t tableId, int32_t size, uint32_t keyPart,
                          int64_t address, int32_t flags) {
    const TBlockRead read{address, size, dest};
    ReadCacheMany(&read, 1, tableId, keyPart, flags);
}

void TCacheMgr::ReadCacheMany(const TBlockRead* reads, int32_t count, int32_t tableId,
                              uint32_t keyPart, int32_t flags) {
    // A group's pages are the most recently used of their order until its
    // copies are made. Pages are replaced only at the growth limit; then
    // those that cost a read, replaced first, are at least half of it, and a
    // kept page is moved to be replaced only when more than half of it are
    // kept. So while the group is smaller, none of its pages is replaced.
    const int32_t groupPages = std::max(1, std::min(Count(), GrowthLimit) / 2);
    auto finishGroup = [&] {
        DecipherSlices();
        for (const TPendingCopy& copy : Copies)
            std::memcpy(copy.Dest, copy.Page->Buffer.data() + copy.Offset, size_t(copy.Size));
        Copies.clear();
    };
    if (count > 1) FetchAhead(reads, count, keyPart);
    try {
        for (int32_t i = 0; i < count; ++i) {
            const bool lazy = reads[i].Lazy;
            // Pages collected by the reads before are deciphered first: a
            // lazy read takes their cipher bytes as they lie.
            if ((lazy || reads[i].Use) && !Copies.empty()) finishGroup();
            int32_t size = reads[i].Size;
            int32_t offset = 0;
            TCachePage* headed = reads[i].Extent
                                     ? HeadedBlockPage(reads[i], tableId, keyPart, flags, offset)
                                     : nullptr;
            if (headed) {
                if (reads[i].Use && ReadUsedInPart(reads[i], *headed, offset)) continue;
                size = UsedExtent(reads[i], *headed, offset);
            }
            uint8_t* dest = reads[i].Dest;
            int64_t address = reads[i].Address;
            std::memset(dest + size, 0, size_t(reads[i].Size - size));
            const int64_t end = address + size;
            while (address < end) {
                const int64_t pageAddress = address & AddressMask;
                const auto inPage =
                    static_cast<int32_t>(std::min(end, pageAddress + PageSize) - address);
                TCachePage& page = LoadPage(tableId, keyPart, pageAddress, flags, true);
                Touch(page);
                const auto offset = static_cast<int32_t>(address - pageAddress);
                if (lazy) {
                    CopyLazy(page, offset, inPage, reads[i].Dest,
                             static_cast<int32_t>(dest - reads[i].Dest), reads[i].Size);
                } else {
                    CollectSlices(page, offset, inPage);
                    Copies.push_back({&page, offset, inPage, dest});
                }
                if (static_cast<int32_t>(Copies.size()) >= groupPages) finishGroup();
                dest += inPage;
                address += inPage;
            }
        }
    } catch (...) {
        // The chunks collected count as plain already.
        DecipherSlices();
        Copies.clear();
        throw;
    }
    finishGroup();
}

void TCacheMgr::WriteCache(const uint8_t* source, int32_t tableId, int32_t size, uint32_t keyPart,
                           int64_t address, int32_t flags) {
    int64_t end = address + size;
    while (address < end) {
        int64_t pageAddress = address & AddressMask;
        int32_t inPage = static_cast<int32_t>(std::min(end, pageAddress + PageSize) - address);
        TCachePage& page = LoadPage(tableId, keyPart, pageAddress, flags, inPage < PageSize);
        // The whole page goes to the file, so it must be plain throughout.
        if (inPage < PageSize)
            MakePlain(page, 0, PageSize);
        else
            page.Enciphered = 0;
        std::memcpy(page.Buffer.data() + (address - pageAddress), source, inPage);
        try {
            WriteIO(page.Buffer.data(), tableId, flags, pageAddress, keyPart);
        } catch (...) {
            Forget(page); // the buffer no longer matches the file
            throw;
        }
        page.State = cpsClean;
        page.Flags = flags;
        Touch(page);
        source += inPage;
        address += inPage;
    }
}

uint8_t* TCacheMgr::ReadCacheByRef(int32_t tableId, int32_t size, uint32_t keyPart, int64_t address,
                                   int32_t flags) {
    int64_t pageAddress = address & AddressMask;
    UDB_ASSERT(address + size <= pageAddress + PageSize, "ReadCacheByRef failed");
    TCachePage& page = LoadPage(tableId, keyPart, pageAddress, flags, true);
    MakePlain(page, address - pageAddress, size);
    Touch(page);
    return page.Buffer.data() + (address - pageAddress);
}

void TCacheMgr::WriteCacheByRef(int32_t tableId, int32_t size, uint32_t keyPart, int64_t address,
                                int32_t flags) {
    UDB_ASSERT(size == PageSize, "WriteCacheByRef - error in write size");
    int64_t pageAddress = address & AddressMask;
    TCachePage* page = FindPage(pageAddress, keyPart);
    UDB_ASSERT(page && page->TableId == tableId && page->State != cpsEmpty,
               "WriteCacheByRef - page not found");
    ++Hits;
    MakePlain(*page, 0, PageSize);
    try {
        WriteIO(page->Buffer.data(), tableId, flags, pageAddress, keyPart);
    } catch (...) {
        Forget(*page);
        throw;
    }
    page->State = cpsClean;
    Touch(*page);
}

void TCacheMgr::InvalidateTable(int32_t tableId) {
    for (int32_t i = 0; i < Count(); ++i) {
        TCachePage& page = GetPage(i);
        if (page.TableId == tableId && page.State != cpsEmpty) Forget(page);
    }
}

void TCacheMgr::InvalidatePage(int64_t address, uint32_t keyPart) {
    TCachePage* page = FindPage(address & AddressMask, keyPart);
    if (!page) return;
    Forget(*page);
    page->TableId = 0;
    page->Address = 0;
    page->KeyPart = 0;
}

void TCacheMgr::InvalidateAll() {
    for (int32_t i = 0; i < Count(); ++i)
        if (GetPage(i).State != cpsEmpty) Forget(GetPage(i));
}

TCachePage& TCacheMgr::GetNextEmptyPage() {
    auto firstClean = [](TCachePage* page) {
        while (page && page->State == cpsDirty)
            page = page->Newer;
        return page;
    };
    // Empty pages lead; below the growth limit only they are taken, and at
    // it the least recently used clean page that costs a read, or else a
    // kept one.
    TCachePage* taken = ReadOrder.Oldest;
    if (taken && taken->State != cpsEmpty) {
        taken = nullptr;
        if (Count() >= GrowthLimit) {
            if (!UseOrderCurrent) OrderByUse();
            taken = firstClean(ReadOrder.Oldest);
            if (!taken) taken = firstClean(KeptOrder.Oldest);
        }
    }
    if (!taken) taken = &NewPage();
    Forget(*taken);
    return *taken;
}

} // namespace udb
