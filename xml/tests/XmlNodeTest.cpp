// The node model: name table, tree operations, texts, values and typed
// attributes.
#include "XmlTestUtil.h"

#include "xml/XmlNodes.h"

#include "platform/rtl/DateTime.h"

#include <cmath>
#include <map>

using namespace xml;
using xmltest::Msg;
using xmltest::Parse;
using xmltest::RaisedMessage;

// The document here uses the table that default documents share, so earlier tests may already have
// added names. Only the five predefined ids are checked as exact numbers; "ab" and "bA" are
// checked for being distinct and stable, not for particular values.
TEST(XmlNameTable, InternsNamesOnceWithThePredefinedNamesFirst) {
    IXmlDocumentPtr doc = MakeXmlDocument();
    IXmlNameTablePtr table = doc->GetNameTable();
    const char* predefined[] = {"#text", "#cdata-section", "#comment", "#document", "xml"};
    for (int32_t id = 0; id < 5; ++id)
        EXPECT_EQ(table->GetName(id), predefined[id]);
    // "ab" and "bA" share a bucket (97 * 33 + 98 == 98 * 33 + 65).
    int32_t ab = table->GetID("ab");
    // Both names hash to 3299, so a lookup that compared hashes or buckets without the characters
    // would return the id of "ab" here.
    int32_t bA = table->GetID("bA");
    EXPECT_NE(ab, bA);
    EXPECT_EQ(table->GetID("ab"), ab);
    EXPECT_EQ(table->GetID("bA"), bA);
    EXPECT_EQ(table->GetName(bA), "bA");
    // The empty name is never interned: it answers -1, and -1 maps back to the empty string, so
    // the pair works as "no name" in both directions.
    EXPECT_EQ(table->GetID(""), -1);
    EXPECT_EQ(table->GetName(-1), "");
}

namespace {

// 2^blocks names of one hash: "ab" and "bA" add the same to it.
std::vector<std::string> CollidingNames(int blocks) {
    // Bit b of the counter picks block b, lowest bit first. With blocks = 5 there are 32 names of
    // ten characters, and index 3 gives "bAbAababab". The order is fixed, so tests may address a
    // name by its index.
    std::vector<std::string> names;
    for (int bits = 0; bits < (1 << blocks); ++bits) {
        std::string name;
        for (int b = 0; b < blocks; ++b)
            name += bits >> b & 1 ? "bA" : "ab";
        names.push_back(name);
    }
    return names;
}

// This recomputes the name hash that the stored form uses, independently of the table, so the
// expected bytes do not come from the code under test. The cast to unsigned char keeps bytes above
// 0x7F from being sign-extended. For "ab" the hash is 97 * 33 + 98 = 3299, which is also its
// bucket out of 4096.
int32_t BucketOf(const std::string& name) {
    uint32_t hash = 0;
    for (char c : name)
        hash = hash * 33 + static_cast<unsigned char>(c);
    return static_cast<int32_t>(hash % XmlNameTableBuckets);
}

// Writes a number in one byte below 0x80, otherwise in two with the high byte first and its top
// bit set as the marker: 5 becomes 05, 3299 (0x0CE3) becomes 8C E3. Only 15 bits fit, so values
// must stay below 0x8000.
std::string Compact(uint32_t value) {
    if (value < 0x80) return std::string(1, static_cast<char>(value));
    return {static_cast<char>(0x80 | value >> 8), static_cast<char>(value & 0xFF)};
}

// One bucket entry as it is to be written. The order of ids matters, because a lookup takes the
// first match, and the same index may be listed more than once.
struct TStoredBucket {
    int32_t index;
    std::vector<int32_t> ids;
};

// A stored document without nodes: the names and the listed buckets of a
// table of 4096 buckets.
std::string StoredTable(const std::vector<std::string>& names,
                        const std::vector<TStoredBucket>& buckets) {
    // Names get no explicit ids in this layout: a name's id is its position in the list, and the
    // buckets below refer to it by that number.
    std::string stored = std::string(XmlBinarySignature) + std::string(4, '\0');
    stored += Compact(static_cast<uint32_t>(names.size()));
    for (const std::string& name : names)
        stored += Compact(static_cast<uint32_t>(name.size())) + name;
    // The size of the whole table comes first, then the count of buckets that follow. Empty
    // buckets are simply not listed, which is why each entry carries its own index.
    stored += Compact(XmlNameTableBuckets) + Compact(static_cast<uint32_t>(buckets.size()));
    for (const TStoredBucket& bucket : buckets) {
        stored += Compact(bucket.index) + Compact(static_cast<uint32_t>(bucket.ids.size()));
        // Ids take four bytes, low byte first, so 258 becomes 02 01 00 00. The upper two bytes are
        // fixed at zero, so this helper can only express ids up to 65535.
        for (int32_t id : bucket.ids)
            stored += std::string{static_cast<char>(id), static_cast<char>(id >> 8), 0, 0};
    }
    return stored + std::string(2, '\0'); // no attributes, no children
}

// The buckets of names interned in turn: each name in its hash's bucket,
// in id order.
std::vector<TStoredBucket> HashBuckets(const std::vector<std::string>& names) {
    // The ordered map yields buckets by ascending index, which is the order the table is expected
    // to write them in. Walking the names by id makes the ids inside each bucket ascend as well.
    std::map<int32_t, std::vector<int32_t>> byIndex;
    for (size_t id = 0; id < names.size(); ++id)
        byIndex[BucketOf(names[id])].push_back(static_cast<int32_t>(id));
    std::vector<TStoredBucket> buckets;
    for (auto& [index, ids] : byIndex)
        buckets.push_back({index, ids});
    return buckets;
}

// Loading the binary form gives the document a name table of its own instead of the shared one, so
// a test can rely on exact ids and add names without touching other tests.
IXmlDocumentPtr Loaded(const std::string& stored) {
    IXmlDocumentPtr doc = MakeXmlDocument();
    doc->LoadBinaryFromString(stored);
    return doc;
}

// The position in this list is the id in a fresh table, 0 to 4, so the first name a test adds gets
// 5. In a loaded table that lacks them, they are interned after the stored names.
const std::vector<std::string> Predefined = {"#text", "#cdata-section", "#comment", "#document",
                                             "xml"};

} // namespace

