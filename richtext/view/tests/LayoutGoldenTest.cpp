// Layouts compared with frozen dumps. Each case is an RPF document in
// tests/data (made once by the builder below) and the dump of its layout at
// a few widths, as `rplayout <case>.rpf <widths>` prints it; the dumps were
// checked by hand when they were made. QV_UPDATE_GOLDEN=1 writes both anew.
#include "richtext/view/tests/LayoutTestSupport.h"

#include "platform/rtl/Streams.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

using namespace richtext;
using namespace richtext::testing;

namespace {

std::string DataPath(const std::string& name) {
    return std::string(RP_VIEW_TEST_DATA_DIR) + "/" + name;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

struct GoldenCase {
    const char* name;
    std::vector<int32_t> widths;
    std::function<void(LayoutTest&)> build;
};

const char* const kLorem =
    "Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor "
    "incididunt ut labore et dolore magna aliqua.";

const GoldenCase kCases[] = {
    {"align",
     {220, 360},
     [](LayoutTest& b) {
         for (TRPAlignment a : {rpaLeft, rpaCenter, rpaRight, rpaJustify}) {
             const int32_t para = b.AddPara([a](TParaInfo& p) { p.Alignment = a; });
             b.Text(kLorem, 0, para);
         }
     }},
    {"justify",
     {180, 300},
     [](LayoutTest& b) {
         const int32_t para = b.AddPara([](TParaInfo& p) { p.Alignment = rpaJustify; });
         b.Text("Justified text ", 0, para);
         b.Text("in two styles ", 1, -1);
         b.Text("spreads   its gaps; the last line does not.", 0, -1);
         b.LineBreakText("After a line break the paragraph goes on and on.");
     }},
    {"tabs",
     {400},
     [](LayoutTest& b) {
         const int32_t para = b.AddPara([](TParaInfo& p) {
             const std::pair<int32_t, TRPTabAlign> stops[] = {
                 {80, rptaLeft}, {200, rptaRight}, {280, rptaCenter}};
             for (auto [position, align] : stops) {
                 TRPTabInfo& tab = *p.Tabs.Add();
                 tab.SetPosition(position);
                 tab.Align = align;
             }
         });
         b.Text("name", 0, para);
         b.Tab();
         b.Text("left", 0, -1);
         b.Tab();
         b.Text("right", 0, -1);
         b.Tab();
         b.Text("centre", 0, -1);
         b.Tab();
         b.Text("default", 0, -1);
         b.Text("no stops", 0, 0);
         b.Tab();
         b.Text("a", 0, -1);
         b.Tab();
         b.Text("b", 0, -1);
     }},
    {"indents",
     {260},
     [](LayoutTest& b) {
         const int32_t first = b.AddPara([](TParaInfo& p) {
             p.FirstIndent = 30;
             p.LeftIndent = 10;
             p.RightIndent = 20;
         });
         const int32_t hanging = b.AddPara([](TParaInfo& p) {
             p.FirstIndent = -20;
             p.LeftIndent = 40;
         });
         b.Text(kLorem, 0, first);
         b.Text(kLorem, 0, hanging);
         b.LineBreakText("a line break does not indent its first line");
     }},
    {"lists",
     {240},
     [](LayoutTest& b) {
         TRPListLevel& second = *b.sheet.GetListStyles().GetItem(0)->Levels.Add();
         second.ListType = rplstBullet;
         second.MarkerIndent = 40;
         second.LeftIndent = 60;
         b.Marker();
         b.Text("first item of the list, long enough to wrap onto a second line", 0, -1);
         b.Item(TRPMarkerItemInfo::CreateWith(b.doc.get(), 0, 1, 1, false), 0);
         b.Text("nested item that wraps as well, under its own indent", 0, -1);
         b.Marker();
         b.Text("short", 0, -1);
         b.LineBreakText("line break in a list item");
     }},
    {"spacing",
     {300},
     [](LayoutTest& b) {
         const std::pair<TRPLineSpacingType, int32_t> modes[] = {
             {rplsPercent, 150}, {rplsPercent, 80}, {rplsPercent, 40}, {rplsSpaceBetween, 6}};
         for (const auto& mode : modes) {
             const int32_t para = b.AddPara([=](TParaInfo& p) {
                 p.LineSpacingType = mode.first;
                 p.LineSpacing = mode.second;
                 p.SpaceBefore = 4;
                 p.SpaceAfter = 2;
             });
             b.Text("Two lines of text in one paragraph with its line spacing.", 0, para);
         }
     }},
    {"hyphens",
     {90, 140},
     [](LayoutTest& b) {
         b.UnicodeText(
             u"Silben\u00ADtren\u00ADnung im Wort\u00ADinneren bei\u00ADspiels\u00ADweise");
         b.UnicodeText(u"Ne\u00ADbe\u00ADn\u00ADei\u00ADnan\u00ADder");
     }},
    {"rtl",
     {260},
     [](LayoutTest& b) {
         const int32_t rtl = b.AddPara([](TParaInfo& p) {
             p.BiDiMode = rpbdRightToLeft;
             p.FirstIndent = 15;
         });
         const int32_t ltr = b.AddPara([](TParaInfo& p) { p.BiDiMode = rpbdLeftToRight; });
         b.UnicodeText(u"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD", rtl);
         b.doc->AppendUnicodeTextWithTag(u" text ", 2, -1, {});
         b.doc->AppendUnicodeTextWithTag(u"\u05D0\u05D1\u05D2 \u05D3\u05D4\u05D5", 2, -1, {});
         b.UnicodeText(u"left ", ltr);
         b.doc->AppendUnicodeTextWithTag(u"\u05D0\u05D1\u05D2", 2, -1, {});
         b.doc->AppendUnicodeTextWithTag(u"\u05D3\u05D4\u05D5", 2, -1, {});
         b.doc->AppendUnicodeTextWithTag(u" end", 2, -1, {});
     }},
    {"wrap",
     {100, 250, 500},
     [](LayoutTest& b) {
         b.Text(kLorem);
         b.Text(" and a picture ", 1, -1);
         b.Picture(40, 30);
         b.Text(" inside the text.", 0, -1);
         b.Break();
         const int32_t noWrap = b.AddPara([](TParaInfo& p) { p.Options.Include(rppaoNoWrap); });
         b.Text("no wrap, however narrow", 0, noWrap);
     }},
    {"valign",
     {400},
     [](LayoutTest& b) {
         b.Text("base");
         b.Picture(20, 30, rpvaBaseline);
         b.Text("middle", 0, -1);
         b.Picture(20, 30, rpvaMiddle);
         b.Text("top", 1, -1);
         b.Picture(20, 40, rpvaAbsTop);
         b.Text("bottom", 0, -1);
         b.Picture(20, 40, rpvaAbsBottom);
         b.Picture(20, 40, rpvaAbsMiddle);
     }},
};

} // namespace

class LayoutGoldens : public LayoutTest, public ::testing::WithParamInterface<GoldenCase> {};

TEST_P(LayoutGoldens, MatchesTheFrozenDump) {
    const GoldenCase& c = GetParam();
    const std::string rpfPath = DataPath(std::string(c.name) + ".rpf");
    const std::string dumpPath = DataPath(std::string(c.name) + ".txt");
    const bool update = std::getenv("QV_UPDATE_GOLDEN") != nullptr;
    if (update) {
        c.build(*this);
        doc->RPFOptions = {rpfoSaveTextStyles, rpfoSaveParaStyles, rpfoSavePicturesBody};
        rtl::TMemoryStream rpf;
        ASSERT_TRUE(doc->SaveRPFToStream(rpf, false, gui::clNone, nullptr, nullptr));
        WriteFile(rpfPath, rpf.DataString());
    }
    // Laid out as the tool lays it out: from the file, on a fresh sheet,
    // with the picture classes registered as the application does.
    gui::RegisterGraphicClasses();
    TRPStyle freshSheet;
    TRPLayoutRPData laidOut(&freshSheet);
    rtl::TMemoryStream rpf(ReadFile(rpfPath));
    ASSERT_TRUE(laidOut.LoadRPF(rpf)) << rpfPath;
    const std::string dump = RPDumpLayoutAtWidths(laidOut, c.widths);
    if (update) WriteFile(dumpPath, dump);
    EXPECT_EQ(dump, ReadFile(dumpPath)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, LayoutGoldens, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });
