// What printing asks of a table without printable cells: whether heading
// rows can repeat, whether a range of rows holds a page break, and the
// backgrounds behind printed content.
#include "richtext/table/tests/TableTestSupport.h"

#include "platform/gui/Bitmap.h"

#include <gtest/gtest.h>

using namespace richtext;
using namespace richtext::testing;

class TablePrintingHooks : public TableTest {};

TEST_F(TablePrintingHooks, HeadingRowsRepeatUnlessAMergedCellCrossesTheirEnd) {
    TRPTableItemInfo* t = AddTable(3, 2);
    EXPECT_FALSE(t->CanRepeatHeadingRows());
    t->HeadingRowCount = 1;
    EXPECT_TRUE(t->CanRepeatHeadingRows());
    Merge(*t, 0, 1, 2, 1);
    EXPECT_FALSE(t->CanRepeatHeadingRows());
    t->HeadingRowCount = 2;
    EXPECT_TRUE(t->CanRepeatHeadingRows());
    t->HeadingRowCount = 9; // more than the rows: all of them
    EXPECT_TRUE(t->CanRepeatHeadingRows());
}

TEST_F(TablePrintingHooks, PageBreaksInARangeOfRows) {
    TRPTableItemInfo* t = AddTable(4, 1);
    t->HeadingRowCount = 1;
    t->Rows->GetRow(1)->PageBreakBefore = true;
    // From the heading rows' count + 1: the row right after them is not
    // looked at.
    EXPECT_FALSE(t->HasPageBreakBefore(-1, -1));
    EXPECT_TRUE(t->HasPageBreakBefore(0, -1));
    t->Rows->GetRow(3)->PageBreakBefore = true;
    EXPECT_TRUE(t->HasPageBreakBefore(-1, -1));
    EXPECT_FALSE(t->HasPageBreakBefore(3, 2));
    EXPECT_TRUE(t->HasPageBreakBefore(3, 99));
}

TEST_F(TablePrintingHooks, BackgroundsBehindPrintedContent) {
    TRPTableItemInfo* t = AddTable(1, 1, [](TRPTableItemInfo& t) {
        t.Color = gui::clRed;
        t.GetCell(0, 0)->Color = gui::clBlue;
    });
    gui::TBitmap page(20, 20);
    gui::TCanvas& canvas = page.Canvas();
    canvas.Brush.Color = gui::clWhite;
    canvas.FillRect({0, 0, 20, 20});
    t->DrawBackgroundForPrinting(canvas, {0, 0, 10, 10}, {0, 0, 20, 20}, rpcmColor, 0);
    EXPECT_EQ(canvas.GetPixel(5, 5), gui::clWhite);
    t->DrawBackgroundForPrinting(canvas, {0, 0, 10, 10}, {0, 0, 20, 20}, rpcmColor, 1);
    EXPECT_EQ(canvas.GetPixel(5, 5), gui::clRed);
    t->PaintingCell = t->GetCell(0, 0);
    t->PaintingCellRect = {0, 0, 20, 20};
    t->DrawBackgroundForPrinting(canvas, {0, 0, 10, 10}, {0, 0, 20, 20}, rpcmColor, 2);
    EXPECT_EQ(canvas.GetPixel(5, 5), gui::clBlue);
    t->PrintOptions.Include(rptoWhiteBackground);
    t->DrawBackgroundForPrinting(canvas, {0, 0, 10, 10}, {0, 0, 20, 20}, rpcmColor, 2);
    EXPECT_EQ(canvas.GetPixel(5, 5), gui::clWhite);
    t->PaintingCell = nullptr;
}
