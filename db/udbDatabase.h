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

#include "platform/data/CustomConnection.h"
#include "platform/data/DataLinks.h"
#include "platform/data/DataSet.h"
#include "udbDataUnit.h"
#include "udbDisk.h"
#include "udbFilterUnit.h"
#include "udbIndexUnit.h"
#include "udbTableMgrUnit.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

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

class TUdbDataSet;
class TUdbTable;

using TBeforeLoginEvent = std::function<void(class TUdbDataBase& Sender, std::string& Username,
                                             std::string& Password, std::string& MasterKey)>;
using TUpdateProgressProc = std::function<void(int32_t PercentDone, bool& Cancel)>;

// The login dialog (database password, user name, user password), shown
// when no BeforeLogin handler gives the master key. Flags bit 0 enables the
// master key, bit 1 the user name and password. Answers false when
// cancelled; there is no dialog until the application installs one.
using TLoginDialog =
    std::function<bool(const std::string& DatabaseName, int32_t Flags, std::string& MasterKey,
                       std::string& Password, std::string& UserName)>;
extern TLoginDialog ShowLoginDialog;
// Shows why a logon failed (an error message box with an OK button) before
// the login dialog asks again; nothing is shown until the application
// installs it.
using TLoginErrorBox = std::function<void(const std::string& Message)>;
extern TLoginErrorBox ShowLoginError;

class TSecurityManager;

// ---- the connection ----

class TUdbDataBase : public data::TCustomConnection {
public:
    TUdbDataBase();
    ~TUdbDataBase() override;

    static rtl::TPersistentClass StaticClass();
    rtl::TPersistentClass ClassType() const override { return StaticClass(); }

    bool GetConnected() const override { return ConnectedFlag; }

    // ---- published ----
    bool GetExclusive() const { return Exclusive; }
    void SetExclusive(bool Value);
    bool GetReadOnly() const { return ReadOnly; }
    void SetReadOnly(bool Value);
    const std::string& GetDirectory() const { return Directory; }
    // A non-empty directory ends in a path delimiter.
    void SetDirectory(const std::string& Value);
    const std::string& GetDataBaseName() const { return DataBaseName; }
    // The file name part; "memory" in any case is "MEMORY"; a directory part
    // goes to Directory.
    void SetDataBaseName(const std::string& Value);
    TSortOrder GetDefaultSortOrder() const { return DefaultSortOrder; }
    void SetDefaultSortOrder(TSortOrder Value);
    std::string GetVersion() const { return UdbFormatVersion; }
    void SetVersion(const std::string&) {} // kept by form files, ignored
    int32_t GetLockRetryMaximum() const { return LockRetryMaximum; }
    void SetLockRetryMaximum(int32_t Value);
    int32_t GetLockRetryInterval() const { return LockRetryInterval; }
    void SetLockRetryInterval(int32_t Value);
    TBeforeLoginEvent BeforeLogin;
    TUpdateProgressProc OnUpdateProgress;

    // ---- services of the data sets ----
    void CheckConnected(bool AllowMemory) const;
    void CheckNotConnected() const;
    void GetTableNames(std::vector<std::string>& List, bool Memory);
    void GetTableDef(const std::string& Name, TTableDef& Def);
    void OpenTableDefOnly(const std::string& Name, bool Memory, TTableDef& Def);
    void ReleaseTableDef(TTableDef& Def);
    TUdbDataSet* MasterTableFor(const TTableDef& Def) const;
    // Each answers false and does nothing for an in-memory table.
    bool LockTable(const TTableDef& Def, int32_t Mode);
    bool UnlockTable(const TTableDef& Def);
    bool LockRecord(const TTableDef& Def, uint32_t RecordAddress);
    bool UnlockRecord(const TTableDef& Def, uint32_t RecordAddress);
    void SetHeaderBatch(bool Value);
    bool GetHeaderBatch() const { return HeaderBatch; }
    bool InTransaction() const;
    bool SecurityActive() const { return InfoBlock.ProtectionLevel >= 2; }
    bool IsMemory() const { return DataBaseName == "MEMORY"; }
    const TUdbInfoBlock& GetInfoBlock() const { return InfoBlock; }
    TDiskMgr* GetDiskMgr() const { return DiskMgr.get(); }
    // Users, groups and privileges; bound while a database of protection
    // level 2 is connected.
    TSecurityManager& GetSecurityManager() const { return *SecurityManager; }
    // The logged-on group's effective rights.
    const TPrivileges& GetPrivileges() const { return Privileges; }

protected:
    void DoConnect() override;
    void DoDisconnect() override;

private:
    friend class TUdbDatabaseCreator;

