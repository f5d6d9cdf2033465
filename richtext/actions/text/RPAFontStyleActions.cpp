/*
 * Switches character attributes on or off, or sets a text direction, over the selected styles.
 * StyleQualifies decides whether a style counts as having the attribute, and ApplyConversion
 * writes the new value using the action's Checked state, not the state of the style at hand. A
 * mixed selection therefore becomes uniform instead of having each part flipped. The constructors
 * of the concrete actions just choose the bit or direction and the message.
 */
#include "richtext/actions/text/RPAFontStyleActions.h"

#include "richtext/model/RPStyleText.h"

namespace richtext {

RTL_DEFINE_CLASS(TrvActionFontStyle, TrvActionCheckedTextStyles);
RTL_DEFINE_CLASS(TrvActionFontBold, TrvActionFontStyle);
RTL_DEFINE_CLASS(TrvActionFontItalic, TrvActionFontStyle);
RTL_DEFINE_CLASS(TrvActionFontUnderline, TrvActionFontStyle);
RTL_DEFINE_CLASS(TrvActionFontStrikeout, TrvActionFontStyle);
RTL_DEFINE_CLASS(TrvActionFontStyleEx, TrvActionCheckedTextStyles);
RTL_DEFINE_CLASS(TrvActionFontAllCaps, TrvActionFontStyleEx);
RTL_DEFINE_CLASS(TrvActionFontOverline, TrvActionFontStyleEx);
RTL_DEFINE_CLASS(TrvActionTextBiDi, TrvActionCheckedTextStyles);
RTL_DEFINE_CLASS(TrvActionTextLTR, TrvActionTextBiDi);
RTL_DEFINE_CLASS(TrvActionTextRTL, TrvActionTextBiDi);

void TrvActionFontStyle::ApplyConversion(TCustomRichPaneEdit&, TFontInfo& Info, int32_t, int32_t) {
    // With bold and plain text selected and Checked false, both end up bold; with Checked true,
    // both lose the bit.
    Info.Style.Set(FontStyle, !GetChecked());
}

bool TrvActionFontStyle::StyleQualifies(const TFontInfo& Info) const {
    // The bit alone is not enough: StyleMatches lets a derived action such as underline add its
    // own condition.
    return Info.Style.Contains(FontStyle) && StyleMatches(Info);
}

TrvActionFontBold::TrvActionFontBold() {
    MessageId = 164;
    FontStyle = gui::fsBold;
}

TrvActionFontItalic::TrvActionFontItalic() {
    MessageId = 166;
    FontStyle = gui::fsItalic;
}

TrvActionFontUnderline::TrvActionFontUnderline() {
    MessageId = 168;
    FontStyle = gui::fsUnderline;
}

void TrvActionFontUnderline::ApplyConversion(TCustomRichPaneEdit& Editor, TFontInfo& Info,
                                             int32_t StyleNo, int32_t UserData) {
    // The type is reset only when underlining is being added; on removal the bit goes and
    // UnderlineType stays as it was.
    if (!GetChecked()) Info.UnderlineType = rputNormal;
    TrvActionFontStyle::ApplyConversion(Editor, Info, StyleNo, UserData);
}

bool TrvActionFontUnderline::StyleMatches(const TFontInfo& Info) const {
    // Text underlined in another type does not qualify, so while the action is unchecked, running
    // it turns that underline into a plain one instead of removing it.
    return Info.UnderlineType == rputNormal;
}

TrvActionFontStrikeout::TrvActionFontStrikeout() {
    MessageId = 170;
    FontStyle = gui::fsStrikeOut;
}

void TrvActionFontStyleEx::ApplyConversion(TCustomRichPaneEdit&, TFontInfo& Info, int32_t,
                                           int32_t) {
    Info.StyleEx.Set(FontStyleEx, !GetChecked());
}

bool TrvActionFontStyleEx::StyleQualifies(const TFontInfo& Info) const {
    return Info.StyleEx.Contains(FontStyleEx);
}

TrvActionFontAllCaps::TrvActionFontAllCaps() {
    MessageId = 180;
    FontStyleEx = rpfsAllCaps;
}

TrvActionFontOverline::TrvActionFontOverline() {
    MessageId = 182;
    FontStyleEx = rpfsOverline;
}

void TrvActionTextBiDi::ApplyConversion(TCustomRichPaneEdit&, TFontInfo& Info, int32_t, int32_t) {
    // Checked is not consulted, so running the action on text that already has the direction
    // leaves it set rather than going back to rpbdUnspecified.
    Info.BiDiMode = BiDiMode;
}

bool TrvActionTextBiDi::StyleQualifies(const TFontInfo& Info) const {
    return Info.BiDiMode == BiDiMode;
}

TrvActionTextLTR::TrvActionTextLTR() {
    MessageId = 196;
    BiDiMode = rpbdLeftToRight;
}

TrvActionTextRTL::TrvActionTextRTL() {
    MessageId = 198;
    BiDiMode = rpbdRightToLeft;
}

} // namespace richtext
