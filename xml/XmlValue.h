// The value of an attribute, a text node or an element: a variant of the
// platform's types kept in 16 bytes (a TVariant takes 112), since a
// document holds one for every attribute, text and element. A number sits
// in place; so do texts of up to 13 bytes (most attribute values); longer
// texts, the UTF-16 units of an OLE string and the bytes of a byte array
// lie in a piece of their own, or, for a loaded text, in its owner's
// memory. Variant arrays other than byte arrays are not kept: storing one
// raises EVariantError.
#pragma once

#include "xml/XmlMemory.h"

#include "platform/rtl/Variant.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace xml {

// Copies n bytes between places that do not overlap, without a call up to
// 32 bytes: most values and texts are that short, and a call to memcpy
// costs more than copying them.
[[gnu::always_inline]] inline void XmlCopyBytes(char* to, const char* from, size_t n) {
    auto copy = [&](size_t at, auto word) {
        std::memcpy(&word, from + at, sizeof word);
        std::memcpy(to + at, &word, sizeof word);
    };
    struct TWords {
        uint64_t first, second;
    };
    if (n > 32) {
        std::memcpy(to, from, n);
    } else if (n >= 16) {
        copy(0, TWords{});
        copy(n - 16, TWords{});
    } else if (n >= 8) {
        copy(0, uint64_t{});
        copy(n - 8, uint64_t{});
    } else if (n >= 4) {
        copy(0, uint32_t{});
        copy(n - 4, uint32_t{});
    } else {
        for (size_t i = 0; i < n; ++i)
            to[i] = from[i];
    }
}

class TXmlValue {
public:
    TXmlValue() = default;
    explicit TXmlValue(std::string_view text) { SetBytes(rtl::varString, text); }
    explicit TXmlValue(const std::string& text) : TXmlValue(std::string_view(text)) {}
    explicit TXmlValue(const rtl::TVariant& value);
    TXmlValue(const TXmlValue& other);
    // Moving and freeing are inline: a loaded tree does both for every
    // attribute and text, and mostly for values held in place.
    // A value whose bytes lie in its owner's memory moves by copying them,
    // since they go with the owner.
    TXmlValue(TXmlValue&& other) noexcept { Take(other); }
    TXmlValue& operator=(const TXmlValue& other);
    TXmlValue& operator=(TXmlValue&& other) noexcept {
        if (this != &other) {
            FreeBytes();
            Take(other);
        }
        return *this;
    }
    ~TXmlValue() { FreeBytes(); }

    // Makes this the 8-bit string text, which must not lie in this value.
    // Inline: a loader sets one for most attributes and texts.
    [[gnu::always_inline]] void SetText(std::string_view text) {
        FreeBytes();
        SetBytes(rtl::varString, text);
    }

    // Makes this the 8-bit string of the size bytes at bytes, which lie in
    // memory that lives as long as this value does and stay unchanged: a
    // loaded text keeps its bytes after its node, so they need no piece.
    void LendText(const char* bytes, size_t size) {
        FreeBytes();
        if (size <= InPlace) return SetBytes(rtl::varString, {bytes, size});
        type_ = rtl::varString;
        size_ = Lent;
        Store(static_cast<uint32_t>(size), 0);
        Store(bytes);
    }
    // The room LendText's owner keeps for a text of size bytes.
    static size_t LentBytes(size_t size) { return size <= InPlace ? 0 : size; }

    rtl::TVariant ToVariant() const;
    rtl::TVarType Type() const { return type_; }
    bool IsEmpty() const { return type_ == rtl::varEmpty; }
    bool IsString() const { return type_ == rtl::varString; }
    // The text of an 8-bit string value.
    std::string_view Text() const { return Bytes(); }

private:
    static constexpr size_t InPlace = 13;
    static constexpr uint8_t InPiece = 0xFF; // size_ of bytes that lie in a piece
    static constexpr uint8_t Lent = 0xFE;    // of bytes in the owner's memory
    static constexpr size_t NumberAt = 5;    // the last 8 bytes of text_

    std::string_view Bytes() const;
    [[gnu::always_inline]] void SetBytes(rtl::TVarType type, std::string_view bytes) {
        type_ = type;
        if (bytes.size() > InPlace) return SetPiece(bytes);
        size_ = static_cast<uint8_t>(bytes.size());
        XmlCopyBytes(text_, bytes.data(), bytes.size());
    }
    void SetPiece(std::string_view bytes);
    void FreeBytes() noexcept {
        if (size_ == InPiece) FreePiece();
    }
    void FreePiece() noexcept;
    void CopyLent(const TXmlValue& other) noexcept;
    [[gnu::always_inline]] void Take(TXmlValue& other) noexcept {
        if (other.size_ == Lent) [[unlikely]]
            return CopyLent(other);
        std::memcpy(static_cast<void*>(this), &other, sizeof *this);
        other.type_ = rtl::varEmpty;
        other.size_ = 0;
    }
    template <class T> T Load(size_t at = NumberAt) const {
        T value;
        std::memcpy(&value, text_ + at, sizeof value);
        return value;
    }
    template <class T> void Store(T value, size_t at = NumberAt) {
        std::memcpy(text_ + at, &value, sizeof value);
    }

    rtl::TVarType type_ = rtl::varEmpty;
    uint8_t size_ = 0; // bytes in place, or InPiece
    // Texts of up to 13 bytes; numbers and the piece's address in the last
    // 8; a lent text's size in the first 4 and its address in the last 8.
    char text_[InPlace] = {};
};

} // namespace xml
