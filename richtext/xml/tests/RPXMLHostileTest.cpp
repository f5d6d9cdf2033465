// Bodies another user could send: each loads into the chat's viewer
// safely, with the expected result. None reads a local file, makes a
// control, keeps raw-code styles, hangs or crashes; errors are clear
// exceptions after which the viewer is still laid out.
#include "richtext/xml/tests/RPXMLTestSupport.h"

#include "platform/gui/Jpeg.h"
#include "platform/rtl/ChildProcess.h"
#include "richtext/model/RPFMisc.h"
#include "richtext/model/tests/FixtureFiles.h"
#include "richtext/xml/RPXMLValues.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

using namespace richtext;
using namespace richtext::testing;
namespace fs = std::filesystem;

namespace {

class RPXMLHostile : public GuiTest {};

std::string BitmapHex(int32_t width, int32_t height) {
    return RPFGraphicToHex(*TwoColourBitmap(width, height, gui::clRed));
}

// A bitmap file header claiming 100000 x 100000 pixels and holding none.
std::string HugeBitmapHex() {
    std::string bmp = "BM";
    auto le = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            bmp.push_back(static_cast<char>(v >> (8 * i)));
    };
    le(54, 4), le(0, 4), le(54, 4), le(40, 4), le(100000, 4), le(100000, 4), le(1, 2), le(24, 2);
    le(0, 4), le(0, 4), le(0, 4), le(0, 4), le(0, 4), le(0, 4);
    return RPFStringToHex(bmp);
}

std::string Book(const std::string& inside) {
    return "<?xml version=\"1.0\" encoding=\"windows-1250\"?><book>" + inside + "</book>";
}

struct HostileCase {
    const char* name;
    std::string body;
    const char* error; // the exception's text, or nothing
    int32_t items;
    std::function<void(XmlDoc&)> check;
};

bool StylesValid(XmlDoc& d) {
    for (int32_t i = 0; i < d.data.GetItemCount(); ++i) {
        const TCustomRPItemInfo& item = *d.data.GetItem(i);
        if (item.ParaNo < 0 || item.ParaNo >= d.sheet.GetParaStyles().Count()) return false;
        if (item.StyleNo >= d.sheet.GetTextStyles().Count()) return false;
    }
    return true;
}

// A table whose one cell holds the next one, Depth deep.
std::string NestedTables(int32_t Depth) {
    std::string open, close;
    for (int32_t i = 0; i < Depth; ++i) {
        open += "<table rows=\"1\" cols=\"1\"><row><cell>";
        close += "</cell></row></table>";
    }
    return open + "<text>core</text>" + close;
}

TRPTableItemInfo& TableAt(XmlDoc& d, int32_t itemNo) {
    return dynamic_cast<TRPTableItemInfo&>(*d.data.GetItem(itemNo));
}

