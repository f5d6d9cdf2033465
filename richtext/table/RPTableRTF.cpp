// A table as RTF: one row definition per row (spacing, padding, width,
// borders, the cells' merge words, widths, borders, shading and
// alignment, and the right edge of every cell), then the cells' contents,
// each written by the cell's own document one nesting level deeper. A
// table inside a cell writes its cells' contents first and its row
// definition after them in the ignorable nested-table properties group,
// so that a reader that knows no nested tables still reads every text.
// The selected cells are written the same way, as a table of their own.
#include "platform/gui/Bitmap.h"
#include "platform/rtl/SysUtils.h"
#include "richtext/model/RPDocParams.h"
#include "richtext/model/RPPrintServices.h"
#include "richtext/table/RPTableItem.h"
#include "richtext/table/RPTableLayout.h"

#include <algorithm>

namespace richtext {

namespace {

std::string Int(int64_t Value) {
    return rtl::IntToStr(Value);
}

// Sizes stay floating point until this last step, so that a sum or a half is rounded once and not
// term by term.
int64_t R(double Value) {
    return rtl::Round(Value);
}

// A cell as the written block holds it: its first and last row and
// column cut to the block.
struct TBlockCell {
    TRPTableCellData* Cell = nullptr;
    int32_t Row = 0, Col = 0, LastRow = 0, LastCol = 0;
};

// Writes one block of cells, row by row. An object serves a single Write call and keeps references
// to the table, stream, document and colour list, which must outlive it. RowDefinition and
// CellContents walk the same block cells through BlockCell, so each row gets as many cell
// definitions as cell ends.
class TRPTableRTFWriter {
public:
    TRPTableRTFWriter(TRPTableItemInfo& Table, rtl::TStream& Stream, TCustomRPData& RPData,
                      int32_t ItemNo, int32_t Level, const TRPColorList& Colors,
                      TRPRTFSaveArgs CellArgs, const TRPCellRect& Block)
        : t_(Table), stream_(Stream), data_(RPData), itemNo_(ItemNo), level_(Level),
          colors_(Colors), cellArgs_(std::move(CellArgs)), block_(Block) {}

    void Write();

private:
    void W(std::string_view S) { RPStreamWrite(stream_, S); }
    // The colour should already be in the list: FillRTFTables gathers the table's and cells'
    // colours, and has to run on the same list before the table is written.
    int32_t ColorIndex(gui::TColor Color) const { return colors_.IndexOf(Color); }
    // The cell covering the slot; none for a slot no cell covers.
    TBlockCell BlockCell(int32_t Row, int32_t Col) const;
    int32_t FirstRow() const { return block_.Row; }
    int32_t LastRow() const { return block_.Row + block_.RowCount - 1; }
    int32_t LastCol() const { return block_.Col + block_.ColCount - 1; }
    void RowDefinition(int32_t Row);
    void CellDefinition(int32_t Row, const TBlockCell& Cell);
    void CellContents(int32_t Row);
    void Borders(TRPTableBorderStyle Style, int32_t Width, gui::TColor Color,
                 gui::TColor LightColor, const TRPBooleanRect* Visible, std::string_view Prefix);
    std::string BorderWord(TRPTableBorderStyle Style, int64_t Width, gui::TColor Color) const;
    bool Nested() const { return level_ > 0; }
    // The right edge of a cell ending in the column, in pixels.
    double Edge(int32_t LastCol) const;
    double BlockShift() const;
    double PageFitScale() const;

