/*
 * Builds and searches the lists of field and index definitions of a data set. Add refuses a name
 * already in use, Find raises where IndexOf returns -1, and both rest on one lookup without regard
 * to case. CreateField turns a field definition into a live field, while GetIndexForFields picks
 * an index by its key fields. Update and Notify pass requests and changes on to the owning data
 * set, and do nothing when there is none.
 */
#include "DataDefs.h"

#include "BlobFields.h"
#include "DataErrors.h"
#include "DataSet.h"
#include "TypedFields.h"

#include <vector>

namespace data {

// Cuts at each ";" and trims the pieces. "a; b;;c" gives "a", "b" and "c": the empty piece between
// the two separators is dropped.
std::vector<std::string> SplitFieldNames(const std::string& FieldNames) {
    std::vector<std::string> list;
    size_t start = 0;
    while (start <= FieldNames.size()) {
        size_t end = FieldNames.find(';', start);
        // The last name ends at the end of the text. This also ends the loop, as start then
        // becomes size + 1; npos + 1 would wrap to 0 and begin again.
        if (end == std::string::npos) end = FieldNames.size();
        std::string name = rtl::Trim(std::string_view(FieldNames).substr(start, end - start));
        if (!name.empty()) list.push_back(std::move(name));
        start = end + 1;
    }
    return list;
}

namespace {

// Linear search shared by both collections; the first match wins.
template <class Defs> int32_t IndexOfName(const Defs& defs, const std::string& name) {
    for (int32_t i = 0; i < defs.Count(); ++i)
        if (rtl::SameText(defs.Items(i)->Name, name)) return i;
    return -1;
}

} // namespace

// ---- field definitions ----

RTL_DEFINE_CLASS(TFieldDef, rtl::TCollectionItem);

// Copies the definition's values only. A source of another class goes to the base Assign.
void TFieldDef::Assign(const rtl::TPersistent& Source) {
    auto* source = dynamic_cast<const TFieldDef*>(&Source);
    if (source == nullptr) {
        TCollectionItem::Assign(Source);
        return;
    }
    Name = source->Name;
    DataType = source->DataType;
    Size = source->Size;
    Required = source->Required;
    FieldNo = source->FieldNo;
}

// The caller owns the new field, which is not yet attached to a data set. Name and Required are
// carried over; FieldNo is not.
std::unique_ptr<TField> TFieldDef::CreateField() const {
    std::unique_ptr<TField> field;
    switch (DataType) {
    case ftString:
        field = std::make_unique<TStringField>();
        break;
    case ftWideString:
        field = std::make_unique<TWideStringField>();
        break;
    case ftSmallint:
        field = std::make_unique<TSmallintField>();
        break;
    case ftInteger:
        field = std::make_unique<TIntegerField>();
        break;
    case ftWord:
        field = std::make_unique<TWordField>();
        break;
    case ftAutoInc:
        field = std::make_unique<TAutoIncField>();
        break;
    case ftBoolean:
        field = std::make_unique<TBooleanField>();
        break;
    case ftFloat:
        field = std::make_unique<TFloatField>();
        break;
    case ftCurrency:
        field = std::make_unique<TCurrencyField>();
        break;
    case ftDate:
        field = std::make_unique<TDateField>();
        break;
    case ftTime:
        field = std::make_unique<TTimeField>();
        break;
    case ftDateTime:
        field = std::make_unique<TDateTimeField>();
        break;
    case ftBytes:
        field = std::make_unique<TBytesField>();
        break;
    case ftBlob:
        field = std::make_unique<TBlobField>();
        break;
    case ftMemo:
    // One class serves both memo types, so it has to be told which one it holds.
    case ftFmtMemo:
        field = std::make_unique<TMemoField>(DataType);
        break;
    case ftGraphic:
        field = std::make_unique<TGraphicField>();
        break;
    default:
        DatabaseErrorFmt(SUnknownFieldType, {Name});
    }
    field->FieldName = Name;
    field->Required = Required;
    // Size 0 means none was given, and the field keeps the size its constructor chose.
    if (Size != 0) field->SetSize(Size);
    return field;
}

TFieldDefs::TFieldDefs(TDataSet* DataSet)
    : TCollection(TFieldDef::StaticClass()), dataSet_(DataSet) {}

rtl::TPersistent* TFieldDefs::GetOwner() const {
    return dataSet_;
}

TFieldDef* TFieldDefs::Add(const std::string& Name, TFieldType DataType, int32_t Size,
                           bool Required) {
    // Checked before the item is created, so a refused name leaves the collection unchanged.
    if (IndexOf(Name) >= 0) DatabaseErrorFmt(SDuplicateFieldName, {Name}, dataSet_);
    auto* def = static_cast<TFieldDef*>(TCollection::Add());
    def->Name = Name;
    def->DataType = DataType;
    def->Size = Size;
    def->Required = Required;
    // Count already includes the new item, so the first definition gets 1.
    def->FieldNo = Count();
    return def;
}

int32_t TFieldDefs::IndexOf(const std::string& Name) const {
    return IndexOfName(*this, Name);
}

TFieldDef* TFieldDefs::Find(const std::string& Name) const {
    int32_t i = IndexOf(Name);
    // The raise keeps -1 from reaching Items.
    if (i < 0) DatabaseErrorFmt(SFieldNotFound, {Name}, dataSet_);
    return Items(i);
}

void TFieldDefs::Update() {
    if (dataSet_ != nullptr) dataSet_->UpdateFieldDefs();
}

void TFieldDefs::Notify(rtl::TCollectionItem& /*Item*/, rtl::TCollectionNotification /*Action*/) {
    // Passing the collection itself lets the data set tell which of its definition lists changed;
    // the item and the action are not passed on.
    if (dataSet_ != nullptr) dataSet_->DefChanged(this);
}

// ---- index definitions ----

RTL_DEFINE_CLASS(TIndexDef, rtl::TCollectionItem);

void TIndexDef::Assign(const rtl::TPersistent& Source) {
    auto* source = dynamic_cast<const TIndexDef*>(&Source);
    if (source == nullptr) {
        TCollectionItem::Assign(Source);
        return;
    }
    Name = source->Name;
    Fields = source->Fields;
    CaseInsFields = source->CaseInsFields;
    DescFields = source->DescFields;
    Options = source->Options;
}

TIndexDefs::TIndexDefs(TDataSet* DataSet)
    : TCollection(TIndexDef::StaticClass()), dataSet_(DataSet) {}

rtl::TPersistent* TIndexDefs::GetOwner() const {
    return dataSet_;
}

// CaseInsFields and DescFields stay empty here; a caller that needs them sets them on the returned
// definition.
TIndexDef* TIndexDefs::Add(const std::string& Name, const std::string& Fields,
                           TIndexOptions Options) {
    if (IndexOf(Name) >= 0) DatabaseErrorFmt(SDuplicateIndexName, {Name}, dataSet_);
    auto* def = static_cast<TIndexDef*>(TCollection::Add());
    def->Name = Name;
    def->Fields = Fields;
    def->Options = Options;
    return def;
}

int32_t TIndexDefs::IndexOf(const std::string& Name) const {
    return IndexOfName(*this, Name);
}

TIndexDef* TIndexDefs::Find(const std::string& Name) const {
    int32_t i = IndexOf(Name);
    if (i < 0) DatabaseErrorFmt(SIndexNotFound, {Name}, dataSet_);
    return Items(i);
}

// The order of the names counts. For "A;B" among indexes on "A;B;C", "B;A" and "A;B", the first is
// remembered as leading, the second fails on its first name and the third is returned as exact.
// Without the third, the result is "A;B;C".
TIndexDef* TIndexDefs::GetIndexForFields(const std::string& Fields, bool CaseInsensitive) const {
    std::vector<std::string> wanted = SplitFieldNames(Fields);
    // An empty list would otherwise count as the beginning of every key.
    if (wanted.empty()) return nullptr;
    TIndexDef* leading = nullptr;
    for (int32_t i = 0; i < Count(); ++i) {
        TIndexDef* def = Items(i);
        // Only the index-wide option counts, not CaseInsFields. With CaseInsensitive false nothing
        // is filtered out, so a case-insensitive index can be returned as well.
        if (CaseInsensitive && !def->Options.Contains(ixCaseInsensitive)) continue;
        std::vector<std::string> key = SplitFieldNames(def->Fields);
        // A shorter key cannot begin with all the wanted names, and skipping it keeps key[k]
        // within bounds below.
        if (key.size() < wanted.size()) continue;
        bool match = true;
        for (size_t k = 0; k < wanted.size() && match; ++k)
            match = rtl::SameText(key[k], wanted[k]);
        if (!match) continue;
        if (key.size() == wanted.size()) return def;
        // Only the first leading index is kept, and the loop goes on because an exact one may
        // still follow.
        if (leading == nullptr) leading = def;
    }
    return leading;
}

// Asks without the case restriction, so the index returned may compare either way.
TIndexDef* TIndexDefs::FindIndexForFields(const std::string& Fields) const {
    TIndexDef* def = GetIndexForFields(Fields, false);
    if (def == nullptr) DatabaseErrorFmt(SNoIndexForFields, {Fields}, dataSet_);
    return def;
}

void TIndexDefs::Update() {
    if (dataSet_ != nullptr) dataSet_->UpdateIndexDefs();
}

void TIndexDefs::Notify(rtl::TCollectionItem& /*Item*/, rtl::TCollectionNotification /*Action*/) {
    if (dataSet_ != nullptr) dataSet_->DefChanged(this);
}

} // namespace data
