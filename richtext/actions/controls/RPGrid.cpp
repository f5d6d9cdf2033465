/*
 * Keeps a selected cell and a first visible row, and turns mouse, keyboard, wheel and scroll bar
 * input into changes of the two. Picking a cell ends in the virtual SelectCell and scrolling ends
 * in ScrollTo; each adjusts the other's state when the selected row would leave the view. Setters
 * of counts and sizes call UpdateGeometry, which sets the scroll bar and, with bbtByCellBounds,
 * fits the control to its cells; otherwise the cells stretch to fit the control. Painting and hit
 * testing share ColumnLeft and RowTop, so overriding RowTop changes both.
 */
#include "richtext/actions/controls/RPGrid.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>

namespace richtext {

using namespace gui;

namespace {

// Called before anything is stored, so a refused count leaves the grid as it was. Counts of at
// least 1 also keep the divisions in CellWidthMilli and CellHeightMilli defined.
void CheckCount(int32_t value, const char* what) {
    if (value < 1)
        throw rtl::Exception(rtl::Format("Incorrect %s value %d", {what, int64_t(value)}));
}

bool CtrlAlone(TShiftState shift) {
    return shift.Contains(ssCtrl) && !shift.Contains(ssShift) && !shift.Contains(ssAlt);
}

} // namespace

TRPCustomGrid::TRPCustomGrid() {
    SetBorder(true);
    SetTabStop(true);
    SetBounds(0, 0, 100, 100);
    // A virtual call from this constructor reaches the base version, so a subclass with its own
    // ClientHeightFor has to update the geometry again in its constructor.
    UpdateGeometry();
}

void TRPCustomGrid::SetColCount(int32_t Value) {
    CheckCount(Value, "ColCount");
    colCount_ = Value;
    // Moves the selection inside the new count without firing OnSelectCell.
    col_ = std::min(col_, colCount_ - 1);
    UpdateGeometry();
}

void TRPCustomGrid::SetRowCount(int32_t Value) {
    CheckCount(Value, "RowCount");
    rowCount_ = Value;
    row_ = std::min(row_, rowCount_ - 1);
    topRow_ = 0;
    UpdateGeometry();
}

void TRPCustomGrid::SetRowsVisible(int32_t Value) {
    CheckCount(Value, "RowsVisible");
    rowsVisible_ = Value;
    // With 10 rows, going from 3 to 8 visible ones pulls topRow_ from 7 back to 10 - 8 = 2.
    topRow_ = std::min(topRow_, MaxTopRow());
    UpdateGeometry();
}

void TRPCustomGrid::SetDefaultRowHeight(int32_t Value) {
    defaultRowHeight_ = std::max(Value, 1);
    UpdateGeometry();
}

void TRPCustomGrid::SetDefaultColWidth(int32_t Value) {
    defaultColWidth_ = std::max(Value, 1);
    UpdateGeometry();
}

void TRPCustomGrid::SetGridLineWidth(int32_t Value) {
    gridLineWidth_ = std::max(Value, 0);
    UpdateGeometry();
}

void TRPCustomGrid::SetBoundsType(TRPGridBoundsType Value) {
    boundsType_ = Value;
    UpdateGeometry();
}

// Thousandths of a pixel, rounded, so that the remainder is spread over the columns. A client
// width of 100 with 3 columns and lines of 1 gives 98000 / 3 = 32667; the columns then start at 0,
// 33 and 67, and the last ends at 101 - 1 = 100.
int32_t TRPCustomGrid::CellWidthMilli() const {
    const int64_t usable = ClientWidth() - int64_t(colCount_ - 1) * gridLineWidth_;
    return static_cast<int32_t>((std::max<int64_t>(usable, 0) * 1000 + colCount_ / 2) / colCount_);
}

int32_t TRPCustomGrid::CellHeightMilli() const {
    const int64_t usable = ClientHeight() - int64_t(rowsVisible_ - 1) * gridLineWidth_;
    return static_cast<int32_t>((std::max<int64_t>(usable, 0) * 1000 + rowsVisible_ / 2) /
                                rowsVisible_);
}

int32_t TRPCustomGrid::ColumnLeft(int32_t Col) const {
    if (boundsType_ == bbtByCellBounds) return Col * (defaultColWidth_ + gridLineWidth_);
    return static_cast<int32_t>(int64_t(Col) * (gridLineWidth_ * 1000 + CellWidthMilli()) / 1000);
}

int32_t TRPCustomGrid::RowTop(int32_t Row) const {
    const int32_t r = Row - topRow_;
    if (boundsType_ == bbtByCellBounds) return r * (defaultRowHeight_ + gridLineWidth_);
    return static_cast<int32_t>(int64_t(r) * (gridLineWidth_ * 1000 + CellHeightMilli()) / 1000);
}

// A cell ends where the next one starts, less the line, so rounding leaves no gaps.
TRect TRPCustomGrid::CellRect(int32_t Col, int32_t Row) const {
    return {ColumnLeft(Col), RowTop(Row), ColumnLeft(Col + 1) - gridLineWidth_,
            RowTop(Row + 1) - gridLineWidth_};
}

void TRPCustomGrid::PointToCell(int32_t X, int32_t Y, int32_t& Col, int32_t& Row) const {
    // The last column and row whose edge lies before the point: the first
    // pixel column (and row) belongs to none.
    Col = -1;
    for (int32_t c = 0; c < colCount_ && ColumnLeft(c) < X; ++c)
        Col = c;
    // Starting one row above the view lets a point just over the top edge reach topRow_ - 1, which
    // SelectCell then scrolls in. With topRow_ 5 and rows of 17 pixels, Y from -16 to 0 gives row
    // 4.
    Row = -1;
    for (int32_t r = topRow_ - 1; r < topRow_ + rowsVisible_ && RowTop(r) < Y; ++r)
        Row = r;
}

void TRPCustomGrid::UpdateGeometry() {
    // Changing the bounds or the scroll bar can lead back here through Resize; the flag stops that
    // nested call.
    if (updating_) return;
    updating_ = true;
    const bool needsBar = rowsVisible_ < rowCount_;
    if (needsBar)
        SetScrollInfo(sbVertical, {0, rowCount_ - 1, rowsVisible_, topRow_}, false);
    else
        SetScrollInfo(sbVertical, {0, 0, 0, 0}, false);
    if (boundsType_ == bbtByCellBounds) {
        const TRect b = GetBoundsRect();
        // What borders and scroll bar take from the client area. Measured after the bar was set,
        // since showing or hiding it changes the client width.
        const int32_t extraW = b.Width() - ClientWidth(), extraH = b.Height() - ClientHeight();
        const int32_t w = (defaultColWidth_ + gridLineWidth_) * colCount_ - gridLineWidth_;
        const int32_t h = ClientHeightFor(rowsVisible_);
        if (w != ClientWidth() || h != ClientHeight())
            SetBounds(b.Left, b.Top, w + extraW, h + extraH);
    }
    updating_ = false;
    Invalidate();
}

int32_t TRPCustomGrid::ClientHeightFor(int32_t Rows) const {
    return (defaultRowHeight_ + gridLineWidth_) * Rows - gridLineWidth_;
}

void TRPCustomGrid::Resize() {
    TCustomControl::Resize();
    UpdateGeometry();
}

void TRPCustomGrid::Paint(TCanvas& Canvas, const TRect& ClipRect) {
    Canvas.Font.Assign(Font);
    Canvas.Brush.Style = bsSolid;
    Canvas.Brush.Color = Color;
    Canvas.FillRect(ClipRect);
    if (gridLineWidth_ > 0) DrawGridLines(Canvas);
    const int32_t last = std::min(topRow_ + rowsVisible_, rowCount_);
    for (int32_t r = topRow_; r < last; ++r)
        for (int32_t c = 0; c < colCount_; ++c)
            DrawCell(Canvas, c, r, c == col_ && r == row_, CellRect(c, r));
}

void TRPCustomGrid::DrawGridLines(TCanvas& Canvas) {
    Canvas.Brush.Style = bsSolid;
    Canvas.Brush.Color = GridLineColor;
    for (int32_t c = 1; c < colCount_; ++c) {
        const int32_t x = ColumnLeft(c) - gridLineWidth_;
        Canvas.FillRect({x, 0, x + gridLineWidth_, ClientHeight()});
    }
    for (int32_t r = topRow_ + 1; r < topRow_ + rowsVisible_; ++r) {
        const int32_t y = RowTop(r) - gridLineWidth_;
        Canvas.FillRect({0, y, ClientWidth(), y + gridLineWidth_});
    }
}

// An invalid coordinate leaves that part of the selection alone. KeyDown relies on this at the
// edges, and ScrollTo passes -1 to keep the column.
bool TRPCustomGrid::SelectCell(int32_t Col, int32_t Row) {
    const bool colValid = Col >= 0 && Col < colCount_;
    const bool rowValid = Row >= 0 && Row < rowCount_;
    if (colValid) col_ = Col;
    if (rowValid) row_ = Row;
    // Scrolls no further than needed: row 7 with 5 visible rows, seen from topRow_ 0, gives 7 - 5
    // + 1 = 3.
    if (row_ < topRow_)
        topRow_ = row_;
    else if (row_ > topRow_ + rowsVisible_ - 1)
        topRow_ = std::max(row_ - rowsVisible_ + 1, 0);
    SetScrollPos(sbVertical, topRow_);
    Invalidate();
    CellSelected();
    if (OnSelectCell) OnSelectCell(*this);
    return colValid && rowValid;
}

void TRPCustomGrid::PressAt(int32_t X, int32_t Y) {
    int32_t c, r;
    PointToCell(X, Y, c, r);
    // Repaints at once, so that the selection keeps up with a drag.
    if (SelectCell(c, r)) Update();
}

void TRPCustomGrid::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    if (CanFocus()) SetFocus();
    if (Button == mbLeft) PressAt(X, Y);
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TRPCustomGrid::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
    if (Shift.Contains(ssLeft)) PressAt(X, Y);
    TCustomControl::MouseMove(Shift, X, Y);
}

