#include "Dib.h"

#include <algorithm>

namespace gui {

namespace {
constexpr size_t kFileHeader = 14;

uint32_t Le(std::string_view b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | static_cast<uint8_t>(b[at + i]);
    return v;
}

std::string StreamBytes(const TBitmap& bitmap) {
    rtl::TMemoryStream s;
    bitmap.SaveToStream(s);
    return s.DataString();
}
} // namespace

TDib DibOf(const TBitmap& bitmap) {
    const std::string file = StreamBytes(bitmap);
    if (file.size() < kFileHeader) return {};
    const size_t bitsAt = std::clamp<size_t>(Le(file, 10, 4), kFileHeader, file.size());
    return {file.substr(kFileHeader, bitsAt - kFileHeader), file.substr(bitsAt)};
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

std::unique_ptr<TBitmap> BitmapOfDib(std::string_view packed) {
    const size_t info = DibInfoSize(packed);
    if (info == 0) throw EInvalidGraphic("Bitmap image is not valid");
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
