// The RTF document builder on small hand-written RTF: text and paragraphs,
// tables, lists, notes, links, pictures, sequences and bookmarks, insertion
// into a document, the import options, and our writer's RTF read back.
// Every input is kept as a seed of the reader's fuzz target.
#include "richtext/interchange/RPRTFBuilder.h"
#include "RPDocumentDump.h"
#include "RPWriterTestSupport.h"
#include "RTFRecorder.h"

#include "richtext/model/tests/FixtureFiles.h"

#include <gtest/gtest.h>

namespace richtext::testing {
namespace {

// A document whose links write back the target its items keep as text.
class TBuilderDocument : public TWriterDocument {
public:
    using TWriterDocument::TWriterDocument;
    void DoWriteHyperlink(int32_t, TCustomRPData& RPData, int32_t ItemNo, TRPSaveFormat,
                          std::string& Target, std::string&) override {
        Target = RPData.GetItemTag(ItemNo).Text;
    }
    std::unique_ptr<TRPDocParameters> Params;
    TRPDocParameters* GetDocParameters(bool AllowCreate) override {
        if (!Params && AllowCreate) Params = std::make_unique<TRPDocParameters>();
        return Params.get();
    }
};

class RPRTFBuilder : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        RPInstallWriters();
        RPInstallRTFReader();
        sheet.DefCodePage = 1250;
        options.TextStyleMode = rprsAddIfNeeded;
        options.ParaStyleMode = rprsAddIfNeeded;
        options.UnicodeMode = rpruMixed;
    }

    int32_t Read(const std::string& RTF, TCustomRPData* Into = nullptr) {
        KeepAsSeed(RTF);
        rtl::TMemoryStream input{RTF};
        TCustomRPData& target = Into ? *Into : doc;
        int32_t index = target.GetItemCount();
        TRPRTFDocumentBuilder builder(options, target, index, false);
        return builder.Read(input, false);
    }
    std::string Load(const std::string& Body) {
        EXPECT_EQ(Read("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1 Symbol;}}" + Body + "}"), 0);
        return Dump(doc);
    }
    const TRPTableItemInfo& TableAt(int32_t ItemNo) {
        return dynamic_cast<const TRPTableItemInfo&>(*doc.GetItem(ItemNo));
    }

    TRPStyle sheet;
    TBuilderDocument doc{&sheet};
    TRPRTFReaderProperties options;
};

// ---- text and paragraphs ----

TEST_F(RPRTFBuilder, TextRunsBreaksAndParagraphs) {
    EXPECT_EQ(Load("\\f0 One {\\b bold}\\line two\\par Three\\page Four\\par"),
              "P 'One '\n+ 'bold'\nL 'two'\nP 'Three'\nP pagebreak 'Four'\n");
    // The bold run has a bold style of its own, added once.
    EXPECT_TRUE(
        sheet.GetTextStyles().GetItem(doc.GetItem(1)->StyleNo)->Style.Contains(gui::fsBold));
    const int32_t styles = sheet.GetTextStyles().Count();
    Read("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 One {\\b bold}\\par}");
    EXPECT_EQ(sheet.GetTextStyles().Count(), styles);
}

TEST_F(RPRTFBuilder, PageBreaksBeforeParagraphsAndAfterSections) {
    // A section ends on a new page unless the next one says otherwise; one
    // right after a paragraph end adds no empty paragraph.
    EXPECT_EQ(Load("One\\par\\pagebb Two\\par\\pard Three\\par\\sect Four\\par\\sect\\sectd"
                   "\\sbknone Five\\sect Six\\par"),
              "P 'One'\nP pagebreak 'Two'\nP 'Three'\nP pagebreak 'Four'\nP 'Five'\nP 'Six'\n");
}

TEST_F(RPRTFBuilder, ParagraphDirections) {
    Load("\\rtlpar Right\\par\\pard\\ltrpar Left\\par\\pard Plain\\par");
    auto direction = [&](int32_t ItemNo) {
        return sheet.GetParaStyles().GetItem(doc.GetItem(ItemNo)->ParaNo)->BiDiMode;
    };
    EXPECT_EQ(direction(0), rpbdRightToLeft);
    EXPECT_EQ(direction(1), rpbdLeftToRight);
    EXPECT_EQ(direction(2), rpbdUnspecified);
}

TEST_F(RPRTFBuilder, SizesBeyond32BitsAreClamped) {
    // A picture's size times its scale, and cell edges at the ends of the
    // range.
    Load("{\\pict\\pngblip\\picscalex2147483647\\picscaley2147483647 0102}\\par");
    const auto& picture = dynamic_cast<const TRPGraphicItemInfo&>(*doc.GetItem(0));
    EXPECT_EQ(picture.ImageWidth, gui::kMaxGraphicSide);
    EXPECT_EQ(picture.ImageHeight, gui::kMaxGraphicSide);
    doc.Clear();
    Load("\\trowd\\trleft-2147483647\\trspdt2147483647\\trspdft3\\cellx2147483647\\cellx2147483647"
         "\\intbl a\\cell b\\cell\\row\\trowd\\trspdt2147483647\\trspdft3\\cellx2147483647"
         "\\intbl c\\cell\\row\\pard x\\par");
    const TRPTableItemInfo& table = TableAt(0);
    EXPECT_TRUE(table.Rows->CheckGrid());
    EXPECT_EQ(table.GetColCount(), 3);
    // Multiple line spacings at the ends of the range, as percentages.
    doc.Clear();
    Load("\\sl2147483647\\slmult1 a\\par\\pard\\sl-2147483647\\slmult1 b\\par");
    for (int32_t item : {0, 1})
        EXPECT_EQ(sheet.GetParaStyles().GetItem(doc.GetItemPara(item))->LineSpacing, 894784852)
            << item;
}

