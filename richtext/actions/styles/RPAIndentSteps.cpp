/*
 * Moves a paragraph's left or right indent by steps, and raises indents and spaces to the minimum
 * that its border or padding needs. RPAIndentsRightSide answers which side to move, and the caller
 * passes that answer to the step functions. Paragraphs are changed in place. A border counts as
 * soon as its style is not rpbNone, whichever of its sides are visible.
 */
#include "richtext/actions/styles/RPAIndentSteps.h"

#include <algorithm>

namespace richtext {

namespace {
int32_t& SideIndent(TCustomRPParaInfo& Para, bool RightSide) {
    return RightSide ? Para.RightIndent : Para.LeftIndent;
}
// An offset of 5 and a total width of 3 give a clearance of 7.
int32_t BorderClearance(const TRPBorder& Border, int32_t Offset) {
    return Offset + Border.GetTotalWidth() - 1;
}
} // namespace

bool RPAIndentsRightSide(const TCustomRPParaInfo& Para, TRPBiDiMode EditorBiDiMode) {
    const TRPBiDiMode mode = Para.BiDiMode == rpbdUnspecified ? EditorBiDiMode : Para.BiDiMode;
    return mode == rpbdRightToLeft;
}

void RPAIncreaseIndent(TCustomRPParaInfo& Para, bool RightSide, int32_t Step, int32_t Max) {
    int32_t& indent = SideIndent(Para, RightSide);
    indent = std::min(indent + Step, Max);
}

void RPADecreaseIndent(TCustomRPParaInfo& Para, bool RightSide, int32_t Step, int32_t Margin) {
    int32_t& indent = SideIndent(Para, RightSide);
    indent = std::max(indent - Step, 0);
    // With a margin of 20, an indent of 0 and a first indent of -30 the first line would start 10
    // outside the page, so the first indent becomes -20.
    if (Margin + indent + Para.FirstIndent < 0) Para.FirstIndent = -Margin - indent;
    if (Para.Border.Style == rpbNone) return;
    const TRPRect& offsets = Para.Border.BorderOffsets;
    // The first-line check above still holds after this, because a larger indent only moves the
    // first line inward.
    indent =
        std::max(indent, BorderClearance(Para.Border, RightSide ? offsets.Right : offsets.Left));
}

void RPAKeepClearOfBorder(TCustomRPParaInfo& Para) {
    if (Para.Border.Style == rpbNone) return;
    const TRPRect& offsets = Para.Border.BorderOffsets;
    Para.LeftIndent = std::max(Para.LeftIndent, BorderClearance(Para.Border, offsets.Left));
    Para.SpaceBefore = std::max(Para.SpaceBefore, BorderClearance(Para.Border, offsets.Top));
    Para.RightIndent = std::max(Para.RightIndent, BorderClearance(Para.Border, offsets.Right));
    Para.SpaceAfter = std::max(Para.SpaceAfter, BorderClearance(Para.Border, offsets.Bottom));
}

void RPAKeepClearOfPadding(TCustomRPParaInfo& Para) {
    const TRPRect& padding = Para.Background.BorderOffsets;
    Para.LeftIndent = std::max(Para.LeftIndent, padding.Left);
    Para.SpaceBefore = std::max(Para.SpaceBefore, padding.Top);
    Para.RightIndent = std::max(Para.RightIndent, padding.Right);
    Para.SpaceAfter = std::max(Para.SpaceAfter, padding.Bottom);
}

} // namespace richtext
