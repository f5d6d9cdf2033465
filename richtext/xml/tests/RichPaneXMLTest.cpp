// The XML component: documents of every item kind and style feature save,
// load and save again to the same bytes, in windows-1250 and UTF-8; what
// it writes is XML that xmllint and Python accept and read as it does; the
// chat's form of the body; and the loading rules (pending page breaks,
// unknown elements, meta data, style-loading modes, insertion).
#include "richtext/xml/tests/RPXMLTestSupport.h"

#include "platform/rtl/ChildProcess.h"
#include "richtext/model/RPSeqItem.h"
#include "richtext/xml/RPXMLEncoding.h"
#include "richtext/xml/RPXMLValues.h"

#include <QColor>
#include <QImage>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace richtext;
using namespace richtext::testing;
namespace fs = std::filesystem;

namespace {

class RichPaneXML : public GuiTest {};

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

// Every element in document order: its name, its attributes and, for an
// element without children, its text; all as UTF-8.
void List(const TXMLTag& tag, std::string& out) {
    out += tag.Name + "|";
    for (int32_t i = 0; i < tag.Attributes.Count(); ++i)
        out += tag.Attributes.GetAttr(i)->Name + "=" +
               RPXMLCodePageToUTF8(tag.Attributes.GetAttr(i)->Value, 0) + ";";
    out += "|" + (tag.Items.Count() ? std::string() : tag.GetUTF8Value()) + "\n";
    for (int32_t i = 0; i < tag.Items.Count(); ++i)
        List(*tag.Items.GetTag(i), out);
}

const char* const kPythonLister = R"(
import sys, xml.etree.ElementTree as ET
out = []
def walk(e):
    attrs = ''.join(k + '=' + v + ';' for k, v in e.attrib.items())
    out.append(e.tag + '|' + attrs + '|' + ('' if len(e) else (e.text or '')))
    for c in e: walk(c)
walk(ET.parse(sys.argv[1]).getroot())
open(sys.argv[2], 'w', encoding='utf-8', newline='').write(''.join(l + '\n' for l in out))
)";

struct Written {
    std::string name, encoding, bytes;
};

// The saved bodies of every document case in both encodings.
std::vector<Written> SaveAllCases() {
    std::vector<Written> all;
    for (const XmlDocCase& c : XmlDocCases())
        for (const char* encoding : {"windows-1250", "UTF-8"}) {
            XmlDoc doc;
            UseNamedControls(doc.xml);
            doc.xml.Encoding = encoding;
            c.build(doc);
            all.push_back({c.name, encoding, doc.Save()});
        }
    return all;
}

} // namespace

TEST_F(RichPaneXML, SaveLoadSaveGivesTheSameBytes) {
    const fs::path corpus = RP_XML_CORPUS_DIR;
    fs::create_directories(corpus);
    int32_t n = 0;
    for (const Written& w : SaveAllCases()) {
        SCOPED_TRACE(w.name + " in " + w.encoding);
        for (bool styleNames : {false, true}) {
            XmlDoc second;
            UseNamedControls(second.xml);
            second.xml.Encoding = w.encoding;
            second.xml.UseStyleNames = styleNames;
            second.Load(w.bytes);
            const std::string again = second.Save();
            if (!styleNames) {
                EXPECT_EQ(again, w.bytes);
            }
            XmlDoc third;
            UseNamedControls(third.xml);
            third.xml.Encoding = w.encoding;
            third.xml.UseStyleNames = styleNames;
            third.Load(again);
            EXPECT_EQ(third.Save(), again);
        }
        WriteFile(corpus / ("doc" + std::to_string(n++) + ".xml"), w.bytes);
    }
}

