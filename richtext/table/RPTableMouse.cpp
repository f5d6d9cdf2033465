// The table's share of the mouse: hit tests against its cells and borders,
// cell selections dragged across cells, whole rows and columns selected
// from the outer edges, and border drags whose guide line the table paints
// from its own state. Points are relative to the table's top-left corner.
#include "richtext/table/RPTableItem.h"

#include "platform/gui/Cursors.h"
#include "platform/gui/Input.h"

#include <algorithm>

namespace richtext {

namespace {

// Null for a document of another class and for a null pointer; the mouse handlers then return at
// once.
TCustomRPFormattedData* FormattedOf(TCustomRPData* Data) {
    return dynamic_cast<TCustomRPFormattedData*>(Data);
}

// The box holds the point (right and bottom edges excluded).
bool InBox(int32_t X, int32_t Y, int32_t Left, int32_t Top, int32_t Width, int32_t Height) {
    return X >= Left && X < Left + Width && Y >= Top && Y < Top + Height;
}

// The rim of one pixel is left out, so a point on the cell's edge counts as no cell and can reach
// the border code. Left 10 and Width 50 accept X from 11 to 58.
bool InCellBox(const TRPTableCellData& Cell, int32_t X, int32_t Y) {
    return InBox(X, Y, Cell.Left + 1, Cell.Top + 1, Cell.Width - 2, Cell.Height - 2);
}

} // namespace

// ---- hit tests ----

bool TRPTableItemInfo::FindCellAt(int32_t X, int32_t Y, int32_t& Row, int32_t& Col) const {
    // Unless there is a start for every row, the stored layout does not match the table's present
    // rows and no cell is looked for.
    if (Rows->IsEmpty() || FormattingInfo.RowStarts.Count() != GetRowCount()) return false;
    // The first cell's offset is taken as the outer margin on all four sides, which leaves points
    // on the table's own border to the border tests.
    const TRPTableCellData* first = Rows->GetRow(0)->GetCell(0);
    const int32_t l = first ? first->Left : 0, t = first ? first->Top : 0;
    if (!InBox(X, Y, l + 1, t + 1, GetWidth() - 2 * l - 2, GetHeight() - 2 * t - 2)) return false;
    int32_t row = GetRowCount() - 1;
    // The row is the first whose successor starts below the point, or the last one if none does:
    // starts 4, 30 and 60 put a Y of 35 in row 1 and 70 in row 2.
    for (int32_t i = 0; i + 1 < GetRowCount(); ++i)
        if (Y < FormattingInfo.RowStarts.GetItem(i + 1)) {
            row = i;
            break;
        }
    int32_t col = GetColCount() - 1;
    for (int32_t i = 0; i + 1 < GetColCount() && i + 1 < FormattingInfo.ColStarts.Count(); ++i)
        if (X < FormattingInfo.ColStarts.GetItem(i + 1)) {
            col = i;
            break;
        }
    // The grid position may lie under a merged cell, so the covering cell is looked up; the box
    // test then rejects the spacing between cells. Row and Col may be used only when the result is
    // true.
    const TRPTableCellData* cell = Rows->GetCoveringCell(row, col, Row, Col);
    return cell && InCellBox(*cell, X, Y);
}

// Tries the cell hit last before searching. The range, null and box checks make an outdated
// position fail here and fall through to FindCellAt.
bool TRPTableItemInfo::GetCellAt(int32_t X, int32_t Y, int32_t& Row, int32_t& Col) {
    if (LastHitRow >= 0 && LastHitRow < GetRowCount() && LastHitCol >= 0 &&
        LastHitCol < GetColCount())
        if (const TRPTableCellData* cell = Rows->GetRow(LastHitRow)->GetCell(LastHitCol);
            cell && InCellBox(*cell, X, Y)) {
            Row = LastHitRow;
            Col = LastHitCol;
            return true;
        }
    if (!FindCellAt(X, Y, Row, Col)) return false;
    LastHitRow = Row;
    LastHitCol = Col;
    return true;
}

bool TRPTableItemInfo::InContentBox(const TRPTableCellData& Cell, int32_t X, int32_t Y) const {
    return InBox(X, Y, Cell.Left + CellHPadding, Cell.Top + CellVPadding,
                 Cell.Width - 2 * CellHPadding, Cell.Height - 2 * CellVPadding);
}

template <class F>
bool TRPTableItemInfo::ForwardToCell(int32_t Row, int32_t Col, int32_t X, int32_t Y, F Event) {
    // True means that the point lies in the cell's content, not that Event ran: for the cell being
    // edited the event is withheld, yet the caller treats the point as taken.
    TRPTableCellData* cell = GetCell(Row, Col);
    if (!cell || !InContentBox(*cell, X, Y)) return false;
    // The items of a cell being edited are its editor's, which takes its
    // own events.
    int32_t editedRow = -1, editedCol = -1;
    if (GetOpenCellEditor(editedRow, editedCol) && editedRow == Row && editedCol == Col)
        return true;
    Event(*cell);
    return true;
}

TCustomRPData* TRPTableItemInfo::GetSubRPDataAt(int32_t X, int32_t Y) {
    int32_t row = -1, col = -1;
    return GetCellAt(X, Y, row, col) ? GetCell(row, col) : nullptr;
}

// ---- the document's mouse ----

void TRPTableItemInfo::CaptureDocMouse(TCustomRPFormattedData& Doc) {
    Doc.CaptureMouse(this, CachedLeft, CachedTop);
}

void TRPTableItemInfo::ReleaseDocMouse(TCustomRPFormattedData& Doc) {
    // Another item may hold the capture by now, and that one must not lose it.
    if (Doc.MouseCaptureItem == this) Doc.MouseCaptureItem = nullptr;
}

// ---- cell selection ----

bool TRPTableItemInfo::StartCellSelection(int32_t Row, int32_t Col) {
    TCustomRPFormattedData* doc = FormattedOf(Rows->MainRPData);
    if (!doc || !doc->GetOptions().Contains(rpoAllowSelection) ||
        Options.Contains(rptoNoCellSelect))
        return false;
    // A cell selection is an anchor plus signed offsets. Zero offsets cover the anchor alone,
    // which does not count as a selection until MouseMove reaches another cell.
    SelStartRow = Row;
    SelStartCol = Col;
    SelRowOffs = SelColOffs = 0;
    TableState &= ~rptsHasSelection;
    doc->SetPartiallySelectedItem(this);
    CaptureDocMouse(*doc);
    UpdateCellSelection();
    MouseSelecting = true;
    return true;
}

// The table is one item of the document, with offset 0 before it and 1 after it. As item 5 it is
// wholly selected by a range from item 3 to item 5, offset 1, but not by one that starts at item
// 5, offset 1.
bool TRPTableItemInfo::IsWholeTableSelected() const {
    TCustomRPFormattedData* doc = FormattedOf(Rows->MainRPData);
    if (!doc) return false;
    if (doc->State & rpstAllSelected) return true;
    const int32_t itemNo = doc->GetItemNo(this);
    int32_t s = -1, e = -1, so = 0, eo = 0;
    doc->GetSelectionBounds(s, so, e, eo, true);
    if (s < 0 || e < 0) return false;
    return (s < itemNo || (s == itemNo && so == 0)) && (e > itemNo || (e == itemNo && eo == 1));
}

// ---- moving ----

void TRPTableItemInfo::SetMoveCursor(TCustomRPFormattedData& Doc, int32_t X, int32_t Y) {
    int32_t start = 0, centre = 0;
    // Border 0 is the outer edge, where rows or columns are selected; borders above 0 can be
    // dragged. When the point is on both a column and a row border, the order of the tests
    // decides.
    const int32_t c = GetColBorderAt(X, start, centre), r = GetRowBorderAt(Y, start, centre);
    const bool selecting = Doc.GetOptions().Contains(rpoAllowSelection);
    const bool editor = (TableState & rptsInEditor) != 0;
    TCursor cursor = gui::crArrow;
    if (Options.Contains(rptoRowSelect) && c == 0 && selecting)
        cursor = crRPSelectRow;
    else if (editor && Options.Contains(rptoColSizing) && c > 0)
        cursor = gui::crHSplit;
    else if (Options.Contains(rptoColSelect) && r == 0 && selecting)
        cursor = crRPSelectCol;
    else if (editor && Options.Contains(rptoRowSizing) && r > 0)
        cursor = gui::crVSplit;
    Doc.SetControlCursor(cursor);
}

bool TRPTableItemInfo::MouseMove(uint32_t Shift, int32_t X, int32_t Y, int32_t /*ItemNo*/,
                                 TCustomRPData& RPData) {
    TCustomRPFormattedData* doc = FormattedOf(&RPData);
    // During a border drag the moves are not handled here; the overlay drawer follows the pointer
    // through DrawResizeLine.
    if (!doc || Rows->IsEmpty() || (TableState & rptsBorderDrag)) return false;
    ClientLeft = ClientTop = 0;
    if (InnerOperationCount > 0) return true;
    int32_t row = -1, col = -1;
    if (!GetCellAt(X, Y, row, col)) {
        SetMoveCursor(*doc, X, Y);
        return true;
    }
    if (MouseSelecting && gui::TShiftState::FromMask(Shift).Contains(gui::ssLeft)) {
        // A press in row 1, column 1 and a move to row 3, column 0 give offsets 2 and -1. Back in
        // the first cell both are 0, the flag goes, and the cell's own document takes the moves
        // again.
        const int32_t rowOffs = row - SelStartRow, colOffs = col - SelStartCol;
        if (rowOffs != 0 || colOffs != 0)
            TableState |= rptsHasSelection;
        else
            TableState &= ~rptsHasSelection;
        if (rowOffs != SelRowOffs || colOffs != SelColOffs) {
            SelRowOffs = rowOffs;
            SelColOffs = colOffs;
            UpdateCellSelection();
            doc->InvalidateControl();
            if (InplaceEditor) InplaceEditor->SetCellSelectedLook(rowOffs != 0 || colOffs != 0);
        }
    }
    // Inside a cell's content the cell's own document takes the move (a
    // selection dragged in it, its cursor).
    if (!(MouseSelecting && (TableState & rptsHasSelection)) &&
        ForwardToCell(row, col, X, Y, [&](TRPTableCellData& cell) {
            cell.MouseMove(gui::TShiftState::FromMask(Shift), X, Y);
        }))
        return true;
    doc->SetControlCursor(gui::crArrow);
    return true;
}

// ---- pressing ----

bool TRPTableItemInfo::StartBorderDrag(TCustomRPFormattedData& Doc, int32_t X, int32_t Y,
                                       uint32_t Shift) {
    // True only if a border drag began. An outer edge that selects rows or columns returns false,
    // so MouseDown leaves the editor and the edited cell alone.
    const bool editor = (TableState & rptsInEditor) != 0;
    int32_t centre = 0, col = -1, row = -1;
    if ((editor && Options.Contains(rptoColSizing)) || Options.Contains(rptoRowSelect)) {
        col = GetColBorderAt(X, ResizeFromPos, centre);
        ResizeStartPos = X;
        // The distance from the press to the border's centre, so that the release is judged as if
        // the centre had been held. With the centre at 100 and a press at 98, a release at 128
        // puts the border at 130.
        ResizeOffset = centre - X;
    }
    if (col > 0 && editor && Options.Contains(rptoColSizing)) {
        ResizeIndex = col;
        ResizeLinePos = std::max(X, ResizeFromPos);
        TableState = static_cast<uint16_t>((TableState & ~rptsShiftDrag) | rptsColDrag);
        if (gui::TShiftState::FromMask(Shift).Contains(gui::ssShift)) TableState |= rptsShiftDrag;
    } else {
        if ((editor && Options.Contains(rptoRowSizing)) || Options.Contains(rptoColSelect)) {
            // Reuses the Resize members that the column lookup may have filled, which is possible
            // because no column drag starts on this path.
            row = GetRowBorderAt(Y, ResizeFromPos, centre);
            ResizeStartPos = Y;
            ResizeOffset = centre - Y;
        }
        if (row <= 0 || !editor || !Options.Contains(rptoRowSizing)) {
            // No border to drag: an outer edge selects what lies beside it.
            if (row == 0 && Options.Contains(rptoColSelect)) {
                if (const int32_t c = GetColAt(X); c >= 0) {
                    SelectCols(c, 1);
                    CaptureDocMouse(Doc);
                }
            } else if (col == 0 && Options.Contains(rptoRowSelect)) {
                if (const int32_t r = GetRowAt(Y); r >= 0) {
                    SelectRows(r, 1);
                    CaptureDocMouse(Doc);
                }
            }
            return false;
        }
        ResizeIndex = row;
        ResizeLinePos = std::max(Y, ResizeFromPos);
        TableState &= ~(rptsColDrag | rptsShiftDrag);
    }
    TableState |= rptsBorderDrag;
    // The drawer captures this, so it must not outlive the drag; EndBorderDrag removes it.
    Doc.SetOverlayDrawer(this, [this](TCustomRPFormattedData& Sender, int32_t Flag, int32_t PX,
                                      int32_t PY) { DrawResizeLine(Sender, Flag, PX, PY); });
    CaptureDocMouse(Doc);
    Doc.InvalidateControl();
    return true;
}

bool TRPTableItemInfo::MouseDown(int32_t Button, uint32_t Shift, int32_t X, int32_t Y,
                                 int32_t ItemNo, TCustomRPData& RPData) {
    TCustomRPFormattedData* doc = FormattedOf(&RPData);
    // The press that comes with a double click would clear the word the
    // double click has just selected in a cell.
    if (!doc || Rows->IsEmpty() || InnerOperationCount > 0 || (doc->State & rpstDoubleClicked))
        return false;
    int32_t row = -1, col = -1;
    const bool inCell = GetCellAt(X, Y, row, col);
    if ((Button == gui::mbLeft || Button == gui::mbRight) && (TableState & rptsInEditor) &&
        Options.Contains(rptoEditing) && inCell) {
        // A right press on selected cells, or on a table selected as a whole, returns before an
        // editor could open there.
        if (Button == gui::mbRight && (IsCellSelected(row, col) || IsWholeTableSelected()))
            return false;
        // The press places the caret where it is, in the new editor.
        TRPCellEditingStart how;
        how.CaretAtStart = false;
        how.RememberClickTime = Button == gui::mbLeft;
        how.ActivateJumps = gui::TShiftState::FromMask(Shift).Contains(gui::ssCtrl);
        // The press is handed on only if the editor really stands in this cell; otherwise the cell
        // is handled below as one without an editor.
        if (StartEditing(ItemNo, row, col, how) && InplaceEditor && EditedRow == row &&
            EditedCol == col) {
            const TRPTableCellData& cell = *GetCell(row, col);
            // The editor gets the point relative to its own content: the cell's corner and its
            // extra vertical offset are taken off.
            InplaceEditor->HandOverPress(Button, Shift, X - cell.Left,
                                         Y - cell.Top - cell.GetExtraVOffset());
            return false;
        }
    }
    ClientLeft = ClientTop = 0;
    if (inCell) {
        ClearEditedCell();
        if (Button == gui::mbLeft) {
            doc->SetActiveSubData(GetCell(row, col), this);
            EditedRow = row;
            EditedCol = col;
        }
        // The cell's document takes the press: a selection of its text
        // starts there.
        const gui::TShiftState shift = gui::TShiftState::FromMask(Shift);
        ForwardToCell(row, col, X, Y, [&](TRPTableCellData& cell) {
            cell.MouseDown(static_cast<gui::TMouseButton>(Button), shift, X, Y);
        });
        const TCustomRPFormattedData* root = doc->GetFormattedRoot();
        // A press that may become a drag in the root document must not start a cell selection as
        // well.
        if (Button != gui::mbLeft || (root && (root->State & rpstDragPending))) return false;
        if (StartCellSelection(row, col)) doc->InvalidateControl();
        return false;
    }
    const bool edgeOptions = Options.Contains(rptoRowSizing) || Options.Contains(rptoColSizing) ||
                             Options.Contains(rptoRowSelect) || Options.Contains(rptoColSelect);
    if (Button != gui::mbLeft || !edgeOptions) {
        ClearEditedCell();
        return false;
    }
    // Read before StartBorderDrag and the closing calls can change them; EndBorderDrag needs the
    // saved cell to reopen the editing.
    const int32_t editedRow = EditedRow, editedCol = EditedCol;
    if (StartBorderDrag(*doc, X, Y, Shift)) {
        // The editing goes on in the same cell once the drag is over.
        CloseEditorForReformat();
        dragEditedRow_ = editedRow;
        dragEditedCol_ = editedCol;
        ClearEditedCell();
    }
    return false;
}

// ---- releasing ----

void TRPTableItemInfo::DrawResizeLine(TCustomRPFormattedData& Sender, int32_t /*Flag*/, int32_t X,
                                      int32_t Y) {
    // The scroll offset is added and the table's position taken off, so that X 50 with a scroll of
    // 200 and the table at 30 gives 220 inside the table. Nothing is painted here: the position is
    // stored and a repaint requested.
    const int32_t pos = (TableState & rptsColDrag) ? X + Sender.GetHScrollOffset() - CachedLeft
                                                   : Y + Sender.GetVScrollOffset() - CachedTop;
    const int32_t linePos = std::max(pos, ResizeFromPos);
    if (linePos == ResizeLinePos) return;
    ResizeLinePos = linePos;
    Sender.InvalidateControl();
}

void TRPTableItemInfo::EndBorderDrag(TCustomRPFormattedData& Doc, int32_t X, int32_t Y) {
    TableState &= ~rptsBorderDrag;
    Doc.RemoveOverlayDrawer(this);
    Doc.InvalidateControl();
    // A read-only editor or a refusing handler keeps the old sizes.
    const bool byCol = (TableState & rptsColDrag) != 0;
    // Comparing with the press position makes a plain click on a border leave the size alone,
    // whatever ResizeOffset holds.
    if (CanChange() && (byCol ? X : Y) != ResizeStartPos) {
        // Border n closes column or row n - 1, hence the index. The new size runs from that
        // column's start to the moved centre: start 60 and centre 130 give 70.
        if (byCol)
            ResizeCol(ResizeIndex - 1, X + ResizeOffset - ResizeFromPos,
                      (TableState & rptsShiftDrag) != 0);
        else
            ResizeRow(ResizeIndex - 1, Y + ResizeOffset - ResizeFromPos);
    }
    ReleaseDocMouse(Doc);
    // Reopening waits until the resize is done. A saved editor state comes first; the cell noted
    // by MouseDown serves when there is none.
    if (SavedEditorState.Valid)
        ReopenEditorAfterReformat();
    else if (dragEditedRow_ >= 0)
        ReopenEditing(dragEditedRow_, dragEditedCol_);
    dragEditedRow_ = dragEditedCol_ = -1;
}

bool TRPTableItemInfo::MouseUp(int32_t Button, uint32_t Shift, int32_t X, int32_t Y, int32_t ItemNo,
                               TCustomRPData& RPData) {
    TCustomRPFormattedData* doc = FormattedOf(&RPData);
    if (!doc || Rows->IsEmpty() || InnerOperationCount > 0) return false;
    ClientLeft = ClientTop = 0;
    // The drag ends before any hit test, since the release can fall anywhere, also outside the
    // cells.
    if (Button == gui::mbLeft && (TableState & rptsBorderDrag)) {
        EndBorderDrag(*doc, X, Y);
        return false;
    }
    const auto button = static_cast<gui::TMouseButton>(Button);
    const gui::TShiftState shift = gui::TShiftState::FromMask(Shift);
    const auto release = [&](TRPTableCellData& cell) { cell.MouseUp(button, shift, X, Y); };
    int32_t row = -1, col = -1;
    const bool inCell = GetCellAt(X, Y, row, col);
    if (Button == gui::mbLeft) {
        // The cell where the press went ends what it began (a selection of
        // its text).
        if (!InplaceEditor) {
            // The cell that took the press gets the release even when the pointer has left it. The
            // range check covers a table that has lost rows or columns in between.
            if (MouseSelecting && SelStartRow >= 0 && SelStartCol >= 0 &&
                SelStartRow < GetRowCount() && SelStartCol < GetColCount()) {
                if (TRPTableCellData* anchor = GetCell(SelStartRow, SelStartCol)) release(*anchor);
            } else if (!MouseSelecting && inCell) {
                ForwardToCell(row, col, X, Y, release);
            }
        }
        // An active cell inside the cell selection stops being the active
        // one; an editor open on it (whose release this is) does so when it
        // frees itself once the release is over.
        if (MouseSelecting && !InplaceEditor && EditedRow >= 0 &&
            IsCellSelected(EditedRow, EditedCol))
            ClearEditedCell();
        ReleaseDocMouse(*doc);
        MouseSelecting = false;
        return false;
    }
    if (!inCell || InplaceEditor) return false;
    ForwardToCell(row, col, X, Y, release);
    if (Button != gui::mbRight || !doc->GetOptions().Contains(rpoRClickDeselects) ||
        !InContentBox(*GetCell(row, col), X, Y))
        return false;
    // The selection stays when the click falls on selected cells, on a wholly selected table, or
    // in the active cell while that has a selection of its own.
    const bool keep = IsCellSelected(row, col) || IsWholeTableSelected() ||
                      (row == EditedRow && col == EditedCol && EditedCellHasSelection());
    // Equal start and end just behind the table item make an empty selection, which replaces the
    // old one.
    if (!keep) doc->SetSelectionFromItems(ItemNo, ItemNo, 1, 1);
    return false;
}

} // namespace richtext
