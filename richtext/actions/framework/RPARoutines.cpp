/*
 * Holds helpers that the actions build on, most of them working on the editor or table passed in.
 * The cell tests and the colouring go through RPAForEachSelectedCell, whose visitor ends the walk
 * by answering False. Changes to several cells are wrapped in RPAModifyInOneStep so that one undo
 * takes them all back. Handlers and repaints are passed down to nested editors and child controls,
 * since a table cell under edit has an editor of its own.
 */
#include "richtext/actions/framework/RPARoutines.h"

#include "platform/gui/TopLevelControls.h"
#include "richtext/actions/lang/RPALanguages.h"
#include "richtext/editor/RPEditRPData.h"
#include "richtext/table/RPTableItem.h"

namespace richtext {

std::string RPACaptionToTitle(std::string Caption) {
    std::erase(Caption, '&');
    // "Open..." has seven characters and is cut to four.
    if (Caption.size() > 2 && Caption.ends_with("...")) Caption.resize(Caption.size() - 3);
    return Caption;
}

std::string RPAGetColorName(gui::TColor Color) {
    if (Color == gui::clNone) return RPAGetMessage(245);
    // These system colours are tested before the palette, so they get this name even if a palette
    // entry has the same value.
    if (Color == gui::clWindow || Color == gui::clBtnFace || Color == gui::clWindowText)
        return RPAGetMessage(246);
    for (const TRPAColorInfo& entry : RPAColors())
        if (entry.Color == Color) return entry.Name;
    // A system colour is resolved to real components first; red 255, green 128, blue 0 gives
    // "RGB(255,128,0)".
    const gui::TColor rgb = gui::ColorToRGB(Color);
    return "RGB(" + std::to_string(gui::GetRValue(rgb)) + "," +
           std::to_string(gui::GetGValue(rgb)) + "," + std::to_string(gui::GetBValue(rgb)) + ")";
}

namespace {

void SetOnEveryEditor(TCustomRichPaneEdit& Edit,
                      TRPStyleConversionEvent TCustomRichPaneEdit::*Event,
                      const TRPStyleConversionEvent& Handler) {
    // Follows the chain of in-place editors down to the innermost, because a selection inside a
    // cell is converted by that cell's editor, which calls its own handler.
    for (TCustomRichPaneEdit* editor = &Edit; editor; editor = editor->GetInplaceEditor())
        editor->*Event = Handler;
}

// Calls Visit(row, col, cell) for every cell of the selection (the edited
// cell counting) that has a slot of its own; stops when Visit answers False.
void InvalidateRichPanesIn(gui::TWinControl& Control) {
    if (auto* pane = dynamic_cast<TCustomRichPane*>(&Control)) pane->Invalidate();
    // The walk goes on below a pane as well, so views nested in it are reached.
    for (gui::TControl* child : Control.Controls())
        if (auto* windowed = dynamic_cast<gui::TWinControl*>(child))
            InvalidateRichPanesIn(*windowed);
}

} // namespace

void RPAForEachSelectedCell(TRPTableItemInfo& Table, const TRPASelectedCellVisit& Visit) {
    TRPCellRect rect;
    if (!Table.GetSelectionBounds(true, rect)) return;
    for (int32_t r = rect.Row; r < rect.Row + rect.RowCount; ++r)
        for (int32_t c = rect.Col; c < rect.Col + rect.ColCount; ++c) {
            TRPTableCellData* cell = Table.Rows->GetRow(r)->GetCell(c);
            // Slots without a cell of their own, as under a merged cell, are skipped, so a visitor
            // can rely on a real cell.
            if (cell && !Visit(r, c, *cell)) return;
        }
}

void RPAInvalidateAllRichPanes() {
    for (gui::TWinControl* control : gui::TopLevelControls())
        InvalidateRichPanesIn(*control);
}

void RPASetStyleConversionHandler(TCustomRichPaneEdit& Edit,
                                  const TRPStyleConversionEvent& Handler) {
    SetOnEveryEditor(Edit, &TCustomRichPaneEdit::OnStyleConversion, Handler);
}

void RPASetParaStyleConversionHandler(TCustomRichPaneEdit& Edit,
                                      const TRPStyleConversionEvent& Handler) {
    SetOnEveryEditor(Edit, &TCustomRichPaneEdit::OnParaStyleConversion, Handler);
}

bool RPAHasMultiCellSelection(TCustomRichPaneEdit& Edit) {
    return Edit.GetInnermostEditor().RPData().PartiallySelectedItem != nullptr;
}

void RPAGetTrimmedSelection(TCustomRichPane& View, int32_t& StartItemNo, int32_t& EndItemNo) {
    int32_t startOffs = 0, endOffs = 0;
    View.GetSelectionBounds(StartItemNo, startOffs, EndItemNo, endOffs, true);
    // An empty selection keeps its item, as trimming would leave nothing.
    if (StartItemNo < 0 || (StartItemNo == EndItemNo && startOffs == endOffs)) return;
    const TCustomRPData& data = View.RPData();
    // If item 2 ends at offset 6, a selection from there to the start of item 4 trims to 3..3. One
    // from there to the start of item 3 trims to 3..2, so callers must expect a start above the
    // end.
    if (startOffs >= data.GetItemEndOffset(StartItemNo)) ++StartItemNo;
    if (endOffs <= data.GetItemStartOffset(EndItemNo)) --EndItemNo;
}

TCustomRPItemInfo* RPAGetSingleSelectedItem(TCustomRichPane& View) {
    int32_t start = -1, end = -1;
    RPAGetTrimmedSelection(View, start, end);
    // The equality test also turns away a range trimmed to start above end.
    return start >= 0 && start == end ? View.GetItem(start) : nullptr;
}

bool RPASelectionHasColSpan(TRPTableItemInfo& Table) {
    bool found = false;
    RPAForEachSelectedCell(Table, [&](int32_t, int32_t, TRPTableCellData& cell) {
        found = cell.ColSpan > 1;
        // Stopping at the first hit matters: a further cell would overwrite found.
        return !found;
    });
    return found;
}

bool RPASelectionHasRowSpan(TRPTableItemInfo& Table) {
    bool found = false;
    RPAForEachSelectedCell(Table, [&](int32_t, int32_t, TRPTableCellData& cell) {
        found = cell.RowSpan > 1;
        return !found;
    });
    return found;
}

bool RPAGetSelectedCellsColor(TRPTableItemInfo& Table, gui::TColor& Color) {
    bool any = false, same = true;
    RPAForEachSelectedCell(Table, [&](int32_t, int32_t, TRPTableCellData& cell) {
        // Color doubles as the previous cell's colour, so it means something to the caller only
        // when the result is True. With red, red, blue the walk stops at the third cell and Color
        // holds blue.
        if (any && cell.Color != Color) same = false;
        Color = cell.Color;
        any = true;
        return same;
    });
    return any && same;
}

void RPASetSelectedCellsColor(TCustomRichPaneEdit& Edit, TRPTableItemInfo& Table,
                              gui::TColor Color) {
    RPAModifyInOneStep(Edit, [&] {
        RPAForEachSelectedCell(Table, [&](int32_t r, int32_t c, TRPTableCellData&) {
            Table.SetCellIntProperty("Color", Color, r, c);
            return true;
        });
    });
    Edit.Change();
}

void RPAModifyInOneStep(TCustomRichPaneEdit& Edit, const std::function<void()>& Work) {
    Edit.BeginUndoItem(ugtModifyItem);
    // The raised depth keeps the changes made by Work in the group just begun; it must be lowered
    // on both ways out, or later edits would join that group too.
    Edit.ChangeUndoGroupDepth(true);
    try {
        Work();
    } catch (...) {
        Edit.ChangeUndoGroupDepth(false);
        throw;
    }
    Edit.ChangeUndoGroupDepth(false);
}

} // namespace richtext
