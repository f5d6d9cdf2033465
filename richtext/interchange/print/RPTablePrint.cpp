#include "richtext/interchange/print/RPTablePrint.h"

#include "richtext/model/RPFuncs.h"
#include "richtext/model/RPNote.h"
#include "richtext/table/RPTableBackground.h"
#include "richtext/table/RPTableItem.h"
#include "richtext/table/RPTableLayout.h"
#include "richtext/table/RPTablePainter.h"

#include <algorithm>
#include <climits>

namespace richtext {

namespace {
// The room of a part that is not cut at a page bottom.
constexpr int32_t kNoLimit = INT32_MAX / 4;
} // namespace

// ---- the cells' printable documents ----

TCellPtblRPData::TCellPtblRPData(TRPStyle* Style, TRPTableCellData& ACell)
    : TCustomMultiPagePtblRPData(Style), Cell(ACell) {}

TCustomRPData& TCellPtblRPData::GetOriginalRPData() {
    return Cell;
}

bool TCellPtblRPData::PaginateTo(int32_t Index, int32_t Room) {
    rooms_.resize(static_cast<size_t>(Index));
    rooms_.push_back(std::max(Room, 1));
    // The breaker is greedy: the pages before Index come out as before.
    BreakPages(rooms_, 0, 0);
    return GetPageCount() > Index + 1;
}

int32_t TCellPtblRPData::PageContentHeight(int32_t Index) const {
    if (DrawLines.Count() == 0 || Index < 0 || Index >= GetPageCount()) return 0;
    return Pages[Index].DocumentHeight;
}

// ---- layout ----

TRPTablePrintInfo::TRPTablePrintInfo(TRPTableItemInfo& ATable, TRPStyle* Style,
                                     TCustomPrintableRPData* Page)
    : Table(ATable), style_(Style), page_(Page) {
    if (Table.CanRepeatHeadingRows())
        PrintedHeadingRowCount = std::min(Table.HeadingRowCount, Table.GetRowCount());
}

TRPTablePrintInfo::~TRPTablePrintInfo() = default;

TCellPtblRPData* TRPTablePrintInfo::GetCellData(int32_t Row, int32_t Col) const {
    const size_t index = static_cast<size_t>(Row) * Table.GetColCount() + Col;
    return index < cells_.size() ? cells_[index].get() : nullptr;
}

void TRPTablePrintInfo::LayOut(int32_t AvailableWidth, const TRPScreenDeviceInfo& Sad,
                               gui::TCanvas* Canvas) {
    sad_ = Sad;
    const TRPScreenDeviceInfo* previous = Table.ResolutionInfo;
    Table.ResolutionInfo = &sad_;
    TRPFinally restore([&] { Table.ResolutionInfo = previous; });
    TRPTableLayout(Table, Canvas).MeasureColumns(AvailableWidth, layout_);
    const int32_t rows = Table.GetRowCount(), cols = Table.GetColCount();
    cells_.clear();
    cells_.resize(static_cast<size_t>(rows) * cols);
    const std::vector<int32_t>& widths = layout_.ColWidths.Items();
    const int32_t paddings = Table.ScaleX(2 * Table.CellHPadding);
    const int32_t extra = Table.ScaleX(
        cols * (2 * (Table.CellHPadding + Table.CellBorderWidth) + Table.CellHSpacing));
    Table.Rows->ForEachCell([&](TRPTableCellData& cell, int32_t r, int32_t c) {
        if (c >= static_cast<int32_t>(widths.size())) return;
        auto data = std::make_unique<TCellPtblRPData>(style_, cell);
        data->ShareItemsFrom(cell);
        data->SetDeviceResolution(Sad.ppiyDevice);
        data->LeftMargin = data->RightMargin = 0;
        data->ClientWidth = std::max(
            1, TRPTableLayout::SpanBox(widths, c, cell.ColSpan, paddings, extra) - paddings);
        data->Transparent = true;
        data->PageData = page_;
        data->Format(false);
        cells_[static_cast<size_t>(r) * cols + c] = std::move(data);
    });
    RowHeights();
    Width = layout_.Width;
    Height = layout_.Height;
}

int32_t TRPTablePrintInfo::CellHeight(const TRPTableCellData& Cell,
                                      const TCellPtblRPData& Data) const {
    const bool ignore = Table.Options.Contains(rptoIgnoreContentHeight) && Cell.BestHeight > 0;
    return std::max(Scale(Cell.BestHeight), ignore ? 0 : Data.LayoutHeight);
}

void TRPTablePrintInfo::RowHeights() {
    const int32_t rows = Table.GetRowCount(), cols = Table.GetColCount();
    const int32_t pv = Scale(2 * Table.CellVPadding);
    const int32_t gap = Scale(Table.CellVSpacing + 2 * Table.CellBorderWidth);
    std::vector<int32_t> heights(rows, 0);
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < cols; ++c)
            if (const TCellPtblRPData* data = GetCellData(r, c); data && data->Cell.RowSpan <= 1)
                heights[r] = std::max(heights[r], CellHeight(data->Cell, *data));
    for (int32_t& h : heights)
        if (h == 0) h = Scale(10);
    // A merged cell taller than its rows makes its last row taller.
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < cols; ++c) {
            const TCellPtblRPData* data = GetCellData(r, c);
            if (!data || data->Cell.RowSpan <= 1) continue;
            const int32_t last = std::min(r + data->Cell.RowSpan - 1, rows - 1);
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
    layout_.Height = rows == 0 ? 2 * outer
                               : BoxHeight(0, rows - 1) + layout_.RowStarts.GetItem(0) +
                                     Scale(Table.CellBorderWidth) + outer;
}

