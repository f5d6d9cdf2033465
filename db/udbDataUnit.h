// Records and the rights to them: the privilege codes and the collections
// that hold a logged-on group's rights, the byte layout of a stored record
// and of a blob reference, and the field collection that computes a table's
// record layout. Layouts are file formats: offsets and sizes never change.
#pragma once

#include "platform/data/FieldTypes.h"
#include "platform/rtl/Classes.h"
#include "udbComp.h"

#include <array>
#include <cstdint>
#include <string>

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

} // namespace udb
