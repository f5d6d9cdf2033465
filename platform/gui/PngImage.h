// A PNG picture, kept as the PNG file's bytes and decoded for drawing; it
// is transparent where the file has an alpha channel.
#pragma once

#include "platform/gui/EncodedGraphic.h"

#include <string_view>

namespace gui {

// The eight bytes every PNG file begins with.
inline constexpr std::string_view kPngSignature{"\x89PNG\r\n\x1a\n", 8};

class TPngImage : public TEncodedGraphic {
public:
    RTL_DECLARE_CLASS;

    // The size a PNG file's header gives, the size it decodes to; raises
    // EInvalidGraphic when the bytes are no PNG file or claim too much.
    static Header ReadFileHeader(std::string_view FileBytes);

protected:
    Header ReadHeader(const std::string& bytes) const override;
    QImage Decode(const std::string& bytes) const override;
    std::string Encode(const QImage& image) const override;
};

} // namespace gui
