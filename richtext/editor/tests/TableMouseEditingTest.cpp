// A table in an editor driven with the mouse as a user drives it: border
// drags resize a column or a row as one undo step each (a read-only editor
// keeps its sizes), an open cell editor shows what lies behind a
// see-through cell, and a selection dragged out of an open cell goes on
// as a selection of cells.
#include "EditTestSupport.h"

#include "platform/gui/Bitmap.h"
#include "richtext/editor/RPTableInplaceEdit.h"
#include "richtext/table/RPTableCell.h"
#include "richtext/table/RPTableItem.h"

#include <QApplication>
#include <QTest>

using namespace richtext;
using namespace richtext::testing;

namespace {

class TableMouseEditing : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        editor->SetBounds(0, 0, 400, 300);
        editor->SetVisible(true);
        Data().AddText("before", 0, 0);
        auto made = TRPTableItemInfo::CreateWith(2, 3, &Data());
        made->BorderWidth = 1;
        made->CellBorderWidth = 1;
        made->CellVPadding = 6;
        table = made.get();
        for (int32_t r = 0; r < 2; ++r)
            for (int32_t c = 0; c < 3; ++c) {
                table->GetCell(r, c)->Clear();
                table->GetCell(r, c)->AddText("c" + std::to_string(r) + std::to_string(c), 0, 0);
            }
        made->ParaNo = 0;
        Data().AddItem({}, std::move(made));
        Data().AddText("after", 0, 0);
        editor->FormatDocument();
        editor->Modified = false;
    }

    static void Pump() {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }
    QWidget* W() const { return editor->ClientWidget(); }
    gui::TPoint Origin() {
        int32_t left = 0, top = 0;
        EXPECT_TRUE(Data().GetItemClientCoords(1, left, top));
        return {left, top};
    }
    QPoint CellCentre(int32_t Row, int32_t Col) {
        const TRPTableCellData& cell = *table->GetCell(Row, Col);
        return {Origin().X + cell.Left + cell.Width / 2, Origin().Y + cell.Top + cell.Height / 2};
    }
    // The centre of column border K (after column K-1) in client x, or of
    // row border K in client y.
    int32_t ColBorder(int32_t K) {
        int32_t start = 0, centre = 0;
        for (int32_t x = 0; x < table->GetWidth(); ++x)
            if (table->GetColBorderAt(x, start, centre) == K) return Origin().X + centre;
        return -1;
    }
    int32_t RowBorder(int32_t K) {
        int32_t start = 0, centre = 0;
        for (int32_t y = 0; y < table->GetHeight(); ++y)
            if (table->GetRowBorderAt(y, start, centre) == K) return Origin().Y + centre;
        return -1;
    }
    void Drag(QWidget* Widget, QPoint From, QPoint To) {
        QTest::mousePress(Widget, Qt::LeftButton, {}, From);
        QTest::mouseMove(Widget, (From + To) / 2);
        QTest::mouseMove(Widget, To);
        QTest::mouseRelease(Widget, Qt::LeftButton, {}, To);
        Pump();
    }
    TRPTableInplaceEdit* CellEditor() {
        return dynamic_cast<TRPTableInplaceEdit*>(editor->GetInplaceEditor());
    }
    void ClickCell(int32_t Row, int32_t Col) {
        QTest::mouseClick(W(), Qt::LeftButton, {}, CellCentre(Row, Col));
        Pump();
    }
    // The editor's pixel at a client point as painted now.
    static QRgb Pixel(gui::TWinControl& Control, int32_t X, int32_t Y) {
        return Control.ClientWidget()->grab().toImage().pixel(X, Y);
    }

    TRPTableItemInfo* table = nullptr;
};

