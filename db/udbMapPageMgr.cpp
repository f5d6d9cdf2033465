/*
 * Keeps the database's record of which file pages are free and which belong to an owner, in a
 * linked chain of map pages. A map page holds its index, the address of the next map page, the
 * head of its free chain and one 16-bit entry per file page. Nearly all work goes through the
 * single MapBuffer: a map page is read into it, changed there and written back before another is
 * read. Allocation takes two steps: FindEmptyPages unlinks a run of free entries, then
 * SetMapEntries marks them with their owner and corrects the header's hint to the first map page
 * with free entries.
 */
#include "udbDisk.h"

#include "udbBytes.h"

#include <algorithm>
#include <cstring>

namespace udb {

// ---- Free-page maps ----

namespace {
// An entry of 0 was never recorded, one without this bit names its owner, and one with it is free.
// The low 15 bits of a free entry are the offset of the next free one, so links work only for
// pages of at most 32768 bytes.
constexpr uint16_t FreeBit = 0x8000;
} // namespace

TMapPageMgr::TMapPageMgr(TDiskMgr& diskMgr, TGlobalHdr& globalHdr, int32_t pageSize)
    : EntriesPerPage((pageSize - MapHeaderSize) / 2), PageShift(0), PageSize(pageSize),
      MapBuffer(pageSize), DiskMgr(diskMgr), GlobalHdr(globalHdr) {
    // Ends at the smallest shift whose power of two reaches the page size, for example 12 for
    // 4096.
    while ((1 << PageShift) < pageSize)
        ++PageShift;
}

uint16_t TMapPageMgr::Entry(int32_t offset) const {
    return LoadBlockWord(MapBuffer.data() + offset);
}

void TMapPageMgr::SetEntry(int32_t offset, uint16_t value) {
    StoreBlockWord(MapBuffer.data() + offset, value);
}

bool TMapPageMgr::IsEntryOffset(int32_t offset) const {
    return offset >= MapHeaderSize && offset <= MapHeaderSize + 2 * (EntriesPerPage - 1) &&
           (offset - MapHeaderSize) % 2 == 0;
}

// Lists the free entries in chain order, which is strictly ascending. FindEmptyPagesInMap relies
// on that to see neighbours, and SetMapEntryFlags for its binary search.
std::vector<int32_t> TMapPageMgr::Chain(const char* caller) const {
    std::vector<int32_t> offsets;
    // Ascending offsets of free entries: a cycle, a link into the header or
    // past the page, or a link to an owned entry is corruption.
    for (int32_t offset = Head(); offset != 0;) {
        // The offset is tested first, so that Entry never reads outside the buffer for a damaged
        // link.
        bool valid = IsEntryOffset(offset) && (offsets.empty() || offset > offsets.back()) &&
                     (Entry(offset) & FreeBit);
        if (!valid)
            RaiseUdbError(UDBERR_CORRUPTBITMAP, caller, "Empty segment found is invalid", this);
        offsets.push_back(offset);
        offset = Entry(offset) & 0x7FFF;
    }
    return offsets;
}

// Rebuilds the whole chain from offsets in any order, so callers may simply append the ones they
// free. Given 100 and 60, the head becomes 60, entry 60 holds 0x8064 and entry 100 holds 0x8000,
// which ends the chain. Only MapBuffer changes; the caller writes the page.
void TMapPageMgr::WriteChain(std::vector<int32_t> offsets) {
    std::sort(offsets.begin(), offsets.end());
    StoreBlockWord(MapBuffer.data() + 8,
                   static_cast<uint16_t>(offsets.empty() ? 0 : offsets.front()));
    for (size_t i = 0; i < offsets.size(); ++i)
        SetEntry(offsets[i],
                 static_cast<uint16_t>(FreeBit | (i + 1 < offsets.size() ? offsets[i + 1] : 0)));
}

void TMapPageMgr::ReadMapAt(int64_t address, int64_t index, const char* caller) {
    DiskMgr.Read(address, PageSize, MapBuffer.data(), 0, 0);
    int64_t next = LoadBlockInt(MapBuffer.data() + 4);
    // The stored index must match the position in the walk, which catches a link that leads to
    // another kind of page or to the wrong map page.
    if (LoadBlockInt(MapBuffer.data()) != index || next % PageSize != 0)
        RaiseUdbError(UDBERR_CORRUPTBITMAP, caller, "Map page is corrupt", this);
}

void TMapPageMgr::WriteMap(int64_t address) {
    DiskMgr.Write(address, PageSize, MapBuffer.data(), 0, 0);
}

void TMapPageMgr::ForEachMapPage(const char* caller,
                                 const std::function<void(int64_t, int64_t)>& visit) {
    int64_t address = GlobalHdr.GlobalInterfaceGetHdrItem(ghiFirstMapPage);
    int64_t count = GlobalHdr.GlobalInterfaceGetHdrItem(ghiMapPageCount);
    // The count in the header bounds the walk, so the link of the last map page is not followed
    // and a link back cannot make it endless.
    for (int64_t index = 0; index < count; ++index) {
        if (address == 0)
            RaiseUdbError(UDBERR_CORRUPTBITMAP, caller, "Illegal map page address", this);
        ReadMapAt(address, index, caller);
        // The link is taken before the visit, because the visitor may change MapBuffer.
        int64_t next = LoadBlockInt(MapBuffer.data() + 4);
        visit(address, index);
        address = next;
    }
}

// Leaves map page number index in MapBuffer and its address in the argument; callers go on to use
// both. KnownMapAddresses holds the addresses of map pages 0, 1, 2 and so on without gaps.
void TMapPageMgr::SearchMapsForMapPage(int64_t index, int64_t& address) {
    const char* caller = "TMapPageMgr.SearchMapsForMapPage";
    if (index >= GlobalHdr.GlobalInterfaceGetHdrItem(ghiMapPageCount))
        RaiseUdbError(UDBERR_CORRUPTBITMAP, caller, "Map Page pageno invalid", this);
    // A map page never moves once its change is in the file: the walk goes
    // on from the last one found before, so an allocation in a large file
    // does not read every map page before its own.
    if (KnownMapAddresses.size() > size_t(index)) {
        address = KnownMapAddresses[size_t(index)];
        DiskMgr.Read(address, PageSize, MapBuffer.data(), 0, 0);
        if (LoadBlockInt(MapBuffer.data()) == index &&
            LoadBlockInt(MapBuffer.data() + 4) % PageSize == 0)
            return;
        // A remembered address that no longer holds the expected map page is no error yet: all of
        // them are dropped and the walk restarts from the header.
        ForgetMapAddresses();
    }
    int64_t i = 0;
    address = GlobalHdr.GlobalInterfaceGetHdrItem(ghiFirstMapPage);
    if (!KnownMapAddresses.empty()) {
        i = int64_t(KnownMapAddresses.size()) - 1;
        address = KnownMapAddresses.back();
        // The last known page must be read again for its link, and the loop below pushes its
        // address back. With pages 0 to 2 known and 5 wanted, the walk reads 2, 3, 4 and 5.
        KnownMapAddresses.pop_back();
    }
    for (;; ++i) {
        if (address == 0)
            RaiseUdbError(UDBERR_CORRUPTBITMAP, caller, "Map Page address invalid", this);
        ReadMapAt(address, i, caller);
        KnownMapAddresses.push_back(address);
        if (i == index) return;
        address = LoadBlockInt(MapBuffer.data() + 4);
    }
}

void TMapPageMgr::ForgetMapAddresses() {
    KnownMapAddresses.clear();
}

// Finds the first map page with a free entry, behind the page at address after, or from the start
// when that is 0. Returns 0 if there is none. It overwrites MapBuffer, so pending changes must be
// written first.
int64_t TMapPageMgr::SearchMapsForFirstEmptyMapPage(int64_t after) {
    int64_t found = 0;
    bool reached = after == 0;
    ForEachMapPage("TMapPageMgr.SearchMapsForFirstEmptyMapPage", [&](int64_t address, int64_t) {
        if (found == 0 && reached && address != after && Head() != 0) found = address;
        reached = reached || address == after;
    });
    return found;
}

// Looks for count neighbouring free entries, whose offsets differ by 2, and takes the first such
// run out of the chain. With the chain 60, 64, 66, 68 and a count of 2, the run 64, 66 is taken
// and 60 then links to 68. The taken entries keep their free bit until SetMapEntryFlags stores an
// owner.
bool TMapPageMgr::FindEmptyPagesInMap(int32_t count, int32_t& entry) {
    std::vector<int32_t> chain = Chain("TMapPageMgr.FindEmptyPagesInMap");
    for (size_t start = 0; start + count <= chain.size(); ++start) {
        size_t last = start;
        while (last + 1 < start + count && chain[last + 1] == chain[last] + 2)
            ++last;
        if (last + 1 != start + count) continue;
        // Unlink the run: its predecessor (or the head) points past it.
        uint16_t after = last + 1 < chain.size() ? static_cast<uint16_t>(chain[last + 1]) : 0;
        if (start == 0)
            StoreBlockWord(MapBuffer.data() + 8, after);
        else
            SetEntry(chain[start - 1], FreeBit | after);
        entry = (chain[start] - MapHeaderSize) / 2;
        return true;
    }
    return false;
}

bool TMapPageMgr::SearchMapsForEmptyPages(int32_t count, int64_t& address) {
    bool found = false;
    ForEachMapPage("TMapPageMgr.SearchMapsForEmptyPages", [&](int64_t mapAddress, int64_t index) {
        int32_t entry;
        // Once a run is found the remaining map pages are still read, but none of them may lose
        // entries too.
        if (found || !FindEmptyPagesInMap(count, entry)) return;
        WriteMap(mapAddress);
        // File pages are numbered through all maps: with 2000 entries per map and 4096-byte pages,
        // entry 5 of map 1 is page 2005 at address 8212480.
        address = (index * EntriesPerPage + entry) * PageSize;
        found = true;
    });
    return found;
}

// Returns the address of count adjoining free pages, or 0 if there is no such run. A run never
// crosses from one map page to the next, so a count above EntriesPerPage cannot be met. The hint
// is left as it is, even if the run emptied its map page; marking the pages corrects it.
int64_t TMapPageMgr::FindEmptyPages(int32_t count) {
    if (count < 1 || count > EntriesPerPage) return 0;
    int64_t hint = GlobalHdr.GlobalInterfaceGetHdrItem(ghiFirstFreeMapPage);
    if (hint != 0) {
        const char* caller = "TMapPageMgr.FindEmptyPages";
        DiskMgr.Read(hint, PageSize, MapBuffer.data(), 0, 0);
        int64_t index = LoadBlockInt(MapBuffer.data());
        if (hint % PageSize != 0 || index >= GlobalHdr.GlobalInterfaceGetHdrItem(ghiMapPageCount))
            RaiseUdbError(UDBERR_CORRUPTBITMAP, caller, "Map page is corrupt", this);
        int32_t entry;
        if (FindEmptyPagesInMap(count, entry)) {
            WriteMap(hint);
            return (index * EntriesPerPage + entry) * PageSize;
        }
    }
    // Item 16 names the first map page with free entries: with none, no
    // map page can serve and the file grows without walking them.
    if (hint == 0) return 0;
    int64_t address = 0;
    return SearchMapsForEmptyPages(count, address) ? address : 0;
}

void TMapPageMgr::SetMapEntries(uint16_t value, int64_t address, int32_t count) {
    if (address % PageSize != 0)
        RaiseUdbError(UDBERR_CORRUPTBITMAP, "TMapPageMgr.SetMapEntries",
                      "Error in setting map flags - mapping corrupted", this);
    int64_t page = address / PageSize;
    while (count > 0) {
        // Each part must stay within one map page. With 2000 entries per map, 5 pages from page
        // 1998 are split into 2 in map 0 and 3 in map 1.
        int32_t inMap =
            static_cast<int32_t>(std::min<int64_t>(count, EntriesPerPage - page % EntriesPerPage));
        SetMapEntryFlags(value, page * PageSize, inMap);
        page += inMap;
        count -= inMap;
    }
}

// Frees or marks entries of a single map page. When freeing, only the free bit of value matters,
// since WriteChain stores the links.
void TMapPageMgr::SetMapEntryFlags(uint16_t value, int64_t address, int32_t count) {
    const char* caller = "TMapPageMgr.SetMapEntryFlags";
    bool freeing = value & FreeBit;
    int64_t page = address / PageSize;
    int64_t m = page / EntriesPerPage;
    int32_t j = static_cast<int32_t>(page % EntriesPerPage);
    int64_t e = GlobalHdr.GlobalInterfaceGetHdrItem(ghiMapPageCount);
    // Marking may reach one map page past the last, which is then appended. Freeing may not, as
    // pages without a map were never allocated.
    if ((freeing ? m >= e : m > e) || e == 0)
        RaiseUdbError(UDBERR_CORRUPTBITMAP, caller,
                      "Error in setting map flags - mapping corrupted", this);
    int64_t mapAddress = 0, appended = 0;
    if (m == e) {
        int64_t last;
        // Loads the last map page into MapBuffer, where the link to the new one is stored below.
        // The search also leaves at least e known addresses, so the resize can only cut.
        SearchMapsForMapPage(e - 1, last);
        std::vector<uint8_t> fresh(PageSize, 0);
        StoreBlockInt(fresh.data(), static_cast<uint32_t>(e));
        appended = mapAddress = DiskMgr.AppendPages(fresh.data(), 1, 0, 0);
        // Where an undone change had put a map page of this index before.
        KnownMapAddresses.resize(size_t(e));
        KnownMapAddresses.push_back(appended);
        StoreBlockInt(MapBuffer.data() + 4, static_cast<uint32_t>(mapAddress));
        WriteMap(last);
        GlobalHdr.GlobalInterfaceSetHdrItem(ghiMapPageCount, static_cast<uint32_t>(e + 1));
        MapBuffer = fresh;
    } else {
        SearchMapsForMapPage(m, mapAddress);
    }
    int32_t first = MapHeaderSize + 2 * j;
    std::vector<int32_t> chain = Chain(caller);
    if (freeing) {
        // Only owned pages can be freed: freeing twice would put an entry
        // into the chain twice.
        for (int32_t i = 0; i < count; ++i) {
            // All entries are checked before WriteChain, so a failure leaves the map page in the
            // file unchanged.
            uint16_t v = Entry(first + 2 * i);
            if (v == 0 || (v & FreeBit))
                RaiseUdbError(UDBERR_CORRUPTBITMAP, caller, "Page is not allocated", this);
            chain.push_back(first + 2 * i);
        }
        WriteChain(chain);
    } else {
        // Pages to mark are out of the chain already (or were never in a map).
        for (int32_t i = 0; i < count; ++i) {
            uint16_t v = Entry(first + 2 * i);
            // The free bit alone does not show that a page is still available, because a run taken
            // by FindEmptyPages has it too. Being in the chain does.
            bool inChain = std::binary_search(chain.begin(), chain.end(), first + 2 * i);
            if ((v != 0 && !(v & FreeBit)) || inChain)
                RaiseUdbError(UDBERR_CORRUPTBITMAP, caller, "Page is already allocated", this);
            SetEntry(first + 2 * i, value);
        }
    }
    WriteMap(mapAddress);
    int64_t hint = GlobalHdr.GlobalInterfaceGetHdrItem(ghiFirstFreeMapPage);
    // Only the page item 16 names can have lost the last free entry that
    // made it first; the map pages before it have none.
    if (Head() == 0) {
        // This search reuses MapBuffer, so it has to come after the WriteMap above.
        if (hint == mapAddress) hint = SearchMapsForFirstEmptyMapPage(mapAddress);
    } else if (hint == 0 || mapAddress < hint) {
        hint = mapAddress;
    }
    GlobalHdr.GlobalInterfaceSetHdrItem(ghiFirstFreeMapPage, static_cast<uint32_t>(hint));
    // The new map page takes up a file page itself and needs an entry as well. This comes last,
    // because the nested call replaces MapBuffer and relies on the new page count and hint.
    if (appended != 0) SetMapEntryFlags(MapPageOwner, appended, 1);
}

// An owner value is the table number times 16 plus the kind: table 5 with kind 3 is 83. Without
// matchKind the kind is shifted out, and 83 matches target 5.
bool TMapPageMgr::OwnedBy(uint16_t value, int32_t target, bool matchKind) const {
    if (value == 0 || (value & FreeBit)) return false;
    return (matchKind ? value : (value >> 4) & 0xFFF) == target;
}

// Frees the pages of a table, or of just one kind with matchKind, and lists their addresses in
// ascending order. As the walk sees every map page, it determines the hint anew, and 0 means that
// no free entry exists.
void TMapPageMgr::FreePagesOfOwner(int32_t tableId, int32_t kind, std::vector<int64_t>& list,
                                   bool matchKind) {
    const char* caller = "TMapPageMgr.FreePagesOfOwner";
    int32_t target = matchKind ? tableId * 16 + kind : tableId;
    list.clear();
    int64_t hint = 0;
    ForEachMapPage(caller, [&](int64_t address, int64_t index) {
        std::vector<int32_t> chain = Chain(caller);
        size_t before = chain.size();
        for (int32_t j = 0; j < EntriesPerPage; ++j) {
            int32_t offset = MapHeaderSize + 2 * j;
            if (OwnedBy(Entry(offset), target, matchKind)) {
                chain.push_back(offset);
                list.push_back((index * EntriesPerPage + j) * PageSize);
            }
        }
        if (chain.size() != before) {
            WriteChain(chain);
            WriteMap(address);
        }
        if (hint == 0 && !chain.empty()) hint = address;
    });
    GlobalHdr.GlobalInterfaceSetHdrItem(ghiFirstFreeMapPage, static_cast<uint32_t>(hint));
}

void TMapPageMgr::ListPagesOfOwner(int32_t tableId, int32_t kind, std::vector<int64_t>& list,
                                   bool matchKind) {
    int32_t target = matchKind ? tableId * 16 + kind : tableId;
    list.clear();
    ForEachMapPage("TMapPageMgr.ListPagesOfOwner", [&](int64_t, int64_t index) {
        for (int32_t j = 0; j < EntriesPerPage; ++j)
            if (OwnedBy(Entry(MapHeaderSize + 2 * j), target, matchKind))
                list.push_back((index * EntriesPerPage + j) * PageSize);
    });
}

// Collects findings instead of raising for damaged maps. A bad free chain is noted and the walk
// goes on, while a bad map page ends it, as the pages behind it cannot be reached.
void TMapPageMgr::CheckMaps(int64_t fileSize, std::vector<std::string>& findings) {
    const char* caller = "TMapPageMgr.CheckMaps";
    int64_t hint = GlobalHdr.GlobalInterfaceGetHdrItem(ghiFirstFreeMapPage);
    bool hintFound = hint == 0;
    try {
        ForEachMapPage(caller, [&](int64_t address, int64_t index) {
            std::string page = "map page " + std::to_string(index);
            hintFound = hintFound || address == hint;
            try {
                Chain(caller);
            } catch (const EUdbDatabaseError& e) {
                findings.push_back(page + ": " + e.Message);
            }
            for (int32_t j = 0; j < EntriesPerPage; ++j) {
                int64_t pageAddress = (index * EntriesPerPage + j) * int64_t(PageSize);
                if (pageAddress >= fileSize && Entry(MapHeaderSize + 2 * j) != 0) {
                    findings.push_back(page + ": pages beyond the end of the file are recorded");
                    // One finding per map page is enough, however many entries lie past the end.
                    break;
                }
            }
        });
    } catch (const EUdbDatabaseError& e) {
        findings.push_back("free-page maps: " + e.Message);
        // The hint is not judged after a broken walk, since it may name a map page that was not
        // reached.
        return;
    }
    if (!hintFound) findings.push_back("global header: the first free map page is not a map page");
}

} // namespace udb
