// Pictures written as RTF \\pict groups.
#pragma once

#include "platform/gui/Canvas.h"
#include "platform/gui/Control.h"
#include "platform/gui/Graphic.h"
#include "platform/gui/ImageList.h"
#include "platform/rtl/BitSet.h"
#include "platform/rtl/Classes.h"
#include "richtext/model/RPClasses.h"
#include "richtext/model/RPFuncs.h"
#include "richtext/model/RPHotGraphicItem.h"
#include "richtext/model/RPStyle.h"
#include "richtext/model/RPViewServices.h"

#include <cstdint>

namespace richtext {

// The graphic class written as PNG in RTF (\pngblip); none unless the
// application sets one.
extern rtl::TPersistentClass RPPngGraphicClass;

// Writes a picture as an RTF \pict group: scaled to an explicit size (W, H
// above 0, unless the animator says export ignores scaling), as a PNG,
// device-independent bitmap, JPEG, enhanced or Windows metafile by its
// class and the options, in hexadecimal or with rprtfSavePicturesBinary as
// \bin data. T is the twips per pixel of the device. Nothing for nil.
void RPWriteRTFPicture(rtl::TStream& Stream, const gui::TGraphic* Graphic, int32_t W,
                       TRPAnimator* Animator, TRPRTFOptions Options, int32_t H, double T);

} // namespace richtext
