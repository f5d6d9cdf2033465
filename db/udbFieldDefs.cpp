/*
 * Lays out table records as byte buffers and describes their fields. Free functions read and write
 * header integers and blob references, the latter at the offsets held by a field item. A field
 * list hands out those offsets in SetDefaultOffsets, which also yields RecordSize, while
 * BuildFieldMap links each FieldIndex to a position in the list. BuildFieldMap has to run before
 * GetField or FieldPosition, since both read FieldMap. Copying a list with TInternalFields::Assign
 * clears the record size and the blob and auto-increment marks, so both steps are due again.
 */
#include "udbFieldDefs.h"

#include "platform/rtl/CodePage.h"

#include <mutex>
#include <random>

namespace udb {

// ---- Record layout ----

uint32_t ReadRecordInt(const uint8_t* record, int32_t offset) {
    return LoadBlockInt(record + offset);
}

void WriteRecordInt(uint8_t* record, int32_t offset, uint32_t value) {
    StoreBlockInt(record + offset, value);
}

// Table 3, for example, gives 48 + RecordUsage, so a match on this one integer checks table and
// usage together.
uint32_t RecordOwnerValue(uint16_t tableId) {
    return uint32_t(tableId) * 16 + RecordUsage;
}

bool IsTableRecord(const uint8_t* record, uint16_t tableId) {
    return record[RecordStatusOffset] == RecordStatusLive &&
           ReadRecordInt(record, RecordOwnerOffset) == RecordOwnerValue(tableId);
}

// Compares status, owner and id from the header only; two records with different field data can
// still count as the same.
bool SameRecord(const uint8_t* a, const uint8_t* b) {
    return a[RecordStatusOffset] == b[RecordStatusOffset] &&
           ReadRecordInt(a, RecordOwnerOffset) == ReadRecordInt(b, RecordOwnerOffset) &&
           ReadRecordInt(a, RecordIdOffset) == ReadRecordInt(b, RecordIdOffset);
}

namespace {
// These offsets count from the field's DataOffset, not from the start of the record.
enum : int32_t { BlobHeadAt = 0, BlobLengthAt = 4, BlobModeAt = 8, BlobInfoAt = 12 };
constexpr int32_t ShortBlobReferenceSize = 8;
} // namespace

// A field of 8 bytes holds just head and length, so Mode and Info then keep the defaults of
// TBlobReference. Reading them anyway would run into the next field.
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
    // The flag is 1 when there is data, so a blob of length zero is marked the same way as a null
    // one.
    record[field.NullFlagOffset] = reference.Length != 0 ? 1 : 0;
}

// ---- TInternalFieldItem ----

RTL_DEFINE_CLASS(TInternalFieldItem, rtl::TCollectionItem);

// Yields 0 for an item that belongs to no TInternalFields list.
int32_t TInternalFieldItem::FormatVersion() const {
    auto* fields = dynamic_cast<const TInternalFields*>(Collection());
    return fields ? fields->FormatVersion : 0;
}

// Also resets FieldSize to the type's default, so a size of one's own must be set after the type.
void TInternalFieldItem::SetDataType(data::TFieldType value) {
    if (!IsStorableFieldType(value))
        RaiseUdbError(0x2710, "TInternalFieldItem.SetDataType", FieldTypeName(value));
    DataType = value;
    FieldSize = DefaultFieldSize(value, FormatVersion());
}

// Text sizes include one extra character: a string with FieldSize 21 shows 20, and a wide string
// with FieldSize 42 shows (42 - 2) / 2 = 20.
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
    // Has to come before FieldSize is copied, because SetDataType overwrites the size. An unknown
    // source type leaves the current type in place.
    if (source->DataType != data::ftUnknown) SetDataType(source->DataType);
    FieldSize = source->FieldSize;
    NumDecimalPlaces = source->NumDecimalPlaces;
    Required = source->Required;
    SizeMarkerOffset = source->SizeMarkerOffset;
    DataOffset = source->DataOffset;
    NullFlagOffset = source->NullFlagOffset;
    IsVariable = source->IsVariable;
    // The copy takes over the source's identifier, replacing the fresh one that Add gave it.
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
    // Each draw changes the generator's state, so concurrent callers must take turns.
    std::lock_guard guard(lock);
    return std::uniform_int_distribution<int32_t>(0, 2147483646)(generator);
}
} // namespace