int32_t TRPTablePrintInfo::BoxHeight(int32_t First, int32_t Last) const {
    return layout_.RowStarts.GetItem(Last) + layout_.RowHeights.GetItem(Last) +
           Scale(2 * Table.CellVPadding) - layout_.RowStarts.GetItem(First);
}

int32_t TRPTablePrintInfo::GroupEnd(int32_t Row) const {
    int32_t last = Row;
    for (int32_t r = Row; r <= last; ++r)
        for (int32_t c = 0; c < Table.GetColCount(); ++c)
            if (const TCellPtblRPData* data = GetCellData(r, c))
                last = std::max(last, r + data->Cell.RowSpan - 1);
    return std::min(last, Table.GetRowCount() - 1);
}

// ---- cutting into parts ----

bool TRPTablePrintInfo::HasRowPageBreaks() const {
    return Table.HasPageBreakBefore(PrintedHeadingRowCount + 1, -1);
}

bool TRPTablePrintInfo::InitSplit() {
    canSplit_ = Table.GetRowCount() > PrintedHeadingRowCount && layout_.RowStarts.Count() > 0 &&
                (Table.PrintOptions.Contains(rptoRowsSplit) || HasRowPageBreaks());
    if (!canSplit_) return false;
    PartsList.Clear();
    PartsList.Add(BuildPart(PrintedHeadingRowCount, -1, kNoLimit));
    return true;
}

bool TRPTablePrintInfo::CellsCanStart(int32_t Row, int32_t Room) const {
    const int32_t pv = Scale(2 * Table.CellVPadding);
    if (Room - pv <= 0) return false;
    for (int32_t c = 0; c < Table.GetColCount(); ++c) {
        TCellPtblRPData* data = GetCellData(Row, c);
        if (!data) continue;
        if (Scale(data->Cell.BestHeight) + pv - 1 > Room) return false;
        if (!data->CanPlaceFirstLine(Room - pv)) return false;
    }
    return true;
}

bool TRPTablePrintInfo::CanSplitFirst(int32_t Y) {
    if (!canSplit_) return false;
    const int32_t h = PrintedHeadingRowCount;
    const int32_t limit =
        Y - Scale(Table.BorderWidth + Table.BorderVSpacing) - Scale(Table.CellBorderWidth);
    const int32_t top = layout_.RowStarts.GetItem(h);
    const int32_t last = GroupEnd(h);
    if (top + BoxHeight(h, last) <= limit) return true;
    return last == h && Table.PrintOptions.Contains(rptoRowsSplit) && CellsCanStart(h, limit - top);
}

