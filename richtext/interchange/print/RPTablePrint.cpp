/*
 * Lays out a table for the printer, cuts it into parts that fit the pages, and draws any part.
 * LayOut sizes the columns, formats every cell it keeps as its own printable document and derives
 * the row heights; it must run before the rest. Cutting starts with InitSplit, which leaves a
 * placeholder part, and each SplitAt replaces the last part with one built for the given room and
 * appends a new placeholder while rows remain. A part holds bands of rows, either whole or cut,
 * and a cut band names the page of each cell it shows. DrawPart, CollectFootnotes and
 * WriteCellContent read those bands, so they agree on what a part contains.
 */
#include "richtext/interchange/print/RPTablePrint.h"

#include "richtext/model/RPFMisc.h"
#include "richtext/model/RPFuncs.h"
#include "richtext/model/RPNote.h"
#include "richtext/table/RPTableBackground.h"
#include "richtext/table/RPTableItem.h"
#include "richtext/table/RPTableLayout.h"
#include "richtext/table/RPTablePainter.h"

#include <algorithm>

namespace richtext {

// ---- the cells' printable documents ----

TCellPtblRPData::TCellPtblRPData(TRPStyle* Style, TRPTableCellData& ACell)
    : TCustomMultiPagePtblRPData(Style), Cell(ACell) {}

// Hyperlinks and checkpoints are reported against the cell of the table itself, not against this
// temporary layout of it.
TCustomRPData& TCellPtblRPData::GetOriginalRPData() {
    return Cell;
}

// Builds page Index (from 0) in the given room and returns whether content remains after it.
// rooms_ remembers the room of each page built, so earlier pages can be formed again exactly. With
// three pages built, Index 3 just adds one, Index 2 redoes the last, and Index 1 rebuilds page 0
// and then page 1, dropping the third.
bool TCellPtblRPData::PaginateTo(int32_t Index, int32_t Room) {
    const int32_t formed = static_cast<int32_t>(rooms_.size());
    // Parts are built page after page, a page sometimes built again in
    // less room (for footnotes): the next page, or the last one again,
    // costs only its own lines.
    if (Index > 0 && Index == formed - 1 && TakeBackLastPage()) {
        // The page taken back and its room must go together, or rooms_ would no longer match the
        // pages.
        rooms_.pop_back();
    } else if (Index == 0 || Index != formed) {
        // The breaker is greedy: the pages before Index come out as before.
        rooms_.resize(static_cast<size_t>(Index), rooms_.empty() ? 1 : rooms_.back());
        // Index 0 comes here even when nothing has been built, because StartPages must run before
        // the first NextPage.
        StartPages(0, 0);
        for (int32_t room : rooms_)
            NextPage(room);
    }
    // A room of zero or less is raised to 1 so that the breaker has a positive height to work
    // with.
    rooms_.push_back(std::max(Room, 1));
    return NextPage(rooms_.back());
}

// An empty document or a page that was not built counts as 0, which leaves the caller with just
// the cell's padding.
int32_t TCellPtblRPData::PageContentHeight(int32_t Index) const {
    if (DrawLines.Count() == 0 || Index < 0 || Index >= GetPageCount()) return 0;
    return Pages[Index].DocumentHeight;
}

// ---- layout ----

TRPTablePrintInfo::TRPTablePrintInfo(TRPTableItemInfo& ATable, TRPStyle* Style,
                                     TCustomPrintableRPData* Page)
    : Table(ATable), style_(Style), page_(Page) {
    // The count is capped by the rows present: 5 heading rows in a table of 3 give 3, so later
    // lookups in RowStarts stay within the table.
    if (Table.CanRepeatHeadingRows())
        PrintedHeadingRowCount = std::min(Table.HeadingRowCount, Table.GetRowCount());
}

TRPTablePrintInfo::~TRPTablePrintInfo() = default;

// Cells are stored row by row: in a table of 4 columns, row 2 column 1 is index 9. The result is
// null for a place covered by a merged cell, for a column without a width and before LayOut, so
// callers test it.
TCellPtblRPData* TRPTablePrintInfo::GetCellData(int32_t Row, int32_t Col) const {
    const size_t index = static_cast<size_t>(Row) * Table.GetColCount() + Col;
    return index < cells_.size() ? cells_[index].get() : nullptr;
}

void TRPTablePrintInfo::LayOut(int32_t AvailableWidth, const TRPScreenDeviceInfo& Sad,
                               gui::TCanvas* Canvas) {
    // The resolution is copied because the table is given a pointer to it, here and again in
    // DrawPart, long after the caller's Sad may be gone.
    sad_ = Sad;
    const TRPScreenDeviceInfo* previous = Table.ResolutionInfo;
    Table.ResolutionInfo = &sad_;
    // The table is shared with the document being printed, so its own resolution comes back even
    // if the layout throws.
    TRPFinally restore([&] { Table.ResolutionInfo = previous; });
    TRPTableLayout layout(Table, Canvas);
    layout.MeasureColumns(AvailableWidth, layout_);
    // Cells sized on a wide window would run off the paper and lose the
    // right-hand columns: the table is narrowed to the page as the RTF
    // writer narrows it.
    if (layout_.Width > AvailableWidth) {
        const double fit = TRPTableLayout::PageFitScale(Table, layout_.Width, AvailableWidth);
        // The target never exceeds the page: width 1200 on a page of 1000 with a scale of 0.9 asks
        // for min(1000, 1080) = 1000. A scale of 1 or more leaves the table as wide as it is.
        if (fit < 1)
            layout.FitColumns(std::min(AvailableWidth, static_cast<int32_t>(layout_.Width * fit)),
                              layout_);
    }
    const int32_t rows = Table.GetRowCount(), cols = Table.GetColCount();
    // Clearing first frees the documents of an earlier layout, so pointers from GetCellData do not
    // outlive a new LayOut.
    cells_.clear();
    cells_.resize(static_cast<size_t>(rows) * cols);
    const std::vector<int32_t>& widths = layout_.ColWidths.Items();
    const int32_t paddings = Table.ScaleX(2 * Table.CellHPadding);
    const int32_t extra = Table.ScaleX(
        cols * (2 * (Table.CellHPadding + Table.CellBorderWidth) + Table.CellHSpacing));
    Table.Rows->ForEachCell([&](TRPTableCellData& cell, int32_t r, int32_t c) {
        if (c >= static_cast<int32_t>(widths.size())) return;
        auto data = std::make_unique<TCellPtblRPData>(style_, cell);
        // Items and resolution must be in place before Format, which measures those items at that
        // resolution.
        data->ShareItemsFrom(cell);
        data->SetDeviceResolution(Sad.ppiyDevice);
        data->LeftMargin = data->RightMargin = 0;
        // SpanBox gives the box with its padding; the text gets what is left, and at least 1 pixel
        // in a very narrow column.
        data->ClientWidth = std::max(
            1, TRPTableLayout::SpanBox(widths, c, cell.ColSpan, paddings, extra) - paddings);
        data->Transparent = true;
        data->PageData = page_;
        data->Format(false);
        cells_[static_cast<size_t>(r) * cols + c] = std::move(data);
    });
    // Row heights rest on the formatted height of the cells, so they come after all of them.
    RowHeights();
    Width = layout_.Width;
    Height = layout_.Height;
}

// Both are needed: the option alone does nothing for a cell without a positive BestHeight, which
// still grows with its content.
bool TRPTablePrintInfo::KeepsBestHeight(const TRPTableCellData& Cell) const {
    return Table.Options.Contains(rptoIgnoreContentHeight) && Cell.BestHeight > 0;
}

// BestHeight is in screen pixels and LayoutHeight in device pixels. With a scaled best height of
// 300 and content of 420 the result is 420, or 300 when the best height is kept.
int32_t TRPTablePrintInfo::CellHeight(const TRPTableCellData& Cell,
                                      const TCellPtblRPData& Data) const {
    return std::max(Scale(Cell.BestHeight), KeepsBestHeight(Cell) ? 0 : Data.LayoutHeight);
}

// Works in two passes: cells of a single row set the row heights, then merged cells stretch their
// last row where needed. The starts and the table's total height are derived from the result, so
// they must be computed last.
void TRPTablePrintInfo::RowHeights() {
    const int32_t rows = Table.GetRowCount(), cols = Table.GetColCount();
    const int32_t pv = Scale(2 * Table.CellVPadding);
    const int32_t gap = Scale(Table.CellVSpacing + 2 * Table.CellBorderWidth);
    std::vector<int32_t> heights(rows, 0);
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < cols; ++c)
            if (const TCellPtblRPData* data = GetCellData(r, c); data && data->Cell.RowSpan <= 1)
                heights[r] = std::max(heights[r], CellHeight(data->Cell, *data));
    // A row without height, for example one covered by merged cells, still gets 10 screen pixels
    // so that it does not vanish.
    for (int32_t& h : heights)
        if (h == 0) h = Scale(10);
    // A merged cell taller than its rows makes its last row taller.
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < cols; ++c) {
            const TCellPtblRPData* data = GetCellData(r, c);
            if (!data || data->Cell.RowSpan <= 1) continue;
            const int32_t last = std::min(r + data->Cell.RowSpan - 1, rows - 1);
            // A merged cell also covers the padding and gaps between its rows. Two rows of 100
            // with pv = 10 and gap = 6 offer 216, so a cell of 250 adds 34 to the second row.
            // Going from the top down, later cells already see earlier growth.
            int32_t have = (last - r) * (pv + gap);
            for (int32_t k = r; k <= last; ++k)
                have += heights[k];
            heights[last] += std::max(0, CellHeight(data->Cell, *data) - have);
        }
    layout_.RowHeights.Clear();
    layout_.RowStarts.Clear();
    for (int32_t h : heights)
        layout_.RowHeights.Add(h);
    const std::vector<int32_t> starts = TRPTableLayout::Starts(
        Scale(Table.BorderWidth + Table.BorderVSpacing + Table.CellBorderWidth),
        Scale(rows * (2 * (Table.CellVPadding + Table.CellBorderWidth) + Table.CellVSpacing)),
        heights);
    for (int32_t s : starts)
        layout_.RowStarts.Add(s);
    const int32_t outer = Scale(Table.BorderWidth + Table.BorderVSpacing);
    // A table without rows is only its outer borders and spacing, and must not look up row 0.
    layout_.Height = rows == 0 ? 2 * outer
                               : BoxHeight(0, rows - 1) + layout_.RowStarts.GetItem(0) +
                                     Scale(Table.CellBorderWidth) + outer;
}

