/*
 * Paints a table item of a rich text document onto a canvas, on screen or for printing. The item's
 * Paint builds a painter for the one call, sets its public switches and then starts it. The
 * painter works from back to front: table background, rules, table border, then cell by cell the
 * fill, the document and the border. Row and column starts come from the table's formatting info,
 * so the table has to be laid out first. Rectangles exclude their right and bottom edges, and
 * lines stop one pixel short of their end point, which explains the many additions and
 * subtractions of one.
 */
#include "richtext/table/RPTablePainter.h"

#include "richtext/table/RPTableBackground.h"

#include <algorithm>

namespace richtext {

// The line is built from groups of three single-pixel dots, one group in every eight pixels: from
// Y1 = 0 the dots lie at 0, 2, 4, then 8, 10, 12. A group that starts before Y2 is drawn whole.
// The pen is the caller's, so its colour, style and width must be set beforehand.
void DrawDottedVLine(gui::TCanvas& Canvas, int32_t X, int32_t Y1, int32_t Y2) {
    for (int32_t y = Y1; y < Y2; y += 8)
        for (int32_t dot = 0; dot < 6; dot += 2) {
            Canvas.MoveTo(X, y + dot);
            Canvas.LineTo(X, y + dot + 1);
        }
}

void DrawDottedHLine(gui::TCanvas& Canvas, int32_t X1, int32_t X2, int32_t Y) {
    for (int32_t x = X1; x < X2; x += 8)
        for (int32_t dot = 0; dot < 6; dot += 2) {
            Canvas.MoveTo(x + dot, Y);
            Canvas.LineTo(x + dot + 1, Y);
        }
}

namespace {

enum { kTop, kRight, kBottom, kLeft };

// A null rectangle means that no side is hidden. Border drawing, grid lines and the neighbour test
// all depend on this reading.
bool SideVisible(const TRPBooleanRect* Visible, int32_t Side) {
    if (!Visible) return true;
    switch (Side) {
    case kTop:
        return Visible->Top;
    case kRight:
        return Visible->Right;
    case kBottom:
        return Visible->Bottom;
    default:
        return Visible->Left;
    }
}

// The comparisons are strict, so rectangles that merely share an edge do not intersect.
bool Intersects(const gui::TRect& A, const gui::TRect& B) {
    return A.Left < B.Right && B.Left < A.Right && A.Top < B.Bottom && B.Top < A.Bottom;
}

// For rectangles that lie apart the result is inverted, with Left beyond Right or Top beyond
// Bottom. Callers therefore test IsEmpty on it or call Intersects first.
gui::TRect Intersection(const gui::TRect& A, const gui::TRect& B) {
    return {std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right),
            std::min(A.Bottom, B.Bottom)};
}

} // namespace

TRPTablePainter::TRPTablePainter(TRPTableItemInfo& Table, gui::TCanvas& Canvas,
                                 const gui::TRect& ClipRect, bool Printing, TRPColorMode ColorMode,
                                 const TRPStyle* Style)
    : t_(Table), canvas_(Canvas), clip_(ClipRect), printing_(Printing), colorMode_(ColorMode),
      style_(Style), info_(&Table.FormattingInfo) {
    if (Style) selColor_ = Style->SelColor;
}

// Without a style sheet there is no colour to choose from, and the selection colour stays as it
// was.
void TRPTablePainter::SetFocused(bool Focused) {
    if (style_) selColor_ = Focused ? style_->SelColor : style_->InactiveSelColor;
}

gui::TColor TRPTablePainter::BackColor(gui::TColor Color) const {
    return RPTableBackColor(Color, printing_ && t_.PrintOptions.Contains(rptoWhiteBackground),
                            colorMode_);
}

// Both ends are held to one pixel outside the clip rectangle, so a rule or border side of a very
// tall table does not send far-off coordinates to the canvas. X is not checked; callers skip what
// lies outside.
void TRPTablePainter::VLine(int32_t X, int32_t Y1, int32_t Y2) {
    canvas_.MoveTo(X, std::max(Y1, clip_.Top - 1));
    canvas_.LineTo(X, std::min(Y2, clip_.Bottom + 1));
}

void TRPTablePainter::HLine(int32_t Y, int32_t X1, int32_t X2) {
    canvas_.MoveTo(X1, Y);
    canvas_.LineTo(X2, Y);
}

void TRPTablePainter::Paint(int32_t Left, int32_t Top, bool DrawSelected) {
    const TRPTableItemFormattingInfo& info = t_.FormattingInfo;
    // The position is stored in the table before any cell is painted, because the cell documents
    // paint in coordinates of the table's client area.
    t_.ClientLeft = Left;
    t_.ClientTop = Top;
    const gui::TRect frame = gui::Bounds(Left, Top, info.Width, info.Height);
    PaintBackground(frame);
    PaintRules(frame);
    // The clip's top edge is converted to a distance below the table's top border before the
    // lookup, so rows above the visible part are not walked through one by one.
    const int32_t firstRow = TRPTableItemInfo::FindStartIndex(
        clip_.Top - Top - t_.ScaleY(t_.BorderWidth), info.RowStarts);

    DrawBorder(TableBorder(frame));

    const int32_t rows = t_.GetRowCount(), cols = t_.GetColCount();
    // The loops below index RowStarts by row, so a table whose layout has fewer starts than rows
    // stops here with only its background, rules and border drawn.
    if (rows == 0 || cols == 0 || info.RowStarts.Count() < rows) return;
    const int32_t cb = t_.ScaleY(t_.CellBorderWidth);
    // Cells that begin above the clip rectangle but reach into it.
    if (firstRow > 0)
        for (int32_t c = cols - 1; c >= 0; --c) {
            int32_t cr = 0, cc = 0;
            TRPTableCellData* cell = t_.Rows->GetCoveringCell(firstRow, c, cr, cc);
            // A cell spanning several columns is found once for each of them, so it is painted
            // only at its own first column: one covering columns 2 to 4 turns up at 4, 3 and 2 and
            // is painted at 2. Cells that begin in firstRow itself are left to the main loop.
            if (cell && cr < firstRow && cc == c) PaintCell(*cell, cr, cc, Left, Top, DrawSelected);
        }
    for (int32_t r = firstRow; r < rows; ++r) {
        // Cell borders lie outside the cell boxes that RowStarts refers to, so the border width is
        // taken off before a row counts as below the clip. The column test further down does the
        // same.
        if (info.RowStarts.GetItem(r) + Top - cb > clip_.Bottom) break;
        const TRPTableRow& row = *t_.Rows->GetRow(r);
        if (r > firstRow) RowPageBreak(r - 1, Top);
        for (int32_t c = 0; c < row.Count(); ++c) {
            if (c < info.ColStarts.Count() && info.ColStarts.GetItem(c) + Left - cb > clip_.Right)
                break;
            // A row may have no cell of its own at a position, for which GetCell gives null; such
            // a position is skipped.
            if (TRPTableCellData* cell = row.GetCell(c))
                PaintCell(*cell, r, c, Left, Top, DrawSelected);
        }
    }
    canvas_.Pen.Width = 1;
}

void TRPTablePainter::RowPageBreak(int32_t Row, int32_t Top) {
    if (!ShowPageBreaks || Row + 1 >= t_.GetRowCount() ||
        !t_.Rows->GetRow(Row + 1)->PageBreakBefore)
        return;
    auto* doc = dynamic_cast<TCustomRPFormattedData*>(t_.Rows->MainRPData);
    TRPStyle* sheet = doc ? doc->GetRPStyle() : nullptr;
    if (!sheet) return;
    // Halfway between the rows, where the page would end.
    const TRPIntegerList& starts = t_.FormattingInfo.RowStarts;
    // Steps back from the next row's box over its border and half the spacing, rounded up. With a
    // row start of 100, a spacing of 4 and a border of 1, unscaled, this is Top + 100 - 2 - 1 =
    // Top + 97.
    const int32_t y = Top + starts.GetItem(Row + 1) - (t_.ScaleY(t_.CellVSpacing) + 1) / 2 -
                      t_.ScaleY(t_.CellBorderWidth);
    sheet->DrawPageBreak(canvas_, y, PageBreakXShift, rppbPageBreak, doc->GetParentControl(), *doc,
                         t_.GetOwnItemNo());
}

