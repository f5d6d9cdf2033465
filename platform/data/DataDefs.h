// Field and index definitions: what a data set says its table holds. Field
// definitions become the data set's default fields when it opens; index
// definitions describe the orders a data set can offer. Both collections
// tell their data set of every item added or removed (DefChanged).
#pragma once

#include "platform/data/FieldTypes.h"
#include "platform/rtl/BitSet.h"
#include "platform/rtl/Classes.h"

#include <memory>
#include <string>
#include <vector>

namespace data {

class TDataSet;
class TField;

// The names of a ";"-separated field list, trimmed, empty ones left out.
std::vector<std::string> SplitFieldNames(const std::string& FieldNames);

class TFieldDef : public rtl::TCollectionItem {
public:
    RTL_DECLARE_CLASS;
    void Assign(const rtl::TPersistent& Source) override;
    std::string GetDisplayName() const override { return Name; }

    std::string Name;
    TFieldType DataType = ftUnknown;
    int32_t Size = 0;
    bool Required = false;
    int32_t FieldNo = 0; // from 1; Add numbers the definitions in order

    // A field of the class that holds this type; "Field 'x' is of an
    // unknown type" for types no field class holds.
    std::unique_ptr<TField> CreateField() const;
};

class TFieldDefs : public rtl::TCollection {
public:
    explicit TFieldDefs(TDataSet* DataSet = nullptr);

    TFieldDef* Add(const std::string& Name, TFieldType DataType, int32_t Size = 0,
                   bool Required = false); // "Duplicate field name" for a name in use
    TFieldDef* Items(int32_t Index) const { return static_cast<TFieldDef*>(GetItem(Index)); }
    int32_t IndexOf(const std::string& Name) const; // without regard to case; -1 when none
    TFieldDef* Find(const std::string& Name) const; // "Field 'x' not found" when none
    TDataSet* DataSet() const { return dataSet_; }
    rtl::TPersistent* GetOwner() const override;

    // The definitions reflect the data set's table; cleared when a property
    // that names the data changes.
    bool Updated = false;
    // Has the data set read its definitions when they are not up to date.
    void Update();

protected:
    void Notify(rtl::TCollectionItem& Item, rtl::TCollectionNotification Action) override;

private:
    TDataSet* dataSet_;
};

enum TIndexOption { ixPrimary, ixUnique, ixDescending, ixCaseInsensitive };
using TIndexOptions = rtl::TSet<TIndexOption, 4>;

class TIndexDef : public rtl::TCollectionItem {
public:
    RTL_DECLARE_CLASS;
    void Assign(const rtl::TPersistent& Source) override;
    std::string GetDisplayName() const override { return Name; }

    std::string Name;
    std::string Fields;        // the key fields, separated by ";"
    std::string CaseInsFields; // those compared without regard to case
    std::string DescFields;    // those in descending order
    TIndexOptions Options;
};

class TIndexDefs : public rtl::TCollection {
public:
    explicit TIndexDefs(TDataSet* DataSet = nullptr);

    TIndexDef* Add(const std::string& Name, const std::string& Fields,
                   TIndexOptions Options); // "Duplicate index name" for a name in use
    TIndexDef* Items(int32_t Index) const { return static_cast<TIndexDef*>(GetItem(Index)); }
    int32_t IndexOf(const std::string& Name) const; // without regard to case; -1 when none
    TIndexDef* Find(const std::string& Name) const; // "Index 'x' not found" when none
    // The first index on exactly these fields, else the first whose key
    // begins with them (names compared without regard to case, ";"
    // separated); with CaseInsensitive only case-insensitive indexes count.
    // nullptr when none.
    TIndexDef* GetIndexForFields(const std::string& Fields, bool CaseInsensitive) const;
    // The same, raising "No index for fields 'x'" when none.
    TIndexDef* FindIndexForFields(const std::string& Fields) const;
    TDataSet* DataSet() const { return dataSet_; }
    rtl::TPersistent* GetOwner() const override;

    // Has the data set describe its indexes again.
    void Update();

protected:
    void Notify(rtl::TCollectionItem& Item, rtl::TCollectionNotification Action) override;

private:
    TDataSet* dataSet_;
};

} // namespace data