void TRPCustomGrid::KeyDown(uint16_t& Key, TShiftState Shift) {
    // The inherited handler runs first and gets Key by reference, so the switch acts on whatever
    // value it leaves there.
    TCustomControl::KeyDown(Key, Shift);
    int32_t c = col_, r = row_;
    switch (Key) {
    case VK_PRIOR:
        r = 0;
        break;
    case VK_NEXT:
        r = rowCount_ - 1;
        break;
    case VK_HOME:
        c = 0;
        if (CtrlAlone(Shift)) r = 0;
        break;
    case VK_END:
        c = colCount_ - 1;
        if (CtrlAlone(Shift)) r = rowCount_ - 1;
        break;
    case VK_LEFT:
        --c;
        break;
    case VK_RIGHT:
        ++c;
        break;
    case VK_UP:
        --r;
        break;
    case VK_DOWN:
        ++r;
        break;
    default:
        Invalidate();
        return;
    }
    SelectCell(c, r);
}

void TRPCustomGrid::ScrollTo(int32_t TopRow) {
    topRow_ = std::clamp(TopRow, 0, MaxTopRow());
    SetScrollPos(sbVertical, topRow_);
    // The selection follows the view: with topRow_ now 3 and row 1 selected, row 3 becomes
    // selected in the same column.
    if (row_ < topRow_)
        SelectCell(-1, topRow_);
    else if (row_ > topRow_ + rowsVisible_ - 1)
        SelectCell(-1, topRow_ + rowsVisible_ - 1);
    Invalidate();
    TopRowChanged();
}

