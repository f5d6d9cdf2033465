// Single field values in record buffers: reading them as bytes, variants
// or blob streams, writing them (a text always keeps its terminator, so
// both writers take the same limit), staging blob values for the next post,
// and comparing two buffers field by field. Every test of a write comes
// before its first change, so a refused write leaves the buffer as it was.
#include "udbDatabase.h"

#include <cstring>

namespace udb {

namespace {

// The most bytes a value may have: a text leaves room for its terminator.
int32_t ValueLimit(const TInternalFieldItem& field) {
    // A string with FieldSize 21 holds at most 20 bytes; a wide text with FieldSize 42 holds at
    // most 40, because its terminator is one 2-byte character.
    switch (field.GetDataType()) {
    case data::ftString:
        return field.FieldSize - 1;
    case data::ftWideString:
        return field.FieldSize - 2;
    default:
        return field.FieldSize;
    }
}

// Orders null flags: lowest (search keys), null, a value, highest.
int NullRank(uint8_t flag) {
    switch (flag) {
    case nfLowest:
        return -1;
    case nfNull:
        return 0;
    case nfHighest:
        return 2;
    default:
        return 1;
    }
}

// Copies the bytes instead of casting the pointer, because a field's offset in the packed record
// need not be aligned for T.
template <class T> T Load(const uint8_t* p) {
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

// Compares instead of subtracting, so values far apart cannot overflow: 2147483647 against -1
// gives 1.
template <class T> int Sign(T a, T b) {
    return a < b ? -1 : b < a ? 1 : 0;
}

} // namespace

// Dest may be null when only IsNull is wanted; otherwise it must have room for FieldSize bytes.
// For a null field Dest is left untouched, so the caller must look at IsNull before using it.
void TUdbDataSet::DataSetGetFieldDataFromRecBuf(int32_t Field, bool& IsNull, void* Dest,
                                                const uint8_t* Buffer) const {
    const char* caller = "TUdbDataSet.DataSetGetFieldDataFromRecBuf";
    const TInternalFieldItem& field = FieldAt(Field, caller);
    if (IsBlobFieldType(field.GetDataType()))
        RaiseUdbError(UDBERR_INTERNAL, caller,
                      "Unable to use this method to access blob fields. Field : " +
                          rtl::IntToStr(Field));
    // Has to come before the flag is read, since parts of the buffer may still be enciphered.
    RecordMgr.PlainField(Buffer, field);
    IsNull = Buffer[field.NullFlagOffset] == nfNull;
    if (!Dest || IsNull) return;
    CopyPlainValue(field, Dest, Buffer);
}

// Fills exactly FieldSize bytes of Dest, the value first and zeros after it. The caller must have
// made the field plain already.
void TUdbDataSet::CopyPlainValue(const TInternalFieldItem& Field, void* Dest,
                                 const uint8_t* Buffer) const {
    // A damaged size marker cannot take a text's terminator away.
    int32_t length = std::min(PlainFieldLength(Field, Buffer), ValueLimit(Field));
    // With FieldSize 21, a marker of 5 copies 5 bytes and clears 16; a marker of 300 is cut to 20,
    // which still leaves one zero byte as the terminator.
    std::memcpy(Dest, Buffer + Field.DataOffset, static_cast<size_t>(length));
    if (length < Field.FieldSize)
        std::memset(static_cast<uint8_t*>(Dest) + length, 0,
                    static_cast<size_t>(Field.FieldSize - length));
}

int32_t TUdbDataSet::InternalGetFieldLength(int32_t Field, const uint8_t* Buffer) const {
    const TInternalFieldItem& field = FieldAt(Field, "TUdbDataSet.InternalGetFieldLength");
    RecordMgr.PlainField(Buffer, field);
    return PlainFieldLength(field, Buffer);
}

// Gives the length in bytes from the record alone: a blob's comes from its reference without
// touching the chain, and a text's from its size marker. Other types report FieldSize even when
// they are null. The field must already be plain.
int32_t TUdbDataSet::PlainFieldLength(const TInternalFieldItem& Field,
                                      const uint8_t* Buffer) const {
    data::TFieldType type = Field.GetDataType();
    bool hasValue = Buffer[Field.NullFlagOffset] == nfValue;
    if (IsBlobFieldType(type))
        return hasValue ? static_cast<int32_t>(ReadBlobReference(Buffer, Field).Length) : 0;
    if (!IsTextFieldType(type)) return Field.FieldSize;
    // Offset 0 is the record's status byte, so no marker can lie there. A text field with this
    // offset has not been laid out, and reading on would take the status for a length.
    if (Field.SizeMarkerOffset == 0)
        RaiseUdbError(UDBERR_INVALIDFIELDTYPE, "TUdbDataSet.InternalGetFieldLength",
                      FieldTypeName(type));
    return Buffer[Field.NullFlagOffset] == nfNull ? 0
                                                  : LoadBlockWord(Buffer + Field.SizeMarkerOffset);
}

void TUdbDataSet::DataSetGetFieldDataFromRecBufAsVariant(const uint8_t* Buffer, int32_t Field,
                                                         rtl::TVariant& Value) const {
    const char* caller = "TUdbDataSet.DataSetGetFieldDataFromRecBufAsVariant";
    const TInternalFieldItem& field = FieldAt(Field, caller);
    RecordMgr.PlainField(Buffer, field);
    Value = rtl::TVariant::Null();
    data::TFieldType type = field.GetDataType();
    // Text types test the flag in their own cases. Blobs and byte fields are let through so that
    // they reach the default case and are refused whether or not they are null.
    if (!IsTextFieldType(type) && !IsBlobFieldType(type) && type != data::ftBytes &&
        Buffer[field.NullFlagOffset] == nfNull)
        return;
    const uint8_t* data = Buffer + field.DataOffset;
    switch (type) {
    case data::ftString:
        if (Buffer[field.NullFlagOffset] == nfNull) return;
        Value = std::string(
            reinterpret_cast<const char*>(data),
            static_cast<size_t>(std::min(PlainFieldLength(field, Buffer), ValueLimit(field))));
        break;
    case data::ftWideString: {
        if (Buffer[field.NullFlagOffset] == nfNull) return;
        int32_t bytes = std::min(PlainFieldLength(field, Buffer), ValueLimit(field));
        // Halving the byte count drops an odd last byte: 7 bytes give 3 characters, and the copy
        // below then takes 6.
        std::u16string text(static_cast<size_t>(bytes / 2), u'\0');
        std::memcpy(text.data(), data, text.size() * 2);
        Value = text;
        break;
    }
    // The signed and unsigned loads matter: the bytes FF FF are -1 here and 65535 for ftWord.
    case data::ftSmallint:
        Value = rtl::TVariant::Of(rtl::varSmallint, Load<int16_t>(data));
        break;
    case data::ftWord:
        Value = rtl::TVariant::Of(rtl::varWord, Load<uint16_t>(data));
        break;
    case data::ftInteger:
    case data::ftAutoInc:
        Value = Load<int32_t>(data);
        break;
    case data::ftBoolean:
        Value = data[0] != 0;
        break;
    case data::ftFloat:
    case data::ftCurrency:
        Value = Load<double>(data);
        break;
    case data::ftDate:
    case data::ftTime:
    case data::ftDateTime:
        Value = rtl::TVariant::Date(Load<double>(data));
        break;
    default:
        RaiseUdbError(UDBERR_INVALIDFIELDTYPE, caller, FieldTypeName(type));
    }
}

// Writes the blob's bytes at the stream's current position, from one of three sources: the value
// staged in the blob entry, the chain that Buffer names, or, when an unlocked read cannot be
// relied on, the chain of the row reread under a lock.
void TUdbDataSet::GetFieldStream(const uint8_t* Buffer, int32_t Field, rtl::TStream& Stream,
                                 bool& IsNull) {
    const char* caller = "TUdbDataSet.GetFieldStream";
    const TInternalFieldItem& field = FieldAt(Field, caller);
    if (!IsBlobFieldType(field.GetDataType()))
        RaiseUdbError(UDBERR_INTERNAL, caller,
                      "Unable to use this method to access non-blob fields");
    TBlob* entry = RecordMgr.Blobs.FindBlob(0, Field);
    if (!entry)
        RaiseUdbError(UDBERR_INTERNAL, caller,
                      "Blob field can not be found " + rtl::IntToStr(Field));
    // Buffer is not consulted in this case, and an empty staged value reads as null.
    if (!entry->NeedsReload) {
        // A value staged for the next post.
        Stream.WriteBuffer(entry->Data.Memory(), entry->Data.GetSize());
        IsNull = entry->Data.GetSize() == 0;
        return;
    }
    auto readChain = [&](const uint8_t* record) {
        TBlobReference reference = ReadBlobReference(record, field);
        // Called only for a field whose flag says it has a value, and such a field must have a
        // chain. On the unlocked path this error is caught below and leads to the reread.
        if (reference.Head == 0)
            RaiseUdbError(UDBERR_MEMOCORRUPT, caller, "GetFieldStream. Blob address = 0");
        BlobInterface.ReadBlob(Field, reference.Head, reference.Length,
                               static_cast<int32_t>(reference.Info), reference.Mode, Stream);
    };
    RecordMgr.PlainField(Buffer, field);
    IsNull = Buffer[field.NullFlagOffset] == nfNull;
    if (IsNull) return;
    // With a lock held, or with no address from which to reread the row, the first read is final
    // and its errors go straight to the caller.
    const uint32_t address = TrailerValue(Buffer, TrailerAddress);
    if (ReadLocked || WriteLocked || address == 0) return readChain(Buffer);
    // Outside the lock the record read may be older than the chain it names:
    // another connection may have deleted the row or changed its body since,
    // freeing the blocks or giving them to another value. The chain read is
    // kept only when it checked out and no change of the table began before
    // it ended.
    const int64_t start = Stream.GetPosition();
    try {
        readChain(Buffer);
        if (!ChangedSinceLocked()) return;
    } catch (const EUdbDatabaseError& e) {
        // Blocks given to something else may name any address.
        if (e.ErrorCode != UDBERR_MEMOCORRUPT && e.ErrorCode != UDBERR_CORRUPTFILE) throw;
    }
    // Drops what the failed attempt wrote, or the retry would add to it. If the stream stood at
    // 100 and 40 bytes had arrived, it is cut back to 100.
    Stream.SetSize(start);
    Stream.SetPosition(start);
    // Under the lock the row as it is now: gone, or its current body. A
    // chain that fails here too is corrupt.
    TTableLock lock(*this, false);
    const std::vector<uint8_t> stored = ReadSameRecord(address, Buffer);
    // IsNull is set again because the field may have been emptied since Buffer was read. The chain
    // is then taken from the reread row, not from Buffer.
    IsNull = stored[field.NullFlagOffset] == nfNull;
    if (!IsNull) readChain(stored.data());
    lock.Release();
}

// Rereads the row at Address into a buffer of its own, leaving the caller's field values as they
// were, and raises UDBERR_RECORDDELETED unless it is still the row that Buffer holds.
std::vector<uint8_t> TUdbDataSet::ReadSameRecord(uint32_t Address, const uint8_t* Buffer) {
    std::vector<uint8_t> stored(static_cast<size_t>(RecBufSize), 0);
    RecordMgr.ReadRecord(Address, stored.data(), false);
    RecordMgr.PlainAside(Buffer, 0, RecordHeaderSize);
    // The first test catches a block that is no longer a live record of this table, the second a
    // block reused for another row of it. The update counter is not compared, so a row edited in
    // the meantime still passes.
    if (!IsTableRecord(stored.data(), static_cast<uint16_t>(TableDef.TableID)) ||
        !SameRecord(stored.data(), Buffer))
        RaiseUdbError(UDBERR_RECORDDELETED, "TUdbDataSet.GetFieldStream", TableName);
    return stored;
}

namespace {

// Shared by both writers. With SetNull, Length and Source are ignored. A negative Length stands
// for the whole FieldSize, which is accepted only for types without a size marker. Source must not
// point into the field's own data area, because that is cleared before the copy.
void StoreValue(const TInternalFieldItem& field, int32_t Length, uint8_t* Buffer,
                const void* Source, bool SetNull, const char* caller) {
    if (IsBlobFieldType(field.GetDataType()))
        RaiseUdbError(UDBERR_INTERNAL, caller, "Unable to use this method to access blob fields");
    bool marked = IsTextFieldType(field.GetDataType());
    if (!SetNull) {
        if (Length < 0) {
            UDB_ASSERT(!marked, "Invalid data length in set field");
            Length = field.FieldSize;
        }
        // For a string with FieldSize 21, a Length of 20 passes and 21 is refused.
        if (Length > ValueLimit(field))
            RaiseUdbError(UDBERR_INTERNAL, caller, "Field data length is out of range");
    }
    // Clearing the whole area first supplies the text's terminator and removes the tail of a
    // longer earlier value.
    std::memset(Buffer + field.DataOffset, 0, static_cast<size_t>(field.FieldSize));
    if (marked)
        StoreBlockWord(Buffer + field.SizeMarkerOffset,
                       static_cast<uint16_t>(SetNull ? 0 : Length));
    // A Length of 0 without SetNull still sets the value flag, so an empty text stays distinct
    // from a null one.
    Buffer[field.NullFlagOffset] = SetNull ? nfNull : nfValue;
    if (!SetNull && Length > 0)
        std::memcpy(Buffer + field.DataOffset, Source, static_cast<size_t>(Length));
}

} // namespace

void TUdbDataSet::DataSetSetFieldData(int32_t Field, int32_t Length, const void* Source,
                                      bool SetNull) {
    const char* caller = "TUdbDataSet.DataSetSetFieldData";
    const TInternalFieldItem& field = FieldAt(Field, caller);
    CheckPrivilegePresent(field.Privileges, privUpdateData);
    // A piece left enciphered may hold this field's bytes beside another's.
    RecordMgr.PlainRecord(RecBuf.data());
    StoreValue(field, Length, RecBuf.data(), Source, SetNull, caller);
    // Reached only when StoreValue did not raise, so a refused write leaves this state unchanged
    // too.
    RecBufState = 2;
}

void TUdbDataSet::DataSetSetFieldDataToRecBuf(int32_t Field, int32_t Length, uint8_t* Buffer,
                                              const void* Source, bool SetNull) {
    const char* caller = "TUdbDataSet.DataSetSetFieldDataToRecBuf";
    // Comes before StoreValue for the same reason as in DataSetSetFieldData. RecBufState is not
    // touched, since the write goes to the caller's buffer.
    RecordMgr.PlainRecord(Buffer);
    StoreValue(FieldAt(Field, caller), Length, Buffer, Source, SetNull, caller);
}

// Stages the value in the field's blob entry and does not write to Buffer, which is read only to
// learn whether a value is stored. GetFieldStream returns the staged bytes from then on, as
// NeedsReload is false.
void TUdbDataSet::DataSetSetFieldStreamFromRecBuf(const uint8_t* Buffer, int32_t Field,
                                                  rtl::TStream& Stream, bool IsEmpty) {
    const char* caller = "TUdbDataSet.DataSetSetFieldStreamFromRecBuf";
    const TInternalFieldItem& field = FieldAt(Field, caller);
    CheckPrivilegePresent(field.Privileges, privInsertData);
    // A field that is not a blob and a blob without an entry both end as a null entry and raise
    // the same error.
    TBlob* entry =
        IsBlobFieldType(field.GetDataType()) ? RecordMgr.Blobs.FindBlob(0, Field) : nullptr;
    if (!entry) RaiseUdbError(UDBERR_NOTABLOB, caller, field.FieldName);
    if (!IsEmpty && Stream.GetSize() > 0) {
        entry->Data.Clear();
        // The value is taken from the start of the stream, wherever the caller left its position.
        Stream.SetPosition(0);
        entry->Data.CopyFrom(Stream, 0);
        entry->NeedsReload = false;
        return;
    }
    // Emptied: a stored value, or one staged earlier in this edit, goes.
    RecordMgr.PlainField(Buffer, field);
    bool stored = Buffer[field.NullFlagOffset] == nfValue && ReadBlobReference(Buffer, field).Head;
    // Stages an empty value, which GetFieldStream reports as null. When nothing is stored or
    // staged the entry stays as it is, so emptying an already empty field stages no change.
    if (stored || !entry->NeedsReload) {
        entry->Data.Clear();
        entry->NeedsReload = false;
    }
}

// Compares field by field in the order of SearchFields and stops at the first difference. FieldPos
// receives the position in SearchFields, not the field number, and stays -1 when the records are
// equal. A search item supplies only the field index and direction; type and offsets come from the
// table's own field.
int TUdbDataSet::InternalCompareRecords(const uint8_t* A, const uint8_t* B, int32_t& FieldPos,
                                        bool CaseInsensitive, bool Partial,
                                        const TSearchFields& SearchFields) const {
    const char* caller = "TUdbDataSet.InternalCompareRecords";
    RecordMgr.PlainRecord(A);
    RecordMgr.PlainRecord(B);
    FieldPos = -1;
    for (int32_t i = 0; i < SearchFields.Count(); ++i) {
        const TSearchFieldItem& search = *SearchFields.Items(i);
        const TInternalFieldItem& field = FieldAt(search.FieldIndex, caller);
        // Flags decide first, and data is compared only when both ranks are equal and A has a
        // value. Null against 5 is Sign(0, 1) = -1, while two nulls count as equal.
        int result = Sign(NullRank(A[field.NullFlagOffset]), NullRank(B[field.NullFlagOffset]));
        if (result == 0 && A[field.NullFlagOffset] == nfValue) {
            const uint8_t* a = A + field.DataOffset;
            const uint8_t* b = B + field.DataOffset;
            switch (field.GetDataType()) {
            case data::ftString:
            case data::ftWideString: {
                // Lengths are in bytes and cut to the field's limit, so a damaged marker cannot
                // lead the comparison beyond the data area.
                int32_t la =
                    std::min<int32_t>(LoadBlockWord(A + field.SizeMarkerOffset), ValueLimit(field));
                int32_t lb =
                    std::min<int32_t>(LoadBlockWord(B + field.SizeMarkerOffset), ValueLimit(field));
                result = field.GetDataType() == data::ftString
                             ? CompareStrings(a, b, la, Partial, CaseInsensitive, lb)
                             : CompareWideKeys(a, b, la, Partial, CaseInsensitive, lb);
                // A partial match is a value that begins with B's: a
                // shorter value is not one, it sorts before.
                if (Partial && result == 0 && la < lb) result = -1;
                break;
            }
            case data::ftSmallint:
                result = Sign(Load<int16_t>(a), Load<int16_t>(b));
                break;
            case data::ftWord:
                result = Sign(Load<uint16_t>(a), Load<uint16_t>(b));
                break;
            case data::ftInteger:
            case data::ftAutoInc:
                result = Sign(Load<int32_t>(a), Load<int32_t>(b));
                break;
            case data::ftBoolean:
                // Compares the raw bytes, so 1 and 2 differ here although both read as true in a
                // variant.
                result = Sign(a[0], b[0]);
                break;
            case data::ftFloat:
            case data::ftCurrency:
            case data::ftDate:
            case data::ftTime:
            case data::ftDateTime:
                result = CompareFloat(Load<double>(a), Load<double>(b));
                break;
            // Byte and blob fields are refused only when their data would have to be compared; a
            // null against a value is already settled by the flags.
            default:
                RaiseUdbError(UDBERR_INVALIDFIELDTYPE, caller, FieldTypeName(field.GetDataType()));
            }
        }
        // Applies to the flag ranks as well, so nulls come after values in a descending field.
        if (search.Descending) result = -result;
        if (result != 0) {
            FieldPos = i;
            return result;
        }
    }
    return 0;
}

bool TUdbDataSet::IsNullInBuffer(const uint8_t* Buffer, int32_t Field) const {
    const TInternalFieldItem& field = FieldAt(Field, "TUdbDataSet.IsNullInBuffer");
    // Makes only the flag byte plain, as the field's data is not needed for the answer.
    RecordMgr.PlainBytes(Buffer, field.NullFlagOffset, 1);
    return Buffer[field.NullFlagOffset] == nfNull;
}

// A null Buffer reads the record into RecBuf, replacing the current contents.
void TUdbDataSet::ReadRecordAt(uint32_t Address, uint8_t* Buffer) {
    RecordMgr.ReadRecord(Address, Buffer ? Buffer : RecBuf.data(), false);
}

} // namespace udb
