/*
 * Lets the user sweep out a table size on a grid. The grid and the panel under it pass their mouse
 * and key events to the form, which holds the state: the grid's current cell is the size, and
 * outside_ says whether the pointer has left it. A move goes through GridMouseMove to SelectCell,
 * and the grid's OnSelectCell brings CellSelected to refresh the text. Each way of ending runs
 * through CloseForm, which reports once, so Cancelled must be set before that call.
 */
#include "richtext/actions/dialogs/RPTableSizeForm.h"

#include "platform/gui/Beep.h"
#include "platform/gui/CustomControl.h"
#include "platform/gui/FontList.h"
#include "platform/gui/Input.h"
#include "platform/gui/ThemePainting.h"
#include "richtext/actions/controls/RPGrid.h"
#include "richtext/actions/dialogs/RPColorPicker.h"

#include <algorithm>
#include <cstdio>

namespace richtext {

using namespace gui;

namespace {
constexpr int32_t CellSize = 30;
constexpr int32_t PanelHeight = 25;
constexpr int32_t StartCols = 5;
constexpr int32_t StartRows = 4;
} // namespace

// The picker's grid: its pointer and keys are the picker's.
class TRPTableSizeGrid : public TRPGrid {
public:
    explicit TRPTableSizeGrid(TfrmRPTableSize& Form) : form_(Form) {}

protected:
    void MouseMove(TShiftState, int32_t X, int32_t Y) override { form_.GridMouseMove(X, Y); }
    void MouseUp(TMouseButton Button, TShiftState, int32_t, int32_t) override {
        form_.GridMouseUp(Button);
    }
    void KeyDown(uint16_t& Key, TShiftState Shift) override {
        if (!form_.GridKeyDown(Key)) TRPGrid::KeyDown(Key, Shift);
    }
    // Asks for all keys, so that Enter, Escape and the arrows arrive in KeyDown instead of serving
    // dialog navigation.
    uint32_t GetDlgCode() override { return dlgcWantAllKeys | dlgcWantArrows; }

private:
    TfrmRPTableSize& form_;
};

// The status panel under the grid, framed in the shadow colour.
class TRPTableSizePanel : public TCustomControl {
public:
    explicit TRPTableSizePanel(TfrmRPTableSize& Form) : form_(Form) { SetBorder(false); }
    TFont TextFont;

protected:
    void Paint(TCanvas& Canvas, const TRect&) override {
        Canvas.Brush.Style = bsSolid;
        Canvas.Brush.Color = clInfoBk;
        Canvas.FillRect(ClientRect());
        Canvas.Font.Assign(TextFont);
        Canvas.Font.SetColor(clInfoText);
        DrawTextBlock(Canvas, ClientRect(), ToUnicode(form_.PanelText()), dtCenter | dtVCenter);
        DrawFrame(Canvas, ClientRect(), clBtnShadow, 1);
    }
    void MouseMove(TShiftState, int32_t, int32_t) override { form_.PanelMouseEnter(); }
    void MouseDown(TMouseButton Button, TShiftState, int32_t, int32_t) override {
        if (Button == mbLeft) form_.PanelClick();
    }

private:
    TfrmRPTableSize& form_;
};

TfrmRPTableSize::TfrmRPTableSize() {
    auto grid = std::make_unique<TRPTableSizeGrid>(*this);
    grid_ = grid.get();
    grid_->SetBorder(false);
    grid_->Color = clMenu;
    grid_->GridLineColor = clScrollBar;
    grid_->SetGridLineWidth(0);
    grid_->SetDefaultColWidth(CellSize);
    grid_->SetDefaultRowHeight(CellSize);
    grid_->SetColCount(StartCols);
    grid_->SetRowCount(StartRows);
    grid_->SetRowsVisible(StartRows);
    grid_->SetBounds(0, 0, grid_->GetBoundsRect().Width(), grid_->GetBoundsRect().Height());
    grid_->OnDrawCell = [this](TRPGrid&, int32_t Col, int32_t Row, const TRect& R, bool,
                               TCanvas& Canvas) { DrawCell(Canvas, Col, Row, R); };
    grid_->OnSelectCell = [this](TRPCustomGrid&) { CellSelected(); };
    InsertControl(std::move(grid));
    auto panel = std::make_unique<TRPTableSizePanel>(*this);
    panel_ = panel.get();
    InsertControl(std::move(panel));
    ActiveControl = grid_;
    SetPopupWindow();
    // The desktop closes a pop-up window when the user clicks outside it.
    OnSystemClose = [](TForm& f) { static_cast<TfrmRPTableSize&>(f).FormDeactivate(); };
    SetCaption("");
    FitToGrid();
}

TfrmRPTableSize::~TfrmRPTableSize() {
    // A picker freed while open tells nobody: its owner is the one freeing it.
    OnClosed = nullptr;
}

TRPGrid& TfrmRPTableSize::Grid() const {
    return *grid_;
}

// The current cell counts from zero, so row 3 means four rows. The value is there after a cancel
// too, so Cancelled has to be read first.
int32_t TfrmRPTableSize::Rows() const {
    return grid_->GetRow() + 1;
}

int32_t TfrmRPTableSize::Cols() const {
    return grid_->GetCol() + 1;
}

// CancelText reaches the panel only when SetOutside copies it, so Init belongs before the popup
// calls.
void TfrmRPTableSize::Init(const std::string& CancelText, const std::string& FontName,
                           uint8_t Charset) {
    cancelText_ = CancelText;
    // The classic dialog fonts stand for the desktop's dialog font here.
    panel_->TextFont.SetName(IsClassicDialogFontName(FontName) ? DesktopDialogFontName()
                                                               : FontName);
    panel_->TextFont.SetCharset(Charset);
    panel_->Invalidate();
}

// Has to follow each change of the grid's size: a grid of 150 by 120 pixels puts the panel at y
// 120 and makes the client area 150 by 145.
void TfrmRPTableSize::FitToGrid() {
    const TRect g = grid_->GetBoundsRect();
    panel_->SetBounds(0, g.Height(), g.Width(), PanelHeight);
    SetClientSize(g.Width(), g.Height() + PanelHeight);
}

void TfrmRPTableSize::ShowAt(TPoint TopLeft) {
    SetBounds(TopLeft.X, TopLeft.Y, ClientWidth(), ClientHeight());
    Show();
    FormActivate();
}

void TfrmRPTableSize::PopupUnder(const TWinControl& Button) {
    PopupAt(Button.ScreenBounds());
}

void TfrmRPTableSize::PopupAt(const TRect& Rect) {
    ShowAt(TfrmColor::PlaceBelow(Rect, ClientWidth(), ClientHeight(),
                                 ScreenWorkAreaAt({Rect.Left, Rect.Bottom})));
}

void TfrmRPTableSize::PopupAtCursor() {
    const TPoint pos = MouseScreenPos();
    ShowAt(TfrmColor::PlaceAt({pos.X + 1, pos.Y + 1}, ClientWidth(), ClientHeight(),
                              ScreenWorkAreaAt(pos)));
}

// Decides what the first button release means. With the left button down the grid takes the
// capture, so that moves beyond its edges still reach GridMouseMove; with the button up the next
// release is already a choice.
void TfrmRPTableSize::FormActivate() {
    // Opened by pressing a tool button: the release of that press ends
    // nothing, the drag goes on over the grid.
    if (TCustomControl::CurrentShiftState().Contains(ssLeft))
        grid_->SetMouseCapture(true);
    else
        ignoreNextMouseUp_ = false;
}

void TfrmRPTableSize::SetOutside() {
    if (outside_) return;
    outside_ = true;
    panelText_ = cancelText_;
    grid_->Invalidate();
    panel_->Invalidate();
}

void TfrmRPTableSize::GridMouseMove(int32_t X, int32_t Y) {
    if (X < 0 || Y < 0) return SetOutside();
    // A move over the grid turns the pending release into a choice: press the tool button, drag to
    // a cell, let go.
    ignoreNextMouseUp_ = false;
    const bool wasOutside = outside_;
    // Cleared before SelectCell, because CellSelected skips the text while outside_ is set.
    // wasOutside forces the selection even for the same cell, so that the size can replace the
    // cancel text.
    outside_ = false;
    // Dragging past an edge grows the grid by one column or row per move.
    if (X > grid_->ClientWidth() && grid_->GetColCount() < MaxCols) {
        grid_->SetColCount(grid_->GetColCount() + 1);
        FitToGrid();
    }
    // The visible rows grow with the row count, so that a new row enlarges the grid instead of
    // needing a scroll.
    if (Y > grid_->ClientHeight() && grid_->GetRowCount() < MaxRows) {
        grid_->SetRowCount(grid_->GetRowCount() + 1);
        grid_->SetRowsVisible(grid_->GetRowsVisible() + 1);
        FitToGrid();
    }
    int32_t col = 0, row = 0;
    // The pointer may still lie beyond the grown grid, so it is pulled back to the last pixel.
    // With cells 30 wide and a grid of 150, X = 400 adds one column, is read at 179 and hits
    // column 5, the sixth.
    grid_->PointToCell(std::min(X, grid_->ClientWidth() - 1),
                       std::min(Y, grid_->ClientHeight() - 1), col, row);
    if (col != grid_->GetCol() || row != grid_->GetRow() || wasOutside) grid_->SelectCell(col, row);
}

void TfrmRPTableSize::CellSelected() {
    grid_->Invalidate();
    if (outside_) return;
    char text[32];
    std::snprintf(text, sizeof text, "%d x %d", Rows(), Cols());
    panelText_ = text;
    panel_->Invalidate();
}

// R is a copy, trimmed at the outer edges to make room for the line around the grid. A first cell
// of 0, 0 to 30, 30 is cut to start at 1, 1 and its box at 2, 2, one pixel clear of the line.
void TfrmRPTableSize::DrawCell(TCanvas& Canvas, int32_t Col, int32_t Row, TRect R) {
    Canvas.Pen.Color = clBtnShadow;
    Canvas.Pen.Style = psSolid;
    Canvas.Pen.Width = 1;
    Canvas.Brush.Style = bsSolid;
    Canvas.Brush.Color =
        !outside_ && Col <= grid_->GetCol() && Row <= grid_->GetRow() ? clHighlight : clWindow;
    if (Col == 0) {
        Canvas.MoveTo(R.Left, R.Top);
        Canvas.LineTo(R.Left, R.Bottom + 1);
        ++R.Left;
    }
    if (Col == grid_->GetColCount() - 1) {
        Canvas.MoveTo(R.Right - 1, R.Top);
        Canvas.LineTo(R.Right - 1, R.Bottom + 1);
        --R.Right;
    }
    if (Row == 0) {
        Canvas.MoveTo(R.Left, R.Top);
        Canvas.LineTo(R.Right + 1, R.Top);
        ++R.Top;
    }
    // No line is drawn here: the panel's frame, in the same colour, lies directly below the last
    // row.
    if (Row == grid_->GetRowCount() - 1) --R.Bottom;
    Canvas.Rectangle(R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1);
}

void TfrmRPTableSize::GridMouseUp(TMouseButton Button) {
    if (Button != mbLeft) return;
    if (ignoreNextMouseUp_) {
        ignoreNextMouseUp_ = false;
        return;
    }
    Cancelled = outside_;
    CloseForm();
}

bool TfrmRPTableSize::GridKeyDown(uint16_t Key) {
    switch (Key) {
    case VK_RETURN:
        // Enter has no size to accept while the cancel text shows, so the picker stays open.
        if (outside_)
            MessageBeep();
        else
            CloseForm();
        return true;
    case VK_ESCAPE:
        Cancelled = true;
        CloseForm();
        return true;
    default:
        return false;
    }
}

void TfrmRPTableSize::PanelMouseEnter() {
    SetOutside();
}

void TfrmRPTableSize::PanelClick() {
    Cancelled = true;
    CloseForm();
}

void TfrmRPTableSize::FormDeactivate() {
    // Hiding the form may raise the system close as well; a choice already made through CloseForm
    // must not turn into a cancel.
    if (!closedByUser_) Cancelled = true;
    CloseForm();
}

void TfrmRPTableSize::CloseForm() {
    closedByUser_ = true;
    if (closed_) return;
    // Set before Hide, which may lead back here through FormDeactivate; the second pass then ends
    // above and OnClosed runs once.
    closed_ = true;
    grid_->SetMouseCapture(false);
    Hide();
    if (OnClosed) OnClosed(*this);
}

} // namespace richtext
