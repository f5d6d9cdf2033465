/*
 * Runs the number dialog modally and copies its number back only after OK, so a cancelled dialog
 * leaves the caller's Value as it was.
 */
#include "richtext/actions/framework/RPAInputInteger.h"

#include "richtext/actions/dialogs/RPIntegerForm.h"

namespace richtext {

bool RPAInputInteger(const std::string& Caption, const std::string& LabelText, int32_t& Value) {
    TfrmInteger dialog;
    dialog.SetFormCaption(Caption);
    TfrmRPBase::SetControlText(*dialog.lbl, LabelText);
    dialog.SetValue(Value);
    if (dialog.ShowModal() != gui::mrOk) return false;
    Value = dialog.GetValue();
    return true;
}

} // namespace richtext
