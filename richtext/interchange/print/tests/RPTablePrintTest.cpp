// Tables over printed pages: rows whole on a page with the heading rows
// repeated on every part, a row cut where a cell is taller than the page
// left (a cell kept at its best height beside it is not cut),
// rows that start new pages, a table that may not be cut, and the
// soft page breaks a view shows inside a table; every line of every cell
// is printed exactly once (read back from the PDF), and a table wider than
// the page is narrowed to it.
#include "PrintTestSupport.h"

#include "platform/gui/PngImage.h"
#include "richtext/interchange/print/RPTablePrint.h"
#include "richtext/table/RPTableBackground.h"
#include "richtext/table/RPTableCell.h"
#include "richtext/table/RPTableItem.h"

#include <QBuffer>
#include <cstdio>
#include <numeric>

using namespace richtext;
using namespace richtext::testing;

namespace {

class TablePrint : public PrintTest {
protected:
    // A table of Rows x Cols cells "RnnCm" (row and column numbers), its
    // first HeadingRows rows marked as heading rows.
    TRPTableItemInfo& AddTable(int32_t rows, int32_t cols, int32_t headingRows) {
        auto table = TRPTableItemInfo::CreateWith(rows, cols, &pane->RPData());
        table->ParaNo = 0;
        table->HeadingRowCount = headingRows;
        for (int32_t r = 0; r < rows; ++r)
            for (int32_t c = 0; c < cols; ++c)
                SetCell(*table, r, c, {Name(r, c)});
        TRPTableItemInfo& added = *table;
        pane->AddItem({}, std::move(table));
        return added;
    }
    static std::string Name(int32_t r, int32_t c) {
        char name[32];
        std::snprintf(name, sizeof name, "R%02dC%d", r, c);
        return name;
    }
    static void SetCell(TRPTableItemInfo& table, int32_t r, int32_t c,
                        const std::vector<std::string>& lines) {
        TRPTableCellData& cell = *table.GetCell(r, c);
        cell.Clear();
        for (const std::string& line : lines)
            cell.AddText(line, 0, 0);
    }
    // A footnote with Text at the end of a cell.
    static void AddCellNote(TRPTableItemInfo& table, int32_t r, int32_t c,
                            const std::string& text) {
        TRPTableCellData& cell = *table.GetCell(r, c);
        auto note = TRPFootnoteItemInfo::CreateWith(&cell, 0, 1, false);
        note->ParaNo = -1;
        note->SetContinuesPrevItem(true);
        cell.AddItem({}, std::move(note));
        const int32_t at = cell.GetItemCount() - 1;
        cell.AddSeqToList(at);
        static_cast<TRPFootnoteItemInfo&>(*cell.GetItem(at)).NoteData->AddText(text, 0, 0);
    }
    // The printed table's draw item in the printout.
    TRPTablePrintInfo* Printed() {
        for (int32_t i = 0; i < Data().DrawLines.Count(); ++i)
            if (auto* info = dynamic_cast<TRPTablePrintInfo*>(Data().DrawLines.GetItem(i)))
                return info;
        return nullptr;
    }
    std::string AllPdfText() {
        std::string all;
        for (int32_t page = 1; page <= PdfPages(); ++page)
            all += PdfText(page);
        return all;
    }
    void PrintToPdf(const std::string& artifact) {
        SavePages(artifact);
        print->Print(artifact, 1, false);
    }
};

TEST_F(TablePrint, LongTableRepeatsItsHeadingOnEveryPageAndPrintsEveryRowOnce) {
    Line("Before the table");
    TRPTableItemInfo& table = AddTable(40, 2, 1);
    SetCell(table, 0, 0, {"HEADING"});
    table.BorderWidth = table.CellBorderWidth = 1;
    table.BorderStyle = table.CellBorderStyle = rptbColor;
    table.GetCell(0, 0)->Color = table.GetCell(0, 1)->Color = 0xFFE0C0;
    table.HRuleWidth = table.VRuleWidth = 1;
    table.HRuleColor = table.VRuleColor = gui::clRed;
    Line("After the table");
    const int32_t pages = Format();
    ASSERT_GT(pages, 2);
    TRPTablePrintInfo* info = Printed();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->PrintedHeadingRowCount, 1);
    ASSERT_EQ(info->PartsList.Count(), pages);
    // Each part begins with the heading band, then goes on where the part
    // before it stopped; the parts hold every row once.
    int32_t expected = 1;
    for (int32_t p = 0; p < info->PartsList.Count(); ++p) {
        const TRPTablePrintPart& part = *info->GetPart(p);
        ASSERT_GE(part.Bands.size(), 2u);
        EXPECT_EQ(part.Bands[0].First, 0);
        EXPECT_EQ(part.Bands[0].Last, 0);
        EXPECT_EQ(part.StartRow, expected);
        EXPECT_EQ(part.Bands[1].First, expected);
        expected = part.NextRow;
        EXPECT_LE(part.Height, Data().GetTextHeight());
    }
    EXPECT_EQ(expected, 40);
    // The view's soft page breaks name the row each page begins with.
    pane->RPData().AssignSoftPageBreaks(Data());
    ASSERT_EQ(pane->RPData().SoftPageBreaks->Count(), pages - 1);
    for (int32_t page = 2; page <= pages; ++page) {
        const TRPSoftPageBreakInfo& at = *pane->RPData().SoftPageBreaks->GetItem(page - 2);
        EXPECT_EQ(at.ItemNo, 1);
        EXPECT_EQ(at.ExtraData, info->GetPart(page - 1)->StartRow);
    }
    // Pages 2.. begin inside the table with its next part.
    for (int32_t page = 2; page <= pages; ++page)
        EXPECT_EQ(Data().Pages[page - 1].StartPart, page);
    if (!HavePopplerTools()) GTEST_SKIP() << "poppler-utils are not installed";
    PrintToPdf("table-heading-rows");
    ASSERT_EQ(PdfPages(), pages);
    for (int32_t page = 1; page <= pages; ++page)
        EXPECT_EQ(Occurrences(PdfText(page), "HEADING"), 1) << "page " << page;
    const std::string all = AllPdfText();
    for (int32_t r = 1; r < 40; ++r)
        for (int32_t c = 0; c < 2; ++c)
            EXPECT_EQ(Occurrences(all, Name(r, c)), 1) << Name(r, c);
    EXPECT_NE(PdfText(1).find("Before the table"), std::string::npos);
    EXPECT_NE(PdfText(pages).find("After the table"), std::string::npos);
}

