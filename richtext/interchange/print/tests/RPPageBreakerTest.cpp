// Page breaking: whole lines on a page, paragraphs kept together or with the
// next one, page breaks before items, lines and pictures taller than a page,
// pictures split into parts, footnotes reserved on their pages, and
// hostile documents that still end.
#include "PrintTestSupport.h"

#include "platform/rtl/Streams.h"

using namespace richtext;
using namespace richtext::testing;

namespace {

class PageBreaker : public PrintTest {
protected:
    // Single-line paragraphs "Line 1".."Line Count".
    void Lines(int32_t count, const std::string& name = "Line") {
        for (int32_t i = 1; i <= count; ++i)
            Line(name + " " + std::to_string(i));
    }
};

TEST_F(PageBreaker, WholeLinesFillEveryPage) {
    Lines(60);
    const int32_t pages = Format();
    const int32_t perPage = LinesPerPage();
    ASSERT_GT(perPage, 3);
    EXPECT_EQ(pages, (60 + perPage - 1) / perPage);
    const std::vector<int32_t> starts = PageStarts();
    for (size_t p = 0; p < starts.size(); ++p) {
        EXPECT_EQ(starts[p], static_cast<int32_t>(p) * perPage) << "page " << p + 1;
        EXPECT_LE(Data().Pages[p].DocumentHeight, Data().GetTextHeight());
    }
}

// Breaking a page at a time, a page now and then taken back and cut again
// in less room, gives the pages that breaking all at once with the final
// heights gives; only the last page can be taken back.
TEST_F(PageBreaker, PagesCutOneAtATimeMatchPagesCutAtOnce) {
    Lines(20);
    Paragraph("Kept", 4, 1);
    Lines(20, "More");
    Format();
    const int32_t line = LineHeight();
    const std::vector<int32_t> heights = {3 * line, 7 * line, 5 * line + line / 2, 6 * line};
    Data().BreakPages(heights, 0, 0);
    const TRPPageCollection atOnce = Data().Pages;
    ASSERT_GT(atOnce.size(), heights.size());

    Data().StartPages(0, 0);
    size_t page = 0;
    for (bool more = true; more; ++page) {
        const int32_t height = heights[std::min(page, heights.size() - 1)];
        // Cut first in more room, then again in the room it keeps.
        Data().NextPage(height + 3 * line);
        ASSERT_TRUE(Data().TakeBackLastPage());
        EXPECT_FALSE(Data().TakeBackLastPage());
        more = Data().NextPage(height);
    }
    ASSERT_EQ(Data().Pages.size(), atOnce.size());
    for (size_t p = 0; p < atOnce.size(); ++p) {
        EXPECT_EQ(Data().Pages[p].StartDrawItemNo, atOnce[p].StartDrawItemNo) << p;
        EXPECT_EQ(Data().Pages[p].DocumentHeight, atOnce[p].DocumentHeight) << p;
    }
    EXPECT_FALSE(Data().NextPage(line)) << "nothing is left";
}

TEST_F(PageBreaker, KeptParagraphMovesWholeUnlessTallerThanAPage) {
    struct Case {
        const char* name;
        int32_t paraStyle;
        int32_t lines;
        bool movesWhole;
    };
    for (const Case& c : {Case{"kept", 1, 5, true}, Case{"plain", 0, 5, false},
                          Case{"kept and too tall", 1, 40, false}}) {
        SCOPED_TRACE(c.name);
        pane->Clear();
        Format();
        Lines(LinesPerPage() - 2);
        const int32_t first = Paragraph("Kept", c.lines, c.paraStyle);
        Format();
        const std::vector<int32_t> starts = PageStarts();
        ASSERT_GE(starts.size(), 2u);
        if (c.movesWhole)
            EXPECT_EQ(starts[1], first);
        else
            EXPECT_GT(starts[1], first);
    }
}

TEST_F(PageBreaker, HeadingKeptWithNextMovesWithTheFirstLineAfterIt) {
    Format();
    Lines(LinesPerPage() - 1);
    const int32_t heading = Line("Heading", 2);
    Paragraph("Body", 3, 0);
    Format();
    ASSERT_GE(PageStarts().size(), 2u);
    EXPECT_EQ(PageStarts()[1], heading);
}

TEST_F(PageBreaker, KeepWithNextChainFillingThePageStillBreaks) {
    for (int32_t i = 0; i < 50; ++i)
        Line("Chained " + std::to_string(i), 2);
    EXPECT_GT(Format(), 1);
}

TEST_F(PageBreaker, PageBreakBeforeMakesNoEmptyPage) {
    Lines(60);
    const int32_t pages = Format();
    const std::vector<int32_t> starts = PageStarts();
    pane->GetItem(0)->SetPageBreakBefore(true);
    pane->GetItem(starts[1])->SetPageBreakBefore(true);
    EXPECT_EQ(Format(), pages);
    EXPECT_EQ(PageStarts(), starts);
    // Inside a page it starts a new one.
    pane->GetItem(3)->SetPageBreakBefore(true);
    EXPECT_EQ(Format(), pages + 1);
    EXPECT_EQ(PageStarts()[1], 3);
}

TEST_F(PageBreaker, LineTallerThanAPageGoesOnAPageOfItsOwn) {
    Line("Before");
    const int32_t picture = Picture(50, 1000, 0);
    const int32_t after = Line("After");
    EXPECT_EQ(Format(), 3);
    EXPECT_EQ(PageStarts(), (std::vector<int32_t>{0, picture, after}));
}

TEST_F(PageBreaker, TallPictureSplitsIntoPartsOverPages) {
    Line("Before");
    const int32_t picture = Picture(50, 600, 20);
    const int32_t after = Line("After");
    const int32_t pages = Format();
    const int32_t textHeight = Data().GetTextHeight();
    EXPECT_EQ(pages, (600 + LineHeight() * 2 + textHeight - 1) / textHeight);
    const TRPPageCollection& all = Data().Pages;
    ASSERT_GE(all.size(), 2u);
    EXPECT_EQ(all[1].StartPart, 2);
    EXPECT_EQ(Data().DrawLines.GetItem(all[1].StartDrawItemNo)->ItemNo, picture);
    // The text after the picture follows its last part on the last page.
    EXPECT_EQ(Data().GetDrawItemsRange(pages).Last, Data().DrawLines.Count() - 1);
    EXPECT_EQ(Data().DrawLines.Last()->ItemNo, after);
}

TEST_F(PageBreaker, FootnotesTakeRoomOnTheirPageAndMoveWithTheirLine) {
    Lines(60);
    Format();
    const std::vector<int32_t> plain = PageStarts();
    // A reference on the last line of page 1 with a three-line note: that
    // line goes to page 2 and takes its note along.
    pane->Clear();
    Lines(plain[1]);
    AddNote<TRPFootnoteItemInfo>("Note", 3);
    Lines(20, "More");
    Format();
    const TRPPageCollection& pages = Data().Pages;
    ASSERT_GE(pages.size(), 2u);
    EXPECT_TRUE(pages[0].FootnoteList.empty());
    ASSERT_EQ(pages[1].FootnoteList.size(), 1u);
    EXPECT_EQ(PageStarts()[1], plain[1] - 1);
    EXPECT_EQ(pages[1].FootnoteList[0]->NumberOnPage, 1);
    EXPECT_LE(pages[1].FootnoteList[0]->Top + pages[1].FootnoteList[0]->LayoutHeight,
              Data().PageTop + Data().GetTextHeight());
}

// The reference sits on a line that fitted on page 1, but a later line of
// its paragraph (kept together) or of the paragraph it is kept with did
// not: the lines move to page 2 and the footnote with them.
TEST_F(PageBreaker, FootnotesGoAlongWithLinesKeptWithTheLineThatOverflowed) {
    struct Case {
        const char* name;
        int32_t referenceParaStyle;
        int32_t followingParaStyle;
    };
    for (const Case& c : {Case{"kept together", 1, -1}, Case{"kept with next", 2, 1}}) {
        SCOPED_TRACE(c.name);
        pane->Clear();
        Format();
        Lines(LinesPerPage() - 5);
        const int32_t moved = Line("Reference", c.referenceParaStyle);
        AddNote<TRPFootnoteItemInfo>("Note", 1);
        Paragraph("Kept", 6, c.followingParaStyle);
        Format();
        const TRPPageCollection& pages = Data().Pages;
        ASSERT_GE(pages.size(), 2u);
        EXPECT_EQ(PageStarts()[1], moved);
        EXPECT_TRUE(pages[0].FootnoteList.empty());
        EXPECT_EQ(pages[1].FootnoteList.size(), 1u);
        for (const TRPPrintedFootnote* note : pages[1].FootnoteList)
            EXPECT_EQ(note->NumberOnPage, 1);
    }
}

// A paragraph that starts a new page takes the heading kept with it (and
// the heading's footnote) along, and the heading does not end up on a
// page of its own.
TEST_F(PageBreaker, PageBreakBeforeTakesTheParagraphsKeptWithItAlong) {
    Lines(3);
    const int32_t heading = Line("Heading", 2);
    AddNote<TRPFootnoteItemInfo>("Note", 1);
    const int32_t chapter = Line("Chapter");
    pane->GetItem(chapter)->SetPageBreakBefore(true);
    Lines(3, "More");
    EXPECT_EQ(Format(), 2);
    EXPECT_EQ(PageStarts(), (std::vector<int32_t>{0, heading}));
    EXPECT_TRUE(Data().Pages[0].FootnoteList.empty());
    EXPECT_EQ(Data().Pages[1].FootnoteList.size(), 1u);
}

TEST_F(PageBreaker, HostileDocumentPaginatesAndEnds) {
    Line("Start");
    AddNote<TRPFootnoteItemInfo>("Endless note", 200);
    Picture(40, 5000, 0);
    Picture(40, 5000, 1);
    Line("After");
    AddNote<TRPFootnoteItemInfo>("Second endless note", 200);
    for (int32_t i = 0; i < 30; ++i)
        Line("Kept " + std::to_string(i), 1);
    const int32_t pages = Format();
    EXPECT_GT(pages, 2);
    EXPECT_LT(pages, 200);
    print->Print("hostile", 1, false);
    if (HavePopplerTools()) {
        EXPECT_EQ(PdfPages(), pages);
    }
}

TEST_F(PageBreaker, EndnotesFollowTheTextAndAddPagesOnlyWhenNeeded) {
    Line("Text");
    AddNote<TRPEndnoteItemInfo>("Short endnote", 1);
    EXPECT_EQ(Format(), 1);
    EXPECT_EQ(Data().GetMainPageCount(), 1);
    pane->Clear();
    Line("Text");
    AddNote<TRPEndnoteItemInfo>("Long endnote", LinesPerPage() * 2);
    const int32_t pages = Format();
    EXPECT_EQ(Data().GetMainPageCount(), 1);
    EXPECT_GE(pages, 3);
    // Printing the whole printout prints its endnote pages too.
    if (HavePopplerTools()) {
        print->Print("endnotes", 1, false);
        EXPECT_EQ(PdfPages(), pages);
        EXPECT_NE(PdfText(pages).find("Long endnote " + std::to_string(LinesPerPage() * 2)),
                  std::string::npos);
    }
}

} // namespace

