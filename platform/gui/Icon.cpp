#include "Icon.h"

#include "platform/gui/PngImage.h"
#include "platform/gui/QtImageFormats.h"

#include <QPainter>

namespace gui {

RTL_DEFINE_CLASS(TIcon, TEncodedGraphic);

TEncodedGraphic::Header TIcon::ReadHeader(const std::string& bytes) const {
    // The icon directory: reserved 0, type 1, the image count, then one
    // 16-byte entry per image starting with its width and height bytes
    // (0 meaning 256) and ending with its data's offset.
    auto le = [&](size_t at, int count) {
        uint32_t v = 0;
        for (int i = count - 1; i >= 0; --i)
            v = (v << 8) | static_cast<uint8_t>(bytes[at + i]);
        return v;
    };
    if (bytes.size() < 22 || le(0, 2) != 0 || le(2, 2) != 1 || le(4, 2) == 0 ||
        bytes.size() < 6 + 16u * le(4, 2))
        throw EInvalidGraphic("Icon image is not valid");
    // The first image is the one drawn. Stored as a PNG file, it decodes to
    // the size of that file, whatever its entry says: an entry of one pixel
    // may hold a PNG file of millions.
    const std::string_view first =
        std::string_view(bytes).substr(std::min<size_t>(le(18, 4), bytes.size()));
    if (first.starts_with(kPngSignature)) return TPngImage::ReadFileHeader(first);
    const int32_t width = static_cast<uint8_t>(bytes[6]), height = static_cast<uint8_t>(bytes[7]);
    return {width == 0 ? 256 : width, height == 0 ? 256 : height};
}

QImage TIcon::Decode(const std::string& bytes) const {
    return DecodeWithQt(bytes, "ICO");
}

std::string TIcon::Encode(const QImage& image) const {
    return EncodeWithQt(image, "ICO");
}

} // namespace gui