std::vector<HostileCase> Cases() {
    std::string deep;
    for (int i = 0; i < 300; ++i)
        deep += "<text>";
    const std::string cell2 = "<row><cell/><cell/></row>";
    return {
        {"tables larger than what they hold",
         Book("<document><table rows=\"100000\" cols=\"100000\">" + cell2 +
              "</table><table rows=\"0\" cols=\"1\"/><table cols=\"1\"/>"
              "<table rows=\"x\" cols=\"1\"/><table rows=\"3\" cols=\"2\">" +
              cell2 + cell2 + "</table><table rows=\"1\" cols=\"2\">" + cell2 +
              "</table></document>"),
         nullptr, 1, [](XmlDoc& d) { EXPECT_EQ(TableAt(d, 0).GetColCount(), 2); }},
        {"spans outside the table and over other cells",
         Book("<document><table rows=\"2\" cols=\"2\"><row><cell colspan=\"9\" "
              "rowspan=\"-4\"/><cell rowspan=\"2\"/></row><row><cell rowspan=\"2\" "
              "colspan=\"2\"/><cell/></row></table></document>"),
         nullptr, 1,
         [](XmlDoc& d) {
             TRPTableItemInfo& t = TableAt(d, 0);
             EXPECT_TRUE(t.Rows->CheckGrid());
             EXPECT_EQ(t.GetCell(0, 0)->ColSpan, 2);
             EXPECT_EQ(t.GetCell(1, 0)->ColSpan, 2);
         }},
        {"a row beyond the table",
         Book("<document><table rows=\"1\" cols=\"2\"><row><cell/><cell/></row>"
              "<row><cell/><cell/></row></table></document>"),
         "List index out of bounds (1)",
         0,
         {}},
        {"tables nested too deeply", Book("<document>" + NestedTables(40) + "</document>"), nullptr,
         1,
         [](XmlDoc& d) {
             int32_t tables = 0;
             TCustomRPData* data = &d.data;
             while (auto* t = dynamic_cast<TRPTableItemInfo*>(data->GetItem(0))) {
                 ++tables;
                 data = t->GetCell(0, 0);
             }
             EXPECT_EQ(tables, kMaxTableNesting);
         }},
        {"table pictures of other kinds and from files",
         Book("<document><table rows=\"1\" cols=\"1\" backimgclass=\"TMetafile\" "
              "backimg=\"00\" backimgsource=\"/etc/passwd\"><row><cell "
              "backimgclass=\"TIcon\" backimg=\"0000\"/></row></table><table rows=\"1\" "
              "cols=\"1\" borderwidth=\"99999999\" cellpadding=\"-3\"><row><cell "
              "backimgclass=\"TBitmap\" backimg=\"" +
              BitmapHex(2, 2) + "\" width=\"-900\"/></row></table></document>"),
         nullptr, 2,
         [](XmlDoc& d) {
             EXPECT_EQ(TableAt(d, 0).GetBackgroundImage(), nullptr);
             EXPECT_EQ(TableAt(d, 0).GetCell(0, 0)->GetBackgroundImage(), nullptr);
             TRPTableItemInfo& t = TableAt(d, 1);
             EXPECT_NE(t.GetCell(0, 0)->GetBackgroundImage(), nullptr);
             EXPECT_EQ(t.GetCell(0, 0)->BestWidth, -100);
             EXPECT_EQ(t.BorderWidth, 10000);
             EXPECT_EQ(t.CellHPadding, 0);
         }},
        {"local paths in imgsource",
         Book("<style><font/><para/><list><marker type=\"picture\" imgsource=\"/dev/zero\"/>"
              "</list></style><bullets><imgsource>/dev/zero</imgsource></bullets><document>"
              "<image imgsource=\"/etc/passwd\" class=\"TBitmap\"/><image imgsource=\"/dev/zero\"/>"
              "<hotimage imgsource=\"../../etc/hosts\"/><hotspot imgsource=\"/dev/zero\"/>"
              "<bullet img=\"0\"/><text>after</text></document>"),
         nullptr, 3,
         [](XmlDoc& d) {
             EXPECT_EQ(d.sheet.GetListStyles().GetItem(0)->Levels.GetItem(0)->GetPicture(),
                       nullptr);
             EXPECT_EQ(dynamic_cast<TRPHotspotItemInfo&>(*d.data.GetItem(0)).ImageList, nullptr);
         }},
        {"control elements",
         Book("<document><control class=\"TButton\" data=\"object B: TButton end\"/>"
              "<control data=\"x\"/></document>"),
         nullptr,
         0,
         {}},
        {"deep nesting",
         Book("<document>" + deep + "</document>"),
         "Elements are nested too deeply",
         1,
         {}},
        {"huge sizes",
         Book(
             "<document><image class=\"TBitmap\" img=\"" + HugeBitmapHex() +
             "\"/><image class=\"TBitmap\" width=\"2147483647\" height=\"-5\" spacing=\"99999999\" "
             "minheighonpage=\"999999999\" img=\"" +
             BitmapHex(2, 2) + "\"/><image class=\"TBitmap\" img=\"ABC\"/></document>"),
         nullptr, 1,
         [](XmlDoc& d) {
             auto& picture = dynamic_cast<TRPGraphicItemInfo&>(*d.data.GetItem(0));
             EXPECT_EQ(picture.ImageWidth, gui::kMaxGraphicSide);
             EXPECT_EQ(picture.ImageHeight, 0);
             EXPECT_EQ(picture.Spacing, gui::kMaxGraphicSide);
         }},
        {"format strings",
         Book("<style><font/><para/><list><marker type=\"decimal\" "
              "formatstr=\"%s%n%x%p%99999s%*d\"/>"
              "<marker type=\"unibullet\" formatstrw=\"ZZ\"/></list></style><document>"
              "<marker styleno=\"0\"/><text br=\"0\">one</text><marker styleno=\"0\" level=\"1\"/>"
              "<text br=\"0\">two</text></document>"),
         nullptr,
         4,
         {}},
        {"raw-code styles",
         Book("<style><font rtfcode=\"1\" htmlcode=\"1\" jump=\"1\"/><para/></style>"
              "<document><text>{\\b x}</text></document>"),
         nullptr, 1,
         [](XmlDoc& d) {
             const TFontInfo& font = *d.sheet.GetTextStyles().GetItem(0);
             EXPECT_FALSE(font.Options.Contains(rpteoRTFCode));
             EXPECT_FALSE(font.Options.Contains(rpteoHTMLCode));
             EXPECT_TRUE(font.Jump);
         }},
        {"unsupported encoding",
         "<?xml version=\"1.0\" encoding=\"shift_jis\"?><book><document><text>x</text>"
         "</document></book>",
         "Unsupported encoding \"shift_jis\"",
         1,
         {}},
        {"invalid UTF-8",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><book><document><utext textstyleno=\"2\">"
         "\xFF\xC5\xA1\xE2\x82</utext></document></book>",
         nullptr, 1,
         [](XmlDoc& d) {
             EXPECT_EQ(RPRawToWideString(d.data.GetRawItemText(0)), u"\uFFFD\u0161\uFFFD\uFFFD");
         }},
        {"empty style sheet", Book("<style/><document><text>a</text></document>"), nullptr, 1,
         [](XmlDoc& d) {
             EXPECT_EQ(d.sheet.GetTextStyles().Count(), 1);
             EXPECT_EQ(d.sheet.GetParaStyles().Count(), 1);
             EXPECT_EQ(d.sheet.GetListStyles().Count(), 0);
         }},
        {"unknown defaults and style numbers",
         Book("<document><default textstyleno=\"99\" parastyleno=\"-7\" breakwidth=\"9999\"/>"
              "<text textstyleno=\"-5\">a</text><text textstyleno=\"4000\" "
              "parastyleno=\"77\">b</text>"
              "<text textstyle=\"nothing\" parastyle=\"none\">c</text><marker styleno=\"55\"/>"
              "<tab textstyleno=\"-9\"/><break/></document>"),
         nullptr, 7,
         [](XmlDoc& d) {
             EXPECT_TRUE(StylesValid(d));
             EXPECT_EQ(d.data.GetItem(0)->StyleNo, 0);
             EXPECT_EQ(dynamic_cast<TRPMarkerItemInfo&>(*d.data.GetItem(3)).ListNo, -1);
             // The marker's paragraph ends with it: an empty text follows.
             EXPECT_EQ(d.data.GetItem(4)->StyleNo, 0);
             EXPECT_EQ(dynamic_cast<TRPTabItemInfo&>(*d.data.GetItem(5)).TextStyleNo, 0);
             EXPECT_EQ(dynamic_cast<TRPBreakItemInfo&>(*d.data.GetItem(6)).LineWidth, 255);
         }},
        {"bullet outside the pool",
         Book("<document><bullet img=\"7\"/><bullet img=\"-1\"/></document>"),
         nullptr,
         0,
         {}},
        {"unreadable strict number",
         Book("<document><text>kept</text><image class=\"TBitmap\" resizable=\"yes\" img=\"" +
              BitmapHex(1, 1) + "\"/><text>lost</text></document>"),
         "'yes' is not a valid integer value", 1,
         [](XmlDoc& d) { EXPECT_GT(d.data.DrawLines.Count(), 0); }},
        {"checkpoint before every item",
         Book("<document><check vis=\"0\">x</check></document>"),
         nullptr,
         0,
         {}},
        {"forbidden characters",
         Book("<document><text>a&#0;b&#1;c\x01</text><text tag=\"&#2;\" hint=\"&#xFFFF;\">d</text>"
              "</document>"),
         nullptr, 2,
         [](XmlDoc& d) {
             // Shown as they are sent on.
             EXPECT_EQ(d.data.GetRawItemText(0), "a?b?c?");
             const std::string saved = d.Save();
             EXPECT_EQ(saved.find("&#0;"), std::string::npos);
             EXPECT_EQ(saved.find("&#1;"), std::string::npos);
             EXPECT_EQ(saved.find("&#2;"), std::string::npos);
             EXPECT_EQ(saved.find('\x01'), std::string::npos);
         }},
        {"elements in odd places",
         Book("<document><document><text>inner</text></document><table/><text/>"
              "</document><document><text>second</text></document>"),
         nullptr,
         1,
         {}},
        {"letter case of element names",
         Book("<DOCUMENT><UText textstyleno=\"2\">&#353;</UText><TEXT>b</TEXT></DOCUMENT>"),
         nullptr, 2,
         [](XmlDoc& d) {
             EXPECT_EQ(RPRawToWideString(d.data.GetRawItemText(0)), u"\u0161");
             EXPECT_EQ(d.data.GetRawItemText(1), "b");
         }},
        {"lengths beyond what a layout adds up",
         Book("<style><font/><para leftindent=\"2147483647\" rightindent=\"2147483647\" "
              "firstindent=\"2147483647\" spacebefore=\"2147483647\" spaceafter=\"2147483647\" "
              "borderstyle=\"single\" borderwidth=\"2147483647\" borderleftoffset=\"-2147483648\">"
              "<tab position=\"2147483647\"/></para><list><marker type=\"bullet\" "
              "formatstr=\"*\" leftindent=\"2147483647\" firstindent=\"2147483647\" "
              "markerindent=\"2147483647\"/></list></style><document><marker styleno=\"0\"/>"
              "<text br=\"0\">a</text><text>b</text><image class=\"TBitmap\" vshift=\"2147483647\" "
              "img=\"" +
              BitmapHex(1, 1) + "\"/></document>"),
         nullptr, 4,
         [](XmlDoc& d) {
             const TParaInfo& para = *d.sheet.GetParaStyles().GetItem(0);
             for (int32_t length :
                  {para.LeftIndent, para.RightIndent, para.FirstIndent, para.SpaceBefore,
                   para.SpaceAfter, para.Border.Width, para.Tabs.GetItem(0)->GetPosition()})
                 EXPECT_EQ(length, RPXMLMaxLength);
             EXPECT_EQ(para.Border.BorderOffsets.Left, -RPXMLMaxLength);
             EXPECT_EQ(d.sheet.GetListStyles().GetItem(0)->Levels.GetItem(0)->LeftIndent,
                       RPXMLMaxLength);
             EXPECT_GT(d.data.DrawLines.Count(), 0);
         }},
        {"no document", Book("<style><font size=\"30\"/><para/></style>"), nullptr, 0,
         [](XmlDoc& d) { EXPECT_EQ(d.sheet.GetTextStyles().GetItem(0)->Size, 30); }},
    };
}

} // namespace

