// One painting of a table onto a canvas: the table's background, the
// rules between rows and columns, the outer border, then every cell in
// the clip rectangle with its background, its document and its border.
// Borders come in five styles with light and dark sides, optional overlap
// at the corners, per-side visibility and a grid where they are hidden.
// Also the dotted line drawn while a border is dragged.
#pragma once

#include "richtext/table/RPTableItem.h"

namespace richtext {

// The inputs of one border.
struct TRPTableBorder {
    gui::TRect Box;
    int32_t Width = 0;
    gui::TColor LightColor = gui::clNone;
    gui::TColor Color = gui::clNone;
    gui::TColor BackgroundColor = gui::clNone;
    TRPTableBorderStyle Style = rptbColor;
    const TRPBooleanRect* VisibleBorders = nullptr;
    int32_t Row = -1; // -1, -1 for the table's own border
    int32_t Col = -1;
};

// The line that follows the mouse while a row or column border is dragged:
// from the start while below the end, groups of three one-pixel dots two
// pixels apart, a group every eight pixels (the end is tested only at the
// start of a group), in the canvas's pen.
void DrawDottedVLine(gui::TCanvas& Canvas, int32_t X, int32_t Y1, int32_t Y2);
void DrawDottedHLine(gui::TCanvas& Canvas, int32_t X1, int32_t X2, int32_t Y);

class TRPTablePainter {
public:
    TRPTablePainter(TRPTableItemInfo& Table, gui::TCanvas& Canvas, const gui::TRect& ClipRect,
                    bool Printing, TRPColorMode ColorMode, const TRPStyle* Style);

    void Paint(int32_t Left, int32_t Top, bool DrawSelected);
    void DrawBorder(const TRPTableBorder& Border);
    // The rules between the rows and columns of Info (the table's own
    // layout unless set; not owned) and the outermost ones, in Frame.
    void SetLayout(const TRPTableItemFormattingInfo& Info) { info_ = &Info; }
    void PaintRules(const gui::TRect& Frame);
    // The table's outer border around Frame, and a cell's around its box.
    TRPTableBorder TableBorder(const gui::TRect& Frame) const;
    TRPTableBorder CellBorder(const TRPTableCellData& Cell, int32_t Row, int32_t Col,
                              const gui::TRect& Box) const;

    bool Editable = false;
    bool GridAllowed = true;
    // Selected cells show the inactive selection colour while the view
    // (and any editor open in it) lacks the focus.
    void SetFocused(bool Focused);
    // Rows marked to start a page show the break (the document's way of
    // showing page breaks), for the table as the draw item at XShift.
    bool ShowPageBreaks = false;
    int32_t PageBreakXShift = 0;
    // Handed to the cells' documents; in special mode the open cell
    // editor's document is painted into its cell as well.
    bool SpecialMode = false;
    bool PrintToBitmap = false;

private:
    void PaintBackground(const gui::TRect& Frame);
    void VerticalRules(const gui::TRect& Frame, int32_t Left, bool DrawHRules);
    void HorizontalRules(const gui::TRect& Frame, int32_t Left, int32_t Top, int32_t FirstRow,
                         bool DrawVRules);
    void RowPageBreak(int32_t Row, int32_t Top);
    void PaintCell(TRPTableCellData& Cell, int32_t Row, int32_t Col, int32_t Left, int32_t Top,
                   bool DrawSelected);
    // The open cell editor when it edits this cell; none when printing.
    TRPTableCellEditor* EditorOf(int32_t Row, int32_t Col) const;
    // Area filled with Color under a forward-diagonal hatch in the cells'
    // border colour aligned to Box's corner.
    void HatchArea(const gui::TRect& Area, const gui::TRect& Box, gui::TColor Color);
    void GridLines(const TRPTableBorder& Border);
    // Whether the cell beyond a side draws the border facing this one
    // across a negative spacing, so that no grid line is needed there.
    bool NeighbourDrawsFacing(const TRPTableBorder& Border, int32_t Side) const;
    void ThreeDBorder(const TRPTableBorder& Border);
    void ColorBorder(const TRPTableBorder& Border);
    void VLine(int32_t X, int32_t Y1, int32_t Y2);
    void HLine(int32_t Y, int32_t X1, int32_t X2);
    gui::TColor BackColor(gui::TColor Color) const;

    TRPTableItemInfo& t_;
    gui::TCanvas& canvas_;
    const gui::TRect clip_;
    const bool printing_;
    const TRPColorMode colorMode_;
    const TRPStyle* style_;
    gui::TColor selColor_ = gui::clNone;
    const TRPTableItemFormattingInfo* info_;
};

} // namespace richtext
