// A table in a view, driven by QTest mouse scripts: cells, rows and
// columns selected by dragging and by clicks on the outer edges, cursors
// over the borders, border drags giving pixel and percent widths and row
// heights, the guide line painted where the drag is, a percent width
// taken from a table with no width to share, and a word in a cell
// selected by a double click.
#include "richtext/table/RPTableItem.h"
#include "richtext/view/tests/RichPaneTestSupport.h"

#include "platform/gui/Bitmap.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/Controls.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

using namespace richtext;
using namespace richtext::testing;

namespace {

class TestPane : public TRichPane {
public:
    QWidget* Client() const { return ClientWidget(); }
};

class TableMouseTest : public GuiTest {
protected:
    void SetUp() override {
        pane = ShowPane<TestPane>(sheet, 500, 300);
        ASSERT_TRUE(pane);
        // Border drags change only what an editor lets change: here the
        // view stands in for one that does.
        RPTableCanChange = [](TCustomRPData&) { return true; };
    }
    void TearDown() override { RPTableCanChange = nullptr; }

    // A 3x3 table with a word in every cell; Setup runs before it is added.
    template <class F = void (*)(TRPTableItemInfo&)>
    void AddTable(F setup = [](TRPTableItemInfo&) {}) {
        auto made = TRPTableItemInfo::CreateWith(3, 3, &pane->RPData());
        made->BorderWidth = 1;
        made->CellBorderWidth = 1;
        for (int32_t r = 0; r < 3; ++r)
            for (int32_t c = 0; c < 3; ++c) {
                TRPTableCellData& cell = *made->GetCell(r, c);
                cell.Clear();
                cell.AddText("cell" + std::to_string(r) + std::to_string(c), 0, 0);
            }
        setup(*made);
        table = made.get();
        pane->AddItem("", std::move(made));
        pane->FormatDocument();
        ASSERT_TRUE(pane->GetItemCoords(0, left, top));
    }

    // Points of the table in client coordinates.
    QPoint CellCentre(int32_t r, int32_t c) const {
        const TRPTableCellData& cell = *table->GetCell(r, c);
        return {left + cell.Left + cell.Width / 2, top + cell.Top + cell.Height / 2};
    }
    // The centre of column border k (k-1 before it), or of row border k.
    int32_t ColBorder(int32_t k) const {
        int32_t start = 0, centre = 0;
        for (int32_t x = 0; x < table->GetWidth(); ++x)
            if (table->GetColBorderAt(x, start, centre) == k) return left + centre;
        return -1;
    }
    int32_t RowBorder(int32_t k) const {
        int32_t start = 0, centre = 0;
        for (int32_t y = 0; y < table->GetHeight(); ++y)
            if (table->GetRowBorderAt(y, start, centre) == k) return top + centre;
        return -1;
    }
    QWidget* W() const { return pane->Client(); }
    void Press(QPoint p, Qt::KeyboardModifiers m = {}) {
        QTest::mousePress(W(), Qt::LeftButton, m, p);
    }
    void Release(QPoint p, Qt::KeyboardModifiers m = {}) {
        QTest::mouseRelease(W(), Qt::LeftButton, m, p);
    }
    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers m = {}) {
        Press(from, m);
        QTest::mouseMove(W(), (from + to) / 2);
        QTest::mouseMove(W(), to);
        Release(to, m);
    }
    TRPCellRect Bounds() {
        TRPCellRect r{-1, -1, 0, 0};
        if (!table->GetSelectionBounds(false, r)) return {-1, -1, 0, 0};
        return r;
    }
    static std::string Text(const TRPCellRect& r) {
        return std::to_string(r.Row) + "," + std::to_string(r.Col) + " " +
               std::to_string(r.RowCount) + "x" + std::to_string(r.ColCount);
    }
    std::vector<int32_t> ColStarts() const { return table->FormattingInfo.ColStarts.Items(); }
    void Reformat() {
        pane->FormatDocument();
        ASSERT_TRUE(pane->GetItemCoords(0, left, top));
    }

    TRPStyle sheet;
    std::unique_ptr<TestPane> pane;
    TRPTableItemInfo* table = nullptr;
    int32_t left = 0, top = 0;
};