TEST_F(RPXMLHostile, EveryBodyLoadsSafely) {
    // Each body is a seed of the fuzz target too.
    fs::create_directories(RP_XML_CORPUS_DIR);
    int32_t n = 0;
    for (const HostileCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        std::ofstream(fs::path(RP_XML_CORPUS_DIR) / ("hostile" + std::to_string(n++) + ".xml"),
                      std::ios::binary)
            << c.body;
        XmlDoc viewer;
        RPXMLUseChatForm(viewer.xml, true);
        viewer.data.AddText("previous message", 0, 0);
        if (c.error) {
            try {
                viewer.Load(c.body);
                ADD_FAILURE() << "no error";
            } catch (const rtl::Exception& e) {
                EXPECT_EQ(e.Message, c.error);
            }
        } else {
            viewer.Load(c.body);
        }
        EXPECT_EQ(viewer.data.GetItemCount(), c.items);
        if (c.check) c.check(viewer);
        viewer.Save(); // and what was loaded saves again
    }
}

// Bodies that once ended the client (found by fuzzing or reported), kept in
// fixtures/: each is shown or refused with its error, never a crash, what
// was shown saves again, and the viewer then shows the next message.
TEST_F(RPXMLHostile, FixturesAreShownOrRefused) {
    const std::map<std::string, std::string> refused = {
        {"marker-in-cell-then-row-beyond.xml", "List index out of bounds (1)"},
    };
    const std::set<std::string> shown = {"marker-in-cell.xml", "marker-in-nested-cell.xml"};
    XmlDoc lists;
    XmlDocCaseNamed("lists in tables").build(lists);
    RPXMLUseChatForm(lists.xml, false);
    const std::string next = lists.Save();
    const std::map<std::string, std::string> files = ReadFixtures(RP_XML_FIXTURES_DIR);
    for (const auto& [name, body] : files) {
        SCOPED_TRACE(name);
        XmlDoc viewer;
        RPXMLUseChatForm(viewer.xml, true);
        viewer.data.AddText("previous message", 0, 0);
        try {
            viewer.Load(body);
            EXPECT_TRUE(shown.contains(name)) << "not refused";
            viewer.Save();
        } catch (const rtl::Exception& e) {
            EXPECT_EQ(e.Message, refused.contains(name) ? refused.at(name) : "(shown)");
        }
        viewer.Load(next);
        const TRPMarkerList* markers = viewer.data.GetMarkerList(false);
        ASSERT_NE(markers, nullptr);
        EXPECT_EQ(markers->Count(), 5);
    }
    EXPECT_EQ(files.size(), refused.size() + shown.size());
}

