// One RTF table while the document builder reads it: the row being read is
// collected in a one-row table (one cell per RTF cell), and each finished
// row keeps its content with its cells placed by their boundaries in twips.
// At the end the grid is made from all rows' boundaries (a boundary within
// 1 twip after a position is that position), cells spanning the columns
// they cover, vertical merges as row spans, and the places no cell covers
// filled with blank cells; table-wide borders, spacing, padding and width
// come from all rows.
#pragma once

#include "richtext/interchange/RPRTFTableProps.h"
#include "richtext/model/CRPData.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace richtext {

class TRPTableItemInfo;
class TRPTableCellData;

struct TRPRTFTableOptions {
    bool UseSingleCellPadding = false;
    bool AutoHideGridLines = false;
    int32_t EmptyCellTextStyle = 0;
    int32_t DefaultParaStyle = 0;
};

class TRPRTFTableBuild {
public:
    // Outer: the document the table goes into; PixelsPerTwip: the screen's
    // pixels per inch / 1440.
    TRPRTFTableBuild(TCustomRPData& AOuter, double PixelsPerTwip);
    ~TRPRTFTableBuild();

    TCustomRPData& Outer;
    bool LastRow = false; // the row just finished was marked "lastrow"

    int32_t GetRowCount() const { return static_cast<int32_t>(rows_.size()); }
    // The cell of the row being read that receives the current RTF cell.
    TRPTableCellData& CurrentCell() const;
    // The next RTF cell of the row being read begins.
    TRPTableCellData& NextCell();
    // The row being read ends with its properties.
    void EndRow(const TRPRTFRowProperties& Row);
    // The row being read changes places with Other's: a row read after a
    // table's last row goes on in the next table.
    void SwapRowBeingRead(TRPRTFTableBuild& Other);
    // The table of the finished rows; none without rows.
    std::unique_ptr<TRPTableItemInfo> Finish(const TRPRTFTableOptions& Options);
    // The cells read that no cell of the table receives, in reading order:
    // those of a finished row beyond its cell boundaries (all of them when
    // the row gave none) and those of a row that never ended. Their text
    // is not to be lost.
    std::vector<const TCustomRPData*> UnplacedCells() const;

private:
    struct TPlacedCell {
        int32_t Left = 0, Right = 0; // boundaries (twips, snapped)
        int32_t Source = -1;         // the collecting cell
        bool MergeUp = false;        // continues the cell above
        gui::TColor Color = gui::clNone;
        int32_t BestWidth = 0;
        int32_t BestHeight = 0;
        bool Visible[4] = {false, false, false, false}; // left, top, right, bottom
        gui::TColor BorderColor = gui::clNone;
        gui::TColor BorderLightColor = gui::clNone;
        int32_t VAlign = 0;
    };
    struct TPlacedRow {
        std::unique_ptr<TRPTableItemInfo> Content;
        std::vector<TPlacedCell> Cells;
    };

    void NewCollectingRow();
    // A cell edge as read, clamped to a range far beyond any page.
    static int32_t Edge(int32_t X);
    // The boundary a position falls on, added when there is none.
    int32_t Boundary(int32_t X);
    int32_t ColumnOf(int32_t Boundary) const;
    void AddRowMeasures(const TRPRTFRowProperties& Row);
    TPlacedCell PlaceCell(const TRPRTFRowProperties& Row, const TRPRTFCellProperties& Cell,
                          int32_t Left, int32_t Right);
    int32_t Pixels(double Twips) const;
    void FillCells(TRPTableItemInfo& Table, const TRPRTFTableOptions& Options);
    void SetTableMeasures(TRPTableItemInfo& Table, const TRPRTFTableOptions& Options);

    double k_;
    std::unique_ptr<TRPTableItemInfo> collecting_;
    int32_t column_ = 0;
    std::vector<TPlacedRow> rows_;
    std::vector<int32_t> boundaries_;

    // what the rows say about the whole table (twips); the sums of values
    // a file may give as large as it likes are kept in 64 bits
    int64_t rowSpacingSum_ = 0;
    int32_t firstRowTopSpacing_ = 0, lastBottomSpacing_ = 0;
    int64_t hSpacingSum_ = 0;
    int64_t hPaddingSum_ = 0, vPaddingSum_ = 0;
    int32_t hPaddingCount_ = 0, vPaddingCount_ = 0;
    int32_t tableWidth_ = 0;
    int64_t tableBorderSum_ = 0, cellBorderSum_ = 0;
    int32_t tableBorderCount_ = 0, cellBorderCount_ = 0;
    bool hSpacingGiven_ = false, vSpacingGiven_ = false;
    bool cellWidthsGiven_ = false;
    bool oneBorderColorPerCell_ = true;
    bool engineSizes_ = false;
    bool visibleBorders_[4] = {true, true, true, true};
    gui::TColor borderColor_ = gui::clWindowText;
    gui::TColor borderLightColor_ = gui::clWindowText;
    int32_t headingRows_ = 0;
};

} // namespace richtext
