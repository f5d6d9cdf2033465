#include "richtext/model/RPViewServices.h"

#include "platform/gui/Bitmap.h"

namespace richtext {

std::function<void(rtl::TComponent& Control)> RPUpdateControlTop;

void TRPDrawLineInfo::SetPosition(int32_t ALeft, int32_t ATop, int32_t AItemNo,
                                  uint8_t AFromNewLine) {
    Left = ALeft;
    Top = ATop;
    ItemNo = AItemNo;
    FromNewLine = AFromNewLine != 0;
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
