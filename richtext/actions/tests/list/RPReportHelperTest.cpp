// The report helper lays a document out for a canvas, cuts it into pages
// of the heights asked for and paints a page into any rectangle, with the
// footnotes and endnotes printed pages show, telling of the hyperlinks
// and checkpoints it draws.
#include "richtext/actions/preview/RPReportHelper.h"

#include "platform/gui/Bitmap.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "richtext/model/RPStyle.h"
#include "richtext/model/tests/RPNoteTestSupport.h"
#include "richtext/table/RPTableItem.h"
#include "richtext/view/tests/LayoutTestSupport.h"

#include <QColor>
#include <QImage>

using namespace richtext;
using namespace richtext::testing;

namespace {

// Gives each test a report helper tied to a sheet that has one extra paragraph style with a red
// background. The tests add content, call Init for a canvas and width, then FormatNextPage until
// it returns false, and only then read page data or call DrawPreview. Red shows in the image where
// a marked paragraph was painted.
class ReportHelper : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        FillLayoutSheet(sheet);
        TParaInfo& red = *sheet.GetParaStyles().Add();
        red.Background.Color = gui::clRed;
        // The style was just added at the end, so the last index is its own.
        redPara = sheet.GetParaStyles().Count() - 1;
        helper.RichPane().Sheet = &sheet;
        TReportRPData& view = helper.RichPane();
        // Without margins the whole asked height is free for text and notes; a test that needs
        // margins sets them itself.
        view.LeftMargin = view.RightMargin = view.TopMargin = view.BottomMargin = 0;
    }
    // Whether column X of Image holds red between rows Top and Bottom.
    static bool RedIn(const QImage& Image, int X, int Top, int Bottom) {
        // Bottom itself is not looked at, so ranges that meet, such as 0 to 120 and 120 to 240,
        // share no row.
        for (int y = Top; y < Bottom; ++y)
            if (Image.pixelColor(X, y) == QColor(Qt::red)) return true;
        return false;
    }
    // Declared before the helper and so destroyed after it, as the helper's document points to
    // this sheet.
    TRPStyle sheet;
    TRPReportHelper helper;
    int32_t redPara = 0;
};

TEST_F(ReportHelper, AnEmptyDocumentIsFinishedAtOnce) {
    gui::TBitmap target(100, 100);
    helper.Init(target.Canvas(), 100);
    EXPECT_TRUE(helper.IsFinished());
    // With nothing to lay out no page is made, and the page count stays 0.
    EXPECT_FALSE(helper.FormatNextPage(50));
    EXPECT_EQ(helper.GetPageCount(), 0);
}

TEST_F(ReportHelper, ATallDocumentBecomesPagesOfTheAskedHeights) {
    for (int i = 0; i < 30; ++i)
        helper.RichPane().AddText("line " + std::to_string(i), 0, 0);
    helper.RichPane().TopMargin = 5;
    helper.RichPane().BottomMargin = 5;
    gui::TBitmap target(200, 100);
    helper.Init(target.Canvas(), 200);
    EXPECT_FALSE(helper.IsFinished());
    EXPECT_TRUE(helper.FormatNextPage(200));
    // The first page, 200 high, is already made, so counting starts at 1; each true from the loop
    // adds a page 80 high.
    int32_t pages = 1;
    while (helper.FormatNextPage(80))
        ++pages;
    EXPECT_TRUE(helper.IsFinished());
    EXPECT_EQ(helper.GetPageCount(), pages);
    EXPECT_GT(pages, 3);
    const TReportRPData& data = helper.RichPane();
    for (int32_t p = 1; p <= pages; ++p) {
        const TRPPageRange range = data.GetDrawItemsRange(p);
        // Pages count from 1. An empty range would give no last line to measure, so the test stops
        // here.
        ASSERT_LE(range.First, range.Last);
        const TRPDrawLineInfo& last = *data.DrawLines.GetItem(range.Last);
        const int32_t height = last.Top + last.Height - range.StartY;
        // Both margins of 5 come off the asked height: 190 is left on the first page and 70 on
        // each later one.
        EXPECT_LE(height, (p == 1 ? 200 : 80) - 10) << "page " << p;
    }
    // Only the bottom margin is taken off here, so the limit is 75 and not 70.
    EXPECT_LE(helper.LastPageEndY(), 80 - 5);
}

TEST_F(ReportHelper, APageIsPaintedScaledIntoItsRectangle) {
    helper.RichPane().AddText("Red paragraph", 0, redPara);
    helper.RichPane().AddText("plain", 0, 0);
    gui::TBitmap target(200, 200);
    helper.Init(target.Canvas(), 100);
    // The height of 1000 keeps both paragraphs on one page; the page height used for drawing is
    // set separately below.
    ASSERT_TRUE(helper.FormatNextPage(1000));
    const int32_t end = helper.LastPageEndY();
    ASSERT_GT(end, 0);
    helper.RichPane().ClientHeight = 100;
    // The 100 x 100 page drawn at half size in the bottom-right corner.
    helper.DrawPreview(1, target.Canvas(), {100, 100, 150, 150});
    // The painter is let go before the bitmap is read, so that the drawing is complete.
    target.Canvas().ReleasePainter();
    const QImage image = target.ToImage();
    // At half size this pixel is page point (96, 2): in the first line but near the right edge,
    // clear of the words.
    EXPECT_EQ(image.pixelColor(148, 101), QColor(Qt::red)) << "the first paragraph's colour";
    // Page point (96, 96), below the last line.
    EXPECT_EQ(image.pixelColor(148, 148), QColor(Qt::white)) << "below the text";
    EXPECT_EQ(image.pixelColor(10, 10), QColor(Qt::white)) << "outside the rectangle";
    bool text = false;
    for (int x = 100; x < 150 && !text; ++x)
        for (int y = 100; y < 100 + end / 2 && !text; ++y)
            text = image.pixelColor(x, y).value() < 128;
    EXPECT_TRUE(text) << "dark text on the page";
}

