/*
 * Turns property values into a type byte followed by a little-endian payload, and back. The writer
 * chooses the narrowest integer and the shorter string form; the reader checks the type byte, and
 * checks lengths against the rest of the stream before allocating. Looking ahead means reading a
 * byte and seeking back, so the reader needs a seekable stream with a known size. The writer does
 * not track nesting: its caller must close the lists and collections it begins.
 */
#include "PropStreams.h"

#include <bit>
#include <limits>

namespace rtl {

namespace {
// Shifting makes the byte order independent of the machine: 258 in two bytes is 02 01.
void PutLittleEndian(uint8_t* out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out[i] = static_cast<uint8_t>(value >> (8 * i));
}
} // namespace

void TWriter::WriteValue(TValueType type) {
    uint8_t b = type;
    WriteBytes(&b, 1);
}

void TWriter::WriteShort(std::string_view s) {
    // The length has to fit the single byte written before the text.
    if (s.size() > 255) throw EWriteError("Name too long for a property stream");
    uint8_t n = static_cast<uint8_t>(s.size());
    WriteBytes(&n, 1);
    WriteBytes(s.data(), n);
}

void TWriter::WritePropName(std::string_view name) {
    WriteShort(name);
}

// Picks the narrowest width that holds the value: -1 takes one byte, FF, while 200 exceeds
// INT8_MAX and is stored as vaInt16 with the bytes C8 00.
void TWriter::WriteInteger(int64_t value) {
    uint8_t bytes[9];
    int width;
    if (value >= INT8_MIN && value <= INT8_MAX) {
        bytes[0] = vaInt8;
        width = 1;
    } else if (value >= INT16_MIN && value <= INT16_MAX) {
        bytes[0] = vaInt16;
        width = 2;
    } else if (value >= INT32_MIN && value <= INT32_MAX) {
        bytes[0] = vaInt32;
        width = 4;
    } else {
        bytes[0] = vaInt64;
        width = 8;
    }
    // The low bytes of the two's complement form are enough, because ReadInt64 extends the sign
    // from the stored width.
    PutLittleEndian(bytes + 1, static_cast<uint64_t>(value), width);
    WriteBytes(bytes, width + 1);
}

void TWriter::WriteDouble(TValueType type, double value) {
    uint8_t bytes[9] = {type};
    PutLittleEndian(bytes + 1, std::bit_cast<uint64_t>(value), 8);
    WriteBytes(bytes, 9);
}

void TWriter::WriteFloat(double value) {
    WriteDouble(vaDouble, value);
}

void TWriter::WriteDate(double value) {
    WriteDouble(vaDate, value);
}

void TWriter::WriteBoolean(bool value) {
    WriteValue(value ? vaTrue : vaFalse);
}

void TWriter::WriteString(std::string_view value) {
    if (value.size() <= 255) {
        WriteValue(vaString);
        WriteShort(value);
        return;
    }
    // Checked before the header goes out, so a refused string leaves nothing in the stream.
    if (value.size() > static_cast<size_t>(INT32_MAX)) throw EWriteError("Stream write error");
    uint8_t header[5] = {vaLString};
    PutLittleEndian(header + 1, value.size(), 4);
    WriteBytes(header, 5);
    WriteBytes(value.data(), static_cast<int64_t>(value.size()));
}

void TWriter::WriteIdent(std::string_view ident) {
    WriteValue(vaIdent);
    WriteShort(ident);
}

void TWriter::WriteSet(const std::vector<std::string_view>& idents) {
    WriteValue(vaSet);
    for (std::string_view ident : idents)
        WriteShort(ident);
    // The empty identifier ends the set, so idents must not contain one: ReadSet would stop there
    // and leave the rest unread.
    WriteShort({});
}

void TWriter::WriteBinary(std::string_view bytes) {
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) throw EWriteError("Stream write error");
    uint8_t header[5] = {vaBinary};
    PutLittleEndian(header + 1, bytes.size(), 4);
    WriteBytes(header, 5);
    WriteBytes(bytes.data(), static_cast<int64_t>(bytes.size()));
}

// ---- reading ----

void TReader::InvalidValue() {
    throw EReadError("Invalid property value");
}

uint8_t TReader::ReadByte() {
    uint8_t b = 0;
    stream_.ReadBuffer(&b, 1);
    return b;
}

std::string TReader::ReadBytes(int64_t count) {
    // A length beyond what the stream holds is a damaged stream, not a
    // reason to allocate.
    if (count < 0 || count > stream_.GetSize() - stream_.GetPosition())
        throw EReadError("Stream read error");
    std::string bytes(static_cast<size_t>(count), '\0');
    stream_.ReadBuffer(bytes.data(), count);
    return bytes;
}

std::string TReader::ReadShort() {
    return ReadBytes(ReadByte());
}

// Restores the position, so the reader called next still finds its own type byte.
TValueType TReader::NextValue() {
    uint8_t b = ReadByte();
    stream_.Seek(-1, TSeekOrigin::soCurrent);
    return static_cast<TValueType>(b);
}

