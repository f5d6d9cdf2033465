// A table as HTML and as plain text. HTML: one table element with
// attributes (classic) or a style attribute (CSS), a row element per row
// and a cell element per cell that starts at a slot, merged cells with
// colspan and rowspan, each cell's content written by its own document
// through the same writer. Every file name goes into attributes and
// url('...') encoded. Text: the cells' texts joined by the table's
// separators.
#include "platform/rtl/SysUtils.h"
#include "richtext/model/RPPrintServices.h"
#include "richtext/model/RPUni.h"
#include "richtext/table/RPTableItem.h"
#include <algorithm>

namespace richtext {

namespace {

// An unlisted value gives an empty name, which Attr turns into no attribute at all. A cell with
// such a value therefore follows the valign of its row element.
std::string VAlignName(TRPCellVAlign Value) {
    switch (Value) {
    case rpcTop:
        return "top";
    case rpcMiddle:
        return "middle";
    case rpcBottom:
        return "bottom";
    default:
        return {};
    }
}

// An HTML length: empty for 0, pixels, or a percentage (quoted for
// attributes).
std::string HTMLLength(int32_t Value, bool ForAttribute) {
    // Zero means that no size was chosen, and the empty result makes the callers leave the width
    // or height out.
    if (Value == 0) return {};
    if (Value > 0) return rtl::IntToStr(Value);
    // Negative values hold a percentage, limited to 100: -50 gives 50% and -150 gives 100%.
    const std::string pct = rtl::IntToStr(-static_cast<int64_t>(std::max(Value, -100))) + "%";
    return ForAttribute ? "\"" + pct + "\"" : pct;
}

// Writes one table in a single pass. It keeps references to the caller's stream, path, prefix,
// image counter and bullets, so it must not outlive the call that made it.
class TRPTableHTMLWriter {
public:
    TRPTableHTMLWriter(TRPTableItemInfo& Table, rtl::TStream& Stream, TCustomRPData& RPData,
                       int32_t ItemNo, const std::string& Path, const std::string& ImagesPrefix,
                       int32_t& ImageCounter, gui::TColor FallbackColor, TRPSaveOptions Options,
                       bool UseCSS, TRPHTMLBulletInfos& Bullets)
        : t_(Table), stream_(Stream), data_(RPData), itemNo_(ItemNo), path_(Path),
          imagesPrefix_(ImagesPrefix), imageCounter_(ImageCounter), fallback_(FallbackColor),
          options_(Options), css_(UseCSS),
          styleMode_(UseCSS || Options.Contains(rpsoForceNonTextCSS)), bullets_(Bullets) {}

    void Write();

private:
    std::string Attr(std::string_view Name, const std::string& Value,
                     std::string_view Default = {}) const;
    std::string BorderColorAttrs() const;
    std::string BackgroundAttrs(const TRPBackground* Background, gui::TColor Color,
                                gui::TColor Omitted, TCustomRPData& Document, int32_t ItemNo,
                                const std::string& FileName);
    // Returns the encoded location of a background picture, or an empty string when there is
    // nothing to refer to. The callers test for empty before they write a background.
    std::string ImageFile(const TRPBackground& Background, gui::TColor Color,
                          TCustomRPData& Document, int32_t ItemNo, const std::string& FileName);
    std::string TableStyleAttr();
    std::string CellBorderCSS(const TRPTableCellData* Cell) const;
    std::string CellStyleAttr(TRPTableCellData& Cell);
    void WriteCell(TRPTableCellData& Cell);
    static std::string StyleAttr(const std::string& Declarations) {
        return Declarations.empty() ? std::string() : " style=\"" + Declarations + "\"";
    }

