// Blob and memo fields: values of any length that a data set hands out as
// streams (CreateBlobStream) instead of native buffers. A stream opened for
// writing keeps the new value in memory; Commit hands it to the data set's
// record buffer, so a failure reaches the caller and a stream that is
// dropped without Commit changes nothing.
#pragma once

#include "platform/data/Field.h"
#include "platform/rtl/Streams.h"

namespace data {

// What a data set's CreateBlobStream returns.
class TFieldBlobStream : public rtl::TMemoryStream {
public:
    // Hands a value written in a write mode to the record buffer; reading
    // streams have nothing to commit.
    virtual void Commit() {}
};

// Binary values (ftBlob); TMemoField and TGraphicField differ only in type.
// Texts are the value's bytes.
class TBlobField : public TField {
public:
    TBlobField() : TBlobField(ftBlob) {}
    RTL_DECLARE_CLASS;

    // Set when the value was written during the current edit of the record.
    bool Modified = false;

    bool IsBlob() const override { return true; }
    bool IsNull() const override;
    std::string GetAsString() const override;
    void SetAsString(const std::string& Value) override;
    rtl::TVariant GetAsVariant() const override;
    // Writes an empty value, which the data set stores as null.
    void Clear() override;
    void FreeBuffers() override { Modified = false; }

    int64_t BlobSize() const { return static_cast<int64_t>(GetAsString().size()); }
    // The whole source from its start becomes the value.
    void LoadFromStream(rtl::TStream& Stream);
    void SaveToStream(rtl::TStream& Stream) const;

protected:
    explicit TBlobField(TFieldType DataType) : TField(DataType, 0) {}
    void SetVarValue(const rtl::TVariant& Value) override;
};

class TMemoField : public TBlobField {
public:
    // ftMemo, or ftFmtMemo for formatted text.
    explicit TMemoField(TFieldType DataType = ftMemo) : TBlobField(DataType) {}
    RTL_DECLARE_CLASS;
};

class TGraphicField : public TBlobField {
public:
    TGraphicField() : TBlobField(ftGraphic) {}
    RTL_DECLARE_CLASS;
};

} // namespace data
