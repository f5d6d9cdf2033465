#include "richtext/actions/color/RPABackgroundAction.h"

#include "richtext/actions/dialogs/RPBackForm.h"
#include "richtext/actions/framework/RPAControlPanel.h"
#include "richtext/actions/framework/RPAEvents.h"

namespace richtext {

RTL_DEFINE_CLASS(TrvActionBackground, TrvAction);

TrvActionBackground::TrvActionBackground() {
    MessageId = 82;
}

void TrvActionBackground::ExecuteTarget(gui::TWinControl* Target) {
    TCustomRichPaneEdit* edit = GetControl(Target);
    if (!edit) return;
    TfrmRPBack dialog;
    dialog.SetFromEditor(*edit, RPAColorDialog(ColorDialog), this);
    if (dialog.ShowModal() != gui::mrOk) return;
    dialog.ApplyToEditor(*edit);
    ImageFileName = dialog.FileName;
    if (OnBackgroundApplied) OnBackgroundApplied(*this, *edit);
    RPAEvents().DoBackgroundChange(*this, *edit);
}

} // namespace richtext
