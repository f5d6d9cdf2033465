/*
 * Runs the editing side of a rich text control: it decides whether a change may start, announces
 * it afterwards, and drives undo, the current styles and the caret. An edit passes RequestEdit
 * first, which may refuse it, and ends in DoChange, which marks the document modified, informs the
 * handlers and lets live spelling go on. Editors nest, because an open table cell has an editor of
 * its own. Style and undo calls therefore pass inward to the open editor, while OnChanging and the
 * style events report the root editor. The document data, reached through EditData, holds the undo
 * and redo lists, the caret and the current style numbers that these steps share.
 */
#include "richtext/editor/RichPaneEdit.h"

#include "richtext/editor/RPEditAccessibleText.h"
#include "richtext/editor/RPEditRPData.h"

#include "platform/gui/Beep.h"
#include "richtext/model/RPStyle.h"
#include "richtext/view/RPSmartPopup.h"

namespace richtext {

RTL_DEFINE_CLASS(TCustomRichPaneEdit, TCustomRichPane);

RTL_DEFINE_CLASS(TRichPaneEdit, TCustomRichPaneEdit);

TCustomRichPaneEdit::TCustomRichPaneEdit()
    : TCustomRichPaneEdit(
          [](TCustomRichPane& Pane) { return std::make_unique<TRPEditRPData>(Pane); }) {}

// MakeData must produce a TRPEditRPData or a class derived from it, because EditData casts the
// document without a check.
TCustomRichPaneEdit::TCustomRichPaneEdit(const TRPDataFactory& MakeData)
    : TCustomRichPane(MakeData) {
    Cursor = gui::crIBeam;
    // The vertical bar stays (disabled) when the document fits, so that the
    // lines keep their width while the text grows and shrinks.
    VScrollDisableNoScroll = true;
    // Only the named bits change: rpdfEditor (0x0080) is set, two others are cleared and the rest
    // of the inherited flags stay. The cast is there because the bit operators widen the value to
    // int.
    Flags =
        static_cast<uint16_t>((Flags | rpdfEditor) & ~(rpdfBuildJumps | rpdfUseExternalLeading));
    // Navigation keys move the caret instead of scrolling the view.
    KeyboardScroll = false;
    languageWatch_ = std::make_unique<gui::TKeyboardLanguageWatch>(
        [this](uint16_t LanguageId) { InputLanguageChanged(LanguageId); });
    accessibleText_ = std::make_unique<TRPEditAccessibleText>(*this);
    SetAccessibleText(accessibleText_.get());
    LiveSpellingMode = rplspOnChange;
    SetAcceptDrops(true);
}

TCustomRichPaneEdit::~TCustomRichPaneEdit() {
    // Set before anything is torn down: from here on FocusOut skips its caret work, and the style
    // and caret-move events no longer reach their handlers.
    destroying_ = true;
    // The base class was given a bare pointer to an object this class owns. Members are destroyed
    // before the base destructor runs, so the pointer has to be withdrawn here.
    SetAccessibleText(nullptr);
    EditData().StopCustomCaretTimer();
}

TRPEditRPData& TCustomRichPaneEdit::EditData() const {
    return static_cast<TRPEditRPData&>(RPData());
}

void TCustomRichPaneEdit::SetReadOnly(bool Value) {
    readOnly_ = Value;
    if (Value)
        EditData().ActivateJumps(true);
    else
        EditData().DeactivateJumps();
    // The caret can be placed only in a formatted document, so without a style sheet or with no
    // drawn lines this step is left out.
    if (GetStyle() && EditData().DrawLines.Count() > 0)
        EditData().ChangeCaret(false, false, true, false);
    Invalidate();
}

int32_t TCustomRichPaneEdit::GetUndoLimit() const {
    return EditData().UndoList.UndoLimit;
}

void TCustomRichPaneEdit::SetUndoLimit(int32_t Value) {
    EditData().UndoList.UndoLimit = Value;
}

// ---- the change protocol ----

bool TCustomRichPaneEdit::RequestEdit(bool Forced) {
    TRPEditRPData& data = EditData();
    // The order matters: OnChanging is asked last, so its handler hears only of edits that nothing
    // else has already refused. Forced lifts the mouse capture condition alone; a read-only
    // editor, a missing style sheet or a handler's veto still refuses.
    if (GetReadOnly() || !GetStyle() || (!Forced && data.MouseCaptureItem) || !DoChanging()) {
        data.Beep();
        return false;
    }
    HoldSpellingForEdit();
    data.EnsureCaretItem();
    GetRootEditor().ClearSoftPageBreaks();
    return true;
}

void TCustomRichPaneEdit::HoldSpellingForEdit() {
    TRPWordEnumThread* thread = RootSpellThread();
    if (!thread) return;
    // A word typed into is checked before a change that is no typing
    // moves it; typing keeps it waiting for the caret to leave.
    TRPEditRPData& inner = GetInnermostEditor().EditData();
    if (!(inner.State & rpstTyping)) thread->CheckModifiedWord(inner, inner.GetCaretItemNo());
    RPRootView(RPData())->LiveSpellingPause();
}

bool TCustomRichPaneEdit::DoChanging() {
    // Without a handler the edit is allowed. The handler receives the root editor even when a
    // cell's editor asks.
    bool canEdit = true;
    if (OnChanging) OnChanging(GetRootEditor(), canEdit);
    return canEdit;
}

bool TCustomRichPaneEdit::BeginUndoItem(TRPUndoGroupType GroupType) {
    return EditData().BeginUndoItem(GroupType, true);
}

void TCustomRichPaneEdit::ChangeUndoGroupDepth(bool Increase) {
    EditData().ChangeUndoGroupDepth(Increase);
}

TRPUndoGroupType TCustomRichPaneEdit::GetUndoType() {
    // The innermost editor with something to undo decides; if it has nothing, the question falls
    // back outward, level by level, to this editor's own list.
    if (TCustomRichPaneEdit* inner = GetInplaceEditor())
        if (TRPUndoGroupType type = inner->GetUndoType(); type != ugtNone) return type;
    return EditData().UndoList.GetLastGroupType();
}

TRPUndoGroupType TCustomRichPaneEdit::GetRedoType() {
    if (TCustomRichPaneEdit* inner = GetInplaceEditor())
        if (TRPUndoGroupType type = inner->GetRedoType(); type != ugtNone) return type;
    return EditData().RedoList.GetLastGroupType();
}

void TCustomRichPaneEdit::Undo() {
    UndoOrRedo(false);
}

void TCustomRichPaneEdit::Redo() {
    UndoOrRedo(true);
}

// With a cell editor open there are three cases. If it has a group to undo, it does the work
// itself. If only this editor has one, a message is posted, and PostedEvent closes the cell editor
// and calls Undo or Redo again, which then works on this editor's list. If neither has one,
// nothing happens and there is no beep. OnChanging is not asked on this path; only the read-only
// state refuses.
void TCustomRichPaneEdit::UndoOrRedo(bool Redo) {
    if (GetReadOnly()) {
        gui::MessageBeep();
        return;
    }
    TRPEditRPData& data = EditData();
    TRPUndoList& list = Redo ? static_cast<TRPUndoList&>(data.RedoList) : data.UndoList;
    if (TCustomRichPaneEdit* inner = GetInplaceEditor()) {
        if ((Redo ? inner->GetRedoType() : inner->GetUndoType()) != ugtNone)
            inner->UndoOrRedo(Redo);
        else if (list.GetLastGroupType() != ugtNone)
            PostEvent(*this, Redo ? RPDeferredRedoMessage : RPDeferredUndoMessage);
        return;
    }
    if (list.GetLastGroupType() != ugtNone) {
        HoldSpellingForEdit();
        if (Redo)
            data.RedoList.Redo(data);
        else
            data.UndoList.Undo(data);
        // False keeps the redo list. Emptying it here would leave nothing to redo after an undo,
        // and would drop the remaining steps after a redo.
        DoChange(false);
    } else {
        data.Beep();
    }
    if (GetVisible() && CanFocus()) SetFocus();
}

void TCustomRichPaneEdit::ClearUndo() {
    if (TCustomRichPaneEdit* inner = GetInplaceEditor()) inner->ClearUndo();
    EditData().UndoList.Clear();
    EditData().RedoList.Clear();
}

void TCustomRichPaneEdit::PostedEvent(uint32_t Message,
                                      std::unique_ptr<gui::TPostedPayload> Payload) {
    if (Message != RPDeferredUndoMessage && Message != RPDeferredRedoMessage)
        return TCustomRichPane::PostedEvent(Message, std::move(Payload));
    // The in-place editor (the table's part) closes before the outer
    // document's group is undone.
    EditData().ResetPartialSelection(nullptr);
    if (Message == RPDeferredUndoMessage)
        Undo();
    else
        Redo();
}

TCustomRichPaneEdit* TCustomRichPaneEdit::GetInplaceEditor() const {
    return dynamic_cast<TCustomRichPaneEdit*>(EditData().GetInplaceEditor());
}

TCustomRichPaneEdit& TCustomRichPaneEdit::GetInnermostEditor() {
    TCustomRichPaneEdit* editor = this;
    while (TCustomRichPaneEdit* inner = editor->GetInplaceEditor())
        editor = inner;
    return *editor;
}

TCustomRichPaneEdit& TCustomRichPaneEdit::GetRootEditor() {
    // When the root data is no editor's data, or has no editor attached, this editor counts as the
    // root, so callers always get a valid reference.
    auto* root = dynamic_cast<TRPEditRPData*>(EditData().GetRealRootData());
    TCustomRichPaneEdit* editor = root ? root->Editor() : nullptr;
    return editor ? *editor : *this;
}

bool TCustomRichPaneEdit::IsCurTextStyleUnicode() {
    return GetStyle() && GetStyle()->GetTextStyles().GetItem(GetEffectiveCurTextStyle())->Unicode;
}

void TCustomRichPaneEdit::SwitchToUnicodeStyle() {
    if (!GetStyle() || IsCurTextStyleUnicode()) return;
    const int32_t def = GetStyle()->DefUnicodeStyle;
    // A number outside the sheet leaves the current style alone: with 5 text styles 0 to 4 are
    // accepted, while -1 or 5 changes nothing.
    if (def >= 0 && def < GetStyle()->GetTextStyles().Count()) SetCurTextStyle(def);
}

void TCustomRichPaneEdit::SwitchToUnicodeVariant() {
    SwitchToUnicodeStyle();
    // The sheet's default Unicode style is preferred. A look-alike of the current style is asked
    // for only if that default was absent or is itself not a Unicode style.
    if (!GetStyle() || IsCurTextStyleUnicode()) return;
    TCustomRichPaneEdit& inner = GetInnermostEditor();
    inner.SetCurTextStyle(inner.EditData().UnicodeVariantOf(GetEffectiveCurTextStyle()));
}

void TCustomRichPaneEdit::DoCaretGetOut(TRPGetOutDirection Direction) {
    if (OnCaretGetOut) OnCaretGetOut(*this, Direction);
}

int32_t TCustomRichPaneEdit::GetEffectiveCurTextStyle() {
    TRPEditRPData& data = GetInnermostEditor().EditData();
    return data.ResolveStyleNo(data.CurTextStyleNo, data.CurParaStyleNo);
}

int32_t TCustomRichPaneEdit::GetCurTextStyleNo() const {
    if (const TCustomRichPaneEdit* inner = GetInplaceEditor()) return inner->GetCurTextStyleNo();
    return EditData().CurTextStyleNo;
}

int32_t TCustomRichPaneEdit::GetCurParaStyleNo() const {
    if (const TCustomRichPaneEdit* inner = GetInplaceEditor()) return inner->GetCurParaStyleNo();
    return EditData().CurParaStyleNo;
}

void TCustomRichPaneEdit::SetCurTextStyle(int32_t StyleNo) {
    if (TCustomRichPaneEdit* inner = GetInplaceEditor()) return inner->SetCurTextStyle(StyleNo);
    TRPEditRPData& data = EditData();
    // Setting the same number again is normally silent. While rpstActiveSubDataCleared is set, the
    // style is announced even if unchanged, and the flag is cleared so that this happens once.
    if (StyleNo == data.CurTextStyleNo && !(data.State & rpstActiveSubDataCleared)) return;
    data.State &= ~rpstActiveSubDataCleared;
    data.CurTextStyleNo = StyleNo;
    DoCurTextStyleChanged();
}

void TCustomRichPaneEdit::SetCurParaStyle(int32_t StyleNo) {
    if (TCustomRichPaneEdit* inner = GetInplaceEditor()) return inner->SetCurParaStyle(StyleNo);
    TRPEditRPData& data = EditData();
    if (StyleNo == data.CurParaStyleNo && !(data.State & rpstActiveSubDataCleared)) return;
    data.CurParaStyleNo = StyleNo;
    DoCurParaStyleChanged();
}

void TCustomRichPaneEdit::DoCurTextStyleChanged() {
    if (GetStyle() && !destroying_ && OnCurTextStyleChanged) OnCurTextStyleChanged(GetRootEditor());
}

void TCustomRichPaneEdit::DoCurParaStyleChanged() {
    if (GetStyle() && !destroying_ && OnCurParaStyleChanged) OnCurParaStyleChanged(GetRootEditor());
}

void TCustomRichPaneEdit::DoChange(bool ClearRedo) {
    EditData().UpdateResizer();
    Modified = true;
    ClearSoftPageBreaks();
    EditData().DeactivateJumps();
    if (ClearRedo) EditData().RedoList.Clear();
    if (OnChange) OnChange(*this);
    // Spelling goes on from the change once the edit, group and all, is
    // done; a cell's editor hands this to the view of the whole document.
    if (EditData().UndoList.GroupDepth <= 0) {
        TCustomRichPane* root = RPRootView(RPData());
        if (root && root->SpellThread)
            root->LiveSpellingPause();
        else if (LiveSpellingMode == rplspOnChange)
            StartLiveSpelling();
    }
    // The button spoke of the document as it was.
    RemoveSmartPopup();
}

void TCustomRichPaneEdit::DoCaretMove() {
    if (!destroying_ && OnCaretMove) OnCaretMove(*this);
}

int32_t TCustomRichPaneEdit::GetCaretItemNo() const {
    return EditData().GetCaretItemNo();
}

int32_t TCustomRichPaneEdit::GetCaretOffset() const {
    return EditData().GetCaretOffset();
}

void TCustomRichPaneEdit::Paint(gui::TCanvas& Canvas, const gui::TRect& ClipRect) {
    TCustomRichPane::Paint(Canvas, ClipRect);
    EditData().DrawDragDropCaret(Canvas);
}

void TCustomRichPaneEdit::Timer(uint32_t Id) {
    TCustomRichPane::Timer(Id);
    if (Id == RPCustomCaretTimerId) EditData().CustomCaretTick();
}

void TCustomRichPaneEdit::FocusIn(gui::TWinControl* Previous) {
    // Passed on to an open cell editor: no caret here.
    if (!TakeFocus(Previous)) return;
    TRPEditRPData& data = EditData();
    data.EnsureCaretItem();
    if (GetStyle() && data.DrawLines.Count() > 0) {
        data.ChangeCaret(false, false, true, false);
        Invalidate();
    }
}

void TCustomRichPaneEdit::FocusOut() {
    TCustomRichPane::FocusOut();
    if (destroying_) return;
    EditData().DeactivateJumps();
    if (GetStyle() && EditData().DrawLines.Count() > 0) {
        HideCaret();
        DestroyCaret();
    }
}

void TCustomRichPaneEdit::AdjustKeyboardPopupPoint(gui::TPoint& Point) {
    TRPEditRPData& data = EditData();
    const int32_t caretDraw = data.CaretDrawItemNo;
    if (caretDraw < 0 || caretDraw >= data.DrawLines.Count())
        return TCustomRichPane::AdjustKeyboardPopupPoint(Point);
    // Gives a line's bottom edge in window coordinates: a line with Top 300 and Height 20,
    // scrolled by 250, ends at 70.
    auto lineBottom = [&](int32_t DrawItemNo) {
        const TRPDrawLineInfo& d = *data.DrawLines.GetItem(DrawItemNo);
        return d.Top + d.Height - data.GetVScrollOffset();
    };
    // The point (-1, -1) stands for a menu opened without a mouse position, so the caret supplies
    // one.
    if (Point.X == -1 && Point.Y == -1)
        Point = {data.GetCaretClientPoint().X, lineBottom(caretDraw)};
    int32_t itemNo = -1, offset = 0, start = 0, length = 0;
    if (!data.GetCaretTextPosition(itemNo, offset) ||
        !data.GetItem(itemNo)->GetMisspellingAt(offset, start, length))
        return;
    int32_t drawNo = -1, drawOffset = 0;
    // The start of the misspelled word is looked up, not the caret's offset, so for a word broken
    // over two lines the menu goes below the first of them. Only Y changes.
    data.ItemToDrawItem(itemNo, start, drawNo, drawOffset);
    if (drawNo >= 0 && drawNo < data.DrawLines.Count()) Point.Y = lineBottom(drawNo);
}

void TCustomRichPaneEdit::AdjustSmartPopup() {
    auto* root = dynamic_cast<TRichPaneRPData*>(RPData().GetRealRootData());
    if (!root || !root->SmartPopupButton) return;
    TRPEditRPData& inner = GetInnermostEditor().EditData();
    const int32_t itemNo = inner.GetCaretItemNo();
    if (itemNo < 0 || itemNo >= inner.GetItemCount()) return;
    TRPSmartPopupButton& button = *root->SmartPopupButton;
    // These three fields describe one item and have to change together, before the position is
    // worked out from them. The button itself belongs to the root document, even when the item
    // lies in a cell.
    button.RPData = inner.GetSourceRPData();
    button.ItemNo = itemNo;
    button.Item = inner.GetItem(itemNo);
    root->UpdateSmartPopupPosition();
}

void TCustomRichPaneEdit::BeforeScroll() {
    // The custom caret is taken off before the content moves; AfterCaretScrolled shows it again
    // once the caret has its new place.
    EditData().EraseCustomCaret();
}

void TCustomRichPaneEdit::VScrolled() {
    if (OnVScrolled) OnVScrolled(*this);
    AfterCaretScrolled();
}

void TCustomRichPaneEdit::HScrolled() {
    if (OnHScrolled) OnHScrolled(*this);
    AfterCaretScrolled();
}

void TCustomRichPaneEdit::AfterCaretScrolled() {
    // The caret is placed anew first, so that the custom caret is then shown at the scrolled
    // position.
    if (EditData().DrawLines.Count() > 0) EditData().ChangeCaret(false, false, true, false);
    EditData().ShowCustomCaretAgain();
    GenerateMouseMove();
    AfterScroll(false);
}

} // namespace richtext