TEST_F(TablePrint, CellTallerThanThePageIsCutAndGoesOnOverPages) {
    TRPTableItemInfo& table = AddTable(3, 2, 1);
    std::vector<std::string> lines;
    for (int32_t i = 1; i <= 40; ++i)
        lines.push_back("Long line " + std::to_string(100 + i));
    SetCell(table, 1, 0, lines);
    SetCell(table, 1, 1, {"Short"});
    const int32_t pages = Format();
    ASSERT_GE(pages, 3);
    TRPTablePrintInfo* info = Printed();
    ASSERT_NE(info, nullptr);
    // Row 1 is cut: the long cell shows page 0, 1, ... of itself; the
    // short cell is finished on the first of them.
    int32_t cellPage = 0;
    for (int32_t p = 0; p < info->PartsList.Count(); ++p) {
        const TRPTablePrintPart& part = *info->GetPart(p);
        for (const TRPTablePrintBand& band : part.Bands)
            for (const TRPTablePrintedCell& cell : band.Cells)
                if (cell.Col == 0) {
                    EXPECT_EQ(cell.Row, 1);
                    EXPECT_EQ(cell.Page, cellPage++);
                } else {
                    EXPECT_EQ(p, 0) << "the short cell is done on the first page";
                }
        EXPECT_EQ(part.HasSplitCells(), p > 0);
    }
    EXPECT_EQ(cellPage, info->GetCellData(1, 0)->GetPageCount());
    EXPECT_EQ(info->GetCellData(1, 1)->GetPageCount(), 1);
    // Pages that begin inside the cut row show their breaks in the view's
    // cell that was cut, where its printable copy's pages begin.
    pane->RPData().AssignSoftPageBreaks(Data());
    TCellPtblRPData& copy = *info->GetCellData(1, 0);
    const TRPSoftPageBreakList* breaks = table.GetCell(1, 0)->SoftPageBreaks.get();
    ASSERT_NE(breaks, nullptr);
    ASSERT_EQ(breaks->Count(), copy.GetPageCount() - 1);
    for (int32_t p = 2; p <= copy.GetPageCount(); ++p)
        EXPECT_EQ(breaks->GetItem(p - 2)->ItemNo,
                  copy.DrawLines.GetItem(copy.Pages[p - 1].StartDrawItemNo)->ItemNo);
    EXPECT_EQ(table.GetCell(1, 1)->SoftPageBreaks, nullptr);
    if (!HavePopplerTools()) GTEST_SKIP() << "poppler-utils are not installed";
    PrintToPdf("table-cut-cell");
    ASSERT_EQ(PdfPages(), pages);
    const std::string all = AllPdfText();
    for (const std::string& line : lines)
        EXPECT_EQ(Occurrences(all, line), 1) << line;
    EXPECT_EQ(Occurrences(all, "Short"), 1);
    EXPECT_EQ(Occurrences(all, Name(2, 0)), 1);
    for (int32_t page = 1; page <= pages; ++page)
        EXPECT_EQ(Occurrences(PdfText(page), Name(0, 0)), 1) << "page " << page;
}

