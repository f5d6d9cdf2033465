// The tagged binary form in which persistent objects write their properties:
// every value starts with a type byte (integers in the smallest width,
// floating-point numbers and date-times, strings, identifiers, Booleans,
// sets of identifiers, binary data, lists and collections), property names
// are short strings, and lists end with a zero byte. A reader can skip any
// value it does not want, so unknown properties never stop a read; malformed
// data raises EReadError, and no length is trusted beyond the bytes the
// stream still holds.
#pragma once

#include "platform/rtl/Exception.h"
#include "platform/rtl/Streams.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rtl {

enum TValueType : uint8_t {
    vaNull = 0, // the end of a list
    vaList = 1,
    vaInt8 = 2,
    vaInt16 = 3,
    vaInt32 = 4,
    vaString = 6, // up to 255 bytes, one length byte
    vaIdent = 7,
    vaFalse = 8,
    vaTrue = 9,
    vaBinary = 10, // four length bytes
    vaSet = 11,    // identifiers ended by an empty one
    vaLString = 12,
    vaNil = 13,
    vaCollection = 14, // lists of item properties, then vaNull
    vaDate = 17,       // a date-time: an 8-byte IEEE double
    vaInt64 = 19,
    vaDouble = 21, // an 8-byte IEEE double
};

class TWriter {
public:
    explicit TWriter(TStream& stream) : stream_(stream) {}

    void WriteValue(TValueType type);
    void WriteListBegin() { WriteValue(vaList); }
    void WriteListEnd() { WriteValue(vaNull); }
    void WriteCollectionBegin() { WriteValue(vaCollection); }
    // A property name: at most 255 bytes (EWriteError beyond).
    void WritePropName(std::string_view name);
    void WriteInteger(int64_t value);
    void WriteFloat(double value);
    void WriteDate(double value);
    void WriteBoolean(bool value);
    void WriteString(std::string_view value);
    void WriteIdent(std::string_view ident);
    void WriteSet(const std::vector<std::string_view>& idents);
    void WriteBinary(std::string_view bytes);

private:
    void WriteShort(std::string_view s);
    void WriteDouble(TValueType type, double value);
    void WriteBytes(const void* data, int64_t count) { stream_.WriteBuffer(data, count); }

    TStream& stream_;
};

class TReader {
public:
    // Lists and collections deeper than maxDepth are refused.
    explicit TReader(TStream& stream, int maxDepth = 64) : stream_(stream), maxDepth_(maxDepth) {}

    // The type of the next value without reading it.
    TValueType NextValue();
    TValueType ReadValue();
    bool EndOfList() { return NextValue() == vaNull; }
    void ReadListBegin() { Expect(vaList); }
    void ReadListEnd() { Expect(vaNull); }
    void ReadCollectionBegin() { Expect(vaCollection); }
    std::string ReadPropName();
    // Integers of any width; ReadInteger refuses values beyond 32 bits.
    int64_t ReadInt64();
    int32_t ReadInteger();
    // A float, a date-time or an integer, as a double.
    double ReadFloat();
    bool ReadBoolean();
    std::string ReadString();
    std::string ReadIdent();
    std::vector<std::string> ReadSet();
    std::string ReadBinary();
    // Reads past the next value, whatever its type.
    void SkipValue();

    [[noreturn]] static void InvalidValue();

private:
    void Expect(TValueType type);
    uint8_t ReadByte();
    std::string ReadBytes(int64_t count);
    std::string ReadShort();
    void SkipValue(int depth);

    TStream& stream_;
    int maxDepth_;
};

} // namespace rtl