TEST_F(RichPaneXML, ItemsReadBackAsTheyWere) {
    XmlDoc doc;
    XmlDocCases()[5].build(doc); // bullets and hotspots
    XmlDoc loaded;
    loaded.Load(doc.Save());
    ASSERT_EQ(loaded.data.GetItemCount(), 4);
    auto* b0 = dynamic_cast<TRPBulletItemInfo*>(loaded.data.GetItem(0));
    auto* b1 = dynamic_cast<TRPBulletItemInfo*>(loaded.data.GetItem(1));
    auto* b2 = dynamic_cast<TRPBulletItemInfo*>(loaded.data.GetItem(2));
    ASSERT_TRUE(b0 && b1 && b2);
    EXPECT_EQ(b0->ImageList, b1->ImageList); // one pool entry, shared
    EXPECT_NE(b0->ImageList, b2->ImageList);
    EXPECT_EQ(b0->ImageList->GetWidth(), 3);
    // The saved document still shows the application's own image list.
    EXPECT_EQ(dynamic_cast<TRPBulletItemInfo*>(doc.data.GetItem(0))->ImageList, &doc.images);
    auto* spot = dynamic_cast<TRPHotspotItemInfo*>(loaded.data.GetItem(3));
    ASSERT_TRUE(spot && spot->ImageList);
    EXPECT_EQ(spot->ImageList->Count(), 2);
    EXPECT_EQ(spot->HotImageIndex, 1);
    EXPECT_TRUE(spot->GetContinuesPrevItem());

    XmlDoc unicode;
    XmlDocCases()[1].build(unicode);
    XmlDoc back;
    back.Load(unicode.Save());
    EXPECT_EQ(RPRawToWideString(back.data.GetRawItemText(0)),
              u"\u00A5 \u0161 \U0001F600 a\tb\r\nc ?");
}

// A cell's body is read before its table is in the document: its markers
// are counted once the table is placed, in document order, nested tables too.
TEST_F(RichPaneXML, MarkersInCellsAreCountedInDocumentOrder) {
    XmlDoc source;
    XmlDocCaseNamed("lists in tables").build(source);
    RPXMLUseChatForm(source.xml, false);
    XmlDoc viewer;
    RPXMLUseChatForm(viewer.xml, true);
    viewer.Load(source.Save());
    auto& table = dynamic_cast<TRPTableItemInfo&>(*viewer.data.GetItem(2));
    TRPTableCellData& cell = *table.GetCell(0, 0);
    auto& inner = dynamic_cast<TRPTableItemInfo&>(*table.GetCell(1, 0)->GetItem(0));
    const std::vector<TCustomRPItemInfo*> inOrder = {
        viewer.data.GetItem(0), cell.GetItem(0), cell.GetItem(2), inner.GetCell(0, 0)->GetItem(0),
        viewer.data.GetItem(3)};
    const TRPMarkerList* markers = viewer.data.GetMarkerList(false);
    ASSERT_NE(markers, nullptr);
    ASSERT_EQ(markers->Count(), 5);
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(markers->GetItem(i), inOrder[i]) << i;
        EXPECT_EQ(markers->GetItem(i)->MarkerText, std::to_string(i + 1) + ".");
    }
}

