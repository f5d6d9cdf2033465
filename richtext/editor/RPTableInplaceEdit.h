// The in-place cell editor: an editor control without border or scroll
// bars placed over a table cell, holding the cell's items while the user
// edits them. Its document answers as the cell does (parent, root, place
// in the table), every edit asks the editor that holds the table, undo
// falls through to that editor when the cell has nothing to undo, and Tab
// and the caret keys at the content's edges move the editing to the
// neighbouring cell. The table owns it; freeing it gives the items back.
#pragma once

#include "richtext/editor/RPEditRPData.h"
#include "richtext/editor/RichPaneEdit.h"
#include "richtext/table/RPTableCellEditor.h"

#include <cstdint>
#include <functional>

namespace richtext {

class TRPTableCellData;
class TRPTableInplaceEdit;
class TRPTableItemInfo;

// Posted to the cell editor: move the editing to the neighbouring cell in
// the payload's direction (0 left, 1 up, 2 right, 3 down, 4 the outer
// document's start, 5 its end, 6 next, 7 previous).
constexpr uint32_t RPMoveToCellMessage = 0x0400 + 10;
// Posted to a cell editor that a cell's undo record opened again with its
// steps: it undoes (redoes) its last group.
constexpr uint32_t RPCellUndoMessage = 0x0400 + 11;
constexpr uint32_t RPCellRedoMessage = 0x0400 + 12;
// Posted to the cell editor by itself: free it once the event that asked
// for it is over (the cells selected by dragging out of it stay selected).
constexpr uint32_t RPReleaseCellEditorMessage = 0xB021;

class TRPTableInplaceRPData : public TRPEditRPData {
public:
    explicit TRPTableInplaceRPData(TCustomRichPane& Pane) : TRPEditRPData(Pane) {}

    // Laid out again since the table last asked (CheckReformatted).
    bool Reformatted = false;
    // The table paints this document into the cell (PaintIntoCell).
    bool PaintingForTable = false;

    TRPTableInplaceEdit& InplaceEditor() const;
    TCustomRPData* GetSourceRPData() override;
    TCustomRPData* GetRealParentData() const override;
    TCustomRPData* GetRealRootData() const override;
    bool IsViewRootData() const override { return false; }
    int32_t GetParentInfo(std::unique_ptr<TRPStoreSubRPData>& Store) const override;

    // While painted for the table: the cell's own offsets, moved by the
    // paddings that are this document's margins.
    int32_t GetHScrollOffset() const override;
    int32_t GetVScrollOffset() const override;
    void AdjustScrollRange(int32_t Width, int32_t Height, bool UpdateHorizontal) override;
    // Unless the editor scrolls itself, the outer view scrolls to show it.
    void MakeRectVisible(int32_t Left, int32_t Top, int32_t Width, int32_t Height) override;
    // The cell's picture, unless the cell is painted as selected.
    TRPBackground* GetBackground() override;
    // What the cell shows behind its content: its own colour, or what lies
    // behind a see-through cell (the outer document, the table's colour or
    // picture) with the cell's picture over it.
    void DrawBackground(gui::TCanvas& Canvas, const gui::TRect& Rect) override;
    // A hyperlink and a double-clicked word are the root editor's events,
    // raised by it once the event in the cell is over.
    void DoJump(int32_t Id) override;
    void DoRPDblClick(const std::string& Word, int32_t StyleNo) override;
    // Hyperlink mode is the whole document's: the one holding the table
    // follows the cell.
    void ActivateJumps(bool Force) override;
    void DeactivateJumps() override;
};

class TRPTableInplaceEdit : public TCustomRichPaneEdit, public TRPTableCellEditor {
public:
    TRPTableInplaceEdit();
    ~TRPTableInplaceEdit() override;

    RTL_DECLARE_CLASS;

