/*
 * Keeps a metafile as raw bytes and derives its size from the header. New bytes enter through
 * SetBytes, where ReadHeader checks them and plays them once without a canvas; Draw later plays
 * the same bytes onto a real one. SetInch edits a copy and passes it through the same check, while
 * Assign takes over fields another metafile has already checked.
 */
#include "Metafile.h"

#include "platform/gui/Canvas.h"
#include "platform/gui/MetafilePlayer.h"
#include "platform/gui/Screen.h"
#include "platform/rtl/SysUtils.h"

#include <QPainter>

namespace gui {

namespace {
constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr uint32_t kEmfSignature = 0x464D4520; // " EMF"
constexpr int32_t kHundredthMMPerInch = 2540;

// The caller must have checked that four bytes exist at the offset. Each goes through uint8_t
// because a signed char would spread its sign over the higher bytes: D7 CD C6 9A reads as
// 0x9AC6CDD7.
uint32_t Le32(const std::string& b, size_t at) {
    return static_cast<uint8_t>(b[at]) | (static_cast<uint8_t>(b[at + 1]) << 8) |
           (static_cast<uint8_t>(b[at + 2]) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24);
}
// Signed, so FF FF is -1 and a bounding box may start left of or above zero.
int32_t Le16(const std::string& b, size_t at) {
    return static_cast<int16_t>(static_cast<uint8_t>(b[at]) |
                                (static_cast<uint8_t>(b[at + 1]) << 8));
}
} // namespace

RTL_DEFINE_CLASS(TMetafile, TGraphic);

int32_t TMetafile::GetWidth() const {
    return rtl::MulDiv(mmWidth_, ScreenPixelsPerInch(), kHundredthMMPerInch);
}

int32_t TMetafile::GetHeight() const {
    return rtl::MulDiv(mmHeight_, ScreenPixelsPerInch(), kHundredthMMPerInch);
}

void TMetafile::ReadHeader() {
    const std::string& b = bytes_;
    bool enhanced = false;
    int32_t inch = 0, mmWidth = 0, mmHeight = 0;
    if (b.size() >= 88 && Le32(b, 0) == 1 && Le32(b, 40) == kEmfSignature) {
        // EMR_HEADER: the frame rectangle in hundredths of a millimetre.
        enhanced = true;
        // Subtracted unsigned, so extreme coordinates wrap instead of overflowing a signed
        // integer; a wrapped negative result is refused below.
        mmWidth = static_cast<int32_t>(Le32(b, 32) - Le32(b, 24));
        mmHeight = static_cast<int32_t>(Le32(b, 36) - Le32(b, 28));
    } else if (b.size() >= 22 + 18 && Le32(b, 0) == kPlaceableKey) {
        // The placeable header: bounding box in metafile units and the
        // units per inch.
        inch = static_cast<uint16_t>(Le16(b, 14));
        int32_t w = Le16(b, 10) - Le16(b, 6), h = Le16(b, 12) - Le16(b, 8);
        // A box 2880 units wide at 1440 per inch gives 5080 hundredths of a millimetre, which is
        // 192 pixels on a 96 per inch screen.
        mmWidth = inch > 0 ? rtl::MulDiv(w, kHundredthMMPerInch, inch) : 0;
        mmHeight = inch > 0 ? rtl::MulDiv(h, kHundredthMMPerInch, inch) : 0;
    } else {
        throw EInvalidGraphic("Metafile is not valid");
    }
    if (mmWidth < 0 || mmHeight < 0 || !PlayMetafile(nullptr, {0, 0, 100, 100}, b, enhanced))
        throw EInvalidGraphic("Metafile is not valid");
    CheckGraphicSize(rtl::MulDiv(mmWidth, ScreenPixelsPerInch(), kHundredthMMPerInch),
                     rtl::MulDiv(mmHeight, ScreenPixelsPerInch(), kHundredthMMPerInch));
    // Fields are assigned only after the last check that can throw, so a refused header leaves the
    // old values whole.
    enhanced_ = enhanced;
    inch_ = inch;
    mmWidth_ = mmWidth;
    mmHeight_ = mmHeight;
}

void TMetafile::SetInch(int32_t value) {
    // Non-empty bytes that are not enhanced have passed the placeable check, so offsets up to 21
    // exist.
    if (enhanced_ || bytes_.empty() || value <= 0 || value > 0xFFFF) return;
    std::string bytes = bytes_;
    bytes[14] = static_cast<char>(value & 0xFF);
    bytes[15] = static_cast<char>(value >> 8);
    // The checksum is the XOR of the ten 16-bit words before it.
    uint16_t sum = 0;
    for (size_t i = 0; i < 20; i += 2)
        sum ^= static_cast<uint16_t>(Le16(bytes, i));
    bytes[20] = static_cast<char>(sum & 0xFF);
    bytes[21] = static_cast<char>(sum >> 8);
    SetBytes(std::move(bytes));
}

void TMetafile::SetBytes(std::string bytes) {
    // After the swap the parameter holds the old bytes, ready to be swapped back if ReadHeader
    // throws.
    std::swap(bytes, bytes_);
    try {
        ReadHeader();
    } catch (...) {
        std::swap(bytes, bytes_);
        throw;
    }
}

void TMetafile::Draw(TCanvas& canvas, const TRect& rect) const {
    if (bytes_.empty() || rect.IsEmpty() || PlayMetafile(&canvas, rect, bytes_, enhanced_)) return;
    // Records checked when loaded do not fail here; should they, a light
    // frame with a cross marks the picture.
    QPainter& p = canvas.Painter();
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(QColor(160, 160, 160), 1));
    p.setBrush(QColor(240, 240, 240));
    // A one pixel outline reaches one pixel past the given size, so both sides are shortened to
    // stay inside the rectangle.
    QRect r(rect.Left, rect.Top, rect.Width() - 1, rect.Height() - 1);
    p.drawRect(r);
    p.drawLine(r.topLeft(), r.bottomRight());
    p.drawLine(r.bottomLeft(), r.topRight());
    p.restore();
}

void TMetafile::SaveToStream(rtl::TStream& stream) const {
    stream.WriteString(bytes_);
}

void TMetafile::LoadFromStream(rtl::TStream& stream) {
    SetBytes(ReadRest(stream));
}

void TMetafile::Assign(const rtl::TPersistent& Source) {
    if (auto* other = dynamic_cast<const TMetafile*>(&Source)) {
        bytes_ = other->bytes_;
        enhanced_ = other->enhanced_;
        mmWidth_ = other->mmWidth_;
        mmHeight_ = other->mmHeight_;
        inch_ = other->inch_;
        return;
    }
    TGraphic::Assign(Source);
}

} // namespace gui
