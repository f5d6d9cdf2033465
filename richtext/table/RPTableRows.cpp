/*
 * Keeps a table's cells as a list of rows, each with one slot per column. A cell object sits in
 * the upper left slot of the area it covers, and the other slots of that area are null. Rows own
 * their cells and the list owns its rows, while pointers back to the owner are set whenever an
 * existing object is put in. CheckGrid tests the spans against this arrangement, GetCoveringCell
 * finds the cell behind a null slot, and the column queries combine the wanted widths of the
 * cells.
 */
#include "richtext/table/RPTableRows.h"

#include "richtext/table/RPTableItem.h"

#include <algorithm>
#include <vector>

namespace richtext {

// ---- a row ----

TRPTableRow::TRPTableRow(int32_t ColCount, TRPTableRows* ARows) : Rows(ARows) {
    for (int32_t i = 0; i < ColCount; ++i)
        AddCell();
}

TCustomRPData* TRPTableRow::GetParentData() const {
    return Rows ? Rows->MainRPData : nullptr;
}

// The plain pointer is taken before ownership moves into the row; the caller may use it while the
// cell stays there but must not delete it.
TRPTableCellData* TRPTableRow::AddCell() {
    auto cell = std::make_unique<TRPTableCellData>(this);
    TRPTableCellData* result = cell.get();
    Add(std::move(cell));
    return result;
}

TRPTableCellData* TRPTableRow::InsertCell(int32_t Index) {
    auto cell = std::make_unique<TRPTableCellData>(this);
    TRPTableCellData* result = cell.get();
    Insert(Index, std::move(cell));
    return result;
}

void TRPTableRow::InsertEmptySlot(int32_t Index) {
    Insert(Index, nullptr);
}

// The cell may come from another row, so its back pointer is set to this one. A null cell is
// accepted and makes an empty slot.
void TRPTableRow::InsertCellObject(int32_t Index, std::unique_ptr<TRPTableCellData> Cell) {
    if (Cell) Cell->List = this;
    Insert(Index, std::move(Cell));
}

// Replaces the slot without changing the number of columns. The old cell is handed to the caller,
// who then owns it; the result is null if the slot was empty.
std::unique_ptr<TRPTableCellData> TRPTableRow::SetItem(int32_t Index,
                                                       std::unique_ptr<TRPTableCellData> Cell) {
    if (Cell) Cell->List = this;
    std::unique_ptr<TRPItemFormattedData> old = DeleteWithoutFreeing(Index);
    Insert(Index, std::move(Cell));
    return std::unique_ptr<TRPTableCellData>(static_cast<TRPTableCellData*>(old.release()));
}

TRPTableCellData* TRPTableRow::GetCell(int32_t Index) const {
    return static_cast<TRPTableCellData*>(GetItem(Index));
}

int32_t TRPTableRow::GetMaxBestHeight() const {
    int32_t result = 0;
    // A cell over several rows is left out, because its height is shared among them and would make
    // this row too tall.
    for (int32_t i = 0; i < Count(); ++i)
        if (const TRPTableCellData* cell = GetCell(i); cell && cell->RowSpan <= 1)
            result = std::max(result, cell->BestHeight);
    return result;
}

int32_t TRPTableRow::GetHeight(bool IgnoreContentHeight) const {
    int32_t result = 0;
    for (int32_t i = 0; i < Count(); ++i)
        if (TRPTableCellData* cell = GetCell(i); cell && cell->RowSpan <= 1)
            result = std::max(result, cell->GetCellContentHeight(IgnoreContentHeight));
    // A row with no measurable cell, for instance one wholly covered from above, still gets 10 so
    // that it does not collapse.
    return result == 0 ? 10 : result;
}

bool TRPTableRow::HasCellEndingWithin(int32_t RowIndex, int32_t SpanTop, int32_t SpanCount) const {
    if (RowIndex < SpanTop) return false;
    // For a span from row 2 with 3 rows, a cell in row 3 with RowSpan 2 ends in row 4 and counts;
    // with RowSpan 3 it ends in row 5 and does not.
    for (int32_t i = 0; i < Count(); ++i)
        if (const TRPTableCellData* cell = GetCell(i);
            cell && RowIndex + cell->RowSpan - 1 <= SpanTop + SpanCount - 1)
            return true;
    return false;
}

// ---- the row list ----

TRPTableRows::TRPTableRows(int32_t RowCount, int32_t ColCount, TCustomRPData* AMainRPData,
                           TRPTableItemInfo* ATable)
    : MainRPData(AMainRPData), Table(ATable) {
    Reset(RowCount, ColCount);
}

void TRPTableRows::Reset(int32_t RowCount, int32_t ColCount) {
    Clear();
    for (int32_t r = 0; r < RowCount; ++r)
        AddRow(ColCount);
}

// No slot holds a cell afterwards, so the caller has to place cells with their spans before
// CheckGrid can succeed on a grid that has slots.
void TRPTableRows::ResetEmpty(int32_t RowCount, int32_t ColCount) {
    Clear();
    for (int32_t r = 0; r < RowCount; ++r) {
        TRPTableRow& row = *AddRow(0);
        for (int32_t c = 0; c < ColCount; ++c)
            row.InsertEmptySlot(c);
    }
}

TRPTableRow* TRPTableRows::AddRow(int32_t ColCount) {
    auto row = std::make_unique<TRPTableRow>(ColCount, this);
    TRPTableRow* result = row.get();
    Add(std::move(row));
    return result;
}

TRPTableRow* TRPTableRows::InsertRow(int32_t Index, int32_t ColCount) {
    auto row = std::make_unique<TRPTableRow>(ColCount, this);
    TRPTableRow* result = row.get();
    Insert(Index, std::move(row));
    return result;
}

void TRPTableRows::InsertRowObject(int32_t Index, std::unique_ptr<TRPTableRow> Row) {
    Row->Rows = this;
    Insert(Index, std::move(Row));
}

bool TRPTableRows::CheckGrid() const {
    const int32_t rows = Count(), cols = GetColCount();
    std::vector<uint8_t> covered(static_cast<size_t>(rows) * cols, 0);
    for (int32_t r = 0; r < rows; ++r) {
        const TRPTableRow& row = *GetRow(r);
        if (row.Count() != cols) return false;
        for (int32_t c = 0; c < cols; ++c) {
            const TRPTableCellData* cell = row.GetCell(c);
            if (!cell) continue;
            // This must precede the marking below, which would otherwise write past the end of
            // covered. Comparing with the rows and columns left avoids adding a huge span to an
            // index.
            if (cell->RowSpan < 1 || cell->ColSpan < 1 || cell->RowSpan > rows - r ||
                cell->ColSpan > cols - c)
                return false;
            for (int32_t rr = r; rr < r + cell->RowSpan; ++rr)
                for (int32_t cc = c; cc < c + cell->ColSpan; ++cc) {
                    uint8_t& slot = covered[static_cast<size_t>(rr) * cols + cc];
                    // A slot may be claimed once, and no second cell object may lie inside
                    // another's area.
                    if (slot || ((rr != r || cc != c) && GetRow(rr)->GetCell(cc))) return false;
                    slot = 1;
                }
        }
    }
    // A null slot that no cell reaches makes the grid invalid; a grid without slots passes.
    return std::all_of(covered.begin(), covered.end(), [](uint8_t v) { return v != 0; });
}

TRPTableCellData* TRPTableRows::GetCoveringCell(int32_t Row, int32_t Col, int32_t& CellRow,
                                                int32_t& CellCol) const {
    CellRow = -1;
    CellCol = -1;
    if (Row < 0 || Row >= Count() || Col < 0 || Col >= GetColCount()) return nullptr;
    // Upwards from the slot's row, never above row 0; in each row the
    // nearest cell to the left, never left of column 0.
    for (int32_t r = Row; r >= 0; --r) {
        const TRPTableRow& row = *GetRow(r);
        for (int32_t c = std::min(Col, row.Count() - 1); c >= 0; --c) {
            TRPTableCellData* cell = row.GetCell(c);
            if (!cell) continue;
            // For slot (2,3) and a cell at (1,1) spanning 2 rows and 3 columns, the distances are
            // 2 columns and 1 row, both below the spans, so it is found from row 1.
            if (Col - c < cell->ColSpan && Row - r < cell->RowSpan) {
                CellRow = r;
                CellCol = c;
                return cell;
            }
            // In a valid grid a cell further left cannot reach past this one in the same row, so
            // the search goes on in the row above.
            break;
        }
    }
    return nullptr;
}

int32_t TRPTableRows::GetColMinWidth(int32_t Col, const TRPScreenDeviceInfo* Resolution,
                                     gui::TCanvas* Canvas) const {
    int32_t result = 0;
    for (int32_t r = 0; r < Count(); ++r)
        if (TRPTableCellData* cell = GetRow(r)->GetCell(Col); cell && cell->ColSpan <= 1)
            result = std::max(result, cell->GetCellContentMinWidth(Resolution, Canvas));
    return result;
}

int32_t TRPTableRows::GetColPixelWidth(int32_t Col) const {
    int32_t result = 0;
    for (int32_t r = 0; r < Count(); ++r) {
        const TRPTableCellData* cell = GetRow(r)->GetCell(Col);
        if (!cell || cell->ColSpan > 1) continue;
        // One percentage in the column overrules all its pixel widths; 0 tells the caller that
        // there is no pixel width to use.
        if (cell->BestWidth < 0) return 0;
        result = std::max(result, cell->BestWidth);
    }
    return result;
}

int32_t TRPTableRows::GetColPercentWidth(int32_t Col, int32_t Base) const {
    int32_t result = 0;
    for (int32_t r = 0; r < Count(); ++r) {
        const TRPTableCellData* cell = GetRow(r)->GetCell(Col);
        // The largest percentage wins and pixel widths are passed over. With a Base of 600, -25
        // gives 150; the product is formed in 64 bits so that it cannot overflow.
        if (cell && cell->ColSpan <= 1 && cell->BestWidth < 0)
            result = std::max(
                result, static_cast<int32_t>(static_cast<int64_t>(Base) * -cell->BestWidth / 100));
    }
    return result;
}

bool TRPTableRows::ColHasPercentWidth(int32_t Col) const {
    const int32_t cols = GetColCount();
    for (int32_t r = 0; r < Count(); ++r) {
        const TRPTableRow& row = *GetRow(r);
        if (const TRPTableCellData* cell = row.GetCell(Col)) {
            if (cell->ColSpan <= 1 && cell->BestWidth < 0) return true;
            continue;
        }
        int32_t cr = 0, cc = 0;
        const TRPTableCellData* covering = GetCoveringCell(r, Col, cr, cc);
        if (!covering || covering->BestWidth >= 0) continue;
        // A merged cell counts for the last column it covers, not the earlier ones: with a
        // percentage over columns 0 to 2, column 2 answers true and columns 0 and 1 do not. A cell
        // merged only downwards ends in its own column, so it counts there.
        const bool lastColumn =
            Col + 1 >= cols || row.GetCell(Col + 1) || cc + covering->ColSpan - 1 == Col;
        if (lastColumn) return true;
    }
    return false;
}

// Asks about the whole grid, with the column range given before the row range; the row question
// below takes them the other way round.
bool TRPTableRows::HasColWithoutCells() const {
    return HasColWithoutCells(0, GetColCount(), 0, Count(), 0, 0);
}

bool TRPTableRows::HasRowWithoutCells() const {
    return HasRowWithoutCells(0, Count(), 0, GetColCount(), 0, 0);
}

} // namespace richtext
