// The XML tree: the forgiving parser, the writer, and the character rules
// that make every written value read back unchanged and every written text
// well-formed XML.
#include "richtext/xml/RPXMLTree.h"

#include "platform/rtl/CodePage.h"

#include <gtest/gtest.h>

using namespace richtext;

namespace {

std::unique_ptr<TXMLTree> Parse(std::string_view text) {
    auto tree = std::make_unique<TXMLTree>("windows-1250");
    tree->Parse(text, 0);
    return tree;
}

// A tree with the root "r" holding one "v" whose value is Value.
std::string WriteValue(const std::string& encoding, std::string value, uint8_t kind) {
    TXMLTree tree(encoding);
    TXMLTag* v = tree.Items.AddTag("r", &tree, &tree)->AddChild("v", 0);
    v->Value = std::move(value);
    v->ValueKind = kind;
    return tree.SaveToString(false);
}

std::u16string ReadValue(const std::string& text) {
    auto tree = Parse(text);
    const TXMLTag* r = tree->Items.FindTag("r");
    return r && r->Items.Count() ? r->Items.GetTag(0)->GetWideValue() : u"<none>";
}

std::string Raw16(std::u16string_view s) {
    std::string raw;
    for (char16_t c : s)
        raw += {char(c & 0xFF), char(c >> 8)};
    return raw;
}

} // namespace

TEST(RPXMLTree, EmptyElementsWithAndWithoutBlankBeforeSlash) {
    for (const char* text : {"<r><e a=\"1\"/></r>", "<r><e a=\"1\" /></r>"}) {
        auto tree = Parse(text);
        const TXMLTag* e = tree->Items.GetTag(0)->Items.GetTag(0);
        EXPECT_EQ(e->Name, "e");
        ASSERT_EQ(e->Attributes.Count(), 1);
        EXPECT_EQ(e->Attributes.GetAttr(0)->Value, "1");
        EXPECT_EQ(e->Items.Count(), 0);
    }
}

TEST(RPXMLTree, TextRunsReplaceAndLeavesKeepTheirBlanks) {
    auto tree = Parse("<r>\r\n\t<a> x &amp; y&#9;</a>\r\n</r>\r\n");
    const TXMLTag* r = tree->Items.GetTag(0);
    EXPECT_EQ(r->GetUTF8Value(), " ");
    EXPECT_EQ(r->Items.GetTag(0)->GetUTF8Value(), " x & y\t");
    EXPECT_EQ(tree->GetUTF8Value(), " ");
}

TEST(RPXMLTree, ForgivingParseKeepsWhatWasBuilt) {
    // Closing tags close whatever is open; unterminated markup ends the
    // parse; a closing tag with nothing open ends it too.
    auto tree = Parse("<r><a></b><c>text</c></r></r><late/>");
    const TXMLTag* r = tree->Items.GetTag(0);
    ASSERT_EQ(r->Items.Count(), 2);
    EXPECT_EQ(r->Items.GetTag(1)->GetUTF8Value(), "text");
    EXPECT_EQ(tree->Items.Count(), 1);
    EXPECT_TRUE(tree->ParseError.empty());
    EXPECT_EQ(Parse("<r><a x=\"1\"")->Items.GetTag(0)->Items.Count(), 0);
    EXPECT_EQ(Parse("<!DOCTYPE r><r/>")->Items.GetTag(0)->Name, "!DOCTYPE");
    auto cdata = Parse("<r><![cdata[a <b> &amp;]]></r>");
    EXPECT_EQ(cdata->Items.GetTag(0)->GetUTF8Value(), "a <b> &amp;");
    EXPECT_TRUE(cdata->Items.GetTag(0)->IsCDATA);
}

TEST(RPXMLTree, AttributeValuesRoundTrip) {
    TXMLTree tree("windows-1250");
    TXMLTag* r = tree.Items.AddTag("r", &tree, &tree);
    r->AddAttr("a", "say \"<x> & y\"\ttab");
    const std::string text = tree.SaveToString(false);
    EXPECT_NE(text.find("a=\"say &quot;&lt;x&gt; &amp; y&quot;&#9;tab\""), std::string::npos);
    EXPECT_EQ(Parse(text)->Items.GetTag(0)->Attributes.FindAttr("A")->Value,
              "say \"<x> & y\"\ttab");
}

TEST(RPXMLTree, WrittenLayout) {
    TXMLTree tree("windows-1250");
    TXMLTag* r = tree.Items.AddTag("book", &tree, &tree);
    r->AddChild("style", 0)->AddChild("font", 0)->AddAttr("name", "Normal");
    r->AddChild("document", 0)->AddChild("text", 0)->Value = "Ahoj";
    EXPECT_EQ(tree.SaveToString(true),
              "<?xml version=\"1.0\" encoding=\"windows-1250\"?>\r\n<book>\r\n\t<style>\r\n"
              "\t\t<font name=\"Normal\" />\r\n\t</style>\r\n\t<document>\r\n"
              "\t\t<text>Ahoj</text>\r\n\t</document>\r\n</book>\r\n");
}

