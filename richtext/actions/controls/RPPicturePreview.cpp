/*
 * Holds a pointer to a picture, which must outlive its use here, and draws it centred in the
 * client area, computing the rectangle afresh at each paint.
 */
#include "richtext/actions/controls/RPPicturePreview.h"

#include "platform/gui/Canvas.h"

#include <algorithm>

namespace richtext {

void TRPPicturePreview::SetPicture(const gui::TGraphic* Picture) {
    picture_ = Picture;
    Invalidate();
}

gui::TRect TRPPicturePreview::PictureRect() const {
    const gui::TRect client = ClientRect();
    if (!picture_ || picture_->Empty()) return {0, 0, 0, 0};
    int32_t w = picture_->GetWidth(), h = picture_->GetHeight();
    const int32_t cw = client.Right - client.Left, ch = client.Bottom - client.Top;
    // A 400 x 200 picture in a 100 x 100 area: 400 * 100 exceeds 200 * 100, so the width becomes
    // 100 and the height 200 * 100 / 400 = 50, with the top at 25. The products are 64-bit so that
    // large sizes do not overflow.
    if (Stretch && (w > cw || h > ch)) {
        // The larger shrink of the two keeps the proportions.
        if (int64_t(w) * ch > int64_t(h) * cw) {
            h = std::max<int32_t>(1, int32_t(int64_t(h) * cw / w));
            w = cw;
        } else {
            w = std::max<int32_t>(1, int32_t(int64_t(w) * ch / h));
            h = ch;
        }
    }
    const int32_t left = client.Left + (cw - w) / 2, top = client.Top + (ch - h) / 2;
    return {left, top, left + w, top + h};
}

void TRPPicturePreview::Paint(gui::TCanvas& Canvas, const gui::TRect& ClipRect) {
    gui::TCustomControl::Paint(Canvas, ClipRect);
    if (picture_ && !picture_->Empty()) picture_->Draw(Canvas, PictureRect());
}

} // namespace richtext
