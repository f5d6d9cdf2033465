// The data set: a cursor over records with a window of record buffers,
// fields that read and write the active buffer, states, events and data
// sources. A concrete data set (the database engine's tables, or any other)
// implements the record-buffer protocol below; the framework does the rest:
//
//  - it keeps BufferCount records around the active one (as many as the
//    widest data link wants) and fetches them with GetRecord;
//  - Edit on an empty data set appends; any move, and CheckBrowseMode,
//    first posts a modified pending edit or insert (or cancels an
//    unmodified one); Close drops a pending edit, Delete of a new record
//    cancels it;
//  - every Post, Cancel, Delete and Refresh ends in a Resync that re-reads
//    the buffers around the record the cursor stands on, so a cancelled
//    insert returns to the record that was current before it;
//  - Bof is set by First and by moving back past the first record, Eof by
//    Last and by moving on past the last; an empty data set has both.
//
// Derived data sets close themselves in their own destructors: the
// protocol's virtual operations cannot be reached from this destructor.
#pragma once

#include "platform/data/BlobFields.h"
#include "platform/data/DataDefs.h"
#include "platform/data/DataErrors.h"
#include "platform/data/DataTypes.h"
#include "platform/data/Field.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace data {

class TDataSource;

using TDataSetNotifyEvent = std::function<void(TDataSet& DataSet)>;
using TDataSetErrorEvent =
    std::function<void(TDataSet& DataSet, EDatabaseError& E, TDataAction& Action)>;
using TFilterRecordEvent = std::function<void(TDataSet& DataSet, bool& Accept)>;

class TDataSet : public rtl::TComponent {
public:
    TDataSet();
    ~TDataSet() override;
    TDataSet(const TDataSet&) = delete;
    TDataSet& operator=(const TDataSet&) = delete;

    RTL_DECLARE_CLASS;

