/*
 * Checks the byte format of single property values, written by a TWriter and read by a TReader
 * over memory streams. Each value starts with a type byte, which lets a reader verify the type it
 * was asked for or skip a value without knowing it. Damaged or overlong data has to end in an
 * exception.
 */
#include "platform/rtl/PropStreams.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace rtl;

namespace {
// Returns exactly what the callback wrote, with no end marker added, so the results can be
// compared with literal bytes.
std::string Bytes(const std::function<void(TWriter&)>& write) {
    TMemoryStream stream;
    TWriter writer(stream);
    write(writer);
    return stream.DataString();
}
} // namespace

TEST(PropStreams, IntegersTakeTheSmallestWidthAndReadBackSigned) {
    struct Case {
        int64_t value;
        std::string bytes;
    };
    // The type byte comes first, then the value with its low byte first: 70000 is 0x11170 and
    // gives 70 11 01 00. -129 is just below the signed byte range and takes two bytes. Literals
    // with zero bytes need an explicit length.
    const Case cases[] = {
        {0, std::string("\x02\x00", 2)},
        {-1, "\x02\xFF"},
        {127, "\x02\x7F"},
        {-129, "\x03\x7F\xFF"},
        {70000, std::string("\x04\x70\x11\x01\x00", 5)},
        {INT64_C(-5000000000), std::string("\x13\x00\x0E\xFA\xD5\xFE\xFF\xFF\xFF", 9)},
    };
    for (const Case& c : cases) {
        std::string bytes = Bytes([&](TWriter& w) { w.WriteInteger(c.value); });
        EXPECT_EQ(bytes, c.bytes) << c.value;
        TMemoryStream stream(bytes);
        TReader reader(stream);
        EXPECT_EQ(reader.ReadInt64(), c.value);
    }
    // 2 to the power of 40 is valid in the stream but too large for ReadInteger, which must refuse
    // it rather than cut it off.
    TMemoryStream big(Bytes([](TWriter& w) { w.WriteInteger(INT64_C(1) << 40); }));
    TReader reader(big);
    EXPECT_THROW(reader.ReadInteger(), EReadError);
}

TEST(PropStreams, EveryKindOfValueRoundTripsAndCanBeSkipped) {
    // 300 characters are more than a one-byte length can count, so this needs the long string
    // form.
    std::string longText(300, 'x');
    std::string bytes = Bytes([&](TWriter& w) {
        w.WriteString("short");
        w.WriteString(longText);
        w.WriteIdent("rpaCenter");
        w.WriteBoolean(true);
        w.WriteSet({"fsBold", "fsItalic"});
        w.WriteBinary(std::string("\0\1\2", 3));
        w.WriteCollectionBegin();
        w.WriteListBegin();
        w.WritePropName("Size");
        w.WriteInteger(12);
        w.WriteListEnd();
        w.WriteListEnd();
        w.WriteInteger(7);
    });
    {
        TMemoryStream stream(bytes);
        TReader r(stream);
        EXPECT_EQ(r.ReadString(), "short");
        EXPECT_EQ(r.ReadString(), longText);
        EXPECT_EQ(r.ReadIdent(), "rpaCenter");
        EXPECT_TRUE(r.ReadBoolean());
        EXPECT_EQ(r.ReadSet(), (std::vector<std::string>{"fsBold", "fsItalic"}));
        EXPECT_EQ(r.ReadBinary(), std::string("\0\1\2", 3));
        r.ReadCollectionBegin();
        r.ReadListBegin();
        EXPECT_EQ(r.ReadPropName(), "Size");
        EXPECT_EQ(r.ReadInteger(), 12);
        r.ReadListEnd();
        r.ReadListEnd();
        EXPECT_EQ(r.ReadInteger(), 7);
    }
    TMemoryStream stream(bytes);
    TReader r(stream);
    // Seven skips pass the two strings, the identifier, the boolean, the set, the binary and the
    // whole collection with its nested item. Reading 7 afterwards proves that each skip ended
    // exactly at the next value.
    for (int i = 0; i < 7; ++i)
        r.SkipValue();
    EXPECT_EQ(r.ReadInteger(), 7);
}

TEST(PropStreams, FloatsAndDatesKeepEveryBitAndIntegersReadAsFloats) {
    std::string bytes = Bytes([](TWriter& w) {
        w.WriteFloat(0.1);
        w.WriteDate(45292.75);
        w.WriteFloat(-0.0);
        w.WriteInteger(-3);
    });
    // One type byte and the eight bytes of the double 0.1, lowest first. The next value therefore
    // starts at index 9 with its own type byte.
    EXPECT_EQ(bytes.substr(0, 9), std::string("\x15\x9A\x99\x99\x99\x99\x99\xB9\x3F", 9));
    EXPECT_EQ(static_cast<uint8_t>(bytes[9]), vaDate);
    TMemoryStream stream(bytes);
    TReader r(stream);
    EXPECT_EQ(r.ReadFloat(), 0.1);
    EXPECT_EQ(r.ReadFloat(), 45292.75);
    // Minus zero compares equal to zero, so only the sign bit shows that it was kept.
    EXPECT_TRUE(std::signbit(r.ReadFloat()));
    EXPECT_EQ(r.ReadFloat(), -3.0);
    TMemoryStream again(bytes);
    TReader skipper(again);
    for (int i = 0; i < 3; ++i)
        skipper.SkipValue();
    EXPECT_EQ(skipper.ReadInteger(), -3);
    // Leaves the type byte and four of the eight value bytes.
    TMemoryStream cut(bytes.substr(0, 5));
    TReader cutReader(cut);
    EXPECT_THROW(cutReader.ReadFloat(), EReadError);
}

TEST(PropStreams, DamagedDataIsRefused) {
    const std::string cases[] = {
        std::string("\x05", 1),                     // a type this form does not have
        "\x06\x09short",                            // a string longer than the stream
        std::string("\x0C\xFF\xFF\xFF\x7F", 5),     // a long string of 2 GB
        std::string("\x0A\x10\x00\x00\x00", 5),     // binary data beyond the end
        "\x0B\x06fsBold",                           // a set without its end
        std::string("\x0E\x01\x04Size\x02\x0C", 8), // a collection without its ends
        "",
    };
    for (const std::string& bytes : cases) {
        TMemoryStream stream(bytes);
        TReader reader(stream);
        EXPECT_THROW(reader.SkipValue(), EReadError) << testing::PrintToString(bytes);
    }
    // Nesting deeper than the reader allows.
    std::string deep(100, '\x01');
    // Every list is closed again, so the data is refused only for exceeding the limit of 16 levels
    // given to the reader.
    TMemoryStream stream(deep + std::string(100, '\0'));
    TReader reader(stream, 16);
    EXPECT_THROW(reader.SkipValue(), EReadError);
    // A value of another type than asked for.
    TMemoryStream text(Bytes([](TWriter& w) { w.WriteString("12"); }));
    TReader textReader(text);
    EXPECT_THROW(textReader.ReadInteger(), EReadError);
}

TEST(PropStreams, NamesLongerThanALengthByteAreRefused) {
    TMemoryStream stream;
    TWriter writer(stream);
    // A length byte reaches 255, so 256 is the shortest name that must fail; a shortened length
    // would make the following bytes unreadable.
    EXPECT_THROW(writer.WritePropName(std::string(256, 'n')), EWriteError);
}
