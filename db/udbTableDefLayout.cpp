// The check of a stored table definition. Every offset and size the record,
// key and header layouts use comes from the definition, so a damaged one
// would read and write outside records and keys: the fields must lie where
// the engine's own layout puts them, key fields must match their table
// fields (or be the hidden record identifier), and the indexes must fit the
// node format and the header's slots.
#include "udbTableMgrUnit.h"

#include "platform/rtl/CodePage.h"

#include <set>

namespace udb {

namespace {

[[noreturn]] void Corrupt(const TTableDef& def, const std::string& what) {
    RaiseUdbError(UDBERR_CORRUPTFILE, "TTableDef.CheckStoredLayout",
                  "Table " + def.TableName + ": " + what);
}

// The largest blob block a definition may ask for.
constexpr int32_t MaxBlobBlockSize = 1 << 20;

void CheckFields(const TTableDef& def) {
    const TInternalFields& fields = def.InternalFields;
    int32_t count = fields.Count();
    if (count > MaxFieldCount) Corrupt(def, "too many fields");
    std::set<int32_t> numbers;
    bool hasBlobs = false;
    for (int32_t i = 0; i < count; ++i) {
        const TInternalFieldItem& field = *fields.Items(i);
        if (field.FieldIndex < 0 || field.FieldIndex >= count ||
            !numbers.insert(field.FieldIndex).second)
            Corrupt(def, "the field number of " + field.FieldName + " is not unique or in range");
        data::TFieldType type = field.GetDataType();
        if (!IsStorableFieldType(type)) Corrupt(def, "the type of " + field.FieldName);
        bool sized = IsTextFieldType(type) || type == data::ftBytes;
        int32_t least = type == data::ftWideString ? 2 : 1;
        if (sized && (field.FieldSize < least || field.FieldSize > MaxFieldDataSize))
            Corrupt(def, "the size of " + field.FieldName);
        hasBlobs = hasBlobs || IsBlobFieldType(type);
    }
    // The stored layout must be the one the engine computes.
    TInternalFields computed;
    computed.Assign(fields);
    computed.SetDefaultOffsets();
    for (int32_t i = 0; i < count; ++i) {
        const TInternalFieldItem& stored = *fields.Items(i);
        const TInternalFieldItem& expected = *computed.Items(i);
        if (stored.NullFlagOffset != expected.NullFlagOffset ||
            stored.DataOffset != expected.DataOffset ||
            stored.SizeMarkerOffset != expected.SizeMarkerOffset ||
            stored.FieldSize != expected.FieldSize)
            Corrupt(def, "the field " + stored.FieldName + " lies outside its place in the record");
    }
    if (def.RecordSize != computed.RecordSize) Corrupt(def, "the record size does not fit");
    if (hasBlobs && !def.UsesBlobs) Corrupt(def, "blob fields without blob storage");
    if (def.UsesBlobs && (def.DefaultBlobSize < 16 || def.DefaultBlobSize > MaxBlobBlockSize))
        Corrupt(def, "the blob block size is out of range");
}

// A key field reads what its table field holds, or is the hidden record
// identifier of the record header.
void CheckKeyField(const TTableDef& def, const TKeyFieldItem& key) {
    const TInternalFieldItem* field = def.InternalFields.FindField(key.FieldName);
    bool fits;
    if (field) {
        fits = key.DataType == field->GetDataType() && key.FieldSize == field->FieldSize &&
               key.RecBufOffset == field->DataOffset &&
               key.NullFlagOffset == field->NullFlagOffset &&
               key.SizeMarkerOffset == field->SizeMarkerOffset;
    } else {
        fits = rtl::AnsiSameText(key.FieldName, RecordIdKeyFieldName) &&
               key.DataType == data::ftInteger && key.FieldSize == 4 &&
               key.RecBufOffset == RecordIdOffset && key.NullFlagOffset == 0;
    }
    if (!fits) Corrupt(def, "the key field " + key.FieldName + " does not match the record");
}

void CheckIndexes(const TTableDef& def) {
    const TInternalIndexDefs& defs = def.InternalIndexDefs;
    int32_t count = defs.Count();
    if (count > (MaxTableHeaderSize - thiFirstIndexSlot) / IndexSlotSize)
        Corrupt(def, "too many indexes");
    std::set<int32_t> slots;
    for (int32_t i = 0; i < count; ++i) {
        const TInternalIndexDef& index = *defs.Items(i);
        if (index.IndexSequence < 0 || index.IndexSequence >= count ||
            !slots.insert(index.IndexSequence).second)
            Corrupt(def, "the header slot of index " + index.IndexName);
        for (int32_t j = 0; j < i; ++j)
            if (rtl::AnsiSameText(defs.Items(j)->IndexName, index.IndexName))
                Corrupt(def, "two indexes named " + index.IndexName);
    }
    for (int32_t i = 0; i < def.KeyFields.Count(); ++i) {
        const TKeyFieldItem& key = *def.KeyFields.Items(i);
        if (!defs.FindIndexDef(key.IndexName))
            Corrupt(def, "the key field " + key.FieldName + " names no index");
        CheckKeyField(def, key);
    }
    for (int32_t i = 0; i < count; ++i) {
        const TInternalIndexDef& index = *defs.Items(i);
        TKeyFields own;
        for (int32_t k = 0; k < def.KeyFields.Count(); ++k)
            if (rtl::AnsiSameText(def.KeyFields.Items(k)->IndexName, index.IndexName))
                own.Add()->Assign(*def.KeyFields.Items(k));
        if (own.Count() == 0) Corrupt(def, "index " + index.IndexName + " has no key fields");
        CheckIndexLayout(index.IndexName, own, index.MaximumKeySize, index.KeyDataOffset,
                         index.IndexPageSize);
    }
}

} // namespace

void TTableDef::CheckStoredLayout() const {
    CheckFields(*this);
    CheckIndexes(*this);
}

} // namespace udb
