#include "PngImage.h"

#include "platform/gui/QtImageFormats.h"

#include <QPainter>

namespace gui {

RTL_DEFINE_CLASS(TPngImage, TEncodedGraphic);

TEncodedGraphic::Header TPngImage::ReadHeader(const std::string& bytes) const {
    // The signature, then the IHDR chunk with width and height (big-endian).
    static const char signature[] = "\x89PNG\r\n\x1a\n";
    if (bytes.size() < 24 || bytes.compare(0, 8, signature, 8) != 0 ||
        bytes.compare(12, 4, "IHDR") != 0)
        throw EInvalidGraphic("PNG picture is not valid");
    auto be32 = [&](size_t at) {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v = (v << 8) | static_cast<uint8_t>(bytes[at + i]);
        return v;
    };
    uint32_t width = be32(16), height = be32(20);
    CheckGraphicSize(width, height);
    return {static_cast<int32_t>(width), static_cast<int32_t>(height)};
}

QImage TPngImage::Decode(const std::string& bytes) const {
    return DecodeWithQt(bytes, "PNG");
}

std::string TPngImage::Encode(const QImage& image) const {
    return EncodeWithQt(image, "PNG");
}

} // namespace gui