// Dragging across cells selects the rectangle between anchor and pointer;
// dragging back onto the anchor leaves no multi-cell selection; a table
// that refuses cell selection keeps none.
TEST_F(TableMouseTest, DragSelectsCells) {
    AddTable();
    ASSERT_TRUE(pane->RPData().GetOptions().Contains(rpoAllowSelection));
    Drag(CellCentre(0, 0), CellCentre(1, 2));
    EXPECT_EQ(Text(Bounds()), "0,0 2x3");
    EXPECT_TRUE(table->IsCellSelected(1, 1));
    EXPECT_FALSE(table->IsCellSelected(2, 0));
    EXPECT_TRUE(table->GetCell(1, 2)->State & rpstCellSelected);
    EXPECT_FALSE(table->GetCell(2, 2)->State & rpstCellSelected);
    EXPECT_FALSE(table->MouseSelecting);
    EXPECT_EQ(pane->RPData().MouseCaptureItem, nullptr);

    // Backwards from the bottom-right corner.
    Drag(CellCentre(2, 2), CellCentre(1, 1));
    EXPECT_EQ(Text(Bounds()), "1,1 2x2");

    Press(CellCentre(0, 1));
    QTest::mouseMove(W(), CellCentre(1, 1));
    EXPECT_TRUE(table->HasInnerSelection());
    QTest::mouseMove(W(), CellCentre(0, 1));
    EXPECT_FALSE(table->HasInnerSelection());
    EXPECT_TRUE(table->MouseSelecting);
    Release(CellCentre(0, 1));
    EXPECT_FALSE(table->HasInnerSelection());
    EXPECT_EQ(table->EditedRow, 0);
    EXPECT_EQ(table->EditedCol, 1);

    table->Options.Include(rptoNoCellSelect);
    Drag(CellCentre(0, 0), CellCentre(2, 2));
    EXPECT_FALSE(table->HasInnerSelection());
    EXPECT_FALSE(table->MouseSelecting);
}

// In a view the cell's own document takes the mouse: text dragged over in
// a cell is selected there, and the view gives it as its selected text.
TEST_F(TableMouseTest, TextInACellIsSelectedByDragging) {
    AddTable();
    const TRPTableCellData& cell = *table->GetCell(1, 1);
    const int32_t y = top + cell.Top + cell.Height / 2;
    const int32_t start = left + cell.Left + table->CellHPadding + 1;
    // From before the text into it.
    Drag({start, y}, {start + cell.DrawLines.GetItem(0)->Width / 2, y});
    EXPECT_FALSE(table->HasInnerSelection());
    ASSERT_TRUE(table->GetCell(1, 1)->SelectionExists(false, false));
    const std::string text = pane->GetSelText();
    EXPECT_FALSE(text.empty());
    EXPECT_TRUE(std::string("cell11").starts_with(text)) << text;
}

// Text selected inside a cell outside the cell selection is dropped; the
// anchor cell keeps its own.
TEST_F(TableMouseTest, CellSelectionDropsTextSelectionsOutside) {
    AddTable();
    table->GetCell(2, 2)->SetSelectionFromItems(0, 0, 1, 4);
    table->GetCell(0, 0)->SetSelectionFromItems(0, 0, 1, 4);
    ASSERT_TRUE(table->GetCell(2, 2)->SelectionExists(false, false));
    Drag(CellCentre(0, 0), CellCentre(0, 1));
    EXPECT_EQ(Text(Bounds()), "0,0 1x2");
    EXPECT_FALSE(table->GetCell(2, 2)->SelectionExists(false, false));
    EXPECT_TRUE(table->GetCell(0, 0)->SelectionExists(false, false));
}

// A double click on a word in a cell selects the word: the press that
// follows the double click neither clears the cell nor selects cells.
TEST_F(TableMouseTest, ADoubleClickSelectsTheWordInACell) {
    AddTable([](TRPTableItemInfo& t) {
        t.GetCell(0, 0)->Clear();
        t.GetCell(0, 0)->AddText("hello world", 0, 0);
    });
    ASSERT_TRUE(pane->RPData().GetOptions().Contains(rpoDblClickSelectsWord));
    const TRPTableCellData& cell = *table->GetCell(0, 0);
    const TRPDrawLineInfo& line = *cell.DrawLines.GetItem(0);
    const QPoint onWorld(left + cell.Left + line.Left + line.Width * 4 / 5,
                         top + cell.Top + line.Top + line.Height / 2);
    // As a user's double click arrives: the second press comes as the
    // double click.
    Press(onWorld);
    Release(onWorld);
    QTest::mouseDClick(W(), Qt::LeftButton, {}, onWorld);
    Release(onWorld);
    EXPECT_EQ(pane->GetSelText(), "world");
    EXPECT_FALSE(table->HasInnerSelection());
    EXPECT_EQ(pane->RPData().MouseCaptureItem, nullptr);
}

// A merged cell under the pointer widens the selection to cover it.
TEST_F(TableMouseTest, DragOverMergedCell) {
    AddTable([](TRPTableItemInfo& t) {
        (void)t.Rows->GetRow(1)->SetItem(2, nullptr);
        t.GetCell(0, 2)->RowSpan = 2;
    });
    Drag(CellCentre(2, 0), CellCentre(0, 2));
    EXPECT_EQ(Text(Bounds()), "0,0 3x3");
    Drag(CellCentre(0, 0), CellCentre(0, 2));
    EXPECT_EQ(Text(Bounds()), "0,0 2x3");
}

