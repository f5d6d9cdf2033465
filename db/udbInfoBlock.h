// The file's fixed layout: where page 0 keeps the information block, the
// security and global headers and the collation record, the fixed pages after
// it, and the information block itself with its check value and version.
#pragma once

#include "udbCommon.h"
#include "udbConsts.h"

#include <cstdint>
#include <string>

namespace udb {

// ---- File layout ----

constexpr int32_t DefaultPageSize = 4096;
constexpr int64_t InfoBlockOffset = 0;
constexpr int32_t InfoBlockSize = 254;
constexpr int64_t SecurityHeaderOffset = 768;
constexpr int32_t SecurityHeaderSize = 40;
constexpr int64_t GlobalHeaderOffset = 1024;
constexpr int32_t GlobalHeaderSize = 128;
// Which collation ordered the ANSI indexes of the file (see CollationRecord).
constexpr int64_t CollationRecordOffset = 1152;
constexpr int32_t CollationRecordSize = 40;
// Page addresses are stored in 32 bits.
constexpr int64_t MaxFileSize = 0xFFFFFFFFll;
// The fixed pages after page 0: the table-identifier maps (8192 bytes each)
// of the system tables at one page size and of the user tables at three
// page sizes, where a connection looks for them, then the first free-page
// map. The maps' pages are never recorded in the free-page maps.
constexpr int32_t SystemTableMapPage = 1;
constexpr int32_t UserTableMapPage = 3;
constexpr int32_t FirstMapPageNumber = 5;

// Global header items.
enum : int32_t {
    ghiFirstFreeMapPage = 16,
    ghiFirstMapPage = 20,
    ghiMapPageCount = 24,
    ghiTableHeaderFirstEmpty = 28,
    ghiSystemHeaderFirstEmpty = 32,
    ghiIndexNodeFirstEmpty = 36,
};

// Page protection flags. pfNodeExtent marks a page that is one index node:
// it is enciphered only as far as its head counts used bytes (the rest holds
// stale cipher bytes, which readers clear). Transfers carry it; no stored
// structure does.
enum : int32_t { pfCached = 1, pfScrambled = 2, pfEnciphered = 4, pfNodeExtent = 8 };

// The owner value of map pages.
constexpr uint16_t MapPageOwner = 2;

extern const char* const UdbFormatVersion; // "1.50.03"
extern const char* const DefaultMasterKey; // used when no master key is given
extern const char* const UdbXorKey;        // the built-in 71-character page key

// The information block at the start of the file.
struct TUdbInfoBlock {
    std::u16string DatabaseName; // at most 29 characters each
    std::u16string OSVersion;
    double Created = 0;
    std::u16string UserName;
    int32_t Reserved = 0;
    uint32_t SortOrderValue = 0; // low byte: TSortOrder
    std::u16string Version;      // at most 19 characters
    int32_t ProtectionLevel = 0;
    uint32_t CheckValue = 0;

    TSortOrder GetSortOrder() const { return static_cast<TSortOrder>(SortOrderValue & 0xFF); }
    // Writes the block with its check value.
    void Encode(uint8_t block[InfoBlockSize]) const;
    static TUdbInfoBlock Decode(const uint8_t block[InfoBlockSize]);
};

// CRC-32 of the byte values 0 to 255 followed by the block with its check
// value field zeroed.
uint32_t InfoBlockCheckValue(const uint8_t block[InfoBlockSize]);
// Whether a format version text ("1.50.03") is one this engine reads: all
// three numbers together no newer than its own.
bool IsSupportedFormatVersion(const std::string& version);
// Raises 8961 "Corrupt Header" for a wrong check value and 12041 for a
// newer or unreadable format version.
void CheckInfoBlock(const uint8_t block[InfoBlockSize], const std::string& caller);

// The lock file beside a database file: x.udb -> x.lck, x.dat -> x_dat.lck.
std::string LockFileNameFor(const std::string& databaseFileName);
// The rollback journal beside it, named by the same rule: x.udb -> x.jnl.
std::string JournalFileNameFor(const std::string& databaseFileName);

} // namespace udb
