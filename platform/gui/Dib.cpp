#include "Dib.h"

#include <algorithm>
#include <cstdlib>

namespace gui {

namespace {
constexpr size_t kFileHeader = 14;

uint32_t Le(std::string_view b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | static_cast<uint8_t>(b[at + i]);
    return v;
}

// A signed 32-bit size of the header, made positive (rows may run either way).
uint64_t Side(std::string_view b, size_t at) {
    return static_cast<uint64_t>(
        std::abs(static_cast<int64_t>(static_cast<int32_t>(Le(b, at, 4)))));
}

std::string StreamBytes(const TBitmap& bitmap) {
    rtl::TMemoryStream s;
    bitmap.SaveToStream(s);
    return s.DataString();
}

// The header and colour table, and the bits, of a bitmap file.
TDib Split(const std::string& file) {
    if (file.size() < kFileHeader) return {};
    const size_t bitsAt = std::clamp<size_t>(Le(file, 10, 4), kFileHeader, file.size());
    return {file.substr(kFileHeader, bitsAt - kFileHeader), file.substr(bitsAt)};
}
} // namespace

TDib DibOf(const TBitmap& bitmap) {
    TDib dib = Split(StreamBytes(bitmap));
    // A packed DIB keeps no offset of its bits: readers look for them right
    // after the header and its colour table. A file read with its bits
    // elsewhere (a header claiming colours it does not list, a gap) gives
    // a DIB made again from its pixels.
    if (!dib.Info.empty() && DibInfoSize(dib.Info + dib.Bits) != dib.Info.size()) {
        TBitmap pixels;
        pixels.SetImage(bitmap.ToImage());
        dib = Split(StreamBytes(pixels));
    }
    return dib;
}

size_t DibInfoSize(std::string_view packed) {
    if (packed.size() < 12) return 0;
    const uint32_t headerSize = Le(packed, 0, 4);
    uint64_t size = 0;
    if (headerSize == 12) {
        const uint32_t bpp = Le(packed, 10, 2);
        size = 12 + (bpp <= 8 ? 3ull << bpp : 0);
    } else if (headerSize >= 40 && headerSize <= 124 && packed.size() >= 40) {
        const uint32_t bpp = Le(packed, 14, 2), compression = Le(packed, 16, 4);
        uint64_t colours = Le(packed, 32, 4);
        if (colours == 0 && bpp <= 8) colours = 1ull << bpp;
        if (colours > 256 && bpp <= 8) return 0;
        size = headerSize + 4 * colours;
        if (headerSize == 40 && compression == 3) size += 12; // the three bit masks
    } else {
        return 0;
    }
    return size <= packed.size() ? static_cast<size_t>(size) : 0;
}

uint64_t DibPixels(std::string_view packed) {
    if (DibInfoSize(packed) == 0) return 0;
    if (Le(packed, 0, 4) == 12) return uint64_t{Le(packed, 4, 2)} * Le(packed, 6, 2);
    return Side(packed, 4) * Side(packed, 8);
}

std::unique_ptr<TBitmap> BitmapOfDib(std::string_view packed) {
    const size_t info = DibInfoSize(packed);
    if (info == 0) throw EInvalidGraphic("Bitmap image is not valid");
    if (Le(packed, 0, 4) >= 40 && Le(packed, 16, 4) == 0) {
        // Uncompressed rows must all be there before room is made for them.
        const uint64_t width = Side(packed, 4), height = Side(packed, 8);
        const uint64_t rowBytes = (width * Le(packed, 14, 2) + 31) / 32 * 4;
        if (width > kMaxGraphicSide || height > kMaxGraphicSide ||
            rowBytes * height > packed.size() - info)
            throw EInvalidGraphic("Bitmap data is shorter than its size");
    }
    std::string file(kFileHeader, '\0');
    const uint64_t total = kFileHeader + packed.size(), offBits = kFileHeader + info;
    file[0] = 'B';
    file[1] = 'M';
    for (int i = 0; i < 4; ++i) {
        file[2 + i] = static_cast<char>((total >> (8 * i)) & 0xFF);
        file[10 + i] = static_cast<char>((offBits >> (8 * i)) & 0xFF);
    }
    file.append(packed);
    auto bitmap = std::make_unique<TBitmap>();
    rtl::TMemoryStream s(file);
    bitmap->LoadFromStream(s);
    return bitmap;
}

} // namespace gui