// Under rptoIgnoreContentHeight a cell with a best height is as tall as
// that, whatever it holds: in a row cut by a taller cell beside it, it is
// printed on the row's first page only, never cut into pages of its own.
TEST_F(TablePrint, CellKeptAtItsBestHeightIsNotCutWithItsRow) {
    TRPTableItemInfo& table = AddTable(3, 2, 1);
    table.Options.Include(rptoIgnoreContentHeight);
    Format(); // the page's metrics
    std::vector<std::string> tall, kept;
    for (int32_t i = 1; i <= 2 * LinesPerPage(); ++i)
        tall.push_back("Tall line " + std::to_string(1000 + i));
    for (int32_t i = 1; i <= LinesPerPage() + 5; ++i)
        kept.push_back("Kept line " + std::to_string(1000 + i));
    SetCell(table, 1, 0, tall);
    SetCell(table, 1, 1, kept);
    table.GetCell(1, 1)->BestHeight = 40;
    ASSERT_GE(Format(), 3);
    TRPTablePrintInfo* info = Printed();
    ASSERT_NE(info, nullptr);
    std::vector<std::pair<int32_t, int32_t>> shown; // (part, page) of the kept cell
    for (int32_t p = 0; p < info->PartsList.Count(); ++p)
        for (const TRPTablePrintBand& band : info->GetPart(p)->Bands)
            for (const TRPTablePrintedCell& cell : band.Cells)
                if (cell.Col == 1) shown.emplace_back(p, cell.Page);
    EXPECT_EQ(shown, (std::vector<std::pair<int32_t, int32_t>>{{0, 0}}));
    EXPECT_EQ(info->GetCellData(1, 1)->GetPageCount(), 1);
    EXPECT_GT(info->GetCellData(1, 0)->GetPageCount(), 1);
    if (!HavePopplerTools()) GTEST_SKIP() << "poppler-utils are not installed";
    PrintToPdf("table-kept-cell");
    EXPECT_EQ(Occurrences(AllPdfText(), kept.front()), 1);
    EXPECT_EQ(Occurrences(PdfText(1), kept.front()), 1);
}

