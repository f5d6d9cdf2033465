#include "RPRTFPictureData.h"

#include "platform/gui/Bitmap.h"
#include "platform/gui/Icon.h"
#include "platform/gui/Jpeg.h"
#include "platform/gui/Metafile.h"
#include "platform/gui/PngImage.h"
#include "platform/rtl/SysUtils.h"
#include "richtext/model/RPFuncs.h"
#include "richtext/model/RPItem.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <tuple>

namespace richtext {

namespace {

constexpr int32_t kHundredthMMPerInch = 2540;
constexpr int32_t kTwipsPerInch = 1440;

uint32_t Le32(std::string_view b, size_t at) {
    return static_cast<uint8_t>(b[at]) | (static_cast<uint8_t>(b[at + 1]) << 8) |
           (static_cast<uint8_t>(b[at + 2]) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24);
}
uint16_t Le16(std::string_view b, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) |
                                 (static_cast<uint8_t>(b[at + 1]) << 8));
}
void Put16(std::string& b, uint32_t v) {
    b.push_back(static_cast<char>(v & 0xFF));
    b.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void Put32(std::string& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

[[noreturn]] void Invalid(const char* what) {
    throw gui::EInvalidGraphic(what);
}

void LoadGraphic(gui::TGraphic& graphic, std::string bytes) {
    rtl::TMemoryStream stream(std::move(bytes));
    graphic.LoadFromStream(stream);
}

// A size scaled down, keeping its proportions, until a picture of it is
// accepted; negative sides become 0.
std::pair<int64_t, int64_t> FitSize(int64_t width, int64_t height) {
    width = std::max<int64_t>(width, 0);
    height = std::max<int64_t>(height, 0);
    while (width > gui::kMaxGraphicSide || height > gui::kMaxGraphicSide ||
           width * height * 4 > gui::kMaxGraphicBytes) {
        width /= 2;
        height /= 2;
    }
    return {width, height};
}

// ---- bitmaps ----

// The file header of a bitmap file of that size whose bits start at offset.
std::string BitmapFileHeader(size_t fileSize, size_t bitsOffset) {
    std::string header = "BM";
    Put32(header, static_cast<uint32_t>(fileSize));
    Put32(header, 0);
    Put32(header, static_cast<uint32_t>(bitsOffset));
    return header;
}

// The bitmap file of a device-independent bitmap (info header, colours,
// bits): the bits start after the info header, its colour masks and its
// colour table.
std::string BitmapFileOfDIB(std::string_view dib) {
    if (dib.size() < 12) Invalid("Bitmap image is not valid");
    const uint32_t headerSize = Le32(dib, 0);
    uint64_t colors = 0, entrySize = 4, masks = 0;
    if (headerSize == 12) {
        const uint16_t bpp = Le16(dib, 10);
        colors = bpp <= 8 ? 1u << bpp : 0;
        entrySize = 3;
    } else if (headerSize >= 40 && headerSize <= dib.size()) {
        const uint16_t bpp = Le16(dib, 14);
        const uint32_t compression = Le32(dib, 16);
        const uint32_t used = Le32(dib, 32);
        colors = used != 0 ? used : bpp <= 8 ? 1u << bpp : 0;
        if (headerSize == 40 && compression == 3) masks = 12; // BI_BITFIELDS
        if (headerSize == 40 && compression == 6) masks = 16; // BI_ALPHABITFIELDS
    } else {
        Invalid("Bitmap image is not valid");
    }
    const uint64_t offset = kBitmapFileHeaderSize + headerSize + masks + colors * entrySize;
    if (offset > kBitmapFileHeaderSize + dib.size()) Invalid("Bitmap image is not valid");
    return BitmapFileHeader(kBitmapFileHeaderSize + dib.size(), offset) + std::string(dib);
}

// The sixteen colours of the standard display palette.
constexpr std::array<uint32_t, 16> kStandardColors = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

// The bitmap file of device-dependent bits ("wbitmap"): rows of WidthBytes
// from the top, one plane; 1-bit pictures are black and white, 4-bit ones
// use the standard display colours and 8-bit ones shades of grey.
std::string BitmapFileOfDDB(const TRPRTFPicture& picture, std::string_view bits) {
    const int64_t width = picture.Width, height = picture.Height, bpp = picture.BitsPerPixel;
    if (picture.Planes != 1 ||
        (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32))
        Invalid("Bitmap image is not valid");
    if (width <= 0 || height <= 0) Invalid("Bitmap image is not valid");
    gui::CheckGraphicSize(width, height);
    const int64_t rowBytes = picture.WidthBytes;
    if (rowBytes < (width * bpp + 7) / 8 || static_cast<int64_t>(bits.size()) < rowBytes * height)
        Invalid("Bitmap data is shorter than its size");

    std::string palette;
    if (bpp <= 8) {
        const int32_t count = 1 << bpp;
        for (int32_t i = 0; i < count; ++i) {
            uint32_t rgb = bpp == 1   ? (i ? 0xFFFFFF : 0)
                           : bpp == 4 ? kStandardColors[i]
                                      : static_cast<uint32_t>(i * 0x010101);
            Put32(palette, rgb); // blue, green, red, reserved
        }
    }
    const int64_t stride = (width * bpp + 31) / 32 * 4;
    const size_t bitsOffset = kBitmapFileHeaderSize + 40 + palette.size();
    std::string file = BitmapFileHeader(bitsOffset + stride * height, bitsOffset);
    Put32(file, 40);
    Put32(file, static_cast<uint32_t>(width));
    Put32(file, static_cast<uint32_t>(height));
    Put16(file, 1);
    Put16(file, static_cast<uint32_t>(bpp));
    for (int i = 0; i < 6; ++i) // no compression, sizes, resolutions, colour counts
        Put32(file, 0);
    file += palette;
    // Bitmap files hold their rows from the bottom.
    const int64_t copied = std::min(rowBytes, stride);
    for (int64_t row = height - 1; row >= 0; --row) {
        file.append(bits.substr(row * rowBytes, copied));
        file.append(stride - copied, '\0');
    }
    return file;
}

// ---- Windows metafiles ----

constexpr uint16_t kStretchDIB = 0x0F43;
constexpr uint16_t kSetDIBToDevice = 0x0D33;

// The records that may stand around a single bitmap: window and viewport
// set-up, mapping and stretch modes, colours, saved states, object and
// palette selection, comments and clipping.
bool IsFramingRecord(uint16_t function) {
    switch (function) {
    case 0x020B: // SETWINDOWORG
    case 0x020C: // SETWINDOWEXT
    case 0x020E: // SETVIEWPORTEXT
    case 0x0103: // SETMAPMODE
    case 0x0107: // SETSTRETCHBLTMODE
    case 0x0209: // SETTEXTCOLOR
    case 0x0201: // SETBKCOLOR
    case 0x001E: // SAVEDC
    case 0x0127: // RESTOREDC
    case 0x012D: // SELECTOBJECT
    case 0x0234: // SELECTPALETTE
    case 0x0626: // ESCAPE (comments)
    case 0x012C: // SELECTCLIPREGION
        return true;
    default:
        return false;
    }
}

// Checks the 18-byte header of a Windows metafile without its placeable
// header; answers where the records start.
size_t CheckWindowsMetafile(std::string_view wmf) {
    if (wmf.size() < 18) Invalid("Invalid metafile");
    const uint16_t type = Le16(wmf, 0), headerWords = Le16(wmf, 2), version = Le16(wmf, 4);
    if ((type != 1 && type != 2) || headerWords != 9 || (version != 0x0100 && version != 0x0300))
        Invalid("Invalid metafile");
    return 18;
}

// The bitmap of a metafile that draws exactly one bitmap and otherwise only
// sets up the drawing; nullptr for any other metafile, and for records
// whose sizes do not fit the data.
std::unique_ptr<gui::TBitmap> SingleBitmapOf(std::string_view wmf, size_t at) {
    std::string_view dib;
    while (at + 6 <= wmf.size()) {
        const uint64_t size = uint64_t(Le32(wmf, at)) * 2;
        const uint16_t function = Le16(wmf, at + 4);
        if (size < 6 || size > wmf.size() - at) return nullptr;
        if (function == 0) break; // EOF
        if (function == kStretchDIB || function == kSetDIBToDevice) {
            const size_t usageAt = function == kStretchDIB ? 10 : 6;
            const size_t dibAt = function == kStretchDIB ? 28 : 24;
            // A second bitmap, a bitmap of palette indexes or one too short.
            if (!dib.empty() || size < dibAt || Le16(wmf, at + usageAt) != 0) return nullptr;
            dib = wmf.substr(at + dibAt, size - dibAt);
            if (dib.empty()) return nullptr;
        } else if (!IsFramingRecord(function)) {
            return nullptr;
        }
        at += size;
    }
    if (dib.empty()) return nullptr;
    try {
        auto bitmap = std::make_unique<gui::TBitmap>();
        LoadGraphic(*bitmap, BitmapFileOfDIB(dib));
        return bitmap;
    } catch (const gui::EInvalidGraphic&) {
        return nullptr;
    }
}

// The metafile with a placeable header whose frame is Width x Height
// hundredths of a millimetre.
std::string PlaceableMetafile(std::string_view wmf, int32_t width, int32_t height,
                              int32_t pixelsPerInch) {
    int64_t w = std::max(width, 0), h = std::max(height, 0);
    int32_t inch = kHundredthMMPerInch;
    if (w > 0x7FFF || h > 0x7FFF) {
        // Too large for the header's 16-bit fields: pixels at the
        // resolution, scaled down to a size a picture may have.
        std::tie(w, h) = FitSize(w * pixelsPerInch / kHundredthMMPerInch,
                                 h * pixelsPerInch / kHundredthMMPerInch);
        inch = pixelsPerInch;
    }
    std::string header;
    Put32(header, 0x9AC6CDD7);
    Put16(header, 0);
    for (int64_t v : {int64_t(0), int64_t(0), w, h}) // the frame
        Put16(header, static_cast<uint32_t>(v));
    Put16(header, static_cast<uint32_t>(inch));
    Put32(header, 0);
    uint16_t sum = 0;
    for (size_t i = 0; i < header.size(); i += 2)
        sum ^= Le16(header, i);
    Put16(header, sum);
    return header + std::string(wmf);
}

} // namespace

std::unique_ptr<gui::TGraphic> TRPRTFPicture::Decode(int32_t PixelsPerInch,
                                                     bool ExtractMetafileBitmaps) {
    const int32_t ppi = PixelsPerInch > 0 ? PixelsPerInch : 96;
    std::string bytes = Data.DataString();
    std::unique_ptr<gui::TGraphic> graphic;
    switch (PicType) {
    case rtf_pict_EMF:
        graphic = std::make_unique<gui::TMetafile>();
        LoadGraphic(*graphic, std::move(bytes));
        break;
    case rtf_pict_PNG:
        if (RPPngGraphicClass && (graphic = RPCreateGraphic(RPPngGraphicClass)))
            LoadGraphic(*graphic, std::move(bytes));
        break;
    case rtf_pict_JPEG:
        graphic = std::make_unique<gui::TJPEGImage>();
        LoadGraphic(*graphic, std::move(bytes));
        break;
    case rtf_pict_WMF: {
        const size_t records = CheckWindowsMetafile(bytes);
        if (Width > 0 && Height > 0) {
            DisplayWidth =
                static_cast<int32_t>(rtl::Round(Width * double(ppi) / kHundredthMMPerInch));
            DisplayHeight =
                static_cast<int32_t>(rtl::Round(Height * double(ppi) / kHundredthMMPerInch));
        }
        if (ExtractMetafileBitmaps) graphic = SingleBitmapOf(bytes, records);
        if (!graphic) {
            graphic = std::make_unique<gui::TMetafile>();
            LoadGraphic(*graphic, PlaceableMetafile(bytes, Width, Height, ppi));
        }
        break;
    }
    case rtf_pict_DIB: {
        // The data gets its file header in the room left before it.
        const std::string_view dib =
            std::string_view(bytes).substr(std::min<size_t>(bytes.size(), kBitmapFileHeaderSize));
        std::string file = BitmapFileOfDIB(dib);
        Data.Clear();
        Data.WriteString(file);
        graphic = std::make_unique<gui::TBitmap>();
        LoadGraphic(*graphic, std::move(file));
        break;
    }
    case rtf_pict_DDB:
        graphic = std::make_unique<gui::TBitmap>();
        LoadGraphic(*graphic, BitmapFileOfDDB(*this, bytes));
        break;
    case rtf_pict_MacPict:
    case rtf_pict_PmMetafile:
        break;
    }
    if (GoalWidth != 0 && GoalHeight != 0) {
        DisplayWidth = static_cast<int32_t>(rtl::Round(GoalWidth * double(ppi) / kTwipsPerInch));
        DisplayHeight = static_cast<int32_t>(rtl::Round(GoalHeight * double(ppi) / kTwipsPerInch));
    }
    auto [w, h] = FitSize(DisplayWidth, DisplayHeight);
    DisplayWidth = static_cast<int32_t>(w);
    DisplayHeight = static_cast<int32_t>(h);
    Data.SetPosition(0);
    return graphic;
}

std::unique_ptr<gui::TGraphic> RPLoadGraphicFile(const std::string& FileName, int64_t MaxBytes) {
    try {
        rtl::TFileStream file(FileName, rtl::fmOpenRead | rtl::fmShareDenyNone);
        const int64_t size = file.GetSize();
        if (size > MaxBytes) return nullptr;
        std::string bytes(static_cast<size_t>(size), '\0');
        file.ReadBuffer(bytes.data(), size);
        const rtl::TPersistentClass graphicClass = RPRTFGraphicClassOf(bytes);
        std::unique_ptr<gui::TGraphic> graphic =
            graphicClass ? RPCreateGraphic(graphicClass) : nullptr;
        if (!graphic) return nullptr;
        rtl::TMemoryStream stream(std::move(bytes));
        graphic->LoadFromStream(stream);
        return graphic;
    } catch (const std::exception&) {
        return nullptr; // a file that cannot be read gives no picture
    }
}

rtl::TPersistentClass RPRTFGraphicClassOf(const std::string& Bytes) {
    const std::string_view b = Bytes;
    if (b.starts_with("BM")) return gui::TBitmap::StaticClass();
    if (b.starts_with("\xFF\xD8")) return gui::TJPEGImage::StaticClass();
    if (b.starts_with("\x89PNG")) return gui::TPngImage::StaticClass();
    if (b.size() >= 4 && Le32(b, 0) == 0x00010000) return gui::TIcon::StaticClass();
    if (b.size() >= 44 && Le32(b, 0) == 1 && Le32(b, 40) == 0x464D4520)
        return gui::TMetafile::StaticClass();
    if (b.size() >= 4 && Le32(b, 0) == 0x9AC6CDD7) return gui::TMetafile::StaticClass();
    return nullptr;
}

} // namespace richtext
