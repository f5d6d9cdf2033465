/*
 * Lays out, draws and drags the markers of a table on a ruler, turning lengths in program units
 * into pixels and back. Painting works out the left or top pixel of the markers from the stored
 * widths and heights; hit testing, cell rectangles and drag limits then read those pixels, so they
 * depend on an earlier paint. A drag runs Press, Drag, Release: Press notes what is held and
 * where, Drag changes pixel places within the limits, and Release converts the final place into
 * units and stores it. A negative width or height marks a hidden cell or row, which the searches
 * and sums pass over.
 */
#include "ruler/RulerTableEditor.h"

#include "ruler/CustomRuler.h"
#include "ruler/RulerMarks.h"

#include "platform/gui/Canvas.h"

namespace ruler {

TRulerFloat TRulerCell::GetPosition() const {
    // The cast is unchecked, so a cell must belong to a TRulerCells collection; the editor reached
    // through it does the sums, since a position depends on the cells before this one.
    return static_cast<TRulerCells&>(collection_).Editor.CellPosition(Index());
}
void TRulerCell::SetPosition(TRulerFloat v) {
    static_cast<TRulerCells&>(collection_).Editor.SetCellPosition(Index(), v);
}
TRulerFloat TRulerRow::GetPosition() const {
    return static_cast<TRulerRows&>(collection_).Editor.RowPosition(Index());
}
void TRulerRow::SetPosition(TRulerFloat v) {
    static_cast<TRulerRows&>(collection_).Editor.SetRowPosition(Index(), v);
}

// The rows receive a reference to an editor still under construction; their constructor just
// stores it.
TRulerTableEditor::TRulerTableEditor(TCustomRuler& ruler)
    : ruler_(ruler), cells_(*this), rows_(*this) {}

TRulerTableEditor::~TRulerTableEditor() = default;

void TRulerTableEditor::Repaint() const {
    // Setters can call this in either mode: outside table mode it asks for nothing.
    if (active_) ruler_.Invalidate();
}

void TRulerTableEditor::SetActive(bool v) {
    // Leaving early on an unchanged state also protects savedIndents_: a second activation would
    // overwrite the paragraph's own indents with those shown for the cell.
    if (v == active_ || (v && visible_ == tevNever)) return;
    // The paragraph's indents outside the table come back when it ends.
    if (v)
        savedIndents_ = ruler_.indents_;
    else
        ruler_.indents_ = savedIndents_;
    active_ = v;
    // Called directly, because Repaint would do nothing once active_ is false and the table
    // markers would stay on screen.
    ruler_.Invalidate();
}

void TRulerTableEditor::SetVisible(TTableEditorVisible v) {
    if (v == visible_) return;
    // Forbidding table mode also ends it, which restores the saved indents; the Repaint below then
    // has nothing to do.
    if (v == tevNever) SetActive(false);
    visible_ = v;
    Repaint();
}

void TRulerTableEditor::SetFirstIndent(TRulerFloat v) {
    // The ruler is set before the comparison, so it gets the value even when this editor's own
    // copy already equals it. The two other indent setters work the same way.
    ruler_.SetFirstIndent(v);
    if (v == firstIndent_) return;
    firstIndent_ = v;
    Repaint();
}

void TRulerTableEditor::SetLeftIndent(TRulerFloat v) {
    ruler_.SetLeftIndent(v);
    if (v == leftIndent_) return;
    leftIndent_ = v;
    Repaint();
}

void TRulerTableEditor::SetRightIndent(TRulerFloat v) {
    ruler_.SetRightIndent(v);
    if (v == rightIndent_) return;
    rightIndent_ = v;
    Repaint();
}

void TRulerTableEditor::SetTableLeft(TRulerFloat v) {
    if (v == GetTableLeft()) return;
    // The width is the difference of the two borders, so it has to be read before either changes.
    // With borders at 10 and 110, a new left of 30 gives 30 and 130.
    const TRulerFloat width = GetTableWidth();
    borders_[btLeft].Value = v;
    borders_[btRight].Value = v + width;
    Repaint();
}

void TRulerTableEditor::SetTableTop(TRulerFloat v) {
    if (v == GetTableTop()) return;
    const TRulerFloat height = GetTableHeight();
    borders_[btTop].Value = v;
    borders_[btBottom].Value = v + height;
    Repaint();
}

void TRulerTableEditor::SetTableWidth(TRulerFloat v) {
    // Moves the right border alone; cell widths are not adjusted here, so a caller that wants the
    // last cell to follow must do that itself, as Release does.
    borders_[btRight].Value = GetTableLeft() + v;
    Repaint();
}

void TRulerTableEditor::SetTableHeight(TRulerFloat v) {
    borders_[btBottom].Value = GetTableTop() + v;
    Repaint();
}

void TRulerTableEditor::Assign(const TRulerTableEditor& s) {
    active_ = s.active_;
    BackGroundColor = s.BackGroundColor;
    ForeGroundColor = s.ForeGroundColor;
    BorderHSpacing = s.BorderHSpacing;
    BorderVSpacing = s.BorderVSpacing;
    BorderWidth = s.BorderWidth;
    CellBorderWidth = s.CellBorderWidth;
    CellHSpacing = s.CellHSpacing;
    CellVSpacing = s.CellVSpacing;
    CellHPadding = s.CellHPadding;
    CellVPadding = s.CellVPadding;
    CellIndex = s.CellIndex;
    cells_.Assign(s.cells_);
    DragCursor = s.DragCursor;
    firstIndent_ = s.firstIndent_;
    leftIndent_ = s.leftIndent_;
    rightIndent_ = s.rightIndent_;
    Options = s.Options;
    RowIndex = s.RowIndex;
    rows_.Assign(s.rows_);
    SetTableLeft(s.GetTableLeft());
    TablePosition = s.TablePosition;
    SetTableWidth(s.GetTableWidth());
    visible_ = s.visible_;
    UseColumnWidths = s.UseColumnWidths;
    // Unconditional, since the copied active_ may be false and the markers drawn before must still
    // disappear.
    ruler_.Invalidate();
}

void TRulerTableEditor::Scale(TRulerFloat ratio) {
    for (TRulerFloat* v :
         {&BorderHSpacing, &BorderVSpacing, &BorderWidth, &CellBorderWidth, &CellHSpacing,
          &CellVSpacing, &CellHPadding, &CellVPadding, &firstIndent_, &leftIndent_, &rightIndent_})
        *v *= ratio;
    // Scaling both edges scales the size too: 10 and 110 times 2 become 20 and 220, a width of
    // 200. The pixel places X and Y wait for the next paint.
    for (TBorder& b : borders_)
        b.Value *= ratio;
    // Negative widths are marks for hidden cells, not lengths, so they are left as they are; rows
    // are treated alike.
    for (int i = 0; i < cells_.Count(); ++i)
        if (cells_[i].GetCellWidth() >= 0) cells_[i].SetCellWidth(cells_[i].GetCellWidth() * ratio);
    for (int i = 0; i < rows_.Count(); ++i)
        if (rows_[i].GetRowHeight() >= 0) rows_[i].SetRowHeight(rows_[i].GetRowHeight() * ratio);
}

// --- Positions in program units -----------------------------------------------

TRulerFloat TRulerTableEditor::CellPosition(int i) const {
    // Adds up the visible cells through i, each with two borders and the spacing after it, then
    // steps back half a spacing to the middle of the gap. With border spacing 4, cell spacing 2,
    // cell border 1 and widths 50 and 60, cell 0 gives 4 + 54 - 1 = 57 and cell 1 gives 121. A
    // hidden cell has the position of the visible one before it.
    TRulerFloat sum = BorderHSpacing;
    for (int j = 0; j <= i && j < cells_.Count(); ++j)
        if (cells_[j].GetCellWidth() >= 0)
            sum += 2 * CellBorderWidth + cells_[j].GetCellWidth() + CellHSpacing;
    return sum - CellHSpacing / 2;
}

int32_t TRulerTableEditor::ColumnPosition(int i) const {
    // The same sum as CellPosition but over ColumnWidth, and returned in pixels from the painted
    // left border, so it can be compared directly with a cell's Left.
    TRulerFloat sum = BorderHSpacing;
    for (int j = 0; j <= i && j < cells_.Count(); ++j)
        if (cells_[j].ColumnWidth >= 0)
            sum += 2 * CellBorderWidth + cells_[j].ColumnWidth + CellHSpacing;
    return Trunc(ruler_.UnitsToZoomedPixels(sum - CellHSpacing / 2)) + borders_[btLeft].X;
}

void TRulerTableEditor::SetCellPosition(int i, TRulerFloat v) {
    // Must be taken before the width changes, as CellPosition depends on it. With widths 50 and 60
    // and the separator at 57, moving it to 67 gives a delta of 10 and widths 60 and 50; moving it
    // to 127 gives 120 and 0, and the later columns then shift by 10.
    SizeDelta = v - CellPosition(i);
    cells_.BeginUpdate();
    cells_[i].SetCellWidth(cells_[i].GetCellWidth() + SizeDelta);
    // The next visible cell gives the width, so the columns after it stay;
    // it never goes below 0, as a negative width would mark it merged.
    const int next = NextVisibleCell(i);
    // After the last visible cell the search returns the last index, which is i itself or a hidden
    // cell; both are refused here, so that cell changes width alone.
    if (next > i && cells_[next].GetCellWidth() >= 0)
        cells_[next].SetCellWidth(
            std::max<TRulerFloat>(0, cells_[next].GetCellWidth() - SizeDelta));
    // Passes over the hidden cells right after i, to name the last column the cell covers: widths
    // 50, -1, 60 with i = 0 give 1. Set before EndUpdate, so it describes this change when the
    // update ends.
    ChangedColumn = i;
    while (ChangedColumn + 1 < cells_.Count() && cells_[ChangedColumn + 1].GetCellWidth() < 0)
        ++ChangedColumn;
    cells_.EndUpdate();
}

TRulerFloat TRulerTableEditor::RowPosition(int i) const {
    TRulerFloat sum = BorderVSpacing;
    for (int j = 0; j <= i && j < rows_.Count(); ++j)
        if (rows_[j].GetRowHeight() >= 0)
            sum += 2 * CellBorderWidth + rows_[j].GetRowHeight() + CellVSpacing;
    return sum - CellVSpacing / 2;
}

void TRulerTableEditor::SetRowPosition(int i, TRulerFloat v) {
    // No neighbour gives up height here, unlike with cells: the row takes the whole delta and the
    // rows below move because their positions are running sums.
    SizeDelta = v - RowPosition(i);
    rows_.BeginUpdate();
    rows_[i].SetRowHeight(rows_[i].GetRowHeight() + SizeDelta);
    ChangedRow = i;
    rows_.EndUpdate();
}

int TRulerTableEditor::NextVisibleCell(int i) const {
    // Passing -1 finds the first visible cell. With none after i the result is the last index,
    // which may be i or a hidden cell, and -1 for an empty list, so callers check what they got.
    for (int j = i + 1; j < cells_.Count(); ++j)
        if (cells_[j].GetCellWidth() >= 0) return j;
    return cells_.Count() - 1;
}

int TRulerTableEditor::PrevVisibleCell(int i) const {
    // -1 means that nothing precedes, so the table's border is the neighbour. An index past the
    // end is cut to the count, which lets index + 1 be passed for the last cell.
    if (i <= 0) return -1;
    for (int j = std::min(i, cells_.Count()) - 1; j >= 0; --j)
        if (cells_[j].GetCellWidth() >= 0) return j;
    return 0;
}

int TRulerTableEditor::LastVisibleCell() const {
    for (int j = cells_.Count() - 1; j >= 0; --j)
        if (cells_[j].GetCellWidth() >= 0) return j;
    // Also the answer for an empty list, so the count must be checked before this is used as an
    // index.
    return 0;
}

int TRulerTableEditor::PrevVisibleRow(int i) const {
    if (i <= 0) return -1;
    // Follows the same rules as PrevVisibleCell: -1 for the first row, and 0 when the rows before
    // are hidden.
    for (int j = std::min(i, rows_.Count()) - 1; j >= 0; --j)
        if (rows_[j].GetRowHeight() >= 0) return j;
    return 0;
}

int TRulerTableEditor::LastVisibleRow() const {
    for (int j = rows_.Count() - 1; j >= 0; --j)
        if (rows_[j].GetRowHeight() >= 0) return j;
    return 0;
}

// --- Geometry in pixels ----------------------------------------------------------

int32_t TRulerTableEditor::TableOrigin() const {
    int32_t origin = ruler_.inset_;
    if (ruler_.rulerType_ == rtVertical) {
        if (TablePosition == tpFromMargin) origin = ruler_.margins_[mtTop].Position;
    } else {
        // The saved indents are used because in table mode the ruler's own belong to the cell.
        // Adding 4 goes from the left pixel of a marker to its middle.
        switch (TablePosition) {
        case tpFromFirstIndent:
            origin = savedIndents_[itFirst].Left + 4;
            break;
        case tpFromLeftIndent:
            origin = savedIndents_[itLeft].Left + 4;
            break;
        case tpFromMargin:
            origin = ruler_.margins_[mtLeft].Position;
            break;
        case tpAbsolute:
            break;
        }
    }
    return origin + TableOffset;
}

namespace {
// The inner offset of an edge: the spacing before (after) it and the cell's
// border and padding.
int32_t InnerOffset(const TCustomRuler& r, bool outer, bool leading, TRulerFloat borderSpacing,
                    TRulerFloat cellSpacing, TRulerFloat cellBorder, TRulerFloat padding) {
    int32_t spacing;
    // At the table's edge the whole border spacing counts and leading has no effect. Between cells
    // each side gets half the gap, and for a gap of a pixel or more the leading side is one pixel
    // larger: 4 pixels give 2 and 1, 5 give 3 and 2.
    if (outer)
        spacing = Rnd(r.UnitsToZoomedPixels(borderSpacing));
    else
        spacing = Trunc(r.UnitsToZoomedPixels(cellSpacing * 0.5L) + (leading ? 0.5L : -0.5L));
    return spacing + Rnd(r.UnitsToZoomedPixels(cellBorder + padding));
}
} // namespace

int32_t TRulerTableEditor::HorzInnerOffset(bool outer, bool leading) const {
    return InnerOffset(ruler_, outer, leading, BorderHSpacing, CellHSpacing, CellBorderWidth,
                       CellHPadding);
}

int32_t TRulerTableEditor::VertInnerOffset(bool outer, bool leading) const {
    return InnerOffset(ruler_, outer, leading, BorderVSpacing, CellVSpacing, CellBorderWidth,
                       CellVPadding);
}

int32_t TRulerTableEditor::MarkerFromValue(TBorderType b) const {
    // Markers are 9 pixels wide, so subtracting 4 puts the middle one on the border: origin 20 and
    // a value worth 30 pixels give 46, with the middle at 50. Release undoes this by adding 4 and
    // subtracting the origin.
    return TableOrigin() + Rnd(ruler_.UnitsToZoomedPixels(borders_[b].Value)) - 4;
}

TRect TRulerTableEditor::CellRect(int i) const {
    if (i < 0 || i >= cells_.Count()) return {};
    const int last = LastVisibleCell();
    TRect r{0, 0, 0, ruler_.Height() - 6};
    // The last visible cell ends at the table's right border, as no separator is drawn for it; the
    // others end at their own. The 4 turns a marker's left pixel into its middle, from which the
    // inner offset leads to the text area.
    r.Right =
        (i == last ? borders_[btRight].X : cells_[i].Left) + 4 - HorzInnerOffset(i == last, false);
    r.Left = (i == 0 ? borders_[btLeft].X : cells_[PrevVisibleCell(i)].Left) +
             HorzInnerOffset(i == 0, true) + 4;
    return r;
}

TRect TRulerTableEditor::BorderRect(TBorderType b) const {
    if (b == btTop || b == btBottom)
        return {0, borders_[b].Y, ruler_.Width() - 1, borders_[b].Y + 9};
    return {borders_[b].X, 0, borders_[b].X + 9, ruler_.Height() - 6};
}

int TRulerTableEditor::ColumnAt(int32_t x, int32_t y) const {
    if (!active_ || y <= 0 || y >= ruler_.Height() - 7) return -1;
    int found = -1;
    // Only the separators drawn: those before the last visible cell.
    for (int i = 0; i < LastVisibleCell(); ++i) {
        const TRulerCell& c = cells_[i];
        // A Left of 0 or less is not hit, which covers a separator that has not been placed yet.
        // The loop runs on after a match, so where markers overlap the later column wins.
        if (c.GetCellWidth() >= 0 && c.Left > 0 && c.Left <= x && x < c.Left + 9) found = i;
    }
    return found;
}

int TRulerTableEditor::RowAt(int32_t x, int32_t y) const {
    if (!active_ || x <= 0 || x >= ruler_.Width() - 1) return -1;
    int found = -1;
    // The last visible row is left out because its lower edge is the table's bottom border, which
    // has its own zone.
    for (int i = 0; i < LastVisibleRow(); ++i) {
        const TRulerRow& r = rows_[i];
        if (r.GetRowHeight() >= 0 && r.Top > 0 && r.Top <= y && y < r.Top + 9) found = i;
    }
    return found;
}

int32_t TRulerTableEditor::IndentMarkerPos(int kind) const {
    const TRect r = CellRect(CellIndex);
    auto span = [&](TRulerFloat v) { return Rnd(ruler_.UnitsToZoomedPixels(v)); };
    switch (kind) {
    case itFirst:
        return r.Left + span(firstIndent_);
    case itRight:
        return r.Right - span(rightIndent_);
    default:
        // The left indent counts from the first one, so both are added: first 20 and left -20 put
        // this marker on the cell's edge.
        return r.Left + span(firstIndent_ + leftIndent_);
    }
}

int32_t TRulerTableEditor::CellLogicalX(int32_t x, int32_t offset) const {
    if (!ruler_.IsRightToLeft()) return x - offset;
    const TRect r = CellRect(CellIndex);
    // Mirrors x inside the current cell: in a cell from 100 to 300, 120 becomes 280. With offset
    // 0, applying it twice gives x back.
    return r.Left + r.Right - x - offset;
}

int32_t TRulerTableEditor::ConstrainIndent(int kind, int32_t left) const {
    const TRect r = CellRect(CellIndex);
    // True for the first and left indents when reading left to right and for the right indent when
    // reading right to left: the markers that start from the cell's left edge and must not pass
    // it. The others are held at the right edge.
    if (ruler_.IsRightToLeft() == (kind == itRight)) return std::max(left, r.Left - 4);
    return std::min(left, r.Right - 4);
}

void TRulerTableEditor::ApplyIndentFromCell(int kind, int32_t x) {
    const TRect r = CellRect(CellIndex);
    x = CellLogicalX(x, 0);
    const int32_t base = kind == itRight ? r.Right : r.Left;
    const TRulerFloat d = ruler_.ZoomedPixelsToUnits(x - base);
    // Written through this editor, so the markers stay where they were put.
    switch (kind) {
    case itFirst: {
        // Keeps the left marker in place while the first one moves, so the old sum is read before
        // SetFirstIndent changes it: first 20 and left 10, dropped at 5, become 5 and 25, still 30
        // together.
        const TRulerFloat left = ruler_.GetFirstIndent() + ruler_.GetLeftIndent() - d;
        ruler_.StoreLeftIndent(left);
        leftIndent_ = left;
        SetFirstIndent(d);
        break;
    }
    case itLeft:
        SetLeftIndent(d - ruler_.GetFirstIndent());
        break;
    case itRight:
        SetRightIndent(ruler_.ZoomedPixelsToUnits(base - x));
        break;
    case itBoth:
        // Here x is where the left marker lands. Changing the first indent alone moves both
        // markers together, since the left one is relative to it.
        SetFirstIndent(d - ruler_.GetLeftIndent());
        break;
    }
}

int32_t TRulerTableEditor::ConstrainColumn(int index, int32_t v) const {
    const int32_t G = ruler_.MarkerGap();
    const int32_t o = HorzInnerOffset(true, true);
    const int32_t il = HorzInnerOffset(false, true), it = HorzInnerOffset(false, false);
    const int32_t leftX = borders_[btLeft].X, rightX = borders_[btRight].X;
    const int count = cells_.Count();
    // The nearest a separator may come to the left border: the inner offsets of the cell between
    // them plus a marker gap. With the border at 50, offsets 5 and 3 and a gap of 10, the limit is
    // 68. The next function does the same from the right border.
    auto low = [&](int32_t w) { return std::max(w, leftX + o + G + it); };
    auto high = [&](int32_t w) { return std::min(w, rightX - il - G - o); };
    const bool leftBorder = index == -1, rightBorder = index == count - 1;
    if (!UseColumnWidths) {
        auto prev = [&](int a, int32_t w) {
            const int p = PrevVisibleCell(a);
            return p == -1 ? low(w) : std::max(w, cells_[p].Left + il + G + it);
        };
        auto next = [&](int a, int32_t w) {
            const int n = NextVisibleCell(a);
            return n == LastVisibleCell() ? high(w) : std::min(w, cells_[n].Left - il - G - it);
        };
        // A border is limited from its inner side alone, so its own moving place does not restrict
        // it. For a separator the upper limit is applied last and wins if the two conflict.
        if (leftBorder)
            v = next(-1, v);
        else if (rightBorder)
            v = prev(LastVisibleCell(), v);
        else
            v = next(index, prev(index, v));
    } else {
        // With column widths the limits come from column edges rather than visible cells, so the
        // search starts from the last column the cell covers.
        int d = index;
        while (d + 1 < count && cells_[d + 1].GetCellWidth() < 0)
            ++d;
        auto prev = [&](int32_t w) {
            return d - 1 < 0 ? low(w) : std::max(w, ColumnPosition(d - 1) + il + G + it);
        };
        auto next = [&](int32_t w) {
            return d + 1 >= count - 1 ? high(w) : std::min(w, ColumnPosition(d + 1) - il - G - it);
        };
        if (leftBorder)
            v = next(v);
        else if (rightBorder)
            v = prev(v);
        else
            v = next(prev(v));
    }
    // The current cell's indents stay inside it, a marker gap apart.
    const TIndents& m = ruler_.indents_;
    const bool rtl = ruler_.IsRightToLeft();
    auto span = [&](TRulerFloat x) { return Rnd(ruler_.UnitsToZoomedPixels(x)); };
    // The dragged edge is the left one of the current cell. The right border is excluded because
    // NextVisibleCell returns the last index when nothing follows, which would match if the last
    // cell is current.
    if (!rightBorder && NextVisibleCell(index) == CellIndex) {
        int32_t p = 4 + (CellIndex == 0 ? o : il);
        if (!rtl) {
            p += span(ruler_.GetFirstIndent());
            if (m[itLeft].Left > m[itFirst].Left) p += m[itLeft].Left - m[itFirst].Left;
            // The first and left markers travel with this edge, while the right one stays and sets
            // the limit. With its middle at 300, p = 4 + 6 + 20 = 30 and a gap of 10, v may reach
            // 260.
            v = std::min(v, m[itRight].Left + 4 - p - G);
        } else {
            p += span(ruler_.GetRightIndent());
            v = std::min(v, m[itFirst].Left + 4 - p - G);
            v = std::min(v, m[itLeft].Left + 4 - p - G);
        }
    } else if (PrevVisibleCell(index + 1) == CellIndex) {
        // The mirrored case, the right edge of the current cell: the right indent travels with it,
        // and the first and left markers set the lower limit.
        int32_t p = (CellIndex == LastVisibleCell() ? o : it) - 4;
        if (!rtl) {
            p += span(ruler_.GetRightIndent());
            v = std::max(v, m[itFirst].Left + 4 + p + G);
            v = std::max(v, m[itLeft].Left + 4 + p + G);
        } else {
            p += span(ruler_.GetFirstIndent());
            if (m[itFirst].Left > m[itLeft].Left) p += m[itFirst].Left - m[itLeft].Left;
            v = std::max(v, m[itRight].Left + 4 + p + G);
        }
    }
    return v;
}

int32_t TRulerTableEditor::ConstrainRow(int index, int32_t v) const {
    // The top border moves freely. A table without rows also comes here for its bottom border, as
    // the count less one is then -1. There is no upper limit elsewhere, because the rows below
    // make way.
    if (index == -1) return v;
    const int32_t G = ruler_.MarkerGap();
    const int32_t o = VertInnerOffset(true, true);
    const int32_t il = VertInnerOffset(false, true), it = VertInnerOffset(false, false);
    const int p = PrevVisibleRow(index);
    if (p == -1) return std::max(v, borders_[btTop].Y + o + G + it);
    return std::max(v, rows_[p].Top + il + G + it);
}

// --- Dragging ----------------------------------------------------------------------

void TRulerTableEditor::Press(uint32_t zones, int index, bool shift, int32_t x, int32_t y) {
    const bool vertical = ruler_.rulerType_ == rtVertical;
    const int32_t pos = vertical ? y : x;
    const TCursor split = vertical ? gui::crVSplit : gui::crHSplit;
    ruler_.SetScreenCursorTo(DragCursor);
    // Read after the cursor is set. With the split cursor the marker's middle is held at the mouse
    // (offset 4); otherwise the marker keeps its distance, so a press at 53 on a marker at 50
    // gives 3.
    const bool hotSpotGrab = ruler_.screenCursor_ == split;
    int32_t marker;
    if (zones & Zone(hzTableColumn)) {
        ResizeTable = shift;
        ruler_.dragKind_ = diColumn;
        marker = cells_[index].Left;
    } else if (zones & Zone(hzTableRow)) {
        // A taller row pushes the rest down, so the table always grows with it; for a column that
        // depends on Shift.
        ResizeTable = true;
        ruler_.dragKind_ = diRow;
        marker = rows_[index].Top;
    } else {
        ResizeTable = false;
        ruler_.dragKind_ = diBorder;
        index = TCustomRuler::HitZoneIndex(zones);
        marker = (index == btTop || index == btBottom) ? borders_[index].Y : borders_[index].X;
    }
    // Start and current place begin equal, so painting adds no shift until the first Drag.
    DragStartPos = pos;
    DragPos = pos;
    ruler_.dragIndex_ = index;
    ruler_.dragOffset_ = hotSpotGrab ? 4 : pos - marker;
    ruler_.SetDragBackground(true);
    ruler_.DoRulerItemSelect(marker + 4);
}

void TRulerTableEditor::Drag(int32_t x, int32_t y) {
    const bool vertical = ruler_.rulerType_ == rtVertical;
    const int32_t pos = vertical ? y : x;
    // Both ways yield the marker's left pixel: snapping gives the middle, hence the 4, and the
    // free drag takes off the offset noted by Press.
    int32_t p = Options.Contains(teoSnapToRuler) ? ruler_.SnapToRuler(pos, true) - 4
                                                 : pos - ruler_.dragOffset_;
    p = ruler_.PageClamp(p, 4);
    const int index = ruler_.dragIndex_;
    switch (ruler_.dragKind_) {
    case diColumn:
        p = ConstrainColumn(index, p);
        // Just the pixel place follows the mouse; the width changes in Release, so painting must
        // not recompute this cell's Left during the drag.
        cells_[index].Left = p;
        DragPos = p + 4;
        break;
    case diRow:
        p = ConstrainRow(index, p);
        rows_[index].Top = p;
        DragPos = p + 4;
        break;
    default:
        switch (index) {
        case btLeft:
            borders_[btLeft].X = p = ConstrainColumn(-1, p);
            break;
        case btRight:
            borders_[btRight].X = p = ConstrainColumn(cells_.Count() - 1, p);
            break;
        case btTop:
            borders_[btTop].Y = p = ConstrainRow(-1, p);
            break;
        case btBottom:
            borders_[btBottom].Y = p = ConstrainRow(rows_.Count() - 1, p);
            break;
        }
    }
    ruler_.DoRulerItemMove(p + 4, false);
    ruler_.Invalidate();
}

void TRulerTableEditor::Release(int32_t x, int32_t y) {
    const int index = ruler_.dragIndex_;
    const TRulerFloat origin = TableOrigin();
    auto units = [&](int32_t px) { return ruler_.ZoomedPixelsToUnits(px); };
    switch (ruler_.dragKind_) {
    case diColumn: {
        // Tested while Left still holds the dragged place, before the new sizes are stored.
        const int hit = ColumnAt(x, y);
        // The right border as the drag has moved it, whether or not that
        // was painted yet.
        const int32_t right = MarkerFromValue(btRight) + DragPos - DragStartPos;
        // Clears the shift once it has been used for the new border; otherwise the next paint
        // would add it again on top of the stored width.
        DragPos = DragStartPos;
        if (ResizeTable) SetTableWidth(units(right - MarkerFromValue(btLeft)));
        // Reverses the painting sum: at one unit per pixel, with Left 116, origin 20 and table
        // left 30, the position is 120 - 20 - 30 = 70.
        cells_[index].SetPosition(units(cells_[index].Left + 4 - origin) - GetTableLeft());
        ruler_.FinishDrag();
        // Reported as a click when the mouse is still over the same separator, which may not be so
        // if a limit held the marker back.
        if (hit == index) ruler_.DoTableColumnClick(index);
        return;
    }
    case diRow: {
        const int hit = RowAt(x, y);
        const int32_t bottom = MarkerFromValue(btBottom) + DragPos - DragStartPos;
        DragPos = DragStartPos;
        if (ResizeTable) SetTableHeight(units(bottom - MarkerFromValue(btTop)));
        rows_[index].SetPosition(units(rows_[index].Top + 4 - origin) - GetTableTop());
        ruler_.FinishDrag();
        if (hit == index) ruler_.DoTableRowClick(index);
        return;
    }
    default:
        break;
    }
    switch (index) {
    case btLeft:
        SetTableLeft(units(borders_[btLeft].X + 4 - origin));
        break;
    case btRight: {
        const TRulerFloat w = units(borders_[btRight].X + 4 - origin) - GetTableLeft();
        // Taken before the width is stored. The last visible cell absorbs the difference, so
        // widening the table from 200 to 230 adds 30 to it and leaves the other cells alone.
        const TRulerFloat grown = w - GetTableWidth();
        SetTableWidth(w);
        // Needed because LastVisibleCell returns 0 for an empty list too.
        if (cells_.Count() > 0) {
            TRulerCell& last = cells_[LastVisibleCell()];
            last.SetPosition(last.GetPosition() + grown);
        }
        break;
    }
    case btTop:
        SetTableTop(units(borders_[btTop].Y + 4 - origin));
        break;
    case btBottom: {
        const TRulerFloat h = units(borders_[btBottom].Y + 4 - origin) - GetTableTop();
        const TRulerFloat grown = h - GetTableHeight();
        SetTableHeight(h);
        if (rows_.Count() > 0) {
            TRulerRow& last = rows_[LastVisibleRow()];
            last.SetPosition(last.GetPosition() + grown);
        }
        break;
    }
    }
    ruler_.FinishDrag();
    if (BorderRect(TBorderType(index)).Contains({x, y}))
        ruler_.DoTableBorderClick(TBorderType(index));
}

// --- Painting ----------------------------------------------------------------------

void TRulerTableEditor::Paint(gui::TCanvas& c) {
    if (!active_) return;
    if (ruler_.rulerType_ == rtVertical)
        PaintVertical(c);
    else
        PaintHorizontal(c);
}

void TRulerTableEditor::PaintHorizontal(gui::TCanvas& c) {
    if (cells_.Count() == 0) return;
    const TRect R = ruler_.PaintRect();
    TRect C{ruler_.inset_, 0, ruler_.Width(), ruler_.Height()};
    if (ruler_.options_.Contains(roClipTableAtPageSize))
        C.Right = Rnd(ruler_.UnitsToZoomedPixels(ruler_.pageWidth_)) + C.Left + 1;
    // Widened by 4 on both sides, so a marker centred exactly on the page's edge still fits whole.
    // One that does not fit is left undrawn, though its pixel place is still updated.
    C = ruler_.MirrorRect({C.Left - 4, C.Top, C.Right + 4, C.Bottom});
    auto within = [&](int32_t x) { return x >= C.Left && x + 9 <= C.Right; };
    const bool flat = ruler_.flat_;
    const TDragItem drag = ruler_.dragKind_;
    if (drag != diBorder) {
        borders_[btLeft].X = MarkerFromValue(btLeft);
        borders_[btRight].X = MarkerFromValue(btRight);
        // ResizeTable keeps its value after a drag, but the shift is then zero because Release
        // made both places equal.
        if (ResizeTable) borders_[btRight].X += DragPos - DragStartPos;
    } else if (ruler_.dragIndex_ == btLeft) {
        // The right border follows a dragged left one at the table's width, matching what
        // SetTableLeft stores on release. When the right border is dragged, neither place is
        // recomputed.
        borders_[btRight].X = Rnd(ruler_.UnitsToZoomedPixels(GetTableWidth())) + borders_[btLeft].X;
    }
    for (TBorderType b : {btLeft, btRight})
        if (within(borders_[b].X))
            DrawTableMarker(c, {borders_[b].X, 0, borders_[b].X + 9, R.Bottom + 1}, false, tmBorder,
                            flat, BackGroundColor, ForeGroundColor);
    const int last = LastVisibleCell();
    for (int i = 0; i < last; ++i) {
        TRulerCell& cell = cells_[i];
        if (cell.GetCellWidth() < 0) continue;
        const bool dragged = drag == diColumn && i == ruler_.dragIndex_;
        if (!dragged) {
            // Relies on the left border's X set above. While a column drag resizes the table, the
            // separators after the dragged one move by the same shift; otherwise they stay.
            cell.Left = Trunc(ruler_.UnitsToZoomedPixels(CellPosition(i))) + borders_[btLeft].X;
            if (drag == diColumn && ResizeTable && i > ruler_.dragIndex_)
                cell.Left += DragPos - DragStartPos;
        }
        if (within(cell.Left))
            DrawTableMarker(c, {cell.Left, 0, cell.Left + 9, R.Bottom + 1}, false, tmSeparator,
                            flat, BackGroundColor, ForeGroundColor);
    }
}

void TRulerTableEditor::PaintVertical(gui::TCanvas& c) {
    if (rows_.Count() == 0) return;
    const TRect R = ruler_.PaintRect();
    TRect C{0, ruler_.inset_, ruler_.Width(), ruler_.Height()};
    if (ruler_.options_.Contains(roClipTableAtPageSize))
        C.Bottom = Rnd(ruler_.UnitsToZoomedPixels(ruler_.pageHeight_)) + C.Top + 1;
    C = {C.Left, C.Top - 4, C.Right, C.Bottom + 4};
    auto within = [&](int32_t y) { return y >= C.Top && y + 9 <= C.Bottom; };
    const bool flat = ruler_.flat_;
    const TDragItem drag = ruler_.dragKind_;
    if (drag != diBorder) {
        borders_[btTop].Y = MarkerFromValue(btTop);
        borders_[btBottom].Y = MarkerFromValue(btBottom);
        // A row drag always comes through here, as Press sets ResizeTable for it, so the bottom
        // border is seen moving with the row.
        if (ResizeTable) borders_[btBottom].Y += DragPos - DragStartPos;
    } else if (ruler_.dragIndex_ == btTop) {
        borders_[btBottom].Y =
            Rnd(ruler_.UnitsToZoomedPixels(GetTableHeight())) + borders_[btTop].Y;
    }
    for (TBorderType b : {btTop, btBottom})
        if (within(borders_[b].Y))
            DrawTableMarker(c, {0, borders_[b].Y, R.Right + 1, borders_[b].Y + 9}, true, tmBorder,
                            flat, BackGroundColor, ForeGroundColor);
    const int last = LastVisibleRow();
    for (int i = 0; i < last; ++i) {
        TRulerRow& row = rows_[i];
        if (row.GetRowHeight() < 0) continue;
        const bool dragged = drag == diRow && i == ruler_.dragIndex_;
        if (!dragged) {
            // Built on the top border's place set above, and skipped for the dragged row, whose
            // Top belongs to Drag until the release.
            row.Top = Trunc(ruler_.UnitsToZoomedPixels(RowPosition(i))) + borders_[btTop].Y;
            if (drag == diRow && ResizeTable && i > ruler_.dragIndex_)
                row.Top += DragPos - DragStartPos;
        }
        if (within(row.Top))
            DrawTableMarker(c, {0, row.Top, R.Right + 1, row.Top + 9}, true, tmSeparator, flat,
                            BackGroundColor, ForeGroundColor);
    }
}

} // namespace ruler
