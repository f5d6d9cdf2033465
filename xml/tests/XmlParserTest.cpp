// The text parser and writer: what they accept, what they refuse with
// which message, and that written text reads back.
#include "XmlTestUtil.h"

#include "xml/XmlNodes.h"
#include "xml/XmlParser.h"
#include "xml/XmlScan.h"

#include "platform/rtl/Streams.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <unistd.h>

using namespace xml;
using xmltest::Msg;
using xmltest::Parse;
using xmltest::RaisedMessage;

namespace {

std::string ChildNames(const IXmlNodePtr& node) {
    std::string s;
    IXmlNodeListPtr list = node->GetChildNodes();
    for (int32_t i = 0; i < list->GetCount(); ++i) {
        if (i) s += ',';
        s += list->GetItem(i)->GetNodeName();
    }
    return s;
}

// The root of text read into table; each of its children must bear its
// own name's id.
IXmlNodePtr RootWithOwnNameIDs(const IXmlNameTablePtr& table, const std::string& text) {
    IXmlDocumentPtr doc = MakeXmlDocument({}, {}, {}, table);
    doc->LoadFromString(text);
    IXmlNodePtr root = doc->GetDocumentElement();
    IXmlNodeListPtr children = root->GetChildNodes();
    for (int32_t i = 0; i < children->GetCount(); ++i) {
        IXmlNodePtr child = children->GetItem(i);
        EXPECT_EQ(child->GetNodeNameID(), table->GetID(child->GetNodeName())) << i;
    }
    return root;
}

std::string ParseError(const std::string& text) {
    return RaisedMessage([&] { Parse(text); });
}

} // namespace