void TRPTablePainter::PaintRules(const gui::TRect& Frame) {
    const bool drawVRules = t_.VRuleWidth != 0 && t_.VRuleColor != gui::clNone;
    const bool drawHRules = t_.HRuleWidth != 0 && t_.HRuleColor != gui::clNone;
    canvas_.Pen.Width = 1;
    canvas_.Pen.Style = gui::psSolid;
    const int32_t firstRow = TRPTableItemInfo::FindStartIndex(
        clip_.Top - Frame.Top - t_.ScaleY(t_.BorderWidth), info_->RowStarts);
    // Each direction is told whether the other is drawn, because its lines are shortened at both
    // ends only when there are outermost rules of the other direction to end at.
    if (drawVRules) VerticalRules(Frame, Frame.Left, drawHRules);
    if (drawHRules) HorizontalRules(Frame, Frame.Left, Frame.Top, firstRow, drawVRules);
}

void TRPTablePainter::PaintBackground(const gui::TRect& Frame) {
    const gui::TRect area = Intersection(Frame, clip_);
    if (area.IsEmpty()) return;
    // The fill is limited to the clipped area, but the whole frame is passed along as the
    // rectangle the background belongs to, so a partial repaint can match what is already on
    // screen.
    RPFillItemBackground(canvas_, t_.Background.get(), Frame, area, BackColor(t_.Color));
}

void TRPTablePainter::VerticalRules(const gui::TRect& Frame, int32_t Left, bool DrawHRules) {
    const TRPTableItemFormattingInfo& info = *info_;
    const int32_t rw = t_.ScaleX(t_.VRuleWidth);
    // Distance from a column's start back to the middle of the gap before it, which holds the
    // spacing and the borders of both neighbours. With a spacing of 4 and borders of 1 the gap is
    // 6 wide and half is (6 + 1) / 2 = 3.
    const int32_t half = (t_.ScaleX(t_.CellHSpacing + 2 * t_.CellBorderWidth) + 1) / 2;
    const int32_t firstCol = TRPTableItemInfo::FindStartIndex(
        clip_.Left - Left - t_.ScaleX(t_.BorderWidth + t_.CellHSpacing + t_.BorderHSpacing),
        info.ColStarts);
    const int32_t inset =
        DrawHRules && t_.HOutermostRule ? t_.ScaleX(t_.BorderWidth + t_.BorderVSpacing / 2) : 0;
    canvas_.Pen.Color = t_.VRuleColor;
    auto rule = [&](int32_t x) {
        // The thickness is made up of one-pixel lines placed around x: a width of 3 at x = 50
        // covers 49 to 51, a width of 2 covers 49 and 50.
        for (int32_t k = 0; k < rw; ++k)
            VLine(x - rw / 2 + k, Frame.Top + inset, Frame.Bottom - inset);
    };
    const int32_t outer = t_.ScaleX(t_.BorderWidth + t_.BorderHSpacing / 2);
    if (t_.VOutermostRule && firstCol == 0) rule(Left + outer);
    // The rule handled for column i is the one to its left, so the loop begins one past the first
    // visible column and never draws the table's outer edges.
    for (int32_t i = firstCol + 1; i < info.ColStarts.Count(); ++i) {
        const int32_t x = Left + info.ColStarts.GetItem(i) - half;
        if (x - rw > clip_.Right) break;
        rule(x);
    }
    // The correction for odd widths mirrors the left rule. With a table width of 200, outer = 5
    // and a rule 1 wide, the left rule covers pixel 5 and the right one 194, each with five pixels
    // outside it; 2 wide, they cover 4 to 5 and 194 to 195.
    if (t_.VOutermostRule) rule(Left + info.Width - outer - (rw % 2));
}

