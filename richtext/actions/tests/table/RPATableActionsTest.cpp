// The table actions on an editor: a table inserted through the action
// (its look, equal column widths, editing in the first cell), every grid
// operation through its action as one undo step that undo and redo take
// back and forth exactly, the enabling and checked states, the questions
// the actions ask (rows to add, how to split), the size picker, the grid
// switch, and the RTF of a table made this way as LibreOffice reads it.
#include "richtext/editor/tests/EditTestSupport.h"

#include "platform/gui/Beep.h"
#include "platform/gui/Forms.h"
#include "richtext/actions/controls/RPGrid.h"
#include "richtext/actions/controls/RPSpinEdit.h"
#include "richtext/actions/dialogs/RPInsTableForm.h"
#include "richtext/actions/dialogs/RPIntegerForm.h"
#include "richtext/actions/dialogs/RPSplitForm.h"
#include "richtext/actions/dialogs/RPTableSizeForm.h"
#include "richtext/actions/framework/RPAControlPanel.h"
#include "richtext/actions/table/RPAInsertTableAction.h"
#include "richtext/actions/table/RPATableCellActions.h"
#include "richtext/interchange/RPWriterHooks.h"
#include "richtext/model/tests/RPToolTestSupport.h"
#include "richtext/table/RPTableItem.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <memory>

using namespace richtext;
using namespace richtext::testing;
namespace fs = std::filesystem;

namespace {

// The grid row by row: "o" a cell of one slot, "RxC" a merged cell, "-"
// a covered slot; rows end with "|".
std::string Grid(const TRPTableItemInfo& Table) {
    std::string out;
    for (int32_t r = 0; r < Table.GetRowCount(); ++r) {
        const TRPTableRow& row = *Table.Rows->GetRow(r);
        for (int32_t c = 0; c < row.Count(); ++c) {
            // A merged cell is stored in its top left slot; the other slots it covers hold null.
            const TRPTableCellData* cell = row.GetCell(c);
            if (!cell)
                out += "-";
            else if (cell->RowSpan == 1 && cell->ColSpan == 1)
                out += "o";
            else
                out += std::to_string(cell->RowSpan) + "x" + std::to_string(cell->ColSpan);
            out += c + 1 < row.Count() ? " " : "|";
        }
    }
    return out;
}

// Gives each test an editor with the text "before" and the caret at offset 6, and the helpers to
// insert a table, run an action and compare the document before and after it. The table is looked
// up again through Table(), since an action or an undo can take it out of the document.
class TableActions : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        gui::SetBeepHandler([](uint32_t) {});
        Start({"before"}, 0, 6);
    }
    void TearDown() override {
        // Both handlers are global and a modal handler may refer to locals of the finished test,
        // so they are taken out before the next test starts.
        gui::SetModalHandler(nullptr);
        gui::SetBeepHandler(nullptr);
        EditorTest::TearDown();
    }
    // A table inserted at the caret through the action, its cells named
    // "rc" (row and column), not yet edited.
    TRPTableItemInfo* Insert(int32_t Rows, int32_t Cols) {
        TrvActionInsertTable action;
        EXPECT_TRUE(action.InsertTable(*editor, Rows, Cols, 0));
        TRPTableItemInfo* table = Table();
        // Inserting through the action opens an editor in the first cell. It is closed first,
        // because the loop below rewrites the cells directly.
        table->DestroyEditor(true);
        for (int32_t r = 0; r < Rows; ++r)
            for (int32_t c = 0; c < Cols; ++c) {
                TRPTableCellData& cell = *table->GetCell(r, c);
                cell.Clear();
                cell.AddText(std::to_string(r) + std::to_string(c), 0, 0);
            }
        // The cells were filled behind the table's back, so the table is told and the document
        // formatted anew before anything relies on its layout.
        table->Changed();
        editor->FormatDocument();
        Data().SetCaretAtItem(table->GetOwnItemNo(), 0);
        // The insertion itself is forgotten here. CheckOneStep expects exactly one entry, which
        // must then come from the action under test.
        Data().UndoList.Clear();
        Data().RedoList.Clear();
        return table;
    }
    // Answers the first table among the items of the main document, or null; a table nested in a
    // cell is not found.
    TRPTableItemInfo* Table() {
        for (int32_t i = 0; i < Data().GetItemCount(); ++i)
            if (auto* table = dynamic_cast<TRPTableItemInfo*>(Data().GetItem(i))) return table;
        return nullptr;
    }
    // The document, the grid of its table (or "no table") and the texts
    // of its cells.
    std::string State() {
        // Texts are read from the table's cells and not from an open cell editor, so tests that
        // edit a cell close its editor before comparing.
        TRPTableItemInfo* table = Table();
        std::string out = Dump(Data()) + " / " + (table ? Grid(*table) : "no table");
        if (table)
            table->Rows->ForEachCell([&](TRPTableCellData& Cell, int32_t, int32_t) {
                out += " [";
                for (int32_t i = 0; i < Cell.GetItemCount(); ++i)
                    out += Cell.GetRawItemText(i) + (i + 1 < Cell.GetItemCount() ? "," : "");
                out += "]";
            });
        return out;
    }
    // Runs the action as a tool button does; answers whether it ran.
    bool Run(gui::TAction& Action) {
        // The editor is set as the control and also passed as the target. An action that is no
        // TrvAction has no control to set and gets just the target.
        if (auto* action = dynamic_cast<TrvAction*>(&Action)) action->SetControl(editor.get());
        return Action.Execute(editor.get());
    }
    bool Enabled(TrvAction& Action) {
        Action.SetControl(editor.get());
        // The enabled and checked states are computed by Update, so GetChecked too is meaningful
        // only after this call.
        Action.Update(editor.get());
        return Action.GetEnabled();
    }
    // The action ran as one step: undo gives back the state and the RPF
    // bytes of before, redo those of after.
    void CheckOneStep(const std::string& BeforeState, const std::string& BeforeRpf) {
        // The state after the action is recorded before the undo, since redo is measured against
        // it. State shows the grid and texts; the RPF bytes also catch attributes that State
        // leaves out, such as alignment and borders.
        const std::string afterState = State(), afterRpf = Rpf(*editor);
        ASSERT_EQ(Data().UndoList.Count(), 1);
        // The undo list is used directly, which bypasses the editor, so the document has to be
        // formatted again after each direction.
        Data().UndoList.Undo(Data());
        editor->FormatDocument();
        EXPECT_EQ(State(), BeforeState);
        EXPECT_EQ(Rpf(*editor), BeforeRpf);
        Data().RedoList.Redo(Data());
        editor->FormatDocument();
        EXPECT_EQ(State(), afterState);
        EXPECT_EQ(Rpf(*editor), afterRpf);
    }
    // Answers a modal dialog of class D through Fill, then with Result.
    template <class D> void Answer(std::function<void(D&)> Fill, int32_t Result) {
        // Fill and Result are copied into the handler, which stays installed after this function
        // returns. Whatever Fill itself captures by reference must live until the dialog has been
        // answered. The handler remains until another replaces it, so later dialogs get the same
        // answer.
        gui::SetModalHandler([Fill, Result](gui::TForm& Form) {
            auto* dialog = dynamic_cast<D*>(&Form);
            EXPECT_NE(dialog, nullptr) << "another dialog";
            if (dialog) Fill(*dialog);
            return Result;
        });
    }
};

TEST_F(TableActions, InsertedTableTakesTheActionsLookAndEditsItsFirstCell) {
    TrvActionInsertTable action;
    action.ColCount = 3;
    action.CellPadding = 4;
    action.HeadingRowCount = 1;
    TRPTableItemInfo* seen = nullptr;
    // The event receives the table while it is being inserted; the check below shows that this
    // very object ends up in the document.
    action.OnInserting = [&](TrvActionInsertTable&, TRPTableItemInfo& Table) { seen = &Table; };
    ASSERT_TRUE(action.InsertTable(*editor, 2, 3, 0));
    TRPTableItemInfo* table = Table();
    ASSERT_EQ(table, seen);
    EXPECT_EQ(Grid(*table), "o o o|o o o|");
    EXPECT_EQ(table->BorderWidth, 1);
    EXPECT_EQ(table->BorderStyle, rptbColor);
    EXPECT_EQ(table->CellBorderStyle, rptbColor);
    EXPECT_EQ(table->Color, gui::clNone);
    EXPECT_EQ(table->GetCellPadding(), 4);
    EXPECT_EQ(table->HeadingRowCount, 1);
    int32_t row = -1, col = -1;
    // Inserting leaves the user in the first cell: the table has an open editor and reports its
    // place through the two arguments.
    EXPECT_NE(table->GetOpenCellEditor(row, col), nullptr);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(col, 0);
    // One step to take the table away again.
    editor->Undo();
    table->DestroyEditor(true);
    Data().UndoList.Undo(Data());
    EXPECT_EQ(Table(), nullptr);
}

TEST_F(TableActions, EqualColumnWidthsShareTheDocumentAndStayPositive) {
    struct Case {
        int32_t width, cols, expected;
    };
    // The default look: cell spacing 2, border 1 with spacing 2, cell
    // borders 1; 500 pixels for 3 columns give (500 - 4 - 6 - 6) / 3.
    for (const Case& c : {Case{500, 3, 161}, Case{20, 4, 1}, Case{0, 2, 1}, Case{-10, 1, 1}}) {
        // For 500 pixels and 3 columns 484 are left, and 484 / 3 is cut to 161. For 20 pixels and
        // 4 columns the spacing takes 6, the table border 6 and the cell borders 8, so nothing is
        // left and each cell gets the minimum of 1. Zero and negative widths end there too.
        TrvActionInsertTable action;
        auto table = TRPTableItemInfo::CreateWith(2, c.cols, &Data());
        // The look has to be applied before the widths are computed, because spacing and borders
        // are subtracted from the width.
        action.ApplyTableProperties(*table, 0);
        TrvActionInsertTable::SetEqualColumnWidths(*table, c.width);
        for (int32_t r = 0; r < 2; ++r)
            for (int32_t col = 0; col < c.cols; ++col)
                EXPECT_EQ(table->GetCell(r, col)->BestWidth, c.expected) << c.width;
    }
    // A table of its own width keeps its cells automatic.
    TrvActionInsertTable action;
    auto fixed = TRPTableItemInfo::CreateWith(1, 2, &Data());
    action.ApplyTableProperties(*fixed, 300);
    TrvActionInsertTable::SetEqualColumnWidths(*fixed, 500);
    // The table was given a width of 300, so the 500 is ignored and 0 stands for an automatic cell
    // width.
    EXPECT_EQ(fixed->GetCell(0, 0)->BestWidth, 0);
}

TEST_F(TableActions, InsertingIntoANarrowEditorGivesCellsAWidth) {
    // Thirty pixels for five columns leave almost nothing after spacing and borders, so the widths
    // fall to the minimum.
    editor->SetBounds(0, 0, 30, 300);
    editor->FormatDocument();
    TrvActionInsertTable action;
    ASSERT_TRUE(action.InsertTable(*editor, 1, 5, 0));
    EXPECT_EQ(Table()->GetCell(0, 4)->BestWidth, 1);
}

