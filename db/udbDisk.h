// The database file: the page file with plain, scrambled and enciphered
// pages and its write-through page cache, the free-page maps, and the disk
// manager that opens a database, checks its fixed structures and master
// key, allocates and frees pages and takes the header, table and record
// locks shared with other processes. Damaged structures fail with the
// engine's corruption codes, never a crash or an endless walk.
#pragma once

#include "udbCacheMgr.h"
#include "udbChangeScope.h"
#include "udbDiskCreate.h"
#include "udbDiskMgr.h"
#include "udbGlobalHdr.h"
#include "udbHeaderLockGuard.h"
#include "udbInfoBlock.h"
#include "udbMapPageMgr.h"
#include "udbPageFile.h"
