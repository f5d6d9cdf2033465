// The table-row and cell properties the RTF reader collects between "trowd"
// and "row". Groups share a row's properties, and a row its cells, until
// one of them changes: opening a group inside a long row costs nothing.
#pragma once

#include "richtext/interchange/RPRTFFormatting.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace richtext {

// Merges: 0 none, 1 first cell ("clmgf", "clvmgf"), 2 continued ("clmrg",
// "clvmrg"). Vertical alignment: 0 top, 1 bottom, 2 centre.
class TRPRTFCellProperties {
public:
    int32_t HMerge = 0;
    int32_t VMerge = 0;
    bool WidthIsPercent = false;
    int32_t Width = 0; // preferred width; negative: fiftieths of a percent
    gui::TColor BackColor = gui::clNone;
    int32_t VAlign = 0;
    TRPRTFParaBorder Border;
    int32_t BorderSide = 0;
    int32_t Right = 0; // "cellx", twips
    gui::TColor PatternColor = 0;
    int32_t Shading = 0;
    int32_t BestHeight = 0; // the engine's own size ("richpanecbh")
};

// The most cells a row keeps; later "cellx" move the last cell's boundary.
constexpr size_t kMaxRowCells = 256;

class TRPRTFRowProperties {
public:
    TRPRTFRowProperties() { ResetCells(); }

    int32_t Gap = 0; // twips
    int32_t Left = 0;
    int32_t Height = 0;
    int32_t Width = 0; // negative: fiftieths of a percent
    bool WidthIsPercent = false;
    bool Header = false;
    bool LastRow = false;
    // Sides 0 left, 1 top, 2 right, 3 bottom; a value counts when its
    // "in twips" mark is set.
    int32_t Padding[4] = {0, 0, 0, 0};
    bool PaddingInTwips[4] = {false, false, false, false};
    int32_t Spacing[4] = {0, 0, 0, 0};
    bool SpacingInTwips[4] = {false, false, false, false};
    int32_t BorderSide = 0;
    TRPRTFParaBorder Border;
    bool ShadingToMix = true;
    bool HasPendingCell = true;
    bool EngineSizes = false; // "richpanecbw", "richpanecbh", "richpanetbw"

    // "trowd": everything but the percentage mark of the width.
    void Reset();

    int32_t CellCount() const { return static_cast<int32_t>(cells_.size()); }
    const TRPRTFCellProperties& GetCell(int32_t Index) const { return *cells_.at(Index); }
    // The cell the next "cellx" closes (the last one), unshared for change.
    TRPRTFCellProperties& PendingCell();
    // "cellx": the pending cell takes its right boundary and a new pending
    // cell is appended.
    void CloseCell(int32_t Right);
    // At "row": the pending cell goes, once; shaded cells mix their colours,
    // once.
    void Finish();

private:
    void ResetCells();
    std::vector<std::shared_ptr<TRPRTFCellProperties>> cells_;
};

} // namespace richtext
