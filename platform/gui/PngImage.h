// A PNG picture, kept as the PNG file's bytes and decoded for drawing; it
// is transparent where the file has an alpha channel.
#pragma once

#include "platform/gui/EncodedGraphic.h"

namespace gui {

class TPngImage : public TEncodedGraphic {
public:
    RTL_DECLARE_CLASS;

protected:
    Header ReadHeader(const std::string& bytes) const override;
    QImage Decode(const std::string& bytes) const override;
    std::string Encode(const QImage& image) const override;
};

} // namespace gui
