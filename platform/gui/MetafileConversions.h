// Metafiles made of other pictures, for formats that want a metafile: a
// bitmap stretched over a Windows or an enhanced metafile, and a Windows
// metafile made of an enhanced one, record by record where the records have
// a Windows form, else of its rendered bitmap.
#pragma once

#include "platform/gui/Bitmap.h"
#include "platform/gui/Metafile.h"

#include <string>

namespace gui {

// With the placeable header: a box of the bitmap's size at 96 per inch.
std::string WmfOfBitmap(const TBitmap& Bitmap);
// Of 96 pixels per inch, the bitmap stretched over its frame.
std::string EmfOfBitmap(const TBitmap& Bitmap);
// With the placeable header: a box of the frame's pixels at 96 per inch.
// Drawn into a bitmap, a picture gets at most 2048 pixels a side.
std::string WmfOfEmf(const TMetafile& Emf);

} // namespace gui