// Measures from the top of the first row's cells to the bottom of the last row's, padding included
// but not the outer cell borders. With starts 10 and 126, a last height of 100 and padding of 10
// this gives 126 + 100 + 10 - 10 = 226.
int32_t TRPTablePrintInfo::BoxHeight(int32_t First, int32_t Last) const {
    return layout_.RowStarts.GetItem(Last) + layout_.RowHeights.GetItem(Last) +
           Scale(2 * Table.CellVPadding) - layout_.RowStarts.GetItem(First);
}

// Finds the last row tied to Row by merged cells. The bound grows while the loop runs: a cell over
// rows 0-1 and another over rows 1-3 make the group 0-3. Cells that begin above Row are not seen,
// so Row should start a group.
int32_t TRPTablePrintInfo::GroupEnd(int32_t Row) const {
    int32_t last = Row;
    for (int32_t r = Row; r <= last; ++r)
        for (int32_t c = 0; c < Table.GetColCount(); ++c)
            if (const TCellPtblRPData* data = GetCellData(r, c))
                last = std::max(last, r + data->Cell.RowSpan - 1);
    return std::min(last, Table.GetRowCount() - 1);
}

// ---- cutting into parts ----

// Room enough for any cell's content on a single page.
constexpr int32_t kWholeCellRoom = 0x0FFFFFFF;

