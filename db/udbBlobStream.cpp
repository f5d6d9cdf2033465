// TBlobStream: a blob or memo field's value held whole in memory. A read or
// read-write stream starts with the value (a pending one written earlier in
// the same edit, else the stored chain, or while browsing the table's blob
// cache); a write stream starts empty. Only Commit hands a written value to
// the record buffer, so a failure reaches the caller and nothing is written
// from a destructor; the value reaches the table at the next post.
#include "udbDatabase.h"

#include "platform/data/BlobFields.h"

namespace udb {

namespace {
// A browsing table keeps at most this many blob values it has read.
constexpr int32_t BlobCacheLimit = 64;

TUdbBaseTable& TableOf(data::TField& Field) {
    auto* table = dynamic_cast<TUdbBaseTable*>(Field.DataSet());
    UDB_ASSERT(table != nullptr, "Mismatch in calling dataset type");
    return *table;
}
} // namespace

TBlobStream::TBlobStream(data::TField& Field, data::TBlobStreamMode Mode)
    : field_(Field), table_(TableOf(Field)), mode_(Mode) {
    buffer_ = table_.GetActiveRecBuf();
    if (!buffer_) return;
    auto& blobField = static_cast<data::TBlobField&>(Field);
    data::TDataSetState state = table_.State();
    if (!blobField.Modified && Mode != data::bmRead) {
        if (Field.ReadOnly) data::DatabaseErrorFmt(data::SFieldReadOnly, {Field.DisplayName()});
        if (state != data::dsEdit && state != data::dsInsert)
            data::DatabaseError(data::SNotEditing, &table_);
    }
    int32_t physical = table_.PhysicalField(Field);
    if (Mode != data::bmWrite) {
        uint32_t address = LoadBlockInt(buffer_ + table_.RecBufSize - TrailerSize);
        bool cacheable = Mode == data::bmRead && !blobField.Modified && table_.BlobCacheEnabled &&
                         state == data::dsBrowse && address != 0;
        TBlob* cached = cacheable ? table_.BlobCache.FindBlob(address, physical) : nullptr;
        if (cached) {
            WriteBuffer(cached->Data.Memory(), cached->Data.GetSize());
            cached_ = true;
        } else {
            bool isNull;
            table_.GetFieldStream(buffer_, physical, *this, isNull);
            if (cacheable) {
                if (table_.BlobCache.Count() >= BlobCacheLimit) table_.BlobCache.Clear();
                TBlob& entry = *table_.BlobCache.Add();
                entry.BufferTag = address;
                entry.FieldIndex = physical;
                entry.Data.LoadFromStream(*this);
                cached_ = true;
            }
        }
    } else {
        modified_ = true;
    }
    SetPosition(0);
    opened_ = true;
}

int32_t TBlobStream::Write(const void* Buffer, int32_t Count) {
    if (opened_ && mode_ != data::bmRead) modified_ = true;
    return TFieldBlobStream::Write(Buffer, Count);
}

void TBlobStream::SetSize(int64_t Size) {
    if (opened_ && mode_ != data::bmRead) modified_ = true;
    TFieldBlobStream::SetSize(Size);
}

void TBlobStream::Commit() {
    if (!opened_ || mode_ == data::bmRead || !modified_) return;
    static_cast<data::TBlobField&>(field_).Modified = true;
    SetPosition(0);
    table_.DataSetSetFieldStreamFromRecBuf(buffer_, table_.PhysicalField(field_), *this,
                                           GetSize() == 0);
    modified_ = false;
    table_.DataEvent(data::deFieldChange, &field_);
}

} // namespace udb
