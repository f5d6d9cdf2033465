/*
 * Passes data-source notifications on to the owner of a link. The master link resolves its field
 * names again when the link or the layout changes, then tells the detail to follow or to stop. The
 * field link keeps a pointer to one field and tells its control when to show, write or focus it.
 */
#include "DataLinks.h"

#include <algorithm>

namespace data {

// ---- TMasterDataLink ----

void TMasterDataLink::SetFieldNames(const std::string& Value) {
    if (Value == fieldNames_) return;
    fieldNames_ = Value;
    ActiveChanged();
}

void TMasterDataLink::ActiveChanged() {
    fields_.clear();
    if (Active()) {
        try {
            DataSet()->GetFieldList(fields_, fieldNames_);
        } catch (...) {
            // GetFieldList adds fields one by one, so an unknown name leaves the earlier ones
            // behind; a half-filled list would pass for a usable link.
            fields_.clear();
            throw;
        }
    }
    if (!dataSet_->GetActive()) return;
    if (Active() && !fields_.empty()) {
        if (OnMasterChange) OnMasterChange();
    } else if (OnMasterDisable) {
        OnMasterDisable();
    }
}

void TMasterDataLink::CheckBrowseMode() {
    // The master is about to move: the detail finishes its edit first.
    if (dataSet_->GetActive()) dataSet_->CheckBrowseMode();
}

void TMasterDataLink::RecordChanged(TField* Field) {
    if (GetDataSource()->State() == dsSetKey || !dataSet_->GetActive() || fields_.empty()) return;
    // A null Field stands for the whole record; a change of a field outside the master list leaves
    // the detail alone.
    if (Field != nullptr && std::find(fields_.begin(), fields_.end(), Field) == fields_.end())
        return;
    if (OnMasterChange) OnMasterChange();
}

// ---- TFieldDataLink ----

void TFieldDataLink::SetFieldName(const std::string& Value) {
    if (Value == fieldName_) return;
    fieldName_ = Value;
    UpdateField();
}

bool TFieldDataLink::CanModify() const {
    return !ReadOnly && field_ != nullptr && field_->CanModify();
}

void TFieldDataLink::UpdateField() {
    TField* field = nullptr;
    if (Active() && !fieldName_.empty()) field = DataSet()->FieldByName(fieldName_);
    // An unchanged pointer keeps the control's pending value and sends no event.
    if (field == field_) return;
    field_ = field;
    modified_ = false;
    Call(OnDataChange);
}

void TFieldDataLink::ActiveChanged() {
    UpdateField();
    Call(OnActiveChange);
}

void TFieldDataLink::EditingChanged() {
    Call(OnEditingChange);
}

void TFieldDataLink::FocusControl(TField* Field) {
    if (Field != nullptr && Field == field_) Call(OnFocusRequest);
}

void TFieldDataLink::RecordChanged(TField* Field) {
    if (Field != nullptr && Field != field_) return;
    modified_ = false;
    Call(OnDataChange);
}

void TFieldDataLink::UpdateData() {
    if (!modified_) return;
    if (field_ != nullptr) Call(OnUpdateData);
    // Cleared after the handler returns, so a handler that throws leaves the value pending.
    modified_ = false;
}

} // namespace data
