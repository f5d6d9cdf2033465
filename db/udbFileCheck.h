// The check of a whole database file that a user runs when in doubt: the
// global header and free-page maps, the free block chains, and every table
// read through every one of its indexes (records and blobs), whose rows
// and counts must agree. It changes nothing.
#pragma once

#include <string>
#include <vector>

namespace udb {

class TUdbDataBase;

// What is wrong with the connected database's file, one finding a line;
// none for a sound file.
std::vector<std::string> CheckDatabaseFile(TUdbDataBase& db);

} // namespace udb
