// Records and the rights to them: the privilege codes and the collections
// that hold a logged-on group's rights, the byte layout of a stored record
// and of a blob reference, the field collection that computes a table's
// record layout, the record manager with its blob cache and read-ahead
// window, and the table headers with the table-identifier map. Layouts are
// file formats: offsets and sizes never change; damaged headers and maps
// fail with the engine's corruption codes.
#pragma once

#include "platform/data/FieldTypes.h"
#include "platform/rtl/Classes.h"
#include "udbComp.h"
#include "udbInterfaceUnit.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace udb {

// ---- Privilege codes ----

// Object privileges are numbered 1 to 8 and stored as bit values; system
// privileges 1 to 4. A value or number outside the tables gives 0.
uint8_t ObjectPrivilegeNumber(uint32_t storedValue);
uint32_t ObjectPrivilegeValue(uint8_t number);
uint8_t SystemPrivilegeNumber(uint32_t storedValue);
uint32_t SystemPrivilegeValue(uint8_t number);
// "None" for 0, "" for a number outside the table.
std::string ObjectPrivilegeName(uint8_t number);
std::string SystemPrivilegeName(uint8_t number);

// The object name that stands for every table, and the field list for every
// field.
extern const char* const AllObjectsName;

// ---- Privilege rows of the logged-on user's groups ----

class TInternalObjPriv : public rtl::TCollectionItem {
public:
    static rtl::TPersistentClass StaticClass();
    rtl::TPersistentClass ClassType() const override { return StaticClass(); }

    bool GrantOption = false;
    uint32_t PrivilegeID = 0; // stored value
    int32_t ObjectID = 0;
    bool AllFields = false;
    rtl::TStringList FieldNameList;
    int32_t ObjectType = 0;
};

class TInternalObjPrivs : public rtl::TCollection {
public:
    TInternalObjPrivs() : TCollection(TInternalObjPriv::StaticClass()) {}
    TInternalObjPriv* Add() { return static_cast<TInternalObjPriv*>(TCollection::Add()); }
    TInternalObjPriv* Items(int32_t index) const {
        return static_cast<TInternalObjPriv*>(GetItem(index));
    }
    // The OR of the stored values of the rows whose ObjectID is 1.
    uint32_t Combined() const;
};

class TInternalSysPriv : public rtl::TCollectionItem {
public:
    static rtl::TPersistentClass StaticClass();
    rtl::TPersistentClass ClassType() const override { return StaticClass(); }

    bool GrantOption = false;
    uint32_t PrivilegeID = 0; // stored value
};

class TInternalSysPrivs : public rtl::TCollection {
public:
    TInternalSysPrivs() : TCollection(TInternalSysPriv::StaticClass()) {}
    TInternalSysPriv* Add() { return static_cast<TInternalSysPriv*>(TCollection::Add()); }
    TInternalSysPriv* Items(int32_t index) const {
        return static_cast<TInternalSysPriv*>(GetItem(index));
    }
    // The OR of every row's stored value.
    uint32_t Combined() const;
};

class TInternalPrivileges {
public:
    void Clear();

    TInternalObjPrivs ObjectPrivs;
    TInternalSysPrivs SystemPrivs;
};

// ---- Effective rights ----

class TObjectPrivilege : public rtl::TCollectionItem {
public:
    static rtl::TPersistentClass StaticClass();
    rtl::TPersistentClass ClassType() const override { return StaticClass(); }
    void Assign(const rtl::TPersistent& Source) override;

    bool Marked = false;        // carried along by Assign only
    std::string FieldNamesText; // comma text of field names, or "ALL"
    std::string ObjectName;     // a table name, or "ALL" for every table
    uint8_t Privilege = 0;      // object privilege number 1 to 8
    uint8_t ObjectType = 0;     // 1 for tables
};