// The search begins one row after the first body row, as a break before the row that opens the
// first part would cut nothing: BuildPart heeds a break only once a body row is placed.
bool TRPTablePrintInfo::HasRowPageBreaks() const {
    return Table.HasPageBreakBefore(PrintedHeadingRowCount + 1, -1);
}

// A table can be cut if it has rows beyond the repeated headings and either splits rows or has
// breaks between them. The placeholder starts after the headings, since BuildPart adds those to
// each part itself.
bool TRPTablePrintInfo::InitSplit() {
    canSplit_ = Table.GetRowCount() > PrintedHeadingRowCount && layout_.RowStarts.Count() > 0 &&
                (Table.PrintOptions.Contains(rptoRowsSplit) || HasRowPageBreaks());
    if (!canSplit_) return false;
    PartsList.Clear();
    AddPlaceholder(PrintedHeadingRowCount, {});
    return true;
}

// Tells whether Row can begin in Room and be cut there. One cell that does not fit is enough to
// refuse, because the row's cells start together.
bool TRPTablePrintInfo::CellsCanStart(int32_t Row, int32_t Room) const {
    const int32_t pv = Scale(2 * Table.CellVPadding);
    if (Room - pv <= 0) return false;
    for (int32_t c = 0; c < Table.GetColCount(); ++c) {
        TCellPtblRPData* data = GetCellData(Row, c);
        if (!data) continue;
        // A best height is asked for in full, with one pixel of leeway: a height of 100 and
        // padding of 10 need a Room of at least 109.
        if (Scale(data->Cell.BestHeight) + pv - 1 > Room) return false;
        if (!data->CanPlaceFirstLine(Room - pv)) return false;
    }
    return true;
}

// Decides whether the table may begin in the height Y left on a page: the headings plus the first
// group of rows must fit, or that row must be able to start there and be cut. The limit is
// reckoned as in BuildPart, so both judge the same space.
bool TRPTablePrintInfo::CanSplitFirst(int32_t Y) {
    if (!canSplit_) return false;
    const int32_t h = PrintedHeadingRowCount;
    const int32_t limit =
        Y - Scale(Table.BorderWidth + Table.BorderVSpacing) - Scale(Table.CellBorderWidth);
    const int32_t top = layout_.RowStarts.GetItem(h);
    const int32_t last = GroupEnd(h);
    if (top + BoxHeight(h, last) <= limit) return true;
    return Table.PrintOptions.Contains(rptoRowsSplit) && CellsCanStart(h, limit - top);
}

