/*
 * Reads a PNG picture's size from its first 24 bytes without decoding it, and leaves decoding and
 * encoding to Qt.
 */
#include "PngImage.h"

#include "platform/gui/QtImageFormats.h"

#include <QPainter>

namespace gui {

RTL_DEFINE_CLASS(TPngImage, TEncodedGraphic);

TEncodedGraphic::Header TPngImage::ReadFileHeader(std::string_view bytes) {
    // The signature, then the IHDR chunk with width and height (big-endian).
    if (bytes.size() < 24 || !bytes.starts_with(kPngSignature) || bytes.substr(12, 4) != "IHDR")
        throw EInvalidGraphic("PNG picture is not valid");
    // The length check above covers the last read, bytes 20 to 23. The bytes 00 00 01 2C give 256
    // + 44 = 300.
    auto be32 = [&](size_t at) {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v = (v << 8) | static_cast<uint8_t>(bytes[at + i]);
        return v;
    };
    uint32_t width = be32(16), height = be32(20);
    // Checked while still unsigned: the casts below would turn values from 2^31 up negative.
    CheckGraphicSize(width, height);
    return {static_cast<int32_t>(width), static_cast<int32_t>(height)};
}

TEncodedGraphic::Header TPngImage::ReadHeader(const std::string& bytes) const {
    return ReadFileHeader(bytes);
}

QImage TPngImage::Decode(const std::string& bytes) const {
    return DecodeWithQt(bytes, "PNG");
}

std::string TPngImage::Encode(const QImage& image) const {
    return EncodeWithQt(image, "PNG");
}

} // namespace gui
