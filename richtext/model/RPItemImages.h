// The images of items in exports: image-list images in RTF, and the picture
// files of HTML export.
#pragma once

#include "platform/gui/Canvas.h"
#include "platform/gui/Control.h"
#include "platform/gui/Graphic.h"
#include "platform/gui/ImageList.h"
#include "platform/rtl/BitSet.h"
#include "platform/rtl/Classes.h"
#include "richtext/model/RPClasses.h"
#include "richtext/model/RPFuncs.h"
#include "richtext/model/RPHotspotItem.h"
#include "richtext/model/RPStyle.h"
#include "richtext/model/RPViewServices.h"

#include <cstdint>
#include <string>

namespace richtext {

// Writes image Index of the list as an RTF \pict group: a bitmap
// (rprtfSaveBitmapDefault) or a Windows metafile showing it; T is the
// twips per pixel of the device. Nothing for a missing list or an index
// outside it.
void RPWriteRTFImageListImage(rtl::TStream& Stream, const gui::TCustomImageList* ImageList,
                              int32_t Index, TRPRTFOptions Options, double T);

// Where an HTML export finds the picture of an item (ItemNo -1: of a
// document itself): its stored file made relative to Path when the options
// ask for item file names, unless the view names it (DoHTMLSaveImage), else
// a new file the document's SaveImage writes. Not yet encoded for HTML.
std::string RPHTMLImageLocation(TCustomRPData& RPData, int32_t ItemNo, const gui::TGraphic* Graphic,
                                const std::string& FileName, const std::string& Path,
                                const std::string& ImagesPrefix, int32_t& ImageCounter,
                                gui::TColor Color, TRPSaveOptions Options);

// The file of an image-list image or a small picture in an HTML export,
// on the background colour: written once per export (Bullets remembers
// it), named by the document's SaveImage and converted for HTML.
std::string RPSaveBulletImageForHTML(const gui::TCustomImageList* ImageList, int32_t ImageIndex,
                                     const gui::TGraphic* Graphic, TRPHTMLBulletInfos& Bullets,
                                     TRPSaveOptions SaveOptions, gui::TColor BackColor,
                                     const std::string& ImagesPrefix, int32_t& ImageCounter,
                                     const std::string& Path, TCustomRPData& RPData);

} // namespace richtext