// Every value reads back as it was; what the encoding cannot hold, or what
// XML does not allow raw, is written as a reference of its code point.
TEST(RPXMLTree, UnicodeValuesRoundTripThroughEveryEncoding) {
    struct Case {
        std::u16string value;
        const char* in1250;
    } cases[] = {
        {u"\u0161", "\x9A"},                 // in windows-1250
        {u"\u00A5", "&#165;"},               // not: no "Ą" (0xA5)
        {u"\U0001F600", "&#128512;"},        // one reference
        {u"a\r\nb\tc", "a&#13;&#10;b&#9;c"}, // white space kept
        {u"\u0081\u20AC", "&#129;\x80"},     // undefined byte
        {u"<&>\"'", "&lt;&amp;&gt;\"'"},
    };
    for (const Case& c : cases) {
        const std::string text = WriteValue("windows-1250", Raw16(c.value), 1);
        EXPECT_NE(text.find(std::string("<v>") + c.in1250 + "</v>"), std::string::npos) << text;
        EXPECT_EQ(ReadValue(text), c.value);
        for (const char* encoding : {"UTF-8", "utf-8", "iso-8859-2", "windows-1251"})
            EXPECT_EQ(ReadValue(WriteValue(encoding, Raw16(c.value), 1)), c.value) << encoding;
        // An encoding this system cannot write gets plain ASCII.
        for (char ch : WriteValue("x-unknown", Raw16(c.value), 1))
            EXPECT_LT(static_cast<uint8_t>(ch), 0x80);
    }
    EXPECT_NE(WriteValue("Utf-8", Raw16(u"\u0161"), 1).find("\xC5\xA1"), std::string::npos);
}

TEST(RPXMLTree, ForbiddenCharactersBecomeQuestionMarksWithoutCuttingTheValue) {
    const std::string text = WriteValue("windows-1250",
                                        std::string("a\0b\x01"
                                                    "c",
                                                    5),
                                        0);
    EXPECT_NE(text.find("<v>a?b?c</v>"), std::string::npos);
    EXPECT_EQ(ReadValue(WriteValue("UTF-8", Raw16(u"x\xD800y\xFFFF"), 1)), u"x?y?");
}

TEST(RPXMLTree, ReferencesAndDeclaredEncodings) {
    EXPECT_EQ(ReadValue("<r><v>&#x161;&#353;&#X1F600;&bogus;&#0;&#xD800;</v></r>"),
              u"\u0161\u0161\U0001F600&bogus;\uFFFD\uFFFD");
    // The declared encoding decides what the bytes mean, text and attributes.
    EXPECT_EQ(ReadValue("<?xml version=\"1.0\" encoding=\"windows-1251\"?><r><v>\xE0</v></r>"),
              u"\u0430");
    EXPECT_EQ(ReadValue("<?xml version=\"1.0\" encoding=\"UTF-8\"?><r><v>\xC5\xA1\xFF</v></r>"),
              u"\u0161\uFFFD");
    // A second declaration switches from there on.
    EXPECT_EQ(ReadValue("<r><v>\x9A</v><?xml encoding=\"utf-8\"?><v>\xC5\xA1</v></r>"), u"\u0161");
    auto tree = Parse("<?xml version=\"1.0\" encoding=\"UTF-8\"?><r a=\"\xC5\xA1\"/>");
    EXPECT_EQ(tree->Items.GetTag(0)->Attributes.GetAttr(0)->Value, "\x9A");
    auto unsupported = Parse("<?xml version=\"1.0\" encoding=\"shift_jis\"?><r/>");
    EXPECT_EQ(unsupported->ParseError, "Unsupported encoding \"shift_jis\"");
    EXPECT_EQ(unsupported->Items.Count(), 0);
}

TEST(RPXMLTree, NestingIsCappedEverywhere) {
    std::string deep;
    for (int i = 0; i < RPXMLMaxDepth + 1; ++i)
        deep += "<a>";
    auto tree = Parse(deep);
    EXPECT_EQ(tree->ParseError, "Elements are nested too deeply");
    auto fits = Parse(deep.substr(3));
    EXPECT_TRUE(fits->ParseError.empty());
    EXPECT_NO_THROW(fits->SaveToString(false));

    // A tree built deeper than the cap is refused by the writer and freed
    // without recursion.
    TXMLTree built("UTF-8");
    TXMLTag* tag = &built;
    for (int i = 0; i < 200000; ++i)
        tag = tag->AddChild("a", 0);
    EXPECT_THROW(built.SaveToString(false), ERichPaneXMLError);
}

TEST(RPXMLTree, NamesXmlWouldRejectAreNotWritten) {
    TXMLTree tree("windows-1250");
    TXMLTag* r = tree.Items.AddTag("r", &tree, &tree);
    r->AddChild("!DOCTYPE", 0);
    r->AddAttr("ok", "1");
    r->AddAttr("OK", "2");
    r->AddAttr("1bad", "3");
    EXPECT_EQ(tree.SaveToString(false), "<?xml version=\"1.0\" encoding=\"windows-1250\"?>\r\n"
                                        "<r ok=\"1\">\r\n</r>\r\n");
}
