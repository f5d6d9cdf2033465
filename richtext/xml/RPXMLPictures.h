// Pictures in rich-text XML: a graphic from its class name and the
// hexadecimal text of its stream form (only registered graphic classes,
// sizes bounded by the graphic classes before anything is allocated),
// picture files written beside a document under unique names, and the
// reading of picture files a document names, which a body from another
// user never does and a trusted document does only for regular files
// inside its base folder. A picture that cannot be made, or that a load's
// allowance of pixels no longer holds, is none (nil), never an error.
#pragma once

#include "platform/gui/Bitmap.h"
#include "platform/gui/Graphic.h"
#include "platform/gui/ImageList.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace richtext {

// The image lists a load made for bullets and list levels; they live as
// long as the component that made them, since items and styles point to
// them without owning them.
using TRPXMLImageLists = std::vector<std::unique_ptr<gui::TCustomImageList>>;

// Where a load's pictures come from: BasePath is joined directly to the
// names; Untrusted forbids reading any file. PixelBytesLeft, when set, is
// what the load's pictures may still claim together in bytes of pixels at
// their own sizes (four a pixel), since a few bytes of a compressed picture
// can claim a picture of the largest size; the load owns the count.
struct TRPXMLFiles {
    std::string BasePath;
    bool Untrusted = false;
    int64_t* PixelBytesLeft = nullptr;
};

std::unique_ptr<gui::TGraphic>
RPXMLGraphicFromHex(const TRPXMLFiles& Files, std::string_view ClassName, std::string_view Hex);
// A picture file named by a document; nil when it may not or cannot be read.
std::unique_ptr<gui::TGraphic> RPXMLReadPictureFile(const TRPXMLFiles& Files,
                                                    std::string_view FileName,
                                                    std::string_view ClassName);
std::unique_ptr<gui::TBitmap> RPXMLBitmapFromHex(const TRPXMLFiles& Files, std::string_view Hex);
std::unique_ptr<gui::TBitmap> RPXMLReadBitmapFile(const TRPXMLFiles& Files,
                                                  std::string_view FileName);

// The extension a graphic class saves with ("bmp", "jpg", ...).
std::string RPXMLGraphicExtension(const gui::TGraphic& Graphic);
// Saves the graphic as BasePath + Base + the first free number + "." +
// Extension; answers the file name without its path.
std::string RPXMLSavePictureFile(const gui::TGraphic& Graphic, const std::string& BasePath,
                                 const std::string& Base, const std::string& Extension);

// A one-picture image list holding the bitmap, masked with the colour of
// its top-left pixel (an empty list for an empty bitmap).
std::unique_ptr<gui::TCustomImageList> RPXMLImageListOf(gui::TBitmap& Bitmap);
void RPXMLAddMasked(gui::TCustomImageList& List, gui::TBitmap& Bitmap);

} // namespace richtext