TEST(XmlParser, SyntaxErrorsRaiseTheirMessages) {
    std::string expectedChar = "Ожидается \"%c\"";
    std::string expectedString = "Ожидается \"%s\"";
    struct Case {
        const char* text;
        std::string message;
    } cases[] = {
        {"<a>&", Msg("Ожидается \"#\" или имя упрамляющего символа")},
        {"<a>&#", Msg("Ожидается число")},
        {"<a>&#;</a>", Msg("Ожидается число")},
        {"<a>&#X41;</a>", Msg("Ожидается число")},
        {"<a>&#x;</a>", Msg("Ожидается шестнадцатеричное число")},
        {"<a>&#x", Msg("Ожидается шестнадцатеричное число")},
        {"<a>&#65</a>", Msg(expectedChar.c_str(), {';'})},
        {"<a>&foo;</a>", Msg("Некорректное имя управляющего символа")},
        {"<a>&Amp;</a>", Msg("Некорректное имя управляющего символа")},
        {"<a>&#0;</a>", Msg("Некорректное имя управляющего символа")},
        {"<a>&ltx;</a>", Msg("Некорректное имя управляющего символа")},
        {"<a>&quo;</a>", Msg("Некорректное имя управляющего символа")},
        {"<a>&lt</a>", Msg(expectedChar.c_str(), {';'})},
        {"<a>&amp", Msg(expectedChar.c_str(), {';'})},
        {"<a b='&apos'/>", Msg(expectedChar.c_str(), {';'})},
        {"<a>&gt", Msg(expectedChar.c_str(), {';'})},
        {"<a>&#x0000;</a>", Msg("Некорректное имя управляющего символа")},
        {"<a>& b</a>", Msg("Имя должно начинаться с буквы или \"_\"")},
        {"<1/>", Msg("Имя должно начинаться с буквы или \"_\"")},
        {"<a", Msg("Не завершено определение элемента")},
        {"<a$/>", Msg("Некорретный символ в имени элемента")},
        {"<a b>", Msg(expectedChar.c_str(), {'='})},
        {"<a b=", Msg("Ожидается значение атрибута")},
        {"<a b=c>", Msg("Ожидается строковая константа")},
        {"<a b=\"<\">", Msg("Символ \"<\" не может использоваться в значениях атрибутов")},
        {"<a b=\"x", Msg(expectedString.c_str(), {"\""})},
        {"<a b='x\"/>", Msg(expectedString.c_str(), {"'"})},
        {"<a/ >", Msg(expectedString.c_str(), {"/>"})},
        {"<r><a/", Msg(expectedString.c_str(), {"/>"})}, // the text ends between the two
        {"<a b='1'?>", Msg(expectedChar.c_str(), {'>'})},
        {"<a>", Msg(expectedChar.c_str(), {'/'})},
        {"<a><b></a>", Msg(expectedString.c_str(), {"b"})},
        {"<ab></ac>", Msg(expectedString.c_str(), {"ab"})},
        {"<ab></abc>", Msg(expectedChar.c_str(), {'>'})},
        {"<!-- x", Msg(expectedString.c_str(), {"-->"})},
        {"<!-x-->", Msg(expectedString.c_str(), {"--"})},
        {"<![CDATA[x]]", Msg(expectedString.c_str(), {"]]>"})},
        {"<![CDAT[x]]>", Msg(expectedString.c_str(), {"[CDATA["})},
        {"<!ELEMENT a>", Msg(expectedString.c_str(), {"DOCTYPE"})},
        {"<!DOCTYPE a", Msg(expectedString.c_str(), {">"})},
        {"<?xml version='1.0'", Msg(expectedString.c_str(), {"?>"})},
        {"<?pi data?", Msg(expectedString.c_str(), {"?>"})},
        {"<?1?>", Msg("Имя должно начинаться с буквы или \"_\"")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseError(c.text), c.message) << c.text;
}

TEST(XmlParser, AFailedLoadKeepsWhatWasReadBefore) {
    IXmlDocumentPtr doc = MakeXmlDocument();
    EXPECT_NE(RaisedMessage([&] { doc->LoadFromString("<r><a x='1'/><b>text</b><c"); }), "");
    IXmlNodePtr root = doc->GetDocumentElement();
    EXPECT_EQ(ChildNames(root), "a,b");
    EXPECT_EQ(root->FindChildElement("b")->GetText(), "text");
    // Every open element keeps, in order, the children read in it so far.
    EXPECT_NE(RaisedMessage([&] { doc->LoadFromString("<r><a><b>1</b>2<c x='1' y=<"); }), "");
    root = doc->GetDocumentElement();
    IXmlNodePtr a = root->FindChildElement("a");
    EXPECT_EQ(ChildNames(a), "b,#text,c");
    EXPECT_EQ(a->GetParentNode(), root);
    EXPECT_EQ(a->GetChildNodes()->GetItem(2)->GetParentNode(), a);
    EXPECT_EQ(a->GetText(), "12");
    doc->LoadFromString("<new/>"); // a load starts afresh
    EXPECT_EQ(ChildNames(doc), "new");
}

TEST(XmlParser, ElementsAttributesAndEndTags) {
    for (const char* text : {"<a/>", "<a></a>", "<a ></a >", "<a\r\n/>"}) {
        IXmlDocumentPtr doc = Parse(text);
        EXPECT_EQ(ChildNames(doc), "a") << text;
        EXPECT_EQ(doc->GetDocumentElement()->GetChildNodes()->GetCount(), 0) << text;
    }
    IXmlNodePtr a =
        Parse("<a x='1' y = \"2\" x=\"3\" z='&quot;&apos;&lt;&gt;&amp;'/>")->GetDocumentElement();
    EXPECT_EQ(a->GetAttrCount(), 3);
    EXPECT_EQ(a->GetAttrString("x", ""), "3"); // a repeated name keeps the last value
    EXPECT_EQ(a->GetAttrName(0), "x");
    EXPECT_EQ(a->GetAttrString("z", ""), "\"'<>&");
    EXPECT_EQ(a->GetAttrType("x"), rtl::varString);
    // A stray end tag ends the document silently.
    IXmlDocumentPtr doc = Parse("<a/></b><c/>");
    EXPECT_EQ(ChildNames(doc), "a");
}

// Runs of text and values are searched many bytes at a time: a stop byte
// at any place in a run, and runs longer than one search step, must end
// the run at that byte.
TEST(XmlParser, RunsEndAtTheirStopByteWhereverItLies) {
    for (size_t length = 0; length <= 40; ++length) {
        std::string run(length, 'x');
        for (char c = 0; static_cast<size_t>(c) < length; ++c)
            run[c] = static_cast<char>('a' + c % 26);
        IXmlNodePtr r =
            Parse("<r v=\"" + run + "&amp;\" w='" + run + "\"'>" + run + "&lt;" + run + "<e/></r>")
                ->GetDocumentElement();
        EXPECT_EQ(r->GetAttrString("v", ""), run + "&") << length;
        EXPECT_EQ(r->GetAttrString("w", ""), run + "\"") << length;
        EXPECT_EQ(r->GetChildNodes()->GetItem(0)->GetText(), run + "<" + run) << length;
        EXPECT_EQ(ChildNames(r), "#text,e") << length;
    }
}

// Names are read sixteen bytes a step where the text goes on that far:
// a name must end at its first non-name byte wherever it lies, go on
// through letters of the code page, and stop at no name character.
TEST(XmlParser, NamesEndAtTheirFirstNonNameByteWhereverItLies) {
    const std::string letter = rtl::Utf8ToAnsi("č", rtl::CP_ANSI);
    const std::string tail(40, ' '); // so that most names lie well before the end
    for (size_t length = 1; length <= 40; ++length) {
        std::string name;
        for (size_t i = 0; i < length; ++i)
            name += "a-b.c:d_e9Z"[i % 11];
        std::string lettered = name;
        lettered[length / 2] = letter[0];
        if (length > 1) lettered.back() = letter[0];
        for (const std::string& end : {std::string(tail), std::string()})
            for (const std::string& n : {name, lettered}) {
                IXmlNodePtr r =
                    Parse("<r><" + n + "/><" + n + " x='1'/><" + n + ">t</" + n + "\t></r>" + end)
                        ->GetDocumentElement();
                EXPECT_EQ(ChildNames(r), n + "," + n + "," + n) << n;
                EXPECT_EQ(r->GetChildNodes()->GetItem(1)->GetAttrString("x", ""), "1") << n;
            }
        // After a short name and after a long one, which are read apart;
        // a byte from 0x80 that is no letter (no-break space) ends it too.
        for (char bad : {'!', '@', '[', '`', '{', '/', '\xA0'})
            for (const std::string& before : {std::string("<a/>"), "<" + tail.substr(1) + "/>"}) {
                std::string text = "<r>" + before + "<" + name + bad + "/></r>" + tail;
                EXPECT_NE(ParseError(text), "") << name << bad;
            }
    }
}

namespace {

using TFind = const char* (*)(const char*, const char*);
using TWays = std::vector<std::pair<const char*, TFind>>;

// Each way of searching, on each of the bytes it looks for at every place
// of runs of fill bytes shorter and longer than its steps; a run without
// one ends at its end, read no further (the runs lie in pieces of their
// exact size, which AddressSanitizer guards).
void ExpectFirstFound(const TWays& ways, const std::string& fill, std::string_view sought) {
    for (size_t length = 0; length <= 40; ++length) {
        std::unique_ptr<char[]> run(new char[length]);
        for (size_t i = 0; i < length; ++i)
            run[i] = fill[i % fill.size()];
        for (auto [name, find] : ways) {
            EXPECT_EQ(find(run.get(), run.get() + length), run.get() + length) << name << length;
            for (size_t at = 0; at < length; ++at)
                for (char c : sought) {
                    char kept = std::exchange(run[at], c);
                    EXPECT_EQ(find(run.get(), run.get() + length) - run.get(), at)
                        << name << ' ' << int(c) << ' ' << length << ' ' << at;
                    run[at] = kept;
                }
        }
    }
}

// Both ways of finding a run's end, the SSE2 one and the one by words, on
// every stop, among bytes of multi-byte characters and every other byte.
template <char Quote> void ExpectStopsFound() {
    TWays ways = {{"words", FindXmlStopByWords<Quote>}};
#if defined(__SSE2__)
    ways.push_back({"sse2", FindXmlStopBySse2<Quote>});
#endif
    const char stops[] = {Quote, '<', '&'};
    ExpectFirstFound(ways, "\xC5\xBE\xC3\xA1\x80\xFFz \x01\xBC\xA6\xA2\xA7\x3B\x3D\x3E\x25",
                     {stops, sizeof stops});
}

} // namespace

TEST(XmlParser, BothWaysOfSearchingRunsFindTheFirstStop) {
    ExpectStopsFound<'<'>();
    ExpectStopsFound<'"'>();
    ExpectStopsFound<'\''>();
}

// Both ways of finding the first byte a writer must look at, among bytes
// of multi-byte characters and every other byte it passes.
TEST(XmlWriter, BothWaysOfSearchingTextFindTheFirstSpecialByte) {
    TWays ways = {{"bytes", FindXmlSpecialByBytes}};
#if defined(__SSE2__)
    ways.push_back({"sse2", FindXmlSpecialBySse2});
#endif
    const char specials[] = {'&', '<', '>', '"', '\x01', '\x1F', '\t', '\n', '\r', '\0'};
    ExpectFirstFound(ways, "\xC5\xBE\xC3\xA1\x80\xFFz \x7F\xBC\xA6'=;%]",
                     {specials, sizeof specials});
}

// Names read lately are looked up by their bytes; names that look alike
// (same length, same first and last byte) must stay apart.
TEST(XmlParser, AlikeNamesStayApart) {
    IXmlNodePtr r =
        Parse("<r axb='1' ayb='2'><axb/><ayb/><axb></axb><ayb></ayb></r>")->GetDocumentElement();
    EXPECT_EQ(ChildNames(r), "axb,ayb,axb,ayb");
    EXPECT_EQ(r->GetAttrString("axb", ""), "1");
    EXPECT_EQ(r->GetAttrString("ayb", ""), "2");
    EXPECT_NE(ParseError("<r><axb></ayb></r>"), "");
}

// A name read lately is found again by its size and bytes: names alike
// but for one byte anywhere, of every short length and just beyond, stay
// apart as elements and as attributes, also where the text ends with them.
TEST(XmlParser, NamesAlikeButForOneByteStayApart) {
    for (size_t length = 1; length <= 17; ++length) {
        const std::string name = std::string("abcdefghijklmnopq").substr(0, length);
        for (size_t at = 0; at < length; ++at) {
            std::string other = name;
            other[at] = 'x';
            std::string text = "<r " + name + "='1' " + other + "='2'><" + name + "/><" + other +
                               "/><" + name + "/><" + other + "></" + other + "></r>";
            IXmlNodePtr r = Parse(text)->GetDocumentElement();
            EXPECT_EQ(ChildNames(r), name + "," + other + "," + name + "," + other) << text;
            EXPECT_EQ(r->GetAttrString(name, ""), "1") << text;
            EXPECT_EQ(r->GetAttrString(other, ""), "2") << text;
        }
    }
}

// Names new to the table are looked up some at a time, after the elements
// that bear them are read: every element must still get its name's id,
// its end tag must still match, and a failed load must name what it kept.
TEST(XmlParser, ManyNewNamesGetTheirIDs) {
    std::string flat = "<r>", nested, closing;
    for (int i = 0; i < 100; ++i) {
        flat += "<f" + std::to_string(i) + "/>";
        nested += "<n" + std::to_string(i) + " a" + std::to_string(i) + "='1'>";
        closing = "</n" + std::to_string(i) + ">" + closing;
    }
    IXmlNameTablePtr table(new TXmlNameTable());
    for (const std::string& text : {flat + nested + closing + "</r>", // names new to the table
                                    nested + closing}) {              // and known to it
        IXmlDocumentPtr doc = MakeXmlDocument({}, {}, {}, table);
        doc->LoadFromString(text);
        int32_t elements = 0;
        for (IXmlNodePtr node = doc->GetDocumentElement(); node;) {
            ++elements;
            EXPECT_EQ(node->GetNodeNameID(), table->GetID(node->GetNodeName()));
            EXPECT_FALSE(node->GetNodeName().empty());
            IXmlNodeListPtr children = node->GetChildNodes();
            for (int32_t i = 0; i + 1 < children->GetCount(); ++i)
                EXPECT_EQ(children->GetItem(i)->GetNodeName(), "f" + std::to_string(i));
            node = children->GetCount() ? children->GetItem(children->GetCount() - 1) : nullptr;
        }
        EXPECT_EQ(elements, text == flat + nested + closing + "</r>" ? 101 : 100);
    }
    IXmlDocumentPtr doc = MakeXmlDocument({}, {}, {}, IXmlNameTablePtr(new TXmlNameTable()));
    EXPECT_EQ(RaisedMessage([&] { doc->LoadFromString(nested + "</n98></n0>"); }),
              Msg("Ожидается \"%s\"", {"n99"}));
    IXmlNodePtr deepest = doc->GetDocumentElement();
    while (deepest->GetChildNodes()->GetCount())
        deepest = deepest->GetChildNodes()->GetItem(0);
    EXPECT_EQ(deepest->GetNodeName(), "n99");
    EXPECT_EQ(deepest->GetAttrName(0), "a99");
}

// After a long run of new names the next are taken for new as well: a
// name met again there, within the same few names or after an attribute
// of that name, must still get the one id its name has.
TEST(XmlParser, NamesMetAgainAfterARunOfNewOnesKeepTheirIDs) {
    std::string text = "<r>", expected;
    std::set<std::string> names{"r"};
    auto add = [&](int i, bool attribute) {
        std::string name = "new" + std::to_string(i), attr = "a" + std::to_string(i);
        text += "<" + name + (attribute ? " " + attr + "='1'>" : ">") + "</" + name + ">";
        expected += (expected.empty() ? "" : ",") + name;
        names.insert(name);
        if (attribute) names.insert(attr);
    };
    for (int i = 0; i < 100; ++i)
        add(i, false);
    for (int i : {99, 98, 99, 0, 1, 64, 64, 2})
        add(i, i == 64);
    for (int i = 100; i < 150; ++i) // a third of them met before
        add(i % 3 ? i : i - 100, i % 5 == 0);
    IXmlNameTablePtr table(new TXmlNameTable());
    EXPECT_EQ(ChildNames(RootWithOwnNameIDs(table, text + "</r>")), expected);
    // Each name once, after the predefined ones.
    EXPECT_EQ(static_cast<TXmlNameTable*>(table->GetObject())->NameCount(), 5 + names.size());
}

// A document read again may follow the order in which the table learnt
// its names, leave it, take it up again and repeat a name in between:
// every element gets its own name's id whichever way it was found.
TEST(XmlParser, KnownNamesInAnyOrderGetTheirIDs) {
    IXmlNameTablePtr table(new TXmlNameTable());
    std::string learnt = "<r>";
    for (int i = 0; i < 100; ++i)
        learnt += "<k" + std::to_string(i) + "/>";
    MakeXmlDocument({}, {}, {}, table)->LoadFromString(learnt + "</r>");
    std::vector<int> order;
    for (int i = 0; i < 10; ++i) // in order
        order.push_back(i);
    for (int i = 99; i >= 50; --i) // backwards
        order.push_back(i);
    for (int i = 10; i < 40; ++i) // in order again, a repeated name between
        order.insert(order.end(), {i, 99});
    std::string text = "<r>", expected;
    for (int i : order) {
        text += "<k" + std::to_string(i) + " k" + std::to_string(i) + "='1'/>";
        expected += (expected.empty() ? "k" : ",k") + std::to_string(i);
    }
    IXmlNodePtr r = RootWithOwnNameIDs(table, text + "</r>");
    EXPECT_EQ(ChildNames(r), expected);
    IXmlNodeListPtr children = r->GetChildNodes();
    for (int32_t i = 0; i < children->GetCount(); ++i)
        EXPECT_EQ(children->GetItem(i)->GetAttrName(0), children->GetItem(i)->GetNodeName()) << i;
    EXPECT_EQ(table->GetName(table->GetID("k99")), "k99");
    EXPECT_EQ(static_cast<TXmlNameTable*>(table->GetObject())->NameCount(), 5 + 1 + 100);
}

// A document that begins with many new names makes the table room for
// more ahead; one that then brings no more must not leave it much more
// room than the names it holds.
TEST(XmlParser, RoomForNewNamesFollowsTheDocument) {
    std::string names = "<r>";
    for (int i = 0; i < 64; ++i)
        names += "<name" + std::to_string(i) + "/>";
    const std::string text(1 << 20, 't');
    IXmlNameTablePtr shared(new TXmlNameTable());
    auto* table = static_cast<TXmlNameTable*>(shared->GetObject());
    IXmlDocumentPtr doc = MakeXmlDocument({}, {}, {}, shared);
    doc->LoadFromString(names + text + "</r>");
    EXPECT_EQ(doc->GetDocumentElement()->GetChildNodes()->GetCount(), 65);
    EXPECT_LE(table->Room(), 32u * static_cast<size_t>(table->NameCount()));

    std::string many = "<r>";
    for (int i = 0; i < 5000; ++i)
        many += "<m" + std::to_string(i) + "/>";
    rtl::TMemoryStream stream(many + "</r>");
    doc->LoadFromStream(stream);
    EXPECT_EQ(doc->GetDocumentElement()->GetChildNodes()->GetCount(), 5000);
    EXPECT_EQ(
        table->GetName(doc->GetDocumentElement()->GetChildNodes()->GetItem(4999)->GetNodeNameID()),
        "m4999");
}

// A document that filled the first room with new names may be given more
// ahead, but still no more than a bounded multiple of the names it holds
// when it then brings no more.
TEST(XmlParser, RoomAfterManyNewNamesStaysBounded) {
    std::string xml = "<r>";
    for (int i = 0; i < 1200; ++i)
        xml += "<q" + std::to_string(i) + "/>";
    xml += std::string(4 << 20, 't') + "</r>";
    IXmlNameTablePtr fresh(new TXmlNameTable());
    auto* table = static_cast<TXmlNameTable*>(fresh->GetObject());
    IXmlDocumentPtr doc = MakeXmlDocument({}, {}, {}, fresh);
    doc->LoadFromString(xml);
    EXPECT_EQ(doc->GetDocumentElement()->GetChildNodes()->GetCount(), 1201);
    EXPECT_LE(table->Room(), 512u * static_cast<size_t>(table->NameCount()));
}

TEST(XmlParser, CharacterReferencesBecomeCharactersOfTheDocumentsCodePage) {
    struct Case {
        const char* text;
        const char* value;
    } cases[] = {
        {"<a>&#65;&#x41;&#x6a;</a>", "AAj"},
        // No declaration: the ANSI code page (windows-1250): L with stroke.
        {"<a>&#321;&#x10d;</a>", "\xA3\xE8"},
        {"<?xml version='1.0' encoding='windows-1251'?><a>&#1041;&#321;</a>", "\xC1?"},
        {"<?xml version='1.0' encoding='UTF-8'?><a>&#321;&#x1F600;</a>",
         "\xC5\x81\xF0\x9F\x98\x80"},
        {"<?xml version='1.0' encoding='iso-8859-2'?><a>&#321;</a>", "\xA3"},
        {"<?xml version='1.0' encoding='no-such'?><a>&#321;</a>", "\xA3"},
        // Not characters at all.
        {"<a>&#xD800;&#x110000;&#99999999999999999999;&#x7FFFFFFFFFFFFFFF;</a>", "????"},
        {"<a>&#1;&#31;</a>", "\x01\x1F"},
        {"<a>&#32;</a>", " "}, // referenced blanks are content, not layout
    };
    for (const Case& c : cases)
        EXPECT_EQ(Parse(c.text)->GetDocumentElement()->GetText(), c.value) << c.text;
}

TEST(XmlParser, WhitespaceRunsDependOnTheKeepWhitespaceFlag) {
    IXmlDocumentPtr dropped = Parse("<r> <e/> </r>");
    EXPECT_EQ(ChildNames(dropped->GetDocumentElement()), "e");
    IXmlDocumentPtr kept = Parse("<r> <e/> </r>", true);
    EXPECT_EQ(ChildNames(kept->GetDocumentElement()), "#text,e,#text");
    EXPECT_EQ(kept->GetDocumentElement()->GetText(), "  ");
    IXmlDocumentPtr empty = Parse("<r><e/></r>", true);
    EXPECT_EQ(ChildNames(empty->GetDocumentElement()), "#text,e,#text");
    // Text with something else than whitespace keeps its blanks either way.
    EXPECT_EQ(Parse("<r> a </r>")->GetDocumentElement()->GetText(), " a ");
}

TEST(XmlParser, ProcessingInstructionsCommentsCDataAndDocumentType) {
    IXmlDocumentPtr doc = Parse("<?xml version=\"1.0\" encoding='windows-1250' standalone='yes'?>"
                                "<!DOCTYPE r [x]><!-- a - b --><r><?pi  some data ?>"
                                "<![CDATA[x]]]><![CDATA[<&>]]></r>");
    EXPECT_EQ(ChildNames(doc), "xml,#comment,r");
    IXmlNodePtr declaration = doc->GetChildNodes()->GetItem(0);
    EXPECT_EQ(declaration->GetAttrString("encoding", ""), "windows-1250");
    EXPECT_EQ(declaration->GetAttrString("standalone", ""), "yes");
    EXPECT_EQ(declaration->GetText(), "");
    EXPECT_EQ(doc->GetChildNodes()->GetItem(1)->GetText(), "a - b");
    IXmlNodeListPtr kids = doc->GetDocumentElement()->GetChildNodes();
    EXPECT_EQ(kids->GetItem(0)->GetText(), "  some data "); // keeps the blanks after the target
    EXPECT_EQ(kids->GetItem(1)->GetText(), "x]");
    EXPECT_EQ(kids->GetItem(2)->GetText(), "<&>");
}

TEST(XmlParser, NestingDepthIsLimited) {
    auto nested = [](int depth) {
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += "<e>";
        for (int i = 0; i < depth; ++i)
            text += "</e>";
        return text;
    };
    IXmlDocumentPtr deepest = Parse(nested(XmlMaxDepth));
    EXPECT_EQ(deepest->GetXml().size(), Parse(nested(XmlMaxDepth))->GetXml().size());
    std::string tooDeep = Msg("Превышена допустимая глубина вложенности элементов");
    EXPECT_EQ(ParseError(nested(XmlMaxDepth + 1)), tooDeep);
    // A million open tags end in the same error, not in a stack overflow.
    std::string million;
    for (int i = 0; i < 1000000; ++i)
        million += "<e>";
    EXPECT_EQ(ParseError(million), tooDeep);
    // Trees built in code that are deeper than the parser reads are not written.
    IXmlDocumentPtr built = MakeXmlDocument("e");
    IXmlNodePtr node = built->GetDocumentElement();
    for (int i = 0; i < XmlMaxDepth; ++i)
        node = node->AppendElement("e");
    EXPECT_EQ(RaisedMessage([&] { built->GetXml(); }), tooDeep);
}

TEST(XmlParser, HostileTextEndsInTheLibrarysError) {
    const std::string good =
        "<?xml version='1.0'?><!DOCTYPE r><r a='1' b=\"&amp;&#65;\"><!--c--><?p d?>"
        "<e>t&lt;x</e><![CDATA[c]]><f/></r>";
    // Every truncation either loads or raises; none crashes or hangs.
    for (size_t n = 0; n < good.size(); ++n) {
        std::string prefix = good.substr(0, n);
        try {
            Parse(prefix);
        } catch (const rtl::Exception&) {
        }
    }
    // The last text holds a NUL byte, which must reach the parser.
    const std::string hostile[] = {"<a><b></a></b>",           "</a>", "<<<<",
                                   "<a b='1' b='2' b=>",       "&",    "<a>]]></a>",
                                   std::string("<a>\0</a>", 8)};
    ASSERT_EQ(hostile[6].size(), 8u);
    for (const std::string& text : hostile)
        try {
            Parse(text);
        } catch (const rtl::Exception&) {
        }
    // Many attributes on one element stay linear and keep the last value of a name.
    std::string wide = "<a";
    for (int i = 0; i < 200000; ++i)
        wide += " n" + std::to_string(i % 100000) + "='" + std::to_string(i) + "'";
    wide += "/>";
    IXmlNodePtr a = Parse(wide)->GetDocumentElement();
    EXPECT_EQ(a->GetAttrCount(), 100000);
    EXPECT_EQ(a->GetAttrInt("n7", 0), 100007);
}

TEST(XmlWriter, IndentedAndCompactLayouts) {
    IXmlDocumentPtr doc = Parse("<root><child/></root>");
    EXPECT_EQ(doc->GetXml(), "\r\n<root>\r\n\t<child/>\r\n</root>");
    doc->SetKeepWhitespace(true);
    EXPECT_EQ(doc->GetXml(), "<root><child/></root>");
    IXmlDocumentPtr mixed = Parse("<r><a>one</a><b>two\r\nlines\r\n</b><c>x\ny</c><d></d></r>");
    EXPECT_EQ(mixed->GetXml(), "\r\n<r>\r\n\t<a>one</a>\r\n\t<b>two\r\nlines\r\n\t</b>"
                               "\r\n\t<c>x\ny\r\n\t</c>\r\n\t<d/>\r\n</r>");
    // An element's own value is its content.
    IXmlDocumentPtr valued = MakeXmlDocument("r");
    valued->GetDocumentElement()->AppendElement("v")->SetVarValue(TVariant(3));
    valued->GetDocumentElement()->AppendElement("e")->SetText("");
    EXPECT_EQ(valued->GetDocumentElement()->GetXml(), "\r\n<r>\r\n\t<v>3</v>\r\n\t<e/>\r\n</r>");
}

TEST(XmlWriter, EscapesTextAndAttributesSoTheyReadBack) {
    IXmlDocumentPtr doc = MakeXmlDocument("r");
    doc->SetKeepWhitespace(true);
    IXmlNodePtr r = doc->GetDocumentElement();
    const std::string tricky = "a\"b&c<d>e'f]]>g\tline\r\nnext\x7F\xE8";
    r->SetAttrString("v", tricky);
    r->AppendText(tricky);
    std::string xml = r->GetXml();
    EXPECT_EQ(xml, "<r v=\"a&quot;b&amp;c&lt;d&gt;e'f]]&gt;g\tline\r\nnext\x7F\xE8\">"
                   "a&quot;b&amp;c&lt;d&gt;e'f]]&gt;g\tline\r\nnext\x7F\xE8</r>");
    IXmlNodePtr back = Parse(xml, true)->GetDocumentElement();
    EXPECT_EQ(back->GetAttrString("v", ""), tricky);
    EXPECT_EQ(back->GetText(), tricky);
    // A CDATA text holding the terminator is written as two sections.
    IXmlNodePtr section = MakeXmlDocument()->CreateCDATASection("a]]>b");
    EXPECT_EQ(section->GetXml(), "<![CDATA[a]]]><![CDATA[]>b]]>");
    EXPECT_EQ(Parse("<r>" + section->GetXml() + "</r>")->GetDocumentElement()->GetText(), "a]]>b");
}

TEST(XmlWriter, RefusesWhatCouldNotBeReadBack) {
    std::string unwritable = "Ошибка записи XML: недопустимое содержимое узла \"%s\"";
    struct Case {
        std::function<void(IXmlDocumentPtr&, IXmlNodePtr&)> build;
        const char* node;
    } cases[] = {
        {[](auto&, auto& r) { r->AppendComment("a--b"); }, "#comment"},
        {[](auto&, auto& r) { r->AppendComment("ends-"); }, "#comment"},
        {[](auto&, auto& r) { r->AppendComment("bell\x07"); }, "#comment"},
        {[](auto&, auto& r) { r->AppendProcessingInstruction("pi", "a?>b"); }, "pi"},
        {[](auto&, auto& r) { r->AppendProcessingInstruction("pi", "\x02"); }, "pi"},
        {[](auto&, auto& r) { r->AppendCDATA(std::string("a\0b", 3)); }, "#cdata-section"},
        {[](auto&, auto& r) { r->AppendText(std::string("a\0b", 3)); }, "#text"},
        {[](auto&, auto& r) { r->AppendText("a\x01"); }, "#text"},
        {[](auto&, auto& r) { r->SetAttrString("v", std::string(1, '\0')); }, "r"},
        {[](auto&, auto& r) { r->SetAttrString("v", "\x1F"); }, "r"},
        {[](auto&, auto& r) { r->SetText("\x0B"); }, "r"},
        {[](auto&, auto& r) { r->AppendElement("a b"); }, "a b"},
        {[](auto&, auto& r) { r->SetAttrString("1x", "v"); }, "r"},
        {[](auto&, auto& r) { r->AppendProcessingInstruction("p i", ""); }, "p i"},
    };
    for (const Case& c : cases) {
        IXmlDocumentPtr doc = MakeXmlDocument("r");
        IXmlNodePtr r = doc->GetDocumentElement();
        c.build(doc, r);
        EXPECT_EQ(RaisedMessage([&] { doc->GetXml(); }), Msg(unwritable.c_str(), {c.node}))
            << c.node;
    }
    // Still fine: a comment with single dashes, an instruction with "?" and ">" apart.
    IXmlDocumentPtr ok = MakeXmlDocument("r");
    ok->GetDocumentElement()->AppendComment("-a-b");
    ok->GetDocumentElement()->AppendProcessingInstruction("pi", "? >");
    EXPECT_EQ(ok->GetDocumentElement()->GetXml(), "\r\n<r><!---a-b--><?pi ? >?></r>");
}

TEST(XmlWriter, RoundTripsAreStable) {
    const std::string text = "<?xml version=\"1.0\" encoding=\"windows-1250\"?><!--c-->"
                             "<r a=\"&amp;\"><?pi data?><?empty?><e>t</e><![CDATA[x]]>"
                             "<f b=\"1\"/></r>";
    for (bool keep : {true, false}) {
        std::string once = Parse(text, keep)->GetXml();
        std::string twice = Parse(once, keep)->GetXml();
        EXPECT_EQ(once, twice);
        EXPECT_TRUE(!keep || once == text) << once;
    }
}

TEST(XmlParser, StreamsAreReadFromTheirPositionAcrossBlocks) {
    // Names, texts, references, comments and sections of many lengths, so that
    // block boundaries fall inside each of them somewhere.
    std::string body;
    for (int i = 0; body.size() < 3 * XmlDefaultEncoding.size() * 20000; ++i) {
        std::string fill(i % 97, static_cast<char>('a' + i % 26));
        body += "<item_" + fill + " attr_" + std::to_string(i) + "='" + fill + "&amp;" + fill +
                "'>" + fill + "&#65;" + fill + "<!--" + fill + "-x--><![CDATA[" + fill +
                "]]]><?pi " + fill + "?></item_" + fill + ">";
    }
    // Runs of many blocks: a text with a reference inside, an attribute
    // value, a comment and a CDATA section.
    const std::string mega(1 << 20, 'm');
    body += "<long v='" + mega + "&amp;" + mega + "'>" + mega + "&lt;" + mega + "<!--" + mega +
            "--><![CDATA[" + mega + "]]></long>";
    const std::string text = "<root>" + body + "</root>";
    ASSERT_GT(text.size(), 4u * 65536);
    std::string expected = Parse(text, true)->GetXml();
    rtl::TMemoryStream stream("JUNK" + text);
    stream.SetPosition(4);
    IXmlDocumentPtr doc = MakeXmlDocument();
    doc->SetKeepWhitespace(true);
    doc->LoadFromStream(stream);
    EXPECT_EQ(doc->GetXml(), expected);
    IXmlNodePtr longest = doc->GetDocumentElement()->FindChildElement("long");
    EXPECT_EQ(longest->GetAttrString("v", ""), mega + "&" + mega);
    EXPECT_EQ(longest->GetChildNodes()->GetItem(0)->GetText(), mega + "<" + mega);
    // Unterminated constructs at the very end of a stream.
    rtl::TMemoryStream cut(text.substr(0, text.size() - 3));
    EXPECT_NE(RaisedMessage([&] { doc->LoadFromStream(cut); }), "");
}

// Blocks of one to five bytes put a block's end at every place of a tag:
// between "=" and the quote, after a name, inside an end tag. A stream so
// read loads what the whole text loads and fails where it fails.
TEST(XmlParser, TinyBlocksReadAsTheWholeText) {
    const std::string good = "<?xml version=\"1.0\"?><r a=\"1\" bb = '2'\tc=\"&amp;x\"><t s='3'>"
                             "te&lt;xt</t ><e/><e x=\"\" /><![CDATA[c]]><!--n--></r >";
    const std::string bad[] = {"<r a=\"1\" b=2/>", "<r a=\"1\" b/>", "<r a=\"1",
                               "<r a='1'></s>",    "<r a=",          "<r a='<'/>"};
    for (const std::string& text :
         std::vector<std::string>{good, bad[0], bad[1], bad[2], bad[3], bad[4], bad[5]}) {
        IXmlDocumentPtr whole = MakeXmlDocument();
        std::string wholeError = RaisedMessage([&] { whole->LoadFromString(text); });
        for (int32_t blockSize = 1; blockSize <= 5; ++blockSize) {
            IXmlDocumentPtr streamed = MakeXmlDocument();
            rtl::TMemoryStream stream(text);
            TXmlStmSource source(stream, blockSize);
            std::string error = RaisedMessage([&] {
                ParseNodes(*static_cast<TXmlNode*>(streamed->GetObject()), source,
                           SharedNameTable(), false);
            });
            EXPECT_EQ(error, wholeError) << text << ' ' << blockSize;
            EXPECT_EQ(streamed->GetXml(), whole->GetXml()) << text << ' ' << blockSize;
        }
    }
    EXPECT_EQ(RaisedMessage([&] { Parse(good); }), "");
}

TEST(XmlDocument, FilesSaveAndLoad) {
    std::string dir = ::testing::TempDir();
    std::string path = dir + "/xml-file-" + std::to_string(::getpid()) + ".xml";
    IXmlDocumentPtr doc = MakeXmlDocument("r");
    doc->GetDocumentElement()->SetAttrString("a", "\xE8");
    doc->SaveToFile(path);
    IXmlDocumentPtr back = MakeXmlDocument();
    back->LoadFromFile(path);
    EXPECT_EQ(back->GetXml(), doc->GetXml());
    doc->SaveBinaryToFile(path, 0);
    back->LoadFromFile(path);
    EXPECT_EQ(back->GetXml(), doc->GetXml());
    std::remove(path.c_str());
    EXPECT_THROW(back->LoadFromFile(path), rtl::EFOpenError);
    back->LoadFromResource("XML", "ABSENT"); // no resource: nothing happens
    EXPECT_EQ(back->GetXml(), doc->GetXml());
}

// Documents parsed, changed through the interfaces and written back are
// XML that an independent parser accepts, in both layouts, with every node
// kind and every byte the writer escapes; their binary form gives the same
// text back.
TEST(XmlWriter, OutputIsWellFormedForXmllint) {
    if (std::system("command -v xmllint >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xmllint is not installed";
    IXmlDocumentPtr doc =
        Parse("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<!DOCTYPE chat>"
              "<!-- prolog -->\r\n<message from=\"a&amp;b\" to='&quot;c&quot;'>"
              "<body>Hi &lt;there&gt; \xC1\xC2<![CDATA[<b>bold</b> ]] ]>]]></body>"
              "<?render mode=\"fast\"?><empty/></message>");
    IXmlNodePtr root = doc->GetDocumentElement();
    root->SetAttrString("quote", "say \"hi\" & 'bye' <now> ]]>");
    root->SetAttrString("layout", "tab\tcr\rlf\n");
    root->SetAttrInt("n", -5);
    root->SetAttrBool("flag", true);
    root->SetAttrFloat("f", 1.25);
    root->SetAttrDateTime("when", rtl::EncodeDateTime(2021, 1, 2, 3, 4, 5, 0));
    root->SetAttrHex("hex", 255, 4);
    root->SetAttrVar("bytes", TVariant(std::vector<uint8_t>{1, 2, 3}));
    root->SetAttrVar("wide", TVariant(std::u16string(u"\u0416<\u0161>")));
    root->SetAttrVar("null", TVariant::Null());
    IXmlElementPtr body = root->FindChildElement("body")->AsElement();
    body->ReplaceTextByCDATASection("x]]>y]]]>z");
    body->AppendText("tail ]]> & <\r\n\tmore \"'\x7F\xFF");
    root->AppendComment("a - comment - with dashes");
    root->AppendProcessingInstruction("target", "a ? > b");
    root->AppendProcessingInstruction("empty", "");
    root->AppendElement("d")->SetVarValue(TVariant(2.5));
    root->AppendElement("b")->ReplaceTextByBinaryData("binary", 6, 4);
    root->AppendElement("e")->SetText("own <value> & \"quotes\"");
    IXmlNodePtr moved = root->FindChildElement("empty");
    root->InsertBefore(moved, body);
    doc->AppendComment("epilog");
    std::string dir = ::testing::TempDir();
    for (bool keep : {false, true}) {
        doc->SetKeepWhitespace(keep);
        std::string path = dir + "/xmllint-" + std::to_string(::getpid()) + ".xml";
        doc->SaveToFile(path);
        std::string command = "xmllint --noout " + path + " 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << doc->GetXml();
        std::remove(path.c_str());
        // The compact layout reads back unchanged (the indented one adds
        // its layout to mixed content).
        EXPECT_TRUE(!keep || Parse(doc->GetXml(), keep)->GetXml() == doc->GetXml());
        for (int32_t options : {0, XmlBinaryUnicodeStrings}) {
            rtl::TMemoryStream binary;
            doc->SaveBinaryToStream(binary, options);
            binary.SetPosition(0);
            IXmlDocumentPtr back = MakeXmlDocument();
            back->SetKeepWhitespace(keep);
            back->LoadFromStream(binary);
            EXPECT_EQ(back->GetXml(), doc->GetXml()) << options;
        }
    }
}