// Each grid operation through its action, from a 3 x 3 table with the
// given cells selected: the grid after it, and undo and redo of it.
TEST_F(TableActions, GridOperationsUndoAndRedoInOneStep) {
    // A null grid means that the table must be gone afterwards. The action comes from a factory,
    // so each case runs a fresh object with no state from an earlier one.
    struct Case {
        const char* name;
        std::function<std::unique_ptr<TrvAction>()> make;
        TRPCellRect selection;
        const char* grid;
    };
    // The members are row, column, number of rows and number of columns: lastRow is the single
    // cell in row 2, column 0, and twoRows is rows 0 and 1 over all three columns.
    const TRPCellRect middle{1, 1, 1, 1}, lastRow{2, 0, 1, 1}, block{0, 0, 2, 2},
        twoRows{0, 0, 2, 3}, merged{0, 0, 2, 2};
    // Merging two full rows gives one 1x3 cell and not 2x3, because the second row would have no
    // cell of its own and is removed. Deleting rows or columns goes by those the selection
    // touches, so one selected column over all three rows deletes every row. Alignment and border
    // cases leave the grid alone; for them the undo and redo check matters.
    const Case cases[] = {
        {"rows above", [] { return std::make_unique<TrvActionTableInsertRowsAbove>(); }, middle,
         "o o o|o o o|o o o|o o o|"},
        {"rows below", [] { return std::make_unique<TrvActionTableInsertRowsBelow>(); }, middle,
         "o o o|o o o|o o o|o o o|"},
        {"column left", [] { return std::make_unique<TrvActionTableInsertColLeft>(); }, middle,
         "o o o o|o o o o|o o o o|"},
        {"column right", [] { return std::make_unique<TrvActionTableInsertColRight>(); }, lastRow,
         "o o o o|o o o o|o o o o|"},
        {"delete rows", [] { return std::make_unique<TrvActionTableDeleteRows>(); }, block,
         "o o o|"},
        {"delete columns", [] { return std::make_unique<TrvActionTableDeleteCols>(); }, middle,
         "o o|o o|o o|"},
        {"merge block", [] { return std::make_unique<TrvActionTableMergeCells>(); }, block,
         "2x2 - o|- - o|o o o|"},
        {"merge rows", [] { return std::make_unique<TrvActionTableMergeCells>(); }, twoRows,
         "1x3 - -|o o o|"},
        {"valign", [] { return std::make_unique<TrvActionTableCellVAlignBottom>(); }, block,
         "o o o|o o o|o o o|"},
        {"top border", [] { return std::make_unique<TrvActionTableCellTopBorder>(); }, block,
         "o o o|o o o|o o o|"},
        {"no borders", [] { return std::make_unique<TrvActionTableCellNoBorders>(); }, middle,
         "o o o|o o o|o o o|"},
        {"delete table", [] { return std::make_unique<TrvActionTableDeleteTable>(); }, middle,
         nullptr},
        {"delete every row",
         [] { return std::make_unique<TrvActionTableDeleteRows>(); },
         {0, 1, 3, 1},
         nullptr},
        {"delete every column",
         [] { return std::make_unique<TrvActionTableDeleteCols>(); },
         {1, 0, 1, 3},
         nullptr},
    };
    (void)merged;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Begins a new document, since most cases leave a table behind and Table() would find that
        // one first.
        Start({"before"}, 0, 6);
        TRPTableItemInfo* table = Insert(3, 3);
        const TRPCellRect& s = c.selection;
        // The rectangle holds counts, while Select wants the number of rows and columns beyond the
        // first cell, hence the - 1.
        table->Select(s.Row, s.Col, s.RowCount - 1, s.ColCount - 1);
        const std::string before = State(), rpf = Rpf(*editor);
        auto action = c.make();
        ASSERT_TRUE(Run(*action));
        // Formatting comes before the comparison so that the state after the action is taken from
        // a laid out document, as it is after undo and redo.
        editor->FormatDocument();
        if (c.grid) {
            ASSERT_NE(Table(), nullptr);
            EXPECT_EQ(Grid(*Table()), c.grid);
        } else {
            EXPECT_EQ(Table(), nullptr) << "the table went as a whole item";
        }
        // The check needs the state from before the action, which is why both forms of it were
        // saved ahead of Run.
        CheckOneStep(before, rpf);
    }
}

