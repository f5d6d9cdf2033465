/*
 * Settles the column widths, formats the cells at those widths, then reads the resulting content
 * heights to size and place the rows, so Run's order of steps cannot be changed. One
 * TRPTableLayout holds the state of one layout: widths_, marks_ and spare_ pass from step to step.
 * Columns starts from the minimal widths and gives the remaining room to percent requests, then to
 * pixel requests, then to what is left. The TRPTableItemInfo methods at the end build a layout
 * object per request and run it on the table's own data.
 */
#include "richtext/table/RPTableLayout.h"

#include "platform/rtl/SysUtils.h"
#include "richtext/table/RPTablePrintItem.h"
#include "richtext/view/CRPFData.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>

namespace richtext {

namespace {

// Past this depth SpreadSpanWidth stops equalising and shares the growth in proportion, which
// needs no further call and so ends the recursion.
constexpr int32_t kMaxSpreadDepth = 30;

// No column asks more than its share of gui::kMaxExtent, so that the widths
// of all the columns a table can have add up within 32 bits.
constexpr int32_t kMaxColumnWidth = gui::kMaxExtent / kMaxTableCols;

int32_t ColumnWidth(int32_t Width) {
    return std::min(Width, kMaxColumnWidth);
}

// A percentage of a base without overflow; wanted widths are clamped to
// 100 % when set, but a stored value is never trusted here either.
int32_t Percent(int32_t Base, int32_t NegativePercent) {
    // Negated in 64 bits because the smallest int32_t has no positive counterpart. A width of -25
    // on a base of 800 gives 200; a positive value gives 0.
    const int64_t pct = std::clamp<int64_t>(-static_cast<int64_t>(NegativePercent), 0, 100);
    return static_cast<int32_t>(static_cast<int64_t>(Base) * pct / 100);
}

} // namespace

// Each share of Extra follows its box, and dividing what is left by the boxes left pushes the
// remainder to the end: First 2, Extra 10 and sizes 50, 30, 40 give shares 3, 3, 4 and starts 2,
// 55, 88.
std::vector<int32_t> TRPTableLayout::Starts(int32_t First, int32_t Extra,
                                            const std::vector<int32_t>& Sizes) {
    const auto count = static_cast<int32_t>(Sizes.size());
    std::vector<int32_t> starts(Sizes.size());
    int64_t next = First;
    for (int32_t i = 0; i < count; ++i) {
        starts[i] = gui::ClampExtent(next);
        const int32_t share = Extra / (count - i);
        Extra -= share;
        next += share + Sizes[i];
    }
    return starts;
}

// A box over Span columns swallows Span - 1 of the gaps, taken as that fraction of TotalExtra.
// With padding 4, extra 10 and sizes 50, 30, 40, a span of 2 from the first is 4 + 3 + 80 = 87.
int32_t TRPTableLayout::SpanBox(const std::vector<int32_t>& Sizes, int32_t First, int32_t Span,
                                int32_t Padding, int32_t TotalExtra) {
    const auto count = static_cast<int32_t>(Sizes.size());
    int64_t box = Padding + rtl::MulDiv64(TotalExtra, Span - 1, count);
    for (int32_t k = First; k < std::min(First + Span, count); ++k)
        box += Sizes[k];
    return gui::ClampExtent(box);
}

// The paddings are scaled here, so the table's ResolutionInfo must be set before construction. In
// minCache_ a -1 stands for a cell not yet measured, since 0 is a valid minimum.
TRPTableLayout::TRPTableLayout(TRPTableItemInfo& Table, gui::TCanvas* Canvas)
    : t_(Table), canvas_(Canvas), rowCount_(Table.GetRowCount()), colCount_(Table.GetColCount()),
      pd_(Table.ScaleX(2 * Table.CellHPadding)), pv_(Table.ScaleY(2 * Table.CellVPadding)),
      minCache_(static_cast<size_t>(rowCount_) * colCount_, -1) {}

template <class F> void TRPTableLayout::ForEachCell(F f) const {
    t_.Rows->ForEachCell([&](TRPTableCellData& cell, int32_t r, int32_t c) {
        // Cells beyond the column count are skipped, because the callbacks index vectors of
        // colCount_ entries.
        if (c < colCount_) f(cell, r, c);
    });
}

// Three columns with spacing 2, table border 1 with its spacing 2, and cell borders 1 take 4 + 6 +
// 6 = 16 before scaling. The sum is scaled as a whole, so it is rounded once.
int32_t TRPTableLayout::Overhead() const {
    return t_.ScaleX((colCount_ - 1) * t_.CellHSpacing + 2 * (t_.BorderWidth + t_.BorderHSpacing) +
                     2 * colCount_ * t_.CellBorderWidth);
}

int32_t TRPTableLayout::Paddings() const {
    return t_.ScaleX(colCount_ * 2 * t_.CellHPadding);
}

int32_t TRPTableLayout::CellMinWidth(TRPTableCellData& Cell, int32_t Row, int32_t Col) {
    // MinWidth called from Columns can fill this cache; the ColumnMinima call that follows then
    // reads it instead of measuring the content again.
    int32_t& cached = minCache_[static_cast<size_t>(Row) * colCount_ + Col];
    if (cached < 0) cached = ColumnWidth(Cell.GetCellContentMinWidth(t_.ResolutionInfo, canvas_));
    return cached;
}

// The order matters: unmerged cells set each column's floor, pixel widths may raise it, then the
// sum is taken, and only then merged cells spread, because SpreadSpanWidth reads widths_ and adds
// its growth to sumMin_.
void TRPTableLayout::ColumnMinima(bool RespectBestWidth) {
    const bool ignore = t_.Options.Contains(rptoIgnoreContentWidth);
    widths_.assign(colCount_, 0);
    ForEachCell([&](TRPTableCellData& cell, int32_t r, int32_t c) {
        if (cell.ColSpan <= 1 && !ignore)
            widths_[c] = std::max(widths_[c], CellMinWidth(cell, r, c));
    });
    if (RespectBestWidth)
        for (int32_t c = 0; c < colCount_; ++c)
            widths_[c] = std::max(widths_[c], ColumnWidth(t_.ScaleX(t_.Rows->GetColPixelWidth(c))));
    sumMin_ = std::accumulate(widths_.begin(), widths_.end(), 0);
    ForEachCell([&](TRPTableCellData& cell, int32_t r, int32_t c) {
        if (cell.ColSpan <= 1) return;
        int32_t m = ignore ? 0 : CellMinWidth(cell, r, c);
        if (RespectBestWidth) m = std::max(m, ColumnWidth(t_.ScaleX(cell.BestWidth)));
        SpreadSpanWidth(cell, c, m, 0, true, 0);
    });
}

int32_t TRPTableLayout::MinWidth(bool PixelWidths) {
    if (colCount_ == 0) return t_.ScaleX(2 * (t_.BorderWidth + t_.BorderHSpacing));
    marks_.assign(colCount_, 0);
    ColumnMinima(PixelWidths && t_.BestWidth == 0);
    const int32_t result = Paddings() + Overhead() + sumMin_;
    return std::max(result, t_.ScaleX(t_.BestWidth));
}

// Widens the columns under Cell until they hold W plus padding. In MinMode all of them take part
// and are evened out by repeated calls. Otherwise the growth is shared in proportion at once, and
// is limited by spare_ unless fixedMode_ lets the table grow.
void TRPTableLayout::SpreadSpanWidth(const TRPTableCellData& Cell, int32_t Col, int32_t W,
                                     int32_t FixKind, bool MinMode, int32_t Depth) {
    if (W == 0) return;
    const bool forced = !MinMode || Depth > kMaxSpreadDepth;
    const int32_t need = W + pd_;
    const int32_t gap = t_.ScaleX(t_.CellHSpacing + 2 * t_.CellHPadding + 2 * t_.CellBorderWidth);
    const int32_t last = std::min(Col + Cell.ColSpan, colCount_);
    int32_t cur = 0, count = 0;
    int64_t weight = 0;
    auto eligible = [&](int32_t c, int32_t level) { return MinMode || marks_[c] <= level; };
    int32_t level = 0;
    for (;; ++level) {
        // Starting one spacing and one pair of cell borders below zero cancels what the gaps add
        // beyond the box. Columns of 20 and 30 with spacing 2, padding 1 and border 1 give -4 + 26
        // + 36 = 58, the padded width the merged cell already has.
        cur = t_.ScaleX(-t_.CellHSpacing - 2 * t_.CellBorderWidth);
        count = 0;
        weight = 0;
        for (int32_t c = Col; c < last; ++c) {
            cur += widths_[c] + gap;
            if (!eligible(c, level)) continue;
            const int32_t w = widths_[c] + pd_;
            // Without padding a column of zero width would have no weight and could not grow, so
            // it counts as 1; the sharing loop makes the same substitution.
            weight += forced && w == 0 ? 1 : w;
            ++count;
        }
        // Outside MinMode free columns are tried first, then those fixed by pixels, then those
        // fixed by percent, each level only when the one before found no column.
        if (MinMode || count > 0 || level > FixKind) break;
    }
    if (cur >= need || count == 0) return;
    int32_t extra = need - cur;
    if (!MinMode && !fixedMode_) {
        extra = std::min(extra, spare_);
        if (forced) spare_ -= extra;
    }
    int64_t target = extra + weight;
    if (forced) {
        // Each column takes its part of what is left and both totals shrink with it, so the last
        // one gets the exact rest. Padded widths 20 and 30 growing by 10: 20 * 60 / 50 = 24, then
        // 30 * 36 / 30 = 36.
        for (int32_t c = Col; c < last && weight > 0; ++c) {
            if (!eligible(c, level)) continue;
            int32_t w = widths_[c] + pd_;
            if (w == 0) w = 1;
            const auto grown = static_cast<int32_t>(rtl::MulDiv64(w, target, weight));
            widths_[c] = grown - pd_;
            weight -= w;
            target -= grown;
            if (MinMode) sumMin_ += grown - w;
        }
        return;
    }
    // Equalising: columns at least as wide as the average keep their
    // width, the narrower ones are raised to it; then once more.
    std::vector<bool> kept(colCount_, false);
    // Padded widths 10, 20 and 60 with a target of 100: the average of 33 keeps the 60, leaving 40
    // for two columns; the next loop raises the 10 to 20 and leaves the 20 alone.
    for (int32_t c = Col; c < last && count > 0 && target > 0; ++c) {
        const int32_t w = widths_[c] + pd_;
        const auto avg = static_cast<int32_t>(rtl::Round(static_cast<double>(target) / count));
        if (w >= avg) {
            kept[c] = true;
            target -= w;
            --count;
        }
    }
    for (int32_t c = Col; c < last && count > 0 && target > 0; ++c) {
        if (kept[c]) continue;
        const int32_t w = widths_[c] + pd_;
        const auto avg = static_cast<int32_t>(rtl::Round(static_cast<double>(target) / count));
        if (w < avg) {
            widths_[c] = avg - pd_;
            sumMin_ += avg - w;
            target -= avg;
            --count;
        }
    }
    // The average moves as wide columns are taken out, so one pass can leave the span short. The
    // repeated call measures again and returns once the cell fits.
    SpreadSpanWidth(Cell, Col, W, FixKind, MinMode, Depth + 1);
}

// Every column needs a cell with a pixel width that ends in it, and a single percent width
// refuses. A cell of 100 over columns 0 and 1 vouches for column 1 only.
bool TRPTableLayout::AllColumnsHavePixelWidths() const {
    if (t_.Rows->HasColWithoutCells()) return false;
    for (int32_t c = 0; c < colCount_; ++c) {
        bool qualifies = false;
        for (int32_t r = 0; r < rowCount_; ++r) {
            int32_t cr = 0, cc = 0;
            const TRPTableCellData* cell = t_.Rows->GetCoveringCell(r, c, cr, cc);
            if (!cell) continue;
            if (cell->BestWidth < 0) return false;
            if (cc + cell->ColSpan == c + 1 && cell->BestWidth > 0) qualifies = true;
        }
        if (!qualifies) return false;
    }
    return true;
}

// Columns asking more than their minimum give it back to spare_ and then draw on spare_ again.
// With 100 to share, three minima of 10 and two requests of 60, spare_ is 70 + 20 = 90 and total
// 120, so each request gets 45 and the third column keeps 10. When spare_ exceeds total, the two
// are made equal and the ratio becomes one.
void TRPTableLayout::PercentColumns() {
    spare_ = free_ - sumMin_;
    std::vector<int32_t> asked(colCount_, 0);
    int64_t total = 0;
    int32_t minRaised = 0;
    for (int32_t c = 0; c < colCount_; ++c) {
        asked[c] = std::max(0, t_.Rows->GetColPercentWidth(c, pctBase_) - pd_);
        if (asked[c] > widths_[c]) {
            total += asked[c];
            minRaised += widths_[c];
            spare_ += widths_[c];
        }
    }
    if (total == 0) return;
    // Requests that fit are met in full; those that do not are scaled
    // down together.
    if (spare_ > total) total = spare_;
    for (int32_t c = 0; c < colCount_; ++c) {
        if (asked[c] <= 0) continue;
        if (asked[c] <= widths_[c]) {
            marks_[c] = 2;
            continue;
        }
        // From here minRaised holds the minima still owed to the raised columns further on, and
        // the cap on share leaves that much in spare_.
        minRaised -= widths_[c];
        auto share = static_cast<int32_t>(total > 0 ? rtl::MulDiv64(asked[c], spare_, total) : 0);
        total -= asked[c];
        if (share > 0) marks_[c] = 2;
        share = std::min(share, spare_ - minRaised);
        widths_[c] = std::max(widths_[c], share);
        spare_ -= widths_[c];
        if (spare_ == 0 && minRaised == 0) break;
    }
}

void TRPTableLayout::MarkSpanColumns(bool Percent, int32_t Kind) {
    ForEachCell([&](TRPTableCellData& cell, int32_t, int32_t c) {
        if (cell.ColSpan <= 1 || (Percent ? cell.BestWidth >= 0 : cell.BestWidth <= 0)) return;
        for (int32_t k = c; k < std::min(c + cell.ColSpan, colCount_); ++k)
            if (marks_[k] == 0) marks_[k] = static_cast<uint8_t>(Kind);
    });
}

// A merged cell's percentage includes its padding, so pd_ is taken off before SpreadSpanWidth adds
// it back. The marks wait until the cells have spread, so that overlapping ones see the same free
// columns.
void TRPTableLayout::SpanPercentCells() {
    if (spare_ <= 0) return;
    ForEachCell([&](TRPTableCellData& cell, int32_t, int32_t c) {
        if (cell.ColSpan > 1 && cell.BestWidth < 0)
            SpreadSpanWidth(cell, c, Percent(pctBase_, cell.BestWidth) - pd_, 2, false, 0);
    });
    MarkSpanColumns(true, 2);
}

// As in PercentColumns, requests above the minimum first return that minimum. With 30 spare,
// minima 10 and 20 and requests 50 and 40, spare_ becomes 60 against a sum of 90, and the columns
// get 33 and 27.
void TRPTableLayout::PixelColumns() {
    if (spare_ <= 0) return;
    std::vector<int32_t> requests(colCount_, 0);
    int64_t sum = 0;
    for (int32_t c = 0; c < colCount_; ++c) {
        if (marks_[c] != 0) continue;
        const int32_t px = ColumnWidth(t_.ScaleX(t_.Rows->GetColPixelWidth(c)));
        if (px <= 0) continue;
        marks_[c] = 1;
        if (px > widths_[c]) {
            requests[c] = px;
            spare_ += widths_[c];
            sum += px;
        }
    }
    int64_t target = std::min<int64_t>(spare_, sum);
    for (int32_t c = 0; c < colCount_ && sum > 0; ++c) {
        if (marks_[c] != 1 || requests[c] == 0) continue;
        int64_t share = rtl::MulDiv64(requests[c], target, sum);
        share = std::max<int64_t>(std::min<int64_t>(share, spare_), widths_[c]);
        spare_ -= static_cast<int32_t>(share);
        widths_[c] = static_cast<int32_t>(share);
        sum -= requests[c];
        target -= share;
    }
}

// Requests are met in full without touching spare_, because in this mode Columns derives the
// table's width from the columns afterwards.
void TRPTableLayout::PixelColumnsFixedMode() {
    for (int32_t c = 0; c < colCount_; ++c) {
        if (marks_[c] != 0) continue;
        const int32_t px = ColumnWidth(t_.ScaleX(t_.Rows->GetColPixelWidth(c)));
        if (px <= 0) continue;
        marks_[c] = 1;
        widths_[c] = std::max(widths_[c], px);
    }
}

void TRPTableLayout::SpanPixelCells() {
    ForEachCell([&](TRPTableCellData& cell, int32_t, int32_t c) {
        if (cell.ColSpan > 1 && cell.BestWidth > 0)
            SpreadSpanWidth(cell, c, ColumnWidth(t_.ScaleX(cell.BestWidth)), 1, false, 0);
    });
    MarkSpanColumns(false, 1);
}

// Unmarked columns take the spare room in equal parts: 10 over three gives 3, 3 and 4. Only when
// there are none does it go by weight, to columns without a percentage if any is fixed by pixels,
// else to the percentage columns.
void TRPTableLayout::HandOutSpare() {
    const auto count = [&](auto pred) {
        return static_cast<int32_t>(std::count_if(marks_.begin(), marks_.end(), pred));
    };
    const int32_t numFree = count([](uint8_t m) { return m == 0; });
    const int32_t numPixelFixed = count([](uint8_t m) { return m == 1; });
    if (numFree > 0) {
        int32_t left = numFree;
        for (int32_t c = 0; c < colCount_ && spare_ > 0; ++c) {
            if (marks_[c] != 0) continue;
            const int32_t share = spare_ / left--;
            widths_[c] += share;
            spare_ -= share;
        }
        return;
    }
    std::vector<int64_t> weights(colCount_, 0);
    for (int32_t c = 0; c < colCount_; ++c) {
        if (numPixelFixed > 0) {
            // The floor of 1 admits a column that was marked through a merged cell and has no
            // pixel width itself.
            if (!t_.Rows->ColHasPercentWidth(c))
                weights[c] = std::max(t_.Rows->GetColPixelWidth(c), 1);
        } else if (t_.Rows->ColHasPercentWidth(c)) {
            const int32_t w = t_.Rows->GetColPercentWidth(c, pctBase_) - pd_;
            weights[c] = w <= 0 ? 1 : w;
        }
    }
    int64_t remaining = std::accumulate(weights.begin(), weights.end(), int64_t(0));
    for (int32_t c = 0; c < colCount_ && spare_ > 0 && remaining > 0; ++c) {
        if (weights[c] == 0) continue;
        int64_t g = rtl::MulDiv64(spare_, weights[c], remaining);
        g = std::min<int64_t>(g, spare_);
        widths_[c] += static_cast<int32_t>(g);
        spare_ -= static_cast<int32_t>(g);
        remaining -= weights[c];
    }
}

bool TRPTableLayout::Columns(int32_t AvailableWidth, TRPTableItemFormattingInfo& Info, bool Force) {
    if (colCount_ == 0) {
        Info.Clear();
        Info.Width = t_.ScaleX(2 * (t_.BorderWidth + t_.BorderHSpacing));
        Info.Height = t_.ScaleY(2 * (t_.BorderWidth + t_.BorderVSpacing));
        return false;
    }
    int32_t width = 0;
    if (t_.BestWidth > 0) {
        width = t_.ScaleX(t_.BestWidth);
    } else if (t_.BestWidth < 0) {
        width = Percent(AvailableWidth, t_.BestWidth);
    } else {
        // In fixed mode width stays 0, as it is known only once the columns are summed, so the
        // test for an unchanged width does not skip the layout.
        fixedMode_ = AllColumnsHavePixelWidths();
        if (!fixedMode_) width = std::max(MinWidth(true), AvailableWidth);
    }
    if (width != 0 && width == Info.Width && !Force) return false;
    Info.Width = width;
    if (!fixedMode_) {
        // Percentages are taken of the width without borders and spacing but with paddings; free_
        // is what remains for content alone.
        pctBase_ = Info.Width - Overhead();
        free_ = pctBase_ - Paddings();
    }
    Info.Clear();
    marks_.assign(colCount_, 0);
    ColumnMinima(false);
    // With a width of 200, 150 of it free and minima of 180, the table becomes 230 wide and no
    // request is considered.
    if (!fixedMode_ && sumMin_ >= free_) {
        // The columns keep their minima and the table grows.
        Info.Width = Info.Width - free_ + sumMin_;
    } else {
        if (!fixedMode_) {
            PercentColumns();
            SpanPercentCells();
            PixelColumns();
        } else {
            PixelColumnsFixedMode();
        }
        if (fixedMode_ || spare_ > 0) SpanPixelCells();
        if (fixedMode_)
            Info.Width =
                gui::ClampExtent(int64_t{Overhead()} + Paddings() +
                                 std::accumulate(widths_.begin(), widths_.end(), int64_t{0}));
        else if (spare_ > 0)
            HandOutSpare();
    }
    StoreColumns(Info);
    return true;
}

void TRPTableLayout::StoreColumns(TRPTableItemFormattingInfo& Info) const {
    const int32_t totalExtra =
        t_.ScaleX(colCount_ * (2 * (t_.CellHPadding + t_.CellBorderWidth) + t_.CellHSpacing));
    const std::vector<int32_t> starts = Starts(
        t_.ScaleX(t_.BorderWidth + t_.BorderHSpacing + t_.CellBorderWidth), totalExtra, widths_);
    Info.ColStarts.Clear();
    Info.ColWidths.Clear();
    for (int32_t i = 0; i < colCount_; ++i) {
        Info.ColStarts.Add(starts[i]);
        Info.ColWidths.Add(widths_[i]);
    }
}

// Expects Info as MeasureColumns left it. Whatever the width holds besides the columns stays, and
// a table that already fits is not touched.
void TRPTableLayout::FitColumns(int32_t Width, TRPTableItemFormattingInfo& Info) {
    if (colCount_ == 0 || Info.ColWidths.Count() != colCount_) return;
    widths_ = Info.ColWidths.Items();
    const int64_t sum = std::accumulate(widths_.begin(), widths_.end(), int64_t(0));
    const int32_t overhead = Info.Width - static_cast<int32_t>(sum);
    const int64_t room = std::max<int64_t>(Width - overhead, colCount_);
    if (sum <= room) return;
    // Each column's share of the room, rounded where the running total
    // falls, so that the shares add up to the room.
    int64_t before = 0, given = 0;
    for (int32_t& w : widths_) {
        before += w;
        // Widths of 10, 10 and 10 in a room of 20 give running totals 6, 13 and 20, thus 6, 7 and
        // 7; cutting each down alone would give 6 three times and lose 2.
        const int64_t upTo = before * room / sum;
        w = static_cast<int32_t>(std::max<int64_t>(upTo - given, 1));
        given += w;
    }
    Info.Width = overhead + static_cast<int32_t>(given);
    StoreColumns(Info);
}

// Half of a page of 600 for a table laid out 1200 wide is a factor of 0.25. A percentage table can
// also be enlarged this way, while an automatic one stops at 1.
double TRPTableLayout::PageFitScale(const TRPTableItemInfo& Table, double LaidOut, double Page) {
    if (Table.BestWidth > 0 || LaidOut <= 0) return 1;
    if (Table.BestWidth < 0)
        return Page * std::min(-static_cast<int64_t>(Table.BestWidth), int64_t{100}) / 100 /
               LaidOut;
    return std::min(1.0, Page / LaidOut);
}

void TRPTableLayout::Run(int32_t AvailableWidth, TRPTableItemFormattingInfo& Info, bool Force,
                         bool ReformatEditor) {
    if (!Columns(AvailableWidth, Info, Force)) return;
    PlaceCellsHorizontally(Info, Force, ReformatEditor);
    RowHeights(Info);
    PlaceCellsVertically(Info);
}

void TRPTableLayout::MeasureColumns(int32_t AvailableWidth, TRPTableItemFormattingInfo& Info) {
    Columns(AvailableWidth, Info, true);
}

void TRPTableLayout::PlaceCellsHorizontally(TRPTableItemFormattingInfo& Info, bool Force,
                                            bool ReformatEditor) {
    const int32_t totalExtra =
        t_.ScaleX(colCount_ * (2 * (t_.CellHPadding + t_.CellBorderWidth) + t_.CellHSpacing));
    int32_t editedRow = -1, editedCol = -1;
    TRPTableCellEditor* editor =
        ReformatEditor ? t_.GetOpenCellEditor(editedRow, editedCol) : nullptr;
    ForEachCell([&](TRPTableCellData& cell, int32_t r, int32_t c) {
        const int32_t oldWidth = cell.Width;
        cell.Left = Info.ColStarts.GetItem(c);
        cell.Width = SpanBox(widths_, c, cell.ColSpan, pd_, totalExtra);
        cell.State |= rpstCellFormatting;
        TRPFinally done([&cell] { cell.State &= ~rpstCellFormatting; });
        cell.Format(Force);
        // An editor given a new width lays itself out when it is placed;
        // at the same width only this tells it that its content changed.
        if (editor && r == editedRow && c == editedCol && cell.Width == oldWidth)
            editor->Reformat();
    });
}

// Needs the cells formatted at their new widths. Merged cells raise the rows in turn, each seeing
// the growth caused by those before it. The heights are appended, which relies on Columns having
// cleared Info.
void TRPTableLayout::RowHeights(TRPTableItemFormattingInfo& Info) {
    const bool ignore = t_.Options.Contains(rptoIgnoreContentHeight);
    const int64_t rows = rowCount_;
    int64_t height = t_.ScaleY(2 * (rows * t_.CellVPadding + t_.BorderWidth + t_.BorderVSpacing) +
                               (rows - 1) * t_.CellVSpacing + 2 * rows * t_.CellBorderWidth);
    rowHeights_.assign(rowCount_, 0);
    for (int32_t r = 0; r < rowCount_; ++r) {
        rowHeights_[r] = t_.ScaleY(t_.Rows->GetRow(r)->GetHeight(ignore));
        height += rowHeights_[r];
    }
    ForEachCell([&](TRPTableCellData& cell, int32_t r, int32_t) {
        if (cell.RowSpan > 1) height += SpreadSpanHeight(cell, r);
    });
    // A table taller than the layout can count ends at its extent; the
    // rows beyond it lie there with no height.
    Info.Height = gui::ClampExtent(height);
    for (int32_t h : rowHeights_)
        Info.RowHeights.Add(h);
}

// Rows for which HasCellEndingWithin is false take the growth; if there are none, all the spanned
// rows do. Rows of 10 and 30 sharing 20 get 5 and 15.
int64_t TRPTableLayout::SpreadSpanHeight(TRPTableCellData& Cell, int32_t Row) {
    const int32_t need =
        t_.ScaleY(int64_t{Cell.GetCellContentHeight(t_.Options.Contains(rptoIgnoreContentHeight))} +
                  2 * t_.CellVPadding);
    const int32_t gap = t_.ScaleY(t_.CellVSpacing + 2 * t_.CellVPadding + 2 * t_.CellBorderWidth);
    int64_t cur = t_.ScaleY(-t_.CellVSpacing - 2 * t_.CellBorderWidth);
    const int32_t last = std::min(Row + Cell.RowSpan, rowCount_);
    std::vector<bool> free(rowCount_, false);
    int64_t freeSum = 0, allSum = 0;
    bool anyFree = false;
    for (int32_t r = Row; r < last; ++r) {
        cur += gap + rowHeights_[r];
        free[r] = !t_.Rows->GetRow(r)->HasCellEndingWithin(r, Row, Cell.RowSpan);
        anyFree = anyFree || free[r];
        if (free[r]) freeSum += rowHeights_[r];
        allSum += rowHeights_[r];
    }
    if (cur >= need) return 0;
    const int64_t growth = need - cur;
    int64_t extra = growth;
    int64_t weight = anyFree ? freeSum : allSum;
    int32_t lastTaking = -1;
    for (int32_t r = Row; r < last; ++r)
        if (!anyFree || free[r]) lastTaking = r;
    for (int32_t r = Row; r < last; ++r) {
        if (anyFree && !free[r]) continue;
        const int32_t old = rowHeights_[r];
        // Rows without height share nothing in proportion; the last row
        // that takes part then takes what is left.
        int64_t g = weight > 0 ? rtl::MulDiv64(old, extra, weight) : 0;
        if (r == lastTaking) g = extra;
        rowHeights_[r] = gui::ClampExtent(rowHeights_[r] + g);
        extra -= g;
        weight -= old;
    }
    return growth;
}

// Runs last, since merged cells may raise rows until RowHeights is done. The RowStarts stored here
// are what the mouse hit test searches.
void TRPTableLayout::PlaceCellsVertically(TRPTableItemFormattingInfo& Info) {
    const int32_t totalExtra = t_.ScaleY(
        int64_t{rowCount_} * (2 * (t_.CellVPadding + t_.CellBorderWidth) + t_.CellVSpacing));
    const std::vector<int32_t> starts =
        Starts(t_.ScaleY(t_.BorderWidth + t_.BorderVSpacing + t_.CellBorderWidth), totalExtra,
               rowHeights_);
    for (int32_t s : starts)
        Info.RowStarts.Add(s);
    ForEachCell([&](TRPTableCellData& cell, int32_t r, int32_t) {
        cell.Top = starts[r];
        cell.Height = SpanBox(rowHeights_, r, cell.RowSpan, pv_, totalExtra);
    });
}

// ---- the item's operations ----

int32_t TRPTableItemInfo::ScaleX(int64_t Value) const {
    // Sums arrive in 64 bits and are clamped before they are narrowed. Without a ResolutionInfo
    // the value stays unscaled.
    const int32_t v = gui::ClampExtent(Value);
    return ResolutionInfo ? RPScreenToDeviceX(v, *ResolutionInfo) : v;
}

int32_t TRPTableItemInfo::ScaleY(int64_t Value) const {
    const int32_t v = gui::ClampExtent(Value);
    return ResolutionInfo ? RPScreenToDeviceY(v, *ResolutionInfo) : v;
}

int32_t TRPTableItemInfo::GetMinWidth(const TRPScreenDeviceInfo* Sad, gui::TCanvas* Canvas,
                                      TCustomRPData* RPData) {
    const TRPScreenDeviceInfo* previous = ResolutionInfo;
    // The layout scales through ResolutionInfo, so the device is swapped in before the layout is
    // built, and the guard puts the previous one back on return.
    ResolutionInfo = Sad;
    TRPFinally restore([&] { ResolutionInfo = previous; });
    // On paper the cells' pixel widths yield to the page (the printed table
    // is narrowed to it), so they must not widen the page's layout.
    const bool printing = RPData && (RPData->GetFlags() & rpdfPrintMeasure);
    return TRPTableLayout(*this, Canvas).MinWidth(!printing);
}

void TRPTableItemInfo::UpdateLayout(int32_t AvailableWidth, TRPTableItemFormattingInfo& Info,
                                    gui::TCanvas* Canvas, bool Force, bool ReformatEditor) {
    TRPTableLayout(*this, Canvas).Run(AvailableWidth, Info, Force, ReformatEditor);
}

void TRPTableItemInfo::AdjustToDocWidth(int32_t Width, TRPDrawLineInfo& DrawItem, int32_t& Descent,
                                        int32_t& HShift, const TRPScreenDeviceInfo* Sad,
                                        TCustomRPData*, gui::TCanvas* Canvas, bool Printing,
                                        bool Force, bool ReformatEditor) {
    Descent = 0;
    HShift = 0;
    // Printing lays out printable copies of the cells (the printing
    // library's draw item); the screen layout stays as it is.
    if (Printing) {
        if (auto* printed = dynamic_cast<TRPTablePrintDrawItem*>(&DrawItem); printed && Sad)
            printed->LayOut(Width, *Sad, Canvas);
        return;
    }
    // A stored width of 0 matches no nonzero width, so Columns lays out again even if the table's
    // width comes out unchanged. Printing has returned above and leaves the flag for the next
    // screen layout.
    if (TableState & rptsWidthsChanged) {
        TableState &= ~rptsWidthsChanged;
        FormattingInfo.Width = 0;
    }
    UpdateLayout(Width, FormattingInfo, Canvas, Force, ReformatEditor);
}

} // namespace richtext
