// Lists applied to the selected paragraphs: a list marker is put at,
// replaced at or taken from each paragraph's start as one undo group, and
// the paragraphs whose numbers that moved are laid out again, recorded so
// that undo and redo lay them out too.
#include "richtext/editor/RPEditRPData.h"

#include "platform/rtl/SysUtils.h"
#include "richtext/model/RPMarker.h"
#include "richtext/model/RPSeqItem.h"

#include <algorithm>

namespace richtext {

namespace {

// What a paragraph's old marker hands to the marker that replaces it.
struct TRPKeptMarker {
    int32_t ListNo = 0, Level = 0, StartFrom = 0;
    bool Reset = false, NoHTMLImageSize = false, PageBreak = false;
    std::unique_ptr<TRPCPInfo> Checkpoint;
    TRPTag Tag;
};

// The selection's ends as item positions, moved as markers come and go.
struct TRPListSelection {
    int32_t Items[2] = {-1, -1};
    int32_t Offsets[2] = {0, 0};

    // Call after the deletion. Ends beyond the removed item move down by one; an end on it goes to
    // NextStart, the start offset of the item that now has its number. Removing item 2 turns ends
    // on 2 and 5 into 2 and 4.
    void Removed(int32_t ItemNo, int32_t NextStart) {
        for (int32_t e = 0; e < 2; ++e)
            if (Items[e] > ItemNo)
                --Items[e];
            else if (Items[e] == ItemNo)
                Offsets[e] = NextStart;
    }
    // An end on ItemNo itself also moves, because the item it pointed to is now one further on.
    // Offsets stay valid, as the item is the same.
    void Inserted(int32_t ItemNo) {
        for (int32_t e = 0; e < 2; ++e)
            if (Items[e] >= ItemNo) ++Items[e];
    }
};

} // namespace

// If the change throws, the items and their layout may no longer agree, so the whole document is
// formatted before the exception is passed on.
void TRPEditRPData::ApplyListOperation(int32_t Operation, int32_t ListNo, int32_t LevelOrDelta,
                                       int32_t StartFrom, bool UseStartFrom) {
    try {
        RecordAsOneGroup(ugtList, [&] {
            ChangeParagraphMarkers(Operation, ListNo, LevelOrDelta, StartFrom, UseStartFrom);
        });
    } catch (...) {
        Format(false);
        InvalidateControl();
        DoEditorChange(true);
        throw;
    }
    InvalidateControl();
    DoEditorChange(true);
}

// Operation 1 removes markers, 2 shifts the level of existing ones by LevelOrDelta, and other
// values put a marker of ListNo on each paragraph. In that last case LevelOrDelta is the level
// itself, and a negative value keeps the old marker's level, or 0 without one.
void TRPEditRPData::ChangeParagraphMarkers(int32_t Operation, int32_t ListNo, int32_t LevelOrDelta,
                                           int32_t StartFrom, bool UseStartFrom) {
    const bool selected = SelectionExists(false, false);
    TRPListSelection sel;
    if (selected) {
        GetSelectionBounds(sel.Items[0], sel.Offsets[0], sel.Items[1], sel.Offsets[1], false);
    } else {
        sel.Items[0] = sel.Items[1] = GetCaretItemNo();
        sel.Offsets[0] = sel.Offsets[1] = GetCaretOffset();
    }
    if (sel.Items[0] < 0) return;
    int32_t first = 0, last = 0, firstDraw = 0, lastDraw = 0;
    // The ends may run backwards when the selection was made upwards, hence the min and max. The
    // range then grows to whole paragraphs.
    ExpandToParas(std::min(sel.Items[0], sel.Items[1]), std::max(sel.Items[0], sel.Items[1]), first,
                  last);
    // The draw range and the minimum width are taken before any marker changes, because the later
    // reformatting compares against the old layout.
    ParaDrawRange(first, last, firstDraw, lastDraw);
    const int32_t widthBefore = GetRangeMinWidth(first, last);
    const TRPListInfos& lists = GetRPStyle()->GetListStyles();
    TRPIntegerList renumbered;
    int32_t delta = 0, lastChanged = -1;
    bool changed = false;
    // Runs from the end so that inserting or deleting at i does not shift the paragraphs still to
    // be visited. Going forwards, first and last would need correcting at each step.
    for (int32_t i = last; i >= first; --i) {
        if (!GetItem(i)->IsParaStart() || GetItem(i)->GetBoolProperty(iqOccupiesLine)) continue;
        auto* marker = dynamic_cast<TRPMarkerItemInfo*>(GetItem(i));
        TRPKeptMarker kept;
        if (marker) {
            // The list that loses this marker needs new numbers too, so it is noted before the
            // marker goes.
            if (marker->ListNo >= 0 && marker->ListNo < lists.Count() &&
                lists.GetItem(marker->ListNo)->HasTextNumbering())
                renumbered.AddUnique(marker->ListNo);
            kept.ListNo = marker->ListNo;
            kept.Level = marker->Level;
            kept.StartFrom = marker->StartFrom;
            kept.Reset = marker->Reset;
            kept.NoHTMLImageSize = marker->NoHTMLImageSize;
            kept.PageBreak = marker->GetPageBreakBefore();
            // The checkpoint and tag are copied because the marker is deleted before its
            // replacement is built. After the deletion, marker serves only as a null test for
            // whether there was one and must not be dereferenced.
            if (marker->Checkpoint)
                kept.Checkpoint = TRPCPInfo::CreateCopy(*marker->Checkpoint, TagsArePChars());
            kept.Tag = RPCopyTag(marker->Tag, TagsArePChars());
            const bool hasNext = i + 1 < GetItemCount() && !GetItem(i + 1)->IsParaStart();
            // The item after the marker becomes the paragraph start, in the marker's paragraph
            // style, before the marker is deleted. Without this the rest of the paragraph would
            // join the one above. A replacement needs no such step, as the new marker takes the
            // start.
            if (Operation == 1 && hasNext)
                UndoableSetNewLine(i + 1, false, GetItemPara(i), changed);
            UndoableDeleteItem(i, changed);
            --delta;
            // A replaced marker leaves the ends where they are.
            if (Operation == 1) sel.Removed(i, i < GetItemCount() ? GetItemStartOffset(i) : 0);
            // The next item has moved down to i and inherits the page break, and also the
            // checkpoint unless it has one of its own.
            if (Operation == 1 && kept.PageBreak && hasNext) UndoableSetPageBreak(i, true);
            if (Operation == 1 && kept.Checkpoint && hasNext && !GetItem(i)->Checkpoint)
                UndoableAddCheckpoint(i, std::move(kept.Checkpoint));
            lastChanged = std::max(lastChanged, i);
        }
        // Removal is finished at this point, and a level shift leaves paragraphs without a marker
        // untouched.
        if (Operation == 1 || (Operation == 2 && !marker)) continue;
        int32_t list = ListNo, level = 0, startFrom = 0;
        bool reset = false;
        if (Operation == 2) {
            list = kept.ListNo;
            const int32_t levels =
                list >= 0 && list < lists.Count() ? lists.GetItem(list)->Levels.Count() : 1;
            // Keeps the level within the list: with 9 levels, level 8 plus 1 stays 8, and level 0
            // minus 1 stays 0. An unknown list counts as one level. The inner max keeps the upper
            // bound from dropping below 0, which std::clamp does not allow.
            level = std::clamp(kept.Level + LevelOrDelta, 0, std::max(levels - 1, 0));
            startFrom = kept.StartFrom;
            reset = kept.Reset;
        } else {
            level = LevelOrDelta >= 0 ? LevelOrDelta : (marker ? kept.Level : 0);
            // Only the first paragraph gets the start value and the reset; the others count on
            // from it.
            if (i == first) {
                startFrom = StartFrom;
                reset = UseStartFrom;
            }
        }
        std::unique_ptr<TRPMarkerItemInfo> made =
            TRPMarkerItemInfo::CreateWith(this, list, level, startFrom, reset);
        TCustomRPItemInfo& start = *GetItem(i);
        made->ParaNo = start.ParaNo;
        // The marker becomes the first item of the paragraph, so it has to carry the page break:
        // the old marker's, or else that of the item it is put before.
        made->SetPageBreakBefore(marker ? kept.PageBreak : start.GetPageBreakBefore());
        made->Checkpoint = kept.Checkpoint.release();
        made->Tag = std::move(kept.Tag);
        made->NoHTMLImageSize = kept.NoHTMLImageSize;
        if (list >= 0 && list < lists.Count() && lists.GetItem(list)->HasTextNumbering())
            renumbered.AddUnique(list);
        UndoableInsertItem(i, {}, std::move(made), false, changed);
        // The former first item, now at i + 1, continues the marker's line; otherwise the marker
        // would be a paragraph by itself.
        UndoableSetNewLine(i + 1, true, -1, changed);
        ++delta;
        // A replaced marker keeps its item number, so neither its deletion nor this insertion
        // moves the ends.
        if (!marker) sel.Inserted(i);
        lastChanged = std::max(lastChanged, i + 1);
    }
    if (lastChanged >= 0) RestartLiveSpelling(lastChanged, 0, false);
    const int32_t widthAfter = GetRangeMinWidth(first, last + delta);
    // A changed minimum width matters only if it now exceeds the layout width or had reached it
    // before. At a layout width of 600, going from 200 to 250 does not count, while 200 to 700 and
    // 650 to 300 both do.
    const bool widthChanged =
        widthAfter != widthBefore && (widthAfter > LayoutWidth || widthBefore >= LayoutWidth);
    ReformatParasAfterStyling(firstDraw, lastDraw, delta, widthChanged);
    // End 1 is the caret's end. If it landed on a list marker it is moved off before the caret is
    // set, and the selection is restored after that.
    int32_t caretItem = sel.Items[1], caretOffset = sel.Offsets[1];
    MoveOffListMarker(caretItem, caretOffset, true);
    SetCaretAtItem(caretItem, caretOffset);
    if (selected) SetSelectionFromItems(sel.Items[0], sel.Items[1], sel.Offsets[0], sel.Offsets[1]);
    // The selected paragraphs are already laid out, so renumbering starts after their last item,
    // whose number has moved by delta.
    RenumberLists(last + delta, renumbered, {});
}

// Lays out again what follows FromItem, up to the last paragraph whose number may have moved.
// FromItem is taken as already laid out, and -1 means starting from the first item. Returns early
// when no list or sequence concerned exists.
void TRPEditRPData::RenumberLists(int32_t FromItem, const TRPIntegerList& ListNos,
                                  const std::vector<std::string>& SeqNames) {
    TRPMarkerList* markers = GetMarkerList(false);
    TRPSeqList* seqs = GetSeqList(false);
    if ((!markers || ListNos.Count() == 0) && (!seqs || SeqNames.empty())) return;
    FromItem = std::clamp(FromItem, -1, GetItemCount() - 1);
    // The furthest numbered item after FromItem whose number may have moved.
    TCustomRPItemInfo* furthest = nullptr;
    if (markers && ListNos.Count() > 0) {
        // The search starts from the last marker up to FromItem, since only later markers can
        // still show an old number. With no such marker, index -1 searches the whole list.
        TRPMarkerItemInfo* before = FromItem >= 0 ? FindPrevMarker(FromItem) : nullptr;
        const int32_t k =
            FindLastMarkerOfLists(before ? before->GetIndexInList(markers) : -1, ListNos);
        if (k >= 0) furthest = markers->GetItem(k);
    }
    if (seqs && !SeqNames.empty()) {
        TRPSeqItemInfo* before = FromItem >= 0 ? FindPrevSeqItem(FromItem) : nullptr;
        const int32_t k = FindLastSeqByNames(before ? seqs->IndexOf(before) : -1, SeqNames);
        if (k >= 0) {
            TCustomRPItemInfo* seq = seqs->GetItem(k);
            const int32_t seqItem = GetItemNo(seq);
            if (!furthest || seqItem < 0 || seqItem > GetItemNo(furthest)) furthest = seq;
        }
    }
    if (!furthest) return;
    const int32_t lastItem = GetItemNo(furthest);
    if (lastItem < 0 || lastItem <= FromItem) {
        // The number sits in another document of the tree (a cell).
        RecordReformatRange(-1, -1, true);
        FormatRootKeepingEditors();
        InvalidateControl();
        return;
    }
    // The span is continuous, so numbers in between are covered as well. With FromItem 7 and the
    // furthest number at item 12 in a paragraph ending at 14, items 8 to 14 are laid out again.
    // The draw item delta is 0 because no items come or go here.
    const int32_t lastOfPara = GetLastItemOfPara(lastItem);
    RecordReformatRange(FromItem + 1, lastOfPara, false);
    int32_t firstDraw = 0, lastDraw = 0;
    ParaDrawRange(FromItem + 1, lastOfPara, firstDraw, lastDraw);
    FormatParasAroundDrawItems(firstDraw, lastDraw, 0, false);
    InvalidateControl();
}

// Gathers the numbered lists and sequence names used in the paragraphs touching First to Last.
// Lists is cleared first, so a false result carries nothing over from an earlier call.
// Out-of-range bounds are clamped, and LastItem receives the end of the last paragraph.
bool TRPEditRPData::CollectAffectedLists(int32_t First, int32_t Last, bool FirstPositions,
                                         TRPAffectedLists& Lists) {
    Lists = {};
    TRPMarkerList* markers = GetMarkerList(false);
    TRPSeqList* seqs = GetSeqList(false);
    if (!markers && !seqs) return false;
    if (GetItemCount() == 0) return false;
    First = std::clamp(First, 0, GetItemCount() - 1);
    Last = std::clamp(Last, First, GetItemCount() - 1);
    ExpandToParas(First, Last, First, Last);
    Lists.LastItem = Last;
    const TRPListInfos& lists = GetRPStyle()->GetListStyles();
    TRPMarkerItemInfo* firstMarker = nullptr;
    TRPMarkerItemInfo* lastMarker = nullptr;
    TRPSeqItemInfo* firstSeq = nullptr;
    TRPSeqItemInfo* lastSeq = nullptr;
    for (int32_t i = First; i <= Last; ++i) {
        TCustomRPItemInfo* item = GetItem(i);
        if (auto* marker = dynamic_cast<TRPMarkerItemInfo*>(item)) {
            // Markers whose list is unknown or has no text numbering show no number that could
            // move, so they are passed over.
            if (marker->ListNo < 0 || marker->ListNo >= lists.Count() ||
                !lists.GetItem(marker->ListNo)->HasTextNumbering())
                continue;
            Lists.ListNos.AddUnique(marker->ListNo);
            if (!firstMarker) firstMarker = marker;
            lastMarker = marker;
        } else if (auto* seq = dynamic_cast<TRPSeqItemInfo*>(item)) {
            std::string name = rtl::LowerCase(seq->SeqName);
            // SeqNames stays sorted and free of duplicates. Names are lowercased first, so two
            // that differ only in case count as one sequence.
            auto at = std::lower_bound(Lists.SeqNames.begin(), Lists.SeqNames.end(), name);
            if (at == Lists.SeqNames.end() || *at != name) Lists.SeqNames.insert(at, name);
            if (!firstSeq) firstSeq = seq;
            lastSeq = seq;
        }
    }
    // With FirstPositions the position is that of the first marker found, otherwise the one just
    // before the last. For markers at 4, 5 and 6 that gives 4 or 5. lastMarker is set whenever
    // firstMarker is.
    if (markers && firstMarker)
        Lists.MarkerPosition = FirstPositions ? firstMarker->GetIndexInList(markers)
                                              : lastMarker->GetIndexInList(markers) - 1;
    if (seqs && firstSeq)
        Lists.SeqPosition = FirstPositions ? seqs->IndexOf(firstSeq) : seqs->IndexOf(lastSeq) - 1;
    return Lists.ListNos.Count() > 0 || !Lists.SeqNames.empty();
}

// Renumbers what follows the paragraphs of First to Last. Those paragraphs must already be laid
// out, because RenumberLists starts after LastItem.
void TRPEditRPData::RenumberListsOfRange(int32_t First, int32_t Last) {
    TRPAffectedLists lists;
    if (CollectAffectedLists(First, Last, true, lists))
        RenumberLists(lists.LastItem, lists.ListNos, lists.SeqNames);
}

} // namespace richtext
