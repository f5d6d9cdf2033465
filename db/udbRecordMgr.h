// The records of a table: the record manager on a table's record blocks,
// the blob cache of a record buffer and the read-ahead window of a cursor.
#pragma once

#include "udbFieldDefs.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace udb {

// ---- Records of a table ----

// A blob value held in memory for a field, and for a record when tagged.
class TBlob : public rtl::TCollectionItem {
public:
    RTL_DECLARE_CLASS;

    uint32_t BufferTag = 0; // the record's address; 0 for the current record's entries
    int32_t FieldIndex = 0; // physical field number
    bool NeedsReload = false;
    rtl::TMemoryStream Data;
};

class TBlobMgr : public rtl::TCollection {
public:
    TBlobMgr() : TCollection(TBlob::StaticClass()) {}
    TBlob* Add() { return static_cast<TBlob*>(TCollection::Add()); }
    TBlob* Items(int32_t index) const { return static_cast<TBlob*>(GetItem(index)); }
    // The first blob of the field; with a tag other than 0 only one so tagged.
    TBlob* FindBlob(uint32_t bufferTag, int32_t fieldIndex) const;
    void MarkAllStale();
};

// The data set's gateway to its table's records, one per block of the
// record interface, with a copy of the current record.
class TRecordMgr : public TUdbObject {
public:
    // Only before Open (or after Close).
    void SetRecordSize(int32_t size);
    int32_t GetRecordSize() const { return RecordSize; }
    // Refuses a field layout that reaches past the record (a damaged
    // definition) with the corruption code.
    void Open(TBaseIOInterface* io);
    void Close();

    uint32_t AppendRecord(const uint8_t* data);
    // Reads the record plain; dest holds LazySize() bytes after it.
    void ReadRecord(uint32_t address, uint8_t* dest, bool makeCurrent);
    // Several records at once, none made current (a read-ahead window); on
    // an enciphered table what can stay enciphered until read does.
    void ReadRecords(const TBlockRead* reads, int32_t count);
    void WriteRecord(uint32_t address, const uint8_t* data);
    void DeleteRecord(uint32_t address);
    // The current record, made plain, into dest (with LazySize() after it).
    void CopyCurrentRecord(uint8_t* dest) const;

    // The bytes after a record in its buffers that tell what a read left
    // enciphered (TLazyRecord); 0 on a table whose reads are plain.
    int32_t LazySize() const { return LazyArea; }
    // Deciphers what a read left enciphered of a record buffer: of one
    // field, of size bytes from offset, of the whole record.
    void PlainField(const uint8_t* record, const TInternalFieldItem& field) const;
    void PlainBytes(const uint8_t* record, int32_t offset, int32_t size) const;
    // As PlainBytes, for a read that says nothing of what the rows are read
    // for (a record written or compared whole, a window's search key), so
    // the next window does not decipher it ahead.
    void PlainAside(const uint8_t* record, int32_t offset, int32_t size) const;
    void PlainRecord(const uint8_t* record) const { PlainAside(record, 0, RecordSize); }
    // Marks a record buffer whose bytes were written plain.
    void MarkPlain(uint8_t* record) const;
    // Copies a record buffer of size bytes (the record, the area after it
    // and what follows the area); the area's registers only while a piece
    // is enciphered, since a plain record's registers are never read.
    void CopyBuffer(const uint8_t* from, uint8_t* to, int32_t size) const;

    TBaseIOInterface* IOInterface = nullptr; // not owned
    TBlobMgr Blobs;
    TInternalFields Fields;
    std::vector<uint8_t> RecordBuffer; // the current record

private:
    void CheckOpen(const char* caller) const;
    void CheckLayout() const;
    // CopyBuffer of a buffer known to hold no enciphered piece.
    void CopyPlainBuffer(const uint8_t* from, uint8_t* to, int32_t size) const;

    int32_t RecordSize = 0;
    int32_t LazyArea = 0;
    const TBlowfishState* Cipher = nullptr;
    // The bytes of records read since the last read-ahead window (a mask,
    // TLazyRecord::MarkRange), and the slices of a window kept between
    // windows, so that a window allocates nothing.
    mutable std::vector<uint8_t> BytesRead;
    std::vector<TCfbSlice> Slices;
};

// ---- Read-ahead ----

class TReadAheadBufferItem : public rtl::TCollectionItem {
public:
    RTL_DECLARE_CLASS;

    uint8_t* RecordBuffer = nullptr; // owned by the buffer
    uint8_t* KeyBuffer = nullptr;
    int32_t RecNo = 0; // 1-based position in index order
    uint32_t RecordAddress = 0;
};

// Records and their keys read in index order ahead of the cursor, valid for
// a lifetime measured on the 64-bit monotonic millisecond clock. Buffer
// pairs stay allocated across resets.
class TReadAheadBuffer : public rtl::TCollection {
public:
    TReadAheadBuffer() : TCollection(TReadAheadBufferItem::StaticClass()) {}

    void Setup(int32_t recordBufferSize, int32_t keyBufferSize, uint32_t lifetime);
    TReadAheadBufferItem* AddItem();
    void Reset();
    void FreeBuffers();

    TReadAheadBufferItem* Items(int32_t index) const {
        return static_cast<TReadAheadBufferItem*>(GetItem(index));
    }
    TReadAheadBufferItem* LastItem() const { return Count() ? Items(Count() - 1) : nullptr; }
    // The item with the address, -1 when none. A window holds each record
    // once (an index has one entry a record), so the item found last and its
    // neighbours are tried first: a walk finds its next row at once.
    int32_t IndexOfAddress(uint32_t address) const;
    TReadAheadBufferItem* FindByAddress(uint32_t address) const;
    TReadAheadBufferItem* NextAfter(uint32_t address) const;
    TReadAheadBufferItem* PriorBefore(uint32_t address) const;
    // Whether the items are still fresh at now (GetTickCount64); a stale
    // buffer is for its owner to reset.
    bool IsFresh(uint64_t now) const;

    int32_t GetCursor() const { return Cursor; }
    int32_t PairCount() const { return static_cast<int32_t>(RecordBuffers.size()); }
    int32_t GetKeyBufferSize() const { return KeyBufferSize; }

    uint64_t FillTime = 0; // tick count of the last fill
    uint32_t Lifetime = 0; // milliseconds
    int32_t RecordCount = 0;
    bool RecordCountValid = false;

private:
    int32_t RecordBufferSize = 0;
    int32_t KeyBufferSize = 0;
    int32_t Cursor = 0;            // pairs handed out since the last reset
    mutable int32_t LastFound = 0; // a hint, checked before use
    std::vector<std::unique_ptr<uint8_t[]>> RecordBuffers;
    std::vector<std::unique_ptr<uint8_t[]>> KeyBuffers;
};

} // namespace udb