TEST_F(RPRTFBuilder, TabsHiddenTextAndLineBreaksAsParagraphs) {
    sheet.SpacesInTab = 0;
    EXPECT_EQ(Load("a\\tab b\\par"), "P 'a'\n+ tab\n+ 'b'\n");
    doc.Clear();
    sheet.SpacesInTab = 4;
    EXPECT_EQ(Load("a\\tab b\\par"), "P 'a    b'\n");
    doc.Clear();
    EXPECT_EQ(Load("{\\v hidden}\\par shown\\par"), "P 'shown'\n");
    doc.Clear();
    options.LineBreaksAsParagraphs = true;
    EXPECT_EQ(Load("one\\line two\\par"), "P 'one'\nP 'two'\n");
}

TEST_F(RPRTFBuilder, UnicodeTextBecomesUnicodeItems) {
    EXPECT_EQ(Load("\\uc1 A\\u269?B\\par"), "P 'A'\n+ '\\u269'\n+ 'B'\n");
    EXPECT_TRUE(sheet.GetTextStyles().GetItem(doc.GetItem(1)->StyleNo)->Unicode);
    // Only Unicode: one-byte text too, converted with its code page.
    doc.Clear();
    options.UnicodeMode = rpruOnlyUnicode;
    EXPECT_EQ(Load("\\ansicpg1250 \\'e8a\\par"), "P '\\u269a'\n");
}

TEST_F(RPRTFBuilder, HeadersAndFootersGoToTheirDocuments) {
    TWriterDocument header{&sheet}, footer{&sheet};
    header.AddText("old", 0, 0);
    options.HeaderDocument = &header;
    options.FooterDocument = &footer;
    EXPECT_EQ(Load("\\headery709{\\header top\\par}{\\footer bottom\\par}body\\par"), "P 'body'\n");
    EXPECT_EQ(Dump(header), "P 'top'\n");
    EXPECT_EQ(Dump(footer), "P 'bottom'\n");
    EXPECT_EQ(options.HeaderY, 13); // 709 twips in millimetres
}

TEST_F(RPRTFBuilder, DocumentParametersOnlyWhenAsked) {
    Load("\\paperw11906\\paperh16838\\margl1134\\landscape text\\par");
    EXPECT_EQ(doc.Params, nullptr);
    options.ReadDocParameters = true;
    doc.Clear();
    Load("\\paperw11906\\paperh16838\\margl1134\\landscape text\\par");
    ASSERT_NE(doc.Params, nullptr);
    EXPECT_EQ(doc.Params->Orientation, poLandscape);
    EXPECT_NEAR(doc.Params->PageWidth, doc.Params->TwipsToUnits(11906), 1e-9);
    EXPECT_NEAR(doc.Params->LeftMargin, doc.Params->TwipsToUnits(1134), 1e-9);
}

// ---- options ----

TEST_F(RPRTFBuilder, AssignCopiesEveryOption) {
    TRPRTFReaderProperties source;
    source.IgnoreBookmarks = true;
    source.ReadDocParameters = true;
    source.AutoHideTableGridLines = true;
    source.UseSingleCellPadding = true;
    source.StoreImagesFileNames = true;
    source.BasePathLinks = false;
    source.UnicodeMode = rpruOnlyUnicode;
    source.SetTextStyleNo(3);
    TRPRTFReaderProperties copy;
    copy.Assign(source);
    EXPECT_TRUE(copy.IgnoreBookmarks && copy.ReadDocParameters && copy.AutoHideTableGridLines &&
                copy.UseSingleCellPadding && copy.StoreImagesFileNames);
    EXPECT_FALSE(copy.BasePathLinks);
    EXPECT_EQ(copy.UnicodeMode, rpruOnlyUnicode);
    EXPECT_EQ(copy.GetTextStyleNo(), 3);
    EXPECT_THROW(copy.SetParaStyleNo(-1), ERichPaneError);
}

// ---- inserting ----

TEST_F(RPRTFBuilder, InsertsAtAnItemAndAFailedReadInsertsNothing) {
    doc.AddText("first", 0, 0);
    doc.AddText("last", 0, 0);
    int32_t index = 1;
    rtl::TMemoryStream good{std::string("{\\rtf1 middle\\par}")};
    EXPECT_EQ(options.InsertFromStream(good, doc, index), 0);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(Dump(doc), "P 'first'\nP 'middle'\nP 'last'\n");
    // A read that ends in an error takes out what it had inserted.
    index = 1;
    rtl::TMemoryStream broken{std::string("{\\rtf1 lost\\par more\\par {\\b")};
    EXPECT_NE(options.InsertFromStream(broken, doc, index), 0);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(Dump(doc), "P 'first'\nP 'middle'\nP 'last'\n");
}

// ---- tables ----

TEST_F(RPRTFBuilder, RowsWithDifferentBoundariesShareOneGrid) {
    // The first row's second cell spans the columns the second row splits.
    Load("\\trowd\\cellx2000\\cellx4000\\intbl a\\cell b\\cell\\row"
         "\\trowd\\cellx2000\\cellx3000\\cellx4000\\intbl c\\cell d\\cell e\\cell\\row\\pard "
         "after\\par");
    const TRPTableItemInfo& table = TableAt(0);
    EXPECT_EQ(table.GetRowCount(), 2);
    EXPECT_EQ(table.GetColCount(), 3);
    EXPECT_EQ(table.GetCell(0, 1)->ColSpan, 2);
    EXPECT_EQ(table.Rows->GetRow(0)->GetCell(2), nullptr);
    EXPECT_TRUE(table.Rows->CheckGrid());
    EXPECT_EQ(Dump(doc), "P table 2x3\n"
                         "  cell 0,0\n    P 'a'\n  cell 0,1 span 1x2\n    P 'b'\n"
                         "  cell 1,0\n    P 'c'\n  cell 1,1\n    P 'd'\n  cell 1,2\n    P 'e'\n"
                         "P 'after'\n");
}