// Names that differ in one byte anywhere, of every length a word of the
// index hash takes in turn, NUL bytes included; enough of them to make the
// index grow several times.
TEST(XmlNameTable, NamesDifferingInOneByteAreToldApart) {
    // An empty stored table yields a private one holding just the predefined names, so the ids
    // below can be predicted from 5 upwards.
    IXmlNameTablePtr table = Loaded(StoredTable({}, {}))->GetNameTable();
    std::vector<std::string> names;
    for (size_t length = 1; length <= 40; ++length)
        for (size_t at = 0; at < length; ++at)
            for (char c : {'\0', 'x', '\xFF'}) {
                // The changed byte is never 'a', so length, position and byte identify each name
                // and no two are equal. That makes 820 positions times three bytes, or 2460 names.
                // Assigning into a sized string keeps NUL bytes as part of the name.
                std::string name(length, 'a');
                name[at] = c;
                names.push_back(name);
            }
    std::vector<int32_t> ids;
    for (const std::string& name : names)
        ids.push_back(table->GetID(name));
    // This second pass runs after the index has grown to its final size, so it also proves that
    // ids survive each regrowth and that a lookup does not intern a known name again.
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(ids[i], 5 + static_cast<int32_t>(i)) << i;
        EXPECT_EQ(table->GetID(names[i]), ids[i]) << i;
        EXPECT_EQ(table->GetName(ids[i]), names[i]) << i;
    }
    // The plain name of 41 letters is new and must get 2465, the next free id. A higher number
    // would mean that the repeated lookups above had added entries.
    EXPECT_EQ(table->GetID(std::string(41, 'a')), 5 + static_cast<int32_t>(names.size()));
}

// A name longer than a chunk of names takes one of its own; the names
// after it, over many more chunks, keep their ids, also once written and
// loaded again.
TEST(XmlNameTable, LongNamesAndManyChunksKeepTheirIDs) {
    // Passing a new table keeps these 20002 names out of the shared one, where they would stay for
    // later tests.
    IXmlDocumentPtr doc = MakeXmlDocument("r", "1.0", {}, IXmlNameTablePtr(new TXmlNameTable()));
    IXmlNameTablePtr table = doc->GetNameTable();
    std::vector<std::string> names = {std::string(70000, 'L')};
    for (int i = 0; i < 20000; ++i)
        names.push_back("n" + std::to_string(i));
    names.push_back(std::string(65536, 'M'));
    std::vector<int32_t> ids;
    for (const std::string& name : names)
        ids.push_back(table->GetID(name));
    // Sampling each 97th name keeps the check short. The last sampled index is 19982, so the long
    // name at the end, index 20001, is not reached and gets its own check after reloading.
    for (size_t i = 0; i < names.size(); i += 97) {
        EXPECT_EQ(table->GetID(names[i]), ids[i]) << i;
        EXPECT_EQ(table->GetName(ids[i]), names[i]) << i;
    }
    // Only one of the names is used by a node. The checks on the reloaded table therefore also
    // show that names no node refers to are written and keep their ids.
    doc->GetDocumentElement()->AppendElement(names[1]);
    IXmlNameTablePtr loaded = Loaded(doc->GetBinaryXml())->GetNameTable();
    for (size_t i = 0; i < names.size(); i += 97)
        EXPECT_EQ(loaded->GetID(names[i]), ids[i]) << i;
    EXPECT_EQ(loaded->GetID(names.back()), ids.back());
}

// The index hash of a name depends on each of its bytes and on its
// length, for every way names are hashed: short, in pieces and long.
TEST(XmlNameTable, EveryByteOfANameChangesItsHash) {
    // The concrete class is held instead of the interface because the hash is called directly. One
    // table serves the whole test, so the hashes compared come from the same instance.
    rtl::TIntfPtr<TXmlNameTable> table(new TXmlNameTable());
    for (size_t length = 1; length <= 40; ++length) {
        std::string name(length, 'n');
        uint32_t hash = table->KeyedHash(name);
        // Appending a NUL adds no set bits, only length. A hash that padded its last word with
        // zeros and left the length out would give equal results here.
        EXPECT_NE(table->KeyedHash(name + '\0'), hash) << length;
        for (size_t at = 0; at < length; ++at) {
            std::string changed = name;
            changed[at] = 'o';
            EXPECT_NE(table->KeyedHash(changed), hash) << length << " " << at;
        }
    }
}

// The stored form lists each name's id in the bucket of its name hash, in
// id order, also for names that share one bucket; a table loaded from it
// writes the same bytes and finds every name again.
TEST(XmlNameTable, WritesEachIdInTheBucketOfItsNameHash) {
    IXmlDocumentPtr doc = Loaded(StoredTable({}, {})); // a table of its own
    // The predefined names already sit in the loaded table as 0 to 4, so asking for them again
    // adds nothing. The 32 colliding names then take 5 to 36 and the last four 37 to 40, which
    // makes position in this list equal to id.
    std::vector<std::string> names = Predefined;
    for (const std::string& name : CollidingNames(5))
        names.push_back(name);
    for (const char* name : {"zz", "a", "b:c", "ab"})
        names.push_back(name);
    IXmlNameTablePtr table = doc->GetNameTable();
    for (const std::string& name : names)
        table->GetID(name);
    // The expected bytes are built entirely by the helpers above, so the comparison checks the
    // file format itself and not merely that writing and reading agree with each other.
    const std::string expected = StoredTable(names, HashBuckets(names));
    EXPECT_EQ(doc->GetBinaryXml(), expected);

    IXmlDocumentPtr back = Loaded(expected);
    EXPECT_EQ(back->GetBinaryXml(), expected);
    for (size_t id = 0; id < names.size(); ++id)
        EXPECT_EQ(back->GetNameTable()->GetID(names[id]), static_cast<int32_t>(id)) << names[id];
}

