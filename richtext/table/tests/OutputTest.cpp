// A table written as RTF, HTML (classic, CSS, XHTML) and plain text: the
// row and cell words, merged cells, nested tables written so that every
// text stays readable, resolved colours, escaped file names, and what
// xmllint and LibreOffice (when installed) make of the output.
#include "richtext/table/tests/TableTestSupport.h"

#include "platform/gui/Bitmap.h"
#include "richtext/interchange/RPWriterHooks.h"
#include "richtext/model/RPDocParams.h"
#include "richtext/model/tests/RPToolTestSupport.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace richtext;
using namespace richtext::testing;
namespace fs = std::filesystem;

namespace {

// The search goes on one character after each hit, so overlapping hits count as well. Control
// words are matched as plain text, and a longer word that begins with the one asked for counts
// too.
int32_t Occurrences(const std::string& s, const std::string& what) {
    int32_t n = 0;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1))
        ++n;
    return n;
}

// A file that can't be opened gives an empty string, so a conversion that wrote nothing shows up
// as a text that isn't found.
std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

class TableOutput : public TableTest {
protected:
    void SetUp() override {
        TableTest::SetUp();
        // The tests save through the document's own methods, so the writers are installed before
        // any of them runs.
        RPInstallWriters();
        sheet.DefCodePage = 1250;
    }
    std::string RTF() {
        rtl::TMemoryStream out;
        // A failed save is reported but doesn't stop the test; the caller then goes on with
        // whatever was written.
        EXPECT_TRUE(doc->SaveRTFToStream(out, {}));
        return out.DataString();
    }
    std::string HTML(bool css, TRPSaveOptions options = {}, std::string path = {}) {
        rtl::TMemoryStream out;
        TRPHTMLSaveArgs args;
        args.Options = options;
        args.Path = std::move(path);
        args.Color = gui::clWhite;
        // One set of arguments serves both writers, so a test can compare the classic and the CSS
        // form of the same table.
        EXPECT_TRUE(css ? doc->SaveCSSHTMLToStream(out, args) : doc->SaveHTMLToStream(out, args));
        return out.DataString();
    }
    // A 2 x 3 table with a cell merged over two rows, one merged over two
    // columns and a nested 1 x 2 table in the last cell.
    TRPTableItemInfo* RichTable() {
        // The grid has three rows and three columns. Row 0 holds the tall and the wide cell, row 1
        // the two plain cells beside the tall one's lower half, and row 2 two texts and the nested
        // table.
        TRPTableItemInfo* t = AddTable(3, 3, [](TRPTableItemInfo& t) {
            // The merges come before the texts, and the texts go only to cells that are left:
            // positions 1,0 and 0,2 are covered and have no cell to fill.
            Merge(t, 0, 0, 2, 1);
            Merge(t, 0, 1, 1, 2);
            SetCellText(t, 0, 0, "tall cell");
            SetCellText(t, 0, 1, "wide cell");
            SetCellText(t, 1, 1, "plain one");
            SetCellText(t, 1, 2, "plain two");
            SetCellText(t, 2, 0, "bottom left");
            SetCellText(t, 2, 1, "bottom middle");
            TRPTableCellData& holder = *t.GetCell(2, 2);
            // The cell is emptied so that the nested table is its only item. The inner table is
            // created for this cell and then handed over to it.
            holder.Clear();
            auto inner = TRPTableItemInfo::CreateWith(1, 2, &holder);
            SetCellText(*inner, 0, 0, "inner first");
            SetCellText(*inner, 0, 1, "inner second");
            holder.AddItem({}, std::move(inner));
        });
        Format(500);
        return t;
    }
};

TEST_F(TableOutput, RTFRowOfADefaultTable) {
    AddTable(1, 1);
    Format(300);
    const std::string rtf = RTF();
    // A pixel is 15 twips, 1440 to the inch at 96 pixels. The padding of 1 pixel is thus written
    // as 15 on each side, and the gap of 2 as 15 from each of the neighbouring cells.
    for (const char* word :
         {"\\trowd\\trgaph30\\trleft0\\itap1", "\\trpaddl15\\trpaddt15\\trpaddr15\\trpaddb15",
          "\\trspdl15\\trspdr15", "\\trspdt15\\trspdft3\\trspdb15", "\\lastrow", "\\richpanetbw0",
          "\\clftsWidth1\\richpanecbw0\\richpanecbh0", "\\cell}", "\\pard\\intbl\\itap1\\row}"})
        EXPECT_NE(rtf.find(word), std::string::npos) << word << "\n" << rtf;
    EXPECT_EQ(rtf.find("\\trkeep"), std::string::npos); // rows may split
    EXPECT_EQ(rtf.find("brdr"), std::string::npos);     // borders 0 wide
    // The row end closed the paragraph.
    EXPECT_EQ(rtf.find("\\row}\\par"), std::string::npos);
}

TEST_F(TableOutput, RTFWidthsKeepingAndBorders) {
    AddTable(1, 1, [](TRPTableItemInfo& t) {
        // RTF counts percentages in fiftieths, so 50 % is written as 2500 with the width type 2.
        t.BestWidth = -50;
        // Rows that may not split are kept whole on a page and also with the row after them, so
        // both words are expected.
        t.PrintOptions.Exclude(rptoRowsSplit);
        t.CellBorderWidth = 1;
        t.CellBorderStyle = rptbColor;
        t.CellBorderColor = gui::clRed;
        // A side that is switched off has to be missing from the cell's definition altogether,
        // while the others are written 1 pixel or 15 twips wide.
        t.GetCell(0, 0)->VisibleBorders->Top = false;
    });
    Format(300);
    const std::string rtf = RTF();
    EXPECT_NE(rtf.find("\\trwWidth2500\\trftsWidth2"), std::string::npos);
    EXPECT_NE(rtf.find("\\trkeep\\trkeepfollow"), std::string::npos);
    EXPECT_NE(rtf.find("\\clbrdrl\\brdrs\\brdrw15\\brdrcf"), std::string::npos) << rtf;
    EXPECT_EQ(rtf.find("\\clbrdrt"), std::string::npos);
}

// A table whose width follows the window fits the page's text in RTF,
// however wide the window: readers place the cells by their right edges.
// A table of its own width keeps it.
TEST_F(TableOutput, RTFOfTablesFollowingTheWindowFitsThePage) {
    // 12240 less two margins of 1800 leaves 8640 twips. The window of 1100 pixels would be 16500,
    // so widths taken straight from the screen would run far beyond the page.
    const int32_t page = RPRTFPageTextWidth(*doc);
    EXPECT_EQ(page, 12240 - 2 * 1800); // no page parameters written: RTF's default page
    struct {
        int32_t tableWidth, cellWidth, lastEdge;
    } cases[] = {
        {0, 540, page},     // automatic, its cells sharing a window 1100 pixels wide
        {-50, 0, page / 2}, // half the window
        {200, 0, 200 * 15}, // 200 pixels, borders and spacing within
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tableWidth);
        // Emptying the document leaves the new case's table as the only one, so the last edge
        // found below is surely its own.
        doc->Clear();
        AddTable(1, 2, [&](TRPTableItemInfo& t) {
            t.BestWidth = c.tableWidth;
            t.GetCell(0, 0)->BestWidth = t.GetCell(0, 1)->BestWidth = c.cellWidth;
        });
        Format(1100);
        const std::string rtf = RTF();
        // Edges are written from left to right, so the last one is the right end of the table. The
        // number begins 6 characters on, after the word itself, and stoi stops at the first
        // character that isn't a digit.
        const size_t at = rtf.rfind("\\cellx");
        ASSERT_NE(at, std::string::npos);
        const int32_t edge = std::stoi(rtf.substr(at + 6));
        // A table with its own width may end before 200 * 15 = 3000 twips, since borders and
        // spacing lie inside that width. The tables that follow the window have to hit the edge
        // exactly.
        if (c.tableWidth > 0)
            EXPECT_LE(edge, c.lastEdge);
        else
            EXPECT_EQ(edge, c.lastEdge);
        EXPECT_EQ(Occurrences(rtf, "\\cellx"), 2);
    }
}

