// The drop-down table-size picker: a grid of cells on which the user
// sweeps out the rows and columns of a new table (the grid grows while the
// pointer is dragged past its edges, up to 100 columns and 500 rows), with
// a panel under it that shows "rows x columns" or, with the pointer off
// the grid, the cancel text. It is not modal: it closes on a choice,
// Escape, a click on the panel or a click elsewhere, and then OnClosed
// tells its owner, which reads Cancelled, Rows and Cols and frees it
// later (never inside that call).
#pragma once

#include "platform/gui/CustomControl.h"
#include "platform/gui/Forms.h"

#include <functional>
#include <string>

namespace richtext {

class TRPGrid;
class TRPTableSizeGrid;
class TRPTableSizePanel;

class TfrmRPTableSize : public gui::TForm {
public:
    // The largest table the picker offers.
    static constexpr int32_t MaxCols = 100;
    static constexpr int32_t MaxRows = 500;

    TfrmRPTableSize();
    ~TfrmRPTableSize() override;

    void Init(const std::string& CancelText, const std::string& FontName, uint8_t Charset);
    // Below the control (a tool button), or above it where the screen ends.
    void PopupUnder(const gui::TWinControl& Button);
    // Rect in screen coordinates.
    void PopupAt(const gui::TRect& Rect);
    // One pixel right of and below the pointer, kept on the screen.
    void PopupAtCursor();

    bool Cancelled = false;
    int32_t Rows() const;
    int32_t Cols() const;
    // Runs once when the picker closes.
    std::function<void(TfrmRPTableSize&)> OnClosed;

    TRPGrid& Grid() const;
    // The panel's text.
    const std::string& PanelText() const { return panelText_; }
    bool Outside() const { return outside_; }

    // The user's doings, as the grid and the panel report them (grid
    // client coordinates).
    void FormActivate();
    void GridMouseMove(int32_t X, int32_t Y);
    void GridMouseUp(gui::TMouseButton Button);
    // Enter, Escape; other keys move the current cell.
    bool GridKeyDown(uint16_t Key);
    void PanelMouseEnter();
    void PanelClick();
    // The user clicked elsewhere.
    void FormDeactivate();

private:
    friend class TRPTableSizeGrid;
    void CellSelected();
    void DrawCell(gui::TCanvas& Canvas, int32_t Col, int32_t Row, gui::TRect R);
    void SetOutside();
    void FitToGrid();
    void CloseForm();
    void ShowAt(gui::TPoint TopLeft);

    TRPTableSizeGrid* grid_ = nullptr;
    TRPTableSizePanel* panel_ = nullptr;
    std::string cancelText_;
    std::string panelText_ = "1 x 1";
    bool outside_ = false;
    bool ignoreNextMouseUp_ = true;
    bool closedByUser_ = false;
    bool closed_ = false;
};

} // namespace richtext
