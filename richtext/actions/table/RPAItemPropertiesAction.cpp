/*
 * Opens the properties dialog for the item in the target editor and writes the result back when it
 * is accepted. UpdateTarget enables the action for graphics, breaks and tables only. ExecuteTarget
 * first offers the work to a custom handler, then loads the item into the built-in dialog.
 */
#include "richtext/actions/table/RPAItemPropertiesAction.h"

#include "richtext/actions/dialogs/RPItemPropForm.h"
#include "richtext/actions/framework/RPAControlPanel.h"
#include "richtext/actions/framework/RPARoutines.h"
#include "richtext/model/RPBreakItem.h"
#include "richtext/model/RPGraphicItem.h"
#include "richtext/table/RPTableItem.h"

namespace richtext {

RTL_DEFINE_CLASS(TrvActionItemProperties, TrvAction);

TrvActionItemProperties::TrvActionItemProperties() {
    MessageId = 80;
}

void TrvActionItemProperties::ExecuteTarget(gui::TWinControl* Target) {
    TCustomRichPaneEdit* edit = GetControl(Target);
    if (!edit) return;
    if (OnCustomItemPropertiesDialog) {
        // The built-in dialog follows unless the handler sets this to false.
        bool doDefault = true;
        OnCustomItemPropertiesDialog(*this, *edit, doDefault);
        if (!doDefault) return;
    }
    TfrmRPItemProp dialog;
    dialog.ColorDialog = RPASettings().ColorDialog;
    dialog.GraphicFilter = GraphicFilter;
    dialog.BackgroundGraphicFilter = BackgroundGraphicFilter;
    // When the dialog does not take the item, nothing is shown and nothing changes.
    if (!dialog.SetItem(*edit)) return;
    dialog.FormActivate();
    if (dialog.ShowModal() == gui::mrOk) dialog.ApplyItem(*edit);
}

void TrvActionItemProperties::UpdateTarget(gui::TWinControl* Target) {
    if (!ActionsAllowed()) return SetEnabled(false);
    try {
        TCustomRichPaneEdit* edit = GetControl(Target);
        if (!edit) return SetEnabled(false);
        TCustomRichPaneEdit& inner = edit->GetInnermostEditor();
        TCustomRPItemInfo* current = inner.GetCurrentItem();
        // A selection is accepted only if it consists of the current item alone, so the command
        // cannot act on one item while several are selected.
        if (inner.SelectionExists() && RPAGetSingleSelectedItem(inner) != current)
            return SetEnabled(false);
        // A null current item fails all three casts and disables the action.
        SetEnabled(dynamic_cast<TRPGraphicItemInfo*>(current) ||
                   dynamic_cast<TRPBreakItemInfo*>(current) ||
                   dynamic_cast<TRPTableItemInfo*>(current));
    } catch (const std::exception&) {
        // An exception while examining the editor disables the action and does not reach the
        // caller.
        SetEnabled(false);
    }
}

} // namespace richtext