TEST_F(TableOutput, RTFOfMergedCells) {
    TRPTableItemInfo* t = RichTable();
    (void)t;
    const std::string rtf = RTF();
    // Row 0: the tall cell starts, the wide cell has one right edge.
    const size_t row1 = rtf.find("\\trowd", rtf.find("\\trowd") + 1);
    // This piece runs from the start of the file to the second row definition, so it holds the
    // whole first row.
    const std::string first = rtf.substr(0, row1);
    EXPECT_NE(first.find("\\clvmgf"), std::string::npos);
    // Cutting at the first cell paragraph leaves the definition of row 0 alone. Three columns give
    // two edges, because the wide cell covers two of them.
    EXPECT_EQ(Occurrences(first.substr(0, first.find("\\pard\\intbl")), "\\cellx"), 2);
    const std::string second = rtf.substr(row1, rtf.find("\\trowd", row1 + 1) - row1);
    // The tall cell isn't left out of row 1: it appears there as the continuation of the cell
    // begun above, which keeps the columns of both rows in line.
    EXPECT_NE(second.find("\\clvmrg"), std::string::npos);
    // One is the right count even with the nested table, whose row is written without this word.
    EXPECT_EQ(Occurrences(rtf, "\\lastrow"), 1);
}

// Cells selected in a table are written alone, as a table of their own
// moved to the left edge: the block's rows and cells, merged cells cut to
// the block, and none of the texts outside it.
TEST_F(TableOutput, RTFOfSelectedCellsHoldsThemAlone) {
    const auto selectionRTF = [&] {
        rtl::TMemoryStream out;
        TRPRTFSaveArgs args;
        args.SelectionOnly = true;
        EXPECT_TRUE(doc->SaveRTFToStream(out, args));
        return out.DataString();
    };
    const auto firstEdge = [](const std::string& rtf) {
        // The digits after the first cell edge are cut out before they are converted. For a whole
        // table this is the right edge of column 0, for a selection that of the first selected
        // column.
        const size_t at = rtf.find("\\cellx") + 6;
        return std::stoi(rtf.substr(at, rtf.find_first_not_of("0123456789", at) - at));
    };
    TRPOptions options = doc->GetOptions();
    // The options are a copy, so the change counts only once it is set back, and cells are
    // selected after that.
    options.Include(rpoAllowSelection);
    doc->SetOptions(options);
    TRPTableItemInfo* t = AddTable(3, 3, [](TRPTableItemInfo& t) {
        for (int32_t r = 0; r < 3; ++r)
            for (int32_t c = 0; c < 3; ++c)
                SetCellText(t, r, c, "cell" + std::to_string(r) + std::to_string(c));
    });
    Format(500);
    // The whole table is written before anything is selected, to have an edge to compare with.
    const std::string whole = RTF();
    // The last two numbers say how far the block reaches beyond its first row and column. 1,1,1,1
    // covers rows 1 to 2 and columns 1 to 2, hence 2 row ends and 4 cell edges below.
    t->Select(1, 1, 1, 1);
    std::string rtf = selectionRTF();
    EXPECT_EQ(Occurrences(rtf, "\\row}"), 2);
    EXPECT_EQ(Occurrences(rtf, "\\cellx"), 4);
    EXPECT_EQ(Occurrences(rtf, "\\lastrow"), 1);
    // At 500 pixels the three columns are equally wide, (500 - 14) / 3 = 162, so a block moved to
    // the left has its first edge where the whole table has it.
    EXPECT_EQ(firstEdge(rtf), firstEdge(whole)) << "the block starts at the left edge";
    for (int32_t r = 0; r < 3; ++r)
        for (int32_t c = 0; c < 3; ++c) {
            const std::string text = "cell" + std::to_string(r) + std::to_string(c);
            // One comparison tests both ways: texts of the block must be there and all others must
            // not.
            EXPECT_EQ(rtf.find(text) != std::string::npos, r >= 1 && c >= 1) << text;
        }

    doc->Clear();
    RichTable()->Select(0, 1, 1, 1); // the wide cell and the two below it
    rtf = selectionRTF();
    EXPECT_EQ(Occurrences(rtf, "\\row}"), 2);
    // The wide cell gives one edge and the two cells below it two more.
    EXPECT_EQ(Occurrences(rtf, "\\cellx"), 3);
    // The tall cell lies in column 0, outside the block, so no merge over rows may be left in the
    // selection.
    EXPECT_EQ(rtf.find("\\clvmgf"), std::string::npos);
    for (const char* in : {"wide cell", "plain one", "plain two"})
        EXPECT_NE(rtf.find(in), std::string::npos) << in;
    for (const char* out : {"tall cell", "bottom left", "inner first"})
        EXPECT_EQ(rtf.find(out), std::string::npos) << out;
}