// Text typed in a cell, then a row inserted below it: undo takes back the
// row, then the typing a character at a time in the cell's editor opened
// again, and never a row it did not add; redo puts everything back.
TEST_F(TableActions, UndoAfterTypingInACellAndARowTakesBackOnlyThose) {
    editor->SetVisible(true);
    TRPTableItemInfo* table = Insert(3, 3);
    // Taken while no cell editor is open, so it can be compared again once the editor is closed
    // below.
    const std::string start = State();
    table->EditCell(0, 1);
    auto* cell = dynamic_cast<TCustomRichPaneEdit*>(editor->GetInplaceEditor());
    ASSERT_NE(cell, nullptr);
    // The caret goes behind "01", so the typed letters are appended and the cell reads "01XYZ".
    cell->EditData().SetCaretAtItem(0, cell->EditData().GetItemEndOffset(0));
    // Handling one event can post another, so the queue is emptied in several rounds before the
    // result is looked at.
    const auto pump = [] {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    };
    // Real key events reach the cell's editor, so the typing is recorded a character at a time, as
    // for a user.
    QTest::keyClicks(cell->ClientWidget(), "XYZ");
    TrvActionTableInsertRowsBelow below;
    // No cell is selected; the cell being edited stands for the selection, so the new row goes in
    // below row 0.
    ASSERT_TRUE(Run(below));
    pump();
    ASSERT_EQ(Grid(*table), "o o o|o o o|o o o|o o o|");
    const std::string typedAndRow = State();
    // While the cell is being edited its current text is in the editor's document, so that is read
    // first, along with a check that the open editor belongs to row 0, column 1. Without an editor
    // the table's own cell is read.
    const auto cellText = [&] {
        int32_t row = -1, col = -1;
        if (TRPTableCellEditor* open = table->GetOpenCellEditor(row, col)) {
            EXPECT_EQ(std::make_pair(row, col), std::make_pair(0, 1));
            return open->GetDocument().GetRawItemText(0);
        }
        return table->GetCell(0, 1)->GetRawItemText(0);
    };
    // The first undo takes away the row and leaves the text whole. The next three remove Z, Y and
    // X, and through all of them the grid stays at three rows.
    for (const char* text : {"01XYZ", "01XY", "01X", "01"}) {
        editor->Undo();
        pump();
        EXPECT_EQ(Grid(*table), "o o o|o o o|o o o|");
        EXPECT_EQ(cellText(), text);
    }
    // Closing the editor puts the cell back into the table, where State can read its text.
    table->DestroyEditor(true);
    EXPECT_EQ(State(), start);
    for (const char* text : {"01X", "01XY", "01XYZ"}) {
        editor->Redo();
        pump();
        EXPECT_EQ(cellText(), text);
    }
    // Three redos have brought back the letters in the order they were typed; the fourth brings
    // back the row.
    editor->Redo();
    pump();
    table->DestroyEditor(true);
    EXPECT_EQ(State(), typedAndRow);
}

TEST_F(TableActions, MergeSelectsTheMergedCell) {
    TRPTableItemInfo* table = Insert(3, 3);
    // One row and one column beyond the first cell: the four cells from row 1, column 1 to row 2,
    // column 2.
    table->Select(1, 1, 1, 1);
    TrvActionTableMergeCells merge;
    ASSERT_TRUE(Run(merge));
    TRPCellRect rect;
    // The selection has to cover the whole 2 x 2 area of the merged cell and not just the slot
    // that holds it.
    ASSERT_TRUE(table->GetSelectionBounds(false, rect));
    EXPECT_EQ(rect.Row, 1);
    EXPECT_EQ(rect.Col, 1);
    EXPECT_EQ(rect.RowCount, 2);
    EXPECT_EQ(rect.ColCount, 2);
    EXPECT_EQ(table->GetCell(1, 1)->RowSpan, 2);
}

TEST_F(TableActions, AttributesAreCheckedOnlyWhenEverySelectedCellHasThem) {
    TRPTableItemInfo* table = Insert(2, 2);
    // The four flags are left, top, right and bottom, followed by row and column, so this hides
    // the top border of the cell in row 0, column 1. The selection below takes it together with
    // its neighbour, which still shows its own.
    table->SetCellVisibleBorders(true, false, true, true, 0, 1);
    table->Select(0, 0, 0, 1);
    TrvActionTableCellTopBorder top;
    EXPECT_TRUE(Enabled(top));
    EXPECT_FALSE(top.GetChecked()) << "one of the cells hides its top border";
    // From a mixed state the action switches the border on for both cells. Run again, now that
    // both have it, it switches it off for both.
    ASSERT_TRUE(Run(top));
    EXPECT_TRUE(table->GetCell(0, 1)->VisibleBorders->Top);
    EXPECT_TRUE(Enabled(top));
    EXPECT_TRUE(top.GetChecked());
    ASSERT_TRUE(Run(top));
    for (int32_t c = 0; c < 2; ++c) {
        const TRPBooleanRect& sides = *table->GetCell(0, c)->VisibleBorders;
        EXPECT_FALSE(sides.Top);
        EXPECT_TRUE(sides.Left && sides.Right && sides.Bottom) << "the other sides stay";
    }
    // A cell may have no VisibleBorders of its own, so the pointer is checked before the top side
    // is read.
    EXPECT_FALSE(table->GetCell(1, 0)->VisibleBorders && !table->GetCell(1, 0)->VisibleBorders->Top)
        << "cells outside the selection stay";

    TrvActionTableCellVAlignMiddle middle;
    EXPECT_TRUE(Enabled(middle));
    EXPECT_FALSE(middle.GetChecked());
    ASSERT_TRUE(Run(middle));
    EXPECT_TRUE(Enabled(middle));
    EXPECT_TRUE(middle.GetChecked());
    EXPECT_EQ(table->GetCell(0, 1)->VAlign, rpcMiddle);
    // Row 1 was not selected and keeps its default alignment.
    EXPECT_EQ(table->GetCell(1, 1)->VAlign, rpcVDefault);

    // Without cell borders there are no borders to show.
    table->CellBorderWidth = 0;
    EXPECT_FALSE(Enabled(top));
    EXPECT_FALSE(top.GetChecked());
}