// What a search of the stored bucket in turn finds: the first id of the
// name in the name's own bucket, none for a name stored only elsewhere. A
// bucket listed twice is one bucket; the table writes back what it read,
// with names added since at the end of their buckets.
TEST(XmlNameTable, LoadedTablesFindAndWriteWhatTheirBucketsHold) {
    std::vector<std::string> names = CollidingNames(5); // 32 names of one bucket
    names.push_back(names[3]);                          // id 32: a second id of a name
    names.push_back("zz");                              // id 33: stored in a foreign bucket
    const int32_t shared = BucketOf(names[0]);
    std::vector<int32_t> sharedIDs;
    // The bucket reads 31, 30, ... 4, 32, 2, 1, 0. Descending order shows that the stored order is
    // kept and not sorted, and id 3 is missing here because it comes only in the second listing.
    for (int32_t id = 31; id >= 0; --id)
        sharedIDs.push_back(id == 3 ? 32 : id); // the second id of names[3] comes first
    std::vector<int32_t> more = {3, 3};
    // The first and third entries name the same bucket, 4079 out of 4096, and the entry between
    // them is 4080. The hash of "zz" leads to bucket 52, so its stored id 33 is out of reach of a
    // lookup.
    const std::vector<TStoredBucket> stored = {
        {shared, sharedIDs}, {shared + 1, {33}}, {shared, more}};
    IXmlDocumentPtr doc = Loaded(StoredTable(names, stored));
    IXmlNameTablePtr table = doc->GetNameTable();
    // Both 32 and 3 carry this name. The lookup meets 32 in the first listing and 3 only in the
    // second, so 32 wins although it is the higher id.
    EXPECT_EQ(table->GetID(names[3]), 32);
    EXPECT_EQ(table->GetID(names[31]), 31);
    EXPECT_EQ(table->GetID("#text"), 34); // not stored: interned after the stored names
    // The five predefined names took 34 to 38 on loading. Since "zz" is not found in its own
    // bucket, it is interned a second time and gets 39.
    EXPECT_EQ(table->GetID("zz"), 39);
    EXPECT_EQ(table->GetID(CollidingNames(6)[1]), 40);

    // The two listings of the shared bucket are expected back as one, joined in the order they
    // were read: 32 ids and then 3, 3. The repeated id is kept, not dropped.
    std::vector<int32_t> written = sharedIDs;
    written.insert(written.end(), more.begin(), more.end());
    std::vector<std::string> all = names;
    all.insert(all.end(), Predefined.begin(), Predefined.end());
    all.push_back("zz");
    all.push_back(CollidingNames(6)[1]);
    std::map<int32_t, std::vector<int32_t>> expected = {{shared, written}, {shared + 1, {33}}};
    // Ids from 34 on were interned after loading, so they go by their real hash, unlike the stored
    // ids, whose buckets are taken as they were listed.
    for (int32_t id = 34; id < static_cast<int32_t>(all.size()); ++id)
        expected[BucketOf(all[id])].push_back(id);
    std::vector<TStoredBucket> buckets;
    for (auto& [index, ids] : expected)
        buckets.push_back({index, ids});
    EXPECT_EQ(doc->GetBinaryXml(), StoredTable(all, buckets));
}

// The parser guesses that names follow one another as the table holds
// them; in a stored table a name may have two ids, and the text must get
// the one the table answers.
TEST(XmlNameTable, TextReadIntoALoadedTableGetsTheIDsItAnswers) {
    const std::vector<std::string> names = {"a", "b", "a"};
    IXmlDocumentPtr doc =
        Loaded(StoredTable(names, {{BucketOf("a"), {0, 2}}, {BucketOf("b"), {1}}}));
    // After "b" (id 1) the table's next name is the second "a" with id 2, so a guess by order
    // alone would give 2 in both places below. The bucket of "a" lists 0 first, and 0 is what the
    // parser must store. It also shows that loading text keeps the loaded table, since a fresh one
    // has "#text" at 0.
    doc->LoadFromString("<r b='1' a='2'><b/><a/></r>");
    IXmlNodePtr r = doc->GetDocumentElement();
    EXPECT_EQ(r->GetAttrNameID(1), 0);
    EXPECT_EQ(r->GetChildNodes()->GetItem(1)->GetNodeNameID(), 0);
}

// Sharing decides whether node names can be compared by id across documents. Default documents
// share, a binary load separates the document from that table, and an explicit table argument
// joins another document's.
TEST(XmlNameTable, DocumentsShareTheLibraryTableUnlessGivenOne) {
    IXmlDocumentPtr a = MakeXmlDocument();
    IXmlDocumentPtr b = MakeXmlDocument("root");
    EXPECT_EQ(a->GetNameTable(), b->GetNameTable());
    IXmlDocumentPtr own = MakeXmlDocument();
    own->LoadBinaryFromString(Parse("<x/>")->GetBinaryXml()); // a table of its own
    EXPECT_NE(own->GetNameTable(), a->GetNameTable());
    IXmlDocumentPtr c = MakeXmlDocument("", "", "", own->GetNameTable());
    EXPECT_EQ(c->GetNameTable(), own->GetNameTable());
}

TEST(XmlNode, NewDocumentHasADeclarationAndARoot) {
    IXmlDocumentPtr doc = MakeXmlDocument("root");
    EXPECT_EQ(doc->GetXml(), "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<root/>");
    EXPECT_EQ(doc->GetDocumentElement()->GetNodeName(), "root");
    // The declaration is an ordinary child at index 0, so the root element is at index 1.
    // NewDocument replaces both, which is why the count is 2 again and not 4.
    EXPECT_EQ(doc->GetChildNodes()->GetItem(0)->GetNodeType(), NODE_PROCESSING_INSTRUCTION);
    doc->NewDocument("1.1", "utf-8", "other");
    EXPECT_EQ(doc->GetChildNodes()->GetCount(), 2);
    EXPECT_EQ(doc->GetChildNodes()->GetItem(0)->GetText(), "version=\"1.1\" encoding=\"utf-8\"");
}

TEST(XmlNode, ListIndexOutsideTheListRaises) {
    IXmlDocumentPtr doc = Parse("<a><b/></a>");
    // The list has one item, so 1 is the first index past its end. Attribute access by index
    // raises the same message as the list.
    IXmlNodeListPtr list = doc->GetDocumentElement()->GetChildNodes();
    std::string message = Msg("Ошибка получения элемента списка: индекс выходит за пределы");
    EXPECT_EQ(RaisedMessage([&] { list->GetItem(-1); }), message);
    EXPECT_EQ(RaisedMessage([&] { list->GetItem(1); }), message);
    EXPECT_EQ(RaisedMessage([&] { doc->GetDocumentElement()->GetAttrNameID(0); }), message);
    EXPECT_EQ(list->GetItem(0)->GetNodeName(), "b");
}

TEST(XmlNode, FindsChildElementsByPlainNamesOnly) {
    IXmlDocumentPtr doc = Parse("<r><a i='1'/><!--a--><b/><a i='2'/>text</r>");
    IXmlNodePtr root = doc->GetDocumentElement();
    // The comment whose text is "a" and the text node must not match: the search compares the
    // names of elements only.
    IXmlNodeListPtr found = root->FindChildElements("a");
    ASSERT_EQ(found->GetCount(), 2);
    EXPECT_EQ(found->GetItem(1)->GetAttrInt("i", 0), 2);
    EXPECT_EQ(found->GetItem(0)->GetParentNode(), root); // a result list changes no parent
    // A list writes its items one after another with no enclosing element, each element on a line
    // of its own.
    EXPECT_EQ(found->GetXml(), "\r\n<a i=\"1\"/>\r\n<a i=\"2\"/>");
    EXPECT_EQ(root->FindChildElement("b")->GetNodeName(), "b");
    EXPECT_EQ(root->FindChildElement("c"), nullptr);
    // The attribute holds the text "2" and the argument is the integer 2, so the match depends on
    // variant comparison converting between them. The first "a" has i = 1 and must be passed over.
    EXPECT_EQ(root->FindChildElementByAttr("a", "i", TVariant(2))->GetAttrInt("i", 0), 2);
    // "x" is no number: a comparison that raises counts as different.
    EXPECT_EQ(root->FindChildElementByAttr("a", "i", TVariant("x")), nullptr);
    std::string notSupported = Msg("Данная возможность не поддерживается XmlCore");
    // These are names that are not plain: a path, an empty one, one starting with a digit and one
    // with a space. They raise instead of returning null, so a caller cannot mistake an
    // unsupported query for a missing child.
    for (const char* name : {"a/b", "", "1a", "a b"})
        EXPECT_EQ(RaisedMessage([&] { root->FindChildElement(name); }), notSupported) << name;
    EXPECT_EQ(RaisedMessage([&] { root->FindChildElements("r/a"); }), notSupported);
}

