/*
 * Keeps a bitmap as a 32-bit QImage and converts it to and from BMP file bytes. Code that replaces
 * the image first has an existing canvas release its painter, then gives it the image again and
 * calls Changed. Bytes kept from a loaded file are written back as they came, and a new file is
 * built from the pixels only when there are none. Transparent drawing uses a masked copy that is
 * reused while pixels and key colour stay the same.
 */
#include "Bitmap.h"

#include <QPainter>
#include <cstring>

namespace gui {

namespace {
constexpr int kFileHeaderSize = 14;
constexpr int kInfoHeaderSize = 40;

// The bytes go through uint8_t because a plain char may be signed, and 0xFF would then spread ones
// over the higher bits. The caller must make sure that four bytes are there from at onwards.
uint32_t Le32(const std::string& b, size_t at) {
    return static_cast<uint8_t>(b[at]) | (static_cast<uint8_t>(b[at + 1]) << 8) |
           (static_cast<uint8_t>(b[at + 2]) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24);
}
uint16_t Le16(const std::string& b, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) |
                                 (static_cast<uint8_t>(b[at + 1]) << 8));
}
void PutLe32(std::string& b, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void PutLe16(std::string& b, uint16_t v) {
    b.push_back(static_cast<char>(v & 0xFF));
    b.push_back(static_cast<char>(v >> 8));
}
} // namespace

// The masked copy together with the two things it was made from, which Masked() compares before
// reusing it.
struct TBitmap::TMasked {
    // The image's cacheKey, or -1 for a copy that must not be reused.
    int64_t PixelsKey;
    QRgb Colour;
    QImage Image;
};

// image_ always points to a QImage; an empty bitmap holds a null image, not a null pointer.
TBitmap::TBitmap() : image_(std::make_unique<QImage>()) {}

TBitmap::TBitmap(int32_t width, int32_t height) : TBitmap() {
    SetSize(width, height);
}

int32_t TBitmap::GetWidth() const {
    return image_->width();
}

int32_t TBitmap::GetHeight() const {
    return image_->height();
}

bool TBitmap::Empty() const {
    return image_->isNull();
}

TBitmap::~TBitmap() = default;

RTL_DEFINE_CLASS(TBitmap, TGraphic);

void TBitmap::SetSize(int32_t width, int32_t height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    // An unchanged size keeps the pixels and does not call Changed.
    if (width == GetWidth() && height == GetHeight()) return;
    CheckGraphicSize(width, height);
    if (canvas_) canvas_->ReleasePainter();
    QImage resized;
    if (width > 0 && height > 0) {
        resized = QImage(width, height, QImage::Format_RGB32);
        // The old picture is drawn at the top left over white: growing leaves white at the right
        // and bottom, shrinking crops there.
        resized.fill(Qt::white);
        if (!image_->isNull()) {
            QPainter p(&resized);
            p.drawImage(0, 0, *image_);
        }
    }
    *image_ = resized;
    if (canvas_) canvas_->SetDevice(image_.get());
    Changed();
}

void TBitmap::SetPixelFormat(TPixelFormat value) {
    if (value != pixelFormat_) {
        pixelFormat_ = value;
        Changed();
    }
}

TColor TBitmap::GetTransparentColor() const {
    // With a fixed colour, or without any pixels to sample, the stored colour counts, and
    // clDefault becomes clNone.
    if (transparentMode_ == tmFixed || image_->isNull())
        return transparentColor_ == clDefault ? clNone : transparentColor_;
    // In automatic mode the bottom-left pixel names the transparent colour.
    return FromQColor(QColor::fromRgb(image_->pixel(0, image_->height() - 1)));
}

void TBitmap::SetTransparentColor(TColor value) {
    transparentColor_ = value;
    // Setting clDefault is the way back to automatic mode.
    transparentMode_ = value == clDefault ? tmAuto : tmFixed;
}

TCanvas& TBitmap::Canvas() {
    if (!canvas_) canvas_ = std::make_unique<TCanvas>(image_.get());
    // Asking for the canvas already counts as a change, even if nothing is drawn on it.
    Changed();
    return *canvas_;
}

QImage TBitmap::ToImage() const {
    // A deep copy, so later drawing on the bitmap does not show in it.
    return image_->copy();
}

void TBitmap::SetImage(const QImage& image) {
    CheckGraphicSize(image.width(), image.height());
    if (canvas_) canvas_->ReleasePainter();
    *image_ = image.convertToFormat(QImage::Format_RGB32);
    if (canvas_) canvas_->SetDevice(image_.get());
    Changed();
}

