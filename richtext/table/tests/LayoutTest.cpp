// The table layout: the widths of free, percent, pixel and content
// columns, merged cells over columns and rows, row heights and the
// scaling for another device, as a table of cases with their numbers
// (written to build/artifacts/table_layout_cases.txt as well).
#include "richtext/table/tests/TableTestSupport.h"

#include "platform/gui/Bitmap.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>

using namespace richtext;
using namespace richtext::testing;

namespace {

// A picture of the given size (no gap) as the only item of a cell.
void PictureCell(TRPTableItemInfo& table, int32_t row, int32_t col, int32_t width, int32_t height) {
    // The cell is dereferenced without a check, so the position must hold a cell of its own and
    // not one covered by a merge. Clearing it first leaves the picture as the only thing that
    // decides the content's size, whatever the fonts are.
    TRPTableCellData& cell = *table.GetCell(row, col);
    cell.Clear();
    auto picture = TRPGraphicItemInfo::CreateWith(
        &cell, std::make_unique<gui::TBitmap>(width, height), rpvaBaseline);
    // With no gap around it a 200-pixel picture needs exactly 200 pixels, the number the cases
    // reckon with.
    picture->Spacing = 0;
    cell.AddItem({}, std::move(picture));
}

// One table and the numbers its layout has to give. ColWidths and RowHeights are those of the cell
// contents without padding, Width and Height those of the whole table. ColWidths is compared in
// every case, so it must be filled in even where the other lists stay empty.
struct LayoutCase {
    const char* Name;
    int32_t DocWidth;
    int32_t Rows;
    int32_t Cols;
    std::function<void(TRPTableItemInfo&)> Setup;
    int32_t Width;
    int32_t Height; // -1: not checked
    std::vector<int32_t> ColWidths;
    std::vector<int32_t> RowHeights; // empty: not checked
    std::vector<int32_t> ColStarts;  // empty: not checked
};

// A space goes before each number but the first, so 195, 195, 196 becomes "195 195 196" and an
// empty list an empty string.
std::string Join(const std::vector<int32_t>& v) {
    std::string s;
    for (int32_t x : v)
        s += (s.empty() ? "" : " ") + std::to_string(x);
    return s;
}

const std::vector<LayoutCase>& Cases() {
    // In these tables every column costs 2 pixels of padding and 2 of gap beside its content, and
    // one more gap of 2 closes the table. Three columns in 600 pixels share 600 - 3 * 4 - 2 = 586,
    // which is 195 each with 1 left for the last; the second starts at 2 + 195 + 4 = 201. At -50
    // in a 600-pixel document two columns share 300 - 10 = 290.
    static const std::vector<LayoutCase> cases = {
        {"no widths fill the document, the remainder to the later columns",
         600,
         2,
         3,
         [](TRPTableItemInfo&) {},
         600,
         -1,
         {195, 195, 196},
         {},
         {2, 201, 400}},
        {"-50 % of a 600-pixel document",
         600,
         2,
         2,
         [](TRPTableItemInfo& t) { t.BestWidth = -50; },
         300,
         -1,
         {145, 145},
         {},
         {2, 151}},
        {"every column in pixels: exactly their widths",
         600,
         1,
         2,
         [](TRPTableItemInfo& t) {
             // The document's 600 pixels play no part here: 100 + 50 + 2 * 4 + 2 = 160, and the
             // second column starts at 2 + 100 + 4 = 106.
             t.GetCell(0, 0)->BestWidth = 100;
             t.GetCell(0, 1)->BestWidth = 50;
         },
         160,
         -1,
         {100, 50},
         {},
         {2, 106}},
        {"70 % and 50 % share too little room 70 : 50",
         300,
         1,
         2,
         [](TRPTableItemInfo& t) {
             // Negative widths are percentages. Together they ask for 120 %, so the 290 pixels
             // left in 300 are split by weight: 290 * 70 / 120 gives 169 and the other column gets
             // the remaining 121.
             t.GetCell(0, 0)->BestWidth = -70;
             t.GetCell(0, 1)->BestWidth = -50;
         },
         300,
         -1,
         {169, 121},
         {},
         {}},
        {"a percent column keeps its content minimum",
         300,
         1,
         2,
         [](TRPTableItemInfo& t) {
             t.GetCell(0, 0)->BestWidth = -70;
             t.GetCell(0, 1)->BestWidth = -50;
             // By weight the second column would get 121, less than its picture needs. It is held
             // at 200 and the first column takes what is left of 290, which is 90.
             PictureCell(t, 0, 1, 200, 10);
         },
         300,
         -1,
         {90, 200},
         {},
         {}},
        {"content wider than asked: the table grows",
         600,
         1,
         1,
         [](TRPTableItemInfo& t) {
             // The wish for 100 gives way to the picture: 200 + 4 + 2 = 206.
             t.BestWidth = 100;
             PictureCell(t, 0, 0, 200, 10);
         },
         206,
         -1,
         {200},
         {},
         {}},
        {"without content widths only the requests count",
         600,
         1,
         2,
         [](TRPTableItemInfo& t) {
             // With this option the 200-pixel pictures no longer push the columns out, so the
             // widths are the wanted 30 each and the table is 30 + 30 + 10 = 70 wide.
             t.Options.Include(rptoIgnoreContentWidth);
             for (int32_t c = 0; c < 2; ++c) {
                 PictureCell(t, 0, c, 200, 10);
                 t.GetCell(0, c)->BestWidth = 30;
             }
         },
         70,
         -1,
         {30, 30},
         {},
         {}},
        {"without content heights a wanted height is exact",
         600,
         1,
         1,
         [](TRPTableItemInfo& t) {
             t.Options.Include(rptoIgnoreContentHeight);
             PictureCell(t, 0, 0, 20, 80);
             // The 80-pixel picture would need more, but the row stays at the wanted 40, and 40 +
             // 4 + 2 makes a table 46 high.
             t.GetCell(0, 0)->BestHeight = 40;
         },
         600,
         46,
         {594},
         {40},
         {}},
        {"a tall merged cell grows both rows in proportion",
         600,
         2,
         2,
         [](TRPTableItemInfo& t) {
             t.Options.Include(rptoIgnoreContentHeight);
             TableTest::Merge(t, 0, 0, 2, 1);
             // The merged content of 100 runs over both rows and the 4 pixels of padding and gap
             // between them, so the rows must add up to 96. They ask for 20 and 60, and 96 split 1
             // : 3 gives 24 and 72.
             t.GetCell(0, 0)->BestHeight = 100;
             t.GetCell(0, 1)->BestHeight = 20;
             t.GetCell(1, 1)->BestHeight = 60;
         },
         600,
         106,
         {295, 295},
         {24, 72},
         {}},
        {"only the row without a cell of its own grows",
         600,
         2,
         2,
         [](TRPTableItemInfo& t) {
             t.Options.Include(rptoIgnoreContentHeight);
             TableTest::Merge(t, 0, 0, 2, 1);
             // Both columns are merged, so no cell begins in row 1. Row 0 keeps its 10 and row 1
             // takes the rest of the 96, which is 86.
             TableTest::Merge(t, 0, 1, 2, 1);
             t.GetCell(0, 0)->BestHeight = 100;
         },
         600,
         106,
         {295, 295},
         {10, 86},
         {}},
    };
    // The list is built on the first call and lives until the program ends, so the reference stays
    // valid.
    return cases;
}

} // namespace

