// One layout of a table: column widths from the cells' minimal widths and
// their pixel and percent requests (merged cells spread over their
// columns), row heights from the cells' content (merged cells spread over
// their rows), and the boxes of all cells, every length scaled for the
// device the table is measured for.
#pragma once

#include "richtext/table/RPTableItem.h"

#include <cstdint>
#include <vector>

namespace richtext {

class TRPTableLayout {
public:
    TRPTableLayout(TRPTableItemInfo& Table, gui::TCanvas* Canvas);

    // PixelWidths: the cells' pixel widths count as minima of a table
    // without a width of its own.
    int32_t MinWidth(bool PixelWidths);
    void Run(int32_t AvailableWidth, TRPTableItemFormattingInfo& Info, bool Force,
             bool ReformatEditor);
    // Only the table's width and its columns' widths and starts: the
    // cells keep their boxes and formatting (printing lays out copies).
    void MeasureColumns(int32_t AvailableWidth, TRPTableItemFormattingInfo& Info);
    // Narrows the measured columns of Info in proportion (a pixel each at
    // least) so that the table is Width wide.
    void FitColumns(int32_t Width, TRPTableItemFormattingInfo& Info);
    // The factor by which a table laid out LaidOut wide is scaled to fit a
    // page whose text is Page wide (both in one unit): a table of its own
    // width keeps it, a percentage one takes its share of the page, an
    // automatic one is narrowed to the page.
    static double PageFitScale(const TRPTableItemInfo& Table, double LaidOut, double Page);
    // Where each box starts, from First on: the boxes' sizes with Extra
    // spread evenly between them, the remainder going to the last ones.
    // Starts and boxes stop at gui::kMaxExtent.
    static std::vector<int32_t> Starts(int32_t First, int32_t Extra,
                                       const std::vector<int32_t>& Sizes);
    // A merged cell's box: its columns' (rows') sizes, the padding and its
    // part of the spread extra.
    static int32_t SpanBox(const std::vector<int32_t>& Sizes, int32_t First, int32_t Span,
                           int32_t Padding, int32_t TotalExtra);

private:
    // The width and the columns; False when nothing is to be laid out.
    bool Columns(int32_t AvailableWidth, TRPTableItemFormattingInfo& Info, bool Force);
    // The column widths and starts of Info from widths_.
    void StoreColumns(TRPTableItemFormattingInfo& Info) const;
    int32_t Overhead() const;
    int32_t Paddings() const; // every column's two paddings
    // Measured once per layout.
    int32_t CellMinWidth(TRPTableCellData& Cell, int32_t Row, int32_t Col);
    void ColumnMinima(bool RespectBestWidth);
    void SpreadSpanWidth(const TRPTableCellData& Cell, int32_t Col, int32_t W, int32_t FixKind,
                         bool MinMode, int32_t Depth);
    bool AllColumnsHavePixelWidths() const;
    void PercentColumns();
    void SpanPercentCells();
    void PixelColumns();
    void PixelColumnsFixedMode();
    void SpanPixelCells();
    // Marks the still free columns of the merged cells that ask Kind.
    void MarkSpanColumns(bool Percent, int32_t Kind);
    void HandOutSpare();
    void PlaceCellsHorizontally(TRPTableItemFormattingInfo& Info, bool Force, bool ReformatEditor);
    void RowHeights(TRPTableItemFormattingInfo& Info);
    // Grows the rows a merged cell spans to hold it; returns the growth.
    int64_t SpreadSpanHeight(TRPTableCellData& Cell, int32_t Row);
    void PlaceCellsVertically(TRPTableItemFormattingInfo& Info);
    // Calls F(cell, row, col) for every cell, row by row.
    template <class F> void ForEachCell(F f) const;

    TRPTableItemInfo& t_;
    gui::TCanvas* canvas_;
    const int32_t rowCount_;
    const int32_t colCount_;
    const int32_t pd_;
    const int32_t pv_;
    std::vector<int32_t> widths_;
    std::vector<int32_t> rowHeights_;
    std::vector<uint8_t> marks_; // 0 free, 1 fixed by pixels, 2 by percent
    std::vector<int32_t> minCache_;
    int32_t sumMin_ = 0;
    int32_t spare_ = 0;
    int32_t pctBase_ = 0;
    int32_t free_ = 0;
    bool fixedMode_ = false;
};

} // namespace richtext
