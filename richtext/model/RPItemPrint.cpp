// Splitting pictures and controls across printed pages.
#include "richtext/model/RPItemPrint.h"

namespace richtext {

// Item and style are held by reference and must outlive this object; the device data is copied.
TRPMultiImagePrintInfo::TRPMultiImagePrintInfo(TRPRectItemInfo& AItem, TRPStyle& AStyle,
                                               const TRPScreenDeviceInfo& ASad)
    : Item(AItem), style_(AStyle), sad_(ASad) {
    Width = RPScreenToDeviceX(Item.GetWidth(), sad_);
    Height = RPScreenToDeviceY(Item.GetHeight(), sad_);
}

// The device height includes the gap above and below: 100 pixels with Spacing 5 are converted as
// 110.
void TRPMultiImagePrintInfo::AddPart(int32_t Top, int32_t PartHeight) {
    auto part = std::make_unique<TRPImagePrintPart>();
    part->PartTop = Top;
    part->PartHeight = PartHeight;
    part->Height = RPScreenToDeviceY(PartHeight + 2 * Item.Spacing, sad_);
    PartsList.Add(std::move(part));
}

bool TRPMultiImagePrintInfo::InitSplit() {
    if (Item.MinHeightOnPage == 0) return false;
    PartsList.Clear();
    // Starts with one part that holds the whole picture; SplitAt then cuts the last part again and
    // again.
    AddPart(0, Item.GetImageHeight(style_));
    return true;
}

bool TRPMultiImagePrintInfo::CanSplitFirst(int32_t Y) {
    const int32_t available = RPDeviceToScreenY(Y, sad_);
    const int32_t s = Item.Spacing, m = Item.MinHeightOnPage;
    if (available <= 0 || !Item.GetStyleBoolProperty(isqPrintAsBitmap, style_) || m <= 0 ||
        available < 2 * s + m)
        return false;
    // With height 300, Spacing 0 and a minimum of 50, 200 available pixels leave 100 and pass, 270
    // leave only 30 and fail, and 301 hold the whole item.
    const int32_t height = Item.GetImageHeight(style_);
    // The rest is tall enough for another part, or the whole item fits.
    return height - available >= m || available > height + 2 * s;
}

bool TRPMultiImagePrintInfo::SplitAt(int32_t Y) {
    const int32_t m = Item.MinHeightOnPage;
    if (m <= 0) return false;
    if (PartsList.Count() == 0) throw ERichPaneError("Internal printing error");
    TRPImagePrintPart& last = *GetPart(PartsList.Count() - 1);
    if (m >= last.PartHeight) return false;
    // The gaps are taken off before cutting. With Spacing 5, a minimum of 50 and a part 300 high,
    // 210 pixels show 200, and a new part of 100 starts 200 rows further down.
    const int32_t shown = RPDeviceToScreenY(Y, sad_) - 2 * Item.Spacing;
    const int32_t rest = last.PartHeight - shown;
    if (rest < m || shown < m) return false;
    last.PartHeight = shown;
    last.Height = RPScreenToDeviceY(shown + 2 * Item.Spacing, sad_);
    AddPart(last.PartTop + shown, rest);
    return true;
}

int32_t RPPrintPartTop(const TRPDrawLineInfo* DrawItem, int32_t Part) {
    // A null draw item also fails the cast and gives 0.
    const auto* split = dynamic_cast<const TRPMultiImagePrintInfo*>(DrawItem);
    if (!split || Part < 0 || Part >= split->PartsList.Count()) return 0;
    return split->GetPart(Part)->PartTop;
}

} // namespace richtext
