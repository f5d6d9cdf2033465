// Drawing in the desktop's look, for controls that paint themselves: the
// sunken edge, the focus rectangle, the drop-down button, the frame of a
// group and word-wrapped captions, all through the desktop style.
#pragma once

#include "platform/gui/Canvas.h"

#include <string_view>

namespace gui {

// Whether the desktop draws in a visual style of its own (always, here:
// every control is drawn by the desktop style).
bool VisualStylesActive();

// A two-pixel sunken edge just inside R.
void DrawSunkenEdge(TCanvas& Canvas, const TRect& R);
// A frame Width pixels wide in Color, just inside R.
void DrawFrame(TCanvas& Canvas, const TRect& R, TColor Color, int32_t Width);
// The dotted focus rectangle just inside R.
void DrawFocusRect(TCanvas& Canvas, const TRect& R);

enum TButtonLook { blNormal, blHot, blPressed, blDisabled };
// The arrow button of a drop-down list, filling R.
void DrawComboButton(TCanvas& Canvas, const TRect& R, TButtonLook Look);
// A group box frame around R with Caption in its top edge; RightToLeft puts
// the caption at the right.
void DrawGroupFrame(TCanvas& Canvas, const TRect& R, std::u16string_view Caption, bool Enabled,
                    bool RightToLeft);

// Text flags of DrawTextBlock.
constexpr uint32_t dtCenter = 1;
constexpr uint32_t dtWordBreak = 2;
constexpr uint32_t dtRightToLeft = 4;
constexpr uint32_t dtVCenter = 8;
// "&" marks the next character as the accelerator (underlined); "&&" is one.
constexpr uint32_t dtPrefix = 16;
// Writes Text into R in the canvas font and font colour (transparently);
// answers the height of the text block.
int32_t DrawTextBlock(TCanvas& Canvas, const TRect& R, std::u16string_view Text, uint32_t Flags);
// The height DrawTextBlock would take for Text in a block of width Width.
int32_t TextBlockHeight(TCanvas& Canvas, int32_t Width, std::u16string_view Text, uint32_t Flags);

} // namespace gui
