/*
 * Implements the parts of the 16-byte value that are not inline: conversion from and to TVariant,
 * copying, and the separately allocated piece for bytes that do not fit in place. The size_ field
 * says where the bytes lie, and Bytes() resolves that for the other methods. A piece belongs to
 * exactly one value, so copies allocate their own while moves hand the address over.
 */
#include "xml/XmlValue.h"

#include "platform/rtl/Exception.h"

namespace xml {

using namespace rtl;

namespace {

// A piece of bytes: its length, then the bytes.
struct TPiece {
    uint32_t size;
    // Stands for as many bytes as size says; the allocation is made long enough for them.
    char bytes[1];
};

size_t PieceBytes(uint32_t size) {
    // Uses the offset rather than sizeof(TPiece), which would count the placeholder byte and
    // padding: 20 bytes need 24. Allocating and freeing must both use this sum.
    return offsetof(TPiece, bytes) + size;
}

// Copying and moving take the whole object with memcpy, and numbers start at byte 8 of it.
static_assert(sizeof(TXmlValue) == 16);

} // namespace

// A view of bytes held in place points into this very object, so it does not survive a change or
// move of the value.
std::string_view TXmlValue::Bytes() const {
    if (size_ == Lent) return {Load<const char*>(), Load<uint32_t>(0)};
    if (size_ != InPiece) return {text_, size_};
    const auto* piece = Load<const TPiece*>();
    return {piece->bytes, piece->size};
}

// Does not release an earlier piece; callers make sure that none is left.
void TXmlValue::SetPiece(std::string_view bytes) {
    auto size = static_cast<uint32_t>(bytes.size());
    auto* piece = static_cast<TPiece*>(XmlAllocate(PieceBytes(size)));
    piece->size = size;
    XmlCopyBytes(piece->bytes, bytes.data(), size);
    size_ = InPiece;
    Store(piece);
}

// To be called only while size_ is InPiece, as FreeBytes checks; otherwise the last 8 bytes are no
// piece address.
void TXmlValue::FreePiece() noexcept {
    auto* piece = Load<TPiece*>();
    XmlFree(piece, PieceBytes(piece->size));
    size_ = 0;
}

TXmlValue::TXmlValue(const TXmlValue& other) {
    // Both markers, 0xFE and 0xFF, are above 13, so one comparison catches them.
    if (other.size_ > InPlace) // in a piece, or lent: the copy has its own
        SetBytes(other.type_, other.Bytes());
    else
        std::memcpy(static_cast<void*>(this), &other, sizeof *this);
}

// Leaves other lent and unchanged, since its owner still holds the bytes.
void TXmlValue::CopyLent(const TXmlValue& other) noexcept {
    SetBytes(other.type_, other.Bytes());
}

TXmlValue& TXmlValue::operator=(const TXmlValue& other) {
    // The copy is complete before the old value is freed, so a failed copy leaves this value as it
    // was.
    if (this != &other) *this = TXmlValue(other);
    return *this;
}

TXmlValue::TXmlValue(const TVariant& value) {
    switch (value.Type()) {
    case varEmpty:
    case varNull:
        type_ = value.Type();
        break;
    case varSingle:
    case varDouble:
    case varDate:
        type_ = value.Type();
        Store(value.RawFloat());
        break;
    case varString:
        SetBytes(varString, value.RawString());
        break;
    case varOleStr: {
        const std::u16string& units = value.RawOleString();
        // The length is in bytes: six units take 12 and stay in place, seven take 14 and need a
        // piece.
        SetBytes(varOleStr,
                 {reinterpret_cast<const char*>(units.data()), units.size() * sizeof(char16_t)});
        break;
    }
    case varByteArray: {
        const std::vector<uint8_t>& bytes = value.RawBytes();
        SetBytes(varByteArray, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
        break;
    }
    case varSmallint:
    case varInteger:
    case varCurrency:
    case varBoolean:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
        type_ = value.Type();
        Store(value.RawInt());
        break;
    default:
        throw EVariantError("A value of variant type " + std::to_string(value.Type()) +
                            " cannot be kept in an XML document");
    }
}

TVariant TXmlValue::ToVariant() const {
    switch (type_) {
    case varEmpty:
        return TVariant();
    case varNull:
        return TVariant::Null();
    case varSingle:
    case varDouble:
    case varDate:
        return TVariant::OfFloat(type_, Load<double>());
    case varString:
        return TVariant(std::string(Bytes()));
    case varOleStr: {
        std::string_view bytes = Bytes();
        std::u16string units(bytes.size() / sizeof(char16_t), u'\0');
        // Copied bytewise because bytes held in place start at an odd offset, which is not aligned
        // for char16_t.
        std::memcpy(units.data(), bytes.data(), units.size() * sizeof(char16_t));
        return TVariant(std::move(units));
    }
    case varByteArray: {
        std::string_view bytes = Bytes();
        return TVariant(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    }
    default:
        // The constructor lets in no other types, so what remains here is an integer kept as 64
        // bits, currency and boolean included.
        return TVariant::Of(type_, Load<int64_t>());
    }
}

} // namespace xml
