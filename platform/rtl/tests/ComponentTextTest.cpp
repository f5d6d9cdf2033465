/*
 * Converts components between their binary stream form and an editable text form, and checks that
 * the two agree byte for byte. Property values are recorded with a TWriter, wrapped into a
 * component stream by a stand-alone component class, and passed through the converters in either
 * direction. The expected bytes come from the same writer calls, so a test describes values rather
 * than hand-made encodings. The later tests feed in malformed text and damaged binaries and expect
 * an error instead of a partial result.
 */
#include "platform/rtl/ComponentText.h"

#include "platform/rtl/Classes.h"
#include "platform/rtl/PropStreams.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace rtl;

namespace {

// A component whose state is whatever the test writes with a TWriter.
class TRecordedComponent : public TComponent {
public:
    // The name registered here, not the C++ class name, is the one that goes into the stream and
    // follows "object" in the text. Texts in these tests therefore say TTableDef.
    static TPersistentClass StaticClass() {
        return DefineClass<TRecordedComponent, TComponent>("TTableDef");
    }
    TPersistentClass ClassType() const override { return StaticClass(); }

    void WriteState(TStream& stream) const override { stream.WriteString(State); }
    // Takes everything the stream holds as the state, without parsing it. This relies on being
    // given a stream that contains this component's state and nothing else, with its position at
    // the start.
    void ReadState(TStream& stream) override {
        State.resize(static_cast<size_t>(stream.GetSize()));
        stream.ReadBuffer(State.data(), stream.GetSize());
    }

    std::string State;
};

// Records the properties that the callback writes and then closes the property list. The callback
// must close the lists and collections it opens itself, but not the outer list, or the state would
// carry one end marker too many.
std::string StateOf(const std::function<void(TWriter&)>& write) {
    TMemoryStream stream;
    TWriter writer(stream);
    write(writer);
    writer.WriteListEnd();
    return stream.DataString();
}

// Wraps a raw state into a complete component stream with a name. The state is copied in
// unchecked, which lets the tests build damaged streams as easily as valid ones.
std::string BinaryOf(const std::string& name, const std::string& state) {
    TRecordedComponent c;
    c.Name = name;
    c.State = state;
    TMemoryStream stream;
    WriteComponent(stream, c);
    return stream.DataString();
}

// Each call uses fresh streams, so a conversion that throws leaves nothing behind for the next
// case.
std::string ToText(const std::string& binary) {
    TMemoryStream in(binary), out;
    ObjectBinaryToText(in, out);
    return out.DataString();
}

std::string ToBinary(const std::string& text) {
    TMemoryStream in(text), out;
    ObjectTextToBinary(in, out);
    return out.DataString();
}

// The state a table definition writes: every kind of value the definitions
// use, in the nesting they use.
std::string TableDefState() {
    return StateOf([](TWriter& w) {
        w.WritePropName("TableID");
        w.WriteInteger(3);
        w.WritePropName("OwnerFlag");
        w.WriteInteger(48);
        w.WritePropName("TableName");
        w.WriteString("message");
        w.WritePropName("Password");
        // Needs all the escapes of the text form at once: the quote is doubled, and the two
        // line-end characters and the control character become #13#10#1 outside the quotes.
        w.WriteString("it's\r\n\x01");
        w.WritePropName("CreationDate");
        // The text form marks a date with a trailing "d", as in 45292.75d. Without it the value
        // would read back as a plain float, which has a different type byte.
        w.WriteDate(45292.75);
        w.WritePropName("Ratio");
        w.WriteFloat(-0.125);
        w.WritePropName("Encrypted");
        w.WriteBoolean(true);
        w.WritePropName("Memory");
        w.WriteBoolean(false);
        w.WritePropName("SortOrder");
        w.WriteIdent("soANSI");
        w.WritePropName("Options");
        w.WriteSet({"ixUnique", "ixDescending"});
        w.WritePropName("NoOptions");
        w.WriteSet({});
        w.WritePropName("Big");
        // Does not fit in 32 bits, so this covers the widest integer encoding.
        w.WriteInteger(INT64_C(-5000000000));
        w.WritePropName("Blob");
        // The explicit length is needed because the first byte is zero; a plain C string would end
        // there and give an empty value.
        w.WriteBinary(std::string("\x00\x7F\xFF", 3));
        w.WritePropName("Sizes");
        w.WriteListBegin();
        w.WriteInteger(1);
        w.WriteString("two");
        w.WriteListEnd();
        w.WritePropName("Owner");
        w.WriteValue(vaNil);
        w.WritePropName("InternalFields");
        // Holds two items, each a property list between WriteListBegin and WriteListEnd. The
        // second item has no properties and must still appear as "item end"; the last WriteListEnd
        // closes the collection itself.
        w.WriteCollectionBegin();
        w.WriteListBegin();
        w.WritePropName("FieldName");
        w.WriteString("messageKey");
        w.WritePropName("DataType");
        w.WriteIdent("ftString");
        w.WriteListEnd();
        w.WriteListBegin();
        w.WriteListEnd();
        w.WriteListEnd();
        w.WritePropName("KeyFields");
        w.WriteCollectionBegin();
        w.WriteListEnd();
    });
}

// The comparison is exact, so the indentation, the line breaks inside brackets and the final
// newline are all part of the expected format.
const char* const kTableDefText = R"(object Def1: TTableDef
  TableID = 3
  OwnerFlag = 48
  TableName = 'message'
  Password = 'it''s'#13#10#1
  CreationDate = 45292.75d
  Ratio = -0.125
  Encrypted = True
  Memory = False
  SortOrder = soANSI
  Options = [ixUnique, ixDescending]
  NoOptions = []
  Big = -5000000000
  Blob = {
    007FFF}
  Sizes = (
    1
    'two')
  Owner = nil
  InternalFields = <
    item
      FieldName = 'messageKey'
      DataType = ftString
    end
    item
    end>
  KeyFields = <>
end
)";

} // namespace

