// Printing pictures and controls: the draw item that lets a tall picture
// or control be split across pages (each part at least MinHeightOnPage
// pixels high), its page parts, and the print component's hook that may
// supply the printed image of a control.
#pragma once

#include "platform/gui/Bitmap.h"
#include "richtext/model/RPPrintServices.h"

namespace richtext {

// One page's slice of a split picture or control: PartTop and PartHeight
// in screen pixels of the picture, the base's Height in device pixels of
// the slice with its gaps.
class TRPImagePrintPart : public TRPMultiDrawItemPart {
public:
    int32_t PartTop = 0;
    int32_t PartHeight = 0;
    int32_t GetPartStart() const override { return PartTop; }
    int32_t GetPartImageHeight() const override { return PartHeight; }
};

// The printing draw item of a picture or control: sized in device pixels
// when made (the size setter leaves it so), split by the paginator, whose
// page positions come in device pixels.
class TRPMultiImagePrintInfo : public TRPMultiDrawItemInfo {
public:
    TRPMultiImagePrintInfo(TRPRectItemInfo& AItem, TRPStyle& AStyle,
                           const TRPScreenDeviceInfo& ASad);

    TRPRectItemInfo& Item;

    void SetSize(int32_t, int32_t) override {}
    bool InitSplit() override;
    bool CanSplitFirst(int32_t Y) override;
    // Raises ERichPaneError "Internal printing error" before InitSplit.
    bool SplitAt(int32_t Y) override;
    TRPImagePrintPart* GetPart(int32_t Index) const {
        return static_cast<TRPImagePrintPart*>(PartsList.GetItem(Index));
    }

private:
    void AddPart(int32_t Top, int32_t Height);

    TRPStyle& style_;
    TRPScreenDeviceInfo sad_;
};

// The first visible row of a part of a split item, or 0 for the whole
// item (Part below 0, or a draw item that is not split).
int32_t RPPrintPartTop(const TRPDrawLineInfo* DrawItem, int32_t Part);

} // namespace richtext
