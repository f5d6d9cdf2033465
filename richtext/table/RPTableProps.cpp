/*
 * Lets the properties of tables and cells be read and written by name, and changes them with undo.
 * Two lists of descriptors, built on first use, give each property its accessors and its default,
 * with ranges, names and layout effects where they apply; the by-name methods find a name there
 * and reach the field through it. The table's setters build on this: with an undo target they
 * either hand the new value to the recorder or save the old one there and write themselves, and
 * then call Changed. The inserted mark in TableState decides whether SetIntProperty takes the undo
 * path or writes at once.
 */
#include "richtext/table/RPTableProps.h"

#include "richtext/table/RPTableItem.h"

#include <type_traits>

namespace richtext {

namespace {

using rtl::TPropKind;

// Sizes and counts a stream may give; beyond them a value is bad data.
constexpr int64_t kMaxLength = 10000;
constexpr int64_t kMaxBestSize = 1000000;
// A spacing of -1 makes neighbouring borders overlap, as the spacing dialogs
// and tables read from RTF set it.
constexpr int64_t kMinSpacing = -1;

// Nothing but position ties a name to its option in the mask, so the order here must follow the
// enumeration. The same holds for the lists below, whose values are cast straight to their enum
// types.
constexpr std::string_view kTableOptionNames[] = {"rptoEditing",
                                                  "rptoRowSizing",
                                                  "rptoColSizing",
                                                  "rptoRowSelect",
                                                  "rptoColSelect",
                                                  "rptoNoCellSelect",
                                                  "rptoRTFSaveCellPixelBestWidth",
                                                  "rptoRTFAllowAutofit",
                                                  "rptoHideGridLines",
                                                  "rptoOverlappingCorners",
                                                  "rptoCellBelowBorders",
                                                  "rptoIgnoreContentWidth",
                                                  "rptoIgnoreContentHeight"};
constexpr std::string_view kPrintOptionNames[] = {"rptoHalftoneBorders", "rptoRowsSplit",
                                                  "rptoWhiteBackground"};
constexpr std::string_view kBorderStyleNames[] = {"rptbRaised", "rptbLowered", "rptbColor",
                                                  "rptbRaisedColor", "rptbLoweredColor"};
constexpr std::string_view kBackgroundStyleNames[] = {"rpbsColor", "rpbsStretched", "rpbsTiled",
                                                      "rpbsCentered"};
constexpr std::string_view kVAlignNames[] = {"rpcTop", "rpcMiddle", "rpcBottom", "rpcVDefault"};

// The member is a template argument, so each field gets a function of its own with nothing to
// capture, which a descriptor can hold.
template <class T, auto Member> int64_t Get(const T& Object) {
    return static_cast<int64_t>(Object.*Member);
}
// Neither branch checks the value: an integer is narrowed and an enum is cast as it stands. The
// limits are kept in the descriptor, not here.
template <class T, auto Member> void Set(T& Object, int64_t Value) {
    using V = std::remove_cvref_t<decltype(Object.*Member)>;
    if constexpr (std::is_same_v<V, bool>)
        Object.*Member = Value != 0;
    else
        Object.*Member = static_cast<V>(Value);
}

// An integer (or colour) field.
template <class T, auto Member>
constexpr rtl::TPropInfo<T> Int(std::string_view Name, int64_t Default, uint32_t Data,
                                int64_t Min = INT32_MIN, int64_t Max = INT32_MAX) {
    // A field given no limits, such as a colour, has the whole signed 32-bit range. Data carries
    // the rpppChanges flags, which SetPropertyWithUndo passes to the recorder.
    rtl::TPropInfo<T> info{Name, TPropKind::Integer, Get<T, Member>, Set<T, Member>, Default};
    info.Min = Min;
    info.Max = Max;
    info.Data = Data;
    return info;
}
template <class T, auto Member>
constexpr rtl::TPropInfo<T> Bool(std::string_view Name, bool Default) {
    return {Name, TPropKind::Boolean, Get<T, Member>, Set<T, Member>, Default ? 1 : 0};
}
template <class T, auto Member>
constexpr rtl::TPropInfo<T> Enum(std::string_view Name, int64_t Default,
                                 std::span<const std::string_view> Idents, uint32_t Data) {
    rtl::TPropInfo<T> info{Name, TPropKind::Enum, Get<T, Member>, Set<T, Member>, Default, Idents};
    info.Data = Data;
    return info;
}
template <class T, auto Member>
constexpr rtl::TPropInfo<T> Str(std::string_view Name, std::string_view Default) {
    rtl::TPropInfo<T> info{Name, TPropKind::String};
    info.GetStr = [](const T& o) { return std::string(o.*Member); };
    info.SetStr = [](T& o, const std::string& v) { o.*Member = v; };
    info.DefaultStr = Default;
    return info;
}
// One side of the visible-borders object.
template <class T, bool TRPBooleanRect::*Side> rtl::TPropInfo<T> Border(std::string_view Name) {
    // Both accessors go through VisibleBorders, so the object it points to must exist. A side is
    // visible by default, and no layout effect is given, as hiding a side is not announced as a
    // change of size.
    rtl::TPropInfo<T> info{Name, TPropKind::Boolean};
    info.GetOrd = [](const T& o) -> int64_t { return (*o.VisibleBorders).*Side ? 1 : 0; };
    info.SetOrd = [](T& o, int64_t v) { (*o.VisibleBorders).*Side = v != 0; };
    info.Default = 1;
    return info;
}
template <class T> rtl::TPropInfo<T> BackgroundStyle() {
    rtl::TPropInfo<T> info{"BackgroundStyle", TPropKind::Enum};
    // The style is reached through the object's methods rather than a field, so the member-pointer
    // Get and Set cannot serve here.
    info.GetOrd = [](const T& o) -> int64_t { return o.GetBackgroundStyle(); };
    info.SetOrd = [](T& o, int64_t v) {
        o.SetBackgroundStyle(static_cast<TRPItemBackgroundStyle>(v));
    };
    info.Idents = kBackgroundStyleNames;
    return info;
}

using T = TRPTableItemInfo;
using C = TRPTableCellData;
// WS is for values that change the width and with it the size, S for those that change the size
// alone: horizontal spacing takes WS, vertical spacing S.
constexpr uint32_t WS = rpppChangesWidth | rpppChangesSize;
constexpr uint32_t S = rpppChangesSize;

// A padding is stored alone when the two differ and it is not 1.
template <auto Member, auto Other> rtl::TPropInfo<T> Padding(std::string_view Name) {
    rtl::TPropInfo<T> info = Int<T, Member>(Name, 1, WS, 0, kMaxLength);
    // With paddings 5 and 3 both are stored, with 5 and 1 just the 5, since 1 is the default. With
    // 5 and 5 neither is, as CellPadding then speaks for both.
    info.Stored = [](const T& t) { return t.*Member != t.*Other && t.*Member != 1; };
    return info;
}

const std::vector<rtl::TPropInfo<T>>& TableProps() {
    // Built once, at the first call, and kept until the program ends, so the tables handed out by
    // RPTableProps rest on a list that does not change.
    static const std::vector<rtl::TPropInfo<T>> props = [] {
        std::vector<rtl::TPropInfo<T>> p;
        rtl::TPropInfo<T> options{"Options", TPropKind::Set};
        options.GetOrd = [](const T& t) -> int64_t {
            return static_cast<int64_t>(t.Options.Mask());
        };
        options.SetOrd = [](T& t, int64_t v) { t.Options = TRPTableOptions::FromMask(v); };
        // The default is read from a newly made table, so it follows the class when its initial
        // options change. The table's constructor must not call TableProps itself: entering the
        // initialization of a static again from within is undefined.
        options.Default = static_cast<int64_t>(T().Options.Mask());
        options.Idents = kTableOptionNames;
        p.push_back(options);
        rtl::TPropInfo<T> print{"PrintOptions", TPropKind::Set};
        print.GetOrd = [](const T& t) -> int64_t {
            return static_cast<int64_t>(t.PrintOptions.Mask());
        };
        print.SetOrd = [](T& t, int64_t v) { t.PrintOptions = TRPTablePrintOptions::FromMask(v); };
        print.Default = static_cast<int64_t>(T().PrintOptions.Mask());
        print.Idents = kPrintOptionNames;
        p.push_back(print);
        p.push_back(Int<T, &T::BestWidth>("BestWidth", 0, WS, -100, kMaxBestSize));
        p.push_back(Int<T, &T::Color>("Color", gui::clWindow, 0));
        p.push_back(BackgroundStyle<T>());
        p.push_back(Int<T, &T::HeadingRowCount>("HeadingRowCount", 0, 0, 0, kMaxTableRows));
        p.push_back(Str<T, &T::TextRowSeparator>("TextRowSeparator", "\r\n"));
        p.push_back(Str<T, &T::TextColSeparator>("TextColSeparator", "\r\n"));
        p.push_back(Int<T, &T::BorderWidth>("BorderWidth", 0, WS, 0, kMaxLength));
        p.push_back(Int<T, &T::BorderColor>("BorderColor", gui::clWindowText, 0));
        p.push_back(Int<T, &T::BorderLightColor>("BorderLightColor", gui::clBtnHighlight, 0));
        p.push_back(Enum<T, &T::BorderStyle>("BorderStyle", rptbRaised, kBorderStyleNames, 0));
        p.push_back(Int<T, &T::BorderVSpacing>("BorderVSpacing", 2, S, kMinSpacing, kMaxLength));
        p.push_back(Int<T, &T::BorderHSpacing>("BorderHSpacing", 2, WS, kMinSpacing, kMaxLength));
        p.push_back(Border<T, &TRPBooleanRect::Left>("VisibleBorders.Left"));
        p.push_back(Border<T, &TRPBooleanRect::Top>("VisibleBorders.Top"));
        p.push_back(Border<T, &TRPBooleanRect::Right>("VisibleBorders.Right"));
        p.push_back(Border<T, &TRPBooleanRect::Bottom>("VisibleBorders.Bottom"));
        p.push_back(Int<T, &T::CellBorderWidth>("CellBorderWidth", 0, WS, 0, kMaxLength));
        p.push_back(Int<T, &T::CellBorderColor>("CellBorderColor", gui::clWindowText, 0));
        p.push_back(
            Int<T, &T::CellBorderLightColor>("CellBorderLightColor", gui::clBtnHighlight, 0));
        p.push_back(Padding<&T::CellHPadding, &T::CellVPadding>("CellHPadding"));
        p.push_back(Padding<&T::CellVPadding, &T::CellHPadding>("CellVPadding"));
        rtl::TPropInfo<T> padding{"CellPadding", TPropKind::Integer};
        padding.GetOrd = [](const T& t) -> int64_t { return t.GetCellPadding(); };
        padding.SetOrd = [](T& t, int64_t v) { t.SetCellPadding(static_cast<int32_t>(v)); };
        padding.Default = 1;
        padding.Min = 0;
        padding.Max = kMaxLength;
        padding.Data = WS;
        // The counterpart of the test in Padding: equal paddings are stored here and differing
        // ones there, so the joint value and a separate one are never stored together. Paddings of
        // 1 and 1 store nothing.
        padding.Stored = [](const T& t) {
            return t.CellHPadding == t.CellVPadding && t.CellHPadding != 1;
        };
        p.push_back(padding);
        p.push_back(
            Enum<T, &T::CellBorderStyle>("CellBorderStyle", rptbLowered, kBorderStyleNames, 0));
        // Unlike the border widths, the rule widths have 0 as Data, so a change of one is passed
        // to the recorder with no layout effect.
        p.push_back(Int<T, &T::VRuleWidth>("VRuleWidth", 0, 0, 0, kMaxLength));
        p.push_back(Int<T, &T::VRuleColor>("VRuleColor", gui::clWindowText, 0));
        p.push_back(Int<T, &T::HRuleWidth>("HRuleWidth", 0, 0, 0, kMaxLength));
        p.push_back(Int<T, &T::HRuleColor>("HRuleColor", gui::clWindowText, 0));
        p.push_back(Int<T, &T::CellVSpacing>("CellVSpacing", 2, S, kMinSpacing, kMaxLength));
        p.push_back(Int<T, &T::CellHSpacing>("CellHSpacing", 2, WS, kMinSpacing, kMaxLength));
        p.push_back(Bool<T, &T::VOutermostRule>("VOutermostRule", false));
        p.push_back(Bool<T, &T::HOutermostRule>("HOutermostRule", false));
        return p;
    }();
    return props;
}

const std::vector<rtl::TPropInfo<C>>& CellProps() {
    static const std::vector<rtl::TPropInfo<C>> props = [] {
        std::vector<rtl::TPropInfo<C>> p;
        // A cell's colours start as clNone, unlike the table's, so a cell with no colour of its
        // own can be told from one that was given a colour.
        p.push_back(Int<C, &C::Color>("Color", gui::clNone, 0));
        p.push_back(Int<C, &C::BorderColor>("BorderColor", gui::clNone, 0));
        p.push_back(Int<C, &C::BorderLightColor>("BorderLightColor", gui::clNone, 0));
        p.push_back(Int<C, &C::BestWidth>("BestWidth", 0, WS, -100, kMaxBestSize));
        // A height has no negative values, while BestWidth goes down to -100.
        p.push_back(Int<C, &C::BestHeight>("BestHeight", 0, S, 0, kMaxBestSize));
        p.push_back(Border<C, &TRPBooleanRect::Left>("VisibleBorders.Left"));
        p.push_back(Border<C, &TRPBooleanRect::Top>("VisibleBorders.Top"));
        p.push_back(Border<C, &TRPBooleanRect::Right>("VisibleBorders.Right"));
        p.push_back(Border<C, &TRPBooleanRect::Bottom>("VisibleBorders.Bottom"));
        p.push_back(Enum<C, &C::VAlign>("VAlign", rpcVDefault, kVAlignNames, S));
        p.push_back(BackgroundStyle<C>());
        p.push_back(Str<C, &C::BackgroundImageFileName>("BackgroundImageFileName", ""));
        p.push_back(Str<C, &C::Hint>("Hint", ""));
        return p;
    }();
    return props;
}

} // namespace

rtl::TPropTable<TRPTableItemInfo> RPTableProps() {
    return TableProps();
}

rtl::TPropTable<TRPTableCellData> RPTableCellProps() {
    return CellProps();
}

} // namespace richtext