// A document of this user may name picture files, but only regular files
// inside its base folder are read.
TEST_F(RPXMLHostile, TrustedDocumentsReadOnlyRegularFilesInTheirFolder) {
    rtl::TTempFolder folder("rpxmlfiles");
    const fs::path base = fs::path(folder.Path()) / "doc";
    fs::create_directories(base);
    TwoColourBitmap(2, 2, gui::clBlue)->SaveToFile((base / "ok.bmp").string());
    TwoColourBitmap(2, 2, gui::clBlue)
        ->SaveToFile((fs::path(folder.Path()) / "outside.bmp").string());
    fs::create_directory(base / "dir.bmp");
    fs::create_symlink("/dev/zero", base / "zero.bmp");
    fs::create_symlink(fs::path(folder.Path()) / "outside.bmp", base / "link.bmp");
    XmlDoc doc;
    doc.xml.BaseFilePath = base.string() + "/";
    doc.Load("<rpxml><document><image imgsource=\"ok.bmp\"/><image imgsource=\"../outside.bmp\"/>"
             "<image imgsource=\"dir.bmp\"/><image imgsource=\"zero.bmp\"/>"
             "<image imgsource=\"link.bmp\"/><image imgsource=\"" +
             (base / "ok.bmp").string() + "\"/></document></rpxml>");
    ASSERT_EQ(doc.data.GetItemCount(), 1);
    EXPECT_EQ(doc.data.GetItem(0)->GetImage()->GetWidth(), 2);

    // Saved to files beside the document, it loads back from them.
    doc.xml.SaveImgToFiles = true;
    const std::string body = doc.Save();
    EXPECT_NE(body.find("imgsource=\"Image1.bmp\""), std::string::npos) << body;
    XmlDoc again;
    again.xml.BaseFilePath = doc.xml.BaseFilePath;
    again.Load(body);
    EXPECT_EQ(again.data.GetItemCount(), 1);
    again.xml.Untrusted = true;
    again.Load(body);
    EXPECT_EQ(again.data.GetItemCount(), 0);
}