TValueType TReader::ReadValue() {
    return static_cast<TValueType>(ReadByte());
}

// The type byte is consumed even when it does not match.
void TReader::Expect(TValueType type) {
    if (ReadValue() != type) InvalidValue();
}

std::string TReader::ReadPropName() {
    return ReadShort();
}

int64_t TReader::ReadInt64() {
    int width;
    switch (ReadValue()) {
    case vaInt8:
        width = 1;
        break;
    case vaInt16:
        width = 2;
        break;
    case vaInt32:
        width = 4;
        break;
    case vaInt64:
        width = 8;
        break;
    default:
        // InvalidValue does not return, so width is set whenever the code below runs.
        InvalidValue();
    }
    std::string bytes = ReadBytes(width);
    uint64_t value = 0;
    // Starts at the last byte, the most significant one in little-endian order.
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | static_cast<uint8_t>(bytes[i]);
    // Sign-extend from the stored width.
    int shift = 64 - 8 * width;
    // Moves the stored sign bit to bit 63 and shifts back arithmetically: one byte FF is 255, and
    // with a shift of 56 it becomes -1.
    return static_cast<int64_t>(value << shift) >> shift;
}

int32_t TReader::ReadInteger() {
    int64_t value = ReadInt64();
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        InvalidValue();
    return static_cast<int32_t>(value);
}

double TReader::ReadFloat() {
    TValueType type = NextValue();
    // The type was only peeked at, so ReadInt64 can read it again and refuse whatever is not an
    // integer. Integers beyond 2^53 may be rounded as a double.
    if (type != vaDouble && type != vaDate) return static_cast<double>(ReadInt64());
    ReadValue();
    std::string bytes = ReadBytes(8);
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | static_cast<uint8_t>(bytes[i]);
    return std::bit_cast<double>(value);
}

bool TReader::ReadBoolean() {
    switch (ReadValue()) {
    case vaTrue:
        return true;
    case vaFalse:
        return false;
    default:
        InvalidValue();
    }
}

std::string TReader::ReadString() {
    switch (ReadValue()) {
    case vaString:
        return ReadShort();
    case vaLString: {
        std::string size = ReadBytes(4);
        uint32_t n = 0;
        for (int i = 3; i >= 0; --i)
            n = (n << 8) | static_cast<uint8_t>(size[i]);
        // The length may be as large as 32 bits allow; ReadBytes refuses it if the stream holds
        // less.
        return ReadBytes(n);
    }
    default:
        InvalidValue();
    }
}

std::string TReader::ReadIdent() {
    Expect(vaIdent);
    return ReadShort();
}

std::vector<std::string> TReader::ReadSet() {
    Expect(vaSet);
    std::vector<std::string> idents;
    for (std::string ident = ReadShort(); !ident.empty(); ident = ReadShort())
        idents.push_back(std::move(ident));
    return idents;
}

std::string TReader::ReadBinary() {
    Expect(vaBinary);
    std::string size = ReadBytes(4);
    uint32_t n = 0;
    for (int i = 3; i >= 0; --i)
        n = (n << 8) | static_cast<uint8_t>(size[i]);
    return ReadBytes(n);
}

void TReader::SkipValue() {
    SkipValue(0);
}

// Discards a value by running its ordinary reader, so skipped data passes the same checks as data
// that is used. Nested values recurse with depth + 1, and the limit keeps deeply nested input from
// exhausting the call stack.
void TReader::SkipValue(int depth) {
    if (depth > maxDepth_) InvalidValue();
    // Only peeks, because the typed readers below consume the type byte themselves; the list,
    // collection and single-byte cases do it with ReadValue.
    switch (NextValue()) {
    case vaList:
        ReadValue();
        while (!EndOfList())
            SkipValue(depth + 1);
        ReadListEnd();
        break;
    case vaCollection:
        ReadValue();
        // Each item is a list of its own holding name and value pairs; a zero byte where the next
        // item would begin ends the collection.
        while (!EndOfList()) {
            ReadListBegin();
            // Where a name is due, its length byte and vaNull share the same place, so a property
            // with an empty name would read as the end of the item.
            while (!EndOfList()) {
                ReadPropName();
                SkipValue(depth + 1);
            }
            ReadListEnd();
        }
        ReadListEnd();
        break;
    case vaInt8:
    case vaInt16:
    case vaInt32:
    case vaInt64:
        ReadInt64();
        break;
    case vaDouble:
    case vaDate:
        ReadFloat();
        break;
    case vaString:
    case vaLString:
        ReadString();
        break;
    case vaIdent:
        ReadIdent();
        break;
    // These values are the type byte alone. A vaNull gets here only outside the loops above, which
    // stop at it.
    case vaFalse:
    case vaTrue:
    case vaNil:
    case vaNull:
        ReadValue();
        break;
    case vaSet:
        ReadSet();
        break;
    case vaBinary:
        ReadBinary();
        break;
    default:
        InvalidValue();
    }
}

} // namespace rtl