// Every cell starts at its page 0, at the distance of its row from the band's top. A cell in the
// second row of a group thus has a positive Offset.
std::vector<TRPTableCutCell> TRPTablePrintInfo::CutFrom(int32_t First, int32_t Last) const {
    std::vector<TRPTableCutCell> cut;
    for (int32_t r = First; r <= Last; ++r)
        for (int32_t c = 0; c < Table.GetColCount(); ++c)
            if (GetCellData(r, c))
                cut.push_back(
                    {r, c, 0, layout_.RowStarts.GetItem(r) - layout_.RowStarts.GetItem(First)});
    return cut;
}

// Fills one part with the next piece of each cell in Cut, and returns in Cut what is left for the
// next part. An empty Cut on return means that the rows are finished.
TRPTablePrintBand TRPTablePrintInfo::CutBand(int32_t First, int32_t Last,
                                             std::vector<TRPTableCutCell>& Cut, int32_t Y,
                                             int32_t Room) {
    const int32_t pv = Scale(2 * Table.CellVPadding);
    TRPTablePrintBand band{First, Last, Y, 0, true, {}};
    std::vector<TRPTableCutCell> next;
    bool more = false;
    for (TRPTableCutCell cell : Cut) {
        TCellPtblRPData& data = *GetCellData(cell.Row, cell.Col);
        const int32_t room = Room - cell.Offset - pv;
        // A place below the page, or too near its bottom for the cell's
        // first lines to begin there: the cell begins on the next page.
        if (room <= 0 || (cell.Page == 0 && cell.Offset > 0 && !data.CanPlaceFirstLine(room))) {
            // The offset is carried over less the room used up: 500 in a Room of 300 becomes 200
            // on the next page, and 250 becomes 0. Cells already at offset 0 are not put off for a
            // first line that does not fit, which guarantees progress.
            cell.Offset = std::max(cell.Offset - Room, 0);
            next.push_back(cell);
            more = true;
            continue;
        }
        // A cell kept at its best height is never cut: all of it makes one
        // page, clipped to its box.
        const bool keepsBest = KeepsBestHeight(data.Cell);
        const bool goesOn = data.PaginateTo(cell.Page, keepsBest ? kWholeCellRoom : room);
        // A cell that goes on fills the rest of the band, so its box reaches the page bottom.
        int32_t height = Room - cell.Offset;
        if (!goesOn) {
            // A cell done on its first page keeps the height of its rows.
            const int32_t last = std::min(cell.Row + data.Cell.RowSpan - 1, Last);
            const int32_t natural = cell.Page == 0 ? BoxHeight(cell.Row, last) : 0;
            const int32_t content =
                keepsBest ? Scale(data.Cell.BestHeight) : data.PageContentHeight(cell.Page);
            // A cell that ends on a later page shrinks to its content plus padding, while one done
            // at once is at least as tall as its rows. With natural = 120 and content + pv = 80
            // the box is 120, unless less room is left.
            height = std::min(height, std::max(natural, content + pv));
        }
        band.Cells.push_back({cell, height});
        band.Height = std::max(band.Height, cell.Offset + height);
        if (goesOn) {
            // Continued cells start at the top of the next band, whatever their offset was here.
            next.push_back({cell.Row, cell.Col, cell.Page + 1, 0});
            more = true;
        }
    }
    // When something is left over, the band takes the whole room even if the cells shown end
    // higher.
    if (more) band.Height = Room;
    Cut = std::move(next);
    return band;
}

