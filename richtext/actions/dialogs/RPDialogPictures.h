// The pictures of the formatting dialogs' picture radio buttons, drawn as
// vectors into the button's picture area: lines of text by alignment or
// first-line indent, border kinds, and the text pictures of spacing,
// offset and sub/superscript choices.
#pragma once

#include "platform/gui/Canvas.h"
#include "richtext/model/RPTypes.h"

#include <functional>
#include <string_view>

namespace richtext {

class TRPOfficeRadioButton;
class TRPOfficeRadioGroup;

// Lines of text (five where the picture is high enough) aligned as
// Alignment; a FirstIndent below 0 hangs the first line, above 0 indents it.
void RPADrawTextLinesPicture(gui::TCanvas& Canvas, const gui::TRect& Rect, TRPAlignment Alignment,
                             int32_t FirstIndent);
// A sheet of paper with lines of text, standing or lying on its side.
void RPADrawPagePicture(gui::TCanvas& Canvas, const gui::TRect& Rect, bool Landscape);
// A frame of the border kind around a block of text lines.
void RPADrawBorderPicture(gui::TCanvas& Canvas, const gui::TRect& Rect, TRPBorderStyle Style);
// The mark of a tab stop of alignment Align, as large as the picture's
// shorter side: a stem on the left, right or in the middle of its foot.
void RPADrawTabPicture(gui::TCanvas& Canvas, const gui::TRect& Rect, TRPTabAlign Align,
                       gui::TColor Color);
// Text centred in the picture area, in a large font.
void RPADrawTextPicture(gui::TCanvas& Canvas, const gui::TRect& Rect, std::u16string_view Text,
                        int32_t VerticalShift);

// Installs Draw as the picture of every item of Group (by item index).
void RPASetGroupPictures(TRPOfficeRadioGroup& Group,
                         std::function<void(gui::TCanvas&, const gui::TRect&, int32_t Item)> Draw);
void RPASetButtonPicture(TRPOfficeRadioButton& Button,
                         std::function<void(gui::TCanvas&, const gui::TRect&)> Draw);

} // namespace richtext
