// TUdbDataSet, the cursor over one table: table locks with a header refresh,
// searches and moves through indexes, read-ahead, ranges, counts, bookmarks,
// record editing that keeps every index in step, and field values.
#pragma once

#include "platform/data/DataSet.h"
#include "udbConnection.h"
#include "udbFilterUnit.h"
#include "udbIndexUnit.h"
#include "udbKeptEntries.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace udb {

class TUdbDataSet : public data::TDataSet {
public:
    TUdbDataSet();
    ~TUdbDataSet() override;

    RTL_DECLARE_CLASS;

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
    // Runs a read of the table (a fetch, a search, a count) without taking
    // the table's read lock while no connection has begun a change of the
    // table since this data set last read it under the lock. A change begun
    // meanwhile throws away what was read and reads again under the lock.
    template <class F> auto ReadOptimistically(F read) {
        if (!BeginUnlockedRead()) return read();
        try {
            auto result = read();
            if (EndUnlockedRead()) return result;
        } catch (...) {
            if (EndUnlockedRead()) throw;
        }
        RestoreAfterUnlockedRead();
        return read();
    }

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
    // The records in the current index's order with their record numbers,
    // taken from the current index's checked runs of this filter run or
    // found through their keys: what a filter an index answers needs instead
    // of every candidate. False under a range, or when there are so many to
    // find that walking the whole index costs less.
    bool RankFilterMatches(const std::vector<intptr_t>& Records, TCompoundList& Ranked);
    // As CheckIndexAnswer for a run a filter's index seek collected; the
    // places of a checked run of the current index are kept for ranking.
    void CheckFilterRun(TIndexItem& Index, const TCompoundList& List, size_t First,
                        const TCollectedEntries& Entries);
    // A filter run begins: the places and entries kept by the last one are
    // stale.
    void ForgetFilterRuns() {
        FilterRunPlaces.Clear();
        FilterKeptEntries.Clear();
    }
    // Whether the record at Address passes OnFilterRecord (true without one).
    bool FilterRecordPasses(uint32_t Address);
    // Raises the index's corruption error unless the entries of List from
    // First on, a run an index answered with their record numbers, name
    // each record once; when Entries kept them all, keeps them to hold each
    // row against its entry when the row is read (HoldKeptEntries), and
    // answers whether it did.
    bool CheckIndexAnswer(TIndexItem& Index, const TCompoundList& List, size_t First,
                          const TCollectedEntries& Entries);

