// A table printed over pages: laid out for the printer with a printable
// copy of every cell, cut into parts page by page. Each part repeats the
// heading rows, then holds whole rows (rows joined by merged cells stay
// together) and may end in a row whose cells continue on the next page;
// a row marked to start a new page begins a new part. A row group taller
// than a page that cannot be cut is placed clipped, so cutting always ends.
#pragma once

#include "richtext/interchange/print/RPMultiPagePtblRPData.h"
#include "richtext/table/RPTableInfo.h"
#include "richtext/table/RPTablePrintItem.h"

#include <memory>
#include <vector>

namespace richtext {

class TRPTableItemInfo;
class TRPTableCellData;
class TRPFootnoteItemInfo;

// Footnote references met in printed content: the draw item and its
// footnote.
using TRPFootnoteRefs = std::vector<std::pair<TRPDrawLineInfo*, TRPFootnoteItemInfo*>>;

// The printable document of one cell: the cell's items laid out at its
// printed width. A cell cut by page breaks is paginated into the room each
// page leaves it.
class TCellPtblRPData : public TCustomMultiPagePtblRPData {
public:
    TCellPtblRPData(TRPStyle* Style, TRPTableCellData& ACell);

    TRPTableCellData& Cell;
    TCustomRPData& GetOriginalRPData() override;
    // Gives the cell's page Index (from 0) Room device pixels, the pages
    // before it keeping theirs; True when the cell goes on after it.
    bool PaginateTo(int32_t Index, int32_t Room);
    // The height of the content on page Index (0 past the last page).
    int32_t PageContentHeight(int32_t Index) const;

private:
    std::vector<int32_t> rooms_;
};

// Rows of a part: whole rows First..Last whose first box starts at Y from
// the part's top and is Height high, or (CellPage 0 or more) one row cut
// by page breaks, showing that page of its cells.
struct TRPTablePrintBand {
    int32_t First = 0;
    int32_t Last = 0;
    int32_t Y = 0;
    int32_t Height = 0;
    int32_t CellPage = -1;
};

class TRPTablePrintPart : public TRPMultiDrawItemPart {
public:
    std::vector<TRPTablePrintBand> Bands;
    // Where the part begins and where the next one goes on: a row and, in
    // a cut row, its cells' page (-1: the row begins whole).
    int32_t StartRow = 0;
    int32_t StartCellPage = -1;
    int32_t NextRow = 0;
    int32_t NextCellPage = -1;
    int32_t GetPartStart() const override { return StartRow; }
    bool HasSplitCells() const override { return StartCellPage > 0; }
};

class TRPTablePrintInfo : public TRPTablePrintDrawItem {
public:
    // Page: the printable document whose page the table is drawn on.
    TRPTablePrintInfo(TRPTableItemInfo& ATable, TRPStyle* Style, TCustomPrintableRPData* Page);
    ~TRPTablePrintInfo() override;

    TRPTableItemInfo& Table;
    // Heading rows repeated on every part: none when a merged cell
    // crosses their end.
    int32_t PrintedHeadingRowCount = 0;

    void LayOut(int32_t Width, const TRPScreenDeviceInfo& Sad, gui::TCanvas* Canvas) override;
    bool InitSplit() override;
    bool CanSplitFirst(int32_t Y) override;
    // Raises ERichPaneError "Internal printing error" before InitSplit.
    bool SplitAt(int32_t Y) override;
    // A row after the first below the heading starts a new page.
    bool HasRowPageBreaks() const;
    TRPTablePrintPart* GetPart(int32_t Index) const {
        return static_cast<TRPTablePrintPart*>(PartsList.GetItem(Index));
    }
    // The printed layout (device pixels from the table's top-left).
    const TRPTableItemFormattingInfo& GetLayout() const { return layout_; }
    TCellPtblRPData* GetCellData(int32_t Row, int32_t Col) const;

    // The footnote references in what part Part shows of the cells (the
    // whole table for a Part outside the parts; heading rows only in the
    // first part), nested tables whole.
    void CollectFootnotes(int32_t Part, TRPFootnoteRefs& Refs) const;

    // For a part that begins inside a cut row: each cell of that row in
    // the table item ItemNo of RPData that goes on in this part records a
    // soft page break where its printable copy was cut.
    void AssignSplitCellsPageBreak(int32_t Part, TCustomRPFormattedData& RPData, int32_t ItemNo);

    // Draws a part (the whole table for a Part outside the parts) with its
    // top-left at X, Y for Owner, the document the table is printed in.
    void DrawPart(gui::TCanvas& Canvas, int32_t X, int32_t Y, int32_t Part, TRPColorMode ColorMode,
                  bool Preview, TCustomPrintableRPData& Owner);
    // Paints the table's background (screen pixels) into Bitmap, whose
    // top-left lies at the device position X, Y of the part being drawn.
    void DrawOwnBackground(gui::TBitmap& Bitmap, int32_t X, int32_t Y, TRPColorMode ColorMode);

private:
    int32_t Scale(int32_t Value) const { return RPScreenToDeviceY(Value, sad_); }
    int32_t GroupEnd(int32_t Row) const;
    int32_t BoxHeight(int32_t First, int32_t Last) const;
    int32_t CellHeight(const TRPTableCellData& Cell, const TCellPtblRPData& Data) const;
    void RowHeights();
    bool CellsCanStart(int32_t Row, int32_t Room) const;
    // Gives the row's cells their page Page with Room for content; True
    // when a cell goes on after it. Height: the tallest content there.
    bool PaginateRow(int32_t Row, int32_t Page, int32_t Room, int32_t& Height);
    std::unique_ptr<TRPTablePrintPart> BuildPart(int32_t Row, int32_t CellPage, int32_t Room);
    void DrawCell(gui::TCanvas& Canvas, int32_t Row, int32_t Col, const gui::TRect& Box,
                  int32_t CellPage, TRPColorMode ColorMode, bool Preview,
                  TCustomPrintableRPData& Owner);
    // A table's or cell's colour and picture over Box, the picture scaled
    // to the device; a transparent one on no colour shows what Owner
    // paints under it (Mode 1: the table's own background too).
    void PrintBackground(gui::TCanvas& Canvas, const TRPBackground* Background, gui::TColor Color,
                         const gui::TRect& Box, TRPColorMode ColorMode,
                         TCustomPrintableRPData& Owner, int32_t Mode);

    TRPStyle* style_;
    TCustomPrintableRPData* page_;
    TRPScreenDeviceInfo sad_;
    TRPTableItemFormattingInfo layout_;
    gui::TRect frame_; // the part being drawn, in the canvas's device pixels
    std::vector<std::unique_ptr<TCellPtblRPData>> cells_; // row * columns + column
    bool canSplit_ = false;
};

// Lets tables print through TRPTablePrintInfo.
void RPInstallTablePrinting();

} // namespace richtext
