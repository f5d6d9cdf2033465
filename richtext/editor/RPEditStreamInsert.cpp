// Inserting an RPF or RTF fragment at the caret, and saving RTF and HTML
// with the hyperlinks numbered: the readers put their
// items in at an item index; then the insertion is recorded as a whole,
// the caret's text item split around it is mended, the seams are joined
// with the text around them, and only the paragraphs concerned are laid
// out again unless the fragment brought new styles or a wider line.
#include "richtext/editor/RPEditRPData.h"

#include "richtext/editor/RPUndoRecords.h"
#include "richtext/editor/RichPaneEdit.h"
#include "richtext/model/RPItem.h"
#include "richtext/model/RPRTFReaderProperties.h"
#include "richtext/model/RPUni.h"

#include <algorithm>

namespace richtext {

namespace {

bool OccupiesLine(const TCustomRPItemInfo& Item) {
    return Item.GetBoolProperty(iqOccupiesLine);
}

// Item takes over the start of the line Old began (Old then continues it).
void TakeLineStart(TCustomRPItemInfo& Item, const TCustomRPItemInfo& Old) {
    Item.ParaNo = Old.ParaNo;
    Item.SetContinuesPrevItem(false);
    Item.SetBR(Old.GetBR());
    Item.SetPageBreakBefore(Old.GetPageBreakBefore());
}

int32_t StyleCount(const TRPStyle& Sheet) {
    return Sheet.GetTextStyles().Count() + Sheet.GetParaStyles().Count() +
           Sheet.GetListStyles().Count();
}

} // namespace

bool TRPEditRPData::InsertLoadedItem(std::unique_ptr<TCustomRPItemInfo> Item, std::string Text,
                                     int32_t ParaNo, int32_t& Index, int32_t& ItemsAdded) {
    TCustomRPItemInfo& item = *Item;
    Index = std::clamp(Index, 0, GetItemCount());
    if (fragmentTakesLineStart_ && Index < GetItemCount()) {
        // The fragment's first paragraph keeps its own style there.
        TakeLineStart(item, *GetItem(Index));
        if (ParaNo >= 0) item.ParaNo = ParaNo;
    } else if (Index > 0 && !OccupiesLine(item) && !OccupiesLine(*GetItem(Index - 1))) {
        // Its first paragraph goes on in the caret's.
        item.SetContinuesPrevItem(true);
        item.ParaNo = GetItemPara(Index - 1);
    } else {
        item.SetContinuesPrevItem(false);
        if (ParaNo < 0) item.ParaNo = Index > 0 ? GetItemPara(Index - 1) : CurParaStyleNo;
    }
    if (ParaHasOption(item.ParaNo, rppaoReadOnly)) {
        Beep();
        return false;
    }
    InsertItemAt(Index, std::move(Text), std::move(Item));
    ++Index;
    ++ItemsAdded;
    LoadedItemInserted = true;
    return true;
}

bool TRPEditRPData::InsertRPFStreamAtCaret(rtl::TStream& Stream) {
    return InsertFragmentAtCaret([&](int32_t Index) {
        const int32_t styles = StyleCount(*GetRPStyle());
        TRPFReadArgs args;
        args.EditingInsert = true;
        TRPFReadResult result;
        TRPFragmentRead read;
        read.Succeeded = ReadRPFAtIndex(Stream, Index, args, result);
        read.FullFormat = StyleCount(*GetRPStyle()) != styles;
        return read;
    });
}

bool TRPEditRPData::InsertRTFStreamAtCaret(rtl::TStream& Stream) {
    if (Stream.GetPosition() >= Stream.GetSize()) return true;
    TRPRTFReaderProperties* reader = GetRTFReadProperties();
    if (!reader) return false;
    return InsertFragmentAtCaret([&](int32_t Index) {
        const int32_t styles = StyleCount(*GetRPStyle());
        TRPFragmentRead read;
        read.Succeeded = reader->InsertFromStream(Stream, *this, Index) == 0;
        read.FullFormat = StyleCount(*GetRPStyle()) != styles;
        return read;
    });
}

bool TRPEditRPData::InsertFragmentAtCaret(
    const std::function<TRPFragmentRead(int32_t Index)>& Read) {
    if (!TakeCaretDrawItem()) return false;
    const int32_t caretItem = GetCaretItemNo(), caretOffset = GetCaretOffset();
    int32_t firstDraw = 0, lastDraw = 0;
    ExpandDrawItemsToParas(CaretDrawItemNo, CaretDrawItemNo, firstDraw, lastDraw);
    // Where the fragment goes: before the caret's item when the caret is at
    // its start (taking over the line the item began), after it when the
    // caret is at its end, else after it, the item's text after the caret
    // moving behind the fragment.
    TCustomRPItemInfo& at = *GetItem(caretItem);
    const bool emptyText = GetItemStyle(caretItem) >= 0 && GetRawItemText(caretItem).empty();
    int32_t index = caretItem + 1;
    int32_t splitAt = 0;
    bool takesLineStart = false;
    if (!emptyText && caretOffset <= GetItemStartOffset(caretItem)) {
        index = caretItem;
        takesLineStart = !at.GetContinuesPrevItem();
    } else if (!emptyText && GetItemStyle(caretItem) >= 0 &&
               caretOffset < GetItemEndOffset(caretItem)) {
        splitAt = caretOffset;
    }
    BeginUndoItem(ugtInsert, true);
    LoadedItemInserted = false;
    const int32_t countBefore = GetItemCount();
    TRPFragmentRead read;
    fragmentTakesLineStart_ = takesLineStart;
    try {
        read = Read(index);
    } catch (...) {
        read.Succeeded = false;
    }
    fragmentTakesLineStart_ = false;
    // Counted here rather than taken from the reader, so that every item
    // that went in is recorded and laid out.
    const int32_t count = GetItemCount() - countBefore;
    if (count <= 0) {
        EndEditGroup();
        UndoList.DropEmptyLastGroup();
        if (!read.Succeeded) Beep();
        return read.Succeeded;
    }
    if (!read.Succeeded) {
        // A paste is all or nothing: the part read before the failure goes.
        DeleteItems(index, count);
        EndEditGroup();
        UndoList.DropEmptyLastGroup();
        Format(false);
        InvalidateControl();
        PlaceCaretAtItem(caretItem, caretOffset, false);
        Beep();
        return false;
    }
    try {
        int32_t last = index + count - 1;
        int32_t delta = count;
        TCustomRPItemInfo& first = *GetItem(index);
        if (takesLineStart && first.GetContinuesPrevItem()) {
            TakeLineStart(first, *GetItem(last + 1));
        } else if (!takesLineStart && index > 0 && first.IsParaStart() &&
                   first.StyleNo != rpsListMarker && !OccupiesLine(first) &&
                   !OccupiesLine(*GetItem(index - 1))) {
            // A reader that began a paragraph: its first one goes on in
            // the caret's.
            const int32_t para = GetItemPara(index - 1);
            first.SetContinuesPrevItem(true);
            for (int32_t i = index; i <= last && (i == index || !IsParaStart(i)); ++i)
                GetItem(i)->ParaNo = para;
        }
        // Bookmarks a reader linked itself are linked again by the record.
        for (int32_t i = index; i <= last; ++i)
            if (TRPCPInfo* cp = GetItem(i)->Checkpoint; cp && cp->ItemInfo == GetItem(i))
                UnlinkCheckpoint(*cp, true);
        TRPUndoInsertItemsInfo* record = RecordInsertItems(index, count);
        bool widthChanged = false, changed = false;
        if (takesLineStart) {
            UndoableSetNewLine(last + 1, true, -1, changed);
            widthChanged = changed;
        }
        FinishInsertItems(index, count, record, changed);
        widthChanged = widthChanged || changed;
        if (splitAt > 0) {
            const uint8_t options = GetItemOptions(caretItem);
            const std::string& text = GetRawItemText(caretItem);
            std::string tail =
                RPCopyChars(text, splitAt, RPTextLength(text, options) - splitAt + 1, options);
            std::unique_ptr<TCustomRPItemInfo> second = CreateSplitTextItem(*GetItem(caretItem));
            second->SetContinuesPrevItem(!OccupiesLine(*GetItem(last)));
            second->SetBR(false);
            second->SetPageBreakBefore(false);
            second->ParaNo = GetItemPara(last);
            UndoableDeleteSubstring(caretItem, splitAt, -1);
            UndoableInsertItem(last + 1, std::move(tail), std::move(second), false, changed);
            widthChanged = widthChanged || changed;
            ++delta;
        }
        int32_t lastOffset = GetItemEndOffset(last);
        int32_t before = index - 1;
        const bool fullFormat = read.FullFormat || widthChanged ||
                                GetRangeMinWidth(std::max(before, 0), last) > LayoutWidth;
        JoinAfterInsertion(before, last, delta, lastOffset);
        EndEditGroup();
        if (fullFormat) {
            Format(false);
            InvalidateControl();
        } else {
            ReformatAfterEdit(false, firstDraw, lastDraw, delta);
        }
        PlaceCaretAtItem(last, lastOffset, false);
        if (!fullFormat) RenumberListsOfRange(std::max(before, 0), last);
    } catch (...) {
        FinishFailedEdit();
        throw;
    }
    DoEditorChange(true);
    return true;
}

bool TRPEditRPData::SaveWithJumps(const std::function<bool()>& Save) {
    const bool build = (GetFlags() & rpdfEditor) && !(GetFlags() & rpdfBuildJumps);
    if (build) ActivateJumps(false);
    bool saved = false;
    try {
        saved = Save();
    } catch (...) {
        if (build) DeactivateJumps();
        throw;
    }
    if (build) DeactivateJumps();
    return saved;
}

bool TRPEditRPData::SaveRTFToStream(rtl::TStream& Stream, const TRPRTFSaveArgs& Args) {
    return SaveWithJumps([&] { return TRichPaneRPData::SaveRTFToStream(Stream, Args); });
}

bool TRPEditRPData::SaveHTMLToStream(rtl::TStream& Stream, const TRPHTMLSaveArgs& Args) {
    return SaveWithJumps([&] { return TRichPaneRPData::SaveHTMLToStream(Stream, Args); });
}

bool TRPEditRPData::SaveCSSHTMLToStream(rtl::TStream& Stream, const TRPHTMLSaveArgs& Args) {
    return SaveWithJumps([&] { return TRichPaneRPData::SaveCSSHTMLToStream(Stream, Args); });
}

void TRPEditRPData::JoinFragmentEnd(int32_t Last, int32_t& Delta) {
    if (Last + 1 >= GetItemCount()) return;
    bool changed = false;
    if (CanJoinItems(Last, GetItem(Last), false, GetItem(Last + 1))) {
        UndoableJoinItems(Last, changed);
        GetItem(Last)->ClearWordPainters(0);
        --Delta;
    } else if (OccupiesLine(*GetItem(Last)) && GetItem(Last + 1)->GetContinuesPrevItem()) {
        UndoableSetNewLine(Last + 1, false, -1, changed);
    }
}

void TRPEditRPData::JoinAfterInsertion(int32_t& First, int32_t& Last, int32_t& Delta,
                                       int32_t& LastOffset) {
    JoinFragmentEnd(Last, Delta);
    // Joining backwards keeps the indexes still to visit; the caret stays
    // behind the same character while every join so far went through.
    bool allJoined = true;
    const int32_t from = std::max(First, 0);
    for (int32_t i = Last; i > from; --i) {
        NormalizeSubDocuments(i);
        if (!CanJoinItems(i - 1, GetItem(i - 1), false, GetItem(i))) {
            allJoined = false;
            continue;
        }
        if (allJoined) LastOffset += RPTextLength(GetRawItemText(i - 1), GetItemOptions(i - 1));
        bool changed = false;
        UndoableJoinItems(i - 1, changed);
        --Last;
        --Delta;
    }
    First = from;
    NormalizeSubDocuments(First);
    // An empty paragraph the fragment went into gives way to it.
    if (First < Last && IsEmptyTextItem(First) && GetItem(First)->IsParaStart() &&
        GetItem(First + 1)->GetContinuesPrevItem() && !FollowsListMarker(First)) {
        bool changed = false;
        const bool pageBreak = GetItem(First)->GetPageBreakBefore();
        UndoableSetNewLine(First + 1, false, GetItemPara(First), changed);
        if (pageBreak) UndoableSetPageBreak(First + 1, true);
        UndoableDeleteItem(First, changed);
        --Last;
        --Delta;
    }
    RestartLiveSpelling(First, 0, false);
}

} // namespace richtext
