// The data set's life, state, fields and notifications. Moving through the
// buffer window is DataSetNavigation.cpp, changing records
// DataSetEditing.cpp.
#include "DataSet.h"

#include "DataSource.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <set>

namespace data {

TDataSet::TDataSet() = default;

TDataSet::~TDataSet() {
    // The sources stay behind without a data set.
    std::vector<TDataSource*> sources;
    // Emptied before the loop, so UpdateState runs when this data set has no sources left and the
    // loop walks its own list.
    sources.swap(dataSources_);
    for (TDataSource* source : sources) {
        source->dataSet_ = nullptr;
        source->UpdateState();
    }
}

RTL_DEFINE_CLASS(TDataSet, rtl::TComponent);

// ---- opening and closing ----

void TDataSet::SetActive(bool Value) {
    if (loading_) {
        streamedActive_ = Value;
        return;
    }
    if (Value == GetActive()) return;
    if (Value) {
        DoEvent(BeforeOpen);
        try {
            OpenCursor();
        } catch (...) {
            // The failure to open is what the caller hears of.
            try {
                // This also runs after an open that failed halfway, so InternalClose must cope
                // with a partly opened cursor.
                CloseCursor();
            } catch (...) {
            }
            throw;
        }
        SetState(dsBrowse);
        DoEvent(AfterOpen);
        if (!IsEmpty()) DoEvent(AfterScroll);
    } else {
        DoEvent(BeforeClose);
        // The sources hear of the closing while fields and buffers still exist; CloseCursor
        // releases them afterwards.
        SetState(dsInactive);
        CloseCursor();
        DoEvent(AfterClose);
    }
}

void TDataSet::Loaded() {
    // Must be cleared first, or SetActive would merely store the value again.
    loading_ = false;
    if (streamedActive_) SetActive(true);
}

void TDataSet::OpenCursor() {
    InternalOpen();
    SetBufListSize(DesiredBufferCount());
    ClearBuffers();
    // InternalOpen leaves the cursor before the first record, so this fills the window from the
    // top, which is why bof_ can be set next.
    GetNextRecords();
    bof_ = true;
}

void TDataSet::CloseCursor() {
    blockReadSize_ = 0;
    FreeFieldBuffers();
    ClearBuffers();
    SetBufListSize(0);
    InternalClose();
}

// ---- state ----

void TDataSet::CheckActive() const {
    if (!GetActive()) DatabaseError(SDataSetClosed, this);
}

void TDataSet::CheckInactive() const {
    if (GetActive()) DatabaseError(SDataSetOpen, this);
}

void TDataSet::SetState(TDataSetState Value) {
    if (state_ == Value) return;
    state_ = Value;
    // Each real change of state starts unmodified; setting the same state again returns above and
    // keeps the flag.
    modified_ = false;
    DataEvent(deUpdateState);
}

// Bypasses SetState, so modified_ survives and no event goes out. The depth counter lets such
// states nest, and the caller must hand the returned state to RestoreState.
TDataSetState TDataSet::SetTempState(TDataSetState Value) {
    TDataSetState old = state_;
    state_ = Value;
    ++tempStateDepth_;
    return old;
}

void TDataSet::RestoreState(TDataSetState Value) {
    state_ = Value;
    --tempStateDepth_;
}

void TDataSet::DisableControls() {
    // The outermost call alone records the state, for EnableControls to compare with.
    if (disableCount_++ == 0) disableState_ = state_;
}

void TDataSet::EnableControls() {
    // A surplus call is ignored, and inner calls just count down: after two disables, the first
    // enable takes the count from 2 to 1 and stays silent. A data set opened or closed in between
    // reports its new state but no deDataSetChange.
    if (disableCount_ == 0 || --disableCount_ > 0) return;
    if (disableState_ != state_) NotifyDataSources(deUpdateState, nullptr, 0);
    if (disableState_ != dsInactive && state_ != dsInactive)
        NotifyDataSources(deDataSetChange, nullptr, 0);
}

void TDataSet::DataEvent(TDataEvent Event, TField* Field, int32_t Info) {
    switch (Event) {
    case deFieldChange:
        // While OnCalcFields runs the state is dsCalcFields, so assignments made there fail this
        // test; they neither mark the record modified nor start the calculation again.
        if (Field->FieldKind == fkData && (state_ == dsEdit || state_ == dsInsert)) {
            modified_ = true;
            if (calcFieldsSize_ != 0 && AutoCalcFields) CalculateFields(ActiveBuffer());
        }
        if (state_ != dsSetKey) Field->Change();
        break;
    case dePropertyChange:
        // Makes the next UpdateFieldDefs read the definitions again.
        fieldDefs_.Updated = false;
        break;
    default:
        break;
    }
    // Controls see no temporary states and, while reading blocks, nothing
    // but the state.
    if (disableCount_ == 0 && tempStateDepth_ == 0 &&
        (state_ != dsBlockRead || Event == deUpdateState))
        NotifyDataSources(Event, Field, Info);
}

void TDataSet::NotifyDataSources(TDataEvent Event, TField* Field, int32_t Info) {
    // Iterates over a copy, so a source attached or detached by a handler does not disturb the
    // loop.
    std::vector<TDataSource*> sources = dataSources_;
    for (TDataSource* source : sources)
        source->DataEvent(Event, Field, Info);
}

// ---- fields ----

TField* TDataSet::FieldByName(const std::string& FieldName) const {
    return fields_.FieldByName(FieldName);
}

void TDataSet::GetFieldList(std::vector<TField*>& List, const std::string& FieldNames) const {
    List.clear();
    for (const std::string& name : SplitFieldNames(FieldNames))
        List.push_back(FieldByName(name));
}

rtl::TVariant TDataSet::GetFieldValues(const std::string& FieldNames) const {
    std::vector<TField*> fields;
    GetFieldList(fields, FieldNames);
    // Exactly one name gives the bare value; two names, as in "A;B", give an array of two in that
    // order.
    if (fields.size() == 1) return fields[0]->GetAsVariant();
    std::vector<rtl::TVariant> values;
    for (TField* field : fields)
        values.push_back(field->GetAsVariant());
    return rtl::VarArrayOf(std::move(values));
}

void TDataSet::SetFieldValues(const std::string& FieldNames, const rtl::TVariant& Value) {
    std::vector<TField*> fields;
    GetFieldList(fields, FieldNames);
    if (fields.size() == 1) {
        fields[0]->SetAsVariant(Value);
        return;
    }
    // The array must match the field count: three fields need a high bound of 2, as 2 + 1 = 3. The
    // test comes before the first assignment, so a mismatch changes no field.
    if (rtl::VarArrayHighBound(Value) + 1 != static_cast<int32_t>(fields.size()))
        throw rtl::EVariantError("Variant or safe array index out of bounds");
    for (size_t i = 0; i < fields.size(); ++i)
        fields[i]->SetAsVariant(rtl::VarArrayGet(Value, static_cast<int32_t>(i)));
}

void TDataSet::CreateFields() {
    // Set before the loop, so fields already added still count as default ones if a later
    // CreateField throws.
    defaultFields_ = true;
    for (int32_t i = 0; i < fieldDefs_.Count(); ++i)
        fields_.Add(fieldDefs_.Items(i)->CreateField());
}

void TDataSet::DestroyFields() {
    fields_.Clear();
    defaultFields_ = false;
}

void TDataSet::BindFields(bool Binding) {
    calcFieldsSize_ = 0;
    for (const auto& field : fields_) {
        if (field->FieldKind == fkCalculated) {
            field->FieldNo = -1;
            if (!Binding) continue;
            field->Offset = calcFieldsSize_;
            // Each calculated field takes its data size plus one byte. Sizes 4 and 8 give offsets
            // 0 and 5 and a total of 14, which GetCalcFields tests to see whether there is
            // anything to compute.
            calcFieldsSize_ += field->GetDataSize() + 1;
        } else if (!Binding) {
            field->FieldNo = 0;
        } else {
            TFieldDef* def = fieldDefs_.Find(field->FieldName);
            // An ftInteger field may also be bound to an ftAutoInc definition; other differences
            // of type raise the mismatch error.
            bool sameType = def->DataType == field->DataType() ||
                            (def->DataType == ftAutoInc && field->DataType() == ftInteger);
            if (!sameType)
                DatabaseErrorFmt(SFieldTypeMismatch,
                                 {field->DisplayName(), FieldTypeName(field->DataType()),
                                  FieldTypeName(def->DataType)},
                                 this);
            field->FieldNo = def->FieldNo;
        }
    }
}

void TDataSet::UpdateFieldDefs() {
    if (fieldDefs_.Updated) return;
    InternalInitFieldDefs();
    // Marked only after success, so a failed read is tried again on the next call.
    fieldDefs_.Updated = true;
}

void TDataSet::FreeFieldBuffers() {
    for (const auto& field : fields_)
        field->FreeBuffers();
}

// The default refuses every write; a data set with writable fields overrides it.
void TDataSet::SetFieldData(TField* Field, const void* /*Buffer*/) {
    DatabaseErrorFmt(SFieldReadOnly, {Field->DisplayName()});
}

void TDataSet::InitRecord(TRecordBuffer Buffer) {
    InternalInitRecord(Buffer);
    ClearCalcFields(Buffer);
    SetBookmarkFlag(Buffer, bfInserted);
}

void TDataSet::GetCalcFields(TRecordBuffer Buffer) {
    if (calcFieldsSize_ > 0) CalculateFields(Buffer);
}

void TDataSet::CalculateFields(TRecordBuffer Buffer) {
    TDataSetState old = SetTempState(dsCalcFields);
    TRecordBuffer oldBuffer = calcBuffer_;
    calcBuffer_ = Buffer;
    // The destructor puts back the previous state and buffer even when OnCalcFields throws, and
    // keeps nested calculations apart.
    struct Restore {
        TDataSet& ds;
        TDataSetState state;
        TRecordBuffer buffer;
        ~Restore() {
            ds.calcBuffer_ = buffer;
            ds.RestoreState(state);
        }
    } restore{*this, old, oldBuffer};
    // Clearing comes first, so fields the handler leaves unassigned do not keep results from an
    // earlier calculation.
    ClearCalcFields(Buffer);
    DoEvent(OnCalcFields);
}

void TDataSet::CheckRequiredFields() {
    for (const auto& field : fields_) {
        // Read-only and calculated fields are exempt. The first field found empty gets the focus,
        // then the error ends the check.
        if (field->Required && !field->ReadOnly && field->FieldKind == fkData && field->IsNull()) {
            field->FocusControl();
            DatabaseErrorFmt(SFieldRequired, {field->DisplayName()});
        }
    }
}

// ---- record buffers ----

TRecordBuffer TDataSet::AllocRecordBuffer() {
    // Allocates at least one byte even when the record size is 0, and the trailing parentheses
    // zero the memory. FreeRecordBuffer is its counterpart with delete[], so an override of one
    // normally needs the other.
    return new uint8_t[static_cast<size_t>(std::max(GetRecordSize(), 1))]();
}

void TDataSet::FreeRecordBuffer(TRecordBuffer& Buffer) {
    delete[] Buffer;
    Buffer = nullptr;
}

// ---- defaults of the searching operations ----

int32_t TDataSet::CompareBookmarks(const TBookmark& A, const TBookmark& B) {
    // Compares the bookmark values themselves, without consulting the cursor.
    if (A == B) return 0;
    return A < B ? -1 : 1;
}

bool TDataSet::Locate(const std::string& /*KeyFields*/, const rtl::TVariant& /*KeyValues*/,
                      TLocateOptions /*Options*/) {
    return false;
}

rtl::TVariant TDataSet::Lookup(const std::string& /*KeyFields*/, const rtl::TVariant& /*KeyValues*/,
                               const std::string& /*ResultFields*/) {
    return rtl::TVariant::Null();
}

std::unique_ptr<TFieldBlobStream> TDataSet::CreateBlobStream(TField* /*Field*/,
                                                             TBlobStreamMode /*Mode*/) {
    return nullptr;
}

// ---- filtering ----

void TDataSet::SetFiltered(bool Value) {
    if (!GetActive()) {
        filtered_ = Value;
        return;
    }
    // A pending edit is posted or cancelled under the old filter, before the flag changes; First
    // then moves to the start under the new one.
    CheckBrowseMode();
    if (filtered_ == Value) return;
    filtered_ = Value;
    First();
}

void TDataSet::SetFilterText(const std::string& Value) {
    // With filtering off, the text is just stored and the cursor stays put; the options and the
    // handler below follow the same rule.
    if (!GetActive() || !filtered_) {
        filterText_ = Value;
        return;
    }
    CheckBrowseMode();
    filterText_ = Value;
    First();
}

void TDataSet::SetFilterOptions(TFilterOptions Value) {
    if (!GetActive() || !filtered_) {
        filterOptions_ = Value;
        return;
    }
    CheckBrowseMode();
    filterOptions_ = Value;
    First();
}

void TDataSet::SetOnFilterRecord(const TFilterRecordEvent& Value) {
    if (!GetActive() || !filtered_) {
        onFilterRecord_ = Value;
        return;
    }
    CheckBrowseMode();
    onFilterRecord_ = Value;
    First();
}

// ---- reading blocks ----

void TDataSet::SetBlockReadSize(int32_t Value) {
    if (Value > 0) {
        CheckBrowseMode();
        blockReadSize_ = Value;
        SetState(dsBlockRead);
    } else if (blockReadSize_ > 0) {
        blockReadSize_ = 0;
        // If the state has already moved on, there is no block reading to leave.
        if (state_ != dsBlockRead) return;
        SetState(dsBrowse);
        // Must follow SetState, because DataEvent holds back this event in dsBlockRead; the
        // sources now catch up with moves they were not told of.
        DataEvent(deDataSetChange);
    }
}

// ---- links ----

bool TDataSet::IsLinkedTo(const TDataSource* DataSource) const {
    std::set<const TDataSet*> seen;
    for (const TDataSource* source = DataSource; source != nullptr;) {
        const TDataSet* dataSet = source->GetDataSet();
        // The set stops a ring of masters that does not include this data set: with A following B
        // and B following A, the second visit to A ends the search with false. A source without a
        // data set ends it too.
        if (dataSet == nullptr || !seen.insert(dataSet).second) return false;
        if (dataSet == this) return true;
        source = dataSet->GetDataSource();
    }
    return false;
}

} // namespace data