    void BuildInfoBlock();
    void InternalCreateDiskInterfaces();
    void InternalOpenDiskConnections();
    void ReadInfoBlock();
    // The user name and password a logon needs, from BeforeLogin or the
    // login dialog.
    struct TLoginNames {
        std::string UserName;
        std::string Password;
    };
    TLoginNames Login();
    // Logs the user on through the security manager, asking again through
    // the login dialog after a failure unless BeforeLogin gave the names,
    // and loads the group's rights.
    void LogonUser(TLoginNames Names);
    void InternalCheckCanOpenDataObject(const std::string& Name);
    void InternalSetTablePrivileges(TTableDef& Def);
    void OpenMasterTables();
    void OpenSystemTables();
    void CloseSystemTables();
    std::unique_ptr<TUdbDataSet> OpenMasterTable(const std::string& Name, int32_t TableId);
    std::unique_ptr<TUdbTable> OpenSystemTable(const std::string& Name);
    void InternalGetTableDef(const std::string& Name, TTableDef& Def);
    TBaseTableDefMgr& ManagerFor(const TTableDef& Def) const;

    TUdbInfoBlock InfoBlock;
    std::unique_ptr<TMemoryTableDefMgr> FMemoryTableMgr;
    std::unique_ptr<TDiskTableDefMgr> FSystemTableMgr;
    std::unique_ptr<TDiskTableDefMgr> FUserTableMgr;
    std::unique_ptr<TDiskMgr> DiskMgr;
    std::unique_ptr<TDiskIOInterface> FSystemHdrDiskInterface;
    std::unique_ptr<TDiskIOInterface> FTableHdrDiskInterface;
    std::unique_ptr<TUdbDataSet> UserMasterTable;
    std::unique_ptr<TUdbDataSet> SystemMasterTable;
    std::unique_ptr<TUdbTable> ObjectIdTable;
    std::unique_ptr<TUdbTable> IntGeneratorTable;
    std::unique_ptr<TUdbTable> GroupsTable;
    std::unique_ptr<TUdbTable> UsersTable;
    std::unique_ptr<TUdbTable> ObjectPrivilegesTable;
    std::unique_ptr<TUdbTable> SystemPrivilegesTable;
    std::unique_ptr<TSecurityManager> SecurityManager;
    TPrivileges Privileges;
    std::array<uint8_t, SecurityHeaderSize> SecurityHeader{};

    std::string DataBaseName;
    std::string Directory;
    bool Exclusive = false;
    bool ConnectedFlag = false;
    TSortOrder DefaultSortOrder = soANSI;
    bool ReadOnly = false;
    bool HeaderBatch = false;
    int32_t LockRetryInterval = 200;
    int32_t LockRetryMaximum = 10;
    std::string MasterKey;
    bool MasterKeyRequired = false;
    int32_t VersionMajor = 0, VersionMinor = 0, VersionRelease = 0;
};

// The master table's definition: AutoID, Name (40 bytes) and the TableDef
// blob, one primary index on Name without regard to case.
void SetMasterTableDef(TTableDef& Def, const std::string& VersionText, int32_t ProtectionLevel);

// ---- the cursor ----

class TUdbDataSet : public data::TDataSet {
public:
    TUdbDataSet();
    ~TUdbDataSet() override;

    static rtl::TPersistentClass StaticClass();
    rtl::TPersistentClass ClassType() const override { return StaticClass(); }

    // ---- guards ----
    void CheckActive() const;
    void CheckInactive() const;
    void CheckConnected() const;
    void CheckPrivilegePresent(uint32_t Rights, uint32_t Required) const;
    void CheckIndexesPresent() const;

    // ---- life ----
    void DataSetOpen();
    // Opens the cursor on TableDef as the connection filled it: the master
    // tables open this way, with definitions built in code.
    void OpenWithTableDef();
    void InternalOpenDataSet();
    void DataSetClose();
    bool TableExists();

    // ---- locks: each taken only when none is held, released only by its taker ----
    void ReadLock();
    void WriteLock();
    // Commit false abandons the change the write lock made (a failure).
    void Unlock(bool Commit = true);
    void RefreshHeader();
    void FlushHeader();

