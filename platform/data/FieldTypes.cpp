/*
 * Maps a field type's number to its display name through a table lookup.
 */
#include "platform/data/FieldTypes.h"

#include <iterator>

namespace data {

std::string FieldTypeName(TFieldType type) {
    // Indexed by the enum's value, so the order must follow TFieldType: ftBlob is 15 and names[15]
    // is "Blob". A new type needs its entry at the same position.
    static const char* const names[] = {
        "Unknown",    "String",     "SmallInt", "Integer",     "Word",      "Boolean",
        "Float",      "Currency",   "BCD",      "Date",        "Time",      "DateTime",
        "Bytes",      "VarBytes",   "AutoInc",  "Blob",        "Memo",      "Graphic",
        "FmtMemo",    "ParadoxOle", "DBaseOle", "TypedBinary", "Cursor",    "FixedChar",
        "WideString", "Largeint",   "ADT",      "Array",       "Reference", "DataSet",
        "OraBlob",    "OraClob",    "Variant",  "Interface",   "IDispatch", "Guid",
        "TimeStamp",  "FMTBcd"};
    return type < std::size(names) ? names[type] : "Unknown";
}

} // namespace data