    // ---- opening and closing ----
    bool GetActive() const { return state_ != dsInactive; }
    // While loading, only remembered until Loaded.
    void SetActive(bool Value);
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }
    // A bracket for setting up properties in any order: SetActive waits
    // for Loaded.
    void BeginLoading() { loading_ = true; }
    bool Loading() const { return loading_; }
    virtual void Loaded();

    // ---- state ----
    TDataSetState State() const { return state_; }
    bool Modified() const { return modified_; }
    bool Bof() const { return bof_; }
    bool Eof() const { return eof_; }
    bool IsEmpty() const { return bof_ && eof_; }
    bool CanModify() { return GetCanModify(); }
    // Data sources hear nothing until EnableControls balances every
    // DisableControls; then they hear that everything changed.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return disableCount_ > 0; }

    // ---- fields ----
    TFields& Fields() { return fields_; }
    TFieldDefs& FieldDefs() { return fieldDefs_; }
    TField* FindField(const std::string& FieldName) const { return fields_.FindField(FieldName); }
    // "Field 'x' not found" when none.
    TField* FieldByName(const std::string& FieldName) const;
    TField* FieldByNumber(int32_t FieldNo) const { return fields_.FieldByNumber(FieldNo); }
    // The fields named in a ";"-separated list, in its order.
    void GetFieldList(std::vector<TField*>& List, const std::string& FieldNames) const;
    // One field's value, or an array of the values of several.
    rtl::TVariant GetFieldValues(const std::string& FieldNames) const;
    void SetFieldValues(const std::string& FieldNames, const rtl::TVariant& Value);
    // Calculated fields are computed again after each change of a data field.
    bool AutoCalcFields = true;

    // ---- moving ----
    void First();
    void Last();
    void Next() { MoveBy(1); }
    void Prior() { MoveBy(-1); }
    // Answers how many records it moved (negative backwards).
    int32_t MoveBy(int32_t Distance);
    // Posts or cancels a pending edit and re-reads the records.
    void Refresh();
    virtual void Resync(TResyncMode Mode);
    // The active record's bookmark; empty while none is available.
    TBookmark GetBookmark();
    void GotoBookmark(const TBookmark& Bookmark);
    virtual bool BookmarkValid(const TBookmark& /*Bookmark*/) { return false; }
    virtual int32_t CompareBookmarks(const TBookmark& A, const TBookmark& B);
    // Field values: one value, or an array of values for several fields.
    virtual bool Locate(const std::string& KeyFields, const rtl::TVariant& KeyValues,
                        TLocateOptions Options);
    virtual rtl::TVariant Lookup(const std::string& KeyFields, const rtl::TVariant& KeyValues,
                                 const std::string& ResultFields);
    bool FindFirst() { return FindRecord(true, true); }
    bool FindLast() { return FindRecord(true, false); }
    bool FindNext() { return FindRecord(false, true); }
    bool FindPrior() { return FindRecord(false, false); }
    bool Found() const { return found_; }
    // Counts and positions are the data set's: -1 when it has none.
    virtual int32_t GetRecordCount() { return -1; }
    virtual int32_t GetRecNo() { return -1; }
    virtual void SetRecNo(int32_t /*Value*/) {}
    // Whether record numbers are positions in the whole set.
    virtual bool IsSequenced() { return true; }

    // ---- editing ----
    void Edit();
    void Insert();
    void Append();
    void Post();
    void Cancel();
    void Delete();
    // Posts a modified pending edit, cancels an unmodified one.
    void CheckBrowseMode();
    // Has the data-aware controls write what they hold into the fields.
    void UpdateRecord();
    // A stream over a blob field's value in the active record; nullptr when
    // the data set has none.
    virtual std::unique_ptr<TFieldBlobStream> CreateBlobStream(TField* Field, TBlobStreamMode Mode);
    // Copies the active record into Buffer; false when there is none.
    virtual bool GetCurrentRecord(TRecordBuffer /*Buffer*/) { return false; }

    // ---- filtering: data sets apply these as they can ----
    const std::string& GetFilter() const { return filterText_; }
    virtual void SetFilterText(const std::string& Value);
    bool GetFiltered() const { return filtered_; }
    virtual void SetFiltered(bool Value);
    TFilterOptions GetFilterOptions() const { return filterOptions_; }
    virtual void SetFilterOptions(TFilterOptions Value);
    const TFilterRecordEvent& GetOnFilterRecord() const { return onFilterRecord_; }
    virtual void SetOnFilterRecord(const TFilterRecordEvent& Value);

    // ---- reading blocks of records without telling the controls ----
    int32_t GetBlockReadSize() const { return blockReadSize_; }
    void SetBlockReadSize(int32_t Value);

    // ---- links ----
    // The data source of a master this data set follows; nullptr when none.
    virtual TDataSource* GetDataSource() const { return nullptr; }
    // Whether DataSource leads, through masters, back to this data set.
    bool IsLinkedTo(const TDataSource* DataSource) const;

    // ---- field values in record buffers (the fields come here) ----
    // The value of Field in the buffer of the current state, in the field
    // type's native form; false when it is null or there is no buffer.
    virtual bool GetFieldData(TField* /*Field*/, void* /*Buffer*/) { return false; }
    virtual void SetFieldData(TField* Field, const void* Buffer);

    TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
    TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
    TDataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
    TDataSetNotifyEvent BeforeRefresh, AfterRefresh, OnCalcFields, OnNewRecord;
    TDataSetErrorEvent OnDeleteError, OnEditError, OnPostError;