int TBitmap::BitsPerPixel() const {
    switch (pixelFormat_) {
    case pf1bit:
        return 1;
    case pf4bit:
        return 4;
    case pf8bit:
        return 8;
    // 15-bit pixels are stored in two bytes each, like 16-bit ones.
    case pf15bit:
    case pf16bit:
        return 16;
    case pf32bit:
        return 32;
    default:
        return 24;
    }
}

int32_t TBitmap::ScanLineBytes() const {
    if (!streamBytes_.empty()) {
        int32_t width = static_cast<int32_t>(Le32(streamBytes_, 18));
        int bpp = Le16(streamBytes_, 28);
        return ((std::abs(width) * bpp + 31) / 32) * 4;
    }
    // The same depth and row size that SaveToStream uses when it builds a file: depths other than
    // pf32bit are written as 24 bits.
    int bpp = pixelFormat_ == pf32bit ? 32 : 24;
    return ((GetWidth() * bpp + 31) / 32) * 4;
}

void TBitmap::DrawOpaque(TCanvas& canvas, const TRect& rect) const {
    if (!image_->isNull()) canvas.DrawImage(rect, *image_);
}

void TBitmap::Draw(TCanvas& canvas, const TRect& rect) const {
    if (image_->isNull()) return;
    if (!GetTransparent()) {
        DrawOpaque(canvas, rect);
        return;
    }
    canvas.DrawImage(rect, Masked());
}

const QImage& TBitmap::Masked() const {
    // The alpha byte is dropped here and in the comparison below, since pixels of the opaque image
    // carry 0xFF there.
    const QRgb key = ToQColor(GetTransparentColor()).rgb() & 0xFFFFFF;
    // An image's key changes with its pixels, except while the bitmap's
    // own canvas keeps its painter open on them: what is masked then is
    // kept under no key.
    const int64_t pixels = canvas_ && canvas_->Painting() ? -1 : image_->cacheKey();
    if (masked_ && pixels != -1 && masked_->PixelsKey == pixels && masked_->Colour == key)
        return masked_->Image;
    masked_.reset(); // not held beside the new one
    QImage masked = image_->convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < masked.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(masked.scanLine(y));
        for (int x = 0; x < masked.width(); ++x)
            if ((line[x] & 0xFFFFFF) == key) line[x] = 0;
    }
    masked_ = std::make_unique<TMasked>(TMasked{pixels, key, std::move(masked)});
    return masked_->Image;
}

void TBitmap::SaveToStream(rtl::TStream& stream) const {
    if (!streamBytes_.empty()) {
        stream.WriteString(streamBytes_);
        return;
    }
    if (image_->isNull()) return;
    // A bottom-up BMP of 24 bits per pixel (32 for pf32bit).
    int bpp = pixelFormat_ == pf32bit ? 32 : 24;
    int32_t w = GetWidth(), h = GetHeight();
    // Rows are padded to whole groups of four bytes: 5 pixels at 24 bits are 120 bits or 15 bytes,
    // and (120 + 31) / 32 * 4 gives 16.
    uint32_t rowBytes = static_cast<uint32_t>(((w * bpp + 31) / 32) * 4);
    uint32_t imageSize = rowBytes * static_cast<uint32_t>(h);
    std::string out;
    out.reserve(kFileHeaderSize + kInfoHeaderSize + imageSize);
    out += "BM";
    // The whole file's size: two rows of 16 bytes make 14 + 40 + 32 = 86.
    PutLe32(out, kFileHeaderSize + kInfoHeaderSize + imageSize);
    PutLe32(out, 0);
    PutLe32(out, kFileHeaderSize + kInfoHeaderSize);
    PutLe32(out, kInfoHeaderSize);
    PutLe32(out, static_cast<uint32_t>(w));
    PutLe32(out, static_cast<uint32_t>(h));
    PutLe16(out, 1);
    PutLe16(out, static_cast<uint16_t>(bpp));
    PutLe32(out, 0); // uncompressed
    PutLe32(out, imageSize);
    PutLe32(out, 3780); // 96 pixels per inch, in pixels per metre
    PutLe32(out, 3780);
    PutLe32(out, 0);
    PutLe32(out, 0);
    // The height is written as a positive number, which in a BMP means that the bottom row comes
    // first.
    for (int y = h - 1; y >= 0; --y) {
        const auto* line = reinterpret_cast<const QRgb*>(image_->constScanLine(y));
        size_t start = out.size();
        for (int x = 0; x < w; ++x) {
            out.push_back(static_cast<char>(qBlue(line[x])));
            out.push_back(static_cast<char>(qGreen(line[x])));
            out.push_back(static_cast<char>(qRed(line[x])));
            if (bpp == 32) out.push_back(static_cast<char>(qAlpha(line[x])));
        }
        // Zeros fill the row up to rowBytes; a row of 15 pixel bytes gets one.
        out.append(rowBytes - (out.size() - start), '\0');
    }
    stream.WriteString(out);
}