TEST_F(TableActions, EnablingFollowsTheCaretAndTheSelection) {
    TrvActionTableInsertRowsAbove rows;
    TrvActionTableDeleteTable deleteTable;
    TrvActionTableSelectCell selectCell;
    TrvActionInsertTable insert;
    EXPECT_FALSE(Enabled(rows)) << "no table at the caret";
    EXPECT_FALSE(Enabled(deleteTable));
    EXPECT_TRUE(Enabled(insert));
    // Insert leaves the caret in front of the table: enough to delete the table, but too little
    // for commands that need a cell.
    TRPTableItemInfo* table = Insert(2, 2);
    EXPECT_FALSE(Enabled(rows)) << "no cell selected";
    EXPECT_TRUE(Enabled(deleteTable));
    EXPECT_FALSE(Enabled(selectCell));
    table->EditCell(1, 0);
    EXPECT_TRUE(Enabled(rows)) << "the edited cell counts";
    EXPECT_TRUE(Enabled(selectCell));
    EXPECT_TRUE(Enabled(insert)) << "a table goes into the cell";
    // The action turns the edited cell into a selected one, which the bounds below confirm. The
    // same step changes the answer for inserting a table from yes to no.
    ASSERT_TRUE(Run(selectCell));
    TRPCellRect rect;
    ASSERT_TRUE(table->GetSelectionBounds(false, rect));
    EXPECT_EQ(rect.Row, 1);
    EXPECT_EQ(rect.Col, 0);
    EXPECT_FALSE(Enabled(insert)) << "not over a block of cells";
    // This setting is global, so it is switched back at the end. The checks in between are EXPECT
    // and not ASSERT, so a failure cannot skip that line.
    RPASettings().ActionsEnabled = false;
    EXPECT_FALSE(Enabled(rows));
    TrvActionTableGrid grid;
    // Updated directly and not through Enabled, because this action follows the grid switch and
    // needs no control.
    grid.Update(editor.get());
    EXPECT_TRUE(grid.GetEnabled()) << "the grid follows only its own switch";
    RPASettings().ActionsEnabled = true;
}

TEST_F(TableActions, SelectingTableRowsAndColumnsRecordsNothing) {
    TRPTableItemInfo* table = Insert(3, 3);
    table->Select(1, 1, 1, 0);
    struct Case {
        // The rectangle is the selection expected after the action: row, column, number of rows,
        // number of columns.
        std::unique_ptr<TrvAction> action;
        TRPCellRect expected;
    };
    Case cases[] = {{std::make_unique<TrvActionTableSelectRows>(), {1, 0, 2, 3}},
                    {std::make_unique<TrvActionTableSelectCols>(), {0, 0, 3, 3}},
                    {std::make_unique<TrvActionTableSelectTable>(), {0, 0, 3, 3}}};
    table->Select(1, 1, 1, 0);
    // The actions run one after another, each on the selection left by the one before. Rows 1 and
    // 2 in column 1 grow to full rows; these touch all three columns, so selecting columns then
    // covers the whole table, which the last action keeps.
    for (Case& c : cases) {
        ASSERT_TRUE(Run(*c.action));
        TRPCellRect rect;
        ASSERT_TRUE(table->GetSelectionBounds(false, rect));
        EXPECT_EQ(rect.Row, c.expected.Row);
        EXPECT_EQ(rect.Col, c.expected.Col);
        EXPECT_EQ(rect.RowCount, c.expected.RowCount);
        EXPECT_EQ(rect.ColCount, c.expected.ColCount);
    }
    // A selection is no change to the document, so there must be nothing to undo.
    EXPECT_EQ(Data().UndoList.Count(), 0);
}

TEST_F(TableActions, RowsBelowTheLastRowAreAskedFor) {
    TRPTableItemInfo* table = Insert(2, 2);
    TrvActionTableInsertRowsBelow below;
    int asked = 0;
    // Cancel changes nothing.
    table->Select(1, 0, 0, 0);
    // The selected cell is in row 1, the last of two, which is the case where the action asks.
    const std::string before = State(), rpf = Rpf(*editor);
    Answer<TfrmInteger>(
        [&](TfrmInteger& d) {
            ++asked;
            EXPECT_EQ(d.GetCaption(), "Add Rows");
            EXPECT_EQ(d.lbl->GetCaption(), "Row &count:");
            EXPECT_EQ(d.GetValue(), 1);
        },
        gui::mrCancel);
    // Execute answers true even though the dialog was cancelled, so it says that the action ran
    // and not that something changed. The checks below look at the document for that.
    ASSERT_TRUE(Run(below));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(State(), before);
    EXPECT_EQ(Rpf(*editor), rpf);
    EXPECT_EQ(Data().UndoList.Count(), 0);
    // OK with 3 adds three rows as one step.
    Answer<TfrmInteger>([](TfrmInteger& d) { d.SetValue(3); }, gui::mrOk);
    ASSERT_TRUE(Run(below));
    // Two rows and the three asked for make five.
    EXPECT_EQ(Grid(*Table()), "o o|o o|o o|o o|o o|");
    CheckOneStep(before, rpf);
    // Above the last row one row goes in without a question.
    gui::SetModalHandler([](gui::TForm&) -> int32_t {
        ADD_FAILURE() << "asked";
        return gui::mrCancel;
    });
    Table()->Select(0, 0, 0, 0);
    ASSERT_TRUE(Run(below));
    // The five rows from before, restored by the redo in CheckOneStep, and a single new one.
    EXPECT_EQ(Table()->GetRowCount(), 6);
}

