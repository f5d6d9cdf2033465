// The formatted document's own state: construction, clearing the layout
// and the hover state, the selection in draw-item positions, the mapping
// between item and draw-item positions, and the search by y.
#include "richtext/view/CRPFData.h"

#include "richtext/model/RPUni.h"
#include "richtext/view/RichPane.h"

#include <algorithm>

namespace richtext {

// Works in two coordinate systems: items with offsets, as the model stores them, and draw items
// with draw offsets, as lines are placed. ItemToDrawItem and DrawItemToItem convert between them,
// and FirstDrawItemOf supplies the starting draw item, repairing the index an item has recorded
// when edits have moved it. Canvas, font metrics, animation and style questions climb to the root
// document, where the climb ends because a root never forwards to itself. Clearing drops the
// selection and the layout before the items, since both refer to items by number or raw pointer.
// The search by y relies on draw items being ordered from top to bottom.
TCustomRPFormattedData::TCustomRPFormattedData() = default;

// ClearFormatting cannot do this work: it asks for the margins, which are pure virtual in this
// class and have no implementation left once the derived part is destroyed.
TCustomRPFormattedData::~TCustomRPFormattedData() {
    // The draw items go first; the items follow in the base destructor
    // (a derived document clears them in its own).
    DrawLines.Clear();
    Jumps.Clear();
}

// ---- the root ----

namespace {

// Most documents are their own root: that needs no cast, and these are
// asked several times for every key typed.
TCustomRPFormattedData* AsFormatted(const TCustomRPFormattedData& Self, TCustomRPData* Root) {
    if (Root == &Self) return const_cast<TCustomRPFormattedData*>(&Self);
    // Null when there is no root or when the root is a document without a layout, so callers test
    // the result before using it.
    return dynamic_cast<TCustomRPFormattedData*>(Root);
}

} // namespace

TCustomRPFormattedData* TCustomRPFormattedData::GetFormattedRoot() const {
    return AsFormatted(*this, GetRootData());
}

TCustomRPFormattedData* TCustomRPFormattedData::GetFormattedRealRoot() const {
    return AsFormatted(*this, GetRealRootData());
}

// The cast also turns a null editor, or one of another type, into null, and the document then
// answers for itself.
TCustomRPFormattedData& TCustomRPFormattedData::GetCurrentData() {
    auto* editor = dynamic_cast<TCustomRichPane*>(GetOwnInplaceEditor());
    return editor ? editor->RPData() : *this;
}

// The test against this ends the recursion: a root that does not override this method answers
// null, and a nested document gets whatever its root answers.
gui::TCanvas* TCustomRPFormattedData::GetCanvas() {
    TCustomRPFormattedData* root = GetFormattedRoot();
    return root && root != this ? root->GetCanvas() : nullptr;
}

bool TCustomRPFormattedData::AllowAnimations() const {
    TCustomRPFormattedData* root = GetFormattedRoot();
    return root && root != this ? root->AllowAnimations() : false;
}

// StyleNo is both input and result. It stays as passed when this is the view's own document or
// when no other formatted document stands above it.
void TCustomRPFormattedData::DoStyleConversion(int32_t& StyleNo, int32_t ParaNo, bool Flag,
                                               int32_t UserData) {
    if (GetFlags() & rpdfViewRoot) return;
    TCustomRPFormattedData* root = GetFormattedRealRoot();
    if (root && root != this) root->DoStyleConversion(StyleNo, ParaNo, Flag, UserData);
}

void TCustomRPFormattedData::SetControlHint(const std::string& Hint) {
    TCustomRPFormattedData* root = GetFormattedRealRoot();
    if (root && root != this) root->SetControlHint(Hint);
}

void TCustomRPFormattedData::GetResolutionInfo(gui::TCanvas& Canvas,
                                               TRPScreenDeviceInfo& Resolution) {
    RPInitResolution(Resolution, Canvas);
}

bool TCustomRPFormattedData::GetListStartInfo(int32_t& ListNo, int32_t& Level) {
    ListNo = -1;
    Level = -1;
    return false;
}

void TCustomRPFormattedData::GetOrigin(int32_t& X, int32_t& Y) {
    X = 0;
    Y = 0;
}

void TCustomRPFormattedData::GetContentOrigin(int32_t& X, int32_t& Y) {
    X = 0;
    Y = 0;
}

void TCustomRPFormattedData::ToggleOverlay() {
    if (!OverlayDrawer) return;
    // The drawer is called in the same way to show and to hide the overlay; OverlayDrawn records
    // which of the two the last call did.
    OverlayDrawer(*this, 0, OverlayX, OverlayY);
    OverlayDrawn = !OverlayDrawn;
}

// ---- clearing ----

void TCustomRPFormattedData::ClearFormatting() {
    DrawLines.Clear();
    placedDrawItemsKnown_ = false;
    Jumps.Clear();
    // The hovered sub-document keeps its own hover state, so it is reset through the pointer
    // before the pointer is dropped below.
    if (HoverSubData) {
        HoverSubData->State &= ~rpstHoverActive;
        HoverSubData->HoverJumpNo = -1;
        HoverSubData->JumpUnderMouse = -1;
        DoRPMouseMove(-1);
    }
    State &= ~(rpstHoverActive | rpstMouseSelecting | rpstLineSelecting);
    HoverJumpNo = -1;
    JumpUnderMouse = -1;
    HoverSubData = nullptr;
    JumpCounter = 0;
    // These are plain pointers to items and checkpoints the document does not own through them.
    // Clear runs this method before the base class removes the items, so none is left dangling.
    CurrentItem = nullptr;
    MouseCaptureItem = nullptr;
    DrawItemUnderMouse = -1;
    LastVisibleCheckpoint = nullptr;
    PressedDrawItemNo = -1;
    SelectingInfo.reset();
    LastFormattedItemNo = -1;
    // With no lines left, the height is just the two vertical margins.
    LayoutHeight = GetTopMargin() + GetBottomMargin();
}

void TCustomRPFormattedData::ResetHover() {
    if (!(GetFlags() & rpdfBuildJumps)) return;
    // The number is read before the reset wipes it. The repaint is requested last, when the hover
    // state is already gone, so the link is no longer drawn as hovered.
    const int32_t hovered = HoverSubData ? HoverSubData->HoverJumpNo : -1;
    if (HoverSubData) {
        HoverSubData->State &= ~rpstHoverActive;
        HoverSubData->HoverJumpNo = -1;
        HoverSubData->JumpUnderMouse = -1;
        DoRPMouseMove(-1);
    }
    State &= ~rpstHoverActive;
    HoverJumpNo = -1;
    JumpUnderMouse = -1;
    HoverSubData = nullptr;
    if (hovered != -1) InvalidateJump(hovered);
}

void TCustomRPFormattedData::Clear() {
    // Clearing may be nested. Only the outermost call removes the flag, on the normal path and on
    // an exception alike, so an inner call cannot end the clearing state of an outer one.
    const bool wasClearing = (State & rpstClearing) != 0;
    State |= rpstClearing;
    try {
        ClearSoftPageBreaks();
        Deselect(nullptr, true);
        ClearFormatting();
        TCustomRPData::Clear();
    } catch (...) {
        if (!wasClearing) State &= ~rpstClearing;
        throw;
    }
    if (!wasClearing) State &= ~rpstClearing;
}

void TCustomRPFormattedData::FreeItem(std::unique_ptr<TCustomRPItemInfo> Item, bool Clearing) {
    // The address is compared while the item still exists; the base call then takes ownership of
    // it.
    if (Item.get() == MouseCaptureItem) MouseCaptureItem = nullptr;
    TCustomRPData::FreeItem(std::move(Item), Clearing);
}

void TCustomRPFormattedData::DeleteItems(int32_t First, int32_t Count) {
    // The selection is held as draw-item positions, which would lose their meaning once items are
    // removed, so it is dropped first.
    Deselect(nullptr, true);
    TCustomRPData::DeleteItems(First, Count);
}

void TCustomRPFormattedData::GetStoreRange(int32_t Scope, TRPStoreRange& Range) {
    // Scope 1 stands for the selection; other scopes are left to the model.
    if (Scope != 1) return TCustomRPData::GetStoreRange(Scope, Range);
    Range.StartPart = Range.EndPart = nullptr;
    // Cells selected in a table: the writers save the table's selected part.
    if (PartiallySelectedItem && PartiallySelectedItem->HasInnerSelection()) {
        Range.SelectedPartOf = PartiallySelectedItem;
        Range.StartItemNo = Range.EndItemNo = GetItemNo(PartiallySelectedItem);
        // A non-text item has just two positions, 0 before it and 1 after it, so this range covers
        // the whole table item while SelectedPartOf narrows it to the selected part.
        Range.StartOffs = 0;
        Range.EndOffs = 1;
        return;
    }
    Range.SelectedPartOf = nullptr;
    GetSelectionBounds(Range.StartItemNo, Range.StartOffs, Range.EndItemNo, Range.EndOffs, true);
}

// The caller's pointer becomes null in every case, but the cache is destroyed only if this
// document owns it and it is not kept between passes.
void TCustomRPFormattedData::FreeFontInfoCache(TRPFontInfoCache*& Cache) {
    if (Cache && Cache->Owner == this && passCache_.get() == Cache && !Cache->KeptAcrossPasses)
        passCache_.reset();
    Cache = nullptr;
}

TRPFontInfoCache* TCustomRPFormattedData::GetFontInfoCache(gui::TCanvas* Canvas,
                                                           TCustomRPFormattedData* Owner) {
    TCustomRPFormattedData* root = GetFormattedRoot();
    if (root && root != this) return root->GetFontInfoCache(Canvas, Owner);
    TRPStyle* style = GetRPStyle();
    if (!Canvas || !style) return nullptr;
    const bool stylePPI = (GetFlags() & rpdfUseStylePPI) != 0;
    // The root builds the cache but stores it in the asking document, which is why that document's
    // FreeFontInfoCache can release it. Owner must not be null, and the returned pointer stays
    // owned by Owner.
    std::unique_ptr<TRPFontInfoCache>& cache = Owner->passCache_;
    // The root keeps its metrics from pass to pass (typing formats a few
    // lines and places the caret on every key); the documents of its
    // table cells read them again for each pass.
    if (!cache || Owner != this || !cache->Fits(Canvas, style, stylePPI)) {
        cache = std::make_unique<TRPFontInfoCacheFast>(Owner, stylePPI, Canvas, style);
        // With an OnApplyStyle handler the root's cache is not kept either, so FreeFontInfoCache
        // drops it after the pass.
        cache->KeptAcrossPasses = Owner == this && !style->OnApplyStyle;
    }
    cache->BeginPass(Canvas);
    return cache.get();
}

bool TCustomRPFormattedData::IsTextDrawItem(int32_t DrawItemNo) const {
    return GetItemStyle(DrawLines.GetItem(DrawItemNo)->ItemNo) >= 0;
}

// Text offsets are caret positions counted from 1: a text draw item of 5 characters runs from 1 to
// 6. Other draw items run from 0 to 1.
int32_t TCustomRPFormattedData::GetDrawItemStartOffset(int32_t DrawItemNo) const {
    return IsTextDrawItem(DrawItemNo) ? 1 : 0;
}

int32_t TCustomRPFormattedData::GetDrawItemEndOffset(int32_t DrawItemNo) const {
    return IsTextDrawItem(DrawItemNo) ? DrawLines.GetItem(DrawItemNo)->CharCount + 1 : 1;
}

// ---- item and draw-item positions ----

void TCustomRPFormattedData::DrawItemToItem(int32_t DrawItemNo, int32_t DrawOffset, int32_t& ItemNo,
                                            int32_t& ItemOffset) const {
    if (DrawItemNo < 0 || DrawItemNo >= DrawLines.Count()) {
        // ItemOffset is left unset here, so callers must check ItemNo first.
        ItemNo = -1;
        return;
    }
    const TRPDrawLineInfo& drawItem = *DrawLines.GetItem(DrawItemNo);
    ItemNo = drawItem.ItemNo;
    // Draw offset 3 in a draw item whose text begins at item offset 7 is item offset 3 + 7 - 1 =
    // 9.
    ItemOffset = GetItemStyle(ItemNo) < 0 ? DrawOffset : DrawOffset + drawItem.TextOffset - 1;
}

void TCustomRPFormattedData::ItemToDrawItem(int32_t ItemNo, int32_t ItemOffset, int32_t& DrawItemNo,
                                            int32_t& DrawOffset) const {
    DrawItemNo = -1;
    if (ItemNo < 0) return;
    // The recorded index can still be out of range after the lookup, hence the check that follows.
    // When it fails, DrawOffset is not written.
    DrawItemNo = FirstDrawItemOf(*GetItem(ItemNo), ItemNo);
    if (DrawItemNo < 0 || DrawItemNo >= DrawLines.Count()) {
        DrawItemNo = -1;
        return;
    }
    if (GetItemStyle(ItemNo) < 0) {
        DrawOffset = ItemOffset;
        return;
    }
    const int32_t last = DrawLines.Count() - 1;
    for (int32_t i = DrawItemNo + 1; i <= last; ++i) {
        const TRPDrawLineInfo& next = *DrawLines.GetItem(i);
        const TRPDrawLineInfo& previous = *DrawLines.GetItem(i - 1);
        // Stops at the piece that holds the offset, preferring the end of the earlier one at a
        // break. With pieces at offset 1 (5 characters) and 7 (4 characters), offset 6 stays in
        // the first as draw offset 6, and offset 7 becomes draw offset 1 of the second.
        if (next.ItemNo != ItemNo || (next.TextOffset >= ItemOffset &&
                                      previous.TextOffset + previous.CharCount >= ItemOffset))
            break;
        DrawItemNo = i;
    }
    const TRPDrawLineInfo& candidate = *DrawLines.GetItem(DrawItemNo);
    DrawOffset = ItemOffset - candidate.TextOffset + 1;
    // After the item's last draw item, whose trailing space the line end
    // swallowed: the start of the next draw item.
    if (DrawOffset > candidate.CharCount + 1 && DrawItemNo < last) {
        ++DrawItemNo;
        DrawOffset = GetDrawItemStartOffset(DrawItemNo);
    }
}

void TCustomRPFormattedData::ItemToFirstDrawItem(int32_t ItemNo, int32_t& DrawItemNo) const {
    DrawItemNo = ItemNo < 0 ? -1 : FirstDrawItemOf(*GetItem(ItemNo), ItemNo);
}

int32_t TCustomRPFormattedData::FirstDrawItemOf(TCustomRPItemInfo& Item, int32_t ItemNo) const {
    const int32_t recorded = Item.DrawItemIndex;
    const int32_t count = DrawLines.Count();
    // Shared items record draw items of another document; during a pass
    // the reserve cannot be read.
    if (recorded < 0 || SharesItems() || DrawLines.GetFreedCount() > 0) return recorded;
    auto itemOf = [&](int32_t d) { return DrawLines.GetItem(d)->ItemNo; };
    if (recorded < count) {
        const int32_t at = itemOf(recorded);
        // The recorded index counts only if it still points to this item and to its first piece,
        // meaning that the draw item before it belongs to another item.
        if ((ItemNo < 0 ? GetItem(at) == &Item : at == ItemNo) &&
            (recorded == 0 || itemOf(recorded - 1) != at))
            return recorded;
    }
    if (ItemNo < 0) ItemNo = GetItemNo(&Item);
    if (ItemNo < 0) return recorded;
    // Binary search for the first draw item whose item number is not below ItemNo. For item
    // numbers 0, 1, 1, 2 and ItemNo 1 it ends at index 1.
    int32_t low = 0, high = count;
    while (low < high) {
        const int32_t middle = low + (high - low) / 2;
        if (itemOf(middle) < ItemNo)
            low = middle + 1;
        else
            high = middle;
    }
    if (low == count || itemOf(low) != ItemNo) return recorded;
    // Stores the found index in the item, so the next lookup succeeds without a search.
    Item.DrawItemIndex = low;
    return low;
}

void TCustomRPFormattedData::ItemStartToDrawItem(int32_t ItemNo, int32_t& DrawItemNo) const {
    int32_t offset = 0;
    ItemToDrawItem(ItemNo, ItemNo < 0 ? 0 : GetItemStartOffset(ItemNo), DrawItemNo, offset);
}

// Scans the draw items themselves and ignores the index recorded in the item, at a cost that grows
// with the document.
int32_t TCustomRPFormattedData::FindFirstDrawItemOf(int32_t ItemNo) const {
    if (ItemNo < 0) return -1;
    for (int32_t i = 0; i < DrawLines.Count(); ++i)
        if (DrawLines.GetItem(i)->ItemNo == ItemNo) return i;
    return -1;
}

void TCustomRPFormattedData::SetSelectionFromItems(int32_t StartItemNo, int32_t EndItemNo,
                                                   int32_t StartOffset, int32_t EndOffset) {
    // The start becomes the anchor and the end the moving end, with no reordering. A position that
    // has no draw item sets its draw item to -1 and keeps its old offset.
    ItemToDrawItem(StartItemNo, StartOffset, SelStartDrawItem, SelStartDrawOffset);
    ItemToDrawItem(EndItemNo, EndOffset, SelEndDrawItem, SelEndDrawOffset);
}

// DrawItemNo must be a valid index. Both walks stop at the ends of the list, so the first and last
// lines need no special case.
void TCustomRPFormattedData::GetLineDrawItems(int32_t DrawItemNo, int32_t& First,
                                              int32_t& Last) const {
    First = DrawItemNo;
    while (First > 0 && !DrawLines.GetItem(First)->LineStart)
        --First;
    Last = DrawItemNo;
    while (Last + 1 < DrawLines.Count() && !DrawLines.GetItem(Last + 1)->LineStart)
        ++Last;
}

void TCustomRPFormattedData::Format(bool ForceItemLayout) {
    DoFormat(false, true, false, 0, GetCanvas(), false, ForceItemLayout, false);
}

// ---- the search by y ----

int32_t TCustomRPFormattedData::FindDrawItemAtY(int32_t Y, int32_t Mode) const {
    const int32_t last = DrawLines.Count() - 1;
    // An empty layout also answers 0, which is not a valid index then; callers check Count first.
    if (last < 0 || Y <= DrawLines.GetItem(0)->Top) return 0;
    if (Mode == rpfdLastMode && Y > DrawLines.GetItem(last)->Top) return last;
    auto top = [&](int32_t i) { return DrawLines.GetItem(i)->Top; };
    // Index 0 was ruled out above, so the search starts at 1 and top(mid - 1) is always readable.
    int32_t lo = 1, hi = last, mid = 1;
    while (hi - lo > 1) {
        mid = (lo + hi) / 2;
        if (Y > top(mid))
            lo = mid;
        else if (Y > top(mid - 1))
            break;
        else
            hi = mid;
    }
    // With a single draw item the loop does not run and mid is still 1, so it is brought back to
    // 0.
    mid = std::min(mid, last);
    if (Mode == rpfdLastMode) {
        // The halving can stop one short. For tops 0, 0, 20, 20, 40 and Y 25 it ends at index 3,
        // and this step moves on to 4, the first top not above Y.
        while (mid < last && Y > top(mid))
            ++mid;
        return mid;
    }
    // Two lines above Mid's line, so that what reaches down into the area
    // (tall pictures, line spacing) is painted too.
    auto lineStart = [&](int32_t i) {
        while (i > 0 && !DrawLines.GetItem(i)->LineStart)
            --i;
        return i;
    };
    mid = lineStart(mid);
    if (mid > 0) mid = lineStart(mid - 1);
    // Steps back to the last draw item of the line before; at the top of the document it stays at
    // 0.
    return std::max(mid - 1, 0);
}

int32_t TCustomRPFormattedData::GetFirstVisibleItem() const {
    if (DrawLines.Count() == 0) return -1;
    const int32_t n =
        std::min(FindDrawItemAtY(GetVScrollOffset(), rpfdLineMode), DrawLines.Count() - 1);
    return DrawLines.GetItem(n)->ItemNo;
}

int32_t TCustomRPFormattedData::GetLastVisibleItem() const {
    if (DrawLines.Count() == 0) return -1;
    // Takes the first draw item at or below the bottom edge of the client area, or the last one
    // when the document ends higher.
    const int32_t n = std::min(FindDrawItemAtY(GetVScrollOffset() + GetHeight(), rpfdLastMode),
                               DrawLines.Count() - 1);
    return DrawLines.GetItem(n)->ItemNo;
}

} // namespace richtext
