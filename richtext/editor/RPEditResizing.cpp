// The editor's document and its item resizer: when the handles appear,
// painting them and the drag frame, the mouse over them, Escape, and the
// resize itself as one undo group.
#include "richtext/editor/RPEditRPData.h"

#include "platform/gui/Cursors.h"
#include "richtext/editor/RichPaneEdit.h"
#include "richtext/model/RPItem.h"
#include "richtext/model/RPRectItem.h"

namespace richtext {

// Drops the old resizer before any test, so each early return leaves the document without handles.
// A new one is made only when the selection covers exactly one item that may be resized.
void TRPEditRPData::UpdateResizer() {
    Resizer.reset();
    // The selection first: typing, with none, then asks nothing more.
    if ((State & rpstApplyingStyles) || !SelectionExists(false, false)) return;
    TCustomRichPaneEdit* editor = Editor();
    if (!editor || editor->EditorOptions.Contains(rpoNoImageResize)) return;
    TCustomRPFormattedData* root = GetFormattedRoot();
    // A read-only editor still gets handles if its root data carries rpdfReadOnlyItemEditing;
    // without a root it gets none.
    if (editor->GetReadOnly() && !(root && (root->GetFlags() & rpdfReadOnlyItemEditing))) return;
    int32_t first = -1, firstOffs = 0, last = -1, lastOffs = 0;
    GetSelectionBounds(first, firstOffs, last, lastOffs, true);
    // The selection must run from offset 0 to offset 1 of a single item: (5,0) to (5,1) passes,
    // while (5,0) to (6,1) fails because first and last differ.
    if (first < 0 || first != last || firstOffs != 0 || lastOffs != 1) return;
    TCustomRPItemInfo& item = *GetItem(first);
    if (item.StyleNo >= 0 || !item.GetBoolProperty(iqMouseResizable) || IsItemParaReadOnly(first))
        return;
    int32_t drawItemNo = -1;
    ItemToFirstDrawItem(first, drawItemNo);
    if (drawItemNo < 0) return;
    Resizer =
        std::make_unique<TRPItemResizer>(*DrawLines.GetItem(drawItemNo), drawItemNo, first, item);
    // Items that resize live keep their handles off the picture.
    Resizer->HandlesOutside = item.GetBoolProperty(iqLiveResize);
}

// The order of the tests matters: the index is checked before it is used, and the pointer is
// compared before r.DrawItem is read, so a draw item that has been replaced is not dereferenced.
// Size is ignored during a drag, when the resizer's own Width and Height may differ from the
// layout. UpdateResizer destroys the object behind r, so r must not be used after that call.
void TRPEditRPData::UpdateResizerIfMoved() {
    if (!Resizer) return;
    const TRPItemResizer& r = *Resizer;
    if (r.DrawItemNo >= DrawLines.Count() || DrawLines.GetItem(r.DrawItemNo) != r.DrawItem ||
        r.DrawItem->ItemNo != r.ItemNo ||
        (!r.Dragging && (r.DrawItem->Width != r.Width || r.DrawItem->Height != r.Height)))
        UpdateResizer();
}

void TRPEditRPData::PaintHook(gui::TCanvas& Canvas, int32_t XShift, int32_t YShift,
                              int32_t FirstDrawItem, int32_t LastDrawItem) {
    TRichPaneRPData::PaintHook(Canvas, XShift, YShift, FirstDrawItem, LastDrawItem);
    UpdateResizerIfMoved();
    if (!Resizer) return;
    const int32_t left = Resizer->DrawItem->Left - XShift, top = Resizer->DrawItem->Top - YShift;
    Resizer->PaintHandles(Canvas, left, top);
    // The frame is painted from the drag's state; ToggleOverlay keeps count.
    if (Resizer->Dragging) Resizer->PaintFrame(Canvas, left, top);
}

// During a drag this only flips the flag and draws nothing. Because it tests Dragging, callers
// toggle after StartDrag but before EndDrag or CancelDrag.
void TRPEditRPData::ToggleOverlay() {
    if (Resizer && Resizer->Dragging)
        OverlayDrawn = !OverlayDrawn;
    else
        TRichPaneRPData::ToggleOverlay();
}

void TRPEditRPData::MouseDown(gui::TMouseButton Button, gui::TShiftState Shift, int32_t X,
                              int32_t Y) {
    UpdateResizerIfMoved();
    if (Resizer && Button == gui::mbLeft) {
        // Turns control coordinates into ones relative to the item: X 30 with a scroll offset of
        // 100 and an item Left of 120 gives x = 10.
        const int32_t x = X + GetHScrollOffset() - Resizer->DrawItem->Left;
        const int32_t y = Y + GetVScrollOffset() - Resizer->DrawItem->Top;
        const int32_t handle = Resizer->HandleAt(x, y);
        if (handle >= 0) {
            Resizer->StartDrag(handle, x, y);
            ToggleOverlay();
            InvalidateControl();
            SetControlCursor(gui::crCross);
            // A press on a handle stops here, so the base class does not treat it as an ordinary
            // click.
            return;
        }
    }
    TRichPaneRPData::MouseDown(Button, Shift, X, Y);
}

void TRPEditRPData::MouseMove(gui::TShiftState Shift, int32_t X, int32_t Y) {
    UpdateResizerIfMoved();
    if (Resizer) {
        const int32_t x = X + GetHScrollOffset() - Resizer->DrawItem->Left;
        const int32_t y = Y + GetVScrollOffset() - Resizer->DrawItem->Top;
        if (Resizer->Dragging) {
            ToggleOverlay();
            Resizer->MoveFrame(x, y, Shift);
            ToggleOverlay();
            InvalidateControl();
            return;
        }
        const int32_t handle = Resizer->HandleAt(x, y);
        if (handle >= 0) {
            SetControlCursor(TRPItemResizer::HandleCursor(handle));
            return;
        }
    }
    TRichPaneRPData::MouseMove(Shift, X, Y);
}

void TRPEditRPData::MouseUp(gui::TMouseButton Button, gui::TShiftState Shift, int32_t X,
                            int32_t Y) {
    if (Resizer && Resizer->Dragging) {
        ToggleOverlay();
        Resizer->EndDrag();
        InvalidateControl();
        SetControlCursor(GetNormalCursor());
        // The resize lays the item out again, which makes a new resizer.
        ResizeItem(Resizer->ItemNo, Resizer->Width, Resizer->Height);
        return;
    }
    // Swallows one release after a cancelled drag; clearing the flag lets the next one reach the
    // base class.
    if (Resizer && Resizer->Cancelled) {
        Resizer->Cancelled = false;
        return;
    }
    TRichPaneRPData::MouseUp(Button, Shift, X, Y);
}

// Returns true only if a drag was in progress. ResizeItem is not called, so the item keeps its
// size.
bool TRPEditRPData::CancelResizing() {
    if (!Resizer || !Resizer->Dragging) return false;
    ToggleOverlay();
    Resizer->CancelDrag();
    SetControlCursor(GetNormalCursor());
    InvalidateControl();
    return true;
}

void TRPEditRPData::AdjustMouseUpSelection() {
    TRichPaneRPData::AdjustMouseUpSelection();
    // Only a press and release over the same draw item, with nothing selected meanwhile, counts as
    // a click on it.
    if (PressedDrawItemNo < 0 || PressedDrawItemNo != DrawItemUnderMouse ||
        SelectionExists(false, false))
        return;
    const TCustomRPItemInfo& item = *GetItem(DrawLines.GetItem(PressedDrawItemNo)->ItemNo);
    if (!item.GetBoolProperty(iqMouseResizable) && !item.GetBoolProperty(iqClickSelects)) return;
    SelStartDrawItem = SelEndDrawItem = PressedDrawItemNo;
    SelStartDrawOffset = 0;
    SelEndDrawOffset = 1;
}

// For a TRPRectItemInfo the dragged size includes both borders, so they come off first: 200 with a
// border width of 5 stores 190. A drag down to 8 would give -2, which is raised to 1.
void TRPEditRPData::ResizeItem(int32_t ItemIndex, int32_t NewWidth, int32_t NewHeight) {
    TCustomRPItemInfo& item = *GetItem(ItemIndex);
    if (dynamic_cast<TRPRectItemInfo*>(&item)) {
        NewWidth -= 2 * item.GetBorderWidth();
        NewHeight -= 2 * item.GetBorderHeight();
    }
    NewWidth = std::max(NewWidth, 1);
    NewHeight = std::max(NewHeight, 1);
    // The editor's change protocol decides (read-only, OnChanging).
    TCustomRichPaneEdit* editor = Editor();
    if (editor && !editor->RequestEdit(false)) return;
    RecordAsOneGroup(ugtModifyItem, [&] {
        // This return leaves only the lambda, so the change notice and OnItemResize below still
        // follow for controls.
        if (dynamic_cast<TRPControlItemInfo*>(&item)) {
            UndoableResizeControl(ItemIndex, NewWidth, NewHeight, true);
            return;
        }
        // The old width has to be measured before the properties change, since
        // ReformatItemAfterChange needs it.
        const int32_t oldWidth = MeasureItemBeforeChange(ItemIndex);
        UndoableSetExtraIntProperty(ItemIndex, rpeipImageHeight, NewHeight);
        UndoableSetExtraIntProperty(ItemIndex, rpeipImageWidth, NewWidth);
        ReformatItemAfterChange(ItemIndex, oldWidth);
    });
    DoEditorChange(true);
    // The handler comes from the root editor, but it is passed this document, the one ItemIndex
    // counts in.
    if (editor && editor->GetRootEditor().OnItemResize)
        editor->GetRootEditor().OnItemResize(editor->GetRootEditor(), *this, -1, -1, ItemIndex);
}

} // namespace richtext