// Bullets in table cells share the body's picture pool with the ones
// around the table (a hotspot in a cell carries its own pictures), so
// that they arrive with their pictures; a whole load keeps only the
// pictures of what it shows.
TEST_F(RichPaneXML, BulletsInTableCellsTravelWithTheirPictures) {
    XmlDoc doc;
    doc.images.SetSize(3, 3);
    doc.images.AddMasked(*TwoColourBitmap(3, 3, gui::clRed), gui::clWhite);
    doc.images.AddMasked(*TwoColourBitmap(3, 3, gui::clGreen), gui::clWhite);
    const auto bullet = [&](int32_t index) {
        auto item = std::make_unique<TRPBulletItemInfo>();
        item->ImageList = &doc.images;
        item->ImageIndex = index;
        item->ParaNo = 0;
        return item;
    };
    doc.AddItem(bullet(0));
    auto table = TRPTableItemInfo::CreateWith(1, 2, &doc.data);
    TRPTableCellData& first = *table->GetCell(0, 0);
    first.Clear();
    first.AddItem({}, bullet(0));
    first.AddItem({}, bullet(1));
    TRPTableCellData& second = *table->GetCell(0, 1);
    second.Clear();
    auto hotspot = std::make_unique<TRPHotspotItemInfo>();
    hotspot->ImageList = &doc.images;
    hotspot->ImageIndex = 1;
    hotspot->HotImageIndex = 0;
    hotspot->ParaNo = 0;
    second.AddItem({}, std::move(hotspot));
    doc.AddItem(std::move(table));
    const std::string body = doc.Save();
    size_t images = 0;
    for (size_t at = body.find("<img>"); at != std::string::npos; at = body.find("<img>", at + 1))
        ++images;
    EXPECT_EQ(images, 2u) << "one pool entry per picture";

    XmlDoc loaded;
    loaded.Load(body);
    auto* shown = dynamic_cast<TRPTableItemInfo*>(loaded.data.GetItem(1));
    ASSERT_NE(shown, nullptr);
    const TRPTableCellData& cell = *shown->GetCell(0, 0);
    auto* outside = dynamic_cast<TRPBulletItemInfo*>(loaded.data.GetItem(0));
    auto* red = dynamic_cast<TRPBulletItemInfo*>(cell.GetItem(0));
    auto* green = dynamic_cast<TRPBulletItemInfo*>(cell.GetItem(1));
    ASSERT_TRUE(outside && red && green);
    ASSERT_NE(red->ImageList, nullptr);
    ASSERT_NE(green->ImageList, nullptr);
    EXPECT_EQ(red->ImageList, outside->ImageList);
    EXPECT_NE(green->ImageList, red->ImageList);
    gui::TBitmap picture;
    ASSERT_TRUE(green->ImageList->GetBitmap(green->ImageIndex, picture));
    EXPECT_EQ(picture.ToImage().pixelColor(1, 1), QColor(0, 0x80, 0))
        << "the green picture, not the red one";
    auto* spot = dynamic_cast<TRPHotspotItemInfo*>(shown->GetCell(0, 1)->GetItem(0));
    ASSERT_TRUE(spot && spot->ImageList);
    EXPECT_EQ(spot->ImageList->Count(), 2);

    // Loaded again and again, the component holds the pictures of one
    // body: the bullets' two and the hotspot's.
    for (int i = 0; i < 5; ++i)
        loaded.Load(body);
    EXPECT_EQ(loaded.xml.ImageListCount(), 3u);
}

TEST_F(RichPaneXML, OtherXmlReadersAcceptAndAgree) {
    const std::string xmllint = rtl::FindProgram("xmllint");
    const std::string python = rtl::FindProgram("python3");
    if (xmllint.empty() || python.empty()) GTEST_SKIP() << "xmllint or python3 is not installed";
    rtl::TTempFolder folder("rpxml");
    int32_t n = 0;
    for (const Written& w : SaveAllCases()) {
        SCOPED_TRACE(w.name + " in " + w.encoding);
        const fs::path file = fs::path(folder.Path()) / ("body" + std::to_string(n) + ".xml");
        const fs::path listing = fs::path(folder.Path()) / ("list" + std::to_string(n++) + ".txt");
        WriteFile(file, w.bytes);
        EXPECT_EQ(
            rtl::RunChildProcess(xmllint, {"--noout", "--nonet", file.string()}, 30000).ExitCode,
            0);
        EXPECT_EQ(rtl::RunChildProcess(
                      python, {"-c", kPythonLister, file.string(), listing.string()}, 30000)
                      .ExitCode,
                  0);
        TXMLTree tree(w.encoding);
        tree.Parse(w.bytes, 0);
        std::string ours;
        List(*tree.Items.GetTag(0), ours);
        EXPECT_EQ(ReadFile(listing), ours);
    }
}