TEST_F(TablePrint, RowMarkedToStartANewPageBeginsANewPart) {
    TRPTableItemInfo& table = AddTable(4, 1, 0);
    table.Rows->GetRow(2)->PageBreakBefore = true;
    EXPECT_EQ(Format(), 2);
    TRPTablePrintInfo* info = Printed();
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(info->PartsList.Count(), 2);
    EXPECT_EQ(info->GetPart(0)->NextRow, 2);
    EXPECT_EQ(info->GetPart(1)->StartRow, 2);
}

TEST_F(TablePrint, TableThatMayNotBeCutPrintsInOnePiece) {
    TRPTableItemInfo& table = AddTable(40, 1, 0);
    table.PrintOptions.Exclude(rptoRowsSplit);
    Line("After the table");
    // The table takes a page of its own, cut at its bottom; the text after
    // it goes on the next page.
    ASSERT_EQ(Format(), 2);
    TRPTablePrintInfo* info = Printed();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->PartsList.Count(), 0);
    EXPECT_GT(info->Height, Data().GetTextHeight());
    EXPECT_EQ(PageStarts(), (std::vector<int32_t>{0, 1}));
}

TEST_F(TablePrint, MergedRowsStayTogetherOnAPage) {
    Format(); // the page's metrics
    Paragraph("Filler", LinesPerPage() - 3, 0);
    TRPTableItemInfo& table = AddTable(6, 2, 0);
    table.MergeCells(1, 0, 1, 3, false);
    ASSERT_EQ(Format(), 2);
    TRPTablePrintInfo* info = Printed();
    ASSERT_NE(info, nullptr);
    ASSERT_GE(info->PartsList.Count(), 2);
    // Rows 1 to 3 are one group: a part ends before it or after it.
    EXPECT_EQ(info->GetPart(0)->NextRow, 1);
    for (int32_t p = 0; p < info->PartsList.Count(); ++p) {
        const int32_t next = info->GetPart(p)->NextRow;
        EXPECT_TRUE(next != 2 && next != 3) << "part " << p << " ends before row " << next;
    }
}

// Rows joined by a merged cell three pages tall are cut like one row: the
// merged cell goes on over the pages, the short cells beside it are printed
// once where their rows begin, and nothing is clipped away.
TEST_F(TablePrint, MergedRowsTallerThanAPageAreCutOverPages) {
    TRPTableItemInfo& table = AddTable(5, 2, 0);
    table.MergeCells(1, 0, 1, 3, false);
    Format(); // the page's metrics
    std::vector<std::string> lines;
    for (int32_t i = 1; i <= 3 * LinesPerPage() - 6; ++i)
        lines.push_back("Merged line " + std::to_string(1000 + i));
    SetCell(table, 1, 0, lines);
    const int32_t pages = Format();
    ASSERT_EQ(pages, 3);
    TRPTablePrintInfo* info = Printed();
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(info->PartsList.Count(), 3);
    EXPECT_EQ(info->GetCellData(1, 0)->GetPageCount(), 3);
    // The rows of the group are shown on the first page they begin on.
    std::vector<std::pair<int32_t, int32_t>> shown; // (row, page) of the short cells
    for (int32_t p = 0; p < info->PartsList.Count(); ++p) {
        for (const TRPTablePrintBand& band : info->GetPart(p)->Bands)
            for (const TRPTablePrintedCell& cell : band.Cells)
                if (cell.Col == 1) shown.emplace_back(cell.Row, p);
        EXPECT_LE(info->GetPart(p)->Height, Data().GetTextHeight());
    }
    EXPECT_EQ(shown, (std::vector<std::pair<int32_t, int32_t>>{{1, 0}, {2, 0}, {3, 0}}));
    EXPECT_EQ(info->GetPart(2)->NextRow, 5);
    if (!HavePopplerTools()) GTEST_SKIP() << "poppler-utils are not installed";
    PrintToPdf("table-cut-merged-rows");
    ASSERT_EQ(PdfPages(), 3);
    const std::string all = AllPdfText();
    for (const std::string& line : lines)
        EXPECT_EQ(Occurrences(all, line), 1) << line;
    for (int32_t page = 1; page <= 3; ++page)
        EXPECT_GT(Occurrences(PdfText(page), "Merged line"), 0) << "page " << page;
    for (int32_t r : {0, 4})
        EXPECT_EQ(Occurrences(all, Name(r, 0)), 1);
    for (int32_t r = 1; r <= 3; ++r)
        EXPECT_EQ(Occurrences(all, Name(r, 1)), 1);
}

