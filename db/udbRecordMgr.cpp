/*
 * Moves records between a table's blocks and record buffers, keeps a copy of the current record,
 * and holds the window of records read ahead of a cursor. On an enciphered table a window read may
 * leave pieces of a record enciphered, tracked in an area after the record and deciphered when
 * asked for. The bytes asked for are remembered, and the next window deciphers them ahead.
 * Appending and writing make the whole record plain first. Record size and fields must be set
 * before opening, which sizes the buffers from them.
 */
#include "udbRecordMgr.h"

#include "udbLazyRecord.h"

#include "platform/rtl/CodePage.h"

#include <algorithm>
#include <cstring>

namespace udb {

// ---- Records of a table ----

RTL_DEFINE_CLASS(TBlob, rtl::TCollectionItem);

TBlob* TBlobMgr::FindBlob(uint32_t bufferTag, int32_t fieldIndex) const {
    for (int32_t i = 0; i < Count(); ++i) {
        TBlob* blob = Items(i);
        if (blob->FieldIndex == fieldIndex && (bufferTag == 0 || blob->BufferTag == bufferTag))
            return blob;
    }
    return nullptr;
}

void TBlobMgr::MarkAllStale() {
    for (int32_t i = 0; i < Count(); ++i)
        Items(i)->NeedsReload = true;
}

void TRecordMgr::SetRecordSize(int32_t size) {
    UDB_ASSERT(RecordBuffer.empty(), "Setting record size when buffers set");
    RecordSize = size;
}

void TRecordMgr::CheckLayout() const {
    for (int32_t i = 0; i < Fields.Count(); ++i) {
        const TInternalFieldItem& field = *Fields.Items(i);
        // In a 100-byte record, 4 bytes at offset 96 end at 100 and fit; at 97 they end at 101 and
        // are refused. The sum is taken in 64 bits so that damaged values cannot overflow it.
        auto inside = [&](int64_t offset, int64_t size) {
            return offset >= RecordHeaderSize && size >= 0 && offset + size <= RecordSize;
        };
        bool fits = inside(field.NullFlagOffset, 1) && inside(field.DataOffset, field.FieldSize) &&
                    (!IsTextFieldType(field.GetDataType()) || inside(field.SizeMarkerOffset, 2));
        if (!fits)
            RaiseUdbError(UDBERR_CORRUPTFILE, "TRecordMgr.Open",
                          "The field " + field.FieldName + " lies outside the record", this);
    }
}

void TRecordMgr::Open(TBaseIOInterface* io) {
    if (RecordSize == 0) RaiseUdbError(UDBERR_NOTINITIALIZED, "TRecordMgr.Open", {}, this);
    // Checked before any member changes, so a refused layout leaves the manager as it was.
    CheckLayout();
    Cipher = io->LazyCipher();
    LazyArea = Cipher ? TLazyRecord::AreaSize(RecordSize) : 0;
    BytesRead.assign(Cipher ? size_t(TLazyRecord::MaskSize(RecordSize)) : 0, 0);
    RecordBuffer.assign(size_t(RecordSize + LazyArea), 0);
    IOInterface = io;
    Fields.BuildFieldMap();
    Fields.RecordSize = RecordSize;
    Blobs.Clear();
    for (int32_t i = 0; i < Fields.Count(); ++i) {
        if (!IsBlobFieldType(Fields.Items(i)->GetDataType())) continue;
        TBlob* blob = Blobs.Add();
        blob->FieldIndex = Fields.Items(i)->FieldIndex;
        // Nothing is loaded yet; a stale entry is also not taken for a pending value when blobs
        // are written.
        blob->NeedsReload = true;
    }
}

void TRecordMgr::Close() {
    Fields.Clear();
    Blobs.Clear();
    // The empty buffer is what makes CheckOpen refuse further calls and SetRecordSize accept a new
    // size.
    RecordBuffer.clear();
}

void TRecordMgr::CheckOpen(const char* caller) const {
    if (!IOInterface || RecordBuffer.empty())
        RaiseUdbError(UDBERR_NOTINITIALIZED, caller, {}, this);
}

uint32_t TRecordMgr::AppendRecord(const uint8_t* data) {
    CheckOpen("TRecordMgr.AppendRecord");
    // Pieces still enciphered would otherwise be stored as if they were values.
    PlainRecord(data);
    uint32_t address = IOInterface->AllocateNewAddress(RecordSize, data);
    std::copy_n(data, RecordSize, RecordBuffer.begin());
    // Only the record's bytes were copied, so the area after them still describes the previous
    // record and has to be cleared.
    MarkPlain(RecordBuffer.data());
    return address;
}

void TRecordMgr::ReadRecord(uint32_t address, uint8_t* dest, bool makeCurrent) {
    CheckOpen("TRecordMgr.ReadRecord");
    IOInterface->ReadBlock(address, RecordSize, dest);
    MarkPlain(dest);
    if (!makeCurrent) return;
    CopyPlainBuffer(dest, RecordBuffer.data(), RecordSize + LazyArea);
    Blobs.MarkAllStale();
}

void TRecordMgr::ReadRecords(const TBlockRead* reads, int32_t count) {
    CheckOpen("TRecordMgr.ReadRecords");
    // The buffers held another window's records: nothing is left enciphered
    // until a read leaves it so.
    for (int32_t i = 0; i < count; ++i)
        if (reads[i].Lazy) MarkPlain(reads[i].Dest);
    IOInterface->ReadBlocks(reads, count);
    if (!Cipher) return;
    // A walk reads the same fields of every record: what was read since the
    // window before is deciphered now for the whole window, in one go that
    // the worker threads share. A wrong guess costs bytes, never a value.
    Slices.clear();
    // If bytes 20 to 27 were asked for during the last window, they are deciphered here in each
    // lazy record of this one. The mask is cleared afterwards, so each window follows only the
    // reads since the one before.
    for (int32_t i = 0; i < count; ++i)
        if (reads[i].Lazy)
            TLazyRecord::Collect(reads[i].Dest, RecordSize, BytesRead.data(), Slices);
    std::fill(BytesRead.begin(), BytesRead.end(), 0);
    CfbDecryptSlices(*Cipher, Slices.data(), static_cast<int32_t>(Slices.size()));
}

void TRecordMgr::WriteRecord(uint32_t address, const uint8_t* data) {
    CheckOpen("TRecordMgr.WriteRecord");
    PlainRecord(data);
    IOInterface->WriteBlock(address, RecordSize, data);
    std::copy_n(data, RecordSize, RecordBuffer.begin());
    MarkPlain(RecordBuffer.data());
}

void TRecordMgr::DeleteRecord(uint32_t address) {
    CheckOpen("TRecordMgr.DeleteRecord");
    IOInterface->ReleaseBlock(address, RecordSize);
    Blobs.MarkAllStale();
}

void TRecordMgr::CopyCurrentRecord(uint8_t* dest) const {
    // The area after the record is copied too, since it tells PlainRecord what to decipher in
    // dest.
    std::copy(RecordBuffer.begin(), RecordBuffer.end(), dest);
    PlainRecord(dest);
}

void TRecordMgr::PlainBytes(const uint8_t* record, int32_t offset, int32_t size) const {
    if (Cipher) TLazyRecord::MarkRange(BytesRead.data(), RecordSize, offset, size);
    PlainAside(record, offset, size);
}

void TRecordMgr::PlainAside(const uint8_t* record, int32_t offset, int32_t size) const {
    if (Cipher && !TLazyRecord::IsPlain(record, RecordSize, offset, size))
        TLazyRecord::MakePlain(*Cipher, record, RecordSize, offset, size);
}

void TRecordMgr::PlainField(const uint8_t* record, const TInternalFieldItem& field) const {
    if (!Cipher) return;
    PlainBytes(record, field.NullFlagOffset, 1);
    int32_t size = field.FieldSize;
    if (IsTextFieldType(field.GetDataType())) {
        // Only the text's own bytes, as its size marker tells.
        PlainBytes(record, field.SizeMarkerOffset, 2);
        if (record[field.NullFlagOffset] != nfValue) return;
        // The marker is limited to the field's size, so a damaged one cannot reach past the field:
        // 500 in a 20-byte field gives 20.
        size = std::min<int32_t>(LoadBlockWord(record + field.SizeMarkerOffset), size);
    }
    PlainBytes(record, field.DataOffset, size);
}

void TRecordMgr::MarkPlain(uint8_t* record) const {
    if (Cipher) TLazyRecord::Clear(record, RecordSize);
}

void TRecordMgr::CopyBuffer(const uint8_t* from, uint8_t* to, int32_t size) const {
    if (Cipher && TLazyRecord::AnyEnciphered(from, RecordSize))
        std::memcpy(to, from, size_t(size));
    else
        CopyPlainBuffer(from, to, size);
}

void TRecordMgr::CopyPlainBuffer(const uint8_t* from, uint8_t* to, int32_t size) const {
    if (!Cipher) {
        std::memcpy(to, from, size_t(size));
        return;
    }
    // The registers lie between these two offsets and are skipped. If they began at 104 and the
    // area ended at 140, a copy of 160 bytes would take 0 to 103 and 140 to 159.
    const int32_t registers = RecordSize + TLazyRecord::MaskSize(RecordSize);
    const int32_t after = RecordSize + LazyArea;
    std::memcpy(to, from, size_t(std::min(registers, size)));
    if (size > after) std::memcpy(to + after, from + after, size_t(size - after));
}

// ---- Read-ahead ----

RTL_DEFINE_CLASS(TReadAheadBufferItem, rtl::TCollectionItem);

void TReadAheadBuffer::Setup(int32_t recordBufferSize, int32_t keyBufferSize, uint32_t lifetime) {
    FreeBuffers();
    RecordBufferSize = std::max(recordBufferSize, 0);
    KeyBufferSize = std::max(keyBufferSize, 0);
    Lifetime = lifetime;
    FillTime = 0;
    RecordCount = 0;
    RecordCountValid = false;
}

TReadAheadBufferItem* TReadAheadBuffer::AddItem() {
    auto* item = static_cast<TReadAheadBufferItem*>(Add());
    // A new pair is allocated only when all existing ones are handed out. After a window of 50 and
    // a Reset, the next 50 items reuse their pairs and the 51st adds one.
    if (Cursor == PairCount()) {
        RecordBuffers.push_back(std::make_unique<uint8_t[]>(RecordBufferSize));
        KeyBuffers.push_back(std::make_unique<uint8_t[]>(KeyBufferSize));
    }
    item->RecordBuffer = RecordBuffers[Cursor].get();
    item->KeyBuffer = KeyBuffers[Cursor].get();
    ++Cursor;
    return item;
}

void TReadAheadBuffer::Reset() {
    Clear();
    FillTime = 0;
    Cursor = 0;
}

void TReadAheadBuffer::FreeBuffers() {
    Clear();
    RecordBuffers.clear();
    KeyBuffers.clear();
    Cursor = 0;
}

int32_t TReadAheadBuffer::IndexOfAddress(uint32_t address) const {
    // The hint may be left from an earlier window, hence the range check. With 7 found last, 7, 8
    // and 6 are tried before the scan from the end.
    for (int32_t i : {LastFound, LastFound + 1, LastFound - 1})
        if (i >= 0 && i < Count() && Items(i)->RecordAddress == address) return LastFound = i;
    for (int32_t i = Count() - 1; i >= 0; --i)
        if (Items(i)->RecordAddress == address) return LastFound = i;
    return -1;
}

TReadAheadBufferItem* TReadAheadBuffer::FindByAddress(uint32_t address) const {
    int32_t i = IndexOfAddress(address);
    return i >= 0 ? Items(i) : nullptr;
}

TReadAheadBufferItem* TReadAheadBuffer::NextAfter(uint32_t address) const {
    int32_t i = IndexOfAddress(address);
    // Null means either that the address is not in the window or that it is the last item, so it
    // does not prove the end of the index.
    return i >= 0 && i + 1 < Count() ? Items(i + 1) : nullptr;
}

TReadAheadBufferItem* TReadAheadBuffer::PriorBefore(uint32_t address) const {
    int32_t i = IndexOfAddress(address);
    return i > 0 ? Items(i - 1) : nullptr;
}

bool TReadAheadBuffer::IsFresh(uint64_t now) const {
    // The limit is inclusive: filled at 1000 with a lifetime of 500, the window is fresh at 1500
    // and stale at 1501.
    return Count() > 0 && now <= FillTime + Lifetime;
}

} // namespace udb