TEST_F(RichPaneXML, TheChatsFormOfTheBody) {
    XmlDoc editor;
    RPXMLUseChatForm(editor.xml, false);
    editor.sheet.GetTextStyles().Clear();
    editor.sheet.GetTextStyles().Add()->StyleName = "Normal";
    editor.sheet.GetParaStyles().Clear();
    editor.sheet.GetParaStyles().Add()->StyleName = "Left";
    editor.sheet.GetListStyles().Clear();
    TRPOptions options = editor.data.GetOptions();
    options.Include(rpoTagsArePChars);
    editor.data.SetOptions(options);
    editor.data.AddText("Ahoj \x9Akolo", 0, 0);
    EXPECT_EQ(
        editor.Save(),
        "<?xml version=\"1.0\" encoding=\"windows-1250\"?>\r\n"
        "<book>\r\n"
        "<style inactiveselcolor=\"clHighlight\" inactiveseltextcolor=\"clHighlightText\">\r\n"
        "<font name=\"Normal\" />\r\n"
        "<para name=\"Left\" />\r\n"
        "</style>\r\n"
        "<document stringtags=\"1\">\r\n"
        "<text>Ahoj \x9Akolo</text>\r\n"
        "</document>\r\n"
        "</book>\r\n");
    XmlDoc viewer;
    RPXMLUseChatForm(viewer.xml, true);
    viewer.Load("<?xml version=\"1.0\" encoding=\"windows-1250\"?><BOOK><document><text>x</text>"
                "</document></BOOK>");
    EXPECT_EQ(viewer.data.GetItemCount(), 1);
    EXPECT_THROW(viewer.Load("<rpxml><document/></rpxml>"), ERichPaneXMLError);
}

// What another sender writes: 8-bit text as bytes of the code page of its
// style, whatever the body declares, and a character beyond the Basic
// Multilingual Plane as two references, one per UTF-16 unit.
TEST_F(RichPaneXML, OtherSendersTextReadsInItsOwnCodePage) {
    std::string styles, texts;
    int32_t styleNo = 1;
    for (const auto& [charset, bytes] : CodePageTexts()) {
        styles += "<font charset=\"" + RPXMLCharsetName(charset) + "\" />";
        texts += "<text textstyleno=\"" + std::to_string(styleNo++) + "\">" + bytes + "</text>";
    }
    const std::string body =
        "<?xml version=\"1.0\" encoding=\"windows-1250\"?><book><style><font />" + styles +
        "<font unicode=\"1\" /><para /></style><document>" + texts +
        "<utext textstyleno=\"5\">&#55357;&#56832;! &#55357; &#56832;&#55357;</utext>"
        "<text>&#55357;&#56832;</text></document></book>";
    fs::create_directories(RP_XML_CORPUS_DIR);
    WriteFile(fs::path(RP_XML_CORPUS_DIR) / "other-sender.xml", body);
    XmlDoc viewer;
    RPXMLUseChatForm(viewer.xml, true);
    viewer.Load(body);
    ASSERT_EQ(viewer.data.GetItemCount(), 6);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(viewer.data.GetRawItemText(i), CodePageTexts()[i].second) << i;
    // A pair is one character; a lone half, or one in the wrong order, is
    // U+FFFD. Text of an 8-bit style cannot hold the character.
    EXPECT_EQ(RPRawToWideString(viewer.data.GetRawItemText(4)), u"\U0001F600! \uFFFD \uFFFD\uFFFD");
    EXPECT_EQ(viewer.data.GetRawItemText(5), "?");
}

TEST_F(RichPaneXML, PageBreaksWaitForTheNextItem) {
    XmlDoc doc;
    doc.Load("<rpxml><document><pagebreak/><check>c</check><text>a</text><pagebreak/>"
             "<default/><linebreak/><unknown/><text>b</text><pagebreak/></document></rpxml>");
    ASSERT_EQ(doc.data.GetItemCount(), 2);
    EXPECT_TRUE(doc.data.GetItem(0)->GetPageBreakBefore());
    EXPECT_TRUE(doc.data.GetItem(1)->GetPageBreakBefore());
    EXPECT_EQ(doc.data.GetItemCheckpoint(0), nullptr); // the check came before any item
}