void TRPTablePainter::HorizontalRules(const gui::TRect& Frame, int32_t Left, int32_t Top,
                                      int32_t FirstRow, bool DrawVRules) {
    const TRPTableItemFormattingInfo& info = *info_;
    const int32_t rw = t_.ScaleY(t_.HRuleWidth);
    const int32_t half = (t_.ScaleY(t_.CellVSpacing + 2 * t_.CellBorderWidth) + 1) / 2;
    const int32_t inset =
        DrawVRules && t_.VOutermostRule ? t_.ScaleY(t_.BorderWidth + t_.BorderHSpacing / 2) : 0;
    canvas_.Pen.Color = t_.HRuleColor;
    auto rule = [&](int32_t y) {
        for (int32_t k = 0; k < rw; ++k)
            HLine(y - rw / 2 + k, Left + inset, Left + info.Width - inset);
    };
    const int32_t outer = t_.ScaleY(t_.BorderWidth + t_.BorderVSpacing / 2);
    // On screen the top rule is left out once painting starts at the third row or later; when
    // printing it is drawn whatever the first row is.
    if (t_.HOutermostRule && (FirstRow < 2 || printing_)) rule(Frame.Top + outer);
    for (int32_t r = FirstRow; r + 1 < info.RowStarts.Count(); ++r) {
        const int32_t y = info.RowStarts.GetItem(r + 1) + Top - half;
        if (y - rw > clip_.Bottom) break;
        rule(y);
    }
    // Mirrors the top rule in the same way as the right rule mirrors the left: an odd width moves
    // it up by one pixel, an even width does not.
    if (t_.HOutermostRule) rule(Frame.Bottom - outer - 1 + (rw % 2 == 0 ? 1 : 0));
}

void TRPTablePainter::PaintCell(TRPTableCellData& Cell, int32_t Row, int32_t Col, int32_t Left,
                                int32_t Top, bool DrawSelected) {
    // The box is the cell without its border; fill, clipping and content are measured from it, and
    // CellBorder widens it again.
    const gui::TRect box = gui::Bounds(Left + Cell.Left, Top + Cell.Top, Cell.Width, Cell.Height);
    const int32_t cbx = t_.ScaleX(t_.CellBorderWidth), cby = t_.ScaleY(t_.CellBorderWidth);
    // The selection's colour wins over the cell's own picture unless the
    // style sheet has none.
    const bool selected = DrawSelected || (!printing_ && t_.IsCellSelected(Row, Col));
    gui::TColor color = selected ? selColor_ : gui::clNone;
    const bool usePicture = Cell.Background && !(selected && selColor_ != gui::clNone);
    TRPTableCellEditor* editor = EditorOf(Row, Col);
    // An editor that scrolls inside the cell leaves the content's full
    // height hatched behind it, on the window's colour where the cell has
    // none.
    const bool hatched = editor && editor->IsScrollable();
    // The colour is settled in order: selection, the cell's own colour, then the window colour if
    // the cell is hatched. If none applies and the cell has no picture, nothing is filled and the
    // table's background stays visible.
    if (color == gui::clNone) color = Cell.Color;
    if (color == gui::clNone && hatched) color = gui::clWindow;
    if (color != gui::clNone || Cell.Background) {
        color = BackColor(color);
        gui::TRect area = box;
        if (t_.Options.Contains(rptoCellBelowBorders))
            area = {box.Left - cbx, box.Top - cby, box.Right + cbx, box.Bottom + cby};
        // Only the area to fill was widened for the strip below the borders; the fill calls still
        // receive the plain box, so that strip does not shift the picture or the hatching.
        area = Intersection(area, clip_);
        if (!area.IsEmpty() && hatched)
            HatchArea(area, box, color);
        else if (!area.IsEmpty())
            RPFillItemBackground(canvas_, usePicture ? Cell.Background.get() : nullptr, box, area,
                                 color);
    }
    if (Intersects(box, clip_)) {
        const int level = canvas_.SaveDC();
        // Restores the clip region and the origin when the block is left, also by an exception.
        // This has to happen before the cell's border is drawn, since the border lies outside the
        // box to which the canvas is clipped here.
        TRPFinally restore([&] { canvas_.RestoreDC(level); });
        // Must come before the origin is moved, because the box is still in the table's
        // coordinates.
        canvas_.IntersectClipRect(box);
        // The cell's content origin on the canvas; its document paints in
        // coordinates of the table's client area, which its scroll offsets
        // turn into its own.
        const int32_t x = box.Left + t_.ScaleX(t_.CellHPadding) + Cell.GetHScrollOffset();
        const int32_t y =
            box.Top + t_.ScaleY(t_.CellVPadding) + Cell.GetExtraVOffset() + Cell.GetVScrollOffset();
        const gui::TRect visible = Intersection(box, clip_);
        // The visible part relative to the content origin. With box.Left = 100, a padding of 5, no
        // scrolling and a clip starting at 110, x is 105 and rect.Left is 5: canvas position 0,
        // moved to 110 below, shows the content from its pixel 5 on.
        const gui::TRect rect = {visible.Left - x, visible.Top - y, visible.Right - x,
                                 visible.Bottom - y};
        canvas_.MoveViewportOrg(visible.Left, visible.Top);
        // The editor's window is not in a picture made in special mode: its
        // document stands in the cell instead.
        if (SpecialMode && editor) {
            // The origin is put back after the editor has painted, because the PaintDocument call
            // that follows relies on it.
            const gui::TPoint origin = canvas_.GetViewportOrg();
            editor->PaintIntoCell(canvas_, rect, SpecialMode, PrintToBitmap);
            canvas_.SetViewportOrg(origin);
        }
        Cell.PaintDocument(canvas_, rect, false, false, SpecialMode, PrintToBitmap);
    }
    DrawBorder(CellBorder(Cell, Row, Col, box));
}

