/*
 * Defines two callbacks that hold nothing until assigned, and the basic construction of draw items
 * and backgrounds. CreateEx makes a default draw item and fills it through the two virtual
 * setters; fields they do not take, such as TextOffset, keep their defaults. A background starts
 * with an empty bitmap or with no picture at all.
 */
#include "richtext/model/RPViewServices.h"

#include "platform/gui/Bitmap.h"

namespace richtext {

std::function<void(rtl::TComponent& Control)> RPUpdateControlTop;
std::function<void(const TCustomRPData& Document)> RPDocumentDestroyed;

std::unique_ptr<TRPDrawLineInfo> TRPDrawLineInfo::CreateEx(int32_t ALeft, int32_t ATop,
                                                           int32_t AWidth, int32_t AHeight,
                                                           int32_t AItemNo, uint8_t ALineStart) {
    auto drawItem = std::make_unique<TRPDrawLineInfo>();
    drawItem->SetPlacement(ALeft, ATop, AItemNo, ALineStart);
    drawItem->SetSize(AWidth, AHeight);
    return drawItem;
}

void TRPDrawLineInfo::SetPlacement(int32_t ALeft, int32_t ATop, int32_t AItemNo,
                                   uint8_t ALineStart) {
    Left = ALeft;
    Top = ATop;
    ItemNo = AItemNo;
    LineStart = ALineStart;
}

void TRPDrawLineInfo::SetSize(int32_t AWidth, int32_t AHeight) {
    Width = AWidth;
    Height = AHeight;
}

TRPBackground::TRPBackground(bool CreateBitmap) {
    if (CreateBitmap) image_ = std::make_unique<gui::TBitmap>();
}

TRPBackground::~TRPBackground() = default;

} // namespace richtext