// The outer edges select: the left edge the row beside it, the top edge
// the column, the corner the column; the right and bottom edges select
// nothing outside an editor.
TEST_F(TableMouseTest, EdgesSelectRowsAndColumns) {
    AddTable();
    const int32_t leftEdge = ColBorder(0), topEdge = RowBorder(0);
    ASSERT_GE(leftEdge, 0);
    ASSERT_GE(topEdge, 0);
    // The corner where the edges meet, at the first column's and row's start.
    const QPoint corner(left + table->FormattingInfo.ColStarts.GetItem(0),
                        top + table->FormattingInfo.RowStarts.GetItem(0));
    int32_t start = 0, centre = 0;
    ASSERT_EQ(table->GetColBorderAt(corner.x() - left, start, centre), 0);
    ASSERT_EQ(table->GetRowBorderAt(corner.y() - top, start, centre), 0);
    const auto click = [&](QPoint p) {
        table->Deselect();
        Press(p);
        Release(p);
        return Text(Bounds());
    };
    EXPECT_EQ(click({leftEdge, CellCentre(1, 0).y()}), "1,0 1x3");
    EXPECT_EQ(click({CellCentre(0, 2).x(), topEdge}), "0,2 3x1");
    EXPECT_EQ(click(corner), "0,0 3x1");
    EXPECT_EQ(click({ColBorder(3), CellCentre(1, 0).y()}), "-1,-1 0x0");

    table->Options.Exclude(rptoColSelect);
    EXPECT_EQ(click(corner), "0,0 1x3");
    table->Options.Exclude(rptoRowSelect);
    EXPECT_EQ(click({leftEdge, CellCentre(1, 0).y()}), "-1,-1 0x0");
}

// Cursors over the edges and borders: the row and column arrows on the
// left and top edges (the left edge wins at the corner), the split cursors
// over the borders that can be dragged, in an editor only.
TEST_F(TableMouseTest, CursorsOverBorders) {
    AddTable();
    const auto at = [&](QPoint p) {
        QTest::mouseMove(W(), {1, 1}); // a move to where the pointer is would not count
        QTest::mouseMove(W(), p);
        return pane->GetCursor();
    };
    const int32_t midY = CellCentre(1, 0).y(), midX = CellCentre(0, 1).x();
    EXPECT_EQ(at({ColBorder(0), midY}), crRPSelectRow);
    EXPECT_EQ(at({midX, RowBorder(0)}), crRPSelectCol);
    EXPECT_EQ(at({ColBorder(0), RowBorder(0)}), crRPSelectRow);
    EXPECT_EQ(at({ColBorder(1), midY}), gui::crArrow);
    table->TableState |= rptsInEditor; // as in an editor's document
    EXPECT_EQ(at({ColBorder(1), midY}), gui::crHSplit);
    EXPECT_EQ(at({ColBorder(3), midY}), gui::crHSplit);
    EXPECT_EQ(at({midX, RowBorder(2)}), gui::crVSplit);
}

// Dragging a column border by 20 pixels: the column grows by 20 and,
// without Shift, the next one gives them back; with Shift only the column
// changes. A release where the press was changes nothing.
TEST_F(TableMouseTest, ColumnBorderDragInPixels) {
    AddTable();
    table->TableState |= rptsInEditor;
    const std::vector<int32_t> before = ColStarts();
    const int32_t border = ColBorder(1), y = CellCentre(1, 0).y();
    Press({border, y});
    EXPECT_TRUE(table->TableState & rptsBorderDrag);
    EXPECT_EQ(pane->RPData().MouseCaptureItem, table);
    QTest::mouseMove(W(), {border + 10, y});
    QTest::mouseMove(W(), {border + 20, y});
    EXPECT_EQ(table->ResizeLinePos, border + 20 - left);
    Release({border + 20, y});
    EXPECT_FALSE(table->TableState & rptsBorderDrag);
    EXPECT_FALSE(pane->RPData().OverlayDrawer);
    EXPECT_EQ(pane->RPData().MouseCaptureItem, nullptr);
    // Content width of column 0: the new width less padding, the cell
    // border and half the spacing.
    ASSERT_EQ(table->ResizeFromPos, before[0]);
    const int32_t wanted = (border + 20 - left) - before[0] - 2 * 1 - 1 - 2 / 2;
    EXPECT_EQ(table->GetCell(0, 0)->BestWidth, wanted);
    EXPECT_EQ(table->GetCell(2, 0)->BestWidth, wanted);
    Reformat();
    std::vector<int32_t> after = ColStarts();
    EXPECT_EQ(after[1], before[1] + 20);
    EXPECT_EQ(after[2], before[2]);

    const std::vector<int32_t> shifted = ColStarts();
    const int32_t border2 = ColBorder(2);
    Drag({border2, y}, {border2 - 15, y}, Qt::ShiftModifier);
    Reformat();
    after = ColStarts();
    EXPECT_EQ(after[2], shifted[2] - 15);

    const int32_t bestWidth = table->GetCell(0, 1)->BestWidth;
    Press({ColBorder(2), y});
    Release({ColBorder(2), y});
    EXPECT_EQ(table->GetCell(0, 1)->BestWidth, bestWidth);
}