TEST(XmlNode, NameArgumentsMatchChildNodesOfAnyKind) {
    IXmlDocumentPtr doc = Parse("<r>t<?a data?><b>x</b></r>");
    IXmlNodePtr root = doc->GetDocumentElement();
    // Unlike FindChildElement, these methods compare node names of any kind, so "#text" reaches a
    // text node and "a" a processing instruction by its target.
    EXPECT_EQ(root->GetChildText("#text", "-"), "t");
    EXPECT_EQ(root->GetChildText("a", "-"), " data"); // the instruction
    EXPECT_EQ(root->GetChildText("c", "-"), "-");
    EXPECT_EQ(root->NeedChild("b")->GetText(), "x");
    EXPECT_EQ(RaisedMessage([&] { root->NeedChild("c"); }),
              Msg("Ошибка: не найден дочерний элемент \"%s\".", {"c"}));
    // Writing to a missing child creates it and the count goes from 3 to 4. EnsureChild then finds
    // that child, so the count stays at 4. Reading with a default, as above, creates nothing.
    root->SetChildText("c", "new");
    EXPECT_EQ(root->GetChildNodes()->GetCount(), 4);
    EXPECT_EQ(root->EnsureChild("c")->GetText(), "new");
    EXPECT_EQ(root->GetChildNodes()->GetCount(), 4);
}

TEST(XmlNode, TextOfChildrenIsJoinedWithoutSeparator) {
    IXmlDocumentPtr doc = MakeXmlDocument("r");
    IXmlNodePtr root = doc->GetDocumentElement();
    // Text set on an element without children is kept as the element's own value, so no text node
    // appears in the list. Once children are appended, their joined text takes its place and "own"
    // is gone.
    root->SetText("own");
    EXPECT_EQ(root->GetText(), "own");
    EXPECT_EQ(root->GetChildNodes()->GetCount(), 0);
    root->AppendText("a");
    root->AppendText("");
    root->AppendCDATA("b");
    root->AppendComment("not text");
    root->AppendElement("e")->SetText("c");
    EXPECT_EQ(root->GetText(), "abc");
    EXPECT_EQ(root->GetVarValue(), TVariant("abc"));
    // The document also has a declaration as a child, and its text must not be part of the result.
    EXPECT_EQ(doc->GetText(), "abc");
    // A message body split into several character-data nodes reads back whole.
    IXmlDocumentPtr body = Parse("<m>Ahoj <![CDATA[<b>]]> sv&#283;te</m>");
    // Character reference 283 is U+011B, which the ANSI code page for Czech holds as the single
    // byte 0xEC. The spaces at the section's edges belong to the text nodes and must survive the
    // joining.
    EXPECT_EQ(body->GetDocumentElement()->GetText(), "Ahoj <b> sv\xECte");
}

TEST(XmlNode, CDataAndCommentTextIsTrimmedUnlessWhitespaceIsKept) {
    for (bool keep : {false, true}) {
        IXmlDocumentPtr doc = Parse("<r><![CDATA[  word \r\n]]><!-- c --></r>", keep);
        IXmlNodePtr root = doc->GetDocumentElement();
        // Trimming takes the two leading spaces as well as the trailing space and line break. It
        // depends on the document's setting, so the same source gives either result.
        EXPECT_EQ(root->GetText(), keep ? "  word \r\n" : "word");
        EXPECT_EQ(root->GetChildText("#comment", "-"), keep ? " c " : "c");
    }
    // Outside a document the library default (trim) holds.
    IXmlNodePtr loose = MakeXmlDocument()->CreateCDATASection(" x ");
    EXPECT_EQ(loose->GetText(), "x");
}

TEST(XmlNode, ElementValueKeepsItsTypeWhileTheElementHasNoChildren) {
    IXmlDocumentPtr doc = MakeXmlDocument("r");
    IXmlNodePtr root = doc->GetDocumentElement();
    EXPECT_EQ(root->GetDataType(), rtl::varString);
    root->SetVarValue(TVariant(42));
    EXPECT_EQ(root->GetDataType(), rtl::varInteger);
    EXPECT_EQ(root->GetVarValue(), TVariant(42));
    EXPECT_EQ(root->GetText(), "42");
    // A child's text replaces the typed value: 42 is no longer visible, and the element reports a
    // string again.
    root->AppendText("t");
    EXPECT_EQ(root->GetDataType(), rtl::varString);
    EXPECT_EQ(root->GetVarValue(), TVariant("t"));
    root->SetVarValue(TVariant(true)); // clears the children
    EXPECT_EQ(root->GetChildNodes()->GetCount(), 0);
    EXPECT_EQ(root->GetText(), "1");
    IXmlNodePtr text = root->AppendText("x");
    // Text nodes keep typed values too. The number is turned into text only when written, with a
    // dot as the decimal separator.
    text->SetVarValue(TVariant(2.5));
    EXPECT_EQ(text->GetDataType(), rtl::varDouble);
    EXPECT_EQ(doc->GetXml(), "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<r>2.5</r>");
}

TEST(XmlNode, ValuePaths) {
    IXmlDocumentPtr doc = Parse("<r a='1'><c>2</c></r>");
    IXmlNodePtr root = doc->GetDocumentElement();
    // A path is "@name" for an attribute, a plain name for a child and an empty string for the
    // node itself. Values read from parsed text are strings, hence "1" and not 1.
    EXPECT_EQ(root->GetValue("@a"), TVariant("1"));
    EXPECT_EQ(root->GetValue("c"), TVariant("2"));
    EXPECT_EQ(root->GetValue("@absent"), TVariant(""));
    EXPECT_EQ(root->GetValue("absent"), TVariant(""));
    EXPECT_EQ(root->GetChildNodes()->GetCount(), 1); // nothing created
    // Writing creates what is missing, here the attribute b and the child d, while the existing
    // child c only gets a new value.
    root->SetValue("@b", TVariant(3));
    root->SetValue("d", TVariant(4));
    root->SetValue("c", TVariant(5));
    EXPECT_EQ(root->GetAttrInt("b", 0), 3);
    EXPECT_EQ(root->FindChildElement("d")->GetVarValue(), TVariant(4));
    EXPECT_EQ(root->FindChildElement("c")->GetVarValue(), TVariant(5));
    // The empty path writes to the node itself. If c and d still supplied the text, it would read
    // "54".
    doc->GetDocumentElement()->SetValue("", TVariant("whole"));
    EXPECT_EQ(root->GetText(), "whole");
}

