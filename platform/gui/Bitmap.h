// A bitmap: pixels with a canvas to draw on, a pixel format, a transparent
// colour, and the BMP file form as its stream form. Bytes read from a
// stream are written back unchanged until the bitmap is changed.
#pragma once

#include "platform/gui/Canvas.h"
#include "platform/gui/Colors.h"
#include "platform/gui/Graphic.h"

#include <memory>
#include <optional>

namespace gui {

enum TPixelFormat {
    pfDevice,
    pf1bit,
    pf4bit,
    pf8bit,
    pf15bit,
    pf16bit,
    pf24bit,
    pf32bit,
    pfCustom
};
enum TTransparentMode { tmAuto, tmFixed };

class TBitmap : public TGraphic {
public:
    TBitmap();
    TBitmap(int32_t width, int32_t height);
    ~TBitmap() override;

    RTL_DECLARE_CLASS;

    int32_t GetWidth() const override;
    int32_t GetHeight() const override;
    // Resizing keeps the pixels of the common area; new pixels are white.
    void SetWidth(int32_t value) { SetSize(value, GetHeight()); }
    void SetHeight(int32_t value) { SetSize(GetWidth(), value); }
    void SetSize(int32_t width, int32_t height);
    bool Empty() const override;

    TPixelFormat GetPixelFormat() const { return pixelFormat_; }
    void SetPixelFormat(TPixelFormat value);
    TTransparentMode GetTransparentMode() const { return transparentMode_; }
    void SetTransparentMode(TTransparentMode value) { transparentMode_ = value; }
    // With tmAuto the colour of the bottom-left pixel.
    TColor GetTransparentColor() const;
    void SetTransparentColor(TColor value);

    // The canvas on the pixels; using it marks the bitmap changed.
    TCanvas& Canvas();
    // A copy of the pixels (Qt side: for the GUI layer and tests).
    QImage ToImage() const override;
    void SetImage(const QImage& image); // takes a copy of the pixels

    // Bytes from one row of the stream form to the next.
    int32_t ScanLineBytes() const;

    void Draw(TCanvas& canvas, const TRect& rect) const override;
    // The pixels copied into the rectangle as they are, ignoring transparency.
    void DrawOpaque(TCanvas& canvas, const TRect& rect) const;
    void SaveToStream(rtl::TStream& stream) const override;
    void LoadFromStream(rtl::TStream& stream) override;
    bool SetPalette(const TLogPalette& palette) override;

    // What a bitmap file's header says, read without decoding the pixels,
    // which loading does at once; raises EInvalidGraphic when the bytes are
    // no bitmap file or claim more than a picture may hold.
    struct TFileHeader {
        int32_t Width;
        int32_t Height;
        int BitsPerPixel;
    };
    static TFileHeader ReadFileHeader(const std::string& FileBytes);
    const std::optional<TLogPalette>& GetPalette() const { return palette_; }

    // From a bitmap: a copy. From another picture: a bitmap of its size,
    // white, with the picture drawn on it.
    void Assign(const rtl::TPersistent& Source) override;

private:
    void Changed() { streamBytes_.clear(); }
    int BitsPerPixel() const;
    // The pixels with the transparent colour cleared, as drawing shows
    // them: made again only when the pixels or the colour have changed,
    // since a picture is drawn at every paint and masking it takes as long
    // as it has pixels.
    struct TMasked;
    const QImage& Masked() const;

    std::unique_ptr<QImage> image_; // never null
    std::unique_ptr<TCanvas> canvas_;
    std::string streamBytes_; // the bytes read, while unchanged
    TPixelFormat pixelFormat_ = pfDevice;
    TTransparentMode transparentMode_ = tmAuto;
    TColor transparentColor_ = clDefault;
    std::optional<TLogPalette> palette_;
    mutable std::unique_ptr<TMasked> masked_;
};

} // namespace gui
