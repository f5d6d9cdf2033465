/*
 * Makes a table cell behave as a document nested in another one. Questions about options, colours,
 * origins, hints and controls climb from the cell through its row and the row's table to the
 * document holding the table, and nearly all of them start at GetTable, which answers null when
 * that chain is broken. A detached cell instead sends item and control actions, and takes its
 * options, through the undo record that keeps it. While the table's in-place editor is open on the
 * cell, measurements come from the editor's document, found by EditorDocument. Storing and reading
 * add a nesting limit and the picture stream of the background functions.
 */
#include "richtext/table/RPTableCell.h"

#include "richtext/model/RPFMisc.h"
#include "richtext/table/RPTableBackground.h"
#include "richtext/table/RPTableItem.h"

#include <algorithm>

namespace richtext {

namespace {

// The cell documents being read inside one another on this thread.
thread_local int32_t cellReadNesting = 0;

} // namespace

TRPTableCellData::TRPTableCellData(TRPDataList* AList)
    : TRPItemFormattedData(AList), VisibleBorders(std::make_unique<TRPBooleanRect>(true)) {
    State = 0;
    // A cell starts with one empty text item in style 0 and paragraph 0, the state
    // HasContent(true) reports as nothing to store.
    AddText({}, 0, 0);
}

TRPTableCellData::~TRPTableCellData() {
    // Items leave before the document's own parts, so that none asks
    // after its owner while the cell dies.
    Clear();
}

TRPTableRow* TRPTableCellData::GetRow() const {
    // The cast relies on the list that holds an attached cell being its row.
    return DetachedOwner ? nullptr : static_cast<TRPTableRow*>(List);
}

TRPTableItemInfo* TRPTableCellData::GetTable() const {
    const TRPTableRow* row = GetRow();
    TRPTableItemInfo* table = row && row->Rows ? row->Rows->Table : nullptr;
    // While the table builds its grid the grid is not yet the table's.
    return table && table->Rows.get() == row->Rows ? table : nullptr;
}

void TRPTableCellData::RepaintTable() const {
    TRPTableItemInfo* table = GetTable();
    // Both links are needed: a cell without a table, or a table without a document, has nothing to
    // repaint.
    if (!table || !table->Rows->MainRPData) return;
    // The open editor is moved along with the cell before the document is invalidated.
    if (table->InplaceEditor) table->InplaceEditor->FollowCell();
    if (auto* doc = dynamic_cast<TCustomRPFormattedData*>(table->Rows->MainRPData))
        doc->InvalidateControl();
}

void TRPTableCellData::SetColor(gui::TColor Value) {
    Color = Value;
    RepaintTable();
}

gui::TGraphic* TRPTableCellData::GetBackgroundImage() const {
    return Background ? Background->GetImage() : nullptr;
}

TRPItemBackgroundStyle TRPTableCellData::GetBackgroundStyle() const {
    return Background ? RPStyleToItemBackground(Background->Style) : rpbsColor;
}

void TRPTableCellData::AssignBackgroundImage(const gui::TGraphic* Graphic, bool /*MakeCopy*/) {
    // The cell's own picture needs no work. A null Graphic passes this test and goes on to remove
    // the background.
    if (Graphic && Graphic == GetBackgroundImage()) return;
    RPAssignBackgroundImage(Background, Graphic);
    RepaintTable();
}

void TRPTableCellData::SetBackgroundStyle(TRPItemBackgroundStyle Value) {
    RPSetBackgroundStyle(Background, Value);
    RepaintTable();
}

// Copies the flags into the rectangle the cell already owns, so pointers to it stay valid.
void TRPTableCellData::SetVisibleBorders(const TRPBooleanRect& Value) {
    VisibleBorders->Left = Value.Left;
    VisibleBorders->Top = Value.Top;
    VisibleBorders->Right = Value.Right;
    VisibleBorders->Bottom = Value.Bottom;
}

// All four sides are visible in a new cell, so the property needs storing only when at least one
// is hidden.
bool TRPTableCellData::IsVisibleBordersStored() const {
    return !(VisibleBorders->Left && VisibleBorders->Top && VisibleBorders->Right &&
             VisibleBorders->Bottom);
}

// Spans and the laid-out box are not copied, and without DivideBest the target keeps its own
// wanted sizes.
void TRPTableCellData::CopyCellAttributes(const TRPTableCellData& Source, bool DivideBest,
                                          int32_t ColDivisor, int32_t RowDivisor) {
    Color = Source.Color;
    BorderColor = Source.BorderColor;
    BorderLightColor = Source.BorderLightColor;
    SetVisibleBorders(*Source.VisibleBorders);
    VAlign = Source.VAlign;
    // The picture must come before the style: assigning one may create a tiled background, and
    // assigning none clears the style. The next call then sets the source's style in either case,
    // even for a style still without a picture.
    AssignBackgroundImage(Source.GetBackgroundImage(), true);
    SetBackgroundStyle(Source.GetBackgroundStyle());
    BackgroundImageFileName = Source.BackgroundImageFileName;
    Hint = Source.Hint;
    if (DivideBest) {
        // Percentages divide like pixels: -30 over 2 columns gives -15 each, and 101 pixels give
        // 50, the remainder being dropped. A divisor of 0 keeps the whole size.
        BestWidth = ColDivisor != 0 ? Source.BestWidth / ColDivisor : Source.BestWidth;
        BestHeight = RowDivisor != 0 ? Source.BestHeight / RowDivisor : Source.BestHeight;
    }
}

void TRPTableCellData::CopyCellPosition(const TRPTableCellData& Source) {
    Left = Source.Left;
    Top = Source.Top;
    Width = Source.Width;
    Height = Source.Height;
}

// The cell's own setting wins, then the row's. A default in both means the middle, while a cell
// without a row is laid out from the top.
TRPCellVAlign TRPTableCellData::GetRealVAlign() const {
    if (VAlign != rpcVDefault) return VAlign;
    const TRPTableRow* row = GetRow();
    if (!row) return rpcTop;
    return row->VAlign == rpcVDefault ? rpcMiddle : row->VAlign;
}

int32_t TRPTableCellData::HPadding() const {
    const TRPTableItemInfo* table = GetTable();
    return table ? table->CellHPadding : 0;
}

int32_t TRPTableCellData::VPadding() const {
    const TRPTableItemInfo* table = GetTable();
    return table ? table->CellVPadding : 0;
}

TCustomRPFormattedData* TRPTableCellData::EditorDocument() const {
    TRPTableItemInfo* table = GetTable();
    int32_t row = -1, col = -1;
    // An open editor is not enough: it may be editing a neighbour, so the cell at its position
    // must be this one.
    if (!table || !table->GetOpenCellEditor(row, col) ||
        table->Rows->GetRow(row)->GetCell(col) != this)
        return nullptr;
    return &table->InplaceEditor->GetDocument();
}

int32_t TRPTableCellData::GetExtraVOffset() const {
    // The editor's document carries the padding as its margins.
    const TCustomRPFormattedData* editor = EditorDocument();
    const int32_t content = editor ? editor->LayoutHeight : LayoutHeight;
    const int32_t padding = editor ? 0 : VPadding();
    // With Height 100, content 40 and padding 5, the middle gives 30 - 5 = 25 and the bottom 100 -
    // 40 - 10 = 50. An editor's layout of 50, padding included, gives the same 25 and 50, so the
    // text does not jump when editing starts. Content taller than the cell makes the result
    // negative.
    switch (GetRealVAlign()) {
    case rpcMiddle:
        return (Height - content) / 2 - padding;
    case rpcBottom:
        return Height - content - 2 * padding;
    default:
        return 0;
    }
}

// No items means no content and several always mean some, so only a single item needs a look. For
// storing, an empty text in another style or paragraph than 0 also counts, since leaving it out
// would lose that formatting.
bool TRPTableCellData::HasContent(bool ForStoring) const {
    if (GetItemCount() != 1) return GetItemCount() > 1;
    const TCustomRPItemInfo& item = *GetItem(0);
    const bool emptyText = item.StyleNo >= 0 && GetRawItemText(0).empty();
    if (!ForStoring) return !emptyText;
    return !(emptyText && item.StyleNo == 0 && item.ParaNo == 0);
}

bool TRPTableCellData::IsCellDeletable() const {
    const TRPStyle* style = GetRPStyle();
    // Without styles no protection can be looked up, so the cell counts as deletable.
    if (!style) return true;
    for (int32_t i = 0; i < GetItemCount(); ++i) {
        const TCustomRPItemInfo& item = *GetItem(i);
        if (item.StyleNo >= 0) {
            const int32_t styleNo = GetEffectiveStyle(item);
            // A style number past the end of the list is treated as unprotected rather than looked
            // up.
            if (styleNo < style->GetTextStyles().Count() &&
                style->GetTextStyles().GetItem(styleNo)->Protection.Contains(rpprDeleteProtect))
                return false;
        } else if (const auto* nonText = dynamic_cast<const TRPNonTextItemInfo*>(&item);
                   nonText && nonText->DeleteProtect) {
            return false;
        }
    }
    return true;
}

int32_t TRPTableCellData::GetCellContentHeight(bool IgnoreContentHeight) {
    const TCustomRPFormattedData* editor = EditorDocument();
    // The editor's height includes the padding at top and bottom, which is taken off to match the
    // cell's own LayoutHeight.
    const int32_t shown = editor ? editor->LayoutHeight - 2 * VPadding() : LayoutHeight;
    // Content is ignored only when a wanted height can replace it. Otherwise BestHeight is a lower
    // limit: content 40 with BestHeight 60 gives 60, content 80 gives 80.
    const int32_t content = IgnoreContentHeight && BestHeight != 0 ? 0 : shown;
    return std::max(content, BestHeight);
}

int32_t TRPTableCellData::GetCellContentMinWidth(const TRPScreenDeviceInfo* Resolution,
                                                 gui::TCanvas* Canvas) {
    TCustomRPFormattedData* editor = EditorDocument();
    TCustomRPFormattedData& shown = editor ? *editor : *this;
    if (shown.GetItemCount() == 0) return 0;
    // A lone empty text has no words to measure, so its paragraph's indents decide: 10 left, 5
    // right and 20 first line give 35, converted to device units when Resolution is given.
    if (shown.GetItemCount() == 1 && shown.GetItem(0)->StyleNo >= 0 &&
        shown.GetRawItemText(0).empty()) {
        const TRPStyle* style = GetRPStyle();
        if (!style) return 0;
        const TParaInfo& para = *style->GetParaStyles().GetItem(shown.GetItem(0)->ParaNo);
        const int32_t indents = para.LeftIndent + para.RightIndent + para.FirstIndent;
        return Resolution ? RPScreenToDeviceX(indents, *Resolution) : indents;
    }
    const int32_t width = shown.GetMinDocWidth(0, Resolution, Canvas);
    // Content that measures 0 still gets a width of 10, so its column does not collapse.
    return width == 0 ? 10 : width;
}

void TRPTableCellData::DetachFromTable(TRPUndoInfo* Owner) {
    // Items are told first, while the cell can still reach its table; the links are cut only
    // afterwards.
    for (int32_t i = 0; i < GetItemCount(); ++i)
        GetItem(i)->DetachFromDocument(i, *this, Owner);
    DetachedOwner = Owner;
    List = nullptr;
}

// Only the undo link is cleared here. List is not set, so GetRow and GetTable answer null until
// the cell is in a row's list again, and items that need the table must be reattached after that.
void TRPTableCellData::ReattachToTable() {
    DetachedOwner = nullptr;
    for (int32_t i = 0; i < GetItemCount(); ++i)
        GetItem(i)->ReattachToDocument(i, *this);
}

// ---- component form ----

bool TRPTableCellData::HasDataProperty() const {
    // The flag lets a save leave out the content of a cell that does have some.
    return HasContent(true) && !(State & rpstCellSavedEmpty);
}

void TRPTableCellData::WriteDataProperty(rtl::TStream& Stream) {
    SaveRPFWithSize(Stream);
}

bool TRPTableCellData::ReadDataProperty(rtl::TStream& Stream) {
    const TRPTableItemInfo* table = GetTable();
    // The cells being read around this one and the table's own nesting
    // count the same levels (the second only once the table is linked to
    // the document holding it), so the deeper of the two is the depth.
    const int32_t depth = std::max(cellReadNesting, table ? table->GetNestingLevel() : 0);
    // Refused before the nested document is loaded, so recursion stops here; the stream is still
    // moved on so that what follows can be read.
    if (depth >= kMaxTableNesting) {
        // Skip the document: its length says how far, never beyond the end.
        const int64_t remaining = Stream.GetSize() - Stream.GetPosition();
        if (remaining >= 4) {
            // The stored length is kept within the bytes left after it. With 24 bytes remaining, a
            // length of 100 skips 20 and a negative one skips none.
            const int64_t length = std::clamp<int64_t>(RPFReadInt32(Stream), 0, remaining - 4);
            Stream.Seek(length, rtl::TSeekOrigin::soCurrent);
        } else {
            // Too short even for a length, so the rest is passed over.
            Stream.Seek(0, rtl::TSeekOrigin::soEnd);
        }
        return false;
    }
    ++cellReadNesting;
    // Takes the level off again on every way out, including an exception from the load; otherwise
    // later cells on this thread would seem nested too deep.
    TRPFinally leave([] { --cellReadNesting; });
    return LoadRPFWithSize(Stream);
}

bool TRPTableCellData::HasBackgroundImgProperty() const {
    // A background with only a style has no picture bytes to write, so it does not count here.
    return Background && GetBackgroundImage() && !GetBackgroundImage()->Empty() &&
           !(State & rpstCellSavedEmpty);
}

void TRPTableCellData::WriteBackgroundImgProperty(rtl::TStream& Stream) const {
    if (const gui::TGraphic* image = GetBackgroundImage())
        RPWriteBackgroundImgBytes(Stream, *image);
}

void TRPTableCellData::ReadBackgroundImgProperty(rtl::TStream& Stream) {
    if (Stream.GetSize() - Stream.GetPosition() <= 0) return;
    // The picture is read completely before the cell is touched. AssignBackgroundImage then stores
    // a clone, and this temporary object is freed on return.
    std::unique_ptr<gui::TGraphic> graphic = RPReadBackgroundImgBytes(Stream);
    AssignBackgroundImage(graphic.get(), true);
}

// ---- the document's overrides ----

TRPOptions TRPTableCellData::GetOptions() const {
    // Options come from the document holding the table, or for a detached cell from the undo
    // record's document; with neither, the defaults stay.
    TRPOptions options;
    if (const TRPTableItemInfo* table = GetTable()) {
        if (table->Rows->MainRPData) options = table->Rows->MainRPData->GetOptions();
    } else if (DetachedOwner && DetachedOwner->GetRPData()) {
        options = DetachedOwner->GetRPData()->GetOptions();
    }
    // Removed whichever source answered, so a cell never takes this option over from its
    // surroundings.
    options.Exclude(rpoClientTextWidth);
    return options;
}

void TRPTableCellData::DoItemAction(TRPItemAction Action, TCustomRPItemInfo* Item,
                                    std::string& Text, TCustomRPData* RPData) {
    TCustomRPData* target = nullptr;
    // A detached cell has no table to ask, so the undo record's document gets the action. Without
    // any target the action is dropped.
    if (DetachedOwner)
        target = DetachedOwner->GetRPData();
    else if (const TRPTableItemInfo* table = GetTable())
        target = table->Rows->MainRPData;
    if (target) target->DoItemAction(Action, Item, Text, RPData);
}

// The first colour that is not clNone wins: the cell's, the table's, that of the paragraph the
// table stands in, then the document's. For a nested table the document is itself a cell, so the
// search carries on outwards.
gui::TColor TRPTableCellData::GetColor() const {
    if (Color != gui::clNone) return Color;
    const TRPTableItemInfo* table = GetTable();
    if (!table) return gui::clNone;
    if (table->Color != gui::clNone) return table->Color;
    auto* doc = dynamic_cast<TCustomRPFormattedData*>(table->Rows->MainRPData);
    if (!doc) return gui::clNone;
    const TRPStyle* style = doc->GetRPStyle();
    if (style && table->ParaNo >= 0 && table->ParaNo < style->GetParaStyles().Count()) {
        const gui::TColor para = style->GetParaStyles().GetItem(table->ParaNo)->Background.Color;
        if (para != gui::clNone) return para;
    }
    return doc->GetColor();
}

// X and Y stay 0 when no formatted document holds the table. Otherwise the document's origin, the
// table's place in it, and the cell's box, padding and vertical offset are added up; in nested
// tables the first of these comes from this same method one level out.
void TRPTableCellData::OriginFrom(bool Content, int32_t& X, int32_t& Y) {
    X = 0;
    Y = 0;
    TRPTableItemInfo* table = GetTable();
    auto* doc = table ? dynamic_cast<TCustomRPFormattedData*>(table->Rows->MainRPData) : nullptr;
    if (!doc) return;
    if (Content)
        doc->GetContentOrigin(X, Y);
    else
        doc->GetOrigin(X, Y);
    int32_t left = 0, top = 0;
    if (doc->GetItemCoords(table->GetOwnItemNo(), left, top)) {
        X += left;
        Y += top;
    }
    X += Left + table->CellHPadding;
    Y += Top + table->CellVPadding + GetExtraVOffset();
}

void TRPTableCellData::GetOrigin(int32_t& X, int32_t& Y) {
    OriginFrom(false, X, Y);
}

void TRPTableCellData::GetContentOrigin(int32_t& X, int32_t& Y) {
    OriginFrom(true, X, Y);
}

int32_t TRPTableCellData::GetWidth() const {
    // The box includes the padding on both sides: a width of 100 with padding 5 leaves 90 for
    // content.
    return Width - 2 * HPadding();
}

int32_t TRPTableCellData::GetHeight() const {
    return Height - 2 * VPadding();
}

int32_t TRPTableCellData::GetHScrollOffset() const {
    const TRPTableItemInfo* table = GetTable();
    // The negated position of the content area: ClientLeft 200, padding 2 and Left 50 give -252.
    return table ? -(table->ClientLeft + table->CellHPadding + Left) : 0;
}

int32_t TRPTableCellData::GetVScrollOffset() const {
    const TRPTableItemInfo* table = GetTable();
    // Unlike the horizontal offset, this also counts the shift from vertical alignment.
    return table ? -(GetExtraVOffset() + table->ClientTop + table->CellVPadding + Top) : 0;
}

// Answers the table's item number in its document and puts the cell's row and column in Store.
// Without a table Store is left empty and the result is -1.
int32_t TRPTableCellData::GetParentInfo(std::unique_ptr<TRPStoreSubRPData>& Store) const {
    Store.reset();
    TRPTableItemInfo* table = GetTable();
    if (!table) return -1;
    int32_t row = -1, col = -1;
    table->GetCellPosition(this, row, col);
    Store = std::make_unique<TRPTableStoreSubRPData>(row, col);
    return table->GetOwnItemNo();
}

void TRPTableCellData::DoItemHint(TCustomRPData& RPData, int32_t ItemNo, std::string& Hint,
                                  const std::string& /*DefaultHint*/) {
    // The parent is asked first, with this cell's hint as its default; the cell's hint is used
    // directly only if the text is still empty.
    if (TCustomRPData* parent = GetRealParentData())
        parent->DoItemHint(RPData, ItemNo, Hint, this->Hint);
    if (Hint.empty()) Hint = this->Hint;
}

void TRPTableCellData::DoControlAction(TRPControlAction Action, int32_t ItemNo,
                                       rtl::TComponent* Control) {
    if (DetachedOwner) {
        // In an undo record the item has no number in the document, so -1 is passed, and a destroy
        // is reported as one from the undo list.
        if (TCustomRPData* owner = DetachedOwner->GetRPData())
            owner->DoControlAction(Action == rpcaDestroy ? rpcaDestroyInUndoList : Action, -1,
                                   Control);
        return;
    }
    if (const TRPTableItemInfo* table = GetTable(); table && table->Rows->MainRPData)
        table->Rows->MainRPData->DoControlAction(Action, ItemNo, Control);
}

bool TRPTableCellData::InDocument() const {
    const TCustomRPData* data = this;
    // One step per level of the tree; a deeper walk would be a loop.
    for (int32_t levels = 0; levels < 10000; ++levels) {
        TCustomRPData* parent = data->GetRealParentData();
        // Reaching the top counts only after at least one step up: a cell with no parent at all is
        // not in a document.
        if (!parent) return data != this;
        std::unique_ptr<TRPStoreSubRPData> store;
        // A negative number means this level is not an item of its parent yet, so the cells below
        // it are not in the document either.
        if (parent == data || data->GetParentInfo(store) < 0) return false;
        data = parent;
    }
    return false;
}

TRPSeqList* TRPTableCellData::GetSeqList(bool AllowCreate) {
    // Until the table is really in the document, callers get null and must allow for it, even with
    // AllowCreate.
    return InDocument() ? TRPItemFormattedData::GetSeqList(AllowCreate) : nullptr;
}

TRPMarkerList* TRPTableCellData::GetMarkerList(bool AllowCreate) {
    return InDocument() ? TRPItemFormattedData::GetMarkerList(AllowCreate) : nullptr;
}

void TRPTableCellData::SetFocusedItem(int32_t ItemNo) {
    TRPItemFormattedData::SetFocusedItem(ItemNo);
    TRPTableItemInfo* table = GetTable();
    if (!table) return;
    int32_t row = -1, col = -1;
    table->GetCellPosition(this, row, col);
    // The row stays negative when the table does not find the cell; the table's focus is then left
    // alone.
    if (row >= 0) table->SetFocusedCell(row, col);
}

void TRPTableCellData::BeforeInvalidate() {
    TRPItemFormattedData::BeforeInvalidate();
    TRPTableItemInfo* table = GetTable();
    if (!table) return;
    // The outer document goes first. If it is a cell too, it does the same for its own table, so
    // cached coordinates are renewed from the outermost table inwards before this one's.
    if (auto* parent = dynamic_cast<TCustomRPFormattedData*>(GetParentData()))
        parent->BeforeInvalidate();
    table->UpdateCachedCoords();
}

} // namespace richtext