TEST(XmlNode, InsertingANodeTakesItOutOfItsOldPlace) {
    IXmlDocumentPtr doc = Parse("<r><a/><b/><c/></r>");
    IXmlNodePtr root = doc->GetDocumentElement();
    // Joins the child names into one string, so that a single comparison checks order and count
    // together.
    auto names = [&](const IXmlNodePtr& node) {
        std::string s;
        for (int32_t i = 0; i < node->GetChildNodes()->GetCount(); ++i)
            s += node->GetChildNodes()->GetItem(i)->GetNodeName();
        return s;
    };
    IXmlNodePtr a = root->FindChildElement("a");
    IXmlNodePtr b = root->FindChildElement("b");
    IXmlNodePtr c = root->FindChildElement("c");
    root->AppendChild(a);
    EXPECT_EQ(names(root), "bca");
    root->InsertBefore(a, b);
    EXPECT_EQ(names(root), "abc");
    root->InsertBefore(c, a);
    EXPECT_EQ(names(root), "cab");
    // A null reference node means the end of the list, so this has the effect of AppendChild.
    root->InsertBefore(c, nullptr);
    EXPECT_EQ(names(root), "abc");
    root->ReplaceChild(c, a); // c leaves its old place and takes a's
    EXPECT_EQ(names(root), "cb");
    EXPECT_EQ(a->GetParentNode(), nullptr);
    // RemoveChild answers the index the child had, or -1 when the node is not a child. The node a
    // has just been replaced, so this must be -1, while the later removal of c gives 0.
    EXPECT_EQ(root->RemoveChild(a), -1);
    // Into another document: out of this one.
    IXmlDocumentPtr other = MakeXmlDocument("o");
    // A move between documents must update both sides: the old parent loses the node, and the
    // node's owner document changes.
    other->GetDocumentElement()->AppendChild(b);
    EXPECT_EQ(names(root), "c");
    EXPECT_EQ(b->GetOwnerDocument(), other);
    EXPECT_EQ(root->RemoveChild(c), 0);
    EXPECT_EQ(c->GetParentNode(), nullptr);
    EXPECT_EQ(c->GetOwnerDocument(), nullptr);
}

TEST(XmlNode, ANodeCannotGoUnderItselfOrItsDescendant) {
    IXmlDocumentPtr doc = Parse("<r><a><b/></a></r>");
    IXmlNodePtr a = doc->GetDocumentElement()->FindChildElement("a");
    IXmlNodePtr b = a->FindChildElement("b");
    std::string message = Msg("Ошибка вставки узла: узел не может быть вложен в самого себя");
    // The check has to run before the node is taken out of its old place; otherwise a refused
    // insertion would still have cut the subtree out of the document. The unchanged parent and
    // output below verify this.
    EXPECT_EQ(RaisedMessage([&] { a->AppendChild(a); }), message);
    EXPECT_EQ(RaisedMessage([&] { b->AppendChild(a); }), message);
    EXPECT_EQ(RaisedMessage([&] { b->InsertBefore(doc->GetDocumentElement(), nullptr); }), message);
    // With no node to replace the call does nothing, even though a under b would be a cycle, so no
    // error is raised.
    EXPECT_EQ(RaisedMessage([&] { b->ReplaceChild(a, nullptr); }), ""); // nothing to replace
    EXPECT_EQ(a->GetParentNode(), doc->GetDocumentElement());           // left where it was
    EXPECT_EQ(doc->GetXml(), "\r\n<r>\r\n\t<a>\r\n\t\t<b/>\r\n\t</a>\r\n</r>");
}

TEST(XmlNode, NodesMovedToAnotherNameTableKeepTheirNames) {
    IXmlDocumentPtr own = MakeXmlDocument();
    // Loading binary data gives this document a separate name table, so the ids used by the moved
    // nodes mean other names here, or none.
    own->LoadBinaryFromString(Parse("<own/>")->GetBinaryXml());
    IXmlDocumentPtr shared = Parse("<q:item only-here='1'><sub x='2'/></q:item>");
    IXmlNodePtr item = shared->GetDocumentElement();
    own->GetDocumentElement()->AppendChild(item);
    EXPECT_EQ(item->GetNameTable(), own->GetNameTable());
    // The ids of the whole subtree have to be translated to the new table: element names and
    // attribute names, at each level. An id carried over unchanged would select a wrong name.
    EXPECT_EQ(item->GetNodeNameID(), own->GetNameTable()->GetID("q:item"));
    EXPECT_EQ(item->GetAttrName(0), "only-here");
    EXPECT_EQ(item->FindChildElement("sub")->GetAttrInt("x", 0), 2);
    EXPECT_EQ(own->GetDocumentElement()->GetXml(),
              "\r\n<own>\r\n\t<q:item only-here=\"1\">\r\n\t\t<sub x=\"2\"/>\r\n\t</q:item>\r\n"
              "</own>");
}

TEST(XmlNode, ListsAndChildrenOutliveTheirOwners) {
    IXmlNodeListPtr list;
    IXmlNodePtr child;
    {
        IXmlDocumentPtr doc = Parse("<r><a/></r>");
        list = doc->GetDocumentElement()->GetChildNodes();
        child = list->GetItem(0);
    }
    // The references held outside keep the list and the child alive after the document goes, but
    // not the tree: the list is emptied and the child loses its parent, so neither can lead to a
    // destroyed node.
    EXPECT_EQ(list->GetCount(), 0);
    EXPECT_EQ(child->GetParentNode(), nullptr);
    EXPECT_EQ(child->GetNodeName(), "a");
}

// A loaded text keeps its bytes in its node's memory when they do not fit
// in place: they go with the node, never with the document, and copies
// and moves take their own.
TEST(XmlNode, LoadedTextsOfEveryLengthOutliveTheirDocument) {
    for (size_t n : {1, 13, 14, 40, 5000}) {
        std::string text(n, 'x');
        std::vector<IXmlNodePtr> nodes;
        {
            // One node of each kind that stores text: an element with a text node, a CDATA section
            // and a comment. The document ends with this scope, and the nodes are then read
            // without it.
            IXmlDocumentPtr doc =
                Parse("<r><t>" + text + "</t><![CDATA[" + text + "]]><!--" + text + "--></r>");
            IXmlNodeListPtr list = doc->GetDocumentElement()->GetChildNodes();
            for (int32_t i = 0; i < list->GetCount(); ++i)
                nodes.push_back(list->GetItem(i));
        }
        ASSERT_EQ(nodes.size(), 3u) << n;
        IXmlNodePtr clone = nodes[0]->CloneNode(true);
        EXPECT_EQ(clone->GetText(), text) << n;
        EXPECT_EQ(nodes[1]->GetText(), text) << n;
        EXPECT_EQ(nodes[1]->GetXml(), "<![CDATA[" + text + "]]>") << n;
        EXPECT_EQ(nodes[2]->GetXml(), "<!--" + text + "-->") << n;
        IXmlNodePtr textNode = nodes[0]->GetChildNodes()->GetItem(0);
        // Reaches past the interface to the stored value so that its move constructor is exercised
        // directly. The cast holds because the only child of "t" is a text node. The reference is
        // valid only while textNode keeps the node alive.
        auto& value = static_cast<TXmlText*>(NodeOf(textNode))->Value;
        TXmlValue moved(std::move(value));
        textNode->SetText("new " + text);
        // Both the list and textNode must let go before the node's memory is released. Only then
        // does reading the moved value and the clone prove that each owns its bytes.
        nodes.clear();
        textNode = nullptr;
        EXPECT_EQ(moved.Text(), text) << n;
        EXPECT_EQ(clone->GetText(), text) << n;
    }
}

