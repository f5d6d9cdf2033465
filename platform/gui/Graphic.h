// The base of every picture class: size, emptiness, transparency, drawing
// into a rectangle of a canvas, and the class's own stream form. Pictures
// read from documents are limited in size before anything is allocated for
// them.
#pragma once

#include "platform/gui/Types.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Streams.h"

#include <cstdint>
#include <string>
#include <vector>

// The Qt side of pictures (ToImage) is only named here: its callers (the GUI
// layer, tests and benchmarks) include Qt's headers themselves.
class QImage;

namespace gui {

class TCanvas;

// Picture data that cannot be read, or a picture too large to hold.
class EInvalidGraphic : public rtl::Exception {
    using rtl::Exception::Exception;
};

// The largest picture accepted: 16384 pixels a side and 256 MB of pixels.
constexpr int32_t kMaxGraphicSide = 16384;
constexpr int64_t kMaxGraphicBytes = 256ll << 20;
// Whether a picture of this size is accepted.
bool GraphicSizeAccepted(int64_t width, int64_t height);
// Raises EInvalidGraphic when a picture of this size is not accepted.
void CheckGraphicSize(int64_t width, int64_t height);

struct TPaletteEntry {
    uint8_t peRed = 0, peGreen = 0, peBlue = 0, peFlags = 0;
};
struct TLogPalette {
    std::vector<TPaletteEntry> Entries;
};

class TGraphic : public rtl::TPersistent {
public:
    RTL_DECLARE_CLASS;

    virtual int32_t GetWidth() const = 0;
    virtual int32_t GetHeight() const = 0;
    virtual bool Empty() const = 0;
    virtual bool GetTransparent() const { return transparent_; }
    virtual void SetTransparent(bool value) { transparent_ = value; }

    // Draws the picture stretched into the rectangle.
    virtual void Draw(TCanvas& canvas, const TRect& rect) const = 0;

    // The stream form: LoadFromStream reads from the stream's position to
    // its end and raises EInvalidGraphic for data it cannot use.
    virtual void SaveToStream(rtl::TStream& stream) const = 0;
    virtual void LoadFromStream(rtl::TStream& stream) = 0;
    void SaveToFile(const std::string& fileName) const;
    void LoadFromFile(const std::string& fileName);

    // The picture's pixels at its own size (transparent where it has none);
    // the Qt side, for the GUI layer and tests.
    virtual QImage ToImage() const;

    // Gives the picture a palette; False when the picture does not keep one.
    virtual bool SetPalette(const TLogPalette& /*palette*/) { return false; }

protected:
    // The rest of the stream, refusing more than a picture may hold.
    static std::string ReadRest(rtl::TStream& stream);

private:
    bool transparent_ = false;
};

// Registers TBitmap, TIcon, TMetafile, TJPEGImage and TPngImage with the
// class registry under their class names (once; later calls do nothing).
void RegisterGraphicClasses();

} // namespace gui