// Builds a part that starts at Row, or goes on with Cut, in Room device pixels. It does not touch
// PartsList; the place where the next part must start is returned in NextRow and NextCut.
std::unique_ptr<TRPTablePrintPart>
TRPTablePrintInfo::BuildPart(int32_t Row, const std::vector<TRPTableCutCell>& Cut, int32_t Room) {
    auto part = std::make_unique<TRPTablePrintPart>(*this);
    // The start is kept with the part so that SplitAt can build the same part again for another
    // room.
    part->StartRow = Row;
    part->StartCut = Cut;
    const int32_t rows = Table.GetRowCount(), h = PrintedHeadingRowCount;
    const int32_t outer = Scale(Table.BorderWidth + Table.BorderVSpacing);
    const int32_t cb = Scale(Table.CellBorderWidth);
    const int32_t pv = Scale(2 * Table.CellVPadding);
    const int32_t gap = Scale(Table.CellVSpacing + 2 * Table.CellBorderWidth);
    const bool rowsSplit = Table.PrintOptions.Contains(rptoRowsSplit);
    // Space for the bottom cell border and the table's outer border is held back, and added again
    // in the part's Height.
    const int32_t limit = Room - outer - cb;
    int32_t y = layout_.RowStarts.GetItem(0);
    if (h > 0) {
        // The heading rows come first in the part. They do not set placed, so a part with nothing
        // but headings still has to take a body row.
        part->Bands.push_back({0, h - 1, y, BoxHeight(0, h - 1), false, {}});
        y = layout_.RowStarts.GetItem(h);
    }
    bool placed = false;
    int32_t r = Row;
    std::vector<TRPTableCutCell> cut = Cut;
    while (r < rows) {
        if (!cut.empty()) {
            // Rows cut by the page bottom: their cells' next pages.
            const int32_t last = GroupEnd(r);
            // At least one pixel beyond the padding is granted, so the cells have room to be
            // paginated even when the headings fill the page.
            part->Bands.push_back(CutBand(r, last, cut, y, std::max(limit - y, pv + 1)));
            placed = true;
            // Cells remain, so the band has used up the page. r stays at the group's first row,
            // which the next part needs together with the cut.
            if (!cut.empty()) break;
            y += part->Bands.back().Height + gap;
            r = last + 1;
            continue;
        }
        // A break before the first body row of a part is ignored, since that row already starts a
        // page; heeding it would end the part with no row placed.
        if (placed && Table.Rows->GetRow(r)->PageBreakBefore) break;
        const int32_t last = GroupEnd(r);
        const int32_t box = BoxHeight(r, last);
        if (y + box <= limit) {
            part->Bands.push_back({r, last, y, box, false, {}});
            placed = true;
            // The advance is the distance between row starts as laid out, so whole rows keep the
            // layout's spacing. After the last row there is no next start and box + gap stands in.
            y += last + 1 < rows
                     ? layout_.RowStarts.GetItem(last + 1) - layout_.RowStarts.GetItem(r)
                     : box + gap;
            r = last + 1;
            continue;
        }
        // Too tall for what is left: cut, rows joined by merged cells too,
        // where rows may be split and the first row's cells can begin. A
        // part that would stay empty takes them cut whatever the options,
        // so that cutting ends and no line is clipped away.
        if (!placed || (rowsSplit && CellsCanStart(r, limit - y))) {
            // r is left as it is: the next turn finds cut filled and places these rows through
            // CutBand.
            cut = CutFrom(r, last);
            continue;
        }
        break;
    }
    part->NextRow = r;
    part->NextCut = std::move(cut);
    const TRPTablePrintBand& end = part->Bands.back();
    part->Height = end.Y + end.Height + cb + outer;
    return part;
}

// A placeholder without bands, or a part that shows just headings, gives StartRow - 1, an empty
// run of rows rather than a heading row.
int32_t TRPTablePrintPart::LastRow() const {
    return Bands.empty() || Bands.back().Last < StartRow ? StartRow - 1 : Bands.back().Last;
}

// Returns true when the row belongs to a cut band, even if this cell has nothing on the part, and
// false when the row is whole or absent, having written nothing.
bool TRPTablePrintPart::WriteCellContent(int32_t Row, int32_t Col, rtl::TStream& Stream) const {
    for (const TRPTablePrintBand& band : Bands) {
        if (!band.Cut || Row < band.First || Row > band.Last) continue;
        // A cell of rows cut by page breaks: the page of it shown here, or
        // nothing when it is printed on other pages.
        TCellPtblRPData* data = Owner.GetCellData(Row, Col);
        RPFWriteWithLength(Stream, [&] {
            for (const TRPTablePrintedCell& cell : band.Cells)
                if (cell.Row == Row && cell.Col == Col && data) {
                    TRPLayoutInfo layout;
                    // Cell pages count from 0 in the bands and from 1 in the document. A failed
                    // write throws, so that a damaged stream is not taken as complete.
                    if (!data->SavePageToStream(Stream, cell.Page + 1, &layout, nullptr,
                                                gui::clNone))
                        throw rtl::EWriteError("Stream write error");
                }
        });
        return true;
    }
    return false;
}

// Only a cell past its first page was really split; one with Page 0 in StartCut was merely put off
// to this part.
bool TRPTablePrintPart::HasSplitCells() const {
    return std::any_of(StartCut.begin(), StartCut.end(),
                       [](const TRPTableCutCell& Cell) { return Cell.Page > 0; });
}

// Fixes the last part for a page with the height Y and returns whether another part follows.
// InitSplit must have succeeded before, or the list is empty and this raises.
bool TRPTablePrintInfo::SplitAt(int32_t Y) {
    if (PartsList.Count() == 0) throw ERichPaneError("Internal printing error");
    const int32_t index = PartsList.Count() - 1;
    const TRPTablePrintPart& current = *GetPart(index);
    std::unique_ptr<TRPTablePrintPart> part = BuildPart(current.StartRow, current.StartCut, Y);
    // The next start is copied out before the part is moved into the list. DeleteAndFree also ends
    // the life of current, so nothing may be read from it afterwards.
    const int32_t nextRow = part->NextRow;
    const std::vector<TRPTableCutCell> nextCut = part->NextCut;
    PartsList.DeleteAndFree(index);
    PartsList.Add(std::move(part));
    if (nextRow >= Table.GetRowCount() && nextCut.empty()) return false;
    AddPlaceholder(nextRow, nextCut);
    return true;
}

