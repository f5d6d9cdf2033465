// The text style the rich-text benchmarks and their Qt peers share: 10-point
// Liberation Sans for Czech text, so both sides measure the same glyphs.
#pragma once

#include "platform/gui/Font.h"
#include "richtext/model/RPStyle.h"

inline void UseBenchTextStyle(richtext::TRPStyle& sheet) {
    richtext::TFontInfo& style = *sheet.GetTextStyles().GetItem(0);
    style.FontName = "Liberation Sans";
    style.Size = 10;
    style.Charset = gui::EASTEUROPE_CHARSET;
}
