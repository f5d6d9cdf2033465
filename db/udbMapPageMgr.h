// The free-page maps: which pages are free and which table and kind own the
// others, with free chains inside every map page, searched for free runs and
// checked whole on demand.
#pragma once

#include "udbCommon.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace udb {

// A map page: a 20-byte header (its free chain's head at 8), then one
// 16-bit entry per page.
constexpr int32_t MapHeaderSize = 20;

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
    // Forgets where the map pages were found: a change that appended one
    // was undone.
    void ForgetMapAddresses();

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
    // The addresses of the first map pages, by index, as walks found them.
    std::vector<int64_t> KnownMapAddresses;
};

} // namespace udb