protected:
    // ---- the record-buffer protocol: what a data set must provide ----
    // Fills Buffer with the current, next or prior record and moves the
    // cursor there; DoCheck asks for errors to be raised, not answered.
    virtual TGetResult GetRecord(TRecordBuffer Buffer, TGetMode GetMode, bool DoCheck) = 0;
    // Opens the cursor: field definitions, fields (CreateFields when there
    // are none, BindFields), BookmarkSize; the cursor stands before the
    // first record.
    virtual void InternalOpen() = 0;
    virtual void InternalClose() = 0;
    virtual void InternalInitFieldDefs() = 0;
    // Reports an exception that an event handler raised.
    virtual void InternalHandleException() = 0;
    virtual bool IsCursorOpen() const = 0;

    // ---- the protocol's operations with a default ----
    virtual int32_t GetRecordSize() { return 0; }
    // A zero-filled buffer of GetRecordSize bytes.
    virtual TRecordBuffer AllocRecordBuffer();
    virtual void FreeRecordBuffer(TRecordBuffer& Buffer);
    // BookmarkSize bytes.
    virtual void GetBookmarkData(TRecordBuffer /*Buffer*/, uint8_t* /*Data*/) {}
    virtual void SetBookmarkData(TRecordBuffer /*Buffer*/, const uint8_t* /*Data*/) {}
    virtual TBookmarkFlag GetBookmarkFlag(TRecordBuffer /*Buffer*/) { return bfCurrent; }
    virtual void SetBookmarkFlag(TRecordBuffer /*Buffer*/, TBookmarkFlag /*Value*/) {}
    // Put the cursor before the first or after the last record.
    virtual void InternalFirst() {}
    virtual void InternalLast() {}
    virtual void InternalGotoBookmark(const uint8_t* /*Bookmark*/) {}
    // Put the cursor on the record a buffer holds.
    virtual void InternalSetToRecord(TRecordBuffer /*Buffer*/) {}
    // Fill a new record's buffer.
    virtual void InternalInitRecord(TRecordBuffer /*Buffer*/) {}
    virtual void InternalInsert() {}
    virtual void InternalEdit() {}
    // Stores the active buffer; the base checks the required fields, so
    // data sets call it first.
    virtual void InternalPost();
    virtual void InternalCancel() {}
    virtual void InternalDelete() {}
    virtual void InternalRefresh() {}
    // Adds a complete record buffer in one step.
    virtual void InternalAddRecord(TRecordBuffer /*Buffer*/, bool /*Append*/) {}
    virtual bool GetCanModify() { return true; }
    // Zero the calculated-fields area of a buffer.
    virtual void ClearCalcFields(TRecordBuffer /*Buffer*/) {}
    // The new record's defaults: OnNewRecord.
    virtual void DoOnNewRecord();
    virtual bool FindRecord(bool /*Restart*/, bool /*GoForward*/) { return false; }
    // Told when a field or index definition was added or removed.
    virtual void DefChanged(rtl::TPersistent* /*Sender*/) {}
    // Refills index definitions a data set keeps (TIndexDefs::Update).
    virtual void UpdateIndexDefs() {}

    // ---- the buffer window, for data sets that refine it ----
    virtual bool GetNextRecord();
    virtual bool GetPriorRecord();
    virtual int32_t GetNextRecords();
    virtual int32_t GetPriorRecords();
    virtual void DataEvent(TDataEvent Event, TField* Field = nullptr, int32_t Info = 0);

    // ---- helpers for data sets ----
    int32_t BufferCount() const { return bufferCount_; }
    int32_t ActiveRecord() const { return activeRecord_; }
    // The records now in the window.
    int32_t BufferedRecords() const { return recordCount_; }
    TRecordBuffer ActiveBuffer() const {
        return buffers_.empty() ? nullptr : buffers_[activeRecord_];
    }
    // The buffer whose calculated fields are being computed.
    TRecordBuffer CalcBuffer() const { return calcBuffer_; }
    int32_t CalcFieldsSize() const { return calcFieldsSize_; }
    int32_t BookmarkSize = 0;

    void CheckActive() const;
    void CheckInactive() const;
    void SetState(TDataSetState Value);
    // A state for one internal step, hidden from the data sources.
    TDataSetState SetTempState(TDataSetState Value);
    void RestoreState(TDataSetState Value);
    // Holds a temporary state for one scope and restores the previous one
    // however the scope ends.
    class TTempStateScope {
    public:
        TTempStateScope(TDataSet& DataSet, TDataSetState State)
            : dataSet_(DataSet), previous_(DataSet.SetTempState(State)) {}
        ~TTempStateScope() { dataSet_.RestoreState(previous_); }
        TTempStateScope(const TTempStateScope&) = delete;
        TTempStateScope& operator=(const TTempStateScope&) = delete;

    private:
        TDataSet& dataSet_;
        TDataSetState previous_;
    };
    void SetModified(bool Value) { modified_ = Value; }
    // For data sets that apply the filter properties themselves: store a
    // property without the base's moves.
    void StoreFilterText(const std::string& Value) { filterText_ = Value; }
    void StoreFiltered(bool Value) { filtered_ = Value; }
    void StoreFilterOptions(TFilterOptions Value) { filterOptions_ = Value; }
    void StoreOnFilterRecord(const TFilterRecordEvent& Value) { onFilterRecord_ = Value; }
    void SetFound(bool Value) { found_ = Value; }
    // For moves a data set makes on its own (searches by key or value).
    void DoBeforeScroll() { DoEvent(BeforeScroll); }
    void DoAfterScroll() { DoEvent(AfterScroll); }
    // The cursor no longer stands on a buffered record.
    void CursorPosChanged() { currentRecord_ = -1; }
    // Puts the cursor on the active record.
    void UpdateCursorPos();
    void InitRecord(TRecordBuffer Buffer);
    void GetCalcFields(TRecordBuffer Buffer);
    void CalculateFields(TRecordBuffer Buffer);
    void CheckRequiredFields();
    // Default fields from the field definitions (the data set then owns
    // and destroys them); binding numbers data fields from their
    // definitions and lays out the calculated ones.
    void CreateFields();
    void DestroyFields();
    void BindFields(bool Binding);
    bool DefaultFields() const { return defaultFields_; }