class TObjectPrivileges : public rtl::TCollection {
public:
    TObjectPrivileges() : TCollection(TObjectPrivilege::StaticClass()) {}
    TObjectPrivilege* Add() { return static_cast<TObjectPrivilege*>(TCollection::Add()); }
    TObjectPrivilege* Items(int32_t index) const {
        return static_cast<TObjectPrivilege*>(GetItem(index));
    }
    // Object names are compared the way tables are found: ignoring case.
    TObjectPrivilege* Find(uint8_t objectType, const std::string& objectName,
                           uint8_t privilege) const;
    bool HasObject(uint8_t objectType, const std::string& objectName) const;
    // A table right: the table's own entry; only when the table has no entry
    // at all, the entry for every table.
    TObjectPrivilege* FindTableRight(const std::string& tableName, uint8_t privilege) const;
};

class TSystemPrivilege : public rtl::TCollectionItem {
public:
    static rtl::TPersistentClass StaticClass();
    rtl::TPersistentClass ClassType() const override { return StaticClass(); }
    void Assign(const rtl::TPersistent& Source) override;

    bool Marked = false;   // carried along by Assign only
    uint8_t Privilege = 0; // system privilege number 1 to 4
};

class TSystemPrivileges : public rtl::TCollection {
public:
    TSystemPrivileges() : TCollection(TSystemPrivilege::StaticClass()) {}
    TSystemPrivilege* Add() { return static_cast<TSystemPrivilege*>(TCollection::Add()); }
    TSystemPrivilege* Items(int32_t index) const {
        return static_cast<TSystemPrivilege*>(GetItem(index));
    }
    TSystemPrivilege* Find(uint8_t privilege) const;
};

// The logged-on group's effective rights.
class TPrivileges {
public:
    void Clear();

    TSystemPrivileges SystemPrivileges;
    TObjectPrivileges ObjectPrivileges;
    std::string GroupName;
};

// ---- Record layout ----
//
// offset 0: status (1 = live), 1: 0, 2: owner value, 6: record identifier,
// 10: update counter, 14: one null flag per field (1 = has a value), then
// the fields' data areas. Integers are little-endian.

enum : int32_t {
    RecordStatusOffset = 0,
    RecordOwnerOffset = 2,
    RecordIdOffset = 6,
    RecordUpdateCountOffset = 10,
    RecordHeaderSize = 14,
};
constexpr uint8_t RecordStatusLive = 1;
constexpr uint16_t RecordUsage = 9; // the usage of a table's record blocks

// TableId x 16 + the record usage: what a record of the table carries.
uint32_t RecordOwnerValue(uint16_t tableId);
// Whether the record is live and carries the table's owner value.
bool IsTableRecord(const uint8_t* record, uint16_t tableId);

uint32_t ReadRecordInt(const uint8_t* record, int32_t offset);
void WriteRecordInt(uint8_t* record, int32_t offset, uint32_t value);

// A blob field's data area: head block address, length, and in the 16-byte
// form (format versions above 2) the compression mode and information.
struct TBlobReference {
    uint32_t Head = 0; // 0 when there is no chain
    uint32_t Length = 0;
    TDataCompressionMode Mode = dcNone;
    uint32_t Info = 0;
};

class TInternalFieldItem;

TBlobReference ReadBlobReference(const uint8_t* record, const TInternalFieldItem& field);
// Also sets the field's null flag: 1 exactly when the length is not 0.
void WriteBlobReference(uint8_t* record, const TInternalFieldItem& field,
                        const TBlobReference& reference);

// ---- Field types ----

// The stored size of a type's data (only the low seven bits of the type
// count); 0 for text and byte fields, which keep the size the definer gives.
int32_t DefaultFieldSize(data::TFieldType type, int32_t formatVersion);
bool IsTextFieldType(data::TFieldType type);
bool IsBlobFieldType(data::TFieldType type);
// The types a table may hold.
bool IsStorableFieldType(data::TFieldType type);

// The largest data size of a text or byte field: a text's size marker is
// 16 bits.
constexpr int32_t MaxFieldDataSize = 65535;
// The field map has one entry per physical field number.
constexpr int32_t MaxFieldCount = 255;

class TInternalFieldItem : public rtl::TCollectionItem {
public:
    static rtl::TPersistentClass StaticClass();
    rtl::TPersistentClass ClassType() const override { return StaticClass(); }

