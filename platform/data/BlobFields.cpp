/*
 * Moves blob values between a field and its data set as whole strings, through streams that the
 * data set creates on request. Reads take the full text of a read stream. Clear, variants and
 * LoadFromStream all write through SetAsString, which fills a write stream and commits it.
 */
#include "BlobFields.h"

#include "DataErrors.h"
#include "DataSet.h"

namespace data {

namespace {

std::unique_ptr<TFieldBlobStream> OpenBlob(const TBlobField& Field, TBlobStreamMode Mode) {
    if (Field.DataSet() == nullptr) DatabaseErrorFmt(SDataSetMissing, {Field.DisplayName()});
    // The const readers come through here too, while CreateBlobStream takes a mutable field, hence
    // the cast.
    return Field.DataSet()->CreateBlobStream(const_cast<TBlobField*>(&Field), Mode);
}

} // namespace

RTL_DEFINE_CLASS(TBlobField, TField);
RTL_DEFINE_CLASS(TMemoField, TBlobField);
RTL_DEFINE_CLASS(TGraphicField, TBlobField);

bool TBlobField::IsNull() const {
    // A value written in this edit is not in the record yet.
    if (Modified) return GetAsString().empty();
    return TField::IsNull();
}

std::string TBlobField::GetAsString() const {
    std::unique_ptr<TFieldBlobStream> stream = OpenBlob(*this, bmRead);
    return stream ? stream->DataString() : std::string();
}

void TBlobField::SetAsString(const std::string& Value) {
    std::unique_ptr<TFieldBlobStream> stream = OpenBlob(*this, bmWrite);
    // A data set without blob streams cannot keep the value.
    if (!stream) DatabaseErrorFmt(SFieldReadOnly, {DisplayName()});
    stream->WriteString(Value);
    // Commit must follow the write: without it the stream is dropped and the record keeps its old
    // value.
    stream->Commit();
}

void TBlobField::Clear() {
    SetAsString({});
}

rtl::TVariant TBlobField::GetAsVariant() const {
    if (IsNull()) return rtl::TVariant::Null();
    return rtl::TVariant(GetAsString());
}

void TBlobField::SetVarValue(const rtl::TVariant& Value) {
    // Byte arrays are copied byte for byte, zeros included, without passing through a text
    // conversion.
    if (Value.Type() == rtl::varByteArray)
        SetAsString(std::string(Value.RawBytes().begin(), Value.RawBytes().end()));
    else
        SetAsString(rtl::VarToStr(Value));
}

void TBlobField::LoadFromStream(rtl::TStream& Stream) {
    std::string bytes(static_cast<size_t>(Stream.GetSize()), '\0');
    // The buffer is sized for the whole stream, so reading has to start at 0 wherever the caller
    // left the position.
    Stream.SetPosition(0);
    Stream.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    SetAsString(bytes);
}

void TBlobField::SaveToStream(rtl::TStream& Stream) const {
    Stream.WriteString(GetAsString());
}

} // namespace data