    // ---- positioning, with RecBuf as the search key ----
    bool InternalFind(int32_t Mode, const std::string& IndexName,
                      const TSearchModifier* Modifier = nullptr);
    bool Search(int32_t Mode, const std::string& IndexName,
                const TSearchModifier* Modifier = nullptr);
    bool SearchKey(const uint8_t* KeyBuffer, int32_t Mode, bool Restore,
                   const TSearchModifier* Modifier, const std::string& IndexName);
    bool MoveFirst();
    bool MoveLast();
    bool MoveNext();
    bool MovePrior();
    bool SetToRecord(uint32_t Address, const uint8_t* Data, bool UpdatePosition, bool Verify);
    bool GotoBookmark(const uint8_t* Bookmark);
    using data::TDataSet::GotoBookmark;
    bool BookmarkValid(const data::TBookmark& Bookmark) override;
    void PositionNear(int32_t Mode);

    // ---- ranges ----
    void ApplyRange(bool On);
    bool MoveToRangeEnd(int32_t End);
    bool TestRange();
    int32_t GetRangeEndRecNo(int32_t End);

    // ---- counting ----
    int32_t GetRecordCount() override;
    int32_t GetRecNoOf(const uint8_t* Buffer);
    int32_t SetRecNoTo(int32_t N);

    // ---- definitions ----
    void GetFieldDefFromInternal(const TInternalFieldItem& Field, data::TFieldDef& FieldDef) const;
    void GetIndexDefFromInternal(const TIndexItem& Index, data::TIndexDef& IndexDef) const;
    std::string FindIndexForFields(const std::string& FieldNames) const;
    int32_t VisibleIndexCount() const;

    // ---- editing (udbRecordEditing.cpp) ----
    void AddRecord(bool AssignAutoInc);
    void UpdateRecord();
    // -1 when Buffer no longer matches the stored record (nothing changed).
    int32_t DeleteRecord(const uint8_t* Buffer);
    // A blob field's reference before and after writing its pending value.
    struct TBlobChange {
        int32_t Field;
        TBlobReference Old;
        TBlobReference New;
    };
    // Writes each pending blob value of RecBuf as a new chain (with Clear,
    // every value becomes empty) and points RecBuf at it; the chains it
    // replaces stay until FinishBlobChanges, so a failed change can go back.
    std::vector<TBlobChange> WriteBlobsToInterface(bool Clear);
    void RefreshDataSetIndex(uint32_t Address);
    void EmptyData();

    // ---- filters (udbDatabaseFilter.cpp) ----
    // Builds the filter from Filter, FilterOptions and OnFilterRecord, or
    // keeps the one in force when they are unchanged; a text that does not
    // parse raises 10051 with the parser's message.
    void InternalSetFilter();
    void DropFilter();
    // The current index's entries from the start to the end of an active
    // range, with the record number of the first: the rows a filter reads.
    void GetFilterCandidates(TCompoundList& List, int32_t& FirstRecNo);
    // Whether the record at Address passes OnFilterRecord (true without one).
    bool FilterRecordPasses(uint32_t Address);

    // ---- field values in record buffers (udbFieldValues.cpp); field
    // numbers are physical field numbers ----
    void DataSetGetFieldDataFromRecBuf(int32_t Field, bool& IsNull, void* Dest,
                                       const uint8_t* Buffer) const;
    void DataSetGetFieldDataFromRecBufAsVariant(const uint8_t* Buffer, int32_t Field,
                                                rtl::TVariant& Value) const;
    int32_t InternalGetFieldLength(int32_t Field, const uint8_t* Buffer) const;
    void GetFieldStream(const uint8_t* Buffer, int32_t Field, rtl::TStream& Stream, bool& IsNull);
    void DataSetSetFieldData(int32_t Field, int32_t Length, const void* Source, bool SetNull);
    void DataSetSetFieldDataToRecBuf(int32_t Field, int32_t Length, uint8_t* Buffer,
                                     const void* Source, bool SetNull);
    void DataSetSetFieldStreamFromRecBuf(const uint8_t* Buffer, int32_t Field, rtl::TStream& Stream,
                                         bool IsEmpty);
    // The sign of A - B over the search fields; FieldPos is the first that
    // differs (-1 when none). Partial: a text of A matches when it begins
    // with B's.
    int InternalCompareRecords(const uint8_t* A, const uint8_t* B, int32_t& FieldPos,
                               bool CaseInsensitive, bool Partial,
                               const TSearchFields& SearchFields) const;
    bool IsNullInBuffer(const uint8_t* Buffer, int32_t Field) const;
    void ReadRecordAt(uint32_t Address, uint8_t* Buffer = nullptr);
    // An empty record: all zero, trailer too.
    void ClearRecord(uint8_t* Buffer) const;

