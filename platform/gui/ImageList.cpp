/*
 * Keeps a row of equally sized images cut from wider strips, and draws them by index. Both ways of
 * adding turn their bitmap into a QImage and pass a transparency test to the same cutting routine.
 * Adding, deleting and clearing move a revision counter, so a change can be noticed by comparing
 * its value.
 */
#include "ImageList.h"

#include "platform/rtl/SysUtils.h"

#include <QPainter>
#include <vector>

namespace gui {

RTL_DEFINE_CLASS(TCustomImageList, rtl::TComponent);

RTL_DEFINE_CLASS(TImageList, TCustomImageList);

struct TCustomImageList::TImages {
    std::vector<QImage> List;

    // Cuts the strip into images of the list's size; a pixel is left
    // transparent where `transparentAt` says so.
    int32_t Add(int32_t width, int32_t height, const QImage& strip,
                const std::function<bool(int, int)>& transparentAt);
};

TCustomImageList::TCustomImageList() : images_(std::make_unique<TImages>()) {}

// Defined here because TImages is a complete type only from this file's definition on, and
// destroying it needs that.
TCustomImageList::~TCustomImageList() = default;

int32_t TCustomImageList::Count() const {
    return static_cast<int32_t>(images_->List.size());
}

void TCustomImageList::Clear() {
    images_->List.clear();
    ++revision_;
}

void TCustomImageList::SetSize(int32_t width, int32_t height) {
    CheckGraphicSize(width, height);
    // Stored images have the old size, so a real change of size drops them all; setting the same
    // size again keeps them.
    if (width != width_ || height != height_) {
        width_ = width;
        height_ = height;
        Clear();
    }
}

int32_t TCustomImageList::TImages::Add(int32_t width, int32_t height, const QImage& strip,
                                       const std::function<bool(int, int)>& transparentAt) {
    // Nothing is added when the strip is empty or narrower than one image, and -1 is the answer.
    if (strip.isNull() || width <= 0 || height <= 0 || strip.width() < width) return -1;
    int32_t first = static_cast<int32_t>(List.size());
    QImage source = strip.convertToFormat(QImage::Format_ARGB32);
    // Only whole images are cut: a strip 50 wide with width 16 gives images at 0, 16 and 32, and
    // the last 2 columns are left out.
    for (int left = 0; left + width <= source.width(); left += width) {
        QImage image(width, height, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        // Rows missing from a low strip stay transparent. Copied pixels become fully opaque
        // whatever alpha the strip had.
        for (int y = 0; y < std::min(height, source.height()); ++y)
            for (int x = 0; x < width; ++x)
                if (!transparentAt(left + x, y))
                    image.setPixel(x, y, source.pixel(left + x, y) | 0xFF000000u);
        List.push_back(image);
    }
    return first;
}

int32_t TCustomImageList::Add(const TBitmap& image, const TBitmap* mask) {
    QImage maskImage = mask ? mask->ToImage() : QImage();
    ++revision_;
    // A mask pixel that is not black makes the image pixel transparent; without a mask, or outside
    // it, the pixel is kept.
    return images_->Add(width_, height_, image.ToImage(), [&](int x, int y) {
        return maskImage.valid(x, y) && (maskImage.pixel(x, y) & 0xFFFFFF) != 0;
    });
}

int32_t TCustomImageList::AddMasked(const TBitmap& image, TColor maskColor) {
    QImage pixels = image.ToImage();
    // Alpha is masked off on both sides, so only red, green and blue decide the match.
    QRgb key = ToQColor(maskColor).rgb() & 0xFFFFFF;
    ++revision_;
    return images_->Add(width_, height_, pixels,
                        [&](int x, int y) { return (pixels.pixel(x, y) & 0xFFFFFF) == key; });
}

void TCustomImageList::Delete(int32_t index) {
    // Raises before anything changes. After the erase, later images move down by one index.
    CheckIndex(index);
    images_->List.erase(images_->List.begin() + index);
    ++revision_;
}

void TCustomImageList::CheckIndex(int32_t index) const {
    if (index < 0 || index >= Count())
        throw rtl::EListError("List index out of bounds (" + rtl::IntToStr(index) + ")");
}

void TCustomImageList::Draw(TCanvas& canvas, int32_t x, int32_t y, int32_t index) const {
    // Unlike Delete, a bad index is no error here: nothing is drawn.
    if (index >= 0 && index < Count())
        canvas.DrawImage(Bounds(x, y, width_, height_), images_->List[index]);
}

void TCustomImageList::DrawBlended(TCanvas& canvas, int32_t x, int32_t y, int32_t index,
                                   TColor blendColor) const {
    if (index < 0 || index >= Count()) return;
    // Every opaque pixel half its own colour and half the blend colour.
    QImage blended = images_->List[index].copy();
    QColor c = ToQColor(blendColor);
    for (int py = 0; py < blended.height(); ++py)
        for (int px = 0; px < blended.width(); ++px) {
            // Red 200 blended with red 100 gives 150. Alpha is kept and fully transparent pixels
            // are skipped, so the outline stays the same.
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
    // The format has no alpha: transparent places show the background colour in the result.
    QImage image(width_, height_, QImage::Format_RGB32);
    image.fill(ToQColor(background));
    {
        QPainter p(&image);
        p.drawImage(0, 0, images_->List[index]);
    }
    bitmap.SetImage(image);
    return true;
}

} // namespace gui
