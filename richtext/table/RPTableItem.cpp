/*
 * Builds and tears down a table's grid of cells and answers questions about it: where a cell
 * stands, which item of the document the table is, and what lies under a coordinate. The
 * constructor and CreateWith both go through InitTable, which leaves the table fresh and without a
 * layout. Coordinate lookups read only FormattingInfo, so they answer by the last layout. Changed
 * marks that layout as outdated and lets an open in-place editor follow. Rows->MainRPData ties the
 * grid to its document and is also the way up from a nested table to the one around it.
 */
#include "richtext/table/RPTableItem.h"

#include "platform/rtl/SysUtils.h"
#include "richtext/table/RPTableBackground.h"

#include <algorithm>
#include <cstdlib>

namespace richtext {

namespace {
// Registration happens as a side effect of initialising this constant. The comma expression
// discards the call's result and yields true; the value itself is never read.
[[maybe_unused]] const bool registered =
    (RPRegisterItemClass(rpsTable, TRPTableItemInfo::StaticClass()), true);
} // namespace

// Empty until an editor library sets it; StartEditing returns false until then.
std::function<bool(TRPTableItemInfo&, int32_t, int32_t, const TRPCellEditingStart&)>
    RPTableStartEditing;
std::function<void(TRPTableItemInfo&, int32_t, int32_t, bool)> RPTableApplyToCells;
gui::TPenStyle RPTableGridPenStyle = gui::psDot;

void TRPTableItemFormattingInfo::Clear() {
    ColWidths.Clear();
    RowHeights.Clear();
    ColStarts.Clear();
    RowStarts.Clear();
}

// Orders by row and then by column: (1, 3) comes before (2, 0) with a result of -1. Data of
// another kind compares as equal.
int32_t TRPTableStoreSubRPData::Compare(const TRPStoreSubRPData& Other) const {
    const auto* other = dynamic_cast<const TRPTableStoreSubRPData*>(&Other);
    if (!other) return 0;
    return Row != other->Row ? Row - other->Row : Col - other->Col;
}

// ---- construction ----

RTL_DEFINE_CLASS(TRPTableItemInfo, TRPFullLineItemInfo);

// Starts as a single cell without a document, so Rows and VisibleBorders exist from the beginning.
TRPTableItemInfo::TRPTableItemInfo() {
    InitTable(1, 1, nullptr);
}

TRPTableItemInfo::~TRPTableItemInfo() {
    if (InplaceEditor) {
        // The editor must forget the table before it is freed, or its closing would reach back
        // into a table that is being destroyed.
        InplaceEditor->ForgetTable();
        InplaceEditor.reset();
    }
    // The document must not keep an active part that points into this table. This needs Rows, so
    // it comes before the reset below.
    if (auto* doc = dynamic_cast<TCustomRPFormattedData*>(Rows->MainRPData);
        doc && doc->GetEditedItem() == this)
        doc->SetActiveSubData(nullptr, nullptr);
    // The cells go first: their items may still ask after the table.
    Rows.reset();
}

std::unique_ptr<TRPTableItemInfo> TRPTableItemInfo::CreateWith(int32_t RowCount, int32_t ColCount,
                                                               TCustomRPData* RPData) {
    auto table = std::make_unique<TRPTableItemInfo>();
    // Replaces the one-cell grid from the constructor with the requested size.
    table->InitTable(RowCount, ColCount, RPData);
    return table;
}

void TRPTableItemInfo::Created(TCustomRPData* RPData) {
    Rows->MainRPData = RPData;
}

// Discards the previous grid and layout, so it must not be used to resize a table with content.
// Negative counts are taken as 0.
void TRPTableItemInfo::InitTable(int32_t RowCount, int32_t ColCount, TCustomRPData* RPData) {
    StyleNo = rpsTable;
    FormattingInfo = TRPTableItemFormattingInfo();
    Rows =
        std::make_unique<TRPTableRows>(std::max(RowCount, 0), std::max(ColCount, 0), RPData, this);
    VisibleBorders = std::make_unique<TRPBooleanRect>(true);
    TableState = rptsFresh;
}

// ---- the grid ----

void TRPTableItemInfo::CheckIndexes(int32_t Row, int32_t Col) const {
    if (Row < 0 || Row >= GetRowCount() || Col < 0 || Col >= Rows->GetRow(Row)->Count())
        throw ERichPaneError("Invalid row or column index");
}

// Bad indexes raise an error, while a valid slot covered by a merged cell gives null. Callers have
// to expect both.
TRPTableCellData* TRPTableItemInfo::GetCell(int32_t Row, int32_t Col) const {
    CheckIndexes(Row, Col);
    return Rows->GetRow(Row)->GetCell(Col);
}

// Searches the grid slot by slot, comparing addresses. Null data doesn't match the empty slots of
// merged cells but gives -1 for both positions, as does a cell of another table.
void TRPTableItemInfo::GetCellPosition(const TCustomRPData* Data, int32_t& Row,
                                       int32_t& Col) const {
    for (int32_t r = 0; r < GetRowCount(); ++r) {
        const TRPTableRow& row = *Rows->GetRow(r);
        for (int32_t c = 0; c < row.Count(); ++c)
            if (row.GetCell(c) && row.GetCell(c) == Data) {
                Row = r;
                Col = c;
                return;
            }
    }
    Row = -1;
    Col = -1;
}

int32_t TRPTableItemInfo::GetOwnItemNo() {
    TCustomRPData* doc = Rows->MainRPData;
    if (!doc) return -1;
    // Items added or removed in front of the table shift its number, so the cached one counts only
    // if the document still has this table there. Otherwise it is looked up again.
    if (CachedItemNo >= 0 && CachedItemNo < doc->GetItemCount() &&
        doc->GetItem(CachedItemNo) == this)
        return CachedItemNo;
    CachedItemNo = doc->GetItemNo(this);
    return CachedItemNo;
}

// Call this after a change that affects size or look. It marks the widths as changed and sets the
// laid-out width to 0.
void TRPTableItemInfo::Changed() {
    TableState |= rptsWidthsChanged;
    FormattingInfo.Width = 0;
    // A change of the edited cell's or the table's look shows at once.
    if (InplaceEditor) InplaceEditor->FollowCell();
}

// Merges the two paddings into one number: 4 and 2 give 3. Setting the value writes it to both, so
// different paddings are lost.
int32_t TRPTableItemInfo::GetCellPadding() const {
    return static_cast<int32_t>(rtl::Round((CellHPadding + CellVPadding) / 2.0));
}

void TRPTableItemInfo::SetCellPadding(int32_t Value) {
    CellHPadding = Value;
    CellVPadding = Value;
    Changed();
}

gui::TGraphic* TRPTableItemInfo::GetBackgroundImage() const {
    return Background ? Background->GetImage() : nullptr;
}

TRPItemBackgroundStyle TRPTableItemInfo::GetBackgroundStyle() const {
    // Without a background object there is no picture, which is reported as a plain colour.
    return Background ? RPStyleToItemBackground(Background->Style) : rpbsColor;
}

void TRPTableItemInfo::SetBackgroundImage(const gui::TGraphic* Graphic) {
    // Assigning the picture already in use would otherwise record a change that isn't one.
    if (Graphic && Graphic == GetBackgroundImage()) return;
    // Recorded before the assignment, while the old picture is still there. The -1 pair stands for
    // the table itself instead of a cell.
    RecordPictureChange(-1, -1);
    RPAssignBackgroundImage(Background, Graphic);
}

void TRPTableItemInfo::SetBackgroundStyle(TRPItemBackgroundStyle Value) {
    RPSetBackgroundStyle(Background, Value);
}

// Counts the tables around this one: 0 for a table directly in a document, 1 for a table in a cell
// of such a table.
int32_t TRPTableItemInfo::GetNestingLevel() const {
    int32_t level = 0;
    const TCustomRPData* doc = Rows->MainRPData;
    // A cell's parent is the document holding its table; the walk is
    // bounded so that a cycle cannot hang it.
    while (level < kMaxTableNesting) {
        const auto* cell = dynamic_cast<const TRPTableCellData*>(doc);
        const TRPTableItemInfo* table = cell ? cell->GetTable() : nullptr;
        if (!table) break;
        ++level;
        doc = table->Rows->MainRPData;
    }
    return level;
}

// ---- geometry ----

namespace {

// The tolerance is half the zone but at least 2 pixels, so that thin borders can still be hit: a
// width of 1 gives 2 pixels to each side, a width of 10 gives 5.
bool Near(int32_t X, int32_t P, int32_t W) {
    return std::abs(X - P) <= std::max(W / 2, 2);
}

// The border under a coordinate along one axis.
int32_t BorderAt(int32_t X, int32_t Size, int32_t OuterZone, int32_t InnerZone,
                 const TRPIntegerList& Starts, int32_t& Start, int32_t& BorderPos) {
    // Returns the border's index: 0 for the near edge, the count for the far edge, and i for the
    // border between i - 1 and i. On -1 the two output values are left untouched.
    if (X < 0 || X > Size) return -1;
    const int32_t c0 = OuterZone / 2;
    if (Near(X, c0, OuterZone)) {
        // Nothing lies before the first border, so there is no start to report.
        Start = -1;
        BorderPos = c0;
        return 0;
    }
    const int32_t count = Starts.Count();
    if (Near(X, Size - c0, OuterZone) && count > 0) {
        Start = Starts.GetItem(count - 1);
        BorderPos = Size - c0;
        return count;
    }
    for (int32_t i = 1; i < count; ++i) {
        const int32_t s = Starts.GetItem(i);
        // The hit test centres on the gap before the start s. With s at 100 and a zone of 5,
        // coordinates from 96 to 100 hit, and the reported position is 97.
        if (Near(X, s - InnerZone / 2, InnerZone)) {
            Start = Starts.GetItem(i - 1);
            BorderPos = s - (InnerZone + 1) / 2;
            return i;
        }
    }
    return -1;
}

// Relies on ascending starts. With starts 5 and 60 and sizes 50 and 40, 55 still belongs to index
// 0, while 57 falls into the gap and gives -1.
int32_t IndexAt(int32_t X, const TRPIntegerList& Starts, const TRPIntegerList& Sizes) {
    for (int32_t i = 0; i < Starts.Count() && i < Sizes.Count(); ++i) {
        if (X < Starts.GetItem(i)) return -1;
        if (X <= Starts.GetItem(i) + Sizes.GetItem(i)) return i;
    }
    return -1;
}

} // namespace

int32_t TRPTableItemInfo::GetColBorderAt(int32_t X, int32_t& ColStart, int32_t& BorderPos) const {
    // The outer zone runs from the table's edge through the first cell's border; the inner zone is
    // two neighbouring cell borders and the spacing between them. With all widths 1 and all
    // spacings 2 both are 4.
    return BorderAt(X, FormattingInfo.Width, BorderWidth + BorderHSpacing + CellBorderWidth,
                    2 * CellBorderWidth + CellHSpacing, FormattingInfo.ColStarts, ColStart,
                    BorderPos);
}

int32_t TRPTableItemInfo::GetRowBorderAt(int32_t Y, int32_t& RowStart, int32_t& BorderPos) const {
    return BorderAt(Y, FormattingInfo.Height, BorderWidth + BorderVSpacing + CellBorderWidth,
                    2 * CellBorderWidth + CellVSpacing, FormattingInfo.RowStarts, RowStart,
                    BorderPos);
}

int32_t TRPTableItemInfo::GetColAt(int32_t X) const {
    return IndexAt(X, FormattingInfo.ColStarts, FormattingInfo.ColWidths);
}

int32_t TRPTableItemInfo::GetRowAt(int32_t Y) const {
    return IndexAt(Y, FormattingInfo.RowStarts, FormattingInfo.RowHeights);
}

// A binary search for the last start before Pos, which needs ascending starts. With starts 0, 20,
// 40 and 60, 25 gives 1 and 70 gives 3. Fewer than two starts, or a position before all of them,
// give 0.
int32_t TRPTableItemInfo::FindStartIndex(int32_t Pos, const TRPIntegerList& Starts) {
    const int32_t count = Starts.Count();
    if (count < 2) return 0;
    if (Pos >= Starts.GetItem(count - 1)) return count - 1;
    // The last start has been dealt with above, so the search ends one before it.
    int32_t low = 0, high = count - 2, found = 0;
    while (low <= high) {
        const int32_t middle = (low + high) / 2;
        if (Starts.GetItem(middle) < Pos) {
            found = middle;
            low = middle + 1;
        } else {
            high = middle - 1;
        }
    }
    return found;
}

// Looks only at the cell and the table and may return clNone, unlike GetCellColor, which goes on
// to the paragraph and the document.
gui::TColor TRPTableItemInfo::GetCellRTFColor(const TRPTableCellData& Cell) const {
    return Cell.Color != gui::clNone ? Cell.Color : Color;
}

} // namespace richtext
