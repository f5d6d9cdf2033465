/*
 * Checks the cell arithmetic, keys and scrolling of TRPGrid, then the palette that TRPColorGrid
 * lays over such cells. Input goes to the client widget as real Qt events, and counters in the
 * grid's event handlers show which actions are reported. Colours and names are compared with
 * RPAColors(), whose names depend on the selected language.
 */
#include "richtext/actions/controls/RPGrid.h"
#include "richtext/actions/controls/RPColorGrid.h"
#include "richtext/actions/lang/RPALanguages.h"

#include "ControlTestSupport.h"

#include <QTest>

using namespace richtext;
using namespace gui;

namespace {

class GridTest : public ControlTest {};

TEST_F(GridTest, CountsBelowOneAreRefusedWithTheirTexts) {
    TRPGrid grid;
    const struct {
        void (TRPCustomGrid::*Set)(int32_t);
        const char* Text;
    } cases[] = {{&TRPCustomGrid::SetColCount, "Incorrect ColCount value 0"},
                 {&TRPCustomGrid::SetRowCount, "Incorrect RowCount value 0"},
                 {&TRPCustomGrid::SetRowsVisible, "Incorrect RowsVisible value 0"}};
    for (const auto& c : cases) {
        try {
            (grid.*c.Set)(0);
            ADD_FAILURE() << c.Text;
        } catch (const rtl::Exception& e) {
            EXPECT_STREQ(e.what(), c.Text);
        }
    }
    // A refused count leaves the default in place.
    EXPECT_EQ(grid.GetColCount(), 10);
}

TEST_F(GridTest, CellGeometryAndTheFirstPixelColumn) {
    TRPGrid grid; // 10 x 10 cells of 16 with 1-pixel lines
    // Ten cells of 16 and the nine lines between them make 169. Cells repeat every 17 pixels, so
    // column 2 starts at 34 and row 3 at 51; right and bottom are exclusive.
    EXPECT_EQ(grid.ClientWidth(), 169);
    EXPECT_EQ(grid.ClientHeight(), 169);
    const TRect r = grid.CellRect(2, 3);
    EXPECT_EQ(r, (TRect{34, 51, 50, 67}));
    // A cell takes the points after its left and top edges: the first
    // pixel column and row belong to no cell.
    const struct {
        // The expected cells follow (x - 1) / 17 rounded down: 17 still gives column 0 although
        // CellRect starts column 1 there, 18 gives 1, and 0 gives -1.
        int32_t x, y, col, row;
    } points[] = {{0, 0, -1, -1}, {1, 1, 0, 0},     {17, 16, 0, 0},
                  {18, 18, 1, 1}, {168, 168, 9, 9}, {0, 40, -1, 2}};
    for (const auto& p : points) {
        int32_t c = 0, row = 0;
        grid.PointToCell(p.x, p.y, c, row);
        EXPECT_EQ(c, p.col) << p.x << "," << p.y;
        EXPECT_EQ(row, p.row) << p.x << "," << p.y;
    }
    // A click there changes only the row.
    grid.SelectCell(3, 0);
    int selects = 0;
    // Attached after SelectCell, so only the click is counted. Column 3 was chosen beforehand
    // because a column reset to 0 would then show.
    grid.OnSelectCell = [&](TRPCustomGrid&) { ++selects; };
    QTest::mouseClick(grid.ClientWidget(), Qt::LeftButton, {}, QPoint(0, 40));
    EXPECT_EQ(grid.GetCol(), 3);
    EXPECT_EQ(grid.GetRow(), 2);
    EXPECT_EQ(selects, 1);
}

TEST_F(GridTest, KeysAndScrollingFollowTheirRules) {
    TRPGrid grid;
    grid.SetRowCount(20); // 10 visible: a scroll bar
    int selects = 0, topChanges = 0;
    grid.OnSelectCell = [&](TRPCustomGrid&) { ++selects; };
    grid.OnTopLeftChanged = [&](TRPCustomGrid&) { ++topChanges; };
    EXPECT_TRUE(grid.ScrollBarVisible(sbVertical));

    QWidget* client = grid.ClientWidget();
    // With both modifiers End acts within the row: the column goes to 9 and the row stays.
    QTest::keyClick(client, Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(grid.GetCol(), 9);
    EXPECT_EQ(grid.GetRow(), 0) << "Ctrl with Shift is not Ctrl alone";
    QTest::keyClick(client, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(grid.GetRow(), 19);
    EXPECT_EQ(grid.GetTopRow(), 10);
    QTest::keyClick(client, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(grid.GetCol(), 0);
    EXPECT_EQ(grid.GetRow(), 0);
    EXPECT_EQ(grid.GetTopRow(), 0);
    EXPECT_EQ(selects, 3);

    grid.ScrollTo(5);
    EXPECT_EQ(grid.GetRow(), 5) << "the selection follows into view";
    // Asks for row 15, but the last possible top row is 20 - 10 = 10.
    grid.ScrollTo(5 + grid.GetRowsVisible()); // a page down from 5
    EXPECT_EQ(grid.GetTopRow(), 10) << "not beyond RowCount - RowsVisible";
    grid.ScrollTo(-3);
    EXPECT_EQ(grid.GetTopRow(), 0);
    // One for each ScrollTo. Ctrl+End and Ctrl+Home moved the top row as well, from 0 to 10 and
    // back, without adding to the count.
    EXPECT_EQ(topChanges, 3);
}

class ColorGridTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        // Palette names come with a selection, so a known language is selected before a grid is
        // built.
        RPASelectLanguage("English (US)");
    }
};

TEST_F(ColorGridTest, SizeAndChosenColours) {
    TRPColorGrid grid;
    EXPECT_EQ(grid.ClientWidth(), 144);
    EXPECT_EQ(grid.ClientHeight(), 114);
    grid.SetFirstColor(clRed);
    int changes = 0;
    grid.OnColorChange = [&](TRPColorGrid&) { ++changes; };

    // Row 0 holds the first colour and the palette follows in rows of eight: index 9 is 8 + 1, so
    // row 2, column 1.
    const TRPAColorInfo& tenth = RPAColors()[9];
    grid.SetChosenColor(tenth.Color);
    EXPECT_EQ(grid.GetCol(), 1);
    EXPECT_EQ(grid.GetRow(), 2);
    EXPECT_EQ(grid.GetChosenColor(), tenth.Color);
    EXPECT_EQ(grid.GetChosenColorName(), tenth.Name);

    grid.SetChosenColor(0x030201); // RGB 1, 2, 3: not in the palette
    // While indeterminate the grid answers with its first colour and that colour's name, so only
    // GetIndeterminate tells this state from a real choice of the first colour.
    EXPECT_TRUE(grid.GetIndeterminate());
    EXPECT_EQ(grid.GetChosenColor(), clRed);
    EXPECT_EQ(grid.GetChosenColorName(), "Default");

    grid.SetChosenColor(clRed);
    EXPECT_FALSE(grid.GetIndeterminate());
    EXPECT_EQ(grid.GetRow(), 0);
    // Three calls of SetChosenColor gave two reports, so the event does not come once per call.
    EXPECT_EQ(changes, 2);
}

TEST_F(ColorGridTest, AClickSelectsAndRepaintsAtOnce) {
    TRPColorGrid grid;
    int changes = 0;
    grid.OnColorChange = [&](TRPColorGrid&) { ++changes; };
    const TRect cell = grid.CellRect(3, 2);
    QTest::mouseClick(grid.ClientWidget(), Qt::LeftButton, {}, QPoint(cell.Left + 5, cell.Top + 5));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(grid.GetChosenColor(), RPAColors()[11].Color);
    const QImage picture = Picture(grid);
    // From the left edge inwards: the highlight frame, a gap in the window colour, then the colour
    // itself. Palette colours are plain RGB and need no ColorToRGB.
    EXPECT_EQ(PixelAt(picture, cell.Left, cell.Top + 5), ColorToRGB(clHighlight));
    EXPECT_EQ(PixelAt(picture, cell.Left + 2, cell.Top + 5), ColorToRGB(clWindow));
    EXPECT_EQ(PixelAt(picture, cell.Left + 8, cell.Top + 8), RPAColors()[11].Color);
}

} // namespace
