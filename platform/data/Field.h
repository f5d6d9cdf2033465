// A field: one column of a data set's current record, read and written
// through typed accessors. A field holds no value of its own; it moves its
// value in the field type's native buffer form (see TypedFields.h) through
// its data set's GetFieldData and SetFieldData. TFields is the ordered set
// of fields a data set owns.
#pragma once

#include "platform/data/DataTypes.h"
#include "platform/data/FieldTypes.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variant.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace data {

class TDataSet;
class TField;

using TFieldNotifyEvent = std::function<void(TField& Sender)>;

class TField : public rtl::TComponent {
public:
    ~TField() override;
    TField(const TField&) = delete;
    TField& operator=(const TField&) = delete;

    RTL_DECLARE_CLASS;

    std::string FieldName;
    std::string DisplayLabel; // shown in messages; FieldName when empty
    TFieldKind FieldKind = fkData;
    // The data set's number of the field's column (from 1); set when the
    // fields are bound, below 1 for fields that are not data fields.
    int32_t FieldNo = 0;
    // Where a calculated field's value lies in the calculated-fields area
    // of a record buffer (a presence byte, then the value).
    int32_t Offset = 0;
    bool Required = false;
    bool ReadOnly = false;
    bool Visible = true;
    // A value, as text, that a data set may give new records.
    std::string DefaultExpression;
    TFieldNotifyEvent OnChange;   // after the field was set
    TFieldNotifyEvent OnValidate; // before a value is stored; it reads the new value

    std::string DisplayName() const { return DisplayLabel.empty() ? FieldName : DisplayLabel; }
    TFieldType DataType() const { return dataType_; }
    int32_t GetSize() const { return size_; }
    // Only types that take a size accept one ("Invalid field size"
    // otherwise); only while the data set is closed.
    void SetSize(int32_t Value);
    // The bytes of the native buffer form.
    virtual int32_t GetDataSize() const { return 0; }
    virtual bool IsBlob() const { return false; }
    bool Calculated() const { return FieldKind == fkCalculated; }
    bool CanModify() const;
    TDataSet* DataSet() const { return dataSet_; }
    // The position in the data set's fields.
    int32_t Index() const;

    // ---- values ----
    virtual bool IsNull() const;
    virtual std::string GetAsString() const;
    virtual void SetAsString(const std::string& Value);
    virtual int32_t GetAsInteger() const;
    virtual void SetAsInteger(int32_t Value);
    virtual double GetAsFloat() const;
    virtual void SetAsFloat(double Value);
    virtual bool GetAsBoolean() const;
    virtual void SetAsBoolean(bool Value);
    virtual rtl::TDateTime GetAsDateTime() const;
    virtual void SetAsDateTime(rtl::TDateTime Value);
    // Null for a null field; Null or Empty clears it.
    virtual rtl::TVariant GetAsVariant() const;
    void SetAsVariant(const rtl::TVariant& Value);
    // Makes the field null.
    virtual void Clear();

    // ---- the native buffer form ----
    // Copies the value into Buffer (GetDataSize bytes; no copy when Buffer
    // is null) and answers whether there is one.
    bool GetData(void* Buffer) const;
    // Stores the value in Buffer; null makes the field null. Raises when
    // the data set is not being edited or the field is read-only.
    void SetData(const void* Buffer);
    // Runs OnValidate with Buffer as the field's value; data sets call it
    // before they store a value.
    void Validate(const void* Buffer);
    // Runs OnChange; data sets tell their fields through their data event.
    void Change();
    // Asks the data-aware control of this field to take the focus.
    void FocusControl();
    // Forgets what belongs to one edit of the record.
    virtual void FreeBuffers() {}

protected:
    TField(TFieldType DataType, int32_t Size);
    virtual bool IsValidSize(int32_t Value) const { return Value == 0; }
    [[noreturn]] void AccessError(const char* TypeName) const;
    // Stores a value that is neither Null nor Empty.
    virtual void SetVarValue(const rtl::TVariant& Value);

private:
    friend class TFields;

    TFieldType dataType_;
    int32_t size_;
    TDataSet* dataSet_ = nullptr;
    bool validating_ = false;
    const void* validateBuffer_ = nullptr;
};

// The fields of a data set, in order; it owns them.
class TFields {
public:
    explicit TFields(TDataSet* DataSet) : dataSet_(DataSet) {}
    ~TFields();
    TFields(const TFields&) = delete;
    TFields& operator=(const TFields&) = delete;

    int32_t Count() const { return static_cast<int32_t>(fields_.size()); }
    TField* operator[](int32_t Index) const; // EDatabaseError outside the list
    // Adds a field to a closed data set; a name the set already has raises
    // "Duplicate field name".
    TField* Add(std::unique_ptr<TField> Field);
    // Takes a field out of a closed data set and hands it back.
    std::unique_ptr<TField> Remove(TField* Field);
    void Clear();
    int32_t IndexOf(const TField* Field) const;
    // Names are compared without regard to case; nullptr when none.
    TField* FindField(const std::string& FieldName) const;
    // "Field 'x' not found" when none.
    TField* FieldByName(const std::string& FieldName) const;
    TField* FieldByNumber(int32_t FieldNo) const;

    auto begin() const { return fields_.begin(); }
    auto end() const { return fields_.end(); }

private:
    void CheckInactive() const;

    TDataSet* dataSet_;
    std::vector<std::unique_ptr<TField>> fields_;
};

} // namespace data
