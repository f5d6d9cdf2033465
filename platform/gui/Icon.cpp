#include "Icon.h"

#include "platform/gui/QtImageFormats.h"

#include <QPainter>

namespace gui {

RTL_DEFINE_CLASS(TIcon, TEncodedGraphic);

TEncodedGraphic::Header TIcon::ReadHeader(const std::string& bytes) const {
    // The icon directory: reserved 0, type 1, the image count, then one
    // 16-byte entry per image starting with its width and height bytes
    // (0 meaning 256).
    auto le16 = [&](size_t at) {
        return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) |
                                     (static_cast<uint8_t>(bytes[at + 1]) << 8));
    };
    if (bytes.size() < 22 || le16(0) != 0 || le16(2) != 1 || le16(4) == 0 ||
        bytes.size() < 6 + 16u * le16(4))
        throw EInvalidGraphic("Icon image is not valid");
    int32_t width = static_cast<uint8_t>(bytes[6]), height = static_cast<uint8_t>(bytes[7]);
    return {width == 0 ? 256 : width, height == 0 ? 256 : height};
}

QImage TIcon::Decode(const std::string& bytes) const {
    return DecodeWithQt(bytes, "ICO");
}

std::string TIcon::Encode(const QImage& image) const {
    return EncodeWithQt(image, "ICO");
}

} // namespace gui