TEST(ComponentText, EveryKindOfValueBecomesTextAndTheTextGivesTheSameBytesBack) {
    std::string binary = BinaryOf("Def1", TableDefState());
    // Each direction is checked against a fixed value. A round trip alone would miss a mistake
    // that the writer and the parser make in the same way.
    EXPECT_EQ(ToText(binary), kTableDefText);
    EXPECT_EQ(ToBinary(kTableDefText), binary);

    // The bytes produced from text must also load as a real component, with the name kept apart
    // from the state.
    TMemoryStream stream(ToBinary(kTableDefText));
    TRecordedComponent back;
    ReadComponent(stream, back);
    EXPECT_EQ(back.Name, "Def1");
    EXPECT_EQ(back.State, TableDefState());
}

TEST(ComponentText, LongStringsAndBinariesSpanLinesAndReadBackWhole) {
    // Long enough to be split over several lines, with a quote and a tab placed inside so that
    // doubling and character codes have to work together with the splitting.
    std::string text(150, 'a');
    text[70] = '\'';
    text[140] = '\t';
    // 70 bytes make 140 hex digits, which also tests binary data longer than the three bytes used
    // above.
    std::string bytes(70, '\x5A');
    std::string binary = BinaryOf("", StateOf([&](TWriter& w) {
                                      w.WritePropName("Note");
                                      w.WriteString(text);
                                      w.WritePropName("Picture");
                                      w.WriteBinary(bytes);
                                  }));
    std::string asText = ToText(binary);
    // Searching backwards from position 0 can match only at the start, so this is a "starts with"
    // test. An empty name also drops the colon.
    EXPECT_EQ(asText.rfind("object TTableDef\n", 0), 0u) << asText; // no name
    // A split string closes its quote, adds a plus sign and goes on in the next line with a deeper
    // indent; the parser joins the pieces again.
    EXPECT_NE(asText.find("' +\n    '"), std::string::npos) << asText;
    EXPECT_EQ(ToBinary(asText), binary);
}

TEST(ComponentText, TextsWrittenByHandAreRead) {
    // Keywords in any case, strings joined with "+", numbers with a sign or
    // an exponent, blanks anywhere between tokens.
    std::string binary = ToBinary("OBJECT  T : TTableDef\n"
                                  "  A = 'x' + #65'y'\n"
                                  "  B = +7 C = 1E3 D = 2d\n"
                                  "  E = [ a ,b ]  F = {0a 0B}\n"
                                  "  G = true H = NIL\n"
                                  "  I = <ITEM X = 1 END item end>\n"
                                  "END");
    // The values show how the parser picks types. 'x' + #65'y' joins to "xAy" because character 65
    // is A, with the plus optional next to a character code. 1E3 is a float of 1000 since it has
    // an exponent, while +7 stays an integer and 2d is a date. Hex digits may be in either case
    // and separated by blanks.
    std::string expected = BinaryOf("T", StateOf([](TWriter& w) {
                                        w.WritePropName("A");
                                        w.WriteString("xAy");
                                        w.WritePropName("B");
                                        w.WriteInteger(7);
                                        w.WritePropName("C");
                                        w.WriteFloat(1000);
                                        w.WritePropName("D");
                                        w.WriteDate(2);
                                        w.WritePropName("E");
                                        w.WriteSet({"a", "b"});
                                        w.WritePropName("F");
                                        w.WriteBinary("\x0A\x0B");
                                        w.WritePropName("G");
                                        w.WriteBoolean(true);
                                        w.WritePropName("H");
                                        w.WriteValue(vaNil);
                                        w.WritePropName("I");
                                        w.WriteCollectionBegin();
                                        w.WriteListBegin();
                                        w.WritePropName("X");
                                        w.WriteInteger(1);
                                        w.WriteListEnd();
                                        w.WriteListBegin();
                                        w.WriteListEnd();
                                        w.WriteListEnd();
                                    }));
    EXPECT_EQ(binary, expected);
}