TEST_F(ReportHelper, FootnotesEndTheirPageAndEndnotesFollowTheText) {
    TReportRPData& doc = helper.RichPane();
    doc.AddText("a reference", 0, 0);
    // Both notes use the red style, so their place on the pages can be found by colour.
    AppendNote<TRPFootnoteItemInfo>(doc, "footnote", 1, redPara);
    for (int i = 0; i < 3; ++i)
        doc.AddText("text " + std::to_string(i), 0, 0);
    AppendNote<TRPEndnoteItemInfo>(doc, "endnote", 12, redPara);
    constexpr int32_t kHeight = 120;
    // Two pages high, so that two previews fit one above the other.
    gui::TBitmap target(100, 2 * kHeight);
    helper.Init(target.Canvas(), 100);
    while (helper.FormatNextPage(kHeight)) {
    }
    // The pages that only the endnotes need are not counted here, though GetPageCount includes
    // them.
    ASSERT_EQ(doc.GetMainPageCount(), 1);
    ASSERT_EQ(doc.Pages[0].FootnoteList.size(), 1u);
    const TRPPrintedFootnote& footnote = *doc.Pages[0].FootnoteList[0];
    // The margins are 0, so the bottom of the page is the full 120.
    EXPECT_EQ(footnote.Top + footnote.LayoutHeight, kHeight) << "at the bottom of its page";
    const int32_t pages = helper.GetPageCount();
    EXPECT_GT(pages, 1) << "twelve lines of endnotes do not fit under the text";

    // Page 1 at full size on top, the last page below it.
    doc.ClientHeight = kHeight;
    gui::TCanvas& canvas = target.Canvas();
    helper.DrawPreview(1, canvas, {0, 0, 100, kHeight});
    helper.DrawPreview(pages, canvas, {0, kHeight, 100, 2 * kHeight});
    canvas.ReleasePainter();
    const QImage image = target.ToImage();
    // Column 95 of 100 lies near the right edge, where a paragraph's background shows beside its
    // text.
    EXPECT_TRUE(RedIn(image, 95, footnote.Top, kHeight)) << "the footnote";
    EXPECT_FALSE(RedIn(image, 95, 0, doc.EndY)) << "the text is not red";
    EXPECT_TRUE(RedIn(image, 95, kHeight, 2 * kHeight)) << "the endnotes";
}

TEST_F(ReportHelper, DrawingTellsOfItsHyperlinksAndCheckpoints) {
    TReportRPData& doc = helper.RichPane();
    doc.AddText("plain", 0, 0);
    // The checkpoint belongs to the item added next, "marked", as the last check confirms.
    doc.AddNamedCheckpoint("here", false, {});
    doc.AddText("marked", 0, 0);
    doc.AppendTextWithTag("link", 3, -1, {0, "target"});
    auto table = TRPTableItemInfo::CreateWith(1, 1, &doc);
    TRPTableCellData& cell = *table->GetCell(0, 0);
    cell.Clear();
    cell.AppendTextWithTag("in a cell", 3, 0, {});
    table->ParaNo = 0;
    doc.AddItem({}, std::move(table));
    std::vector<std::pair<std::string, gui::TRect>> links;
    std::vector<std::string> checkpoints;
    // RPData is whichever data holds the item, the document or a table cell, and ItemNo counts
    // within it. The text must therefore be read through RPData.
    helper.OnDrawHyperlink = [&](TRPReportHelper& Sender, TCustomRPData& RPData, int32_t ItemNo,
                                 const gui::TRect& Rect) {
        EXPECT_EQ(&Sender, &helper);
        links.emplace_back(RPData.GetRawItemText(ItemNo), Rect);
    };
    helper.OnDrawCheckpoint = [&](TRPReportHelper&, TCustomRPData& RPData, int32_t ItemNo,
                                  int32_t X, int32_t Y) {
        checkpoints.push_back(RPData.GetRawItemText(ItemNo));
        // Looking the item up in doc works because the only checkpoint is in the main document,
        // not in the cell.
        const TRPDrawLineInfo& d = *doc.DrawLines.GetItem(doc.FindFirstDrawItemOf(ItemNo));
        EXPECT_EQ(std::pair(X, Y), std::pair(d.Left, d.Top));
    };
    gui::TBitmap target(200, 200);
    helper.Init(target.Canvas(), 200);
    while (helper.FormatNextPage(1000)) {
    }
    helper.DrawPreview(1, target.Canvas(), {0, 0, 200, 200});
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].first, "link");
    EXPECT_EQ(links[1].first, "in a cell") << "a cell's link, told by the cell";
    // Item 2 is the link: "plain" is 0 and "marked" is 1, as the checkpoint takes no number of its
    // own.
    const TRPDrawLineInfo& link = *doc.DrawLines.GetItem(doc.FindFirstDrawItemOf(2));
    EXPECT_EQ(links[0].second, gui::Bounds(link.Left, link.Top, link.Width, link.Height));
    EXPECT_EQ(checkpoints, std::vector<std::string>{"marked"});
}

} // namespace