// A marker that ends its paragraph, in the document or in a cell, gets an
// empty text after it, where a list item's caret stands.
TEST_F(RichPaneXML, NoParagraphEndsWithItsMarker) {
    XmlDoc doc;
    doc.Load(
        "<rpxml><document><marker/><marker/><text br=\"0\">x</text><table rows=\"1\" cols=\"1\">"
        "<row><cell><marker/></cell></row></table><marker/></document></rpxml>");
    auto shape = [](const TCustomRPData& d) {
        std::string out;
        for (int32_t i = 0; i < d.GetItemCount(); ++i)
            out += (d.IsParaStart(i) ? " P" : " +") + std::to_string(d.GetItemStyle(i)) +
                   (d.GetItemStyle(i) >= 0 ? "'" + d.GetRawItemText(i) + "'" : "");
        return out;
    };
    EXPECT_EQ(shape(doc.data), " P-11 +0'' P-11 +0'x' P-60 P-11 +0''");
    const auto& table = dynamic_cast<const TRPTableItemInfo&>(*doc.data.GetItem(4));
    EXPECT_EQ(shape(*table.GetCell(0, 0)), " P-11 +0''");
}

// Items without an element (here numbered sequences) are left out; the
// item after one that began a paragraph or a line begins it in its place.
TEST_F(RichPaneXML, ItemsLeftOutKeepParagraphsAndLinesApart) {
    XmlDoc doc, loaded;
    const int32_t indented = doc.sheet.GetParaStyles().Count();
    for (XmlDoc* d : {&doc, &loaded})
        d->sheet.GetParaStyles().Add()->LeftIndent = 20;
    doc.data.AddText("one", 0, 0);
    doc.AddItem(TRPSeqItemInfo::CreateWith(&doc.data, "Figure", rpseqDecimal, 0, 1, false),
                indented);
    doc.data.AddText("two", 0, -1);
    auto line = TRPSeqItemInfo::CreateWith(&doc.data, "Figure", rpseqDecimal, 0, 1, false);
    line->SetBR(true);
    doc.AddItem(std::move(line), indented);
    doc.data.AddText("three", 0, -1);
    loaded.Load(doc.Save());
    ASSERT_EQ(loaded.data.GetItemCount(), 3);
    EXPECT_EQ(loaded.data.GetRawItemText(1), "two");
    EXPECT_TRUE(loaded.data.GetItem(1)->IsParaStart());
    EXPECT_EQ(loaded.data.GetItem(1)->ParaNo, indented);
    EXPECT_EQ(loaded.data.GetRawItemText(2), "three");
    EXPECT_TRUE(loaded.data.GetItem(2)->GetBR());
}

TEST_F(RichPaneXML, UnknownTagsInsertAtTheirIndex) {
    XmlDoc doc;
    doc.xml.OnUnknownTag = [](TRichPaneXML&, const TXMLTag&, TCustomRPData& d, int32_t at) {
        for (const char* t : {"x", "y"}) {
            auto item = RPCreateItemByStyleNo(&d, 0);
            item->SetContinuesPrevItem(true);
            d.InsertItemAt(at++, t, std::move(item));
        }
    };
    doc.Load("<rpxml><document><text>a</text><two/><text br=\"0\">b</text></document></rpxml>");
    ASSERT_EQ(doc.data.GetItemCount(), 4);
    EXPECT_EQ(doc.data.GetRawItemText(3), "b");
}

TEST_F(RichPaneXML, MetaTravelsWithTheDocument) {
    XmlDoc doc;
    doc.Load("<rpxml><meta><sender>Pepa</sender></meta><document><text>a</text></document>"
             "</rpxml>");
    ASSERT_EQ(doc.xml.Meta().Items.Count(), 1);
    EXPECT_EQ(doc.xml.Meta().Items.GetTag(0)->GetUTF8Value(), "Pepa");
    const std::string once = doc.Save();
    EXPECT_NE(once.find("<meta>\r\n<sender>Pepa</sender>\r\n</meta>"), std::string::npos);
    EXPECT_EQ(doc.Save(), once); // the component still owns its meta data
    doc.Load("<rpxml><document/></rpxml>");
    EXPECT_EQ(doc.xml.Meta().Items.Count(), 0);
}