// The placeholder has no bands and holds only where the coming part begins. NextRow equals
// StartRow until SplitAt puts a built part in its place.
void TRPTablePrintInfo::AddPlaceholder(int32_t Row, const std::vector<TRPTableCutCell>& Cut) {
    auto next = std::make_unique<TRPTablePrintPart>(*this);
    next->StartRow = next->NextRow = Row;
    next->StartCut = Cut;
    PartsList.Add(std::move(next));
}

// Marks in the table of RPData where this part resumed the text of its cells. If the item is not a
// table, or its rows or columns differ in number from the printed one, nothing is marked, because
// the cell indexes would not match.
void TRPTablePrintInfo::AssignSplitCellsPageBreak(int32_t Part, TCustomRPFormattedData& RPData,
                                                  int32_t ItemNo) {
    const TRPTablePrintPart& part = *GetPart(Part);
    auto* target = ItemNo >= 0 && ItemNo < RPData.GetItemCount()
                       ? dynamic_cast<TRPTableItemInfo*>(RPData.GetItem(ItemNo))
                       : nullptr;
    if (!target || target->GetRowCount() != Table.GetRowCount() ||
        target->GetColCount() != Table.GetColCount())
        return;
    for (const TRPTableCutCell& cut : part.StartCut) {
        TCellPtblRPData* data = GetCellData(cut.Row, cut.Col);
        TRPTableCellData* cell = target->Rows->GetRow(cut.Row)->GetCell(cut.Col);
        // Page 0 means the cell begins here and needs no mark. For a cut with Page 1 the break
        // belongs to page 2 of the cell, as those numbers count from 1.
        if (cut.Page > 0 && data && cell && data->GetPageCount() > cut.Page)
            cell->AddSoftPageBreak(*data, cut.Page + 1);
    }
}

// Adds the notes referred to in a part, or in the whole table when Part names no existing part.
// Cells are taken in the order of the bands, and tables nested in them are collected whole with
// -1.
void TRPTablePrintInfo::CollectFootnotes(int32_t Part, TRPFootnoteRefs& Refs) const {
    std::vector<TRPTablePrintBand> whole;
    const std::vector<TRPTablePrintBand>* bands = &whole;
    if (Part >= 0 && Part < PartsList.Count())
        bands = &GetPart(Part)->Bands;
    else if (Table.GetRowCount() > 0)
        whole.push_back({0, Table.GetRowCount() - 1, 0, 0, false, {}});
    const auto collect = [&Refs](TCellPtblRPData& data, const TRPPageRange& range) {
        for (int32_t j = range.First; j <= range.Last; ++j) {
            TRPDrawLineInfo* d = data.DrawLines.GetItem(j);
            if (auto* footnote = dynamic_cast<TRPFootnoteItemInfo*>(data.GetItem(d->ItemNo)))
                Refs.emplace_back(d, footnote);
            if (auto* nested = dynamic_cast<TRPTablePrintInfo*>(d))
                nested->CollectFootnotes(-1, Refs);
        }
    };
    for (const TRPTablePrintBand& band : *bands) {
        // Headings are repeated on the later parts; their notes count on part 0 alone, or they
        // would be gathered again for every page.
        if (Part > 0 && band.First < PrintedHeadingRowCount) continue;
        for (const TRPTablePrintedCell& cell : band.Cells)
            if (TCellPtblRPData* data = GetCellData(cell.Row, cell.Col);
                data && cell.Page < data->GetPageCount())
                collect(*data, data->GetDrawItemsRange(cell.Page + 1));
        // A cut band has listed its cells above. A whole band keeps its Cells empty and is read
        // row by row instead.
        if (band.Cut) continue;
        for (int32_t r = band.First; r <= band.Last; ++r)
            for (int32_t c = 0; c < Table.GetColCount(); ++c)
                if (TCellPtblRPData* data = GetCellData(r, c))
                    collect(*data, data->GetWholeRange());
    }
}

// Goes over all draw items of every cell, and through them into nested tables. The row heights
// found by LayOut are not computed again here.
void TRPTablePrintInfo::RemeasureNoteLabels() {
    for (const std::unique_ptr<TCellPtblRPData>& data : cells_)
        if (data) data->RemeasureNoteLabels(0, data->DrawLines.Count() - 1);
}

// ---- drawing ----