    // From another field item: everything but CompressionMode, the type
    // through its validating setter.
    void Assign(const rtl::TPersistent& Source) override;

    data::TFieldType GetDataType() const { return DataType; }
    // Refuses a type a table cannot hold (code 10000) and keeps the old one;
    // otherwise FieldSize becomes the type's default size.
    void SetDataType(data::TFieldType value);
    // The size a user sees: without the terminator for texts, in characters
    // for wide texts.
    int32_t DisplaySize() const;

    std::string FieldName;
    int32_t FieldNo = 0;
    int32_t FieldIndex = 0; // physical number, 0 to n - 1
    int32_t FieldSize = 0;
    int32_t NumDecimalPlaces = 0;
    bool Required = false;
    int32_t SizeMarkerOffset = 0;
    int32_t DataOffset = 0;
    int32_t NullFlagOffset = 0;
    bool IsVariable = false;
    int32_t FieldGeneratorID = 0;
    bool Hidden = false;
    TDataCompressionMode CompressionMode = dcNone;

    std::string AliasName;   // the data set's name for the field
    uint32_t Privileges = 0; // privilege bits granted on the field

private:
    int32_t FormatVersion() const;

    data::TFieldType DataType = data::ftUnknown;
};

// A table's fields and its record layout.
class TInternalFields : public rtl::TCollection {
public:
    TInternalFields() : TInternalFields(TInternalFieldItem::StaticClass()) {}

    // A new field with a random FieldGeneratorID.
    TInternalFieldItem* Add();
    TInternalFieldItem* Items(int32_t position) const {
        return static_cast<TInternalFieldItem*>(GetItem(position));
    }
    // The first field of that name, ignoring case; nullptr when none.
    TInternalFieldItem* FindField(const std::string& name) const;

    // Lays the fields out in collection order and sets RecordSize. A text or
    // byte field larger than MaxFieldDataSize is refused (code 9606).
    void SetDefaultOffsets();
    // Sets HasBlobs, AutoIncIndex and FieldMap. More than MaxFieldCount fields
    // are refused (code 9492); a repeated or out-of-range FieldIndex fails the
    // consistency check.
    void BuildFieldMap();
    TInternalFieldItem* GetField(int32_t fieldIndex) const;
    int32_t FieldPosition(int32_t fieldIndex) const;

    void Assign(const rtl::TPersistent& Source) override;

    int32_t RecordSize = 0;
    bool HasBlobs = false;
    int32_t AutoIncIndex = -1;
    std::array<int32_t, MaxFieldCount> FieldMap{};
    int32_t FormatVersion = 0;

protected:
    explicit TInternalFields(rtl::TPersistentClass itemClass) : TCollection(itemClass) {}
};

// A field of a search: whether it is a key field of the chosen index and
// whether that key field sorts descending.
class TSearchFieldItem : public TInternalFieldItem {
public:
    static rtl::TPersistentClass StaticClass();
    rtl::TPersistentClass ClassType() const override { return StaticClass(); }
    void Assign(const rtl::TPersistent& Source) override;

    bool InIndex = false;
    bool Descending = false;
};

class TSearchFields : public TInternalFields {
public:
    TSearchFields() : TInternalFields(TSearchFieldItem::StaticClass()) {}
    TSearchFieldItem* Items(int32_t position) const {
        return static_cast<TSearchFieldItem*>(GetItem(position));
    }
    // From other search fields: the items one by one, nothing else.
    void Assign(const rtl::TPersistent& Source) override;
};

// ---- Records of a table ----

// A blob value held in memory for a field, and for a record when tagged.
class TBlob : public rtl::TCollectionItem {
public:
    static rtl::TPersistentClass StaticClass();
    rtl::TPersistentClass ClassType() const override { return StaticClass(); }

    uint32_t BufferTag = 0; // the record's address; 0 for the current record's entries
    int32_t FieldIndex = 0; // physical field number
    bool NeedsReload = false;
    rtl::TMemoryStream Data;
};