TInternalFieldItem* TInternalFields::Add() {
    auto* item = static_cast<TInternalFieldItem*>(TCollection::Add());
    item->FieldGeneratorID = NewFieldGeneratorID();
    return item;
}

// Ignores case and returns the first match in list order, or null when there is none.
TInternalFieldItem* TInternalFields::FindField(const std::string& name) const {
    for (int32_t i = 0; i < Count(); ++i)
        if (rtl::AnsiSameText(Items(i)->FieldName, name)) return Items(i);
    return nullptr;
}

// After the header come one null flag byte per field, then the data in list order, with a 2-byte
// size marker before each text. With header size H, a string of FieldSize 21 followed by a 4-byte
// field gives flags at H and H+1, marker at H+2, text at H+4, the second field at H+25 and
// RecordSize H+29.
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
            // Only text and ftBytes fields keep their own size; other types return to the default
            // for this list's format version.
            if (type != data::ftBytes) item.FieldSize = DefaultFieldSize(type, FormatVersion);
            item.SizeMarkerOffset = 0;
            item.DataOffset = offset;
        }
        offset = item.DataOffset + item.FieldSize;
        item.NullFlagOffset = RecordHeaderSize + i;
    }
    RecordSize = offset;
}

// Requires the FieldIndex values to be a permutation of 0 to Count() - 1. Items with indexes 2, 0,
// 1 give FieldMap[2] = 0, FieldMap[0] = 1 and FieldMap[1] = 2.
void TInternalFields::BuildFieldMap() {
    if (Count() > MaxFieldCount)
        RaiseUdbError(0x2514, "TInternalFields.BuildFieldMap", rtl::IntToStr(Count()));
    AutoIncIndex = -1;
    for (int32_t i = 0; i < Count(); ++i) {
        data::TFieldType type = Items(i)->GetDataType();
        if (!HasBlobs && IsBlobFieldType(type)) HasBlobs = true;
        // Stores the FieldIndex, not the list position; with several such fields the last one
        // wins.
        if (type == data::ftAutoInc) AutoIncIndex = Items(i)->FieldIndex;
    }
    // The value -1 marks a free slot, which is how the loop below detects a repeated index.
    FieldMap.fill(-1);
    for (int32_t i = 0; i < Count(); ++i) {
        int32_t fieldIndex = Items(i)->FieldIndex;
        UDB_ASSERT(fieldIndex >= 0 && fieldIndex < Count(), "Invalid field index");
        UDB_ASSERT(FieldMap[fieldIndex] < 0, "Field indexes degenerate");
        FieldMap[fieldIndex] = i;
    }
}

int32_t TInternalFields::FieldPosition(int32_t fieldIndex) const {
    UDB_ASSERT(fieldIndex >= 0 && fieldIndex < Count(), "Invalid field index in GetField");
    return FieldMap[fieldIndex];
}

TInternalFieldItem* TInternalFields::GetField(int32_t fieldIndex) const {
    return Items(FieldPosition(fieldIndex));
}

void TInternalFields::Assign(const rtl::TPersistent& Source) {
    if (auto* source = dynamic_cast<const TInternalFields*>(&Source)) {
        // Clear would otherwise empty the source before it is copied.
        if (source == this) return;
        Clear();
        // Must precede the items, whose SetDataType reads the version through their list.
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

RTL_DEFINE_CLASS(TSearchFieldItem, TInternalFieldItem);

// A plain field item as source leaves InIndex unchanged.
void TSearchFieldItem::Assign(const rtl::TPersistent& Source) {
    TInternalFieldItem::Assign(Source);
    if (auto* source = dynamic_cast<const TSearchFieldItem*>(&Source)) InIndex = source->InIndex;
}

// Copies the items but not FormatVersion or FieldMap, so the copy needs BuildFieldMap before
// lookups by field index.
void TSearchFields::Assign(const rtl::TPersistent& Source) {
    auto* source = dynamic_cast<const TSearchFields*>(&Source);
    if (!source) return TInternalFields::Assign(Source);
    if (source == this) return;
    Clear();
    for (int32_t i = 0; i < source->Count(); ++i)
        Add()->Assign(*source->Items(i));
}

} // namespace udb