TEST_F(TableActions, SplitAsksHowAndCancelChangesNothing) {
    TRPTableItemInfo* table = Insert(3, 3);
    // The number of columns comes before the number of rows: 1, 2 is one column wide and two rows
    // high.
    table->MergeCells(0, 0, 1, 2, true); // rows 0 and 1 of column 0
    editor->FormatDocument();
    // The merge was made directly on the table as preparation, so it must not count as the step
    // that CheckOneStep looks for.
    Data().UndoList.Clear();
    table->Select(0, 0, 0, 0);
    TrvActionTableSplitCells split;
    ASSERT_TRUE(Enabled(split)) << "one merged cell";
    const std::string before = State(), rpf = Rpf(*editor);
    Answer<TfrmRPSplit>(
        [](TfrmRPSplit& d) {
            EXPECT_TRUE(d.cbUnmergeRows->GetEnabled());
            EXPECT_TRUE(d.cbUnmergeRows->GetChecked());
            EXPECT_FALSE(d.cbUnmergeCols->GetEnabled()) << "no column spans";
            EXPECT_FALSE(d.cbUnmergeCols->GetChecked());
            EXPECT_TRUE(d.rbUnmerge->GetEnabled());
            EXPECT_FALSE(d.cbMerge->GetEnabled()) << "one cell cannot be merged";
            // A value is changed before the cancel, so the test would notice if the dialog's
            // contents were used anyway.
            d.seColumns->SetValue(3);
        },
        gui::mrCancel);
    ASSERT_TRUE(Run(split));
    EXPECT_EQ(State(), before);
    EXPECT_EQ(Data().UndoList.Count(), 0);

    // Back into the cells it was made of.
    Answer<TfrmRPSplit>([](TfrmRPSplit& d) { d.rbUnmerge->SetChecked(true); }, gui::mrOk);
    // The merged cell is still selected, since the cancelled run changed nothing.
    ASSERT_TRUE(Run(split));
    EXPECT_EQ(Grid(*Table()), "o o o|o o o|o o o|");
    CheckOneStep(before, rpf);

    // Into three columns and two rows: the cell's rows are split in two
    // again and every row gets two more columns.
    Start({"before"}, 0, 6);
    table = Insert(2, 2);
    table->Select(0, 0, 0, 0);
    const std::string plain = State(), plainRpf = Rpf(*editor);
    Answer<TfrmRPSplit>(
        [](TfrmRPSplit& d) {
            d.seColumns->SetValue(3);
            d.seRows->SetValue(2);
        },
        gui::mrOk);
    ASSERT_TRUE(Run(split));
    // The selected cell needs two rows and had one, so the table grows from 2 to 3. In the same
    // way three columns in place of one make 2 + 2 = 4.
    EXPECT_EQ(Table()->GetRowCount(), 3);
    EXPECT_EQ(Table()->GetColCount(), 4);
    CheckOneStep(plain, plainRpf);
}

TEST_F(TableActions, InsertTableDialogRemembersOnlyWhenAsked) {
    TrvActionInsertTable action;
    // One action object serves both rounds. The first must leave its defaults at 2 x 2, or the row
    // count checked at the start of the second would be wrong.
    for (bool remember : {false, true}) {
        Start({"before"}, 0, 6);
        Answer<TfrmInsTable>(
            [&](TfrmInsTable& d) {
                EXPECT_EQ(d.GetRowCount(), 2);
                d.SetRowCount(4);
                d.SetColCount(3);
                d.SetBestWidth(-50);
                d.cbRemember->SetChecked(remember);
            },
            gui::mrOk);
        ASSERT_TRUE(Run(action));
        ASSERT_NE(Table(), nullptr);
        EXPECT_EQ(Grid(*Table()), "o o o|o o o|o o o|o o o|");
        EXPECT_EQ(Table()->BestWidth, -50);
        // The inserted table has four rows and three columns either way; the box decides only
        // whether the action takes them over as its new defaults.
        EXPECT_EQ(action.RowCount, remember ? 4 : 2);
        EXPECT_EQ(action.ColCount, remember ? 3 : 2);
        EXPECT_EQ(action.BestWidth, remember ? -50 : 0);
        action.RowCount = 2;
    }
    Start({"before"}, 0, 6);
    const std::string rpf = Rpf(*editor);
    Answer<TfrmInsTable>([](TfrmInsTable& d) { d.SetRowCount(9); }, gui::mrCancel);
    ASSERT_TRUE(Run(action));
    // Comparing the RPF bytes shows that a cancelled dialog leaves the whole document as it was,
    // not just that no table appears.
    EXPECT_EQ(Rpf(*editor), rpf);
}

// The user types the size, picks a width in pixels and presses OK; or
// presses Cancel.
TEST_F(TableActions, InsertTableDialogDrivenByKeysAndClicks) {
    TrvActionInsertTable action;
    for (bool ok : {false, true}) {
        Start({"before"}, 0, 6);
        const std::string rpf = Rpf(*editor);
        // Unlike Answer, this handler shows the form, sends key and mouse events to its controls,
        // and returns the result that the clicked button has set.
        gui::SetModalHandler([ok](gui::TForm& Form) {
            // A cast to a reference throws if some other form was opened, so the controls below
            // belong to the expected dialog.
            auto& d = dynamic_cast<TfrmInsTable&>(Form);
            d.Show();
            for (auto [edit, text] : {std::pair{d.seColumns, "4"}, std::pair{d.seRows, "3"}}) {
                // The field is emptied first, since key clicks add to the text already there: a 4
                // typed into "2" would not give 4.
                edit->SetText("");
                QTest::keyClicks(edit->Widget(), text);
            }
            // Choosing the manual width comes before typing it. The point lies near the left edge,
            // on the radio button's own mark.
            QTest::mouseClick(d.rbFitManual->Widget(), Qt::LeftButton, {}, QPoint(5, 9));
            d.seWidth->SetText("");
            QTest::keyClicks(d.seWidth->Widget(), "240");
            d.cmbWidthType->SetItemIndex(1);
            QTest::mouseClick((ok ? d.btnOk : d.btnCancel)->Widget(), Qt::LeftButton);
            d.Hide();
            return d.GetModalResult();
        });
        ASSERT_TRUE(Run(action));
        if (!ok) {
            EXPECT_EQ(Rpf(*editor), rpf) << "Cancel inserts nothing";
            continue;
        }
        ASSERT_NE(Table(), nullptr);
        EXPECT_EQ(Grid(*Table()), "o o o o|o o o o|o o o o|");
        EXPECT_EQ(Table()->BestWidth, 240);
        // The width of 240 belongs to the table, so the cells are left automatic.
        EXPECT_EQ(Table()->GetCell(0, 0)->BestWidth, 0) << "a table of its own width";
    }
}

