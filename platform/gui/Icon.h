// An icon, kept as the icon file's bytes; its size is that of the file's
// first image as it decodes (a PNG file's own size, else the size its
// directory entry gives), and it draws that image with its transparency.
#pragma once

#include "platform/gui/EncodedGraphic.h"

namespace gui {

class TIcon : public TEncodedGraphic {
public:
    TIcon() { SetTransparent(true); }
    RTL_DECLARE_CLASS;

protected:
    Header ReadHeader(const std::string& bytes) const override;
    QImage Decode(const std::string& bytes) const override;
    std::string Encode(const QImage& image) const override;
};

} // namespace gui
