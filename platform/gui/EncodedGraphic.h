// The shared part of pictures kept in their file format (JPEG, PNG, icons):
// the stream form is the file's bytes, kept unchanged; the size comes from
// the file's header; the pixels are decoded when first drawn.
#pragma once

#include "platform/gui/Graphic.h"

#include <memory>
#include <string>

namespace gui {

class TEncodedGraphic : public TGraphic {
public:
    RTL_DECLARE_CLASS;

    int32_t GetWidth() const override { return width_; }
    int32_t GetHeight() const override { return height_; }
    bool Empty() const override { return bytes_.empty(); }
    const std::string& Bytes() const { return bytes_; }

    void Draw(TCanvas& canvas, const TRect& rect) const override;
    void SaveToStream(rtl::TStream& stream) const override;
    void LoadFromStream(rtl::TStream& stream) override;
    QImage ToImage() const override;

    // From the same class: its bytes. From any other picture: its pixels
    // encoded in this class's format.
    void Assign(const rtl::TPersistent& Source) override;

protected:
    struct Header {
        int32_t Width;
        int32_t Height;
    };
    // The size from the file's header; raises EInvalidGraphic.
    virtual Header ReadHeader(const std::string& bytes) const = 0;
    // The pixels; raises EInvalidGraphic.
    virtual QImage Decode(const std::string& bytes) const = 0;
    virtual std::string Encode(const QImage& image) const = 0;

    void SetBytes(std::string bytes); // checks the header and the size
    void Changed() { decoded_.reset(); }

private:
    std::string bytes_;
    int32_t width_ = 0;
    int32_t height_ = 0;
    mutable std::shared_ptr<const QImage> decoded_; // none until decoded
    mutable bool decodeFailed_ = false;
};

} // namespace gui