bool TRPTablePrintInfo::PaginateRow(int32_t Row, int32_t Page, int32_t Room, int32_t& Height) {
    bool more = false;
    Height = 0;
    for (int32_t c = 0; c < Table.GetColCount(); ++c)
        if (TCellPtblRPData* data = GetCellData(Row, c)) {
            more = data->PaginateTo(Page, Room) || more;
            Height = std::max(Height, data->PageContentHeight(Page));
        }
    return more;
}

std::unique_ptr<TRPTablePrintPart> TRPTablePrintInfo::BuildPart(int32_t Row, int32_t CellPage,
                                                                int32_t Room) {
    auto part = std::make_unique<TRPTablePrintPart>();
    part->StartRow = Row;
    part->StartCellPage = CellPage;
    const int32_t rows = Table.GetRowCount(), h = PrintedHeadingRowCount;
    const int32_t outer = Scale(Table.BorderWidth + Table.BorderVSpacing);
    const int32_t cb = Scale(Table.CellBorderWidth);
    const int32_t pv = Scale(2 * Table.CellVPadding);
    const int32_t gap = Scale(Table.CellVSpacing + 2 * Table.CellBorderWidth);
    const bool rowsSplit = Table.PrintOptions.Contains(rptoRowsSplit);
    const int32_t limit = Room - outer - cb;
    int32_t y = layout_.RowStarts.GetItem(0);
    if (h > 0) {
        part->Bands.push_back({0, h - 1, y, BoxHeight(0, h - 1), -1});
        y = layout_.RowStarts.GetItem(h);
    }
    bool placed = false, clipped = false;
    int32_t r = Row, page = CellPage;
    part->NextCellPage = -1;
    while (r < rows) {
        if (page >= 0) {
            // A row cut by the page bottom: its cells' next page.
            const int32_t room = std::max(limit - y, pv + 1);
            int32_t content = 0;
            const bool more = PaginateRow(r, page, room - pv, content);
            const int32_t height = more ? room : std::min(room, content + pv);
            part->Bands.push_back({r, r, y, height, page});
            placed = true;
            if (more) {
                part->NextCellPage = page + 1;
                break;
            }
            y += height + gap;
            ++r;
            page = -1;
            continue;
        }
        if (placed && Table.Rows->GetRow(r)->PageBreakBefore) break;
        const int32_t last = GroupEnd(r);
        const int32_t box = BoxHeight(r, last);
        if (y + box <= limit) {
            part->Bands.push_back({r, last, y, box, -1});
            placed = true;
            y += last + 1 < rows
                     ? layout_.RowStarts.GetItem(last + 1) - layout_.RowStarts.GetItem(r)
                     : box + gap;
            r = last + 1;
            continue;
        }
        if (last == r && rowsSplit && (!placed || CellsCanStart(r, limit - y))) {
            page = 0;
            continue;
        }
        if (!placed) {
            // Rows merged together that cannot be cut: placed whole,
            // clipped at the page bottom.
            part->Bands.push_back({r, last, y, box, -1});
            clipped = true;
            r = last + 1;
        }
        break;
    }
    part->NextRow = r;
    const TRPTablePrintBand& end = part->Bands.back();
    part->Height = end.Y + end.Height + cb + outer;
    if (clipped) part->Height = std::min(part->Height, std::max(Room, 1));
    return part;
}

bool TRPTablePrintInfo::SplitAt(int32_t Y) {
    if (PartsList.Count() == 0) throw ERichPaneError("Internal printing error");
    const int32_t index = PartsList.Count() - 1;
    const TRPTablePrintPart& current = *GetPart(index);
    std::unique_ptr<TRPTablePrintPart> part = BuildPart(current.StartRow, current.StartCellPage, Y);
    const int32_t nextRow = part->NextRow, nextPage = part->NextCellPage;
    PartsList.DeleteAndFree(index);
    PartsList.Add(std::move(part));
    if (nextRow >= Table.GetRowCount() && nextPage < 0) return false;
    PartsList.Add(BuildPart(nextRow, nextPage, kNoLimit));
    return true;
}

