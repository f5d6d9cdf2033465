// The items of a document: the base class every item kind derives from,
// with its paragraph flags, queries, word marks and extra properties; the
// item-type registry that makes an item for a style number; the text, tab
// and break items; pictures, embedded controls and image-list items on the
// rectangular item, with the engine's RTF picture writer and the image
// files of HTML export; and the small objects kept around items:
// checkpoints, positions of sub-documents, unused-style removal and the
// page parts of split items.
// Items are owned by the document that holds them; a checkpoint belongs to
// its document's chain (an item carries a copy of its own only until it is
// added to a document).
#pragma once

#include "richtext/model/RPBreakItem.h"
#include "richtext/model/RPBulletItem.h"
#include "richtext/model/RPControlItem.h"
#include "richtext/model/RPFullLineItem.h"
#include "richtext/model/RPGraphicItem.h"
#include "richtext/model/RPHotGraphicItem.h"
#include "richtext/model/RPHotspotItem.h"
#include "richtext/model/RPItemBase.h"
#include "richtext/model/RPItemImages.h"
#include "richtext/model/RPItemSupport.h"
#include "richtext/model/RPItemTypes.h"
#include "richtext/model/RPNonTextItem.h"
#include "richtext/model/RPRTFPicture.h"
#include "richtext/model/RPRectItem.h"
#include "richtext/model/RPTabItem.h"
#include "richtext/model/RPTextItem.h"
