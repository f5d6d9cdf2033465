// Making databases: a small text description of tables (fields and
// indexes), the table definitions built from it in the engine's own layout,
// and the creation of a database file with its system tables and the
// described tables. The chat client's local database is one such
// description; the chat application creates it with CreateChatDatabase
// when its file is missing.
//
// Description text, one item per line ("#" starts a comment):
//   table NAME
//   NAME TYPE [SIZE] [required]        a field; SIZE for string, widestring
//                                      and bytes (characters or bytes)
//   index NAME FIELD[;FIELD...] [unique] [primary]
//         [descending FIELD[;...]] [caseinsensitive FIELD[;...]]
// TYPE is one of string, widestring, smallint, integer, word, boolean,
// float, currency, date, time, datetime, bytes, autoinc, blob, memo,
// graphic, fmtmemo. A table without indexes is kept in the order rows are
// added (its hidden index "_LogicalRecNo").
#pragma once

#include "platform/data/FieldTypes.h"
#include "udbDisk.h"
#include "udbTableMgrUnit.h"

#include <string>
#include <vector>

namespace udb {

struct TUdbFieldDescription {
    std::string Name;
    data::TFieldType Type = data::ftUnknown;
    int32_t Size = 0; // characters of a text, bytes of ftBytes
    bool Required = false;
};

struct TUdbIndexDescription {
    std::string Name;
    std::vector<std::string> Fields;
    bool Unique = false;
    bool Primary = false;
    std::vector<std::string> Descending;
    std::vector<std::string> CaseInsensitive;
};

struct TUdbTableDescription {
    std::string Name;
    std::vector<TUdbFieldDescription> Fields;
    std::vector<TUdbIndexDescription> Indexes;
};

// The name of the index that orders a table without indexes.
extern const char* const LogicalRecNoIndexName;

// Malformed text raises 9986 ("Generic invalid parameter") naming the line.
std::vector<TUdbTableDescription> ParseTableDescriptions(const std::string& text);

// The definition of a described table: fields laid out as the engine lays
// them out, one key field per indexed field, every index completed and
// checked. Encrypted (strongly) when the database has a master key
// (protection level 1 or more). A field or index the engine cannot hold is
// refused with the engine's code for it.
void BuildTableDef(const TUdbTableDescription& table, TTableDef& def, TSortOrder sortOrder,
                   int32_t protectionLevel);

// Creates a database file with its system tables and the described tables,
// protected by the options' master key when their protection level is 1 or
// more; level 2 adds users, groups and privileges, whose first logon as
// "administrator" creates that account. An existing file is refused
// (8582); a file that cannot be completed is removed again.
void CreateUdbDatabase(const std::string& fileName, const TUdbCreateOptions& options,
                       const std::vector<TUdbTableDescription>& tables);

// The chat client's local database "data.udb": its tables configuration,
// message and users, protected with the chat's master key.
extern const char* const ChatDatabaseDescription;
extern const char* const ChatMasterKey;
void CreateChatDatabase(const std::string& fileName);

} // namespace udb