TEST(ComponentText, OneObjectIsReadAndTheStreamStandsAfterIt) {
    TMemoryStream in("object TTableDef A = 1 end\nobject TTableDef A = 2 end"), out;
    ObjectTextToBinary(in, out);
    ObjectTextToBinary(in, out);
    // Both conversions appended to the same stream and left the position at its end, so it has to
    // go back before reading.
    out.SetPosition(0);
    TRecordedComponent first, second;
    ReadComponent(out, first);
    ReadComponent(out, second);
    // The second state holds only its own property. This also shows that reading the first
    // component stops at its end, although ReadState takes all that it is given.
    EXPECT_EQ(second.State, StateOf([](TWriter& w) {
                  w.WritePropName("A");
                  w.WriteInteger(2);
              }));
}

TEST(ComponentText, MalformedTextIsRefusedWithItsLine) {
    struct Case {
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        {"", "'object' expected on line 1"},
        {"inherited X: TTableDef end", "'object' expected on line 1"},
        {"object X: end", "Identifier expected on line 1"},
        {"object TTableDef\n  A = 1\n", "'end' expected on line 3"},
        {"object TTableDef\n  A 1\nend", "'=' expected on line 2"},
        {"object TTableDef\n  A =\nend", "Property value expected on line 3"},
        {"object TTableDef A = 'open\nend", "Unterminated string on line 1"},
        {"object TTableDef A = #256 end", "Invalid character code on line 1"},
        {"object TTableDef A = 'x' + 1 end", "String expected on line 1"},
        {"object TTableDef A = 99999999999999999999 end", "Integer out of range on line 1"},
        {"object TTableDef A = 1e999 end", "Invalid number on line 1"},
        {"object TTableDef A = 12abc end", "Invalid number on line 1"},
        {"object TTableDef A = - end", "Invalid number on line 1"},
        {"object TTableDef A = [a, ] end", "Identifier expected on line 1"},
        {"object TTableDef A = [a b] end", "']' expected on line 1"},
        {"object TTableDef A = (1 2 end", "Property value expected on line 1"},
        {"object TTableDef A = (1 2", "')' expected on line 1"},
        {"object TTableDef A = <x> end", "'item' expected on line 1"},
        {"object TTableDef A = <item B = 1> end", "Identifier expected on line 1"},
        {"object TTableDef A = {0A0} end", "Invalid binary value on line 1"},
        {"object TTableDef A = {0G} end", "Invalid binary value on line 1"},
        {"object TTableDef A = {0A", "'}' expected on line 1"},
        {"object TTableDef A = ; end", "Invalid character on line 1"},
        {"object TTableDef A. = 1 end", "Invalid identifier on line 1"},
        {"object TTableDef " + std::string(256, 'n') + " = 1 end", "Identifier too long on line 1"},
        {"object TTableDef A = " + std::string(100, '(') + "1" + std::string(100, ')') + " end",
         "Values nested too deeply on line 1"},
    };
    // The exception is caught by hand because EXPECT_THROW checks the type alone, and the message
    // with its line number matters here. Text that is accepted must fail the test explicitly, or
    // the missing exception would go unnoticed.
    for (const Case& c : cases) {
        try {
            ToBinary(c.text);
            ADD_FAILURE() << "accepted: " << c.text.substr(0, 60);
        } catch (const EParserError& e) {
            EXPECT_EQ(e.Message, c.message) << c.text.substr(0, 60);
        }
    }
}

TEST(ComponentText, DamagedOrUnwritableBinariesAreRefused) {
    std::string good = BinaryOf("D", StateOf([](TWriter& w) {
                                    w.WritePropName("A");
                                    w.WriteInteger(1);
                                }));
    std::string badSignature = good;
    // Changes the last of the first four bytes, so a check that looks only at the beginning of the
    // signature would let it through.
    badSignature[3] = '1';
    // The extra byte is added after the end marker written by StateOf, so it lies inside the
    // component's state but behind its property list.
    std::string trailing = BinaryOf("D", StateOf([](TWriter& w) {
                                             w.WritePropName("A");
                                             w.WriteInteger(1);
                                         }) + "x");
    // Some of these are well-formed as bytes but have no text that would read back the same, such
    // as NaN or a component name with a blank. In the last case 100 lists open and 101 end markers
    // follow, one for each list and one for the properties; the markers balance, so only the
    // nesting depth is wrong.
    const std::string cases[] = {
        badSignature,
        good.substr(0, good.size() - 1),
        trailing,
        BinaryOf("D", std::string("\x01"
                                  "A"
                                  "\x05",
                                  3)),         // a type the form does not have
        BinaryOf("D", StateOf([](TWriter& w) { // an enumeration that is no identifier
                     w.WritePropName("A");
                     w.WriteIdent("two words");
                 })),
        BinaryOf("D", StateOf([](TWriter& w) { // a property that would read as the end
                     w.WritePropName("end");
                     w.WriteInteger(1);
                 })),
        BinaryOf("D", StateOf([](TWriter& w) {
                     w.WritePropName("A");
                     w.WriteFloat(std::numeric_limits<double>::quiet_NaN());
                 })),
        BinaryOf("bad name", StateOf([](TWriter&) {})),
        BinaryOf("D", std::string("\x01"
                                  "A") +
                          std::string(100, '\x01') + std::string(101, '\0')),
    };
    for (const std::string& binary : cases)
        EXPECT_THROW(ToText(binary), EReadError) << testing::PrintToString(binary);
}
