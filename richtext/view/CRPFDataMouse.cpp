// The mouse over a laid-out document: presses, moves, releases and double
// clicks that select characters, words, paragraphs or whole lines, extend
// with Shift and start a drag of the selection; the hover over hyperlinks
// with their cursors and events, the click that activates one; items that
// take the mouse; and the word under a point.
#include "platform/gui/CustomControl.h"
#include "richtext/model/RPUni.h"
#include "richtext/view/CRPFData.h"
#include "richtext/view/RPControlData.h"

#include <algorithm>
#include <cstdlib>

namespace richtext {

namespace {

// Characters of item text as stored (UTF-16 bytes in Unicode items).
int32_t StoredCharCount(std::string_view Text, uint8_t Options) {
    // A UTF-16 unit takes two bytes, so six stored bytes give 3; a surrogate pair counts as two
    // characters here.
    return static_cast<int32_t>(RPIsUnicodeText(Options) ? Text.size() / 2 : Text.size());
}

// The view's events carry one-byte text: the word of a Unicode item in the
// code page of its style.
std::string WordForEvent(const TCustomRPFormattedData& RPData, int32_t ItemNo,
                         const std::string& Word) {
    // The sign test must come first: a negative number names no item whose options could be read.
    // One-byte text goes out unchanged.
    if (ItemNo < 0 || !RPIsUnicodeText(RPData.GetItemOptions(ItemNo))) return Word;
    const int32_t styleNo = RPData.GetItemStyle(ItemNo);
    // Non-text items have negative styles and so no style code page to ask for; they convert with
    // code page 0.
    return RPUnicodeToAnsi(styleNo >= 0 ? RPData.GetStyleCodePage(styleNo) : 0, Word);
}

} // namespace

// ---- forwarded to the real root ----

TCustomRPFormattedData* TCustomRPFormattedData::ForwardTarget() const {
    // The result is null both when there is no root to forward to and when that root is of another
    // class, so each caller tests it before use.
    return dynamic_cast<TCustomRPFormattedData*>(ForwardRealRoot());
}

// This and the event methods below hand the call on to the target with its arguments unchanged.
// Without a target the event is dropped silently.
void TCustomRPFormattedData::DoRPDblClick(const std::string& Word, int32_t StyleNo) {
    if (TCustomRPFormattedData* root = ForwardTarget()) return root->DoRPDblClick(Word, StyleNo);
}
void TCustomRPFormattedData::DoRPRightClick(const std::string& Word, int32_t StyleNo,
                                            int32_t ScreenX, int32_t ScreenY) {
    if (TCustomRPFormattedData* root = ForwardTarget())
        return root->DoRPRightClick(Word, StyleNo, ScreenX, ScreenY);
}
void TCustomRPFormattedData::DoRPMouseDown(gui::TMouseButton Button, gui::TShiftState Shift,
                                           int32_t ItemNo, int32_t X, int32_t Y) {
    if (TCustomRPFormattedData* root = ForwardTarget())
        return root->DoRPMouseDown(Button, Shift, ItemNo, X, Y);
}
void TCustomRPFormattedData::DoRPMouseUp(gui::TMouseButton Button, gui::TShiftState Shift,
                                         int32_t ItemNo, int32_t X, int32_t Y) {
    if (TCustomRPFormattedData* root = ForwardTarget())
        return root->DoRPMouseUp(Button, Shift, ItemNo, X, Y);
}
void TCustomRPFormattedData::DoJump(int32_t JumpNo) {
    if (TCustomRPFormattedData* root = ForwardTarget()) return root->DoJump(JumpNo);
}
// JumpNo arrives with the sender's FirstJumpNo already added, so it is forwarded as it is; HoverAt
// sends -1 when the pointer has left the hyperlinks.
void TCustomRPFormattedData::DoRPMouseMove(int32_t JumpNo) {
    if (TCustomRPFormattedData* root = ForwardTarget()) return root->DoRPMouseMove(JumpNo);
}
void TCustomRPFormattedData::SetControlCursor(TCursor Cursor) {
    if (TCustomRPFormattedData* root = ForwardTarget()) return root->SetControlCursor(Cursor);
}
// The queries answer false without a target, which lets the press and release code skip the word
// lookup when nobody would receive the result.
bool TCustomRPFormattedData::IsAssignedOnRPDblClick() const {
    if (TCustomRPFormattedData* root = ForwardTarget()) return root->IsAssignedOnRPDblClick();
    return false;
}
bool TCustomRPFormattedData::IsAssignedOnRPRightClick() const {
    if (TCustomRPFormattedData* root = ForwardTarget()) return root->IsAssignedOnRPRightClick();
    return false;
}
bool TCustomRPFormattedData::IsAssignedOnRPMouseDown() const {
    if (TCustomRPFormattedData* root = ForwardTarget()) return root->IsAssignedOnRPMouseDown();
    return false;
}
bool TCustomRPFormattedData::IsAssignedOnRPMouseUp() const {
    if (TCustomRPFormattedData* root = ForwardTarget()) return root->IsAssignedOnRPMouseUp();
    return false;
}
bool TCustomRPFormattedData::IsAssignedOnJump() const {
    if (TCustomRPFormattedData* root = ForwardTarget()) return root->IsAssignedOnJump();
    return false;
}
// On false, a press inside the selection starts a new selection instead of a drag, and HoverAt
// shows no arrow over the selected text.
bool TCustomRPFormattedData::CanStartDrag() {
    if (TCustomRPFormattedData* root = ForwardTarget()) return root->CanStartDrag();
    return false;
}
TCursor TCustomRPFormattedData::GetNormalCursor() const {
    if (TCustomRPFormattedData* root = ForwardTarget()) return root->GetNormalCursor();
    return gui::crDefault;
}

// Without a parent of this control class the point comes back unchanged, so the caller then gets
// client coordinates in place of screen ones.
gui::TPoint TCustomRPFormattedData::ClientToScreen(gui::TPoint P) const {
    auto* control = dynamic_cast<gui::TCustomControl*>(GetParentControl());
    return control ? control->ClientToScreen(P) : P;
}

gui::TPoint TCustomRPFormattedData::ScreenToClient(gui::TPoint P) const {
    auto* control = dynamic_cast<gui::TCustomControl*>(GetParentControl());
    return control ? control->ScreenToClient(P) : P;
}

void TCustomRPFormattedData::FocusParentControl() {
    if (auto* control = dynamic_cast<gui::TControl*>(GetParentControl())) control->SetFocus();
}

// Works on client coordinates, before the scroll offset is added: with a width of 300, an X of 340
// becomes 300 and -5 becomes 0. The inner max keeps the upper bound from falling below 0, which
// std::clamp does not allow. With rpdfFreeMouseSelection the point may stay outside.
void TCustomRPFormattedData::ClampToClient(int32_t& X, int32_t& Y) const {
    if (GetFlags() & rpdfFreeMouseSelection) return;
    X = std::clamp(X, 0, std::max(GetWidth(), 0));
    Y = std::clamp(Y, 0, std::max(GetHeight(), 0));
}

// ---- capture by items ----

void TCustomRPFormattedData::CaptureMouse(TCustomRPItemInfo* Item, int32_t& Left, int32_t& Top) {
    // The capture is set before the item is looked up, so it holds even if no draw item is found;
    // Left and Top are then 0.
    MouseCaptureItem = Item;
    const int32_t itemNo = GetItemNo(Item);
    int32_t drawItemNo = DrawItemUnderMouse;
    // One item can be laid out as several draw items. The one under the mouse is kept if it
    // belongs to Item; otherwise the item's first one is taken.
    if (drawItemNo < 0 || drawItemNo >= DrawLines.Count() ||
        DrawLines.GetItem(drawItemNo)->ItemNo != itemNo)
        ItemToFirstDrawItem(itemNo, drawItemNo);
    Left = Top = 0;
    if (drawItemNo < 0 || drawItemNo >= DrawLines.Count()) return;
    // Captured events go to this draw item wherever the pointer is.
    DrawItemUnderMouse = drawItemNo;
    // These are document coordinates, the same origin that the mouse handlers subtract before they
    // pass a point to an item.
    Left = DrawLines.GetItem(drawItemNo)->Left;
    Top = DrawLines.GetItem(drawItemNo)->Top;
}

void TCustomRPFormattedData::ReleaseMouseCapture(TCustomRPItemInfo* Item) {
    // Only the holder can end the capture; a call for another item leaves it in place.
    if (MouseCaptureItem == Item) MouseCaptureItem = nullptr;
}

// ---- extending the selection ----

bool TCustomRPFormattedData::ExtendSelectionByMouse(int32_t X, int32_t Y) {
    // Both ends are remembered because the anchor can move too. The result tells the caller
    // whether anything changed, and MouseMove repaints only then.
    const int32_t oldEnd = SelEndDrawItem, oldEndOffs = SelEndDrawOffset;
    const int32_t oldAnchor = SelStartDrawItem, oldAnchorOffs = SelStartDrawOffset;
    int32_t drawItemNo = -1, offs = 0;
    FindDrawItemAt(X, Y, drawItemNo, offs, false);
    if (drawItemNo < 0) return false;
    auto changed = [&] {
        return oldEnd != SelEndDrawItem || oldEndOffs != SelEndDrawOffset ||
               oldAnchor != SelStartDrawItem || oldAnchorOffs != SelStartDrawOffset;
    };
    // Without SelectingInfo the selection goes by characters, and the end simply follows the
    // pointer.
    if (SelectingInfo) {
        TRPSelectingInfo& info = *SelectingInfo;
        // State 3 selects paragraphs. Both ends are first set back to the press position and the
        // pointer, because the previous move left them expanded; expanding again from there would
        // build on old results.
        if (info.AnchorWordState == 3) {
            info.ExtentDrawItem = drawItemNo;
            info.ExtentOffset = offs;
            SelStartDrawItem = info.AnchorDrawItem;
            SelStartDrawOffset = info.AnchorOffset;
            SelEndDrawItem = drawItemNo;
            SelEndDrawOffset = offs;
            ExpandSelectionToParagraphs(true);
            return changed();
        }
        bool snap = true;
        // State 0 means the pointer has not yet left the word that was pressed. On leaving it, the
        // anchor jumps to the far side so that the whole word is selected: for a word from 3 to 8
        // pressed at 5, going past it puts the anchor at 3, going before it puts it at 8.
        if (info.AnchorWordState == 0) {
            if (info.IsBeforeAnchorWord(drawItemNo, offs)) {
                info.AnchorWordState = 1;
                SelStartDrawOffset = info.AnchorWordTo;
            } else if (info.IsAfterAnchorWord(drawItemNo, offs)) {
                info.AnchorWordState = 1;
                SelStartDrawOffset = info.AnchorWordFrom;
            } else {
                // Still inside the pressed word, both ends keep character precision.
                snap = false;
            }
        } else if (info.AnchorWordState == 1 && info.IsInAnchorWord(drawItemNo, offs)) {
            // Back in the word where the press was: character precision.
            SelStartDrawOffset = info.AnchorOffset;
            // State 2 lasts for the rest of the drag, as no branch here leads out of it: the
            // anchor stays at the exact press position, while the moving end can still snap to
            // words on later moves.
            info.AnchorWordState = 2;
            snap = false;
        }
        if (snap) {
            if (IsDrawPosInsideWord(drawItemNo, offs)) {
                int32_t from = 0, to = 0;
                GetWordBoundsInDrawItem(drawItemNo, offs, from, to);
                // The same word as on the last move: whether the end snaps depends on what the
                // pointer has done inside it so far.
                if (info.IsSameExtentWord(from, to)) {
                    if (info.ExtentWordState != 0) {
                        snap = info.ExtentWordState != 2;
                    } else if (info.IsRetreatingInExtentWord(drawItemNo, offs)) {
                        // Turning back inside the word gives up snapping, so that the end can be
                        // set to a single character. State 2 keeps it so until the pointer reaches
                        // another word or leaves words altogether.
                        info.ExtentWordState = 2;
                        snap = false;
                    } else {
                        // Keeps the offset of the latest move that still snapped, as the reference
                        // for the next one.
                        info.ExtentOffset = offs;
                    }
                } else {
                    // A new word starts with snapping on again, whatever happened in the one
                    // before.
                    info.ExtentWordState = 0;
                    info.ExtentWordFrom = from;
                    info.ExtentWordTo = to;
                    info.ExtentOffset = offs;
                }
                if (snap) {
                    // The end goes to the side of the word that is away from the anchor. With the
                    // pointer at 12 in a word from 10 to 15, a selection running down ends at 15
                    // and one running up ends at 10. If neither test holds, the offset stays at
                    // the pointer.
                    if (info.IsBeforeAnchorWord(drawItemNo, offs))
                        offs = from;
                    else if (info.IsAfterAnchorWord(drawItemNo, offs))
                        offs = to;
                }
            } else {
                // Between words the end follows the pointer exactly. Bounds of -1 match no real
                // word, so the next word entered counts as new.
                info.ExtentWordState = 0;
                info.ExtentWordFrom = info.ExtentWordTo = -1;
            }
        }
    }
    SelEndDrawItem = drawItemNo;
    SelEndDrawOffset = offs;
    return changed();
}

bool TCustomRPFormattedData::ExtendLineSelection(int32_t X, int32_t Y) {
    // All four values are kept because expanding to lines can move the start as well as the end.
    // GetRPStyle is used unchecked further down: MouseMove and MouseUp, which call this, return
    // early without a style.
    const int32_t old[4] = {SelStartDrawItem, SelStartDrawOffset, SelEndDrawItem, SelEndDrawOffset};
    int32_t drawItemNo = -1, offs = 0;
    FindDrawItemAt(X, Y, drawItemNo, offs, false);
    if (drawItemNo < 0) return false;
    SelEndDrawItem = drawItemNo;
    SelEndDrawOffset = offs;
    ExpandSelectionToLines(false);
    // In paragraph mode whole lines are not enough, so the line selection is widened once more to
    // the paragraphs it touches.
    if (GetRPStyle()->SelectionMode == rpsmParagraph) ExpandSelectionToParagraphs(true);
    return old[0] != SelStartDrawItem || old[1] != SelStartDrawOffset || old[2] != SelEndDrawItem ||
           old[3] != SelEndDrawOffset;
}

// ---- press, move, release, double click ----

void TCustomRPFormattedData::MouseDown(gui::TMouseButton Button, gui::TShiftState Shift, int32_t X,
                                       int32_t Y) {
    TRPStyle* style = GetRPStyle();
    if (!style) return;
    BeforeSelectionChange();
    AdjustMouseCoord(X);
    AdjustMouseCoord(Y);
    // From here on X and Y are client coordinates and x and y are document ones: with a vertical
    // offset of 200, a Y of 50 gives a y of 250. FindDrawItemAt takes the document pair, while
    // FindJumpAt, FindWordAt and the events take the client pair.
    const int32_t hoff = GetHScrollOffset(), voff = GetVScrollOffset();
    const int32_t x = X + hoff, y = Y + voff;
    UpdateDrawItemUnderMouse(X, Y, hoff, voff);
    PressedDrawItemNo = DrawItemUnderMouse;
    const bool isDouble = Shift.Contains(gui::ssDouble);
    int32_t itemNo = -1;
    if (DrawItemUnderMouse >= 0) {
        const TRPDrawLineInfo& drawItem = *DrawLines.GetItem(DrawItemUnderMouse);
        itemNo = drawItem.ItemNo;
        TCustomRPItemInfo* item = GetItem(itemNo);
        // A press on any other item ends a selection held inside a table cell or similar. On the
        // second press of a double click the focus is left alone.
        if (item != PartiallySelectedItem && item != GetEditedItem()) {
            ResetPartialSelection(nullptr);
            if (!isDouble) FocusParentControl();
        }
        // An editor stays open only if the pressed item owns it.
        if (rtl::TComponent* editor = GetInplaceEditor();
            editor && !item->OwnsInplaceEditor(editor)) {
            CloseInplaceEditor();
            if (!isDouble) FocusParentControl();
        }
        // The item may capture the mouse or open an editor during this call, so the tests for both
        // have to come after it.
        item->MouseDown(Button, static_cast<uint32_t>(Shift.Mask()), x - drawItem.Left,
                        y - drawItem.Top, itemNo, *this);
    } else {
        CloseInplaceEditor();
        if (!isDouble) FocusParentControl();
    }
    if (!GetInplaceEditor()) {
        if (IsAssignedOnRPMouseDown()) DoRPMouseDown(Button, Shift, itemNo, X, Y);
        if (Button == gui::mbLeft) {
            const TRPJumpInfo* jump = FindJumpAt(X, Y, true);
            // The release activates a hyperlink only if it is the one remembered here; -1 stands
            // for a press elsewhere.
            JumpUnderMouse = jump ? jump->JumpId : -1;
        }
    }
    if (MouseCaptureItem || GetInplaceEditor()) {
        // The item works with the mouse; the document keeps a caret at it.
        if (DrawItemUnderMouse >= 0) {
            SelStartDrawItem = SelEndDrawItem = DrawItemUnderMouse;
            SelStartDrawOffset = SelEndDrawOffset = 1;
            AfterSelectionChange(true);
        }
        return;
    }
    TCustomRPFormattedData* root = GetFormattedRoot();
    // DblClick sets rpstDoubleClicked and a release clears it. A press in between must not replace
    // the selection just made, and neither must one while a drag is pending.
    if (Button != gui::mbLeft || (State & rpstDoubleClicked) ||
        (root && (root->State & rpstDragPending)))
        return;
    const TRPOptions options = GetOptions();
    // In this mode a plain press reports the word as a double click. DblClick gives way when the
    // option is set, unless it has to select the word.
    if (options.Contains(rpoSingleClick) && IsAssignedOnRPDblClick()) {
        std::string word;
        TCustomRPFormattedData* wordData = nullptr;
        int32_t offs = 0, wordItem = -1, styleNo = 0;
        if (FindWordAt(X, Y, word, wordData, offs, wordItem, styleNo))
            DoRPDblClick(WordForEvent(*wordData, wordItem, word), styleNo);
    }
    if (!options.Contains(rpoAllowSelection) || !Shift.Contains(gui::ssLeft)) return;

    State &= ~rpstLineSelecting;
    ResetPartialSelection(nullptr);
    // Fills the anchor. A press with Shift keeps it and extends from there; a plain press
    // overwrites it further down.
    GetSelEndDrawPos(SelStartDrawItem, SelStartDrawOffset);
    // strictNo stays -1 unless the nearest position is selected and the second, stricter lookup
    // also finds a draw item. That keeps a press in empty space near selected text from starting a
    // drag.
    int32_t drawItemNo = -1, offs = 0, strictNo = -1, strictOffs = 0;
    FindDrawItemAt(x, y, drawItemNo, offs, false);
    if (IsDrawPosInSelection(drawItemNo, offs, true))
        FindDrawItemAt(x, y, strictNo, strictOffs, true);
    const bool shift = Shift.Contains(gui::ssShift);
    if (strictNo >= 0 && !shift && x >= GetLeftMargin() && root &&
        !(root->State & rpstDragNotStarted) && IsDrawPosInSelection(strictNo, strictOffs, true) &&
        CanStartDrag()) {
        // The selection is left untouched while the drag is pending. The message is posted, so the
        // drag begins after this handler has returned; if the button comes up first, MouseUp
        // clears the flag and treats the press as a click.
        root->State |= rpstDragPending;
        if (auto* control = dynamic_cast<gui::TCustomControl*>(root->GetParentControl()))
            gui::TCustomControl::PostEvent(*control, RPStartDragMessage);
        return;
    }
    SelEndDrawItem = drawItemNo;
    SelEndDrawOffset = offs;
    // With Shift but no earlier anchor, the press acts as a plain one.
    if (!shift || SelStartDrawItem < 0) {
        SelStartDrawItem = SelEndDrawItem;
        SelStartDrawOffset = SelEndDrawOffset;
    }
    if (SelEndDrawItem < 0) {
        State &= ~rpstMouseSelecting;
    } else {
        State |= rpstMouseSelecting;
        // Data of an earlier drag must go first: ExtendSelectionByMouse picks its mode by whether
        // SelectingInfo is set.
        SelectingInfo.reset();
        // A press in the left margin selects lines, but not with Shift, in right-to-left
        // documents, or when the style has no cursor for it.
        if (style->LineSelectCursor != gui::crNone && GetBiDiMode() != rpbdRightToLeft &&
            x < GetLeftMargin() && !shift) {
            State |= rpstLineSelecting;
            ExpandSelectionToLines(true);
        } else if (style->SelectionMode != rpsmChar) {
            SelectingInfo = std::make_unique<TRPSelectingInfo>();
            TRPSelectingInfo& info = *SelectingInfo;
            info.AnchorOffset = info.ExtentOffset = SelStartDrawOffset;
            info.AnchorDrawItem = SelStartDrawItem;
            // Outside a word the anchor word is the press position itself.
            info.AnchorWordFrom = info.AnchorWordTo = SelStartDrawOffset;
            if (style->SelectionMode == rpsmParagraph) {
                info.Init(3);
                // With Shift the two ends already lie apart, so the paragraphs are selected at
                // once instead of on the first move.
                if (shift) ExtendSelectionByMouse(x, y);
            } else if (IsDrawPosInsideWord(SelStartDrawItem, SelStartDrawOffset)) {
                GetWordBoundsInDrawItem(SelStartDrawItem, SelStartDrawOffset, info.AnchorWordFrom,
                                        info.AnchorWordTo);
                info.Init(0);
            } else {
                // Starting in state 2 skips the anchor's word handling, as there is no word to
                // take whole; the moving end still snaps.
                info.Init(2);
            }
        }
    }
    AfterSelectionChange(true);
    InvalidateControl();
}

void TCustomRPFormattedData::MouseMove(gui::TShiftState Shift, int32_t X, int32_t Y) {
    if (!GetRPStyle()) return;
    AdjustMouseCoord(X);
    AdjustMouseCoord(Y);
    if ((State & rpstMouseSelecting) && !Shift.Contains(gui::ssLeft)) {
        // The release happened where we did not see it.
        State &= ~(rpstMouseSelecting | rpstLineSelecting);
        SelectingInfo.reset();
    }
    HideOverlay();
    // While an item holds the mouse, the document's selection stands still and the move reaches
    // the item through HoverAt.
    if (!MouseCaptureItem && (State & rpstMouseSelecting)) {
        // Only copies are clamped, because the hover below needs the real pointer position.
        int32_t cx = X, cy = Y;
        ClampToClient(cx, cy);
        const int32_t x = cx + GetHScrollOffset(), y = cy + GetVScrollOffset();
        if (State & rpstLineSelecting) {
            if (ExtendLineSelection(x, y)) {
                AfterSelectionChange(false);
                InvalidateControl();
            }
        } else if (ExtendSelectionByMouse(x, y)) {
            AfterSelectionChange(true);
            InvalidateControl();
        }
    }
    HoverAt(Shift, X, Y);
    ShowOverlayAt(X, Y);
}

void TCustomRPFormattedData::HoverAt(gui::TShiftState Shift, int32_t X, int32_t Y) {
    // The style is dereferenced unchecked, so callers must have tested it. The cases are tried in
    // order and the first that applies sets the cursor: margin, hyperlink, the item itself,
    // selected text that can be dragged, then the normal cursor. A captured mouse skips the first
    // two.
    TRPStyle& style = *GetRPStyle();
    const int32_t hoff = GetHScrollOffset(), voff = GetVScrollOffset();
    if (!MouseCaptureItem) {
        if (style.LineSelectCursor != gui::crNone && !(State & rpstMouseSelecting) &&
            GetBiDiMode() != rpbdRightToLeft && X + hoff < GetLeftMargin() &&
            GetOptions().Contains(rpoAllowSelection)) {
            SetControlCursor(style.LineSelectCursor);
            return;
        }
        if (GetFlags() & rpdfBuildJumps) {
            if (const TRPJumpInfo* jump = FindJumpAt(X, Y, false)) {
                SetControlCursor(jump->Cursor);
                // The event is sent only when the hyperlink changes, so the comparison must run
                // before HoverJumpNo is overwritten below. The number is made unique to the
                // document's range: with FirstJumpNo 100, id 3 is reported as 103.
                if (!HoverSubData || HoverSubData->HoverJumpNo != jump->JumpId)
                    DoRPMouseMove(FirstJumpNo + jump->JumpId);
                if (HoverSubData && (HoverSubData->State & rpstHoverActive) &&
                    HoverSubData->HoverJumpNo != jump->JumpId) {
                    // The old highlight is removed while its number is still known, since that
                    // number selects what to repaint.
                    HoverSubData->State &= ~rpstHoverActive;
                    InvalidateJump(HoverSubData->HoverJumpNo);
                }
                // The hyperlink can lie in a sub-document, which keeps the hover number and flag
                // itself; HoverSubData remembers which document that is.
                TCustomRPFormattedData& doc = *jump->RPData;
                doc.HoverJumpNo = jump->JumpId;
                const int32_t itemNo = doc.DrawLines.GetItem(jump->DrawItemNo)->ItemNo;
                TCustomRPItemInfo* item = doc.GetItem(itemNo);
                item->MouseMove(static_cast<uint32_t>(Shift.Mask()), X + hoff - jump->Left,
                                Y + voff - jump->Top, itemNo, doc);
                HoverSubData = &doc;
                // The flag also stops repeated repainting while the pointer moves within one
                // hyperlink.
                if (!(doc.State & rpstHoverActive) &&
                    item->GetStyleBoolProperty(isqHoverRedraw, style)) {
                    doc.State |= rpstHoverActive;
                    InvalidateJump(doc.HoverJumpNo);
                }
                return;
            }
            if (HoverSubData) {
                // The pointer has left the hyperlinks. The repaint needs the old number, so it
                // comes before the reset to -1.
                HoverSubData->State &= ~rpstHoverActive;
                InvalidateJump(HoverSubData->HoverJumpNo);
                HoverSubData->HoverJumpNo = -1;
                HoverSubData = nullptr;
                DoRPMouseMove(-1);
            }
        }
    }
    UpdateDrawItemUnderMouse(X, Y, hoff, voff);
    if (DrawItemUnderMouse < 0) {
        if (GetOptions().Contains(rpoShowItemHints)) {
            // The hint starts out empty, so unless DoItemHint fills it, the hint of the item just
            // left is cleared.
            std::string hint;
            DoItemHint(*this, -1, hint, {});
            SetControlHint(hint);
        }
        SetControlCursor(GetNormalCursor());
        return;
    }
    const TRPDrawLineInfo& drawItem = *DrawLines.GetItem(DrawItemUnderMouse);
    // When the item returns true, or Shift is held, the cursor is left as the item set it.
    if (GetItem(drawItem.ItemNo)
            ->MouseMove(static_cast<uint32_t>(Shift.Mask()), X + hoff - drawItem.Left,
                        Y + voff - drawItem.Top, drawItem.ItemNo, *this) ||
        Shift.Contains(gui::ssShift))
        return;
    if (CanStartDrag()) {
        int32_t strictNo = -1, strictOffs = 0;
        FindDrawItemAt(X + hoff, Y + voff, strictNo, strictOffs, true);
        if (strictNo >= 0 && IsDrawPosInSelection(strictNo, strictOffs, true)) {
            SetControlCursor(gui::crArrow);
            return;
        }
    }
    SetControlCursor(GetNormalCursor());
}

void TCustomRPFormattedData::MouseUp(gui::TMouseButton Button, gui::TShiftState Shift, int32_t X,
                                     int32_t Y) {
    if (!GetRPStyle()) return;
    AdjustMouseCoord(X);
    AdjustMouseCoord(Y);
    // Taken before the release changes anything. A selection that existed, even one dragged out by
    // this same press, keeps the release from focusing an item or opening a hyperlink.
    const bool had = SelectionExists(true, true);
    const int32_t hoff = GetHScrollOffset(), voff = GetVScrollOffset();
    if (TCustomRPFormattedData* top = GetFormattedRoot();
        Button == gui::mbLeft && top && (top->State & rpstDragPending)) {
        // Released before the drag began: the press was a click where it was.
        top->State &= ~rpstDragPending;
        top->ClickInsideSelection(X, Y);
        return;
    }
    if (!MouseCaptureItem) {
        State &= ~rpstDoubleClicked;
        if ((State & rpstMouseSelecting) && Button == gui::mbLeft) {
            // The release can come at a point no move reported, so the selection is extended a
            // last time before the flags are cleared.
            int32_t cx = X, cy = Y;
            ClampToClient(cx, cy);
            if (State & rpstLineSelecting)
                ExtendLineSelection(cx + hoff, cy + voff);
            else
                ExtendSelectionByMouse(cx + hoff, cy + voff);
            State &= ~(rpstMouseSelecting | rpstLineSelecting);
            SelectingInfo.reset();
            UpdateDrawItemUnderMouse(X, Y, hoff, voff);
            AdjustMouseUpSelection();
            AfterSelectionChange(true);
            if (SelectionExists(false, false)) NotifyParentOfSubSelection();
            InvalidateControl();
            DoSelect();
        }
        if (GetOptions().Contains(rpoRClickDeselects) && Button == gui::mbRight) {
            int32_t drawItemNo = -1, offs = 0;
            FindDrawItemAt(X + hoff, Y + voff, drawItemNo, offs, false);
            int32_t s = 0, e = 0, so = 0, eo = 0;
            GetDrawSelectionBounds(s, e, so, eo, true);
            // The ends count as inside and must be in document order. For a selection from offset
            // 5 of draw item 2 to offset 3 of draw item 4, a click at offset 3 of item 4 keeps it
            // and one at offset 7 drops it.
            const bool outside = drawItemNo < s || (drawItemNo == s && offs < so) ||
                                 drawItemNo > e || (drawItemNo == e && offs > eo);
            if (drawItemNo >= 0 && outside) {
                SelStartDrawItem = SelEndDrawItem = drawItemNo;
                SelStartDrawOffset = SelEndDrawOffset = offs;
                AfterSelectionChange(true);
                InvalidateControl();
                DoSelect();
            }
        }
    }
    UpdateDrawItemUnderMouse(X, Y, hoff, voff);
    int32_t itemNo = -1;
    TCustomRPItemInfo* item = nullptr;
    if (DrawItemUnderMouse >= 0) {
        const TRPDrawLineInfo& drawItem = *DrawLines.GetItem(DrawItemUnderMouse);
        itemNo = drawItem.ItemNo;
        item = GetItem(itemNo);
        item->MouseUp(Button, static_cast<uint32_t>(Shift.Mask()), X + hoff - drawItem.Left,
                      Y + voff - drawItem.Top, itemNo, *this);
    }
    // Tested after the item's own MouseUp, which may have ended the capture. If it still holds,
    // the document does nothing more with the release.
    if (MouseCaptureItem) return;
    // A click that selected nothing moves the keyboard focus to an item that is a tab stop,
    // provided the root has tab navigation on.
    if (!had && (Button == gui::mbLeft || Button == gui::mbRight) && item &&
        item->GetStyleBoolProperty(isqTabStop, *GetRPStyle()))
        if (auto* root = dynamic_cast<TRPControlData*>(GetFormattedRoot());
            root && root->TabNavigation != rptnNone) {
            SetFocusedItem(itemNo);
            item->Focus();
        }
    if (IsAssignedOnRPMouseUp()) DoRPMouseUp(Button, Shift, itemNo, X, Y);
    if (Button == gui::mbRight && IsAssignedOnRPRightClick()) {
        std::string word;
        TCustomRPFormattedData* wordData = nullptr;
        int32_t offs = 0, wordItem = -1, styleNo = 0;
        if (FindWordAt(X, Y, word, wordData, offs, wordItem, styleNo)) {
            // This event takes screen coordinates, unlike the mouse-up event above, which gets
            // client ones.
            const gui::TPoint screen = ClientToScreen({X, Y});
            DoRPRightClick(WordForEvent(*wordData, wordItem, word), styleNo, screen.X, screen.Y);
        }
    }
    if (Button == gui::mbLeft && !had) ActivateJumpAt(X, Y);
}

void TCustomRPFormattedData::ActivateJumpAt(int32_t X, int32_t Y) {
    // Without a handler the remembered id may stay, since the next left press overwrites it.
    if (JumpUnderMouse == -1 || !IsAssignedOnJump()) return;
    const TRPJumpInfo* jump = FindJumpAt(X, Y, true);
    if (jump && jump->JumpId == JumpUnderMouse) {
        // Reset before the event, so that the handler already finds the click finished; nothing is
        // read from the document after DoJump.
        JumpUnderMouse = -1;
        DoJump(jump->JumpId + FirstJumpNo);
        return;
    }
    // Released off the hyperlink that was pressed: nothing.
    JumpUnderMouse = -1;
    PressedDrawItemNo = -1;
}

void TCustomRPFormattedData::DblClick(int32_t X, int32_t Y) {
    const TRPOptions options = GetOptions();
    const bool selectsWord = options.Contains(rpoDblClickSelectsWord);
    // Nothing is left to do if no word is to be selected and either the press has already reported
    // it or nobody listens.
    if (!selectsWord && (options.Contains(rpoSingleClick) || !IsAssignedOnRPDblClick())) return;
    std::string word;
    TCustomRPFormattedData* wordData = nullptr;
    int32_t offs = 0, itemNo = -1, styleNo = 0;
    if (!FindWordAt(X, Y, word, wordData, offs, itemNo, styleNo)) return;
    if (selectsWord && options.Contains(rpoAllowSelection)) {
        // Text is selected by the stored length: a five-letter word at 7 gives 7 to 12. On a
        // delimiter the word is empty and both ends fall together. Any other item is selected
        // whole, from 0 to 1.
        if (styleNo >= 0)
            wordData->SetSelectionBounds(
                itemNo, offs, itemNo,
                offs + StoredCharCount(word, wordData->GetItemOptions(itemNo)));
        else
            wordData->SetSelectionBounds(itemNo, 0, itemNo, 1);
        wordData->NotifyParentOfSubSelection();
        // The word can be in a sub-document, so both documents get the flag and stop selecting;
        // otherwise moves before the release would change the selected word.
        wordData->State |= rpstDoubleClicked;
        wordData->State &= ~rpstMouseSelecting;
        InvalidateControl();
        State &= ~rpstMouseSelecting;
        DoRPDblClick(WordForEvent(*wordData, itemNo, word), styleNo);
        State |= rpstDoubleClicked;
    } else if (IsAssignedOnRPDblClick()) {
        DoRPDblClick(WordForEvent(*wordData, itemNo, word), styleNo);
    }
}

// ---- the word under a point ----

bool TCustomRPFormattedData::FindWordAt(int32_t X, int32_t Y, std::string& Word,
                                        TCustomRPFormattedData*& RPData, int32_t& Offs,
                                        int32_t& ItemNo, int32_t& StyleNo) {
    AdjustMouseCoord(X);
    AdjustMouseCoord(Y);
    const int32_t x = X + GetHScrollOffset(), y = Y + GetVScrollOffset();
    const int32_t drawItemNo = GetDrawItemAtPoint(x, y);
    if (drawItemNo < 0) return false;
    const TRPDrawLineInfo& drawItem = *DrawLines.GetItem(drawItemNo);
    ItemNo = drawItem.ItemNo;
    StyleNo = GetItemStyle(ItemNo);
    // RPData tells the caller which document ItemNo, Offs and StyleNo belong to; a sub-document's
    // search overwrites all of them.
    RPData = this;
    Offs = 0;
    const std::string& text = GetRawItemText(ItemNo);
    if (StyleNo < 0) {
        TCustomRPItemInfo* item = GetItem(ItemNo);
        item->UpdateCachedCoords();
        int32_t left = 0, top = 0;
        GetItemClientCoords(ItemNo, left, top);
        // A sub-document under the point answers in place of the item, with the comparison to this
        // preventing endless recursion. Without one, the item's whole text serves as the word,
        // with Offs 0.
        if (auto* sub =
                dynamic_cast<TCustomRPFormattedData*>(item->GetSubRPDataAt(X - left, Y - top));
            sub && sub != this)
            return sub->FindWordAt(X, Y, Word, RPData, Offs, ItemNo, StyleNo);
        Word = text;
        return true;
    }
    const uint8_t options = GetItemOptions(ItemNo);
    const int32_t length = StoredCharCount(text, options);
    if (length == 0) {
        // An empty item has no character under the point.
        Word.clear();
        Offs = 1;
        return true;
    }
    const TRPBiDiMode bidi = GetItemBiDiMode(ItemNo);
    const std::string shown = PrepareDrawItemText(drawItemNo, bidi);
    // Measured from where the text begins: with x 250, Left 200 and JustifyExtra 4 the distance is
    // 46.
    const int32_t distance = x - drawItem.Left - drawItem.JustifyExtra;
    int32_t before = 0;
    gui::TCanvas* canvas = GetCanvas();
    std::vector<int32_t> positions;
    // Only right-to-left text needs its caret positions to find the
    // character; left-to-right text counts the characters before the point.
    if (canvas && bidi == rpbdRightToLeft &&
        RPGetCaretPositions(*canvas, shown, positions, drawItem.Width - drawItem.JustifyExtra,
                            options)) {
        int32_t best = -1;
        for (int32_t i = 0; i < static_cast<int32_t>(positions.size()); ++i)
            if (best < 0 || std::abs(positions[i] - distance) < best) {
                // Takes the caret position nearest to the point, the first one on a tie. Positions
                // 60, 40, 20, 0 and distance 35 give index 1.
                best = std::abs(positions[i] - distance);
                before = i;
            }
    } else if (canvas && distance > 0) {
        std::vector<int32_t> extents;
        RPGetTextFit(*canvas, shown, distance, options, before, extents);
    }
    // Turns the count within this draw item into a 1-based index in the whole item: 3 characters
    // before the point and a TextOffset of 12 give 15. Past the end of the text, the last
    // character is taken.
    const int32_t index = std::clamp(before + drawItem.TextOffset, 1, length);
    if (IsDelimiter(text, index, options)) {
        Word.clear();
        Offs = index;
        return true;
    }
    // The scan runs over the whole item rather than the draw item, so a word wrapped over two
    // lines comes out complete; it stops at the item's ends. In "say hello you", index 6 gives 5
    // to 9.
    int32_t from = index, to = index;
    while (from > 1 && !IsDelimiter(text, from - 1, options))
        --from;
    while (to < length && !IsDelimiter(text, to + 1, options))
        ++to;
    // Positions are in characters but the string is in bytes: 5 to 9 in a Unicode item means 10
    // bytes from byte 8.
    const size_t unit = RPIsUnicodeText(options) ? 2 : 1;
    Word = text.substr(unit * (from - 1), unit * (to - from + 1));
    Offs = from;
    return true;
}

} // namespace richtext
