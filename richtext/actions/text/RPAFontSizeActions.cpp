/*
 * Changes text size relative to the size each style already has, so styles of different sizes in
 * one selection are stepped separately instead of being set to one value. Each ApplyConversion
 * hands the current size and a limit to a stepping helper and stores the result; no other member
 * of the style is touched.
 */
#include "richtext/actions/text/RPAFontSizeActions.h"

#include "richtext/actions/styles/RPAFontSizeSteps.h"
#include "richtext/model/RPStyleText.h"

namespace richtext {

RTL_DEFINE_CLASS(TrvActionFontShrinkGrow, TrvActionTextStyles);
RTL_DEFINE_CLASS(TrvActionFontShrink, TrvActionFontShrinkGrow);
RTL_DEFINE_CLASS(TrvActionFontGrow, TrvActionFontShrinkGrow);
RTL_DEFINE_CLASS(TrvActionFontShrinkOnePoint, TrvActionTextStyles);
RTL_DEFINE_CLASS(TrvActionFontGrowOnePoint, TrvActionTextStyles);

TrvActionFontShrink::TrvActionFontShrink() {
    MessageId = 174;
}

void TrvActionFontShrink::ApplyConversion(TCustomRichPaneEdit&, TFontInfo& Info, int32_t, int32_t) {
    // Only the lower limit is passed, so a size above the growing actions' MaxSize can still be
    // shrunk.
    Info.Size = RPAShrinkFontSize(Info.Size, Percent, MinSize);
}

TrvActionFontGrow::TrvActionFontGrow() {
    MessageId = 172;
}

void TrvActionFontGrow::ApplyConversion(TCustomRichPaneEdit&, TFontInfo& Info, int32_t, int32_t) {
    Info.Size = RPAGrowFontSize(Info.Size, Percent, MaxSize);
}

TrvActionFontShrinkOnePoint::TrvActionFontShrinkOnePoint() {
    MessageId = 178;
}

void TrvActionFontShrinkOnePoint::ApplyConversion(TCustomRichPaneEdit&, TFontInfo& Info, int32_t,
                                                  int32_t) {
    // The step is fixed, so there is no Percent here and the class derives directly from the
    // general text style action.
    Info.Size = RPAShrinkFontSizeOnePoint(Info.Size, MinSize);
}

TrvActionFontGrowOnePoint::TrvActionFontGrowOnePoint() {
    MessageId = 176;
}

void TrvActionFontGrowOnePoint::ApplyConversion(TCustomRichPaneEdit&, TFontInfo& Info, int32_t,
                                                int32_t) {
    Info.Size = RPAGrowFontSizeOnePoint(Info.Size, MaxSize);
}

} // namespace richtext
