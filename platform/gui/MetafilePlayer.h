// Plays the records of a metafile into a rectangle of a canvas: a Windows
// metafile with its placeable header, or an enhanced metafile, whose GDI
// records draw (extension records inside comments are skipped for the GDI
// records that follow them). Answers false, having drawn nothing more, for
// records that are not valid: a record past the end, a count beyond its
// record, too many records, objects, saved states or too much work.
// Without a canvas the records are only checked.
#pragma once

#include "platform/gui/Canvas.h"
#include "platform/gui/MetafileDC.h"

#include <string_view>

namespace gui {

bool PlayMetafile(TCanvas* Canvas, const TRect& Dest, std::string_view Bytes, bool Enhanced);

// The records of each kind, on a device context made for the destination;
// they raise EBadMetafile for records that are not valid.
void PlayWindowsMetafile(TMetafileDC& DC, std::string_view Bytes);
void PlayEnhancedMetafile(TMetafileDC& DC, std::string_view Bytes);

// Bounds-checked little-endian reading of a record's bytes.
class TRecordBytes {
public:
    explicit TRecordBytes(std::string_view Bytes) : bytes_(Bytes) {}
    size_t Size() const { return bytes_.size(); }
    uint32_t U32(size_t At) const { return static_cast<uint32_t>(Get(At, 4)); }
    int32_t I32(size_t At) const { return static_cast<int32_t>(Get(At, 4)); }
    uint16_t U16(size_t At) const { return static_cast<uint16_t>(Get(At, 2)); }
    int16_t I16(size_t At) const { return static_cast<int16_t>(Get(At, 2)); }
    uint8_t U8(size_t At) const { return static_cast<uint8_t>(Get(At, 1)); }
    float F32(size_t At) const;
    // Raises EBadMetafile unless Count bytes exist from At.
    std::string_view Span(size_t At, uint64_t Count) const;

private:
    uint64_t Get(size_t At, int Bytes) const;
    std::string_view bytes_;
};

// The record limit of one metafile.
constexpr size_t kMaxMetafileRecords = size_t{1} << 21;

// A brush that fills with Tile's pixels (a monochrome one in the text and
// background colours); without a tile (a bitmap that cannot be read, or a
// metafile only checked) a brush that fills nothing.
TMetafileObject PatternBrush(const QImage& Tile, bool Mono);

// The code page of a font's character set, for 8-bit text records.
int CodePageOfCharset(uint8_t Charset);

} // namespace gui