// Gives the inplace editor only if it stands in exactly this cell, and null while printing, so a
// printed table shows neither hatching nor editor content.
TRPTableCellEditor* TRPTablePainter::EditorOf(int32_t Row, int32_t Col) const {
    TRPTableCellEditor* editor = t_.InplaceEditor.get();
    if (printing_ || !editor || editor->GetRow() != Row || editor->GetCol() != Col) return nullptr;
    return editor;
}

void TRPTablePainter::HatchArea(const gui::TRect& Area, const gui::TRect& Box, gui::TColor Color) {
    // Opaque: the colour first, then the diagonal lines, their pattern
    // starting at the cell's corner.
    canvas_.Brush.Style = gui::bsSolid;
    canvas_.Brush.Color = Color;
    canvas_.FillRect(Area);
    const gui::TPoint origin = canvas_.GetViewportOrg();
    canvas_.MoveViewportOrg(Box.Left, Box.Top);
    canvas_.Brush.Style = gui::bsFDiagonal;
    canvas_.Brush.Color = t_.CellBorderColor;
    // The area is converted to coordinates of the box corner, since the origin now lies there; it
    // covers the same pixels as the solid fill above.
    canvas_.FillRect(
        {Area.Left - Box.Left, Area.Top - Box.Top, Area.Right - Box.Left, Area.Bottom - Box.Top});
    canvas_.SetViewportOrg(origin);
    canvas_.Brush.Style = gui::bsSolid;
}

TRPTableBorder TRPTablePainter::TableBorder(const gui::TRect& Frame) const {
    TRPTableBorder border;
    border.Box = Frame;
    border.Width = t_.BorderWidth;
    border.LightColor = t_.BorderLightColor;
    border.Color = t_.BorderColor;
    border.BackgroundColor = t_.Rows->MainRPData ? t_.Rows->MainRPData->GetColor() : gui::clNone;
    border.Style = t_.BorderStyle;
    border.VisibleBorders = t_.VisibleBorders.get();
    return border;
}

TRPTableBorder TRPTablePainter::CellBorder(const TRPTableCellData& Cell, int32_t Row, int32_t Col,
                                           const gui::TRect& Box) const {
    const int32_t cby = t_.ScaleY(t_.CellBorderWidth);
    TRPTableBorder border;
    // One scaled width serves all four sides, matching ColorBorder and ThreeDBorder, which draw a
    // border ScaleY(Width) pixels thick inward from this rectangle.
    border.Box = {Box.Left - cby, Box.Top - cby, Box.Right + cby, Box.Bottom + cby};
    border.Width = t_.CellBorderWidth;
    border.Color = Cell.BorderColor != gui::clNone ? Cell.BorderColor : t_.CellBorderColor;
    border.LightColor =
        Cell.BorderLightColor != gui::clNone ? Cell.BorderLightColor : t_.CellBorderLightColor;
    border.BackgroundColor = t_.Color;
    border.Style = t_.CellBorderStyle;
    border.VisibleBorders = Cell.VisibleBorders.get();
    border.Row = Row;
    border.Col = Col;
    return border;
}

// ---- borders ----

