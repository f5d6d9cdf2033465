// The data-set layer's error codes, privilege bits, search modes, the
// trailer of a record buffer and the null flags of a search key.
#pragma once

#include <cstdint>

namespace udb {

// Codes of the data-set layer.
enum : int32_t {
    UDBERR_RECORDDELETED = 0x2204,     // 8708 "Record Deleted/Key Modified"
    UDBERR_NOCURRENTRECORD = 0x2206,   // 8710 "Record was not found"
    UDBERR_INVALIDPASSWORD = 0x271F,   // 10015 "Invalid password/username given"
    UDBERR_INVALIDBOOKMARK = 0x2725,   // 10021
    UDBERR_NOSUCHTABLE = 0x2728,       // 10024 "No such table"
    UDBERR_TABLEOPEN = 0x272F,         // 10031 "Table is open"
    UDBERR_BADUSERNAME = 0x2734,       // 10036 "Bad user name or password"
    UDBERR_OBJECTNAMERANGE = 0x2585,   // 9605 "The object name is out of range"
    UDBERR_NOENGINE = 0x2780,          // 10112 "There is no connection to a database engine"
    UDBERR_NOTCONNECTED = 0x2781,      // 10113
    UDBERR_NOSUCHFIELD = 0x2784,       // 10116 "No such field"
    UDBERR_INVALIDDBNAME = 0x2786,     // 10118 "Database name is invalid"
    UDBERR_CONNECTED = 0x2788,         // 10120
    UDBERR_TRANSACTIONACTIVE = 0x278A, // 10122
    UDBERR_NOPRIVILEGE = 0x2980,       // 10624
    UDBERR_NOTABLOB = 0x2A01,          // 10753 "Field is not a blob"
    UDBERR_MEMORYDATABASE = 0x2A80,    // 10880
};

// Privilege bits of a table and its fields.
enum : uint32_t {
    privReadData = 2048,
    privInsertData = 256,
    privDeleteData = 1024,
    privUpdateData = 4096,
};

// Search modes of InternalFind and Search: the index's five, and nearest
// (greater or equal, else less or equal).
enum : int32_t { fmLess = 0, fmLessOrEqual, fmEqual, fmGreaterOrEqual, fmGreater, fmNearest };

// Record buffer trailer: record address, record number, key mode.
enum : int32_t {
    TrailerSize = 12,
    TrailerAddress = 0,
    TrailerRecNo = 4,
    TrailerKeyMode = 8,
};
// Null flags and key modes of a search-key buffer.
enum : uint8_t { nfNull = 0, nfValue = 1, nfLowest = 2, nfHighest = 4 };
// A bookmark: the record address and the record identifier.
constexpr int32_t BookmarkBytes = 8;

} // namespace udb
