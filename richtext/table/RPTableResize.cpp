// Resizing a row or a column to a new outer size, as a dragged border or
// the ruler asks: the wanted heights and widths of the cells that start
// (or, merged, end) in it are set so that the next layout gives that size,
// in pixels or, for a column that asks for a percentage, in percent of the
// width the columns can share. Each resize is one undo step of an
// editor's document, which lays the table out again at once.
#include "richtext/table/RPTableItem.h"

#include <algorithm>

namespace richtext {

namespace {

// The merged cell that covers the slot from an earlier row (ByRow) or
// column and ends in it, with its place; nil for any other slot.
TRPTableCellData* MergedEndingAt(const TRPTableRows& Rows, int32_t Row, int32_t Col, bool ByRow,
                                 int32_t& CellRow, int32_t& CellCol) {
    if (Rows.GetRow(Row)->GetCell(Col)) return nullptr;
    TRPTableCellData* cell = Rows.GetCoveringCell(Row, Col, CellRow, CellCol);
    if (!cell) return nullptr;
    const bool ends = ByRow ? CellRow < Row && CellRow + cell->RowSpan - 1 == Row
                            : CellCol < Col && CellCol + cell->ColSpan - 1 == Col;
    return ends ? cell : nullptr;
}

TCustomRPFormattedData* FormattedOf(TCustomRPData* Data) {
    return dynamic_cast<TCustomRPFormattedData*>(Data);
}

// The editor's document holding the table, with the item's width measured
// before a resize; no recorder outside an editor.
struct TResizeHost {
    TRPTableUndoRecorder* Recorder = nullptr;
    TCustomRPData* Doc = nullptr;
    int32_t ItemNo = -1;
    int32_t OldWidth = 0;
};

TResizeHost MeasureInEditor(TRPTableItemInfo& Table) {
    TCustomRPData* doc = Table.Rows->MainRPData;
    if (!doc || !RPTableUndoRecorder || !RPTableUndoRecorder->IsEditorDocument(*doc)) return {};
    const int32_t itemNo = Table.GetOwnItemNo();
    if (itemNo < 0) return {};
    return {RPTableUndoRecorder, doc, itemNo,
            RPTableUndoRecorder->MeasureBeforeChange(*doc, itemNo)};
}

void AfterResize(TRPTableItemInfo& Table, const TResizeHost& Host, int32_t Val1, int32_t Val2) {
    Table.AfterGridChange();
    if (Host.Recorder) Host.Recorder->ReformatAfterChange(*Host.Doc, Host.ItemNo, Host.OldWidth);
    if (TCustomRPFormattedData* doc = FormattedOf(Table.Rows->MainRPData)) doc->InvalidateControl();
    if (Host.Recorder) Host.Recorder->ItemResized(*Host.Doc, Host.ItemNo, Val1, Val2);
}

} // namespace

void TRPTableItemInfo::ResizeRow(int32_t Row, int32_t Height) {
    if (Row < 0 || Row >= GetRowCount() || Row >= FormattingInfo.RowStarts.Count()) return;
    const TResizeHost host = MeasureInEditor(*this);
    {
        TRPTableUndoGroup group(*this);
        SetRowBestHeight(Row, Height, Height + FormattingInfo.RowStarts.GetItem(Row));
    }
    AfterResize(*this, host, 0, Row);
}

void TRPTableItemInfo::SetRowBestHeight(int32_t Row, int32_t NewHeight, int32_t NewBottom) {
    int32_t h = NewHeight - 2 * CellVPadding;
    if (Row < GetRowCount() - 1)
        h -= CellVSpacing / 2 + CellBorderWidth;
    else
        h -= (BorderWidth + BorderVSpacing + CellBorderWidth + 1) / 2;
    bool singleSet = false;
    TRPTableRow& row = *Rows->GetRow(Row);
    for (int32_t c = 0; c < GetColCount(); ++c)
        if (TRPTableCellData* cell = row.GetCell(c); cell && cell->RowSpan == 1) {
            Rows->SetCellIntProperty(Row, c, "BestHeight", std::max(h, 0));
            singleSet = true;
        }
    for (int32_t c = 0, cr = 0, cc = 0; c < GetColCount(); ++c)
        if (TRPTableCellData* cell = MergedEndingAt(*Rows, Row, c, true, cr, cc))
            Rows->SetCellIntProperty(
                cr, cc, "BestHeight",
                singleSet ? 0 : std::max(h + NewBottom - NewHeight - cell->Top, 0));
}

void TRPTableItemInfo::ResizeCol(int32_t Col, int32_t Width, bool ShiftHeld) {
    if (Col < 0 || Col >= GetColCount() || Col >= FormattingInfo.ColStarts.Count()) return;
    const TResizeHost host = MeasureInEditor(*this);
    {
        TRPTableUndoGroup group(*this);
        if (Rows->ColHasPercentWidth(Col)) {
            SetColPercentWidth(Col, Width, Width + FormattingInfo.ColStarts.GetItem(Col));
        } else {
            SetColPixelWidth(Col, Width, false);
            // The border after the next column stays where it was.
            if (!ShiftHeld && Col < GetColCount() - 1 && !Rows->ColHasPercentWidth(Col + 1))
                SetColPixelWidth(Col + 1, Width, true);
        }
    }
    AfterResize(*this, host, 1, Col);
}

void TRPTableItemInfo::SetColPixelWidth(int32_t Col, int32_t W, bool IsNext) {
    const bool last = Col == GetColCount() - 1;
    const TRPIntegerList& starts = FormattingInfo.ColStarts;
    int32_t d = W;
    if (IsNext) {
        const int32_t end =
            last ? GetWidth() - (BorderWidth + BorderHSpacing + CellBorderWidth) / 2
                 : starts.GetItem(Col + 1) - CellBorderWidth - (CellHSpacing + 1) / 2;
        d = end - starts.GetItem(Col - 1) - (CellHSpacing + 1) / 2 - W - CellBorderWidth;
    }
    const int32_t f =
        last ? d - 2 * CellHPadding - (BorderWidth + BorderHSpacing + CellBorderWidth + 1) / 2
             : d - 2 * CellHPadding - CellBorderWidth - CellHSpacing / 2;
    bool singleSet = false;
    for (int32_t r = 0; r < GetRowCount(); ++r)
        if (TRPTableCellData* cell = Rows->GetRow(r)->GetCell(Col); cell && cell->ColSpan == 1) {
            Rows->SetCellIntProperty(r, Col, "BestWidth", f > 0 ? f : 1);
            singleSet = true;
        }
    if (IsNext) return;
    const int32_t oldWidth =
        Col < FormattingInfo.ColWidths.Count() ? FormattingInfo.ColWidths.GetItem(Col) : 0;
    for (int32_t r = 0, cr = 0, cc = 0; r < GetRowCount(); ++r)
        if (TRPTableCellData* cell = MergedEndingAt(*Rows, r, Col, false, cr, cc))
            Rows->SetCellIntProperty(
                cr, cc, "BestWidth",
                singleSet ? 0 : std::max(cell->Width + W - oldWidth - 2 * CellHPadding, 1));
}

void TRPTableItemInfo::SetColPercentWidth(int32_t Col, int32_t W, int32_t NewRight) {
    const bool last = Col == GetColCount() - 1;
    const int32_t cut = last ? (BorderWidth + BorderHSpacing + CellBorderWidth) / 2
                             : CellBorderWidth + CellHSpacing / 2;
    const int32_t f = W - cut;
    NewRight -= cut;
    const int32_t colCount = GetColCount();
    const int32_t usable =
        GetWidth() - ((colCount - 1) * CellHSpacing + 2 * (BorderWidth + BorderHSpacing) +
                      2 * colCount * CellBorderWidth);
    // A table no wider than its spacing has no width to take a share of:
    // the wanted widths stay as they are.
    if (usable <= 0) return;
    const auto percent = [usable](int32_t Pixels) {
        const int32_t p = -(Pixels * 100) / usable;
        return p < 0 ? std::max(p, -100) : -1;
    };
    bool singleSet = false;
    for (int32_t r = 0; r < GetRowCount(); ++r)
        if (TRPTableCellData* cell = Rows->GetRow(r)->GetCell(Col); cell && cell->ColSpan == 1) {
            Rows->SetCellIntProperty(r, Col, "BestWidth", percent(f));
            singleSet = true;
        }
    for (int32_t r = 0, cr = 0, cc = 0; r < GetRowCount(); ++r)
        if (TRPTableCellData* cell = MergedEndingAt(*Rows, r, Col, false, cr, cc))
            Rows->SetCellIntProperty(cr, cc, "BestWidth",
                                     singleSet ? 0 : percent(NewRight - cell->Left));
}

} // namespace richtext