TEST_F(RPRTFBuilder, ASecondRowWiderThanTheFirstLeavesABlankCell) {
    // The first row has nothing right of 2000: one blank cell without
    // borders fills its place, and the grid stays whole.
    Load("\\trowd\\cellx2000\\intbl a\\cell\\row"
         "\\trowd\\cellx2000\\cellx4000\\intbl b\\cell c\\cell\\row\\pard x\\par");
    const TRPTableItemInfo& table = TableAt(0);
    EXPECT_EQ(table.GetColCount(), 2);
    EXPECT_TRUE(table.Rows->CheckGrid());
    const TRPTableCellData& blank = *table.GetCell(0, 1);
    EXPECT_EQ(Dump(blank), "P ''\n");
    ASSERT_TRUE(blank.VisibleBorders);
    EXPECT_FALSE(blank.VisibleBorders->Left || blank.VisibleBorders->Top ||
                 blank.VisibleBorders->Right || blank.VisibleBorders->Bottom);
}

TEST_F(RPRTFBuilder, BoundariesMatchWithinOneTwipAfter) {
    const struct {
        int32_t Second;
        int32_t Columns;
    } cases[] = {{2000, 1}, {2002, 2}};
    for (const auto& c : cases) {
        doc.Clear();
        Load("\\trowd\\cellx2001\\intbl a\\cell\\row\\trowd\\cellx" + std::to_string(c.Second) +
             "\\intbl b\\cell\\row\\pard x\\par");
        EXPECT_EQ(TableAt(0).GetColCount(), c.Columns) << c.Second;
    }
    doc.Clear();
    Load("\\trowd\\cellx2000\\intbl a\\cell\\row\\trowd\\cellx2001\\intbl b\\cell\\row\\pard "
         "x\\par");
    EXPECT_EQ(TableAt(0).GetColCount(), 2);
    EXPECT_TRUE(TableAt(0).Rows->CheckGrid());
}

TEST_F(RPRTFBuilder, MergedCells) {
    Load("\\trowd\\clmgf\\cellx1000\\clmrg\\cellx2000\\cellx3000\\intbl a\\cell\\cell c\\cell\\row"
         "\\trowd\\clvmgf\\cellx1000\\cellx2000\\cellx3000\\intbl d\\cell e\\cell f\\cell\\row"
         "\\trowd\\clvmrg\\cellx1000\\cellx2000\\cellx3000\\intbl \\cell h\\cell i\\cell\\row"
         "\\pard x\\par");
    const TRPTableItemInfo& table = TableAt(0);
    EXPECT_EQ(table.GetCell(0, 0)->ColSpan, 2);
    EXPECT_EQ(table.GetCell(1, 0)->RowSpan, 2);
    EXPECT_EQ(table.Rows->GetRow(2)->GetCell(0), nullptr);
    EXPECT_TRUE(table.Rows->CheckGrid());

    // A block merged both ways, as older writers mark each of its cells.
    doc.Clear();
    Load("\\trowd\\clmgf\\clvmgf\\cellx1000\\clmrg\\clvmgf\\cellx2000\\cellx3000"
         "\\intbl a\\cell b\\cell c\\cell\\row"
         "\\trowd\\clmgf\\clvmrg\\cellx1000\\clmrg\\clvmrg\\cellx2000\\cellx3000"
         "\\intbl \\cell \\cell f\\cell\\row\\pard x\\par");
    const TRPTableItemInfo& block = TableAt(0);
    EXPECT_EQ(block.GetCell(0, 0)->ColSpan, 2);
    EXPECT_EQ(block.GetCell(0, 0)->RowSpan, 2);
    EXPECT_EQ(block.Rows->GetRow(1)->GetCell(0), nullptr);
    EXPECT_EQ(block.Rows->GetRow(1)->GetCell(1), nullptr);
    EXPECT_EQ(block.GetCell(1, 2)->GetRawItemText(0), "f");
    EXPECT_TRUE(block.Rows->CheckGrid());
}

TEST_F(RPRTFBuilder, ARowAlignmentAlignsItsOwnTableOnly) {
    // The alignment comes in the row definition, before the first cell
    // starts the table; a later table without one stays on the left.
    Load("\\trowd\\trqc\\cellx2000\\intbl a\\cell\\row\\pard b\\par"
         "\\trowd\\cellx2000\\intbl c\\cell\\row\\pard d\\par");
    const auto alignment = [&](int32_t ItemNo) {
        return sheet.GetParaStyles().GetItem(doc.GetItem(ItemNo)->ParaNo)->Alignment;
    };
    EXPECT_EQ(alignment(0), rpaCenter);
    EXPECT_EQ(alignment(2), rpaLeft);
}