TEST_F(TableOutput, NestedTablesKeepTheirTextOutsideTheIgnorableGroup) {
    RichTable();
    const std::string rtf = RTF();
    // The groups are cut out by their braces below, so the test stops here if these don't pair up.
    ASSERT_EQ(Occurrences(rtf, "{"), Occurrences(rtf, "}"));
    // Each nested properties group holds the row definition only.
    int32_t groups = 0;
    for (size_t at = rtf.find("{\\*\\nesttableprops"); at != std::string::npos;
         at = rtf.find("{\\*\\nesttableprops", at + 1), ++groups) {
        const std::string g = rtf.substr(at, rtf.find('}', at) + 1 - at);
        // The piece ends at the first closing brace. Only when no other group opens inside it is
        // that brace really the end of the properties group.
        EXPECT_EQ(g.find('{', 1), std::string::npos) << g;
        // A reader that doesn't know a group marked as ignorable skips all of it, so a cell text
        // in here would be lost to that reader.
        EXPECT_EQ(g.find("inner"), std::string::npos) << g;
        EXPECT_NE(g.find("\\itap2"), std::string::npos);
        EXPECT_NE(g.find("\\nestrow}"), std::string::npos);
        EXPECT_EQ(g.find("\\lastrow"), std::string::npos);
    }
    EXPECT_EQ(groups, 1);
    EXPECT_EQ(Occurrences(rtf, "\\nestcell"), 2);
    // The nested cells' paragraphs are in a table at their level.
    EXPECT_NE(rtf.find("\\itap2\\intbl"), std::string::npos);
    // The cell texts come first and the row's properties after them, the order RTF uses for nested
    // rows.
    EXPECT_LT(rtf.find("inner second"), rtf.find("\\*\\nesttableprops"));
    // This group is meant for readers without nested tables: they get a paragraph end in place of
    // the row end, and the others skip it.
    EXPECT_NE(rtf.find("{\\nonesttables\\par}"), std::string::npos);
}

TEST_F(TableOutput, SystemColoursAreWrittenAsRGB) {
    AddTable(1, 1, [](TRPTableItemInfo& t) { t.Color = gui::clBtnFace; });
    Format(300);
    const std::string rtf = RTF();
    const size_t shading = rtf.find("\\clcbpat");
    ASSERT_NE(shading, std::string::npos);
    // The colour's number starts 8 characters on, right after the shading word.
    const int32_t index = std::stoi(rtf.substr(shading + 8));
    const size_t table = rtf.find("{\\colortbl;");
    const std::string colors = rtf.substr(table, rtf.find('}', table) - table);
    std::vector<std::string> entries;
    // The empty entry before the first semicolon is colour 0, the automatic one. Collecting starts
    // behind it, so colour 1 is entries[0] and an index has to be lowered by one.
    for (size_t at = colors.find(';') + 1, end; (end = colors.find(';', at)) != std::string::npos;
         at = end + 1)
        entries.push_back(colors.substr(at, end - at));
    // The list is read at this index next, so an index past its end must stop the test.
    ASSERT_LE(index, static_cast<int32_t>(entries.size()));
    EXPECT_EQ(entries[index - 1], "\\red240\\green240\\blue240");
}

