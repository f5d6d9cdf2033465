/*
 * Runs the table commands of the rich text editor on the innermost table that holds the caret.
 * UpdateTarget finds that table and lets CanExecute decide whether the action is enabled;
 * ExecuteTarget finds it again, measures it and calls ExecuteOnTable, and only a True answer leads
 * to a new layout and a change notice. Commands that alter the inside of the table wrap their work
 * in AsOneStep. The alignment and border actions use one cell walk both to test and to change
 * cells, and the test hands its answer back through the member Result. The grid switch stands
 * apart and flips a setting shared by the tables.
 */
#include "richtext/actions/table/RPATableCellActions.h"

#include "richtext/actions/controls/RPSpinEdit.h"
#include "richtext/actions/dialogs/RPSplitForm.h"
#include "richtext/actions/framework/RPAControlPanel.h"
#include "richtext/actions/framework/RPAInputInteger.h"
#include "richtext/actions/framework/RPARoutines.h"
#include "richtext/actions/lang/RPALanguages.h"
#include "richtext/editor/RPEditRPData.h"
#include "richtext/editor/RichPaneEdit.h"
#include "richtext/model/RPClasses.h"
#include "richtext/table/RPTableItem.h"

#include <cmath>

namespace richtext {

using namespace gui;

// Pairs with RTL_DECLARE_CLASS in the header: each line names a class and the base it derives from
// there, and bases come ahead of the classes built on them. When a class gets another base in the
// header, its line here has to follow.
RTL_DEFINE_CLASS(TrvActionTableCell, TrvAction);
RTL_DEFINE_CLASS(TrvActionTableRCBase, TrvActionTableCell);
RTL_DEFINE_CLASS(TrvActionTableInsertRowsAbove, TrvActionTableRCBase);
RTL_DEFINE_CLASS(TrvActionTableInsertRowsBelow, TrvActionTableRCBase);
RTL_DEFINE_CLASS(TrvActionTableInsertColLeft, TrvActionTableRCBase);
RTL_DEFINE_CLASS(TrvActionTableInsertColRight, TrvActionTableRCBase);
RTL_DEFINE_CLASS(TrvActionTableDeleteRows, TrvActionTableRCBase);
RTL_DEFINE_CLASS(TrvActionTableDeleteCols, TrvActionTableRCBase);
RTL_DEFINE_CLASS(TrvActionTableDeleteTable, TrvActionTableCell);
RTL_DEFINE_CLASS(TrvActionTableMergeCells, TrvActionTableCell);
RTL_DEFINE_CLASS(TrvActionTableSplitCells, TrvActionTableCell);
RTL_DEFINE_CLASS(TrvActionTableSelectTable, TrvActionTableCell);
RTL_DEFINE_CLASS(TrvActionTableSelectRows, TrvActionTableRCBase);
RTL_DEFINE_CLASS(TrvActionTableSelectCols, TrvActionTableRCBase);
RTL_DEFINE_CLASS(TrvActionTableSelectCell, TrvActionTableCell);
RTL_DEFINE_CLASS(TrvActionTableMultiCellAttributes, TrvActionTableCell);
RTL_DEFINE_CLASS(TrvActionTableCellVAlign, TrvActionTableMultiCellAttributes);
RTL_DEFINE_CLASS(TrvActionTableCellVAlignTop, TrvActionTableCellVAlign);
RTL_DEFINE_CLASS(TrvActionTableCellVAlignMiddle, TrvActionTableCellVAlign);
RTL_DEFINE_CLASS(TrvActionTableCellVAlignBottom, TrvActionTableCellVAlign);
RTL_DEFINE_CLASS(TrvActionTableCellVAlignDefault, TrvActionTableCellVAlign);
RTL_DEFINE_CLASS(TrvActionTableCellBorder, TrvActionTableMultiCellAttributes);
RTL_DEFINE_CLASS(TrvActionTableCellSideBorder, TrvActionTableCellBorder);
RTL_DEFINE_CLASS(TrvActionTableCellLeftBorder, TrvActionTableCellSideBorder);
RTL_DEFINE_CLASS(TrvActionTableCellRightBorder, TrvActionTableCellSideBorder);
RTL_DEFINE_CLASS(TrvActionTableCellTopBorder, TrvActionTableCellSideBorder);
RTL_DEFINE_CLASS(TrvActionTableCellBottomBorder, TrvActionTableCellSideBorder);
RTL_DEFINE_CLASS(TrvActionTableCellAllBorders, TrvActionTableCellSideBorder);
RTL_DEFINE_CLASS(TrvActionTableCellNoBorders, TrvActionTableRCBase);
RTL_DEFINE_CLASS(TrvActionTableGrid, TrvCustomAction);

namespace {

// Ids of the two texts handed to RPAInputInteger when rows are added below the last one.
constexpr int MsgAddRows = 592;
constexpr int MsgRowCount = 593;

// Runs Work as one undo step of the editor.
void AsOneStep(TCustomRichPaneEdit& Editor, const std::function<void()>& Work) {
    // The step is closed in the reverse order of its opening. The closing block sits in a
    // TRPFinally so that it also runs when Work throws, which keeps the group depth and the undo
    // item balanced.
    TRPEditRPData& data = Editor.EditData();
    data.BeginUndoItem(ugtModifyItem, true);
    data.ChangeUndoGroupDepth(true);
    const TRPFinally close([&] {
        data.ChangeUndoGroupDepth(false);
        // A command that changed nothing leaves no step.
        data.UndoList.DropEmptyLastGroup();
        // Comes last, after the depth is lowered and an empty group is dropped, since
        // BeginUndoItem was the first call.
        data.EndUndoItem();
    });
    Work();
}

// The True lets a cell that is merely being edited count as a selection of one cell. Rect may be
// used only after a True answer.
bool CellsSelected(TRPTableItemInfo& Table, TRPCellRect& Rect) {
    return Table.GetSelectionBounds(true, Rect);
}

// The table goes as a whole item.
void DeleteWholeTable(TCustomRichPaneEdit& Editor, int32_t ItemNo) {
    // Offsets 0 and 1 are the places before and after the item, so the selection covers exactly
    // the table. ItemNo counts in the document of Editor, so this must be the editor that holds
    // the table, not one around it.
    Editor.SetSelectionBounds(ItemNo, 0, ItemNo, 1);
    Editor.DeleteSelection();
}

// Tidies the grid after rows, columns or cells went.
void DeleteEmptyLines(TRPTableItemInfo& Table) {
    // Callers run this inside their own AsOneStep, so that the tidying is undone together with the
    // command that left the empty lines.
    Table.DeleteEmptyRows();
    Table.DeleteEmptyCols();
}

// Deletes the rows (ByRows) or columns of the selected cells; when they
// are all of them, the table as a whole item. True when the table stays
// and must be laid out again.
bool DeleteSelectedLines(TCustomRichPaneEdit& Editor, TRPTableItemInfo& Table, int32_t ItemNo,
                         bool ByRows) {
    TRPCellRect rect;
    if (!CellsSelected(Table, rect)) return false;
    // The column count is read from row 0, which stands for the whole grid.
    const int32_t all = ByRows ? Table.GetRowCount() : Table.Rows->GetRow(0)->Count();
    // In a table of 4 rows, a selection spanning 4 rows removes the table as an item, while one
    // spanning 2 rows goes on to the deletion below. The False that follows matters: the table is
    // gone and the caller must not lay it out.
    if ((ByRows ? rect.RowCount : rect.ColCount) == all) {
        DeleteWholeTable(Editor, ItemNo);
        return false;
    }
    AsOneStep(Editor, [&] {
        if (ByRows)
            Table.DeleteSelectedRows();
        else
            Table.DeleteSelectedCols();
        DeleteEmptyLines(Table);
    });
    return true;
}

// Calls Visit(row, col) for every cell of its own that is selected or
// edited, row by row, until Visit answers False.
template <class F> void VisitSelectedCells(TRPTableItemInfo& Table, F Visit) {
    // No row or column has the number -1, so these starting values match no cell while no cell is
    // open for editing.
    int32_t editedRow = -1, editedCol = -1;
    Table.GetOpenCellEditor(editedRow, editedCol);
    for (int32_t r = 0; r < Table.GetRowCount(); ++r)
        for (int32_t c = 0; c < Table.GetColCount(); ++c) {
            // Has to come before the visit, because visitors dereference the data of the cell they
            // are given. In a merged area only the place that owns the cell is visited, so the
            // cell is handled once.
            if (!Table.Rows->GetRow(r)->GetCell(c)) continue;
            // The edited cell is accepted even though it is not selected, which lets the attribute
            // commands work with just the caret in a cell.
            if (!Table.IsCellSelected(r, c) && (r != editedRow || c != editedCol)) continue;
            if (!Visit(r, c)) return;
        }
}

} // namespace

// ---- the base ----

void TrvActionTableCell::UpdateTarget(TWinControl* Target) {
    if (!ActionsAllowed()) return SetEnabled(false);
    bool enabled = false;
    try {
        // Without a control the action simply stays disabled; HandlesTarget is asked first, so
        // GetControl sees only targets this action serves.
        TCustomRichPaneEdit* edit = HandlesTarget(Target) ? GetControl(Target) : nullptr;
        TCustomRichPaneEdit* editor = nullptr;
        TCustomRPItemInfo* item = nullptr;
        if (edit && edit->GetCurrentItemOfClass(TRPTableItemInfo::StaticClass(), editor, item)) {
            auto& table = static_cast<TRPTableItemInfo&>(*item);
            enabled = CanExecute(*editor, table, table.GetOwnItemNo());
        }
    } catch (const std::exception&) {
        // An update is no place to report errors: a standard exception from the lookup or from
        // CanExecute ends in a disabled action instead of reaching the caller.
        enabled = false;
    }
    SetEnabled(enabled);
}

// The table is looked up afresh rather than remembered from UpdateTarget, as the caret may have
// moved in between. CanExecute is not asked again, so commands that need a selection test for it
// themselves.
void TrvActionTableCell::ExecuteTarget(TWinControl* Target) {
    TCustomRichPaneEdit* edit = GetControl(Target);
    // A refused edit ends the command before anything is touched. This goes for the selecting
    // commands too, since they come through here as well.
    if (!edit || !edit->RequestEditForced()) return;
    // The lookup fills this with the editor whose document holds the table, which may be a cell
    // editor inside edit. The item number counts in that document, so everything from here on goes
    // through editor and not edit.
    TCustomRichPaneEdit* editor = nullptr;
    TCustomRPItemInfo* item = nullptr;
    if (!edit->GetCurrentItemOfClass(TRPTableItemInfo::StaticClass(), editor, item)) return;
    auto& table = static_cast<TRPTableItemInfo&>(*item);
    const int32_t itemNo = table.GetOwnItemNo();
    TRPEditRPData& data = editor->EditData();
    // Must be taken before the command runs, because ReformatItemAfterChange needs the width the
    // table had earlier.
    const int32_t oldWidth = data.MeasureItemBeforeChange(itemNo);
    // False covers a cancelled dialog, a mere selection and a table that was deleted. In the last
    // case neither table nor itemNo may be used any more, so nothing below may run.
    if (!ExecuteOnTable(*editor, table, itemNo)) return;
    data.ReformatItemAfterChange(itemNo, oldWidth);
    editor->Change();
}

bool TrvActionTableRCBase::CanExecute(TCustomRichPaneEdit&, TRPTableItemInfo& Table, int32_t) {
    TRPCellRect rect;
    return CellsSelected(Table, rect);
}

// ---- rows and columns ----

TrvActionTableInsertRowsAbove::TrvActionTableInsertRowsAbove() {
    MessageId = 112;
}

bool TrvActionTableInsertRowsAbove::ExecuteOnTable(TCustomRichPaneEdit& Editor,
                                                   TRPTableItemInfo& Table, int32_t) {
    AsOneStep(Editor, [&] { Table.InsertRowsAbove(1); });
    return true;
}

TrvActionTableInsertRowsBelow::TrvActionTableInsertRowsBelow() {
    MessageId = 114;
}

bool TrvActionTableInsertRowsBelow::ExecuteOnTable(TCustomRichPaneEdit& Editor,
                                                   TRPTableItemInfo& Table, int32_t) {
    // Stays 1 unless the user is asked. With 5 rows, a selection of rows 3 and 4 gives 3 + 2 = 5,
    // reaches the end and brings up the question; a selection of rows 1 and 2 gives 3 and adds one
    // row at once. Cancelling the question returns False before an undo step is opened.
    int32_t count = 1;
    if (AllowMultiple) {
        TRPCellRect rect;
        if (!CellsSelected(Table, rect)) return false;
        // Below the last row the user says how many rows to add.
        if (rect.Row + rect.RowCount == Table.GetRowCount() &&
            !RPAInputInteger(RPAGetMessage(MsgAddRows), RPAGetMessage(MsgRowCount), count))
            return false;
    }
    AsOneStep(Editor, [&] { Table.InsertRowsBelow(count); });
    return true;
}

TrvActionTableInsertColLeft::TrvActionTableInsertColLeft() {
    MessageId = 116;
}

bool TrvActionTableInsertColLeft::ExecuteOnTable(TCustomRichPaneEdit& Editor,
                                                 TRPTableItemInfo& Table, int32_t) {
    AsOneStep(Editor, [&] { Table.InsertColsLeft(1); });
    return true;
}

TrvActionTableInsertColRight::TrvActionTableInsertColRight() {
    MessageId = 118;
}

bool TrvActionTableInsertColRight::ExecuteOnTable(TCustomRichPaneEdit& Editor,
                                                  TRPTableItemInfo& Table, int32_t) {
    AsOneStep(Editor, [&] { Table.InsertColsRight(1); });
    return true;
}

TrvActionTableDeleteRows::TrvActionTableDeleteRows() {
    MessageId = 120;
}

bool TrvActionTableDeleteRows::ExecuteOnTable(TCustomRichPaneEdit& Editor, TRPTableItemInfo& Table,
                                              int32_t ItemNo) {
    return DeleteSelectedLines(Editor, Table, ItemNo, true);
}

TrvActionTableDeleteCols::TrvActionTableDeleteCols() {
    MessageId = 122;
}

bool TrvActionTableDeleteCols::ExecuteOnTable(TCustomRichPaneEdit& Editor, TRPTableItemInfo& Table,
                                              int32_t ItemNo) {
    return DeleteSelectedLines(Editor, Table, ItemNo, false);
}

TrvActionTableDeleteTable::TrvActionTableDeleteTable() {
    MessageId = 124;
}

bool TrvActionTableDeleteTable::ExecuteOnTable(TCustomRichPaneEdit& Editor, TRPTableItemInfo&,
                                               int32_t ItemNo) {
    // No AsOneStep and no layout afterwards: the item is removed through the editor's own
    // selection, and False keeps ExecuteTarget away from the table that went.
    DeleteWholeTable(Editor, ItemNo);
    return false;
}

// ---- merging and splitting ----

TrvActionTableMergeCells::TrvActionTableMergeCells() {
    MessageId = 126;
}

bool TrvActionTableMergeCells::CanExecute(TCustomRichPaneEdit&, TRPTableItemInfo& Table, int32_t) {
    return Table.CanMergeSelectedCells(true);
}

bool TrvActionTableMergeCells::ExecuteOnTable(TCustomRichPaneEdit& Editor, TRPTableItemInfo& Table,
                                              int32_t) {
    TRPCellRect rect;
    // Read before the merge, which changes the cells the selection refers to. The False asks for a
    // real cell selection, unlike CellsSelected.
    const bool selected = Table.GetSelectionBounds(false, rect);
    AsOneStep(Editor, [&] {
        Table.MergeSelectedCells(true);
        DeleteEmptyLines(Table);
    });
    // Done after the undo step is closed, as selecting is no change to the document. The top left
    // place of the old bounds is where the merged cell begins, and the two zeros keep the
    // selection to that one cell.
    if (selected) Table.Select(rect.Row, rect.Col, 0, 0);
    return true;
}

TrvActionTableSplitCells::TrvActionTableSplitCells() {
    MessageId = 128;
}

bool TrvActionTableSplitCells::CanExecute(TCustomRichPaneEdit&, TRPTableItemInfo& Table, int32_t) {
    TRPCellRect rect;
    if (!CellsSelected(Table, rect)) return false;
    const TRPTableCellData* cell = Table.Rows->GetRow(rect.Row)->GetCell(rect.Col);
    // One cell fills the selection when its spans equal the bounds: a cell of RowSpan 2 and
    // ColSpan 3 under bounds of 2 rows by 3 columns counts as one. A place without a cell of its
    // own gives null and falls through to the merge test.
    const bool oneCell = cell && cell->RowSpan == rect.RowCount && cell->ColSpan == rect.ColCount;
    return oneCell || Table.CanMergeSelectedCells(true);
}

bool TrvActionTableSplitCells::ExecuteOnTable(TCustomRichPaneEdit& Editor, TRPTableItemInfo& Table,
                                              int32_t) {
    TfrmRPSplit dialog;
    // The spans of the selection decide what the dialog offers: unmerging by rows or by columns
    // can be chosen, and starts checked, only where such a span exists, and the unmerge choice
    // itself needs at least one of them.
    const bool rowSpans = RPASelectionHasRowSpan(Table);
    const bool colSpans = RPASelectionHasColSpan(Table);
    dialog.cbUnmergeRows->SetEnabled(rowSpans);
    dialog.cbUnmergeCols->SetEnabled(colSpans);
    TfrmRPBase::SetCheckBoxChecked(*dialog.cbUnmergeRows, rowSpans);
    TfrmRPBase::SetCheckBoxChecked(*dialog.cbUnmergeCols, colSpans);
    dialog.rbUnmerge->SetEnabled(rowSpans || colSpans);
    dialog.cbMerge->SetEnabled(Table.CanMergeSelectedCells(true));
    if (dialog.ShowModal() != mrOk) return false;
    // Anything but the split choice means unmerging, which needs neither the counts nor the
    // tidying below.
    if (!TfrmRPBase::GetRadioChecked(*dialog.rbSplit)) {
        const bool rows = TfrmRPBase::GetCheckBoxChecked(*dialog.cbUnmergeRows);
        const bool cols = TfrmRPBase::GetCheckBoxChecked(*dialog.cbUnmergeCols);
        AsOneStep(Editor, [&] { Table.UnmergeSelectedCells(rows, cols); });
        return true;
    }
    const bool merge = TfrmRPBase::GetCheckBoxChecked(*dialog.cbMerge);
    // The spin edits hold floating point values, so they are rounded to the nearest whole number:
    // 3.0 gives 3 and 2.6 would also give 3, where a plain cast would cut it to 2.
    const auto columns = static_cast<int32_t>(std::lround(dialog.seColumns->GetValue()));
    const auto rows = static_cast<int32_t>(std::lround(dialog.seRows->GetValue()));
    AsOneStep(Editor, [&] {
        // Merging goes first so that the splits divide the joined cell and not each old cell. A
        // count of 1 asks for no division and is skipped: 3 columns and 1 row make only the
        // vertical split.
        if (merge) Table.MergeSelectedCells(true);
        if (columns > 1) Table.SplitSelectedCellsVertically(columns);
        if (rows > 1) Table.SplitSelectedCellsHorizontally(rows);
        DeleteEmptyLines(Table);
    });
    return true;
}

// ---- selecting ----

TrvActionTableSelectTable::TrvActionTableSelectTable() {
    MessageId = 130;
}

bool TrvActionTableSelectTable::ExecuteOnTable(TCustomRichPaneEdit&, TRPTableItemInfo& Table,
                                               int32_t) {
    // Selecting the table means selecting its rows from 0 on, all of them. As with the other
    // selecting commands, False avoids a needless layout and change notice.
    Table.SelectRows(0, Table.GetRowCount());
    return false;
}

TrvActionTableSelectRows::TrvActionTableSelectRows() {
    MessageId = 132;
}

bool TrvActionTableSelectRows::ExecuteOnTable(TCustomRichPaneEdit&, TRPTableItemInfo& Table,
                                              int32_t) {
    // Keeps the row range and widens it to the full width: bounds of row 1, column 2 and 2 rows
    // become rows 1 and 2 whole.
    if (TRPCellRect rect; CellsSelected(Table, rect)) Table.SelectRows(rect.Row, rect.RowCount);
    return false;
}

TrvActionTableSelectCols::TrvActionTableSelectCols() {
    MessageId = 134;
}

bool TrvActionTableSelectCols::ExecuteOnTable(TCustomRichPaneEdit&, TRPTableItemInfo& Table,
                                              int32_t) {
    if (TRPCellRect rect; CellsSelected(Table, rect)) Table.SelectCols(rect.Col, rect.ColCount);
    return false;
}

TrvActionTableSelectCell::TrvActionTableSelectCell() {
    MessageId = 136;
}

bool TrvActionTableSelectCell::CanExecute(TCustomRichPaneEdit&, TRPTableItemInfo& Table, int32_t) {
    int32_t row = -1, col = -1;
    return Table.GetOpenCellEditor(row, col) != nullptr;
}

bool TrvActionTableSelectCell::ExecuteOnTable(TCustomRichPaneEdit&, TRPTableItemInfo& Table,
                                              int32_t) {
    int32_t row = -1, col = -1;
    // Turns the cell being edited into a selected cell. The null test is repeated because
    // ExecuteTarget does not consult CanExecute.
    if (Table.GetOpenCellEditor(row, col)) Table.Select(row, col, 0, 0);
    return false;
}

// ---- attributes of the selected cells ----

void TrvActionTableMultiCellAttributes::ForEachSelectedCell(TRPTableItemInfo& Table,
                                                            int32_t Operation) {
    // True for the first visited cell only, so that an operation can take a starting value from
    // it. The walk ends as soon as CellOperation returns False.
    bool first = true;
    VisitSelectedCells(Table, [&](int32_t r, int32_t c) {
        const bool goOn = CellOperation(Table, first, Operation, r, c);
        first = false;
        return goOn;
    });
}

bool TrvActionTableCellVAlign::CanExecute(TCustomRichPaneEdit&, TRPTableItemInfo& Table, int32_t) {
    TRPCellRect rect;
    if (!CellsSelected(Table, rect)) return false;
    // Result carries the answer out of the walk, so it has to be set before each test; otherwise
    // an earlier False could linger when no cell is visited.
    Result = true;
    ForEachSelectedCell(Table, 1);
    SetChecked(Result);
    return true;
}

bool TrvActionTableCellVAlign::ExecuteOnTable(TCustomRichPaneEdit& Editor, TRPTableItemInfo& Table,
                                              int32_t) {
    AsOneStep(Editor, [&] { ForEachSelectedCell(Table, 2); });
    return true;
}

bool TrvActionTableCellVAlign::CellOperation(TRPTableItemInfo& Table, bool, int32_t Operation,
                                             int32_t Row, int32_t Col) {
    if (Operation == 1) {
        // Returning the result stops the walk at the first mismatch, which is what makes the
        // answer hold for all cells. With cells top, bottom, top and VAlign top, the second cell
        // gives False and ends it; going on, the third would set Result back to True.
        Result = Table.GetCell(Row, Col)->VAlign == VAlign;
        return Result;
    }
    Table.SetCellIntProperty("VAlign", VAlign, Row, Col);
    return true;
}

TrvActionTableCellVAlignTop::TrvActionTableCellVAlignTop() {
    MessageId = 138;
    VAlign = rpcTop;
}

TrvActionTableCellVAlignMiddle::TrvActionTableCellVAlignMiddle() {
    MessageId = 140;
    VAlign = rpcMiddle;
}

TrvActionTableCellVAlignBottom::TrvActionTableCellVAlignBottom() {
    MessageId = 142;
    VAlign = rpcBottom;
}

TrvActionTableCellVAlignDefault::TrvActionTableCellVAlignDefault() {
    MessageId = 144;
    VAlign = rpcVDefault;
}

bool TrvActionTableCellBorder::CanExecute(TCustomRichPaneEdit&, TRPTableItemInfo& Table, int32_t) {
    TRPCellRect rect;
    // Checked is cleared here as well, so that a border button does not stay pressed when the
    // caret moves to a table where the action is disabled.
    if (Table.CellBorderWidth == 0 || !CellsSelected(Table, rect)) {
        SetChecked(false);
        return false;
    }
    Result = true;
    ForEachSelectedCell(Table, 1);
    SetChecked(Result);
    return true;
}

bool TrvActionTableCellBorder::ExecuteOnTable(TCustomRichPaneEdit& Editor, TRPTableItemInfo& Table,
                                              int32_t) {
    // Checked means that every tested cell shows the side, so 3 hides it; otherwise 2 shows it. A
    // mixed selection is unchecked, so the first run shows the side everywhere and the next one
    // hides it. The choice rests on the state that CanExecute set last.
    const int32_t operation = GetChecked() ? 3 : 2;
    AsOneStep(Editor, [&] { ForEachSelectedCell(Table, operation); });
    return true;
}

bool TrvActionTableCellBorder::CellOperation(TRPTableItemInfo& Table, bool, int32_t Operation,
                                             int32_t Row, int32_t Col) {
    if (Operation == 1) {
        const TRPTableCellData& cell = *Table.GetCell(Row, Col);
        // A cell without VisibleBorders of its own counts as showing all four sides. SetSide
        // starts from the same default, so testing and changing agree.
        Result = GetSide(cell.VisibleBorders ? *cell.VisibleBorders : TRPBooleanRect(true));
        return Result;
    }
    // Value stands between Row and Col in SetSide. Integers convert to bool without an error, so
    // swapped arguments would still compile.
    SetSide(Table, Row, Operation == 2, Col);
    return true;
}

bool TrvActionTableCellSideBorder::GetSide(const TRPBooleanRect& VisibleBorders) {
    switch (Side) {
    case rpabLeft:
        return VisibleBorders.Left;
    case rpabRight:
        return VisibleBorders.Right;
    case rpabTop:
        return VisibleBorders.Top;
    case rpabBottom:
        return VisibleBorders.Bottom;
    case rpabAll:
        // Leaves the switch for the test below: all borders count as shown only when each of the
        // four is.
        break;
    }
    return VisibleBorders.Left && VisibleBorders.Right && VisibleBorders.Top &&
           VisibleBorders.Bottom;
}

void TrvActionTableCellSideBorder::SetSide(TRPTableItemInfo& Table, int32_t Row, bool Value,
                                           int32_t Col) {
    const TRPTableCellData& cell = *Table.GetCell(Row, Col);
    // Starts from the cell's present sides and overwrites just the chosen one. A cell with no
    // borders of its own, told to hide its left side, ends with left off and the other three on;
    // with rpabAll all four take Value.
    TRPBooleanRect sides(true);
    if (cell.VisibleBorders) sides.Assign(*cell.VisibleBorders);
    if (Side == rpabLeft || Side == rpabAll) sides.Left = Value;
    if (Side == rpabRight || Side == rpabAll) sides.Right = Value;
    if (Side == rpabTop || Side == rpabAll) sides.Top = Value;
    if (Side == rpabBottom || Side == rpabAll) sides.Bottom = Value;
    // The order here is left, top, right, bottom, which differs from the order of
    // TRPACellBorderSide.
    Table.SetCellVisibleBorders(sides.Left, sides.Top, sides.Right, sides.Bottom, Row, Col);
}

TrvActionTableCellLeftBorder::TrvActionTableCellLeftBorder() {
    MessageId = 150;
    Side = rpabLeft;
}

TrvActionTableCellRightBorder::TrvActionTableCellRightBorder() {
    MessageId = 152;
    Side = rpabRight;
}

TrvActionTableCellTopBorder::TrvActionTableCellTopBorder() {
    MessageId = 154;
    Side = rpabTop;
}

TrvActionTableCellBottomBorder::TrvActionTableCellBottomBorder() {
    MessageId = 156;
    Side = rpabBottom;
}

TrvActionTableCellAllBorders::TrvActionTableCellAllBorders() {
    MessageId = 158;
    Side = rpabAll;
}

TrvActionTableCellNoBorders::TrvActionTableCellNoBorders() {
    MessageId = 160;
}

bool TrvActionTableCellNoBorders::ExecuteOnTable(TCustomRichPaneEdit& Editor,
                                                 TRPTableItemInfo& Table, int32_t) {
    AsOneStep(Editor, [&] {
        // Unlike the side actions this one is no toggle: it tests nothing, and the constant True
        // carries the walk through to the last cell.
        VisitSelectedCells(Table, [&](int32_t r, int32_t c) {
            Table.SetCellVisibleBorders(false, false, false, false, r, c);
            return true;
        });
    });
    return true;
}

// ---- the grid lines ----

TrvActionTableGrid::TrvActionTableGrid() {
    MessageId = 148;
}

void TrvActionTableGrid::UpdateTarget(TWinControl*) {
    SetEnabled(!Disabled);
    // psClear is the off state of the grid, so the check mark is derived from the shared pen style
    // and not kept in the action.
    SetChecked(RPTableGridPenStyle != psClear);
}

void TrvActionTableGrid::ExecuteTarget(TWinControl*) {
    // Switching on takes the style from the settings, as the off state does not remember the one
    // used before. The panes have to be redrawn afterwards, because the style is shared and no
    // single editor is told of the change.
    RPTableGridPenStyle = RPTableGridPenStyle == psClear ? RPASettings().TableGridStyle : psClear;
    RPAInvalidateAllRichPanes();
}

} // namespace richtext
