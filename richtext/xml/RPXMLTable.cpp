/*
 * Turns a table into attributes with nested row and cell elements, and builds a table back from
 * them. The writer leaves out values equal to a fixed default and the reader sets only what it
 * finds, so an absent attribute leaves the new table's own value in place. Reading runs in three
 * steps: Create checks the size and makes the grid, Attribute takes the table's attributes one at
 * a time, and Finish applies the collected background and fills the cells. Cell contents go
 * through the body writer and reader, which lead back here for nested tables; a per-thread counter
 * tracks that depth.
 */
#include "richtext/xml/RPXMLTable.h"

#include "richtext/model/RPFMisc.h"
#include "richtext/table/RPTableBackground.h"
#include "richtext/table/RPTableProps.h"
#include "richtext/xml/RPXMLPictures.h"
#include "richtext/xml/RPXMLValues.h"

#include "platform/rtl/SysUtils.h"

#include <algorithm>

namespace richtext {

namespace {

// The position of a name is the numeric value of its style: writing indexes by the enum and
// reading casts the found index back, so the order must stay that of TRPTableBorderStyle.
const char* const kBorderStyleNames[] = {"raised", "lowered", "color", "raisedcolor",
                                         "loweredcolor"};
// Shared by the table and its cells; the order must match TRPItemBackgroundStyle, as the found
// index is cast to it.
const char* const kBackStyleNames[] = {"color", "stretch", "tile", "center"};
// Used for rows and cells alike, but with different omitted values: a row leaves out rpcTop, a
// cell leaves out rpcVDefault.
const char* const kCellVAlignNames[] = {"top", "middle", "bottom", "default"};

// The "Options" members written as "0" when absent, then those written as
// "1" when present; "cellselect" is the inverse of rptoNoCellSelect.
const std::pair<const char*, TRPTableOption> kOptionsOnByDefault[] = {{"editing", rptoEditing},
                                                                      {"rowsizing", rptoRowSizing},
                                                                      {"colsizing", rptoColSizing},
                                                                      {"rowselect", rptoRowSelect},
                                                                      {"colselect", rptoColSelect}};
const std::pair<const char*, TRPTableOption> kOptionsOffByDefault[] = {
    {"rtfsavecellwidth", rptoRTFSaveCellPixelBestWidth},
    {"rtfallowautofit", rptoRTFAllowAutofit},
    {"hidegridlines", rptoHideGridLines},
    {"cellbelowborder", rptoCellBelowBorders},
    {"overlappingcorners", rptoOverlappingCorners},
    {"ignorecontentwidth", rptoIgnoreContentWidth},
    {"ignorecontentheight", rptoIgnoreContentHeight}};
const std::pair<const char*, TRPTablePrintOption> kPrintOnByDefault[] = {
    {"printhalftoneborders", rptoHalftoneBorders}, {"printsplitrows", rptoRowsSplit}};

// Attributes that are plain integer or colour properties, in writing order
// where they are written together.
struct TIntAttr {
    const char* Attr;
    const char* Prop;
    bool Colour;
    // The value at which the writer omits the attribute. The reader never applies it, so it must
    // equal what a newly created table starts with, or an omitted value would change on a round
    // trip.
    int64_t Default;
};

// The integer attributes are split into several lists because the writer places others between
// them, such as "borderstyle" after this one; the reader searches all the lists and does not
// depend on their order.
const TIntAttr kBorderAttrs[] = {
    {"width", "BestWidth", false, 0},
    {"bordercolor", "BorderColor", true, gui::clWindowText},
    {"borderlightcolor", "BorderLightColor", true, gui::clBtnHighlight}};
const TIntAttr kSpacingAttrs[] = {
    {"borderhspacing", "BorderHSpacing", false, 2},
    {"bordervspacing", "BorderVSpacing", false, 2},
    {"borderwidth", "BorderWidth", false, 0},
    {"cellbordercolor", "CellBorderColor", true, gui::clWindowText},
    {"cellborderlightcolor", "CellBorderLightColor", true, gui::clBtnHighlight}};
const TIntAttr kCellAttrs[] = {{"cellborderwidth", "CellBorderWidth", false, 0},
                               {"cellhspacing", "CellHSpacing", false, 2},
                               {"cellpadding", "CellPadding", false, 1},
                               {"cellvspacing", "CellVSpacing", false, 2},
                               {"color", "Color", true, gui::clWindow}};
const TIntAttr kRuleAttrs[] = {{"hrulecolor", "HRuleColor", true, gui::clWindowText},
                               {"hrulewidth", "HRuleWidth", false, 0}};
const TIntAttr kVRuleAttrs[] = {{"vrulecolor", "VRuleColor", true, gui::clWindowText},
                                {"vrulewidth", "VRuleWidth", false, 0},
                                {"headerrowcount", "HeadingRowCount", false, 0}};

template <class T, size_t N>
void WriteInts(TXMLTag& Tag, const T& Object, rtl::TPropTable<T> Props,
               const TIntAttr (&Attrs)[N]) {
    for (const TIntAttr& a : Attrs) {
        const int64_t v = rtl::GetOrdProp(Object, Props, a.Prop);
        if (v == a.Default) continue;
        Tag.AddAttr(a.Attr,
                    a.Colour ? RPXMLColorToText(static_cast<gui::TColor>(v)) : std::to_string(v));
    }
}

// Sets an integer property within the range its property table allows;
// an unreadable integer keeps the current value, a bad colour raises.
template <class T>
void SetInt(T& Object, rtl::TPropTable<T> Props, std::string_view Prop, const std::string& Value,
            bool Colour) {
    const rtl::TPropInfo<T>& info = rtl::GetPropInfo(Props, Prop, true);
    if (Colour) {
        info.SetOrd(Object, RPXMLStrictColor(Value));
        return;
    }
    // Out-of-range numbers are pulled to the nearest bound rather than rejected: for a property
    // allowing 0 to 100, "250" would store 100 and "-5" would store 0.
    if (std::optional<int32_t> v = RPXMLTextToInt(Value))
        info.SetOrd(Object, std::clamp<int64_t>(*v, info.Min, info.Max));
}

void WriteSides(TXMLTag& Tag, const TRPBooleanRect& Sides) {
    if (!Sides.Left) Tag.AddAttr("leftbordervisible", "0");
    if (!Sides.Right) Tag.AddAttr("rightbordervisible", "0");
    if (!Sides.Top) Tag.AddAttr("topbordervisible", "0");
    if (!Sides.Bottom) Tag.AddAttr("bottombordervisible", "0");
}

// The result tells whether Name is a side attribute, not whether Value was usable: an unreadable
// flag leaves the side as it was and still returns true, so the caller stops matching the name.
bool ReadSide(TRPBooleanRect& Sides, const std::string& Name, const std::string& Value) {
    bool* side = Name == "leftbordervisible"     ? &Sides.Left
                 : Name == "rightbordervisible"  ? &Sides.Right
                 : Name == "topbordervisible"    ? &Sides.Top
                 : Name == "bottombordervisible" ? &Sides.Bottom
                                                 : nullptr;
    if (!side) return false;
    if (std::optional<bool> on = RPXMLFlag(Value)) *side = *on;
    return true;
}

// Writes one of the two forms that ReadBackground understands: the name of a saved file alone, or
// the class name with the picture as hex. An absent or empty picture adds no attributes.
void WriteBackground(TXMLTag& Tag, const gui::TGraphic* Image, const std::string& FileBase,
                     const TRPXMLWriteContext& Context) {
    if (!Image || Image->Empty()) return;
    if (Context.SaveImgToFiles) {
        Tag.AddAttr("backimgsource", RPXMLSavePictureFile(*Image, Context.BasePath, FileBase,
                                                          RPXMLGraphicExtension(*Image)));
        return;
    }
    Tag.AddAttr("backimgclass", Image->ClassName());
    Tag.AddAttr("backimg", RPFGraphicToHex(*Image));
}

// The background picture an element names; nil when there is none, it is
// not a bitmap, JPEG or PNG picture, or it cannot be read.
std::unique_ptr<gui::TGraphic> ReadBackground(const std::string& ClassName, const std::string& Hex,
                                              const std::string& File,
                                              const TRPXMLReadContext& Context) {
    std::unique_ptr<gui::TGraphic> graphic;
    // A file name takes precedence over embedded data, and when the file yields nothing the hex is
    // not tried as a substitute.
    if (!File.empty()) {
        // The object made here is thrown away at once; creating it only tests that the class is
        // one allowed for backgrounds, before the file is read.
        if (!ClassName.empty() && !RPCreateBackgroundGraphic(ClassName)) return nullptr;
        graphic = RPXMLReadPictureFile(Context.Files, File, ClassName);
    } else if (!ClassName.empty() && !Hex.empty() && RPCreateBackgroundGraphic(ClassName)) {
        graphic = RPXMLGraphicFromHex(Context.Files, ClassName, Hex);
    }
    // The class is tested on the picture actually obtained, because a file may be given without a
    // class name, and then nothing has been tested yet.
    if (graphic && !RPCreateBackgroundGraphic(graphic->ClassName())) return nullptr;
    return graphic;
}

void WriteCell(TXMLTag& Tag, const TRPTableCellData& Cell, const TRPXMLWriteContext& Context) {
    if (Cell.RowSpan > 1) Tag.AddAttr("rowspan", std::to_string(Cell.RowSpan));
    if (Cell.ColSpan > 1) Tag.AddAttr("colspan", std::to_string(Cell.ColSpan));
    if (Cell.BestHeight != 0) Tag.AddAttr("height", std::to_string(Cell.BestHeight));
    if (Cell.BestWidth != 0) Tag.AddAttr("width", std::to_string(Cell.BestWidth));
    if (Cell.Color != gui::clNone) Tag.AddAttr("color", RPXMLColorToText(Cell.Color));
    if (Cell.BorderColor != gui::clNone)
        Tag.AddAttr("bordercolor", RPXMLColorToText(Cell.BorderColor));
    if (Cell.BorderLightColor != gui::clNone)
        Tag.AddAttr("borderlightcolor", RPXMLColorToText(Cell.BorderLightColor));
    if (!Cell.Hint.empty()) Tag.AddAttr("hint", Cell.Hint);
    if (Cell.VAlign != rpcVDefault) Tag.AddAttr("valign", kCellVAlignNames[Cell.VAlign]);
    if (Cell.GetBackgroundStyle() != rpbsColor)
        Tag.AddAttr("backstyle", kBackStyleNames[Cell.GetBackgroundStyle()]);
    if (!Cell.BackgroundImageFileName.empty())
        Tag.AddAttr("imagefilename", Cell.BackgroundImageFileName);
    WriteBackground(Tag, Cell.GetBackgroundImage(), "bkgnd", Context);
    WriteSides(Tag, *Cell.VisibleBorders);
    // The cell becomes the document of a copied context, so the picture and path settings carry
    // over while the caller's context stays unchanged for the next cell.
    TRPXMLWriteContext inner = Context;
    inner.RPData = &Cell;
    inner.LineBreaks = nullptr;
    inner.WriteDefaultElement = false;
    RPXMLWriteBody(Tag, inner);
}

} // namespace

// ---- writing ----

void RPXMLWriteTable(TXMLTag& Element, const TRPTableItemInfo& Table,
                     const TRPXMLWriteContext& Context) {
    const rtl::TPropTable<TRPTableItemInfo> props = RPTableProps();
    Element.AddAttr("rows", std::to_string(Table.GetRowCount()));
    Element.AddAttr("cols", std::to_string(Table.GetColCount()));
    WriteInts(Element, Table, props, kBorderAttrs);
    if (Table.BorderStyle != rptbRaised)
        Element.AddAttr("borderstyle", kBorderStyleNames[Table.BorderStyle]);
    WriteInts(Element, Table, props, kSpacingAttrs);
    if (Table.CellBorderStyle != rptbLowered)
        Element.AddAttr("cellborderstyle", kBorderStyleNames[Table.CellBorderStyle]);
    WriteInts(Element, Table, props, kCellAttrs);
    if (Table.HOutermostRule) Element.AddAttr("houtermostrule", "1");
    WriteInts(Element, Table, props, kRuleAttrs);
    for (const auto& [name, option] : kOptionsOnByDefault)
        if (!Table.Options.Contains(option)) Element.AddAttr(name, "0");
    // The option is stored as a prohibition but the attribute as a permission, so the presence of
    // rptoNoCellSelect writes "0"; Attribute turns it round again.
    if (Table.Options.Contains(rptoNoCellSelect)) Element.AddAttr("cellselect", "0");
    for (const auto& [name, option] : kOptionsOffByDefault)
        if (Table.Options.Contains(option)) Element.AddAttr(name, "1");
    for (const auto& [name, option] : kPrintOnByDefault)
        if (!Table.PrintOptions.Contains(option)) Element.AddAttr(name, "0");
    if (Table.PrintOptions.Contains(rptoWhiteBackground)) Element.AddAttr("printwhiteback", "1");
    if (Table.TextColSeparator != "\r\n") Element.AddAttr("textsavecolsep", Table.TextColSeparator);
    if (Table.TextRowSeparator != "\r\n") Element.AddAttr("textsaverowsep", Table.TextRowSeparator);
    if (Table.VOutermostRule) Element.AddAttr("voutermostrule", "1");
    WriteInts(Element, Table, props, kVRuleAttrs);
    WriteSides(Element, *Table.VisibleBorders);
    if (!Table.BackgroundImageFileName.empty())
        Element.AddAttr("imagefilename", Table.BackgroundImageFileName);
    if (Table.GetBackgroundStyle() != rpbsColor)
        Element.AddAttr("backstyle", kBackStyleNames[Table.GetBackgroundStyle()]);
    // A picture saved to a file is named after the table's item text. Without a document, with a
    // table that is not among its items, or with an empty text, the base name is "bkgnd".
    const TCustomRPData* doc = Context.RPData;
    const int32_t itemNo = doc ? doc->GetItemNo(&Table) : -1;
    const std::string name = itemNo >= 0 ? doc->GetRawItemText(itemNo) : std::string();
    WriteBackground(Element, Table.GetBackgroundImage(), name.empty() ? "bkgnd" : name, Context);
    // Context.Style must be set here, unlike Context.RPData, which may be null.
    const int32_t codePage = Context.Style->DefCodePage;
    for (int32_t r = 0; r < Table.GetRowCount(); ++r) {
        const TRPTableRow& row = *Table.Rows->GetRow(r);
        TXMLTag& rowTag = *Element.AddChild("row", codePage);
        if (row.VAlign != rpcTop) rowTag.AddAttr("valign", kCellVAlignNames[row.VAlign]);
        if (row.PageBreakBefore) rowTag.AddAttr("pagebreakbefore", "1");
        for (int32_t c = 0; c < row.Count(); ++c) {
            TXMLTag& cellTag = *rowTag.AddChild("cell", codePage);
            // A position with no cell of its own still gets an empty element. This keeps an
            // element's index equal to its column and keeps the count that Create requires: a 2 by
            // 2 table with its top row merged still writes four.
            if (const TRPTableCellData* cell = row.GetCell(c)) WriteCell(cellTag, *cell, Context);
        }
    }
}

// ---- reading ----

namespace {

// The tables being read inside one another on this thread.
thread_local int32_t readNesting = 0;

// Only the element's name is lower-cased, so Name must be given in lower case.
bool IsNamed(const TXMLTag& Tag, std::string_view Name) {
    return rtl::LowerCase(Tag.Name) == Name;
}

} // namespace

std::unique_ptr<TRPTableItemInfo> TRPXMLTableReader::Create(const TXMLTag& Element,
                                                            TCustomRPData& Data) {
    const TXMLAttr* rowsAttr = Element.Attributes.FindAttr("rows");
    const TXMLAttr* colsAttr = Element.Attributes.FindAttr("cols");
    const std::optional<int32_t> rows = rowsAttr ? RPXMLTextToInt(rowsAttr->Value) : std::nullopt;
    const std::optional<int32_t> cols = colsAttr ? RPXMLTextToInt(colsAttr->Value) : std::nullopt;
    if (!rows || !cols || *rows <= 0 || *cols <= 0 || *rows > kMaxTableRows ||
        *cols > kMaxTableCols)
        return nullptr;
    // A written table has one "cell" element per position: a grid larger
    // than the element's cells is damaged, and would cost memory for nothing.
    int64_t cells = 0;
    // Cells are counted over all rows together, not row by row, so an uneven element can pass here
    // and still raise in Finish. A 3 by 4 table needs 12 "cell" elements in total.
    for (int32_t i = 0; i < Element.Items.Count(); ++i)
        if (const TXMLTag& row = *Element.Items.GetTag(i); IsNamed(row, "row"))
            for (int32_t j = 0; j < row.Items.Count(); ++j)
                cells += IsNamed(*row.Items.GetTag(j), "cell") ? 1 : 0;
    const int64_t positions = static_cast<int64_t>(*rows) * *cols;
    if (positions > cells || positions > kMaxTableSlots) return nullptr;
    // Depth has two sources. readNesting counts the Finish calls in progress on this thread; the
    // cell's own table covers reading into a table already present, where that counter may still
    // be 0. With Data in a cell of a table at level 2, the level becomes 3.
    int32_t level = readNesting;
    if (const auto* cell = dynamic_cast<const TRPTableCellData*>(&Data))
        if (const TRPTableItemInfo* outer = cell->GetTable())
            level = std::max(level, outer->GetNestingLevel() + 1);
    if (level >= kMaxTableNesting) return nullptr;
    return TRPTableItemInfo::CreateWith(*rows, *cols, &Data);
}

// Tries the integer lists first, then the option lists, the sides and last the single names; an
// unknown name is ignored. Unreadable flags and unknown style names keep the current setting. The
// three background attributes are only stored, since they may arrive in any order and are needed
// together.
void TRPXMLTableReader::Attribute(const std::string& Name, const std::string& Value) {
    TRPTableItemInfo& t = table_;
    const rtl::TPropTable<TRPTableItemInfo> props = RPTableProps();
    for (std::span<const TIntAttr> list :
         {std::span<const TIntAttr>(kBorderAttrs), std::span<const TIntAttr>(kSpacingAttrs),
          std::span<const TIntAttr>(kCellAttrs), std::span<const TIntAttr>(kRuleAttrs),
          std::span<const TIntAttr>(kVRuleAttrs)})
        for (const TIntAttr& a : list)
            if (Name == a.Attr) return SetInt(t, props, a.Prop, Value, a.Colour);
    for (const auto& [name, option] : kOptionsOnByDefault)
        if (Name == name) {
            if (std::optional<bool> on = RPXMLFlag(Value))
                *on ? t.Options.Include(option) : t.Options.Exclude(option);
            return;
        }
    for (const auto& [name, option] : kOptionsOffByDefault)
        if (Name == name) {
            if (std::optional<bool> on = RPXMLFlag(Value))
                *on ? t.Options.Include(option) : t.Options.Exclude(option);
            return;
        }
    for (const auto& [name, option] : kPrintOnByDefault)
        if (Name == name) {
            if (std::optional<bool> on = RPXMLFlag(Value))
                *on ? t.PrintOptions.Include(option) : t.PrintOptions.Exclude(option);
            return;
        }
    if (ReadSide(*t.VisibleBorders, Name, Value)) return;
    if (Name == "cellselect") {
        if (std::optional<bool> on = RPXMLFlag(Value))
            *on ? t.Options.Exclude(rptoNoCellSelect) : t.Options.Include(rptoNoCellSelect);
    } else if (Name == "printwhiteback") {
        if (std::optional<bool> on = RPXMLFlag(Value))
            *on ? t.PrintOptions.Include(rptoWhiteBackground)
                : t.PrintOptions.Exclude(rptoWhiteBackground);
    } else if (Name == "borderstyle" || Name == "cellborderstyle") {
        if (int32_t style = RPXMLIndexOf(kBorderStyleNames, Value, true); style >= 0)
            (Name == "borderstyle" ? t.BorderStyle : t.CellBorderStyle) =
                static_cast<TRPTableBorderStyle>(style);
    } else if (Name == "houtermostrule" || Name == "voutermostrule") {
        if (std::optional<bool> on = RPXMLFlag(Value))
            (Name == "houtermostrule" ? t.HOutermostRule : t.VOutermostRule) = *on;
    } else if (Name == "textsavecolsep") {
        t.TextColSeparator = Value;
    } else if (Name == "textsaverowsep") {
        t.TextRowSeparator = Value;
    } else if (Name == "imagefilename") {
        t.BackgroundImageFileName = Value;
    } else if (Name == "backstyle") {
        if (int32_t style = RPXMLIndexOf(kBackStyleNames, Value, false); style >= 0)
            t.SetBackgroundStyle(static_cast<TRPItemBackgroundStyle>(style));
    } else if (Name == "backimgclass") {
        backClass_ = Value;
    } else if (Name == "backimg") {
        backHex_ = Value;
    } else if (Name == "backimgsource") {
        backFile_ = Value;
    }
}

namespace {

// RowSpan and ColSpan are handed back as read, without regard to the grid, so the caller must pass
// them through ClampSpans. Without the attributes they keep the caller's values.
void ReadCellAttributes(TRPTableCellData& Cell, const TXMLTag& Tag, int32_t& RowSpan,
                        int32_t& ColSpan, const TRPXMLReadContext& Context) {
    const rtl::TPropTable<TRPTableCellData> props = RPTableCellProps();
    std::string backClass, backHex, backFile;
    for (int32_t i = 0; i < Tag.Attributes.Count(); ++i) {
        const TXMLAttr& attr = *Tag.Attributes.GetAttr(i);
        const std::string name = rtl::LowerCase(attr.Name);
        const std::string& v = attr.Value;
        // An unreadable span counts as 1; zero and negative numbers pass through and are raised to
        // 1 by ClampSpans.
        if (name == "rowspan" || name == "colspan") {
            (name == "rowspan" ? RowSpan : ColSpan) = RPXMLTextToInt(v).value_or(1);
        } else if (name == "height") {
            SetInt(Cell, props, "BestHeight", v, false);
        } else if (name == "width") {
            SetInt(Cell, props, "BestWidth", v, false);
        } else if (name == "color") {
            // A colour that cannot be read raises and ends the reading of the whole table, unlike
            // the sizes above, which are then left as they were.
            Cell.Color = RPXMLStrictColor(v);
        } else if (name == "bordercolor") {
            Cell.BorderColor = RPXMLStrictColor(v);
        } else if (name == "borderlightcolor") {
            Cell.BorderLightColor = RPXMLStrictColor(v);
        } else if (name == "hint") {
            Cell.Hint = v;
        } else if (name == "valign") {
            if (int32_t a = RPXMLIndexOf(kCellVAlignNames, v, true); a >= 0)
                Cell.VAlign = static_cast<TRPCellVAlign>(a);
        } else if (name == "backstyle") {
            if (int32_t style = RPXMLIndexOf(kBackStyleNames, v, false); style >= 0)
                Cell.SetBackgroundStyle(static_cast<TRPItemBackgroundStyle>(style));
        } else if (name == "imagefilename") {
            Cell.BackgroundImageFileName = v;
        } else if (name == "backimgclass") {
            backClass = v;
        } else if (name == "backimg") {
            backHex = v;
        } else if (name == "backimgsource") {
            backFile = v;
        } else {
            ReadSide(*Cell.VisibleBorders, name, v);
        }
    }
    if (std::unique_ptr<gui::TGraphic> picture =
            ReadBackground(backClass, backHex, backFile, Context))
        Cell.SetBackgroundImage(picture.get());
}

// How far a span from (Row, Col) may reach over cells of their own that
// span nothing yet.
void ClampSpans(const TRPTableRows& Rows, int32_t Row, int32_t Col, int32_t& RowSpan,
                int32_t& ColSpan) {
    // A position inside an earlier span may have no cell of its own, and a cell that already spans
    // several positions is taken; both block the new span.
    const auto single = [&](int32_t r, int32_t c) {
        const TRPTableCellData* cell = Rows.GetRow(r)->GetCell(c);
        return cell && cell->RowSpan == 1 && cell->ColSpan == 1;
    };
    // Cut to the columns left: with 5 columns, a span of 9 from column 3 becomes 2. Row and Col
    // must lie inside the grid, as std::clamp needs an upper bound of at least 1.
    ColSpan = std::clamp(ColSpan, 1, Rows.GetColCount() - Col);
    RowSpan = std::clamp(RowSpan, 1, Rows.Count() - Row);
    for (int32_t j = 1; j < ColSpan; ++j)
        if (!single(Row, Col + j)) ColSpan = j;
    // The width is settled first, then rows are added only while the full width is free. For a
    // span of 3 rows and 2 columns with one blocked position in its second row, RowSpan becomes 1,
    // so the result stays a free rectangle.
    for (int32_t i = 1; i < RowSpan; ++i)
        for (int32_t j = 0; j < ColSpan; ++j)
            if (!single(Row + i, Col + j)) RowSpan = i;
}

} // namespace

void TRPXMLTableReader::Finish(const TXMLTag& Element, const TRPXMLReadContext& Context) {
    if (std::unique_ptr<gui::TGraphic> picture =
            ReadBackground(backClass_, backHex_, backFile_, Context))
        table_.SetBackgroundImage(picture.get());
    // Tables found inside the cells are created while this count is raised, which is how Create
    // sees their depth. The guard lowers it also when a bad index or colour raises; otherwise
    // later reads on the thread would start too deep.
    ++readNesting;
    TRPFinally leave([] { --readNesting; });
    TRPTableRows& rows = *table_.Rows;
    for (int32_t i = 0; i < Element.Items.Count(); ++i) {
        const TXMLTag& rowTag = *Element.Items.GetTag(i);
        if (!IsNamed(rowTag, "row")) continue;
        // Create checks only the total, so this can happen: a 2 by 3 table given three rows of two
        // cells has the required 6 but fails at row index 2.
        if (i >= rows.Count())
            throw rtl::EListError("List index out of bounds (" + std::to_string(i) + ")");
        TRPTableRow& row = *rows.GetRow(i);
        for (int32_t k = 0; k < rowTag.Attributes.Count(); ++k) {
            const TXMLAttr& attr = *rowTag.Attributes.GetAttr(k);
            const std::string name = rtl::LowerCase(attr.Name);
            if (name == "valign") {
                if (int32_t a = RPXMLIndexOf(kCellVAlignNames, attr.Value, true); a >= 0)
                    row.VAlign = static_cast<TRPCellVAlign>(a);
            } else if (name == "pagebreakbefore" && attr.Value == "1") {
                row.PageBreakBefore = true;
            }
        }
        for (int32_t j = 0; j < rowTag.Items.Count(); ++j) {
            const TXMLTag& cellTag = *rowTag.Items.GetTag(j);
            if (!IsNamed(cellTag, "cell")) continue;
            if (j >= row.Count())
                throw rtl::EListError("List index out of bounds (" + std::to_string(j) + ")");
            TRPTableCellData* cell = row.GetCell(j);
            // An earlier span has taken this position; its element is skipped along with whatever
            // it holds.
            if (!cell) continue;
            int32_t rowSpan = 1, colSpan = 1;
            ReadCellAttributes(*cell, cellTag, rowSpan, colSpan, Context);
            // Cells are visited row by row, so when two spans overlap, the one met first wins and
            // the later one is cut.
            ClampSpans(rows, i, j, rowSpan, colSpan);
            // Merging comes before the content is read, and the cell is cleared afterwards, so the
            // body starts at index 0 of an empty cell whatever creation or the merge left in it.
            if (rowSpan > 1 || colSpan > 1) rows.MergeCells({i, j, rowSpan, colSpan}, true, false);
            cell->Clear();
            TRPXMLReadContext inner = Context;
            inner.RPData = cell;
            inner.Index = 0;
            RPXMLReadBody(cellTag, inner);
            // An empty element, or content that yielded no items, leaves one empty text item so
            // that the cell is not without items.
            if (cell->GetItemCount() == 0) cell->AddText({}, 0, 0);
        }
    }
}

} // namespace richtext
