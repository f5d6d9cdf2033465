// The print preview control: the zoom of each mode worked out from the
// window and the page (never below 1), the scroll area, the click that
// switches to the zoom used before, its cursor, page navigation, and a
// printout previewed through the print component.
#include "richtext/actions/preview/RPPrintPreview.h"

#include "platform/rtl/SysUtils.h"
#include "richtext/interchange/print/tests/PrintTestSupport.h"

#include <QTest>
#include <QWidget>

using namespace richtext;
using namespace richtext::testing;

namespace {

// A page of 600 x 800 pixels with margins of 10, 20, 30 and 40, three
// pages long.
class FixedPreview : public TCustomRPPrintPreview {
public:
    int32_t GetPageWidth() override { return 600; }
    int32_t GetPageHeight() override { return 800; }
    gui::TRect GetPrinterMargins() override { return {10, 20, 30, 40}; }
    int32_t GetPageCount() override { return 3; }
};

class PrintPreview : public ::testing::Test {
protected:
    void SetUp() override { gui::EnsureWidgetApplication(); }
    void ClickOn(TCustomRPPrintPreview& Preview) {
        QTest::mouseClick(Preview.ClientWidget(), Qt::LeftButton, {}, QPoint(5, 5));
    }
};

TEST_F(PrintPreview, EachZoomModeTakesItsZoomFromTheWindow) {
    FixedPreview preview;
    const int32_t bar = gui::TCustomControl::ScrollBarSize();
    struct Case {
        int32_t width, height;
        TRPZoomMode mode;
        int32_t zoom;
    } cases[] = {
        {700, 900, rpzmFullPage,
         std::min(rtl::MulDiv(700 - bar - 40, 100, 600), rtl::MulDiv(900 - bar - 40, 100, 800))},
        {900, 500, rpzmFullPage, rtl::MulDiv(500 - bar - 40, 100, 800)},
        {30, 30, rpzmFullPage, 1},
        {30, 30, rpzmPageWidth, 1},
    };
    for (const Case& c : cases) {
        preview.SetBounds(0, 0, c.width, c.height);
        preview.SetZoomMode(c.mode);
        EXPECT_EQ(preview.GetZoomPercent(), c.zoom) << c.width << "x" << c.height;
    }
    preview.SetBounds(0, 0, 700, 500);
    preview.SetZoomMode(rpzmPageWidth);
    EXPECT_EQ(preview.GetZoomPercent(), rtl::MulDiv(preview.ClientWidth() - 40, 100, 600));
    // Whole page follows a resize; a percent zoom stays.
    preview.SetZoom(150);
    preview.SetBounds(0, 0, 300, 200);
    EXPECT_EQ(preview.GetZoomPercent(), 150);
    // At 150 the sheet is (600 + 10 + 30) x (800 + 20 + 40) scaled, framed
    // by the background margin on every side.
    preview.HScrollPos = 0;
    preview.VScrollPos = 0;
    const gui::TRect paper = preview.PaperRect();
    EXPECT_EQ(paper.Width(), 960);
    EXPECT_EQ(paper.Height(), 1290);
    EXPECT_EQ(paper.Left, 20);
    EXPECT_EQ(preview.PageRect().Left - paper.Left, 15);
    EXPECT_EQ(preview.PageRect().Top - paper.Top, 30);
    EXPECT_EQ(preview.PageRect().Width(), 900);
}

TEST_F(PrintPreview, AClickSwitchesToTheZoomUsedBefore) {
    FixedPreview preview;
    preview.SetBounds(0, 0, 400, 300);
    // Going to 100 keeps the zoom it comes from for the click.
    preview.SetZoom(50);
    preview.SetZoom(100);
    int32_t changes = 0;
    preview.OnZoomChanged = [&](TCustomRPPrintPreview&) { ++changes; };
    EXPECT_EQ(preview.GetCursor(), preview.ZoomOutCursor);
    ClickOn(preview);
    EXPECT_EQ(preview.GetZoomPercent(), 50);
    EXPECT_EQ(preview.GetCursor(), preview.ZoomInCursor);
    ClickOn(preview);
    EXPECT_EQ(preview.GetZoomPercent(), 100);
    preview.SetZoom(75);
    preview.SetZoom(100);
    ClickOn(preview);
    EXPECT_EQ(preview.GetZoomPercent(), 75);
    EXPECT_EQ(changes, 5);
    preview.ClickMode = rpcmNone;
    ClickOn(preview);
    EXPECT_EQ(preview.GetZoomPercent(), 75);
}

TEST_F(PrintPreview, NavigationStaysWithinThePages) {
    FixedPreview preview;
    preview.Last();
    EXPECT_EQ(preview.GetPageNo(), 3);
    preview.Next();
    EXPECT_EQ(preview.GetPageNo(), 3);
    preview.Prev();
    preview.Prev();
    preview.Prev();
    EXPECT_EQ(preview.GetPageNo(), 1);
}

class PrintedPreview : public PrintTest {};

TEST_F(PrintedPreview, ThePrintComponentsPagesAreShown) {
    Paragraph("Line", 2 * 12, 0);
    ASSERT_GE(Format(), 2);
    TRPPrintPreview preview;
    preview.SetBounds(0, 0, 500, 400);
    EXPECT_FALSE(preview.CanPreview());
    preview.SetRPPrint(print.get());
    EXPECT_TRUE(preview.CanPreview());
    EXPECT_EQ(preview.GetPageCount(), print->GetPageCount());
    EXPECT_EQ(preview.GetPageWidth(), print->GetPreviewPageWidth());
    preview.Last();
    EXPECT_EQ(preview.GetPageNo(), print->GetPageCount());
    // The page is drawn: the picture of the window holds more than the
    // background, the sheet and its shadow.
    preview.CachePageImage = true;
    gui::TBitmap shot(500, 400);
    preview.PaintTo(shot.Canvas(), 0, 0);
    shot.Canvas().ReleasePainter();
    const QImage image = shot.Canvas().Image()->copy();
    image.save(QString::fromStdString(std::string(RP_ARTIFACTS_DIR) + "/preview-control.png"));
    const gui::TRect page = preview.PageRect();
    int32_t dark = 0;
    for (int32_t y = page.Top; y < page.Bottom; ++y)
        for (int32_t x = page.Left; x < page.Right; ++x)
            if (qGray(image.pixel(x, y)) < 128) ++dark;
    EXPECT_GT(dark, 20);
    // Destroying the component unbinds it.
    print.reset();
    EXPECT_EQ(preview.GetRPPrint(), nullptr);
    EXPECT_FALSE(preview.CanPreview());
}

} // namespace
