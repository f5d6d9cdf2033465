#include "richtext/editor/RPTableInplaceEdit.h"

#include "platform/rtl/SystemInfo.h"
#include "richtext/editor/RPTableCellEditing.h"
#include "richtext/table/RPTableCell.h"
#include "richtext/table/RPTableItem.h"

namespace richtext {

namespace {

class TMoveToCellPayload : public gui::TPostedPayload {
public:
    explicit TMoveToCellPayload(int32_t ADirection) : Direction(ADirection) {}
    int32_t Direction;
};

} // namespace

void RPPostMoveToCell(TRPTableInplaceEdit& Editor, int32_t Direction) {
    gui::TCustomControl::PostEvent(Editor, RPMoveToCellMessage,
                                   std::make_unique<TMoveToCellPayload>(Direction));
}

// ---- the document ----

TRPTableInplaceEdit& TRPTableInplaceRPData::InplaceEditor() const {
    return static_cast<TRPTableInplaceEdit&>(RichPane);
}

TCustomRPData* TRPTableInplaceRPData::GetSourceRPData() {
    TRPTableCellData* cell = InplaceEditor().Cell;
    return cell ? static_cast<TCustomRPData*>(cell) : this;
}

TCustomRPData* TRPTableInplaceRPData::GetRealParentData() const {
    TRPTableCellData* cell = InplaceEditor().Cell;
    return cell ? cell->GetRealParentData() : nullptr;
}

TCustomRPData* TRPTableInplaceRPData::GetRealRootData() const {
    TRPTableCellData* cell = InplaceEditor().Cell;
    return cell ? cell->GetRealRootData() : nullptr;
}

int32_t TRPTableInplaceRPData::GetParentInfo(std::unique_ptr<TRPStoreSubRPData>& Store) const {
    TRPTableCellData* cell = InplaceEditor().Cell;
    return cell ? cell->GetParentInfo(Store) : -1;
}

void TRPTableInplaceRPData::AdjustScrollRange(int32_t Width, int32_t Height,
                                              bool UpdateHorizontal) {
    TRPEditRPData::AdjustScrollRange(Width, Height, UpdateHorizontal);
    Reformatted = true;
}

void TRPTableInplaceRPData::MakeRectVisible(int32_t Left, int32_t Top, int32_t Width,
                                            int32_t Height) {
    TRPTableInplaceEdit& editor = InplaceEditor();
    if (editor.Scrollable || !editor.ParentRPData)
        return TRPEditRPData::MakeRectVisible(Left, Top, Width, Height);
    TCustomRPFormattedData& parent = *editor.ParentRPData;
    parent.MakeRectVisible(Left + editor.GetLeft() + parent.GetHScrollOffset(),
                           Top + editor.GetTop() + parent.GetVScrollOffset(), Width, Height);
}

// ---- the control ----

RTL_DEFINE_CLASS(TRPTableInplaceEdit, TCustomRichPaneEdit);

TRPTableInplaceEdit::TRPTableInplaceEdit()
    : TCustomRichPaneEdit(
          [](TCustomRichPane& Pane) { return std::make_unique<TRPTableInplaceRPData>(Pane); }) {
    SetBorderStyle(gui::bsNone);
    SetVisible(false);
    // Its document is a part of the outer one, not a view's own.
    Flags = static_cast<uint16_t>(Flags & ~(rpdfEditor | rpdfViewRoot));
    WheelStep = 0;
}

TRPTableInplaceEdit::~TRPTableInplaceEdit() {
    if (!Table) return; // the table went first: the items go with the editor
    EditData().CloseInplaceEditor();
    if (ParentRPData) ParentRPData->ClearActiveSubData();
    TCustomRichPaneEdit* outer = OuterEditor();
    RPCellEditorClosing(*this, CloseQuietly);
    if (!CloseQuietly && outer && outer->GetVisible() && outer->CanFocus()) outer->SetFocus();
}

TRPTableInplaceRPData& TRPTableInplaceEdit::InplaceData() const {
    return static_cast<TRPTableInplaceRPData&>(RPData());
}

TCustomRPFormattedData& TRPTableInplaceEdit::GetDocument() {
    return RPData();
}

TCustomRichPaneEdit* TRPTableInplaceEdit::OuterEditor() const {
    auto* data = dynamic_cast<TRPEditRPData*>(ParentRPData);
    return data ? data->Editor() : nullptr;
}

void TRPTableInplaceEdit::SetParentRPData(TCustomRPFormattedData& RPData) {
    ParentRPData = &RPData;
    Options = RPData.GetOptions();
    RPFOptions = RPData.GetRPFOptions();
    RTFOptions = RPData.GetRTFOptions();
    SetStyle(RPData.GetRPStyle());
    SetVScrollStep(1);
}

void TRPTableInplaceEdit::SetCell(int32_t ARow, int32_t ACol, TRPTableItemInfo& ATable,
                                  int32_t HPadding, int32_t VPadding) {
    Row = ARow;
    Col = ACol;
    Table = &ATable;
    Cell = ATable.GetCell(ARow, ACol);
    TableItemNo = ATable.GetOwnItemNo();
    LeftMargin = RightMargin = HPadding;
    TopMargin = BottomMargin = VPadding;
    // Recorded steps refer to the items of the outermost editor's document.
    TCustomRPData* root = EditData().GetRealRootData();
    EditData().UndoList.OwnerData = root;
    EditData().RedoList.OwnerData = root;
}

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
    const bool resized = Width != GetWidth() || Height != GetHeight();
    SetBounds(Left, RPClampControlTop(Top), Width, Height);
    if (auto* parent = dynamic_cast<TRPScroller*>(GetParent())) parent->SetControlTop(*this, Top);
    if (resized && EditData().GetItemCount() > 0) FormatDocument();
    Scrollable = clipped || RPData().LayoutHeight > Height;
}