void TRPCustomGrid::TopRowChanged() {
    if (OnTopLeftChanged) OnTopLeftChanged(*this);
}

void TRPCustomGrid::Scroll(TScrollBarKind Kind, TScrollCode Code, int32_t Pos) {
    if (Kind != sbVertical) return;
    if (CanFocus() && GetTabStop() && !Focused()) SetFocus();
    switch (Code) {
    case scLineUp:
        ScrollTo(topRow_ - 1);
        break;
    case scLineDown:
        ScrollTo(topRow_ + 1);
        break;
    case scPageUp:
        ScrollTo(topRow_ - rowsVisible_);
        break;
    case scPageDown:
        ScrollTo(topRow_ + rowsVisible_);
        break;
    case scTop:
        ScrollTo(0);
        break;
    case scBottom:
        ScrollTo(MaxTopRow());
        break;
    case scTrack:
    case scPosition:
        ScrollTo(Pos);
        break;
    case scEndScroll:
        break;
    }
}

bool TRPCustomGrid::MouseWheel(TShiftState Shift, int32_t WheelDelta, TPoint MousePos) {
    if (TCustomControl::MouseWheel(Shift, WheelDelta, MousePos)) return true;
    if (WheelDelta == 0) return false;
    // One row per wheel event, however large the delta. At a limit the event still counts as
    // handled.
    ScrollTo(topRow_ + (WheelDelta > 0 ? -1 : 1));
    return true;
}

void TRPGrid::DrawCell(TCanvas& Canvas, int32_t Col, int32_t Row, bool Selected, const TRect& R) {
    // Presets the colours without filling anything; the handler has to paint the cell, and without
    // a handler even the selection stays unseen.
    Canvas.Brush.Style = bsSolid;
    Canvas.Brush.Color = Selected ? clHighlight : Color;
    Canvas.Font.SetColor(Selected ? clHighlightText : Font.GetColor());
    if (OnDrawCell) OnDrawCell(*this, Col, Row, R, Selected, Canvas);
}

} // namespace richtext