TEST_F(RPRTFBuilder, BadMergesAndBoundariesKeepAValidGrid) {
    const auto texts = [](const TRPTableItemInfo& Table) {
        std::string all;
        Table.Rows->ForEachCell([&](TRPTableCellData& Cell, int32_t, int32_t) {
            for (int32_t i = 0; i < Cell.GetItemCount(); ++i)
                all += Cell.GetRawItemText(i);
        });
        return all;
    };
    // A continued merge in the first column has nothing to join; cell
    // boundaries out of order are made to increase.
    Load("\\trowd\\clmrg\\cellx1000\\cellx2000\\intbl a\\cell b\\cell\\row"
         "\\trowd\\cellx3000\\cellx1000\\cellx2000\\intbl c\\cell d\\cell e\\cell\\row\\pard "
         "x\\par");
    EXPECT_TRUE(TableAt(0).Rows->CheckGrid());
    EXPECT_EQ(Dump(*TableAt(0).GetCell(0, 0)), "P 'a'\n");
    EXPECT_EQ(texts(TableAt(0)), "abcde");
    // A horizontal merge after a cell that continues the one above cannot
    // widen it over the row above: it stands alone.
    doc.Clear();
    Load("\\trowd\\clvmrg\\cellx1000\\cellx2000\\intbl a\\cell b\\cell\\row"
         "\\clmrg\\intbl c\\cell d\\cell\\row\\pard x\\par");
    EXPECT_TRUE(TableAt(0).Rows->CheckGrid());
    EXPECT_EQ(TableAt(0).GetCell(0, 0)->RowSpan, 2);
    EXPECT_EQ(texts(TableAt(0)), "acbd");
}

TEST_F(RPRTFBuilder, TableEndings) {
    // However a table ends, no text read into it is lost: what no cell of
    // the table takes follows it as paragraphs.
    const std::string a = "P table 1x1\n  cell 0,0\n    P 'a'\n";
    const struct {
        std::string rtf;
        std::string read;
    } cases[] = {
        // A last row followed by more cells begins another table, and the
        // cell that begins it keeps its text.
        {"\\trowd\\cellx1000\\intbl a\\cell\\trowd\\lastrow\\cellx1000\\row"
         "\\trowd\\cellx1000\\intbl b\\cell\\row\\pard x\\par",
         a + "P table 1x1\n  cell 0,0\n    P 'b'\nP 'x'\n"},
        // Input that ends inside a table without any row.
        {"\\trowd\\cellx1000\\intbl lost?\\cell more", "P 'lost?'\nP 'more'\n"},
        {"\\intbl a\\cell b\\cell\\pard x\\par", "P 'a'\nP 'b'\nP 'x'\n"},
        // A row that never ends after one that did, cut off or followed by
        // text outside the table.
        {"\\trowd\\cellx1000\\intbl a\\cell\\row b", a + "P 'b'\n"},
        {"\\trowd\\cellx1000\\intbl a\\cell\\row b\\cell c\\par\\pard x\\par",
         a + "P 'b'\nP 'c'\nP 'x'\n"},
        // More cells than the row has boundaries, and a row with none.
        {"\\trowd\\cellx1000\\intbl a\\cell b\\cell\\row\\pard x\\par", a + "P 'b'\nP 'x'\n"},
        {"\\intbl a\\cell\\row\\pard x\\par", "P 'a'\nP 'x'\n"},
        // Such a cell keeps its characters: Hebrew, and Czech quotes in
        // the code page.
        {"\\trowd\\cellx1000\\intbl a\\cell \\u1488?\\u1489? \\'84\\'f8\\'93\\cell\\row\\pard "
         "x\\par",
         a + "P '\\u1488\\u1489'\n+ ' \x84\xF8\x93'\nP 'x'\n"},
        // A note right after a table's group, before any text: the table
        // stays open through the note and ends with the paragraph.
        {"{\\trowd\\cellx1000\\intbl a\\cell\\row}{\\super\\chftn}{\\footnote\\pard n}x\\par",
         a + "P footnote\n  P 'n'\n+ 'x'\n"},
    };
    for (const auto& c : cases) {
        doc.Clear();
        EXPECT_EQ(Load(c.rtf), c.read) << c.rtf;
    }
    // Without tables, cell text flows as paragraphs.
    doc.Clear();
    options.IgnoreTables = true;
    EXPECT_EQ(Load("\\trowd\\cellx1000\\cellx2000\\intbl a\\cell b\\cell\\row\\pard x\\par")
                  .find("table"),
              std::string::npos);
}

// A table in the cell of a table ... Depth levels deep, "core" innermost.
std::string NestedRows(int32_t Depth) {
    std::string rtf = "\\trowd\\cellx9000\\intbl\\itap" + std::to_string(Depth) + " core";
    for (int32_t level = Depth; level > 1; --level)
        rtf += "\\itap" + std::to_string(level) +
               "\\nestcell{\\*\\nesttableprops\\trowd\\cellx4000\\nestrow}{\\nonesttables\\par}";
    return rtf + "\\itap1\\cell\\row";
}

// Whatever sizes the RTF gives, the table saves in RPF and reads back.
TEST_F(RPRTFBuilder, TablesSaveAndReadBackInRPF) {
    const std::string kRows[] = {
        // No spacing given: neighbouring borders overlap.
        "\\trowd\\cellx1000\\cellx2000\\intbl a\\cell b\\cell\\row",
        "\\trowd\\trleft-2147483647\\trspdt2147483647\\trspdft3\\cellx2147483647"
        "\\cellx2147483647\\intbl a\\cell b\\cell\\row",
        "\\trowd\\trspdl-90000\\trspdfl3\\trspdt-90000\\trspdft3\\trspdb9000\\trspdfb3"
        "\\trpaddl2000000000\\trpaddfl3\\trrh-2000000000\\cellx1000\\intbl a\\cell\\row"
        "\\trowd\\trspdt-90000\\trspdft3\\cellx1000\\intbl b\\cell\\row",
        "\\trowd\\trwWidth-2000000000\\trftsWidth2\\clwWidth-2000000000\\clftsWidth2"
        "\\cellx1000\\intbl a\\cell\\row",
        "\\trowd\\richpanetbw2000000000\\richpanecbw-2000000000\\cellx1000\\intbl a\\cell\\row",
        // Nested deeper than a document holds tables: the deepest level
        // takes what lies below it.
        NestedRows(kMaxTableNesting), NestedRows(kMaxTableNesting + 8)};
    for (const std::string& rows : kRows) {
        doc.Clear();
        Load(rows + "\\pard x\\par");
        rtl::TMemoryStream rpf;
        ASSERT_TRUE(doc.SaveRPFToStream(rpf, false, gui::clNone, nullptr, nullptr)) << rows;
        rpf.SetPosition(0);
        TBuilderDocument copy{&sheet};
        gui::TColor color;
        ASSERT_TRUE(copy.LoadRPFFromStream(rpf, color, nullptr, nullptr)) << rows;
        EXPECT_EQ(Dump(copy), Dump(doc)) << rows;
    }
}

