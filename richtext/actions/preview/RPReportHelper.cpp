/*
 * Formats the document once for a canvas and a width, then cuts it into pages, one per requested
 * height. Init must come first: it clears what an earlier run left and sets the resolution and
 * client width. Each FormatNextPage call adds a height and breaks the whole document again with
 * the list so far, and placed_ counts the pages whose height is settled. Drawing goes through
 * data_, which hands hyperlinks, checkpoints and component images back to the helper's events.
 */
#include "richtext/actions/preview/RPReportHelper.h"

#include "richtext/interchange/print/RPTablePrint.h"
#include "richtext/model/RPFuncs.h"

#include <algorithm>

namespace richtext {

TReportRPData::TReportRPData(TRPReportHelper& AOwner, TRPStyle* Style)
    : TCustomMainPtblRPData(Style), Owner(AOwner) {}

void TReportRPData::NotifyHyperlinkDrawn(TCustomRPData& RPData, int32_t ItemNo,
                                         const gui::TRect& Rect) {
    if (Owner.OnDrawHyperlink) Owner.OnDrawHyperlink(Owner, RPData, ItemNo, Rect);
}

void TReportRPData::NotifyCheckpointDrawn(TCustomRPData& RPData, int32_t ItemNo, int32_t X,
                                          int32_t Y) {
    if (Owner.OnDrawCheckpoint) Owner.OnDrawCheckpoint(Owner, RPData, ItemNo, X, Y);
}

bool TReportRPData::GetPrintComponentImage(rtl::TComponent& Control,
                                           std::unique_ptr<gui::TBitmap>& Image) {
    return RPAskPrintComponent(Owner.OnPrintComponent, Owner, Control, Image);
}

int32_t TReportRPData::GetTextAreaHeight(int32_t PageNo) const {
    // Page numbers outside the list are clamped to its ends. With heights 500 and 300, page 0 gets
    // 500 and page 5 gets 300.
    if (PageHeights.empty()) return PageHeight;
    const size_t index = static_cast<size_t>(std::max(PageNo, 1) - 1);
    return PageHeights[std::min(index, PageHeights.size() - 1)];
}

TRPReportHelper::TRPReportHelper() : data_(*this, nullptr) {
    // Tables are laid out and drawn as printed pages have them.
    RPInstallTablePrinting();
}

void TRPReportHelper::Init(gui::TCanvas& Canvas, int32_t Width) {
    data_.ClearNotes();
    data_.Pages.clear();
    data_.PageHeights.clear();
    heights_.clear();
    placed_ = 0;
    data_.SetDeviceResolution(Canvas.PixelsPerInchY());
    data_.ClientWidth = std::max(Width, 1);
    data_.ClientHeight = data_.ClientWidth;
    data_.Transparent = TransparentBackground;
    data_.ColorMode = ColorMode;
    // The vertical margins belong to every page, not to the layout.
    const int32_t top = data_.TopMargin, bottom = data_.BottomMargin;
    data_.TopSpace = RPScreenToDeviceY(top, data_.GetResolution());
    data_.BottomSpace = RPScreenToDeviceY(bottom, data_.GetResolution());
    // Format must not see the vertical margins, as TopSpace and BottomSpace already hold them in
    // device pixels. Both ways out put them back.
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
    if (data_.Sheet) data_.PrepareFootnotes();
}

bool TRPReportHelper::IsFinished() const {
    if (!formatted_) return false;
    if (data_.GetItemCount() == 0) return true;
    // Without the heights_ test, an empty page list would count as finished before the first
    // height was asked for.
    return !heights_.empty() && placed_ >= static_cast<int32_t>(data_.Pages.size());
}

int32_t TRPReportHelper::GetPageCount() const {
    return IsFinished() && placed_ > 0 ? data_.GetTotalPageCount() : placed_;
}

bool TRPReportHelper::FormatNextPage(int32_t Height) {
    data_.PageHeight = Height;
    if (!formatted_ || IsFinished()) return false;
    data_.PageHeights.push_back(Height);
    // A height of 400 with spaces of 30 and 20 leaves 350 for text; the floor of 1 covers margins
    // larger than the page.
    heights_.push_back(std::max(Height - data_.TopSpace - data_.BottomSpace, 1));
    // The pages placed so far keep their heights; the rest take the last.
    data_.BreakPages(heights_, 0, 0);
    ++placed_;
    // Notes wait until the last text page is known, since the endnotes follow it.
    if (IsFinished()) data_.PlaceNotes();
    return true;
}

int32_t TRPReportHelper::LastPageEndY() {
    return placed_ == 0 ? 0 : data_.TopSpace + data_.EndY;
}

void TRPReportHelper::DrawPreview(int32_t PageNo, gui::TCanvas& Canvas, const gui::TRect& Rect) {
    if (!TransparentBackground) {
        Canvas.Brush.Style = gui::bsSolid;
        Canvas.Brush.Color = RPApplyColorModeBack(data_.GetPrintColor(), ColorMode);
        Canvas.FillRect(Rect);
    }
    // The background is already painted here, so a page number out of range still gives a filled
    // rectangle unless the background is transparent.
    if (PageNo < 1 || PageNo > GetPageCount()) return;
    const TRPScreenDeviceInfo sad = data_.GetResolution();
    RPDrawScaledPage(
        Canvas, Rect, data_.ClientWidth, data_.ClientHeight, sad.ppixDevice, sad.ppiyDevice, [&] {
            if (PageNo <= data_.GetMainPageCount())
                data_.DrawRange(Canvas, data_.GetDrawItemsRange(PageNo), 0, data_.TopSpace, true);
            data_.DrawEndnotes(PageNo, Canvas, true);
            data_.DrawFootnotes(PageNo, Canvas, true);
        });
}

} // namespace richtext
