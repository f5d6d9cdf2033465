// Linear character positions over a tree of documents, and the flat text
// they count, built from UTF-16 so that positions and text always agree.
#include "richtext/view/RPLinearPositions.h"

#include "richtext/model/RPItem.h"
#include "richtext/model/RPUni.h"
#include "richtext/view/RichPane.h"

#include <algorithm>
#include <functional>

namespace richtext {

namespace {

bool StartsLine(const TCustomRPData& RPData, int32_t ItemNo) {
    return !RPData.GetItem(ItemNo)->GetContinuesPrevItem();
}

// The document holding a sub-document's items now: a cell open in its
// in-place editor has them there.
TCustomRPData& CurrentData(TCustomRPData& Sub) {
    // RPItemToLinear finds its target by comparing addresses with what this returns, so a target
    // must be the document that holds the items now.
    auto* formatted = dynamic_cast<TCustomRPFormattedData*>(&Sub);
    return formatted ? formatted->GetCurrentData() : *Sub.GetRPData();
}

// Calls Visit with the current document of each sub-document of an item
// until it answers True; whether the item has sub-documents.
bool ForEachSubDocument(TCustomRPItemInfo& Item, const std::function<bool(TCustomRPData&)>& Visit) {
    std::unique_ptr<TRPStoreSubRPData> store;
    TCustomRPData* sub = Item.GetSubRPData(store, rpdpFirst);
    if (!sub) return false;
    for (; sub; sub = Item.GetSubRPData(store, rpdpNext))
        if (Visit(CurrentData(*sub))) break;
    // True even when Visit stopped early: the result tells only that sub-documents exist, so
    // callers keep the outcome of a search in a variable of their own.
    return true;
}

bool HasSubDocuments(TCustomRPItemInfo& Item) {
    return ForEachSubDocument(Item, [](TCustomRPData&) { return true; });
}

// The text of a text item in UTF-16, one unit per stored character: a
// one-byte text converted byte by byte where its code page would join or
// split characters.
std::u16string ItemText(const TCustomRPData& RPData, int32_t ItemNo) {
    const std::string& raw = RPData.GetRawItemText(ItemNo);
    if (RPIsUnicodeText(RPData.GetItemOptions(ItemNo))) return RPRawToWideString(raw);
    const int32_t codePage = RPData.GetStyleCodePage(RPData.GetItemStyle(ItemNo));
    std::u16string wide = RPRawToWideString(RPAnsiToUnicode(codePage, raw));
    // The whole text is converted at once if that keeps one unit per byte. A two-byte character
    // that becomes a single unit leaves 1 against 2, and the text is then converted byte by byte,
    // so that its length still fits the item's offsets.
    if (wide.size() == raw.size()) return wide;
    wide.clear();
    for (char ch : raw) {
        const std::u16string one = RPRawToWideString(RPAnsiToUnicode(codePage, {&ch, 1}));
        // A byte that converts to nothing still takes one unit, and one that gives more keeps only
        // the first.
        wide += one.empty() ? u'?' : one[0];
    }
    return wide;
}

// The flat text of a document; the first break only inside another one.
void AppendFlatText(TCustomRPData& RPData, bool Nested, std::u16string& Out) {
    // For "ab" and then a table on a new line with the cells "c" and "d", each starting a line,
    // the result is ab CR CR c CR d CR, eight units. Change this together with
    // RPGetItemLinearLength, which counts the same pieces.
    for (int32_t i = 0; i < RPData.GetItemCount(); ++i) {
        if (StartsLine(RPData, i) && (Nested || i > 0)) Out += u'\r';
        TCustomRPItemInfo& item = *RPData.GetItem(i);
        if (item.StyleNo >= 0) {
            Out += ItemText(RPData, i);
        } else if (ForEachSubDocument(item, [&](TCustomRPData& Sub) {
                       AppendFlatText(Sub, true, Out);
                       return false;
                   })) {
            Out += u'\r';
        } else {
            Out += item.StyleNo == rpsTab ? u'\t' : RPNonTextChar;
        }
    }
}

std::u16string FlatText(TCustomRichPane& View) {
    std::u16string out;
    AppendFlatText(View.RPData(), false, out);
    return out;
}

TCustomRichPane& InnermostView(TCustomRichPane& View) {
    TCustomRichPane* pane = &View;
    while (auto* inner = dynamic_cast<TCustomRichPane*>(pane->RPData().GetInplaceEditor()))
        pane = inner;
    return *pane;
}

TCustomRPData& InnermostEditedData(TCustomRichPane& View) {
    TCustomRPData* data = &View.RPData();
    while (TCustomRPData* sub = data->GetEditedSubData()) {
        // A document that named itself as the edited one would keep the loop here for good.
        if (sub == data) break;
        data = &CurrentData(*sub);
    }
    return *data;
}

// The linear position in the root document (its first break not counted).
bool ToRootLinear(TCustomRichPane& View, const TCustomRPData& Target, int32_t ItemNo,
                  int32_t Offset, int32_t& Pos) {
    if (!RPItemToLinear(View.RPData(), Target, ItemNo, Offset, Pos)) return false;
    Pos -= RPParaBreakLength;
    return true;
}

void SelectInDocument(TCustomRPData& Found, int32_t StartItem, int32_t StartOffs, int32_t EndItem,
                      int32_t EndOffs) {
    // Caret and selection go to the data that Edit returns, not to Found; if that is not formatted
    // data, nothing is set.
    auto* data = dynamic_cast<TCustomRPFormattedData*>(Found.Edit());
    if (!data) return;
    // The caret goes to the moving end; a document without one has only
    // the selection.
    data->SetCaretAtItem(EndItem, EndOffs);
    if (StartItem != EndItem || StartOffs != EndOffs)
        data->SetSelectionBounds(StartItem, StartOffs, EndItem, EndOffs);
    data->InvalidateControl();
}

} // namespace

// A table on a new line with the cells "c" and "d", each starting a line, gives 1 + 2 + 2 + 1 = 6.
int32_t RPGetItemLinearLength(TCustomRPData& RPData, int32_t ItemNo) {
    int32_t length = StartsLine(RPData, ItemNo) ? RPParaBreakLength : 0;
    TCustomRPItemInfo& item = *RPData.GetItem(ItemNo);
    if (item.StyleNo >= 0) return length + RPData.GetItemLength(ItemNo);
    if (!ForEachSubDocument(item, [&](TCustomRPData& Sub) {
            length += RPGetDataLinearLength(Sub);
            return false;
        }))
        return length + 1;
    return length + RPParaBreakLength;
}

int32_t RPGetDataLinearLength(TCustomRPData& RPData) {
    int32_t length = 0;
    for (int32_t i = 0; i < RPData.GetItemCount(); ++i)
        length += RPGetItemLinearLength(RPData, i);
    return length;
}

// Searches depth first, with Pos gathering the lengths of everything before the target. On False
// it has become the whole length of RPData, which the recursion relies on to step over a cell
// without the target.
bool RPItemToLinear(TCustomRPData& RPData, const TCustomRPData& TargetData, int32_t ItemNo,
                    int32_t Offset, int32_t& Pos) {
    Pos = 0;
    if (&RPData == &TargetData) {
        for (int32_t i = 0; i < ItemNo; ++i)
            Pos += RPGetItemLinearLength(RPData, i);
        const bool startsLine = StartsLine(RPData, ItemNo);
        // Text offsets start at 1, before the first character, so offset 3 in an item that starts
        // a line adds 1 + 3 - 1 = 3. For other items 0 is before the item and anything above is
        // after it.
        if (RPData.GetItemStyle(ItemNo) >= 0)
            Pos += (startsLine ? RPParaBreakLength : 0) + Offset - 1;
        else if (Offset > 0)
            Pos += RPGetItemLinearLength(RPData, ItemNo);
        else if (startsLine)
            Pos += RPParaBreakLength;
        return true;
    }
    for (int32_t i = 0; i < RPData.GetItemCount(); ++i) {
        TCustomRPItemInfo& item = *RPData.GetItem(i);
        if (!HasSubDocuments(item)) {
            Pos += RPGetItemLinearLength(RPData, i);
            continue;
        }
        if (StartsLine(RPData, i)) Pos += RPParaBreakLength;
        bool found = false;
        ForEachSubDocument(item, [&](TCustomRPData& Sub) {
            int32_t inner = 0;
            found = RPItemToLinear(Sub, TargetData, ItemNo, Offset, inner);
            Pos += inner;
            return found;
        });
        if (found) return true;
        Pos += RPParaBreakLength;
    }
    return false;
}

// Pos is shared with the recursion, so a cell that does not hold the place leaves the rest for the
// next one. With "ab" and a table of "c" and "d", position 4 loses 2 to the text, 1 to the table's
// break and 1 to the cell's, and ends at offset 1 of "c".
bool RPLinearToItem(TCustomRPData& RPData, int32_t& Pos, TCustomRPData*& FoundData, int32_t& ItemNo,
                    int32_t& Offset) {
    for (int32_t i = 0; i < RPData.GetItemCount(); ++i) {
        TCustomRPItemInfo& item = *RPData.GetItem(i);
        if (HasSubDocuments(item)) {
            if (i > 0 && StartsLine(RPData, i)) Pos -= RPParaBreakLength;
            if (Pos == 0) {
                FoundData = &RPData;
                ItemNo = i;
                Offset = 0;
                return true;
            }
            bool found = false;
            ForEachSubDocument(item, [&](TCustomRPData& Sub) {
                // The cell's first break is taken here, which is why the walk inside leaves out
                // the break of item 0.
                Pos -= RPParaBreakLength;
                found = RPLinearToItem(Sub, Pos, FoundData, ItemNo, Offset);
                return found;
            });
            if (found) return true;
            Pos -= RPParaBreakLength;
            if (Pos == 0) {
                FoundData = &RPData;
                ItemNo = i;
                Offset = 1;
                return true;
            }
            continue;
        }
        const int32_t length = RPGetItemLinearLength(RPData, i) - (i == 0 ? RPParaBreakLength : 0);
        // A place on the border of two items goes to the end of the earlier one: with "ab"
        // followed by "cd" on the same line, position 2 is offset 3 of "ab".
        if (length >= Pos) {
            if (i > 0 && StartsLine(RPData, i)) Pos -= RPParaBreakLength;
            FoundData = &RPData;
            ItemNo = i;
            // A text offset is one more than the number of characters before it; the clamp lifts a
            // negative Pos to the item's start.
            Offset = std::clamp(Pos + (item.StyleNo >= 0 ? 1 : 0), RPData.GetItemStartOffset(i),
                                RPData.GetItemEndOffset(i));
            return true;
        }
        Pos -= length;
    }
    return false;
}

int32_t RPGetCaretLinearOffset(TCustomRichPane& View) {
    TCustomRPFormattedData& inner = InnermostView(View).RPData();
    const int32_t item = inner.GetCaretItemNo();
    int32_t pos = 0;
    if (item < 0 || !ToRootLinear(View, inner, item, inner.GetCaretOffset(), pos)) return 0;
    return pos;
}

void RPSetCaretLinearOffset(TCustomRichPane& View, int32_t Pos) {
    TCustomRPData* found = nullptr;
    int32_t item = 0, offset = 0;
    if (RPLinearToItem(View.RPData(), Pos, found, item, offset))
        SelectInDocument(*found, item, offset, item, offset);
}

void RPGetSelectionLinearBounds(TCustomRichPane& View, int32_t& Start, int32_t& Length) {
    Start = Length = 0;
    TCustomRPData& edited = InnermostEditedData(View);
    auto* data = dynamic_cast<TCustomRPFormattedData*>(&edited);
    if (!data) return;
    int32_t startItem = -1, startOffs = 0, endItem = -1, endOffs = 0;
    data->QuerySelectionBounds(startItem, startOffs, endItem, endOffs, false);
    int32_t start = 0, end = 0;
    if (startItem < 0 || endItem < 0 || !ToRootLinear(View, edited, startItem, startOffs, start) ||
        !ToRootLinear(View, edited, endItem, endOffs, end))
        return;
    Start = start;
    // An anchor at 8 with the moving end at 3 gives Start 8 and Length -5.
    Length = end - start;
}

void RPSetSelectionLinearBounds(TCustomRichPane& View, int32_t Start, int32_t Length) {
    TCustomRPData *startData = nullptr, *endData = nullptr;
    int32_t startItem = 0, startOffs = 0, endItem = 0, endOffs = 0;
    // Each search uses up its own copy of the position. A negative Length puts the moving end, and
    // so the caret, before Start.
    int32_t startPos = Start, endPos = Start + Length;
    if (!RPLinearToItem(View.RPData(), startPos, startData, startItem, startOffs) ||
        !RPLinearToItem(View.RPData(), endPos, endData, endItem, endOffs) || startData != endData)
        return;
    SelectInDocument(*startData, startItem, startOffs, endItem, endOffs);
}

std::u16string RPGetLinearTextRange(TCustomRichPane& View, int32_t Start, int32_t Count) {
    // Zero has to be told apart first, as the substr below takes a count under 1 to mean all the
    // rest.
    if (Count == 0) return {};
    const std::u16string flat = FlatText(View);
    // substr throws for a start beyond the end, so such a Start is brought back to the end and
    // yields an empty text.
    const size_t from = static_cast<size_t>(std::clamp<int64_t>(Start, 0, flat.size()));
    return flat.substr(from, Count < 1 ? std::u16string::npos : static_cast<size_t>(Count));
}

int32_t RPGetLinearTextLength(TCustomRichPane& View) {
    TCustomRPData& root = View.RPData();
    const int32_t last = root.GetItemCount() - 1;
    int32_t pos = 0;
    // The length is the place after the last item: "ab" alone ends at offset 3, which gives 1 + 3
    // - 1 = 3 with the first break, hence 2.
    if (last < 0 || !RPItemToLinear(root, root, last, root.GetItemEndOffset(last), pos)) return 0;
    return std::max(pos - RPParaBreakLength, 0);
}

} // namespace richtext
