#include "MetafileConversions.h"

#include "platform/gui/Dib.h"
#include "platform/gui/EmfWriter.h"
#include "platform/gui/MetafilePlayer.h"
#include "platform/gui/WmfWriter.h"
#include "platform/rtl/SysUtils.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace gui {

namespace {
constexpr int32_t kHundredthMMPerInch = 2540;
// The largest side of the bitmap an enhanced metafile without a Windows
// form is drawn into.
constexpr int32_t kMaxRenderedSide = 2048;

bool Fits16(int64_t v) {
    return v >= std::numeric_limits<int16_t>::min() && v <= std::numeric_limits<int16_t>::max();
}

// The EMF's records in Windows form; none when one of them has no such
// form here (mapping, paths, bitmaps, text, coordinates beyond 16 bits).
std::optional<std::string> TranslateRecords(std::string_view emf, int32_t width, int32_t height) {
    const TRecordBytes h(emf);
    TWmfWriter w;
    w.Record(0x020B, {0, 0});
    w.Record(0x020C, {height, width});
    std::map<uint32_t, uint32_t> handleSlots; // EMF handle -> WMF slot
    uint32_t nextSlot = 0;
    std::vector<uint32_t> freeSlots;
    size_t at = h.U32(4);
    while (at + 8 <= emf.size()) {
        const uint32_t type = h.U32(at), size = h.U32(at + 4);
        const TRecordBytes r(emf.substr(at, size));
        at += size;
        std::vector<int32_t> v;
        auto values = [&](size_t from, size_t count) {
            v.clear();
            for (size_t i = 0; i < count; ++i)
                v.push_back(r.I32(from + 4 * i));
            return std::all_of(v.begin(), v.end(), [](int32_t x) { return Fits16(x); });
        };
        auto slotOf = [&](uint32_t handle) -> std::optional<int32_t> {
            auto it = handleSlots.find(handle);
            if (it == handleSlots.end()) return std::nullopt;
            return static_cast<int32_t>(it->second);
        };
        auto create = [&](uint32_t handle) {
            uint32_t slot = nextSlot;
            if (!freeSlots.empty()) {
                slot = *std::min_element(freeSlots.begin(), freeSlots.end());
                std::erase(freeSlots, slot);
            } else {
                ++nextSlot;
            }
            handleSlots[handle] = slot;
        };
        switch (type) {
        case 14:
            w.SetObjectCount(static_cast<uint16_t>(std::min<uint32_t>(nextSlot, 0xFFFF)));
            return w.Metafile({0, 0, width, height}, 96);
        case 18: // background mode, fill mode, text alignment
        case 19:
        case 22:
            w.Record(type == 18 ? 0x0103 : type == 19 ? 0x0106 : 0x012E, {r.I32(8)});
            break;
        case 24: // text and background colours
        case 25: {
            const uint32_t c = r.U32(8);
            w.Record(type == 24 ? 0x0209 : 0x0201,
                     {static_cast<int32_t>(c & 0xFFFF), static_cast<int32_t>(c >> 16)});
            break;
        }
        case 33:
            w.Record(0x001E, {});
            break;
        case 34:
            w.Record(0x0127, {r.I32(8)});
            break;
        case 27: // move, line
        case 54:
            if (!values(8, 2)) return std::nullopt;
            w.Record(type == 27 ? 0x0214 : 0x0213, {v[1], v[0]});
            break;
        case 29: // clip rectangles, rectangle, ellipse
        case 30:
        case 42:
        case 43: {
            if (!values(8, 4)) return std::nullopt;
            const uint16_t f = type == 29   ? 0x0415
                               : type == 30 ? 0x0416
                               : type == 42 ? 0x0418
                                            : 0x041B;
            w.Record(f, {v[3], v[2], v[1], v[0]});
            break;
        }
        case 3: // polygons and polylines of 32-bit or 16-bit points
        case 4:
        case 86:
        case 87: {
            const bool small = type >= 86;
            const uint32_t count = r.U32(24);
            if (count > 0x7FFF) return std::nullopt;
            std::vector<int32_t> words = {static_cast<int32_t>(count)};
            for (size_t i = 0; i < count; ++i) {
                const int32_t x = small ? r.I16(28 + 4 * i) : r.I32(28 + 8 * i);
                const int32_t y = small ? r.I16(30 + 4 * i) : r.I32(32 + 8 * i);
                if (!Fits16(x) || !Fits16(y)) return std::nullopt;
                words.push_back(x);
                words.push_back(y);
            }
            w.Record(type == 3 || type == 86 ? 0x0324 : 0x0325, words);
            break;
        }
        case 38: { // pen
            const uint32_t c = r.U32(24);
            if (!Fits16(r.I32(16))) return std::nullopt;
            create(r.U32(8));
            w.Record(0x02FA, {r.I32(12), r.I32(16), 0, static_cast<int32_t>(c & 0xFFFF),
                              static_cast<int32_t>(c >> 16)});
            break;
        }
        case 39: { // brush
            const uint32_t c = r.U32(16);
            create(r.U32(8));
            w.Record(0x02FC, {r.I32(12), static_cast<int32_t>(c & 0xFFFF),
                              static_cast<int32_t>(c >> 16), r.I32(20)});
            break;
        }
        case 37: {
            const uint32_t handle = r.U32(8);
            if (handle & 0x80000000 && !handleSlots.contains(handle)) {
                // A stock brush or pen becomes an object of its own.
                static const uint32_t kBrushes[] = {0xFFFFFF, 0xC0C0C0, 0x808080, 0x404040, 0};
                const uint32_t stock = handle & 0x7FFFFFFF;
                if (stock <= 5) {
                    create(handle);
                    const uint32_t c = stock < 5 ? kBrushes[stock] : 0;
                    w.Record(0x02FC, {stock == 5 ? 1 : 0, static_cast<int32_t>(c & 0xFFFF),
                                      static_cast<int32_t>(c >> 16), 0});
                } else if (stock <= 8) {
                    create(handle);
                    w.Record(0x02FA, {stock == 8 ? 5 : 0, 0, 0, stock == 6 ? 0xFFFF : 0,
                                      stock == 6 ? 0xFF : 0});
                }
            }
            const std::optional<int32_t> slot = slotOf(handle);
            if (!slot) return std::nullopt;
            w.Record(0x012D, {*slot});
            break;
        }
        case 40: {
            const std::optional<int32_t> slot = slotOf(r.U32(8));
            if (!slot) break;
            w.Record(0x01F0, {*slot});
            freeSlots.push_back(static_cast<uint32_t>(*slot));
            handleSlots.erase(r.U32(8));
            break;
        }
        case 70: // comments carry nothing to draw
            break;
        default:
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// The bitmap stretched over a box of W x H at 96 per inch.
std::string WmfOfBitmapIn(const TBitmap& Bitmap, int32_t w, int32_t h) {
    const int32_t sw = Bitmap.GetWidth(), sh = Bitmap.GetHeight();
    const TDib dib = DibOf(Bitmap);
    TWmfWriter writer;
    writer.Record(0x020B, {0, 0});
    writer.Record(0x020C, {h, w});
    // Source copy, DIB colours, the source, then the destination.
    writer.Record(0x0F43, {0x0020, 0x00CC, 0, sh, sw, 0, 0, h, w, 0, 0}, dib.Info + dib.Bits);
    return writer.Metafile({0, 0, w, h}, 96);
}
} // namespace

std::string WmfOfBitmap(const TBitmap& Bitmap) {
    return WmfOfBitmapIn(Bitmap, Bitmap.GetWidth(), Bitmap.GetHeight());
}

std::string EmfOfBitmap(const TBitmap& Bitmap) {
    const int32_t w = Bitmap.GetWidth(), h = Bitmap.GetHeight();
    const TDib dib = DibOf(Bitmap);
    const int32_t info = static_cast<int32_t>(dib.Info.size());
    TEmfWriter writer;
    // Bounds, destination, source, the header's and the bits' places,
    // DIB colours, source copy, the destination size.
    writer.Record(81,
                  {0, 0, w - 1, h - 1, 0, 0, 0, 0, w, h, 80, info, 80 + info,
                   static_cast<int32_t>(dib.Bits.size()), 0, 0x00CC0020, w, h},
                  dib.Info + dib.Bits);
    return writer.Metafile({0, 0, w, h}, {0, 0, rtl::MulDiv(w, kHundredthMMPerInch, 96),
                                          rtl::MulDiv(h, kHundredthMMPerInch, 96)});
}

std::string WmfOfEmf(const TMetafile& Emf) {
    const int32_t w = std::max(Emf.GetWidth(), 1), h = std::max(Emf.GetHeight(), 1);
    // Only a metafile that draws at the reference device's pixels keeps its
    // coordinates; the frame must start at the origin.
    const std::string& bytes = Emf.Bytes();
    const TRecordBytes header(bytes);
    const bool plain = header.I32(24) == 0 && header.I32(28) == 0 && header.I32(72) == 9600 &&
                       header.I32(80) == 2540 && header.I32(76) == 9600 && header.I32(84) == 2540;
    if (plain && Fits16(w) && Fits16(h))
        if (std::optional<std::string> wmf = TranslateRecords(bytes, w, h)) return *wmf;
    // The header alone sets the size: a picture larger than kMaxRenderedSide
    // is drawn smaller and stretched back over its box.
    const double scale = std::min(1.0, static_cast<double>(kMaxRenderedSide) / std::max(w, h));
    const int32_t bw = std::max(1, static_cast<int32_t>(std::lround(w * scale)));
    const int32_t bh = std::max(1, static_cast<int32_t>(std::lround(h * scale)));
    TBitmap bitmap(bw, bh);
    bitmap.Canvas().Brush.Color = clWhite;
    bitmap.Canvas().FillRect({0, 0, bw, bh});
    Emf.Draw(bitmap.Canvas(), {0, 0, bw, bh});
    bitmap.Canvas().ReleasePainter();
    return WmfOfBitmapIn(bitmap, w, h);
}

} // namespace gui