void TRPTablePrintInfo::AssignSplitCellsPageBreak(int32_t Part, TCustomRPFormattedData& RPData,
                                                  int32_t ItemNo) {
    const TRPTablePrintPart& part = *GetPart(Part);
    auto* target = ItemNo >= 0 && ItemNo < RPData.GetItemCount()
                       ? dynamic_cast<TRPTableItemInfo*>(RPData.GetItem(ItemNo))
                       : nullptr;
    if (!target || part.StartCellPage <= 0 || target->GetRowCount() != Table.GetRowCount() ||
        target->GetColCount() != Table.GetColCount())
        return;
    for (int32_t c = 0; c < Table.GetColCount(); ++c) {
        TCellPtblRPData* data = GetCellData(part.StartRow, c);
        TRPTableCellData* cell = target->Rows->GetRow(part.StartRow)->GetCell(c);
        if (data && cell && data->GetPageCount() > part.StartCellPage)
            cell->AddSoftPageBreak(*data, part.StartCellPage + 1);
    }
}

void TRPTablePrintInfo::CollectFootnotes(int32_t Part, TRPFootnoteRefs& Refs) const {
    std::vector<TRPTablePrintBand> whole;
    const std::vector<TRPTablePrintBand>* bands = &whole;
    if (Part >= 0 && Part < PartsList.Count())
        bands = &GetPart(Part)->Bands;
    else if (Table.GetRowCount() > 0)
        whole.push_back({0, Table.GetRowCount() - 1, 0, 0, -1});
    for (const TRPTablePrintBand& band : *bands) {
        if (Part > 0 && band.First < PrintedHeadingRowCount) continue;
        for (int32_t r = band.First; r <= band.Last; ++r)
            for (int32_t c = 0; c < Table.GetColCount(); ++c) {
                TCellPtblRPData* data = GetCellData(r, c);
                if (!data) continue;
                TRPPageRange range = data->GetWholeRange();
                if (band.CellPage >= 0) {
                    if (band.CellPage >= data->GetPageCount()) continue;
                    range = data->GetDrawItemsRange(band.CellPage + 1);
                }
                for (int32_t j = range.First; j <= range.Last; ++j) {
                    TRPDrawLineInfo* d = data->DrawLines.GetItem(j);
                    if (auto* footnote =
                            dynamic_cast<TRPFootnoteItemInfo*>(data->GetItem(d->ItemNo)))
                        Refs.emplace_back(d, footnote);
                    if (auto* nested = dynamic_cast<TRPTablePrintInfo*>(d))
                        nested->CollectFootnotes(-1, Refs);
                }
            }
    }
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
    if (CellPage >= 0) {
        range = data.GetDrawItemsRange(CellPage + 1);
        if (CellPage >= data.GetPageCount()) range.Last = range.First - 1;
    } else {
        const int32_t free = Box.Height() - Scale(2 * Table.CellVPadding) - data.LayoutHeight;
        const TRPCellVAlign align = cell.GetRealVAlign();
        shift = align == rpcBottom ? free : align == rpcMiddle ? free / 2 : 0;
        shift = std::max(shift, 0);
    }
    const int level = Canvas.SaveDC();
    TRPFinally restore([&] { Canvas.RestoreDC(level); });
    Canvas.IntersectClipRect(Box);
    data.ColorMode = ColorMode;
    data.Color = cell.Color;
    data.Transparent = cell.Color == gui::clNone;
    data.DrawRange(Canvas, range, Box.Left + Table.ScaleX(Table.CellHPadding),
                   Box.Top + Scale(Table.CellVPadding) + shift, Preview);
}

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

