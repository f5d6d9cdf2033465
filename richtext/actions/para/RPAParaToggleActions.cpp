/*
 * Commands that each write one setting into a paragraph style and can tell whether a style already
 * has it. ApplyConversion writes the setting and ParaQualifies tests for it; the two must look at
 * the same fields, or the button would not show what executing it does. The alignment, direction
 * and spacing classes do this once for their families, so the concrete ones only set a message
 * number and a value. Word wrap has no such value and takes it from its own checked state.
 */
#include "richtext/actions/para/RPAParaToggleActions.h"

#include "richtext/model/RPStylePara.h"

namespace richtext {

RTL_DEFINE_CLASS(TrvActionAlignment, TrvActionCheckedParaStyles);
RTL_DEFINE_CLASS(TrvActionAlignLeft, TrvActionAlignment);
RTL_DEFINE_CLASS(TrvActionAlignRight, TrvActionAlignment);
RTL_DEFINE_CLASS(TrvActionAlignCenter, TrvActionAlignment);
RTL_DEFINE_CLASS(TrvActionAlignJustify, TrvActionAlignment);
RTL_DEFINE_CLASS(TrvActionParaBiDi, TrvActionCheckedParaStyles);
RTL_DEFINE_CLASS(TrvActionParaLTR, TrvActionParaBiDi);
RTL_DEFINE_CLASS(TrvActionParaRTL, TrvActionParaBiDi);
RTL_DEFINE_CLASS(TrvActionWordWrap, TrvActionCheckedParaStyles);
RTL_DEFINE_CLASS(TrvActionLineSpacing, TrvActionCheckedParaStyles);
RTL_DEFINE_CLASS(TrvActionLineSpacing100, TrvActionLineSpacing);
RTL_DEFINE_CLASS(TrvActionLineSpacing150, TrvActionLineSpacing);
RTL_DEFINE_CLASS(TrvActionLineSpacing200, TrvActionLineSpacing);

void TrvActionAlignment::ApplyConversion(TCustomRichPaneEdit&, TParaInfo& Info, int32_t, int32_t) {
    Info.Alignment = Alignment;
}

bool TrvActionAlignment::ParaQualifies(const TParaInfo& Info) const {
    return Info.Alignment == Alignment;
}

TrvActionAlignLeft::TrvActionAlignLeft() {
    MessageId = 92;
    Alignment = rpaLeft;
}

TrvActionAlignRight::TrvActionAlignRight() {
    MessageId = 94;
    Alignment = rpaRight;
}

TrvActionAlignCenter::TrvActionAlignCenter() {
    MessageId = 96;
    Alignment = rpaCenter;
}

TrvActionAlignJustify::TrvActionAlignJustify() {
    MessageId = 98;
    Alignment = rpaJustify;
}

// Alignment is swapped only on a real change of direction: a left-aligned paragraph that becomes
// right-to-left ends up right-aligned. Centred and justified paragraphs keep their alignment.
void TrvActionParaBiDi::ApplyConversion(TCustomRichPaneEdit&, TParaInfo& Info, int32_t, int32_t) {
    // Without this exit a second run of the same command would swap left and right again and move
    // the text.
    if (Info.BiDiMode == BiDiMode) return;
    Info.BiDiMode = BiDiMode;
    // The text keeps its side of the page: leading becomes trailing.
    if (Info.Alignment == rpaLeft)
        Info.Alignment = rpaRight;
    else if (Info.Alignment == rpaRight)
        Info.Alignment = rpaLeft;
}

bool TrvActionParaBiDi::ParaQualifies(const TParaInfo& Info) const {
    return Info.BiDiMode == BiDiMode;
}

TrvActionParaLTR::TrvActionParaLTR() {
    MessageId = 192;
    BiDiMode = rpbdLeftToRight;
}

TrvActionParaRTL::TrvActionParaRTL() {
    MessageId = 194;
    BiDiMode = rpbdRightToLeft;
}

TrvActionWordWrap::TrvActionWordWrap() {
    MessageId = 90;
}

// The checked state stands for wrapping, so true here sets rppaoNoWrap and stops the wrapping,
// while false clears it.
void TrvActionWordWrap::ApplyConversion(TCustomRichPaneEdit&, TParaInfo& Info, int32_t, int32_t) {
    Info.Options.Set(rppaoNoWrap, GetChecked());
}

// True means the paragraph does not wrap, the reverse of what the button shows; CheckedWhenAllPass
// turns this round.
bool TrvActionWordWrap::ParaQualifies(const TParaInfo& Info) const {
    return Info.Options.Contains(rppaoNoWrap);
}

void TrvActionLineSpacing::ApplyConversion(TCustomRichPaneEdit&, TParaInfo& Info, int32_t,
                                           int32_t) {
    Info.LineSpacing = LineSpacing;
    // The type is written with the number, since 150 means one and a half lines only when it is
    // read as a percentage.
    Info.LineSpacingType = rplsPercent;
}

bool TrvActionLineSpacing::ParaQualifies(const TParaInfo& Info) const {
    return Info.LineSpacing == LineSpacing && Info.LineSpacingType == rplsPercent;
}

TrvActionLineSpacing100::TrvActionLineSpacing100() {
    MessageId = 102;
    LineSpacing = 100;
}

TrvActionLineSpacing150::TrvActionLineSpacing150() {
    MessageId = 104;
    LineSpacing = 150;
}

TrvActionLineSpacing200::TrvActionLineSpacing200() {
    MessageId = 106;
    LineSpacing = 200;
}

} // namespace richtext