void TRPTablePrintInfo::DrawCell(gui::TCanvas& Canvas, int32_t Row, int32_t Col,
                                 const gui::TRect& Box, int32_t CellPage, TRPColorMode ColorMode,
                                 bool Preview, TCustomPrintableRPData& Owner) {
    TCellPtblRPData& data = *GetCellData(Row, Col);
    TRPTableCellData& cell = data.Cell;
    PrintBackground(Canvas, cell.Background.get(), cell.Color, Box, ColorMode, Owner, 1);
    Canvas.Brush.Style = gui::bsClear;
    TRPPageRange range = data.GetWholeRange();
    int32_t shift = 0;
    // A CellPage of 0 or more shows that page of the cell. A page that does not exist gives an
    // empty range, so the background is painted without text.
    if (CellPage >= 0) {
        range = data.GetDrawItemsRange(CellPage + 1);
        if (CellPage >= data.GetPageCount()) range.Last = range.First - 1;
    } else {
        // Vertical alignment applies to whole cells only; pieces of a cut cell start at the top. A
        // box of 200 with padding of 20 and content of 100 leaves 80: the text moves down 80 at
        // the bottom and 40 in the middle. Content that is too tall stays at the top.
        const int32_t free = Box.Height() - Scale(2 * Table.CellVPadding) - data.LayoutHeight;
        const TRPCellVAlign align = cell.GetRealVAlign();
        shift = align == rpcBottom ? free : align == rpcMiddle ? free / 2 : 0;
        shift = std::max(shift, 0);
    }
    const int level = Canvas.SaveDC();
    TRPFinally restore([&] { Canvas.RestoreDC(level); });
    // Content can be taller than its box when the best height is kept, and must not run into the
    // rows below.
    Canvas.IntersectClipRect(Box);
    // The cell's document takes its colour here, in place of the transparent state from LayOut,
    // since items printed through a bitmap ask it for the colour beneath them.
    data.ColorMode = ColorMode;
    data.Color = cell.Color;
    data.Transparent = cell.Color == gui::clNone;
    data.DrawRange(Canvas, range, Box.Left + Table.ScaleX(Table.CellHPadding),
                   Box.Top + Scale(Table.CellVPadding) + shift, Preview);
}

// The same sum as in LayOut, which formatted the text to this width less the padding; a change in
// one must be made in the other. ScaleX depends on the table's ResolutionInfo, which DrawPart sets
// beforehand.
int32_t TRPTablePrintInfo::CellBoxWidth(int32_t Col, int32_t ColSpan) const {
    return TRPTableLayout::SpanBox(
        layout_.ColWidths.Items(), Col, ColSpan, Table.ScaleX(2 * Table.CellHPadding),
        Table.ScaleX(Table.GetColCount() *
                     (2 * (Table.CellHPadding + Table.CellBorderWidth) + Table.CellHSpacing)));
}

// The colour is settled first by the colour mode and the white background option. A background
// object gets it as its base; without one the box is filled, or left alone for clNone.
void TRPTablePrintInfo::PrintBackground(gui::TCanvas& Canvas, const TRPBackground* Background,
                                        gui::TColor Color, const gui::TRect& Box,
                                        TRPColorMode ColorMode, TCustomPrintableRPData& Owner,
                                        int32_t Mode) {
    const gui::TColor color =
        RPTableBackColor(Color, Table.PrintOptions.Contains(rptoWhiteBackground), ColorMode);
    if (Background) {
        Background->DrawPart(Canvas, Box, Box, sad_, color, false, &Owner, Mode);
    } else if (color != gui::clNone) {
        Canvas.Brush.Style = gui::bsSolid;
        Canvas.Brush.Color = color;
        Canvas.FillRect(Box);
    }
}

// Relies on frame_, which DrawPart sets. With the frame's left at 600, an item at X = 1200 and 6
// device pixels to one, the table starts at -100 in the bitmap, so the piece under the item shows.
void TRPTablePrintInfo::DrawOwnBackground(gui::TBitmap& Bitmap, int32_t X, int32_t Y,
                                          TRPColorMode ColorMode) {
    // The bitmap is in screen pixels: the table's box is scaled back to them.
    const gui::TRect table = gui::Bounds(
        RPDeviceToScreenX(frame_.Left - X, sad_), RPDeviceToScreenY(frame_.Top - Y, sad_),
        RPDeviceToScreenX(frame_.Width(), sad_), RPDeviceToScreenY(frame_.Height(), sad_));
    Table.DrawBackgroundForPrinting(Bitmap.Canvas(), {0, 0, Bitmap.GetWidth(), Bitmap.GetHeight()},
                                    table, ColorMode, 1);
    Bitmap.Canvas().ReleasePainter();
}

