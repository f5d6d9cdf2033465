// The style sheet unit: the enumerations and option sets the whole engine
// uses (RPTypes.h); the styles (text, paragraph and list styles with their
// borders, backgrounds, tab stops and list levels) with their comparisons,
// similarity, CSS, RTF and HTML forms and the drawing of text; style
// templates with parent chains; and the style sheet component `TRPStyle`
// with its collections, colours, cursors and drawing hooks. Collections own
// their styles; items refer to them by index, and an index outside a text
// or paragraph collection reaches a substitute style instead of failing.
// Styles travel in the tagged property form of the platform (first byte 14
// for a collection), writing only what differs from the defaults.
#pragma once

#include "richtext/model/RPStyleBase.h"
#include "richtext/model/RPStyleList.h"
#include "richtext/model/RPStylePara.h"
#include "richtext/model/RPStyleRects.h"
#include "richtext/model/RPStyleSheet.h"
#include "richtext/model/RPStyleTemplates.h"
#include "richtext/model/RPStyleText.h"
#include "richtext/model/RPTypes.h"