class TableLayout : public TableTest {};

TEST_F(TableLayout, CasesOfTheRules) {
    std::ostringstream report;
    report << "case | document | width | height | column widths | row heights | column starts\n";
    for (const LayoutCase& c : Cases()) {
        // Each case starts from an empty document, which makes its table the first draw item that
        // the last check of the loop looks at.
        doc->Clear();
        doc->ClientWidth = c.DocWidth;
        TRPTableItemInfo* t = AddTable(c.Rows, c.Cols, c.Setup);
        Format(c.DocWidth);
        const TRPTableItemFormattingInfo& info = t->FormattingInfo;
        report << c.Name << " | " << c.DocWidth << " | " << info.Width << " | " << info.Height
               << " | " << Join(Values(info.ColWidths)) << " | " << Join(Values(info.RowHeights))
               << " | " << Join(Values(info.ColStarts)) << "\n";
        EXPECT_EQ(info.Width, c.Width) << c.Name;
        if (c.Height >= 0) {
            EXPECT_EQ(info.Height, c.Height) << c.Name;
        }
        EXPECT_EQ(Values(info.ColWidths), c.ColWidths) << c.Name;
        if (!c.RowHeights.empty()) {
            EXPECT_EQ(Values(info.RowHeights), c.RowHeights) << c.Name;
        }
        if (!c.ColStarts.empty()) {
            EXPECT_EQ(Values(info.ColStarts), c.ColStarts) << c.Name;
        }
        // Every cell box follows its columns and rows.
        for (int32_t r = 0; r < c.Rows; ++r)
            for (int32_t k = 0; k < c.Cols; ++k)
                if (const TRPTableCellData* cell = t->GetCell(r, k)) {
                    // Positions covered by a merged cell hold null and are passed over; a merged
                    // cell is compared with the column and row it begins in.
                    EXPECT_EQ(cell->Left, info.ColStarts.GetItem(k)) << c.Name;
                    EXPECT_EQ(cell->Top, info.RowStarts.GetItem(r)) << c.Name;
                }
        // The document's draw item is the table's size.
        EXPECT_EQ(doc->DrawLines.GetItem(0)->Width, info.Width) << c.Name;
    }
    // The checks in the loop don't end the test when they fail, so the report is written with the
    // numbers of failed cases too.
    std::filesystem::create_directories(RP_ARTIFACTS_DIR);
    std::ofstream(std::string(RP_ARTIFACTS_DIR) + "/table_layout_cases.txt") << report.str();
}

