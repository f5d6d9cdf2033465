// The binary form: its exact bytes, round trips of every node kind and
// value type, and refusal of damaged data.
#include "XmlTestUtil.h"

#include "platform/rtl/Streams.h"

using namespace xml;
using xmltest::Msg;
using xmltest::Parse;
using xmltest::RaisedMessage;

namespace {

// Takes ints so that values above 127 can be listed without a narrowing error; each is cut to its
// low byte.
std::string Bytes(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes)
        s += static_cast<char>(b);
    return s;
}

// The header and a stored name table without names in one bucket: loading
// it gives a document whose table holds only the predefined names, so what
// it writes is the same in every run.
const std::string EmptyTableHeader =
    std::string(XmlBinarySignature) + Bytes({0, 0, 0, 0, /*names*/ 0, /*buckets*/ 1, 0});

IXmlDocumentPtr FreshDocument() {
    IXmlDocumentPtr doc = MakeXmlDocument();
    // After the header come the document's attribute count and child count, both zero. Names added
    // later therefore get ids from 5 on, after the five predefined ones.
    doc->LoadBinaryFromString(EmptyTableHeader + Bytes({/*attributes*/ 0, /*children*/ 0}));
    return doc;
}

// Gives the message of the error raised by loading data, or "" if it loads.
std::string ReadError(const std::string& data) {
    return RaisedMessage([&] { MakeXmlDocument()->LoadBinaryFromString(data); });
}

// Russian for "Data read error."; the tests pass it through Msg before comparing.
const std::string BadData = "Ошибка чтения данных.";

} // namespace

TEST(XmlBinary, WritesTheSignatureAndTheNameTable) {
    IXmlDocumentPtr doc = FreshDocument();
    doc->AppendElement("r")->SetAttrString("a", "v");
    // The last byte is the name count: five predefined names, then "r" with id 5 and "a" with id
    // 6. Each name follows as a length byte and its characters.
    std::string expected = std::string(XmlBinarySignature) + Bytes({0, 0, 0, 0, 7});
    for (const char* name : {"#text", "#cdata-section", "#comment", "#document", "xml", "r", "a"})
        expected += static_cast<char>(std::string(name).size()) + std::string(name);
    // One bucket, one of them filled, its index 0, and seven ids in it.
    expected += Bytes({1, 1, 0, 7});
    // Ids inside a bucket are plain four-byte integers, low byte first, not compact ones.
    for (int id = 0; id < 7; ++id)
        expected += Bytes({id, 0, 0, 0});
    // The document has no attributes and one child: an element with name id 5, no value, and one
    // attribute with name id 6. 0x81 0x00 is the compact form of 256, the string type, followed by
    // length 1 and "v".
    expected += Bytes({0, 1, /*element*/ 1, 5, /*empty value*/ 0, /*attributes*/ 1, 6, 0x81, 0x00,
                       1, 'v', /*children*/ 0});
    EXPECT_EQ(doc->GetBinaryXml(), expected);
}

// Up to 127 a length is one byte. Two bytes hold the high part with 0x80 added, then the low part:
// 300 is 0x012C, hence 0x81 0x2C. 0x7F00 would start with 0xFF that way, which is the mark of the
// five-byte form, so from there on 0xFF and four bytes, low byte first, are used.
TEST(XmlBinary, CompactIntegersHaveOneTwoOrFiveBytes) {
    struct Case {
        int32_t length;
        std::string encoded;
    } cases[] = {
        {0, Bytes({0x00})},
        {127, Bytes({0x7F})},
        {128, Bytes({0x80, 0x80})},
        {300, Bytes({0x81, 0x2C})},
        {0x7EFF, Bytes({0xFE, 0xFF})},
        {0x7F00, Bytes({0xFF, 0x00, 0x7F, 0x00, 0x00})},
        // Beyond 15 bits a first byte below 0xFF would lose the top bit.
        {0x8000, Bytes({0xFF, 0x00, 0x80, 0x00, 0x00})},
        {0xFEFF, Bytes({0xFF, 0xFF, 0xFE, 0x00, 0x00})},
    };
    for (const Case& c : cases) {
        IXmlDocumentPtr doc = FreshDocument();
        std::string text(c.length, 'x');
        doc->AppendText(text);
        // One child: a text node holding a string variant (type 256) of that length.
        std::string tail = Bytes({1, 3, 0x81, 0x00}) + c.encoded + text;
        std::string binary = doc->GetBinaryXml();
        // Only the end is compared, as the signature and name table come before it.
        EXPECT_TRUE(binary.ends_with(tail)) << c.length;
        IXmlDocumentPtr back = MakeXmlDocument();
        back->LoadFromString(binary);
        EXPECT_EQ(back->GetChildNodes()->GetItem(0)->GetText(), text);
    }
    // -1, the id of the empty name, takes the five-byte form.
    IXmlDocumentPtr doc = FreshDocument();
    // The expected tail reads: one child, an element, the five bytes of -1, then no value, no
    // attributes and no children.
    doc->AppendElement("");
    EXPECT_TRUE(
        doc->GetBinaryXml().ends_with(Bytes({1, 1, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0})));
    IXmlDocumentPtr back = MakeXmlDocument();
    back->LoadFromString(doc->GetBinaryXml());
    EXPECT_EQ(back->GetChildNodes()->GetItem(0)->GetNodeNameID(), -1);
}

