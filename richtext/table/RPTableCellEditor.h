// The in-place editor of a table cell as the table knows it: a control over
// the cell that holds the cell's items while it is open. The editor library
// makes it (RPTableOpenCellEditor); the table owns it, and freeing it gives
// the items back to the cell and ends the editing.
#pragma once

#include <cstdint>

namespace gui {
class TCanvas;
struct TRect;
} // namespace gui
namespace rtl {
class TComponent;
}

namespace richtext {

class TCustomRPFormattedData;

// How editing of a cell is opened: hyperlinks active in the editor, the
// caret at the content's start or end (start wins), the click that opened
// it kept for a double click, and OnCellEditing not asked.
struct TRPCellEditingStart {
    bool ActivateJumps = false;
    bool CaretAtStart = true;
    bool CaretAtEnd = false;
    bool RememberClickTime = false;
    bool NoQuery = false;
    // The editor opens with the selection the cell has (a search found
    // text there) in place of the caret.
    bool KeepCellSelection = false;
};

// The editor's selection in its own items, and the cell it edited.
struct TRPSavedEditorState {
    bool Valid = false;
    int32_t StartItemNo = -1;
    int32_t StartOffs = 0;
    int32_t EndItemNo = -1;
    int32_t EndOffs = 0;
    int32_t Row = -1;
    int32_t Col = -1;
};

class TRPTableCellEditor {
public:
    virtual ~TRPTableCellEditor() = default;

    virtual rtl::TComponent& GetControl() = 0;
    // The document holding the cell's items while the editor is open.
    virtual TCustomRPFormattedData& GetDocument() = 0;
    virtual int32_t GetRow() const = 0;
    virtual int32_t GetCol() const = 0;
    // Inside one of its own operations: it cannot be freed now.
    virtual bool IsBusy() const = 0;
    // Freeing it then neither lays the table out again nor moves the focus.
    virtual void SetCloseQuietly() = 0;
    // The table is going away: freeing the editor then frees its items
    // with it and tells nobody.
    virtual void ForgetTable() = 0;
    // Places it over the cell's box (client coordinates of the table
    // document's control; Top unclamped) and lays its document out again.
    virtual void PlaceOver(int32_t Left, int32_t Top, int32_t Width, int32_t Height) = 0;
    virtual void SaveSelection(TRPSavedEditorState& State) const = 0;
    virtual void RestoreSelection(const TRPSavedEditorState& State) = 0;
    // Painted in the selection colour while a cell selection dragged
    // across the table covers the edited cell.
    virtual void SetCellSelectedLook(bool Selected) = 0;
    // The press that opened it, at its own client point: it takes the
    // mouse and handles the press as its own (never as a double click).
    virtual void HandOverPress(int32_t Button, uint32_t Shift, int32_t X, int32_t Y) = 0;
    // Hands its undo and redo steps to the document holding the table, each
    // list as one step of that document's list.
    virtual void MoveUndoToDocument() = 0;
    // Shows the cell's colour and background as they are now (they
    // changed while it is open).
    virtual void FollowCell() = 0;
    // Lays its document out again at the width it has (the content's
    // styles changed).
    virtual void Reformat() = 0;
    // Its content is taller than it is: it scrolls inside the cell.
    virtual bool IsScrollable() const = 0;
    // Paints its document where the cell's own would stand (Rect in the
    // cell document's coordinates, as for its PaintDocument), unscrolled:
    // for a picture of the table in which the editor's window is absent.
    virtual void PaintIntoCell(gui::TCanvas& Canvas, const gui::TRect& Rect, bool SpecialMode,
                               bool PrintToBitmap) = 0;
};

} // namespace richtext