TEST_F(TableLayout, AMergedCellOverColumnsGetsTheirWidthsAndGaps) {
    TRPTableItemInfo* t = AddTable(2, 3, [](TRPTableItemInfo& t) { Merge(t, 0, 0, 1, 2); });
    Format(600);
    const TRPTableItemFormattingInfo& info = t->FormattingInfo;
    const TRPTableCellData& merged = *t->GetCell(0, 0);
    // Two contents, their paddings and the gap between them.
    EXPECT_EQ(merged.Width, info.ColWidths.GetItem(0) + info.ColWidths.GetItem(1) + 2 + 4);
    // With two columns of 195 the merged cell would be 396 wide and start at 2, so 2 + 396 + a gap
    // of 2 meets the third column at 400.
    EXPECT_EQ(merged.Left + merged.Width + 2, t->GetCell(0, 2)->Left);
    // A wide merged cell spreads its minimum over its columns.
    PictureCell(*t, 0, 0, 500, 10);
    t->Changed();
    Format(100);
    // The cell's Width includes 2 pixels of padding, so the picture's 500 must fit after taking
    // them off. The reference info follows the table's own record and therefore shows the new
    // layout.
    EXPECT_GE(t->GetCell(0, 0)->Width - 2, 500);
    EXPECT_GE(info.ColWidths.GetItem(0) + info.ColWidths.GetItem(1) + 2 + 4, 502);
}

TEST_F(TableLayout, MinimalWidthsOfEmptyCells) {
    const int32_t indented = AddPara([](TParaInfo& p) {
        p.LeftIndent = 20;
        p.RightIndent = 10;
        p.FirstIndent = 5;
    });
    TRPTableItemInfo* t = AddTable(1, 2);
    // The indents of the paragraph count although the cell has no text: 20 + 10 + 5 = 35.
    t->GetCell(0, 0)->GetItem(0)->ParaNo = indented;
    // A cell with no items at all needs no width, unlike one that holds an empty paragraph.
    t->GetCell(0, 1)->Clear();
    gui::TBitmap surface(1, 1);
    EXPECT_EQ(t->GetCell(0, 0)->GetCellContentMinWidth(nullptr, &surface.Canvas()), 35);
    EXPECT_EQ(t->GetCell(0, 1)->GetCellContentMinWidth(nullptr, &surface.Canvas()), 0);
    // Paddings (4), overhead (6) and the minima.
    EXPECT_EQ(t->GetMinWidth(nullptr, &surface.Canvas(), doc.get()), 45);
}

TEST_F(TableLayout, RowsOfEmptyCellDocumentsAreTenPixelsHigh) {
    TRPTableItemInfo* t = AddTable(2, 1);
    t->GetCell(0, 0)->Clear();
    t->GetCell(1, 0)->Clear();
    t->Changed();
    Format(600);
    EXPECT_EQ(Values(t->FormattingInfo.RowHeights), std::vector<int32_t>({10, 10}));
    // Two rows of 10, 2 pixels of padding in each and three gaps of 2 make 30.
    EXPECT_EQ(t->FormattingInfo.Height, 30);
}

