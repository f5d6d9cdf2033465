// The small services of a formatted document that the view, the editor,
// tables and printing use: scrolling a rectangle into view, item
// coordinates, the Tab-order search, the checkpoint-visible notice, soft
// page breaks, the protection questions editing asks, and queries about
// draw items.
#include "richtext/view/CRPFData.h"

#include "richtext/model/RPUni.h"

namespace richtext {

// ---- visibility and coordinates ----

void TCustomRPFormattedData::MakeRectVisible(int32_t Left, int32_t Top, int32_t Width,
                                             int32_t Height) {
    const int32_t w = GetWidth(), h = GetHeight(), step = GetVScrollStep();
    const int32_t hOffset = GetHScrollOffset(), vOffset = GetVScrollOffset();
    // Leaves a quarter of the window free to the left of the rectangle: in a window 400 wide, Left
    // 900 scrolls to 800.
    if (Left < hOffset || Left + Width > hOffset + w) HScrollTo(Left - w / 4);
    const int32_t bottom = Top + Height;
    // Already reaching from the window's first scroll step to its last
    // two: scrolling would only hide another part of it.
    if (bottom > vOffset + h - 2 * step && Top < vOffset + step) return;
    // Scrolling down leaves one step free below the rectangle. With h 300, step 10 and a bottom of
    // 340 the new offset is 50, so the window ends at 350. Scrolling up puts Top exactly at the
    // window's edge.
    if (bottom > vOffset + h)
        VScrollTo(bottom - h + step, true);
    else if (Top < vOffset)
        VScrollTo(Top, true);
}

// Gives the place of the item's first draw item, even if the item wraps over several lines.
// Without a draw item it returns false and leaves Left and Top untouched.
bool TCustomRPFormattedData::GetItemCoords(int32_t ItemNo, int32_t& Left, int32_t& Top) const {
    const int32_t n = FirstDrawItemOf(*GetItem(ItemNo), ItemNo);
    if (n < 0 || n >= DrawLines.Count()) return false;
    Left = DrawLines.GetItem(n)->Left;
    Top = DrawLines.GetItem(n)->Top;
    return true;
}

// Turns document coordinates into window coordinates: Top 500 with a vertical offset of 480
// becomes 20.
bool TCustomRPFormattedData::GetItemClientCoords(int32_t ItemNo, int32_t& Left,
                                                 int32_t& Top) const {
    if (!GetItemCoords(ItemNo, Left, Top)) return false;
    Left -= GetHScrollOffset();
    Top -= GetVScrollOffset();
    return true;
}

int32_t TCustomRPFormattedData::GetDocHScrollOffset() const {
    int32_t value = GetHScrollOffset();
    AdjustMouseCoord(value);
    return value;
}

int32_t TCustomRPFormattedData::GetDocVScrollOffset() const {
    int32_t value = GetVScrollOffset();
    AdjustMouseCoord(value);
    return value;
}

// ---- focus ----

int32_t TCustomRPFormattedData::FindFocusableItem(int32_t ItemNo, bool Forward,
                                                  TCustomRPData*& RPData, int32_t& FoundItemNo) {
    const int32_t count = GetItemCount();
    // An index past the last item is stale and is dropped before the search.
    if (FocusedItemIndex >= count) FocusedItemIndex = -1;
    TRPStyle& sheet = *GetRPStyle();
    auto focusable = [&](int32_t i) { return GetItem(i)->GetStyleBoolProperty(isqTabStop, sheet); };
    // An item that is no tab stop may still hold one inside, which MoveFocus looks for. RPData and
    // FoundItemNo then name the place found there, while the return value is the index of the
    // outer item in this document.
    auto found = [&](int32_t i) {
        if (focusable(i)) {
            RPData = this;
            FoundItemNo = i;
            return true;
        }
        return GetItem(i)->MoveFocus(Forward, RPData, FoundItemNo);
    };
    if (Forward) {
        // A tab stop is left behind, but another item is searched again from its own index,
        // because the focus may be inside it with further stops to come. A negative ItemNo starts
        // at item 0.
        const int32_t start = ItemNo < 0 || focusable(ItemNo) ? ItemNo + 1 : ItemNo;
        for (int32_t i = std::max(start, 0); i < count; ++i)
            if (found(i)) return i;
    } else {
        // Going backward, an index outside the document means starting from the end. The
        // comparison with count below comes first, so focusable is not asked about an item past
        // the last.
        if (ItemNo < 0 || ItemNo > count) ItemNo = count;
        const int32_t start = ItemNo == count || focusable(ItemNo) ? ItemNo - 1 : ItemNo;
        for (int32_t i = start; i >= 0; --i)
            if (found(i)) return i;
    }
    return -1;
}

// Takes the mark off the item but keeps a valid FocusedItemIndex, whereas Deselect also resets the
// index.
void TCustomRPFormattedData::ClearItemFocusMark() {
    if (FocusedItemIndex < 0 || FocusedItemIndex >= GetItemCount())
        FocusedItemIndex = -1;
    else
        GetItem(FocusedItemIndex)->ClearFocus();
}

// ---- checkpoints ----

void TCustomRPFormattedData::NotifyCheckpointVisibility() {
    const TCPEventKind kind = GetCPEventKind();
    if (!IsAssignedOnCheckpointVisible() || kind == cpeNone) return;
    const int32_t vTop = GetVScrollOffset();
    const int32_t vBottom = vTop + GetHeight();
    // Reports only a change. The new checkpoint is stored before the event is raised, so a nested
    // call that finds the same one stays quiet.
    auto report = [&](TRPCPInfo* cp) {
        if (cp == LastVisibleCheckpoint) return;
        LastVisibleCheckpoint = cp;
        DoCheckpointVisible(cp);
    };
    auto topOf = [&](const TRPCPInfo& cp, int32_t& top) {
        const int32_t n = cp.ItemInfo ? FirstDrawItemOf(*cp.ItemInfo, -1) : -1;
        if (n < 0 || n >= DrawLines.Count()) return false;
        top = DrawLines.GetItem(n)->Top;
        return true;
    };
    TRPCPInfo* previous = nullptr; // the last counting checkpoint above the window
    // The walk relies on the list being in document order: the first checkpoint that raises events
    // and is not above the window decides the outcome.
    for (TRPCPInfo* cp = FirstCP; cp; cp = cp->Next) {
        if (!cp->RaiseEvent) continue;
        int32_t top = 0;
        // A checkpoint without a draw item has no known position, so the pass ends without a
        // report.
        if (!topOf(*cp, top)) return;
        if (top < vTop) {
            previous = cp;
            continue;
        }
        // With the window from 1000 to 1400 and checkpoints at 200, 900 and 1500,
        // cpeAsSectionStart reports the one at 900. cpeWhenVisible reports null, provided a
        // checkpoint was reported before.
        if (top < vBottom)
            report(cp);
        else if (kind == cpeAsSectionStart && previous)
            report(previous);
        else if (kind == cpeWhenVisible && LastVisibleCheckpoint)
            report(nullptr);
        return;
    }
    // Reached when no checkpoint lies at or below the window's top. NotAddedCP has its place at
    // the end of the document, so it counts once the layout ends above the window's bottom.
    const bool endCounts = NotAddedCP && NotAddedCP->RaiseEvent && LayoutHeight < vBottom;
    if (endCounts)
        report(NotAddedCP);
    else if (kind == cpeAsSectionStart && previous)
        report(previous);
    else if (kind == cpeWhenVisible && LastVisibleCheckpoint)
        report(nullptr);
}

// ---- soft page breaks ----

void TCustomRPFormattedData::AssignSoftPageBreaks(IRPPrintedPages& Print) {
    ClearSoftPageBreaks();
    // The list is replaced even if ClearSoftPageBreaks kept the old one because of
    // rpstKeepSoftPageBreaks; otherwise the new breaks would be added to the old.
    SoftPageBreaks = std::make_unique<TRPSoftPageBreakList>();
    // Page 1 begins with the document and needs no break, so the loop starts at 2.
    for (int32_t page = 2; page <= Print.GetPageCount(); ++page)
        AddSoftPageBreak(Print, page);
    if (GetOptions().Contains(rpoShowPageBreaks)) InvalidateControl();
}

void TCustomRPFormattedData::AddSoftPageBreak(IRPPrintedPages& PrintData, int32_t PageNo) {
    // The list is made even if the break then goes to table cells: ClearSoftPageBreaks returns
    // early without a list and would not reach the items.
    if (!SoftPageBreaks) SoftPageBreaks = std::make_unique<TRPSoftPageBreakList>();
    if (PrintData.PageStartsInSplitCells(PageNo)) {
        PrintData.AssignSplitCellsPageBreak(PageNo, *this);
        return;
    }
    auto info = std::make_unique<TRPSoftPageBreakInfo>();
    PrintData.GetSoftPageBreakInfo(PageNo, info->ItemNo, info->Offset, info->ExtraData);
    SoftPageBreaks->Add(std::move(info));
}

// Returns whether there was something to clear. Items are told to drop their own breaks too, as a
// page may begin inside a table's cells.
bool TCustomRPFormattedData::ClearSoftPageBreaks() {
    if ((State & rpstKeepSoftPageBreaks) || !SoftPageBreaks) return false;
    SoftPageBreaks.reset();
    TCustomRPData& items = *GetRPData();
    for (int32_t i = 0; i < items.GetItemCount(); ++i)
        items.GetItem(i)->ClearSoftPageBreaks();
    return true;
}

// ---- protection ----

bool TCustomRPFormattedData::ItemHasProtection(int32_t ItemNo, TRPProtectOption Option) const {
    const TCustomRPItemInfo& item = *GetItem(ItemNo);
    const TFontInfos& texts = GetRPStyle()->GetTextStyles();
    // A text item is judged by its text style alone. Other items have their own delete protection,
    // and beyond that follow their associated text style; a negative number there means no
    // protection.
    if (item.StyleNo >= 0)
        return texts.GetItem(GetEffectiveStyle(item))->Protection.Contains(Option);
    if (Option == rpprDeleteProtect)
        if (const auto* nonText = dynamic_cast<const TRPNonTextItemInfo*>(&item))
            if (nonText->DeleteProtect) return true;
    const int32_t associated = item.GetAssociatedTextStyleNo();
    return associated >= 0 &&
           texts.GetItem(ResolveStyleNo(associated, item.ParaNo))->Protection.Contains(Option);
}

bool TCustomRPFormattedData::ParaHasOption(int32_t ParaNo, TRPParaOption Option) const {
    return GetRPStyle()->GetParaStyles().GetItem(ParaNo)->Options.Contains(Option);
}

bool TCustomRPFormattedData::IsItemParaReadOnly(int32_t ItemNo) const {
    return ParaHasOption(GetItemPara(ItemNo), rppaoReadOnly);
}

// Looks at the gap after ItemNo, where -1 is the gap before the first item. That case has to be
// tested first: in an empty document -1 also equals count - 1, and the second branch would read
// item -1.
bool TCustomRPFormattedData::IsStickingBetween(int32_t ItemNo, bool Silent) const {
    const int32_t count = GetItemCount();
    bool sticking = false;
    if (ItemNo == -1) {
        sticking = count > 0 && ItemHasProtection(0, rpprStickToTop);
    } else if (ItemNo == count - 1) {
        sticking = ItemHasProtection(ItemNo, rpprStickToBottom);
    } else if (ItemNo >= 0 && ItemNo < count) {
        // Both neighbours need the same option. rpprSticking on one and rpprSticking2 on the other
        // do not hold together.
        for (TRPProtectOption option : {rpprSticking, rpprSticking2, rpprSticking3})
            sticking = sticking ||
                       (ItemHasProtection(ItemNo, option) && ItemHasProtection(ItemNo + 1, option));
    }
    if (sticking && !Silent) Beep();
    return sticking;
}

bool TCustomRPFormattedData::CanInsertAt(int32_t ItemNo, int32_t Offs) const {
    if (IsItemParaReadOnly(ItemNo)) return false;
    // At the edges the gap to the neighbour decides, and only strictly inside the item does its
    // own modify protection. For item 0 the gap before it is -1, which IsStickingBetween accepts.
    // The questions are asked silently, so no beep sounds.
    if (Offs <= GetItemStartOffset(ItemNo)) return !IsStickingBetween(ItemNo - 1, true);
    if (Offs >= GetItemEndOffset(ItemNo)) return !IsStickingBetween(ItemNo, true);
    return !ItemHasProtection(ItemNo, rpprModifyProtect);
}

// ---- draw-item queries ----

bool TCustomRPFormattedData::IsFirstDrawItemOfItem(int32_t DrawItemNo) const {
    // A wrapped item has several draw items in a row with the same ItemNo, so a change of number
    // marks the first. Index 0 is settled beforehand, as it has no predecessor.
    return DrawItemNo == 0 ||
           DrawLines.GetItem(DrawItemNo)->ItemNo != DrawLines.GetItem(DrawItemNo - 1)->ItemNo;
}

// Only the first draw item of an item can begin a paragraph; the wrapped rest of the same item
// cannot.
bool TCustomRPFormattedData::IsDrawItemParaStart(int32_t DrawItemNo) const {
    return DrawItemNo == 0 || (IsFirstDrawItemOfItem(DrawItemNo) &&
                               IsParaStart(DrawLines.GetItem(DrawItemNo)->ItemNo));
}

bool TCustomRPFormattedData::IsDrawItemItemLineStart(int32_t DrawItemNo) const {
    return DrawItemNo == 0 || (IsFirstDrawItemOfItem(DrawItemNo) &&
                               StartsNewLine(DrawLines.GetItem(DrawItemNo)->ItemNo));
}

bool TCustomRPFormattedData::IsDrawItemParaEnd(int32_t DrawItemNo) const {
    return DrawItemNo == DrawLines.Count() - 1 || IsDrawItemParaStart(DrawItemNo + 1);
}

// The draw item right after a list marker also counts as being at the line's start, though the
// marker stands before it on the line.
bool TCustomRPFormattedData::IsDrawItemAtLineStart(int32_t DrawItemNo) const {
    if (DrawLines.GetItem(DrawItemNo)->LineStart) return true;
    return DrawItemNo > 0 && IsFirstDrawItemOfItem(DrawItemNo) &&
           IsListMarkerItem(DrawLines.GetItem(DrawItemNo - 1)->ItemNo);
}

// The next draw item starts a line, but its item does not ask for one, so the break comes from
// wrapping.
bool TCustomRPFormattedData::IsDrawItemWrapEnd(int32_t DrawItemNo) const {
    return DrawItemNo < DrawLines.Count() - 1 && DrawLines.GetItem(DrawItemNo + 1)->LineStart &&
           !IsDrawItemItemLineStart(DrawItemNo + 1);
}

int32_t TCustomRPFormattedData::GetDrawItemStyle(int32_t DrawItemNo) const {
    return GetItemStyle(DrawLines.GetItem(DrawItemNo)->ItemNo);
}

bool TCustomRPFormattedData::HasHiddenTextAfter(int32_t DrawItemNo) const {
    const TRPDrawLineInfo& d = *DrawLines.GetItem(DrawItemNo);
    if (GetItemStyle(d.ItemNo) < 0) return false;
    const int32_t end = d.TextOffset + d.CharCount; // the first character not shown
    // With TextOffset 1 and CharCount 10, end is 11. An item of 10 characters is then fully shown,
    // while one of 12 has more to come.
    if (end > GetItemLength(d.ItemNo)) return false;
    if (DrawItemNo == DrawLines.Count() - 1) return true;
    const TRPDrawLineInfo& next = *DrawLines.GetItem(DrawItemNo + 1);
    // If the next draw item goes on exactly at end, nothing is hidden. If it begins at 12 instead
    // of 11, character 11 was left out between the two.
    return next.ItemNo != d.ItemNo || next.TextOffset != end;
}

} // namespace richtext
