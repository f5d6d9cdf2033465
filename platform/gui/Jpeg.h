// A JPEG picture on libjpeg-turbo: kept as the JPEG file's bytes, decoded
// for drawing, and compressed at CompressionQuality when assigned from
// other pictures.
#pragma once

#include "platform/gui/EncodedGraphic.h"

namespace gui {

enum TJPEGPixelFormat { jf24Bit, jf8Bit };

class TJPEGImage : public TEncodedGraphic {
public:
    RTL_DECLARE_CLASS;

    int32_t CompressionQuality = 90; // 1..100
    bool Grayscale = false;          // draw and compress in shades of grey
    TJPEGPixelFormat PixelFormat = jf24Bit;

protected:
    Header ReadHeader(const std::string& bytes) const override;
    QImage Decode(const std::string& bytes) const override;
    std::string Encode(const QImage& image) const override;
};

} // namespace gui
