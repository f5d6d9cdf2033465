// The engine's data-set components: TUdbDataBase, the connection to one
// database file (or the process's in-memory database "MEMORY"), which
// checks the file's information block and master key, opens the system
// tables and hands out table definitions and locks; TUdbDataSet, the cursor
// over one table (table locks with a header refresh, searches and moves
// through indexes, read-ahead, ranges, counts, bookmarks), with record
// editing that keeps every index in step and field values in record
// buffers; and TUdbBaseTable with TUdbTable, which give the platform
// framework's record-buffer protocol on top, so that fields, data sources
// and the framework's editing work on engine tables.
//
// Changes to a table are ordered so that a failure part-way leaves it as it
// was: a new record's keys go in after the record and are taken out again
// when one fails; an update moves its keys before the record is rewritten
// and moves them back when the rewrite fails; a delete takes the keys out
// before the record is released. Replaced blob values are released only
// after the record no longer refers to them.
#pragma once

#include "udbBaseTable.h"
#include "udbBlobStream.h"
#include "udbConnection.h"
#include "udbDataSet.h"
#include "udbDataSetConsts.h"
#include "udbLoginServices.h"
#include "udbSecurityManager.h"
#include "udbTable.h"
#include "udbTableLock.h"