// Each value is stored twice, as an attribute and as the value of a text node, and must come back
// equal from both places.
TEST(XmlBinary, EveryValueTypeKeepsItsType) {
    std::vector<TVariant> values = {
        TVariant(),
        TVariant::Null(),
        TVariant::Of(rtl::varSmallint, -12345),
        TVariant(-2000000000),
        TVariant::OfFloat(rtl::varSingle, 1.5),
        TVariant(3.141592653589793),
        TVariant::Currency(-123456789),
        TVariant::Date(45000.25),
        TVariant(std::u16string(u"\u010Ce\u0161tina \u0416")),
        TVariant(true),
        TVariant(false),
        TVariant::Of(rtl::varShortInt, -100),
        TVariant::Of(rtl::varByte, 200),
        TVariant::Of(rtl::varWord, 60000),
        TVariant::Of(rtl::varLongWord, 4000000000LL),
        TVariant(int64_t{-9000000000000000000}),
        TVariant(std::string("8-bit \xE8")),
        TVariant(std::vector<uint8_t>{0, 1, 255}),
    };
    IXmlDocumentPtr doc = MakeXmlDocument("r");
    IXmlNodePtr r = doc->GetDocumentElement();
    // The leading letter makes "a0", "a1" and so on, since a name may not start with a digit.
    auto name = [](size_t i) { return std::string(1, 'a').append(std::to_string(i)); };
    for (size_t i = 0; i < values.size(); ++i) {
        r->SetAttrVar(name(i), values[i]);
        // The text node is created with an empty string first, and SetVarValue then replaces both
        // value and type.
        r->AppendText("")->SetVarValue(values[i]);
    }
    doc->SetAttrInt("on-the-document", 1);
    IXmlDocumentPtr back = MakeXmlDocument();
    back->LoadFromString(doc->GetBinaryXml());
    IXmlNodePtr b = back->GetDocumentElement();
    for (size_t i = 0; i < values.size(); ++i) {
        // The default differs from all the listed values, so a lost attribute fails the comparison
        // instead of passing by chance.
        EXPECT_EQ(b->GetAttrVar(name(i), TVariant("absent")), values[i]) << i;
        EXPECT_EQ(b->GetChildNodes()->GetItem(static_cast<int32_t>(i))->GetVarValue(), values[i])
            << i;
    }
    EXPECT_EQ(back->GetAttrInt("on-the-document", 0), 1);
    // True is stored with all bits set.
    IXmlDocumentPtr flag = FreshDocument();
    flag->AppendText("")->SetVarValue(TVariant(true));
    // Kind 3 is a text node and 11 the boolean type; the value takes two bytes.
    EXPECT_TRUE(flag->GetBinaryXml().ends_with(Bytes({3, 11, 0xFF, 0xFF})));
}

