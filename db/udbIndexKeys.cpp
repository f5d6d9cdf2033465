// Key fields, the layout check of an index, and the tree's key buffers: keys
// built from records and from values, and keys compared field by field.
#include "udbIndexUnit.h"

#include "platform/rtl/CodePage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace udb {

namespace {

// Copies the bytes instead of casting the pointer, because a value in a key entry may start at any
// offset, for example after a text of odd length.
template <class T> T LoadValue(const uint8_t* p) {
    T value;
    std::memcpy(&value, p, sizeof(T));
    return value;
}

// Compares instead of subtracting, since a difference could overflow: INT32_MIN against 1 gives -1
// here.
template <class T> int Order(const uint8_t* a, const uint8_t* b) {
    T x = LoadValue<T>(a), y = LoadValue<T>(b);
    return (x > y) - (x < y);
}

// Doubles in a total order: a NaN (only a damaged value holds one) sorts
// after every number, so it cannot make the tree's order inconsistent.
int OrderDoubles(const uint8_t* a, const uint8_t* b) {
    double x = LoadValue<double>(a), y = LoadValue<double>(b);
    bool nanX = std::isnan(x), nanY = std::isnan(y);
    // Two NaNs count as equal, 1 - 1 = 0, while a NaN against 5.0 gives 1 - 0 = 1.
    if (nanX || nanY) return int(nanX) - int(nanY);
    return CompareFloat(x, y);
}

int Sign(int64_t v) {
    return (v > 0) - (v < 0);
}

// A set bit means that the field has a value. Bits count from the high end of each byte: field 10
// is in byte 10 / 8 = 1 under the mask 0x80 >> 2 = 0x20.
bool BitSet(const uint8_t* entry, int32_t field) {
    return entry[EntryBitmapOffset + field / 8] & (0x80 >> (field % 8));
}

void SetBit(uint8_t* entry, int32_t field) {
    entry[EntryBitmapOffset + field / 8] |= static_cast<uint8_t>(0x80 >> (field % 8));
}

// Walks the values of an entry's key fields in key-field order; each value
// must lie inside the entry.
class TEntryReader {
public:
    // The values begin right behind the bitmap. Both the position and the end are counted from the
    // start of the entry, not from the first value.
    TEntryReader(const uint8_t* entry, int32_t bitmapSize, int32_t length, const char* caller)
        : entry_(entry), pos_(EntryBitmapOffset + bitmapSize), end_(length), caller_(caller) {}

    // Has to be called for fields 0, 1, 2 and so on without a gap, as the position depends on the
    // values before it. A field without a value takes no bytes, so the position stays. The
    // returned Data points into the entry and is good only as long as that buffer is unchanged.
    TKeyValue Read(int32_t field, bool text, int32_t fixedSize) {
        TKeyValue value;
        value.Present = BitSet(entry_, field);
        if (!value.Present) return value;
        int32_t size = fixedSize;
        if (text) {
            // A text carries its length in bytes as a word in front. The word itself must lie
            // inside the entry before it may be read, and then the bytes it promises are checked
            // too.
            Need(2);
            size = LoadBlockWord(entry_ + pos_);
            pos_ += 2;
        }
        Need(size);
        value.Data = entry_ + pos_;
        value.Size = size;
        pos_ += size;
        return value;
    }

private:
    void Need(int32_t size) const {
        // A value may end exactly at the entry's end: with a length of 20 and the position at 16,
        // 4 bytes pass and 8 bytes raise the error.
        if (pos_ + size > end_)
            RaiseUdbError(UDBERR_INDEXCORRUPT, caller_, "A key entry holds values beyond its end");
    }

    const uint8_t* entry_;
    int32_t pos_;
    int32_t end_;
    const char* caller_;
};

} // namespace

// ---- Key fields ----

RTL_DEFINE_CLASS(TKeyFieldItem, rtl::TCollectionItem);

