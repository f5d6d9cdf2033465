// TUdbBaseTable: the platform framework's record-buffer protocol on an
// engine cursor, so that fields, data sources and the framework's editing
// work on engine tables.
#pragma once

#include "platform/data/DataLinks.h"
#include "udbDataSet.h"

#include <cstdint>
#include <string>
#include <vector>

namespace udb {

class TUdbBaseTable : public TUdbDataSet {
public:
    TUdbBaseTable();
    ~TUdbBaseTable() override;

    RTL_DECLARE_CLASS;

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

} // namespace udb
