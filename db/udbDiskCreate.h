// Creating an empty database file with its fixed structures.
#pragma once

#include "udbInfoBlock.h"

#include <cstdint>
#include <string>

namespace udb {

// ---- Creating a database file ----

struct TUdbCreateOptions {
    std::string DatabaseName; // ANSI text, cut to 29 characters
    std::string MasterKey;    // empty: the built-in default key
    int32_t ProtectionLevel = 0;
    TSortOrder SortOrder = soANSI;
    int32_t PageSize = DefaultPageSize;
};

// Writes a new, empty database file (page 0 with the information block,
// security header, global header and collation record, the two empty
// table-identifier maps and the first map page) that TDiskMgr::Open
// accepts. The page size must hold a map in two pages (4096 or more). An existing file is refused
// with 8582 "The database file could not be created"; tables are a later layer's work.
void CreateDatabaseFile(const std::string& fileName, const TUdbCreateOptions& options);

} // namespace udb
