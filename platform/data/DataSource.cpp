/*
 * Carries data set events to the links and keeps each link's rows inside the data set's window. A
 * source mirrors the data set's state, or dsInactive when disabled or unattached, and passes
 * events to its links before calling its own handlers. Links derive their active and editing flags
 * from that state and turn events into virtual calls. Attaching or resizing a link makes the data
 * set recompute its window from all links, so lists and counts are updated before
 * UpdateBufferCount is called.
 */
#include "DataSource.h"

#include <algorithm>
#include <set>

namespace data {

// ---- TDataSource ----

TDataSource::~TDataSource() {
    // Going away is not a change the source reports.
    OnDataChange = nullptr;
    OnStateChange = nullptr;
    OnUpdateData = nullptr;
    // Each SetDataSource(nullptr) erases its link from links_, so the loop needs a copy.
    std::vector<TDataLink*> links = links_;
    for (TDataLink* link : links)
        link->SetDataSource(nullptr);
    SetDataSet(nullptr);
}

RTL_DEFINE_CLASS(TDataSource, rtl::TComponent);

// Climbs from the data set to its source, that source's data set and so on. The seen set ends the
// walk if the chain loops without meeting this source.
bool TDataSource::IsLinkedTo(const TDataSet* DataSet) const {
    std::set<const TDataSource*> seen;
    for (const TDataSource* source = DataSet != nullptr ? DataSet->GetDataSource() : nullptr;
         source != nullptr && seen.insert(source).second;) {
        if (source == this) return true;
        source = source->dataSet_ != nullptr ? source->dataSet_->GetDataSource() : nullptr;
    }
    return false;
}

void TDataSource::SetDataSet(TDataSet* Value) {
    if (Value == dataSet_) return;
    // Checked before anything changes, so a refused data set leaves the old connection intact.
    if (IsLinkedTo(Value)) DatabaseError(SCircularDataLink, this);
    TDataSet* old = dataSet_;
    if (old != nullptr)
        old->dataSources_.erase(
            std::find(old->dataSources_.begin(), old->dataSources_.end(), this));
    dataSet_ = Value;
    if (Value != nullptr) Value->dataSources_.push_back(this);
    UpdateState();
    if (old != nullptr) old->UpdateBufferCount();
    if (Value != nullptr) Value->UpdateBufferCount();
}

void TDataSource::SetEnabled(bool Value) {
    enabled_ = Value;
    UpdateState();
}

void TDataSource::Edit() {
    // dsBrowse implies that dataSet_ is set, because UpdateState yields dsInactive without one.
    if (AutoEdit && state_ == dsBrowse) dataSet_->Edit();
}

void TDataSource::UpdateState() {
    SetState(enabled_ && dataSet_ != nullptr ? dataSet_->State() : dsInactive);
}

void TDataSource::SetState(TDataSetState Value) {
    if (state_ == Value) return;
    TDataSetState prior = state_;
    // Stored before the links are told, as they read it back through State().
    state_ = Value;
    std::vector<TDataLink*> links = links_;
    for (TDataLink* link : links)
        link->UpdateState();
    if (OnStateChange) OnStateChange(*this);
    if (prior == dsInactive && OnDataChange) OnDataChange(*this, nullptr);
}

void TDataSource::DataEvent(TDataEvent Event, TField* Field, int32_t Info) {
    // Handled ahead of the inactive check, since this event is what brings an inactive source to
    // life.
    if (Event == deUpdateState) {
        UpdateState();
        return;
    }
    if (state_ == dsInactive) return;
    std::vector<TDataLink*> links = links_;
    for (TDataLink* link : links)
        link->DataEvent(Event, Field, Info);
    switch (Event) {
    case deFieldChange:
    case deRecordChange:
        if (OnDataChange) OnDataChange(*this, Field);
        break;
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange:
        if (OnDataChange) OnDataChange(*this, nullptr);
        break;
    case deUpdateRecord:
        if (OnUpdateData) OnUpdateData(*this);
        break;
    default:
        break;
    }
}

void TDataSource::AddDataLink(TDataLink* Link) {
    links_.push_back(Link);
    if (dataSet_ != nullptr) dataSet_->UpdateBufferCount();
}

// Link must be in links_; both callers make sure of it by testing their dataSource_.
void TDataSource::RemoveDataLink(TDataLink* Link) {
    links_.erase(std::find(links_.begin(), links_.end(), Link));
    if (dataSet_ != nullptr) dataSet_->UpdateBufferCount();
}

// ---- TDataLink ----

TDataLink::~TDataLink() {
    if (dataSource_ != nullptr) dataSource_->RemoveDataLink(this);
}

void TDataLink::SetDataSource(TDataSource* Value) {
    if (Value == dataSource_) return;
    if (dataSource_ != nullptr) dataSource_->RemoveDataLink(this);
    dataSource_ = Value;
    if (Value != nullptr) Value->AddDataLink(this);
    // Comes last, so a link turns active only once it is registered and the window has been sized
    // for it.
    UpdateState();
}

TDataSet* TDataLink::DataSet() const {
    return dataSource_ != nullptr ? dataSource_->GetDataSet() : nullptr;
}

void TDataLink::SetBufferCount(int32_t Value) {
    Value = std::max(Value, 1);
    if (Value == bufferCount_) return;
    bufferCount_ = Value;
    if (DataSet() != nullptr) DataSet()->UpdateBufferCount();
    // The data set's window may keep its size when another link is wider, so the link refits its
    // own rows here.
    if (active_) UpdateRange(0);
}

int32_t TDataLink::GetActiveRecord() const {
    return active_ ? DataSet()->activeRecord_ - firstRecord_ : 0;
}

// Value counts from the link's first row: with firstRecord_ 5, a Value of 2 selects window row 7.
// The former row is not restored, so a caller that only reads must put it back.
void TDataLink::SetActiveRecord(int32_t Value) {
    if (!active_) return;
    int32_t index = firstRecord_ + Value;
    if (Value < 0 || index >= DataSet()->recordCount_)
        throw rtl::EListError("List index out of bounds (" + std::to_string(Value) + ")");
    DataSet()->activeRecord_ = index;
}

int32_t TDataLink::RecordCount() const {
    if (!active_) return 0;
    return std::min(bufferCount_, DataSet()->recordCount_ - firstRecord_);
}

// The answer comes from editing_, since the source does not start an edit when AutoEdit is off.
bool TDataLink::Edit() {
    if (!ReadOnly && dataSource_ != nullptr) dataSource_->Edit();
    return editing_;
}

void TDataLink::UpdateRecord() {
    // While set, field changes caused by UpdateData do not come back as RecordChanged. The guard
    // clears it even if UpdateData throws.
    updating_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{updating_};
    UpdateData();
}

void TDataLink::UpdateState() {
    TDataSetState state = dataSource_ != nullptr ? dataSource_->State() : dsInactive;
    SetActive(state != dsInactive);
    SetEditing(IsEditMode(state));
}

void TDataLink::SetActive(bool Value) {
    if (active_ == Value) return;
    active_ = Value;
    if (Value)
        UpdateRange(0);
    else
        firstRecord_ = 0;
    ActiveChanged();
}

void TDataLink::SetEditing(bool Value) {
    if (editing_ == Value) return;
    editing_ = Value;
    EditingChanged();
}

// Returns how far the view moved over the records. With 3 link rows from row 2, 5 window rows, row
// 4 active and a Shift of -1, before is 1; the active row forces first back to 2, so the result is
// 1.
int32_t TDataLink::UpdateRange(int32_t Shift) {
    const TDataSet& ds = *DataSet();
    int32_t before = firstRecord_ + Shift; // where the link's first row now lies
    int32_t first = std::min(before, std::max(0, ds.recordCount_ - bufferCount_));
    if (ds.activeRecord_ < first)
        first = ds.activeRecord_;
    else if (ds.activeRecord_ >= first + bufferCount_)
        first = ds.activeRecord_ - bufferCount_ + 1;
    firstRecord_ = std::max(0, first);
    return firstRecord_ - before;
}

void TDataLink::DataEvent(TDataEvent Event, TField* Field, int32_t Info) {
    if (!active_) return;
    switch (Event) {
    case deFieldChange:
    case deRecordChange:
        if (!updating_) RecordChanged(Field);
        break;
    case deDataSetChange:
        UpdateRange(0);
        DataSetChanged();
        break;
    case deDataSetScroll:
        // Info is the shift of the window's buffers; UpdateRange converts it into the link's own
        // scroll distance.
        DataSetScrolled(UpdateRange(Info));
        break;
    case deLayoutChange:
        UpdateRange(0);
        LayoutChanged();
        break;
    case deUpdateRecord:
        UpdateRecord();
        break;
    case deCheckBrowseMode:
        CheckBrowseMode();
        break;
    case deFocusControl:
        FocusControl(Field);
        break;
    default:
        break;
    }
}

} // namespace data
