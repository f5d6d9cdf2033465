/*
 * Connects a field's typed accessors to its data set's record and keeps the ordered list of
 * fields. The base accessors raise an access error, so a type supports just the conversions it
 * overrides, and those overrides read through GetData and write through SetData. Both calls need
 * an owning data set, whose pointer TFields sets in Add and drops in Remove and Clear. While
 * Validate runs, GetData answers from the pending value in place of the record.
 */
#include "Field.h"

#include "DataErrors.h"
#include "DataSet.h"

#include <algorithm>
#include <cstring>

namespace data {

// ---- TField ----

TField::TField(TFieldType DataType, int32_t Size) : dataType_(DataType), size_(Size) {}

TField::~TField() = default;

RTL_DEFINE_CLASS(TField, rtl::TComponent);

// The base IsValidSize accepts just 0, so a type without a size takes no other value here. A field
// that belongs to no data set can be resized at any time.
void TField::SetSize(int32_t Value) {
    if (dataSet_ != nullptr && dataSet_->GetActive()) DatabaseError(SDataSetOpen, dataSet_);
    if (!IsValidSize(Value)) DatabaseError(SInvalidFieldSize, this);
    size_ = Value;
}

bool TField::CanModify() const {
    if (ReadOnly || dataSet_ == nullptr) return false;
    return FieldKind != fkData || dataSet_->CanModify();
}

int32_t TField::Index() const {
    return dataSet_ == nullptr ? -1 : dataSet_->Fields().IndexOf(this);
}

// A null buffer asks for presence without a copy. During OnValidate the answer is about the new
// value.
bool TField::IsNull() const {
    return !GetData(nullptr);
}

void TField::AccessError(const char* TypeName) const {
    DatabaseErrorFmt(SFieldAccessError, {DisplayName(), TypeName});
}

// AccessError does not return, which is why the getters below need no return statement.
std::string TField::GetAsString() const {
    AccessError("String");
}
void TField::SetAsString(const std::string&) {
    AccessError("String");
}
int32_t TField::GetAsInteger() const {
    AccessError("Integer");
}
void TField::SetAsInteger(int32_t) {
    AccessError("Integer");
}
double TField::GetAsFloat() const {
    AccessError("Float");
}
void TField::SetAsFloat(double) {
    AccessError("Float");
}
bool TField::GetAsBoolean() const {
    AccessError("Boolean");
}
void TField::SetAsBoolean(bool) {
    AccessError("Boolean");
}
rtl::TDateTime TField::GetAsDateTime() const {
    AccessError("DateTime");
}
void TField::SetAsDateTime(rtl::TDateTime) {
    AccessError("DateTime");
}
rtl::TVariant TField::GetAsVariant() const {
    AccessError("Variant");
}
void TField::SetVarValue(const rtl::TVariant&) {
    AccessError("Variant");
}

// Null and Empty are handled here, so SetVarValue overrides can convert the value without testing
// for them.
void TField::SetAsVariant(const rtl::TVariant& Value) {
    if (Value.IsEmptyOrNull())
        Clear();
    else
        SetVarValue(Value);
}

void TField::Clear() {
    SetData(nullptr);
}

bool TField::GetData(void* Buffer) const {
    if (dataSet_ == nullptr) DatabaseErrorFmt(SDataSetMissing, {DisplayName()});
    if (!validating_) return dataSet_->GetFieldData(const_cast<TField*>(this), Buffer);
    // OnValidate reads the value about to be stored.
    if (validateBuffer_ != nullptr && Buffer != nullptr)
        std::memcpy(Buffer, validateBuffer_, static_cast<size_t>(GetDataSize()));
    // A null pending buffer means the field is about to become null. The separate validating_ flag
    // is what tells that case from no validation at all.
    return validateBuffer_ != nullptr;
}

// The checks run from the outside in: an owner, then its state, then the field itself. Fields of
// other kinds than fkData pass the read-only test.
void TField::SetData(const void* Buffer) {
    if (dataSet_ == nullptr) DatabaseErrorFmt(SDataSetMissing, {DisplayName()});
    TDataSetState state = dataSet_->State();
    if (!IsWriteMode(state)) DatabaseError(SNotEditing, dataSet_);
    // Search keys and filters fill read-only fields too.
    if (FieldKind == fkData && ReadOnly && state != dsSetKey && state != dsFilter)
        DatabaseErrorFmt(SFieldReadOnly, {DisplayName()});
    dataSet_->SetFieldData(this, Buffer);
}

void TField::Validate(const void* Buffer) {
    if (!OnValidate) return;
    // The destructor also runs when OnValidate raises to refuse the value. Without it, later reads
    // would still go to the caller's buffer, which is borrowed for this call alone.
    struct Scope {
        TField& field;
        ~Scope() {
            field.validating_ = false;
            field.validateBuffer_ = nullptr;
        }
    } scope{*this};
    validating_ = true;
    validateBuffer_ = Buffer;
    OnValidate(*this);
}

void TField::Change() {
    if (OnChange) OnChange(*this);
}

void TField::FocusControl() {
    if (dataSet_ != nullptr) dataSet_->DataEvent(deFocusControl, this);
}

// ---- TFields ----

TFields::~TFields() {
    Clear();
}

void TFields::CheckInactive() const {
    if (dataSet_ != nullptr && dataSet_->GetActive()) DatabaseError(SDataSetOpen, dataSet_);
}

TField* TFields::operator[](int32_t Index) const {
    if (Index < 0 || Index >= Count()) DatabaseError("Field index out of range", dataSet_);
    return fields_[static_cast<size_t>(Index)].get();
}

// Field must not be null. Both checks come before the list takes it, so when one raises, the field
// is destroyed with the parameter. The returned pointer stays good as the list grows, because the
// vector moves the owners and not the fields.
TField* TFields::Add(std::unique_ptr<TField> Field) {
    CheckInactive();
    if (FindField(Field->FieldName) != nullptr)
        DatabaseErrorFmt(SDuplicateFieldName, {Field->FieldName}, dataSet_);
    Field->dataSet_ = dataSet_;
    fields_.push_back(std::move(Field));
    return fields_.back().get();
}

std::unique_ptr<TField> TFields::Remove(TField* Field) {
    CheckInactive();
    auto it = std::find_if(fields_.begin(), fields_.end(),
                           [&](const std::unique_ptr<TField>& f) { return f.get() == Field; });
    if (it == fields_.end()) return nullptr;
    // Ownership has to leave the slot before erase, which would otherwise destroy the field.
    std::unique_ptr<TField> removed = std::move(*it);
    fields_.erase(it);
    removed->dataSet_ = nullptr;
    return removed;
}

// Makes no check for an open data set, so the destructor can call it without raising. All fields
// lose their data set before the first one is destroyed.
void TFields::Clear() {
    for (auto& field : fields_)
        field->dataSet_ = nullptr;
    fields_.clear();
}

int32_t TFields::IndexOf(const TField* Field) const {
    for (size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].get() == Field) return static_cast<int32_t>(i);
    return -1;
}

TField* TFields::FindField(const std::string& FieldName) const {
    for (auto& field : fields_)
        if (rtl::SameText(field->FieldName, FieldName)) return field.get();
    return nullptr;
}

TField* TFields::FieldByName(const std::string& FieldName) const {
    TField* field = FindField(FieldName);
    if (field == nullptr) DatabaseErrorFmt(SFieldNotFound, {FieldName}, dataSet_);
    return field;
}

// Unbound fields keep the number 0, so several can share it; the first in list order is returned.
TField* TFields::FieldByNumber(int32_t FieldNo) const {
    for (auto& field : fields_)
        if (field->FieldNo == FieldNo) return field.get();
    return nullptr;
}

} // namespace data
