/*
 * Answers questions about field types from one table that is built at compile time and indexed by
 * the type's number. An entry pairs a byte size with a set of kind bits; the public predicates
 * test a bit through Is, and the two size functions read the size as well. A type with no entry
 * has size 0 and no kinds, so the predicates answer false for it.
 */
#include "udbFieldTypes.h"

#include "platform/rtl/Exception.h"

#include <array>

namespace udb {

namespace {

enum : uint8_t { ftkText = 1, ftkBlob = 2, ftkKey = 4, ftkStorable = 8 };

struct TFieldTypeTraits {
    uint8_t Size = 0; // of a stored value; text and byte fields: the definer's
    uint8_t Kinds = 0;
};

// Large integers have a size but are neither stored nor keyed: a field
// definition refuses the type, so no key ever meets one.
constexpr std::array<TFieldTypeTraits, 64> FieldTypeTraits = [] {
    std::array<TFieldTypeTraits, 64> t{};
    t[data::ftString] = {0, ftkText | ftkKey | ftkStorable};
    t[data::ftWideString] = {0, ftkText | ftkKey | ftkStorable};
    t[data::ftSmallint] = {2, ftkKey | ftkStorable};
    t[data::ftWord] = {2, ftkKey | ftkStorable};
    t[data::ftInteger] = {4, ftkKey | ftkStorable};
    t[data::ftAutoInc] = {4, ftkKey | ftkStorable};
    t[data::ftBoolean] = {1, ftkKey | ftkStorable};
    t[data::ftFloat] = {8, ftkKey | ftkStorable};
    t[data::ftCurrency] = {8, ftkKey | ftkStorable};
    t[data::ftBCD] = {8, ftkKey};
    t[data::ftDate] = {8, ftkKey | ftkStorable};
    t[data::ftTime] = {8, ftkKey | ftkStorable};
    t[data::ftDateTime] = {8, ftkKey | ftkStorable};
    t[data::ftBytes] = {0, ftkStorable};
    t[data::ftLargeint] = {8, 0};
    for (auto type : {data::ftBlob, data::ftMemo, data::ftGraphic, data::ftFmtMemo})
        t[type] = {8, ftkBlob | ftkStorable};
    return t;
}();

// Both ends are tested before indexing, so -1 or 64 gets the empty traits instead of a read
// outside the 64 entries. The fallback is static, which keeps the returned reference valid.
const TFieldTypeTraits& Traits(int type) {
    static constexpr TFieldTypeTraits none{};
    return type >= 0 && type < int(FieldTypeTraits.size()) ? FieldTypeTraits[type] : none;
}

bool Is(data::TFieldType type, uint8_t kind) {
    return (Traits(type).Kinds & kind) != 0;
}

} // namespace

int32_t DefaultFieldSize(data::TFieldType type, int32_t formatVersion) {
    const TFieldTypeTraits& traits = Traits(type & 0x7F);
    // The version test must come before the table's size, which is 8 for blobs: version 3 gives
    // 16, version 2 gives 8.
    if (traits.Kinds & ftkBlob) return formatVersion > 2 ? 16 : 8;
    return traits.Size;
}

int32_t CoreDataSize(data::TFieldType type) {
    if (!IsKeyFieldType(type))
        throw rtl::Exception("Error in setting CoreDataSize - field type not found: " +
                             data::FieldTypeName(type));
    return IsTextFieldType(type) ? 2 : Traits(type).Size;
}

bool IsKeyFieldType(data::TFieldType type) {
    return Is(type, ftkKey);
}

bool IsTextFieldType(data::TFieldType type) {
    return Is(type, ftkText);
}

bool IsBlobFieldType(data::TFieldType type) {
    return Is(type, ftkBlob);
}

bool IsStorableFieldType(data::TFieldType type) {
    return Is(type, ftkStorable);
}

} // namespace udb