// Draws one part, or the whole table when Part names none, in layers: the background, the rules,
// each cell with its border, and the table's border on top.
void TRPTablePrintInfo::DrawPart(gui::TCanvas& Canvas, int32_t X, int32_t Y, int32_t Part,
                                 TRPColorMode ColorMode, bool Preview,
                                 TCustomPrintableRPData& Owner) {
    // Rows without starts mean that LayOut has not run, so there are no positions to draw from.
    if (layout_.RowStarts.Count() == 0 && Table.GetRowCount() > 0) return;
    const TRPTableItemFormattingInfo& info = layout_;
    std::vector<TRPTablePrintBand> whole;
    const std::vector<TRPTablePrintBand>* bands = &whole;
    int32_t height = Height;
    if (Part >= 0 && Part < PartsList.Count()) {
        bands = &GetPart(Part)->Bands;
        height = GetPart(Part)->Height;
    } else if (Table.GetRowCount() > 0) {
        whole.push_back({0,
                         Table.GetRowCount() - 1,
                         info.RowStarts.GetItem(0),
                         BoxHeight(0, Table.GetRowCount() - 1),
                         false,
                         {}});
    }
    const TRPScreenDeviceInfo* previous = Table.ResolutionInfo;
    Table.ResolutionInfo = &sad_;
    TRPFinally restore([&] { Table.ResolutionInfo = previous; });
    const gui::TRect frame = gui::Bounds(X, Y, Width, height);
    // Set before any painting, because backgrounds and cell items may call back into
    // DrawOwnBackground, which reads it.
    frame_ = frame;
    // Mode 0 keeps the table's own background out when the backdrop is asked for, as the table
    // cannot lie under itself; DrawCell passes 1 so that cells do get it.
    PrintBackground(Canvas, Table.Background.get(), Table.Color, frame, ColorMode, Owner, 0);
    TRPTablePainter painter(Table, Canvas,
                            {frame.Left - 1, frame.Top - 1, frame.Right + 1, frame.Bottom + 1},
                            true, ColorMode, style_);
    // The rules run between the rows as the part shows them.
    TRPTableItemFormattingInfo shown;
    // Columns are the same in every part, but the rows are placed anew: a band at Y = 300 whose
    // rows start at 500 and 620 in the layout gives 300 and 420. A cut band adds only its first
    // row.
    shown.ColStarts = info.ColStarts;
    shown.ColWidths = info.ColWidths;
    shown.Width = Width;
    shown.Height = height;
    // A cut band's rows lie where its cells are; the rules run around it.
    for (const TRPTablePrintBand& band : *bands)
        for (int32_t r = band.First; r <= (band.Cut ? band.First : band.Last); ++r)
            shown.RowStarts.Add(band.Y + info.RowStarts.GetItem(r) -
                                info.RowStarts.GetItem(band.First));
    painter.SetLayout(shown);
    painter.PaintRules(frame);
    const auto drawCell = [&](int32_t r, int32_t c, int32_t Top, int32_t Height, int32_t Page) {
        TCellPtblRPData& data = *GetCellData(r, c);
        const gui::TRect box = gui::Bounds(X + info.ColStarts.GetItem(c), Top,
                                           CellBoxWidth(c, data.Cell.ColSpan), Height);
        // The border follows the content, so that the cell's background does not cover it.
        DrawCell(Canvas, r, c, box, Page, ColorMode, Preview, Owner);
        painter.DrawBorder(painter.CellBorder(data.Cell, r, c, box));
    };
    for (const TRPTablePrintBand& band : *bands) {
        for (const TRPTablePrintedCell& cell : band.Cells)
            drawCell(cell.Row, cell.Col, Y + band.Y + cell.Offset, cell.Height, cell.Page);
        // The cells of a cut band have just been drawn from its list; going on would draw them
        // again at their full height.
        if (band.Cut) continue;
        for (int32_t r = band.First; r <= band.Last; ++r)
            for (int32_t c = 0; c < Table.GetColCount(); ++c) {
                TCellPtblRPData* data = GetCellData(r, c);
                if (!data) continue;
                const int32_t last = std::min(r + data->Cell.RowSpan - 1, Table.GetRowCount() - 1);
                // Page -1 asks DrawCell for the whole cell with its vertical alignment. The box of
                // a merged cell runs to its last row, held within the table.
                drawCell(r, c,
                         Y + band.Y + info.RowStarts.GetItem(r) -
                             info.RowStarts.GetItem(band.First),
                         BoxHeight(r, last), -1);
            }
    }
    painter.DrawBorder(painter.TableBorder(frame));
    Canvas.Brush.Style = gui::bsClear;
}

// Installs the function that makes a table's draw item for printing; tables formatted for a
// printer before this call do not get theirs from here.
void RPInstallTablePrinting() {
    RPTableCreatePrintingDrawItem = [](TRPTableItemInfo& Table, TCustomRPData& RPData) {
        auto* printable = dynamic_cast<TCustomPrintableRPData*>(&RPData);
        // For a table nested in a cell the cell's PageData is passed on, so that tables at any
        // depth point to the document of the page. If RPData is not a printable document, page is
        // null.
        TCustomPrintableRPData* page =
            printable && printable->PageData ? printable->PageData : printable;
        return std::make_unique<TRPTablePrintInfo>(Table, RPData.GetRPStyle(), page);
    };
}

} // namespace richtext
