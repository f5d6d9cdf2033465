// What printing asks of a table: whether its heading rows can repeat on
// every page, whether a row in a range starts a new page, the table's and
// the painted cell's background behind printed content, and the draw item
// the printing library makes for it.
#include "richtext/table/RPTableBackground.h"
#include "richtext/table/RPTableItem.h"
#include "richtext/table/RPTablePrintItem.h"

#include <algorithm>

namespace richtext {

std::function<std::unique_ptr<TRPTablePrintDrawItem>(TRPTableItemInfo&, TCustomRPData&)>
    RPTableCreatePrintingDrawItem;

// The library's item wins when the hook is set and there is a document to give it; an unset hook,
// a null RPData or a null result falls through to the base class's item.
std::unique_ptr<TRPDrawLineInfo>
TRPTableItemInfo::CreatePrintingDrawItem(TCustomRPData* RPData, const TRPScreenDeviceInfo& Sad) {
    if (RPTableCreatePrintingDrawItem && RPData)
        if (std::unique_ptr<TRPTablePrintDrawItem> item =
                RPTableCreatePrintingDrawItem(*this, *RPData))
            return item;
    return TRPFullLineItemInfo::CreatePrintingDrawItem(RPData, Sad);
}

bool TRPTableItemInfo::CanRepeatHeadingRows() const {
    const int32_t h = std::min(HeadingRowCount, GetRowCount());
    if (h <= 0) return false;
    for (int32_t c = 0; c < GetColCount(); ++c) {
        int32_t cr = 0, cc = 0;
        // A cell that crosses the heading's lower edge must cover its last row, so row h - 1 is
        // enough to test. With h = 2, a cell from row 1 with RowSpan 2 ends at row 2, past row 1,
        // and the heading cannot repeat.
        const TRPTableCellData* cell = Rows->GetCoveringCell(h - 1, c, cr, cc);
        if (cell && cr + cell->RowSpan - 1 > h - 1) return false;
    }
    return true;
}

bool TRPTableItemInfo::HasPageBreakBefore(int32_t FromRow, int32_t ToRow) const {
    // With one heading row the default start is row 2, so a mark on row 1, the first below the
    // heading, does not count.
    if (FromRow < 0) FromRow = HeadingRowCount + 1;
    if (ToRow < 0) ToRow = GetRowCount() - 1;
    ToRow = std::min(ToRow, GetRowCount() - 1);
    for (int32_t r = std::max(FromRow, 0); r <= ToRow; ++r)
        if (Rows->GetRow(r)->PageBreakBefore) return true;
    return false;
}

void TRPTableItemInfo::DrawBackgroundForPrinting(gui::TCanvas& Canvas, const gui::TRect& Rect,
                                                 const gui::TRect& TableRect,
                                                 TRPColorMode ColorMode, int32_t Mode) {
    if (Mode == 0) return;
    const bool white = PrintOptions.Contains(rptoWhiteBackground);
    RPFillItemBackground(Canvas, Background.get(), TableRect, Rect,
                         RPTableBackColor(Color, white, ColorMode));
    // The cell's fill lies over the table's, so it comes second; Mode 1 or no cell being painted
    // leaves the table's fill alone.
    if (Mode == 1 || !PaintingCell) return;
    const int32_t dx = TableRect.Left - Rect.Left, dy = TableRect.Top - Rect.Top;
    const gui::TRect cellBox = {PaintingCellRect.Left + dx, PaintingCellRect.Top + dy,
                                PaintingCellRect.Right + dx, PaintingCellRect.Bottom + dy};
    RPFillItemBackground(Canvas, PaintingCell->Background.get(), cellBox, Rect,
                         RPTableBackColor(PaintingCell->Color, white, ColorMode));
}

} // namespace richtext
