// Inserting a table at the caret, its size asked through the insert-table
// dialog or swept out on the drop-down size picker; the new table takes
// the action's look, an automatic-width table equal column widths, and
// editing starts in its first cell.
#pragma once

#include "platform/gui/Colors.h"
#include "richtext/actions/framework/RPAAction.h"
#include "richtext/table/RPTableItem.h"

#include <functional>
#include <memory>
#include <string>

namespace richtext {

class TfrmRPTableSize;

class TrvActionInsertTable : public TrvAction {
public:
    TrvActionInsertTable();
    ~TrvActionInsertTable() override;
    RTL_DECLARE_CLASS;

    int32_t RowCount = 2;
    int32_t ColCount = 2;
    TRPTableOptions TableOptions{rptoEditing, rptoRowSizing, rptoColSizing, rptoRowSelect,
                                 rptoColSelect};
    TRPTablePrintOptions TablePrintOptions{rptoHalftoneBorders, rptoRowsSplit};
    // The width code: 0 size to contents, > 0 pixels, < 0 percent.
    int32_t BestWidth = 0;
    gui::TColor Color = gui::clNone;
    int32_t HeadingRowCount = 0;
    int32_t BorderWidth = 1;
    gui::TColor BorderColor = gui::clWindowText;
    gui::TColor BorderLightColor = gui::clBtnHighlight;
    TRPTableBorderStyle BorderStyle = rptbColor;
    int32_t BorderVSpacing = 2;
    int32_t BorderHSpacing = 2;
    int32_t CellBorderWidth = 1;
    gui::TColor CellBorderColor = gui::clWindowText;
    gui::TColor CellBorderLightColor = gui::clBtnHighlight;
    int32_t CellPadding = 1;
    TRPTableBorderStyle CellBorderStyle = rptbColor;
    int32_t VRuleWidth = 0;
    gui::TColor VRuleColor = gui::clWindowText;
    int32_t HRuleWidth = 0;
    gui::TColor HRuleColor = gui::clWindowText;
    int32_t CellVSpacing = 2;
    int32_t CellHSpacing = 2;
    bool VOutermostRule = false;
    bool HOutermostRule = false;
    // The name the inserted item gets.
    std::string ItemText;
    // The new table, before it is inserted.
    std::function<void(TrvActionInsertTable&, TRPTableItemInfo&)> OnInserting;
    std::function<void(TrvActionInsertTable&)> OnCloseTableSizeDialog;

    // The open picker and the editor it inserts into, else nil.
    TfrmRPTableSize* SizePicker() const { return picker_.get(); }
    TCustomRichPaneEdit* PickerEditor() const { return pickerEditor_; }

    // Enabled unless the caret's document has a block of cells selected.
    void UpdateTarget(gui::TWinControl* Target) override;
    // Asks through the insert-table dialog.
    void ExecuteTarget(gui::TWinControl* Target) override;
    // Opens the size picker under Button (at the pointer without one).
    void ShowTableSizeDialog(TCustomRichPaneEdit* Edit, gui::TControl* Button);
    void Notification(rtl::TComponent& AComponent, rtl::TOperation Operation) override;

    // The table's look from the action's properties.
    void ApplyTableProperties(TRPTableItemInfo& Table, int32_t Width) const;
    // Shares Width among the first row's cells of an automatic-width
    // table, each at least 1 pixel.
    static void SetEqualColumnWidths(TRPTableItemInfo& Table, int32_t Width);
    // Inserts a table of that size and width code into Edit; False when
    // the editor refused it.
    bool InsertTable(TCustomRichPaneEdit& Edit, int32_t Rows, int32_t Cols, int32_t Width);

private:
    void InsertFromPicker();
    void SetPickerEditor(TCustomRichPaneEdit* Value);

    std::unique_ptr<TfrmRPTableSize> picker_;
    // A picker that closed inside its own call, freed at the next opening.
    std::unique_ptr<TfrmRPTableSize> closedPicker_;
    TCustomRichPaneEdit* pickerEditor_ = nullptr;
};

} // namespace richtext
