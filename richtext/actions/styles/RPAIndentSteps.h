// The indent changes the paragraph commands share: the side an indent step
// moves (the right one in right-to-left paragraphs), the steps themselves,
// and raising indents and spaces so that text stays clear of the border
// and of the background's padding.
#pragma once

#include "richtext/model/RPStylePara.h"

namespace richtext {

// Whether the indent steps move the right indent: the paragraph's
// direction, or EditorBiDiMode when the paragraph leaves it unspecified,
// is right to left.
bool RPAIndentsRightSide(const TCustomRPParaInfo& Para, TRPBiDiMode EditorBiDiMode);
// The indent += Step, capped at Max.
void RPAIncreaseIndent(TCustomRPParaInfo& Para, bool RightSide, int32_t Step, int32_t Max);
// The indent −= Step, not below 0; a hanging first line never passes the
// page margin of that side (Margin); a bordered paragraph keeps its text
// clear of the border.
void RPADecreaseIndent(TCustomRPParaInfo& Para, bool RightSide, int32_t Step, int32_t Margin);
// With a border: every indent and space at least that side's border
// offset + the border's total width − 1.
void RPAKeepClearOfBorder(TCustomRPParaInfo& Para);
// Every indent and space at least the background's padding of its side.
void RPAKeepClearOfPadding(TCustomRPParaInfo& Para);

} // namespace richtext
