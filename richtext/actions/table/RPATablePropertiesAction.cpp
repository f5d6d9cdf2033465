/*
 * Shows the properties dialog filled from the table at the caret and, on OK, lets the dialog write
 * its values back inside one undo step. Any other answer applies nothing.
 */
#include "richtext/actions/table/RPATablePropertiesAction.h"

#include "richtext/actions/dialogs/RPItemPropForm.h"
#include "richtext/actions/framework/RPAControlPanel.h"
#include "richtext/actions/framework/RPARoutines.h"
#include "richtext/editor/RichPaneEdit.h"
#include "richtext/table/RPTableItem.h"

namespace richtext {

RTL_DEFINE_CLASS(TrvActionTableProperties, TrvActionTableCell);

TrvActionTableProperties::TrvActionTableProperties() {
    MessageId = 146;
}

bool TrvActionTableProperties::CanExecute(TCustomRichPaneEdit&, TRPTableItemInfo&, int32_t) {
    return true;
}

bool TrvActionTableProperties::ExecuteOnTable(TCustomRichPaneEdit& Editor, TRPTableItemInfo& Table,
                                              int32_t) {
    TfrmRPItemProp dialog;
    dialog.ColorDialog = RPASettings().ColorDialog;
    dialog.BackgroundGraphicFilter = BackgroundGraphicFilter;
    dialog.SetTable(Table);
    dialog.FormActivate();
    if (dialog.ShowModal() != gui::mrOk) return false;
    RPAModifyInOneStep(Editor, [&] { dialog.ApplyTable(Editor, Table); });
    // False even after OK: ApplyTable sees to the layout itself, and True would make ExecuteTarget
    // reformat the table again.
    return false;
}

} // namespace richtext