TBitmap::TFileHeader TBitmap::ReadFileHeader(const std::string& FileBytes) {
    // 26 bytes are the file header plus the smallest info header, enough for each field read in
    // the 12-byte case below.
    if (FileBytes.size() < kFileHeaderSize + 12 || FileBytes[0] != 'B' || FileBytes[1] != 'M')
        throw EInvalidGraphic("Bitmap image is not valid");
    uint32_t headerSize = Le32(FileBytes, 14);
    int64_t width = 0, height = 0;
    int bpp = 0;
    if (headerSize == 12) {
        // The 12-byte header holds width and height as unsigned 16-bit numbers, so the depth sits
        // at 24 instead of 28.
        width = Le16(FileBytes, 18);
        height = Le16(FileBytes, 20);
        bpp = Le16(FileBytes, 24);
    } else if (headerSize >= kInfoHeaderSize && FileBytes.size() >= kFileHeaderSize + 40) {
        width = static_cast<int32_t>(Le32(FileBytes, 18));
        // A negative height marks a top-down file. It is widened to 64 bits before abs because
        // -2147483648 has no positive counterpart in 32 bits.
        height = std::abs(static_cast<int64_t>(static_cast<int32_t>(Le32(FileBytes, 22))));
        bpp = Le16(FileBytes, 28);
    } else {
        throw EInvalidGraphic("Bitmap image is not valid");
    }
    CheckGraphicSize(width, height);
    return {static_cast<int32_t>(width), static_cast<int32_t>(height), bpp};
}

void TBitmap::LoadFromStream(rtl::TStream& stream) {
    std::string bytes = ReadRest(stream);
    // Reading the header first applies the size check before Qt decodes any pixels. It and the
    // decoding both throw ahead of SetImage, so a bad file leaves the bitmap as it was.
    const int bpp = ReadFileHeader(bytes).BitsPerPixel;
    QImage image = QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()),
                                    static_cast<int>(bytes.size()), "BMP");
    if (image.isNull()) throw EInvalidGraphic("Bitmap image is not valid");
    SetImage(image);
    // SetImage turns the pixels into 32 bits, so the file's own depth is remembered here. A 16-bit
    // file becomes pf16bit, never pf15bit.
    switch (bpp) {
    case 1:
        pixelFormat_ = pf1bit;
        break;
    case 4:
        pixelFormat_ = pf4bit;
        break;
    case 8:
        pixelFormat_ = pf8bit;
        break;
    case 16:
        pixelFormat_ = pf16bit;
        break;
    case 32:
        pixelFormat_ = pf32bit;
        break;
    default:
        pixelFormat_ = pf24bit;
    }
    // Keeping the file lets SaveToStream write it back with its original depth and palette.
    streamBytes_ = std::move(bytes);
}

bool TBitmap::SetPalette(const TLogPalette& palette) {
    // The palette is only stored; the pixels are left alone.
    palette_ = palette;
    return true;
}

void TBitmap::Assign(const rtl::TPersistent& Source) {
    if (&Source == this) return;
    // Tested before TGraphic, because a bitmap is one too and would otherwise be redrawn, losing
    // its format, palette and file bytes.
    if (auto* bitmap = dynamic_cast<const TBitmap*>(&Source)) {
        SetImage(bitmap->image_->isNull() ? QImage() : bitmap->image_->copy());
        pixelFormat_ = bitmap->pixelFormat_;
        transparentMode_ = bitmap->transparentMode_;
        transparentColor_ = bitmap->transparentColor_;
        palette_ = bitmap->palette_;
        SetTransparent(bitmap->GetTransparent());
        // With the file bytes copied as well, the copy saves exactly what the source would.
        streamBytes_ = bitmap->streamBytes_;
        return;
    }
    if (auto* graphic = dynamic_cast<const TGraphic*>(&Source)) {
        // Negative sizes are clamped to 0. A zero side makes a null image, which skips the drawing
        // and leaves this bitmap empty.
        QImage image(std::max(graphic->GetWidth(), 0), std::max(graphic->GetHeight(), 0),
                     QImage::Format_RGB32);
        CheckGraphicSize(image.width(), image.height());
        if (!image.isNull()) {
            image.fill(Qt::white);
            // The canvas lives only in this block, so it is gone before SetImage reads the
            // finished picture.
            TCanvas canvas(&image);
            graphic->Draw(canvas, {0, 0, image.width(), image.height()});
        }
        SetImage(image);
        return;
    }
    TGraphic::Assign(Source);
}

} // namespace gui
