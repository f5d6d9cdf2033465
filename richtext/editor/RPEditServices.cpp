// Services of the editor's document that editing operations, undo and the
// editor control share: reformatting after a change, the change
// notification, current styles, page breaks at the caret, persistent
// checkpoints, the pending tag, hyperlink mode and the custom caret.
#include "richtext/editor/RPEditRPData.h"

#include "platform/gui/Bitmap.h"
#include "platform/gui/Control.h"
#include "richtext/editor/RPUndoRecords.h"
#include "richtext/editor/RichPaneEdit.h"
#include "richtext/model/RPItem.h"
#include "richtext/model/RPUni.h"

#include <algorithm>

namespace richtext {

// ---- reformatting ----

void TRPEditRPData::ReformatItem(bool FullFormat, int32_t ItemIndex, bool Refresh) {
    // The caret is kept as item and offset because formatting may renumber the draw items.
    // Afterwards the pair is turned back into a draw item. This works only if the item numbers
    // before and after the layout mean the same items.
    const int32_t caretItem = GetCaretItemNo();
    const int32_t caretOffset = GetCaretOffset();
    if (FullFormat) {
        // A cell's editor open here, often with its edit under way, stays
        // open: the layout keeps the caret's place.
        DoFormat(GetInplaceEditor() != nullptr, true, false, 0, GetCanvas(), false, false, false);
        InvalidateControl();
    } else {
        // An item wrapped over several lines has several draw items. For the caret's item the one
        // with the caret is taken, for another item its first. If none is found, -1 stays and
        // nothing is laid out.
        int32_t drawItem = -1;
        if (ItemIndex == caretItem)
            drawItem = CaretDrawItemNo;
        else
            ItemToFirstDrawItem(ItemIndex, drawItem);
        if (drawItem >= 0) FormatParasAroundDrawItems(drawItem, drawItem, 0, false);
    }
    // With no caret item, or one past the end, the caret fields are left as they were.
    if (caretItem >= 0 && caretItem < GetItemCount()) {
        int32_t drawOffset = 0;
        ItemToDrawItem(caretItem, caretOffset, CaretDrawItemNo, drawOffset);
        BuildCaretPositionsAt(drawOffset);
        ChangeCaret(false, true, true, true);
    }
    if (Refresh) UpdateView();
}

// Call this before the item changes and hand the result to ReformatItemAfterChange with the same
// index. Once the item has changed, its earlier width can no longer be measured.
int32_t TRPEditRPData::MeasureItemBeforeChange(int32_t ItemIndex) {
    return GetItemMinWidth(ItemIndex);
}

void TRPEditRPData::ReformatItemAfterChange(int32_t ItemIndex, int32_t OldWidth) {
    ReformatItem(ItemWidthChanged(ItemIndex, OldWidth), ItemIndex, false);
}

void TRPEditRPData::ReformatAfterEdit(bool WidthMayHaveChanged, int32_t FirstDrawItem,
                                      int32_t LastDrawItem, int32_t ItemDelta) {
    // The flag merely permits the full layout, which also needs the layout width to be outdated.
    // Otherwise the given draw items are laid out, with ItemDelta telling how many items the edit
    // added or, when negative, removed.
    if (WidthMayHaveChanged && LayoutWidthOutdated()) {
        Format(false);
        InvalidateControl();
        return;
    }
    FormatParas(FirstDrawItem, LastDrawItem, ItemDelta, false, false);
}

void TRPEditRPData::SetControlSize(int32_t ItemIndex, int32_t Width, int32_t Height,
                                   bool Reformat) {
    auto* item = dynamic_cast<TRPControlItemInfo*>(GetItem(ItemIndex));
    auto* found = item ? dynamic_cast<gui::TControl*>(item->Control.get()) : nullptr;
    if (!found) return;
    gui::TControl& control = *found;
    const int32_t oldWidth = control.GetWidth();
    if (oldWidth == Width && control.GetHeight() == Height) return;
    // Names the control just while its bounds change, and is cleared before any layout starts.
    ResizingControl = &control;
    control.SetBounds(control.GetLeft(), control.GetTop(), Width, Height);
    ResizingControl = nullptr;
    if (!Reformat) return;
    const int32_t newMin = GetItemMinWidth(ItemIndex);
    // The old minimum is worked back from the new one, taking the item to grow and shrink with its
    // control. Widened from 100 to 150 with a new minimum of 160, it had 160 + 100 - 150 = 110.
    // With a LayoutWidth of 155, 160 no longer fits, so everything is formatted. An item whose old
    // minimum reached LayoutWidth may have set that width, so changing its width also needs the
    // full layout.
    const int32_t oldMin = newMin + oldWidth - Width;
    ReformatItem(oldWidth != Width && (oldMin >= LayoutWidth || newMin > LayoutWidth), ItemIndex,
                 false);
    InvalidateControl();
}

void TRPEditRPData::UndoableResizeControl(int32_t Index, int32_t Width, int32_t Height,
                                          bool Reformat) {
    auto* item = dynamic_cast<TRPControlItemInfo*>(GetItem(Index));
    auto* control = item ? dynamic_cast<gui::TControl*>(item->Control.get()) : nullptr;
    // An unchanged size ends here, so that it leaves no undo record behind.
    if (!control || (control->GetWidth() == Width && control->GetHeight() == Height)) return;
    // The record takes the control's present size, so it must be made before SetControlSize
    // overwrites it. Without an active undo list the control is resized all the same, but
    // unrecorded.
    if (TRPUndoList* list = GetActiveUndoList()) {
        auto record = std::make_unique<TRPUndoResizeInfo>();
        record->ActionCode = rpuaModifyItem;
        record->ItemIndex = Index;
        record->ControlWidth = control->GetWidth();
        record->ControlHeight = control->GetHeight();
        list->AddInfo(std::move(record), Editor());
    }
    SetControlSize(Index, Width, Height, Reformat);
}

// ---- notifications ----

void TRPEditRPData::FormatRootKeepingEditors() {
    if (auto* root = dynamic_cast<TCustomRPFormattedData*>(GetRealRootData()))
        root->DoFormat(true, true, false, 0, root->GetCanvas(), false, false, false);
}

void TRPEditRPData::DoEditorChange(bool ClearRedo) {
    // A pending tag survives changes made while text is being inserted; any other change drops it.
    // With an editor, clearing the redo list is left to DoChange, which gets the flag.
    if (!(State & rpstInsertingText)) DropPendingTag();
    if (TCustomRichPaneEdit* editor = Editor())
        editor->DoChange(ClearRedo);
    else if (ClearRedo)
        RedoList.Clear();
}

void TRPEditRPData::RestartLiveSpelling(int32_t ItemIndex, int32_t Offset, bool DropMarks) {
    if (DropMarks && ItemIndex >= 0 && ItemIndex < GetItemCount())
        GetItem(ItemIndex)->ClearWordPainters(Offset - 1);
    // The rewind happens whether or not marks were dropped. JoinConvertedItems, for one, clears
    // the marks itself and passes false.
    if (TCustomRichPane* view = RPRootView(*this))
        view->LiveSpellingRewind(*this, ItemIndex, Offset);
}

void TRPEditRPData::AdjustSpellingOnTyping(int32_t ItemNo, int32_t Position,
                                           std::string_view Text) {
    TCustomRichPane* view = RPRootView(*this);
    if (!view) return;
    // The marks move by every UTF-16 unit of the character.
    const bool unicode = RPIsUnicodeText(GetItemOptions(ItemNo));
    // Text must hold one character and not be empty, as its first byte is read unchecked. The cast
    // keeps codes above 127 from turning negative where char is signed.
    if (!unicode)
        return view->LiveSpellingAdjustOnInsert(*this, ItemNo, Position,
                                                static_cast<uint8_t>(Text[0]));
    // A character outside the basic plane gives two units: typed at position 5, it is reported at
    // 5 and again at 6.
    const std::u16string units = RPRawToWideString(Text);
    for (size_t i = 0; i < units.size(); ++i)
        view->LiveSpellingAdjustOnInsert(*this, ItemNo, Position + static_cast<int32_t>(i),
                                         units[i]);
}

void TRPEditRPData::SetCurTextStyleFromData(int32_t Style) {
    if (TCustomRichPaneEdit* editor = Editor())
        editor->SetCurTextStyle(Style);
    else
        CurTextStyleNo = Style;
}

void TRPEditRPData::SetCurParaStyleFromData(int32_t Style) {
    if (TCustomRichPaneEdit* editor = Editor())
        editor->SetCurParaStyle(Style);
    else
        CurParaStyleNo = Style;
}

// The result depends on both current styles, so one fetched earlier may be stale after either
// changes.
int32_t TRPEditRPData::GetResolvedTextStyle() const {
    return ResolveStyleNo(CurTextStyleNo, CurParaStyleNo);
}

// ---- page breaks ----

void TRPEditRPData::InsertPageBreak() {
    Deselect(nullptr, false);
    // A group of its own: one Undo takes back the break and nothing before.
    RecordAsOneGroup(ugtInsertPageBreak, [&] {
        int32_t item = GetCaretItemNo();
        const int32_t offset = GetCaretOffset();
        const bool afterMarker = item > 0 && GetItemStyle(item - 1) == rpsListMarker;
        // The break needs an item that starts a paragraph or follows a list marker, with the caret
        // at its start. Elsewhere a paragraph break is made first, and the caret's item is read
        // again because the caret may now be in another one.
        if (offset != GetItemStartOffset(item) || (!GetItem(item)->IsParaStart() && !afterMarker)) {
            InsertParagraphBreak(false);
            item = GetCaretItemNo();
        }
        // Read before the flag is cleared, since it decides whether to reformat here. Clearing it
        // reports through changed whether the full layout is needed.
        const bool wasLineBreak = GetItem(item)->GetBR();
        bool changed = false;
        UndoableSetLineBreak(item, false, changed);
        UndoableSetPageBreak(item, true);
        if (wasLineBreak) ReformatItem(changed, item, false);
    });
    InvalidateControl();
    DoEditorChange(true);
}

// ---- checkpoints and tags ----

bool TRPEditRPData::HasPersistentCheckpoint(int32_t ItemNo) const {
    const TRPCPInfo* cp = GetItem(ItemNo)->Checkpoint;
    return cp && cp->Persistent;
}

bool TRPEditRPData::ParaHasPersistentCheckpoint(int32_t ItemNo) const {
    const int32_t first = GetFirstParaItem(ItemNo);
    const int32_t last = GetLastItemOfPara(ItemNo);
    for (int32_t i = first; i <= last; ++i)
        if (HasPersistentCheckpoint(i)) return true;
    return false;
}

// Returns true when the item is left without a persistent checkpoint, either having none or
// passing it to a neighbour in its paragraph. The next item is tried first unless ToPrevious is
// set. If item 4 starts a paragraph and item 5 continues it with no persistent checkpoint, 4 hands
// its own to 5; with ToPrevious the result is false, as item 3 belongs to another paragraph.
bool TRPEditRPData::ReleasePersistentCheckpoint(int32_t ItemNo, bool ToPrevious) {
    if (!HasPersistentCheckpoint(ItemNo)) return true;
    const bool starts = GetItem(ItemNo)->IsParaStart();
    const int32_t next = ItemNo + 1;
    if (!ToPrevious && next < GetItemCount() && !GetItem(next)->IsParaStart() &&
        !HasPersistentCheckpoint(next)) {
        UndoableMoveCheckpoint(ItemNo, next);
        return true;
    }
    if (!starts && ItemNo > 0 && !HasPersistentCheckpoint(ItemNo - 1)) {
        UndoableMoveCheckpoint(ItemNo, ItemNo - 1);
        return true;
    }
    return false;
}

void TRPEditRPData::DropPendingTag() {
    PendingTag = {};
    HasPendingTag = false;
}

void TRPEditRPData::SetPendingTagFromCaret() {
    const int32_t item = GetCaretItemNo();
    // When the caret's item has another style than the current one, a tag already pending is left
    // alone.
    if (item < 0 || GetItemStyle(item) != CurTextStyleNo) return;
    PendingTag = RPCopyTag(GetItem(item)->Tag, TagsArePChars());
    HasPendingTag = true;
}

// ---- caret queries ----

gui::TPoint TRPEditRPData::GetCaretClientPoint() const {
    // The point (0, 0) stands for no known caret position, so callers cannot tell it from a real
    // point there.
    if (CaretDrawItemNo < 0 || CaretOffs < 0 ||
        CaretOffs >= static_cast<int32_t>(CharPositions.size()))
        return {0, 0};
    const TRPCharPos& p = CharPositions[CaretOffs];
    // Document coordinates become client ones by taking off the scroll offsets: a CaretX of 50
    // with no shift, scrolled by 20, gives 50 - 1 - 20 = 29.
    return {p.CaretX + p.CaretShift - 1 - GetHScrollOffset(),
            DrawLines.GetItem(p.DrawItemIndex)->Top - GetVScrollOffset() - 1};
}

bool TRPEditRPData::IsCaretAtLineStart(bool ParaStartOnly) {
    const int32_t item = GetCaretItemNo();
    // A line that wraps inside an item or before an item continuing the
    // line does not count: only items that start lines (or follow a marker).
    if (item < 0 || GetCaretOffset() != GetItemStartOffset(item)) return false;
    const bool afterMarker = item > 0 && GetItemStyle(item - 1) == rpsListMarker;
    if (afterMarker) return true;
    return ParaStartOnly ? GetItem(item)->IsParaStart() : StartsNewLine(item);
}

bool TRPEditRPData::IsCaretAtLineEnd(bool ParaEndOnly) {
    const int32_t item = GetCaretItemNo();
    if (item < 0 || GetCaretOffset() != GetItemEndOffset(item)) return false;
    // The end of the document counts as a line end and a paragraph end alike.
    if (item + 1 >= GetItemCount()) return true;
    return ParaEndOnly ? GetItem(item + 1)->IsParaStart() : StartsNewLine(item + 1);
}

bool TRPEditRPData::IsCaretOnLastLine() const {
    if (CaretDrawItemNo < 0) return false;
    // Later draw items may still belong to the caret's line, so the test looks for one that starts
    // a line.
    for (int32_t d = CaretDrawItemNo + 1; d < DrawLines.Count(); ++d)
        if (DrawLines.GetItem(d)->LineStart) return false;
    return true;
}

// ---- hyperlinks ----

void TRPEditRPData::ActivateJumps(bool Force) {
    TCustomRichPaneEdit* editor = Editor();
    // Force overrides the read-only test but not the mouse capture: while an item holds the mouse,
    // the list is not rebuilt.
    if ((!Force && editor && editor->GetReadOnly()) || MouseCaptureItem) return;
    ResetHover();
    Jumps.Clear();
    int32_t jumpNo = 0;
    BuildJumpList(jumpNo, 0, 0);
    SetFlags(GetFlags() | rpdfBuildJumps);
    State &= ~rpstHoverActive;
    InvalidateControl();
}

void TRPEditRPData::DeactivateJumps() {
    // The flag first: an editor that builds no hyperlink areas (as while
    // typing) asks nothing more.
    if (!(GetFlags() & rpdfBuildJumps) || MouseCaptureItem) return;
    if (TCustomRichPaneEdit* editor = Editor(); editor && editor->GetReadOnly()) return;
    ResetHover();
    Jumps.Clear();
    SetFlags(GetFlags() & ~rpdfBuildJumps);
    State &= ~rpstHoverActive;
    ChangeCaret(false, false, true, false);
    InvalidateControl();
}

// ---- the custom caret ----

void TRPEditRPData::StartCustomCaretTimer() {
    TCustomRichPaneEdit* editor = Editor();
    // CustomCaretTimerOn prevents a second timer, and an interval of zero or less means none is
    // started.
    if (CustomCaretTimerOn || !editor || editor->CustomCaretInterval <= 0) return;
    editor->SetTimer(RPCustomCaretTimerId, static_cast<uint32_t>(editor->CustomCaretInterval));
    CustomCaretTimerOn = true;
}

void TRPEditRPData::StopCustomCaretTimer() {
    if (!CustomCaretTimerOn) return;
    if (TCustomRichPaneEdit* editor = Editor()) editor->KillTimer(RPCustomCaretTimerId);
    CustomCaretTimerOn = false;
}

void TRPEditRPData::AfterFormatDone() {
    TRichPaneRPData::AfterFormatDone();
    UpdateResizer();
    // Stopped first because StartCustomCaretTimer does nothing while a timer runs; this way a
    // changed interval takes effect.
    StopCustomCaretTimer();
    StartCustomCaretTimer();
}

void TRPEditRPData::EraseCustomCaret() {
    TCustomRichPaneEdit* editor = Editor();
    // Set before the repaint below, because Paint reads it to leave the caret out. Without a timer
    // Paint draws no custom caret anyway.
    CustomCaretHidden = CustomCaretTimerOn;
    if (!editor || !CustomCaretBackground) return;
    // The window keeps no pixels to put back outside a paint: the caret's
    // rectangle is painted now, without the caret.
    const gui::TRect drawn =
        gui::Bounds(CustomCaretDrawnAt.X, CustomCaretDrawnAt.Y, CustomCaretBackground->GetWidth(),
                    CustomCaretBackground->GetHeight());
    CustomCaretBackground.reset();
    editor->InvalidateRect(drawn);
    editor->Update();
}

void TRPEditRPData::ShowCustomCaretAgain() {
    if (!CustomCaretHidden) return;
    CustomCaretHidden = false;
    // The caret comes back at its current rectangle, with the next paint rather than at once.
    if (TCustomRichPaneEdit* editor = Editor()) editor->InvalidateRect(CustomCaretRect);
}

void TRPEditRPData::DrawCustomCaret(gui::TCanvas& Canvas) {
    TCustomRichPaneEdit* editor = Editor();
    if (!editor || GetInplaceEditor() || !editor->Focused() || Resizer || PartiallySelectedItem ||
        !editor->OnDrawCustomCaret)
        return;
    try {
        // A copy, so that the application's measuring does not alter CustomCaretRect.
        gui::TRect rect = CustomCaretRect;
        if (editor->OnMeasureCustomCaret) editor->OnMeasureCustomCaret(*editor, rect);
        auto background =
            std::make_unique<gui::TBitmap>(std::max(rect.Width(), 1), std::max(rect.Height(), 1));
        background->Canvas().CopyRect({0, 0, rect.Width(), rect.Height()}, Canvas, rect);
        // Stored before the application draws, so that a handler failing halfway still leaves
        // EraseCustomCaret the area to repaint.
        CustomCaretBackground = std::move(background);
        CustomCaretDrawnAt = {rect.Left, rect.Top};
        editor->OnDrawCustomCaret(*editor, Canvas, rect);
    } catch (...) {
        // A failing application caret leaves the document painted.
    }
}

void TRPEditRPData::CustomCaretTick() {
    TCustomRichPaneEdit* editor = Editor();
    if (!editor) return;
    editor->Invalidate();
}

void TRPEditRPData::Paint(gui::TCanvas& Canvas, const gui::TRect& ClipRect) {
    // The saved background belongs to the previous paint. If no caret is drawn this time, it stays
    // empty and EraseCustomCaret has nothing to repaint.
    CustomCaretBackground.reset();
    TRichPaneRPData::Paint(Canvas, ClipRect);
    if (CustomCaretTimerOn && !CustomCaretHidden) DrawCustomCaret(Canvas);
}

} // namespace richtext