void TRPTablePrintInfo::DrawPart(gui::TCanvas& Canvas, int32_t X, int32_t Y, int32_t Part,
                                 TRPColorMode ColorMode, bool Preview,
                                 TCustomPrintableRPData& Owner) {
    if (layout_.RowStarts.Count() == 0 && Table.GetRowCount() > 0) return;
    const TRPTableItemFormattingInfo& info = layout_;
    std::vector<TRPTablePrintBand> whole;
    const std::vector<TRPTablePrintBand>* bands = &whole;
    int32_t height = Height;
    if (Part >= 0 && Part < PartsList.Count()) {
        bands = &GetPart(Part)->Bands;
        height = GetPart(Part)->Height;
    } else if (Table.GetRowCount() > 0) {
        whole.push_back({0, Table.GetRowCount() - 1, info.RowStarts.GetItem(0),
                         BoxHeight(0, Table.GetRowCount() - 1), -1});
    }
    const TRPScreenDeviceInfo* previous = Table.ResolutionInfo;
    Table.ResolutionInfo = &sad_;
    TRPFinally restore([&] { Table.ResolutionInfo = previous; });
    const gui::TRect frame = gui::Bounds(X, Y, Width, height);
    frame_ = frame;
    PrintBackground(Canvas, Table.Background.get(), Table.Color, frame, ColorMode, Owner, 0);
    TRPTablePainter painter(Table, Canvas,
                            {frame.Left - 1, frame.Top - 1, frame.Right + 1, frame.Bottom + 1},
                            true, ColorMode, style_);
    // The rules run between the rows as the part shows them.
    TRPTableItemFormattingInfo shown;
    shown.ColStarts = info.ColStarts;
    shown.ColWidths = info.ColWidths;
    shown.Width = Width;
    shown.Height = height;
    for (const TRPTablePrintBand& band : *bands)
        for (int32_t r = band.First; r <= band.Last; ++r)
            shown.RowStarts.Add(band.Y + info.RowStarts.GetItem(r) -
                                info.RowStarts.GetItem(band.First));
    painter.SetLayout(shown);
    painter.PaintRules(frame);
    for (const TRPTablePrintBand& band : *bands)
        for (int32_t r = band.First; r <= band.Last; ++r)
            for (int32_t c = 0; c < Table.GetColCount(); ++c) {
                TCellPtblRPData* data = GetCellData(r, c);
                if (!data) continue;
                const int32_t last = std::min(r + data->Cell.RowSpan - 1, Table.GetRowCount() - 1);
                const int32_t top =
                    Y + band.Y + info.RowStarts.GetItem(r) - info.RowStarts.GetItem(band.First);
                const int32_t boxHeight = band.CellPage >= 0 ? band.Height : BoxHeight(r, last);
                const int32_t boxWidth = TRPTableLayout::SpanBox(
                    info.ColWidths.Items(), c, data->Cell.ColSpan,
                    Table.ScaleX(2 * Table.CellHPadding),
                    Table.ScaleX(
                        Table.GetColCount() *
                        (2 * (Table.CellHPadding + Table.CellBorderWidth) + Table.CellHSpacing)));
                const gui::TRect box =
                    gui::Bounds(X + info.ColStarts.GetItem(c), top, boxWidth, boxHeight);
                DrawCell(Canvas, r, c, box, band.CellPage, ColorMode, Preview, Owner);
                painter.DrawBorder(painter.CellBorder(data->Cell, r, c, box));
            }
    painter.DrawBorder(painter.TableBorder(frame));
    Canvas.Brush.Style = gui::bsClear;
}

void RPInstallTablePrinting() {
    RPTableCreatePrintingDrawItem = [](TRPTableItemInfo& Table, TCustomRPData& RPData) {
        auto* printable = dynamic_cast<TCustomPrintableRPData*>(&RPData);
        TCustomPrintableRPData* page =
            printable && printable->PageData ? printable->PageData : printable;
        return std::make_unique<TRPTablePrintInfo>(Table, RPData.GetRPStyle(), page);
    };
}

} // namespace richtext