// A dragged column border widens its column at once (the document is laid
// out again) and the next column gives the pixels back; a dragged row
// border makes its row taller. Each is one undo step, and undo gives the
// document's bytes and layout back. The editor's handler hears of both.
TEST_F(TableMouseEditing, BorderDragsResizeAsOneUndoStepEach) {
    std::vector<std::pair<int32_t, int32_t>> resized;
    editor->OnItemResize = [&](TCustomRichPaneEdit&, TCustomRPFormattedData&, int32_t ItemNo,
                               int32_t Val1, int32_t Val2) {
        EXPECT_EQ(ItemNo, 1);
        resized.emplace_back(Val1, Val2);
    };
    const std::string rpf = Rpf(*editor);
    const std::vector<int32_t> cols = table->FormattingInfo.ColStarts.Items();
    const std::vector<int32_t> rows = table->FormattingInfo.RowStarts.Items();
    const int32_t y = CellCentre(1, 0).y();
    Drag(W(), {ColBorder(1), y}, {ColBorder(1) + 20, y});
    std::vector<int32_t> now = table->FormattingInfo.ColStarts.Items();
    EXPECT_EQ(now[1], cols[1] + 20);
    EXPECT_EQ(now[2], cols[2]);
    EXPECT_EQ(Data().UndoList.Count(), 1);
    EXPECT_TRUE(editor->Modified);
    editor->Undo();
    EXPECT_EQ(Rpf(*editor), rpf);
    EXPECT_EQ(table->FormattingInfo.ColStarts.Items(), cols);

    const int32_t x = CellCentre(0, 1).x();
    Drag(W(), {x, RowBorder(1)}, {x, RowBorder(1) + 15});
    EXPECT_EQ(table->FormattingInfo.RowStarts.Items()[1], rows[1] + 15);
    EXPECT_EQ(Data().UndoList.Count(), 1); // the column step went to redo
    editor->Undo();
    EXPECT_EQ(Rpf(*editor), rpf);
    EXPECT_EQ(table->FormattingInfo.RowStarts.Items(), rows);
    EXPECT_EQ(resized, (std::vector<std::pair<int32_t, int32_t>>{{1, 0}, {0, 0}}));
}

TEST_F(TableMouseEditing, AReadOnlyEditorKeepsItsSizes) {
    editor->SetReadOnly(true);
    const std::string rpf = Rpf(*editor);
    const int32_t y = CellCentre(1, 0).y();
    Drag(W(), {ColBorder(2), y}, {ColBorder(2) - 12, y});
    EXPECT_EQ(Rpf(*editor), rpf);
    EXPECT_EQ(Data().UndoList.Count(), 0);
}