// Table and cell pictures saved to files beside a document load back from
// them, but never for a body from another user.
TEST_F(RPXMLHostile, TablePicturesInFilesAreReadOnlyWhenTrusted) {
    rtl::TTempFolder folder("rpxmltables");
    XmlDoc doc;
    doc.xml.BaseFilePath = folder.Path() + "/";
    doc.xml.SaveImgToFiles = true;
    auto table = TRPTableItemInfo::CreateWith(1, 1, &doc.data);
    table->SetBackgroundImage(TwoColourBitmap(2, 2, gui::clBlue).get());
    table->GetCell(0, 0)->SetBackgroundImage(TwoColourBitmap(3, 1, gui::clRed).get());
    doc.AddItem(std::move(table), 0, "grid");
    const std::string body = doc.Save();
    EXPECT_NE(body.find("backimgsource=\"grid1.bmp\""), std::string::npos) << body;
    EXPECT_NE(body.find("backimgsource=\"bkgnd1.bmp\""), std::string::npos) << body;
    for (bool untrusted : {false, true}) {
        XmlDoc again;
        again.xml.BaseFilePath = doc.xml.BaseFilePath;
        again.xml.Untrusted = untrusted;
        again.Load(body);
        ASSERT_EQ(again.data.GetItemCount(), 1);
        auto& t = dynamic_cast<TRPTableItemInfo&>(*again.data.GetItem(0));
        EXPECT_EQ(t.GetBackgroundImage() != nullptr, !untrusted);
        EXPECT_EQ(t.GetCell(0, 0)->GetBackgroundImage() != nullptr, !untrusted);
    }
}

