// The formatting pass of a document: the widths it is laid out for, the
// pass over the items (all of them, or only those appended since the last
// pass), the document's height, the hand-over of the scroll range (with
// one more pass when a scroll bar came or went), the restored scroll
// position and selection, and the placing of embedded controls.
#include "richtext/view/CRPFData.h"

#include "platform/rtl/SysUtils.h"

#include <algorithm>

namespace richtext {

// Runs layout from DoFormat, which saves the selection and scroll position in terms of items,
// works out the widths and opens a pass with BeginFormatPass. FormatItems then lays out the items,
// and FinishFormatPass closes the last line. TRPLineFormatState carries canvas, resolution,
// baseline and font cache through these steps. Handing over the scroll range can change the client
// size, and DoFormat then calls itself one level deeper. The outermost call alone restores the
// position, places controls and reports completion.
int32_t TCustomRPFormattedData::DevX(const TRPLineFormatState& S, int32_t Value) const {
    return RPScreenToDeviceX(Value, S.Resolution);
}

int32_t TCustomRPFormattedData::DevY(const TRPLineFormatState& S, int32_t Value) const {
    return RPScreenToDeviceY(Value, S.Resolution);
}

bool TCustomRPFormattedData::ParagraphWraps(int32_t ParaNo) const {
    return GetWordWrap() &&
           !GetRPStyle()->GetParaStyles().GetItem(ParaNo)->Options.Contains(rppaoNoWrap);
}

void TCustomRPFormattedData::BeginFormatPass(TRPLineFormatState& S, gui::TCanvas& Canvas,
                                             int32_t BaselineY, int32_t DrawItemIndex,
                                             bool ForceItemLayout, bool ItemLayoutFlag) {
    S = TRPLineFormatState();
    S.BaselineY = BaselineY;
    S.DrawItemIndex = DrawItemIndex;
    S.MaxLength = GetMaxLength();
    S.ForceItemLayout = ForceItemLayout;
    S.ItemLayoutFlag = ItemLayoutFlag;
    S.WordWrap = GetWordWrap();
    // Has to come before the margin is converted, as DevX reads S.Resolution.
    GetResolutionInfo(Canvas, S.Resolution);
    S.LeftMarginDev = DevX(S, GetLeftMargin());
    // Tab stops are counted from the left margin.
    S.Resolution.LeftMargin = S.LeftMarginDev;
    S.Canvas = &Canvas;
    S.FormatCanvas = &Canvas;
    ResetFontInfoCache(&Canvas);
    // Held until FinishFormatPass gives it back, so the two calls belong in pairs.
    S.FontCache = GetFontInfoCache(&Canvas, this);
}

int32_t TCustomRPFormattedData::FinishFormatPass(TRPLineFormatState& S, bool LastOfParagraph) {
    FinishPendingTab(S);
    const int32_t extra = FinishLine(S, S.DrawItemIndex, LastOfParagraph);
    FreeFontInfoCache(S.FontCache);
    // Cleared along with the cache, so the state keeps no font item from it.
    S.FontItem = nullptr;
    return extra;
}

// The widest of three demands wins. With 600 device units of width and margins of 10 on both sides
// the client offers 580; if the items from First on need 700, the layout is 700 wide.
int32_t TCustomRPFormattedData::WantedLayoutWidth(gui::TCanvas& Canvas,
                                                  const TRPScreenDeviceInfo& Resolution,
                                                  int32_t First) {
    const int32_t clientWidth = GetWidth() - RPScreenToDeviceX(GetLeftMargin(), Resolution) -
                                RPScreenToDeviceX(GetRightMargin(), Resolution);
    return std::max({clientWidth, GetMinDocWidth(First, &Resolution, &Canvas),
                     RPScreenToDeviceX(GetMinTextWidth(), Resolution)});
}

// Repeats the width calculation for the whole document without laying anything out; with no canvas
// there is nothing to compare and the answer is false.
bool TCustomRPFormattedData::LayoutWidthOutdated() {
    gui::TCanvas* canvas = GetCanvas();
    if (!canvas) return false;
    TRPScreenDeviceInfo resolution;
    GetResolutionInfo(*canvas, resolution);
    return WantedLayoutWidth(*canvas, resolution, 0) != LayoutWidth;
}

void TCustomRPFormattedData::DoFormat(bool KeepPosition, bool Force, bool NoScrollRestore,
                                      int32_t Depth, gui::TCanvas* Canvas, bool OnlyAppended,
                                      bool ForceItemLayout, bool ItemLayoutFlag) {
    // Uses up the flag DoFormat sets around AdjustScrollRange: a format request arriving from
    // inside that call is dropped, because the size change is dealt with afterwards.
    if (SkipNextFormat) {
        SkipNextFormat = false;
        return;
    }
    // The depth test limits the work to the first pass and one repeat. An append pass with nothing
    // new ends here too: with 5 items and LastFormattedItemNo 4, 5 >= 5 holds.
    if (Depth > 1 || !GetRPStyle() || (State & rpstFormatLocked) ||
        (OnlyAppended && LastFormattedItemNo + 1 >= GetItemCount()))
        return;
    if (!Canvas) Canvas = GetCanvas();
    if (!Canvas) return;
    if (Depth == 0) LockFormatting();
    // The list of draw items to place refers to the old layout; PlaceControls builds it again.
    placedDrawItemsKnown_ = false;

    int32_t selStartItem = -1, selEndItem = -1, selStartOffset = 0, selEndOffset = 0;
    int32_t topItem = -1, topDistance = 0;
    const int32_t oldScrollOffset = GetVScrollOffset();
    // Runs on success and on failure alike, but does its work only at depth 0, so a repeated pass
    // does not report completion twice.
    auto finish = [&] {
        if (Depth != 0) return;
        UnlockFormatting();
        LastFormattedItemNo = GetItemCount() - 1;
        DoAfterFormat(0, GetItemCount() - 1, false);
        AfterFormatDone();
    };
    try {
        if (Depth == 0 && KeepPosition) {
            // Kept as item numbers and offsets, since draw item numbers may change with the new
            // layout.
            GetSelectionBounds(selStartItem, selStartOffset, selEndItem, selEndOffset, false);
            if (!NoScrollRestore && DrawLines.Count() > 0) {
                int32_t n = std::min(FindDrawItemAtY(GetVScrollOffset(), rpfdLineMode),
                                     DrawLines.Count() - 1);
                // Goes back to the item's first draw item, the one ItemToFirstDrawItem looks up
                // after the pass. At scroll offset 130 with that line at 100 the distance is 30;
                // if the line ends up at 160, the view scrolls to 190.
                while (n > 0 && DrawLines.GetItem(n - 1)->ItemNo == DrawLines.GetItem(n)->ItemNo)
                    --n;
                topItem = DrawLines.GetItem(n)->ItemNo;
                topDistance = GetVScrollOffset() - DrawLines.GetItem(n)->Top;
            }
        }

        const int32_t oldWrapWidth = WrapWidth;
        const int32_t oldLayoutWidth = LayoutWidth;
        TRPScreenDeviceInfo resolution;
        GetResolutionInfo(*Canvas, resolution);
        const int32_t leftMarginDev = RPScreenToDeviceX(GetLeftMargin(), resolution);
        const int32_t rightMarginDev = RPScreenToDeviceX(GetRightMargin(), resolution);
        const int32_t first = OnlyAppended ? LastFormattedItemNo + 1 : 0;
        const int32_t clientWidth = GetWidth() - leftMarginDev - rightMarginDev;
        const int32_t minDev = RPScreenToDeviceX(GetMinTextWidth(), resolution);
        const int32_t maxDev = RPScreenToDeviceX(GetMaxTextWidth(), resolution);
        LayoutWidth = WantedLayoutWidth(*Canvas, resolution, first);
        // The lines laid out before stay as they are: so does the width
        // they need.
        if (OnlyAppended) LayoutWidth = std::max(LayoutWidth, oldLayoutWidth);
        // With a layout 800 wide, a client width of 580 and a smaller minimum, the option wraps at
        // 580. Without it, a maximum of 500 wraps at 500, and a maximum of 0 sets no limit, so
        // lines wrap at 800.
        if (GetOptions().Contains(rpoClientTextWidth))
            WrapWidth = std::max(clientWidth, minDev);
        else
            WrapWidth = maxDev > 0 && maxDev < LayoutWidth ? maxDev : LayoutWidth;

        // When the position is kept, nothing is forced and both widths are unchanged, the existing
        // lines stay; the scroll range and controls are still updated below.
        if (Force || !KeepPosition || WrapWidth != oldWrapWidth || LayoutWidth != oldLayoutWidth) {
            int32_t baselineY = GetTopMargin();
            if (OnlyAppended) {
                // The old height ends with the last paragraph's space after and the bottom margin,
                // so both come off to find where new lines start: 500 with a margin of 5 and a
                // space of 10 gives 485.
                baselineY = LayoutHeight - GetBottomMargin();
                if (LastFormattedItemNo >= 0)
                    baselineY -= RPScreenToDeviceY(GetRPStyle()
                                                       ->GetParaStyles()
                                                       .GetItem(GetItemPara(LastFormattedItemNo))
                                                       ->SpaceAfter,
                                                   resolution);
            } else {
                ClearFormatting();
            }
            TRPLineFormatState s;
            // New draw lines are numbered from the current count, so appended ones continue behind
            // those kept.
            BeginFormatPass(s, *Canvas, baselineY, DrawLines.Count(), ForceItemLayout,
                            ItemLayoutFlag);
            FormatItems(s, first, GetItemCount() - 1);
            const int32_t extra = FinishFormatPass(s, !(State & rpstLastParaAborted));
            LayoutHeight = GetBottomMargin() + s.BaselineY + s.BelowBaseline + extra;
            if (GetItemCount() > 0)
                LayoutHeight += DevY(s, GetRPStyle()
                                            ->GetParaStyles()
                                            .GetItem(GetItemPara(GetItemCount() - 1))
                                            ->SpaceAfter);
            AdjustVScrollUnits();
            // Done after layout, when the draw items have their positions. A jump names its own
            // RPData, so its draw item is looked up there and shifted by that document's origin.
            for (int32_t i = 0; i < Jumps.Count(); ++i) {
                TRPJumpInfo& jump = *Jumps.GetItem(i);
                const TRPDrawLineInfo& drawItem = *jump.RPData->DrawLines.GetItem(jump.DrawItemNo);
                int32_t x = 0, y = 0;
                jump.RPData->GetOrigin(x, y);
                jump.Left = drawItem.Left + x;
                jump.Top = drawItem.Top + y - GetVAlignOffset();
            }
        }

        const int32_t oldWidth = GetWidth();
        const int32_t oldHeight = GetHeight();
        SkipNextFormat = true;
        AdjustScrollRange(GetLeftMargin() + LayoutWidth + GetRightMargin(), LayoutHeight, true);
        SkipNextFormat = false;
        if (GetWidth() != oldWidth || GetHeight() != oldHeight) {
            // A scroll bar came or went: once more at the new client size.
            UnlockFormatting();
            // The lock is lifted first because the test at the top refuses a locked document.
            // OnlyAppended is false here, as a new client size can also change the lines laid out
            // earlier.
            DoFormat(KeepPosition, Force, false, Depth + 1, Canvas, false, ForceItemLayout,
                     ItemLayoutFlag);
            if (Depth == 0) LockFormatting();
        }

        if (Depth == 0) {
            if (KeepPosition && !NoScrollRestore) {
                int32_t first = -1;
                // If the item no longer exists or has no draw item, the view goes to the top
                // instead.
                if (topItem >= 0 && topItem < GetItemCount()) ItemToFirstDrawItem(topItem, first);
                if (first >= 0 && first < DrawLines.Count())
                    VScrollTo(DrawLines.GetItem(first)->Top + topDistance, false);
                else
                    VScrollTo(0, false);
            }
            PlaceControls();
            // Appending leaves the reader at the old offset unless rpoScrollToEnd asks for the
            // end.
            if (OnlyAppended)
                VScrollTo(GetOptions().Contains(rpoScrollToEnd) ? LayoutHeight : oldScrollOffset,
                          false);
            if (KeepPosition)
                SetSelectionFromItems(selStartItem, selEndItem, selStartOffset, selEndOffset);
        }
    } catch (...) {
        // If AdjustScrollRange threw, the flag would still be set and would swallow the next
        // format request.
        SkipNextFormat = false;
        finish();
        throw;
    }
    finish();
}

bool TCustomRPFormattedData::IsPlacedDrawItem(int32_t DrawItemNo) const {
    const TCustomRPItemInfo* item = GetItem(DrawLines.GetItem(DrawItemNo)->ItemNo);
    // The sign test comes first and spares text items the cast.
    return item->StyleNo < 0 && dynamic_cast<const TRPNonTextItemInfo*>(item);
}

void TCustomRPFormattedData::PlaceControls(int32_t FromDrawItem, int32_t ToDrawItem) {
    if ((GetFlags() & rpdfNoControlPlacement) || (State & rpstControlsLocked) ||
        !GetParentControl())
        return;
    if (!placedDrawItemsKnown_) {
        placedDrawItems_.clear();
        // Collected in ascending order, which the binary search below depends on.
        for (int32_t i = 0; i < DrawLines.Count(); ++i)
            if (IsPlacedDrawItem(i)) placedDrawItems_.push_back(i);
        placedDrawItemsKnown_ = true;
    }
    int32_t hScroll = GetHScrollOffset();
    int32_t vScroll = GetVScrollOffset();
    AdjustMouseCoord(hScroll);
    AdjustMouseCoord(vScroll);
    const int32_t to = std::min(ToDrawItem, DrawLines.Count());
    // The end is exclusive: with draw items 2, 5 and 9 in the list, a range from 3 to 9 places
    // only 5.
    for (auto i = std::lower_bound(placedDrawItems_.begin(), placedDrawItems_.end(), FromDrawItem);
         i != placedDrawItems_.end() && *i < to; ++i) {
        const TRPDrawLineInfo& drawItem = *DrawLines.GetItem(*i);
        if (auto* item = dynamic_cast<TRPNonTextItemInfo*>(GetItem(drawItem.ItemNo)))
            item->PlaceAt(drawItem.Left - hScroll, drawItem.Top - vScroll, true);
    }
    if (TCustomRPFormattedData* root = GetFormattedRealRoot()) root->PlaceSmartPopup(*this);
}

} // namespace richtext
