// The report helper lays a document out for a canvas, cuts it into pages
// of the heights asked for and paints a page into any rectangle.
#include "richtext/actions/preview/RPReportHelper.h"

#include "platform/gui/Bitmap.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "richtext/model/RPStyle.h"
#include "richtext/view/tests/LayoutTestSupport.h"

#include <QColor>
#include <QImage>

using namespace richtext;
using namespace richtext::testing;

namespace {

class ReportHelper : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        FillLayoutSheet(sheet);
        TParaInfo& red = *sheet.GetParaStyles().Add();
        red.Background.Color = gui::clRed;
        redPara = sheet.GetParaStyles().Count() - 1;
        helper.RichPane().Sheet = &sheet;
        TReportRPData& view = helper.RichPane();
        view.LeftMargin = view.RightMargin = view.TopMargin = view.BottomMargin = 0;
    }
    TRPStyle sheet;
    TRPReportHelper helper;
    int32_t redPara = 0;
};

TEST_F(ReportHelper, AnEmptyDocumentIsFinishedAtOnce) {
    gui::TBitmap target(100, 100);
    helper.Init(target.Canvas(), 100);
    EXPECT_TRUE(helper.IsFinished());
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
    int32_t pages = 1;
    while (helper.FormatNextPage(80))
        ++pages;
    EXPECT_TRUE(helper.IsFinished());
    EXPECT_EQ(helper.GetPageCount(), pages);
    EXPECT_GT(pages, 3);
    const TReportRPData& data = helper.RichPane();
    for (int32_t p = 1; p <= pages; ++p) {
        const TRPPageRange range = data.GetDrawItemsRange(p);
        ASSERT_LE(range.First, range.Last);
        const TRPDrawLineInfo& last = *data.DrawLines.GetItem(range.Last);
        const int32_t height = last.Top + last.Height - range.StartY;
        EXPECT_LE(height, (p == 1 ? 200 : 80) - 10) << "page " << p;
    }
    EXPECT_LE(helper.LastPageEndY(), 80 - 5);
}

TEST_F(ReportHelper, APageIsPaintedScaledIntoItsRectangle) {
    helper.RichPane().AddText("Red paragraph", 0, redPara);
    helper.RichPane().AddText("plain", 0, 0);
    gui::TBitmap target(200, 200);
    helper.Init(target.Canvas(), 100);
    ASSERT_TRUE(helper.FormatNextPage(1000));
    const int32_t end = helper.LastPageEndY();
    ASSERT_GT(end, 0);
    helper.RichPane().ClientHeight = 100;
    // The 100 x 100 page drawn at half size in the bottom-right corner.
    helper.DrawPreview(1, target.Canvas(), {100, 100, 150, 150});
    target.Canvas().ReleasePainter();
    const QImage image = target.ToImage();
    EXPECT_EQ(image.pixelColor(148, 101), QColor(Qt::red)) << "the first paragraph's colour";
    EXPECT_EQ(image.pixelColor(148, 148), QColor(Qt::white)) << "below the text";
    EXPECT_EQ(image.pixelColor(10, 10), QColor(Qt::white)) << "outside the rectangle";
    bool text = false;
    for (int x = 100; x < 150 && !text; ++x)
        for (int y = 100; y < 100 + end / 2 && !text; ++y)
            text = image.pixelColor(x, y).value() < 128;
    EXPECT_TRUE(text) << "dark text on the page";
}

} // namespace