TEST_F(RPRTFBuilder, TableSizesAndEmptyCells) {
    Load("\\trowd\\trwWidth2500\\trftsWidth2\\cellx1000\\cellx2000\\intbl a\\cell\\cell\\row"
         "\\pard x\\par");
    const TRPTableItemInfo& table = TableAt(0);
    EXPECT_EQ(table.BestWidth, -50);
    EXPECT_EQ(Dump(*table.GetCell(0, 1)), "P ''\n");
    doc.Clear();
    Load("\\trowd\\richpanetbw400\\richpanecbw123\\cellx1000\\intbl "
         "a\\cell\\row\\pard x\\par");
    EXPECT_EQ(TableAt(0).BestWidth, 400);
    EXPECT_EQ(TableAt(0).GetCell(0, 0)->BestWidth, 123);
}

TEST_F(RPRTFBuilder, NestedTables) {
    Load("\\trowd\\cellx4000\\intbl outer\\par"
         "\\itap2 "
         "inner\\nestcell{\\*\\nesttableprops\\trowd\\cellx2000\\nestrow}{\\nonesttables\\par}"
         "\\itap1\\cell\\row\\pard x\\par");
    EXPECT_EQ(Dump(doc), "P table 1x1\n  cell 0,0\n    P 'outer'\n    P table 1x1\n"
                         "      cell 0,0\n        P 'inner'\n    P ''\nP 'x'\n");
}

// ---- lists ----

std::string ListTable(const std::string& LevelText, const std::string& Extra = {}) {
    return "{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc0\\levelstartat1" + Extra +
           "{\\leveltext" + LevelText +
           ";}{\\levelnumbers\\'01;}\\fi-360\\li720}\\listid7}}"
           "{\\*\\listoverridetable{\\listoverride\\listid7\\listoverridecount0\\ls1}}";
}

TEST_F(RPRTFBuilder, Word97ListsBecomeListStylesAndMarkers) {
    const std::string body =
        ListTable("\\'04\\'00.\\'01.") +
        "\\pard\\fi-360\\li720\\ls1 one\\par\\pard\\fi-360\\li720\\ls1 two\\par"
        "\\pard plain\\par";
    EXPECT_EQ(Load(body), "P marker list0 level0\n+ 'one'\nP marker list0 level0\n+ 'two'\n"
                          "P 'plain'\n");
    ASSERT_EQ(sheet.GetListStyles().Count(), 1);
    const TRPListLevel& level = *sheet.GetListStyles().GetItem(0)->Levels.GetItem(0);
    EXPECT_EQ(level.ListType, rplstDecimal);
    EXPECT_EQ(level.FormatString, "%s.%1:s.");
    // Read again: the list style made the first time is used.
    doc.Clear();
    Load(body);
    EXPECT_EQ(sheet.GetListStyles().Count(), 1);
}

// A cell is read before its table is in the document: its markers are
// counted once the table is inserted, in document order.
TEST_F(RPRTFBuilder, ListsInTableCellsAreCountedInDocumentOrder) {
    Load(ListTable("\\'02\\'00.") +
         "\\pard\\ls1 one\\par\\trowd\\cellx2000\\cellx4000\\pard\\intbl\\ls1 "
         "a\\cell\\pard\\intbl\\ls1 b\\par\\pard\\intbl\\ls1 c\\cell\\row"
         "\\pard\\ls1 after\\par");
    const TRPTableItemInfo& table = TableAt(2);
    const std::vector<const TCustomRPItemInfo*> inOrder = {
        doc.GetItem(0), table.GetCell(0, 0)->GetItem(0), table.GetCell(0, 1)->GetItem(0),
        table.GetCell(0, 1)->GetItem(2), doc.GetItem(3)};
    const TRPMarkerList* markers = doc.GetMarkerList(false);
    ASSERT_NE(markers, nullptr);
    ASSERT_EQ(markers->Count(), 5) << Dump(doc);
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(markers->GetItem(i), inOrder[i]) << i;
        EXPECT_EQ(markers->GetItem(i)->MarkerText, std::to_string(i + 1) + ".");
    }
}