namespace richtext {

namespace {

// Runs Change with the inserted mark off, so that the setters it reaches
// write their fields, and puts the mark back whatever happens.
template <class F> void WithInsertedMarkOff(TRPTableItemInfo& Table, F Change) {
    // Keeps the inserted bit alone. Or-ing it back leaves a table that was unmarked unmarked, and
    // other flags that Change sets in TableState survive.
    const uint16_t saved = Table.TableState & rptsInserted;
    Table.TableState &= ~rptsInserted;
    TRPFinally restore([&] { Table.TableState |= saved; });
    Change();
}

void Repaint(const TRPTableItemInfo& Table) {
    // The cast gives null for a table with no document and for a document that is not a formatted
    // one; neither is repainted.
    if (auto* doc = dynamic_cast<TCustomRPFormattedData*>(Table.Rows->MainRPData))
        doc->InvalidateControl();
}

} // namespace

// ---- by name ----

int64_t TRPTableItemInfo::GetOrdPropByName(std::string_view Name) const {
    return rtl::GetOrdProp(*this, RPTableProps(), Name);
}

// Goes straight to the descriptor's setter; this method itself records nothing, repaints nothing
// and does not call Changed.
void TRPTableItemInfo::SetOrdPropByName(std::string_view Name, int64_t Value) {
    rtl::SetOrdProp(*this, RPTableProps(), Name, Value);
}

std::string TRPTableItemInfo::GetStrPropByName(std::string_view Name) const {
    return rtl::GetStrProp(*this, RPTableProps(), Name);
}

void TRPTableItemInfo::SetStrPropByName(std::string_view Name, const std::string& Value) {
    rtl::SetStrProp(*this, RPTableProps(), Name, Value);
}

// Clears the mark so that SetIntProperty writes the field instead of recording it.
// AfterPropertyChange must follow, or later changes of an inserted table would miss undo.
void TRPTableItemInfo::BeforePropertyChange() {
    TableState &= ~rptsInserted;
}

void TRPTableItemInfo::AfterPropertyChange() {
    // The mark is set by whether the table has a document now, not by what it was before, so a
    // table still outside one stays unmarked. Changed then reports the whole run of writes once.
    if (Rows->MainRPData) TableState |= rptsInserted;
    Changed();
}

int64_t TRPTableCellData::GetOrdPropByName(std::string_view Name) const {
    return rtl::GetOrdProp(*this, RPTableCellProps(), Name);
}

void TRPTableCellData::SetOrdPropByName(std::string_view Name, int64_t Value) {
    rtl::SetOrdProp(*this, RPTableCellProps(), Name, Value);
}

std::string TRPTableCellData::GetStrPropByName(std::string_view Name) const {
    return rtl::GetStrProp(*this, RPTableCellProps(), Name);
}

void TRPTableCellData::SetStrPropByName(std::string_view Name, const std::string& Value) {
    rtl::SetStrProp(*this, RPTableCellProps(), Name, Value);
}

// ---- setters that record ----

void TRPTableItemInfo::SetIntProperty(std::string_view Name, int64_t Value) {
    // A table not yet inserted, or one between BeforePropertyChange and AfterPropertyChange, has
    // its field written with no undo record, repaint or report.
    if (TableState & rptsInserted)
        SetPropertyWithUndo(Name, Value);
    else
        rtl::SetOrdProp(*this, RPTableProps(), Name, Value);
}

void TRPTableItemInfo::SetPropertyWithUndo(std::string_view Name, int64_t Value) {
    // Both paddings change, each as a change of its own, so that undo
    // gives back each one.
    if (Name == "CellPadding") {
        // The group joins the two records, so one undo takes back both. Each inner call still
        // makes its own test for an unchanged value: going from 5 and 3 to 5 records the vertical
        // padding alone.
        TRPTableUndoGroup group(*this);
        SetPropertyWithUndo("CellHPadding", Value);
        SetPropertyWithUndo("CellVPadding", Value);
        return;
    }
    // An equal value leaves before anything is recorded, so undo gets no empty step and the
    // document is not reported as changed.
    if (rtl::GetOrdProp(*this, RPTableProps(), Name) == Value) return;
    // The recorder gets the new value and makes the change itself, which is why the field is
    // written here just when there is no target. Writing it first would lose the old value the
    // record needs.
    if (const TRPTableUndoTarget t = GetUndoTarget())
        t.Recorder->SetTableIntProperty(*t.Doc, t.ItemNo, Name, Value,
                                        rtl::GetPropInfo(RPTableProps(), Name, true).Data);
    else
        WithInsertedMarkOff(*this, [&] { rtl::SetOrdProp(*this, RPTableProps(), Name, Value); });
    Repaint(*this);
    Changed();
}

void TRPTableItemInfo::SetCellIntProperty(std::string_view Name, int64_t Value, int32_t Row,
                                          int32_t Col) {
    TRPTableCellData* cell = GetCell(Row, Col);
    // A position without a cell, or a value the cell already has, ends here with no record and no
    // report.
    if (!cell || rtl::GetOrdProp(*cell, RPTableCellProps(), Name) == Value) return;
    // The rows object makes the change, so unlike SetCellStrProperty this method does not look for
    // an undo target.
    Rows->SetCellIntProperty(Row, Col, Name, Value);
    Repaint(*this);
    Changed();
}

void TRPTableItemInfo::SetCellStrProperty(std::string_view Name, const std::string& Value,
                                          int32_t Row, int32_t Col) {
    TRPTableCellData* cell = GetCell(Row, Col);
    if (!cell || rtl::GetStrProp(*cell, RPTableCellProps(), Name) == Value) return;
    // As with the table's integer properties, the recorder gets the new string and applies it; the
    // direct write is for a table without an undo target.
    if (const TRPTableUndoTarget t = GetUndoTarget())
        t.Recorder->SetCellStrProperty(*t.Doc, t.ItemNo, Row, Col, Name, Value);
    else
        rtl::SetStrProp(*cell, RPTableCellProps(), Name, Value);
    Repaint(*this);
    Changed();
}

void TRPTableItemInfo::SetCellVisibleBorders(bool Left, bool Top, bool Right, bool Bottom,
                                             int32_t Row, int32_t Col) {
    TRPTableCellData* cell = GetCell(Row, Col);
    if (!cell) return;
    // This refers to the cell's live borders, not a copy. It must be compared and recorded before
    // SetVisibleBorders, after which the old sides are gone.
    const TRPBooleanRect& b = *cell->VisibleBorders;
    if (b.Left == Left && b.Top == Top && b.Right == Right && b.Bottom == Bottom) return;
    if (const TRPTableUndoTarget t = GetUndoTarget())
        t.Recorder->VisibleBorders(*t.Doc, t.ItemNo, Row, Col, b);
    TRPBooleanRect value(true);
    value.SetValues(Left, Top, Right, Bottom);
    cell->SetVisibleBorders(value);
    Repaint(*this);
    Changed();
}

void TRPTableItemInfo::SetRowVAlign(int32_t Row, TRPCellVAlign Value) {
    if (Row < 0 || Row >= Rows->Count()) return;
    TRPTableRow& row = *Rows->GetRow(Row);
    if (row.VAlign == Value) return;
    // This record takes the old alignment, not the new one, so it must come before the assignment,
    // which is made with or without a target.
    if (const TRPTableUndoTarget t = GetUndoTarget())
        t.Recorder->RowVAlign(*t.Doc, t.ItemNo, Row, row.VAlign);
    row.VAlign = Value;
    Repaint(*this);
    Changed();
}

void TRPTableItemInfo::AssignCellAttributesWithUndo(int32_t Row, int32_t Col,
                                                    const TRPTableCellData& Source, bool WithSize,
                                                    int32_t ColDivisor, int32_t RowDivisor) {
    TRPTableCellData* cell = GetCell(Row, Col);
    // Copying a cell onto itself would change nothing, so it stops here like a missing cell.
    if (!cell || cell == &Source) return;
    const TRPTableUndoTarget t = GetUndoTarget();
    // With nothing to record, the attributes are copied in one go, and the divisors are handled by
    // CopyCellAttributes.
    if (!t) {
        cell->CopyCellAttributes(Source, WithSize, ColDivisor, RowDivisor);
        Changed();
        return;
    }
    // One step, or a part of the operation's.
    TRPTableUndoGroup group(*this);
    const TRPBooleanRect& b = *Source.VisibleBorders;
    SetCellVisibleBorders(b.Left, b.Top, b.Right, b.Bottom, Row, Col);
    // SetCellBackgroundImage lets a null picture through, so without this test a copy between two
    // cells that have no picture would still add a record.
    if (Source.GetBackgroundImage() != cell->GetBackgroundImage())
        SetCellBackgroundImage(Source.GetBackgroundImage(), Row, Col);
    SetCellStrProperty("BackgroundImageFileName", Source.BackgroundImageFileName, Row, Col);
    SetCellStrProperty("Hint", Source.Hint, Row, Col);
    // These go to the recorder in a single call, without the test for unchanged values that the
    // setters above make.
    std::vector<std::pair<std::string, int64_t>> values = {
        {"Color", Source.Color},
        {"BorderColor", Source.BorderColor},
        {"BorderLightColor", Source.BorderLightColor},
        {"VAlign", Source.VAlign},
        {"BackgroundStyle", Source.GetBackgroundStyle()}};
    // The sizes can be shared out among several cells: a BestWidth of 100 with a ColDivisor of 3
    // gives 33, the remainder being dropped. A divisor of 0 keeps the whole size.
    if (WithSize) {
        values.emplace_back("BestWidth",
                            ColDivisor != 0 ? Source.BestWidth / ColDivisor : Source.BestWidth);
        values.emplace_back("BestHeight",
                            RowDivisor != 0 ? Source.BestHeight / RowDivisor : Source.BestHeight);
    }
    // Both effects are announced whenever sizes are copied, even if they turn out equal to the
    // cell's own.
    const uint32_t effects = WithSize ? rpppChangesSize | rpppChangesWidth : 0;
    t.Recorder->SetCellIntProperties(*t.Doc, t.ItemNo, Row, Col, values, effects);
    Repaint(*this);
    Changed();
}

// A negative row or column stands for the table itself. For other positions the caller must know
// that there is a cell, as the result of GetCell is used untested. The reference is to the owning
// pointer, which may be empty.
std::unique_ptr<TRPBackground>& TRPTableItemInfo::BackgroundOf(int32_t Row, int32_t Col) {
    return Row < 0 || Col < 0 ? Background : GetCell(Row, Col)->Background;
}

void TRPTableItemInfo::SetCellBackgroundImage(const gui::TGraphic* Graphic, int32_t Row,
                                              int32_t Col) {
    TRPTableCellData* cell = GetCell(Row, Col);
    // The same picture object must stop here, because recording would take it out of the cell
    // while Graphic still points to it. A null Graphic goes on and removes the picture.
    if (!cell || (Graphic && Graphic == cell->GetBackgroundImage())) return;
    // Recording comes first, since it moves the old picture out of the cell before
    // SetBackgroundImage puts the new one in.
    RecordPictureChange(Row, Col);
    cell->SetBackgroundImage(Graphic);
    Changed();
}

void TRPTableItemInfo::RecordPictureChange(int32_t Row, int32_t Col) {
    const TRPTableUndoTarget t = GetUndoTarget();
    // Without a target the old picture stays where it is, for the caller to replace.
    if (!t) return;
    // The picture object itself goes to the record; a copy of the new one
    // takes its place.
    std::unique_ptr<TRPBackground>& background = BackgroundOf(Row, Col);
    // Where there was no background, a null picture and bsNoBitmap are recorded, so undo can
    // return to having none.
    std::unique_ptr<gui::TGraphic> old = background ? background->TakeImage() : nullptr;
    const TBackgroundStyle style = background ? background->Style : bsNoBitmap;
    // The record owns the old picture from here on; the background no longer holds it.
    t.Recorder->BackgroundImage(*t.Doc, t.ItemNo, Row, Col, std::move(old), style);
}

} // namespace richtext