// A JPEG of a few hundred bytes whose header claims Width x Height pixels.
std::string ClaimingJpegHex(int32_t Width, int32_t Height) {
    gui::TJPEGImage jpeg;
    jpeg.Assign(*TwoColourBitmap(8, 8, gui::clRed));
    rtl::TMemoryStream stream;
    jpeg.SaveToStream(stream);
    std::string bytes = stream.DataString();
    const size_t frame = bytes.find("\xFF\xC0");
    for (const auto& [at, value] : {std::pair{5, Height}, std::pair{7, Width}}) {
        bytes[frame + at] = static_cast<char>(value >> 8);
        bytes[frame + at + 1] = static_cast<char>(value & 0xFF);
    }
    return RPFStringToHex(bytes);
}

// A run-length bitmap of 70 bytes claiming Side x Side pixels, all of one
// colour: its data ends the picture at once.
std::string ClaimingRleBitmapHex(uint32_t Side) {
    std::string bmp = "BM";
    auto le = [&](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            bmp.push_back(static_cast<char>(value >> (8 * i)));
    };
    le(60, 4), le(0, 4), le(58, 4);                   // file: size, reserved, bits
    le(40, 4), le(Side, 4), le(Side, 4), le(1, 2);    // header, width, height, planes
    le(8, 2), le(1, 4), le(2, 4), le(0, 4), le(0, 4); // 8 bits, RLE8, sizes
    le(1, 4), le(0, 4), le(0x00FF0000, 4);            // one colour
    bmp += std::string("\0\1", 2);                    // end of picture
    return RPFStringToHex(bmp);
}

// A few bytes of a compressed picture can claim a picture of the largest
// size, so all the pictures of another user's body share the pixels of one
// such picture; those past it are left out, everywhere in the body, and
// every load starts anew. A document of this user keeps them all.
TEST_F(RPXMLHostile, PicturesOfABodyShareOnePicturesPixels) {
    const std::string big = ClaimingJpegHex(8192, 4000); // 125 MB of pixels
    auto image = [](const std::string& className, const std::string& hex) {
        return "<image class=\"" + className + "\" img=\"" + hex + "\"/>";
    };
    const std::string body =
        Book("<document>" + image("TJPEGImage", big) + image("TJPEGImage", big) +
             image("TJPEGImage", big) + image("TBitmap", ClaimingRleBitmapHex(4096)) +
             image("TBitmap", BitmapHex(2, 2)) +
             "<table rows=\"1\" cols=\"1\" backimgclass=\"TJPEGImage\" backimg=\"" + big +
             "\"><row><cell/></row></table><text>after</text></document>");
    auto widths = [](XmlDoc& d) {
        std::vector<int32_t> found;
        for (int32_t i = 0; i < d.data.GetItemCount(); ++i)
            if (const gui::TGraphic* picture = d.data.GetItem(i)->GetImage())
                found.push_back(picture->GetWidth());
        return found;
    };
    XmlDoc viewer;
    RPXMLUseChatForm(viewer.xml, true);
    for (int pass = 0; pass < 2; ++pass) {
        viewer.Load(body);
        ASSERT_EQ(viewer.data.GetItemCount(), 5);
        EXPECT_EQ(widths(viewer), (std::vector<int32_t>{8192, 8192, 2}));
        EXPECT_EQ(TableAt(viewer, 3).GetBackgroundImage(), nullptr);
    }
    XmlDoc own;
    RPXMLUseChatForm(own.xml, false);
    own.Load(body);
    EXPECT_EQ(widths(own), (std::vector<int32_t>{8192, 8192, 8192, 4096, 2}));
    EXPECT_NE(TableAt(own, 5).GetBackgroundImage(), nullptr);
}

