// Styles applied to the content of several table cells at once: each
// cell's items move into a temporal editor, the style is applied to all of
// them there, and the groups that recorded go, cell after cell, into one
// multi-cell record of the table's document.
#include "richtext/editor/RPTableTemporalEditor.h"
#include "richtext/editor/RPTableUndoRecords.h"
#include "richtext/table/RPTableItem.h"

namespace richtext {

namespace {

// The whole content of the temporal editor in paragraph style (Kind 0) or
// text style (Kind 1) Style; one group when it records.
void ApplyStyle(TRPEditRPData& Data, int32_t Kind, int32_t Style) {
    const int32_t count = Data.GetItemCount();
    if (Kind == 0) {
        Data.BeginUndoItem(ugtPara, false);
        bool widthChanged = false;
        Data.UndoableSetParaNo(0, count - 1, Style, widthChanged);
    } else {
        Data.BeginUndoItem(ugtTextStyle, false);
        for (int32_t i = 0; i < count; ++i)
            if (Data.GetItem(i)->StyleNo >= 0 && Data.GetItem(i)->StyleNo != Style)
                Data.UndoableSetStyleNo(i, Style);
    }
    Data.UndoList.DropEmptyLastGroup();
    Data.EndUndoItem();
}

bool StyleExists(const TRPStyle* Sheet, int32_t Kind, int32_t Style) {
    if (!Sheet || Style < 0) return false;
    return Style < (Kind == 0 ? Sheet->GetParaStyles().Count() : Sheet->GetTextStyles().Count());
}

} // namespace

void RPApplyStyleToTableCells(TRPTableItemInfo& Table, int32_t Kind, int32_t Style,
                              bool SelectedOnly) {
    auto* doc = dynamic_cast<TRPEditRPData*>(Table.Rows->MainRPData);
    TCustomRichPaneEdit* editor = doc ? doc->Editor() : nullptr;
    if (!editor || (Kind != 0 && Kind != 1) || !StyleExists(doc->GetRPStyle(), Kind, Style)) return;
    const TRPTableUndoTarget target = Table.GetUndoTarget();
    const int32_t oldWidth = target ? target.Recorder->MeasureBeforeChange(*doc, target.ItemNo) : 0;
    {
        TRPTableUndoGroup group(Table);
        TRPTableTemporalEditor temporal(*editor);
        TRPUndoMultiCellsModify* record =
            target ? RPAddTableUndoRecord<TRPUndoMultiCellsModify>(*doc, target.ItemNo, true, true)
                   : nullptr;
        if (record) record->NestedList = std::make_unique<TRPUndoList>(doc->GetRealRootData());
        Table.Rows->ForEachCell([&](TRPTableCellData& cell, int32_t r, int32_t c) {
            if (SelectedOnly && !Table.IsCellSelected(r, c)) return;
            if (!Table.DoCellEditing(r, c, true)) return;
            TRPEditRPData& data = temporal.EditData();
            temporal.TakeContent(cell);
            TRPFinally giveBack([&] { temporal.GiveBack(cell); });
            ApplyStyle(data, Kind, Style);
            const int32_t groups = data.UndoList.Count();
            if (groups == 0 || !record) return;
            record->RowIndexes.Add(r);
            record->ColumnIndexes.Add(c);
            record->GroupCounts.Add(groups);
            while (data.UndoList.Count() > 0)
                record->NestedList->AddInfos(data.UndoList.DeleteWithoutFreeing(0), nullptr);
        });
    }
    Table.Changed();
    if (target) {
        target.Recorder->ReformatAfterChange(*doc, target.ItemNo, oldWidth);
        target.Recorder->DoChange(*doc);
    }
}

} // namespace richtext