void TKeyFieldItem::Assign(const rtl::TPersistent& Source) {
    auto* source = dynamic_cast<const TKeyFieldItem*>(&Source);
    // A source of another class is left to the base class.
    if (!source) return TCollectionItem::Assign(Source);
    FieldName = source->FieldName;
    DataType = source->DataType;
    FieldSize = source->FieldSize;
    CaseInsensitive = source->CaseInsensitive;
    Descending = source->Descending;
    IsVariable = source->IsVariable;
    RecBufOffset = source->RecBufOffset;
    NullFlagOffset = source->NullFlagOffset;
    SizeMarkerOffset = source->SizeMarkerOffset;
    PhysicalFieldNo = source->PhysicalFieldNo;
    IndexName = source->IndexName;
    Hidden = source->Hidden;
    KeyIndex = source->KeyIndex;
    LinkedFieldIndex = source->LinkedFieldIndex;
    // A text field needs a size marker in the record, because BuildEntryFromRecord takes the
    // text's length from it. The check comes after the copying, so a field that fails it has
    // already been changed.
    UDB_ASSERT(!IsText() || SizeMarkerOffset != 0, "Internal status error in assign KeyField");
}

void TKeyFields::Assign(const rtl::TPersistent& Source) {
    TCollection::Assign(Source);
    if (auto* source = dynamic_cast<const TKeyFields*>(&Source))
        NullBitmapSize = source->NullBitmapSize;
}

TKeyFieldItem* TKeyFields::FindKeyField(const std::string& name) const {
    // The first field of that name wins, in any letter case; null means there is none.
    for (int32_t i = 0; i < Count(); ++i)
        if (rtl::AnsiSameText(Items(i)->FieldName, name)) return Items(i);
    return nullptr;
}

int32_t TKeyFields::CountForIndex(const std::string& indexName) const {
    int32_t count = 0;
    for (int32_t i = 0; i < Count(); ++i)
        if (rtl::AnsiSameText(Items(i)->IndexName, indexName)) ++count;
    return count;
}

int32_t KeyValueSize(const TKeyFieldItem& field) {
    // A text counts with its full declared size, not with the length of a particular value, so the
    // sum in KeySize is one for the longest key.
    return CoreDataSize(field.DataType) + (field.IsText() ? field.FieldSize : 0);
}

int32_t TKeyFields::KeySize() const {
    // Counts the part in front of the bitmap and the values, but not the bitmap itself;
    // CheckIndexLayout adds that separately.
    int32_t size = EntryBitmapOffset;
    for (int32_t i = 0; i < Count(); ++i)
        size += KeyValueSize(*Items(i));
    return size;
}

int32_t NullBitmapSizeFor(int32_t fieldCount) {
    // Seven fields need 1 byte and eight already get 8 / 8 + 1 = 2, so a multiple of eight leaves
    // a byte unused. The check of the index layout expects exactly this size.
    return fieldCount / 8 + 1;
}

void CheckIndexLayout(const std::string& indexName, const TKeyFields& keyFields,
                      int32_t maximumKeySize, int32_t keyDataOffset, uint32_t indexPageSize) {
    const char* caller = "TIndexItem.CheckLayout";
    std::string index = "Index " + indexName;
    int32_t count = keyFields.Count();
    if (count == 0) RaiseUdbError(UDBERR_INTERNAL, caller, "KeyBuffers invalid");
    if (count > MaxKeyFieldCount) RaiseUdbError(UDBERR_TOOMANYKEYFIELDS, caller, index);
    // The types and text sizes are checked before KeySize is used below, so that its sum is taken
    // over known types and bounded lengths.
    for (int32_t i = 0; i < count; ++i) {
        const TKeyFieldItem& field = *keyFields.Items(i);
        if (!IsKeyFieldType(field.DataType))
            RaiseUdbError(UDBERR_INVALIDFIELDTYPE, caller,
                          field.FieldName + ": " + FieldTypeName(field.DataType));
        if (field.IsText() && (field.FieldSize <= 0 || field.FieldSize > MaxKeyTextSize))
            RaiseUdbError(UDBERR_FIELDLENGTH, caller,
                          index + ": the text key field " + field.FieldName +
                              " must hold 1 to 255 bytes");
    }
    if (indexPageSize != uint32_t(IndexNodeSize))
        RaiseUdbError(UDBERR_INDEXCORRUPT, caller, index + ": node size is not 4096");
    if (keyDataOffset != NullBitmapSizeFor(count))
        RaiseUdbError(UDBERR_INDEXCORRUPT, caller, index + ": null bitmap size does not fit");
    // The key size may be larger than its fields need, but not smaller, or the longest key would
    // run over the end of the buffer.
    if (maximumKeySize < keyFields.KeySize() + keyDataOffset)
        RaiseUdbError(UDBERR_INDEXCORRUPT, caller, index + ": key size is below its fields");
    if (maximumKeySize > MaxKeyBufferSize) RaiseUdbError(UDBERR_KEYSIZE, caller, index);
}