TEST_F(RichPaneXML, StyleLoadingModes) {
    XmlDoc source;
    XmlDocCases()[6].build(source); // lists and styles: 5 text, 2 paragraph styles
    const std::string body = source.Save();
    struct Case {
        TStyleLoadingMode mode;
        int32_t textStyles;
        int32_t itemStyleOfFancy;
    } cases[] = {{slmIgnore, 4, 0}, {slmReplace, 5, 4}, {slmMerge, 5, 4}, {slmMap, 4, 3}};
    for (const Case& c : cases) {
        XmlDoc doc;
        doc.xml.StyleLoadingMode = c.mode;
        doc.Load(body);
        EXPECT_EQ(doc.sheet.GetTextStyles().Count(), c.textStyles) << c.mode;
        // The "first" text item, written in the style "Fancy" (number 4).
        EXPECT_EQ(doc.data.GetItem(1)->StyleNo, c.itemStyleOfFancy) << c.mode;
    }
}

TEST_F(RichPaneXML, InsertingAtAnItem) {
    XmlDoc source;
    source.data.AddText("mid", 0, 0);
    XmlDoc doc;
    doc.data.AddText("first", 0, 0);
    doc.data.AddText("last", 0, 0);
    rtl::TMemoryStream stream;
    stream.WriteString(source.Save());
    stream.SetPosition(0);
    int32_t at = 1;
    doc.xml.InsertFromStreamAt(stream, at);
    EXPECT_EQ(at, 2);
    ASSERT_EQ(doc.data.GetItemCount(), 3);
    EXPECT_EQ(doc.data.GetRawItemText(1), "mid");
    stream.SetPosition(0);
    doc.xml.InsertFromStream(stream); // a pane without a caret: at the end
    EXPECT_EQ(doc.data.GetRawItemText(3), "mid");
}

TEST_F(RichPaneXML, LineBreaksMarkWhereLinesWrap) {
    XmlDoc doc;
    doc.data.AddText("one two three four five six seven eight nine ten", 0, 0);
    doc.data.AddText("x", 0, -1);
    doc.data.FormatAt(60);
    doc.xml.SaveLineBreaks = true;
    const std::string body = doc.Save();
    EXPECT_NE(body.find("<linebreak position=\""), std::string::npos) << body;
    XmlDoc loaded;
    loaded.Load(body);
    EXPECT_EQ(loaded.data.GetItemCount(), 2);
    loaded.xml.SaveLineBreaks = false;
    doc.xml.SaveLineBreaks = false;
    EXPECT_EQ(loaded.Save(), doc.Save());
}

TEST_F(RichPaneXML, DefaultsLeaveOutWhatTheySay) {
    XmlDoc doc;
    doc.xml.DefaultStyleNo = 3;
    doc.xml.DefaultVAlign = rpvaMiddle;
    doc.data.AddText("link", 3, 0);
    doc.data.AddText("plain", 0, -1);
    const std::string body = doc.Save();
    EXPECT_NE(body.find("<default textstyleno=\"3\" valign=\"middle\" />\r\n<text>link</text>\r\n"
                        "<text textstyleno=\"0\" br=\"0\">plain</text>"),
              std::string::npos)
        << body;
    XmlDoc loaded;
    loaded.Load(body);
    EXPECT_EQ(loaded.data.GetItem(0)->StyleNo, 3);
    loaded.Load("<rpxml><document><default textstyleno=\"-2\"/><text>a</text>"
                "<text>&#353;</text></document></rpxml>");
    EXPECT_EQ(loaded.data.GetItem(0)->StyleNo, 0);
    EXPECT_EQ(loaded.data.GetRawItemText(1), "\x9A"); // a reference maps through the code page
}