void TRPTablePainter::DrawBorder(const TRPTableBorder& Border) {
    // The clip is extended by one pixel because Intersects is strict: a border starting exactly at
    // the clip's right or bottom edge is still drawn.
    if (!Intersects(Border.Box, {clip_.Left, clip_.Top, clip_.Right + 1, clip_.Bottom + 1})) return;
    // A handler that clears doDefault replaces the grid lines as well as the border.
    if (t_.OnDrawBorder) {
        bool doDefault = true;
        const gui::TRect& b = Border.Box;
        t_.OnDrawBorder(t_, canvas_, b.Left, b.Top, b.Right, b.Bottom, Border.Width,
                        Border.LightColor, Border.Color, Border.BackgroundColor, Border.Style,
                        printing_, Border.VisibleBorders, Border.Row, Border.Col, doDefault);
        if (!doDefault) return;
    }
    const bool drawGrid = GridAllowed && Editable && !printing_ &&
                          !t_.Options.Contains(rptoHideGridLines) &&
                          RPTableGridPenStyle != gui::psClear;
    // The grid comes first, so that the visible sides of the real border are painted over it where
    // they meet.
    if (drawGrid) GridLines(Border);
    canvas_.Pen.Style = gui::psSolid;
    canvas_.Pen.Width = 1;
    canvas_.Brush.Style = gui::bsClear;
    if (Border.Width > 0) {
        if (Border.Style == rptbColor)
            ColorBorder(Border);
        else
            ThreeDBorder(Border);
    }
    canvas_.Pen.Style = gui::psSolid;
    canvas_.Pen.Width = 1;
}

void TRPTablePainter::GridLines(const TRPTableBorder& Border) {
    const TRPBooleanRect* visible = Border.VisibleBorders;
    const bool allVisible =
        !visible || (visible->Left && visible->Top && visible->Right && visible->Bottom);
    // A border with a width and all sides visible needs no grid. With zero width the whole outline
    // is drawn as grid, otherwise only the hidden sides are.
    if (Border.Width > 0 && allVisible) return;
    canvas_.Pen.Width = 1;
    canvas_.Pen.Style = RPTableGridPenStyle;
    canvas_.Pen.Color = gui::clBtnFace;
    canvas_.Brush.Style = gui::bsClear;
    const gui::TRect& b = Border.Box;
    if (Border.Width == 0) {
        canvas_.Rectangle(b);
        return;
    }
    for (int32_t side : {kTop, kRight, kBottom, kLeft}) {
        if (SideVisible(visible, side) || NeighbourDrawsFacing(Border, side)) continue;
        switch (side) {
        case kTop:
            HLine(b.Top, b.Left, b.Right);
            break;
        case kBottom:
            HLine(b.Bottom - 1, b.Left, b.Right);
            break;
        case kLeft:
            VLine(b.Left, b.Top, b.Bottom);
            break;
        default:
            VLine(b.Right - 1, b.Top, b.Bottom);
        }
    }
}

// Tells whether the adjoining cell has a visible border where this side is hidden. It matters only
// with negative spacing, where neighbouring cells overlap and a grid line would run across that
// border. A negative Row stands for a border that belongs to no cell.
bool TRPTablePainter::NeighbourDrawsFacing(const TRPTableBorder& Border, int32_t Side) const {
    if (Border.Row < 0) return false;
    const bool vertical = Side == kTop || Side == kBottom;
    if ((vertical ? t_.CellVSpacing : t_.CellHSpacing) >= 0) return false;
    int32_t cr = 0, cc = 0;
    const TRPTableCellData* cell = t_.Rows->GetCoveringCell(Border.Row, Border.Col, cr, cc);
    if (!cell) return false;
    int32_t r = Border.Row, c = Border.Col;
    int32_t facing = kTop;
    switch (Side) {
    case kTop:
        r = cr - 1;
        facing = kBottom;
        break;
    case kBottom:
        // Counting from the covering cell's own first row takes spans into account: a cell at row
        // 2 with a RowSpan of 2 has its lower neighbour at row 4, whose top side faces it.
        r = cr + cell->RowSpan;
        facing = kTop;
        break;
    case kLeft:
        c = cc - 1;
        facing = kRight;
        break;
    default:
        c = cc + cell->ColSpan;
        facing = kLeft;
    }
    // At the table's edges r or c is -1 or one past the last index, so the lookup must accept such
    // positions. Only the neighbour at the first row or column of a spanned side is examined.
    const TRPTableCellData* neighbour = t_.Rows->GetCoveringCell(r, c, cr, cc);
    return neighbour && SideVisible(neighbour->VisibleBorders.get(), facing);
}

