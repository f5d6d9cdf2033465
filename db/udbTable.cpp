// TUdbTable: the table component applications place on their modules. It
// names its table, orders it by an index chosen by name or by key fields,
// searches the current index for exact keys, limits it to a key range,
// follows a master data set through the framework's master link (a detail
// shows the rows whose leading key fields equal the master's fields, and a
// new detail row gets them), and remembers whether its definitions were
// changed from outside.
#include "udbDatabase.h"

#include "platform/data/DataSource.h"

namespace udb {

namespace {
// Keeps the chosen index, the key range and the master link of a table in step with one another.
// While closed, the table only remembers an index name or a list of key fields, one replacing the
// other; InternalOpen checks the name and resolves the fields to an index. On an open table an
// index change goes through ChangeIndex, which drops the range, moves to the first record and
// applies the master's range again. SeekKey and the ranges work on the leading fields of the
// current index, so the index must be chosen before either is used.
const char* const LogicalRecNo = "_LogicalRecNo";
} // namespace

RTL_DEFINE_CLASS(TUdbTable, TUdbBaseTable);

TUdbTable::TUdbTable() {
    // The handlers capture this; the link is a member and does not outlive the table.
    masterLink_.OnMasterChange = [this] { MasterChanged(); };
    masterLink_.OnMasterDisable = [this] { MasterDisabled(); };
}

TUdbTable::~TUdbTable() {
    // Closed here, while the master link still exists.
    try {
        Close();
    } catch (...) {
    }
}

void TUdbTable::SetTableName(const std::string& Value) {
    // Checked before the comparison, so an open table is refused even when the name would stay the
    // same.
    TDataSet::CheckInactive();
    if (Value == TableName) return;
    TableName = Value;
    DataEvent(data::dePropertyChange);
}

void TUdbTable::SetMemory(bool Value) {
    TDataSet::CheckInactive();
    Memory = Value;
}

void TUdbTable::DefChanged(rtl::TPersistent*) {
    // Changes made while the table refills its own definitions do not count as coming from
    // outside.
    if (!RefillingDefs) storeDefs_ = true;
}

// ---- opening ----

void TUdbTable::InternalOpen() {
    // The base opens first; the checks below need the index definitions of the open table.
    TUdbBaseTable::InternalOpen();
    if (IndexDefs().Count() > 0 && IndexDefs().IndexOf(CurrentIndexName) < 0)
        RaiseUdbErrorFmt(UDBERR_NOSUCHINDEX, "TUdbTable.InternalOpen", UdbResString(SUdbIndexName),
                         nullptr, {CurrentIndexName});
    if (indexFieldNames_.empty()) return;
    // Key fields kept while the table was closed can be matched to an index only now. If none
    // fits, the error leaves the kept fields in place.
    std::string name = FindIndexForFields(indexFieldNames_);
    if (!rtl::SameText(name, CurrentIndexName)) {
        if (IndexDefs().IndexOf(name) < 0)
            RaiseUdbErrorFmt(UDBERR_NOSUCHINDEX, "TUdbTable.SetIndexName",
                             UdbResString(SUdbIndexName), nullptr, {name});
        // ChangeIndex would also check the browse state and move to the first record, which does
        // not suit a table that is still opening.
        SwitchToIndex(name);
    }
    indexFieldNames_.clear();
}

void TUdbTable::Loaded() {
    TUdbBaseTable::Loaded();
    if (!GetActive()) return;
    // A table already active when loading ends has its master's range applied here.
    if (MasterLinkApplies()) MasterChanged();
    if (CurrentIndexName.empty() && !indexFieldNames_.empty()) SetIndexFieldNames(indexFieldNames_);
}

// ---- the current index ----

std::string TUdbTable::GetIndexName() const {
    return CurrentIndexName == LogicalRecNo ? std::string() : CurrentIndexName;
}

// A lone "_LogicalRecNo" wins, then the first index that is not hidden, then the first of all;
// without indexes the name is empty. With a hidden A followed by a visible B, the result is B.
std::string TUdbTable::DefaultIndexName() const {
    if (IndexManager.Count() == 1 && IndexManager.Items(0)->IndexName == LogicalRecNo)
        return LogicalRecNo;
    for (int32_t i = 0; i < IndexManager.Count(); ++i)
        if (!IndexManager.Items(i)->Hidden) return IndexManager.Items(i)->IndexName;
    return IndexManager.Count() > 0 ? IndexManager.Items(0)->IndexName : std::string();
}

void TUdbTable::SwitchToIndex(const std::string& Name) {
    CurrentIndexName = Name;
    IndexManager.SetCurrentIndexName(Name);
    // The read-ahead buffer depends on the key size of the current index, so this must follow the
    // switch in the index manager.
    ReadAhead.Setup(RecBufSize, CurrentIndex("TUdbTable.SetIndexName").MaximumKeySize, 10000);
    ResetScan();
}

void TUdbTable::ChangeIndex(const std::string& Name) {
    CheckBrowseMode();
    SwitchToIndex(Name);
    // The range was built from the old index's key fields and means nothing in the new order, so
    // it goes before First moves the table.
    ApplyRange(false);
    First();
    // Comes last because the master's values are assigned to the key fields of the index that is
    // now current.
    if (MasterLinkApplies()) MasterChanged();
}

void TUdbTable::SetIndexName(const std::string& Value) {
    // The second test makes an empty name a no-op on an open table ordered by "_LogicalRecNo",
    // which reads as empty.
    if (Value == CurrentIndexName || (GetActive() && Value == GetIndexName())) return;
    if (!GetActive()) {
        CurrentIndexName = Value;
        indexFieldNames_.clear();
        return;
    }
    if (!Value.empty()) CheckIndexesPresent();
    int32_t i = IndexDefs().IndexOf(Value);
    if (i < 0)
        RaiseUdbErrorFmt(UDBERR_NOSUCHINDEX, "TUdbTable.SetIndexName", UdbResString(SUdbIndexName),
                         nullptr, {Value});
    indexFieldNames_.clear();
    // Takes the name as the definition spells it, not as the caller wrote it.
    ChangeIndex(IndexDefs().Items(i)->Name);
}

std::string TUdbTable::GetIndexFieldNames() const {
    if (!IsOpen) return indexFieldNames_;
    // The casts are needed because IndexDefs is called on a non-const table; this method itself
    // changes nothing.
    int32_t i = const_cast<TUdbTable*>(this)->IndexDefs().IndexOf(CurrentIndexName);
    return i < 0 ? std::string() : const_cast<TUdbTable*>(this)->IndexDefs().Items(i)->Fields;
}

void TUdbTable::SetIndexFieldNames(const std::string& Value) {
    if (!GetActive()) {
        CurrentIndexName.clear();
        indexFieldNames_ = Value;
        return;
    }
    if (!Value.empty()) {
        SetIndexName(FindIndexForFields(Value));
    } else if (CurrentIndexName != LogicalRecNo) {
        // No fields: the order the table opens in.
        std::string name = DefaultIndexName();
        if (name != CurrentIndexName) ChangeIndex(name);
    }
    // Must stay last: SetIndexName clears the kept fields on its way.
    indexFieldNames_ = Value;
}

data::TField* TUdbTable::GetIndexField(int32_t Index) {
    const char* caller = "TUdbTable.GetIndexField";
    if (IndexDefs().Count() == 0) RaiseUdbError(UDBERR_NOSUCHINDEX, caller, TableName);
    int32_t i = IndexDefs().IndexOf(CurrentIndexName);
    if (i < 0)
        RaiseUdbErrorFmt(UDBERR_NOSUCHINDEX, caller, UdbResString(SUdbIndexName), nullptr,
                         {CurrentIndexName});
    std::vector<std::string> names = data::SplitFieldNames(IndexDefs().Items(i)->Fields);
    // Positions start at 0: for the fields "A;B", 0 gives A, 1 gives B and 2 raises an error.
    if (Index < 0 || Index >= static_cast<int32_t>(names.size()))
        RaiseUdbError(UDBERR_OUTOFRANGE, caller, rtl::IntToStr(Index));
    return FieldByName(names[static_cast<size_t>(Index)]);
}

// ---- key search and ranges ----

bool TUdbTable::SeekKey(const std::vector<rtl::TVariant>& KeyValues) {
    CheckBrowseMode();
    bool found;
    {
        TSetKeyScope scope(*this, 1);
        ClearRecord(KeyBuffer.data());
        std::vector<data::TField*> fields = CurrentIndexFields();
        // Three values on a two-field key search with two; one value searches by the first field
        // alone, and KeyFieldCount below tells the search how many fields to compare.
        size_t count = std::min(KeyValues.size(), fields.size());
        fields.resize(count);
        std::vector<rtl::TVariant> values(KeyValues.begin(),
                                          KeyValues.begin() + static_cast<ptrdiff_t>(count));
        TSearchModifier modifier;
        modifier.Active = true;
        modifier.KeyFieldCount = static_cast<int32_t>(count);
        // A key search is no move: the rows around the one it finds are
        // not read ahead.
        LastMove = 0;
        // A text longer than its field is in no record: nothing to search.
        found = AssignKeyValues(fields, values) &&
                SearchKey(KeyBuffer.data(), fmEqual, true, &modifier, CurrentIndexName);
    }
    // The search result has to be known before any scroll event fires, so a miss returns here
    // without one.
    if (!found) return false;
    CursorPosChanged();
    DoBeforeScroll();
    PendingMove = 1;
    Resync({data::rmCenter});
    DoAfterScroll();
    return true;
}

void TUdbTable::SetRangeValues(const std::vector<rtl::TVariant>& StartValues,
                               const std::vector<rtl::TVariant>& EndValues) {
    std::vector<data::TField*> fields = CurrentIndexFields();
    TSetKeyScope scope(*this, 2);
    // The old range is switched off while its two ends are rewritten.
    ApplyRange(false);
    const std::vector<rtl::TVariant>* ends[] = {&StartValues, &EndValues};
    for (uint8_t end = 0; end < 2; ++end) {
        // Selects which end the assignments fill: 0 for the start, 1 for the end.
        KeyIndex = end;
        // Only as many key fields as there are values are set. On a key of three fields, {7, 1}
        // fixes the first two and leaves the third open.
        std::vector<data::TField*> keys(
            fields.begin(),
            fields.begin() + static_cast<ptrdiff_t>(std::min(fields.size(), ends[end]->size())));
        std::vector<rtl::TVariant> values(ends[end]->begin(),
                                          ends[end]->begin() + static_cast<ptrdiff_t>(keys.size()));
        // Here a value that does not fit its field is an error, whereas SeekKey treats it as not
        // found.
        if (!AssignKeyValues(keys, values))
            RaiseUdbError(UDBERR_INTERNAL, "TUdbTable.SetRange",
                          "Field data length is out of range");
    }
    KeyIndex = 0;
    ApplyRange(true);
}

void TUdbTable::SetRange(const std::vector<rtl::TVariant>& StartValues,
                         const std::vector<rtl::TVariant>& EndValues) {
    CheckBrowseMode();
    CheckIndexesPresent();
    SetRangeValues(StartValues, EndValues);
    // The former current row may lie outside the new range.
    First();
}

void TUdbTable::CancelRange() {
    // With the cursor open but the data set not active, the range is dropped without moving to a
    // record.
    if (!GetActive()) {
        if (IsOpen) ApplyRange(false);
        return;
    }
    CheckBrowseMode();
    ApplyRange(false);
    First();
}

// ---- master/detail ----

void TUdbTable::SetMasterFields(const std::string& Value) {
    masterLink_.SetFieldNames(Value);
}

void TUdbTable::SetMasterSource(data::TDataSource* Value) {
    // Checked before the link is set, so a refused source leaves the present one in place. A null
    // source skips the check.
    if (Value && IsLinkedTo(Value)) data::DatabaseError(data::SCircularDataLink, this);
    masterLink_.SetDataSource(Value);
}

bool TUdbTable::MasterLinkApplies() const {
    return masterLink_.Active() && !masterLink_.Fields().empty();
}

void TUdbTable::ApplyMasterRange() {
    if (MasterLinkApplies()) MasterChanged();
}

void TUdbTable::MasterChanged() {
    // Inside the first fetch the fetch itself moves to the range's start.
    bool fetching = FirstFetchPending;
    if (!fetching) CheckBrowseMode();
    std::vector<rtl::TVariant> values;
    for (data::TField* field : masterLink_.Fields())
        values.push_back(field->GetAsVariant());
    // The same values at both ends select the rows whose leading key equals the master's: a master
    // value of 7 gives the range 7 to 7.
    SetRangeValues(values, values);
    if (!fetching) First();
}

void TUdbTable::MasterDisabled() {
    // Without an active master the detail shows all its rows again.
    CancelRange();
}

void TUdbTable::GetDetailLinkFields(std::vector<data::TField*>& MasterList,
                                    std::vector<data::TField*>& DetailList) {
    MasterList.clear();
    DetailList.clear();
    data::TDataSource* source = GetMasterSource();
    if (source && source->GetDataSet() && !GetMasterFields().empty())
        source->GetDataSet()->GetFieldList(MasterList, GetMasterFields());
    // The whole key of the current index, which can have more fields than MasterList; the lists
    // correspond by position.
    if (IsOpen) DetailList = CurrentIndexFields();
}

void TUdbTable::DoOnNewRecord() {
    if (MasterLinkApplies()) {
        const std::vector<data::TField*>& masters = masterLink_.Fields();
        std::vector<data::TField*> keys = CurrentIndexFields();
        // The loop below pairs fields by position and would run past the key. The message names
        // the first master field without a partner: with three masters and two key fields,
        // masters[2].
        if (masters.size() > keys.size())
            data::DatabaseError("Master-detail error: " + masters[keys.size()]->FieldName +
                                    " is not a valid index field for this index",
                                this);
        for (size_t i = 0; i < masters.size(); ++i)
            keys[i]->SetAsVariant(masters[i]->GetAsVariant());
    }
    // Called after the link fields are filled, so the base class's new-record handling already
    // finds the master's values in the row.
    TUdbBaseTable::DoOnNewRecord();
}

} // namespace udb