TCompareKeysFunc CompareStringFor(TSortOrder sortOrder) {
    // Every sort order other than soASCII compares as ANSI.
    return sortOrder == soASCII ? CompareAsciiKeys : CompareAnsiKeys;
}

// ---- Key buffers ----

void TBTree::StartKey(const TForceList* forceList) {
    // With a cleared bitmap all fields count as null until a value is put in and its bit is set.
    std::fill(TargetKey.begin(), TargetKey.end(), 0);
    // The length is the full key size however few bytes the values take; CompareToOptimizedKey
    // accepts no other length.
    StoreBlockWord(TargetKey.data() + EntryLengthOffset, static_cast<uint16_t>(MaxKeySize));
    ForceList.resize(KeyFields.Count());
    // A force of 1 is neutral, and fields the list doesn't reach get it. The comparisons work with
    // the distance from 1: 2 puts the key after the entries at that field, 0 puts it before them,
    // whatever the values are.
    for (int32_t i = 0; i < KeyFields.Count(); ++i)
        ForceList[i] = forceList && i < int32_t(forceList->size()) ? (*forceList)[i] : 1;
}

void TBTree::ConstructKeyBufFromRecord(const uint8_t* record, int32_t recordSize,
                                       const TForceList* forceList) {
    CheckOpen("TBTree.ConstructKeyBufFromRecord");
    // Called here for the force list; the target key's bytes are replaced as a whole by the copy
    // below.
    StartKey(forceList);
    BuildEntryFromRecord(nullptr, record, recordSize);
    std::memcpy(TargetKey.data(), EntryKey.data(), MaxKeySize);
}

void TBTree::BuildEntryFromRecord(uint8_t* dest, const uint8_t* record, int32_t recordSize) {
    const char* caller = "TBTree.ConstructKeyBufFromRecord";
    CheckOpen(caller);
    // The entry is built in a scratch buffer and handed over only when complete, so a damaged
    // record raises its error with dest untouched. With a null dest the result stays in EntryKey,
    // where ConstructKeyBufFromRecord picks it up. Neither TargetKey nor the force list is changed
    // here.
    uint8_t* key = EntryKey.data();
    std::fill(EntryKey.begin(), EntryKey.end(), 0);
    StoreBlockWord(key + EntryLengthOffset, static_cast<uint16_t>(MaxKeySize));
    auto inside = [&](int64_t offset, int64_t size) {
        // Summed in 64 bits, so an offset near the 32-bit limit cannot wrap around and seem to lie
        // inside the record.
        return offset >= 0 && size >= 0 && offset + size <= recordSize;
    };
    auto damaged = [&](const TKeyFieldItem& field, const char* what) {
        RaiseUdbError(UDBERR_CORRUPTFILE, caller,
                      std::string(what) + " of the key field " + field.FieldName, this);
    };
    int32_t pos = EntryBitmapOffset + KeyFields.NullBitmapSize;
    for (int32_t i = 0; i < KeyFields.Count(); ++i) {
        const TKeyFieldItem& field = *KeyFields.Items(i);
        // An offset of 0 stands for a field without a null flag, which always has a value.
        // Otherwise only a flag of 1 means a value; for anything else the bit stays clear and no
        // bytes are written, as TEntryReader expects.
        if (field.NullFlagOffset != 0) {
            if (!inside(field.NullFlagOffset, 1)) damaged(field, "The null flag lies outside");
            if (record[field.NullFlagOffset] != 1) continue;
        }
        int32_t size = Layout[i].FixedSize;
        if (field.IsText()) {
            if (!inside(field.SizeMarkerOffset, 2)) damaged(field, "The size marker lies outside");
            size = LoadBlockWord(record + field.SizeMarkerOffset);
            // The marker can say up to 65535. A text longer than its declared size would overrun
            // the room that the layout check has reckoned for the field.
            if (size > field.FieldSize) damaged(field, "The size marker exceeds the size");
            StoreBlockWord(key + pos, static_cast<uint16_t>(size));
            pos += 2;
        }
        // For a text this checks the bytes in use, not the declared size.
        if (!inside(field.RecBufOffset, size)) damaged(field, "The value lies outside");
        std::memcpy(key + pos, record + field.RecBufOffset, size);
        pos += size;
        SetBit(key, i);
    }
    if (dest) std::memcpy(dest, key, MaxKeySize);
}