namespace {

TEST_F(PageBreaker, ViewShowsSoftPageBreaksWhereEveryPageBegins) {
    Lines(40);
    const int32_t pages = Format();
    ASSERT_GT(pages, 2);
    TRichPaneRPData& view = pane->RPData();
    view.AssignSoftPageBreaks(Data());
    ASSERT_NE(view.SoftPageBreaks, nullptr);
    ASSERT_EQ(view.SoftPageBreaks->Count(), pages - 1);
    for (int32_t p = 2; p <= pages; ++p) {
        const TRPSoftPageBreakInfo& info = *view.SoftPageBreaks->GetItem(p - 2);
        EXPECT_EQ(info.ItemNo, PageStarts()[p - 1]) << "page " << p;
        EXPECT_EQ(info.Offset, 1);
        EXPECT_EQ(info.ExtraData, -1);
    }
}

TEST_F(PageBreaker, OnePageSavedAloneHoldsExactlyItsLines) {
    Paragraph("Line", 40, 0);
    const int32_t pages = Format();
    ASSERT_GT(pages, 2);
    rtl::TMemoryStream stream;
    ASSERT_TRUE(Data().SavePageToStream(stream, 2, nullptr, nullptr, gui::clNone));
    stream.SetPosition(0);
    TRichPane page;
    page.SetStyle(&sheet);
    ASSERT_TRUE(page.LoadRPFFromStream(stream));
    const TRPPageRange range = Data().GetDrawItemsRange(2);
    const int32_t first = Data().DrawLines.GetItem(range.First)->ItemNo;
    ASSERT_EQ(page.GetItemCount(), Data().DrawLines.GetItem(range.Last)->ItemNo - first + 1);
    for (int32_t i = 0; i < page.GetItemCount(); ++i)
        EXPECT_EQ(page.RPData().GetRawItemText(i), Data().GetRawItemText(first + i));
}

TEST_F(PageBreaker, FootnoteLabelsAreMeasuredAgainForTheirNumberOnThePage) {
    // The labels are laid out with the document's numbers and printed with
    // the page's: the fourth footnote ("iv") is the first ("i") of page 2,
    // in the text and in its note.
    sheet.FootnoteNumbering = rpseqLowerRoman;
    Format();
    const int32_t perPage = LinesPerPage();
    auto note = [&] {
        const int32_t at = AddNote<TRPFootnoteItemInfo>("Note", 1);
        TCustomRPData& text = *static_cast<TRPFootnoteItemInfo&>(*pane->GetItem(at)).NoteData;
        text.InsertItemAt(0, {}, TRPNoteReferenceItemInfo::CreateWith(&text, 0));
        text.GetItem(1)->SetContinuesPrevItem(true);
    };
    Line("Text");
    for (int32_t i = 0; i < 3; ++i)
        note();
    Lines(perPage);
    Line("Last");
    note();
    pane->AddText("after", 0, -1);
    Format();
    ASSERT_GE(Data().Pages.size(), 2u);
    ASSERT_EQ(Data().Pages[0].FootnoteList.size(), 3u);
    ASSERT_EQ(Data().Pages[1].FootnoteList.size(), 1u);
    SavePages("footnotes-per-page");
    gui::TCanvas& canvas = *Data().GetCanvas();
    sheet.ApplyTextStyle(canvas, 0, false, 0, false, rpbdUnspecified);
    auto checkLabel = [&](TCustomPrintableRPData& doc, int32_t drawItemNo, const char16_t* text) {
        const TRPDrawLineInfo& label = *doc.DrawLines.GetItem(drawItemNo);
        const TRPDrawLineInfo& next = *doc.DrawLines.GetItem(drawItemNo + 1);
        EXPECT_EQ(label.Width, canvas.TextWidth(text));
        EXPECT_EQ(next.Left, label.Left + label.Width);
    };
    int32_t lastReference = -1;
    for (int32_t j = 0; j < Data().DrawLines.Count(); ++j)
        if (dynamic_cast<TRPFootnoteDrawItem*>(Data().DrawLines.GetItem(j))) lastReference = j;
    checkLabel(Data(), lastReference, u"i");
    checkLabel(*Data().Pages[1].FootnoteList[0], 0, u"i");
}

} // namespace
