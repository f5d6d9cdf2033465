/*
 * Carries out a paragraph command by having the editor convert the paragraph styles of its
 * selection. ExecuteTarget hands the target's editor to ConvertSelection, which installs
 * ParaStyleConversion as the handler just while Edit.ConvertParaStyles runs. The handler answers a
 * style number with the number of a style that carries the action's change.
 */
#include "richtext/actions/framework/RPAParaStyles.h"

#include "richtext/actions/framework/RPARoutines.h"
#include "richtext/actions/framework/RPAStyleConversion.h"

namespace richtext {

RTL_DEFINE_CLASS(TrvActionParaStyles, TrvAction);

TrvActionParaStyles::TrvActionParaStyles() {
    MessageId = 84;
}

void TrvActionParaStyles::ExecuteTarget(gui::TWinControl* Target) {
    if (TCustomRichPaneEdit* edit = GetControl(Target)) ConvertSelection(*edit, 0);
}

void TrvActionParaStyles::ConvertSelection(TCustomRichPaneEdit& Edit, int32_t UserData) {
    RPARunStyleConversion(
        Edit, &TCustomRichPaneEdit::OnParaStyleConversion, &RPASetParaStyleConversionHandler,
        [this](TCustomRichPaneEdit& Sender, int32_t StyleNo, int32_t User, bool AppliedToText,
               int32_t& NewStyleNo) {
            ParaStyleConversion(Sender, StyleNo, User, AppliedToText, NewStyleNo);
        },
        [&] { Edit.ConvertParaStyles(UserData); });
}

void TrvActionParaStyles::ParaStyleConversion(TCustomRichPaneEdit& Sender, int32_t StyleNo,
                                              int32_t UserData, bool /*AppliedToText*/,
                                              int32_t& NewStyleNo) {
    TRPStyle& sheet = *Sender.GetStyle();
    TParaInfos& styles = sheet.GetParaStyles();
    // Returning before NewStyleNo is written leaves a protected style with the number the editor
    // passed in.
    if (styles.GetItem(StyleNo)->Options.Contains(rppaoStyleProtect)) return;
    // ApplyConversion works on a copy, so paragraphs outside the selection that use StyleNo keep
    // their look.
    NewStyleNo = RPAConvertedStyleNo<TParaInfo>(
        *this, sheet, styles, StyleNo, RPAllParaInfoProperties,
        [&](TParaInfo& Info) { ApplyConversion(Sender, Info, StyleNo, UserData); });
}

} // namespace richtext