// With rows that may not split, rows joined by a merged cell three pages
// tall at the table's start (a later row starting a page of its own, so
// the table is cut into parts) are cut over pages all the same: every line
// is printed once, none clipped away at a page bottom.
TEST_F(TablePrint, MergedRowsTallerThanAPageAreCutEvenWhereRowsMayNotSplit) {
    TRPTableItemInfo& table = AddTable(4, 2, 0);
    table.PrintOptions.Exclude(rptoRowsSplit);
    table.MergeCells(0, 0, 1, 3, false);
    table.Rows->GetRow(3)->PageBreakBefore = true;
    Format(); // the page's metrics
    std::vector<std::string> lines;
    for (int32_t i = 1; i <= 3 * LinesPerPage() - 6; ++i)
        lines.push_back("Merged line " + std::to_string(1000 + i));
    SetCell(table, 0, 0, lines);
    ASSERT_EQ(Format(), 4);
    TRPTablePrintInfo* info = Printed();
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(info->PartsList.Count(), 4);
    EXPECT_EQ(info->GetCellData(0, 0)->GetPageCount(), 3);
    for (int32_t p = 0; p < 4; ++p)
        EXPECT_LE(info->GetPart(p)->Height, Data().GetTextHeight()) << "part " << p;
    EXPECT_EQ(info->GetPart(2)->NextRow, 3);
    EXPECT_EQ(info->GetPart(3)->StartRow, 3);
    if (!HavePopplerTools()) GTEST_SKIP() << "poppler-utils are not installed";
    PrintToPdf("table-cut-merged-rows-no-split");
    ASSERT_EQ(PdfPages(), 4);
    const std::string all = AllPdfText();
    for (const std::string& line : lines)
        EXPECT_EQ(Occurrences(all, line), 1) << line;
    for (int32_t r = 0; r <= 3; ++r)
        EXPECT_EQ(Occurrences(all, Name(r, 1)), 1) << r;
    EXPECT_NE(PdfText(4).find(Name(3, 0)), std::string::npos);
}

