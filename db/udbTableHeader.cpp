/*
 * Keeps each table's header as a byte buffer and finds headers through a stored map of identifier
 * and address pairs. Adding, deleting and first opening a table take the header lock and reread
 * the map, since the copy in memory may be out of date. An open header is shared through
 * OpenCount; its setters mark it dirty, and the last close or CloseAll writes it. WriteHeader
 * raises the change count, which ReadHeader compares to decide whether the table's cached pages
 * can stay.
 */
#include "udbTableHeader.h"

#include "platform/rtl/CodePage.h"

#include <algorithm>

namespace udb {

// ---- Table headers ----

namespace {
// "The offset value is out of range"
constexpr int SOffsetOutOfRange = 65132;
// "The requested object has not been assigned"
constexpr int SObjectNotAssigned = 65133;
// A header holds its items up to the index count and no index slot.
constexpr int32_t MinTableHeaderSize = thiFirstIndexSlot;

std::string OffsetOutOfRange() {
    return "Table header: " + UdbResString(SOffsetOutOfRange);
}
} // namespace

RTL_DEFINE_CLASS(TTableHeader, rtl::TCollectionItem);

// The sum is made in 64 bits so that a large offset cannot wrap past the check. In a 256-byte
// header a 4-byte item may start at 252 but not at 253.
void TTableHeader::CheckItem(int32_t offset, int32_t width, const char* caller, bool setter) const {
    UDB_ASSERT(!Buffer.empty(), "Table header buf is not allocated");
    if (offset < 0 || int64_t(offset) + width > int64_t(Buffer.size()))
        RaiseUdbError(UDBERR_INTERNAL, caller, setter ? OffsetOutOfRange() : std::string());
}

uint32_t TTableHeader::InternalGetHdrItemDWord(int32_t offset) const {
    CheckItem(offset, 4, "TTableHeader.InternalGetHdrItemDWord", false);
    return LoadBlockInt(&Buffer[offset]);
}

uint16_t TTableHeader::InternalGetHdrItemWord(int32_t offset) const {
    CheckItem(offset, 2, "TTableHeader.InternalGetHdrItemWord", false);
    return LoadBlockWord(&Buffer[offset]);
}

// An equal value leaves Dirty alone, because a needless write would raise the change count and
// make other holders of the header drop their cached pages.
void TTableHeader::InternalSetHdrItemDWord(int32_t offset, uint32_t value) {
    CheckItem(offset, 4, "TTableHeader.InternalSetHdrItemDWord", true);
    if (LoadBlockInt(&Buffer[offset]) == value) return;
    StoreBlockInt(&Buffer[offset], value);
    Dirty = true;
}

void TTableHeader::InternalSetHdrItemWord(int32_t offset, uint16_t value) {
    CheckItem(offset, 2, "TTableHeader.InternalSetHdrItemWord", true);
    if (LoadBlockWord(&Buffer[offset]) == value) return;
    StoreBlockWord(&Buffer[offset], value);
    Dirty = true;
}

// The bound is the index count in the buffer, so SetIndexCount must come before a slot is used.
// Slot 2 starts at 48 + 6 * 2 = 60, with its depth at 64.
int32_t TTableHeader::InternalGetIndexOffset(int32_t slot) const {
    if (slot < 0 || uint32_t(slot) >= GetIndexCount())
        RaiseUdbError(UDBERR_INTERNAL, "TTableHeader.InternalGetIndexOffset", OffsetOutOfRange());
    return thiFirstIndexSlot + IndexSlotSize * slot;
}

uint32_t TTableHeader::GetIndexRoot(int32_t slot) const {
    return InternalGetHdrItemDWord(InternalGetIndexOffset(slot));
}

void TTableHeader::SetIndexRoot(int32_t slot, uint32_t address) {
    InternalSetHdrItemDWord(InternalGetIndexOffset(slot), address);
}

uint16_t TTableHeader::GetIndexDepth(int32_t slot) const {
    return InternalGetHdrItemWord(InternalGetIndexOffset(slot) + 4);
}

void TTableHeader::SetIndexDepth(int32_t slot, uint16_t depth) {
    InternalSetHdrItemWord(InternalGetIndexOffset(slot) + 4, depth);
}

void TTableHeader::InitializeBuffer(int32_t size) {
    ResizeBuffer(size, true);
}

// Sizes from 48 to 256 leave room for at most 34 index slots (48 + 34 * 6 = 252). The size item is
// stored last, since kept bytes would bring back the old size.
void TTableHeader::ResizeBuffer(int32_t size, bool clear) {
    if (size < MinTableHeaderSize || size > MaxTableHeaderSize)
        RaiseUdbError(UDBERR_INTERNAL, "TTableHeader.ResizeBuffer", "Invalid table header size");
    std::vector<uint8_t> resized(size, 0);
    if (!clear) std::copy_n(Buffer.begin(), std::min<size_t>(Buffer.size(), size), resized.begin());
    Buffer = std::move(resized);
    StoreBlockInt(&Buffer[thiHeaderSize], uint32_t(size));
}

TBaseIOInterface& TTableHeader::Interface(const char* caller) const {
    if (Buffer.empty() || !Manager || !Manager->IOInterface)
        RaiseUdbError(UDBERR_NOTINITIALIZED, caller);
    return *Manager->IOInterface;
}

void TTableHeader::ReadHeader() {
    const char* caller = "TTableHeader.ReadHeader";
    TBaseIOInterface& io = Interface(caller);
    // Both values must be taken before the read overwrites the buffer. A held identifier of 0
    // accepts the header of whichever table is stored there.
    uint32_t heldCount = GetChangeCount();
    uint32_t tableId = GetTableId();
    io.ReadBlock(Address, static_cast<int32_t>(Buffer.size()), Buffer.data());
    Dirty = false;
    // The slot sum is made in 64 bits, as a damaged count may be huge. With 256 bytes, 35 slots
    // would end at 258 and are refused.
    bool valid =
        GetHeaderSize() == Buffer.size() && (tableId == 0 || GetTableId() == tableId) &&
        thiFirstIndexSlot + IndexSlotSize * int64_t(GetIndexCount()) <= int64_t(Buffer.size());
    if (!valid)
        RaiseUdbError(UDBERR_CORRUPTHEADER, caller,
                      "The header of table " + rtl::IntToStr(int64_t(tableId)) + " is corrupt");
    // A fresh buffer holds count 0, so the first read in OpenTable drops cached pages whatever
    // count is stored.
    if (heldCount == 0 || heldCount != GetChangeCount()) io.InvalidateTableCache(GetTableId());
}

void TTableHeader::WriteHeader() {
    TBaseIOInterface& io = Interface("TTableHeader.WriteHeader");
    // Raised before the write so that the stored header carries the new count. From 0xFFFFFFFF it
    // wraps to 0, which ReadHeader treats as unknown. Dirty is cleared after the write, so a
    // failed write leaves a dirty header dirty.
    StoreBlockInt(&Buffer[thiChangeCount], GetChangeCount() + 1);
    io.WriteBlock(Address, static_cast<int32_t>(Buffer.size()), Buffer.data());
    Dirty = false;
}

TTableHeaderMgr::~TTableHeaderMgr() {
    try {
        CloseAll();
    } catch (const rtl::Exception& e) {
        UdbLog.Log("TTableHeaderMgr", "Headers not written when closing: " + e.Message);
    }
}

void TTableHeaderMgr::Open(TBaseIOInterface* io) {
    if (MapAddress == 0)
        RaiseUdbError(UDBERR_INTERNAL, "TTableHeaderMgr.Open",
                      "Base address of table header mapper has not been set");
    IOInterface = io;
    InternalReadMap();
}

void TTableHeaderMgr::InternalReadMap() {
    UDB_ASSERT(IOInterface, "InternalReadMap: IOInterface = nil");
    IOInterface->ReadBlock(MapAddress, TableMapSize, Map.data());
}

void TTableHeaderMgr::WriteMap() {
    UDB_ASSERT(IOInterface, "InternalReadMap: IOInterface = nil");
    IOInterface->WriteBlock(MapAddress, TableMapSize, Map.data());
}

void TTableHeaderMgr::SetPair(int32_t pair, uint32_t id, uint32_t address) {
    StoreBlockInt(&Map[8 * pair], id);
    StoreBlockInt(&Map[8 * pair + 4], address);
}

// The search stops at the first identifier 0, so it depends on used pairs being packed, and
// identifier 0 itself is never found.
bool TTableHeaderMgr::FindInMap(int32_t tableId, int32_t& slot) const {
    for (slot = 0; slot < TableMapPairs && PairId(slot) != 0; ++slot)
        if (PairId(slot) == uint32_t(tableId)) return true;
    if (slot == TableMapPairs) slot = -1;
    return false;
}

// Marks used identifiers by their distance from BaseTableId and takes the smallest gap: with base
// 100 and identifiers 100, 101 and 103, the new table gets 102. The caller must hold the lock and
// have just read the map, since the whole map is written back.
int32_t TTableHeaderMgr::AddTableHeaderToMap(uint32_t address) {
    std::vector<bool> used(TableMapPairs + 1, false);
    int32_t freePair = -1;
    for (int32_t pair = 0; pair < TableMapPairs; ++pair) {
        int64_t d = int64_t(PairId(pair)) - BaseTableId;
        if (PairId(pair) == 0 && freePair < 0) freePair = pair;
        if (PairId(pair) == 0 || d < 0) continue;
        if (d > TableMapPairs)
            RaiseUdbError(UDBERR_CORRUPTFILE, "TTableHeaderMgr.AddTableHeaderToMap",
                          "TableID out of range");
        used[d] = true;
    }
    if (freePair < 0) RaiseUdbError(0x2581, "TTableHeaderMgr.AddTableHeaderToMap");
    int32_t k = 0;
    // A free pair exists here, so at most 999 marks are set and the scan ends inside the vector.
    while (used[k])
        ++k;
    SetPair(freePair, uint32_t(BaseTableId + k), address);
    WriteMap();
    return BaseTableId + k;
}

int32_t TTableHeaderMgr::StoredHeaderSize(uint32_t address, const char* caller) {
    uint8_t start[64];
    IOInterface->ReadBlock(address, sizeof start, start);
    // This stored value decides how much OpenTable reads and DeleteTable releases, so it is
    // bounded before use.
    uint32_t size = LoadBlockInt(start + thiHeaderSize);
    if (size < uint32_t(MinTableHeaderSize) || size > uint32_t(MaxTableHeaderSize))
        RaiseUdbError(UDBERR_CORRUPTHEADER, caller,
                      "The table header at " + rtl::IntToStr(int64_t(address)) + " is corrupt");
    return static_cast<int32_t>(size);
}

int32_t TTableHeaderMgr::AddTable(int32_t indexCount) {
    const char* caller = "TTableHeaderMgr.AddTable";
    UDB_ASSERT(IOInterface, "InternalReadMap: IOInterface = nil");
    if (indexCount < 0) RaiseUdbError(UDBERR_INTERNAL, caller, "Invalid index count");
    int32_t size = HeaderBlockSize(indexCount);
    THeaderLockGuard lock(Disk());
    InternalReadMap();
    // With packed pairs, a used last pair means a full map. Testing it first avoids allocating a
    // block that no pair could point to.
    if (PairId(TableMapPairs - 1) != 0) RaiseUdbError(0x2581, caller);
    IOInterface->FirstEmptyValid = false;
    std::vector<uint8_t> zeros(std::max(size, IOInterface->BlockSize), 0);
    uint32_t address = IOInterface->AllocateNewAddress(size, zeros.data());
    UDB_ASSERT(address != 0, "HeaderMgr. AddTable allocate = 0");
    // The map names the table before its header is written; the lock spans both steps.
    int32_t id = AddTableHeaderToMap(address);
    TTableHeader header;
    header.Manager = this;
    header.Address = address;
    header.InitializeBuffer(size);
    header.SetIndexCount(uint32_t(indexCount));
    header.SetTableId(uint32_t(id));
    header.WriteHeader();
    lock.Release();
    return id;
}

void TTableHeaderMgr::DeleteTable(int32_t tableId) {
    const char* caller = "TTableHeaderMgr.DeleteTable";
    UDB_ASSERT(IOInterface, "InternalReadMap: IOInterface = nil");
    THeaderLockGuard lock(Disk());
    InternalReadMap();
    int32_t slot;
    if (!FindInMap(tableId, slot)) RaiseUdbError(UDBERR_OBJECTNOTFOUND, caller, "Delete table");
    uint32_t address = PairAddress(slot);
    int32_t size = StoredHeaderSize(address, caller);
    // Later pairs move down to keep the used ones packed: A, B, C without B becomes A, C, 0. The
    // last pair has no successor and is cleared separately.
    for (int32_t pair = slot; pair < TableMapPairs - 1; ++pair)
        SetPair(pair, PairId(pair + 1), PairAddress(pair + 1));
    SetPair(TableMapPairs - 1, 0, 0);
    // The map forgets the table before its block is given back: a failure
    // between the two leaks a block instead of leaving a dangling entry.
    WriteMap();
    IOInterface->FirstEmptyValid = false;
    IOInterface->ReleaseBlock(address, size);
    lock.Release();
}

TTableHeader* TTableHeaderMgr::FindOpenHeader(int32_t tableId) const {
    for (int32_t i = 0; i < Count(); ++i)
        if (Items(i)->GetTableId() == uint32_t(tableId)) return Items(i);
    return nullptr;
}

TTableHeader* TTableHeaderMgr::OpenTable(int32_t tableId) {
    const char* caller = "TTableHeaderMgr.OpenTable";
    if (TTableHeader* open = FindOpenHeader(tableId)) {
        ++open->OpenCount;
        return open;
    }
    UDB_ASSERT(IOInterface, "InternalReadMap: IOInterface = nil");
    THeaderLockGuard lock(Disk(), false);
    InternalReadMap();
    int32_t slot;
    if (!FindInMap(tableId, slot))
        RaiseUdbError(UDBERR_INTERNAL, caller,
                      "The TableID could not be found: " + rtl::IntToStr(tableId));
    uint32_t address = PairAddress(slot);
    int32_t size = StoredHeaderSize(address, caller);
    lock.Release();
    auto* header = static_cast<TTableHeader*>(Add());
    // The buffer needs its size before an item can be set, and the identifier goes in before
    // ReadHeader, which compares it with the stored one. On failure the half-built header leaves
    // the collection, so FindOpenHeader cannot return it.
    try {
        header->Manager = this;
        header->InitializeBuffer(size);
        header->Address = address;
        header->SetTableId(uint32_t(tableId));
        header->ReadHeader();
    } catch (...) {
        Delete(header->GetIndex());
        throw;
    }
    header->OpenCount = 1;
    header->Dirty = false;
    return header;
}

void TTableHeaderMgr::CloseTable(TTableHeader* header) {
    if (!header)
        RaiseUdbError(UDBERR_INTERNAL, "TTableHeaderMgr.CloseTable",
                      UdbResString(SObjectNotAssigned));
    // Until the last user closes, changes stay in the shared buffer. After that the pointer is no
    // longer valid.
    if (--header->OpenCount > 0) return;
    if (header->Dirty) header->WriteHeader();
    Delete(header->GetIndex());
}

// OpenCount is ignored: headers still in use are written and removed too.
void TTableHeaderMgr::CloseAll() {
    for (int32_t i = 0; i < Count(); ++i)
        if (Items(i)->Dirty) Items(i)->WriteHeader();
    Clear();
}

} // namespace udb