void TBTree::ConstructKeyBufFromVariants(const std::vector<rtl::TVariant>& values,
                                         const TForceList* forceList) {
    const char* caller = "TBTree.ConstructKeyBufFromVariants";
    CheckOpen(caller);
    // The key is built in TargetKey directly, so an error on a later value leaves a key with only
    // the earlier ones in it.
    StartKey(forceList);
    uint8_t* key = TargetKey.data();
    int32_t pos = EntryBitmapOffset + KeyFields.NullBitmapSize;
    auto put = [&](const void* data, int32_t size) {
        std::memcpy(key + pos, data, size);
        pos += size;
    };
    auto putText = [&](const TKeyFieldItem& field, const void* data, size_t size) {
        // Sizes are in bytes, for wide text as well: a field size of 20 takes 10 UTF-16 units, 2 *
        // 10 = 20. Text that is too long raises an error and isn't cut, since a cut key would
        // match other records.
        if (size > size_t(field.FieldSize))
            RaiseUdbError(UDBERR_KEYSIZE, caller,
                          "The value is longer than the key field " + field.FieldName, this);
        uint16_t count = static_cast<uint16_t>(size);
        put(&count, 2);
        put(data, static_cast<int32_t>(size));
    };
    auto integer = [&](const TKeyFieldItem& field, const rtl::TVariant& v, int64_t low,
                       int64_t high) {
        int64_t x = rtl::VarToInt64(v);
        // Checked before the cast, which would otherwise change the value silently: 40000 for an
        // ftSmallint field would become -25536.
        if (x < low || x > high)
            RaiseUdbError(UDBERR_OUTOFRANGE, caller,
                          "The value does not fit the key field " + field.FieldName, this);
        return x;
    };
    // Fewer values than fields are allowed, and the fields left over stay null. Values beyond the
    // last field are ignored.
    int32_t count = std::min<int32_t>(KeyFields.Count(), static_cast<int32_t>(values.size()));
    for (int32_t i = 0; i < count; ++i) {
        const TKeyFieldItem& field = *KeyFields.Items(i);
        const rtl::TVariant& v = values[i];
        // An empty or null value leaves the field's bit clear and takes no room, the same form a
        // null takes in an entry built from a record.
        if (v.IsEmptyOrNull()) continue;
        switch (field.DataType) {
        case data::ftString: {
            std::string text = rtl::VarToStr(v);
            putText(field, text.data(), text.size());
            break;
        }
        case data::ftWideString: {
            // A wide string is taken as it is. Any other value goes through its ANSI text, so only
            // characters of that code page can come out of it.
            std::u16string text = v.Type() == rtl::varOleStr ? v.RawOleString()
                                                             : rtl::AnsiToUnicode(rtl::VarToStr(v));
            putText(field, text.data(), 2 * text.size());
            break;
        }
        case data::ftSmallint: {
            auto x = static_cast<int16_t>(integer(field, v, INT16_MIN, INT16_MAX));
            put(&x, 2);
            break;
        }
        case data::ftWord: {
            auto x = static_cast<uint16_t>(integer(field, v, 0, UINT16_MAX));
            put(&x, 2);
            break;
        }
        case data::ftInteger:
        case data::ftAutoInc: {
            auto x = static_cast<int32_t>(integer(field, v, INT32_MIN, INT32_MAX));
            put(&x, 4);
            break;
        }
        case data::ftBoolean: {
            // Stored as 0 or 1, so that the comparison by byte puts false before true.
            uint8_t x = rtl::VarToBool(v) ? 1 : 0;
            put(&x, 1);
            break;
        }
        case data::ftFloat:
        case data::ftCurrency: {
            double x = rtl::VarToDouble(v);
            put(&x, 8);
            break;
        }
        case data::ftBCD: {
            // Scaled by 10000, as the comparison reads it.
            int64_t x = std::llround(rtl::VarToDouble(v) * 10000.0);
            put(&x, 8);
            break;
        }
        case data::ftDate:
        case data::ftTime:
        case data::ftDateTime: {
            // Dates and times are kept as doubles, so they take the floating-point branch of
            // CompareValues.
            double x = rtl::VarToDateTime(v);
            put(&x, 8);
            break;
        }
        default:
            RaiseUdbError(UDBERR_INVALIDFIELDTYPE, caller, FieldTypeName(field.DataType), this);
        }
        // Reached only when a value has been written; nulls have left the loop step before.
        SetBit(key, i);
    }
}