void TRPTableInplaceEdit::SaveSelection(TRPSavedEditorState& State) const {
    RPData().GetSelectionBounds(State.StartItemNo, State.StartOffs, State.EndItemNo, State.EndOffs,
                                false);
}

void TRPTableInplaceEdit::RestoreSelection(const TRPSavedEditorState& State) {
    const int32_t count = EditData().GetItemCount();
    if (State.StartItemNo < 0 || State.StartItemNo >= count || State.EndItemNo >= count) return;
    SetSelectionBounds(State.StartItemNo, State.StartOffs, State.EndItemNo, State.EndOffs);
    Invalidate();
}

// ---- what goes to the outer editor ----

bool TRPTableInplaceEdit::GetReadOnly() const {
    TCustomRichPaneEdit* outer = OuterEditor();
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
    return outer->RequestEdit(true) && TCustomRichPaneEdit::RequestEdit(Forced);
}

void TRPTableInplaceEdit::Undo() {
    TCustomRichPaneEdit* outer = OuterEditor();
    if (GetUndoType() != ugtNone || !outer)
        TCustomRichPaneEdit::Undo();
    else
        outer->Undo();
}

void TRPTableInplaceEdit::Redo() {
    TCustomRichPaneEdit* outer = OuterEditor();
    if (GetRedoType() != ugtNone || !outer)
        TCustomRichPaneEdit::Redo();
    else
        outer->Redo();
}

void TRPTableInplaceEdit::DoChange(bool ClearRedo) {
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
    Key = 0;
}

void TRPTableInplaceEdit::KeyPress(char16_t& Key) {
    if (Key == u'\t' && !CurrentShiftState().Contains(gui::ssCtrl)) return;
    TCustomRichPaneEdit::KeyPress(Key);
}

void TRPTableInplaceEdit::MouseDown(gui::TMouseButton Button, gui::TShiftState Shift, int32_t X,
                                    int32_t Y) {
    // The click that opened the editor and this one make a double click.
    const bool doubled = Button == gui::mbLeft && CreationClickTime != 0 &&
                         rtl::GetTickCount64() - CreationClickTime < DoubleClickTime();
    if (Button == gui::mbLeft) CreationClickTime = 0;
    if (!doubled) return TCustomRichPaneEdit::MouseDown(Button, Shift, X, Y);
    Shift.Include(gui::ssDouble);
    TCustomRichPaneEdit::MouseDown(Button, Shift, X, Y);
    RPData().DblClick(X, Y);
}

void TRPTableInplaceEdit::PostedEvent(uint32_t Message,
                                      std::unique_ptr<gui::TPostedPayload> Payload) {
    auto* move = dynamic_cast<TMoveToCellPayload*>(Payload.get());
    if (Message != RPMoveToCellMessage || !move)
        return TCustomRichPaneEdit::PostedEvent(Message, std::move(Payload));
    // The move may free this editor: nothing of it is touched afterwards.
    RPMoveToNeighbourCell(*this, move->Direction);
}

} // namespace richtext
