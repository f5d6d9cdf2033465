// The platform framework's record-buffer protocol on engine tables:
// TUdbBaseTable fetches records into the framework's buffers, converts
// field values between the record image and the fields' native forms,
// edits with the record locked (an edit verifies that its record is still
// the one shown; a cancel releases the lock), and posts and deletes through
// the engine.
#include "udbDatabase.h"

#include "platform/data/BlobFields.h"
#include "platform/data/TypedFields.h"

#include <cstring>

namespace udb {

RTL_DEFINE_CLASS(TUdbBaseTable, TUdbDataSet);

TUdbBaseTable::TUdbBaseTable() {
    Version = UdbFormatVersion;
    BlobCacheEnabled = true;
}

// Close may throw, and an exception leaving a destructor ends the program, so it is swallowed. The
// client is unregistered only after closing, because InternalClose still uses DataBase to release
// a record lock.
TUdbBaseTable::~TUdbBaseTable() {
    try {
        Close();
    } catch (...) {
    }
    if (DataBase && Registered) DataBase->UnRegisterClient(this);
}

// Works only on a closed table. The old connection is left before the new one is stored, so the
// table is registered with one connection at most. Assigning the connection it already has returns
// early and leaves SortOrder alone; a different one replaces SortOrder with that connection's
// default.
void TUdbBaseTable::SetDataBase(TUdbDataBase* Value) {
    TDataSet::CheckInactive();
    if (Value == DataBase) return;
    if (DataBase && Registered) DataBase->UnRegisterClient(this);
    Registered = false;
    DataBase = Value;
    if (DataBase) {
        // Internal tables use the connection without registering. Registered records which case
        // applies, so that UnRegisterClient is called only for a table that did register.
        if (!TableDef.InternalTable) {
            DataBase->RegisterClient(this);
            Registered = true;
        }
        SortOrder = DataBase->GetDefaultSortOrder();
    }
    DataEvent(data::dePropertyChange);
}

void TUdbBaseTable::SetReadOnly(bool Value) {
    TDataSet::CheckInactive();
    ReadOnly = Value;
}

// Handles the connection component being removed while the table still points to it. The table
// closes first, while DataBase is still usable, and then drops the pointer. Clearing Registered
// keeps the destructor and SetDataBase from unregistering with an object that is gone.
void TUdbBaseTable::Notification(rtl::TComponent& AComponent, rtl::TOperation Operation) {
    if (Operation != rtl::opRemove || &AComponent != DataBase) return;
    try {
        Close();
    } catch (...) {
    }
    DataBase = nullptr;
    Registered = false;
}

// ---- opening and closing ----

void TUdbBaseTable::InternalOpen() {
    // The order of the steps matters: the engine cursor opens first, the definitions are read from
    // it, the fields are bound to them, and only then are rights applied and buffer offsets
    // computed. A connection that is not open yet is opened here, and InternalClose does not close
    // it again.
    if (!DataBase) RaiseUdbError(UDBERR_NOENGINE, "TUdbBaseTable.InternalOpen");
    if (!DataBase->GetConnected()) DataBase->Open();
    canModifyOpen_ = true;
    DataSetOpen();
    cursorOpen_ = true;
    PendingMove = 2;
    // This also fills physicalFields_, which PhysicalField needs in the rights loop below, so it
    // must come before that loop.
    InternalInitFieldDefs();
    if (Fields().Count() == 0) CreateFields();
    BindFields(true);
    for (const auto& field : Fields()) {
        if (field->FieldKind != data::fkData) continue;
        uint32_t rights = FieldAt(PhysicalField(*field), "TUdbBaseTable.InternalOpen").Privileges;
        // Rights are mapped onto the framework's fields: without the read right a field is hidden,
        // without the update right it is read-only. Internal tables are exempt from both.
        if (!TableDef.InternalTable && (rights & privReadData) == 0) field->Visible = false;
        if (!TableDef.InternalTable && (rights & privUpdateData) == 0) field->ReadOnly = true;
    }
    BookmarkSize = BookmarkBytes;
    // Offsets of the platform buffer. With RecBufSize 100 and 20 bytes of calculated fields, the
    // calculated part starts at 101, the trailer at 121, and the whole buffer takes 137 bytes. The
    // edit state is then at 125 and the bookmark flag at 126. Changing one part means changing the
    // accessors that use these offsets.
    calcFieldsOffset_ = RecBufSize + 1;
    trailerOffset_ = calcFieldsOffset_ + CalcFieldsSize();
    bufferSize_ = trailerOffset_ + 16;
    for (auto* buffer : {&FilterBuffer, &KeyBuffer, &ScratchBuffer})
        buffer->assign(static_cast<size_t>(bufferSize_), 0);
    // The filter and the master range are put off until GetRecord is first called.
    FirstFetchPending = true;
    UpdateIndexDefs();
}

void TUdbBaseTable::InternalClose() {
    BindFields(false);
    if (DefaultFields()) DestroyFields();
    // An edit still open at closing holds a record lock. It is released before DataSetClose, and a
    // failure here is swallowed so that the cursor is closed all the same.
    if (lockedRecord_ != 0 && DataBase) {
        try {
            DataBase->UnlockRecord(TableDef, lockedRecord_);
        } catch (...) {
        }
    }
    lockedRecord_ = 0;
    DataSetClose();
    cursorOpen_ = false;
    for (auto* buffer : {&FilterBuffer, &KeyBuffer, &ScratchBuffer})
        buffer->clear();
}

void TUdbBaseTable::InternalInitFieldDefs() {
    // Without a connection the existing definitions are left as they are.
    if (!DataBase) return;
    bool opened = false, connected = false;
    bool readOnly = ReadOnly;
    // What this step opened it closes again, also after a failure.
    auto restore = [&] {
        RefillingDefs = false;
        if (opened) {
            CloseDataSet();
            ReadOnly = readOnly;
        }
        if (connected) DataBase->Close();
    };
    try {
        // Called from outside an open, this step opens the table itself, and the connection too if
        // need be. The flags opened and connected record just what was done here, so restore
        // leaves alone what the caller had open.
        if (!IsOpen) {
            if (!DataBase->GetConnected()) {
                DataBase->Open();
                connected = true;
            }
            ReadOnly = true;
            OpenDataSet();
            opened = true;
        }
        RefillingDefs = true;
        FieldDefs().Clear();
        physicalFields_.clear();
        for (int32_t i = 0; i < TableDef.InternalFields.Count(); ++i) {
            const TInternalFieldItem& field = *TableDef.InternalFields.Items(i);
            // Hidden fields get no framework field, so the two numberings can differ. If the
            // stored fields have FieldIndex 0, 1 and 2 and the second is hidden, physicalFields_
            // holds 0 and 2, and framework field number 2 leads to physical field 2.
            if (field.Hidden) continue;
            data::TFieldDef def;
            GetFieldDefFromInternal(field, def);
            FieldDefs().Add(def.Name, def.DataType, def.Size, def.Required);
            // Must stay in step with FieldDefs().Add: the position in this vector is the framework
            // field number less one.
            physicalFields_.push_back(field.FieldIndex);
        }
    } catch (...) {
        try {
            restore();
        } catch (...) {
            // the first failure is the one to report
        }
        throw;
    }
    restore();
}

void TUdbBaseTable::ReadTableFields(TInternalFields& Fields) {
    if (!DataBase) RaiseUdbError(UDBERR_NOENGINE, "TUdbTable.CreateTable");
    DataBase->CheckConnected(Memory);
    // The definition is read into a local object, so the table's own TableDef is not touched.
    // Offsets are then set anew on the caller's copy of the fields.
    TTableDef def;
    DataBase->OpenTableDefOnly(TableName, Memory, def);
    Fields.Assign(def.InternalFields);
    Fields.SetDefaultOffsets();
}

void TUdbBaseTable::SetIndexDefs(const data::TIndexDefs& Value) {
    indexDefs_.Assign(Value);
}

void TUdbBaseTable::UpdateIndexDefs() {
    // The flag is reset on both ways out; left set, it would make later changes from outside look
    // like the table's own refill.
    RefillingDefs = true;
    try {
        indexDefs_.Clear();
        for (int32_t i = 0; i < IndexManager.Count(); ++i) {
            const TIndexItem& index = *IndexManager.Items(i);
            if (index.Hidden) continue;
            data::TIndexDef def;
            GetIndexDefFromInternal(index, def);
            indexDefs_.Add(def.Name, def.Fields, def.Options)->Assign(def);
        }
    } catch (...) {
        RefillingDefs = false;
        throw;
    }
    RefillingDefs = false;
}

int32_t TUdbBaseTable::PhysicalField(const data::TField& Field) const {
    // Framework field numbers start at 1. Calculated fields have a number below 1 and must not
    // come here; callers test FieldNo or FieldKind first.
    size_t i = static_cast<size_t>(Field.FieldNo - 1);
    UDB_ASSERT(Field.FieldNo >= 1 && i < physicalFields_.size(), "Field is not a table field");
    return physicalFields_[i];
}

// ---- buffers ----

data::TRecordBuffer TUdbBaseTable::AllocRecordBuffer() {
    // The trailing parentheses zero the buffer, so a new one starts with address 0, which
    // InternalSetToRecord takes as no record, and edit state 0. Before the first open bufferSize_
    // is 0, and one byte is allocated instead.
    return new uint8_t[static_cast<size_t>(std::max(bufferSize_, 1))]();
}

void TUdbBaseTable::FreeRecordBuffer(data::TRecordBuffer& Buffer) {
    delete[] Buffer;
    Buffer = nullptr;
}

// A bookmark is two integers: the record's address from the trailer, then at byte 4 the record id
// from the record image. The id lets a later check tell whether the address still holds the same
// row. It is brought to plain form before it is read.
void TUdbBaseTable::GetBookmarkData(data::TRecordBuffer Buffer, uint8_t* Data) {
    StoreBlockInt(Data, TrailerValue(Buffer, TrailerAddress));
    RecordMgr.PlainBytes(Buffer, RecordIdOffset, 4);
    StoreBlockInt(Data + 4, ReadRecordInt(Buffer, RecordIdOffset));
}

// The reverse of GetBookmarkData. The record is brought to plain form before the id is written
// into it.
void TUdbBaseTable::SetBookmarkData(data::TRecordBuffer Buffer, const uint8_t* Data) {
    StoreBlockInt(Trailer(Buffer) + TrailerAddress, LoadBlockInt(Data));
    RecordMgr.PlainRecord(Buffer);
    WriteRecordInt(Buffer, RecordIdOffset, LoadBlockInt(Data + 4));
}

data::TBookmarkFlag TUdbBaseTable::GetBookmarkFlag(data::TRecordBuffer Buffer) {
    return static_cast<data::TBookmarkFlag>(Buffer[trailerOffset_ + 5]);
}

void TUdbBaseTable::SetBookmarkFlag(data::TRecordBuffer Buffer, data::TBookmarkFlag Value) {
    Buffer[trailerOffset_ + 5] = static_cast<uint8_t>(Value);
}

void TUdbBaseTable::ClearCalcFields(data::TRecordBuffer Buffer) {
    std::memset(Buffer + calcFieldsOffset_, 0, static_cast<size_t>(CalcFieldsSize()));
}

// Field reads and writes both go through this choice, so switching the dataset state redirects
// them to another buffer. InternalInitRecord relies on this. A null result means there is no
// record to work on, and callers must test for it.
uint8_t* TUdbBaseTable::GetActiveRecBuf() {
    switch (State()) {
    case data::dsBrowse:
    case data::dsBlockRead:
        return IsEmpty() ? nullptr : ActiveBuffer();
    case data::dsEdit:
    case data::dsInsert:
    case data::dsNewValue:
        return ActiveBuffer();
    case data::dsSetKey:
        if (KeyMode == 1) return KeyBuffer.data();
        if (KeyMode == 2) return RangeBuf[KeyIndex].data();
        UDB_ASSERT(false, "State error - no KeyMode set for SetKey state");
        return nullptr;
    case data::dsCalcFields:
        return CalcBuffer();
    case data::dsFilter:
        return FilterBuffer.data();
    default:
        return nullptr;
    }
}

// ---- fetching ----

data::TGetResult TUdbBaseTable::GetRecord(data::TRecordBuffer Buffer, data::TGetMode GetMode,
                                          bool) {
    // The first fetch after opening builds the filter of a filtered table.
    if (FirstFetchPending && GetFiltered()) InternalSetFilter();
    if (FirstFetchPending) {
        ApplyMasterRange();
        FirstFetchPending = false;
    }
    // The result when no record is found depends on the direction: the end for next, the beginning
    // for prior, an error for current.
    data::TGetResult failure = GetMode == data::gmNext    ? data::grEOF
                               : GetMode == data::gmPrior ? data::grBOF
                                                          : data::grError;
    // PendingMove decides where the cursor really goes. After InternalFirst it is 2, so a fetch of
    // the next record moves to the first one instead of past it; after InternalLast a prior fetch
    // likewise yields the last. With 1 the current fetch keeps what is in RecBuf, and with 0 it
    // searches for the current key again.
    bool found = ReadOptimistically([&] {
        switch (GetMode) {
        case data::gmCurrent:
            return PendingMove == 1   ? true
                   : PendingMove == 2 ? MoveFirst()
                   : PendingMove == 3 ? MoveLast()
                                      : Search(fmEqual, CurrentIndexName);
        case data::gmNext:
            return PendingMove == 2 ? MoveFirst() : MoveNext();
        case data::gmPrior:
            return PendingMove == 3 ? MoveLast() : MovePrior();
        }
        return false;
    });
    // Cleared outside the callable, which therefore sees the same pending move however often it is
    // run, and cleared also when nothing was found.
    PendingMove = 0;
    if (!found) return failure;
    RecordMgr.CopyBuffer(RecBuf.data(), Buffer, RecBufSize);
    GetCalcFields(Buffer);
    // A freshly fetched buffer is in state 0, the only one from which InternalEdit accepts it.
    // Editing sets 1, a cancel 2 and a delete 3.
    EditState(Buffer) = 0;
    SetBookmarkFlag(Buffer, data::bfCurrent);
    return data::grOK;
}

void TUdbBaseTable::InternalGotoBookmark(const uint8_t* Bookmark) {
    if (!GotoBookmark(Bookmark))
        RaiseUdbError(UDBERR_INVALIDBOOKMARK, "TUdbBaseTable.InternalGotoBookmark", TableName);
}

void TUdbBaseTable::InternalSetToRecord(data::TRecordBuffer Buffer) {
    uint32_t address = TrailerValue(Buffer, TrailerAddress);
    bool editing = State() == data::dsEdit || State() == data::dsInsert;
    // Address 0 marks a buffer that belongs to no stored record. There is nothing to go to, and
    // only during an edit or insert is the cursor put on the first record.
    if (address == 0) {
        if (editing) MoveFirst();
        return;
    }
    ReadOptimistically([&] { return SetToRecord(address, Buffer, !editing, false); });
}

bool TUdbBaseTable::BookmarkValid(const data::TBookmark& Bookmark) {
    CheckActive();
    return ReadOptimistically([&] { return TUdbDataSet::BookmarkValid(Bookmark); });
}

int32_t TUdbBaseTable::CompareBookmarks(const data::TBookmark& A, const data::TBookmark& B) {
    if (A.empty() && B.empty()) return 0;
    if (A.empty() || B.empty()) return 1;
    // Compares byte by byte, so the sign reflects the first differing byte and not the order of
    // records in the table: 5 against 7 gives -2.
    for (size_t i = 0; i < size_t(BookmarkBytes) && i < A.size() && i < B.size(); ++i)
        if (A[i] != B[i]) return int32_t(A[i]) - int32_t(B[i]);
    return 0;
}

// Copies the whole platform buffer, calculated fields and trailer included. The target must
// therefore hold bufferSize_ bytes, as AllocRecordBuffer provides, which is more than
// GetRecordSize reports.
bool TUdbBaseTable::GetCurrentRecord(data::TRecordBuffer Buffer) {
    if (IsEmpty()) return false;
    RecordMgr.PlainRecord(ActiveBuffer());
    std::memcpy(Buffer, ActiveBuffer(), static_cast<size_t>(bufferSize_));
    return true;
}

int32_t TUdbBaseTable::GetRecordCount() {
    CheckActive();
    return TUdbDataSet::GetRecordCount();
}

int32_t TUdbBaseTable::GetRecNo() {
    CheckActive();
    // A record being inserted has no position yet, so it answers -1 just as an empty table does.
    if (IsEmpty() || State() == data::dsInsert) return -1;
    return GetRecNoOf(ActiveBuffer());
}

void TUdbBaseTable::SetRecNo(int32_t Value) {
    CheckActive();
    CheckBrowseMode();
    // When the number leads to no record, the method returns before any scroll event is fired.
    if (ReadOptimistically([&] { return SetRecNoTo(Value); }) <= 0) return;
    DoBeforeScroll();
    // The cursor already stands on the wanted record; 1 makes the current fetch during Resync take
    // it from RecBuf instead of searching.
    PendingMove = 1;
    Resync({data::rmCenter});
    DoAfterScroll();
}

// ---- field values ----

bool TUdbBaseTable::GetFieldData(data::TField* Field, void* Buffer) {
    const uint8_t* record = GetActiveRecBuf();
    if (!record) return false;
    // A field without a stored counterpart lives in the calculated part: one byte that tells
    // whether there is a value, then the value itself. SetFieldData writes the same layout.
    if (Field->FieldNo < 1) {
        const uint8_t* slot = record + calcFieldsOffset_ + Field->Offset;
        if (slot[0] == 0) return false;
        if (Buffer) std::memcpy(Buffer, slot + 1, static_cast<size_t>(Field->GetDataSize()));
        return true;
    }
    int32_t physical = PhysicalField(*Field);
    const TInternalFieldItem& field = FieldAt(physical, "TUdbBaseTable.GetFieldData");
    RecordMgr.PlainField(record, field);
    bool present = record[field.NullFlagOffset] == nfValue;
    // A null Buffer only asks whether the field has a value. For blob fields presence is all that
    // is answered here; their content goes through CreateBlobStream.
    if (!Buffer || !present || IsBlobFieldType(field.GetDataType())) return present;
    switch (field.GetDataType()) {
    case data::ftDate:
    case data::ftTime:
    case data::ftDateTime: {
        double value;
        CopyPlainValue(field, &value, record);
        data::DateTimeToNative(field.GetDataType(), value, Buffer);
        break;
    }
    default:
        // The value fills the stored field's size; the rest of the buffer,
        // if any, is cleared.
        CopyPlainValue(field, Buffer, record);
        if (Field->GetDataSize() > field.FieldSize)
            std::memset(static_cast<uint8_t*>(Buffer) + field.FieldSize, 0,
                        static_cast<size_t>(Field->GetDataSize() - field.FieldSize));
    }
    return true;
}

void TUdbBaseTable::SetFieldData(data::TField* Field, const void* Buffer) {
    data::TDataSetState state = State();
    // Stored fields may not be changed while calculated fields are being computed; the calculated
    // ones may.
    if (!data::IsWriteMode(state) ||
        (Field->FieldKind == data::fkData && state == data::dsCalcFields))
        data::DatabaseError(data::SNotEditing, this);
    uint8_t* record = GetActiveRecBuf();
    if (!record) data::DatabaseError(data::SNotEditing, this);
    if (Field->FieldNo < 1) {
        uint8_t* slot = record + calcFieldsOffset_ + Field->Offset;
        size_t size = static_cast<size_t>(Field->GetDataSize());
        slot[0] = Buffer != nullptr;
        std::memset(slot + 1, 0, size);
        if (Buffer) std::memcpy(slot + 1, Buffer, size);
    } else {
        // Validation comes before the record is touched, so a rejected value leaves the buffer
        // unchanged.
        Field->Validate(Buffer);
        int32_t physical = PhysicalField(*Field);
        const TInternalFieldItem& field = FieldAt(physical, "TUdbBaseTable.SetFieldData");
        if (!Buffer) {
            DataSetSetFieldDataToRecBuf(physical, 0, record, nullptr, true);
        } else {
            switch (field.GetDataType()) {
            case data::ftDate:
            case data::ftTime:
            case data::ftDateTime: {
                // An invalid value is refused, not stored as day 0.
                double value = data::NativeToDateTime(field.GetDataType(), Buffer);
                DataSetSetFieldDataToRecBuf(physical, 8, record, &value, false);
                break;
            }
            case data::ftString:
                // Text is passed with its actual length, without the terminator, not with the
                // field's size: "abc" gives 3.
                DataSetSetFieldDataToRecBuf(
                    physical, static_cast<int32_t>(std::strlen(static_cast<const char*>(Buffer))),
                    record, Buffer, false);
                break;
            case data::ftWideString:
                // The length is in bytes, two for each UTF-16 unit: a text of 3 units gives 6.
                DataSetSetFieldDataToRecBuf(
                    physical,
                    static_cast<int32_t>(2 * std::char_traits<char16_t>::length(
                                                 static_cast<const char16_t*>(Buffer))),
                    record, Buffer, false);
                break;
            default:
                DataSetSetFieldDataToRecBuf(physical, field.FieldSize, record, Buffer, false);
            }
        }
    }
    // Not reported while calculating, since filling calculated fields is not a change by the user.
    if (state != data::dsCalcFields) DataEvent(data::deFieldChange, Field);
}

std::unique_ptr<data::TFieldBlobStream>
TUdbBaseTable::CreateBlobStream(data::TField* Field, data::TBlobStreamMode Mode) {
    return std::make_unique<TBlobStream>(*Field, Mode);
}

// ---- editing ----

void TUdbBaseTable::InternalInitRecord(data::TRecordBuffer Buffer) {
    // In the filter state GetActiveRecBuf answers FilterBuffer, so setting the default values
    // through the fields writes there and not into the active record. The scope object puts the
    // old state back, also after an exception.
    TTempStateScope filterState(*this, data::dsFilter);
    ClearRecord(FilterBuffer.data());
    if (Buffer != FilterBuffer.data())
        for (const auto& field : Fields())
            if (field->FieldKind == data::fkData && !field->ReadOnly &&
                !field->DefaultExpression.empty())
                field->SetAsString(field->DefaultExpression);
    // Only the engine part is copied; the calculated fields and trailer of Buffer stay as they
    // were.
    std::memcpy(Buffer, FilterBuffer.data(), static_cast<size_t>(RecBufSize));
    // A new record has no blob values yet.
    RecordMgr.Blobs.MarkAllStale();
}

void TUdbBaseTable::InternalInsert() {
    // An insert stores a new row and needs no record lock, so one still held from an edit is
    // released.
    if (lockedRecord_ != 0) {
        DataBase->UnlockRecord(TableDef, lockedRecord_);
        lockedRecord_ = 0;
    }
    EditState(ActiveBuffer()) = 0;
}

void TUdbBaseTable::InternalEdit() {
    uint8_t* buffer = ActiveBuffer();
    if (EditState(buffer) != 0)
        RaiseUdbError(UDBERR_INTERNAL, "TUdbBaseTable.GetActiveRecBuf",
                      "Internal State error - RecBuf not available for editing");
    uint32_t address = TrailerValue(buffer, TrailerAddress);
    // Locked first, then read: nobody changes the record between the two.
    DataBase->LockRecord(TableDef, address);
    try {
        // The record shown must still be there, and be the same row.
        SetToRecord(address, buffer, true, true);
    } catch (...) {
        // lockedRecord_ is not set yet at this point, so neither InternalCancel nor InternalClose
        // would release this lock.
        DataBase->UnlockRecord(TableDef, address);
        throw;
    }
    lockedRecord_ = address;
    // The edit starts from the record as just read under the lock, not from the older image on
    // display.
    std::memcpy(buffer, RecBuf.data(), static_cast<size_t>(RecBufSize));
    EditState(buffer) = 1;
}

void TUdbBaseTable::InternalPost() {
    TDataSet::InternalPost();
    uint8_t* buffer = ActiveBuffer();
    // The engine stores from RecBuf, so the edited image is moved there first.
    std::memcpy(RecBuf.data(), buffer, static_cast<size_t>(RecBufSize));
    RecordMgr.PlainRecord(RecBuf.data());
    RecBufState = 2;
    TTableLock lock(*this, true);
    if (State() == data::dsEdit) {
        UpdateRecord();
        // Reached only when the update succeeded. If UpdateRecord throws, the address is kept and
        // a later cancel still releases the lock.
        lockedRecord_ = 0;
    } else {
        AddRecord(true);
    }
    // The post leaves the cursor on the record it stored, in RecBuf, and
    // the resynchronisation stays there, whatever move the framework's
    // cursor update had left pending (an appended record stands after the
    // last one until it is posted). A record that no longer passes the
    // filter stays current until the next move.
    PendingMove = 1;
    EditState(buffer) = 0;
    // The framework's resynchronisation reads the cursor under this lock
    // and then releases it.
    lock.Keep();
}

void TUdbBaseTable::InternalAddRecord(data::TRecordBuffer Buffer, bool) {
    // Stores the given buffer directly, the same way InternalPost does for an insert. The second
    // parameter is ignored.
    std::memcpy(RecBuf.data(), Buffer, static_cast<size_t>(RecBufSize));
    RecordMgr.PlainRecord(RecBuf.data());
    RecBufState = 2;
    AddRecord(true);
}

void TUdbBaseTable::InternalCancel() {
    // State 2 bars this buffer from another edit until GetRecord has filled it again.
    EditState(ActiveBuffer()) = 2;
    CursorPosChanged();
    RecordMgr.Blobs.MarkAllStale();
    // The record is no longer being edited: others may edit it now.
    if (lockedRecord_ != 0) {
        DataBase->UnlockRecord(TableDef, lockedRecord_);
        lockedRecord_ = 0;
    }
}

void TUdbBaseTable::InternalDelete() {
    TTableLock lock(*this, true);
    // A record that is gone or is another row now is not reported deleted.
    if (DeleteRecord(ActiveBuffer()) < 0)
        RaiseUdbError(UDBERR_RECORDDELETED, "TUdbBaseTable.InternalDelete", TableName);
    // Marks the buffer as deleted, so InternalEdit refuses it until it is fetched anew.
    EditState(ActiveBuffer()) = 3;
    lock.Keep();
}

void TUdbBaseTable::InternalRefresh() {
    TTableLock lock(*this, false);
    // Scan state, read-ahead and the cached record count may predate changes by others, so all are
    // dropped before repositioning. The nearest match is asked for because the current record may
    // itself be gone.
    ResetScan();
    ReadAhead.Reset();
    ReadAhead.RecordCountValid = false;
    PositionNear(fmNearest);
    PendingMove = 1;
}

bool TUdbBaseTable::GetCanModify() {
    // Any one of the three rights is enough to answer true, so a true result does not mean that
    // inserting, deleting and updating are all permitted.
    const uint32_t changes = privInsertData | privDeleteData | privUpdateData;
    return cursorOpen_ && canModifyOpen_ && !ReadOnly &&
           (TableDef.InternalTable || (TableDef.Privileges & changes) != 0);
}

void TUdbBaseTable::EmptyTable() {
    CheckBrowseMode();
    // Refused during a transaction, except for memory tables. The check comes before any data is
    // touched.
    if (!Memory && DataBase && DataBase->InTransaction())
        RaiseUdbError(UDBERR_TRANSACTIONACTIVE, "TUdbTable.EmptyTable");
    EmptyData();
    First();
}

} // namespace udb
