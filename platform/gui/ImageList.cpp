#include "ImageList.h"

#include "platform/rtl/SysUtils.h"

#include <QPainter>

namespace gui {

rtl::TPersistentClass TCustomImageList::StaticClass() {
    return rtl::DefineClass<TCustomImageList, rtl::TComponent>("TCustomImageList");
}

rtl::TPersistentClass TImageList::StaticClass() {
    return rtl::DefineClass<TImageList, TCustomImageList>("TImageList");
}

void TCustomImageList::SetSize(int32_t width, int32_t height) {
    CheckGraphicSize(width, height);
    if (width != width_ || height != height_) {
        width_ = width;
        height_ = height;
        images_.clear();
    }
}

int32_t TCustomImageList::AddImages(const QImage& strip,
                                    const std::function<bool(int, int)>& transparentAt) {
    if (strip.isNull() || width_ <= 0 || height_ <= 0 || strip.width() < width_) return -1;
    int32_t first = Count();
    QImage source = strip.convertToFormat(QImage::Format_ARGB32);
    for (int left = 0; left + width_ <= source.width(); left += width_) {
        QImage image(width_, height_, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        for (int y = 0; y < std::min(height_, source.height()); ++y)
            for (int x = 0; x < width_; ++x)
                if (!transparentAt(left + x, y))
                    image.setPixel(x, y, source.pixel(left + x, y) | 0xFF000000u);
        images_.push_back(image);
    }
    return first;
}

int32_t TCustomImageList::Add(const TBitmap& image, const TBitmap* mask) {
    QImage maskImage = mask ? mask->ToImage() : QImage();
    return AddImages(image.ToImage(), [&](int x, int y) {
        return maskImage.valid(x, y) && (maskImage.pixel(x, y) & 0xFFFFFF) != 0;
    });
}

int32_t TCustomImageList::AddMasked(const TBitmap& image, TColor maskColor) {
    QImage pixels = image.ToImage();
    QRgb key = ToQColor(maskColor).rgb() & 0xFFFFFF;
    return AddImages(pixels, [&](int x, int y) { return (pixels.pixel(x, y) & 0xFFFFFF) == key; });
}

void TCustomImageList::Delete(int32_t index) {
    GetImage(index);
    images_.erase(images_.begin() + index);
}

const QImage& TCustomImageList::GetImage(int32_t index) const {
    if (index < 0 || index >= Count())
        throw rtl::EListError("List index out of bounds (" + rtl::IntToStr(index) + ")");
    return images_[index];
}

void TCustomImageList::Draw(TCanvas& canvas, int32_t x, int32_t y, int32_t index) const {
    if (index >= 0 && index < Count())
        canvas.DrawImage(Bounds(x, y, width_, height_), images_[index]);
}

void TCustomImageList::DrawBlended(TCanvas& canvas, int32_t x, int32_t y, int32_t index,
                                   TColor blendColor) const {
    if (index < 0 || index >= Count()) return;
    // Every opaque pixel half its own colour and half the blend colour.
    QImage blended = images_[index].copy();
    QColor c = ToQColor(blendColor);
    for (int py = 0; py < blended.height(); ++py)
        for (int px = 0; px < blended.width(); ++px) {
            QRgb p = blended.pixel(px, py);
            if (qAlpha(p) != 0)
                blended.setPixel(px, py,
                                 qRgba((qRed(p) + c.red()) / 2, (qGreen(p) + c.green()) / 2,
                                       (qBlue(p) + c.blue()) / 2, qAlpha(p)));
        }
    canvas.DrawImage(Bounds(x, y, width_, height_), blended);
}

bool TCustomImageList::GetBitmap(int32_t index, TBitmap& bitmap, TColor background) const {
    if (index < 0 || index >= Count()) return false;
    QImage image(width_, height_, QImage::Format_RGB32);
    image.fill(ToQColor(background));
    {
        QPainter p(&image);
        p.drawImage(0, 0, images_[index]);
    }
    bitmap.SetImage(image);
    return true;
}

} // namespace gui