// A table whose cells were given pixel widths on a wide window is narrowed
// to the page's text width, in proportion, so that no column runs off the
// paper; a table of its own width keeps it.
TEST_F(TablePrint, TableWiderThanThePageIsNarrowedToItsTextWidth) {
    TRPTableItemInfo& wide = AddTable(3, 3, 0);
    const int32_t widths[] = {600, 300, 300};
    for (int32_t r = 0; r < 3; ++r)
        for (int32_t c = 0; c < 3; ++c)
            wide.GetCell(r, c)->BestWidth = widths[c];
    TRPTableItemInfo& own = AddTable(1, 1, 0);
    own.BestWidth = 200;
    SetCell(own, 0, 0, {"Own width"});
    Format();
    std::vector<TRPTablePrintInfo*> printed;
    for (int32_t i = 0; i < Data().DrawLines.Count(); ++i)
        if (auto* info = dynamic_cast<TRPTablePrintInfo*>(Data().DrawLines.GetItem(i)))
            printed.push_back(info);
    ASSERT_EQ(printed.size(), 2u);
    const int32_t text = Data().GetTextWidth();
    const TRPTableItemFormattingInfo& layout = printed[0]->GetLayout();
    EXPECT_LE(printed[0]->Width, text);
    EXPECT_GE(printed[0]->Width, text - 3);
    ASSERT_EQ(layout.ColWidths.Count(), 3);
    EXPECT_LE(layout.ColStarts.GetItem(2) + layout.ColWidths.GetItem(2), printed[0]->Width);
    EXPECT_NEAR(layout.ColWidths.GetItem(0), 2 * layout.ColWidths.GetItem(1), 2);
    EXPECT_EQ(printed[1]->Width, 200) << "96 dots per inch: the screen's own width";
    if (!HavePopplerTools()) GTEST_SKIP() << "poppler-utils are not installed";
    PrintToPdf("table-fitted");
    const std::string all = AllPdfText();
    for (int32_t r = 0; r < 3; ++r)
        for (int32_t c = 0; c < 3; ++c)
            EXPECT_EQ(Occurrences(all, Name(r, c)), 1) << Name(r, c);
}

// A page saved alone that starts or ends inside a table holds only the
// rows printed on it, after the heading row, and of a cell cut over pages
// only the lines printed there.
TEST_F(TablePrint, APageSavedAloneHoldsOnlyItsPartOfTheTable) {
    Line("Before the table");
    TRPTableItemInfo& table = AddTable(30, 2, 1);
    std::vector<std::string> lines;
    for (int32_t i = 1; i <= 30; ++i)
        lines.push_back("Cut line " + std::to_string(100 + i));
    SetCell(table, 12, 0, lines);
    const int32_t pages = Format();
    ASSERT_GT(pages, 3);
    TRPTablePrintInfo* info = Printed();
    ASSERT_NE(info, nullptr);
    std::string cutText;
    std::vector<int32_t> bodyRows;
    for (int32_t page = 1; page <= pages; ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        rtl::TMemoryStream stream;
        ASSERT_TRUE(Data().SavePageToStream(stream, page, nullptr, nullptr, gui::clNone));
        stream.SetPosition(0);
        TRichPane alone;
        alone.SetStyle(&sheet);
        ASSERT_TRUE(alone.LoadRPFFromStream(stream));
        TRPTableItemInfo* saved = nullptr;
        for (int32_t i = 0; i < alone.GetItemCount(); ++i)
            if (auto* t = dynamic_cast<TRPTableItemInfo*>(alone.GetItem(i))) saved = t;
        ASSERT_NE(saved, nullptr);
        const TRPTablePrintPart& part = *info->GetPart(page - 1);
        ASSERT_EQ(saved->GetRowCount(), 1 + part.LastRow() - part.FirstRow() + 1);
        EXPECT_EQ(saved->GetCell(0, 0)->GetRawItemText(0), Name(0, 0));
        for (int32_t r = 1; r < saved->GetRowCount(); ++r) {
            const int32_t original = part.FirstRow() + r - 1;
            bodyRows.push_back(original);
            const TRPTableCellData& cell = *saved->GetCell(r, 0);
            if (original != 12) {
                EXPECT_EQ(cell.GetRawItemText(0), Name(original, 0));
                continue;
            }
            for (int32_t i = 0; i < cell.GetItemCount(); ++i)
                cutText += cell.GetRawItemText(i) + "|";
        }
    }
    // Every row on the pages once (the cut row on each of its pages), and
    // the cut cell's lines once over all of them.
    bodyRows.erase(std::unique(bodyRows.begin(), bodyRows.end()), bodyRows.end());
    std::vector<int32_t> all(29);
    std::iota(all.begin(), all.end(), 1);
    EXPECT_EQ(bodyRows, all);
    std::string expected;
    for (const std::string& line : lines)
        expected += line + "|";
    EXPECT_EQ(cutText, expected);
}