class TBlobMgr : public rtl::TCollection {
public:
    TBlobMgr() : TCollection(TBlob::StaticClass()) {}
    TBlob* Add() { return static_cast<TBlob*>(TCollection::Add()); }
    TBlob* Items(int32_t index) const { return static_cast<TBlob*>(GetItem(index)); }
    // The first blob of the field; with a tag other than 0 only one so tagged.
    TBlob* FindBlob(uint32_t bufferTag, int32_t fieldIndex) const;
    void MarkAllStale();
};

// The data set's gateway to its table's records, one per block of the
// record interface, with a copy of the current record.
class TRecordMgr : public TUdbObject {
public:
    // Only before Open (or after Close).
    void SetRecordSize(int32_t size);
    int32_t GetRecordSize() const { return RecordSize; }
    // Refuses a field layout that reaches past the record (a damaged
    // definition) with the corruption code.
    void Open(TBaseIOInterface* io);
    void Close();

    uint32_t AppendRecord(const uint8_t* data);
    void ReadRecord(uint32_t address, uint8_t* dest, bool makeCurrent);
    void WriteRecord(uint32_t address, const uint8_t* data);
    void DeleteRecord(uint32_t address);
    void CopyCurrentRecord(uint8_t* dest) const;

    TBaseIOInterface* IOInterface = nullptr; // not owned
    TBlobMgr Blobs;
    TInternalFields Fields;
    std::vector<uint8_t> RecordBuffer; // the current record

private:
    void CheckOpen(const char* caller) const;
    void CheckLayout() const;

    int32_t RecordSize = 0;
};

// ---- Read-ahead ----

class TReadAheadBufferItem : public rtl::TCollectionItem {
public:
    static rtl::TPersistentClass StaticClass();
    rtl::TPersistentClass ClassType() const override { return StaticClass(); }

    uint8_t* RecordBuffer = nullptr; // owned by the buffer
    uint8_t* KeyBuffer = nullptr;
    int32_t RecNo = 0; // 1-based position in index order
    uint32_t RecordAddress = 0;
};

// Records and their keys read in index order ahead of the cursor, valid for
// a lifetime measured on the 64-bit monotonic millisecond clock. Buffer
// pairs stay allocated across resets.
class TReadAheadBuffer : public rtl::TCollection {
public:
    TReadAheadBuffer() : TCollection(TReadAheadBufferItem::StaticClass()) {}

    void Setup(int32_t recordBufferSize, int32_t keyBufferSize, uint32_t lifetime);
    TReadAheadBufferItem* AddItem();
    void Reset();
    void FreeBuffers();

    TReadAheadBufferItem* Items(int32_t index) const {
        return static_cast<TReadAheadBufferItem*>(GetItem(index));
    }
    TReadAheadBufferItem* LastItem() const { return Count() ? Items(Count() - 1) : nullptr; }
    // The last item with the address, searching from the end; -1 when none.
    int32_t IndexOfAddress(uint32_t address) const;
    TReadAheadBufferItem* FindByAddress(uint32_t address) const;
    TReadAheadBufferItem* NextAfter(uint32_t address) const;
    TReadAheadBufferItem* PriorBefore(uint32_t address) const;
    // Whether the items are still fresh at now (GetTickCount64); when not,
    // the buffer is reset.
    bool InRange(uint64_t now);

    int32_t GetCursor() const { return Cursor; }
    int32_t PairCount() const { return static_cast<int32_t>(RecordBuffers.size()); }
    int32_t GetKeyBufferSize() const { return KeyBufferSize; }

    uint64_t FillTime = 0; // tick count of the last fill
    uint32_t Lifetime = 0; // milliseconds
    int32_t RecordCount = 0;
    bool RecordCountValid = false;

private:
    int32_t RecordBufferSize = 0;
    int32_t KeyBufferSize = 0;
    int32_t Cursor = 0; // pairs handed out since the last reset
    std::vector<std::unique_ptr<uint8_t[]>> RecordBuffers;
    std::vector<std::unique_ptr<uint8_t[]>> KeyBuffers;
};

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
    static rtl::TPersistentClass StaticClass();
    rtl::TPersistentClass ClassType() const override { return StaticClass(); }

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
