// Device-independent bitmaps as metafiles and RTF hold them: an info header
// with its colour table, then the rows. Made of a bitmap, or read back into
// one with every size checked first.
#pragma once

#include "platform/gui/Bitmap.h"

#include <memory>
#include <string>
#include <string_view>

namespace gui {

struct TDib {
    std::string Info; // the header and its colour table
    std::string Bits; // the rows, bottom-up
};

TDib DibOf(const TBitmap& bitmap);

// The bytes of the header and colour table at the start of a packed DIB;
// 0 when they are no header this platform reads or run past the data.
size_t DibInfoSize(std::string_view packed);

// The pixels the DIB's header declares (0 for no header read here).
uint64_t DibPixels(std::string_view packed);

// The bitmap of a packed DIB (header, colour table, rows); raises
// EInvalidGraphic for data it cannot use or a picture too large.
std::unique_ptr<TBitmap> BitmapOfDib(std::string_view packed);

} // namespace gui