// A column that asks for a percentage keeps doing so: the new width as a
// share of the width the columns can share, never below 1 %.
TEST_F(TableMouseTest, ColumnBorderDragInPercent) {
    AddTable([](TRPTableItemInfo& t) {
        t.SetBestWidth(400);
        for (int32_t r = 0; r < 3; ++r)
            t.GetCell(r, 0)->SetBestWidth(-30);
    });
    table->TableState |= rptsInEditor;
    const int32_t usable = table->GetWidth() - (2 * 2 + 2 * (1 + 2) + 2 * 3 * 1);
    const int32_t border = ColBorder(1), y = CellCentre(1, 0).y();
    const int32_t from = table->FormattingInfo.ColStarts.GetItem(0);
    Drag({border, y}, {border + 40, y});
    const int32_t width = border + 40 - left - from - (1 + 2 / 2);
    EXPECT_EQ(table->GetCell(1, 0)->BestWidth, -(width * 100) / usable);
    EXPECT_LT(table->GetCell(1, 0)->BestWidth, -30);

    Reformat();
    Drag({ColBorder(1), y}, {left + from - 30, y});
    EXPECT_EQ(table->GetCell(0, 0)->BestWidth, -1);
}

// A table no wider than its spacing has no width to share: a percent
// column resized there keeps its wanted width instead of dividing by 0.
TEST_F(TableMouseTest, PercentWidthWithNoUsableWidth) {
    AddTable([](TRPTableItemInfo& t) {
        for (int32_t r = 0; r < 3; ++r)
            t.GetCell(r, 1)->SetBestWidth(-20);
    });
    table->FormattingInfo.Width = 2 * 2 + 2 * (1 + 2) + 2 * 3 * 1;
    table->ResizeCol(1, 30, false);
    EXPECT_EQ(table->GetCell(0, 1)->BestWidth, -20);
    table->FormattingInfo.Width = 0;
    table->ResizeCol(1, 30, true);
    EXPECT_EQ(table->GetCell(2, 1)->BestWidth, -20);
}

// Dragging a row border down makes the row that much taller; dragging it
// above the row's top gives the row height 0 (as low as its content).
TEST_F(TableMouseTest, RowBorderDrag) {
    AddTable();
    table->TableState |= rptsInEditor;
    const std::vector<int32_t> before = table->FormattingInfo.RowStarts.Items();
    const int32_t x = CellCentre(0, 1).x(), border = RowBorder(1);
    Drag({x, border}, {x, border + 15});
    Reformat();
    std::vector<int32_t> after = table->FormattingInfo.RowStarts.Items();
    EXPECT_EQ(after[1], before[1] + 15);
    EXPECT_EQ(after[2], before[2] + 15);

    Drag({x, RowBorder(1)}, {x, top - 50});
    EXPECT_EQ(table->GetCell(0, 0)->BestHeight, 0);
    Reformat();
    EXPECT_EQ(table->FormattingInfo.RowStarts.Items(), before);
}

// The guide line is painted from the drag's state: a dotted vertical line
// at the pointer, never left of the column's start, gone after release.
TEST_F(TableMouseTest, GuideLinePainted) {
    AddTable();
    table->TableState |= rptsInEditor;
    const int32_t border = ColBorder(2), y = CellCentre(1, 0).y();
    const auto column = [&](int32_t x) {
        QImage shot = pane->Client()->grab().toImage();
        int32_t dark = 0;
        for (int32_t yy = top; yy < top + table->GetHeight(); ++yy)
            if (qGray(shot.pixel(x, yy)) < 128) ++dark;
        return dark;
    };
    const int32_t lineX = border + 25;
    const int32_t plain = column(lineX);
    Press({border, y});
    QTest::mouseMove(W(), {lineX, y});
    EXPECT_GT(column(lineX), plain + table->GetHeight() / 4);
    Release({lineX, y});
    Reformat();
    EXPECT_LT(column(lineX), plain + table->GetHeight() / 4);

    Press({ColBorder(1), y});
    QTest::mouseMove(W(), {left - 40, y});
    EXPECT_EQ(table->ResizeLinePos, table->ResizeFromPos);
    Release({left - 40, y});
}

} // namespace
