#include "udbDataUnit.h"

#include "platform/rtl/CodePage.h"
#include "udbCommon.h"
#include "udbConsts.h"

#include <mutex>
#include <random>

namespace udb {

namespace {

constexpr const char* Unit = "udbDataUnit";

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

template <size_t N> uint8_t NumberOf(const TPrivilegeRow (&rows)[N], uint32_t storedValue) {
    for (size_t i = 1; i < N; ++i)
        if (rows[i].Value == storedValue) return static_cast<uint8_t>(i);
    return 0;
}

template <size_t N> uint32_t ValueOf(const TPrivilegeRow (&rows)[N], uint8_t number) {
    uint8_t n = number & 0x7F;
    return n < N ? rows[n].Value : 0;
}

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

void TObjectPrivilege::Assign(const rtl::TPersistent& Source) {
    auto* source = dynamic_cast<const TObjectPrivilege*>(&Source);
    if (!source) return TCollectionItem::Assign(Source);
    Marked = source->Marked;
    FieldNamesText = source->FieldNamesText;
    ObjectName = source->ObjectName;
    Privilege = source->Privilege;
    ObjectType = source->ObjectType;
}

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

TObjectPrivilege* TObjectPrivileges::FindTableRight(const std::string& tableName,
                                                    uint8_t privilege) const {
    if (TObjectPrivilege* own = Find(TableObjectType, tableName, privilege)) return own;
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

uint32_t RecordOwnerValue(uint16_t tableId) {
    return uint32_t(tableId) * 16 + RecordUsage;
}

bool IsTableRecord(const uint8_t* record, uint16_t tableId) {
    return record[RecordStatusOffset] == RecordStatusLive &&
           ReadRecordInt(record, RecordOwnerOffset) == RecordOwnerValue(tableId);
}

namespace {
enum : int32_t { BlobHeadAt = 0, BlobLengthAt = 4, BlobModeAt = 8, BlobInfoAt = 12 };
constexpr int32_t ShortBlobReferenceSize = 8;
} // namespace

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

void WriteBlobReference(uint8_t* record, const TInternalFieldItem& field,
                        const TBlobReference& reference) {
    uint8_t* area = record + field.DataOffset;
    WriteRecordInt(area, BlobHeadAt, reference.Head);
    WriteRecordInt(area, BlobLengthAt, reference.Length);
    if (field.FieldSize > ShortBlobReferenceSize) {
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
        return formatVersion > 2 ? 16 : 8;
    default:
        return 0;
    }
}

bool IsTextFieldType(data::TFieldType type) {
    return type == data::ftString || type == data::ftWideString;
}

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

int32_t TInternalFieldItem::FormatVersion() const {
    auto* fields = dynamic_cast<const TInternalFields*>(Collection());
    return fields ? fields->FormatVersion : 0;
}

void TInternalFieldItem::SetDataType(data::TFieldType value) {
    if (!IsStorableFieldType(value))
        RaiseUdbError(0x2710, "TInternalFieldItem.SetDataType", FieldTypeName(value));
    DataType = value;
    FieldSize = DefaultFieldSize(value, FormatVersion());
}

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
    if (source->DataType != data::ftUnknown) SetDataType(source->DataType);
    FieldSize = source->FieldSize;
    NumDecimalPlaces = source->NumDecimalPlaces;
    Required = source->Required;
    SizeMarkerOffset = source->SizeMarkerOffset;
    DataOffset = source->DataOffset;
    NullFlagOffset = source->NullFlagOffset;
    IsVariable = source->IsVariable;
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

void TInternalFields::SetDefaultOffsets() {
    int32_t offset = RecordHeaderSize + Count();
    for (int32_t i = 0; i < Count(); ++i) {
        TInternalFieldItem& item = *Items(i);
        data::TFieldType type = item.GetDataType();
        bool sized = IsTextFieldType(type) || type == data::ftBytes;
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

void TInternalFields::BuildFieldMap() {
    if (Count() > MaxFieldCount)
        RaiseUdbError(0x2514, "TInternalFields.BuildFieldMap", rtl::IntToStr(Count()));
    AutoIncIndex = -1;
    for (int32_t i = 0; i < Count(); ++i) {
        data::TFieldType type = Items(i)->GetDataType();
        if (!HasBlobs && IsBlobFieldType(type)) HasBlobs = true;
        if (type == data::ftAutoInc) AutoIncIndex = Items(i)->FieldIndex;
    }
    FieldMap.fill(-1);
    for (int32_t i = 0; i < Count(); ++i) {
        int32_t fieldIndex = Items(i)->FieldIndex;
        UDB_ASSERT(fieldIndex >= 0 && fieldIndex < Count(), "Invalid field index", Unit);
        UDB_ASSERT(FieldMap[fieldIndex] < 0, "Field indexes degenerate", Unit);
        FieldMap[fieldIndex] = i;
    }
}

int32_t TInternalFields::FieldPosition(int32_t fieldIndex) const {
    UDB_ASSERT(fieldIndex >= 0 && fieldIndex < Count(), "Invalid field index in GetField", Unit);
    return FieldMap[fieldIndex];
}

TInternalFieldItem* TInternalFields::GetField(int32_t fieldIndex) const {
    return Items(FieldPosition(fieldIndex));
}

void TInternalFields::Assign(const rtl::TPersistent& Source) {
    if (auto* source = dynamic_cast<const TInternalFields*>(&Source)) {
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
    RecordSize = 0;
    HasBlobs = false;
    AutoIncIndex = -1;
}

// ---- Search fields ----

rtl::TPersistentClass TSearchFieldItem::StaticClass() {
    return rtl::DefineClass<TSearchFieldItem, TInternalFieldItem>("TSearchFieldItem");
}

void TSearchFieldItem::Assign(const rtl::TPersistent& Source) {
    TInternalFieldItem::Assign(Source);
    if (auto* source = dynamic_cast<const TSearchFieldItem*>(&Source)) InIndex = source->InIndex;
}

void TSearchFields::Assign(const rtl::TPersistent& Source) {
    auto* source = dynamic_cast<const TSearchFields*>(&Source);
    if (!source) return TInternalFields::Assign(Source);
    if (source == this) return;
    Clear();
    for (int32_t i = 0; i < source->Count(); ++i)
        Add()->Assign(*source->Items(i));
}

} // namespace udb
