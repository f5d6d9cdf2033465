// A grid of equal cells driven by keyboard and mouse, with one selected
// cell and a vertical scroll over its rows; it draws no cell content
// itself. TRPGrid lets its owner paint each cell (the symbol dialog and the
// table-size picker use it); the colour grid derives from the base.
#pragma once

#include "platform/gui/CustomControl.h"

#include <algorithm>
#include <functional>

namespace richtext {

enum TRPGridBoundsType { bbtByCellBounds, bbtByGridBounds };

class TRPCustomGrid : public gui::TCustomControl {
public:
    TRPCustomGrid();

    int32_t GetRow() const { return row_; }
    int32_t GetCol() const { return col_; }
    int32_t GetTopRow() const { return topRow_; }
    // Counts below 1 raise rtl::Exception ("Incorrect ColCount value %d").
    int32_t GetColCount() const { return colCount_; }
    void SetColCount(int32_t Value);
    int32_t GetRowCount() const { return rowCount_; }
    void SetRowCount(int32_t Value);
    int32_t GetRowsVisible() const { return rowsVisible_; }
    void SetRowsVisible(int32_t Value);
    int32_t GetDefaultRowHeight() const { return defaultRowHeight_; }
    void SetDefaultRowHeight(int32_t Value);
    int32_t GetDefaultColWidth() const { return defaultColWidth_; }
    void SetDefaultColWidth(int32_t Value);
    int32_t GetGridLineWidth() const { return gridLineWidth_; }
    void SetGridLineWidth(int32_t Value);
    gui::TColor GridLineColor = gui::clScrollBar;
    TRPGridBoundsType GetBoundsType() const { return boundsType_; }
    void SetBoundsType(TRPGridBoundsType Value);
    gui::TColor Color = gui::clWindow;
    gui::TFont Font;

    // Geometry in client pixels.
    int32_t ColumnLeft(int32_t Col) const;
    virtual int32_t RowTop(int32_t Row) const;
    gui::TRect CellRect(int32_t Col, int32_t Row) const;
    // The cell under a point: the last column whose left edge is smaller
    // than X (so X = 0 gives -1), and likewise the row among the visible
    // ones.
    void PointToCell(int32_t X, int32_t Y, int32_t& Col, int32_t& Row) const;

    // Selects what is valid of (Col, Row), scrolls the row into view and
    // repaints; True only when both were valid. OnSelectCell fires always.
    virtual bool SelectCell(int32_t Col, int32_t Row);
    // Scrolls so that TopRow becomes the given row (within the limits).
    void ScrollTo(int32_t TopRow);

    std::function<void(TRPCustomGrid&)> OnSelectCell;
    std::function<void(TRPCustomGrid&)> OnTopLeftChanged;

protected:
    void Paint(gui::TCanvas& Canvas, const gui::TRect& ClipRect) override;
    void Resize() override;
    void MouseDown(gui::TMouseButton Button, gui::TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseMove(gui::TShiftState Shift, int32_t X, int32_t Y) override;
    bool MouseWheel(gui::TShiftState Shift, int32_t WheelDelta, gui::TPoint MousePos) override;
    void KeyDown(uint16_t& Key, gui::TShiftState Shift) override;
    uint32_t GetDlgCode() override { return gui::dlgcWantArrows; }
    void Scroll(gui::TScrollBarKind Kind, gui::TScrollCode Code, int32_t Pos) override;

    virtual void DrawGridLines(gui::TCanvas& Canvas);
    virtual void DrawCell(gui::TCanvas& Canvas, int32_t Col, int32_t Row, bool Selected,
                          const gui::TRect& R) = 0;
    virtual void CellSelected() {}
    virtual void TopRowChanged();
    // Recomputes the geometry, the scroll bar and repaints.
    void UpdateGeometry();
    // The client height that shows Rows rows.
    virtual int32_t ClientHeightFor(int32_t Rows) const;
    int32_t MaxTopRow() const { return std::max(rowCount_ - rowsVisible_, 0); }

private:
    void PressAt(int32_t X, int32_t Y);
    int32_t CellWidthMilli() const;
    int32_t CellHeightMilli() const;

    int32_t row_ = 0;
    int32_t col_ = 0;
    int32_t topRow_ = 0;
    int32_t rowCount_ = 10;
    int32_t colCount_ = 10;
    int32_t rowsVisible_ = 10;
    int32_t defaultRowHeight_ = 16;
    int32_t defaultColWidth_ = 16;
    int32_t gridLineWidth_ = 1;
    TRPGridBoundsType boundsType_ = bbtByCellBounds;
    bool updating_ = false;
};

// The grid whose owner paints every cell.
class TRPGrid : public TRPCustomGrid {
public:
    std::function<void(TRPGrid&, int32_t Col, int32_t Row, const gui::TRect& R, bool Selected,
                       gui::TCanvas& Canvas)>
        OnDrawCell;

protected:
    void DrawCell(gui::TCanvas& Canvas, int32_t Col, int32_t Row, bool Selected,
                  const gui::TRect& R) override;
};

} // namespace richtext