void TRPTablePainter::ThreeDBorder(const TRPTableBorder& Border) {
    const gui::TColor dark = gui::clBtnShadow;
    // Light sides on a background of the light colour would vanish.
    const gui::TColor highlight =
        Border.BackgroundColor == gui::clBtnHighlight ? gui::clBtnFace : gui::clBtnHighlight;
    gui::TColor topLeft = highlight, bottomRight = dark;
    switch (Border.Style) {
    case rptbLowered:
        topLeft = dark;
        bottomRight = highlight;
        break;
    case rptbRaisedColor:
        topLeft = Border.LightColor;
        bottomRight = Border.Color;
        break;
    case rptbLoweredColor:
        topLeft = Border.Color;
        bottomRight = Border.LightColor;
        break;
    // Every style without a case of its own keeps the raised look set above.
    default:
        break;
    }
    topLeft = RPApplyColorModeText(topLeft, colorMode_);
    bottomRight = RPApplyColorModeText(bottomRight, colorMode_);
    const int32_t left = Border.Box.Left, top = Border.Box.Top;
    const int32_t right = Border.Box.Right - 1, bottom = Border.Box.Bottom - 1;
    const int32_t w = t_.ScaleY(Border.Width);
    const TRPBooleanRect* visible = Border.VisibleBorders;
    canvas_.Pen.Width = 1;
    if (topLeft != gui::clNone) {
        canvas_.Pen.Color = topLeft;
        for (int32_t k = 0; k < w; ++k) {
            // Each pass moves one pixel inward, and the + 1 makes the last pixel part of the line.
            // For a box from 10 to 20, right is 19: pass 0 covers pixels 10 to 19, pass 1 covers
            // 11 to 18.
            if (SideVisible(visible, kTop)) HLine(top + k, left + k, right - k + 1);
            if (SideVisible(visible, kLeft)) VLine(left + k, top + k, bottom - k + 1);
        }
    }
    // Drawn second, so the corners shared with the top and left sides take this colour. A colour
    // of clNone leaves out its two sides.
    if (bottomRight != gui::clNone) {
        canvas_.Pen.Color = bottomRight;
        for (int32_t k = 0; k < w; ++k) {
            if (SideVisible(visible, kBottom)) HLine(bottom - k, left + k, right - k + 1);
            if (SideVisible(visible, kRight)) VLine(right - k, top + k, bottom - k + 1);
        }
    }
}

void TRPTablePainter::ColorBorder(const TRPTableBorder& Border) {
    if (Border.Color == gui::clNone) return;
    canvas_.Pen.Color = RPApplyColorModeText(Border.Color, colorMode_);
    canvas_.Pen.Width = 1;
    const int32_t w = t_.ScaleY(Border.Width);
    // The difference shows where a neighbouring side is hidden. With only the top visible, a width
    // of 3 and a box 10 wide, the lines cover 0 to 9, 1 to 8 and 2 to 7, a slanted end; with
    // overlapping corners all three cover 0 to 9.
    const bool overlap = t_.Options.Contains(rptoOverlappingCorners);
    const TRPBooleanRect* visible = Border.VisibleBorders;
    int32_t l = Border.Box.Left, tp = Border.Box.Top;
    int32_t r = Border.Box.Right - 1, b = Border.Box.Bottom - 1;
    for (int32_t k = 0; k < w; ++k) {
        // With overlapping corners every pass spans the whole box; without,
        // each pass draws a ring one pixel inside the one before.
        const int32_t x1 = overlap ? Border.Box.Left : l, x2 = overlap ? Border.Box.Right - 1 : r;
        const int32_t y1 = overlap ? Border.Box.Top : tp, y2 = overlap ? Border.Box.Bottom - 1 : b;
        if (SideVisible(visible, kLeft)) VLine(l, y1, y2 + 1);
        if (SideVisible(visible, kRight)) VLine(r, y1, y2 + 1);
        if (SideVisible(visible, kTop)) HLine(tp, x1, x2 + 1);
        if (SideVisible(visible, kBottom)) HLine(b, x1, x2 + 1);
        ++l;
        ++tp;
        --r;
        --b;
    }
}

// ---- the item's operations ----

