// The "style" element: a style sheet's text, paragraph and list styles
// with their tab stops and list levels, and the two inactive-selection
// colours. Reading builds the loaded styles apart and combines them with
// the sheet by the style-loading mode, filling the maps from the
// document's style numbers to the sheet's. A body from another user never
// brings raw RTF or HTML code styles, and a sheet replaced by a body keeps
// at least one text and one paragraph style.
#pragma once

#include "richtext/model/RPStyle.h"
#include "richtext/xml/RPXMLPictures.h"
#include "richtext/xml/RPXMLTree.h"

namespace richtext {

enum TStyleLoadingMode { slmIgnore, slmReplace, slmMerge, slmMap };

void RPXMLWriteStyles(TXMLTag& StyleElement, const TRPStyle& Style, bool SaveStyleNames,
                      bool SaveImgToFiles, const std::string& BasePath);
// StyleElement may be nil; the maps are always filled.
void RPXMLReadStyles(const TXMLTag* StyleElement, TRPStyle& Style, TStyleLoadingMode Mode,
                     TRPIntegerList& ListMap, TRPIntegerList& ParaMap, TRPIntegerList& TextMap,
                     const TRPXMLFiles& Files, TRPXMLImageLists& ImageLists);

} // namespace richtext
