// Data sources and data links: how controls and other data sets follow a
// data set. A data source stands between one data set and any number of
// links; it passes every data event on to its links and reports changes of
// the current record and of the state through its own events. A link sees
// BufferCount records of the data set's window (a grid sees many, an edit
// control one) and is told through its virtual operations.
#pragma once

#include "platform/data/DataSet.h"

#include <functional>
#include <vector>

namespace data {

class TDataLink;

class TDataSource : public rtl::TComponent {
public:
    TDataSource() = default;
    ~TDataSource() override;
    TDataSource(const TDataSource&) = delete;
    TDataSource& operator=(const TDataSource&) = delete;

    RTL_DECLARE_CLASS;

    TDataSet* GetDataSet() const { return dataSet_; }
    // "Circular datalinks are not allowed" when the data set follows this
    // source through its masters.
    void SetDataSet(TDataSet* Value);
    bool GetEnabled() const { return enabled_; }
    void SetEnabled(bool Value);
    // The data set's state as the links see it (inactive while disabled).
    TDataSetState State() const { return state_; }
    // Whether Edit may start editing.
    bool AutoEdit = true;
    // Starts editing the data set when AutoEdit allows it.
    void Edit();
    // Whether DataSet follows this source, directly or through its masters'
    // sources; such a data set cannot be this source's own.
    bool IsLinkedTo(const TDataSet* DataSet) const;

    // The current record changed or one of its fields was set (the field,
    // else nullptr).
    std::function<void(TDataSource& Sender, TField* Field)> OnDataChange;
    std::function<void(TDataSource& Sender)> OnStateChange;
    // Controls are about to write their values into the record.
    std::function<void(TDataSource& Sender)> OnUpdateData;

private:
    friend class TDataSet;
    friend class TDataLink;

    void DataEvent(TDataEvent Event, TField* Field, int32_t Info);
    void UpdateState();
    void SetState(TDataSetState Value);
    void AddDataLink(TDataLink* Link);
    void RemoveDataLink(TDataLink* Link);

    TDataSet* dataSet_ = nullptr;
    bool enabled_ = true;
    TDataSetState state_ = dsInactive;
    std::vector<TDataLink*> links_;
};

class TDataLink {
public:
    TDataLink() = default;
    virtual ~TDataLink();
    TDataLink(const TDataLink&) = delete;
    TDataLink& operator=(const TDataLink&) = delete;

    TDataSource* GetDataSource() const { return dataSource_; }
    void SetDataSource(TDataSource* Value);
    TDataSet* DataSet() const;
    // Connected to an enabled source of an open data set.
    bool Active() const { return active_; }
    // The data set is being edited (or its key set).
    bool Editing() const { return editing_; }
    bool ReadOnly = false;
    // The number of records the link shows; the data set keeps at least as
    // many of them in its window.
    int32_t GetBufferCount() const { return bufferCount_; }
    void SetBufferCount(int32_t Value);
    // The position of the data set's active record among the link's rows.
    int32_t GetActiveRecord() const;
    // Makes another of the link's rows the data set's active record, to
    // read it; the cursor does not move.
    void SetActiveRecord(int32_t Value);
    // The rows the link can show now.
    int32_t RecordCount() const;
    // Starts editing unless read-only; answers whether it is editing.
    bool Edit();
    // Writes what the link holds into the record (UpdateData).
    void UpdateRecord();

protected:
    virtual void ActiveChanged() {}
    virtual void CheckBrowseMode() {}
    virtual void DataSetChanged() { RecordChanged(nullptr); }
    // Distance: how many rows the link's view moved.
    virtual void DataSetScrolled(int32_t /*Distance*/) { DataSetChanged(); }
    virtual void EditingChanged() {}
    virtual void FocusControl(TField* /*Field*/) {}
    virtual void LayoutChanged() { DataSetChanged(); }
    virtual void RecordChanged(TField* /*Field*/) {}
    virtual void UpdateData() {}

private:
    friend class TDataSource;

    void DataEvent(TDataEvent Event, TField* Field, int32_t Info);
    void UpdateState();
    void SetActive(bool Value);
    void SetEditing(bool Value);
    // Keeps the link's rows around the data set's active record; Shift is
    // how far the window's buffers moved.
    int32_t UpdateRange(int32_t Shift);

    TDataSource* dataSource_ = nullptr;
    bool active_ = false;
    bool editing_ = false;
    bool updating_ = false;
    int32_t bufferCount_ = 1;
    int32_t firstRecord_ = 0;
};

} // namespace data