TEST(XmlNode, ClonesCopyWhatTheirKindHolds) {
    IXmlDocumentPtr doc =
        Parse("<?xml version='1.0'?><r a='1'>t<e/><![CDATA[c]]><!--m--><?p d?></r>", true);
    IXmlNodePtr root = doc->GetDocumentElement();
    IXmlNodePtr shallow = root->CloneNode(false);
    // A shallow clone keeps the attributes and leaves out the children.
    EXPECT_EQ(shallow->GetXml(), "\r\n<r a=\"1\"/>");
    EXPECT_EQ(shallow->GetParentNode(), nullptr);
    IXmlNodePtr deep = root->CloneNode(true);
    // The changes come after the deep clone was taken, so the old attribute and the empty "e" in
    // its output show that nothing is shared with the original.
    root->SetAttrInt("a", 2);
    root->FindChildElement("e")->SetText("changed");
    EXPECT_EQ(deep->GetXml(), "\r\n<r a=\"1\">t\r\n\t<e/><![CDATA[c]]><!--m--><?p d?>\r\n</r>");
    IXmlNodePtr declaration = doc->GetChildNodes()->GetItem(0)->CloneNode(true);
    EXPECT_EQ(declaration->GetAttrCount(), 0); // an instruction clone drops its attributes
    IXmlDocumentPtr copy = doc->CloneNode(true)->GetOwnerDocument(); // a document owns itself
    // The source was parsed with whitespace kept, so this shows that the setting is not cloned.
    // The name table is shared with the original, not copied.
    EXPECT_FALSE(copy->GetKeepWhitespace());
    EXPECT_EQ(copy->GetNameTable(), doc->GetNameTable());
    EXPECT_EQ(copy->GetDocumentElement()->GetAttrInt("a", 0), 2);
}

TEST(XmlNode, NodeKindsAnswerTheirOwnInterfaces) {
    IXmlDocumentPtr doc = Parse("<r>t<![CDATA[c]]><!--m--><?p d?></r>");
    IXmlNodePtr root = doc->GetDocumentElement();
    // Each As... method answers null when the node is of another kind, so callers can use it as a
    // type test without an exception.
    EXPECT_NE(root->AsElement(), nullptr);
    EXPECT_EQ(root->AsText(), nullptr);
    IXmlNodeListPtr kids = root->GetChildNodes();
    EXPECT_NE(kids->GetItem(0)->AsText(), nullptr);
    EXPECT_NE(kids->GetItem(1)->AsCDATASection(), nullptr);
    EXPECT_NE(kids->GetItem(2)->AsComment(), nullptr);
    EXPECT_NE(kids->GetItem(3)->AsProcessingInstruction(), nullptr);
    EXPECT_EQ(kids->GetItem(3)->AsElement(), nullptr);
    // Text, CDATA and comment nodes have fixed names from the predefined entries, while an
    // instruction is named by its target, here "p".
    const char* names[] = {"#text", "#cdata-section", "#comment", "p"};
    const int32_t types[] = {NODE_TEXT, NODE_CDATA_SECTION, NODE_COMMENT,
                             NODE_PROCESSING_INSTRUCTION};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(kids->GetItem(i)->GetNodeName(), names[i]);
        EXPECT_EQ(kids->GetItem(i)->GetNodeType(), types[i]);
    }
    EXPECT_EQ(doc->GetNodeName(), "#document");
    EXPECT_EQ(doc->GetNodeType(), NODE_DOCUMENT);
}

TEST(XmlAttributes, KeepCreationOrderAndReplaceInPlace) {
    IXmlDocumentPtr doc = MakeXmlDocument("r");
    IXmlNodePtr root = doc->GetDocumentElement();
    root->SetAttrString("b", "1");
    root->SetAttrString("a", "2");
    root->SetAttrString("c", "3");
    // Setting an existing attribute changes its value and type but keeps its place, so b remains
    // first in the output. Removing it afterwards moves a up to index 0.
    root->SetAttrInt("b", 4);
    EXPECT_EQ(root->GetXml(), "\r\n<r b=\"4\" a=\"2\" c=\"3\"/>");
    root->RemoveAttr("b");
    EXPECT_EQ(root->GetAttrName(0), "a");
    EXPECT_EQ(root->GetAttrCount(), 2);
    EXPECT_FALSE(root->AttrExists("b"));
    // Reading a removed attribute is not an error: its type reads as string and its value is the
    // caller's default.
    EXPECT_EQ(root->GetAttrType("b"), rtl::varString);
    EXPECT_EQ(root->GetAttrVar("b", TVariant(7)), TVariant(7));
    root->RemoveAllAttrs();
    EXPECT_EQ(root->GetAttrCount(), 0);
}

TEST(XmlAttributes, TypedValuesConvertAsThePlatformDoes) {
    IXmlDocumentPtr doc = Parse("<r n='12' x='x' f='2,5' g='-1.25' h='1F' b='1' s='text'/>");
    IXmlNodePtr r = doc->GetDocumentElement();
    EXPECT_EQ(r->GetAttrString("s", "d"), "text");
    EXPECT_EQ(r->GetAttrString("absent", "d"), "d");
    EXPECT_EQ(r->GetAttrInt("n", 0), 12);
    EXPECT_EQ(r->GetAttrInt("absent", 7), 7);
    // The default stands in only for a missing attribute. One that is present but cannot be
    // converted raises, so bad data is not hidden behind the default.
    EXPECT_THROW(r->GetAttrInt("x", 0), rtl::EConvertError);
    // Both a comma and a dot are accepted as the decimal separator.
    EXPECT_EQ(r->GetAttrFloat("f", 0), 2.5);
    EXPECT_EQ(r->GetAttrFloat("g", 0), -1.25);
    EXPECT_EQ(r->GetAttrHex("h", 0), 31);
    EXPECT_TRUE(r->GetAttrBool("b", false));
    EXPECT_TRUE(r->GetAttrBool("absent", true));
    EXPECT_THROW(r->GetAttrBool("x", false), rtl::EConvertError);
    EXPECT_EQ(r->NeedAttr("n"), "12");
    EXPECT_EQ(RaisedMessage([&] { r->NeedAttr("absent"); }),
              Msg("Не задан атрибут \"%s\"", {"absent"}));
}