// Input that stops inside nested state (tables within tables, a note, a
// field or a list in a cell, a table in a header or footer; cut short, or
// with its groups closed): read whole and inserted between two paragraphs,
// each ends with its result and what it read; an insertion that fails
// leaves the document as it was.
TEST_F(RPRTFBuilder, InputEndingInsideNestedStateReadsOrFails) {
    const std::string head = "{\\rtf1";
    const std::string cell = head + "\\trowd\\cellx4000\\intbl ";
    const std::string note = "{\\super\\chftn}{\\footnote\\pard note";
    const std::string field = "{\\field{\\*\\fldinst HYPERLINK \"http://x\"}{\\fldrslt link";
    const std::string list =
        head + ListTable("\\'02\\'00.") + "\\trowd\\cellx4000\\pard\\intbl\\ls1 a";
    const std::string marked = "P marker list0 level0\n+ 'a'\n";
    const struct {
        std::string rtf;
        int32_t result;
        std::string read; // the document read whole
    } cases[] = {
        {cell + "outer\\par\\itap2 inner\\nestcell", 3, "P 'outer'\nP 'inner'\n"},
        {cell + "outer\\par\\itap2 inner\\nestcell}", 0, "P 'outer'\nP 'inner'\n"},
        {cell + "\\itap3 deep\\nestcell", 3, "P 'deep'\n"},
        {cell + "\\itap3 deep\\nestcell}", 0, "P 'deep'\n"},
        {cell + "a" + note, 3, ""},
        {cell + "a" + note + "}}", 0, "P 'a'\n+ footnote\n  P 'note'\n"},
        {cell + "\\itap2 a" + note, 3, ""},
        {cell + "\\itap2 a" + note + "}}", 0, "P 'a'\n+ footnote\n  P 'note'\n"},
        {cell + field, 3, ""},
        {cell + field + "}}}", 0, "P 'link'\n"},
        {list, 3, ""},
        {list + "}", 0, marked},
        {list + "\\par\\itap2\\ls1 b\\nestcell", 3, marked + "P marker list0 level0\n+ 'b'\n"},
        // A table in a note that never ends a row ends with the note.
        {head + " x{\\super\\chftn}{\\footnote\\pard\\trowd\\cellx1000\\intbl n\\cell}after\\par}",
         0, "P 'x'\n+ footnote\n  P 'n'\nP 'after'\n"},
        {cell + "a{\\super\\chftn}{\\footnote\\pard\\trowd\\cellx1000\\intbl n\\cell}b\\cell\\row"
                "\\pard after\\par}",
         0,
         "P table 1x1\n  cell 0,0\n    P 'a'\n    + footnote\n      P 'n'\n    P 'b'\nP 'after'\n"},
        {head +
             " x{\\super\\chftn}{\\footnote\\pard\\trowd\\cellx1000\\intbl n\\itap2 m\\nestcell}}",
         0, "P 'x'\n+ footnote\n  P 'nm'\n"},
        // Tables left open in a header or footer end with it.
        {head + "{\\header\\trowd\\cellx1000\\intbl h\\cell}after\\par}", 0,
         "P 'after'\nheader:\nP 'h'\n"},
        {head + "{\\header\\trowd\\cellx1000\\intbl h\\itap2 m\\nestcell}after\\par}", 0,
         "P 'after'\nheader:\nP 'hm'\n"},
        {head + "{\\footer\\trowd\\cellx1000\\intbl f\\cell\\row}after\\par}", 0,
         "P 'after'\nfooter:\nP table 1x1\n  cell 0,0\n    P 'f'\n"},
        {head + "{\\header\\trowd\\cellx1000\\intbl h\\cell", 3, "header:\nP 'h'\n"},
        {head + "{\\header\\trowd\\cellx1000\\intbl h\\itap2 m\\nestcell", 3, "header:\nP 'hm'\n"},
        {cell + "a{\\header top\\par}b\\cell\\row\\pard after\\par}", 0,
         "P table 1x1\n  cell 0,0\n    P 'a'\n    P 'b'\nP 'after'\nheader:\nP 'top'\n"},
        {cell + "a{\\header\\trowd\\cellx1000\\intbl h\\cell}b\\cell\\row\\pard after\\par}", 0,
         "P table 1x1\n  cell 0,0\n    P 'a'\n    P 'b'\nP 'after'\nheader:\nP 'h'\n"},
    };
    TWriterDocument header{&sheet}, footer{&sheet};
    options.HeaderDocument = &header;
    options.FooterDocument = &footer;
    // The document read, then the header and footer documents when filled.
    auto read = [&] {
        std::string all = Dump(doc);
        if (header.GetItemCount() > 0) all += "header:\n" + Dump(header);
        if (footer.GetItemCount() > 0) all += "footer:\n" + Dump(footer);
        return all;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rtf);
        doc.Clear();
        header.Clear();
        footer.Clear();
        EXPECT_EQ(Read(c.rtf), c.result);
        EXPECT_EQ(read(), c.read);

        doc.Clear();
        header.Clear();
        footer.Clear();
        doc.AddText("before", 0, 0);
        doc.AddText("after", 0, 0);
        rtl::TMemoryStream input{c.rtf};
        int32_t index = 1;
        EXPECT_EQ(options.InsertFromStream(input, doc, index), c.result);
        // A header or footer keeps what was read of it.
        const size_t aside = std::min(c.read.find("header:"), c.read.find("footer:"));
        EXPECT_EQ(read(), "P 'before'\n" + (c.result == 0 ? c.read.substr(0, aside) : "") +
                              "P 'after'\n" +
                              (aside != std::string::npos ? c.read.substr(aside) : ""));
    }
}

// RTF that once ended the program, kept in fixtures/: each reads with its
// result, also into a document that held it and was emptied, and inserted.
TEST_F(RPRTFBuilder, FixturesReadIntoADocumentTwice) {
    const std::map<std::string, int32_t> results = {
        {"list-in-cell.rtf", 0}, {"nested-table-cut.rtf", 1}, {"nested-table-cut-2.rtf", 1}};
    const std::map<std::string, std::string> files = ReadFixtures(RP_RTF_FIXTURES_DIR);
    for (const auto& [name, rtf] : files) {
        SCOPED_TRACE(name);
        const int32_t result = results.contains(name) ? results.at(name) : -1;
        for (int pass = 0; pass < 2; ++pass) {
            doc.Clear();
            EXPECT_EQ(Read(rtf), result);
        }
        // Inserted, as a paste inserts it.
        rtl::TMemoryStream input{rtf};
        int32_t index = doc.GetItemCount();
        EXPECT_EQ(options.InsertFromStream(input, doc, index), result);
    }
    EXPECT_EQ(files.size(), results.size());
}

