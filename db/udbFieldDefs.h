// A stored record's byte layout (status, owner, identifier, update counter,
// null flags, then the fields) with blob references, and the field
// collection that computes a table's record layout from its definitions.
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
// Status, owner value and record identifier: the same stored record (its
// fields may have changed since).
bool SameRecord(const uint8_t* a, const uint8_t* b);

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

// ---- Field definitions ----

// The largest data size of a text or byte field: a text's size marker is
// 16 bits.
constexpr int32_t MaxFieldDataSize = 65535;
// The field map has one entry per physical field number.
constexpr int32_t MaxFieldCount = 255;

class TInternalFieldItem : public rtl::TCollectionItem {
public:
    RTL_DECLARE_CLASS;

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
    RTL_DECLARE_CLASS;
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

} // namespace udb
