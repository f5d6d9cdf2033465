// Font metrics of the text styles of a style sheet on one canvas, kept for
// one formatting pass or from pass to pass: one slot per text style, filled
// on first use and checked against its style again at the first use of
// every later pass. The base holds the slots; its descendants decide
// whether each style gets a canvas of its own (the fast kind here).
#pragma once

#include "platform/gui/Canvas.h"
#include "richtext/model/RPStyle.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace gui {
class TBitmap;
}

namespace richtext {

class TCustomRPData;

// The metrics of one text style: the canvas that carries its font, its
// text metrics, the baseline offset of sub- and superscripts and of the
// style's vertical shift, and the extent of "-" (a soft hyphen shown at a
// line end).
class TRPFontInfoCacheItem {
public:
    TRPFontInfoCacheItem();
    ~TRPFontInfoCacheItem();
    TRPFontInfoCacheItem(const TRPFontInfoCacheItem&) = delete;
    TRPFontInfoCacheItem& operator=(const TRPFontInfoCacheItem&) = delete;

    TRPBiDiMode BiDiMode = rpbdUnspecified;
    gui::TCanvas* Canvas = nullptr;
    gui::TTextMetric TextMetric;
    int32_t SubSuperHeight = 0;
    TFontInfo* FontInfo = nullptr;
    int32_t SubSuperOffset = 0;
    int32_t HyphenHeight = 0;
    int32_t HyphenWidth = 0;
    // The surface of a canvas the item owns (nil when it shares one); taken
    // from the thread's spare measuring surfaces and given back with the item.
    std::unique_ptr<gui::TBitmap> OwnSurface;

    // What of the style the metrics were read from; equal sources give
    // equal fonts and metrics.
    struct TSource {
        std::string FontName;
        int32_t Size = 0;
        gui::TFontStyles Style;
        gui::TFontCharset Charset = 0;
        int32_t CharScale = 0;
        int32_t CharSpacing = 0;
        int32_t VShift = 0;
        TRPSubSuperScriptType SubSuperScriptType = rpsssNormal;
        TRPBiDiMode BiDiMode = rpbdUnspecified;
        int32_t PPIOverride = 0;
        bool operator==(const TSource&) const = default;
    };
    TSource Source;
    // The pass whose first use checked the item against its style.
    uint64_t CheckedPass = 0;
};

class TRPFontInfoCache {
public:
    // Owner: the document the cache was made for (it frees it); the canvas
    // and the style sheet are not owned.
    TRPFontInfoCache(TCustomRPData* AOwner, bool ACanUseCustomPPI, gui::TCanvas* ACanvas,
                     TRPStyle* ARPStyle);
    virtual ~TRPFontInfoCache();
    TRPFontInfoCache(const TRPFontInfoCache&) = delete;
    TRPFontInfoCache& operator=(const TRPFontInfoCache&) = delete;

    gui::TCanvas* Canvas;
    TRPStyle* RPStyle;
    bool CanUseCustomPPI;
    TCustomRPData* Owner;
    // The direction the next styles are asked for (the paragraph's).
    TRPBiDiMode BiDiMode = rpbdUnspecified;

    // The metrics of a text style (an index outside the style sheet gets
    // the sheet's substitute style).
    virtual TRPFontInfoCacheItem& GetItems(int32_t StyleNo) = 0;
    virtual void Clear();

    // Whether the cache can serve a new pass on ACanvas for ARPStyle: the
    // same sheet with as many text styles, the same resolution, and no
    // event of the sheet applying styles in its own way.
    bool Fits(gui::TCanvas* ACanvas, TRPStyle* ARPStyle, bool ACanUseCustomPPI) const;
    // Starts a pass on ACanvas: every item is checked again at its first
    // use.
    void BeginPass(gui::TCanvas* ACanvas);
    // Set for a cache its owner keeps from pass to pass.
    bool KeptAcrossPasses = false;

protected:
    // The slot of a style: one per text style, then one for every index
    // outside the sheet.
    std::unique_ptr<TRPFontInfoCacheItem>& Slot(int32_t StyleNo);
    // The baseline offset and height of a sub- or superscript style on the
    // canvas (which carries the style at its full size); False and offset
    // 0 for a normal style.
    static bool ComputeSubSuperMetrics(TRPFontInfoCacheItem& Item);
    // Text metrics, the vertical shift and the hyphen of the style whose
    // font the item's canvas now carries.
    static void ReadMetrics(TRPFontInfoCacheItem& Item);
    // The source of the style's metrics as the sheet now has it.
    TRPFontInfoCacheItem::TSource SourceOf(const TFontInfo& Style) const;
    uint64_t Pass() const { return pass_; }

private:
    std::vector<std::unique_ptr<TRPFontInfoCacheItem>> slots_;
    int32_t ppiX_ = 0, ppiY_ = 0;
    uint64_t pass_ = 1;
};

// Each style measured on a canvas of its own, so that switching styles
// never rebuilds a font.
class TRPFontInfoCacheFast : public TRPFontInfoCache {
public:
    using TRPFontInfoCache::TRPFontInfoCache;
    TRPFontInfoCacheItem& GetItems(int32_t StyleNo) override;
};

} // namespace richtext
