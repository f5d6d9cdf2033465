// TUdbDataSet's life: guards, opening and closing a table, the table locks
// with their header refresh, the definitions it reports to the framework,
// and the framework's fetches in a scan bracket. Searching and moving is
// udbDataSetSearch.cpp.
#include "udbDatabase.h"

#include "platform/rtl/CodePage.h"

#include <algorithm>
#include <cstring>

namespace udb {

namespace {
// The fewest records one index walk reads ahead while browsing.
constexpr int32_t MinReadAheadCount = 10;
} // namespace

RTL_DEFINE_CLASS(TUdbDataSet, data::TDataSet);

TUdbDataSet::TUdbDataSet() = default;

TUdbDataSet::~TUdbDataSet() {
    try {
        DataSetClose();
    } catch (...) {
    }
}

// ---- guards ----

void TUdbDataSet::CheckActive() const {
    if (!IsOpen) data::DatabaseError(data::SDataSetClosed, this);
}

void TUdbDataSet::CheckInactive() const {
    if (IsOpen) data::DatabaseError(data::SDataSetOpen, this);
}

void TUdbDataSet::CheckConnected() const {
    if (!DataBase) RaiseUdbError(UDBERR_NOENGINE, "TUdbDataSet.CheckConnected");
}

void TUdbDataSet::CheckPrivilegePresent(uint32_t Rights, uint32_t Required) const {
    if (TableDef.InternalTable || (Rights & Required) != 0) return;
    RaiseUdbError(UDBERR_NOPRIVILEGE, "TUdbDataSet.CheckPrivilegePresent");
}

void TUdbDataSet::CheckIndexesPresent() const {
    if (IndexManager.Count() == 0)
        RaiseUdbError(UDBERR_NOSUCHINDEX, "TUdbDataSet.CheckIndexesPresent");
}

const TInternalFieldItem& TUdbDataSet::FieldAt(int32_t Field, const char* caller) const {
    const TInternalFields& fields = RecordMgr.Fields;
    if (Field < 0 || Field >= fields.Count())
        RaiseUdbError(UDBERR_OUTOFRANGE, caller, rtl::IntToStr(Field));
    return *fields.GetField(Field);
}

TIndexItem& TUdbDataSet::IndexNamed(const std::string& Name, const char* caller) const {
    TIndexItem* index = IndexManager.FindIndex(Name);
    if (!index)
        RaiseUdbErrorFmt(UDBERR_NOSUCHINDEX, caller, UdbResString(SUdbIndexName), nullptr, {Name});
    return *index;
}

TIndexItem& TUdbDataSet::CurrentIndex(const char* caller) const {
    return IndexNamed(CurrentIndexName, caller);
}

uint32_t TUdbDataSet::TrailerValue(const uint8_t* Buffer, int32_t Item) const {
    return LoadBlockInt(Trailer(Buffer) + Item);
}

void TUdbDataSet::SetTrailer(uint8_t* Buffer, uint32_t Address, int32_t RecNo,
                             uint32_t KeyMode) const {
    uint8_t* trailer = Trailer(Buffer);
    StoreBlockInt(trailer + TrailerAddress, Address);
    StoreBlockInt(trailer + TrailerRecNo, static_cast<uint32_t>(RecNo));
    StoreBlockInt(trailer + TrailerKeyMode, KeyMode);
}

void TUdbDataSet::ClearRecord(uint8_t* Buffer) const {
    std::memset(Buffer, 0, static_cast<size_t>(RecBufSize));
}

// ---- opening and closing ----

void TUdbDataSet::DataSetOpen() {
    CheckConnected();
    if (TableName.empty()) RaiseUdbError(UDBERR_NOSUCHTABLE, "TUdbDataSet.DataSetOpen");
    bool internal = TableDef.InternalTable;
    TableDef.Clear();
    TableDef.Memory = Memory;
    TableDef.InternalTable = internal;
    DataBase->GetTableDef(TableName, TableDef);
    try {
        // The alternate name proves the table was made under this key. It is
        // the stored name's: the name asked for may differ in case.
        if (TableDef.Encrypted && ScrambledTableName(TableDef.AltName) != TableDef.TableName)
            RaiseUdbError(UDBERR_CORRUPTHEADER, "TUdbDataSet.DataSetOpen",
                          UdbResString(SUdbInvalidKey));
        OpenWithTableDef();
    } catch (...) {
        if (!IsOpen) DataBase->ReleaseTableDef(TableDef);
        throw;
    }
}

void TUdbDataSet::OpenWithTableDef() {
    ReadOnly = ReadOnly || (DataBase->GetReadOnly() && !Memory);
    InternalOpenDataSet();
    ReadAhead.Setup(RecBufSize, CurrentIndex("TUdbDataSet.DataSetOpen").MaximumKeySize, 10000);
    ReadAheadEnabled = !Memory;
    LastMove = 3;
}

void TUdbDataSet::InternalOpenDataSet() {
    const char* caller = "TUdbDataSet.InternalOpenDataSet";
    if (IsOpen) RaiseUdbError(UDBERR_TABLEOPEN, caller, TableName);
    EncryptionLevel = TableDef.EncryptionLevel;
    HeaderCounter = 0;
    PreviousHeaderCounter = 1;
    SeenChangeCount = 0;
    TTableLock lock(*this, false);
    try {
        if (TableDef.RecordSize == 0)
            RaiseUdbErrorFmt(UDBERR_INTERNAL, caller, UdbResString(SUdbNotSetOrOutOfRange), nullptr,
                             {"RecordSize"});
        RecordMgr.Fields.Assign(TableDef.InternalFields);
        RecordMgr.SetRecordSize(TableDef.RecordSize);
        RecordMgr.Open(TableDef.RecordInterface);

        RecBufSize = TableDef.RecordSize + RecordMgr.LazySize() + TrailerSize;
        RecBuf.assign(RecBufSize, 0);
        FilterRecBuf.assign(RecBufSize, 0);
        for (int32_t end = 0; end < 2; ++end) {
            RangeBuf[end].assign(RecBufSize, 0);
            RangeKey[end].assign(MaxKeyBufferSize, 0);
            RangeModes[end].clear();
            RangeKnown[end] = false;
        }
        OwnerId = RecordOwnerValue(static_cast<uint16_t>(TableDef.TableID));
        ApplyRange(false);

        SortOrder = TableDef.SortOrder;
        CompareStrings = CompareStringFor(SortOrder);
        LinkKeyFieldsToFields(TableDef.KeyFields, TableDef.InternalFields);
        IndexManager.SetCompareString(CompareStrings);
        IndexManager.Assign(TableDef.InternalIndexDefs);
        IndexManager.AssignKeyFields(TableDef.KeyFields);
        IndexManager.SetIOInterface(TableDef.IndexInterface);
        IndexManager.SetTableHeader(TableDef.TableHeader);
        IndexManager.Open();

        if (RecordMgr.Fields.HasBlobs && (!TableDef.UsesBlobs || TableDef.DefaultBlobSize == 0))
            RaiseUdbErrorFmt(UDBERR_INTERNAL, caller, UdbResString(SUdbNotSetOrOutOfRange), nullptr,
                             {"DefaultBlobSize"});
        DefaultBlobSize = TableDef.DefaultBlobSize;
        BlobCompression = TableDef.BlobCompression;
        BlobInterface.IOInterface = TableDef.BlobInterface;
        if (TableDef.UsesBlobs) {
            BlobInterface.BlockSize = DefaultBlobSize;
            // Compression information needs the 16-byte blob reference.
            BlobInterface.Compress = BlobCompression && RecordMgr.Fields.FormatVersion > 2;
            BlobInterface.OnCompressData = OnCompressData;
            BlobInterface.OnDecompressData = OnDecompressData;
            BlobInterface.Open();
        }

        UDB_ASSERT(IndexManager.Count() > 0, "No indexes exist");
        // Every index holds every record once: indexes that disagree in
        // their counts are a damaged file (their root nodes tell the count).
        for (int32_t i = 1; i < IndexManager.Count(); ++i)
            if (IndexManager.Items(i)->RecordCount() != IndexManager.Items(0)->RecordCount())
                RaiseUdbError(UDBERR_CORRUPTFILE, caller,
                              "The indexes of table " + TableName + " disagree in their counts");
        TIndexItem* current = nullptr;
        if (IndexManager.Count() == 1 && IndexManager.Items(0)->IndexName == "_LogicalRecNo")
            current = IndexManager.Items(0);
        else
            current = IndexManager.FindIndex(CurrentIndexName);
        for (int32_t i = 0; !current && i < IndexManager.Count(); ++i)
            if (!IndexManager.Items(i)->Hidden) current = IndexManager.Items(i);
        if (!current) current = IndexManager.Items(0);
        CurrentIndexName = current->IndexName;
        IndexManager.SetCurrentIndexName(CurrentIndexName);
        Version = TableDef.Version;
        IsOpen = true;
    } catch (...) {
        CloseParts();
        throw;
    }
}

void TUdbDataSet::CloseParts() {
    if (ReadLocked || WriteLocked) {
        try {
            Unlock();
        } catch (...) {
        }
    }
    IndexManager.Close();
    ++IndexGeneration;
    BlobInterface.Close();
    RecordMgr.Close();
    RecBuf.clear();
    FilterRecBuf.clear();
    for (int32_t end = 0; end < 2; ++end) {
        RangeBuf[end].clear();
        RangeKey[end].clear();
        RangeModes[end].clear();
        RangeKnown[end] = false;
    }
    RangeActive = RangeNotEmpty = false;
    BlobCache.Clear();
}

void TUdbDataSet::DataSetClose() {
    if (!IsOpen) return;
    CloseParts();
    IsOpen = false;
    ReadAhead.Reset();
    ReadAheadEnabled = false;
    RecBufState = 0;
    FilterMgr.Clear();
    DataBase->ReleaseTableDef(TableDef);
}

bool TUdbDataSet::TableExists() {
    CheckConnected();
    std::vector<std::string> names;
    DataBase->GetTableNames(names, Memory);
    for (const std::string& name : names)
        if (rtl::AnsiSameText(name, TableName)) return true;
    return false;
}

// ---- locks ----

TTableLock::TTableLock(TUdbDataSet& DataSet, bool Write) : dataSet_(DataSet) {
    // A change compares, keys and stores the current record whole.
    if (Write && !DataSet.RecBuf.empty()) DataSet.RecordMgr.PlainRecord(DataSet.RecBuf.data());
    if (Write ? DataSet.WriteLocked : DataSet.ReadLocked) return;
    // A write inside a read-locked operation would end the outer lock.
    UDB_ASSERT(!DataSet.ReadLocked, "Write lock requested under a read lock");
    if (Write)
        DataSet.WriteLock();
    else
        DataSet.ReadLock();
    taken_ = true;
}

void TTableLock::Release() {
    if (!taken_) return;
    taken_ = false;
    dataSet_.Unlock();
}

TTableLock::~TTableLock() {
    if (!taken_) return;
    try {
        dataSet_.Unlock(false);
    } catch (...) {
        // The operation's own error is the one reported.
    }
}

void TUdbDataSet::ReadLock() {
    DataBase->LockTable(TableDef, 1);
    ReadLocked = true;
    try {
        if (TDiskMgr* disk = ChangeDisk()) disk->RecoverCrashedChange();
        RefreshHeader();
    } catch (...) {
        Unlock();
        throw;
    }
}

TDiskMgr* TUdbDataSet::ChangeDisk() const {
    return Memory ? nullptr : DataBase->GetDiskMgr();
}

void TUdbDataSet::WriteLock() {
    if (TDiskMgr* disk = ChangeDisk()) disk->RecoverCrashedChange();
    // Everything written under the write lock is one change of the file.
    TChangeScope change(ChangeDisk());
    DataBase->LockTable(TableDef, 4);
    change.Keep(); // from here Unlock ends the change
    WriteLocked = ReadLocked = true;
    try {
        RefreshHeader();
    } catch (...) {
        Unlock(false);
        throw;
    }
}

void TUdbDataSet::Unlock(bool Commit) {
    struct Release {
        TUdbDataSet& ds;
        ~Release() {
            ds.ReadLocked = ds.WriteLocked = false;
            for (TBaseIOInterface* io : {ds.TableDef.RecordInterface, ds.TableDef.BlobInterface})
                if (io) io->FirstEmptyValid = false;
        }
    } release{*this};
    TDiskMgr* disk = WriteLocked ? ChangeDisk() : nullptr;
    // A change that does not reach the file leaves what this data set
    // holds of the table older than the file: it is read again.
    auto abandon = [&] {
        if (!disk) return;
        HeaderStale = true;
        disk->AbandonChange();
    };
    try {
        if (WriteLocked && Commit) FlushHeader();
    } catch (...) {
        DataBase->UnlockTable(TableDef);
        abandon();
        throw;
    }
    DataBase->UnlockTable(TableDef);
    if (!Commit) return abandon();
    try {
        if (disk) disk->EndChange();
    } catch (...) {
        HeaderStale = true;
        throw;
    }
}

void TUdbDataSet::RefreshHeader() {
    TTableHeader& header = *TableDef.TableHeader;
    TDiskMgr* disk = ChangeDisk();
    uint64_t shared = disk ? disk->TableChangeCount(TableDef.TableID) : 0;
    // Unless some connection took a write lock on the table since this data
    // set last read its header under a lock, the header held is the file's.
    if (shared == 0 || shared != SeenChangeCount || HeaderStale) {
        SeenChangeCount = 0;
        header.ReadHeader();
        SeenChangeCount = shared;
    }
    uint32_t counter = header.GetChangeCount();
    bool changed = counter != HeaderCounter || HeaderStale;
    HeaderStale = false;
    if (changed) RangeKnown = {false, false};
    PreviousHeaderCounter = HeaderCounter;
    HeaderCounter = counter;
    IndexManager.ReadRootsFromHeader(changed);
    TBaseIOInterface& records = *TableDef.RecordInterface;
    records.FirstEmpty = header.GetRecordFirstEmpty();
    records.FirstEmptyValid = true;
    if (TableDef.UsesBlobs) {
        TableDef.BlobInterface->FirstEmpty = header.GetBlobFirstEmpty();
        TableDef.BlobInterface->FirstEmptyValid = true;
    }
    if (changed) {
        ResetReadAhead();
        BlobCache.Clear();
        // Another process changed the rows a browsing filter shows.
        if (IsOpen && State() == data::dsBrowse && FilterMgr.Active) FilterMgr.Rerun();
    }
}

bool TUdbDataSet::MayReadUnlocked() const {
    TDiskMgr* disk = ChangeDisk();
    // Only a browsing or key-searching cursor: the state a read changes is
    // then the cursor's own, which can be put back. A filter's result is
    // only looked up, but its record event is the application's code,
    // which must not run twice for one move nor see a half-made change.
    bool browsing = State() == data::dsBrowse || State() == data::dsSetKey;
    if (!disk || ReadLocked || WriteLocked || SeenChangeCount == 0 || disk->InChange() || !IsOpen ||
        !browsing || (FilterMgr.Active && FilterMgr.HasRecordEvent()))
        return false;
    return !ChangedSinceLocked();
}

bool TUdbDataSet::ChangedSinceLocked() const {
    TDiskMgr* disk = ChangeDisk();
    uint64_t count = disk ? disk->TableChangeCount(TableDef.TableID) : 0;
    // A writer counts before it writes anything, so an unchanged count
    // means that the file holds what this data set read under the lock.
    return count != 0 && (count != SeenChangeCount || HeaderStale);
}

bool TUdbDataSet::BeginUnlockedRead() {
    if (!MayReadUnlocked()) return false;
    TCursorImage& image = UnlockedReadImage;
    image.RecBuf.resize(RecBuf.size());
    image.CurrentRecord.resize(RecordMgr.RecordBuffer.size());
    RecordMgr.CopyBuffer(RecBuf.data(), image.RecBuf.data(), int32_t(RecBuf.size()));
    RecordMgr.CopyBuffer(RecordMgr.RecordBuffer.data(), image.CurrentRecord.data(),
                         int32_t(image.CurrentRecord.size()));
    image.RecBufState = RecBufState;
    image.LastMove = LastMove;
    image.ScanState = ScanState;
    // As a locked read that finds the table unchanged.
    PreviousHeaderCounter = HeaderCounter;
    ReadLocked = true;
    return true;
}

bool TUdbDataSet::EndUnlockedRead() {
    ReadLocked = false;
    return ChangeDisk()->TableChangeCount(TableDef.TableID) == SeenChangeCount;
}

void TUdbDataSet::RestoreAfterUnlockedRead() {
    const TCursorImage& image = UnlockedReadImage;
    RecordMgr.CopyBuffer(image.RecBuf.data(), RecBuf.data(), int32_t(image.RecBuf.size()));
    RecordMgr.CopyBuffer(image.CurrentRecord.data(), RecordMgr.RecordBuffer.data(),
                         int32_t(image.CurrentRecord.size()));
    RecordMgr.Blobs.MarkAllStale();
    RecBufState = image.RecBufState;
    LastMove = image.LastMove;
    // The index positions went with the pages: the next move searches by key.
    ScanState = std::min<uint8_t>(image.ScanState, 1);
    // Pages read while a writer was at work may be half made; the next lock
    // reads the header again and empties the nodes and read-ahead held.
    ChangeDisk()->UdbFile->PageCache.InvalidateAll();
    HeaderStale = true;
}

void TUdbDataSet::FlushHeader() {
    if (!IsOpen || ReadOnly) return;
    TTableHeader& header = *TableDef.TableHeader;
    TBaseIOInterface& records = *TableDef.RecordInterface;
    if (records.FirstEmptyValid) header.SetRecordFirstEmpty(records.FirstEmpty);
    if (TableDef.UsesBlobs && TableDef.BlobInterface->FirstEmptyValid)
        header.SetBlobFirstEmpty(TableDef.BlobInterface->FirstEmpty);
    IndexManager.WriteRootsToHeader();
    if (!header.Dirty) return;
    header.WriteHeader();
    // Our own change: nothing cached here is older than it.
    PreviousHeaderCounter = HeaderCounter = header.GetChangeCount();
    ResetReadAhead();
    BlobCache.Clear();
}

// ---- definitions ----

void TUdbDataSet::GetFieldDefFromInternal(const TInternalFieldItem& Field,
                                          data::TFieldDef& FieldDef) const {
    FieldDef.DataType = Field.GetDataType();
    FieldDef.Name = Field.FieldName;
    FieldDef.Required = Field.Required;
    if (IsTextFieldType(Field.GetDataType()))
        FieldDef.Size = Field.DisplaySize();
    else if (Field.GetDataType() == data::ftBytes)
        FieldDef.Size = Field.FieldSize;
    else
        FieldDef.Size = 0;
}

void TUdbDataSet::GetIndexDefFromInternal(const TIndexItem& Index,
                                          data::TIndexDef& IndexDef) const {
    UDB_ASSERT(!Index.Hidden, "Attempting to access a hidden index");
    IndexDef.Name = Index.IndexName;
    std::string fields, caseIns, desc;
    auto append = [](std::string& list, const std::string& name) {
        list += (list.empty() ? "" : ";") + name;
    };
    data::TIndexOptions options;
    for (int32_t i = 0; i < Index.KeyFields.Count(); ++i) {
        const TKeyFieldItem& key = *Index.KeyFields.Items(i);
        if (key.LinkedFieldIndex < 0) continue;
        append(fields, key.FieldName);
        if (key.CaseInsensitive) {
            append(caseIns, key.FieldName);
            options.Include(data::ixCaseInsensitive);
        }
        if (key.Descending) {
            append(desc, key.FieldName);
            options.Include(data::ixDescending);
        }
    }
    if (Index.Primary) options.Include(data::ixPrimary);
    if (Index.Unique) options.Include(data::ixUnique);
    IndexDef.Fields = fields;
    IndexDef.CaseInsFields = caseIns;
    IndexDef.DescFields = desc;
    IndexDef.Options = options;
}

std::string TUdbDataSet::FindIndexForFields(const std::string& FieldNames) const {
    std::vector<std::string> names;
    SplitSemicolonList(FieldNames, names);
    TIndexItem* index = IndexManager.FindIndexForFields(names, false);
    if (!index) RaiseUdbError(UDBERR_NOSUCHINDEX, "TUdbDataSet.FindIndexForFields", FieldNames);
    return index->IndexName;
}

int32_t TUdbDataSet::VisibleIndexCount() const {
    int32_t count = 0;
    for (int32_t i = 0; i < IndexManager.Count(); ++i)
        if (!IndexManager.Items(i)->Hidden) ++count;
    return count;
}

// ---- the framework's protocol: only tables implement it ----

data::TGetResult TUdbDataSet::GetRecord(data::TRecordBuffer, data::TGetMode, bool) {
    RaiseUdbError(UDBERR_INVALIDOBJECT, "TUdbDataSet.GetRecord");
}
void TUdbDataSet::InternalOpen() {
    RaiseUdbError(UDBERR_INVALIDOBJECT, "TUdbDataSet.GetRecord");
}
void TUdbDataSet::InternalClose() {
    RaiseUdbError(UDBERR_INVALIDOBJECT, "TUdbDataSet.GetRecord");
}
void TUdbDataSet::InternalInitFieldDefs() {
    RaiseUdbError(UDBERR_INVALIDOBJECT, "TUdbDataSet.GetRecord");
}
void TUdbDataSet::InternalHandleException() {
    RaiseUdbError(UDBERR_INVALIDOBJECT, "TUdbDataSet.InternalHandleException");
}
bool TUdbDataSet::IsCursorOpen() const {
    RaiseUdbError(UDBERR_INVALIDOBJECT, "TUdbDataSet.GetRecord");
}

// ---- fetches in a scan bracket ----

void TUdbDataSet::BeginScan(uint8_t State) {
    if (ScanDepth == 0) ScanState = State;
    ++ScanDepth;
}

void TUdbDataSet::EndScan() {
    if (--ScanDepth <= 0) {
        ScanDepth = 0;
        ScanState = 0;
    }
}

void TUdbDataSet::ResetScan() {
    ScanDepth = 0;
    ScanState = 0;
}

bool TUdbDataSet::GetNextRecord() {
    return InScan([this] { return TDataSet::GetNextRecord(); });
}

bool TUdbDataSet::GetPriorRecord() {
    return InScan([this] { return TDataSet::GetPriorRecord(); });
}

int32_t TUdbDataSet::GetNextRecords() {
    return InScan([this] { return TDataSet::GetNextRecords(); });
}

int32_t TUdbDataSet::GetPriorRecords() {
    return InScan([this] { return TDataSet::GetPriorRecords(); });
}

void TUdbDataSet::Resync(data::TResyncMode Mode) {
    ReadAheadEnabled = !Memory;
    // A single-record view (a form's edit controls) still reads ahead:
    // browsing it row by row then walks the index once per window, not
    // from the root for every row.
    ReadAheadCount = std::max(BufferCount(), MinReadAheadCount);
    BeginScan(1);
    // On a quiet table each fetch of the window reads without the lock on
    // its own, stepping from the record before it by key, as browsing does.
    bool locking = ReadLocked || !MayReadUnlocked();
    try {
        if (!ReadLocked && locking) ReadLock();
        TDataSet::Resync(Mode);
    } catch (...) {
        ResetScan();
        if (ReadLocked || WriteLocked) {
            try {
                Unlock(false);
            } catch (...) {
            }
        }
        throw;
    }
    ResetScan();
    // Also ends the write lock a post kept for this resynchronisation; a
    // failure to write the table header is reported.
    if (locking) Unlock();
}

} // namespace udb
