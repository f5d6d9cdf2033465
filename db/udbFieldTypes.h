// What the engine knows of each field type, kept in one table: the size of
// a stored value, and whether the type is text, a blob, a key type or one a
// table may hold. The functions below all answer from that table.
#pragma once

#include "platform/data/FieldTypes.h"

#include <cstdint>

namespace udb {

// The stored size of a type's data (only the low seven bits of the type
// count); 0 for text and byte fields, which keep the size the definer gives.
int32_t DefaultFieldSize(data::TFieldType type, int32_t formatVersion);
// The fixed part of a key of the type (a text's is its 2-byte size); raises
// "Error in setting CoreDataSize - field type not found: NAME" for a type
// that cannot be a key.
int32_t CoreDataSize(data::TFieldType type);
bool IsKeyFieldType(data::TFieldType type);
bool IsTextFieldType(data::TFieldType type);
bool IsBlobFieldType(data::TFieldType type);
// The types a table may hold.
bool IsStorableFieldType(data::TFieldType type);

} // namespace udb
