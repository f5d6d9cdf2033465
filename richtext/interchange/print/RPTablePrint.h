// A table printed over pages: laid out for the printer with a printable
// copy of every cell, cut into parts page by page. Each part repeats the
// heading rows, then holds whole rows (rows joined by merged cells stay
// together) and may end in rows cut by the page bottom: a row, or rows
// joined by merged cells, whose cells go on over the next pages; a row
// marked to start a new page begins a new part. A row group that does not
// fit on a page of its own is cut over pages even where rows may not be
// split, so cutting always ends and nothing is clipped away.
#pragma once

#include "richtext/interchange/print/RPMultiPagePtblRPData.h"
#include "richtext/table/RPTableInfo.h"
#include "richtext/table/RPTablePrintItem.h"

#include <memory>
#include <vector>

namespace richtext {

class TRPTableItemInfo;
class TRPTableCellData;
class TRPTablePrintInfo;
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

// A cell of rows cut by page breaks: its printable copy's next page, and
// where its box begins below the top of the rows on that page (a cell
// lower in the rows may begin on a later page).
struct TRPTableCutCell {
    int32_t Row = 0;
    int32_t Col = 0;
    int32_t Page = 0;
    int32_t Offset = 0;
};

// One cell as a cut band shows it: that page of it in a box Offset below
// the band's top, Height high.
struct TRPTablePrintedCell : TRPTableCutCell {
    int32_t Height = 0;
};

// Rows of a part: whole rows First..Last whose first box starts at Y from
// the part's top and is Height high, or (Cut) rows First..Last cut by page
// breaks, showing Cells.
struct TRPTablePrintBand {
    int32_t First = 0;
    int32_t Last = 0;
    int32_t Y = 0;
    int32_t Height = 0;
    bool Cut = false;
    std::vector<TRPTablePrintedCell> Cells;
};

class TRPTablePrintPart : public TRPTablePrintedPart {
public:
    explicit TRPTablePrintPart(const TRPTablePrintInfo& AOwner) : Owner(AOwner) {}
    const TRPTablePrintInfo& Owner;
    std::vector<TRPTablePrintBand> Bands;
    // Where the part begins and where the next one goes on: a row and,
    // inside rows cut by a page break, the cells still to print (empty:
    // the row begins whole).
    int32_t StartRow = 0;
    std::vector<TRPTableCutCell> StartCut;
    int32_t NextRow = 0;
    std::vector<TRPTableCutCell> NextCut;
    int32_t GetPartStart() const override { return StartRow; }
    // Cells cut on an earlier page go on in this part.
    bool HasSplitCells() const override;
    int32_t FirstRow() const override { return StartRow; }
    int32_t LastRow() const override;
    bool WriteCellContent(int32_t Row, int32_t Col, rtl::TStream& Stream) const override;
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
    // Measures again the note labels in every cell, once each page's note
    // numbers are known, and realigns the cells' lines.
    void RemeasureNoteLabels();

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
    // A cell whose best height is its height, whatever it holds.
    bool KeepsBestHeight(const TRPTableCellData& Cell) const;
    int32_t CellHeight(const TRPTableCellData& Cell, const TCellPtblRPData& Data) const;
    void RowHeights();
    bool CellsCanStart(int32_t Row, int32_t Room) const;
    // The cells of rows First..Last, each to begin at its place in them.
    std::vector<TRPTableCutCell> CutFrom(int32_t First, int32_t Last) const;
    // The band of cut rows from Y with Room left on the page: each cell of
    // Cut gets its next page in the room below its place (a cell whose place
    // lies below the page waits for the next one). Cut keeps the cells that
    // go on, placed for the next page.
    TRPTablePrintBand CutBand(int32_t First, int32_t Last, std::vector<TRPTableCutCell>& Cut,
                              int32_t Y, int32_t Room);
    std::unique_ptr<TRPTablePrintPart>
    BuildPart(int32_t Row, const std::vector<TRPTableCutCell>& Cut, int32_t Room);
    // The part to build next: where it begins, nothing placed yet.
    void AddPlaceholder(int32_t Row, const std::vector<TRPTableCutCell>& Cut);
    // CellPage: the page of the cell's printable copy shown (-1: all of it).
    void DrawCell(gui::TCanvas& Canvas, int32_t Row, int32_t Col, const gui::TRect& Box,
                  int32_t CellPage, TRPColorMode ColorMode, bool Preview,
                  TCustomPrintableRPData& Owner);
    int32_t CellBoxWidth(int32_t Col, int32_t ColSpan) const;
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
