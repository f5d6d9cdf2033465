#include "RPRTFTableProps.h"

namespace richtext {

namespace {

// The cell behind the pointer, copied first when a saved state shares it.
TRPRTFCellProperties& Unshared(std::shared_ptr<TRPRTFCellProperties>& cell) {
    if (cell.use_count() > 1) cell = std::make_shared<TRPRTFCellProperties>(*cell);
    return *cell;
}

} // namespace

void TRPRTFRowProperties::Reset() {
    const bool widthIsPercent = WidthIsPercent;
    *this = TRPRTFRowProperties();
    WidthIsPercent = widthIsPercent;
}

void TRPRTFRowProperties::ResetCells() {
    cells_.clear();
    cells_.push_back(std::make_shared<TRPRTFCellProperties>());
    HasPendingCell = true;
}

TRPRTFCellProperties& TRPRTFRowProperties::PendingCell() {
    if (cells_.empty()) ResetCells();
    return Unshared(cells_.back());
}

void TRPRTFRowProperties::CloseCell(int32_t Right) {
    PendingCell().Right = Right;
    // At the limit the last cell stays closed and later boundaries move it.
    HasPendingCell = cells_.size() < kMaxRowCells;
    if (HasPendingCell) cells_.push_back(std::make_shared<TRPRTFCellProperties>());
}

void TRPRTFRowProperties::Finish() {
    if (HasPendingCell && !cells_.empty()) cells_.pop_back();
    HasPendingCell = false;
    if (!ShadingToMix) return;
    ShadingToMix = false;
    for (auto& cell : cells_)
        if (cell->Shading > 0) {
            TRPRTFCellProperties& own = Unshared(cell);
            own.BackColor = RPRTFMixShading(own.BackColor, own.PatternColor, own.Shading);
        }
}

} // namespace richtext