    TRPTableItemInfo& t_;
    rtl::TStream& stream_;
    TCustomRPData& data_;
    const int32_t itemNo_;
    const int32_t level_;
    const TRPColorList& colors_;
    TRPRTFSaveArgs cellArgs_;
    // The rows and columns written.
    const TRPCellRect block_;
    // Initialised from the member cellArgs_, since the constructor's argument has been moved from
    // by then. Members are initialised in the order of their declaration, so cellArgs_ must stay
    // above this line and edgeTw_ below it.
    double tw_ = cellArgs_.TwipsPerPixel;
    // The twips per pixel of the cells' edges and widths.
    double edgeTw_ = tw_;
};

double TRPTableRTFWriter::Edge(int32_t LastCol) const {
    const TRPTableItemFormattingInfo& info = t_.FormattingInfo;
    // Cut to the last column the layout knows; with no columns the edge is just half the spacing.
    // A column starting at 100 and 50 wide, with a spacing of 4, ends at 152, the middle of the
    // gap to its neighbour.
    const int32_t last = std::min(LastCol, info.ColStarts.Count() - 1);
    const int32_t edge =
        last >= 0 ? info.ColStarts.GetItem(last) + info.ColWidths.GetItem(last) : 0;
    return edge + t_.CellHSpacing / 2.0;
}

// A block that starts further right is moved to the table's left edge.
double TRPTableRTFWriter::BlockShift() const {
    const TRPTableItemFormattingInfo& info = t_.FormattingInfo;
    // With column starts 5, 105 and 205, a block from column 1 is shifted by 100. A block from
    // column 0 gives 0, and so does a table with no laid-out columns, where the index becomes -1.
    const int32_t first = std::min(block_.Col, info.ColStarts.Count() - 1);
    return first > 0 ? info.ColStarts.GetItem(first) - info.ColStarts.GetItem(0) : 0;
}

// A table whose width follows the window (a percentage of it, or automatic
// and laid out wider than the page's text) is written to fit the page:
// readers place the cells by their edges, which the window's width would
// put off the paper. A nested table keeps the edges its cell gave it.
double TRPTableRTFWriter::PageFitScale() const {
    if (Nested()) return 1;
    // The table's full width is passed in unscaled twips, which is why tw_ is used here and not
    // edgeTw_, the value this result is about to change.
    return TRPTableLayout::PageFitScale(t_, Edge(t_.FormattingInfo.ColStarts.Count() - 1) * tw_,
                                        RPRTFPageTextWidth(data_));
}

std::string TRPTableRTFWriter::BorderWord(TRPTableBorderStyle Style, int64_t Width,
                                          gui::TColor Color) const {
    // The raised and lowered styles name a three-dimensional line and no colour, leaving the
    // shades to the reader. The other styles all become a single line with a colour index.
    switch (Style) {
    case rptbRaised:
        return "\\brdroutset\\brdrw" + Int(Width);
    case rptbLowered:
        return "\\brdrinset\\brdrw" + Int(Width);
    default:
        return "\\brdrs\\brdrw" + Int(Width) + "\\brdrcf" + Int(ColorIndex(Color));
    }
}

void TRPTableRTFWriter::Borders(TRPTableBorderStyle Style, int32_t Width, gui::TColor Color,
                                gui::TColor LightColor, const TRPBooleanRect* Visible,
                                std::string_view Prefix) {
    if (Width <= 0) return;
    const int64_t w = R(Width * tw_);
    gui::TColor topLeft = Color, bottomRight = Color;
    // The two-colour styles imitate light from the upper left: raised puts the light colour on the
    // left and top sides, lowered on the right and bottom. For the other styles both variables
    // keep the main colour.
    if (Style == rptbRaisedColor) {
        topLeft = LightColor;
        bottomRight = Color;
    } else if (Style == rptbLoweredColor) {
        topLeft = Color;
        bottomRight = LightColor;
    }
    // The prefix chooses whose border it is: "tr" gives \trbrdrl for the row and "cl" gives
    // \clbrdrl for a cell. A null Visible means that all four sides are drawn.
    std::string prefix("\\");
    prefix.append(Prefix);
    if (!Visible || Visible->Left) W(prefix + "brdrl" + BorderWord(Style, w, topLeft));
    if (!Visible || Visible->Top) W(prefix + "brdrt" + BorderWord(Style, w, topLeft));
    if (!Visible || Visible->Right) W(prefix + "brdrr" + BorderWord(Style, w, bottomRight));
    if (!Visible || Visible->Bottom) W(prefix + "brdrb" + BorderWord(Style, w, bottomRight));
}

// A cell that reaches beyond the block is treated as if it began and ended at the block's edge. A
// cell over rows 1 to 4 in a block of rows 2 to 3 gets Row 2 and LastRow 3, so its text and the
// start of its merge are written in row 2 and not lost with row 1.
TBlockCell TRPTableRTFWriter::BlockCell(int32_t Row, int32_t Col) const {
    TBlockCell b;
    int32_t cr = 0, cc = 0;
    b.Cell = t_.Rows->GetCoveringCell(Row, Col, cr, cc);
    if (!b.Cell) return b;
    b.Row = std::max(cr, FirstRow());
    b.Col = std::max(cc, block_.Col);
    b.LastRow = std::min(cr + b.Cell->RowSpan - 1, LastRow());
    b.LastCol = std::min(cc + b.Cell->ColSpan - 1, LastCol());
    return b;
}

void TRPTableRTFWriter::RowDefinition(int32_t Row) {
    // RTF aligns a table row by row, so the alignment of the paragraph that holds the table is
    // repeated in each definition. Left and other alignments add no word.
    std::string align;
    if (const TRPStyle* style = data_.GetRPStyle()) {
        const TRPAlignment a =
            style->GetParaStyles().GetItem(data_.GetItemPara(itemNo_))->Alignment;
        if (a == rpaRight) align = "\\trqr";
        if (a == rpaCenter) align = "\\trqc";
    }
    // \trgaph is half the distance between the texts of neighbouring cells. Padding 5, border 1
    // and spacing 2 at 15 twips per pixel give (6 * 2 + 2) * 15 / 2 = 105. The nesting word counts
    // from 1, so level 0 writes \itap1.
    W("\\trowd" + align + "\\trgaph" +
      Int(R(((t_.CellHPadding + t_.CellBorderWidth) * 2 + t_.CellHSpacing) * tw_ / 2)) +
      "\\trleft0\\itap" + Int(level_ + 1));
    // Row is the table's own index, not the block's, so a selection that starts below the heading
    // rows marks none of its rows as a heading.
    if (Row < t_.HeadingRowCount) W("\\trhdr");
    if (const int32_t h = t_.Rows->GetRow(Row)->GetMaxBestHeight(); h > 0)
        W("\\trrh" + Int(R(h * tw_)));
    const std::string hp = Int(R(t_.CellHPadding * tw_)), vp = Int(R(t_.CellVPadding * tw_));
    W("\\trpaddl" + hp + "\\trpaddt" + vp + "\\trpaddr" + hp + "\\trpaddb" + vp +
      "\\trpaddfl3\\trpaddft3\\trpaddfr3\\trpaddfb3");
    // Each side of a cell carries half the spacing, and the halves of two neighbours add up to the
    // whole.
    const std::string hs = Int(R(t_.CellHSpacing * tw_ / 2));
    W("\\trspdl" + hs + "\\trspdr" + hs + "\\trspdfl3\\trspdfr3");
    // The block's first and last rows use the spacing to the outer border on their outer side,
    // even when the block starts or ends in the middle of the table.
    const int32_t top = Row == FirstRow() ? t_.BorderVSpacing : t_.CellVSpacing;
    const int32_t bottom = Row == LastRow() ? t_.BorderVSpacing : t_.CellVSpacing;
    W("\\trspdt" + Int(R(top * tw_ / 2)) + "\\trspdft3\\trspdb" + Int(R(bottom * tw_ / 2)) +
      "\\trspdfb3");
    // BestWidth holds pixels when positive, a percentage when negative and automatic width at 0.
    // Pixels get the border of both sides added; percentages are written in fiftieths, so -50
    // becomes 2500, and anything below -100 is cut to 5000.
    if (t_.BestWidth > 0)
        W("\\trwWidth" + Int(R((t_.BestWidth + 2 * t_.BorderWidth) * tw_)) + "\\trftsWidth3");
    else if (t_.BestWidth < 0)
        W("\\trwWidth" + Int(-static_cast<int64_t>(std::max(t_.BestWidth, -100)) * 50) +
          "\\trftsWidth2");
    else
        W(std::string("\\trftsWidth1") +
          (t_.Options.Contains(rptoRTFAllowAutofit) ? "\\trautofit1" : ""));
    if (!t_.PrintOptions.Contains(rptoRowsSplit)) W("\\trkeep\\trkeepfollow");
    if (Row == LastRow() && !Nested()) W("\\lastrow");
    // The raw value travels beside the standard words, which round pixels to twips and cut
    // percentages: -150 is written above as 100 percent but stands here unchanged.
    W("\\richpanetbw" + Int(t_.BestWidth));
    Borders(t_.BorderStyle, t_.BorderWidth, t_.BorderColor, t_.BorderLightColor,
            t_.VisibleBorders.get(), "tr");
    W(data_.DoSaveRTFExtra(rp_rtfs_RowProps, &t_, Row, -1, false));
    // A cell is defined at its first column within the block, and the further columns it covers
    // are passed over. A cell merged down from an earlier row is defined again in every row it
    // covers, because RTF needs an entry for it there.
    for (int32_t c = block_.Col; c <= LastCol(); ++c)
        if (const TBlockCell cell = BlockCell(Row, c); cell.Cell && cell.Col == c)
            CellDefinition(Row, cell);
}

void TRPTableRTFWriter::CellDefinition(int32_t Row, const TBlockCell& Block) {
    const TRPTableCellData& Cell = *Block.Cell;
    // True in the first block row of the cell. Later rows are marked \clvmrg, and the wanted sizes
    // are left out there; the first row is marked \clvmgf if more rows follow.
    const bool own = Block.Row == Row;
    if (!own) W("\\clvmrg");
    if (own && Block.LastRow > Row) W("\\clvmgf");
    if (own) {
        if (Cell.BestWidth > 0)
            W(t_.Options.Contains(rptoRTFSaveCellPixelBestWidth)
                  ? "\\clwWidth" + Int(R(Cell.BestWidth * edgeTw_)) + "\\clftsWidth3"
                  : std::string("\\clwWidth0"));
        else if (Cell.BestWidth < 0)
            W("\\clwWidth" + Int(-static_cast<int64_t>(std::max(Cell.BestWidth, -100)) * 50) +
              "\\clftsWidth2");
        else
            W("\\clftsWidth1");
        W("\\richpanecbw" + Int(Cell.BestWidth) + "\\richpanecbh" + Int(Cell.BestHeight));
    }
    // A cell colour of clNone means the cell has none of its own and takes the table's. The style
    // and width always come from the table.
    Borders(t_.CellBorderStyle, t_.CellBorderWidth,
            Cell.BorderColor != gui::clNone ? Cell.BorderColor : t_.CellBorderColor,
            Cell.BorderLightColor != gui::clNone ? Cell.BorderLightColor : t_.CellBorderLightColor,
            Cell.VisibleBorders.get(), "cl");
    if (const gui::TColor color = t_.GetCellRTFColor(Cell); color != gui::clNone)
        W("\\clcbpat" + Int(ColorIndex(color)));
    const TRPCellVAlign valign = Cell.GetRealVAlign();
    if (valign == rpcMiddle) W("\\clvertalc");
    if (valign == rpcBottom) W("\\clvertalb");
    W(data_.DoSaveRTFExtra(rp_rtfs_CellProps, const_cast<TRPTableCellData*>(&Cell), Row, Block.Col,
                           false));
    // \cellx ends the cell's definition, so every other word of the cell must come before it.
    // Using the last covered column makes a cell merged across columns a single wide cell, with no
    // horizontal merge words.
    W("\\cellx" + Int(R((Edge(Block.LastCol) - BlockShift()) * edgeTw_)));
}

void TRPTableRTFWriter::CellContents(int32_t Row) {
    for (int32_t c = block_.Col; c <= LastCol(); ++c) {
        const TBlockCell cell = BlockCell(Row, c);
        // This must pass over the same slots as the loop in RowDefinition; a cell end without its
        // \cellx, or the reverse, would put the row's cells out of step.
        if (!cell.Cell || cell.Col < c) continue;
        W("{");
        if (cell.Row == Row) {
            cell.Cell->SaveRTFToStream(stream_, cellArgs_);
        } else {
            // A slot merged from above: an empty paragraph of this level.
            W("\\pard\\intbl\\itap" + Int(level_ + 1) + " ");
        }
        W(Nested() ? "\\nestcell}" : "\\cell}");
    }
}

void TRPTableRTFWriter::Write() {
    // Set before the first row, because the cell definitions read it. Edges and cell widths take
    // the scaled factor while padding, spacing and borders keep tw_: 15 twips per pixel at a scale
    // of 0.8 makes 12 for the edges.
    edgeTw_ = tw_ * PageFitScale();
    for (int32_t r = FirstRow(); r <= LastRow(); ++r) {
        if (Nested()) {
            CellContents(r);
            W("{\\*\\nesttableprops");
            RowDefinition(r);
            // The second group is for readers without nested tables: they skip the starred group
            // with the row definition and take the \par instead, so the rows do not run together.
            // Readers that know nested tables ignore it.
            W("\\nestrow}{\\nonesttables\\par}");
            continue;
        }
        W("{");
        RowDefinition(r);
        W("\\pard\\intbl\\itap1{");
        CellContents(r);
        W("}\\pard\\intbl\\itap1\\row}");
    }
    if (Nested())
        // The text after the table belongs to the cell that holds it.
        W("\\pard\\intbl\\itap" + Int(level_) + " ");
    data_.State |= rpstRTFTableRowEnded;
}

void AddBorderColors(TRPColorList& Colors, TRPTableBorderStyle Style, gui::TColor Color,
                     gui::TColor LightColor) {
    // The plain colour style needs the main colour alone. The default branch adds the light colour
    // too, since Borders uses both for the two-colour styles.
    switch (Style) {
    case rptbRaised:
    case rptbLowered:
        for (gui::TColor c : {gui::clBtnHighlight, gui::clBtnShadow, gui::clBtnFace})
            Colors.AddUnique(c);
        break;
    case rptbColor:
        Colors.AddUnique(Color);
        break;
    default:
        Colors.AddUnique(Color);
        Colors.AddUnique(LightColor);
    }
}

} // namespace

void TRPTableItemInfo::FillRTFTables(TRPColorList& ColorList, TRPIntegerList& ListOverrideCount,
                                     TCustomRPData&) {
    ColorList.AddUnique(Color);
    AddBorderColors(ColorList, BorderStyle, BorderColor, BorderLightColor);
    AddBorderColors(ColorList, CellBorderStyle, CellBorderColor, CellBorderLightColor);
    if (VRuleWidth > 0) ColorList.AddUnique(VRuleColor);
    if (HRuleWidth > 0) ColorList.AddUnique(HRuleColor);
    // Each cell adds its own colours and then has its document add what its contents need, so the
    // colours of tables nested in it can enter the same list before any index is written.
    Rows->ForEachCell([&](TRPTableCellData& cell, int32_t, int32_t) {
        for (gui::TColor color : {cell.Color, cell.BorderColor, cell.BorderLightColor})
            ColorList.AddUnique(color);
        cell.MakeRTFTables(ColorList, ListOverrideCount, false);
    });
}

void TRPTableItemInfo::SaveRTF(rtl::TStream& Stream, TCustomRPData& RPData, int32_t ItemNo,
                               int32_t Level, const TRPColorList& ColorList,
                               TRPRTFFontTable& FontTable, TRPIntegerList& ListOverrideOffsets1,
                               TRPIntegerList& ListOverrideOffsets2, double TwipsPerPixel) {
    SaveRTFCells({0, 0, GetRowCount(), GetColCount()}, Stream, RPData, ItemNo, Level, ColorList,
                 FontTable, ListOverrideOffsets1, ListOverrideOffsets2, TwipsPerPixel);
}

void TRPTableItemInfo::SaveRTFSelection(rtl::TStream& Stream, TCustomRPData& RPData, int32_t ItemNo,
                                        int32_t Level, const TRPColorList& ColorList,
                                        TRPRTFFontTable& FontTable,
                                        TRPIntegerList& ListOverrideOffsets1,
                                        TRPIntegerList& ListOverrideOffsets2,
                                        double TwipsPerPixel) {
    TRPCellRect rect{0, 0, GetRowCount(), GetColCount()};
    // The separate variable keeps the whole-table bounds intact when there is no selection to
    // report.
    if (TRPCellRect selected; GetNormalizedSelectionBounds(false, selected)) rect = selected;
    SaveRTFCells(rect, Stream, RPData, ItemNo, Level, ColorList, FontTable, ListOverrideOffsets1,
                 ListOverrideOffsets2, TwipsPerPixel);
}

void TRPTableItemInfo::SaveRTFCells(const TRPCellRect& Rect, rtl::TStream& Stream,
                                    TCustomRPData& RPData, int32_t ItemNo, int32_t Level,
                                    const TRPColorList& ColorList, TRPRTFFontTable& FontTable,
                                    TRPIntegerList& ListOverrideOffsets1,
                                    TRPIntegerList& ListOverrideOffsets2, double TwipsPerPixel) {
    if (Rows->IsEmpty() || Rect.RowCount <= 0 || Rect.ColCount <= 0) return;
    if (FormattingInfo.Width == 0) {
        // Never laid out: the cell edges come from a layout 600 pixels wide.
        gui::TBitmap surface(1, 1);
        // The bitmap merely provides a canvas to measure on, so one pixel is enough. The result
        // goes into the table's own FormattingInfo, from which Edge and BlockShift read the column
        // starts and widths.
        UpdateLayout(600, FormattingInfo, &surface.Canvas(), false, false);
    }
    TRPRTFSaveArgs args;
    // The cells' documents are written one level below the table, so a table inside a cell arrives
    // here with a Level above 0 and takes the nested form.
    args.Level = Level + 1;
    args.CompleteDocument = true;
    args.ColorList = &ColorList;
    args.FontTable = &FontTable;
    args.ListOverrideOffsets1 = &ListOverrideOffsets1;
    args.ListOverrideOffsets2 = &ListOverrideOffsets2;
    args.TwipsPerPixel = TwipsPerPixel;
    TRPTableRTFWriter(*this, Stream, RPData, ItemNo, Level, ColorList, std::move(args), Rect)
        .Write();
}

} // namespace richtext
