// Pictures and embedded objects of RTF as the reader collects them, and
// the decoding of a picture's data into a graphic of the platform's picture
// classes. Picture data comes from files and the clipboard: every size and
// offset in it is checked before it is used.
#pragma once

#include "platform/gui/Graphic.h"
#include "platform/rtl/Streams.h"

#include <cstdint>
#include <memory>
#include <string>

namespace richtext {

enum TRPRTFPictureType : int32_t {
    rtf_pict_EMF,
    rtf_pict_PNG,
    rtf_pict_JPEG,
    rtf_pict_MacPict,
    rtf_pict_PmMetafile,
    rtf_pict_WMF,
    rtf_pict_DIB,
    rtf_pict_DDB
};

// A "pict" group: its properties and the bytes of its data. Width and
// height are pixels for bitmaps and hundredths of a millimetre for
// metafiles; goals are twips.
class TRPRTFPicture {
public:
    TRPRTFPictureType PicType = rtf_pict_EMF;
    int32_t MetafileMapMode = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t GoalWidth = 0;
    int32_t GoalHeight = 0;
    int32_t ScaleX = 100; // percent
    int32_t ScaleY = 100;
    int32_t WidthBytes = 0;
    int32_t BitsPerPixel = 1;
    int32_t Planes = 1;
    bool MetafileHasBitmap = false;
    bool ShapePicture = false;
    rtl::TMemoryStream Data;
    // Pixels, worked out by Decode.
    int32_t DisplayWidth = 0;
    int32_t DisplayHeight = 0;

    // The graphic of the data at a resolution, nullptr for kinds that give
    // none (Macintosh and Presentation Manager pictures, PNG while no PNG
    // class is set); sets the display size. Raises gui::EInvalidGraphic for
    // data that cannot be decoded.
    std::unique_ptr<gui::TGraphic> Decode(int32_t PixelsPerInch, bool ExtractMetafileBitmaps);
};

// The room a device-independent bitmap's data leaves for its file header.
constexpr int64_t kBitmapFileHeaderSize = 14;

enum TRPRTFObjectType : int32_t {
    rtf_obj_Emb,
    rtf_obj_Link,
    rtf_obj_AutLink,
    rtf_obj_Sub,
    rtf_obj_Pub,
    rtf_obj_IcEmb,
    rtf_obj_HTML,
    rtf_obj_OCX
};

// An "object" group: its kind, size in twips and the bytes of "objdata".
class TRPRTFObject {
public:
    TRPRTFObjectType ObjType = rtf_obj_Emb;
    int32_t Width = 0;
    int32_t Height = 0;
    rtl::TMemoryStream Data;
};

// The class of a picture file by its first bytes (BMP, JPEG, PNG, icon,
// enhanced or placeable Windows metafile); nullptr for others.
rtl::TPersistentClass RPRTFGraphicClassOf(const std::string& Bytes);
// The picture a file holds, by its first bytes; nullptr for a file that
// cannot be read, is no picture or is larger than MaxBytes.
std::unique_ptr<gui::TGraphic> RPLoadGraphicFile(const std::string& FileName, int64_t MaxBytes);

} // namespace richtext