TEST_F(TableOutput, ClassicHTML) {
    TRPTableItemInfo* t = AddTable(2, 2, [](TRPTableItemInfo& t) {
        t.BestWidth = -50;
        t.GetCell(0, 0)->BestWidth = 120;
        t.GetCell(0, 0)->Color = gui::clWindow; // as the table's: no bgcolor
        t.GetCell(1, 1)->Color = gui::clRed;
        Merge(t, 1, 0, 1, 2);
        SetCellText(t, 0, 1, "text");
    });
    Format(300);
    std::string html = HTML(false);
    EXPECT_NE(html.find("<table width=\"50%\" border=0 cellpadding=1 cellspacing=2 "
                        "bgcolor=\"#ffffff\">"),
              std::string::npos)
        << html;
    EXPECT_NE(html.find("<td width=120><br>"), std::string::npos) << html;
    EXPECT_NE(html.find("<td colspan=2><br>"), std::string::npos) << html;
    EXPECT_EQ(html.find("rowspan"), std::string::npos);
    // Four positions less the one covered by the merge give three cells.
    EXPECT_EQ(Occurrences(html, "<td"), 3);
    EXPECT_EQ(Occurrences(html, "bgcolor"), 2); // the table's and the red cell's
    // The table is saved again without formatting it anew; the width attribute follows the wanted
    // width, and 0 asks for none.
    t->BestWidth = 0;
    html = HTML(false);
    EXPECT_NE(html.find("<table border=0 cellpadding=1 cellspacing=2"), std::string::npos);
}

TEST_F(TableOutput, CSSBorderWidths) {
    TRPTableItemInfo* t = AddTable(1, 1, [](TRPTableItemInfo& t) {
        t.BorderWidth = 1;
        t.CellBorderWidth = 1;
    });
    Format(300);
    EXPECT_EQ(HTML(true).find("border-width :"), std::string::npos);
    // Neither widths of 1 nor a thicker border round the table alone bring the property into the
    // output; the cell border of 3 does.
    t->BorderWidth = 2;
    EXPECT_EQ(HTML(true).find("border-width :"), std::string::npos);
    t->CellBorderWidth = 3;
    const std::string html = HTML(true);
    EXPECT_NE(html.find("border-width : 3px;"), std::string::npos) << html;
    EXPECT_NE(html.find("<br>"), std::string::npos);
    // An empty cell holds a line break, and XHTML needs it written as a closed element.
    EXPECT_NE(HTML(true, {rpsoXHTML}).find("<br />"), std::string::npos);
}

TEST_F(TableOutput, BackgroundFileNamesAreEscaped) {
    const std::string folder = TempPath("rptable", "html");
    fs::remove_all(folder);
    fs::create_directories(folder);
    AddTable(1, 1, [&](TRPTableItemInfo& t) {
        gui::TBitmap picture(2, 2);
        t.SetBackgroundImage(&picture);
        // The double quote, the single quote and the blank would each end the name too early in an
        // attribute or in a CSS url, so all three are put into one name.
        t.BackgroundImageFileName = folder + "/a\"b' onload='x.png";
        t.GetCell(0, 0)->SetBackgroundImage(&picture);
        t.GetCell(0, 0)->BackgroundImageFileName = folder + "/c')x.png";
    });
    Format(300);
    for (bool css : {false, true}) {
        // The path is the folder of the pictures, so just the bare name is left in the output,
        // with the blank as %20, the double quote as %22 and the single quote as %27.
        const std::string html = HTML(css, {rpsoUseItemImageFileNames}, folder + "/");
        EXPECT_EQ(html.find("onload='"), std::string::npos) << html;
        EXPECT_EQ(html.find("a\"b"), std::string::npos) << html;
        EXPECT_EQ(html.find("c')"), std::string::npos) << html;
        EXPECT_NE(
            html.find(css ? "url('a%22b%27%20onload=%27x.png')" : "a%22b%27%20onload=%27x.png"),
            std::string::npos)
            << html;
    }
}

