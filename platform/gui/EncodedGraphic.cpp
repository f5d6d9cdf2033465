/*
 * Holds a picture as its encoded bytes and decodes them the first time the pixels are asked for.
 * New bytes go through SetBytes, which takes the size from the header and drops the earlier
 * pixels. Drawing goes through ToImage, while saving writes the bytes without decoding.
 */
#include "EncodedGraphic.h"

#include "platform/gui/Canvas.h"

#include <QImage>

namespace gui {

RTL_DEFINE_CLASS(TEncodedGraphic, TGraphic);

void TEncodedGraphic::SetBytes(std::string bytes) {
    if (bytes.empty()) {
        bytes_.clear();
        width_ = height_ = 0;
    } else {
        // Both checks come before any member changes, so a bad header or size leaves the old
        // picture whole.
        Header header = ReadHeader(bytes);
        CheckGraphicSize(header.Width, header.Height);
        bytes_ = std::move(bytes);
        width_ = header.Width;
        height_ = header.Height;
    }
    decoded_.reset();
    decodeFailed_ = false;
}

QImage TEncodedGraphic::ToImage() const {
    if (!decoded_ && !decodeFailed_ && !bytes_.empty()) {
        try {
            decoded_ = std::make_shared<const QImage>(Decode(bytes_));
        } catch (const EInvalidGraphic&) {
            // Remembered so that bytes that cannot be decoded are not tried again at each draw.
            decodeFailed_ = true;
        }
    }
    return decoded_ ? *decoded_ : QImage();
}

void TEncodedGraphic::Draw(TCanvas& canvas, const TRect& rect) const {
    QImage image = ToImage();
    if (!image.isNull()) canvas.DrawImage(rect, image);
}

void TEncodedGraphic::SaveToStream(rtl::TStream& stream) const {
    stream.WriteString(bytes_);
}

void TEncodedGraphic::LoadFromStream(rtl::TStream& stream) {
    SetBytes(ReadRest(stream));
}

void TEncodedGraphic::Assign(const rtl::TPersistent& Source) {
    if (&Source == this) return;
    if (Source.ClassType() == ClassType()) {
        auto& other = static_cast<const TEncodedGraphic&>(Source);
        bytes_ = other.bytes_;
        width_ = other.width_;
        height_ = other.height_;
        // The decoded image is const and shared, so the copy need not decode again.
        decoded_ = other.decoded_;
        decodeFailed_ = other.decodeFailed_;
        SetTransparent(other.GetTransparent());
        return;
    }
    if (auto* graphic = dynamic_cast<const TGraphic*>(&Source)) {
        QImage image = graphic->ToImage();
        SetBytes(image.isNull() ? std::string() : Encode(image));
        return;
    }
    TGraphic::Assign(Source);
}

} // namespace gui
