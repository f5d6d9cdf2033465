// A metafile (enhanced, or Windows metafile with the placeable header), kept
// as its bytes: its size comes from the header (hundredths of a millimetre,
// shown at the screen resolution), and drawing it plays its records into
// the rectangle. Records are checked when the metafile is loaded, so a
// metafile whose records are not valid is never held.
#pragma once

#include "platform/gui/Graphic.h"

#include <string>

namespace gui {

class TMetafile : public TGraphic {
public:
    RTL_DECLARE_CLASS;

    int32_t GetWidth() const override;
    int32_t GetHeight() const override;
    bool Empty() const override { return bytes_.empty(); }
    bool Enhanced() const { return enhanced_; }
    int32_t GetMMWidth() const { return mmWidth_; }
    int32_t GetMMHeight() const { return mmHeight_; }
    // Units per inch of a Windows metafile's placeable header (0 for an
    // enhanced one); setting it rewrites the header and its checksum.
    int32_t GetInch() const { return inch_; }
    void SetInch(int32_t value);
    const std::string& Bytes() const { return bytes_; }

    void Draw(TCanvas& canvas, const TRect& rect) const override;
    void SaveToStream(rtl::TStream& stream) const override;
    // Raises EInvalidGraphic unless the data starts with an enhanced
    // metafile header or a placeable header and its records are valid.
    void LoadFromStream(rtl::TStream& stream) override;
    void Assign(const rtl::TPersistent& Source) override;

private:
    void ReadHeader();
    void SetBytes(std::string bytes); // keeps the old bytes when the new are bad

    std::string bytes_;
    bool enhanced_ = false;
    int32_t mmWidth_ = 0;
    int32_t mmHeight_ = 0;
    int32_t inch_ = 0;
};

} // namespace gui