TEST(XmlBinary, DocumentsRoundTripWithEveryNodeKind) {
    // The comment holds the single byte 0xE8, which is U+010D in windows-1250, so the pass with
    // UTF-16 strings has a character outside ASCII to convert.
    IXmlDocumentPtr doc = Parse("<?xml version='1.0' encoding='windows-1250'?><!--\xE8-->"
                                "<r a='1'>t<e>v</e><![CDATA[c]]><?p d?><!--m--></r>",
                                true);
    IXmlNodePtr r = doc->GetDocumentElement();
    r->FindChildElement("e")->SetVarValue(TVariant(7)); // a typed element value
    for (int32_t options : {0, XmlBinaryUnicodeStrings}) {
        rtl::TMemoryStream stream;
        stream.WriteString("prefix");
        doc->SaveBinaryToStream(stream, options);
        // Skips the six bytes of "prefix": the reader has to start at the stream's current
        // position, not at its beginning.
        stream.SetPosition(6);
        IXmlDocumentPtr back = MakeXmlDocument();
        // GetXml takes its layout from this setting, and the comparison below needs the compact
        // one.
        back->SetKeepWhitespace(true);
        back->LoadFromStream(stream);
        EXPECT_EQ(back->GetXml(), doc->GetXml()) << options;
        // The XML text shows "7" for a number and a string alike, so the type is checked
        // separately.
        EXPECT_EQ(back->GetDocumentElement()->FindChildElement("e")->GetDataType(),
                  rtl::varInteger);
        // The XML declaration is kept as a child node named "xml" whose attributes can be read.
        EXPECT_EQ(back->NeedChild("xml")->GetAttrString("encoding", ""), "windows-1250");
    }
    // With UTF-16 option strings the comment's text is stored as UTF-16.
    rtl::TMemoryStream unicode;
    doc->SaveBinaryToStream(unicode, XmlBinaryUnicodeStrings);
    // Kind 8 is a comment, 1 its length in UTF-16 units, and 0x0D 0x01 the unit U+010D, low byte
    // first.
    EXPECT_NE(unicode.DataString().find(Bytes({8, 1, 0x0D, 0x01})), std::string::npos);
}

TEST(XmlBinary, AnElementWithValueAndChildrenStoresItsChildren) {
    IXmlDocumentPtr doc = FreshDocument();
    IXmlNodePtr r = doc->AppendElement("r");
    r->SetVarValue(TVariant(5));
    r->AppendText("from children"); // the value stays but is not the element's content
    // The element's value 5 is written as empty (the first 0). After no attributes and one child
    // comes a text node with a string of 13 bytes, the length of "from children".
    EXPECT_TRUE(doc->GetBinaryXml().ends_with(Bytes({1, 5, /*empty*/ 0, 0, 1, 3, 0x81, 0x00, 13}) +
                                              "from children"));
    IXmlDocumentPtr back = MakeXmlDocument();
    back->LoadFromString(doc->GetBinaryXml());
    EXPECT_EQ(back->GetDocumentElement()->GetText(), "from children");
}

TEST(XmlBinary, WritingRefusesADocumentInsideADocument) {
    IXmlDocumentPtr doc = MakeXmlDocument("r");
    // Appending the inner document raises nothing; the refusal comes when the tree is written.
    doc->GetDocumentElement()->AppendChild(MakeXmlDocument("inner"));
    // The message says "Error writing binary XML: invalid node type".
    EXPECT_EQ(RaisedMessage([&] { doc->GetBinaryXml(); }),
              Msg("Ошибка записи двоичного XML: некорректный тип узла"));
}

