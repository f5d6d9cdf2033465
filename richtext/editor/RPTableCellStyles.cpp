// Styles applied to the content of several table cells at once: each
// cell's items move into a temporal editor, the style is applied to all of
// them there, and the groups that recorded go, cell after cell, into one
// multi-cell record of the table's document.
#include "richtext/editor/RPTableTemporalEditor.h"
#include "richtext/editor/RPTableUndoRecords.h"
#include "richtext/table/RPTableItem.h"

namespace richtext {

namespace {

// The kinds of ApplyToCells: a paragraph style, a text style, the
// application's paragraph and text style conversions, a paragraph and a
// text style template.
enum TCellStyleKind : int32_t {
    cskParaStyle,
    cskTextStyle,
    cskParaConversion,
    cskTextConversion,
    cskParaTemplate,
    cskTextTemplate,
};

// Kinds 0 and 1 set the style of the whole content directly; the others
// run the editor's own operation over all of it, with formatting locked
// (the content goes back to its cell unformatted). One group when it
// records.
void ApplyStyle(TRPTableTemporalEditor& Temporal, int32_t Kind, int32_t UserData) {
    TRPEditRPData& data = Temporal.EditData();
    const int32_t count = data.GetItemCount();
    if (Kind == cskParaStyle) {
        data.BeginUndoItem(ugtPara, false);
        bool widthChanged = false;
        data.UndoableSetParaNo(0, count - 1, UserData, widthChanged);
        data.UndoList.DropEmptyLastGroup();
        data.EndUndoItem();
    } else if (Kind == cskTextStyle) {
        data.BeginUndoItem(ugtTextStyle, false);
        for (int32_t i = 0; i < count; ++i)
            if (data.GetItem(i)->StyleNo >= 0 && data.GetItem(i)->StyleNo != UserData)
                data.UndoableSetStyleNo(i, UserData);
        data.UndoList.DropEmptyLastGroup();
        data.EndUndoItem();
    } else {
        Temporal.SelectAll();
        data.LockFormatting();
        TRPFinally unlock([&] { data.UnlockFormatting(); });
        switch (Kind) {
        case cskParaConversion:
            Temporal.ConvertParaStyles(UserData);
            break;
        case cskTextConversion:
            Temporal.ConvertTextStyles(UserData);
            break;
        case cskParaTemplate:
            Temporal.ApplyParaStyleTemplate(UserData);
            break;
        default:
            Temporal.ApplyTextStyleTemplate(UserData, false);
            break;
        }
        data.UndoList.DropEmptyLastGroup();
    }
}

// A style number of kinds 0 and 1 names a style of the sheet; the other
// kinds pass their number on to the conversion or template.
bool KindAccepts(const TRPStyle* Sheet, int32_t Kind, int32_t UserData) {
    if (!Sheet || Kind < cskParaStyle || Kind > cskTextTemplate) return false;
    if (Kind == cskParaStyle) return UserData >= 0 && UserData < Sheet->GetParaStyles().Count();
    if (Kind == cskTextStyle) return UserData >= 0 && UserData < Sheet->GetTextStyles().Count();
    return true;
}

} // namespace

void RPApplyStyleToTableCells(TRPTableItemInfo& Table, int32_t Kind, int32_t UserData,
                              bool SelectedOnly) {
    auto* doc = dynamic_cast<TRPEditRPData*>(Table.Rows->MainRPData);
    TCustomRichPaneEdit* editor = doc ? doc->Editor() : nullptr;
    if (!editor) return;
    // A table wholly inside a selection whose text styles are converted
    // converts its cells' text the same way.
    if (Kind == RPTextStylesConversion) Kind = doc->TextStyleMode();
    if (!KindAccepts(doc->GetRPStyle(), Kind, UserData)) return;
    // Selected cells take the style only when the editor lets the document
    // change.
    if (SelectedOnly && !Table.CanChange()) return;
    const TRPTableUndoTarget target = Table.GetUndoTarget();
    const int32_t oldWidth = target ? target.Recorder->MeasureBeforeChange(*doc, target.ItemNo) : 0;
    {
        TRPTableUndoGroup group(Table);
        TRPTableTemporalEditor temporal(*editor);
        if (Kind == cskParaConversion)
            temporal.OnParaStyleConversion = editor->OnParaStyleConversion;
        if (Kind == cskTextConversion) temporal.OnStyleConversion = editor->OnStyleConversion;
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
            ApplyStyle(temporal, Kind, UserData);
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
    // Text styles decide what live spelling checks.
    if (Kind == cskTextStyle || Kind == cskTextConversion || Kind == cskTextTemplate)
        doc->RestartLiveSpelling(doc->GetItemNo(&Table), 0, false);
    if (target) {
        target.Recorder->ReformatAfterChange(*doc, target.ItemNo, oldWidth);
        target.Recorder->DoChange(*doc);
    }
}

} // namespace richtext
