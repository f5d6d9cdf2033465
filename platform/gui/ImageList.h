// An image list: equally sized images, each with its transparency, drawn by
// index plainly or blended half and half with a colour (the look of a
// selected image). Adding a bitmap wider than the list cuts it into images.
#pragma once

#include "platform/gui/Bitmap.h"
#include "platform/gui/Canvas.h"
#include "platform/rtl/Classes.h"

#include <functional>
#include <memory>

namespace gui {

class TCustomImageList : public rtl::TComponent {
public:
    TCustomImageList();
    ~TCustomImageList() override;

    RTL_DECLARE_CLASS;

    int32_t GetWidth() const { return width_; }
    int32_t GetHeight() const { return height_; }
    // Changing the image size empties the list.
    void SetSize(int32_t width, int32_t height);
    int32_t Count() const;
    // Changes with every change of the images, for those who keep what they
    // drew of them.
    uint32_t Revision() const { return revision_; }

    // The images of the bitmap (one per list width); a mask pixel that is
    // not black makes the image transparent there. Answers the index of the
    // first image added, -1 when none was.
    int32_t Add(const TBitmap& image, const TBitmap* mask = nullptr);
    // The same with every pixel of the mask colour transparent.
    int32_t AddMasked(const TBitmap& image, TColor maskColor);
    void Delete(int32_t index);
    void Clear();

    // Draws nothing for an index outside the list.
    void Draw(TCanvas& canvas, int32_t x, int32_t y, int32_t index) const;
    void DrawBlended(TCanvas& canvas, int32_t x, int32_t y, int32_t index, TColor blendColor) const;
    // The image on a bitmap of the list's size filled with `background`.
    bool GetBitmap(int32_t index, TBitmap& bitmap, TColor background = clWhite) const;

private:
    struct TImages;
    void CheckIndex(int32_t index) const; // EListError outside the list

    int32_t width_ = 16;
    int32_t height_ = 16;
    uint32_t revision_ = 0;
    std::unique_ptr<TImages> images_; // ARGB, width_ x height_
};

class TImageList : public TCustomImageList {
public:
    RTL_DECLARE_CLASS;
};

} // namespace gui