void TBTree::OptimizeKeyFromEntry(const uint8_t* entry) {
    const char* caller = "TBTree.OptimizeKeyFromEntry";
    // Takes the search key apart once, so that CompareToOptimizedKey has only the other entry to
    // read in each comparison. The values point into the given entry, so it must stay in place and
    // unchanged for as long as the optimized key is in use.
    OptimizedKey.Values.fill(TKeyValue{});
    OptimizedKey.Force.fill(0);
    TEntryReader reader(entry, KeyFields.NullBitmapSize, MaxKeySize, caller);
    for (int32_t i = 0; i < int32_t(Layout.size()); ++i) {
        OptimizedKey.Values[i] = reader.Read(i, Layout[i].FixedSize == 0, Layout[i].FixedSize);
        // The neutral 1 is already taken off here: a force of 1 is kept as 0 and one of 2 as 1, so
        // a nonzero number decides by its sign.
        OptimizedKey.Force[i] = i < int32_t(ForceList.size()) ? ForceList[i] - 1 : 0;
    }
}

// ---- Comparisons ----

int32_t TBTree::FieldLimit(int32_t fieldCount) const {
    int32_t all = static_cast<int32_t>(Layout.size());
    // A count of 0 or less means all fields, and one above the layout's is cut down to it.
    return fieldCount <= 0 ? all : std::min(fieldCount, all);
}

int TBTree::CompareValues(const TFieldLayout& field, const TKeyValue& key,
                          const TKeyValue& entry) const {
    // A null sorts before any value, 0 - 1 = -1, and two nulls are equal. In a descending field
    // the sign is turned for nulls too, so there they come last.
    int c = int(key.Present) - int(entry.Present);
    if (c == 0 && key.Present) {
        const uint8_t* a = key.Data;
        const uint8_t* b = entry.Data;
        switch (field.Type) {
        case data::ftString:
            c = CompareString(a, b, key.Size, false, field.CaseInsensitive, entry.Size);
            break;
        case data::ftWideString:
            // Wide text has its own comparison, whichever function CompareString holds for the
            // sort order.
            c = CompareWideKeys(a, b, key.Size, false, field.CaseInsensitive, entry.Size);
            break;
        case data::ftSmallint:
            c = Order<int16_t>(a, b);
            break;
        case data::ftWord:
            c = Order<uint16_t>(a, b);
            break;
        case data::ftInteger:
        case data::ftAutoInc:
            c = Order<int32_t>(a, b);
            break;
        case data::ftBoolean:
            c = Order<uint8_t>(a, b);
            break;
        case data::ftBCD:
            // Integers scaled by 10000 order as their quotients do.
            c = Order<int64_t>(a, b);
            break;
        default: // the floating-point types; the layout check admits no others
            c = OrderDoubles(a, b);
            break;
        }
    }
    return field.Descending ? -c : c;
}

int TBTree::CompareKeys(int32_t fieldCount, const TForceList* forceList, const uint8_t* entry,
                        const uint8_t* key, const TForceList* secondForceList) const {
    const char* caller = "TBTree.CompareKeys";
    CheckOpen(caller);
    int32_t minimum = EntryBitmapOffset + KeyFields.NullBitmapSize;
    // Although the entry comes first in the parameters, the result is the key's place against it:
    // positive when the key sorts after the entry. The first field that differs decides.
    int32_t keyLength = LoadBlockWord(key), entryLength = LoadBlockWord(entry);
    // An entry shorter than its own bitmap must not get to the readers, which take the bitmap as
    // given and check only the values against the length.
    if (keyLength > MaxKeySize || entryLength > MaxKeySize || keyLength < minimum ||
        entryLength < minimum)
        RaiseUdbError(UDBERR_INTERNAL, caller, "KeySize out of range", this);
    TEntryReader keyReader(key, KeyFields.NullBitmapSize, keyLength, caller);
    TEntryReader entryReader(entry, KeyFields.NullBitmapSize, entryLength, caller);
    int32_t n = FieldLimit(fieldCount);
    for (int32_t i = 0; i < n; ++i) {
        if (forceList && i < int32_t(forceList->size())) {
            int32_t other =
                secondForceList && i < int32_t(secondForceList->size()) ? (*secondForceList)[i] : 1;
            // The first list belongs to the key, the second to the entry, and a missing second
            // force counts as 1. So 2 against 1 gives 1 and ends the comparison without looking at
            // the values, while equal forces cancel out and let the values decide. A descending
            // field doesn't turn a forced result.
            int32_t forced = (*forceList)[i] - other;
            if (forced != 0) return Sign(forced);
        }
        const TFieldLayout& field = Layout[i];
        bool text = field.FixedSize == 0;
        // Both readers move on by one field in every round, so the two stay at the same field even
        // though the values' sizes differ.
        TKeyValue a = keyReader.Read(i, text, field.FixedSize);
        TKeyValue b = entryReader.Read(i, text, field.FixedSize);
        if (int c = CompareValues(field, a, b)) return Sign(c);
    }
    return 0;
}

