/*
 * Keeps the one settings record and the panel's access to it. The editor, colour dialog and print
 * component are set through Retarget, which pairs each pointer with a free notification, and
 * Notification clears the pointer when its component is destroyed. Assigning such a pointer
 * directly in RPASettings skips that registration.
 */
#include "richtext/actions/framework/RPAControlPanel.h"

#include "platform/gui/ColorDialog.h"
#include "richtext/actions/lang/RPALanguages.h"
#include "richtext/editor/RichPaneEdit.h"
#include "richtext/interchange/print/RPPrint.h"
#include "richtext/table/RPTableItem.h"

namespace richtext {

RTL_DEFINE_CLASS(TRPAControlPanel, rtl::TComponent);

TRPASettings& RPASettings() {
    // The lambda runs once, on the first call, so RPFFilter keeps the text of the language in
    // force then; a later SetLanguage does not change it.
    static TRPASettings settings = [] {
        TRPASettings initial;
        initial.RPFFilter = RPAGetMessage(230);
        return initial;
    }();
    return settings;
}

gui::TColorDialog* RPAColorDialog(gui::TColorDialog* Own) {
    return Own ? Own : RPASettings().ColorDialog;
}

namespace {

// Points Setting at Value, moving this panel's free notification along.
template <class T> void Retarget(TRPAControlPanel& Panel, T*& Setting, T* Value) {
    if (Setting == Value) return;
    // The old component is released before Setting is overwritten, as its pointer is lost
    // afterwards.
    if (Setting) Setting->RemoveFreeNotification(&Panel);
    Setting = Value;
    if (Value) Value->FreeNotification(&Panel);
}

} // namespace

TRPAControlPanel::~TRPAControlPanel() {
    SetDefaultControl(nullptr);
    SetColorDialog(nullptr);
    SetRPPrint(nullptr);
}

void TRPAControlPanel::SetDefaultControl(TCustomRichPaneEdit* Value) {
    Retarget(*this, RPASettings().DefaultControl, Value);
}

void TRPAControlPanel::SetColorDialog(gui::TColorDialog* Value) {
    Retarget(*this, RPASettings().ColorDialog, Value);
}

void TRPAControlPanel::SetRPPrint(TRPPrint* Value) {
    Retarget(*this, RPASettings().RPPrint, Value);
}

void TRPAControlPanel::SetTableGridStyle(gui::TPenStyle Value) {
    RPASettings().TableGridStyle = Value;
    // While the grid is hidden, psClear stays in RPTableGridPenStyle: passing psDot then changes
    // only the stored TableGridStyle.
    if (RPTableGridPenStyle != gui::psClear) RPTableGridPenStyle = Value;
}

std::string TRPAControlPanel::GetLanguage() const {
    return RPAGetLanguageName();
}

void TRPAControlPanel::SetLanguage(const std::string& Value) {
    RPASelectLanguage(Value);
}

void TRPAControlPanel::Notification(rtl::TComponent& AComponent, rtl::TOperation Operation) {
    if (Operation != rtl::opRemove) return;
    TRPASettings& settings = RPASettings();
    // The tests are independent, and one notification clears whichever settings name the
    // component.
    if (&AComponent == static_cast<rtl::TComponent*>(settings.DefaultControl))
        settings.DefaultControl = nullptr;
    if (&AComponent == static_cast<rtl::TComponent*>(settings.ColorDialog))
        settings.ColorDialog = nullptr;
    if (&AComponent == static_cast<rtl::TComponent*>(settings.RPPrint)) settings.RPPrint = nullptr;
}

} // namespace richtext