// An open cell shows what lies behind it: the table's picture behind a
// cell of no colour (the editor's own colour before), the outer editor's
// picture behind a table of no colour either, and a cell's own colour.
TEST_F(TableMouseEditing, AnOpenCellShowsWhatLiesBehindIt) {
    gui::TBitmap red(8, 8);
    red.Canvas().Brush.Color = gui::clRed;
    red.Canvas().FillRect({0, 0, 8, 8});
    gui::TBitmap lime(8, 8);
    lime.Canvas().Brush.Color = gui::clLime;
    lime.Canvas().FillRect({0, 0, 8, 8});
    table->SetBackgroundImage(&red);
    table->SetBackgroundStyle(rpbsStretched);
    table->GetCell(0, 2)->Color = gui::clBlue;
    editor->FormatDocument();
    const auto corner = [&](int32_t Row, int32_t Col) {
        ClickCell(Row, Col);
        TRPTableInplaceEdit* cell = CellEditor();
        EXPECT_NE(cell, nullptr);
        // The bottom-right corner lies below and beside the cell's text.
        return cell ? Pixel(*cell, cell->GetWidth() - 3, cell->GetHeight() - 3) : QRgb(0);
    };
    EXPECT_EQ(corner(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(corner(0, 2), qRgb(0, 0, 255));

    table->SetBackgroundImage(nullptr);
    table->Color = gui::clNone;
    editor->Background().AssignImage(&lime);
    editor->Background().Style = bsTiled;
    editor->FormatDocument();
    EXPECT_EQ(corner(1, 1), qRgb(0, 255, 0));
}

// When the view's background stays put while its content scrolls, an open
// see-through cell is repainted after every scroll: it moved with the
// content, what shows through it did not. A cell of its own colour, or a
// background that scrolls along, needs no repaint.
TEST_F(TableMouseEditing, AFixedBackgroundRepaintsASeeThroughCellAfterAScroll) {
    struct TPaintCounter : QObject {
        int Paints = 0;
        bool eventFilter(QObject*, QEvent* Event) override {
            if (Event->type() == QEvent::Paint) ++Paints;
            return false;
        }
    };
    table->Color = gui::clNone;
    table->GetCell(0, 2)->Color = gui::clBlue;
    editor->SetBounds(0, 0, 400, 60); // shorter than the document
    editor->FormatDocument();
    W()->window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(W()->window()));
    const auto paintsAfterScroll = [&](int32_t Row, int32_t Col, bool FixedBackground) {
        ClickCell(Row, Col);
        TRPTableInplaceEdit* cell = CellEditor();
        EXPECT_NE(cell, nullptr);
        if (!cell) return -1;
        TPaintCounter counter;
        cell->ClientWidget()->installEventFilter(&counter);
        editor->FullRedraw = FixedBackground;
        editor->SetVScrollPos(editor->VScrollPos == 0 ? 2 : 0, false);
        cell->ClientWidget()->removeEventFilter(&counter);
        return counter.Paints;
    };
    EXPECT_GT(paintsAfterScroll(0, 0, true), 0);
    EXPECT_EQ(paintsAfterScroll(0, 0, false), 0);
    EXPECT_EQ(paintsAfterScroll(0, 2, true), 0) << "the cell has a colour of its own";
}

// Dragging from inside the open cell into the next one paints the open
// cell as selected while the button is down; releasing closes the editor
// and leaves both cells selected.
TEST_F(TableMouseEditing, ADragOutOfAnOpenCellSelectsTheNextCell) {
    ClickCell(0, 0);
    TRPTableInplaceEdit* cell = CellEditor();
    ASSERT_NE(cell, nullptr);
    cell->CreationClickTime = 0; // the press is no double click
    QWidget* inside = cell->ClientWidget();
    // The pointer stays with the editor it was pressed in: its points
    // beyond its right edge lie in the next cell.
    const QPoint from(4, cell->GetHeight() / 2);
    const QPoint next = CellCentre(0, 1) - QPoint(cell->GetLeft(), cell->GetTop());
    QTest::mousePress(inside, Qt::LeftButton, {}, from);
    QTest::mouseMove(inside, from + QPoint(6, 0));
    QTest::mouseMove(inside, next);
    EXPECT_TRUE(table->HasInnerSelection());
    EXPECT_TRUE(cell->EditData().State & rpstAllSelected);
    EXPECT_EQ(cell->Color, sheet.SelColor);
    QTest::mouseRelease(inside, Qt::LeftButton, {}, next);
    Pump();
    EXPECT_EQ(CellEditor(), nullptr);
    TRPCellRect bounds{-1, -1, 0, 0};
    ASSERT_TRUE(table->GetSelectionBounds(false, bounds));
    EXPECT_EQ(std::vector<int32_t>({bounds.Row, bounds.Col, bounds.RowCount, bounds.ColCount}),
              std::vector<int32_t>({0, 0, 1, 2}));
    EXPECT_TRUE(table->IsCellSelected(0, 0));
    EXPECT_TRUE(table->IsCellSelected(0, 1));
    EXPECT_FALSE(table->IsCellSelected(1, 0));

    // A drag that stays inside the cell selects text and keeps it open.
    ClickCell(1, 1);
    ASSERT_NE(CellEditor(), nullptr);
    CellEditor()->CreationClickTime = 0;
    Drag(CellEditor()->ClientWidget(), {2, CellEditor()->GetHeight() / 2},
         {14, CellEditor()->GetHeight() / 2});
    ASSERT_NE(CellEditor(), nullptr);
    EXPECT_FALSE(table->HasInnerSelection());
    EXPECT_FALSE(CellEditor()->EditData().State & rpstAllSelected);
}

} // namespace