int TBTree::CompareToOptimizedKey(int32_t fieldCount, const uint8_t* entry) const {
    const char* caller = "TBTree.CompareToOptimizedKey";
    // OptimizeKeyFromEntry has to have run for the search key. The sign means the same as in
    // CompareKeys: positive when the search key sorts after the entry.
    int32_t length = LoadBlockWord(entry);
    if (length != MaxKeySize)
        RaiseUdbError(UDBERR_INTERNAL, caller, "Invalid key size: " + rtl::IntToStr(length), this);
    TEntryReader reader(entry, KeyFields.NullBitmapSize, length, caller);
    int32_t n = FieldLimit(fieldCount);
    for (int32_t i = 0; i < n; ++i) {
        // Reached only when all fields before it are equal, so a force on the second field picks a
        // place among the entries that share the first.
        if (int32_t forced = OptimizedKey.Force[i]) return Sign(forced);
        const TFieldLayout& field = Layout[i];
        TKeyValue value = reader.Read(i, field.FixedSize == 0, field.FixedSize);
        if (int c = CompareValues(field, OptimizedKey.Values[i], value)) return Sign(c);
    }
    return 0;
}

TKeyValue TBTree::EntryValue(const uint8_t* entry, int32_t field) const {
    const char* caller = "TBTree.EntryValue";
    CheckOpen(caller);
    TEntryReader reader(entry, KeyFields.NullBitmapSize, MaxKeySize, caller);
    TKeyValue value;
    // Walks there from field 0, because texts and nulls in front shift the value's place. A number
    // beyond the layout gives the last field's value, and a negative one gives an empty TKeyValue.
    // The result points into the entry.
    for (int32_t i = 0; i <= field && i < int32_t(Layout.size()); ++i)
        value = reader.Read(i, Layout[i].FixedSize == 0, Layout[i].FixedSize);
    return value;
}

bool TBTree::EntriesHavePadding() const {
    // A FixedSize of 0 marks a text field, whose values fill only as much of the entry as they are
    // long.
    return std::any_of(Layout.begin(), Layout.end(),
                       [](const TFieldLayout& field) { return field.FixedSize == 0; });
}

int32_t TBTree::EntryReadUpTo(const uint8_t* entry, int32_t known) const {
    const int32_t bitmapEnd = EntryBitmapOffset + KeyFields.NullBitmapSize;
    // Tells how many leading bytes of the entry are needed when the first known bytes are there.
    // As long as the bitmap isn't, every field is taken as present, which can only make the answer
    // larger.
    const bool bitmapKnown = known >= bitmapEnd;
    int32_t pos = bitmapEnd;
    for (int32_t i = 0; i < int32_t(Layout.size()) && pos < MaxKeySize; ++i) {
        if (bitmapKnown && !BitSet(entry, i)) continue;
        if (Layout[i].FixedSize != 0) {
            pos += Layout[i].FixedSize;
        } else if (pos + 2 > known) {
            // The length word isn't there yet, so the answer goes just past it, and the caller can
            // ask again with more bytes. Say the bitmap ends at 4 and a single text of 10 bytes
            // follows: with nothing known the answer is 6, and with 6 known it is 4 + 2 + 10 = 16.
            return std::min(pos + 2, MaxKeySize);
        } else {
            pos += 2 + LoadBlockWord(entry + pos);
        }
    }
    // A damaged length word can claim up to 65535 bytes, so the answer is held to the key size.
    return std::min(pos, MaxKeySize);
}

} // namespace udb
