#include "richtext/actions/table/RPATablePropertiesAction.h"

#include "richtext/actions/dialogs/RPItemPropForm.h"
#include "richtext/actions/framework/RPARoutines.h"
#include "richtext/editor/RPEditRPData.h"
#include "richtext/editor/RichPaneEdit.h"
#include "richtext/table/RPTableItem.h"

namespace richtext {

RTL_DEFINE_CLASS(TrvActionTableProperties, TrvAction);

TrvActionTableProperties::TrvActionTableProperties() {
    MessageId = 146;
}

TRPTableItemInfo* TrvActionTableProperties::CaretTable(TCustomRichPaneEdit& Edit,
                                                       TCustomRichPaneEdit*& Holder) {
    TCustomRPItemInfo* item = nullptr;
    if (!Edit.GetCurrentItemOfClass(TRPTableItemInfo::StaticClass(), Holder, item)) return nullptr;
    return static_cast<TRPTableItemInfo*>(item);
}

void TrvActionTableProperties::ExecuteTarget(gui::TWinControl* Target) {
    TCustomRichPaneEdit* edit = GetControl(Target);
    TCustomRichPaneEdit* holder = nullptr;
    if (!edit || !edit->RequestEditForced()) return;
    TRPTableItemInfo* table = CaretTable(*edit, holder);
    if (!table) return;
    TfrmRPItemProp dialog;
    dialog.BackgroundGraphicFilter = BackgroundGraphicFilter;
    dialog.SetTable(*table);
    if (dialog.ShowModal() != gui::mrOk) return;
    RPAModifyInOneStep(*holder, [&] { dialog.ApplyTable(*holder, *table); });
}

void TrvActionTableProperties::UpdateTarget(gui::TWinControl* Target) {
    if (!ActionsAllowed()) return SetEnabled(false);
    try {
        TCustomRichPaneEdit* edit = GetControl(Target);
        TCustomRichPaneEdit* holder = nullptr;
        SetEnabled(edit && CaretTable(*edit, holder));
    } catch (const std::exception&) {
        SetEnabled(false);
    }
}

} // namespace richtext