TEST_F(TableOutput, PlainText) {
    TRPTableItemInfo* t = AddTableOfTexts(2, 2, {"a", "b", "c", "d"});
    // Both separators are line ends by default. The column separator stands between the cells of a
    // row, the row separator after every row, the last one included.
    EXPECT_EQ(t->AsText(0, doc.get(), false), "a\r\nb\r\nc\r\nd\r\n");
    Merge(*t, 1, 0, 1, 2);
    t->TextColSeparator = "|";
    t->TextRowSeparator = "#";
    // The merge removes the cell with d, but the separator of the covered column stays, so both
    // rows keep the same number of fields.
    EXPECT_EQ(t->AsText(0, doc.get(), false), "a|b#c|#");
    const std::string unicode = t->AsText(0, doc.get(), true);
    // Seven characters of two bytes each, the low byte first, make 14 bytes. The length is given
    // because the text contains zero bytes and would otherwise end at the first.
    EXPECT_EQ(unicode, std::string("a\0|\0b\0#\0c\0|\0#\0", 14));
    // A document exported as text takes the table's text in the form asked.
    for (bool wide : {false, true}) {
        rtl::TMemoryStream out;
        ASSERT_TRUE(doc->SaveTextToStream("", out, 0, false, false, wide, false));
        EXPECT_EQ(out.DataString(), wide ? unicode : "a|b#c|#");
    }
}

TEST_F(TableOutput, XmllintAcceptsTheHTMLAndTheXHTML) {
    if (!HasProgram("xmllint")) GTEST_SKIP() << "xmllint is not installed";
    RichTable();
    const std::string folder = TempPath("rptable", "xmllint");
    fs::create_directories(folder);
    auto write = [&](const std::string& name, const std::string& text) {
        std::ofstream(fs::path(folder) / name, std::ios::binary) << text;
        // The path comes back quoted and with a blank in front, so several results can be joined
        // into one command line.
        return " '" + (fs::path(folder) / name).string() + "'";
    };
    const std::string html = write("t.html", HTML(false)) + write("t.css.html", HTML(true));
    const std::string xhtml = write("t.xhtml", HTML(true, {rpsoXHTML}));
    // With noout the program prints nothing but its complaints, so empty output means that the
    // pages were accepted.
    EXPECT_EQ(RunCommand("xmllint --html --noout" + html), "");
    // The XHTML is read as XML, where an unclosed tag is an error, and nonet keeps the program
    // from fetching anything.
    EXPECT_EQ(RunCommand("xmllint --noout --nonet" + xhtml), "");
    // For a look at them.
    fs::create_directories(RP_ARTIFACTS_DIR);
    std::ofstream(fs::path(RP_ARTIFACTS_DIR) / "table_rich.rtf", std::ios::binary) << RTF();
    std::ofstream(fs::path(RP_ARTIFACTS_DIR) / "table_rich.html", std::ios::binary) << HTML(true);
}

TEST_F(TableOutput, LibreOfficeReadsEveryCell) {
    if (!HasProgram("soffice")) GTEST_SKIP() << "LibreOffice is not installed";
    RichTable();
    const std::string folder = TempPath("rptable", "office");
    // Results of an earlier run are removed first, since an old converted file would satisfy the
    // checks even if this conversion failed.
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::ofstream(fs::path(folder) / "t.rtf", std::ios::binary) << RTF();
    // The two inputs have different base names because both are converted to text in the same out
    // folder, where equal names would overwrite each other.
    std::ofstream(fs::path(folder) / "page.html", std::ios::binary) << HTML(true);
    auto convert = [&](const std::string& to, const std::string& file) {
        // The command's own output isn't looked at; a conversion that failed is noticed by the
        // texts missing from its result.
        RunCommand(SofficeCommand(folder) + " --convert-to " + to + " --outdir '" + folder +
                   "/out' '" + folder + "/" + file + "'");
    };
    convert("'txt:Text (encoded):UTF8'", "t.rtf");
    convert("html", "t.rtf");
    convert("'txt:Text (encoded):UTF8'", "page.html");
    for (const char* file : {"t.txt", "page.txt"}) {
        const std::string text = ReadAll(fs::path(folder) / "out" / file);
        for (const char* cell : {"tall cell", "wide cell", "plain one", "plain two", "bottom left",
                                 "bottom middle", "inner first", "inner second"})
            EXPECT_NE(text.find(cell), std::string::npos) << cell << " in " << file << ":\n"
                                                          << text;
    }
    // This page was made from the RTF, so the spans in it show that the merges over rows and over
    // columns were both understood there.
    const std::string page = ReadAll(fs::path(folder) / "out" / "t.html");
    EXPECT_NE(page.find("rowspan=\"2\""), std::string::npos) << page;
    EXPECT_NE(page.find("colspan=\"2\""), std::string::npos) << page;
}
