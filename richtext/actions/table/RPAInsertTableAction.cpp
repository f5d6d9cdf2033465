/*
 * Creates a table, gives it the action's look and puts it into an editor. There are two ways in:
 * ExecuteTarget asks through a modal dialog and inserts at once, while ShowTableSizeDialog opens a
 * picker and returns, and the insertion follows from the picker's OnClosed callback. Both end in
 * InsertTable. Because the editor may be destroyed while the picker is open, the action registers
 * for a free notification and forgets the editor when it arrives.
 */
#include "richtext/actions/table/RPAInsertTableAction.h"

#include "platform/gui/CustomControl.h"
#include "richtext/actions/dialogs/RPBaseForm.h"
#include "richtext/actions/dialogs/RPInsTableForm.h"
#include "richtext/actions/dialogs/RPTableSizeForm.h"
#include "richtext/actions/framework/RPAControlPanel.h"
#include "richtext/actions/lang/RPALanguages.h"
#include "richtext/actions/lang/RPAMessageNumbers.h"
#include "richtext/editor/RichPaneEdit.h"

#include <algorithm>

namespace richtext {

using namespace gui;

RTL_DEFINE_CLASS(TrvActionInsertTable, TrvAction);

namespace {
// What an automatic-width table leaves free of the document's width.
constexpr int32_t WidthReserve = 10;

// The width the caret's document is laid out into.
int32_t FormattedWidth(TCustomRichPaneEdit& Edit) {
    TCustomRichPaneEdit& inner = Edit.GetInnermostEditor();
    const TCustomRPFormattedData& data = inner.RPData();
    // A wrap width of 0 or more is used as it is; a negative one means falling back to the
    // laid-out width less both margins.
    if (data.WrapWidth >= 0) return data.WrapWidth;
    return data.GetWidth() - data.GetLeftMargin() - data.GetRightMargin();
}
} // namespace

TrvActionInsertTable::TrvActionInsertTable() {
    MessageId = 110;
}

TrvActionInsertTable::~TrvActionInsertTable() {
    // A picker that outlives its action inserts nothing.
    if (picker_) picker_->OnClosed = nullptr;
    SetPickerEditor(nullptr);
}

// Keeps the free notification in step with the pointer: the old editor's notice is withdrawn
// before the new editor is registered. All changes go through here except the one in Notification.
void TrvActionInsertTable::SetPickerEditor(TCustomRichPaneEdit* Value) {
    if (Value == pickerEditor_) return;
    // The action's own editor keeps the notice it has for Control.
    if (pickerEditor_ && pickerEditor_ != TrvAction::GetControl())
        pickerEditor_->RemoveFreeNotification(this);
    pickerEditor_ = Value;
    if (pickerEditor_) pickerEditor_->FreeNotification(this);
}

void TrvActionInsertTable::Notification(rtl::TComponent& AComponent, rtl::TOperation Operation) {
    TrvAction::Notification(AComponent, Operation);
    // The editor is already going away, so the pointer is just cleared. InsertFromPicker tests it
    // before inserting.
    if (Operation == rtl::opRemove && &AComponent == static_cast<rtl::TComponent*>(pickerEditor_))
        pickerEditor_ = nullptr;
}

void TrvActionInsertTable::UpdateTarget(TWinControl* Target) {
    // With actions not allowed the editor counts as absent, which disables the action.
    TCustomRichPaneEdit* edit = ActionsAllowed() ? GetControl(Target) : nullptr;
    SetEnabled(edit && !edit->GetInnermostEditor().RPData().PartiallySelectedItem);
}

void TrvActionInsertTable::ApplyTableProperties(TRPTableItemInfo& Table, int32_t Width) const {
    Table.SetBestWidth(Width);
    Table.Options = TableOptions;
    Table.PrintOptions = TablePrintOptions;
    Table.Color = Color;
    Table.BorderWidth = BorderWidth;
    Table.BorderColor = BorderColor;
    Table.BorderLightColor = BorderLightColor;
    Table.BorderStyle = BorderStyle;
    Table.BorderVSpacing = BorderVSpacing;
    Table.BorderHSpacing = BorderHSpacing;
    Table.CellBorderWidth = CellBorderWidth;
    Table.CellBorderColor = CellBorderColor;
    Table.CellBorderLightColor = CellBorderLightColor;
    Table.SetCellPadding(CellPadding);
    Table.CellBorderStyle = CellBorderStyle;
    Table.VRuleWidth = VRuleWidth;
    Table.VRuleColor = VRuleColor;
    Table.HRuleWidth = HRuleWidth;
    Table.HRuleColor = HRuleColor;
    Table.CellVSpacing = CellVSpacing;
    Table.CellHSpacing = CellHSpacing;
    Table.VOutermostRule = VOutermostRule;
    Table.HOutermostRule = HOutermostRule;
    Table.HeadingRowCount = HeadingRowCount;
}

void TrvActionInsertTable::SetEqualColumnWidths(TRPTableItemInfo& Table, int32_t Width) {
    // Only a table with width code 0 gets shared widths; a pixel or percent width is left alone,
    // as is a table without rows.
    if (Table.BestWidth != 0 || Table.GetRowCount() == 0) return;
    const int32_t n = Table.Rows->GetRow(0)->Count();
    if (n == 0) return;
    // Spacing between cells, the outer border with its spacing on both sides, and both borders of
    // each cell come off before the division. With a width of 500, 2 columns, cell spacing 2,
    // border 1, border spacing 2 and cell border 1 this is (500 - 2 - 6 - 4) / 2 = 244.
    const int32_t w =
        (Width - (n - 1) * Table.CellHSpacing - (Table.BorderWidth + Table.BorderHSpacing) * 2 -
         n * Table.CellBorderWidth * 2) /
        n;
    // A narrow editor leaves nothing to share: a cell is still a pixel
    // wide (a width of 0 or less would mean "from the content" or percent).
    const int32_t cellWidth = std::max(w, 1);
    Table.Rows->ForEachCell(
        [cellWidth](TRPTableCellData& Cell, int32_t, int32_t) { Cell.BestWidth = cellWidth; });
}

bool TrvActionInsertTable::InsertTable(TCustomRichPaneEdit& Edit, int32_t Rows, int32_t Cols,
                                       int32_t Width) {
    TCustomRichPaneEdit& inner = Edit.GetInnermostEditor();
    auto table = TRPTableItemInfo::CreateWith(Rows, Cols, &inner.RPData());
    ApplyTableProperties(*table, Width);
    // Needs the properties applied just before, since it reads the width code, borders and spacing
    // from the table itself.
    SetEqualColumnWidths(*table, FormattedWidth(Edit) - WidthReserve);
    // Called after the look and the widths are set, so a handler's changes to the table are not
    // overwritten here.
    if (OnInserting) OnInserting(*this, *table);
    // The pointer is taken before ownership moves into InsertItem, and it is used only once the
    // insertion has succeeded.
    TRPTableItemInfo* inserted = table.get();
    if (!Edit.InsertItem(ItemText, std::move(table))) return false;
    inserted->EditCell(0, 0);
    return true;
}

void TrvActionInsertTable::ExecuteTarget(TWinControl* Target) {
    TCustomRichPaneEdit* edit = GetControl(Target);
    if (!edit) return;
    TfrmInsTable dialog;
    dialog.SetRowCount(RowCount);
    dialog.SetColCount(ColCount);
    dialog.SetBestWidth(BestWidth);
    if (dialog.ShowModal() != mrOk) return;
    // The check box decides only whether the sizes become the action's new defaults; the table is
    // inserted with the dialog's values either way.
    if (TfrmRPBase::GetCheckBoxChecked(*dialog.cbRemember)) {
        BestWidth = dialog.GetBestWidth();
        RowCount = dialog.GetRowCount();
        ColCount = dialog.GetColCount();
    }
    InsertTable(*edit, dialog.GetRowCount(), dialog.GetColCount(), dialog.GetBestWidth());
}

void TrvActionInsertTable::ShowTableSizeDialog(TCustomRichPaneEdit* Edit, TControl* Button) {
    // Refreshes the enabled state for this editor first, so the test below does not rely on a
    // state left from another target.
    Update(Edit);
    if (!GetEnabled()) return;
    // By now the picker that closed last time is no longer inside its own call and can be freed.
    closedPicker_.reset();
    if (picker_) {
        // The callback is detached before the picker is freed, so replacing an open picker cannot
        // insert a table.
        picker_->OnClosed = nullptr;
        picker_.reset();
    }
    SetPickerEditor(GetControl(Edit));
    picker_ = std::make_unique<TfrmRPTableSize>();
    picker_->Init(RPAGetMessage(MsgCancel), RPASettings().DialogFontName, RPALanguageCharset());
    picker_->OnClosed = [this](TfrmRPTableSize&) { InsertFromPicker(); };
    if (auto* button = dynamic_cast<TWinControl*>(Button))
        picker_->PopupUnder(*button);
    else
        picker_->PopupAtCursor();
}

void TrvActionInsertTable::InsertFromPicker() {
    // The picker is inside its own call: it is freed later.
    closedPicker_ = std::move(picker_);
    const TfrmRPTableSize& picker = *closedPicker_;
    // An editor destroyed while the picker was open gets nothing.
    if (!picker.Cancelled && pickerEditor_)
        InsertTable(*pickerEditor_, picker.Rows(), picker.Cols(), BestWidth);
    // The editor is released before the event, so a handler finds PickerEditor() null. The event
    // comes after a cancelled picker as well.
    SetPickerEditor(nullptr);
    if (OnCloseTableSizeDialog) OnCloseTableSizeDialog(*this);
}

} // namespace richtext
