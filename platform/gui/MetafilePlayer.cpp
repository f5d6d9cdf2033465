/*
 * Runs a metafile's records against a device context that lives for one call, and turns a reader's
 * EBadMetafile into a false result. Fixed-size reads share the bounds check in Get, while Span
 * checks its own range. Two lookups supply the brush and code page that records need.
 */
#include "MetafilePlayer.h"

#include "platform/rtl/CodePage.h"

#include <cmath>
#include <cstring>

namespace gui {

bool PlayMetafile(TCanvas* Canvas, const TRect& Dest, std::string_view Bytes, bool Enhanced) {
    // With a canvas, an empty rectangle succeeds before the bytes are looked at, so true here does
    // not mean they are valid.
    if (Canvas && Dest.IsEmpty()) return true;
    try {
        TMetafileDC dc(Canvas, Dest);
        if (Enhanced)
            PlayEnhancedMetafile(dc, Bytes);
        else
            PlayWindowsMetafile(dc, Bytes);
        return true;
    } catch (const EBadMetafile&) {
        return false;
    }
}

uint64_t TRecordBytes::Get(size_t At, int Bytes) const {
    // Testing At first keeps the unsigned subtraction from wrapping: 10 bytes with At 8 leave 2,
    // so a 4-byte read throws.
    if (At > bytes_.size() || bytes_.size() - At < static_cast<size_t>(Bytes)) throw EBadMetafile();
    uint64_t v = 0;
    for (int i = Bytes - 1; i >= 0; --i)
        v = (v << 8) | static_cast<uint8_t>(bytes_[At + i]);
    return v;
}

float TRecordBytes::F32(size_t At) const {
    const uint32_t bits = U32(At);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    // NaN and infinities become 0, so callers get finite numbers.
    return std::isfinite(f) ? f : 0.0f;
}

std::string_view TRecordBytes::Span(size_t At, uint64_t Count) const {
    if (At > bytes_.size() || bytes_.size() - At < Count) throw EBadMetafile();
    return bytes_.substr(At, static_cast<size_t>(Count));
}

TMetafileObject PatternBrush(const QImage& Tile, bool Mono) {
    constexpr int32_t BS_NULL = 1, BS_DIBPATTERNPT = 6;
    TMetafileObject o;
    o.Kind = TMetafileObject::Brush;
    o.BrushValue.Style = Tile.isNull() ? BS_NULL : BS_DIBPATTERNPT;
    o.BrushValue.Pattern = Tile;
    o.BrushValue.Mono = Mono;
    return o;
}

int CodePageOfCharset(uint8_t Charset) {
    struct Pair {
        uint8_t Charset;
        int CodePage;
    };
    static const Pair kPages[] = {{0, 1252},   {128, 932},  {129, 949},  {134, 936},  {136, 950},
                                  {161, 1253}, {162, 1254}, {163, 1258}, {177, 1255}, {178, 1256},
                                  {186, 1257}, {204, 1251}, {222, 874},  {238, 1250}};
    // Charset 204 gives 1251 if supported; an unlisted charset or unsupported page falls back to
    // CP_ANSI.
    for (const Pair& p : kPages)
        if (p.Charset == Charset)
            return rtl::IsCodePageSupported(p.CodePage) ? p.CodePage : rtl::CP_ANSI;
    return rtl::CP_ANSI;
}

} // namespace gui