// What happens in an open cell reaches the editor holding the table as its
// own events: a hyperlink clicked in the cell (hyperlinks are live in a
// read-only editor) raises that editor's hyperlink and click events, the
// hyperlink's number one it can look up; a press and a release raise its
// document mouse events with the table's item, and a mouse move its move
// handler, each at its own client point.
TEST_F(TableMouseEditing, EventsInAnOpenCellAreTheOuterEditors) {
    const int32_t link = sheet.GetTextStyles().Count();
    sheet.GetTextStyles().Add()->Jump = true;
    table->GetCell(0, 1)->Clear();
    table->GetCell(0, 1)->AddText("link", link, 0);
    table->GetCell(0, 1)->GetItem(0)->Tag.Text = "https://example.org/";
    editor->FormatDocument();
    editor->SetReadOnly(true);
    std::vector<std::string> jumps;
    editor->OnJump = [&](TCustomRichPane& Sender, int32_t Id) {
        EXPECT_EQ(&Sender, editor.get());
        TCustomRPFormattedData* data = nullptr;
        int32_t itemNo = -1;
        ASSERT_TRUE(Sender.RPData().GetJumpLocation(Id, data, itemNo));
        jumps.push_back(data->GetItemTag(itemNo).Text);
    };
    std::vector<std::string> seen;
    editor->OnMouseMove = [&](gui::TCustomControl& Sender, gui::TShiftState, int32_t X, int32_t Y) {
        EXPECT_EQ(&Sender, editor.get());
        seen.push_back("move " + std::to_string(X) + "," + std::to_string(Y));
    };
    const auto documentEvent = [&](const char* What) {
        return [&, What](TCustomRichPane& Sender, gui::TMouseButton, gui::TShiftState,
                         int32_t ItemNo, int32_t X, int32_t Y) {
            EXPECT_EQ(&Sender, editor.get());
            seen.push_back(std::string(What) + " " + std::to_string(ItemNo) + " " +
                           std::to_string(X) + "," + std::to_string(Y));
        };
    };
    editor->OnRPMouseDown = documentEvent("down");
    editor->OnRPMouseUp = documentEvent("up");

    ClickCell(0, 1);
    TRPTableInplaceEdit* cell = CellEditor();
    ASSERT_NE(cell, nullptr);
    cell->CreationClickTime = 0;
    seen.clear();
    const QPoint onLink(4, cell->GetHeight() / 2);
    // A point of the cell editor in the outer editor's client area.
    const auto outer = [&](QPoint P) {
        return std::to_string(cell->GetLeft() + P.x()) + "," +
               std::to_string(cell->GetTop() + P.y());
    };
    int clicks = 0;
    editor->OnClick = [&](gui::TCustomControl& Sender) {
        EXPECT_EQ(&Sender, editor.get());
        ++clicks;
    };
    QTest::mouseClick(cell->ClientWidget(), Qt::LeftButton, {}, onLink);
    EXPECT_TRUE(jumps.empty()); // raised once the click is over
    Pump();
    EXPECT_EQ(jumps, std::vector<std::string>{"https://example.org/"});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(seen, (std::vector<std::string>{"down 1 " + outer(onLink), "up 1 " + outer(onLink)}));

    seen.clear();
    const QPoint from(cell->GetWidth() - 4, onLink.y()), to = from - QPoint(2, 0);
    QTest::mousePress(cell->ClientWidget(), Qt::LeftButton, {}, from);
    QTest::mouseMove(cell->ClientWidget(), to);
    QTest::mouseRelease(cell->ClientWidget(), Qt::LeftButton, {}, to);
    EXPECT_EQ(seen, std::vector<std::string>{"move " + outer(to)});
    Pump();
}

// The application may refuse a click's editing, which a reopening after a
// layout change does not ask about; an editor over a cell taller than
// 10000 pixels is cut there and scrolls; clearing the document closes the
// editor as part of the clearing.
TEST_F(TableMouseEditing, OpeningRulesAndClosingWhileClearing) {
    ClickCell(0, 0);
    ASSERT_NE(CellEditor(), nullptr);
    table->OnCellEditing = [](TRPTableItemInfo&, int32_t, int32_t, bool, bool& Allow) {
        Allow = false;
    };
    table->CloseEditorForReformat();
    table->ReopenEditorAfterReformat();
    ASSERT_NE(CellEditor(), nullptr);
    table->DestroyEditor(true);
    ClickCell(0, 1);
    EXPECT_EQ(CellEditor(), nullptr);
    table->OnCellEditing = nullptr;

    table->GetCell(1, 2)->SetBestHeight(12000);
    table->Changed();
    editor->FormatDocument();
    ClickCell(1, 2);
    ASSERT_NE(CellEditor(), nullptr);
    EXPECT_EQ(CellEditor()->GetHeight(), 10000);
    EXPECT_TRUE(CellEditor()->Scrollable);

    std::vector<bool> ends;
    table->OnCellEndEdit = [&](TRPTableItemInfo&, int32_t, int32_t, bool Clearing) {
        ends.push_back(Clearing);
    };
    editor->Clear();
    EXPECT_EQ(ends, std::vector<bool>{true});
}