    // ---- the framework's fetches, in a scan bracket ----
    void Resync(data::TResyncMode Mode) override;
    // Record numbers under a filter are index positions, not positions
    // among the accepted records.
    bool IsSequenced() override { return !FilterMgr.Active; }

    // ---- state ----
    TTableDef TableDef;
    // Its blob entries with NeedsReload clear hold values staged for the
    // next post; those with it set stand for the stored values.
    TRecordMgr RecordMgr;
    TIndexManager IndexManager;
    TBlobInterface BlobInterface;
    std::vector<uint8_t> RecBuf;
    int32_t RecBufSize = 0;
    std::vector<uint8_t> FilterRecBuf;
    std::array<std::vector<uint8_t>, 2> RangeBuf;
    std::array<std::vector<uint8_t>, 2> RangeKey;
    std::array<bool, 2> RangeKnown{};
    std::array<TForceList, 2> RangeModes;
    bool RangeActive = false;
    uint8_t ScanState = 0; // 0 none, 1 scanning, 2 stepping
    int32_t ScanDepth = 0;
    bool RangeNotEmpty = false;
    uint32_t OwnerId = 0;
    bool ReadOnly = false;
    bool Memory = false;
    bool IsOpen = false;
    TUdbDataBase* DataBase = nullptr;
    bool Registered = false;
    std::string TableName;
    bool ReadLocked = false;
    bool WriteLocked = false;
    uint8_t RecBufState = 0; // 0 nothing, 1 a record read, 2 filled by the caller
    std::string CurrentIndexName;
    uint32_t HeaderCounter = 0;
    uint32_t PreviousHeaderCounter = 0;
    // An abandoned change: the next lock reads the table again.
    bool HeaderStale = false;
    TCompareKeysFunc CompareStrings = nullptr;
    TSortOrder SortOrder = soANSI;
    int32_t DefaultBlobSize = 512;
    bool BlobCompression = false;
    TUpdateProgressProc OnUpdateProgress;
    std::string Version;
    TEncryptionLevel EncryptionLevel = encNone;
    TReadAheadBuffer ReadAhead;
    uint8_t LastMove = 0; // 0 none, 1 backwards, 2 forwards, 3 other
    bool ReadAheadEnabled = false;
    int32_t ReadAheadCount = 10;
    bool BlobCacheEnabled = false;
    TBlobMgr BlobCache;
    TBlobInterface::TCompressDataEvent OnCompressData;
    TBlobInterface::TDecompressDataEvent OnDecompressData;
    TFilterMgr FilterMgr;

protected:
    // The six operations the framework leaves abstract: only tables have them.
    data::TGetResult GetRecord(data::TRecordBuffer Buffer, data::TGetMode GetMode,
                               bool DoCheck) override;
    void InternalOpen() override;
    void InternalClose() override;
    void InternalInitFieldDefs() override;
    void InternalHandleException() override;
    bool IsCursorOpen() const override;

    bool GetNextRecord() override;
    bool GetPriorRecord() override;
    int32_t GetNextRecords() override;
    int32_t GetPriorRecords() override;

    void BeginScan(uint8_t State);
    void EndScan();
    void ResetScan();

    // Whether a record image passes OnFilterRecord; tables ask the event.
    virtual bool AcceptsFilterRecord(const uint8_t* /*Record*/) { return true; }
    enum TFilteredMove { fmvFirst, fmvLast, fmvNext, fmvPrior };
    bool MoveFiltered(TFilteredMove Move);
    // The last step of a search under a filter: the record found gives way
    // to the accepted one nearest to it in Mode.
    bool MapToAccepted(int32_t Mode);
    // An active filter runs again on the rows as they are now.
    void RerunFilter();
    // The same after a change of the rows (Rebuild: after emptying, whose
    // new index trees need a new evaluator); the change is done, so a
    // failure is logged and lets no row pass.
    void RerunFilterAfterChange(bool Rebuild = false);
    // Runs one batch of the framework's fetches in a scan bracket.
    template <class F> auto InScan(F work) {
        BeginScan(1);
        struct End {
            TUdbDataSet& ds;
            ~End() { ds.EndScan(); }
        } end{*this};
        return work();
    }

