// Table headers (index roots and depths, counts and chains of one table)
// and the table-identifier map that finds them; damaged headers and maps
// fail with the engine's corruption codes.
#pragma once

#include "platform/rtl/Classes.h"
#include "udbInterfaceUnit.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace udb {

// ---- Table headers ----
//
// One 256-byte block per table: 32-bit items at byte offsets, then one index
// slot of 6 bytes (root address, 16-bit depth) per index from offset 48.

enum : int32_t {
    thiTableId = 0,
    thiChangeCount = 4, // increased by every write
    thiHeaderSize = 8,
    thiRecordFirstEmpty = 12,
    thiLastAutoInc = 16,
    thiLastRecordId = 20,
    thiBlobFirstEmpty = 24,
    thiItem28 = 28, // kept for the restructure caller
    thiItem32 = 32,
    thiIndexCount = 36,
    thiFirstIndexSlot = 48,
};
constexpr int32_t IndexSlotSize = 6;
constexpr int32_t MaxTableHeaderSize = 256;

// The table-identifier map: 1000 pairs (identifier, header address), used
// pairs packed from the start, in one 8192-byte block.
constexpr int32_t TableMapSize = 8192;
constexpr int32_t TableMapPairs = 1000;

class TTableHeaderMgr;

class TTableHeader : public rtl::TCollectionItem {
public:
    RTL_DECLARE_CLASS;

    // An item must lie wholly inside the header. Setters mark the header
    // dirty only when the value changes.
    uint32_t InternalGetHdrItemDWord(int32_t offset) const;
    uint16_t InternalGetHdrItemWord(int32_t offset) const;
    void InternalSetHdrItemDWord(int32_t offset, uint32_t value);
    void InternalSetHdrItemWord(int32_t offset, uint16_t value);

    uint32_t GetTableId() const { return InternalGetHdrItemDWord(thiTableId); }
    void SetTableId(uint32_t v) { InternalSetHdrItemDWord(thiTableId, v); }
    uint32_t GetChangeCount() const { return InternalGetHdrItemDWord(thiChangeCount); }
    void SetChangeCount(uint32_t v) { InternalSetHdrItemDWord(thiChangeCount, v); }
    uint32_t GetHeaderSize() const { return InternalGetHdrItemDWord(thiHeaderSize); }
    uint32_t GetRecordFirstEmpty() const { return InternalGetHdrItemDWord(thiRecordFirstEmpty); }
    void SetRecordFirstEmpty(uint32_t v) { InternalSetHdrItemDWord(thiRecordFirstEmpty, v); }
    uint32_t GetLastAutoInc() const { return InternalGetHdrItemDWord(thiLastAutoInc); }
    void SetLastAutoInc(uint32_t v) { InternalSetHdrItemDWord(thiLastAutoInc, v); }
    uint32_t GetLastRecordId() const { return InternalGetHdrItemDWord(thiLastRecordId); }
    void SetLastRecordId(uint32_t v) { InternalSetHdrItemDWord(thiLastRecordId, v); }
    uint32_t GetBlobFirstEmpty() const { return InternalGetHdrItemDWord(thiBlobFirstEmpty); }
    void SetBlobFirstEmpty(uint32_t v) { InternalSetHdrItemDWord(thiBlobFirstEmpty, v); }
    uint32_t GetItem28() const { return InternalGetHdrItemDWord(thiItem28); }
    void SetItem28(uint32_t v) { InternalSetHdrItemDWord(thiItem28, v); }
    uint32_t GetItem32() const { return InternalGetHdrItemDWord(thiItem32); }
    void SetItem32(uint32_t v) { InternalSetHdrItemDWord(thiItem32, v); }
    uint32_t GetIndexCount() const { return InternalGetHdrItemDWord(thiIndexCount); }
    void SetIndexCount(uint32_t v) { InternalSetHdrItemDWord(thiIndexCount, v); }

    // Slots 0 to index count - 1.
    int32_t InternalGetIndexOffset(int32_t slot) const;
    uint32_t GetIndexRoot(int32_t slot) const;
    void SetIndexRoot(int32_t slot, uint32_t address);
    uint16_t GetIndexDepth(int32_t slot) const;
    void SetIndexDepth(int32_t slot, uint16_t depth);

    // Size zero bytes with Size in the header size item.
    void InitializeBuffer(int32_t size);
    // Size zero bytes, unless clear the old bytes kept as far as they fit.
    void ResizeBuffer(int32_t size, bool clear);
    // Reads the stored header; a header that is not this table's, or whose
    // size or index count does not fit, is refused as corrupt. A change
    // counter other than the one held drops the table's cached pages.
    void ReadHeader();
    void WriteHeader();

    std::vector<uint8_t> Buffer;
    TTableHeaderMgr* Manager = nullptr;
    bool Dirty = false;
    uint32_t Address = 0;
    int32_t OpenCount = 0;

private:
    void CheckItem(int32_t offset, int32_t width, const char* caller, bool setter) const;
    TBaseIOInterface& Interface(const char* caller) const;
};

// Opens table headers (shared and counted), creates and deletes tables in
// the table-identifier map, and writes dirty headers back. Map changes hold
// the database's header write lock, so processes never lose each other's
// tables.
class TTableHeaderMgr : public rtl::TCollection {
public:
    TTableHeaderMgr() : TCollection(TTableHeader::StaticClass()) {}
    ~TTableHeaderMgr() override;

    TTableHeader* Items(int32_t index) const { return static_cast<TTableHeader*>(GetItem(index)); }

    // MapAddress and BaseTableId first.
    void Open(TBaseIOInterface* io);
    // The smallest free identifier from BaseTableId.
    int32_t AddTable(int32_t indexCount);
    void DeleteTable(int32_t tableId);
    TTableHeader* OpenTable(int32_t tableId);
    void CloseTable(TTableHeader* header);
    void CloseAll();

    void InternalReadMap();
    void WriteMap();
    // Found: slot is its pair. Otherwise slot is the first free pair, -1
    // when none.
    bool FindInMap(int32_t tableId, int32_t& slot) const;
    int32_t AddTableHeaderToMap(uint32_t address);
    TTableHeader* FindOpenHeader(int32_t tableId) const;

    uint32_t PairId(int32_t pair) const { return LoadBlockInt(&Map[8 * pair]); }
    uint32_t PairAddress(int32_t pair) const { return LoadBlockInt(&Map[8 * pair + 4]); }

    std::vector<uint8_t> Map = std::vector<uint8_t>(TableMapSize, 0);
    TBaseIOInterface* IOInterface = nullptr; // not owned
    uint32_t MapAddress = 0;
    int32_t BaseTableId = 0;

private:
    void SetPair(int32_t pair, uint32_t id, uint32_t address);
    // The size item of a stored header, read before the header itself.
    int32_t StoredHeaderSize(uint32_t address, const char* caller);
    TDiskMgr* Disk() const { return IOInterface ? IOInterface->DiskMgr : nullptr; }
};

} // namespace udb