    // The document holding the table and the table whose cell is edited.
    TCustomRPFormattedData* ParentRPData = nullptr;
    TRPTableItemInfo* Table = nullptr;
    bool CloseQuietly = false;
    // The left button went down here and started a possible cell selection.
    bool MouseDownInCell = false;
    // The cell is see-through: the outer document's background shows.
    bool DrawParentBackground = false;
    // The colour before the editor was painted as part of a cell selection.
    gui::TColor SavedColor = gui::clNone;
    // Called after every change notification (set by the table's side).
    std::function<void(TRPTableInplaceEdit&, bool ClearRedo)> OnContentChange;
    // Time of the click that opened the editor (0: not opened by a click).
    uint64_t CreationClickTime = 0;
    int32_t TableItemNo = -1;
    TRPTableCellData* Cell = nullptr;
    int32_t Row = -1;
    int32_t Col = -1;
    // The content is taller than the editor, which may scroll.
    bool Scrollable = false;

    TRPTableInplaceRPData& InplaceData() const;
    // Binding to the document holding the table and to the cell; the
    // paddings become the margins, and recorded undo refers to the root.
    void SetParentRPData(TCustomRPFormattedData& RPData);
    void SetCell(int32_t ARow, int32_t ACol, TRPTableItemInfo& ATable, int32_t HPadding,
                 int32_t VPadding);
    // Whether the document was laid out again since the last question.
    bool CheckReformatted();
    // The editor of the document holding the table (none outside one).
    TCustomRichPaneEdit* OuterEditor() const;

    // ---- the editor as its table sees it ----
    rtl::TComponent& GetControl() override { return *this; }
    TCustomRPFormattedData& GetDocument() override;
    int32_t GetRow() const override { return Row; }
    int32_t GetCol() const override { return Col; }
    bool IsBusy() const override { return busy_ > 0; }
    void SetCloseQuietly() override { CloseQuietly = true; }
    void ForgetTable() override { Table = nullptr; }
    void PlaceOver(int32_t Left, int32_t Top, int32_t Width, int32_t Height) override;
    void SaveSelection(TRPSavedEditorState& State) const override;
    void RestoreSelection(const TRPSavedEditorState& State) override;
    void SetCellSelectedLook(bool Selected) override;
    void HandOverPress(int32_t Button, uint32_t Shift, int32_t X, int32_t Y) override;
    void MoveUndoToDocument() override;
    void FollowCell() override;
    void Reformat() override { ReformatDocument(); }
    bool IsScrollable() const override { return Scrollable; }
    void PaintIntoCell(gui::TCanvas& Canvas, const gui::TRect& Rect, bool SpecialMode,
                       bool PrintToBitmap) override;

    // ---- what goes to the outer editor ----
    bool GetReadOnly() const override;
    // RTF read into the cell (a paste) follows the outer editor's settings.
    TRPRTFReaderProperties& GetRTFReadProperties() override;
    // Only a see-through cell has to repaint when the view around it scrolls.
    void AfterScroll(bool Refresh) override;
    void SetReadOnly(bool Value) override;
    bool RequestEdit(bool Forced) override;
    void Undo() override;
    void Redo() override;
    void DoChange(bool ClearRedo) override;

protected:
    void KeyDown(uint16_t& Key, gui::TShiftState Shift) override;
    void KeyPress(char16_t& Key) override;
    void MouseDown(gui::TMouseButton Button, gui::TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseMove(gui::TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseUp(gui::TMouseButton Button, gui::TShiftState Shift, int32_t X, int32_t Y) override;
    // A click is the root editor's.
    void Click() override;
    void PostedEvent(uint32_t Message, std::unique_ptr<gui::TPostedPayload> Payload) override;

private:
    // The view showing the document that holds the table, if one does.
    TCustomRichPane* ParentView() const;
    int busy_ = 0;
};

// Posts the move in Direction to the editor (it runs from the event loop,
// after the key that asked for it).
void RPPostMoveToCell(TRPTableInplaceEdit& Editor, int32_t Direction);
// Posts the undo (Redo: redo) of the editor's last group to it.
void RPPostCellUndo(TRPTableInplaceEdit& Editor, bool Redo);
// Posts one of the view's deferred events to Target (the editor holding a
// cell editor, or the root editor), which raises it from the event loop.
void RPPostViewEvent(gui::TCustomControl& Target, std::unique_ptr<TRPMessageData> Event);

} // namespace richtext