    // The trailer of a record buffer.
    uint8_t* Trailer(uint8_t* Buffer) const { return Buffer + RecBufSize - TrailerSize; }
    const uint8_t* Trailer(const uint8_t* Buffer) const {
        return Buffer + RecBufSize - TrailerSize;
    }
    uint32_t TrailerValue(const uint8_t* Buffer, int32_t Item) const;
    void SetTrailer(uint8_t* Buffer, uint32_t Address, int32_t RecNo, uint32_t KeyMode) const;
    const TInternalFieldItem& FieldAt(int32_t Field, const char* caller) const;
    TIndexItem& IndexNamed(const std::string& Name, const char* caller) const;
    TIndexItem& CurrentIndex(const char* caller) const;

private:
    friend class TTableLock;
    friend class TUdbDatabaseCreator;

    void CloseParts();
    // The disk manager whose changes this data set's writes are, or null.
    TDiskMgr* ChangeDisk() const;
    // The search key of RecBuf in index: plain for a record, with the
    // comparison mode of each key field for a search-key buffer.
    void SetSearchKey(TIndexItem& Index, const uint8_t* Buffer);
    void ReadCurrent(TIndexItem& Index, uint32_t Address);
    bool Stepping() const;
    // Whether the entry under the current index's cursor lies after the
    // range's start (End 0) or before its end (End 1).
    bool WithinRangeEnd(int32_t End);
    bool InsideRange();
    void FillReadAhead(int32_t Count, int32_t Direction);
    bool UseReadAhead(int32_t Which);
    void ResetReadAhead();
};

// Holds a table lock of a data set for one operation: taken only when the
// data set holds none of that kind, released at the end only by its taker.
class TTableLock {
public:
    TTableLock(TUdbDataSet& DataSet, bool Write);
    ~TTableLock();
    TTableLock(const TTableLock&) = delete;
    TTableLock& operator=(const TTableLock&) = delete;
    // Keeps the lock after the operation (a post keeps its write lock
    // until the framework's resynchronisation).
    void Keep() { taken_ = false; }
    // Releases it now, reporting a failure to write the table header (the
    // destructor, on the way out of a failure, reports nothing).
    void Release();

private:
    TUdbDataSet& dataSet_;
    bool taken_ = false;
};

// ---- the table components ----

class TUdbBaseTable : public TUdbDataSet {
public:
    TUdbBaseTable();
    ~TUdbBaseTable() override;

    static rtl::TPersistentClass StaticClass();
    rtl::TPersistentClass ClassType() const override { return StaticClass(); }

    TUdbDataBase* GetDataBase() const { return DataBase; }
    // Only while closed; a user table registers with its connection.
    void SetDataBase(TUdbDataBase* Value);
    bool GetReadOnly() const { return ReadOnly; }
    void SetReadOnly(bool Value);
    // Filled from the table's visible indexes at open; assigning copies the
    // items.
    data::TIndexDefs& IndexDefs() { return indexDefs_; }
    void SetIndexDefs(const data::TIndexDefs& Value);
    void Notification(rtl::TComponent& AComponent, rtl::TOperation Operation) override;

    bool GetFieldData(data::TField* Field, void* Buffer) override;
    void SetFieldData(data::TField* Field, const void* Buffer) override;
    std::unique_ptr<data::TFieldBlobStream> CreateBlobStream(data::TField* Field,
                                                             data::TBlobStreamMode Mode) override;
    bool BookmarkValid(const data::TBookmark& Bookmark) override;
    int32_t CompareBookmarks(const data::TBookmark& A, const data::TBookmark& B) override;
    bool GetCurrentRecord(data::TRecordBuffer Buffer) override;
    int32_t GetRecordCount() override;
    int32_t GetRecNo() override;
    void SetRecNo(int32_t Value) override;
    // Deletes every record.
    void EmptyTable();
    // The framework's filter properties: on an open table each builds or
    // drops the filter and moves to the first accepted record.
    void SetFiltered(bool Value) override;
    void SetFilterText(const std::string& Value) override;
    void SetFilterOptions(data::TFilterOptions Value) override;
    void SetOnFilterRecord(const data::TFilterRecordEvent& Value) override;

    // Searching by field values (one value, or an array of values for
    // several ";"-separated fields): Locate makes the first matching record
    // current and answers whether there was one; Lookup answers the result
    // fields' values of that record (null when none) without moving.
    bool Locate(const std::string& KeyFields, const rtl::TVariant& KeyValues,
                data::TLocateOptions Options) override;
    rtl::TVariant Lookup(const std::string& KeyFields, const rtl::TVariant& KeyValues,
                         const std::string& ResultFields) override;

