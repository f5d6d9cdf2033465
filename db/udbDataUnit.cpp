/*
 * Maps stored privilege masks to small numbers and resolves table rights, lays out and moves
 * fixed-size records, buffers read-ahead rows, and keeps table headers behind an on-disk map.
 * TInternalFields assigns offsets and the index-to-position map; TRecordMgr checks that layout on
 * Open, then passes whole records to the IO interface while holding a copy of the current one.
 * TTableHeaderMgr finds a header's address through its map, and TTableHeader edits the header
 * bytes in memory until WriteHeader stores them. Order matters: a record manager needs its record
 * size before Open, and the header manager needs MapAddress before Open.
 */
#include "udbDataUnit.h"

#include "platform/rtl/CodePage.h"
#include "udbCommon.h"
#include "udbConsts.h"

#include <algorithm>
#include <mutex>
#include <random>

namespace udb {

namespace {

constexpr const char* Unit = "udbDataUnit";

// A row's position in its array is the privilege number, so inserting or reordering rows renumbers
// privileges, while Value is the stored bit.
struct TPrivilegeRow {
    uint32_t Value;
    const char* Name;
};

// Row 0 is "None"; rows 1 to n are the numbered privileges.
constexpr TPrivilegeRow ObjectPrivilegeRows[] = {
    {0, "None"},           {2, "Create Object"}, {4, "Delete Object"},
    {8, "Open object"},    {16, "Alter Object"}, {256, "Insert data"},
    {1024, "Delete data"}, {2048, "Read data"},  {4096, "Update data"},
};
constexpr TPrivilegeRow SystemPrivilegeRows[] = {
    {0, "None"}, {1, "View users"}, {2, "Edit users"}, {8, "View groups"}, {16, "Edit groups"},
};

// Exact match only, starting after the "None" row. For object privileges 2048 gives 7, but a
// combination such as 6 (2 and 4 together) matches no row and gives 0.
template <size_t N> uint8_t NumberOf(const TPrivilegeRow (&rows)[N], uint32_t storedValue) {
    for (size_t i = 1; i < N; ++i)
        if (rows[i].Value == storedValue) return static_cast<uint8_t>(i);
    return 0;
}

// The top bit of the number is dropped before the lookup, so 0x87 is read as 7 and gives 2048 for
// objects. A number past the last row gives 0, the same as "None".
template <size_t N> uint32_t ValueOf(const TPrivilegeRow (&rows)[N], uint8_t number) {
    uint8_t n = number & 0x7F;
    return n < N ? rows[n].Value : 0;
}

// Unlike ValueOf this keeps the top bit, so 0x87 lies past the table and yields an empty string.
template <size_t N> std::string NameOf(const TPrivilegeRow (&rows)[N], uint8_t number) {
    return number < N ? rows[number].Name : "";
}

constexpr uint8_t TableObjectType = 1;

} // namespace

const char* const AllObjectsName = "ALL";

uint8_t ObjectPrivilegeNumber(uint32_t storedValue) {
    return NumberOf(ObjectPrivilegeRows, storedValue);
}
uint32_t ObjectPrivilegeValue(uint8_t number) {
    return ValueOf(ObjectPrivilegeRows, number);
}
uint8_t SystemPrivilegeNumber(uint32_t storedValue) {
    return NumberOf(SystemPrivilegeRows, storedValue);
}
uint32_t SystemPrivilegeValue(uint8_t number) {
    return ValueOf(SystemPrivilegeRows, number);
}
std::string ObjectPrivilegeName(uint8_t number) {
    return NameOf(ObjectPrivilegeRows, number);
}
std::string SystemPrivilegeName(uint8_t number) {
    return NameOf(SystemPrivilegeRows, number);
}

// ---- Privilege rows ----

rtl::TPersistentClass TInternalObjPriv::StaticClass() {
    return rtl::DefineClass<TInternalObjPriv, rtl::TCollectionItem>("TInternalObjPriv");
}

// ORs the stored bits together, counting only rows whose ObjectID is 1. Rows of 256 and 2048 give
// 2304; an empty list gives 0.
uint32_t TInternalObjPrivs::Combined() const {
    uint32_t combined = 0;
    for (int32_t i = 0; i < Count(); ++i)
        if (Items(i)->ObjectID == 1) combined |= Items(i)->PrivilegeID;
    return combined;
}

rtl::TPersistentClass TInternalSysPriv::StaticClass() {
    return rtl::DefineClass<TInternalSysPriv, rtl::TCollectionItem>("TInternalSysPriv");
}

uint32_t TInternalSysPrivs::Combined() const {
    uint32_t combined = 0;
    for (int32_t i = 0; i < Count(); ++i)
        combined |= Items(i)->PrivilegeID;
    return combined;
}

void TInternalPrivileges::Clear() {
    ObjectPrivs.Clear();
    SystemPrivs.Clear();
}

// ---- Effective rights ----

rtl::TPersistentClass TObjectPrivilege::StaticClass() {
    return rtl::DefineClass<TObjectPrivilege, rtl::TCollectionItem>("TObjectPrivilege");
}

// A source of another class goes to the inherited Assign, so this item's own fields are copied
// only between two TObjectPrivilege items.
void TObjectPrivilege::Assign(const rtl::TPersistent& Source) {
    auto* source = dynamic_cast<const TObjectPrivilege*>(&Source);
    if (!source) return TCollectionItem::Assign(Source);
    Marked = source->Marked;
    FieldNamesText = source->FieldNamesText;
    ObjectName = source->ObjectName;
    Privilege = source->Privilege;
    ObjectType = source->ObjectType;
}

// All three parts must match; the name comparison ignores case. The first matching row wins, and
// the returned item still belongs to the collection.
TObjectPrivilege* TObjectPrivileges::Find(uint8_t objectType, const std::string& objectName,
                                          uint8_t privilege) const {
    for (int32_t i = 0; i < Count(); ++i) {
        TObjectPrivilege* item = Items(i);
        if (item->ObjectType == objectType && item->Privilege == privilege &&
            rtl::AnsiSameText(item->ObjectName, objectName))
            return item;
    }
    return nullptr;
}

bool TObjectPrivileges::HasObject(uint8_t objectType, const std::string& objectName) const {
    for (int32_t i = 0; i < Count(); ++i)
        if (Items(i)->ObjectType == objectType &&
            rtl::AnsiSameText(Items(i)->ObjectName, objectName))
            return true;
    return false;
}

// A table with rows of its own is judged by those alone; the ALL rows serve only tables that have
// none. If ALL holds rights 5 and 7 and a table has a row for 7 only, asking for 5 on that table
// returns null, while a table without rows gets the ALL row for 5.
TObjectPrivilege* TObjectPrivileges::FindTableRight(const std::string& tableName,
                                                    uint8_t privilege) const {
    if (TObjectPrivilege* own = Find(TableObjectType, tableName, privilege)) return own;
    // This test must come before the ALL lookup; without it a table's own narrower rights would be
    // widened by the ALL rows.
    if (HasObject(TableObjectType, tableName)) return nullptr;
    return Find(TableObjectType, AllObjectsName, privilege);
}

rtl::TPersistentClass TSystemPrivilege::StaticClass() {
    return rtl::DefineClass<TSystemPrivilege, rtl::TCollectionItem>("TSystemPrivilege");
}

void TSystemPrivilege::Assign(const rtl::TPersistent& Source) {
    auto* source = dynamic_cast<const TSystemPrivilege*>(&Source);
    if (!source) return TCollectionItem::Assign(Source);
    Marked = source->Marked;
    Privilege = source->Privilege;
}

TSystemPrivilege* TSystemPrivileges::Find(uint8_t privilege) const {
    for (int32_t i = 0; i < Count(); ++i)
        if (Items(i)->Privilege == privilege) return Items(i);
    return nullptr;
}

void TPrivileges::Clear() {
    SystemPrivileges.Clear();
    ObjectPrivileges.Clear();
}

// ---- Record layout ----

uint32_t ReadRecordInt(const uint8_t* record, int32_t offset) {
    const uint8_t* p = record + offset;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void WriteRecordInt(uint8_t* record, int32_t offset, uint32_t value) {
    uint8_t* p = record + offset;
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(value >> (8 * i));
}

// The table ID is shifted up by four bits and the usage code added, so table 5 gives 80 plus
// RecordUsage. Widening to 32 bits first keeps the largest 16-bit ID from overflowing.
uint32_t RecordOwnerValue(uint16_t tableId) {
    return uint32_t(tableId) * 16 + RecordUsage;
}

// Both the live status and the owner value must match, so a deleted record or one of another table
// is rejected.
bool IsTableRecord(const uint8_t* record, uint16_t tableId) {
    return record[RecordStatusOffset] == RecordStatusLive &&
           ReadRecordInt(record, RecordOwnerOffset) == RecordOwnerValue(tableId);
}

namespace {
// Byte positions inside a blob field's data area. The short form of 8 bytes ends after the length;
// the 16-byte form adds mode and info.
enum : int32_t { BlobHeadAt = 0, BlobLengthAt = 4, BlobModeAt = 8, BlobInfoAt = 12 };
constexpr int32_t ShortBlobReferenceSize = 8;
} // namespace

// In a field of 8 bytes or less Mode and Info keep the defaults of TBlobReference, because reading
// them would run into whatever follows the field in the record.
TBlobReference ReadBlobReference(const uint8_t* record, const TInternalFieldItem& field) {
    const uint8_t* area = record + field.DataOffset;
    TBlobReference reference;
    reference.Head = ReadRecordInt(area, BlobHeadAt);
    reference.Length = ReadRecordInt(area, BlobLengthAt);
    if (field.FieldSize > ShortBlobReferenceSize) {
        reference.Mode = static_cast<TDataCompressionMode>(area[BlobModeAt]);
        reference.Info = ReadRecordInt(area, BlobInfoAt);
    }
    return reference;
}

// Also keeps the null flag in step with the length: a zero length stores flag 0 even if Head is
// set, any other length stores 1.
void WriteBlobReference(uint8_t* record, const TInternalFieldItem& field,
                        const TBlobReference& reference) {
    uint8_t* area = record + field.DataOffset;
    WriteRecordInt(area, BlobHeadAt, reference.Head);
    WriteRecordInt(area, BlobLengthAt, reference.Length);
    if (field.FieldSize > ShortBlobReferenceSize) {
        // Mode takes up four bytes here, though ReadBlobReference reads one. Since the low byte is
        // written first, that one byte holds the mode.
        WriteRecordInt(area, BlobModeAt, reference.Mode);
        WriteRecordInt(area, BlobInfoAt, reference.Info);
    }
    record[field.NullFlagOffset] = reference.Length != 0 ? 1 : 0;
}

// ---- Field types ----

int32_t DefaultFieldSize(data::TFieldType type, int32_t formatVersion) {
    switch (type & 0x7F) {
    case data::ftSmallint:
    case data::ftWord:
        return 2;
    case data::ftInteger:
    case data::ftAutoInc:
        return 4;
    case data::ftBoolean:
        return 1;
    case data::ftFloat:
    case data::ftCurrency:
    case data::ftBCD:
    case data::ftDate:
    case data::ftTime:
    case data::ftDateTime:
    case data::ftLargeint:
        return 8;
    case data::ftBlob:
    case data::ftMemo:
    case data::ftGraphic:
    case data::ftFmtMemo:
        // Formats above 2 store head, length, mode and info, four bytes each; older ones store
        // only head and length. ReadBlobReference tells the two forms apart by this size.
        return formatVersion > 2 ? 16 : 8;
    default:
        return 0;
    }
}

bool IsTextFieldType(data::TFieldType type) {
    return type == data::ftString || type == data::ftWideString;
}

// This and IsStorableFieldType test ranges, so they depend on the numeric order of the field type
// constants.
bool IsBlobFieldType(data::TFieldType type) {
    return type >= data::ftBlob && type <= data::ftFmtMemo;
}

bool IsStorableFieldType(data::TFieldType type) {
    return (type >= data::ftString && type <= data::ftCurrency) ||
           (type >= data::ftDate && type <= data::ftBytes) ||
           (type >= data::ftAutoInc && type <= data::ftFmtMemo) || type == data::ftWideString;
}

// ---- TInternalFieldItem ----

rtl::TPersistentClass TInternalFieldItem::StaticClass() {
    return rtl::DefineClass<TInternalFieldItem, rtl::TCollectionItem>("TInternalFieldItem");
}

// A field outside a TInternalFields collection reports 0, which makes SetDataType give its blob
// types the short 8-byte reference.
int32_t TInternalFieldItem::FormatVersion() const {
    auto* fields = dynamic_cast<const TInternalFields*>(Collection());
    return fields ? fields->FormatVersion : 0;
}

// Raises before changing anything if the type cannot be stored. It overwrites FieldSize as well,
// with 0 for text and bytes, so a caller must set the size after the type.
void TInternalFieldItem::SetDataType(data::TFieldType value) {
    if (!IsStorableFieldType(value))
        RaiseUdbError(0x2710, "TInternalFieldItem.SetDataType", FieldTypeName(value));
    DataType = value;
    FieldSize = DefaultFieldSize(value, FormatVersion());
}

// Gives the length in characters for text. A string field of 11 bytes shows 10, and a wide string
// field of 22 bytes also shows 10, as one two-byte unit is held back and the rest halved.
int32_t TInternalFieldItem::DisplaySize() const {
    switch (DataType) {
    case data::ftString:
        return FieldSize - 1;
    case data::ftWideString:
        return (FieldSize - 2) / 2;
    default:
        return FieldSize;
    }
}

void TInternalFieldItem::Assign(const rtl::TPersistent& Source) {
    auto* source = dynamic_cast<const TInternalFieldItem*>(&Source);
    if (!source) return TCollectionItem::Assign(Source);
    FieldName = source->FieldName;
    FieldNo = source->FieldNo;
    FieldIndex = source->FieldIndex;
    // SetDataType would raise for an unknown type, so such a source leaves this field's type as it
    // was. The call must precede the FieldSize copy below, because it resets the size to the
    // type's default.
    if (source->DataType != data::ftUnknown) SetDataType(source->DataType);
    FieldSize = source->FieldSize;
    NumDecimalPlaces = source->NumDecimalPlaces;
    Required = source->Required;
    SizeMarkerOffset = source->SizeMarkerOffset;
    DataOffset = source->DataOffset;
    NullFlagOffset = source->NullFlagOffset;
    IsVariable = source->IsVariable;
    // Replaces the identifier that Add generated, so a copied field keeps the identifier of its
    // source.
    FieldGeneratorID = source->FieldGeneratorID;
    Hidden = source->Hidden;
    AliasName = source->AliasName;
    Privileges = source->Privileges;
}

// ---- TInternalFields ----

namespace {
// Generator identifiers need only differ between fields; the process's
// random device seeds one shared generator.
int32_t NewFieldGeneratorID() {
    static std::mutex lock;
    static std::mt19937 generator(std::random_device{}());
    // The generator's state is shared by the whole process and mt19937 does no locking of its own,
    // so each draw is made under the mutex.
    std::lock_guard guard(lock);
    return std::uniform_int_distribution<int32_t>(0, 2147483646)(generator);
}
} // namespace

TInternalFieldItem* TInternalFields::Add() {
    auto* item = static_cast<TInternalFieldItem*>(TCollection::Add());
    item->FieldGeneratorID = NewFieldGeneratorID();
    return item;
}

TInternalFieldItem* TInternalFields::FindField(const std::string& name) const {
    for (int32_t i = 0; i < Count(); ++i)
        if (rtl::AnsiSameText(Items(i)->FieldName, name)) return Items(i);
    return nullptr;
}

// Lays a record out as header, one null flag byte per field, then the fields in collection order.
// With H as the header size, an integer, an 11-byte string and a smallint have flags at H to H+2,
// the integer at H+3, the string's size marker at H+7 and data at H+9, the smallint at H+20, and a
// RecordSize of H+22.
void TInternalFields::SetDefaultOffsets() {
    int32_t offset = RecordHeaderSize + Count();
    for (int32_t i = 0; i < Count(); ++i) {
        TInternalFieldItem& item = *Items(i);
        data::TFieldType type = item.GetDataType();
        bool sized = IsTextFieldType(type) || type == data::ftBytes;
        // Only text and bytes fields keep the size they were given, so only they are range
        // checked; the others get their size from DefaultFieldSize below.
        if (sized && (item.FieldSize < 0 || item.FieldSize > MaxFieldDataSize))
            RaiseUdbError(0x2586, "TInternalFields.SetDefaultOffsets", item.FieldName);
        if (IsTextFieldType(type)) {
            item.SizeMarkerOffset = offset;
            item.DataOffset = offset + 2;
        } else {
            if (type != data::ftBytes) item.FieldSize = DefaultFieldSize(type, FormatVersion);
            item.SizeMarkerOffset = 0;
            item.DataOffset = offset;
        }
        offset = item.DataOffset + item.FieldSize;
        item.NullFlagOffset = RecordHeaderSize + i;
    }
    RecordSize = offset;
}

// Builds the lookup from FieldIndex to position in the collection. Indexes 2, 0, 1 in collection
// order give FieldMap[2]=0, FieldMap[0]=1 and FieldMap[1]=2. It must run again after fields or
// their indexes change, since GetField relies on it.
void TInternalFields::BuildFieldMap() {
    if (Count() > MaxFieldCount)
        RaiseUdbError(0x2514, "TInternalFields.BuildFieldMap", rtl::IntToStr(Count()));
    AutoIncIndex = -1;
    for (int32_t i = 0; i < Count(); ++i) {
        data::TFieldType type = Items(i)->GetDataType();
        // HasBlobs is only ever raised here; Assign is what clears it. AutoIncIndex is recomputed
        // on each call, and with several such fields the last one wins.
        if (!HasBlobs && IsBlobFieldType(type)) HasBlobs = true;
        if (type == data::ftAutoInc) AutoIncIndex = Items(i)->FieldIndex;
    }
    FieldMap.fill(-1);
    for (int32_t i = 0; i < Count(); ++i) {
        int32_t fieldIndex = Items(i)->FieldIndex;
        // Range and uniqueness together make the indexes a permutation of 0 to Count()-1, so
        // afterwards no index in that range is left at -1.
        UDB_ASSERT(fieldIndex >= 0 && fieldIndex < Count(), "Invalid field index", Unit);
        UDB_ASSERT(FieldMap[fieldIndex] < 0, "Field indexes degenerate", Unit);
        FieldMap[fieldIndex] = i;
    }
}

int32_t TInternalFields::FieldPosition(int32_t fieldIndex) const {
    UDB_ASSERT(fieldIndex >= 0 && fieldIndex < Count(), "Invalid field index in GetField", Unit);
    return FieldMap[fieldIndex];
}

// Takes the logical field index, not the collection position that Items expects; the two differ as
// soon as fields are reordered.
TInternalFieldItem* TInternalFields::GetField(int32_t fieldIndex) const {
    return Items(FieldPosition(fieldIndex));
}

void TInternalFields::Assign(const rtl::TPersistent& Source) {
    if (auto* source = dynamic_cast<const TInternalFields*>(&Source)) {
        // Assigning to itself must stop here, because the Clear that follows would empty the
        // source too.
        if (source == this) return;
        Clear();
        FormatVersion = source->FormatVersion;
        for (int32_t i = 0; i < source->Count(); ++i) {
            Add()->Assign(*source->Items(i));
            if (i < MaxFieldCount) FieldMap[i] = source->FieldMap[i];
        }
    } else {
        TCollection::Assign(Source);
    }
    // The derived values are not copied. The target needs SetDefaultOffsets or TRecordMgr::Open
    // for its record size, and BuildFieldMap for the blob and auto-increment values.
    RecordSize = 0;
    HasBlobs = false;
    AutoIncIndex = -1;
}

// ---- Search fields ----

rtl::TPersistentClass TSearchFieldItem::StaticClass() {
    return rtl::DefineClass<TSearchFieldItem, TInternalFieldItem>("TSearchFieldItem");
}

// InIndex is copied only from another search item; a plain TInternalFieldItem as source leaves it
// untouched.
void TSearchFieldItem::Assign(const rtl::TPersistent& Source) {
    TInternalFieldItem::Assign(Source);
    if (auto* source = dynamic_cast<const TSearchFieldItem*>(&Source)) InIndex = source->InIndex;
}

// Between two search lists only the items are copied here, not the format version or field map
// that the inherited Assign carries over.
void TSearchFields::Assign(const rtl::TPersistent& Source) {
    auto* source = dynamic_cast<const TSearchFields*>(&Source);
    if (!source) return TInternalFields::Assign(Source);
    if (source == this) return;
    Clear();
    for (int32_t i = 0; i < source->Count(); ++i)
        Add()->Assign(*source->Items(i));
}

// ---- Records of a table ----

rtl::TPersistentClass TBlob::StaticClass() {
    return rtl::DefineClass<TBlob, rtl::TCollectionItem>("TBlob");
}

// A bufferTag of 0 matches any buffer, so the first blob of that field is returned; otherwise both
// the tag and the field must match.
TBlob* TBlobMgr::FindBlob(uint32_t bufferTag, int32_t fieldIndex) const {
    for (int32_t i = 0; i < Count(); ++i) {
        TBlob* blob = Items(i);
        if (blob->FieldIndex == fieldIndex && (bufferTag == 0 || blob->BufferTag == bufferTag))
            return blob;
    }
    return nullptr;
}

void TBlobMgr::MarkAllStale() {
    for (int32_t i = 0; i < Count(); ++i)
        Items(i)->NeedsReload = true;
}

// The size may change only while no buffer exists, that is before Open or after Close, because
// reads and writes copy RecordSize bytes through that buffer.
void TRecordMgr::SetRecordSize(int32_t size) {
    UDB_ASSERT(RecordBuffer.empty(), "Setting record size when buffers set", Unit);
    RecordSize = size;
}

// Requires that the null flag, data and size marker of a field lie after the record header and
// within RecordSize. With a record size of 100, a 4-byte field at offset 98 ends at 102 and is
// refused. Later code indexes records by these offsets without further checks.
void TRecordMgr::CheckLayout() const {
    for (int32_t i = 0; i < Fields.Count(); ++i) {
        const TInternalFieldItem& field = *Fields.Items(i);
        // The offsets are widened to 64 bits so that a huge offset plus size cannot wrap round and
        // pass the test.
        auto inside = [&](int64_t offset, int64_t size) {
            return offset >= RecordHeaderSize && size >= 0 && offset + size <= RecordSize;
        };
        bool fits = inside(field.NullFlagOffset, 1) && inside(field.DataOffset, field.FieldSize) &&
                    (!IsTextFieldType(field.GetDataType()) || inside(field.SizeMarkerOffset, 2));
        if (!fits)
            RaiseUdbError(UDBERR_CORRUPTFILE, "TRecordMgr.Open",
                          "The field " + field.FieldName + " lies outside the record", this);
    }
}

// The layout is checked before the buffer is allocated, so a bad layout leaves the manager closed.
// One TBlob is then created per blob field, marked for reload because no record has been read yet.
void TRecordMgr::Open(TBaseIOInterface* io) {
    if (RecordSize == 0) RaiseUdbError(UDBERR_NOTINITIALIZED, "TRecordMgr.Open", {}, this);
    CheckLayout();
    RecordBuffer.assign(RecordSize, 0);
    IOInterface = io;
    Fields.BuildFieldMap();
    Fields.RecordSize = RecordSize;
    Blobs.Clear();
    for (int32_t i = 0; i < Fields.Count(); ++i) {
        if (!IsBlobFieldType(Fields.Items(i)->GetDataType())) continue;
        TBlob* blob = Blobs.Add();
        blob->FieldIndex = Fields.Items(i)->FieldIndex;
        blob->NeedsReload = true;
    }
}

// IOInterface stays set; it is the empty record buffer that makes CheckOpen refuse further calls.
// The field definitions are gone as well and must be supplied again before reopening.
void TRecordMgr::Close() {
    Fields.Clear();
    Blobs.Clear();
    RecordBuffer.clear();
}

void TRecordMgr::CheckOpen(const char* caller) const {
    if (!IOInterface || RecordBuffer.empty())
        RaiseUdbError(UDBERR_NOTINITIALIZED, caller, {}, this);
}

// The current-record copy is replaced only after the allocation succeeds, so an exception from it
// leaves the previous record in place.
uint32_t TRecordMgr::AppendRecord(const uint8_t* data) {
    CheckOpen("TRecordMgr.AppendRecord");
    uint32_t address = IOInterface->AllocateNewAddress(RecordSize, data);
    std::copy_n(data, RecordSize, RecordBuffer.begin());
    return address;
}

// dest must hold RecordSize bytes. With makeCurrent false only dest is filled, so a caller can
// look at another record without losing the current one or its blobs.
void TRecordMgr::ReadRecord(uint32_t address, uint8_t* dest, bool makeCurrent) {
    CheckOpen("TRecordMgr.ReadRecord");
    IOInterface->ReadBlock(address, RecordSize, dest);
    if (!makeCurrent) return;
    std::copy_n(dest, RecordSize, RecordBuffer.begin());
    // The loaded blobs belong to the record that was current before, so they have to be fetched
    // again for the new one.
    Blobs.MarkAllStale();
}

void TRecordMgr::WriteRecord(uint32_t address, const uint8_t* data) {
    CheckOpen("TRecordMgr.WriteRecord");
    IOInterface->WriteBlock(address, RecordSize, data);
    std::copy_n(data, RecordSize, RecordBuffer.begin());
}

void TRecordMgr::DeleteRecord(uint32_t address) {
    CheckOpen("TRecordMgr.DeleteRecord");
    IOInterface->ReleaseBlock(address, RecordSize);
    Blobs.MarkAllStale();
}

// dest needs room for a whole record; when the manager is closed the buffer is empty and nothing
// is copied.
void TRecordMgr::CopyCurrentRecord(uint8_t* dest) const {
    std::copy(RecordBuffer.begin(), RecordBuffer.end(), dest);
}

// ---- Read-ahead ----

rtl::TPersistentClass TReadAheadBufferItem::StaticClass() {
    return rtl::DefineClass<TReadAheadBufferItem, rtl::TCollectionItem>("TReadAheadBufferItem");
}

// Existing buffers have the old sizes, so they are freed before the new sizes are stored. Negative
// sizes count as 0.
void TReadAheadBuffer::Setup(int32_t recordBufferSize, int32_t keyBufferSize, uint32_t lifetime) {
    FreeBuffers();
    RecordBufferSize = std::max(recordBufferSize, 0);
    KeyBufferSize = std::max(keyBufferSize, 0);
    Lifetime = lifetime;
    FillTime = 0;
    RecordCount = 0;
    RecordCountValid = false;
}

// Cursor is the next buffer pair to hand out. New memory is allocated only when the pool is used
// up; after Reset the earlier pairs are reused. The vectors may grow without harming items, since
// these point to the separately allocated arrays, not into the vectors.
TReadAheadBufferItem* TReadAheadBuffer::AddItem() {
    auto* item = static_cast<TReadAheadBufferItem*>(Add());
    if (Cursor == PairCount()) {
        RecordBuffers.push_back(std::make_unique<uint8_t[]>(RecordBufferSize));
        KeyBuffers.push_back(std::make_unique<uint8_t[]>(KeyBufferSize));
    }
    item->RecordBuffer = RecordBuffers[Cursor].get();
    item->KeyBuffer = KeyBuffers[Cursor].get();
    ++Cursor;
    return item;
}

// Drops the items but keeps the buffers for the next fill, unlike FreeBuffers. Clear has to come
// along with the cursor reset, or old items would share buffers with new ones.
void TReadAheadBuffer::Reset() {
    Clear();
    FillTime = 0;
    Cursor = 0;
}

void TReadAheadBuffer::FreeBuffers() {
    Clear();
    RecordBuffers.clear();
    KeyBuffers.clear();
    Cursor = 0;
}

// Searches from the end, so if an address was added twice the later item is found.
int32_t TReadAheadBuffer::IndexOfAddress(uint32_t address) const {
    for (int32_t i = Count() - 1; i >= 0; --i)
        if (Items(i)->RecordAddress == address) return i;
    return -1;
}

TReadAheadBufferItem* TReadAheadBuffer::FindByAddress(uint32_t address) const {
    int32_t i = IndexOfAddress(address);
    return i >= 0 ? Items(i) : nullptr;
}

// Null means either that the address is not buffered or that it is the last item; the caller
// cannot tell which.
TReadAheadBufferItem* TReadAheadBuffer::NextAfter(uint32_t address) const {
    int32_t i = IndexOfAddress(address);
    return i >= 0 && i + 1 < Count() ? Items(i + 1) : nullptr;
}

TReadAheadBufferItem* TReadAheadBuffer::PriorBefore(uint32_t address) const {
    int32_t i = IndexOfAddress(address);
    // One test covers both misses: -1 for an address not found and 0 for the first item, which has
    // no predecessor.
    return i > 0 ? Items(i - 1) : nullptr;
}

// Has a side effect: an empty or expired buffer is reset before false is returned, so item
// pointers obtained earlier are no longer valid. With a FillTime of 1000 and a Lifetime of 500,
// 1500 still counts as in range and 1501 does not.
bool TReadAheadBuffer::InRange(uint64_t now) {
    if (Count() > 0 && now <= FillTime + Lifetime) return true;
    Reset();
    return false;
}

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

rtl::TPersistentClass TTableHeader::StaticClass() {
    return rtl::DefineClass<TTableHeader, rtl::TCollectionItem>("TTableHeader");
}

// Guards each access to the header bytes. In a 64-byte buffer a 4-byte item at 60 fits and one at
// 61 raises; the 64-bit sum keeps a large offset from wrapping.
void TTableHeader::CheckItem(int32_t offset, int32_t width, const char* caller, bool setter) const {
    UDB_ASSERT(!Buffer.empty(), "Table header buf is not allocated", Unit);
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

void TTableHeader::InternalSetHdrItemDWord(int32_t offset, uint32_t value) {
    CheckItem(offset, 4, "TTableHeader.InternalSetHdrItemDWord", true);
    // An unchanged value does not set Dirty, which spares a write and a new change count that
    // would make other holders drop their cached data.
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

// Slots are checked against the index count stored in the header, so SetIndexCount must come
// before any slot access. A slot holds the root address in its first four bytes and the depth in
// the two after it.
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

// Keeps as much of the old content as fits unless clear is set, and fills the rest with zeros. The
// size field is always stamped again, because ReadHeader compares it with the buffer length.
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

// Replaces the buffer with the stored header, discarding unsaved changes. The change count and
// table ID are taken beforehand, since the read overwrites them.
void TTableHeader::ReadHeader() {
    const char* caller = "TTableHeader.ReadHeader";
    TBaseIOInterface& io = Interface(caller);
    uint32_t heldCount = GetChangeCount();
    uint32_t tableId = GetTableId();
    io.ReadBlock(Address, static_cast<int32_t>(Buffer.size()), Buffer.data());
    Dirty = false;
    // The stored size must equal the buffer, the ID must match if one was held, and the index
    // slots must fit, so later slot access stays inside the buffer.
    bool valid =
        GetHeaderSize() == Buffer.size() && (tableId == 0 || GetTableId() == tableId) &&
        thiFirstIndexSlot + IndexSlotSize * int64_t(GetIndexCount()) <= int64_t(Buffer.size());
    if (!valid)
        RaiseUdbError(UDBERR_CORRUPTHEADER, caller,
                      "The header of table " + rtl::IntToStr(int64_t(tableId)) + " is corrupt");
    // A different change count means the table was written since this copy was read, so its cached
    // data is out of date. A held count of 0 marks a header not read before and drops the cache
    // too.
    if (heldCount == 0 || heldCount != GetChangeCount()) io.InvalidateTableCache(GetTableId());
}

void TTableHeader::WriteHeader() {
    TBaseIOInterface& io = Interface("TTableHeader.WriteHeader");
    // Raising the count is what lets ReadHeader elsewhere notice the change. It is stored
    // directly, as the setter would only mark the header dirty again.
    StoreBlockInt(&Buffer[thiChangeCount], GetChangeCount() + 1);
    io.WriteBlock(Address, static_cast<int32_t>(Buffer.size()), Buffer.data());
    Dirty = false;
}

// Closing can fail on a write, and an exception leaving a destructor would end the process, so an
// rtl::Exception is logged instead.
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
    UDB_ASSERT(IOInterface, "InternalReadMap: IOInterface = nil", Unit);
    IOInterface->ReadBlock(MapAddress, TableMapSize, Map.data());
}

void TTableHeaderMgr::WriteMap() {
    UDB_ASSERT(IOInterface, "InternalReadMap: IOInterface = nil", Unit);
    IOInterface->WriteBlock(MapAddress, TableMapSize, Map.data());
}

// Each pair takes eight bytes, ID first and address second, so pair 3 sits at 24 and 28. Only the
// copy in memory changes until WriteMap runs.
void TTableHeaderMgr::SetPair(int32_t pair, uint32_t id, uint32_t address) {
    StoreBlockInt(&Map[8 * pair], id);
    StoreBlockInt(&Map[8 * pair + 4], address);
}

// The search ends at the first pair with ID 0, so used pairs must stay contiguous. On a miss, slot
// is that first free pair, or -1 if the map is full.
bool TTableHeaderMgr::FindInMap(int32_t tableId, int32_t& slot) const {
    for (slot = 0; slot < TableMapPairs && PairId(slot) != 0; ++slot)
        if (PairId(slot) == uint32_t(tableId)) return true;
    if (slot == TableMapPairs) slot = -1;
    return false;
}

// Picks the lowest free ID: with BaseTableId and BaseTableId+2 taken, the new table gets
// BaseTableId+1. IDs of deleted tables are therefore used again.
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
    // Ends within the array: at least one pair is free, so fewer than TableMapPairs entries can be
    // marked as used.
    while (used[k])
        ++k;
    SetPair(freePair, uint32_t(BaseTableId + k), address);
    WriteMap();
    return BaseTableId + k;
}

// Reads just the start of the header to learn its full size, which callers need before they can
// load or release the block. The range is checked unsigned, so a corrupt large value cannot turn
// negative in the cast.
int32_t TTableHeaderMgr::StoredHeaderSize(uint32_t address, const char* caller) {
    uint8_t start[64];
    IOInterface->ReadBlock(address, sizeof start, start);
    uint32_t size = LoadBlockInt(start + thiHeaderSize);
    if (size < uint32_t(MinTableHeaderSize) || size > uint32_t(MaxTableHeaderSize))
        RaiseUdbError(UDBERR_CORRUPTHEADER, caller,
                      "The table header at " + rtl::IntToStr(int64_t(address)) + " is corrupt");
    return static_cast<int32_t>(size);
}

// Creates the table's header and map entry but does not open it; the caller uses OpenTable with
// the returned ID.
int32_t TTableHeaderMgr::AddTable(int32_t indexCount) {
    const char* caller = "TTableHeaderMgr.AddTable";
    UDB_ASSERT(IOInterface, "InternalReadMap: IOInterface = nil", Unit);
    if (indexCount < 0) RaiseUdbError(UDBERR_INTERNAL, caller, "Invalid index count");
    int32_t size = HeaderBlockSize(indexCount);
    THeaderLockGuard lock(Disk());
    // The map is read again under the lock, so the change builds on the stored state, not on an
    // older copy that would overwrite other entries.
    InternalReadMap();
    // Because used pairs are contiguous, a filled last pair means a full map. Testing it here
    // avoids allocating a block that could not be registered.
    if (PairId(TableMapPairs - 1) != 0) RaiseUdbError(0x2581, caller);
    IOInterface->FirstEmptyValid = false;
    std::vector<uint8_t> zeros(std::max(size, IOInterface->BlockSize), 0);
    uint32_t address = IOInterface->AllocateNewAddress(size, zeros.data());
    UDB_ASSERT(address != 0, "HeaderMgr. AddTable allocate = 0", Unit);
    int32_t id = AddTableHeaderToMap(address);
    TTableHeader header;
    header.Manager = this;
    header.Address = address;
    header.InitializeBuffer(size);
    header.SetIndexCount(uint32_t(indexCount));
    header.SetTableId(uint32_t(id));
    // The buffer began as zeros, so this first write stores a change count of 1, keeping 0 free to
    // mean a header not yet read.
    header.WriteHeader();
    lock.Release();
    return id;
}

void TTableHeaderMgr::DeleteTable(int32_t tableId) {
    const char* caller = "TTableHeaderMgr.DeleteTable";
    UDB_ASSERT(IOInterface, "InternalReadMap: IOInterface = nil", Unit);
    THeaderLockGuard lock(Disk());
    InternalReadMap();
    int32_t slot;
    if (!FindInMap(tableId, slot)) RaiseUdbError(UDBERR_OBJECTNOTFOUND, caller, "Delete table");
    uint32_t address = PairAddress(slot);
    // The size has to be read from the header while the block still belongs to the table;
    // ReleaseBlock needs it below.
    int32_t size = StoredHeaderSize(address, caller);
    // Moves the later pairs down by one, so A, B, C without B becomes A, C and an empty pair. A
    // gap would hide the tables behind it from FindInMap.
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

// Each successful call needs a matching CloseTable. A table already open returns the shared header
// with its count raised and without reading it again.
TTableHeader* TTableHeaderMgr::OpenTable(int32_t tableId) {
    const char* caller = "TTableHeaderMgr.OpenTable";
    if (TTableHeader* open = FindOpenHeader(tableId)) {
        ++open->OpenCount;
        return open;
    }
    UDB_ASSERT(IOInterface, "InternalReadMap: IOInterface = nil", Unit);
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
    try {
        header->Manager = this;
        header->InitializeBuffer(size);
        header->Address = address;
        // Set before ReadHeader so that the stored header is checked against the requested ID.
        header->SetTableId(uint32_t(tableId));
        header->ReadHeader();
    } catch (...) {
        // The item is already in the collection, so a failed open must remove it, or a later
        // OpenTable could find the half-loaded header.
        Delete(header->GetIndex());
        throw;
    }
    header->OpenCount = 1;
    header->Dirty = false;
    return header;
}

// The header is written and deleted only when its last user closes it; after that the pointer is
// invalid.
void TTableHeaderMgr::CloseTable(TTableHeader* header) {
    if (!header)
        RaiseUdbError(UDBERR_INTERNAL, "TTableHeaderMgr.CloseTable",
                      UdbResString(SObjectNotAssigned));
    if (--header->OpenCount > 0) return;
    if (header->Dirty) header->WriteHeader();
    Delete(header->GetIndex());
}

// Ignores open counts, so pointers handed out by OpenTable are invalid afterwards. Headers are
// cleared only once the dirty ones are written, so a failed write leaves them in the collection.
void TTableHeaderMgr::CloseAll() {
    for (int32_t i = 0; i < Count(); ++i)
        if (Items(i)->Dirty) Items(i)->WriteHeader();
    Clear();
}

} // namespace udb
