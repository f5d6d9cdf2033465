// The links the framework offers: the master link by which a detail data
// set follows the current record of its master, and the field link by
// which a data-aware control shows and edits one field.
#pragma once

#include "platform/data/DataSource.h"

#include <functional>
#include <string>
#include <vector>

namespace data {

// A link whose other end is a data set of its own.
class TDetailDataLink : public TDataLink {
public:
    virtual TDataSet* GetDetailDataSet() const { return nullptr; }
};

// Owned by a detail data set; its source is the master's. Whenever the
// master's current record or one of the master fields changes it calls
// OnMasterChange, and OnMasterDisable when the link ends or has no fields.
class TMasterDataLink : public TDetailDataLink {
public:
    explicit TMasterDataLink(TDataSet* DataSet) : dataSet_(DataSet) {}

    TDataSet* GetDetailDataSet() const override { return dataSet_; }
    const std::string& GetFieldNames() const { return fieldNames_; }
    // The master's fields, ";"-separated.
    void SetFieldNames(const std::string& Value);
    // The master's fields named by FieldNames while the link is active.
    const std::vector<TField*>& Fields() const { return fields_; }

    std::function<void()> OnMasterChange;
    std::function<void()> OnMasterDisable;

protected:
    void ActiveChanged() override;
    void CheckBrowseMode() override;
    void LayoutChanged() override { ActiveChanged(); }
    void RecordChanged(TField* Field) override;

private:
    TDataSet* dataSet_;
    std::string fieldNames_;
    std::vector<TField*> fields_;
};

// The link of a data-aware control to one field of the current record. The
// control reports that its text changed with Modified; the link then asks
// it (OnUpdateData) to write the value before the record is posted.
class TFieldDataLink : public TDataLink {
public:
    TField* Field() const { return field_; }
    const std::string& GetFieldName() const { return fieldName_; }
    void SetFieldName(const std::string& Value);
    // The field exists and can be changed; the control edits while the link
    // is Editing and this holds.
    bool CanModify() const;
    // The control holds a value not yet written into the field.
    bool IsModified() const { return modified_; }
    void Modified() { modified_ = true; }
    // Drops the control's pending value: it shows the field again.
    void Reset() { RecordChanged(nullptr); }

    std::function<void()> OnActiveChange;
    std::function<void()> OnDataChange;
    std::function<void()> OnEditingChange;
    std::function<void()> OnUpdateData;
    std::function<void()> OnFocusRequest;

protected:
    void ActiveChanged() override;
    void EditingChanged() override;
    void FocusControl(TField* Field) override;
    void LayoutChanged() override { UpdateField(); }
    void RecordChanged(TField* Field) override;
    void UpdateData() override;

private:
    void UpdateField();
    void Call(const std::function<void()>& Event) {
        if (Event) Event();
    }

    TField* field_ = nullptr;
    std::string fieldName_;
    bool modified_ = false;
};

} // namespace data
