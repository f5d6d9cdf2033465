// Adding, updating and deleting records with every index kept in step, and
// emptying a table. Each change checks everything it can before it writes;
// the writes that follow are recorded in an undo log, so that a failure
// part-way takes back what was done and leaves the table as it was.
#include "udbDatabase.h"

#include <cstring>
#include <functional>

namespace udb {

namespace {

// Steps that take back a change; run in reverse unless committed.
class TUndoLog {
public:
    // Steps can run while an exception unwinds, where a second one leaving a destructor would end
    // the program. Each is therefore caught by itself, and the earlier ones still get their turn:
    // A, B, C are taken back as C, B, A.
    ~TUndoLog() {
        for (auto it = steps_.rbegin(); it != steps_.rend(); ++it) {
            try {
                (*it)();
            } catch (...) {
                // Going back as far as possible is all that is left.
            }
        }
    }
    // A step is added once the write it takes back has succeeded. Steps may hold references to
    // locals, which must outlive the log.
    void Add(std::function<void()> step) { steps_.push_back(std::move(step)); }
    void Commit() { steps_.clear(); }

private:
    std::vector<std::function<void()>> steps_;
};

std::string IndexText(const TIndexItem& index) {
    return rtl::Format(UdbResString(SUdbIndexName), {index.IndexName});
}

// Puts the index cursor on the key of record; true when the key is there.
bool FindKey(TIndexItem& index, const uint8_t* record, int32_t recordSize) {
    // The key stays set in the index and the cursor where the search ended; GetRecordAddress,
    // AddKey and Delete in the callers rely on that.
    index.SetKeyFromRecord(record, recordSize);
    return index.SearchKey(smEqual) == 0;
}

// The search refuses a duplicate and also sets the key for AddKey, which is given the address
// alone. Both callers have looked for duplicates before, so a database error here is reported as
// internal.
void InsertKey(TIndexItem& index, const uint8_t* record, int32_t recordSize, uint32_t address,
               const std::string& failure) {
    try {
        if (FindKey(index, record, recordSize))
            RaiseUdbError(UDBERR_KEYVIOL, "TBTree.Insert", index.IndexName);
        index.AddKey(address);
    } catch (const EUdbDatabaseError& e) {
        RaiseUdbError(UDBERR_INTERNAL, "TUdbDataSet.AddRecord", failure + ": " + e.Message);
    }
}

// The search stands outside the try, so an absent key is reported with missing and a removal that
// goes wrong with failure.
void DeleteKey(TIndexItem& index, const uint8_t* record, int32_t recordSize,
               const std::string& missing, const std::string& failure) {
    if (!FindKey(index, record, recordSize))
        RaiseUdbError(UDBERR_INTERNAL, "TUdbDataSet.UpdateRecord", missing);
    try {
        index.Delete();
    } catch (const EUdbDatabaseError& e) {
        RaiseUdbError(UDBERR_INTERNAL, "TUdbDataSet.UpdateRecord", failure + ": " + e.Message);
    }
}

// Compares the record header, not the field values. UpdateRecord raises the update count with each
// save, so a buffer read at count 3 no longer matches a stored record at 4.
bool SameStoredRecord(const uint8_t* a, const uint8_t* b) {
    for (int32_t offset : {RecordOwnerOffset, RecordIdOffset, RecordUpdateCountOffset})
        if (ReadRecordInt(a, offset) != ReadRecordInt(b, offset)) return false;
    return a[RecordStatusOffset] == b[RecordStatusOffset];
}

} // namespace

// ---- blobs ----

std::vector<TUdbDataSet::TBlobChange> TUdbDataSet::WriteBlobsToInterface(bool Clear) {
    const char* caller = "TUdbDataSet.WriteBlobsToInterface";
    // Lists the old and new chain of each blob field written. Old chains are left alone here so
    // that the caller can still go back; FinishBlobChanges releases them after the commit.
    std::vector<TBlobChange> changes;
    try {
        for (int32_t i = 0; i < RecordMgr.Blobs.Count(); ++i) {
            TBlob& entry = *RecordMgr.Blobs.Items(i);
            if (entry.FieldIndex < 0 || entry.FieldIndex >= RecordMgr.Fields.Count())
                RaiseUdbError(UDBERR_INTERNAL, caller, "Blob field not found");
            const TInternalFieldItem& field = *RecordMgr.Fields.GetField(entry.FieldIndex);
            // Clearing makes each entry a pending value of length 0, so none is skipped below: no
            // chain is written, and the old one is listed for release.
            if (Clear) {
                entry.Data.Clear();
                entry.NeedsReload = false;
            }
            if (entry.NeedsReload) continue; // only pending values are written
            TBlobChange change{entry.FieldIndex, {}, {}};
            // Without a stored value there is no reference to read; Old stays empty and nothing is
            // released for it later.
            if (RecBuf[field.NullFlagOffset] == nfValue)
                change.Old = ReadBlobReference(RecBuf.data(), field);
            int64_t size = entry.Data.GetSize();
            if (size > 0) {
                entry.Data.SetPosition(0);
                int32_t info = 0;
                TDataCompressionMode mode = field.CompressionMode;
                change.New.Head =
                    BlobInterface.WriteNewBlob(field.FieldIndex, entry.Data, info, mode);
                change.New.Length = static_cast<uint32_t>(size);
                change.New.Mode = mode;
                change.New.Info = static_cast<uint32_t>(info);
            }
            // Listed before the reference is written, so that a failure in that call still finds
            // the new chain here and deletes it.
            changes.push_back(change);
            WriteBlobReference(RecBuf.data(), field, change.New);
        }
    } catch (...) {
        for (const TBlobChange& change : changes)
            if (change.New.Head != 0) BlobInterface.DeleteChain(change.New.Head);
        throw;
    }
    return changes;
}

namespace {

// After a change: the replaced chains go, and the written values are the
// stored ones. A chain that cannot be released only wastes its blocks, so
// that failure is logged, not raised: the change itself is done.
void FinishBlobChanges(TUdbDataSet& ds, const std::vector<TUdbDataSet::TBlobChange>& changes) {
    for (const auto& change : changes) {
        if (change.Old.Head == 0 || change.Old.Head == change.New.Head) continue;
        try {
            ds.BlobInterface.DeleteChain(change.Old.Head);
        } catch (const rtl::Exception& e) {
            UdbLog.Log(ds.TableName, "Blob chain not released: " + e.Message);
        }
    }
    // Stale entries are skipped by the next WriteBlobsToInterface(false), so saving again does not
    // write the same values to new chains.
    ds.RecordMgr.Blobs.MarkAllStale();
}

void UndoBlobChanges(TUdbDataSet& ds, const std::vector<TUdbDataSet::TBlobChange>& changes) {
    for (const auto& change : changes)
        if (change.New.Head != 0) ds.BlobInterface.DeleteChain(change.New.Head);
}

} // namespace

// ---- adding ----

void TUdbDataSet::AddRecord(bool AssignAutoInc) {
    const char* caller = "TUdbDataSet.AddRecord";
    CheckActive();
    CheckPrivilegePresent(TableDef.Privileges, privInsertData);
    UDB_ASSERT(!RecBuf.empty(), "Add record. RecBuf not assigned");
    TTableLock lock(*this, true);
    TTableHeader& header = *TableDef.TableHeader;
    // Declared before the undo log and so destroyed after it: on a failure the header is marked
    // once the undo steps have made their own changes.
    struct MarkDirty {
        TTableHeader& header;
        ~MarkDirty() { header.Dirty = true; }
    } dirty{header};
    uint8_t* record = RecBuf.data();
    const int32_t size = TableDef.RecordSize;

    uint32_t nextAutoInc = 0;
    int32_t autoInc = RecordMgr.Fields.AutoIncIndex;
    if (autoInc >= 0 && AssignAutoInc) {
        const TInternalFieldItem& field = *RecordMgr.Fields.GetField(autoInc);
        // The header takes this number only after the commit, so a failed addition uses none up.
        // With 41 stored, the record gets 42 now and the header becomes 42 at the end.
        nextAutoInc = header.GetLastAutoInc() + 1;
        record[field.NullFlagOffset] = nfValue;
        WriteRecordInt(record, field.DataOffset, nextAutoInc);
    }
    uint32_t id = header.GetLastRecordId() + 1;
    record[RecordStatusOffset] = RecordStatusLive;
    record[RecordStatusOffset + 1] = 0;
    WriteRecordInt(record, RecordOwnerOffset, OwnerId);
    WriteRecordInt(record, RecordIdOffset, id);
    WriteRecordInt(record, RecordUpdateCountOffset, 0);

    // Every key is checked before anything is written.
    for (int32_t i = 0; i < IndexManager.Count(); ++i) {
        TIndexItem& index = *IndexManager.Items(i);
        if (FindKey(index, record, size)) RaiseUdbError(UDBERR_KEYVIOL, caller, IndexText(index));
    }

    std::vector<TBlobChange> blobs; // outlives the undo log that refers to it
    TUndoLog undo;
    blobs = WriteBlobsToInterface(false);
    undo.Add([&] { UndoBlobChanges(*this, blobs); });
    uint32_t address = RecordMgr.AppendRecord(record);
    UDB_ASSERT(address != 0, "Add record. RecAddr = 0");
    undo.Add([&, address] { RecordMgr.DeleteRecord(address); });
    for (int32_t i = 0; i < IndexManager.Count(); ++i) {
        TIndexItem& index = *IndexManager.Items(i);
        InsertKey(index, record, size, address, "Failed to add key to " + IndexText(index));
        // Searches again because the cursor may have moved, and checks the address so that only
        // this record's key goes. If the second of two indexes fails, the first loses its key,
        // then the record is deleted, then the new blob chains.
        undo.Add([&, record, size, address, i] {
            TIndexItem& added = *IndexManager.Items(i);
            if (FindKey(added, record, size) && added.GetRecordAddress() == address) added.Delete();
        });
    }
    undo.Commit();
    if (autoInc >= 0 && AssignAutoInc) header.SetLastAutoInc(nextAutoInc);
    header.SetLastRecordId(id);
    FinishBlobChanges(*this, blobs);

    RecBufState = 1;
    RangeKnown = {false, false};
    RefreshDataSetIndex(address);
    TestRange();
    ResetReadAhead();
    header.Dirty = true;
    RerunFilterAfterChange();
    lock.Release();
}

// ---- updating ----

void TUdbDataSet::UpdateRecord() {
    const char* caller = "TUdbDataSet.UpdateRecord";
    CheckActive();
    CheckPrivilegePresent(TableDef.Privileges, privUpdateData);
    if (RecBufState == 0) RaiseUdbError(UDBERR_NOCURRENTRECORD, caller);
    TTableLock lock(*this, true);
    TTableHeader& header = *TableDef.TableHeader;
    const int32_t size = TableDef.RecordSize;

    // The stored record, as it is now: found by the key it had when read,
    // and unchanged since then (another process's update counts up).
    std::vector<uint8_t> old(static_cast<size_t>(RecBufSize), 0);
    // The record manager still holds the record as it was read, while RecBuf holds the edited
    // values, so the old key has to come from here.
    RecordMgr.CopyCurrentRecord(old.data());
    TIndexItem& current = CurrentIndex(caller);
    if (!FindKey(current, old.data(), size)) RaiseUdbError(UDBERR_RECORDDELETED, caller, TableName);
    uint32_t address = current.GetRecordAddress();
    RecordMgr.ReadRecord(address, old.data(), false);
    if (!SameStoredRecord(old.data(), RecBuf.data()))
        RaiseUdbError(UDBERR_RECORDDELETED, caller, TableName);

    std::vector<TIndexItem*> changed;
    std::vector<uint8_t> oldEntry(MaxKeyBufferSize + 1), newEntry(MaxKeyBufferSize + 1);
    for (int32_t i = 0; i < IndexManager.Count(); ++i) {
        TIndexItem& index = *IndexManager.Items(i);
        // A hit is no violation when it leads to this record, whose key may be unchanged. For the
        // record at address 40, a hit at 40 passes and one at 56 is refused.
        if (FindKey(index, RecBuf.data(), size) && index.GetRecordAddress() != address)
            RaiseUdbError(UDBERR_KEYVIOL, caller, IndexText(index));
        index.BuildEntryFromRecord(oldEntry.data(), old.data(), size);
        index.BuildEntryFromRecord(newEntry.data(), RecBuf.data(), size);
        // Entries are compared byte by byte, not by the index's order, so even a difference that a
        // search would overlook moves the key. Indexes with equal entries stay as they are, since
        // the record keeps its address.
        if (std::memcmp(oldEntry.data(), newEntry.data(), size_t(index.MaximumKeySize)) != 0)
            changed.push_back(&index);
    }
    // Raising the count, say from 3 to 4, makes buffers that still hold the old one fail
    // SameStoredRecord. It must therefore follow the comparison above.
    WriteRecordInt(RecBuf.data(), RecordUpdateCountOffset,
                   ReadRecordInt(old.data(), RecordUpdateCountOffset) + 1);

    struct MarkDirty {
        TTableHeader& header;
        ~MarkDirty() { header.Dirty = true; }
    } dirty{header};
    std::vector<TBlobChange> blobs; // outlives the undo log that refers to it
    TUndoLog undo;
    blobs = WriteBlobsToInterface(false);
    undo.Add([&] { UndoBlobChanges(*this, blobs); });
    // The keys move first; the record is rewritten once they are all in.
    for (size_t n = 0; n < changed.size(); ++n) {
        TIndexItem& index = *changed[n];
        std::string suffix = ". Index " + rtl::IntToStr(int64_t(n));
        DeleteKey(index, old.data(), size, "Key not found in Index - " + index.IndexName + suffix,
                  "Failed to delete key from Index " + index.IndexName + suffix);
        // FindKey also sets the old key for AddKey. These steps run after those that remove the
        // new keys, so a new key that compares equal to the old one is gone by then.
        undo.Add([&, n] {
            TIndexItem& back = *changed[n];
            if (!FindKey(back, old.data(), size)) back.AddKey(address);
        });
    }
    // With the old keys out, none of the new ones should be found. A hit stops the update before
    // the first insertion, and the undo log puts the old keys back.
    for (size_t n = 0; n < changed.size(); ++n) {
        TIndexItem& index = *changed[n];
        if (FindKey(index, RecBuf.data(), size))
            RaiseUdbError(UDBERR_INTERNAL, caller,
                          "Unexpected key violation on update- Index " + index.IndexName +
                              ". Index " + rtl::IntToStr(int64_t(n)));
    }
    for (size_t n = 0; n < changed.size(); ++n) {
        TIndexItem& index = *changed[n];
        InsertKey(index, RecBuf.data(), size, address,
                  "Failed to add key to index - Index " + index.IndexName + ". Index " +
                      rtl::IntToStr(int64_t(n)));
        undo.Add([&, n] {
            TIndexItem& added = *changed[n];
            if (FindKey(added, RecBuf.data(), size)) added.Delete();
        });
    }
    RecordMgr.WriteRecord(address, RecBuf.data());
    undo.Commit();
    FinishBlobChanges(*this, blobs);

    RangeKnown = {false, false};
    RefreshDataSetIndex(address);
    TestRange();
    ResetReadAhead();
    BlobCache.Clear();
    header.Dirty = true;
    RerunFilterAfterChange();
    lock.Release();
    DataBase->UnlockRecord(TableDef, address);
}

// ---- deleting ----

int32_t TUdbDataSet::DeleteRecord(const uint8_t* Buffer) {
    const char* caller = "TUdbDataSet.DeleteRecord";
    CheckPrivilegePresent(TableDef.Privileges, privDeleteData);
    UDB_ASSERT(!RecBuf.empty(), "Delete record. RecBuf not assigned");
    if (Buffer) RecordMgr.PlainRecord(Buffer);
    TTableLock lock(*this, true);
    const int32_t size = TableDef.RecordSize;
    uint32_t stored = TrailerValue(RecBuf.data(), TrailerAddress);
    // Address 0 means there is no stored place to read from. When the counters differ, the stored
    // record replaces the buffer's, so that the checks below see it as it is now.
    if (stored != 0 && HeaderCounter != PreviousHeaderCounter)
        RecordMgr.ReadRecord(stored, RecBuf.data(), false);
    // The result -1 says that nothing was deleted, because the record differs from the one passed
    // in or is not one of this table. A null Buffer skips the comparison.
    if (Buffer && !SameStoredRecord(RecBuf.data(), Buffer)) return -1;
    if (!IsTableRecord(RecBuf.data(), static_cast<uint16_t>(TableDef.TableID))) return -1;

    for (int32_t i = 0; i < IndexManager.Count(); ++i) {
        TIndexItem& index = *IndexManager.Items(i);
        if (!FindKey(index, RecBuf.data(), size))
            RaiseUdbError(UDBERR_RECORDDELETED, caller, IndexText(index));
    }
    // The check above left the first index on the record's key, so no new search is needed. This
    // relies on the table having at least one index.
    uint32_t address = IndexManager.Items(0)->GetRecordAddress();

    struct MarkDirty {
        TTableHeader& header;
        ~MarkDirty() { header.Dirty = true; }
    } dirty{*TableDef.TableHeader};
    std::vector<TBlobChange> blobs; // outlives the undo log that refers to it
    TUndoLog undo;
    // The keys go before the record's block is released.
    for (int32_t i = 0; i < IndexManager.Count(); ++i) {
        TIndexItem& index = *IndexManager.Items(i);
        DeleteKey(index, RecBuf.data(), size, IndexText(index),
                  "Failed to delete key from " + IndexText(index));
        undo.Add([&, i] {
            TIndexItem& back = *IndexManager.Items(i);
            if (!FindKey(back, RecBuf.data(), size)) back.AddKey(address);
        });
    }
    blobs = WriteBlobsToInterface(true);
    // The entries were emptied above; without this step a later save would take the empty values
    // for pending ones and lose the stored blobs.
    undo.Add([&] { RecordMgr.Blobs.MarkAllStale(); });
    RecordMgr.DeleteRecord(address);
    undo.Commit();
    FinishBlobChanges(*this, blobs);

    RecBufState = 0;
    RangeKnown[1] = false;
    LastMove = 0;
    ResetReadAhead();
    BlobCache.Clear();
    SetTrailer(RecBuf.data(), 0, 0, 0);
    // Looks at or after the deleted position first, and at or before it only when that finds
    // nothing. If both fail, as in a table left empty, the range is not tested.
    if (InternalFind(fmGreaterOrEqual, CurrentIndexName) ||
        InternalFind(fmLessOrEqual, CurrentIndexName))
        TestRange();
    TableDef.TableHeader->Dirty = true;
    RerunFilterAfterChange();
    lock.Release();
    return 0;
}

// Seeks the key of RecBuf in the current index and notes address and position in the trailer. An
// absent key is an error; a key leading to another address is only logged, and the trailer takes
// the address passed in.
void TUdbDataSet::RefreshDataSetIndex(uint32_t Address) {
    const char* caller = "TUdbDataSet.RefreshDataSetIndex";
    TIndexItem& current = CurrentIndex(caller);
    if (!FindKey(current, RecBuf.data(), TableDef.RecordSize))
        RaiseUdbError(UDBERR_RECORDDELETED, caller, TableName);
    if (current.GetRecordAddress() != Address) UdbLog.Log(TableName, "RefreshDataSetIndex failed");
    SetTrailer(RecBuf.data(), Address, current.GetRecNo(), 0);
}

// ---- emptying ----

void TUdbDataSet::EmptyData() {
    CheckActive();
    TTableLock lock(*this, true);
    // Only a batch begun here is ended here; one that was already open stays open.
    bool batch = !DataBase->GetHeaderBatch();
    if (batch) DataBase->SetHeaderBatch(true);
    struct EndBatch {
        TUdbDataBase& db;
        bool taken;
        ~EndBatch() {
            if (!taken) return;
            try {
                db.SetHeaderBatch(false);
            } catch (...) {
            }
        }
    } endBatch{*DataBase, batch};
    TTableHeader& header = *TableDef.TableHeader;
    // On disk this frees every page of the table: records, nodes and blobs.
    TBaseIOInterface& records = *TableDef.RecordInterface;
    records.Empty(false);
    // The free list led through blocks that are now gone. 0 with the valid flag set states that
    // the list is empty, so that no later allocation follows it.
    records.FirstEmpty = 0;
    records.FirstEmptyValid = true;
    // The next record gets id 1. The last auto-increment number is not reset here.
    header.SetLastRecordId(0);
    if (TableDef.UsesBlobs) {
        if (Memory) TableDef.BlobInterface->Empty(false);
        TableDef.BlobInterface->FirstEmpty = 0;
        TableDef.BlobInterface->FirstEmptyValid = true;
    }
    // The old nodes are gone: every index starts again from a new root.
    IndexManager.Close();
    ++IndexGeneration;
    IndexManager.SetCompareString(CompareStrings);
    // Definitions, key fields, block interface and header have to be in place before CreateIndexes
    // makes the new roots, which are then read and opened.
    IndexManager.Assign(TableDef.InternalIndexDefs);
    IndexManager.AssignKeyFields(TableDef.KeyFields);
    IndexManager.SetIOInterface(TableDef.IndexInterface);
    IndexManager.SetTableHeader(&header);
    IndexManager.CreateIndexes();
    IndexManager.ReadRootsFromHeader(false);
    IndexManager.Open();
    IndexManager.SetCurrentIndexName(CurrentIndexName);
    header.Dirty = true;
    ClearRecord(RecBuf.data());
    RecBufState = 0;
    RecordMgr.Blobs.MarkAllStale();
    ResetReadAhead();
    BlobCache.Clear();
    RerunFilterAfterChange(true);
    lock.Release();
}

} // namespace udb
