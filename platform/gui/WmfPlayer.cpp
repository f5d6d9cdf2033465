// The records of a Windows metafile: 16-bit parameters stored last first,
// coordinates in the window, which fills the picture's rectangle (without
// a window, the placeable header's bounds do).
#include "platform/gui/Dib.h"
#include "platform/gui/MetafilePlayer.h"
#include "platform/rtl/CodePage.h"

#include <QPainter>
#include <set>

namespace gui {

namespace {

// Bytes of the placeable header; offsets in the metafile header that follows are added to this.
constexpr size_t kPlaceable = 22;

// One record's parameter words.
class TWords {
public:
    // At is a byte offset while Words counts 16-bit words. The bytes are held by reference, so
    // they must outlive this object.
    TWords(const TRecordBytes& B, size_t At, size_t Words) : b_(B), at_(At), words_(Words) {}
    size_t Count() const { return words_; }
    double operator[](size_t I) const { return W(I); }
    // Checks against the record's own length, so a short record throws instead of reading its
    // neighbour's words.
    int16_t W(size_t I) const {
        if (I >= words_) throw EBadMetafile();
        return b_.I16(at_ + 2 * I);
    }
    TColor Colour(size_t I) const { return static_cast<TColor>(U32(I) & 0xFFFFFF); }
    // The low word comes first: words 0x5678, 0x1234 give 0x12345678. The casts to uint16_t keep a
    // negative low word from filling the high half with ones.
    uint32_t U32(size_t I) const {
        return static_cast<uint32_t>(static_cast<uint16_t>(W(I + 1))) << 16 |
               static_cast<uint16_t>(W(I));
    }
    // Count is in bytes. FromWord is tested first because words_ - FromWord would wrap otherwise;
    // with 10 words, starting at word 8 leaves 4 bytes.
    std::string_view Bytes(size_t FromWord, uint64_t Count) const {
        if (FromWord > words_ || (words_ - FromWord) * 2 < Count) throw EBadMetafile();
        return b_.Span(at_ + 2 * FromWord, Count);
    }
    // The four words are stored as bottom, right, top, left.
    QRectF Rect(size_t I) const {
        return QRectF(QPointF(W(I + 3), W(I + 2)), QPointF(W(I + 1), W(I)));
    }

private:
    const TRecordBytes& b_;
    size_t at_, words_;
};

// Lowest free slot first, as the object table is filled.
class TSlots {
public:
    explicit TSlots(uint32_t Size) : size_(Size) {}
    // Reuses the lowest freed slot before opening a new one: after slots 0, 1, 2 are taken and 1
    // is given back, the next calls yield 1 and then 3. Slot is left unset when the answer is
    // false.
    bool Take(uint32_t& Slot) {
        if (!free_.empty()) {
            Slot = *free_.begin();
            free_.erase(free_.begin());
            return true;
        }
        if (next_ >= size_) return false;
        Slot = next_++;
        return true;
    }
    void Give(uint32_t Slot) {
        // Slots that were never handed out are ignored, and the set absorbs a slot given back
        // twice.
        if (Slot < next_) free_.insert(Slot);
    }

private:
    // Slots below next_ have been handed out at least once; those not in free_ are in use.
    uint32_t size_, next_ = 0;
    std::set<uint32_t> free_;
};

std::vector<QPointF> Points(const TWords& w, size_t first, size_t count) {
    // Rejects an impossible count at once; a smaller one that still overruns the record throws
    // from the word access below.
    if (count > w.Count()) throw EBadMetafile();
    std::vector<QPointF> points;
    for (size_t i = 0; i < count; ++i)
        points.emplace_back(w[first + 2 * i], w[first + 2 * i + 1]);
    return points;
}

TMetafileObject Font(const TWords& w) {
    TMetafileObject o;
    o.Kind = TMetafileObject::Font;
    TLogFont& lf = o.FontValue.LogFont;
    lf.lfHeight = w.W(0);
    lf.lfWidth = w.W(1);
    lf.lfEscapement = w.W(2);
    lf.lfWeight = w.W(4);
    // Also proves that the record has at least 9 words, so the subtraction for the face name
    // cannot wrap.
    std::string_view flags = w.Bytes(5, 8);
    lf.lfItalic = flags[0];
    lf.lfUnderline = flags[1];
    lf.lfStrikeOut = flags[2];
    lf.lfCharSet = static_cast<uint8_t>(flags[3]);
    // The name takes what is left of the record, up to 32 bytes: a record of 14 words leaves 10.
    const size_t faceBytes = std::min<size_t>(32, (w.Count() - 9) * 2);
    std::string_view face = w.Bytes(9, faceBytes);
    // Without a terminator find gives npos, and the whole span is the name.
    lf.lfFaceName = std::string(face.substr(0, face.find('\0')));
    return o;
}

// The packed DIB from a word to the record's end; none when the metafile
// is only checked or the bitmap cannot be read.
std::unique_ptr<TBitmap> Dib(TMetafileDC& dc, const TWords& w, size_t dibWord) {
    const std::string_view dib = w.Bytes(dibWord, (w.Count() - dibWord) * 2);
    // Counted before the test for drawing, so a pass that only checks the metafile counts the same
    // pixels.
    dc.CountPixels(DibPixels(dib));
    if (!dc.Drawing()) return nullptr;
    try {
        return BitmapOfDib(dib);
    } catch (const EInvalidGraphic&) {
        return nullptr;
    }
}

// A dibWord at or past the record's end means that the record has no bitmap; StretchBitmap then
// gets null and works from the raster operation alone.
void Stretch(TMetafileDC& dc, const QRectF& dest, const TWords& w, size_t dibWord,
             const QRect& source, uint32_t rop) {
    std::unique_ptr<TBitmap> bitmap;
    if (dibWord < w.Count()) {
        bitmap = Dib(dc, w, dibWord);
        if (!bitmap) return; // a bitmap that cannot be read is left out
    }
    dc.StretchBitmap(dest, bitmap.get(), source, rop);
}

// The monochrome device bitmap of a pattern brush record: width, height,
// bytes per row, planes and bits per pixel, a pointer and reserved bytes,
// then the rows from the top, a set bit light; none for other depths or
// when the metafile is only checked.
QImage DeviceBitmap(TMetafileDC& dc, const TWords& w) {
    const int width = static_cast<uint16_t>(w.W(1)), height = static_cast<uint16_t>(w.W(2));
    const size_t rowBytes = static_cast<uint16_t>(w.W(3));
    const std::string_view depth = w.Bytes(4, 2);
    // Taking the full span here, before any pixel is read, throws if the rows do not fit in the
    // record, so the loop below stays inside it.
    const std::string_view bits = w.Bytes(16, uint64_t{rowBytes} * height);
    dc.CountPixels(uint64_t{static_cast<uint32_t>(width)} * height);
    // Both depth bytes must be 1, and a row must hold the width: 9 pixels need 2 bytes, so
    // rowBytes of 1 gives no image.
    if (depth != std::string_view("\x01\x01", 2) || rowBytes * 8 < size_t(width) || !dc.Drawing())
        return {};
    QImage tile(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The leftmost pixel is the top bit of its byte: x = 10 reads byte 1 shifted right by
            // 5.
            const bool set = (static_cast<uint8_t>(bits[y * rowBytes + x / 8]) >> (7 - x % 8)) & 1;
            tile.setPixel(x, y, set ? 0xFFFFFFFF : 0xFF000000);
        }
    return tile;
}

// A region object: its header, then scans of equal height, each with the
// left and right ends of its rectangles, in logical units.
TMetafileObject Region(const TWords& w) {
    TMetafileObject o;
    o.Kind = TMetafileObject::Region;
    // Word 5 counts the scans, which start at word 11. A count larger than the record holds ends
    // in EBadMetafile when a read passes its end.
    const size_t scans = static_cast<uint16_t>(w.W(5));
    size_t at = 11;
    for (size_t i = 0; i < scans; ++i) {
        // Counts x values, not rectangles: 4 ends make 2 rectangles, and an odd last one is
        // ignored.
        const size_t ends = static_cast<uint16_t>(w.W(at));
        const double top = w[at + 1], bottom = w[at + 2];
        for (size_t k = 0; k + 1 < ends; k += 2)
            o.RegionRects.emplace_back(QPointF(w[at + 3 + k], top), QPointF(w[at + 4 + k], bottom));
        // With 4 ends a scan takes 8 words: the count, top, bottom, the 4 ends and the repeated
        // count.
        at += 4 + ends; // the count is repeated after the ends
    }
    return o;
}

// The bytes are decoded by the charset of the font selected last, which the caller tracks. An
// empty dx means that the record gave no advances.
void Text(TMetafileDC& dc, const std::string& bytes, uint8_t charset, double x, double y,
          std::vector<int32_t> dx, uint32_t options, const QRectF* rect) {
    dc.TextOut(x, y, rtl::AnsiToUnicode(bytes, CodePageOfCharset(charset)), dx, options, rect);
}

} // namespace

// Reads the two headers, then walks the records, turning each into calls on dc. Creation records
// do not say which slot they fill, so the table here repeats the numbering that later select and
// delete records rely on.
void PlayWindowsMetafile(TMetafileDC& dc, std::string_view Bytes) {
    const TRecordBytes b(Bytes);
    const double left = b.I16(6), top = b.I16(8), right = b.I16(10), bottom = b.I16(12);
    dc.SetWindowFillsDest(true);
    dc.SetDeviceFrame(QRectF(QPointF(left, top), QPointF(right, bottom)));
    const size_t headerWords = b.U16(kPlaceable + 2);
    // The header's length is in words, and 9 is the least that covers its fixed fields.
    if (headerWords < 9) throw EBadMetafile();
    const uint32_t objects = b.U16(kPlaceable + 10);
    dc.SetObjectLimit(objects);
    // Sized by the same count as the limit given to dc, so both agree on which slots exist.
    TSlots table(objects);
    uint8_t charset = 0;
    // Charset of each font by slot, so that selecting a font can set the charset used to decode
    // text.
    std::map<uint32_t, uint8_t> charsets;
    // A header of 9 words puts the first record at byte 22 + 18 = 40.
    size_t at = kPlaceable + 2 * headerWords;
    // Data that stops exactly after a record ends the loop too, without an end record.
    for (size_t n = 0; at < b.Size(); ++n) {
        if (n >= kMaxMetafileRecords) throw EBadMetafile();
        const uint64_t size = b.U32(at);
        // Sizes are in words and include the 3 of the record's own header, so a smaller one is
        // invalid, and zero would never advance. The 64-bit type keeps size * 2 from overflowing.
        if (size < 3 || size * 2 > b.Size() - at) throw EBadMetafile();
        const uint16_t function = b.U16(at + 4);
        // A record of size 5 has 2 parameter words, starting 6 bytes in, after the size and the
        // function.
        const TWords w(b, at + 6, static_cast<size_t>(size - 3));
        // Moved on before the dispatch, so a record that is ignored is still stepped over; w keeps
        // its own offset.
        at += static_cast<size_t>(size * 2);
        auto create = [&](TMetafileObject o) {
            uint32_t slot;
            if (!table.Take(slot)) return; // the table is full: nothing is made
            if (o.Kind == TMetafileObject::Font) charsets[slot] = o.FontValue.LogFont.lfCharSet;
            dc.CreateObject(slot, std::move(o));
        };
        switch (function) {
        case 0x0000: // end
            return;
        case 0x001E:
            dc.SaveDC();
            break;
        case 0x0127:
            dc.RestoreDC(w.W(0));
            break;
        case 0x0102:
            dc.SetMapMode(w.W(0));
            break;
        case 0x0103:
            dc.SetBkMode(w.W(0));
            break;
        case 0x0201:
            dc.SetBkColor(w.Colour(0));
            break;
        case 0x0209:
            dc.SetTextColor(w.Colour(0));
            break;
        case 0x012E:
            dc.SetTextAlign(static_cast<uint16_t>(w.W(0)));
            break;
        case 0x0106:
            dc.SetPolyFillMode(w.W(0));
            break;
        case 0x0108:
            dc.SetCharExtra(w.W(0));
            break;
        case 0x020B:
            // Parameters are stored last first, so y is word 0 and x is word 1, as in the other
            // coordinate pairs below.
            dc.SetWindowOrg(w[1], w[0]);
            break;
        case 0x020C:
            dc.SetWindowExt(w[1], w[0]);
            break;
        case 0x020F:
            dc.OffsetWindowOrg(w[1], w[0]);
            break;
        case 0x0410:
            dc.ScaleWindowExt(w[3], w[2], w[1], w[0]);
            break;
        case 0x0214:
            dc.MoveTo(w[1], w[0]);
            break;
        case 0x0213:
            dc.LineTo(w[1], w[0]);
            break;
        case 0x0325: // polyline
        case 0x0324: // polygon
            // Word 0 is the point count and the points follow it, x before y. The flag is true for
            // the polygon alone.
            dc.Draw({{Points(w, 1, static_cast<uint16_t>(w.W(0))), function == 0x0324}});
            break;
        case 0x0538: { // polypolygon
            const size_t polygons = static_cast<uint16_t>(w.W(0));
            std::vector<TFigure> figures;
            // The counts come first, then the points of all polygons in a row: for polygons of 3
            // and 4 points, the points start at word 3 and at word 9.
            size_t next = 1 + polygons;
            for (size_t i = 0; i < polygons; ++i) {
                const size_t count = static_cast<uint16_t>(w.W(1 + i));
                figures.push_back({Points(w, next, count), true});
                next += 2 * count;
            }
            // Drawn in one call, since overlapping polygons of one record share a single fill.
            dc.Draw(figures);
            break;
        }
        case 0x041B:
            dc.Rectangle(w.Rect(0));
            break;
        case 0x061C:
            // Words 0 and 1 are the corner's height and width, ahead of the rectangle.
            dc.RoundRect(w.Rect(2), w[1], w[0]);
            break;
        case 0x0418:
            dc.Ellipse(w.Rect(0));
            break;
        case 0x0817: // arc
        case 0x081A: // pie
        case 0x0830: // chord
            // The end point is in words 0 and 1, the start point in 2 and 3, the rectangle from
            // word 4. The last argument is 0 for an arc, 1 for a chord and 2 for a pie.
            dc.Arc(w.Rect(4), {w[3], w[2]}, {w[1], w[0]},
                   function == 0x0817   ? 0
                   : function == 0x0830 ? 1
                                        : 2);
            break;
        case 0x041F:
            dc.SetPixel(w[3], w[2], w.Colour(0));
            break;
        case 0x0521: { // textout
            const size_t length = static_cast<uint16_t>(w.W(0));
            const std::string text(w.Bytes(1, length));
            // The string is padded to whole words: 5 bytes fill words 1 to 3, so y is word 4 and x
            // is word 5.
            const size_t after = 1 + (length + 1) / 2;
            Text(dc, text, charset, w[after + 1], w[after], {}, 0, nullptr);
            break;
        }
        case 0x0A32: { // exttextout
            const size_t length = static_cast<uint16_t>(w.W(2));
            const uint32_t options = static_cast<uint16_t>(w.W(3));
            size_t next = 4;
            QRectF rect;
            const bool hasRect = (options & (ETO_OPAQUE | ETO_CLIPPED)) != 0;
            if (hasRect) {
                // This rectangle is stored left, top, right, bottom, the reverse of what Rect()
                // reads, and is present only with one of these two options.
                rect = QRectF(QPointF(w[4], w[5]), QPointF(w[6], w[7]));
                next = 8;
            }
            const std::string text(w.Bytes(next, length));
            next += (length + 1) / 2;
            std::vector<int32_t> dx;
            // The advances are optional and are taken only when there is one for each byte. With 5
            // bytes and no rectangle, the text fills words 4 to 6 and the advances words 7 to 11,
            // so 12 words are needed.
            if (next + length <= w.Count())
                for (size_t i = 0; i < length; ++i)
                    dx.push_back(w.W(next + i));
            Text(dc, text, charset, w[1], w[0], dx, options, hasRect ? &rect : nullptr);
            break;
        }
        case 0x02FA: { // pen
            TMetafileObject o;
            o.Kind = TMetafileObject::Pen;
            // The width is stored as a point; word 2, its y, is not used.
            o.PenValue = {w.W(0), static_cast<double>(w.W(1)), w.Colour(3)};
            create(o);
            break;
        }
        case 0x02FC: { // brush
            TMetafileObject o;
            o.Kind = TMetafileObject::Brush;
            o.BrushValue = {w.W(0), w.Colour(1), w.W(3), {}};
            create(o);
            break;
        }
        case 0x02FB:
            create(Font(w));
            break;
        case 0x00F7: // palette
            // An empty object still occupies a slot; without it, objects created later would get
            // numbers one too low.
            create({});
            break;
        case 0x01F9:
            create(PatternBrush(DeviceBitmap(dc, w), true));
            break;
        case 0x06FF:
            create(Region(w));
            break;
        case 0x0142: { // pattern brush of a packed DIB after its style and colour use
            const std::unique_ptr<TBitmap> tile = Dib(dc, w, 2);
            // The brush is created even without a readable tile, so that the slot numbering holds.
            create(PatternBrush(tile ? tile->ToImage() : QImage(), false));
            break;
        }
        case 0x012D: {
            const uint32_t slot = static_cast<uint16_t>(w.W(0));
            dc.SelectObject(slot);
            // Selecting something other than a font leaves the charset as it was.
            if (auto it = charsets.find(slot); it != charsets.end()) charset = it->second;
            break;
        }
        case 0x01F0: {
            const uint32_t slot = static_cast<uint16_t>(w.W(0));
            // Asked before DeleteObject, while the slot still has its object; otherwise the slot
            // would not be given back for reuse.
            if (dc.HasObject(slot)) table.Give(slot);
            dc.DeleteObject(slot);
            // Otherwise a pen or brush that reuses the slot would change the charset when
            // selected.
            charsets.erase(slot);
            break;
        }
        case 0x0416:
            dc.IntersectClipRect(w.Rect(0));
            break;
        case 0x0415:
            dc.ExcludeClipRect(w.Rect(0));
            break;
        case 0x012C: // select clip region; one that is not a region resets it
            dc.SelectClipRegion(static_cast<uint16_t>(w.W(0)));
            break;
        case 0x0220:
            dc.OffsetClip(w[1], w[0]);
            break;
        case 0x0F43: // stretchdib
            // Words 0 and 1 are the raster operation, 3 to 6 the source, 7 to 10 the destination,
            // and the bitmap starts at word 11.
            Stretch(dc, QRectF(w[10], w[9], w[8], w[7]), w, 11,
                    QRect(w.W(6), w.W(5), w.W(4), w.W(3)), w.U32(0));
            break;
        case 0x0B41: { // dibstretchblt; without a bitmap it has one more word
            // The extra word sits between source and destination, so only the destination shifts:
            // it starts at word 6 with a bitmap and at word 7 without one. Passing w.Count() as
            // the bitmap's position tells Stretch there is none.
            const size_t shift = w.Count() == 11 ? 1 : 0;
            Stretch(dc, QRectF(w[9 + shift], w[8 + shift], w[7 + shift], w[6 + shift]), w,
                    shift ? w.Count() : 10, QRect(w.W(5), w.W(4), w.W(3), w.W(2)), w.U32(0));
            break;
        }
        case 0x0940: { // dibbitblt
            const size_t shift = w.Count() == 9 ? 1 : 0;
            const QRectF dest(w[7 + shift], w[6 + shift], w[5 + shift], w[4 + shift]);
            // This record has no source size of its own; the destination's is used for both.
            Stretch(dc, dest, w, shift ? w.Count() : 8,
                    QRect(w.W(3), w.W(2), w.W(5 + shift), w.W(4 + shift)), w.U32(0));
            break;
        }
        case 0x061D: // patblt
            // There is no source here, so the null bitmap leaves the raster operation to work
            // without one.
            dc.StretchBitmap(QRectF(w[5], w[4], w[3], w[2]), nullptr, {}, w.U32(0));
            break;
        case 0x0D33: // setdibtodev
            // The record carries no raster operation, so a fixed one is passed. Its one width and
            // height serve for both source and destination.
            Stretch(dc, QRectF(w[8], w[7], w[6], w[5]), w, 9, QRect(w.W(4), w.W(3), w.W(6), w.W(5)),
                    0x00CC0020);
            break;
        default: // records without a drawing of their own here
            break;
        }
    }
}

} // namespace gui