private:
    friend class TField;
    friend class TFieldDefs;
    friend class TIndexDefs;
    friend class TDataSource;
    friend class TDataLink;

    void OpenCursor();
    void CloseCursor();
    void DoEvent(const TDataSetNotifyEvent& Event) {
        if (Event) Event(*this);
    }
    void CheckCanModify();
    void CheckOperation(const std::function<void()>& Operation,
                        const TDataSetErrorEvent& ErrorEvent);
    void BeginInsertAppend();
    void EndInsertAppend();
    void FreeFieldBuffers();
    void UpdateFieldDefs();

    // the window of record buffers
    void SetBufListSize(int32_t Count);
    void SetBufferCount(int32_t Count);
    // As many buffers as the widest link shows, at least one.
    int32_t DesiredBufferCount() const;
    void UpdateBufferCount();
    void ClearBuffers();
    void ActivateBuffers();
    void MoveBuffer(int32_t CurIndex, int32_t NewIndex);
    void SetCurrentRecord(int32_t Index);
    void NotifyDataSources(TDataEvent Event, TField* Field, int32_t Info);

    TFields fields_{this};
    TFieldDefs fieldDefs_{this};
    std::vector<TDataSource*> dataSources_;
    TDataSetState state_ = dsInactive;
    bool modified_ = false;
    bool bof_ = true;
    bool eof_ = true;
    bool found_ = false;
    bool loading_ = false;
    bool streamedActive_ = false;
    bool defaultFields_ = false;
    int32_t disableCount_ = 0;
    TDataSetState disableState_ = dsInactive;
    int32_t tempStateDepth_ = 0;
    int32_t blockReadSize_ = 0;
    std::string filterText_;
    bool filtered_ = false;
    TFilterOptions filterOptions_;
    TFilterRecordEvent onFilterRecord_;

    // buffers_ holds bufferCount_ + 1 buffers: the window and a spare one
    // into which the next record is fetched.
    std::vector<TRecordBuffer> buffers_;
    int32_t bufferCount_ = 0;
    int32_t recordCount_ = 0;
    int32_t activeRecord_ = 0;
    int32_t currentRecord_ = -1;
    TRecordBuffer calcBuffer_ = nullptr;
    int32_t calcFieldsSize_ = 0;
};

} // namespace data
