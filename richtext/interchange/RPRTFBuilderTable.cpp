/*
 * Collects the rows of one RTF table as they are read and builds a table item from them at the
 * end. Text is read into a one-row table through CurrentCell and NextCell; EndRow then places that
 * row's cells between boundaries in twips, adds its measures to running sums and starts a new
 * collecting row. All rows share one sorted list of boundaries, and a later row can still add to
 * it, so cells keep boundary values and become columns only in Finish. Finish lays out the grid
 * first, moving the collected text into it, and then turns the sums into averages for the whole
 * table.
 */
#include "richtext/interchange/RPRTFBuilderTable.h"

#include "platform/rtl/SysUtils.h"
#include "richtext/table/RPTableItem.h"
#include "richtext/table/RPTableProps.h"

#include <algorithm>
#include <limits>

namespace richtext {

namespace {
// The order is that of the side indexes in the RTF borders, spacings and paddings, and the loops
// from 0 to 3 rely on it.
enum { kLeft, kTop, kRight, kBottom };

// A side that is absent and a side with style 0 both count as no border.
bool HasStyle(const TRPRTFParaBorder& Border, int32_t Side) {
    const TRPRTFBorderSide* side = Border.GetSide(Side);
    return side && side->Style != 0;
}

// The colour of the first of two sides that has a style; clNone for none.
gui::TColor ColorOf(const TRPRTFParaBorder& Border, int32_t First, int32_t Second) {
    for (int32_t side : {First, Second})
        if (HasStyle(Border, side)) return Border.GetSide(side)->Color;
    return gui::clNone;
}

TRPCellVAlign VAlignOf(int32_t RTFAlign) {
    switch (RTFAlign) {
    case 1:
        return rpcBottom;
    case 2:
        return rpcMiddle;
    default:
        return rpcTop;
    }
}

// A cell no RTF cell fills: no borders, one empty line.
void ResetCell(TRPTableCellData& Cell, const TRPRTFTableOptions& Options) {
    Cell.SetVisibleBorders(TRPBooleanRect(false));
    Cell.Clear();
    Cell.AddText({}, Options.EmptyCellTextStyle, Options.DefaultParaStyle);
}
} // namespace

// A collecting row exists from the start, so CurrentCell can be used before any row has ended.
TRPRTFTableBuild::TRPRTFTableBuild(TCustomRPData& AOuter, double PixelsPerTwip)
    : Outer(AOuter), k_(PixelsPerTwip) {
    NewCollectingRow();
}

TRPRTFTableBuild::~TRPRTFTableBuild() = default;

// The limits are applied to the 64-bit rounded value, before it is narrowed. At 1/15 pixel per
// twip, 1440 twips are 96 pixels.
int32_t TRPRTFTableBuild::Pixels(double Twips) const {
    constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(std::clamp(rtl::Round(Twips * k_), kMin, kMax));
}

// The row starts with one cell, which is cleared so that only text read from the RTF is in it.
void TRPRTFTableBuild::NewCollectingRow() {
    collecting_ = TRPTableItemInfo::CreateWith(1, 1, &Outer);
    collecting_->ImportedFrom(rplfRTF);
    collecting_->GetCell(0, 0)->Clear();
    column_ = 0;
}

TRPTableCellData& TRPRTFTableBuild::CurrentCell() const {
    return *collecting_->GetCell(0, column_);
}

// Exchanges just the unfinished row and its column; rows already placed, boundaries and sums stay
// with their own build.
void TRPRTFTableBuild::SwapRowBeingRead(TRPRTFTableBuild& Other) {
    std::swap(collecting_, Other.collecting_);
    std::swap(column_, Other.column_);
}

// A cell the row already has is reused and emptied; otherwise one is added. More cells may be read
// this way than the row's properties define: UnplacedCells reports those.
TRPTableCellData& TRPRTFTableBuild::NextCell() {
    ++column_;
    TRPTableRow& row = *collecting_->Rows->GetRow(0);
    TRPTableCellData* cell = column_ < row.Count() ? row.GetCell(column_) : row.AddCell();
    cell->Clear();
    return *cell;
}

// ---- the grid's boundaries ----

int32_t TRPRTFTableBuild::Edge(int32_t X) {
    // Far beyond any page: an edge just after another, and the distance of
    // two, are then still numbers.
    constexpr int32_t kFarthest = 1 << 24;
    // Two clamped edges differ by at most 33554432, so both left + 1 and Right - Left fit in 32
    // bits.
    return std::clamp(X, -kFarthest, kFarthest);
}

// Returns the boundary's value, not its index, because a later insertion would shift indexes.
// Inserting at the found place keeps the list sorted and free of duplicates.
int32_t TRPRTFTableBuild::Boundary(int32_t X) {
    // The first boundary at or after X matches when it lies at most 1 twip
    // beyond it.
    auto at = std::lower_bound(boundaries_.begin(), boundaries_.end(), X);
    // With a boundary at 1440, an edge at 1439 is taken as 1440, while one at 1441 becomes a
    // boundary of its own.
    if (at != boundaries_.end() && *at - X <= 1) return *at;
    boundaries_.insert(at, X);
    return X;
}

// Expects a value Boundary returned. With boundaries 0, 1440 and 2880, the value 1440 is column 1.
// The result is final only once the last row has ended.
int32_t TRPRTFTableBuild::ColumnOf(int32_t Value) const {
    return static_cast<int32_t>(std::lower_bound(boundaries_.begin(), boundaries_.end(), Value) -
                                boundaries_.begin());
}

// ---- rows ----

void TRPRTFTableBuild::EndRow(const TRPRTFRowProperties& Row) {
    // Heading rows are counted from the top: a header flag on the third row makes the first three
    // rows headings.
    if (Row.Header) headingRows_ = GetRowCount() + 1;
    // Has to run before the row is added to rows_, as it recognises the first row by that list
    // being empty.
    AddRowMeasures(Row);

    TPlacedRow placed;
    int32_t left = Boundary(Edge(Row.Left));
    for (int32_t i = 0; i < Row.CellCount(); ++i) {
        const TRPRTFCellProperties& props = Row.GetCell(i);
        // Boundaries always increase: one at or before the previous is
        // taken as just after it.
        int32_t right = Boundary(Edge(props.Right));
        // Boundary may return left + 1 or an existing left + 2; either lies beyond left, so the
        // cell spans at least one column.
        if (right <= left) right = Boundary(left + 1);
        // Call this once per cell, since it also adds the cell's borders to the table's sums.
        TPlacedCell cell = PlaceCell(Row, props, left, right);
        cell.Source = i;
        // A continued horizontal merge joins the cell before it; in the
        // first column there is none, and the cell stands alone.
        if (props.HMerge == 2 && !placed.Cells.empty()) {
            TPlacedCell& joined = placed.Cells.back();
            if (!engineSizes_ && joined.BestWidth > 0 && cell.BestWidth > 0)
                joined.BestWidth += cell.BestWidth;
            // Marks the merge and still holds the cell index: cell 3 is stored as -5, and
            // FillCells gets it back as 5 - 2 = 3.
            cell.Source = -(i + 2); // widens the cell before, its content joins it
            placed.Cells.push_back(cell);
        } else {
            cell.MergeUp = props.VMerge == 2;
            placed.Cells.push_back(cell);
        }
        left = right;
    }
    // Leaves collecting_ empty, so NewCollectingRow must follow before CurrentCell is used again.
    placed.Content = std::move(collecting_);
    rows_.push_back(std::move(placed));
    LastRow = Row.LastRow;
    NewCollectingRow();
}

// Adds up one row's measures in twips; SetTableMeasures divides the sums by their counts at the
// end.
void TRPRTFTableBuild::AddRowMeasures(const TRPRTFRowProperties& Row) {
    const bool first = rows_.empty();
    if (Row.SpacingInTwips[kTop]) {
        if (!first) {
            rowSpacingSum_ += Row.Spacing[kTop];
        } else {
            firstRowTopSpacing_ = Row.Spacing[kTop];
            visibleBorders_[kTop] = HasStyle(Row.Border, kTop);
            visibleBorders_[kLeft] = HasStyle(Row.Border, kLeft);
            visibleBorders_[kRight] = HasStyle(Row.Border, kRight);
        }
    }
    visibleBorders_[kBottom] = HasStyle(Row.Border, kBottom);
    // The gap above a row is the previous row's bottom spacing plus its own top spacing. This line
    // must therefore come before lastBottomSpacing_ is replaced below. With 15 twips on both
    // sides, the second and third rows add 30 each.
    rowSpacingSum_ += lastBottomSpacing_;
    auto given = [&](int32_t Side) { return Row.SpacingInTwips[Side] && Row.Spacing[Side] > 0; };
    hSpacingGiven_ = hSpacingGiven_ || given(kLeft) || given(kRight);
    vSpacingGiven_ = vSpacingGiven_ || given(kTop) || given(kBottom);
    if (Row.SpacingInTwips[kBottom]) lastBottomSpacing_ = Row.Spacing[kBottom];
    // Both sides of a row go into one sum, which is later divided by the number of rows: 15 twips
    // left and right, without padding, average to 30 between two cells. A side without its own
    // spacing counts with the row's gap.
    for (int32_t side : {kLeft, kRight}) {
        const bool spacing = Row.SpacingInTwips[side] && Row.Spacing[side] >= 0;
        hSpacingSum_ += spacing ? Row.Spacing[side] : Row.Gap;
        if (Row.PaddingInTwips[side]) hSpacingSum_ -= Row.Padding[side];
    }

    // Border widths are averaged over styled sides only, but a padding that is not given counts as
    // 0. Two rows, one with 108 twips left and right and one without, average to 216 / 4 = 54.
    for (int32_t side = 0; side < 4; ++side) {
        if (HasStyle(Row.Border, side)) {
            tableBorderSum_ += Row.Border.GetSide(side)->Width;
            ++tableBorderCount_;
        }
        const int32_t padding = Row.PaddingInTwips[side] ? Row.Padding[side] : 0;
        if (side == kLeft || side == kRight) {
            hPaddingSum_ += padding;
            ++hPaddingCount_;
        } else {
            vPaddingSum_ += padding;
            ++vPaddingCount_;
        }
    }

    // Engine sizes are taken as they are, the latest row winning. Otherwise a positive width is in
    // twips and a negative one a percentage, and the one furthest from zero is kept: after 4000
    // and 5000, a later -2500 is ignored.
    if (Row.EngineSizes) {
        tableWidth_ = Row.Width;
        engineSizes_ = true;
    } else if ((tableWidth_ >= 0 && Row.Width > tableWidth_) ||
               (tableWidth_ <= 0 && Row.Width < tableWidth_)) {
        // A width never turns into a percentage, nor a percentage into a
        // width.
        tableWidth_ = Row.Width;
    }

    // A row without such a border leaves the colour of an earlier row in place.
    if (gui::TColor light = ColorOf(Row.Border, kLeft, kTop); light != gui::clNone)
        borderLightColor_ = light;
    if (gui::TColor dark = ColorOf(Row.Border, kRight, kBottom); dark != gui::clNone)
        borderColor_ = dark;
}

// Describes one cell in pixels, except for its edges, which stay in twips until the columns are
// known. It also updates the border sums and flags of the whole table.
TRPRTFTableBuild::TPlacedCell TRPRTFTableBuild::PlaceCell(const TRPRTFRowProperties& Row,
                                                          const TRPRTFCellProperties& Cell,
                                                          int32_t Left, int32_t Right) {
    TPlacedCell placed;
    placed.Left = Left;
    placed.Right = Right;
    placed.Color = Cell.BackColor;
    if (Row.EngineSizes)
        placed.BestHeight = Cell.BestHeight;
    else if (Row.Height > 0)
        placed.BestHeight = Pixels(Row.Height);
    for (int32_t side = 0; side < 4; ++side) {
        placed.Visible[side] = HasStyle(Cell.Border, side);
        if (placed.Visible[side]) {
            cellBorderSum_ += Cell.Border.GetSide(side)->Width;
            ++cellBorderCount_;
        }
    }
    placed.BorderColor = ColorOf(Cell.Border, kLeft, kTop);
    placed.BorderLightColor = ColorOf(Cell.Border, kRight, kBottom);
    // A single cell with two different border colours is enough to keep the whole table's cell
    // borders from becoming single-coloured.
    if (placed.BorderColor != placed.BorderLightColor && placed.BorderColor != gui::clNone &&
        placed.BorderLightColor != gui::clNone)
        oneBorderColorPerCell_ = false;
    // Stays set for the rest of the table: from the first given width on, cells use their own
    // width, not the distance between their edges.
    if (Cell.Width != 0) cellWidthsGiven_ = true;
    // A negative width is in fiftieths of a percent: -2500 becomes -50, that is 50 percent.
    if (Row.EngineSizes)
        placed.BestWidth = Cell.Width;
    else if (cellWidthsGiven_)
        placed.BestWidth = Cell.Width < 0 ? Cell.Width / 50 : Pixels(Cell.Width);
    else
        placed.BestWidth = Pixels(Right - Left);
    placed.VAlign = Cell.VAlign;
    return placed;
}

// ---- the table ----

std::unique_ptr<TRPTableItemInfo> TRPRTFTableBuild::Finish(const TRPRTFTableOptions& Options) {
    // A grid needs at least one column, which takes two boundaries; rows without cells add only
    // their left edge.
    if (rows_.empty() || boundaries_.size() < 2) return nullptr;
    auto table = TRPTableItemInfo::CreateWith(GetRowCount(),
                                              static_cast<int32_t>(boundaries_.size()) - 1, &Outer);
    table->ImportedFrom(rplfRTF);
    table->Color = gui::clNone;
    table->BorderStyle = rptbRaisedColor;
    table->CellBorderStyle = rptbLoweredColor;
    table->CellBorderColor = table->CellBorderLightColor = gui::clWindowText;
    table->BorderColor = borderColor_;
    table->BorderLightColor = borderLightColor_;
    table->HeadingRowCount = headingRows_;
    table->VisibleBorders->Left = visibleBorders_[kLeft];
    table->VisibleBorders->Top = visibleBorders_[kTop];
    table->VisibleBorders->Right = visibleBorders_[kRight];
    table->VisibleBorders->Bottom = visibleBorders_[kBottom];
    // The cells must be filled before the measures are set, because these adjust each cell's width
    // and look for cells left empty.
    FillCells(*table, Options);
    SetTableMeasures(*table, Options);
    // Sizes the RTF gave stay within what a stored table holds, so that the
    // table can be saved and read back.
    rtl::ClampIntProps(*table, RPTableProps());
    table->Rows->ForEachCell([](TRPTableCellData& Cell, int32_t, int32_t) {
        rtl::ClampIntProps(Cell, RPTableCellProps());
    });
    return table;
}

// Lists the cells whose text has no place in the grid: those read beyond a row's defined cells,
// and the whole row still being read, its current cell included. The build keeps ownership of
// them.
std::vector<const TCustomRPData*> TRPRTFTableBuild::UnplacedCells() const {
    std::vector<const TCustomRPData*> cells;
    const auto add = [&cells](const TRPTableItemInfo& Row, size_t From, size_t End) {
        for (size_t i = From; i < End; ++i)
            cells.push_back(Row.GetCell(0, static_cast<int32_t>(i)));
    };
    for (const TPlacedRow& row : rows_)
        add(*row.Content, row.Cells.size(), static_cast<size_t>(row.Content->GetColCount()));
    add(*collecting_, 0, static_cast<size_t>(column_) + 1);
    return cells;
}

// Works row by row from the top. A slot covered by a spanning cell is set to null, the cell itself
// stays at its top left slot, and covered records which columns of the row are taken.
void TRPRTFTableBuild::FillCells(TRPTableItemInfo& Table, const TRPRTFTableOptions& Options) {
    const int32_t columns = Table.GetColCount();
    // The cell that starts at each slot's column in the row above, by
    // column: its row; -1 for none.
    std::vector<std::vector<int32_t>> owner(rows_.size(), std::vector<int32_t>(columns, -1));
    for (int32_t r = 0; r < GetRowCount(); ++r) {
        TRPTableRow& row = *Table.Rows->GetRow(r);
        std::vector<bool> covered(columns, false);
        TPlacedRow& placed = rows_[r];
        // The cell before in this row, while it starts in this row: only
        // such a cell can widen without covering slots of the rows above.
        TRPTableCellData* last = nullptr;
        // A cell from the row above merged down over more columns than the
        // cell that continued it: the columns it spans in this row.
        TRPTableCellData* spanning = nullptr;
        int32_t spanFirst = 0, spanEnd = 0;
        for (const TPlacedCell& p : placed.Cells) {
            const int32_t first = ColumnOf(p.Left), end = ColumnOf(p.Right);
            // Undoes the coding from EndRow. When fewer cells were read than defined, source is
            // null and the grid cell gets no text here.
            const int32_t from = p.Source < -1 ? -p.Source - 2 : p.Source;
            TRPTableCellData* source = from >= 0 && from < placed.Content->GetColCount()
                                           ? placed.Content->GetCell(0, from)
                                           : nullptr;
            // A cell merged into another gives it its text.
            const auto giveTextTo = [source](TRPTableCellData& Cell) {
                if (source && source->HasContent(false)) Cell.AppendItemsFrom(source);
            };
            // For example, a cell above spans columns 0 to 2 and this row's first cell continues
            // it over column 0; the merge takes all three columns, so this row's cells for columns
            // 1 and 2 have no slots left.
            if (spanning && first >= spanFirst && end <= spanEnd) {
                // A cell those columns already hold: its text joins theirs.
                giveTextTo(*spanning);
                continue;
            }
            if (p.Source < -1 && last) {
                // A continued horizontal merge: the cell before widens.
                giveTextTo(*last);
                for (int32_t c = first; c < end; ++c) {
                    row.SetItem(c, nullptr);
                    covered[c] = true;
                    owner[r][c] = -1;
                }
                last->ColSpan += end - first;
                continue;
            }
            // A vertical merge continues the cell above when it covers at
            // least the same columns, all still free in this row (a cell
            // merged both ways continues its columns in one cell of their
            // own); otherwise the cell stands alone.
            const int32_t above = r > 0 && p.MergeUp ? owner[r - 1][first] : -1;
            TRPTableCellData* aboveCell =
                above >= 0 ? Table.Rows->GetRow(above)->GetCell(first) : nullptr;
            const int32_t aboveEnd = aboveCell ? first + aboveCell->ColSpan : 0;
            if (aboveCell && aboveEnd >= end && aboveEnd <= columns &&
                std::none_of(covered.begin() + first, covered.begin() + aboveEnd,
                             [](bool Covered) { return Covered; })) {
                ++aboveCell->RowSpan;
                giveTextTo(*aboveCell);
                for (int32_t c = first; c < aboveEnd; ++c) {
                    row.SetItem(c, nullptr);
                    covered[c] = true;
                }
                // Passes the starting row on, so the next row can continue the same cell.
                owner[r][first] = above;
                spanning = aboveCell;
                spanFirst = first;
                spanEnd = aboveEnd;
                // The cell now belongs to a row above, so a horizontal merge that follows must not
                // widen it.
                last = nullptr;
                continue;
            }
            TRPTableCellData& cell = *row.GetCell(first);
            for (int32_t c = first + 1; c < end; ++c)
                row.SetItem(c, nullptr);
            std::fill(covered.begin() + first, covered.begin() + end, true);
            cell.ColSpan = end - first;
            cell.Color = p.Color;
            cell.BestHeight = p.BestHeight;
            cell.SetBestWidth(p.BestWidth);
            TRPBooleanRect visible(false);
            visible.Left = p.Visible[kLeft];
            visible.Top = p.Visible[kTop];
            visible.Right = p.Visible[kRight];
            visible.Bottom = p.Visible[kBottom];
            cell.SetVisibleBorders(visible);
            cell.BorderColor = p.BorderColor;
            cell.BorderLightColor = p.BorderLightColor;
            cell.VAlign = VAlignOf(p.VAlign);
            // Leaves only the items taken from the source in the cell.
            cell.Clear();
            if (source) cell.AppendItemsFrom(source);
            owner[r][first] = r;
            last = &cell;
        }
        // What no RTF cell covers: one blank cell per run of columns.
        for (int32_t c = 0; c < columns;) {
            // With columns 1 and 2 of four uncovered, one blank cell with a span of 2 is made at
            // column 1.
            if (covered[c]) {
                ++c;
                continue;
            }
            int32_t end = c;
            while (end < columns && !covered[end])
                ++end;
            TRPTableCellData& blank = *row.GetCell(c);
            for (int32_t e = c + 1; e < end; ++e)
                row.SetItem(e, nullptr);
            blank.ColSpan = end - c;
            ResetCell(blank, Options);
            c = end;
        }
    }
}

// Turns the sums of AddRowMeasures and PlaceCell into one value each for the table, since spacing,
// padding and border widths are held per table here and not per row.
void TRPRTFTableBuild::SetTableMeasures(TRPTableItemInfo& Table,
                                        const TRPRTFTableOptions& Options) {
    if (oneBorderColorPerCell_) Table.CellBorderStyle = rptbColor;
    if (Table.BorderColor == Table.BorderLightColor) Table.BorderStyle = rptbColor;

    // Divides in twips and rounds only once, on conversion to pixels; a count of zero gives 0.
    auto average = [&](int64_t Sum, int32_t Count) {
        return Count > 0 ? Pixels(static_cast<double>(Sum) / Count) : 0;
    };
    if (Options.UseSingleCellPadding) {
        Table.SetCellPadding(average(hPaddingSum_ + vPaddingSum_, hPaddingCount_ + vPaddingCount_));
    } else {
        Table.CellHPadding = average(hPaddingSum_, hPaddingCount_);
        Table.CellVPadding = average(vPaddingSum_, vPaddingCount_);
    }

    // Padding must be set by now: it is taken off widths that did not come from the engine, so 96
    // pixels with a padding of 7 become 82. Cells still without items get one empty line.
    Table.Rows->ForEachCell([&](TRPTableCellData& Cell, int32_t, int32_t) {
        if (!engineSizes_ && Cell.BestWidth > 2 * Table.CellHPadding)
            Cell.BestWidth -= 2 * Table.CellHPadding;
        if (Cell.GetItemCount() == 0)
            Cell.AddText({}, Options.EmptyCellTextStyle, Options.DefaultParaStyle);
    });

    const int32_t rows = GetRowCount();
    if (vSpacingGiven_) {
        // There is one gap fewer than rows, so a single row leaves the value as it is and avoids a
        // division by zero.
        if (rows > 1) Table.CellVSpacing = average(rowSpacingSum_, rows - 1);
        Table.BorderVSpacing =
            Pixels(static_cast<double>(firstRowTopSpacing_) + lastBottomSpacing_);
    } else {
        Table.CellVSpacing = Table.BorderVSpacing = -1;
    }
    Table.CellHSpacing = hSpacingGiven_ ? average(hSpacingSum_, rows) : -1;
    Table.BorderHSpacing = Table.CellHSpacing;

    // A width in twips loses one average border width, if there are borders; a percentage is
    // divided by 50, so -5000 becomes -100. A width of zero leaves the table's own value.
    if (engineSizes_)
        Table.BestWidth = tableWidth_;
    else if (tableWidth_ > 0)
        Table.SetBestWidth(tableBorderCount_ > 0
                               ? Pixels(tableWidth_ - double(tableBorderSum_) / tableBorderCount_)
                               : Pixels(tableWidth_));
    else if (tableWidth_ < 0)
        Table.SetBestWidth(tableWidth_ / 50);

    auto borderWidth = [&](int64_t Sum, int32_t Count, int32_t& Width) {
        if (Count <= 0) return;
        Width = average(Sum, Count);
        // Keeps thin borders visible: at 1/15 pixel per twip, 5 twips round to 0 pixels but are
        // drawn with 1.
        if (Width == 0 && rtl::Round(double(Sum) / Count) > 4) Width = 1;
    };
    borderWidth(cellBorderSum_, cellBorderCount_, Table.CellBorderWidth);
    borderWidth(tableBorderSum_, tableBorderCount_, Table.BorderWidth);
    // Needs both widths computed above. Without spacing and with equal widths, the table's own
    // border is dropped and the cells' borders form the edge.
    if (!hSpacingGiven_ && !vSpacingGiven_ && Table.BorderWidth == Table.CellBorderWidth)
        Table.BorderWidth = Table.BorderHSpacing = Table.BorderVSpacing = 0;
    if (Options.AutoHideGridLines) Table.Options.Include(rptoHideGridLines);
}

} // namespace richtext
