#include "richtext/view/RPFontInfoCache.h"

#include "platform/gui/Bitmap.h"
#include "platform/rtl/SysUtils.h"
#include "richtext/model/RPFuncs.h"

#include <cmath>
#include <cstdlib>

namespace richtext {

namespace {

// 1x1 measuring surfaces of past formatting and caret passes, kept so that
// a pass does not make a bitmap per text style. Fonts are shared, so giving
// a kept canvas a style's font is cheap.
class TSpareMeasureSurfaces {
public:
    ~TSpareMeasureSurfaces() { gone_ = true; }

    static std::unique_ptr<gui::TBitmap> Take() {
        std::vector<std::unique_ptr<gui::TBitmap>>& spare = Spare();
        if (gone_ || spare.empty()) return std::make_unique<gui::TBitmap>(1, 1);
        std::unique_ptr<gui::TBitmap> surface = std::move(spare.back());
        spare.pop_back();
        // Nothing a past style left on it may change what it measures.
        surface->Canvas().ResetState();
        return surface;
    }

    static void Give(std::unique_ptr<gui::TBitmap> Surface) {
        if (!Surface || gone_) return;
        std::vector<std::unique_ptr<gui::TBitmap>>& spare = Spare();
        if (spare.size() < MaxSpare) spare.push_back(std::move(Surface));
    }

private:
    // Enough for the text styles of large style sheets; more are made anew.
    static constexpr size_t MaxSpare = 64;
    static std::vector<std::unique_ptr<gui::TBitmap>>& Spare() {
        static thread_local TSpareMeasureSurfaces kept;
        return kept.spare_;
    }
    // Set once the thread's spares are destroyed (items freed later, at
    // thread exit, just free their surface).
    static thread_local bool gone_;
    std::vector<std::unique_ptr<gui::TBitmap>> spare_;
};

thread_local bool TSpareMeasureSurfaces::gone_ = false;

} // namespace

TRPFontInfoCacheItem::TRPFontInfoCacheItem() = default;

TRPFontInfoCacheItem::~TRPFontInfoCacheItem() {
    TSpareMeasureSurfaces::Give(std::move(OwnSurface));
}

TRPFontInfoCache::TRPFontInfoCache(TCustomRPData* AOwner, bool ACanUseCustomPPI,
                                   gui::TCanvas* ACanvas, TRPStyle* ARPStyle)
    : Canvas(ACanvas), RPStyle(ARPStyle), CanUseCustomPPI(ACanUseCustomPPI), Owner(AOwner),
      ppiX_(ACanvas->PixelsPerInchX()), ppiY_(ACanvas->PixelsPerInchY()) {
    slots_.resize(static_cast<size_t>(ARPStyle->GetTextStyles().Count()) + 1);
}

TRPFontInfoCache::~TRPFontInfoCache() = default;

void TRPFontInfoCache::Clear() {
    for (auto& slot : slots_)
        slot.reset();
}

bool TRPFontInfoCache::Fits(gui::TCanvas* ACanvas, TRPStyle* ARPStyle,
                            bool ACanUseCustomPPI) const {
    // A sheet's own way of applying styles may depend on anything, so its
    // metrics are read again in every pass.
    return ARPStyle == RPStyle && ACanUseCustomPPI == CanUseCustomPPI && !ARPStyle->OnApplyStyle &&
           slots_.size() == static_cast<size_t>(ARPStyle->GetTextStyles().Count()) + 1 &&
           ACanvas->PixelsPerInchX() == ppiX_ && ACanvas->PixelsPerInchY() == ppiY_;
}

void TRPFontInfoCache::BeginPass(gui::TCanvas* ACanvas) {
    Canvas = ACanvas;
    BiDiMode = rpbdUnspecified;
    ++pass_;
}

TRPFontInfoCacheItem::TSource TRPFontInfoCache::SourceOf(const TFontInfo& Style) const {
    TRPFontInfoCacheItem::TSource source;
    source.FontName = Style.FontName;
    source.Size = Style.Size;
    source.Style = Style.Style;
    source.Charset = Style.Charset;
    source.CharScale = Style.CharScale;
    source.CharSpacing = Style.CharSpacing;
    source.VShift = Style.VShift;
    source.SubSuperScriptType = Style.SubSuperScriptType;
    source.BiDiMode = Style.BiDiMode;
    source.PPIOverride = CanUseCustomPPI ? RPStyle->GetTextStyles().PixelsPerInchOverride : 0;
    return source;
}

std::unique_ptr<TRPFontInfoCacheItem>& TRPFontInfoCache::Slot(int32_t StyleNo) {
    const int32_t count = static_cast<int32_t>(slots_.size()) - 1;
    return slots_[StyleNo >= 0 && StyleNo < count ? StyleNo : count];
}

bool TRPFontInfoCache::ComputeSubSuperMetrics(TRPFontInfoCacheItem& Item) {
    const TRPSubSuperScriptType type = Item.FontInfo->SubSuperScriptType;
    Item.SubSuperOffset = 0;
    if (type == rpsssNormal) return false;
    gui::TCanvas& canvas = *Item.Canvas;
    if (std::optional<gui::TOutlineTextMetric> otm = RPGetOutlineTextMetrics(canvas)) {
        if (type == rpsssSubscript) {
            Item.SubSuperHeight = otm->otmptSubscriptSize.Y;
            Item.SubSuperOffset = -otm->otmptSubscriptOffset.Y;
        } else {
            Item.SubSuperHeight = otm->otmptSuperscriptSize.Y;
            Item.SubSuperOffset = otm->otmTextMetrics.tmAscent - otm->otmptSuperscriptOffset.Y;
        }
        return true;
    }
    const int32_t h = canvas.Font.GetHeight();
    auto rounded = [](double v) { return static_cast<int32_t>(std::llabs(rtl::Round(v))); };
    Item.SubSuperHeight = rounded(h * 2.0 / 3.0);
    Item.SubSuperOffset = type == rpsssSubscript ? -rounded(h * 0.25) : rounded(h * 0.45);
    return true;
}

void TRPFontInfoCache::ReadMetrics(TRPFontInfoCacheItem& Item) {
    gui::TCanvas& canvas = *Item.Canvas;
    Item.TextMetric = canvas.GetTextMetrics();
    Item.SubSuperOffset += rtl::MulDiv(Item.TextMetric.tmHeight, Item.FontInfo->VShift, 100);
    const gui::TSize hyphen = canvas.TextExtent(u"-");
    Item.HyphenHeight = hyphen.cy;
    Item.HyphenWidth = hyphen.cx;
}

TRPFontInfoCacheItem& TRPFontInfoCacheFast::GetItems(int32_t StyleNo) {
    std::unique_ptr<TRPFontInfoCacheItem>& slot = Slot(StyleNo);
    if (slot && slot->CheckedPass != Pass()) {
        // First use in this pass of metrics a past pass read: they serve
        // only while the style still has what they were read from.
        TFontInfo& style = *RPStyle->GetTextStyles().GetItem(StyleNo);
        if (slot->Source == SourceOf(style)) {
            slot->FontInfo = &style;
            slot->CheckedPass = Pass();
            // The canvas as a new item's would be: a past pass may have
            // left another direction or spacing on it.
            slot->Canvas->SetTextAlign(gui::TA_LEFT | gui::TA_TOP);
            style.ApplyBiDiMode(*slot->Canvas, BiDiMode);
            slot->BiDiMode = BiDiMode;
        } else {
            slot.reset();
        }
    }
    if (!slot) {
        auto item = std::make_unique<TRPFontInfoCacheItem>();
        item->OwnSurface = TSpareMeasureSurfaces::Take();
        item->Canvas = &item->OwnSurface->Canvas();
        item->Canvas->SetPixelsPerInch(Canvas->PixelsPerInchX(), Canvas->PixelsPerInchY());
        item->FontInfo = RPStyle->GetTextStyles().GetItem(StyleNo);
        RPStyle->ApplyTextStyle(*item->Canvas, StyleNo, true, 0, CanUseCustomPPI, BiDiMode);
        item->BiDiMode = BiDiMode;
        if (ComputeSubSuperMetrics(*item))
            RPStyle->ApplyTextStyle(*item->Canvas, StyleNo, false, 0, CanUseCustomPPI, BiDiMode);
        ReadMetrics(*item);
        item->Source = SourceOf(*item->FontInfo);
        item->CheckedPass = Pass();
        slot = std::move(item);
    } else if (slot->BiDiMode != BiDiMode) {
        slot->FontInfo->ApplyBiDiMode(*slot->Canvas, BiDiMode);
        slot->BiDiMode = BiDiMode;
    }
    return *slot;
}

} // namespace richtext