    // The engine buffer of the framework's current state; nullptr when none.
    uint8_t* GetActiveRecBuf();
    // The physical field number of a data field.
    int32_t PhysicalField(const data::TField& Field) const;

protected:
    // ---- the table's own virtual operations ----
    // Restricts the table to the master's record (TUdbTable's master link).
    virtual void ApplyMasterRange() {}
    virtual void OpenDataSet() { DataSetOpen(); }
    virtual void CloseDataSet() { DataSetClose(); }
    // The stored field list of the table, read without opening it.
    virtual void ReadTableFields(TInternalFields& Fields);

    data::TGetResult GetRecord(data::TRecordBuffer Buffer, data::TGetMode GetMode,
                               bool DoCheck) override;
    void InternalOpen() override;
    void InternalClose() override;
    void InternalInitFieldDefs() override;
    void InternalHandleException() override {}
    bool IsCursorOpen() const override { return cursorOpen_; }
    int32_t GetRecordSize() override { return RecBufSize; }
    data::TRecordBuffer AllocRecordBuffer() override;
    void FreeRecordBuffer(data::TRecordBuffer& Buffer) override;
    void GetBookmarkData(data::TRecordBuffer Buffer, uint8_t* Data) override;
    void SetBookmarkData(data::TRecordBuffer Buffer, const uint8_t* Data) override;
    data::TBookmarkFlag GetBookmarkFlag(data::TRecordBuffer Buffer) override;
    void SetBookmarkFlag(data::TRecordBuffer Buffer, data::TBookmarkFlag Value) override;
    void InternalFirst() override { PendingMove = 2; }
    void InternalLast() override { PendingMove = 3; }
    void InternalGotoBookmark(const uint8_t* Bookmark) override;
    void InternalSetToRecord(data::TRecordBuffer Buffer) override;
    void InternalInitRecord(data::TRecordBuffer Buffer) override;
    void InternalInsert() override;
    void InternalEdit() override;
    void InternalPost() override;
    void InternalCancel() override;
    void InternalDelete() override;
    void InternalRefresh() override;
    void InternalAddRecord(data::TRecordBuffer Buffer, bool Append) override;
    bool GetCanModify() override;
    void ClearCalcFields(data::TRecordBuffer Buffer) override;
    void UpdateIndexDefs() override;
    // OnFilterRecord on a copy of the record in the filter state's buffer.
    bool AcceptsFilterRecord(const uint8_t* Record) override;
    // Searches with the framework's filter applied (FindFirst, FindNext ...).
    bool FindRecord(bool Restart, bool GoForward) override;

    // ---- searching by values (udbTableSearch.cpp) ----
    bool LocateRecord(const std::string& KeyFields, const rtl::TVariant& KeyValues, bool MoveTo,
                      data::TLocateOptions Options);
    // Searches IndexName from the key in SearchBuffer and scans forward
    // for the record whose LookupFields (physical numbers) equal those of
    // SearchBuffer. The record found is left in ResultBuffer; with MoveTo
    // it becomes current, else the cursor stays.
    bool DoLocate(const std::string& IndexName, const uint8_t* SearchBuffer, bool MoveTo,
                  data::TLocateOptions Options, const std::vector<int32_t>& LookupFields,
                  uint8_t* ResultBuffer);
    // Puts Values into the fields of Fields in the buffer of the current
    // state; false when a text is longer than its field can hold, so no
    // record can have it.
    bool AssignKeyValues(const std::vector<data::TField*>& Fields,
                         const std::vector<rtl::TVariant>& Values);
    // The framework fields of the current index's key, in key order.
    std::vector<data::TField*> CurrentIndexFields();
    // Enters the set-key state for KeyMode (1 key search, 2 range); the
    // guard leaves it.
    class TSetKeyScope {
    public:
        TSetKeyScope(TUdbBaseTable& Table, uint8_t Mode);
        ~TSetKeyScope();
        TSetKeyScope(const TSetKeyScope&) = delete;
        TSetKeyScope& operator=(const TSetKeyScope&) = delete;

    private:
        TUdbBaseTable& table_;
        data::TDataSetState state_;
    };