TEST_F(RPRTFBuilder, LevelTextsAndBullets) {
    const struct {
        std::string Text, Extra;
        TRPListType Type;
        std::string Format;
    } cases[] = {
        {"\\'02\\'00.", "", rplstDecimal, "%s."},
        // A literal percent sign cannot become a directive.
        {"\\'02\\'00%", "", rplstDecimal, "%s%%"},
        {"\\'01\\u-3913 ?", "\\levelnfc23\\f1", rplstBullet, "\xB7"},
        {"\\'01\\u9679 ?", "\\levelnfc23", rplstUnicodeBullet, "\xB7"},
    };
    for (const auto& c : cases) {
        doc.Clear();
        sheet.GetListStyles().Clear();
        Load(ListTable(c.Text, c.Extra) + "\\pard\\ls1 x\\par");
        ASSERT_EQ(sheet.GetListStyles().Count(), 1) << c.Text;
        const TRPListLevel& level = *sheet.GetListStyles().GetItem(0)->Levels.GetItem(0);
        EXPECT_EQ(level.ListType, c.Type) << c.Text;
        if (c.Type == rplstUnicodeBullet)
            EXPECT_EQ(level.FormatStringW, u"\u25CF");
        else
            EXPECT_EQ(level.FormatString, c.Format) << c.Text;
    }
    doc.Clear();
    sheet.GetListStyles().Clear();
    Load(ListTable("\\'02\\'00.", "\\levelnorestart") + "\\pard\\ls1 x\\par");
    EXPECT_FALSE(
        sheet.GetListStyles().GetItem(0)->Levels.GetItem(0)->Options.Contains(rploLevelReset));
}

TEST_F(RPRTFBuilder, OldStyleListsAndListsOutsideAddingMode) {
    EXPECT_EQ(Load("\\pard{\\pntext *\\tab}{\\*\\pn\\pnlvlblt\\pnf0{\\pntxtb *}}one\\par"),
              "P marker list0 level0\n+ 'one'\n");
    const TRPListLevel& bullet = *sheet.GetListStyles().GetItem(0)->Levels.GetItem(0);
    EXPECT_EQ(bullet.ListType, rplstBullet);
    EXPECT_EQ(bullet.FormatString, "*");
    doc.Clear();
    Load("\\pard{\\*\\pn\\pnlvlbody\\pndec\\pnf0{\\pntxta %)}}one\\par");
    EXPECT_EQ(sheet.GetListStyles().GetItem(1)->Levels.GetItem(0)->FormatString, "%s%%)");
    doc.Clear();
    options.ParaStyleMode = rprsUseClosest;
    EXPECT_EQ(Load(ListTable("\\'02\\'00.") + "\\pard\\ls1 one\\par"), "P 'one'\n");
}

TEST_F(RPRTFBuilder, AnOverrideNamingNoListGivesAPlainParagraph) {
    EXPECT_EQ(Load("{\\*\\listoverridetable{\\listoverride\\listid99\\listoverridecount0\\ls1}}"
                   "\\pard\\ls1 one\\par"),
              "P 'one'\n");
}

// ---- notes, links, pictures, sequences, bookmarks ----

TEST_F(RPRTFBuilder, FootnotesAndEndnotes) {
    EXPECT_EQ(Load("Text{\\super\\chftn}{\\footnote\\pard{\\super\\chftn} Note text.}\\par"),
              "P 'Text'\n+ footnote\n  P noteref\n  + ' Note text.'\n");
    doc.Clear();
    EXPECT_EQ(Load("Text{\\super\\chftn}{\\footnote\\ftnalt\\pard{\\super\\chftn} End.}\\par"),
              "P 'Text'\n+ endnote\n  P noteref\n  + ' End.'\n");
    // "ftnalt" after some of the note's text: the endnote holds that text
    // once, and a list marker waiting there gets its list in the endnote.
    doc.Clear();
    EXPECT_EQ(Load("a{\\footnote x\\tab y\\ftnalt z}\\par"),
              "P 'a'\n+ endnote\n  P 'x'\n  + tab\n  + 'yz'\n");
    doc.Clear();
    EXPECT_EQ(Load("{\\pn\\pnlvlblt}{\\footnote x\\tab\\ftnalt}\\par"),
              "P marker list-1 level0\n+ endnote\n  P marker list0 level0\n  + 'x'\n  + tab\n");
}

TEST_F(RPRTFBuilder, HyperlinkInstructions) {
    const struct {
        const char* Instruction;
        const char* Base;
        const char* Target;
        const char* Hint;
    } cases[] = {
        {"HYPERLINK page.htm \\l sec1 \\o Tip", "", "page.htm#sec1", "Tip"},
        {"HYPERLINK \"page.htm\" \\o \"A tip\"", "/docs/", "/docs/page.htm", "A tip"},
        {"HYPERLINK \"http://x.org/a%20b\"", "/docs/", "http://x.org/a b", ""},
        {"HYPERLINK \"\\\\\\\\srv\\\\share\"", "/docs/", "\\\\srv\\share", ""},
        {"HYPERLINK \\l \"anchor\"", "/docs/", "#anchor", ""},
    };
    for (const auto& c : cases) {
        std::string target, extras, hint;
        ASSERT_TRUE(TRPRTFDocumentBuilder::ParseHyperlink(c.Instruction, c.Base, true, target,
                                                          extras, hint))
            << c.Instruction;
        EXPECT_EQ(target, c.Target) << c.Instruction;
        EXPECT_EQ(hint, c.Hint) << c.Instruction;
    }
    std::string target, extras, hint;
    EXPECT_FALSE(TRPRTFDocumentBuilder::ParseHyperlink("PAGE", "", true, target, extras, hint));
}