    TRPTableItemInfo& t_;
    rtl::TStream& stream_;
    TCustomRPData& data_;
    // Goes with the table's own background picture. Cell pictures are handled with the cell as the
    // document and -1 in this place.
    const int32_t itemNo_;
    const std::string& path_;
    const std::string& imagesPrefix_;
    // One counter runs through the table's background, the cell backgrounds and, through the save
    // arguments, the pictures inside the cells.
    int32_t& imageCounter_;
    // Stands in for the colour behind a picture when the table or cell has none of its own.
    const gui::TColor fallback_;
    const TRPSaveOptions options_;
    const bool css_;
    // True in CSS mode, and in classic mode when rpsoForceNonTextCSS is set. In the second case
    // style attributes are written beside the classic attributes, so code that must not say a
    // thing twice tests css_ instead.
    const bool styleMode_;
    TRPHTMLBulletInfos& bullets_;
    // Set at the start of Write and read by TableStyleAttr, so the style must be built after that
    // step.
    int32_t spacing_ = 0;
};

// Returns the attribute with a leading space, so that results can be joined straight after a tag
// name or after one another.
std::string TRPTableHTMLWriter::Attr(std::string_view Name, const std::string& Value,
                                     std::string_view Default) const {
    // An attribute is dropped only when its value is empty or equals the given default. A colspan
    // of 1 vanishes because 1 is passed as its default, while a cellpadding of 0 is still written
    // because no default is given there.
    if (Value.empty() || Value == Default) return {};
    std::string attr(" ");
    attr.append(Name).append("=").append(RPHTMLStrAttrValue(Value, options_));
    return attr;
}

std::string TRPTableHTMLWriter::BorderColorAttrs() const {
    auto color = [](gui::TColor c) { return RPColorToHTML(c, true); };
    // Only the styles that carry their own colours yield attributes. Raised and lowered differ
    // just in which of the two colours is named light and which dark.
    switch (t_.BorderStyle) {
    case rptbColor:
        return Attr("bordercolor", color(t_.BorderColor));
    case rptbRaisedColor:
        return Attr("bordercolorlight", color(t_.BorderLightColor)) +
               Attr("bordercolordark", color(t_.BorderColor));
    case rptbLoweredColor:
        return Attr("bordercolorlight", color(t_.BorderColor)) +
               Attr("bordercolordark", color(t_.BorderLightColor));
    default:
        return {};
    }
}

// Finds or creates the picture's location through RPHTMLImageLocation and encodes it for HTML.
// Each background reaches this method by one route only: BackgroundAttrs in classic mode, the
// style builders in CSS mode.
std::string TRPTableHTMLWriter::ImageFile(const TRPBackground& Background, gui::TColor Color,
                                          TCustomRPData& Document, int32_t ItemNo,
                                          const std::string& FileName) {
    const gui::TGraphic* image = Background.GetImage();
    if (!image || image->Empty()) return {};
    // A picture may leave parts of its area uncovered, so a real colour is handed on in place of
    // clNone.
    if (Color == gui::clNone) Color = fallback_;
    const std::string location = RPHTMLImageLocation(Document, ItemNo, image, FileName, path_,
                                                     imagesPrefix_, imageCounter_, Color, options_);
    const TRPStyle* style = data_.GetRPStyle();
    // An empty location is passed back as it is, so that the callers' empty test still works.
    // Without a style the code page falls back to 0.
    return location.empty() ? location
                            : RPPathToHTML(location, options_, style ? style->DefCodePage : 0);
}

std::string TRPTableHTMLWriter::BackgroundAttrs(const TRPBackground* Background, gui::TColor Color,
                                                gui::TColor Omitted, TCustomRPData& Document,
                                                int32_t ItemNo, const std::string& FileName) {
    // In CSS mode the colour and picture belong to the style attribute. Leaving before ImageFile
    // is called also keeps the picture from being processed twice.
    if (css_) return {};
    std::string out;
    // Omitted is the colour that already shows without an attribute. Cells pass the table's
    // colour, so a cell of the same colour writes no bgcolor; the table passes clNone and so omits
    // nothing more.
    if (Color != gui::clNone && Color != Omitted)
        out += Attr("bgcolor", RPColorToHTML(Color, true));
    if (Background)
        if (const std::string file = ImageFile(*Background, Color, Document, ItemNo, FileName);
            !file.empty())
            out += " background=\"" + RPEscapeHTMLAttr(file) + "\"";
    return out;
}

// Collects the declarations in a fixed order, because a later CSS declaration overrides an earlier
// one for the same side. The result is empty outside style mode or when nothing was added.
std::string TRPTableHTMLWriter::TableStyleAttr() {
    if (!styleMode_) return {};
    std::string list;
    auto add = [&](const std::string& d) { list = RPAppendWithSpace(list, d); };
    const std::string dark = RPColorToHTML(t_.BorderColor, false);
    const std::string light = RPColorToHTML(t_.BorderLightColor, false);
    // This hides the table's own frame even when Write has put a border of 1 into the tag for the
    // sake of the cells.
    if (t_.BorderWidth <= 0) {
        add("border-width: 0px;");
    } else {
        switch (t_.BorderStyle) {
        case rptbLowered:
            add("border-style: inset;");
            break;
        case rptbColor:
            // In classic mode BorderColorAttrs has already written this colour as bordercolor.
            if (css_) add("border-color: " + dark + "; border-style: solid;");
            break;
        case rptbRaisedColor:
            // CSS takes the four colours in the order top, right, bottom, left. A raised frame is
            // therefore light at the top and left and dark at the right and bottom; the lowered
            // one swaps the two.
            add("border-color: " + light + " " + dark + " " + dark + " " + light +
                "; border-style: solid;");
            break;
        case rptbLoweredColor:
            add("border-color: " + dark + " " + light + " " + light + " " + dark +
                "; border-style: solid;");
            break;
        default:
            break;
        }
    }
    // Written in classic style mode too, since the background attribute can name a picture but
    // can't place it or stop it from tiling.
    const TRPItemBackgroundStyle bs = t_.GetBackgroundStyle();
    if (bs == rpbsStretched || bs == rpbsCentered)
        add("background-position: center center; background-repeat: no-repeat;");
    // Only CSS mode names the picture here; in classic mode the background attribute has done so.
    if (css_ && t_.Background)
        if (const std::string file =
                ImageFile(*t_.Background, t_.Color, data_, itemNo_, t_.BackgroundImageFileName);
            !file.empty())
            add("background-image: url('" + file + "');");
    if (t_.Color != gui::clNone) add("background-color: " + RPColorToHTML(t_.Color, false) + ";");
    // A negative average of the two cell spacings is expressed as collapsed borders.
    if (spacing_ < 0) add("border-collapse: collapse;");
    // Hidden sides must come after border-style, which sets all four sides and would bring them
    // back if it came later. Without a border there is nothing to hide.
    if (t_.BorderWidth > 0) {
        const TRPBooleanRect& v = *t_.VisibleBorders;
        if (!v.Top) add("border-top: none;");
        if (!v.Right) add("border-right: none;");
        if (!v.Bottom) add("border-bottom: none;");
        if (!v.Left) add("border-left: none;");
    }
    return StyleAttr(list);
}

// Builds the border part of a cell's style. Each of the two colours falls back on its own to the
// table's cell border colour, so a cell may override just one of them.
std::string TRPTableHTMLWriter::CellBorderCSS(const TRPTableCellData* Cell) const {
    const gui::TColor darkColor =
        Cell && Cell->BorderColor != gui::clNone ? Cell->BorderColor : t_.CellBorderColor;
    const gui::TColor lightColor = Cell && Cell->BorderLightColor != gui::clNone
                                       ? Cell->BorderLightColor
                                       : t_.CellBorderLightColor;
    const std::string dark = RPColorToHTML(darkColor, false);
    const std::string light = RPColorToHTML(lightColor, false);
    const int32_t tw = t_.BorderWidth, cw = t_.CellBorderWidth;
    std::string list;
    auto add = [&](const std::string& d) { list = RPAppendWithSpace(list, d); };
    // The width is left out where the table's border attribute already gives the cells the right
    // one: both widths 0, both 1, or a cell border of 1 inside a thicker frame. With 2 and 2, or 0
    // for the table and 1 for the cells, it is written.
    if (!((tw == cw && tw <= 1) || (cw == 1 && tw > 1)))
        add("border-width : " + rtl::IntToStr(cw) + "px;");
    // Without a cell border, style and colours would have no effect, so only the width part is
    // returned.
    if (cw <= 0) return list;
    const bool sameAsTable =
        darkColor == t_.BorderColor && lightColor == t_.BorderLightColor &&
        (t_.BorderStyle == rptbRaisedColor || t_.BorderStyle == rptbLoweredColor);
    switch (t_.CellBorderStyle) {
    case rptbRaised:
        add("border-style: outset;");
        break;
    case rptbLowered:
        add("border-style: inset;");
        break;
    case rptbColor:
        add("border-color: " + dark + "; border-style: solid;");
        break;
    case rptbRaisedColor:
        // Same order as for the table: top, right, bottom, left.
        add("border-color : " + light + " " + dark + " " + dark + " " + light +
            "; border-style: solid;");
        break;
    case rptbLoweredColor:
        if (!sameAsTable)
            add("border-color : " + dark + " " + light + " " + light + " " + dark +
                "; border-style: solid;");
        break;
    }
    return list;
}

// Builds the cell's style attribute: borders first, then picture, hidden sides and colour. The
// hidden sides rely on the border style standing before them.
std::string TRPTableHTMLWriter::CellStyleAttr(TRPTableCellData& Cell) {
    if (!styleMode_) return {};
    std::string list = CellBorderCSS(&Cell);
    auto add = [&](const std::string& d) { list = RPAppendWithSpace(list, d); };
    if (Cell.Background && Cell.GetBackgroundImage()) {
        const TRPItemBackgroundStyle own = Cell.GetBackgroundStyle();
        const TRPItemBackgroundStyle table = t_.GetBackgroundStyle();
        // The cell's own stretched or centred style wins. Tiling from the top left is spelled out
        // only when the table's style is stretched or centred; otherwise nothing is needed, as
        // browsers tile that way by default.
        if (own == rpbsStretched || own == rpbsCentered)
            add("background-position: center center; background-repeat: no-repeat;");
        else if (table == rpbsStretched || table == rpbsCentered)
            add("background-position: left top; background-repeat: repeat;");
        if (css_)
            if (const std::string file =
                    ImageFile(*Cell.Background, Cell.Color, Cell, -1, Cell.BackgroundImageFileName);
                !file.empty())
                add("background-image: url('" + file + "');");
    }
    // As with the table, none for a side must follow the border-style that covers all sides.
    if (t_.CellBorderWidth > 0) {
        const TRPBooleanRect& v = *Cell.VisibleBorders;
        if (!v.Top) add("border-top: none;");
        if (!v.Right) add("border-right: none;");
        if (!v.Bottom) add("border-bottom: none;");
        if (!v.Left) add("border-left: none;");
    }
    // A cell without a background colour lets the table's colour show through, so an equal colour
    // need not be repeated.
    if (Cell.Color != t_.Color && Cell.Color != gui::clNone)
        add("background-color: " + RPColorToHTML(Cell.Color, false) + ";");
    if (css_ && options_.Contains(rpsoXHTML)) {
        if (const std::string w = HTMLLength(Cell.BestWidth, false); !w.empty())
            add("width: " + w + ";");
        if (const std::string h = HTMLLength(Cell.BestHeight, false); !h.empty())
            add("height: " + h + ";");
    }
    return StyleAttr(list);
}

// Writes the opening tag, then either a line break or the cell document's own output, then the
// closing tag. A nested table is written through the same route when the cell saves its items.
void TRPTableHTMLWriter::WriteCell(TRPTableCellData& Cell) {
    std::string start = "<td" + Attr("colspan", rtl::IntToStr(Cell.ColSpan), "1") +
                        Attr("rowspan", rtl::IntToStr(Cell.RowSpan), "1");
    // The opposite of the condition in CellStyleAttr, so the size goes either into attributes or
    // into the style, not into both.
    if (!(css_ && options_.Contains(rpsoXHTML)))
        start += Attr("width", HTMLLength(Cell.BestWidth, true)) +
                 Attr("height", HTMLLength(Cell.BestHeight, true));
    start += Attr("valign", VAlignName(Cell.VAlign));
    start += BackgroundAttrs(Cell.Background.get(), Cell.Color, t_.Color, Cell, -1,
                             Cell.BackgroundImageFileName);
    start += CellStyleAttr(Cell) + ">";
    RPStreamWrite(stream_, start);
    // The line break keeps the cell element from being empty.
    if (!Cell.HasContent(true)) {
        RPStreamWriteLn(stream_, "<br" + RPHTMLTagEnd(options_) + ">");
    } else {
        TRPHTMLSaveArgs args;
        args.Path = path_;
        args.ImagesPrefix = imagesPrefix_;
        // The options are adjusted on the copy in args, so that options_ stays unchanged for the
        // cells that follow. The cell supplies only the middle part, because the surrounding page
        // is already being written.
        args.Options = options_;
        args.Options.Include(rpsoMiddleOnly);
        args.Options.Exclude(rpsoFirstOnly);
        args.Options.Exclude(rpsoLastOnly);
        args.Color = Cell.GetColor();
        // The counter and the bullet list are shared by address, so what one cell adds is seen by
        // the next one and by the caller.
        args.ImageCounter = &imageCounter_;
        args.Bullets = &bullets_;
        // Starts anew from the cell's own colour for each cell, so a change made while one cell is
        // saved doesn't reach its neighbours. It has to live until the save call below returns.
        gui::TColor current = args.Color;
        args.CurrentFileColor = &current;
        if (css_)
            Cell.SaveCSSHTMLToStream(stream_, args);
        else
            Cell.SaveHTMLToStream(stream_, args);
    }
    RPStreamWriteLn(stream_, "</td>");
}

void TRPTableHTMLWriter::Write() {
    // HTML has one cellspacing for both directions, so the two are averaged: 2 and 4 give 3. This
    // must come before TableStyleAttr, which tests the sign.
    spacing_ = static_cast<int32_t>(rtl::Round((t_.CellVSpacing + t_.CellHSpacing) / 2.0));
    // A border of 0 in the tag would also take away the cell borders. With a table border of 0 and
    // a cell border of 1 in style mode the tag says 1, TableStyleAttr sets the frame to 0px and
    // CellBorderCSS gives the cell 1px.
    const int32_t border =
        styleMode_ && t_.BorderWidth <= 0 && t_.CellBorderWidth != 0 ? 1 : t_.BorderWidth;
    std::string start = "<table" + Attr("width", HTMLLength(t_.BestWidth, true)) +
                        " border=" + RPHTMLIntAttrValue(border, options_) +
                        Attr("cellpadding", rtl::IntToStr(t_.CellVPadding));
    if (!css_) start += BorderColorAttrs();
    start += Attr("cellspacing", rtl::IntToStr(spacing_));
    start += BackgroundAttrs(t_.Background.get(), t_.Color, gui::clNone, data_, itemNo_,
                             t_.BackgroundImageFileName);
    start += TableStyleAttr() + ">";
    RPStreamWriteLn(stream_, start);
    for (int32_t r = 0; r < t_.GetRowCount(); ++r) {
        const TRPTableRow& row = *t_.Rows->GetRow(r);
        // The row element is written even if no cell starts in the row, since the rowspan of cells
        // above counts on it.
        RPStreamWriteLn(stream_, "<tr" + Attr("valign", VAlignName(row.VAlign)) + ">");
        // A null slot is covered by a merged cell, whose colspan and rowspan already account for
        // it.
        for (int32_t c = 0; c < row.Count(); ++c)
            if (TRPTableCellData* cell = row.GetCell(c)) WriteCell(*cell);
        RPStreamWriteLn(stream_, "</tr>");
    }
    RPStreamWriteLn(stream_, "</table>");
}

} // namespace

void TRPTableItemInfo::SaveToHTML(rtl::TStream& Stream, TCustomRPData& RPData, int32_t ItemNo,
                                  const std::string& Path, const std::string& ImagesPrefix,
                                  int32_t& ImageCounter, gui::TColor CurrentFileColor,
                                  TRPSaveOptions SaveOptions, bool UseCSS,
                                  TRPHTMLBulletInfos& Bullets) {
    // The writer is a temporary that lives for this statement only, so the references it holds
    // stay valid throughout.
    TRPTableHTMLWriter(*this, Stream, RPData, ItemNo, Path, ImagesPrefix, ImageCounter,
                       CurrentFileColor, SaveOptions, UseCSS, Bullets)
        .Write();
}

std::string TRPTableItemInfo::AsText(int32_t LineWidth, TCustomRPData* RPData, bool Unicode) {
    return CellsAsText({0, 0, GetRowCount(), GetColCount()}, LineWidth, RPData, Unicode);
}

std::string TRPTableItemInfo::SelectedPartAsText(int32_t LineWidth, TCustomRPData* RPData,
                                                 bool Unicode) {
    TRPCellRect rect;
    // Without a selection the result is empty, with no separators either.
    if (!GetNormalizedSelectionBounds(false, rect)) return {};
    return CellsAsText(rect, LineWidth, RPData, Unicode);
}

// Expects a rectangle that lies inside the grid. All output is gathered in one memory stream and
// returned as its bytes.
std::string TRPTableItemInfo::CellsAsText(const TRPCellRect& Rect, int32_t LineWidth,
                                          TCustomRPData* RPData, bool Unicode) {
    const TRPStyle* style = RPData ? RPData->GetRPStyle() : nullptr;
    const int32_t codePage = style ? style->DefCodePage : 0;
    // The separators share a stream with the cell texts, so they are converted whenever the cells
    // are asked for Unicode text. Without a document or style, code page 0 is used.
    const std::string rowSeparator =
        Unicode ? RPAnsiToUnicode(codePage, TextRowSeparator) : TextRowSeparator;
    const std::string colSeparator =
        Unicode ? RPAnsiToUnicode(codePage, TextColSeparator) : TextColSeparator;
    rtl::TMemoryStream out;
    for (int32_t r = Rect.Row; r < Rect.Row + Rect.RowCount; ++r) {
        const TRPTableRow& row = *Rows->GetRow(r);
        for (int32_t c = Rect.Col; c < Rect.Col + Rect.ColCount; ++c) {
            if (TRPTableCellData* cell = row.GetCell(c))
                cell->SaveTextToStream({}, out, LineWidth, false, false, Unicode, false);
            // Written for covered slots as well, so that later columns keep their place. A row
            // whose first cell A spans two columns gives A, a column separator and the row
            // separator.
            if (c + 1 < Rect.Col + Rect.ColCount) RPStreamWrite(out, colSeparator);
        }
        // Follows each row, the last one included.
        RPStreamWrite(out, rowSeparator);
    }
    return out.DataString();
}

} // namespace richtext