    // Platform buffer: engine buffer, 1 byte, calculated fields, 4 bytes,
    // edit-state byte, bookmark flag, 10 bytes.
    uint8_t& EditState(data::TRecordBuffer Buffer) const { return Buffer[trailerOffset_ + 4]; }
    uint8_t PendingMove = 0; // 0 none, 1 stay on RecBuf, 2 first, 3 last
    bool FirstFetchPending = false;
    // The table fills its own field and index definitions from the stored
    // ones (not a change made from outside).
    bool RefillingDefs = false;
    uint8_t KeyMode = 0;  // 0 none, 1 key search, 2 range
    uint8_t KeyIndex = 0; // 0 range start, 1 range end
    std::vector<uint8_t> KeyBuffer;
    std::vector<uint8_t> FilterBuffer;
    std::vector<uint8_t> ScratchBuffer;

private:
    friend class TBlobStream;

    data::TIndexDefs indexDefs_{this};
    int32_t calcFieldsOffset_ = 0;
    bool cursorOpen_ = false;
    int32_t bufferSize_ = 0;
    int32_t trailerOffset_ = 0;
    bool canModifyOpen_ = false;
    std::vector<int32_t> physicalFields_; // by framework field number - 1
    uint32_t lockedRecord_ = 0;           // the record an edit holds locked
};

class TUdbTable : public TUdbBaseTable {
public:
    TUdbTable();
    ~TUdbTable() override;
    static rtl::TPersistentClass StaticClass();
    rtl::TPersistentClass ClassType() const override { return StaticClass(); }

    const std::string& GetTableName() const { return TableName; }
    // Only while closed.
    void SetTableName(const std::string& Value);
    bool GetMemory() const { return Memory; }
    void SetMemory(bool Value);
    // Whether a form keeps the field and index definitions; any change of
    // them made from outside sets it.
    bool GetStoreDefs() const { return storeDefs_; }
    void SetStoreDefs(bool Value) { storeDefs_ = Value; }

    // ---- the current index ----
    // "_LogicalRecNo" reads as empty.
    std::string GetIndexName() const;
    // On a closed table the name is kept for the next open; on an open one
    // it must name a visible index, which becomes current (9997 otherwise).
    void SetIndexName(const std::string& Value);
    // The key fields of the current index, ";"-separated (the kept value
    // while closed).
    std::string GetIndexFieldNames() const;
    // Selects the index on these fields (9997 when there is none); empty
    // selects the table's default order.
    void SetIndexFieldNames(const std::string& Value);
    // The field of the current index's key at position Index.
    data::TField* GetIndexField(int32_t Index);

    // ---- searching ----
    // Exact search on the leading fields of the current index: true and
    // the record current when one has these values (extra values are
    // ignored); false, without moving or scroll events, otherwise.
    bool SeekKey(const std::vector<rtl::TVariant>& KeyValues);
    // Limits the table to the keys from StartValues to EndValues on the
    // leading fields of the current index; a field without a value is open
    // at that end.
    void SetRange(const std::vector<rtl::TVariant>& StartValues,
                  const std::vector<rtl::TVariant>& EndValues);
    void CancelRange();

    // ---- master/detail ----
    const std::string& GetMasterFields() const { return masterLink_.GetFieldNames(); }
    void SetMasterFields(const std::string& Value);
    data::TDataSource* GetMasterSource() const { return masterLink_.GetDataSource(); }
    // "Circular datalinks are not allowed" for a source that follows this
    // table.
    void SetMasterSource(data::TDataSource* Value);
    data::TDataSource* GetDataSource() const override { return GetMasterSource(); }
    // The master's link fields and this table's current index fields.
    void GetDetailLinkFields(std::vector<data::TField*>& MasterList,
                             std::vector<data::TField*>& DetailList);

    void Loaded() override;

protected:
    void InternalOpen() override;
    void DefChanged(rtl::TPersistent* Sender) override;
    void DoOnNewRecord() override;
    void ApplyMasterRange() override;

private:
    // Makes Name the current index of the open cursor.
    void SwitchToIndex(const std::string& Name);
    // Switches an open table to another index: the range goes, the table
    // moves to its first record and the master's range applies again.
    void ChangeIndex(const std::string& Name);
    // Fills both ends of the range from the values and applies it.
    void SetRangeValues(const std::vector<rtl::TVariant>& StartValues,
                        const std::vector<rtl::TVariant>& EndValues);
    // The index an open without an index name chooses.
    std::string DefaultIndexName() const;
    void MasterChanged();
    void MasterDisabled();
    bool MasterLinkApplies() const;