// Values short enough to sit in place and longer ones survive copies and
// replacement; a variant array, which a value cannot keep, is refused.
TEST(XmlAttributes, ValuesOfEveryLengthSurviveCopies) {
    // Three kinds of content in five lengths make 15 values. The wide strings have n / 2 units, so
    // they take about as many bytes as the others; for n = 1 that gives an empty one.
    std::vector<TVariant> values;
    for (size_t n : {0, 1, 13, 14, 300}) {
        values.emplace_back(std::string(n, 'x'));
        values.emplace_back(std::u16string(n / 2, u'\u017E'));
        values.emplace_back(std::vector<uint8_t>(n, 0xAB));
    }
    IXmlDocumentPtr doc = MakeXmlDocument("r");
    IXmlNodePtr r = doc->GetDocumentElement();
    for (size_t i = 0; i < values.size(); ++i)
        r->SetAttrVar("a" + std::to_string(i), values[i]);
    IXmlNodePtr copy = r->CloneNode(true);
    // Shifting by one gives each attribute a value of another kind, for example bytes replaced by
    // a string, with the last wrapping to the first. The clone must still hold the unshifted
    // values.
    for (size_t i = 0; i < values.size(); ++i)
        r->SetAttrVar("a" + std::to_string(i), values[(i + 1) % values.size()]);
    for (size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(copy->GetAttrVar("a" + std::to_string(i), TVariant()), values[i]) << i;
        EXPECT_EQ(r->GetAttrVar("a" + std::to_string(i), TVariant()),
                  values[(i + 1) % values.size()])
            << i;
    }
    // The refusal must come before anything is changed: no attribute is left behind, and in the
    // second case the element's text is still there although setting a value normally clears the
    // children.
    EXPECT_THROW(r->SetAttrVar("array", TVariant::ArrayOf({TVariant(1)})), rtl::EVariantError);
    EXPECT_FALSE(r->AttrExists("array"));
    r->AppendText("kept");
    EXPECT_THROW(r->SetVarValue(TVariant::ArrayOf({})), rtl::EVariantError);
    EXPECT_EQ(r->GetText(), "kept");
}

// Texts in other spellings than the library writes: what the platform's
// conversions accept, and what they refuse with their conversion error.
TEST(XmlAttributes, OtherSpellingsFollowThePlatformsConversions) {
    IXmlDocumentPtr doc = MakeXmlDocument("r");
    IXmlNodePtr r = doc->GetDocumentElement();
    // Each call overwrites the same attribute and returns the element, so a case can be written as
    // one expression.
    auto with = [&](const char* text) {
        r->SetAttrString("v", text);
        return r;
    };
    struct IntCase {
        const char* text;
        int32_t value;
    } ints[] = {{" 12 ", 12}, {"+7", 7}, {"-0", 0}, {"$1f", 31}, {"0x1F", 31}};
    for (const IntCase& c : ints)
        EXPECT_EQ(with(c.text)->GetAttrInt("v", -1), c.value) << c.text;
    // 2147483648 is one more than the largest 32-bit integer. It has to raise instead of wrapping
    // round to a negative number.
    for (const char* text : {"1.5", "12a", "", "2147483648", "1 2"})
        EXPECT_THROW(with(text)->GetAttrInt("v", -1), rtl::EConvertError) << text;
    struct BoolCase {
        const char* text;
        bool value;
    } bools[] = {{"True", true}, {"FALSE", false}, {" true ", true}, {"2", true}, {"0.0", false}};
    // The default is the opposite of the expected value, so a conversion that fell back to the
    // default would fail the test. Numeric texts count as true unless they are zero, as "2" and
    // "0.0" show.
    for (const BoolCase& c : bools)
        EXPECT_EQ(with(c.text)->GetAttrBool("v", !c.value), c.value) << c.text;
    for (const char* text : {"yes", "", "on"})
        EXPECT_THROW(with(text)->GetAttrBool("v", false), rtl::EConvertError) << text;
    struct FloatCase {
        const char* text;
        double value;
    } floats[] = {{"1e3", 1000}, {"2,5", 2.5}, {"-0.125", -0.125}, {"7", 7}};
    for (const FloatCase& c : floats)
        EXPECT_EQ(with(c.text)->GetAttrFloat("v", -1), c.value) << c.text;
    for (const char* text : {"1,5,0", "x", ""})
        EXPECT_THROW(with(text)->GetAttrFloat("v", -1), rtl::EConvertError) << text;
    // Dates: digits with the library's separators, later parts optional.
    EXPECT_EQ(with("2020-5-6T7-8")->GetAttrDateTime("v", 0),
              rtl::EncodeDateTime(2020, 5, 6, 7, 8, 0, 0));
    // Only "T" introduces a time. After a space the rest is ignored, so the result is the bare
    // date.
    EXPECT_EQ(with("2020-05-06 07:08")->GetAttrDateTime("v", 0), rtl::EncodeDate(2020, 5, 6));
    // In turn: month and day are missing, the separators are wrong, and the day does not exist in
    // that month.
    for (const char* text : {"2020", "06.05.2020", "2020-02-30"})
        EXPECT_THROW(with(text)->GetAttrDateTime("v", 0), rtl::EConvertError) << text;
}

TEST(XmlAttributes, TheLibrarysOwnOutputReadsBack) {
    IXmlDocumentPtr doc = MakeXmlDocument("r");
    IXmlNodePtr r = doc->GetDocumentElement();
    rtl::TDateTime when = rtl::EncodeDateTime(2024, 2, 29, 23, 59, 58, 0);
    r->SetAttrBool("b", true);
    r->SetAttrBool("nb", false);
    // The smallest 32-bit integer is written as a subtraction because the literal 2147483648 does
    // not fit an int.
    r->SetAttrInt("i", -2147483647 - 1);
    r->SetAttrFloat("f", 0.1);
    r->SetAttrFloat("big", 1.5e20);
    r->SetAttrDateTime("d", when);
    // The last argument is the least number of digits, not a limit: -1 still takes eight, while
    // 0xAB is padded to "00AB". Reading "FFFFFFFF" back must give -1 again.
    r->SetAttrHex("h", -1, 4);
    r->SetAttrHex("h2", 0xAB, 4);
    r->SetAttrVar("bytes", TVariant(std::vector<uint8_t>{0, 1, 254, 255}));
    r->SetAttrVar("null", TVariant::Null());
    std::string xml = doc->GetXml();
    EXPECT_NE(xml.find("b=\"1\" nb=\"0\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("d=\"2024-02-29T23-59-58\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("h=\"FFFFFFFF\" h2=\"00AB\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("bytes=\"AAH+/w==\" null=\"{{null}}\""), std::string::npos) << xml;
    IXmlNodePtr back = Parse(xml)->GetDocumentElement();
    EXPECT_TRUE(back->GetAttrBool("b", false));
    EXPECT_FALSE(back->GetAttrBool("nb", true));
    EXPECT_EQ(back->GetAttrInt("i", 0), -2147483647 - 1);
    // An exact comparison: the text must carry enough digits to restore the same double.
    EXPECT_EQ(back->GetAttrFloat("f", 0), 0.1);
    EXPECT_EQ(back->GetAttrFloat("big", 0), 1.5e20);
    EXPECT_EQ(back->GetAttrDateTime("d", 0), when);
    EXPECT_EQ(back->GetAttrHex("h", 0), -1);
    EXPECT_EQ(back->GetAttrHex("h2", 0), 0xAB);
}

