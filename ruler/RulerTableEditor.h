// The ruler in table mode: the current table's borders, the separators of
// the current row's columns (horizontal) or of the rows (vertical), their
// geometry in pixels, the limits of dragging them and what a release writes
// back; the paragraph's indents and tabs then count from the current cell.
// The ruler's indents shown before table mode return when it ends.
#pragma once

#include "ruler/RulerCells.h"
#include "ruler/RulerRows.h"
#include "ruler/RulerTypes.h"

namespace gui {
class TCanvas;
}

namespace ruler {

class TCustomRuler;

class TRulerTableEditor {
public:
    explicit TRulerTableEditor(TCustomRuler& ruler);
    ~TRulerTableEditor();

    bool GetActive() const { return active_; }
    void SetActive(bool v);
    TTableEditorVisible GetVisible() const { return visible_; }
    void SetVisible(TTableEditorVisible v);

    // Lengths in program units; setting any repaints while active.
    TRulerFloat BorderHSpacing = 0, BorderVSpacing = 0, BorderWidth = 0, CellBorderWidth = 0;
    TRulerFloat CellHSpacing = 0, CellVSpacing = 0, CellHPadding = 0, CellVPadding = 0;
    TColor BackGroundColor = gui::clBtnFace;
    TColor ForeGroundColor = gui::clBtnShadow;
    int CellIndex = 0;
    int RowIndex = 0;
    TCursor DragCursor = gui::crHSplit;
    TTableEditorOptions Options{teoAdjustable};
    int32_t TableOffset = 0;
    TTablePosition TablePosition = tpFromMargin;
    bool UseColumnWidths = false;

    TRulerCells& Cells() { return cells_; }
    const TRulerCells& Cells() const { return cells_; }
    TRulerRows& Rows() { return rows_; }
    const TRulerRows& Rows() const { return rows_; }

    // The paragraph's indents inside the cell; each also sets the ruler's.
    TRulerFloat GetFirstIndent() const { return firstIndent_; }
    void SetFirstIndent(TRulerFloat v);
    TRulerFloat GetLeftIndent() const { return leftIndent_; }
    void SetLeftIndent(TRulerFloat v);
    TRulerFloat GetRightIndent() const { return rightIndent_; }
    void SetRightIndent(TRulerFloat v);

    TRulerFloat GetTableLeft() const { return borders_[btLeft].Value; }
    void SetTableLeft(TRulerFloat v);
    TRulerFloat GetTableTop() const { return borders_[btTop].Value; }
    void SetTableTop(TRulerFloat v);
    TRulerFloat GetTableWidth() const { return borders_[btRight].Value - borders_[btLeft].Value; }
    void SetTableWidth(TRulerFloat v);
    TRulerFloat GetTableHeight() const { return borders_[btBottom].Value - borders_[btTop].Value; }
    void SetTableHeight(TRulerFloat v);
    // The pixel place of a border's marker as last painted.
    int32_t BorderX(TBorderType b) const { return borders_[b].X; }
    int32_t BorderY(TBorderType b) const { return borders_[b].Y; }

    void Assign(const TRulerTableEditor& s);

    // What the last column or row change was, for whoever applies it.
    int ChangedColumn = 0;
    int ChangedRow = 0;
    TRulerFloat SizeDelta = 0;
    bool ResizeTable = false;
    int32_t DragPos = 0;
    int32_t DragStartPos = 0;

    // Positions in program units from the table's left (top) border.
    TRulerFloat CellPosition(int i) const;
    void SetCellPosition(int i, TRulerFloat v);
    int32_t ColumnPosition(int i) const;
    TRulerFloat RowPosition(int i) const;
    void SetRowPosition(int i, TRulerFloat v);

    int NextVisibleCell(int i) const;
    int PrevVisibleCell(int i) const;
    int LastVisibleCell() const;
    int PrevVisibleRow(int i) const;
    int LastVisibleRow() const;

    // Geometry in pixels.
    int32_t TableOrigin() const;
    int32_t HorzInnerOffset(bool outer, bool leading) const;
    int32_t VertInnerOffset(bool outer, bool leading) const;
    TRect CellRect(int i) const;
    TRect BorderRect(TBorderType b) const;
    int ColumnAt(int32_t x, int32_t y) const;
    int RowAt(int32_t x, int32_t y) const;
    int32_t IndentMarkerPos(int kind) const; // kind: TIndentType
    int32_t CellLogicalX(int32_t x, int32_t offset) const;
    int32_t ConstrainIndent(int kind, int32_t left) const;
    void ApplyIndentFromCell(int kind, int32_t x);
    int32_t ConstrainColumn(int index, int32_t v) const;
    int32_t ConstrainRow(int index, int32_t v) const;

    // Dragging, called by the ruler's mouse handlers.
    void Press(uint32_t zones, int index, bool shift, int32_t x, int32_t y);
    void Drag(int32_t x, int32_t y);
    void Release(int32_t x, int32_t y);

    void Paint(gui::TCanvas& c);

    // Every length times the ratio (a change of the program unit), silently.
    void Scale(TRulerFloat ratio);

private:
    struct TBorder {
        int32_t X = 0;
        int32_t Y = 0;
        TRulerFloat Value = 0;
    };
    void Repaint() const;
    // Where a border's marker stands by its value.
    int32_t MarkerFromValue(TBorderType b) const;
    void PaintHorizontal(gui::TCanvas& c);
    void PaintVertical(gui::TCanvas& c);

    TCustomRuler& ruler_;
    bool active_ = false;
    TTableEditorVisible visible_ = tevOnlyWhenActive;
    TRulerFloat firstIndent_ = 0, leftIndent_ = 0, rightIndent_ = 0;
    std::array<TBorder, 4> borders_;
    TRulerCells cells_;
    TRulerRows rows_;
    TIndents savedIndents_;
};

} // namespace ruler