TEST_F(TableActions, SizePickerInsertsWhatWasSweptOut) {
    TrvActionInsertTable action;
    action.SetControl(editor.get());
    int closed = 0;
    action.OnCloseTableSizeDialog = [&](TrvActionInsertTable&) { ++closed; };

    // Escape inserts nothing but still tells the owner.
    action.ShowTableSizeDialog(editor.get(), nullptr);
    ASSERT_NE(action.SizePicker(), nullptr);
    EXPECT_EQ(action.PickerEditor(), editor.get());
    action.SizePicker()->GridKeyDown(gui::VK_ESCAPE);
    EXPECT_EQ(closed, 1);
    // Closing the picker also makes the action let go of it, so a pointer or reference taken
    // earlier must not be used any more.
    EXPECT_EQ(action.SizePicker(), nullptr);
    EXPECT_EQ(Table(), nullptr);

    // Over the third column of the second row, then a click.
    action.ShowTableSizeDialog(editor.get(), nullptr);
    TfrmRPTableSize& picker = *action.SizePicker();
    // A grid cell is 30 pixels in size. x = 65 falls in column index 2 and y = 35 in row index 1,
    // which makes three columns and two rows; the text names the rows first.
    picker.GridMouseMove(2 * 30 + 5, 30 + 5);
    EXPECT_EQ(picker.PanelText(), "2 x 3");
    picker.GridMouseUp(gui::mbLeft);
    // The owner is told after a choice just as after Escape, so the count goes from 1 to 2.
    EXPECT_EQ(closed, 2);
    ASSERT_NE(Table(), nullptr);
    EXPECT_EQ(Grid(*Table()), "o o o|o o o|");
}