TEST_F(RPRTFBuilder, LinksKeepTheirTargetAsText) {
    // Whatever the scheme, the target is only kept: nothing opens it here.
    EXPECT_EQ(Load("{\\field{\\*\\fldinst HYPERLINK \"javascript:alert(1)\" \\\\o \"t\"}"
                   "{\\fldrslt click}} after\\par"),
              "P 'click' link:javascript:alert(1) hint:t\n+ ' after'\n");
    EXPECT_TRUE(sheet.GetTextStyles().GetItem(doc.GetItem(0)->StyleNo)->Jump);
}

TEST_F(RPRTFBuilder, SequencesBookmarksAndPictures) {
    EXPECT_EQ(Load("{\\field{\\*\\fldinst SEQ @footnote@}{\\fldrslt 1}} and "
                   "{\\field{\\*\\fldinst SEQ Figure \\\\* ROMAN}{\\fldrslt I}}\\par"),
              "P seq _@footnote@\n+ ' and '\n+ seq Figure\n");
    doc.Clear();
    EXPECT_EQ(Load("{\\*\\bkmkstart first}{\\*\\bkmkstart second}text\\par"),
              "P cp:second 'text'\n");
    EXPECT_EQ(doc.CPCount, 1);
    doc.Clear();
    // A PNG outside a shape picture is the invalid-picture placeholder.
    EXPECT_EQ(Load("{\\pict\\pngblip\\picw10\\pich10 0102}\\par"), "P picture\n");
    doc.Clear();
    options.IgnorePictures = true;
    EXPECT_EQ(Load("a{\\pict\\pngblip 0102}\\par"), "P 'a'\n");
}

// ---- our writer's RTF read back ----

TEST_F(RPRTFBuilder, OurRTFReadsBackIntoAnEqualDocument) {
    TBuilderDocument source{&sheet};
    TFontInfo& bold = *sheet.GetTextStyles().Add();
    bold.Style = {gui::fsBold};
    sheet.SpacesInTab = 0;
    source.AddText("Plain ", 0, 0);
    source.AddText("bold", 1, -1);
    source.AddText("Second paragraph", 0, 0);
    // Two tables one after the other, the second of other columns.
    for (const int32_t columns : {2, 3}) {
        auto table = TRPTableItemInfo::CreateWith(2, columns, &source);
        for (int32_t r = 0; r < 2; ++r)
            for (int32_t c = 0; c < columns; ++c)
                table->GetCell(r, c)->AddText("t" + std::to_string(columns) + "r" +
                                                  std::to_string(r) + "c" + std::to_string(c),
                                              0, 0);
        source.AddItem({}, std::move(table));
    }
    source.AddText("End", 0, 0);
    rtl::TMemoryStream rtf;
    ASSERT_TRUE(source.SaveRTFToStream(rtf, {}));
    const int32_t styles = sheet.GetTextStyles().Count();
    ASSERT_EQ(Read(rtf.DataString()), 0) << rtf.DataString();
    EXPECT_EQ(Dump(doc), Dump(source)) << rtf.DataString();
    EXPECT_EQ(doc.GetItem(1)->StyleNo, 1);
    EXPECT_EQ(sheet.GetTextStyles().Count(), styles);
}

// Braces, backslashes and quotes in a link's target stay inside its field,
// and what follows the link still reads back.
TEST_F(RPRTFBuilder, LinkTargetsOfAnyCharactersReadBack) {
    TBuilderDocument source{&sheet};
    sheet.GetTextStyles().Add()->Jump = true;
    const int32_t link = sheet.GetTextStyles().Count() - 1;
    source.AddText("Before", 0, 0);
    for (const char* target :
         {"http://x/{id}?q=}{", "http://x/a\\b\\{c", "http://x/\"q\"", "file:///a}b"}) {
        TRPTag tag;
        tag.Text = target;
        source.AppendTextWithTag("link", link, -1, tag);
        source.AddText(" and", 0, -1);
    }
    source.AddText("After", 0, 0);
    rtl::TMemoryStream rtf;
    ASSERT_TRUE(source.SaveRTFToStream(rtf, {}));
    ASSERT_EQ(Read(rtf.DataString()), 0) << rtf.DataString();
    EXPECT_EQ(Dump(doc), Dump(source)) << rtf.DataString();
}

// A picture in a right-to-left paragraph runs left to right itself; the
// paragraph stays right to left.
TEST_F(RPRTFBuilder, RightToLeftParagraphsReadBackRightToLeft) {
    TParaInfo& rtl = *sheet.GetParaStyles().Add();
    rtl.BiDiMode = rpbdRightToLeft;
    const int32_t rtlNo = sheet.GetParaStyles().Count() - 1;
    TBuilderDocument source{&sheet};
    source.AddItem({}, TRPGraphicItemInfo::CreateWith(&source, std::make_unique<gui::TBitmap>(4, 4),
                                                      rpvaBaseline));
    source.GetItem(0)->ParaNo = rtlNo;
    source.AddText(" after the picture", 0, -1);
    source.AddText("text", 0, rtlNo);
    rtl::TMemoryStream rtf;
    ASSERT_TRUE(source.SaveRTFToStream(rtf, {}));
    ASSERT_EQ(Read(rtf.DataString()), 0);
    ASSERT_EQ(doc.GetItemCount(), 3);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(sheet.GetParaStyles().GetItem(doc.GetItem(i)->ParaNo)->BiDiMode, rpbdRightToLeft)
            << i << "\n"
            << rtf.DataString();
}

} // namespace
} // namespace richtext::testing
