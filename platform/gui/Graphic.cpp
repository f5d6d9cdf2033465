/*
 * Holds what the picture classes share: a size limit, file access through each class's own stream
 * form, and a default rendering to QImage through Draw. The limit is checked before pixels or
 * stream bytes are allocated. Registering the concrete classes is a separate call.
 */
#include "Graphic.h"

#include "platform/gui/Bitmap.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/Icon.h"
#include "platform/gui/Jpeg.h"
#include "platform/gui/Metafile.h"
#include "platform/gui/PngImage.h"

#include <QImage>

namespace gui {

bool GraphicSizeAccepted(int64_t width, int64_t height) {
    // The sides are tested before the multiplication, so the product cannot overflow. 8192 x 8192
    // x 4 is exactly 256 MB and passes; 16384 x 16384 needs 1 GB and fails.
    return width >= 0 && height >= 0 && width <= kMaxGraphicSide && height <= kMaxGraphicSide &&
           width * height * 4 <= kMaxGraphicBytes;
}

void CheckGraphicSize(int64_t width, int64_t height) {
    if (!GraphicSizeAccepted(width, height))
        throw EInvalidGraphic("Picture is too large (" + std::to_string(width) + " x " +
                              std::to_string(height) + ")");
}

RTL_DEFINE_CLASS(TGraphic, rtl::TPersistent);

void TGraphic::SaveToFile(const std::string& fileName) const {
    rtl::TFileStream file(fileName, rtl::fmCreate);
    SaveToStream(file);
}

void TGraphic::LoadFromFile(const std::string& fileName) {
    rtl::TFileStream file(fileName, rtl::fmOpenRead | rtl::fmShareDenyWrite);
    LoadFromStream(file);
}

QImage TGraphic::ToImage() const {
    int32_t w = GetWidth(), h = GetHeight();
    if (Empty() || w <= 0 || h <= 0) return {};
    CheckGraphicSize(w, h);
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The block destroys the canvas before the image is returned.
        TCanvas canvas(&image);
        Draw(canvas, {0, 0, w, h});
    }
    return image;
}

std::string TGraphic::ReadRest(rtl::TStream& stream) {
    int64_t left = stream.GetSize() - stream.GetPosition();
    // A position past the end counts as nothing left and gives an empty string.
    if (left < 0) left = 0;
    if (left > kMaxGraphicBytes) throw EInvalidGraphic("Picture data is too large");
    std::string bytes(static_cast<size_t>(left), '\0');
    stream.ReadBuffer(bytes.data(), left);
    return bytes;
}

void RegisterGraphicClasses() {
    // The initialiser of a local static runs once, even when several threads call.
    static const bool once = [] {
        rtl::RegisterClass(TBitmap::StaticClass());
        rtl::RegisterClass(TIcon::StaticClass());
        rtl::RegisterClass(TMetafile::StaticClass());
        rtl::RegisterClass(TJPEGImage::StaticClass());
        rtl::RegisterClass(TPngImage::StaticClass());
        return true;
    }();
    (void)once;
}

} // namespace gui
