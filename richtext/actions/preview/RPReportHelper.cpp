#include "richtext/actions/preview/RPReportHelper.h"

#include "richtext/model/RPFuncs.h"

#include <algorithm>

namespace richtext {

TReportRPData::TReportRPData(TRPStyle* Style) : TCustomMultiPagePtblRPData(Style) {}

TRPReportHelper::TRPReportHelper() : data_(nullptr) {}

int32_t TRPReportHelper::TopSpace() {
    return RPScreenToDeviceY(data_.TopMargin, data_.GetResolution());
}

int32_t TRPReportHelper::BottomSpace() {
    return RPScreenToDeviceY(data_.BottomMargin, data_.GetResolution());
}

void TRPReportHelper::Init(gui::TCanvas& Canvas, int32_t Width) {
    data_.Pages.clear();
    heights_.clear();
    placed_ = 0;
    data_.SetDeviceResolution(Canvas.PixelsPerInchY());
    data_.ClientWidth = std::max(Width, 1);
    data_.ClientHeight = data_.ClientWidth;
    data_.Transparent = TransparentBackground;
    data_.ColorMode = ColorMode;
    // The vertical margins belong to every page, not to the layout.
    const int32_t top = data_.TopMargin, bottom = data_.BottomMargin;
    data_.TopMargin = data_.BottomMargin = 0;
    try {
        data_.Format(false);
    } catch (...) {
        data_.TopMargin = top;
        data_.BottomMargin = bottom;
        throw;
    }
    data_.TopMargin = top;
    data_.BottomMargin = bottom;
    formatted_ = true;
}

bool TRPReportHelper::IsFinished() const {
    if (!formatted_) return false;
    if (data_.GetItemCount() == 0) return true;
    return !heights_.empty() && placed_ >= static_cast<int32_t>(data_.Pages.size());
}

bool TRPReportHelper::FormatNextPage(int32_t Height) {
    data_.PageHeight = Height;
    if (!formatted_ || IsFinished()) return false;
    heights_.push_back(std::max(Height - TopSpace() - BottomSpace(), 1));
    // The pages placed so far keep their heights; the rest take the last.
    data_.BreakPages(heights_, 0, 0);
    ++placed_;
    return true;
}

int32_t TRPReportHelper::LastPageEndY() {
    return placed_ == 0 ? 0 : TopSpace() + data_.EndY;
}

void TRPReportHelper::DrawPreview(int32_t PageNo, gui::TCanvas& Canvas, const gui::TRect& Rect) {
    if (!TransparentBackground) {
        Canvas.Brush.Style = gui::bsSolid;
        Canvas.Brush.Color = RPApplyColorModeBack(data_.GetPrintColor(), ColorMode);
        Canvas.FillRect(Rect);
    }
    if (PageNo < 1 || PageNo > placed_) return;
    const TRPScreenDeviceInfo sad = data_.GetResolution();
    RPDrawScaledPage(
        Canvas, Rect, data_.ClientWidth, data_.ClientHeight, sad.ppixDevice, sad.ppiyDevice,
        [&] { data_.DrawRange(Canvas, data_.GetDrawItemsRange(PageNo), 0, TopSpace(), true); });
}

} // namespace richtext