TEST_F(TableLayout, AnUnchangedWidthSkipsTheLayoutUntilChanged) {
    TRPTableItemInfo* t = AddTable(1, 1);
    Format(400);
    SetCellText(*t, 0, 0, "some words to wrap");
    // Fields set directly don't tell the table that it has changed. The next Format at the same
    // 400 pixels therefore keeps the old heights, and the wanted 200 takes effect only after
    // Changed.
    t->GetCell(0, 0)->BestHeight = 200;
    Format(400);
    EXPECT_LT(t->FormattingInfo.Height, 200);
    t->Changed();
    Format(400);
    EXPECT_GE(t->FormattingInfo.Height, 200);
}

// A restyled cell text at an unchanged width: only formatting that forces
// the items' layout lays the table out again, with its cells formatted anew.
TEST_F(TableLayout, ForcedItemLayoutFollowsRestyledCellsAtAnUnchangedWidth) {
    TRPTableItemInfo* t = AddTableOfTexts(1, 1, {"some words to wrap"});
    Format(400);
    const TRPTableCellData& cell = *t->GetCell(0, 0);
    // The heights are copied as plain numbers, while cell refers to the living cell and shows each
    // later layout.
    const int32_t cellHeight = cell.LayoutHeight, tableHeight = t->FormattingInfo.Height;
    sheet.GetTextStyles().GetItem(0)->Size = 20;
    Format(400);
    EXPECT_EQ(cell.LayoutHeight, cellHeight);
    EXPECT_EQ(t->FormattingInfo.Height, tableHeight);
    doc->Format(true);
    EXPECT_GT(cell.LayoutHeight, cellHeight);
    EXPECT_GT(t->FormattingInfo.Height, tableHeight);
}

TEST_F(TableLayout, ForA600DpiPrinterLengthsAreScaled) {
    TRPTableItemInfo* t = AddTable(1, 2, [](TRPTableItemInfo& t) {
        // With contents left out of the reckoning, the wanted 48 by 16 alone decide the sizes and
        // no font can shift the numbers.
        t.Options.Include(rptoIgnoreContentWidth);
        t.Options.Include(rptoIgnoreContentHeight);
        t.BorderWidth = 1;
        t.CellBorderWidth = 1;
        for (int32_t c = 0; c < 2; ++c) {
            t.GetCell(0, c)->BestWidth = 48;
            t.GetCell(0, c)->BestHeight = 16;
        }
    });
    Format(600);
    TRPScreenDeviceInfo printer{96, 96, 600, 600};
    gui::TBitmap surface(1, 1);
    EXPECT_EQ(t->ScaleX(10), 10); // without a device the identity
    // The table keeps just a pointer to this local record, so it has to be reset before the test
    // ends and the record goes away.
    t->ResolutionInfo = &printer;
    TRPTableItemFormattingInfo info;
    // The result goes into a separate record, so the screen layout in FormattingInfo isn't the one
    // examined here.
    t->UpdateLayout(5000, info, &surface.Canvas(), true, false);
    EXPECT_EQ(t->ScaleX(10), 63); // 62.5 rounded
    // The factor is 600 / 96 = 6.25. Two columns of 48 become 300 each, the 12 pixels of borders
    // and gaps 75 and the 4 of padding 25, 700 in all.
    EXPECT_EQ(info.Width, 75 + 25 + 600);
    // Downwards the borders, gaps and padding add up to 10 pixels, scaled to 62.5 and rounded to
    // 63, and the wanted 16 becomes 100.
    EXPECT_EQ(info.Height, 63 + 100);
    EXPECT_EQ(Values(info.ColWidths), std::vector<int32_t>({300, 300}));
    EXPECT_EQ(Values(info.ColStarts), std::vector<int32_t>({25, 362}));
    t->ResolutionInfo = nullptr;
    // The minimal width scales the same way for the call only.
    EXPECT_EQ(t->GetMinWidth(&printer, &surface.Canvas(), doc.get()), 75 + 25 + 600);
    // GetMinWidth has to put back the resolution it found, or the table would go on measuring for
    // the printer.
    EXPECT_EQ(t->ResolutionInfo, nullptr);
}
