// The stream form of a table definition: its published properties, and
// those of its field, key-field and index-definition items, in their
// declared order, as the platform's tagged property stream (which the
// component text form mirrors). A property with a declared default is
// written only when it differs from it, a text only when it is not empty.
// Reading accepts the properties in any order and skips unknown ones; a
// value of the wrong kind or an unknown enumeration name is a damaged
// definition (8962).
#include "udbTableMgrUnit.h"

#include "platform/rtl/PropStreams.h"

#include <functional>
#include <iterator>
#include <string_view>

namespace udb {

namespace {

using rtl::TReader;
using rtl::TWriter;

// Since it does not return, TEnumNames::Value can end with this call and needs no result for an
// unknown name.
[[noreturn]] void Damaged(const std::string& what) {
    RaiseUdbError(UDBERR_CORRUPTFILE, "TTableDef.ReadState", "Table definition: " + what);
}

// ---- enumerations by name ----

template <class E> struct TEnumNames {
    // A name's position is the number of its enumeration value, so the order of each table must
    // follow the enumeration exactly.
    const char* const* Names;
    size_t Count;

    std::string_view Name(E value) const {
        // A value beyond the table gives an empty name instead of a read past its end. A negative
        // one becomes a huge size_t and ends the same way.
        size_t i = static_cast<size_t>(value);
        return i < Count ? Names[i] : std::string_view();
    }
    E Value(const std::string& name) const {
        // Case is ignored, so SOASCII reads as soASCII, position 1.
        for (size_t i = 0; i < Count; ++i)
            if (rtl::SameText(name, Names[i])) return static_cast<E>(i);
        Damaged("unknown value " + name);
    }
};

// ftUnknown is 0 and ftInteger is 3. Inserting a name in the middle would shift the meaning of all
// later ones.
const char* const FieldTypeNames[] = {
    "ftUnknown",    "ftString",     "ftSmallint", "ftInteger",     "ftWord",   "ftBoolean",
    "ftFloat",      "ftCurrency",   "ftBCD",      "ftDate",        "ftTime",   "ftDateTime",
    "ftBytes",      "ftVarBytes",   "ftAutoInc",  "ftBlob",        "ftMemo",   "ftGraphic",
    "ftFmtMemo",    "ftParadoxOle", "ftDBaseOle", "ftTypedBinary", "ftCursor", "ftFixedChar",
    "ftWideString", "ftLargeint"};
const char* const SortOrderNames[] = {"soANSI", "soASCII"};
const char* const EncryptionNames[] = {"encNone", "encWeak", "encStrong"};
const char* const KeyTypeNames[] = {"ikFixed", "ikMinStringLen"};
const char* const CompressionNames[] = {"dcNone", "dcUdbZLib", "dcUdbCustom", "dcUsrCustom"};

// The property lambdas hold references to these tables, so they must live as long as the property
// lists do.
const TEnumNames<data::TFieldType> FieldTypes{FieldTypeNames, std::size(FieldTypeNames)};
const TEnumNames<TSortOrder> SortOrders{SortOrderNames, std::size(SortOrderNames)};
const TEnumNames<TEncryptionLevel> Encryptions{EncryptionNames, std::size(EncryptionNames)};
const TEnumNames<TIndexKeyType> KeyTypes{KeyTypeNames, std::size(KeyTypeNames)};
const TEnumNames<TDataCompressionMode> Compressions{CompressionNames, std::size(CompressionNames)};

// ---- property lists ----

// One published property of an object of class T.
template <class T> struct TProp {
    // Stored decides whether the property is written at all, while Write and Read handle only the
    // value, because the name is handled by WriteProps and ReadProps.
    const char* Name;
    std::function<bool(const T&)> Stored;
    std::function<void(TWriter&, const T&)> Write;
    std::function<void(TReader&, T&)> Read;
};

template <class T> using TProps = std::vector<TProp<T>>;

// The list order is the order in the stream. The end mark is written even when no property was
// stored, since ReadProps stops at it.
template <class T> void WriteProps(TWriter& w, const T& object, const TProps<T>& props) {
    for (const TProp<T>& p : props) {
        if (!p.Stored(object)) continue;
        w.WritePropName(p.Name);
        p.Write(w, object);
    }
    w.WriteListEnd();
}

// A property missing from the stream leaves the object's member untouched, so the object must hold
// its defaults before reading. If a name occurs twice, the later value wins.
template <class T> void ReadProps(TReader& r, T& object, const TProps<T>& props) {
    while (!r.EndOfList()) {
        std::string name = r.ReadPropName();
        const TProp<T>* found = nullptr;
        for (const TProp<T>& p : props)
            if (rtl::SameText(name, p.Name)) found = &p;
        // An unknown property's value still has to be consumed, or the next ReadPropName would
        // start in the middle of it.
        if (found)
            found->Read(r, object);
        else
            r.SkipValue();
    }
    r.ReadListEnd();
}

// Serves properties without a declared default, which are written even when zero or empty.
template <class T> bool Always(const T&) {
    return true;
}

template <class T, class M> TProp<T> Int(const char* name, M T::*member, bool hasDefault = false) {
    // The declared default is zero. With hasDefault set a zero is left out, and without it a zero
    // is written.
    return {name, [=](const T& o) { return !hasDefault || o.*member != 0; },
            [=](TWriter& w, const T& o) { w.WriteInteger(static_cast<int64_t>(o.*member)); },
            [=](TReader& r, T& o) {
                // The range covers signed and unsigned 32-bit members alike: -1 and 4294967295 are
                // both accepted, while 4294967296 is damage.
                int64_t v = r.ReadInt64();
                if (v < INT32_MIN || v > int64_t(UINT32_MAX)) Damaged(std::string(name));
                o.*member = static_cast<M>(v);
            }};
}

template <class T> TProp<T> Bool(const char* name, bool T::*member, bool hasDefault = false) {
    // The declared default is false, so with hasDefault only a true value appears in the stream.
    return {name, [=](const T& o) { return !hasDefault || o.*member; },
            [=](TWriter& w, const T& o) { w.WriteBoolean(o.*member); },
            [=](TReader& r, T& o) { o.*member = r.ReadBoolean(); }};
}

template <class T> TProp<T> Str(const char* name, std::string T::*member) {
    // An empty text leaves no trace in the stream, so on reading the object keeps whatever text it
    // had.
    return {name, [=](const T& o) { return !(o.*member).empty(); },
            [=](TWriter& w, const T& o) { w.WriteString(o.*member); },
            [=](TReader& r, T& o) { o.*member = r.ReadString(); }};
}

template <class T> TProp<T> Date(const char* name, double T::*member) {
    return {name, Always<T>, [=](TWriter& w, const T& o) { w.WriteDate(o.*member); },
            [=](TReader& r, T& o) { o.*member = r.ReadFloat(); }};
}

template <class T, class E>
TProp<T> Enum(const char* name, E T::*member, const TEnumNames<E>& names,
              std::optional<E> defaultValue = std::nullopt) {
    // Without a default value the property is always written. The name table is captured by
    // reference, so it must not be a temporary.
    return {name, [=](const T& o) { return !defaultValue || o.*member != *defaultValue; },
            [=, &names](TWriter& w, const T& o) { w.WriteIdent(names.Name(o.*member)); },
            [=, &names](TReader& r, T& o) { o.*member = names.Value(r.ReadIdent()); }};
}

// A collection property: one property list per item.
template <class T, class C, class Item>
TProp<T> Items(const char* name, C T::*member, const TProps<Item>& itemProps) {
    // The item list is captured by reference and must outlive this property; the static lists
    // below do.
    return {name, Always<T>,
            [=, &itemProps](TWriter& w, const T& o) {
                const C& collection = o.*member;
                // Each item is a list with its own end mark, and one more end mark closes the
                // collection. An empty collection is thus its beginning followed directly by an
                // end.
                w.WriteCollectionBegin();
                for (int32_t i = 0; i < collection.Count(); ++i) {
                    w.WriteListBegin();
                    WriteProps(w, *collection.Items(i), itemProps);
                }
                w.WriteListEnd();
            },
            [=, &itemProps](TReader& r, T& o) {
                C& collection = o.*member;
                // Reading replaces the collection instead of adding to it, so items already in the
                // object do not survive.
                collection.Clear();
                r.ReadCollectionBegin();
                while (!r.EndOfList()) {
                    r.ReadListBegin();
                    // The new item joins the collection before it is read, and properties absent
                    // from the stream keep the values Add gave it.
                    ReadProps(r, *collection.Add(), itemProps);
                }
                r.ReadListEnd();
            }};
}

// ---- the classes' properties ----

const TProps<TInternalFieldItem>& FieldProps() {
    using F = TInternalFieldItem;
    // Built on the first call and kept for the whole run, because Items refers to the list instead
    // of copying it. The order of the entries is the order in which they are written.
    static const TProps<F> props = {
        Str("FieldName", &F::FieldName),
        Int("FieldNo", &F::FieldNo),
        Int("FieldIndex", &F::FieldIndex),
        // The type goes through its validating setter; a type a table cannot
        // hold is a damaged definition.
        {"DataType", Always<F>,
         [](TWriter& w, const F& o) { w.WriteIdent(FieldTypes.Name(o.GetDataType())); },
         [](TReader& r, F& o) {
             data::TFieldType type = FieldTypes.Value(r.ReadIdent());
             // Checked before SetDataType, so an unsuitable type is reported as damage and does
             // not reach the setter.
             if (!IsStorableFieldType(type))
                 Damaged("field type " + std::string(FieldTypes.Name(type)));
             // Properties may arrive in any order, so FieldSize may already have been read. A size
             // of 20 read before the type is kept across SetDataType, while 0 leaves the size to
             // the setter. If the size comes after the type, it simply overwrites it.
             int32_t size = o.FieldSize;
             o.SetDataType(type);
             if (size != 0) o.FieldSize = size;
         }},
        Int("FieldSize", &F::FieldSize),
        Int("NumDecimalPlaces", &F::NumDecimalPlaces, true),
        Bool("Required", &F::Required),
        Int("SizeMarkerOffset", &F::SizeMarkerOffset),
        Int("DataOffset", &F::DataOffset),
        Int("NullFlagOffset", &F::NullFlagOffset),
        Bool("IsVariable", &F::IsVariable, true),
        Int("FieldGeneratorID", &F::FieldGeneratorID),
        Bool("Hidden", &F::Hidden, true),
        Enum("CompressionMode", &F::CompressionMode, Compressions,
             std::optional<TDataCompressionMode>(dcNone)),
    };
    return props;
}

const TProps<TKeyFieldItem>& KeyFieldProps() {
    using K = TKeyFieldItem;
    // The key fields of all indexes form one list in the table definition, and IndexName tells
    // which index each of them belongs to.
    static const TProps<K> props = {
        Str("FieldName", &K::FieldName),
        Enum("DataType", &K::DataType, FieldTypes),
        Int("FieldSize", &K::FieldSize),
        Bool("CaseInsensitive", &K::CaseInsensitive, true),
        Bool("Descending", &K::Descending, true),
        Bool("IsVariable", &K::IsVariable, true),
        Int("RecBufOffset", &K::RecBufOffset),
        Int("NullFlagOffset", &K::NullFlagOffset),
        Int("SizeMarkerOffset", &K::SizeMarkerOffset),
        Int("PhysicalFieldNo", &K::PhysicalFieldNo),
        Str("IndexName", &K::IndexName),
        Bool("Hidden", &K::Hidden),
        Int("KeyIndex", &K::KeyIndex),
    };
    return props;
}

const TProps<TInternalIndexDef>& IndexDefProps() {
    using I = TInternalIndexDef;
    // IndexSequence is the header slot that holds the index's root, so it must survive the round
    // trip unchanged. The place in the collection does not replace it.
    static const TProps<I> props = {
        Int("IndexSequence", &I::IndexSequence),
        Str("IndexName", &I::IndexName),
        Bool("Unique", &I::Unique, true),
        Bool("Primary", &I::Primary, true),
        Bool("Hidden", &I::Hidden, true),
        Bool("Maintained", &I::Maintained),
        Bool("Memory", &I::Memory, true),
        Int("MaximumKeySize", &I::MaximumKeySize),
        Int("KeyDataOffset", &I::KeyDataOffset),
        Int("IndexPageSize", &I::IndexPageSize),
        Enum("IndexKeyType", &I::IndexKeyType, KeyTypes),
    };
    return props;
}

const TProps<TTableDef>& TableDefProps() {
    using D = TTableDef;
    // The calls in the three Items entries build the item lists first. These are statics too, so
    // the references kept here stay valid.
    static const TProps<D> props = {
        Int<D, int64_t>("Tag", &D::Tag, true),
        Int("TableID", &D::TableID),
        Int("OwnerFlag", &D::OwnerFlag),
        Str("TableName", &D::TableName),
        Str("AltName", &D::AltName),
        Str("Version", &D::Version),
        Str("OS", &D::OS),
        Date("CreationDate", &D::CreationDate),
        Date("LastModDate", &D::LastModDate),
        Str("CreatedBy", &D::CreatedBy),
        Str("Password", &D::Password),
        Bool("Encrypted", &D::Encrypted),
        Int("SecurityLevel", &D::SecurityLevel),
        Bool("Memory", &D::Memory),
        Int("RecordSize", &D::RecordSize),
        Int("DefaultBlobSize", &D::DefaultBlobSize),
        Bool("UsesBlobs", &D::UsesBlobs),
        Enum("SortOrder", &D::SortOrder, SortOrders),
        Bool("InternalTable", &D::InternalTable),
        Enum("EncryptionLevel", &D::EncryptionLevel, Encryptions),
        Items("KeyFields", &D::KeyFields, KeyFieldProps()),
        Items("InternalFields", &D::InternalFields, FieldProps()),
        Items("InternalIndexDefs", &D::InternalIndexDefs, IndexDefProps()),
        Bool("BlobCompression", &D::BlobCompression),
    };
    return props;
}

} // namespace

// The stream starts directly with the first property name and ends with the list's end mark.
void TTableDef::WriteState(rtl::TStream& Stream) const {
    TWriter writer(Stream);
    WriteProps(writer, *this, TableDefProps());
}

void TTableDef::ReadState(rtl::TStream& Stream) {
    TReader reader(Stream);
    try {
        // Values go straight into this object, so after a failure it is partly filled and should
        // be discarded.
        ReadProps(reader, *this, TableDefProps());
    } catch (const EUdbDatabaseError&) {
        // An error raised by Damaged already has its code and text, so it passes unchanged. This
        // handler must stay ahead of the general one, which would otherwise be able to wrap the
        // message a second time.
        throw;
    } catch (const rtl::Exception& e) {
        // A value of the wrong kind, or a stream that ends too soon.
        Damaged(e.Message);
    }
    // Runs after the whole list has been read, because properties may come in any order and none
    // can be relied on earlier.
    ApplyFormatVersion();
}

} // namespace udb
