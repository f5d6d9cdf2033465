/*
 * Reads and edits item text held in byte strings, where a character is one byte or a two-byte
 * UTF-16 unit depending on the item options. The position-based functions turn 1-based character
 * positions into byte offsets through UnitSize, so the same code serves both forms. Conversion to
 * and from wide strings keeps the low byte first whatever the machine, and the last functions work
 * directly on a UTF-16 buffer of the caller.
 */
#include "RPUni.h"

#include <bit>
#include <cstring>

namespace richtext {

void RPRaiseUnicodeError() {
    throw ERichPaneError("Can't perform Unicode operation");
}

void RPCheckUnicodeLength(int64_t ByteLength) {
    if (ByteLength % 2 != 0) RPRaiseUnicodeError();
}

// ---- item text access ----

namespace {
size_t UnitSize(uint8_t options) {
    return RPIsUnicodeText(options) ? 2 : 1;
}
} // namespace

int32_t RPTextLength(std::string_view Text, uint8_t ItemOptions) {
    return static_cast<int32_t>(Text.size() / UnitSize(ItemOptions));
}

std::string RPCopyChars(std::string_view Text, int32_t Position, int32_t Count,
                        uint8_t ItemOptions) {
    size_t unit = UnitSize(ItemOptions);
    // A position below 1 reads from the first character with Count unchanged, so position 0 with
    // count 3 gives characters 1 to 3.
    size_t start = static_cast<size_t>(std::max(Position, 1) - 1) * unit;
    if (Count <= 0 || start >= Text.size()) return {};
    return std::string(Text.substr(start, static_cast<size_t>(Count) * unit));
}

void RPDeleteChars(std::string& Text, int32_t Position, int32_t Count, uint8_t ItemOptions) {
    size_t unit = UnitSize(ItemOptions);
    // Unlike copying, a position below 1 deletes nothing instead of being moved to 1.
    if (Position < 1 || Count <= 0) return;
    size_t start = static_cast<size_t>(Position - 1) * unit;
    if (start < Text.size()) Text.erase(start, static_cast<size_t>(Count) * unit);
}

void RPInsertChars(std::string_view Piece, std::string& Text, int32_t Position,
                   uint8_t ItemOptions) {
    size_t start = static_cast<size_t>(std::max(Position, 1) - 1) * UnitSize(ItemOptions);
    // std::string::insert throws past the end, so a position beyond it is cut back and appends.
    Text.insert(std::min(start, Text.size()), Piece);
}

bool RPIsSpaceAt(std::string_view Text, int32_t Position, uint8_t ItemOptions) {
    if (Position < 1 || Position > RPTextLength(Text, ItemOptions)) return false;
    if (!RPIsUnicodeText(ItemOptions)) return Text[Position - 1] == ' ';
    size_t at = static_cast<size_t>(Position - 1) * 2;
    // Both bytes matter: U+0120 also has 0x20 as its low byte.
    return Text[at] == ' ' && Text[at + 1] == 0;
}

std::u16string RPRawToWideString(std::string_view Text) {
    RPCheckUnicodeLength(static_cast<int64_t>(Text.size()));
    std::u16string w(Text.size() / 2, u'\0');
    if constexpr (std::endian::native == std::endian::little) {
        // The stored order is the machine's.
        if (!w.empty()) std::memcpy(w.data(), Text.data(), Text.size());
        return w;
    }
    // The casts to uint8_t keep bytes from 0x80 up from sign-extending into the other half.
    for (size_t i = 0; i < w.size(); ++i)
        w[i] = static_cast<char16_t>(static_cast<uint8_t>(Text[2 * i]) |
                                     (static_cast<uint8_t>(Text[2 * i + 1]) << 8));
    return w;
}

std::string RPWideStringToRaw(std::u16string_view Text) {
    std::string raw;
    if constexpr (std::endian::native == std::endian::little) {
        raw.resize(Text.size() * 2);
        if (!raw.empty()) std::memcpy(raw.data(), Text.data(), raw.size());
        return raw;
    }
    raw.reserve(Text.size() * 2);
    for (char16_t c : Text) {
        raw.push_back(static_cast<char>(c & 0xFF));
        raw.push_back(static_cast<char>(c >> 8));
    }
    return raw;
}

const char16_t* RPFindWideChar(const char16_t* Buffer, char16_t Ch, int32_t Count) {
    for (int32_t i = 0; Buffer && i < Count; ++i)
        if (Buffer[i] == Ch) return Buffer + i;
    return nullptr;
}

void RPSwapBytes(char16_t* Buffer, int32_t Count) {
    for (int32_t i = 0; i < Count; ++i)
        Buffer[i] = static_cast<char16_t>((Buffer[i] >> 8) | (Buffer[i] << 8));
}

void RPSkipUnicodeBOM(char16_t*& Buffer, int32_t& Count) {
    if (Count <= 0) return;
    if (Buffer[0] == 0xFEFF) {
        ++Buffer;
        --Count;
    } else if (Buffer[0] == 0xFFFE) {
        ++Buffer;
        --Count;
        // U+FFFE is the mark seen in the opposite byte order, so the rest is swapped in the
        // caller's own buffer. Count is already one less, which keeps the swap inside it.
        RPSwapBytes(Buffer, Count);
    }
}

} // namespace richtext