TEST(XmlBinary, DamagedDataEndsInTheReadErrors) {
    // Russian for "Error reading binary XML: invalid node type"; the next message is "Error
    // reading value: invalid type."
    const std::string nodeKind = Msg("Ошибка чтения двоичного XML: некорректный тип узла");
    const std::string valueType = Msg("Ошибка чтения значения: некорректный тип.");
    const std::string badData = Msg(BadData.c_str());
    const std::string header = EmptyTableHeader;
    // Each entry spoils one field. After the header come the document's attribute count, its child
    // count and the first child's kind, so {0, 1, 9, 0} announces one child of kind 9. Counts use
    // the compact form: 0xFF and then FF FF FF 7F is 0x7FFFFFFF, five times 0xFF is -1, and 0xFE
    // 0xFF announces 0x7EFF characters where a single one follows.
    struct Case {
        const char* what;
        std::string data;
        std::string message;
    } cases[] = {
        {"node kind 9", header + Bytes({0, 1, 9, 0}), nodeKind},
        {"node kind 0", header + Bytes({0, 1, 0, 0}), nodeKind},
        {"node kind 2", header + Bytes({0, 1, 2, 0}), nodeKind},
        {"value type 9", header + Bytes({0, 1, 3, 9}), valueType},
        {"value type 257", header + Bytes({0, 1, 3, 0x81, 0x01}), valueType},
        {"no signature", "< binary-xmX >" + Bytes({0, 0, 0, 0, 0, 1, 0, 0, 0}), badData},
        {"huge child count", header + Bytes({0, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 3, 0}), badData},
        {"negative count", header + Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), badData},
        {"huge string", header + Bytes({0, 1, 4, 0xFE, 0xFF, 'x'}), badData},
        {"huge name count", std::string(XmlBinarySignature) + Bytes({0, 0, 0, 0, 0xFE, 0xFF}),
         badData},
        {"no buckets", std::string(XmlBinarySignature) + Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0}),
         badData},
        {"too many buckets",
         std::string(XmlBinarySignature) + Bytes({0, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0x40, 0, 0, 0}),
         badData},
        {"bucket index out of range",
         std::string(XmlBinarySignature) + Bytes({0, 0, 0, 0, 1, 1, 'a', 2, 1, 2, 1, 0, 0, 0, 0}),
         badData},
        {"id out of range",
         std::string(XmlBinarySignature) + Bytes({0, 0, 0, 0, 1, 1, 'a', 2, 1, 0, 1, 1, 0, 0, 0}),
         badData},
        {"more filled buckets than buckets",
         std::string(XmlBinarySignature) + Bytes({0, 0, 0, 0, 0, 1, 2, 0, 0, 0, 0}), badData},
        {"element name id out of range", header + Bytes({0, 1, 1, 100, 0, 0, 0}), badData},
        {"attribute name id out of range", header + Bytes({1, 0x20, 0}), badData},
        {"truncated value", header + Bytes({0, 1, 3, 3, 1, 2}), badData},
        {"truncated after a node", header + Bytes({0, 2, 3, 0}), badData},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadError(c.data), c.message) << c.what;
    // Every truncation of a real document fails cleanly.
    std::string good = Parse("<r a='1'><e>t</e><![CDATA[c]]><?p d?></r>")->GetBinaryXml();
    // Stops one byte short of the full length, which would load. Which error is raised may vary
    // with the cut, so the test asks only that there is one.
    for (size_t n = 0; n < good.size(); ++n)
        EXPECT_NE(ReadError(good.substr(0, n)), "") << n;
    // The same checks hold when reading from a stream.
    rtl::TMemoryStream stream(header + Bytes({0, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 3, 0}));
    EXPECT_EQ(RaisedMessage([&] { MakeXmlDocument()->LoadFromStream(stream); }), badData);
}

// Each level alone could hold its count in the bytes that remain, but not
// all of them together: the reader refuses before it sizes the lists.
TEST(XmlBinary, NestedCountsMustFitTheDataTogether) {
    // The document has no attributes and one child, the outermost of the 100 elements.
    std::string data = EmptyTableHeader + Bytes({0, 1});
    // 0xFF 0x00 0x00 0x04 0x00 is 0x40000, or 262144. A text node without a value takes two bytes,
    // so one level needs 524288 bytes and fits the 1048576 appended below; a hundred levels would
    // need over 52 million.
    for (int level = 0; level < 100; ++level) // element "xml" announcing 0x40000 children
        data += Bytes({1, 4, 0, 0, 0xFF, 0x00, 0x00, 0x04, 0x00});
    data += std::string(1 << 20, '\0');
    // The message matters: the filler is zeros, and a reader that went on to them would report
    // node kind 0 with the node type error instead.
    EXPECT_EQ(ReadError(data), Msg(BadData.c_str()));
    // One level of that size loads.
    std::string one = EmptyTableHeader + Bytes({0, 1, 1, 4, 0, 0, 0xFF, 0x00, 0x00, 0x04, 0x00});
    // Supplies exactly the announced number of children, so that the count alone is shown to be
    // acceptable.
    for (int i = 0; i < 0x40000; ++i)
        one += Bytes({3, 0}); // a text node with an empty value
    IXmlDocumentPtr doc = MakeXmlDocument();
    doc->LoadBinaryFromString(one);
    EXPECT_EQ(doc->GetDocumentElement()->GetChildNodes()->GetCount(), 0x40000);
}

TEST(XmlBinary, NestingDepthIsLimited) {
    auto nested = [](int depth) {
        std::string data = EmptyTableHeader + Bytes({0});
        // The leading 1 of each group is the child count of the element before it, or of the
        // document in the first round.
        for (int i = 0; i < depth; ++i)
            data += Bytes({1, 1, 4, 0, 0}); // one child: element "xml", no value or attributes
        // The innermost element's child count; without it the data would end too early.
        data += Bytes({0});
        return data;
    };
    // Exactly XmlMaxDepth elements still load, and one more is refused, which pins the limit from
    // both sides.
    EXPECT_EQ(ReadError(nested(XmlMaxDepth)), "");
    // Russian for "The permitted nesting depth of elements is exceeded"; the text writer applies
    // the same XmlMaxDepth.
    EXPECT_EQ(ReadError(nested(XmlMaxDepth + 1)),
              Msg("Превышена допустимая глубина вложенности элементов"));
}