TEST_F(TablePrint, NoteLabelsInCellsTakeTheWidthOfTheNumberTheyShow) {
    // A footnote numbered 1234567 in the document; with numbers per page
    // its cell shows 1, and the cell's line must close up behind it.
    const struct {
        bool perPage;
        const char16_t* shown;
    } cases[] = {{false, u"1234567"}, {true, u"1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.perPage ? "numbered per page" : "numbered in the document");
        sheet.FootnotePageReset = c.perPage;
        pane->Clear();
        Line("Text");
        TRPTableItemInfo& table = AddTable(1, 2, 0);
        AddCellNote(table, 0, 1, "Note");
        auto& note = static_cast<TRPFootnoteItemInfo&>(*table.GetCell(0, 1)->GetItem(1));
        note.StartFrom = 1234567;
        note.Reset = true;
        table.GetCell(0, 1)->AddText("tail", 0, -1);
        Format();
        TRPTablePrintInfo* info = Printed();
        ASSERT_NE(info, nullptr);
        TCellPtblRPData& cell = *info->GetCellData(0, 1);
        ASSERT_EQ(cell.DrawLines.Count(), 3);
        const TRPDrawLineInfo& label = *cell.DrawLines.GetItem(1);
        const TRPDrawLineInfo& tail = *cell.DrawLines.GetItem(2);
        gui::TCanvas& canvas = *Data().GetCanvas();
        sheet.ApplyTextStyle(canvas, 0, false, 0, false, rpbdUnspecified);
        EXPECT_EQ(label.Width, canvas.TextWidth(c.shown));
        EXPECT_EQ(tail.Left, label.Left + label.Width);
    }
}

TEST_F(TablePrint, FootnotesInCellsGoToThePageTheirRowIsPrintedOn) {
    TRPTableItemInfo& table = AddTable(30, 2, 1);
    AddCellNote(table, 3, 1, "Early note");
    AddCellNote(table, 25, 0, "Late note");
    const int32_t pages = Format();
    ASSERT_GT(pages, 2);
    TRPTablePrintInfo* info = Printed();
    ASSERT_NE(info, nullptr);
    // Each note is listed once, below the part on its page.
    int32_t listed = 0;
    for (int32_t p = 0; p < pages; ++p)
        for (TRPPrintedFootnote* note : Data().Pages[p].FootnoteList) {
            ++listed;
            EXPECT_LE(Data().PageTop + Data().TopSpace + info->GetPart(p)->Height, note->Top);
        }
    EXPECT_EQ(listed, 2);
    if (!HavePopplerTools()) GTEST_SKIP() << "poppler-utils are not installed";
    PrintToPdf("table-footnotes");
    int32_t early = 0, late = 0;
    for (int32_t page = 1; page <= pages; ++page) {
        const std::string text = PdfText(page);
        if (Occurrences(text, "Early note") > 0) {
            ++early;
            EXPECT_NE(text.find(Name(3, 1)), std::string::npos) << text;
        }
        if (Occurrences(text, "Late note") > 0) {
            ++late;
            EXPECT_NE(text.find(Name(25, 0)), std::string::npos) << text;
        }
    }
    EXPECT_EQ(early, 1);
    EXPECT_EQ(late, 1);
}

TEST_F(TablePrint, BackgroundPicturesAreScaledToThePrinterAndShowWhatLiesUnderTheirHoles) {
    printer.SetResolution(288); // three device pixels to a screen pixel
    gui::TBitmap page(4, 4);
    page.Canvas().Brush.Color = gui::clBlue;
    page.Canvas().FillRect({0, 0, 4, 4});
    page.Canvas().ReleasePainter();
    pane->SetBackgroundBitmap(&page);
    pane->SetBackgroundStyle(bsTiled);
    gui::TBitmap halves(8, 8); // yellow left half, blue right half
    halves.Canvas().Brush.Color = gui::clBlue;
    halves.Canvas().FillRect({0, 0, 8, 8});
    halves.Canvas().Brush.Color = gui::clYellow;
    halves.Canvas().FillRect({0, 0, 4, 8});
    halves.Canvas().ReleasePainter();
    gui::TPngImage hole; // green above, transparent below
    {
        QImage clear(6, 6, QImage::Format_ARGB32);
        clear.fill(Qt::transparent);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 6; ++x)
                clear.setPixelColor(x, y, Qt::green);
        QByteArray png;
        QBuffer buffer(&png);
        clear.save(&buffer, "PNG");
        rtl::TMemoryStream bytes;
        bytes.WriteBuffer(png.constData(), png.size());
        bytes.SetPosition(0);
        hole.LoadFromStream(bytes);
    }

    // A red table: a tiled cell and a cell with a hole; then a table of no
    // colour whose own picture is a hole over the page's blue.
    TRPTableItemInfo& red = AddTable(1, 2, 0);
    red.Color = gui::clRed;
    red.PrintOptions.Exclude(rptoWhiteBackground);
    for (TRPTableItemInfo* table : {&red, &AddTable(1, 1, 0)})
        for (int32_t c = 0; c < table->GetColCount(); ++c)
            SetCell(*table, 0, c, {"", "", ""});
    TRPTableCellData& tiled = *red.GetCell(0, 0);
    RPAssignBackgroundImage(tiled.Background, &halves);
    RPSetBackgroundStyle(tiled.Background, rpbsTiled);
    RPAssignBackgroundImage(red.GetCell(0, 1)->Background, &hole);
    RPSetBackgroundStyle(red.GetCell(0, 1)->Background, rpbsStretched);
    TRPTableItemInfo& clear = *static_cast<TRPTableItemInfo*>(pane->GetItem(1));
    clear.Color = gui::clNone;
    RPAssignBackgroundImage(clear.Background, &hole);
    RPSetBackgroundStyle(clear.Background, rpbsStretched);
    Format();
    SavePages("table-backgrounds");
    const QImage image = Render(1);

    std::vector<TRPTablePrintInfo*> printed;
    for (int32_t i = 0; i < Data().DrawLines.Count(); ++i)
        if (auto* info = dynamic_cast<TRPTablePrintInfo*>(Data().DrawLines.GetItem(i)))
            printed.push_back(info);
    ASSERT_EQ(printed.size(), 2u);
    // A pixel near the top (or the bottom) of a cell.
    auto cellPixel = [&](TRPTablePrintInfo& table, int32_t col, int32_t dx, bool low = false) {
        const int32_t left =
            Data().PageLeft + table.Left + table.GetLayout().ColStarts.GetItem(col);
        const int32_t top = Data().PageTop + table.Top + table.GetLayout().RowStarts.GetItem(0);
        return image.pixelColor(left + dx,
                                low ? Data().PageTop + table.Top + table.Height - 12 : top + 6);
    };
    // The tile's 4-pixel halves are 12 device pixels wide.
    EXPECT_EQ(cellPixel(*printed[0], 0, 5), QColor(Qt::yellow));
    EXPECT_EQ(cellPixel(*printed[0], 0, 17), QColor(Qt::blue));
    EXPECT_EQ(cellPixel(*printed[0], 0, 29), QColor(Qt::yellow));
    // The pictures' green, and through their holes the table's red, then
    // the page's blue.
    EXPECT_EQ(cellPixel(*printed[0], 1, 9), QColor(Qt::green));
    EXPECT_EQ(cellPixel(*printed[0], 1, 9, true), QColor(Qt::red));
    EXPECT_EQ(cellPixel(*printed[1], 0, 9), QColor(Qt::green));
    EXPECT_EQ(cellPixel(*printed[1], 0, 9, true), QColor(Qt::blue));
}

} // namespace
