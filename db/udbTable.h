// TUdbTable, the table component: a table opened by name with its index,
// ranges, master/detail links and searches.
#pragma once

#include "udbBaseTable.h"

#include <cstdint>
#include <string>
#include <vector>

namespace udb {

class TUdbTable : public TUdbBaseTable {
public:
    TUdbTable();
    ~TUdbTable() override;
    RTL_DECLARE_CLASS;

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

} // namespace udb