    // ---- field values in record buffers (udbFieldValues.cpp); field
    // numbers are physical field numbers ----
    void DataSetGetFieldDataFromRecBuf(int32_t Field, bool& IsNull, void* Dest,
                                       const uint8_t* Buffer) const;
    void DataSetGetFieldDataFromRecBufAsVariant(const uint8_t* Buffer, int32_t Field,
                                                rtl::TVariant& Value) const;
    int32_t InternalGetFieldLength(int32_t Field, const uint8_t* Buffer) const;
    // As the two above for a field that PlainField already made plain: a
    // value present copied into Dest, and its length.
    void CopyPlainValue(const TInternalFieldItem& Field, void* Dest, const uint8_t* Buffer) const;
    int32_t PlainFieldLength(const TInternalFieldItem& Field, const uint8_t* Buffer) const;
    // Read outside the table's lock, a body whose row another connection
    // deleted meanwhile raises 8708; a body changed meanwhile reads as it is
    // now.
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
    // Counts the times IndexManager's indexes were closed: what holds them
    // (a filter's evaluator) knows when they are gone.
    uint64_t IndexGeneration = 0;
    TBlobInterface BlobInterface;
    std::vector<uint8_t> RecBuf;
    int32_t RecBufSize = 0;
    std::vector<uint8_t> FilterRecBuf;
    // Whether every row of the filter's list was found under its own key
    // at its place when the list was made, or has a kept entry there that
    // the row is held against when read; a filtered move checks the row it
    // gives otherwise.
    bool FilterPlacesChecked = false;
    // Record address and record number of each entry of the current index
    // that this filter run collected and keeps to hold against its row.
    TAddressPlaces FilterRunPlaces;
    // The entries of this filter run's whole runs, of any index.
    TKeptEntries FilterKeptEntries;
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
    // The disk manager's change count of the table when this data set last
    // read its header under a lock (0: none read, or no count shared).
    uint64_t SeenChangeCount = 0;
    // The cursor as it stood before a read without the lock, put back when
    // the read must be done again.
    struct TCursorImage {
        std::vector<uint8_t> RecBuf;
        std::vector<uint8_t> CurrentRecord;
        uint8_t RecBufState = 0;
        uint8_t LastMove = 0;
        uint8_t ScanState = 0;
    } UnlockedReadImage;
    TCompareKeysFunc CompareStrings = nullptr;
    TSortOrder SortOrder = soANSI;
    int32_t DefaultBlobSize = 512;
    bool BlobCompression = false;
    TUpdateProgressProc OnUpdateProgress;
    std::string Version;
    TEncryptionLevel EncryptionLevel = encNone;
    TReadAheadBuffer ReadAhead;
    // The reads of the read-ahead window's records, kept between fills.
    std::vector<TBlockRead> ReadAheadReads;
    uint8_t LastMove = 0; // 0 none, 1 backwards, 2 forwards, 3 other
    bool ReadAheadEnabled = false;
    int32_t ReadAheadCount = 10;
    // Every row a move gives is matched to its index entry by its whole
    // key, not by its record identifier alone (the file check).
    bool MatchWholeKeys = false;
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
    // Raises the index's corruption error unless Record, read from Address,
    // has the key of every entry this filter run kept for it: a row the
    // filter accepted through a damaged entry is never shown.
    void HoldKeptEntries(uint32_t Address, const uint8_t* Record);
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
    // Whether the table is quiet and this data set may read it without
    // the lock.
    bool MayReadUnlocked() const;
    // Whether some connection began a change of the table since this data
    // set last read it under the lock (false where no shared count tells).
    bool ChangedSinceLocked() const;
    // The record at Address as the file holds it now, read under the
    // caller's lock; 8708 when it is no longer the row Buffer holds.
    std::vector<uint8_t> ReadSameRecord(uint32_t Address, const uint8_t* Buffer);
    // Starts a read without the lock: false (nothing started) unless the
    // table is quiet and this data set may read it so.
    bool BeginUnlockedRead();
    // Ends it: true when no change of the table began meanwhile.
    bool EndUnlockedRead();
    // Puts the cursor back and forgets every page and node read meanwhile.
    void RestoreAfterUnlockedRead();
    int32_t CountRecords();
    // The disk manager whose changes this data set's writes are, or null.
    TDiskMgr* ChangeDisk() const;
    // The search key of RecBuf in index: plain for a record, with the
    // comparison mode of each key field for a search-key buffer.
    void SetSearchKey(TIndexItem& Index, const uint8_t* Buffer);
    // Deciphers the key fields of Buffer that are still enciphered.
    void PlainKeyFields(TIndexItem& Index, const uint8_t* Buffer);
    // Raises the index's corruption error unless RecBuf's record carries
    // the key of Entry, the index entry it was read through: the Whole key,
    // or in a non-unique index its record identifier alone.
    void CheckEntryNamesRecord(TIndexItem& Index, const uint8_t* Entry, bool Whole);
    // Whether Record (its header and key fields deciphered here) is a row of
    // the table with Entry's key.
    bool RecordHasEntryKey(TIndexItem& Index, const uint8_t* Entry, const uint8_t* Record);
    // The record number of Index's entry under the key of Record, read from
    // Address, when that entry names Address; 0 when Record is no live row
    // of the table or its key leads elsewhere.
    int32_t PlaceOfRecord(TIndexItem& Index, uint32_t Address, const uint8_t* Record);
    // The index's corruption error for an entry that names the record at
    // Address though the record is not the entry's.
    [[noreturn]] void RaiseCorruptIndex(const TIndexItem& Index, uint32_t Address);
    // Makes the record at Address, which Index's cursor names, current. A
    // record that starts a new read-ahead window is taken from the window,
    // as enciphered as the window left it, instead of read whole again.
    void ReadCurrent(TIndexItem& Index, uint32_t Address);
    // RecBuf as the search key of the index's first (nfLowest) or last
    // (nfHighest) row.
    void SetEndKey(uint8_t Flag);
    bool Stepping() const;
    // Whether the entry under the current index's cursor lies after the
    // range's start (End 0) or before its end (End 1).
    bool WithinRangeEnd(int32_t End);
    bool InsideRange();
    void FillReadAhead(int32_t Count, int32_t Direction);
    // The rows of the window Direction asks for after the window held.
    int32_t WindowRowsAfter(int32_t Count, int32_t Direction) const;
    void ReadWindow(int32_t Count, int32_t Direction); // FillReadAhead's reads
    // Moves to the row before (Which 1) or after (2) the current one when
    // the window holds it; False when the move must search the index.
    bool UseReadAhead(int32_t Which);
    // Makes a record of the window current, as if read from its block.
    void TakeFromReadAhead(const TReadAheadBufferItem& Item);
    void ResetReadAhead();

    // The rows of the last window filled: a walk that runs through its
    // windows one way reads longer ones (FillReadAhead).
    int32_t WindowRows = 0;
};

} // namespace udb
