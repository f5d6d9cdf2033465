/*
 * Carries out a text command by having the editor convert the text styles of its selection.
 * ConvertSelection installs StyleConversion for the length of Edit.ConvertTextStyles, and that
 * handler passes the action's ApplyConversion to RPAConvertTextStyle. The protection rules live in
 * RPAConvertTextStyle, which takes any TrvAction and any change.
 */
#include "richtext/actions/framework/RPATextStyles.h"

#include "richtext/actions/framework/RPARoutines.h"
#include "richtext/actions/framework/RPAStyleConversion.h"

namespace richtext {

RTL_DEFINE_CLASS(TrvActionTextStyles, TrvAction);

void TrvActionTextStyles::ExecuteTarget(gui::TWinControl* Target) {
    if (TCustomRichPaneEdit* edit = GetControl(Target)) ConvertSelection(*edit, 0);
}

void TrvActionTextStyles::ConvertSelection(TCustomRichPaneEdit& Edit, int32_t UserData) {
    RPARunStyleConversion(
        Edit, &TCustomRichPaneEdit::OnStyleConversion, &RPASetStyleConversionHandler,
        [this](TCustomRichPaneEdit& Sender, int32_t StyleNo, int32_t User, bool AppliedToText,
               int32_t& NewStyleNo) {
            StyleConversion(Sender, StyleNo, User, AppliedToText, NewStyleNo);
        },
        [&] { Edit.ConvertTextStyles(UserData); });
}

void RPAConvertTextStyle(TrvAction& Action, TCustomRichPaneEdit& Sender, int32_t StyleNo,
                         bool AppliedToText, int32_t& NewStyleNo,
                         const std::function<void(TFontInfo&)>& Modify) {
    TRPStyle& sheet = *Sender.GetStyle();
    TFontInfos& styles = sheet.GetTextStyles();
    const TRPProtectOptions protection = styles.GetItem(StyleNo)->Protection;
    // The second test matters only when AppliedToText is False: selected text in such a style is
    // still converted, while the caret's style stays. Either way NewStyleNo is left as the caller
    // set it.
    if (protection.Contains(rpprStyleProtect) ||
        (!AppliedToText && protection.Contains(rpprDoNotAutoSwitch)))
        return;
    NewStyleNo = RPAConvertedStyleNo<TFontInfo>(Action, sheet, styles, StyleNo,
                                                RPAllFontInfoProperties, Modify);
}

void TrvActionTextStyles::StyleConversion(TCustomRichPaneEdit& Sender, int32_t StyleNo,
                                          int32_t UserData, bool AppliedToText,
                                          int32_t& NewStyleNo) {
    // The lambda carries StyleNo and UserData along, as Modify receives only the style copy.
    RPAConvertTextStyle(*this, Sender, StyleNo, AppliedToText, NewStyleNo,
                        [&](TFontInfo& Info) { ApplyConversion(Sender, Info, StyleNo, UserData); });
}

} // namespace richtext