TEST(XmlAttributes, DateTextsWithMissingPartsAndImpossibleDates) {
    IXmlDocumentPtr doc = Parse("<r a='2020-05-06' b='2020-05-06T07' c='2020-13-01' d=''/>");
    IXmlNodePtr r = doc->GetDocumentElement();
    EXPECT_EQ(r->GetAttrDateTime("a", 0), rtl::EncodeDate(2020, 5, 6));
    EXPECT_EQ(r->GetAttrDateTime("b", 0), rtl::EncodeDateTime(2020, 5, 6, 7, 0, 0, 0));
    EXPECT_THROW(r->GetAttrDateTime("c", 0), rtl::EConvertError);
    // An empty text counts as present, so it raises instead of giving the default.
    EXPECT_THROW(r->GetAttrDateTime("d", 0), rtl::EConvertError);
    r->SetAttrFloat("num", 45000.5);
    EXPECT_EQ(r->GetAttrDateTime("num", 0), 45000.5); // not a text: converted as a date
    // A date variant out of the calendar's range (a binary form can hold one)
    // has no text.
    for (double bad : {1e300, -1e300, 3e6, std::nan("")}) {
        r->SetAttrDateTime("bad", bad);
        EXPECT_THROW(r->NeedAttr("bad"), rtl::EConvertError) << bad;
        EXPECT_THROW(doc->GetXml(), rtl::EConvertError) << bad;
    }
}

TEST(XmlAttributes, EnumerationsMatchCaseInsensitively) {
    IXmlDocumentPtr doc = Parse("<r align='CENTER' bad='middle' cz='\x8E"
                                "lut\xC1'/>");
    IXmlNodePtr r = doc->GetDocumentElement();
    std::vector<std::string> aligns = {"left", "center", "right"};
    // The result is the position in the list, so "CENTER" gives 1. The default -1 is returned only
    // when the attribute is absent.
    EXPECT_EQ(r->GetAttrEnum("align", aligns, -1), 1);
    EXPECT_EQ(r->GetAttrEnum("absent", aligns, -1), -1);
    EXPECT_EQ(r->NeedAttrEnum("align", aligns), 1);
    // Czech letters compare in the ANSI code page: "ŽlutÁ" is "žlutá".
    EXPECT_EQ(r->GetAttrEnum("cz",
                             {"modr\xE1", "\x9E"
                                          "lut\xE1"},
                             -1),
              1);
    // An unknown value raises even though a default of 0 is given. The message names the attribute
    // and the element and lists the allowed values, one on each line.
    EXPECT_EQ(RaisedMessage([&] { r->GetAttrEnum("bad", aligns, 0); }),
              Msg("Неверное значение атрибута \"%s\" элемента \"%s\".\r\nДопустимые "
                  "значения:\r\n%s",
                  {"bad", "r", "left\r\ncenter\r\nright"}));
    EXPECT_EQ(RaisedMessage([&] { r->NeedAttrEnum("absent", aligns); }),
              Msg("Не найден атрибут \"%s\"", {"absent"}));
}

TEST(XmlElement, BinaryDataTravelsAsBase64Text) {
    IXmlDocumentPtr doc = MakeXmlDocument("r");
    IXmlElementPtr r = doc->GetDocumentElement()->AsElement();
    r->AppendText("old");
    r->AppendElement("keep");
    r->AppendCDATA("old");
    const char data[] = "Hello, binary world!";
    // 20 is the length without the closing NUL, and 8 is the number of characters in a line.
    // Twenty bytes make seven groups of four, 28 characters, hence three full lines and one of
    // four. The old text and CDATA go, "keep" stays, and the new text is added after it.
    r->ReplaceTextByBinaryData(data, 20, 8);
    ASSERT_EQ(r->GetChildNodes()->GetCount(), 2);
    EXPECT_EQ(r->GetChildNodes()->GetItem(0)->GetNodeName(), "keep");
    EXPECT_EQ(r->GetChildNodes()->GetItem(1)->GetText(),
              "SGVsbG8s\r\nIGJpbmFy\r\neSB3b3Js\r\nZCE=");
    r->RemoveChild(r->FindChildElement("keep"));
    std::vector<uint8_t> bytes = r->GetTextAsBinaryData();
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "Hello, binary world!");
    struct Case {
        const char* text;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"QQ==", {'A'}},
        {"QUI=", {'A', 'B'}},
        {" Q U\r\nJD\t", {'A', 'B', 'C'}},
        {"QUJ", {}},                 // fewer than four characters
        {"QUJDQQ", {'A', 'B', 'C'}}, // a short last group is dropped
        {"!!!!", {0, 0, 0}},         // outside the alphabet counts as 0
    };
    for (const Case& c : cases) {
        r->SetText(c.text);
        EXPECT_EQ(r->GetTextAsBinaryData(), c.bytes) << c.text;
    }
}

TEST(XmlElement, TextWithTheCDataTerminatorBecomesSeveralSections) {
    IXmlDocumentPtr doc = MakeXmlDocument("r");
    doc->SetKeepWhitespace(true);
    IXmlElementPtr r = doc->GetDocumentElement()->AsElement();
    r->AppendText("old");
    // Each "]]>" is cut between its two brackets, giving the sections "a]", "]>b]]" and "]>c".
    // None of them contains the terminator, yet joined they restore the text exactly, also after
    // parsing the output again.
    r->ReplaceTextByCDATASection("a]]>b]]]>c");
    EXPECT_EQ(r->GetChildNodes()->GetCount(), 3);
    EXPECT_EQ(r->GetText(), "a]]>b]]]>c");
    EXPECT_EQ(r->GetXml(), "<r><![CDATA[a]]]><![CDATA[]>b]]]]><![CDATA[]>c]]></r>");
    EXPECT_EQ(Parse(r->GetXml())->GetDocumentElement()->GetText(), "a]]>b]]]>c");
}