    std::string indexFieldNames_; // kept while closed
    bool storeDefs_ = false;
    data::TMasterDataLink masterLink_{this};
};

// The stream the framework reads and writes a blob field's value through.
// A read or read-write stream starts with the field's value, a write stream
// empty. What is written is handed to the record buffer only by Commit (a
// stream dropped without it changes nothing); the value reaches the table
// at the next post.
class TBlobStream : public data::TFieldBlobStream {
public:
    TBlobStream(data::TField& Field, data::TBlobStreamMode Mode);
    // Writing or sizing a stream opened for writing marks it modified.
    int32_t Write(const void* Buffer, int32_t Count) override;
    void SetSize(int64_t Size) override;
    void Commit() override;

private:
    data::TField& field_;
    TUdbBaseTable& table_;
    data::TBlobStreamMode mode_;
    uint8_t* buffer_ = nullptr;
    bool opened_ = false;
    bool modified_ = false;
    bool cached_ = false;
};

// ---- the security manager (udbSecurityManager.cpp) ----

// The gateway of a connection to the users, groups and privileges of a
// database of protection level 2: logs a user on (passwords are kept as
// SHA-1 digests, never as text), adds groups and users, and reads a group's
// privilege rows and effective rights from the security tables. The first
// logon as "administrator" of a database without users creates the group
// "administrators" and that user with the password it was given.
class TSecurityManager {
public:
    TSecurityManager() = default;
    TSecurityManager(const TSecurityManager&) = delete;
    TSecurityManager& operator=(const TSecurityManager&) = delete;

    void Bind(TUdbDataBase& DataBase, TUdbTable& Groups, TUdbTable& Users,
              TUdbTable& ObjectPrivileges, TUdbTable& SystemPrivileges, TUdbTable& ObjectIds);
    void Close();
    // 10036 for an unknown user, a wrong or expired password.
    bool Logon(const std::string& Name, const std::string& Password, const std::string& Database);
    // The new group's identifier; 8580 when it exists, 10624 without the
    // right to edit groups.
    int32_t AddGroup(const std::string& Name);
    // 8580 when the user exists, 8579 when the group does not, 10624
    // without the right to edit users.
    void AddUser(const std::string& Name, const std::string& Password, const std::string& Group);
    // The password of the current row of the users table (being edited).
    void SetPassword(const std::string& Password);
    bool CheckPassword(const std::string& Password);
    // The logged-on group's privilege rows (none for "administrators").
    void LoadPrivileges();
    // The effective rights of the group named in Privileges on one object,
    // or on every object for an empty name or "*".
    void GetPrivileges(const std::string& ObjectName, TPrivileges& Privileges);
    int32_t GetGroupIDFromName(const std::string& Name);
    std::string GetGroupNameFromID(int32_t ID);
    // 0 for "ALL" and for names that are no object.
    int32_t GetObjectIdOf(const std::string& Name);
    // "ALL" for 0, empty for an unknown identifier.
    std::string GetObjectName(int32_t ID);
    // The table's fields (upper-case names with their field numbers) and
    // its object identifier.
    int32_t GetFieldListOf(const std::string& TableName,
                           std::vector<std::pair<std::string, int32_t>>& List);
    // 9605 unless 2 to 30 characters long.
    void ValidateGroupName(const std::string& Name) const;
    void ValidateUserName(const std::string& Name) const;
    void CheckIsOpen() const;

    bool IsOpen = false;
    TUdbDataBase* Connection = nullptr;
    TUdbTable* GroupsTable = nullptr;
    TUdbTable* UsersTable = nullptr;
    TUdbTable* ObjectPrivilegesTable = nullptr;
    TUdbTable* SystemPrivilegesTable = nullptr;
    TUdbTable* ObjectIdTable = nullptr;
    int32_t PasswordLifetime = 0; // days; 0: passwords never expire
    std::string UserName;
    int32_t GroupID = 0;
    std::string GroupName;
    std::string DatabaseName;
    bool LoggedOn = false;
    TInternalPrivileges InternalPrivileges;
    int32_t MinGroupNameLength = 2;
    int32_t MinUserNameLength = 2;

private:
    void ClearLogon();
    // Whether the logged-on group holds a system privilege (a stored value).
    bool HoldsSystemPrivilege(uint32_t Value) const;
    void ValidateName(const std::string& Name, int32_t MinLength, const char* Caller) const;
};

} // namespace udb