void TRPTableItemInfo::Paint(int32_t Left, int32_t Top, gui::TCanvas& Canvas,
                             const gui::TRect& ClipRect, bool DrawSelected, bool Printing,
                             TRPColorMode ColorMode, const TRPStyle* Style,
                             TRPItemDrawStates State) {
    TRPTablePainter painter(*this, Canvas, ClipRect, Printing, ColorMode, Style);
    painter.SpecialMode = State.Contains(rpidsSpecialMode);
    painter.PrintToBitmap = State.Contains(rpidsPrintToBitmap);
    // Hidden borders show as a grid only where the user edits the table.
    const auto* doc = dynamic_cast<TCustomRPFormattedData*>(Rows->MainRPData);
    const TCustomRPFormattedData* root = doc ? doc->GetFormattedRoot() : nullptr;
    // The table must be in an editor and the outermost document must accept edits; a document
    // nested in a cell does not decide this for itself.
    painter.Editable = (TableState & rptsInEditor) && root && root->AcceptsEdits();
    // A non-null root implies a non-null doc, so doc is used below without a further test. When
    // printing, the selection colour and page break settings keep their initial values.
    if (!Printing && root) {
        painter.SetFocused(root->ControlFocused());
        painter.ShowPageBreaks = doc->GetOptions().Contains(rpoShowPageBreaks);
        // DrawItemIndex may not refer to a current draw line, so it is checked against the list
        // before use; otherwise the page break shift keeps its default.
        if (DrawItemIndex >= 0 && DrawItemIndex < doc->DrawLines.Count())
            painter.PageBreakXShift = doc->DrawLines.GetItem(DrawItemIndex)->Left - Left;
    }
    painter.Paint(Left, Top, DrawSelected);
}

void TRPTableItemInfo::PaintFullWidth(int32_t Left, int32_t /*Right*/, int32_t Top,
                                      gui::TCanvas& Canvas, TRPItemDrawStates State,
                                      TRPStyle& RPStyle, IRPFormattedData*) {
    Paint(Left, Top, Canvas, Canvas.ClipRect(), State.Contains(rpidsSelected), false, rpcmColor,
          &RPStyle, State);
    if (!(TableState & rptsBorderDrag)) return;
    // The guide line of a dragged border, drawn where the drag has it.
    Canvas.Pen.Color = gui::clWindowText;
    // The dotted line helpers draw with the current pen, which table painting has left in another
    // state, so it is set up in full here.
    Canvas.Pen.Style = gui::psSolid;
    Canvas.Pen.Width = 1;
    if (TableState & rptsColDrag)
        DrawDottedVLine(Canvas, Left + ResizeLinePos, Top, Top + GetHeight());
    else
        DrawDottedHLine(Canvas, Left, Left + GetWidth(), Top + ResizeLinePos);
}

// Paints what the table shows behind a cell into a canvas whose origin is the corner of Rect. The
// colour is the table's own, or else the background of the item's paragraph style; with neither a
// colour nor a picture nothing is drawn.
void TRPTableItemInfo::DrawTableBackgroundForCell(gui::TCanvas& Canvas,
                                                  const TRPTableCellData& Cell,
                                                  const gui::TRect& Rect) {
    gui::TColor color = Color;
    if (color == gui::clNone && Rows->MainRPData && Rows->MainRPData->GetRPStyle()) {
        const TParaInfos& paras = Rows->MainRPData->GetRPStyle()->GetParaStyles();
        if (ParaNo >= 0 && ParaNo < paras.Count()) color = paras.GetItem(ParaNo)->Background.Color;
    }
    const gui::TRect area = gui::Bounds(0, 0, Rect.Width(), Rect.Height());
    if (Background) {
        // Rect is the editor's part being painted, its corner at the canvas
        // origin; the editor lies over the cell below the content offset.
        const gui::TRect table =
            gui::Bounds(-Cell.Left - Rect.Left, -(Cell.Top + Cell.GetExtraVOffset()) - Rect.Top,
                        FormattingInfo.Width, FormattingInfo.Height);
        // The table rectangle is shifted so that the picture continues the one around the cell.
        // With Cell.Left = 40 and Rect.Left = 10 the table begins at -50, so canvas position 0
        // shows the picture's pixel column 50.
        RPDrawItemBackground(Canvas, *Background, table, area, color);
    } else if (color != gui::clNone) {
        Canvas.Brush.Style = gui::bsSolid;
        Canvas.Brush.Color = color;
        Canvas.FillRect(area);
    }
}

} // namespace richtext
