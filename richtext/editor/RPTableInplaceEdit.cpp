/*
 * Runs the editor lying over one table cell: a document class that answers for the cell and a
 * control that holds it. Asked for its source, parent or root, the document answers with the
 * cell's, so code walking up from the edited items reaches the outer documents. The control keeps
 * its own undo lists while open, but takes read-only state, permission to edit and exhausted undo
 * to the editor around it. The opener names the parent document and the cell first, then moves the
 * items in and places the editor. Steps that may free the editor are posted and run from
 * PostedEvent. The destructor gives items and undo back through RPCellEditorClosing.
 */
#include "richtext/editor/RPTableInplaceEdit.h"

#include "platform/rtl/FlagGuard.h"

#include "platform/rtl/SystemInfo.h"
#include "richtext/editor/RPTableCellEditing.h"
#include "richtext/editor/RPTableUndoRecords.h"
#include "richtext/model/RPStyle.h"
#include "richtext/table/RPTableBackground.h"
#include "richtext/table/RPTableCell.h"
#include "richtext/table/RPTableItem.h"

namespace richtext {

namespace {

// Carries the direction with the message. PostedEvent recognises it by its type, so a move message
// with another payload, or none, goes on to the base class.
class TMoveToCellPayload : public gui::TPostedPayload {
public:
    explicit TMoveToCellPayload(int32_t ADirection) : Direction(ADirection) {}
    int32_t Direction;
};

} // namespace

// Posted rather than run at once, because the move can free Editor while its key handler is still
// running.
void RPPostMoveToCell(TRPTableInplaceEdit& Editor, int32_t Direction) {
    gui::TCustomControl::PostEvent(Editor, RPMoveToCellMessage,
                                   std::make_unique<TMoveToCellPayload>(Direction));
}

// Needs no payload: the message number tells PostedEvent which of Undo and Redo to call.
void RPPostCellUndo(TRPTableInplaceEdit& Editor, bool Redo) {
    gui::TCustomControl::PostEvent(Editor, Redo ? RPCellRedoMessage : RPCellUndoMessage);
}

// Ownership of Event passes to the message here, so its fields must be filled in before this call.
void RPPostViewEvent(gui::TCustomControl& Target, std::unique_ptr<TRPMessageData> Event) {
    gui::TCustomControl::PostEvent(Target, RPDeferredEventMessage, std::move(Event));
}

// ---- the document ----

TRPTableInplaceEdit& TRPTableInplaceRPData::InplaceEditor() const {
    // The cast is unchecked. It rests on the constructor of TRPTableInplaceEdit, whose factory
    // makes this class for that control.
    return static_cast<TRPTableInplaceEdit&>(RichPane);
}

// Before SetCell has run there is no cell, and the document stands for itself.
TCustomRPData* TRPTableInplaceRPData::GetSourceRPData() {
    TRPTableCellData* cell = InplaceEditor().Cell;
    return cell ? static_cast<TCustomRPData*>(cell) : this;
}

// The cell's parent, not ParentRPData, is returned, so a walk upwards passes through the table as
// if no editor were open. Null ends such a walk.
TCustomRPData* TRPTableInplaceRPData::GetRealParentData() const {
    TRPTableCellData* cell = InplaceEditor().Cell;
    return cell ? cell->GetRealParentData() : nullptr;
}

TCustomRPData* TRPTableInplaceRPData::GetRealRootData() const {
    TRPTableCellData* cell = InplaceEditor().Cell;
    return cell ? cell->GetRealRootData() : nullptr;
}

// Below 0 means that no item holds this document; RootItemNo stops climbing at such a number.
int32_t TRPTableInplaceRPData::GetParentInfo(std::unique_ptr<TRPStoreSubRPData>& Store) const {
    TRPTableCellData* cell = InplaceEditor().Cell;
    return cell ? cell->GetParentInfo(Store) : -1;
}

// While PaintIntoCell runs, the offset is the cell's plus the table's padding, the same value
// SetCell stored as the editor's side margins. A cell offset of 40 with a padding of 3 gives 43.
// Otherwise the editor's own scrolling counts.
int32_t TRPTableInplaceRPData::GetHScrollOffset() const {
    const TRPTableInplaceEdit& editor = InplaceEditor();
    if (!PaintingForTable || !editor.Cell || !editor.Table)
        return TRPEditRPData::GetHScrollOffset();
    return editor.Cell->GetHScrollOffset() + editor.Table->CellHPadding;
}

int32_t TRPTableInplaceRPData::GetVScrollOffset() const {
    const TRPTableInplaceEdit& editor = InplaceEditor();
    if (!PaintingForTable || !editor.Cell || !editor.Table)
        return TRPEditRPData::GetVScrollOffset();
    return editor.Cell->GetVScrollOffset() + editor.Table->CellVPadding;
}

void TRPTableInplaceRPData::AdjustScrollRange(int32_t Width, int32_t Height,
                                              bool UpdateHorizontal) {
    TRPEditRPData::AdjustScrollRange(Width, Height, UpdateHorizontal);
    // Set on each pass through here, even when the size comes out the same. CheckReformatted reads
    // it, and the table is laid out again only if it was set.
    Reformatted = true;
}

void TRPTableInplaceRPData::MakeRectVisible(int32_t Left, int32_t Top, int32_t Width,
                                            int32_t Height) {
    TRPTableInplaceEdit& editor = InplaceEditor();
    // An editor that scrolls brings the place into view itself. One that does not must ask the
    // document around it, or a caret in a long cell could lie outside the window.
    if (editor.Scrollable || !editor.ParentRPData)
        return TRPEditRPData::MakeRectVisible(Left, Top, Width, Height);
    TCustomRPFormattedData& parent = *editor.ParentRPData;
    // Adding the editor's place gives the parent's client point, and adding the parent's scroll
    // offset gives its document point: 5 in an editor at 120, with the parent scrolled by 300,
    // becomes 425.
    parent.MakeRectVisible(Left + editor.GetLeft() + parent.GetHScrollOffset(),
                           Top + editor.GetTop() + parent.GetVScrollOffset(), Width, Height);
}

TRPBackground* TRPTableInplaceRPData::GetBackground() {
    TRPTableCellData* cell = InplaceEditor().Cell;
    // A cell painted as selected leaves its picture out here and falls back to the editor's
    // background.
    if (cell && cell->Background && !(cell->State & rpstAllSelected)) return cell->Background.get();
    return TRPEditRPData::GetBackground();
}

void TRPTableInplaceRPData::DrawBackground(gui::TCanvas& Canvas, const gui::TRect& Rect) {
    TRPTableInplaceEdit& editor = InplaceEditor();
    TRPTableCellData* cell = editor.Cell;
    // A cell of its own colour, and one painted as selected, show the
    // editor's colour (with the cell's picture over it).
    if (!cell || !editor.Table || cell->Color != gui::clNone || (cell->State & rpstAllSelected) ||
        (State & rpstAllSelected))
        return TRPEditRPData::DrawBackground(Canvas, Rect);
    // Backgrounds are drawn from the back to the front: the parent document, the table, then the
    // cell's picture. The rectangle is moved by the editor's place because the parent counts from
    // its own client corner.
    if (editor.DrawParentBackground && editor.ParentRPData) {
        const int32_t x = editor.GetLeft(), y = editor.GetTop();
        editor.ParentRPData->DrawBackground(
            Canvas, {Rect.Left + x, Rect.Top + y, Rect.Right + x, Rect.Bottom + y});
    }
    editor.Table->DrawTableBackgroundForCell(Canvas, *cell, Rect);
    if (RPBackgroundIsEmpty(cell->Background.get())) return;
    // The editor starts below the cell's top by the content's offset.
    const gui::TRect box =
        gui::Bounds(-Rect.Left, -cell->GetExtraVOffset() - Rect.Top, cell->Width, cell->Height);
    // The box is the whole cell seen from Rect's corner. With Rect starting at 10, 20 and a
    // content offset of 15, the cell begins at -10, -35, so the picture is laid out over the cell
    // and not over the repainted strip.
    RPDrawItemBackground(Canvas, *cell->Background, box,
                         gui::Bounds(0, 0, Rect.Width(), Rect.Height()), gui::clNone);
}

// Jumps are reported by the outermost editor. As the event is posted, whatever that editor does in
// answer runs after the call that led here has returned.
void TRPTableInplaceRPData::DoJump(int32_t Id) {
    auto event = std::make_unique<TRPMessageData>(1);
    event->Id = Id;
    RPPostViewEvent(InplaceEditor().GetRootEditor(), std::move(event));
}

void TRPTableInplaceRPData::DoRPDblClick(const std::string& Word, int32_t StyleNo) {
    auto event = std::make_unique<TRPMessageData>(0);
    event->ClickedWord = Word;
    event->StyleNo = StyleNo;
    RPPostViewEvent(InplaceEditor().GetRootEditor(), std::move(event));
}

// A parent that is itself a cell editor's document passes the call on, so with nested tables it
// climbs to the outermost one. DeactivateJumps goes the other way round, parent first.
void TRPTableInplaceRPData::ActivateJumps(bool Force) {
    TRPEditRPData::ActivateJumps(Force);
    if (auto* parent = dynamic_cast<TRPEditRPData*>(InplaceEditor().ParentRPData))
        parent->ActivateJumps(Force);
}

void TRPTableInplaceRPData::DeactivateJumps() {
    if (auto* parent = dynamic_cast<TRPEditRPData*>(InplaceEditor().ParentRPData))
        parent->DeactivateJumps();
    TRPEditRPData::DeactivateJumps();
}

// ---- the control ----

RTL_DEFINE_CLASS(TRPTableInplaceEdit, TCustomRichPaneEdit);

TRPTableInplaceEdit::TRPTableInplaceEdit()
    : TCustomRichPaneEdit(
          [](TCustomRichPane& Pane) { return std::make_unique<TRPTableInplaceRPData>(Pane); }) {
    SetBorderStyle(gui::bsNone);
    // Stays hidden until RPOpenCellEditor has moved the items in, placed the editor and formatted
    // it.
    SetVisible(false);
    // Its document is a part of the outer one, not a view's own.
    Flags = static_cast<uint16_t>(Flags & ~(rpdfEditor | rpdfViewRoot));
    WheelStep = 0;
}

TRPTableInplaceEdit::~TRPTableInplaceEdit() {
    if (!Table) return; // the table went first: the items go with the editor
    // An editor open in a table nested here must close first: its items belong to a cell inside
    // the items that are about to leave.
    EditData().CloseInplaceEditor();
    if (ParentRPData) ParentRPData->ClearActiveSubData();
    TCustomRichPaneEdit* outer = OuterEditor();
    // Its items leaving it are no change of the caret's styles to report
    // (the handlers' owner may be going too).
    OnCurTextStyleChanged = nullptr;
    OnCurParaStyleChanged = nullptr;
    // Must run here, while the document and its undo lists still exist, since both are emptied
    // into the cell and the outer document.
    RPCellEditorClosing(*this, CloseQuietly);
    // A quiet closing leaves the focus alone.
    if (!CloseQuietly && outer && outer->GetVisible() && outer->CanFocus()) outer->SetFocus();
}

TRPTableInplaceRPData& TRPTableInplaceEdit::InplaceData() const {
    return static_cast<TRPTableInplaceRPData&>(RPData());
}

TCustomRPFormattedData& TRPTableInplaceEdit::GetDocument() {
    return RPData();
}

// Gives the next editor outwards, which may be a cell editor too; GetRootEditor leads to the
// outermost. Null when the parent document belongs to no editor, and callers then fall back on
// their own behaviour.
TCustomRichPaneEdit* TRPTableInplaceEdit::OuterEditor() const {
    auto* data = dynamic_cast<TRPEditRPData*>(ParentRPData);
    return data ? data->Editor() : nullptr;
}

void TRPTableInplaceEdit::SetParentRPData(TCustomRPFormattedData& RPData) {
    ParentRPData = &RPData;
    Options = RPData.GetOptions();
    RPFOptions = RPData.GetRPFOptions();
    RTFOptions = RPData.GetRTFOptions();
    // Using the parent's style sheet keeps the style numbers of the items valid when they move
    // between the cell and this editor.
    SetStyle(RPData.GetRPStyle());
    SetVScrollStep(1);
}

void TRPTableInplaceEdit::SetCell(int32_t ARow, int32_t ACol, TRPTableItemInfo& ATable,
                                  int32_t HPadding, int32_t VPadding) {
    Row = ARow;
    Col = ACol;
    Table = &ATable;
    // Must be set before the root is asked for below: GetRealRootData goes through Cell, and
    // without it the undo lists would get a null owner.
    Cell = ATable.GetCell(ARow, ACol);
    // The number as it is now. MoveUndoToDocument asks the table again, since items inserted
    // before the table shift it.
    TableItemNo = ATable.GetOwnItemNo();
    LeftMargin = RightMargin = HPadding;
    TopMargin = BottomMargin = VPadding;
    // Recorded steps refer to the items of the outermost editor's document.
    TCustomRPData* root = EditData().GetRealRootData();
    EditData().UndoList.OwnerData = root;
    EditData().RedoList.OwnerData = root;
}

// Accepts the document of a view, where OuterEditor requires an editing document. The mouse code
// needs no more than that.
TCustomRichPane* TRPTableInplaceEdit::ParentView() const {
    auto* data = dynamic_cast<TRichPaneRPData*>(ParentRPData);
    return data ? &data->RichPane : nullptr;
}

void TRPTableInplaceEdit::SetCellSelectedLook(bool Selected) {
    TRPEditRPData& data = EditData();
    // Without this test a second call with True would store the selection colour in SavedColor,
    // and the cell's own colour would be lost.
    if (((data.State & rpstAllSelected) != 0) == Selected) return;
    if (Selected) {
        SavedColor = Color;
        if (GetStyle()) Color = GetStyle()->SelColor;
        // The bit also makes DrawBackground use the editor's plain colour and FollowCell write to
        // SavedColor.
        data.State |= rpstAllSelected;
    } else {
        Color = SavedColor;
        data.State &= ~rpstAllSelected;
    }
    data.ChangeCaret(false, false, true, false);
    Invalidate();
}

// Runs a press through MouseDown as if it had landed here; X and Y are this editor's client
// coordinates.
void TRPTableInplaceEdit::HandOverPress(int32_t Button, uint32_t Shift, int32_t X, int32_t Y) {
    SetMouseCapture(true);
    // The opening click is remembered for the next one, not doubled itself.
    const uint64_t clickTime = CreationClickTime;
    CreationClickTime = 0;
    MouseDown(static_cast<gui::TMouseButton>(Button), gui::TShiftState::FromMask(Shift), X, Y);
    // MouseDown clears the time on a left press, so it is put back from the copy for the next
    // click to find.
    CreationClickTime = clickTime;
}

void TRPTableInplaceEdit::MoveUndoToDocument() {
    auto* doc = dynamic_cast<TRPEditRPData*>(ParentRPData);
    const int32_t itemNo = Table ? Table->GetOwnItemNo() : -1;
    // Without a document or an item number there is nothing to attach a step to, and the lists
    // stay with the editor.
    if (!doc || itemNo < 0) return;
    TRPEditRPData& data = EditData();
    // The caret recorded with the steps is read from this editor, so the call has to come before
    // the items leave it, as in RPCellEditorClosing.
    for (TRPUndoList* list :
         {static_cast<TRPUndoList*>(&data.UndoList), static_cast<TRPUndoList*>(&data.RedoList)})
        RPMoveCellEditorUndo(*doc, itemNo, Row, Col, data.GetCaretItemNo(), data.GetCaretOffset(),
                             *list, list == &data.RedoList);
}

void TRPTableInplaceEdit::FollowCell() {
    if (!Table || !Cell) return;
    // Painted as part of a cell selection, it takes the colour afterwards.
    const gui::TColor color = Table->GetCellColor(*Cell);
    if (EditData().State & rpstAllSelected)
        SavedColor = color;
    else
        Color = color;
    DrawParentBackground = Table->IsCellSeeThrough(*Cell);
    Invalidate();
}

void TRPTableInplaceEdit::PaintIntoCell(gui::TCanvas& Canvas, const gui::TRect& Rect,
                                        bool SpecialMode, bool PrintToBitmap) {
    TRPTableInplaceRPData& data = InplaceData();
    // The guard switches the scroll offsets to the cell's for this one painting; the editor's
    // painting on the screen keeps its own.
    rtl::TFlagGuard painting(data.PaintingForTable);
    data.PaintDocument(Canvas, Rect, false, false, SpecialMode, PrintToBitmap);
}

// Reading clears the flag, so a second call gives False until the next layout.
// RPCellEditorContentChanged uses this at its end to drop the mark left by its own reformatting.
bool TRPTableInplaceEdit::CheckReformatted() {
    const bool reformatted = InplaceData().Reformatted;
    InplaceData().Reformatted = false;
    return reformatted;
}

void TRPTableInplaceEdit::PlaceOver(int32_t Left, int32_t Top, int32_t Width, int32_t Height) {
    // A cell taller than this is shown clipped, and the editor scrolls.
    constexpr int32_t maxHeight = 10000;
    const bool clipped = Height > maxHeight;
    if (clipped) Height = maxHeight;
    // Compared before SetBounds, after which the sizes would match. A mere move needs no new
    // layout.
    const bool resized = Width != GetWidth() || Height != GetHeight();
    SetBounds(Left, RPClampControlTop(Top), Width, Height);
    // The control's own top may have been clamped, so the scrolling parent is told the true one.
    if (auto* parent = dynamic_cast<TRPScroller*>(GetParent())) parent->SetControlTop(*this, Top);
    if (resized && EditData().GetItemCount() > 0) {
        // A cell of a table in this document is being typed in: the
        // layout keeps the caret's place, and the cell's editor (which a
        // caret set anew would close under the typing) stays open.
        if (GetInplaceEditor()) {
            ReformatDocument();
            return;
        }
        // Laying the document out anew forgets the caret and the selection;
        // typing that made the cell taller goes on where it was.
        TRPEditRPData& data = EditData();
        int32_t startItem = -1, startOffs = 0, endItem = -1, endOffs = 0;
        data.GetSelectionBounds(startItem, startOffs, endItem, endOffs, false);
        const int32_t caretItem = data.GetCaretItemNo(), caretOffs = data.GetCaretOffset();
        FormatDocument();
        if (caretItem >= 0) data.SetCaretAtItem(caretItem, caretOffs);
        // A selection that starts and ends at the same place is just the caret, which is already
        // back.
        if (startItem >= 0 && (startItem != endItem || startOffs != endOffs))
            data.SetSelectionBounds(startItem, startOffs, endItem, endOffs);
    }
    // Content can outgrow a cell below the limit too: a layout 300 high in a height of 280
    // scrolls. MakeRectVisible relies on this to choose who scrolls.
    Scrollable = clipped || RPData().LayoutHeight > Height;
}

void TRPTableInplaceEdit::SaveSelection(TRPSavedEditorState& State) const {
    RPData().GetSelectionBounds(State.StartItemNo, State.StartOffs, State.EndItemNo, State.EndOffs,
                                false);
}

void TRPTableInplaceEdit::RestoreSelection(const TRPSavedEditorState& State) {
    const int32_t count = EditData().GetItemCount();
    // A selection that no longer fits is dropped, not shortened: with 3 items the last is number
    // 2, so an end at item 3 is refused.
    if (State.StartItemNo < 0 || State.StartItemNo >= count || State.EndItemNo >= count) return;
    SetSelectionBounds(State.StartItemNo, State.StartOffs, State.EndItemNo, State.EndOffs);
    Invalidate();
}

void TRPTableInplaceEdit::AfterScroll(bool Refresh) {
    // A see-through cell shows the parent's background, which stays in place while the text
    // scrolls over it, so the base class's work is done for such cells and skipped for others.
    if (DrawParentBackground) TCustomRichPaneEdit::AfterScroll(Refresh);
}

// ---- what goes to the outer editor ----

TRPRTFReaderProperties& TRPTableInplaceEdit::GetRTFReadProperties() {
    TCustomRichPaneEdit* outer = OuterEditor();
    return outer ? outer->GetRTFReadProperties() : TCustomRichPaneEdit::GetRTFReadProperties();
}

bool TRPTableInplaceEdit::GetReadOnly() const {
    TCustomRichPaneEdit* outer = OuterEditor();
    // The state is not kept here. Without an outer editor the answer is False, but RequestEdit
    // still refuses the change.
    return outer && outer->GetReadOnly();
}

void TRPTableInplaceEdit::SetReadOnly(bool Value) {
    if (TCustomRichPaneEdit* outer = OuterEditor()) outer->SetReadOnly(Value);
}

bool TRPTableInplaceEdit::RequestEdit(bool Forced) {
    TCustomRichPaneEdit* outer = OuterEditor();
    if (!outer) {
        EditData().Beep();
        return false;
    }
    // The outer editor is asked first, and a refusal there ends the matter before this editor's
    // own check runs. In nested tables the question climbs through each cell editor.
    return outer->RequestEdit(true) && TCustomRichPaneEdit::RequestEdit(Forced);
}

void TRPTableInplaceEdit::Undo() {
    TCustomRichPaneEdit* outer = OuterEditor();
    // Steps made since this editor opened are undone first. Once its list is empty the call goes
    // to the outer editor, whose list holds the earlier ones.
    if (GetUndoType() != ugtNone || !outer)
        TCustomRichPaneEdit::Undo();
    else
        outer->Undo();
}

void TRPTableInplaceEdit::Redo() {
    TCustomRichPaneEdit* outer = OuterEditor();
    // Mirrors Undo with the redo list: this editor's own steps first, then the outer editor's.
    if (GetRedoType() != ugtNone || !outer)
        TCustomRichPaneEdit::Redo();
    else
        outer->Redo();
}

void TRPTableInplaceEdit::DoChange(bool ClearRedo) {
    // A counter and not a flag, so that a change made inside a handler does not end the busy state
    // of the outer call. The editor has to outlive OnContentChange, as the count is lowered after
    // it.
    ++busy_;
    TRPFinally done([this] { --busy_; });
    TCustomRichPaneEdit::DoChange(ClearRedo);
    if (OnContentChange) OnContentChange(*this, ClearRedo);
}

// ---- keys and the mouse ----

void TRPTableInplaceEdit::KeyDown(uint16_t& Key, gui::TShiftState Shift) {
    if (Key != gui::VK_TAB) return TCustomRichPaneEdit::KeyDown(Key, Shift);
    // Ctrl+Tab types a tab; Tab and Shift+Tab move to another cell.
    if (Shift.Contains(gui::ssCtrl))
        TCustomRichPaneEdit::KeyDown(Key, Shift);
    else
        RPPostMoveToCell(*this, Shift.Contains(gui::ssShift) ? 7 : 6);
    // Zero marks the key as dealt with.
    Key = 0;
}

void TRPTableInplaceEdit::KeyPress(char16_t& Key) {
    // The character of the Tab key arrives apart from KeyDown. Dropping it keeps a tab from being
    // typed into the cell while the move is still waiting in the queue.
    if (Key == u'\t' && !CurrentShiftState().Contains(gui::ssCtrl)) return;
    TCustomRichPaneEdit::KeyPress(Key);
}

void TRPTableInplaceEdit::MouseDown(gui::TMouseButton Button, gui::TShiftState Shift, int32_t X,
                                    int32_t Y) {
    // The click that opened the editor and this one make a double click.
    const bool doubled = Button == gui::mbLeft && CreationClickTime != 0 &&
                         rtl::GetTickCount64() - CreationClickTime < DoubleClickTime();
    // A left press uses the time up, so a third click is not doubled with the opening one.
    if (Button == gui::mbLeft) CreationClickTime = 0;
    if (doubled) Shift.Include(gui::ssDouble);
    TCustomRichPaneEdit::MouseDown(Button, Shift, X, Y);
    // The first click landed in the outer editor, before this one took over, so the double click
    // is raised by hand.
    if (doubled) RPData().DblClick(X, Y);
    if (Button != gui::mbLeft || !Table) return;
    // Unless the press may drag the selection out, dragging on from here
    // selects cells of the table.
    const TCustomRPFormattedData* root = RPData().GetFormattedRoot();
    // The order of the tests matters: StartCellSelection acts on the table, so it must not be
    // reached while a drag is pending.
    if ((root && (root->State & rpstDragPending)) || !Table->StartCellSelection(Row, Col)) return;
    if (TCustomRichPane* view = ParentView()) view->StartScrollTimer(false);
    MouseDownInCell = true;
}

void TRPTableInplaceEdit::MouseMove(gui::TShiftState Shift, int32_t X, int32_t Y) {
    // Read before the base class handles the move, which could change the state.
    const bool selecting = (RPData().State & rpstMouseSelecting) != 0;
    if (selecting && !Shift.Contains(gui::ssLeft)) {
        // The release went elsewhere: the selection ends here.
        MouseUp(gui::mbLeft, Shift, X, Y);
    } else if (selecting) {
        // The table follows the pointer out of the cell into its neighbours.
        if (TCustomRichPane* view = ParentView())
            view->DocumentMouseMove(Shift, X + GetLeft(), Y + GetTop());
    }
    // Runs after either branch with the editor's own coordinates; the parent view got them shifted
    // by the editor's place.
    TCustomRichPaneEdit::MouseMove(Shift, X, Y);
}

void TRPTableInplaceEdit::MouseUp(gui::TMouseButton Button, gui::TShiftState Shift, int32_t X,
                                  int32_t Y) {
    if ((Button == gui::mbLeft || Button == gui::mbRight) && GetMouseCapture())
        SetMouseCapture(false);
    TCustomRichPaneEdit::MouseUp(Button, Shift, X, Y);
    if (Button != gui::mbLeft) return;
    MouseDownInCell = false;
    TCustomRichPane* view = ParentView();
    if (Table && Table->MouseSelecting && view) {
        // The table ends its cell selection; the view's own release event
        // is not raised for a press it never saw.
        auto saved = std::move(view->OnRPMouseUp);
        // A handler that was moved from may still hold its old value, so it is cleared outright.
        // The restore below runs even if DocumentMouseUp throws.
        view->OnRPMouseUp = nullptr;
        TRPFinally restore([&] { view->OnRPMouseUp = std::move(saved); });
        view->DocumentMouseUp(Button, Shift, X + GetLeft(), Y + GetTop());
    }
    // The cell now belongs to a selection of cells and its editor has to go. This method is still
    // running in it, so the freeing is posted.
    if (EditData().State & rpstAllSelected)
        gui::TCustomControl::PostEvent(*this, RPReleaseCellEditorMessage);
    else
        SetCellSelectedLook(false);
}

// A click in a cell counts as a click on the outermost editor; the base class's Click is not
// called.
void TRPTableInplaceEdit::Click() {
    RPPostViewEvent(GetRootEditor(), std::make_unique<TRPMessageData>(4));
}

void TRPTableInplaceEdit::PostedEvent(uint32_t Message,
                                      std::unique_ptr<gui::TPostedPayload> Payload) {
    if (Message == RPCellUndoMessage || Message == RPCellRedoMessage) {
        if (Message == RPCellRedoMessage)
            Redo();
        else
            Undo();
        return;
    }
    if (Message == RPReleaseCellEditorMessage) {
        // Freeing this editor gives the focus back to the outer one; the
        // cells selected by dragging stay selected.
        if (Table) Table->DestroyEditor(false);
        // Leaves at once, since DestroyEditor frees this object and its members may no longer be
        // touched.
        return;
    }
    auto* move = dynamic_cast<TMoveToCellPayload*>(Payload.get());
    if (Message != RPMoveToCellMessage || !move)
        return TCustomRichPaneEdit::PostedEvent(Message, std::move(Payload));
    // The move may free this editor: nothing of it is touched afterwards.
    RPMoveToNeighbourCell(*this, move->Direction);
}

} // namespace richtext
