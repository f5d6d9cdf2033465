// The records of an enhanced metafile: 32-bit values at fixed offsets,
// logical coordinates mapped through the world transform, the map mode with
// window and viewport, and the reference device whose frame fills the
// picture's rectangle. Comments (which carry the extension records) are
// skipped.
#include "platform/gui/Dib.h"
#include "platform/gui/MetafilePlayer.h"
#include "platform/rtl/CodePage.h"

#include <QPainter>
#include <algorithm>

namespace gui {

namespace {

constexpr uint32_t kStockBit = 0x80000000;
constexpr uint32_t kMaxHandles = 65536;

// Keeps the low 24 bits and drops the top byte: 0x01FF8000 becomes 0xFF8000.
TColor Colour(const TRecordBytes& r, size_t at) {
    return static_cast<TColor>(r.U32(at) & 0xFFFFFF);
}

// Takes 16 bytes as two corners, not as a corner and a size. The corners are not sorted, so a
// right edge left of the left one gives a negative width.
QRectF Rect(const TRecordBytes& r, size_t at) {
    return QRectF(QPointF(r.I32(at), r.I32(at + 4)), QPointF(r.I32(at + 8), r.I32(at + 12)));
}

// The part of a bitmap a record names: corners far outside any bitmap
// stay far outside, and a corner and a size never add up past an int.
QRect BitmapPart(int64_t x, int64_t y, int64_t cx, int64_t cy) {
    // Two values at this limit add up to 2^30 = 1,073,741,824, which is still below the largest
    // int, 2,147,483,647.
    static constexpr int64_t kFar = int64_t{1} << 29;
    const auto near = [](int64_t v) { return static_cast<int>(std::clamp(v, -kFar, kFar)); };
    return QRect(near(x), near(y), near(cx), near(cy));
}

// Reads count points of two 16-bit values (4 bytes each point) or two 32-bit values (8 bytes). The
// count is 64 bits wide so that its product with the unit cannot wrap: the largest 32-bit count
// times 8 stays below 2^35. The span is asked for before the reserve, so a false count is met
// before memory is taken for it.
std::vector<QPointF> Points(const TRecordBytes& r, size_t at, uint64_t count, bool small) {
    const size_t unit = small ? 4 : 8;
    r.Span(at, count * unit); // the whole array must be inside the record
    std::vector<QPointF> points;
    points.reserve(static_cast<size_t>(count));
    for (size_t i = 0; i < count; ++i)
        points.emplace_back(small ? r.I16(at + unit * i) : r.I32(at + unit * i),
                            small ? r.I16(at + unit * i + 2) : r.I32(at + unit * i + 4));
    return points;
}

// Polyline, polygon and Bezier records: a bounds rectangle, the count, the
// points.
void Poly(TMetafileDC& dc, const TRecordBytes& r, uint32_t type) {
    // Types 85 to 89 are the 16-bit forms of 2 to 6 in the same order, so one set of tests serves
    // both: 85 becomes 2, 88 becomes 5 and 89 becomes 6.
    const bool small = type >= 85;
    const uint32_t kind = small ? type - 83 : type; // the 32-bit record's type
    std::vector<QPointF> points = Points(r, 28, r.U32(24), small);
    const bool bezier = kind == 2 || kind == 5, to = kind == 5 || kind == 6;
    // The Bezier branch below takes the first point and the range after it, which needs at least
    // one point.
    if (points.empty()) return;
    // These kinds go on from the current position: their Beziers are flattened from it, and the
    // lines are drawn through LineTo rather than as a figure of their own.
    if (to) {
        if (bezier) points = TMetafileDC::FlattenBeziers(dc.Position(), points);
        for (const QPointF& p : points)
            dc.LineTo(p.x(), p.y());
        return;
    }
    if (bezier) {
        // Here the first point of the record is the start of the curve and the rest belong to its
        // segments. The start is split off for the flattening and then put back in front, so that
        // the figure begins at it.
        const QPointF start = points.front();
        points = TMetafileDC::FlattenBeziers(start, {points.begin() + 1, points.end()});
        points.insert(points.begin(), start);
    }
    dc.Draw({{points, kind == 3}});
}

// Several figures in one record: the point counts of the figures stand from offset 32, and the
// points of all of them follow in one array. With 2 figures of 3 and 4 points, the points begin at
// 32 + 2 * 4 = 40; the first figure takes points 0 to 2 and the second 3 to 6.
void PolyPoly(TMetafileDC& dc, const TRecordBytes& r, uint32_t type) {
    const bool small = type >= 90;
    const uint64_t polys = r.U32(24), total = r.U32(28);
    r.Span(32, polys * 4);
    size_t at = static_cast<size_t>(32 + polys * 4);
    const std::vector<QPointF> all = Points(r, at, total, small);
    std::vector<TFigure> figures;
    size_t next = 0;
    for (size_t i = 0; i < polys; ++i) {
        const uint64_t count = r.U32(32 + 4 * i);
        // Compared by subtraction, as next never passes all.size() and so the difference cannot
        // wrap. This must come before the iterators below are formed, which would otherwise point
        // past the end.
        if (count > all.size() - next) throw EBadMetafile();
        figures.push_back(
            {{all.begin() + next, all.begin() + next + count}, type == 8 || type == 91});
        next += static_cast<size_t>(count);
    }
    dc.Draw(figures);
}

// A bitmap of the record: its header and its bits, each by offset and
// length inside the record; none when the record holds no bitmap, or when
// the metafile is only checked.
std::unique_ptr<TBitmap> Bitmap(TMetafileDC& dc, const TRecordBytes& r, size_t offsets) {
    // Four values stand in a row at the given offset: where the header is and its length, then
    // where the bits are and their length. Each record type passes its own place for them, such as
    // 84 for the blits and 48 for the DIB records.
    const uint32_t offBmi = r.U32(offsets), cbBmi = r.U32(offsets + 4);
    const uint32_t offBits = r.U32(offsets + 8), cbBits = r.U32(offsets + 12);
    if (cbBmi == 0) return nullptr;
    std::string packed(r.Span(offBmi, cbBmi));
    const size_t info = DibInfoSize(packed);
    if (info == 0) return nullptr;
    // A packed DIB has its rows right after the colour table, while the record may keep them
    // anywhere. Cutting the header part to its real size lets the bits join without a gap: a
    // 60-byte part whose header and colours take 40 bytes loses the last 20.
    packed.resize(info);
    packed += r.Span(offBits, cbBits);
    // Counted before the test for drawing, so that a checking pass adds up the same pixels as a
    // drawing one, and before any decoding is done.
    dc.CountPixels(DibPixels(packed));
    if (!dc.Drawing()) return nullptr;
    try {
        return BitmapOfDib(packed);
    } catch (const EInvalidGraphic&) {
        // A bitmap that cannot be used costs only its own record; the rest of the picture is still
        // played.
        return nullptr;
    }
}

// Builds the font object from fixed offsets; the index at 8 is left to the caller's create. The
// face name is up to 32 UTF-16 units from offset 40 and ends early at a zero, so a name that fills
// all 32 needs no terminator.
TMetafileObject Font(const TRecordBytes& r) {
    TMetafileObject o;
    o.Kind = TMetafileObject::Font;
    TLogFont& lf = o.FontValue.LogFont;
    lf.lfHeight = r.I32(12);
    lf.lfWidth = r.I32(16);
    lf.lfEscapement = r.I32(20);
    lf.lfWeight = r.I32(28);
    lf.lfItalic = r.U8(32);
    lf.lfUnderline = r.U8(33);
    lf.lfStrikeOut = r.U8(34);
    lf.lfCharSet = r.U8(35);
    for (size_t i = 0; i < 32; ++i) {
        const char16_t c = r.U16(40 + 2 * i);
        if (c == 0) break;
        o.FontValue.FaceW.push_back(c);
    }
    return o;
}

// Draws a text record in either form: wide text is read as UTF-16 units, two bytes each, and
// narrow text is converted through the code page of the given charset. The string and the advances
// are found by offsets counted from the start of the record.
void Text(TMetafileDC& dc, const TRecordBytes& r, bool wide, uint8_t charset) {
    const double x = r.I32(36), y = r.I32(40);
    const uint64_t count = r.U32(44);
    const uint32_t offString = r.U32(48), options = r.U32(52), offDx = r.U32(72);
    const QRectF rect = Rect(r, 56);
    std::u16string text;
    if (wide) {
        r.Span(offString, count * 2);
        for (size_t i = 0; i < count; ++i)
            text.push_back(static_cast<char16_t>(r.U16(offString + 2 * i)));
    } else {
        text = rtl::AnsiToUnicode(r.Span(offString, count), CodePageOfCharset(charset));
    }
    std::vector<int32_t> dx;
    // An offset of zero means the record brings no advances, and dx stays empty. Otherwise there
    // is one 32-bit value for each of the count characters.
    if (offDx != 0 && count > 0) {
        r.Span(offDx, count * 4);
        for (size_t i = 0; i < count; ++i)
            dx.push_back(r.I32(offDx + 4 * i));
    }
    // The rectangle is passed on only when the options ask for it as a background or as a clip.
    dc.TextOut(x, y, text, dx, options, options & (ETO_OPAQUE | ETO_CLIPPED) ? &rect : nullptr);
}

// Six floats, 24 bytes in all, in the order QTransform takes them: the four matrix values by rows,
// then the two offsets. No transposing is needed.
QTransform Transform(const TRecordBytes& r, size_t at) {
    return QTransform(r.F32(at), r.F32(at + 4), r.F32(at + 8), r.F32(at + 12), r.F32(at + 16),
                      r.F32(at + 20));
}

} // namespace

// Sets up the device from the header, then walks the records in file order, as each one depends on
// the state and objects left by those before it. A malformed header or record raises EBadMetafile,
// by which time earlier records have already reached dc.
void PlayEnhancedMetafile(TMetafileDC& dc, std::string_view Bytes) {
    const TRecordBytes h(Bytes);
    const uint32_t headerSize = h.U32(4);
    // The fields read below end at offset 88, so a shorter header would not hold them. The first
    // record begins where the header ends.
    if (headerSize < 88 || headerSize > Bytes.size() || headerSize % 4) throw EBadMetafile();
    const uint32_t handles = h.U16(56);
    const double devX = h.I32(72), devY = h.I32(76), mmX = h.I32(80), mmY = h.I32(84);
    QRectF frame = Rect(h, 24);
    // The sizes are divisors here, so all must be above zero; if not, the bounds at offset 8 serve
    // as the frame. Example: with a device of 1920 pixels and 480 mm, a right edge of 10000 (100
    // mm) gives 10000 * 1920 / 48000 = 400 pixels.
    if (devX > 0 && devY > 0 && mmX > 0 && mmY > 0) {
        // The frame in hundredths of a millimetre, in reference pixels.
        dc.SetReferenceResolution(devX / mmX, devY / mmY);
        frame = QRectF(
            QPointF(frame.left() * devX / (mmX * 100), frame.top() * devY / (mmY * 100)),
            QPointF(frame.right() * devX / (mmX * 100), frame.bottom() * devY / (mmY * 100)));
    } else {
        frame = Rect(h, 8);
    }
    dc.SetDeviceFrame(frame);
    dc.SetObjectLimit(std::min(handles, kMaxHandles));
    // The charset of each font by its object index. Narrow text records need it for their code
    // page, but a select record names only the index.
    std::map<uint32_t, uint8_t> charsets;
    uint8_t charset = 0;
    size_t at = headerSize;
    // Playing stops at an end record or when the bytes run out, whichever comes first.
    for (size_t n = 0; at < Bytes.size(); ++n) {
        if (n >= kMaxMetafileRecords) throw EBadMetafile();
        const uint32_t type = h.U32(at), size = h.U32(at + 4);
        // The minimum of 8 covers the type and size fields and makes each pass move forward; a
        // size of 0 would loop on the same record. The last test subtracts, as at is below the
        // total here and the difference cannot wrap.
        if (size < 8 || size % 4 || size > Bytes.size() - at) throw EBadMetafile();
        // A view of this record alone, so offsets in the cases count from its type field. The
        // position moves on before the switch, so a case may break early or skip a record without
        // losing its place.
        const TRecordBytes r(Bytes.substr(at, size));
        at += size;
        // Shared by the records that make an object, which all keep its index at offset 8.
        auto create = [&](TMetafileObject o) {
            const uint32_t index = r.U32(8);
            if (index == 0) throw EBadMetafile(); // index 0 is the metafile itself
            if (o.Kind == TMetafileObject::Font) charsets[index] = o.FontValue.LogFont.lfCharSet;
            dc.CreateObject(index, std::move(o));
        };
        switch (type) {
        case 14: // end
            return;
        case 2:
        case 3:
        case 4:
        case 5:
        case 6:
        case 85:
        case 86:
        case 87:
        case 88:
        case 89:
            Poly(dc, r, type);
            break;
        case 7:
        case 8:
        case 90:
        case 91:
            PolyPoly(dc, r, type);
            break;
        case 9:
            dc.SetWindowExt(r.I32(8), r.I32(12));
            break;
        case 10:
            dc.SetWindowOrg(r.I32(8), r.I32(12));
            break;
        case 11:
            dc.SetViewportExt(r.I32(8), r.I32(12));
            break;
        case 12:
            dc.SetViewportOrg(r.I32(8), r.I32(12));
            break;
        case 17:
            dc.SetMapMode(r.I32(8));
            break;
        case 18:
            dc.SetBkMode(r.I32(8));
            break;
        case 19:
            dc.SetPolyFillMode(r.I32(8));
            break;
        case 22:
            dc.SetTextAlign(r.U32(8));
            break;
        case 24:
            dc.SetTextColor(Colour(r, 8));
            break;
        case 25:
            dc.SetBkColor(Colour(r, 8));
            break;
        case 26:
            dc.OffsetClip(r.I32(8), r.I32(12));
            break;
        case 27:
            dc.MoveTo(r.I32(8), r.I32(12));
            break;
        case 29:
            dc.ExcludeClipRect(Rect(r, 8));
            break;
        case 30:
            dc.IntersectClipRect(Rect(r, 8));
            break;
        case 31:
            dc.ScaleViewportExt(r.I32(8), r.I32(12), r.I32(16), r.I32(20));
            break;
        case 32:
            dc.ScaleWindowExt(r.I32(8), r.I32(12), r.I32(16), r.I32(20));
            break;
        case 33:
            dc.SaveDC();
            break;
        case 34:
            dc.RestoreDC(r.I32(8));
            break;
        case 35:
            dc.SetWorldTransform(Transform(r, 8));
            break;
        case 36:
            dc.ModifyWorldTransform(Transform(r, 8), r.I32(32));
            break;
        case 37: {
            const uint32_t index = r.U32(8);
            // The top bit tells a stock object from one the metafile made: 0x80000005 selects
            // stock object 5, while 5 selects the object created under index 5.
            if (index & kStockBit) {
                dc.SelectStockObject(index & ~kStockBit);
            } else {
                dc.SelectObject(index);
                // Selecting a pen or brush finds no entry here, so the charset of the last font
                // stays in force for the text that follows.
                if (auto it = charsets.find(index); it != charsets.end()) charset = it->second;
            }
            break;
        }
        case 38: { // pen
            TMetafileObject o;
            o.Kind = TMetafileObject::Pen;
            o.PenValue = {r.I32(12), static_cast<double>(r.I32(16)), Colour(r, 24)};
            create(o);
            break;
        }
        case 95: { // extended pen
            TMetafileObject o;
            o.Kind = TMetafileObject::Pen;
            // The same three fields as in the plain pen, each 16 bytes further in: 12, 16 and 24
            // become 28, 32 and 40.
            o.PenValue = {r.I32(28), static_cast<double>(r.I32(32)), Colour(r, 40)};
            create(o);
            break;
        }
        case 39: { // brush
            TMetafileObject o;
            o.Kind = TMetafileObject::Brush;
            o.BrushValue = {r.I32(12), Colour(r, 16), r.I32(20), {}};
            create(o);
            break;
        }
        case 82:
            create(Font(r));
            break;
        case 49: // palette
            // An empty object holds the index, so that later records can name it like any other.
            create({});
            break;
        case 93: // monochrome and colour pattern brushes
        case 94: {
            // A null tile, as in a checking pass or for an unusable bitmap, still makes a brush
            // with an empty image, so the index is filled either way.
            const std::unique_ptr<TBitmap> tile = Bitmap(dc, r, 16);
            create(PatternBrush(tile ? tile->ToImage() : QImage(), type == 93));
            break;
        }
        case 40:
            dc.DeleteObject(r.U32(8));
            // An index can be used again after this. Without the erase, a pen created under it
            // would bring back the old font's charset when selected.
            charsets.erase(r.U32(8));
            break;
        case 42:
            dc.Ellipse(Rect(r, 8));
            break;
        case 43:
            dc.Rectangle(Rect(r, 8));
            break;
        case 44:
            dc.RoundRect(Rect(r, 8), r.I32(24), r.I32(28));
            break;
        case 45: // arc
        case 46: // chord
        case 47: // pie
        case 55: // arc to
            // The last argument tells how the arc is closed: 1 for a chord, 2 for a pie, 0 for the
            // two arc records.
            dc.Arc(Rect(r, 8), QPointF(r.I32(24), r.I32(28)), QPointF(r.I32(32), r.I32(36)),
                   type == 46   ? 1
                   : type == 47 ? 2
                                : 0);
            break;
        case 54:
            dc.LineTo(r.I32(8), r.I32(12));
            break;
        case 59:
            dc.BeginPath();
            break;
        case 60:
            dc.EndPath();
            break;
        case 61:
            dc.CloseFigure();
            break;
        case 62:
            dc.FillPath(true, false);
            break;
        case 63:
            dc.FillPath(true, true);
            break;
        case 64:
            dc.FillPath(false, true);
            break;
        case 67:
            dc.SelectClipPath();
            break;
        case 68: // abort path
            dc.BeginPath();
            dc.EndPath();
            break;
        case 75: { // select clip region: none is the default clip
            const uint32_t bytes = r.U32(8);
            // Without region data only mode 5 has an effect, that of clearing the clip; other
            // modes leave it as it is.
            if (bytes == 0) {
                if (r.I32(12) == 5) dc.ResetClip();
                break;
            }
            // The region's header, then its rectangles in device units.
            const uint64_t count = r.U32(24);
            // The region starts at 16 and its rectangles at 48, 16 bytes each, so 2 rectangles
            // must fit between 48 and 80. Both spans are asked for before the loop, so a false
            // count does not fill the vector first.
            r.Span(16, bytes);
            r.Span(48, count * 16);
            std::vector<QRectF> rects;
            for (size_t i = 0; i < count; ++i)
                rects.push_back(Rect(r, 48 + 16 * i));
            dc.SelectClipRects(rects, r.I32(12));
            break;
        }
        case 76:   // bitblt
        case 77: { // stretchblt
            const QRectF dest(r.I32(24), r.I32(28), r.I32(32), r.I32(36));
            // Only type 77 has a source size of its own; for type 76 the source is as large as the
            // destination.
            const int32_t cx = type == 77 ? r.I32(100) : r.I32(32);
            const int32_t cy = type == 77 ? r.I32(104) : r.I32(36);
            // Offset 88 is the length of the bitmap's header. Zero means a blit without a source,
            // which is still drawn, with a null bitmap; a source that is named but gives no bitmap
            // skips the record.
            const std::unique_ptr<TBitmap> bitmap = r.U32(88) ? Bitmap(dc, r, 84) : nullptr;
            if (r.U32(88) && !bitmap) break;
            dc.StretchBitmap(dest, bitmap.get(), BitmapPart(r.I32(44), r.I32(48), cx, cy),
                             r.U32(40));
            break;
        }
        case 80:   // setdibitstodevice
        case 81: { // stretchdibits
            const std::unique_ptr<TBitmap> bitmap = Bitmap(dc, r, 48);
            if (!bitmap) break;
            const QRect source = BitmapPart(r.I32(32), r.I32(36), r.I32(40), r.I32(44));
            // Type 80 does not stretch, so its destination takes the size of the source part. It
            // carries no raster operation either, and a fixed one is passed below.
            const QRectF dest(r.I32(24), r.I32(28), type == 81 ? r.I32(72) : r.I32(40),
                              type == 81 ? r.I32(76) : r.I32(44));
            dc.StretchBitmap(dest, bitmap.get(), source, type == 81 ? r.U32(68) : 0x00CC0020);
            break;
        }
        case 83:
        case 84:
            Text(dc, r, type == 84, charset);
            // Narrow text (83) is read in the charset of the font selected last; wide text does
            // not use it.
            break;
        default: // comments, settings without a drawing of their own here
            break;
        }
    }
}

} // namespace gui
