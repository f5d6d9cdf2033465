// Records and the rights to them: the privilege codes and the collections
// that hold a logged-on group's rights, the byte layout of a stored record
// and of a blob reference, the field collection that computes a table's
// record layout, the record manager with its blob cache and read-ahead
// window, and the table headers with the table-identifier map. Layouts are
// file formats: offsets and sizes never change; damaged headers and maps
// fail with the engine's corruption codes.
#pragma once

#include "udbFieldDefs.h"
#include "udbPrivileges.h"
#include "udbRecordMgr.h"
#include "udbTableHeader.h"
