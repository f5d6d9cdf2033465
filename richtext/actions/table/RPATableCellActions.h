// The actions on the table that holds the caret: inserting and deleting
// rows and columns, deleting the table, merging and splitting cells,
// selecting the table, rows, columns or the edited cell, the cells'
// vertical alignment and visible borders; and the switch of the grid
// lines drawn where borders are hidden. Each change undoes in one step.
#pragma once

#include "richtext/actions/framework/RPAAction.h"
#include "richtext/table/RPTableCell.h"

namespace richtext {

class TRPTableItemInfo;

// An action on the innermost table holding the caret, run on the editor
// whose document holds that table.
class TrvActionTableCell : public TrvAction {
public:
    RTL_DECLARE_CLASS;
    // True when the table must be laid out again.
    virtual bool ExecuteOnTable(TCustomRichPaneEdit& Editor, TRPTableItemInfo& Table,
                                int32_t ItemNo) = 0;
    virtual bool CanExecute(TCustomRichPaneEdit& Editor, TRPTableItemInfo& Table,
                            int32_t ItemNo) = 0;
    void UpdateTarget(gui::TWinControl* Target) override;
    void ExecuteTarget(gui::TWinControl* Target) override;
};

// The actions that need a cell selection (the edited cell counting).
class TrvActionTableRCBase : public TrvActionTableCell {
public:
    RTL_DECLARE_CLASS;
    bool CanExecute(TCustomRichPaneEdit& Editor, TRPTableItemInfo& Table, int32_t ItemNo) override;
};

// The members every concrete table action declares.
#define RPA_TABLE_ACTION_MEMBERS(Name)                                                             \
    Name();                                                                                        \
    RTL_DECLARE_CLASS;                                                                             \
    bool ExecuteOnTable(TCustomRichPaneEdit& Editor, TRPTableItemInfo& Table, int32_t ItemNo)      \
        override

class TrvActionTableInsertRowsAbove : public TrvActionTableRCBase {
public:
    RPA_TABLE_ACTION_MEMBERS(TrvActionTableInsertRowsAbove);
};

// Below the last row, with AllowMultiple, it asks how many rows to add.
class TrvActionTableInsertRowsBelow : public TrvActionTableRCBase {
public:
    RPA_TABLE_ACTION_MEMBERS(TrvActionTableInsertRowsBelow);
    bool AllowMultiple = true;
};

class TrvActionTableInsertColLeft : public TrvActionTableRCBase {
public:
    RPA_TABLE_ACTION_MEMBERS(TrvActionTableInsertColLeft);
};

class TrvActionTableInsertColRight : public TrvActionTableRCBase {
public:
    RPA_TABLE_ACTION_MEMBERS(TrvActionTableInsertColRight);
};

// Deleting every row (column) deletes the table as a whole item.
class TrvActionTableDeleteRows : public TrvActionTableRCBase {
public:
    RPA_TABLE_ACTION_MEMBERS(TrvActionTableDeleteRows);
};

class TrvActionTableDeleteCols : public TrvActionTableRCBase {
public:
    RPA_TABLE_ACTION_MEMBERS(TrvActionTableDeleteCols);
};

class TrvActionTableDeleteTable : public TrvActionTableCell {
public:
    RPA_TABLE_ACTION_MEMBERS(TrvActionTableDeleteTable);
    bool CanExecute(TCustomRichPaneEdit&, TRPTableItemInfo&, int32_t) override { return true; }
};

// Selects the merged cell afterwards; empty rows and columns go.
class TrvActionTableMergeCells : public TrvActionTableCell {
public:
    RPA_TABLE_ACTION_MEMBERS(TrvActionTableMergeCells);
    bool CanExecute(TCustomRichPaneEdit& Editor, TRPTableItemInfo& Table, int32_t ItemNo) override;
};

// Asks through the split dialog; enabled for one (merged) cell or a
// selection that can be merged.
class TrvActionTableSplitCells : public TrvActionTableCell {
public:
    RPA_TABLE_ACTION_MEMBERS(TrvActionTableSplitCells);
    bool CanExecute(TCustomRichPaneEdit& Editor, TRPTableItemInfo& Table, int32_t ItemNo) override;
};

class TrvActionTableSelectTable : public TrvActionTableCell {
public:
    RPA_TABLE_ACTION_MEMBERS(TrvActionTableSelectTable);
    bool CanExecute(TCustomRichPaneEdit&, TRPTableItemInfo&, int32_t) override { return true; }
};

class TrvActionTableSelectRows : public TrvActionTableRCBase {
public:
    RPA_TABLE_ACTION_MEMBERS(TrvActionTableSelectRows);
};

class TrvActionTableSelectCols : public TrvActionTableRCBase {
public:
    RPA_TABLE_ACTION_MEMBERS(TrvActionTableSelectCols);
};

// Enabled while a cell is edited in place.
class TrvActionTableSelectCell : public TrvActionTableCell {
public:
    RPA_TABLE_ACTION_MEMBERS(TrvActionTableSelectCell);
    bool CanExecute(TCustomRichPaneEdit& Editor, TRPTableItemInfo& Table, int32_t ItemNo) override;
};
#undef RPA_TABLE_ACTION_MEMBERS

// An attribute of every selected cell (and of the edited one): Operation
// 1 tests a cell, 2 and 3 change it.
class TrvActionTableMultiCellAttributes : public TrvActionTableCell {
public:
    RTL_DECLARE_CLASS;
    // False stops the walk.
    virtual bool CellOperation(TRPTableItemInfo& Table, bool First, int32_t Operation, int32_t Row,
                               int32_t Col) = 0;
    void ForEachSelectedCell(TRPTableItemInfo& Table, int32_t Operation);

protected:
    bool Result = false;
};

// Checked while every selected cell has this vertical alignment.
class TrvActionTableCellVAlign : public TrvActionTableMultiCellAttributes {
public:
    RTL_DECLARE_CLASS;
    TRPCellVAlign VAlign = rpcVDefault;
    bool CanExecute(TCustomRichPaneEdit& Editor, TRPTableItemInfo& Table, int32_t ItemNo) override;
    bool ExecuteOnTable(TCustomRichPaneEdit& Editor, TRPTableItemInfo& Table,
                        int32_t ItemNo) override;
    bool CellOperation(TRPTableItemInfo& Table, bool First, int32_t Operation, int32_t Row,
                       int32_t Col) override;
};

class TrvActionTableCellVAlignTop : public TrvActionTableCellVAlign {
public:
    TrvActionTableCellVAlignTop();
    RTL_DECLARE_CLASS;
};
class TrvActionTableCellVAlignMiddle : public TrvActionTableCellVAlign {
public:
    TrvActionTableCellVAlignMiddle();
    RTL_DECLARE_CLASS;
};
class TrvActionTableCellVAlignBottom : public TrvActionTableCellVAlign {
public:
    TrvActionTableCellVAlignBottom();
    RTL_DECLARE_CLASS;
};
class TrvActionTableCellVAlignDefault : public TrvActionTableCellVAlign {
public:
    TrvActionTableCellVAlignDefault();
    RTL_DECLARE_CLASS;
};

// Shows or hides one side (or all four) of the selected cells' borders;
// Checked while every selected cell shows it. Disabled in a table whose
// cells have no border width.
class TrvActionTableCellBorder : public TrvActionTableMultiCellAttributes {
public:
    RTL_DECLARE_CLASS;
    virtual bool GetSide(const TRPBooleanRect& VisibleBorders) = 0;
    // Changes the cell's own side, keeping the others.
    virtual void SetSide(TRPTableItemInfo& Table, int32_t Row, bool Value, int32_t Col) = 0;
    bool CanExecute(TCustomRichPaneEdit& Editor, TRPTableItemInfo& Table, int32_t ItemNo) override;
    bool ExecuteOnTable(TCustomRichPaneEdit& Editor, TRPTableItemInfo& Table,
                        int32_t ItemNo) override;
    bool CellOperation(TRPTableItemInfo& Table, bool First, int32_t Operation, int32_t Row,
                       int32_t Col) override;
};

// The side a border action shows or hides.
enum TRPACellBorderSide { rpabLeft, rpabRight, rpabTop, rpabBottom, rpabAll };

class TrvActionTableCellSideBorder : public TrvActionTableCellBorder {
public:
    RTL_DECLARE_CLASS;
    bool GetSide(const TRPBooleanRect& VisibleBorders) override;
    void SetSide(TRPTableItemInfo& Table, int32_t Row, bool Value, int32_t Col) override;

protected:
    TRPACellBorderSide Side = rpabAll;
};

class TrvActionTableCellLeftBorder : public TrvActionTableCellSideBorder {
public:
    TrvActionTableCellLeftBorder();
    RTL_DECLARE_CLASS;
};
class TrvActionTableCellRightBorder : public TrvActionTableCellSideBorder {
public:
    TrvActionTableCellRightBorder();
    RTL_DECLARE_CLASS;
};
class TrvActionTableCellTopBorder : public TrvActionTableCellSideBorder {
public:
    TrvActionTableCellTopBorder();
    RTL_DECLARE_CLASS;
};
class TrvActionTableCellBottomBorder : public TrvActionTableCellSideBorder {
public:
    TrvActionTableCellBottomBorder();
    RTL_DECLARE_CLASS;
};
class TrvActionTableCellAllBorders : public TrvActionTableCellSideBorder {
public:
    TrvActionTableCellAllBorders();
    RTL_DECLARE_CLASS;
};

// Hides all four sides of every selected cell.
class TrvActionTableCellNoBorders : public TrvActionTableRCBase {
public:
    TrvActionTableCellNoBorders();
    RTL_DECLARE_CLASS;
    bool ExecuteOnTable(TCustomRichPaneEdit& Editor, TRPTableItemInfo& Table,
                        int32_t ItemNo) override;
};

// Shows or hides the grid lines of cells without visible borders, in
// every table; not bound to an editor.
class TrvActionTableGrid : public TrvCustomAction {
public:
    TrvActionTableGrid();
    RTL_DECLARE_CLASS;
    void UpdateTarget(gui::TWinControl* Target) override;
    void ExecuteTarget(gui::TWinControl* Target) override;
};

} // namespace richtext
