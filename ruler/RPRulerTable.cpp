// Table mode of the ruler bound to an editor: while a cell is edited in
// place, the ruler shows the table's borders, spacing and padding and
// either the columns of the caret's row (horizontal) or the table's rows
// (vertical), with the caret paragraph's indents counted from the cell.
#include "ruler/RPRuler.h"

#include "richtext/editor/RPTableInplaceEdit.h"
#include "richtext/model/RPStyle.h"
#include "richtext/table/RPTableCell.h"
#include "richtext/table/RPTableItem.h"

#include <algorithm>

using namespace richtext;

namespace ruler {

bool TRPRuler::CaretTable(TRPTableItemInfo*& Table, TCustomRichPaneEdit*& Owner) const {
    auto* cellEditor =
        editor_ ? dynamic_cast<TRPTableInplaceEdit*>(&editor_->GetInnermostEditor()) : nullptr;
    Table = cellEditor ? cellEditor->Table : nullptr;
    Owner = cellEditor ? cellEditor->OuterEditor() : nullptr;
    return Table && Owner;
}

bool TRPRuler::FillTableEditor() {
    TRulerTableEditor& e = TableEditor();
    e.Cells().Clear();
    e.Rows().Clear();
    TRPTableItemInfo* t = nullptr;
    TCustomRichPaneEdit* owner = nullptr;
    int32_t row = -1, col = -1;
    if (!CaretTable(t, owner) || !t->GetOpenCellEditor(row, col)) return false;
    e.CellIndex = col;
    e.RowIndex = row;
    e.BorderHSpacing = ToUnits(t->BorderHSpacing);
    e.BorderVSpacing = ToUnits(t->BorderVSpacing);
    e.BorderWidth = ToUnits(t->BorderWidth);
    e.CellBorderWidth = ToUnits(t->CellBorderWidth);
    e.CellHSpacing = ToUnits(t->CellHSpacing);
    e.CellVSpacing = ToUnits(t->CellVSpacing);
    e.CellHPadding = ToUnits(t->CellHPadding);
    e.CellVPadding = ToUnits(t->CellVPadding);
    // The table's place in its editor's document; 0 before it is laid out.
    int32_t x = 0, y = 0;
    if (int32_t left = 0, top = 0; owner->GetItemCoords(t->GetOwnItemNo(), left, top)) {
        int32_t originX = 0, originY = 0;
        owner->RPData().GetContentOrigin(originX, originY);
        x = left + originX;
        y = top + originY;
    }
    if (GetRulerType() == rtVertical) {
        // A row holding no cell of its own shows no separator.
        for (int32_t r = 0; r < t->GetRowCount(); ++r) {
            int32_t height = -1;
            for (int32_t c = 0; c < t->GetColCount(); ++c)
                if (const TRPTableCellData* cell = t->Rows->GetRow(r)->GetCell(c))
                    height = height < 0 ? cell->Height : std::min(height, cell->Height);
            if (height >= 0) e.Rows().Add().SetRowHeight(ToUnits(height));
        }
        if (e.TablePosition == tpFromMargin) y -= owner->TopMargin;
        e.SetTableTop(ToUnits(t->BorderWidth + y));
        e.SetTableHeight(ToUnits(t->GetHeight() - 2 * t->BorderWidth));
        return true;
    }
    // The caret row's columns: a cell spanning several gives the columns
    // after its first no separator of their own.
    const TRPTableCellData* last = nullptr;
    for (int32_t c = 0; c < t->GetColCount(); ++c) {
        const TRPTableCellData* cell = t->Rows->GetRow(row)->GetCell(c);
        int32_t coverRow = 0, coverCol = 0;
        if (!cell) {
            const TRPTableCellData* cover = t->Rows->GetCoveringCell(row, c, coverRow, coverCol);
            if (cover == last) {
                e.Cells().Add().SetCellWidth(-1);
                continue;
            }
            cell = cover;
        }
        e.Cells().Add().SetCellWidth(cell ? ToUnits(cell->Width) : 0);
        last = cell;
    }
    e.UseColumnWidths = true;
    for (int32_t c = 0; c < e.Cells().Count(); ++c) {
        TRulerCell& ruled = e.Cells()[c];
        for (int32_t r = 0; r < t->GetRowCount() && ruled.ColumnWidth <= 0; ++r)
            if (const TRPTableCellData* cell = t->Rows->GetRow(r)->GetCell(c);
                cell && cell->ColSpan == 1)
                ruled.ColumnWidth = ToUnits(cell->Width);
    }
    // Columns no single cell fills take what their covering cell leaves.
    for (int32_t c = 0; c < e.Cells().Count(); ++c) {
        if (e.Cells()[c].ColumnWidth != -1) continue;
        for (int32_t r = 0; r < t->GetRowCount(); ++r) {
            int32_t coverRow = 0, coverCol = 0;
            const TRPTableCellData* cover = t->Rows->GetCoveringCell(r, c, coverRow, coverCol);
            if (!cover) continue;
            TRulerFloat w = ToUnits(cover->Width);
            for (int32_t j = coverCol; j < c; ++j)
                w -= e.Cells()[j].ColumnWidth + 2 * e.CellBorderWidth + e.CellHSpacing;
            e.Cells()[c].ColumnWidth = w;
            break;
        }
    }
    TRulerFloat first = 0, left = 0;
    const TCustomRichPaneEdit& inner = editor_->GetInnermostEditor();
    const TParaInfo& s = *editor_->GetStyle()->GetParaStyles().GetItem(inner.GetCurParaStyleNo());
    const int32_t start = IsRightToLeft() ? s.RightIndent : s.LeftIndent;
    const int32_t end = IsRightToLeft() ? s.LeftIndent : s.RightIndent;
    if (GetListMarkerIndents(first, left)) {
        e.SetFirstIndent(first);
        e.SetLeftIndent(left);
    } else {
        e.SetFirstIndent(ToUnits(start + s.FirstIndent));
        e.SetLeftIndent(-ToUnits(s.FirstIndent));
    }
    e.SetRightIndent(ToUnits(end));
    if (e.TablePosition == tpFromMargin) x -= owner->LeftMargin;
    e.SetTableLeft(ToUnits(t->BorderWidth + x));
    e.SetTableWidth(ToUnits(t->GetWidth() - 2 * t->BorderWidth));
    return true;
}

} // namespace ruler