TEST_F(TableActions, SizePickerFollowsThePointerOnItsGrid) {
    TrvActionInsertTable action;
    action.SetControl(editor.get());
    action.ShowTableSizeDialog(editor.get(), nullptr);
    ASSERT_NE(action.SizePicker(), nullptr);
    // Here the events go to the grid's widget, so its connection to the picker is tested as well
    // and not just the picker's own methods.
    QWidget* grid = action.SizePicker()->Grid().ClientWidget();
    // Over the second column of the third row, then a click there.
    const QPoint at(45, 75);
    // At 30 pixels a cell, x = 45 is in the second column and y = 75 in the third row. The event
    // carries no pressed button, as when the pointer just hovers.
    QMouseEvent move(QEvent::MouseMove, at, grid->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(grid, &move);
    EXPECT_EQ(action.SizePicker()->PanelText(), "3 x 2");
    QTest::mouseClick(grid, Qt::LeftButton, {}, at);
    EXPECT_EQ(action.SizePicker(), nullptr);
    ASSERT_NE(Table(), nullptr);
    EXPECT_EQ(Grid(*Table()), "o o|o o|o o|");
}

TEST_F(TableActions, SizePickerGrowsUpToItsLimits) {
    TfrmRPTableSize picker;
    picker.Init("Cancel", "Sans", 1);
    // Tells the picker that no button is held, so that the next release counts as a choice.
    picker.FormActivate();
    TRPGrid& grid = picker.Grid();
    EXPECT_EQ(grid.GetColCount(), 5);
    EXPECT_EQ(grid.GetRowCount(), 4);
    // One column or row per move past the edge.
    picker.GridMouseMove(grid.ClientWidth() + 3, 10);
    EXPECT_EQ(grid.GetColCount(), 6);
    picker.GridMouseMove(10, grid.ClientHeight() + 3);
    EXPECT_EQ(grid.GetRowCount(), 5);
    // The new row has to be in view too, or the pointer could not reach it.
    EXPECT_EQ(grid.GetRowsVisible(), 5);
    for (int i = 0; i < 200; ++i)
        picker.GridMouseMove(grid.ClientWidth() + 3, 10);
    // From 6 columns, 94 moves are enough to reach the limit of 100; the rest of the 200 must have
    // no effect.
    EXPECT_EQ(grid.GetColCount(), TfrmRPTableSize::MaxCols);
    EXPECT_EQ(picker.Cols(), 100);
    // Left of or above the grid: the cancel text, and Enter only beeps.
    int beeps = 0;
    gui::SetBeepHandler([&](uint32_t) { ++beeps; });
    // An x of -1 is outside on the left, where moving adds nothing and no size is chosen.
    picker.GridMouseMove(-1, 5);
    EXPECT_TRUE(picker.Outside());
    EXPECT_EQ(picker.PanelText(), "Cancel");
    int closed = 0;
    picker.OnClosed = [&](TfrmRPTableSize&) { ++closed; };
    // Enter has no size to accept here, so the picker beeps and stays open, as the count of 0
    // shows.
    picker.GridKeyDown(gui::VK_RETURN);
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(closed, 0);
    // Releasing there cancels.
    picker.GridMouseUp(gui::mbLeft);
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(picker.Cancelled);
}

TEST_F(TableActions, SizePickerOpenedByAPressWaitsForTheDrag) {
    // Without FormActivate's "no button held": the press on the tool
    // button is still going on, and its release ends nothing.
    TfrmRPTableSize picker;
    int closed = 0;
    picker.OnClosed = [&](TfrmRPTableSize&) { ++closed; };
    // No cell has been swept yet and a button counts as held, so this release belongs to the press
    // that opened the picker.
    picker.GridMouseUp(gui::mbLeft);
    EXPECT_EQ(closed, 0);
    // x = 35 is in the second column and y = 5 in the first row. After this move the release ends
    // the drag and accepts 1 x 2.
    picker.GridMouseMove(35, 5);
    picker.GridMouseUp(gui::mbLeft);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(picker.Cancelled);
    EXPECT_EQ(picker.Rows(), 1);
    EXPECT_EQ(picker.Cols(), 2);

    // The panel cancels: hovering shows the cancel text, a click closes.
    TfrmRPTableSize second;
    second.Init("Cancel", "Sans", 1);
    second.FormActivate();
    second.OnClosed = [&](TfrmRPTableSize&) { ++closed; };
    second.GridMouseMove(5, 5);
    EXPECT_EQ(second.PanelText(), "1 x 1");
    // Entering the panel replaces the size on show by the cancel text, although the pointer had
    // picked 1 x 1 before.
    second.PanelMouseEnter();
    EXPECT_EQ(second.PanelText(), "Cancel");
    second.PanelClick();
    // Both pickers add to the same counter: one from the first, one from the second.
    EXPECT_EQ(closed, 2);
    EXPECT_TRUE(second.Cancelled);
}

TEST_F(TableActions, SizePickerCapsItsRows) {
    TfrmRPTableSize picker;
    picker.FormActivate();
    TRPGrid& grid = picker.Grid();
    // The grid starts with 4 rows and gains at most one a move, so 600 moves lead up to 604 unless
    // the limit stops them.
    for (int i = 0; i < 600; ++i)
        picker.GridMouseMove(10, grid.ClientHeight() + 3);
    EXPECT_EQ(grid.GetRowCount(), TfrmRPTableSize::MaxRows);
}

TEST_F(TableActions, GridActionTogglesTheGridLines) {
    // The pen style is global and shared by all tables, so the old value is kept and put back at
    // the end.
    const gui::TPenStyle saved = RPTableGridPenStyle;
    RPTableGridPenStyle = gui::psDot;
    TrvActionTableGrid grid;
    // A null target will do, because the checked state comes from the pen style and not from an
    // editor.
    grid.Update(nullptr);
    EXPECT_TRUE(grid.GetChecked());
    ASSERT_TRUE(grid.Execute(nullptr));
    EXPECT_EQ(RPTableGridPenStyle, gui::psClear);
    grid.Update(nullptr);
    EXPECT_FALSE(grid.GetChecked());
    ASSERT_TRUE(grid.Execute(nullptr));
    // Switching on again takes the style from the settings and not the psDot that was in use
    // before.
    EXPECT_EQ(RPTableGridPenStyle, RPASettings().TableGridStyle);
    RPTableGridPenStyle = saved;
}

TEST_F(TableActions, LibreOfficeReadsTheCellsOfATableMadeByTheActions) {
    if (!HasProgram("soffice")) GTEST_SKIP() << "LibreOffice is not installed";
    RPInstallWriters();
    TRPTableItemInfo* table = Insert(3, 3);
    // One column beyond the first cell: the cells "00" and "01" are merged into one that spans two
    // columns.
    table->Select(0, 0, 0, 1);
    TrvActionTableMergeCells merge;
    ASSERT_TRUE(Run(merge));
    table->Select(2, 2, 0, 0);
    TrvActionTableInsertColRight right;
    // The new column is added at the right end, next to column 2, and its cells are empty, so the
    // texts to look for remain the nine from Insert.
    ASSERT_TRUE(Run(right));
    editor->FormatDocument();
    ASSERT_EQ(Grid(*Table()), "1x2 - o o|o o o o|o o o o|");

    const std::string folder = TempPath("rptableact", "office");
    // Leftovers are removed first; otherwise a page from an earlier run could pass for the result
    // of this one.
    fs::remove_all(folder);
    fs::create_directories(folder);
    ASSERT_TRUE(editor->SaveRTF((fs::path(folder) / "t.rtf").string(), false));
    RunCommand(SofficeCommand(folder) + " --convert-to html --outdir '" + folder + "/out' '" +
               folder + "/t.rtf'");
    // If the conversion wrote no page the stream cannot be read and the text stays empty, so the
    // searches below fail.
    std::ifstream in(fs::path(folder) / "out" / "t.html", std::ios::binary);
    const std::string page{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The merged cell holds the texts of both, the other cells theirs.
    for (const char* text : {"00", "01", "02", "10", "11", "12", "20", "21", "22"})
        EXPECT_NE(page.find(text), std::string::npos) << text << " in:\n" << page;
    EXPECT_NE(page.find("colspan=\"2\""), std::string::npos) << page;
    int32_t rows = 0;
    // Each search starts one character after the last hit, so each row tag is counted once and the
    // loop comes to its end.
    for (size_t at = page.find("<tr"); at != std::string::npos; at = page.find("<tr", at + 1))
        ++rows;
    EXPECT_EQ(rows, 3);
}

} // namespace
