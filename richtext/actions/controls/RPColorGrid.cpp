/*
 * Puts one wide default cell above a palette and turns the selected cell into a colour and back.
 * Row 0 counts as a single cell standing for firstColor_, and the rows below run through
 * RPAColors() from left to right. Mouse, keys and a matching SetChosenColor all end in SelectCell,
 * which clears indeterminate_ and fires OnColorChange. While indeterminate_ is set, no cell is
 * framed as selected and the getters fall back to the default colour and caption.
 */
#include "richtext/actions/controls/RPColorGrid.h"

#include "platform/gui/ThemePainting.h"
#include "richtext/actions/lang/RPALanguages.h"

namespace richtext {

using namespace gui;

TRPColorGrid::TRPColorGrid() {
    SetBorder(false);
    SetGridLineWidth(0);
    SetDefaultColWidth(18);
    SetDefaultRowHeight(18);
    SetColCount(8);
    SetRowCount(6);
    SetRowsVisible(6);
    UpdateGeometry();
}

void TRPColorGrid::SetFirstColor(TColor Value) {
    firstColor_ = Value;
    Invalidate();
}

bool TRPColorGrid::GetFlat() const {
    return flat_ && VisualStylesActive();
}

void TRPColorGrid::SetFlat(bool Value) {
    flat_ = Value;
    Invalidate();
}

void TRPColorGrid::SetIndeterminate(bool Value) {
    indeterminate_ = Value;
    Invalidate();
}

// Row 0 is 24 pixels high and the others 18, so later rows move down by 6: row 1 starts at 18 + 6
// = 24, row 2 at 36 + 6 = 42. CellRect and PointToCell call this override, which keeps drawing and
// hit testing in step.
int32_t TRPColorGrid::RowTop(int32_t Row) const {
    const int32_t top = TRPCustomGrid::RowTop(Row);
    return Row > 0 ? top + FirstRowHeight() - GetDefaultRowHeight() : top;
}

// Has to agree with RowTop: six rows give 18 * 6 + 24 - 0 - 18 = 114, exactly where row 5 ends.
int32_t TRPColorGrid::ClientHeightFor(int32_t Rows) const {
    return (GetDefaultRowHeight() + GetGridLineWidth()) * Rows + FirstRowHeight() -
           GetGridLineWidth() - GetDefaultRowHeight();
}

// Column 3 of row 2 is entry (2 - 1) * 8 + 3 = 11. SetChosenColor goes the other way with 11 % 8 =
// 3 and 11 / 8 + 1 = 2.
int32_t TRPColorGrid::PaletteIndex(int32_t Col, int32_t Row) const {
    return (Row - 1) * GetColCount() + Col;
}

TColor TRPColorGrid::GetChosenColor() const {
    if (indeterminate_ || GetRow() == 0) return firstColor_;
    const int32_t i = PaletteIndex(GetCol(), GetRow());
    return i < RPAColorCount ? RPAColors()[i].Color : firstColor_;
}

std::string TRPColorGrid::GetChosenColorName() const {
    if (indeterminate_ || GetRow() == 0) return FirstCaption;
    const int32_t i = PaletteIndex(GetCol(), GetRow());
    return i < RPAColorCount ? RPAColors()[i].Name : FirstCaption;
}

void TRPColorGrid::SetChosenColor(TColor Value) {
    if (Value == firstColor_) {
        SelectCell(0, 0);
        return;
    }
    const TRPAColors& colors = RPAColors();
    for (int32_t i = 0; i < RPAColorCount; ++i)
        if (colors[i].Color == Value) {
            SelectCell(i % GetColCount(), i / GetColCount() + 1);
            return;
        }
    // Unlike a match, this does not fire OnColorChange, and the selected cell stays where it was.
    SetIndeterminate(true);
}

bool TRPColorGrid::SelectCell(int32_t Col, int32_t Row) {
    // Cleared before the base call, whose OnSelectCell handler may already ask for the chosen
    // colour.
    indeterminate_ = false;
    // Row 0 is one cell: whatever column a press found there, it is cell 0.
    const bool result = TRPCustomGrid::SelectCell(Row == 0 ? 0 : Col, Row);
    if (OnColorChange) OnColorChange(*this);
    // Reported, unlike in the grid this one was modelled on, so that a
    // click repaints the old and the new cell at once.
    return result;
}

void TRPColorGrid::DrawCellFrame(TCanvas& Canvas, const TRect& R, bool Selected) {
    if (Selected && !indeterminate_) {
        gui::DrawFrame(Canvas, R, clHighlight, 2);
        gui::DrawFrame(Canvas, {R.Left + 2, R.Top + 2, R.Right - 2, R.Bottom - 2}, clWindow, 1);
    } else if (flat_) {
        gui::DrawFrame(Canvas, R, clWindow, 2);
    } else {
        DrawSunkenEdge(Canvas, R);
    }
}

void TRPColorGrid::DrawCell(TCanvas& Canvas, int32_t Col, int32_t Row, bool Selected,
                            const TRect& R) {
    if (Row > 0) {
        const int32_t i = PaletteIndex(Col, Row);
        if (i >= RPAColorCount) return;
        Canvas.Brush.Style = bsSolid;
        Canvas.Brush.Color = RPAColors()[i].Color;
        Canvas.FillRect({R.Left + 2, R.Top + 2, R.Right - 2, R.Bottom - 2});
        DrawCellFrame(Canvas, R, Selected);
        return;
    }
    // The base calls this for each column of row 0; the first call alone paints, across the full
    // client width.
    if (Col != 0) return;
    const TRect row{0, R.Top, ClientWidth(), R.Bottom};
    Canvas.Brush.Style = bsSolid;
    Canvas.Brush.Color = Color;
    Canvas.FillRect(row);
    TRect caption = row;
    if (firstColor_ != clNone) {
        const int32_t side = row.Height() - 6;
        Canvas.Brush.Color = firstColor_;
        Canvas.FillRect({row.Left + 3, row.Top + 3, row.Left + 3 + side, row.Top + 3 + side});
        caption.Left += 19;
    }
    Canvas.Font.SetColor(Font.GetColor());
    DrawTextBlock(Canvas, caption, ToUnicode(FirstCaption), dtCenter | dtVCenter);
    DrawCellFrame(Canvas, row, GetRow() == 0);
}

} // namespace richtext