// Bodies larger than the layout's whole numbers can count, each from a
// few megabytes (a server may allow them): tables of rows at the largest
// height or gaps, tables that only add up past the limit, a table of the
// widest columns, paragraphs and a word of the largest letters. Each is
// laid out within the layout's extent, and the tall ones reach it.
TEST_F(RPXMLHostile, BodiesLargerThanTheLayoutCanCountAreLaidOutWithinIt) {
    auto repeat = [](int32_t n, const std::string& part) {
        std::string s;
        for (int32_t i = 0; i < n; ++i)
            s += part;
        return s;
    };
    auto table = [&](int32_t rows, const std::string& attrs, const std::string& row) {
        return "<table rows=\"" + std::to_string(rows) + "\" cols=\"1\"" + attrs + ">" +
               repeat(rows, row) + "</table>";
    };
    const std::string tallRow = "<row><cell height=\"1000000\"/></row>";
    const std::string bigLetters = "<style><font size=\"10000\"/><para spacebefore=\"10000\" "
                                   "spaceafter=\"10000\"/></style>";
    struct Case {
        const char* name;
        std::string body;
        bool tall;
    };
    const Case cases[] = {
        {"rows at the largest height",
         "<document>" + table(2200, "", tallRow) + "<text>after</text></document>", true},
        {"rows at the largest gaps",
         "<document>" +
             table(40000, " cellpadding=\"10000\" cellvspacing=\"10000\" cellborderwidth=\"10000\"",
                   "<row><cell/></row>") +
             "</document>",
         true},
        {"tables adding up past the limit",
         "<document>" + repeat(3, table(800, "", tallRow)) + "</document>", true},
        {"the widest columns",
         "<document><table rows=\"1\" cols=\"1024\" cellpadding=\"10000\" "
         "cellhspacing=\"10000\"><row>" +
             repeat(1024, "<cell width=\"1000000\"/>") + "</row></table></document>",
         false},
        {"paragraphs of the largest letters",
         bigLetters + "<document>" + repeat(70000, "<text>W</text>") + "</document>", true},
        {"a word of the largest letters",
         bigLetters + "<document><text>" + std::string(300000, 'W') + "</text></document>", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XmlDoc viewer;
        RPXMLUseChatForm(viewer.xml, true);
        viewer.Load(Book(c.body));
        const TRPLayoutRPData& d = viewer.data;
        EXPECT_EQ(d.LayoutHeight >= gui::kMaxExtent, c.tall) << d.LayoutHeight;
        EXPECT_LE(d.LayoutHeight, 2 * gui::kMaxExtent + 100000);
        EXPECT_LE(d.LayoutWidth, 2 * gui::kMaxExtent);
        for (int32_t i = 0; i < d.DrawLines.Count(); ++i) {
            const TRPDrawLineInfo& line = *d.DrawLines.GetItem(i);
            ASSERT_TRUE(line.Top >= 0 && line.Top <= gui::kMaxExtent + 100000) << i;
            ASSERT_TRUE(line.Height >= 0 && line.Height <= gui::kMaxExtent) << i;
        }
    }
}
