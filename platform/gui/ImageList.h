// An image list: equally sized images, each with its transparency, drawn by
// index plainly or blended half and half with a colour (the look of a
// selected image). Adding a bitmap wider than the list cuts it into images.
#pragma once

#include "platform/gui/Bitmap.h"
#include "platform/gui/Canvas.h"
#include "platform/rtl/Classes.h"

#include <QImage>
#include <vector>

namespace gui {

class TCustomImageList : public rtl::TComponent {
public:
    static rtl::TPersistentClass StaticClass();
    rtl::TPersistentClass ClassType() const override { return StaticClass(); }

    int32_t GetWidth() const { return width_; }
    int32_t GetHeight() const { return height_; }
    // Changing the image size empties the list.
    void SetSize(int32_t width, int32_t height);
    int32_t Count() const { return static_cast<int32_t>(images_.size()); }

    // The images of the bitmap (one per list width); a mask pixel that is
    // not black makes the image transparent there. Answers the index of the
    // first image added, -1 when none was.
    int32_t Add(const TBitmap& image, const TBitmap* mask = nullptr);
    // The same with every pixel of the mask colour transparent.
    int32_t AddMasked(const TBitmap& image, TColor maskColor);
    void Delete(int32_t index);
    void Clear() { images_.clear(); }

    // Draws nothing for an index outside the list.
    void Draw(TCanvas& canvas, int32_t x, int32_t y, int32_t index) const;
    void DrawBlended(TCanvas& canvas, int32_t x, int32_t y, int32_t index, TColor blendColor) const;
    // The image on a bitmap of the list's size filled with `background`.
    bool GetBitmap(int32_t index, TBitmap& bitmap, TColor background = clWhite) const;
    const QImage& GetImage(int32_t index) const; // EListError outside the list

private:
    int32_t AddImages(const QImage& strip, const std::function<bool(int, int)>& transparentAt);

    int32_t width_ = 16;
    int32_t height_ = 16;
    std::vector<QImage> images_; // ARGB, width_ x height_
};

class TImageList : public TCustomImageList {
public:
    static rtl::TPersistentClass StaticClass();
    rtl::TPersistentClass ClassType() const override { return StaticClass(); }
};

} // namespace gui
