// The narrowest width a document (or a part of it) can be laid out in: per
// logical line (from a paragraph start or a line break to the next), the
// line's indents plus its widest item where the paragraph wraps, or plus
// all its items where it does not.
#include "richtext/view/CRPFData.h"

#include "richtext/model/RPUni.h"

#include <algorithm>

namespace richtext {

// Indents are summed in screen units and converted once at the end; a null Resolution leaves them
// unscaled.
int32_t TCustomRPFormattedData::LineIndentWidth(int32_t LineStartItem, int32_t ParaStartItem,
                                                const TRPScreenDeviceInfo* Resolution) {
    const int32_t paraNo = GetItemPara(LineStartItem);
    const TParaInfo& para = *GetRPStyle()->GetParaStyles().GetItem(paraNo);
    int32_t width = 0;
    if (const TRPListLevel* level = GetParaListLevel(ParaStartItem, true)) {
        const bool rtl = GetParaBiDiMode(paraNo) == rpbdRightToLeft;
        // The list level replaces the paragraph's indent on the side of the marker, which is the
        // right in right-to-left text, so the paragraph adds just its opposite one. A negative
        // first indent counts as 0: 24, -24 and 10 give 34.
        width = level->LeftIndent + std::max(level->FirstIndent, 0) +
                (rtl ? para.LeftIndent : para.RightIndent);
    } else {
        width = para.LeftIndent + para.RightIndent;
        if (para.FirstIndent >= 1 && !GetItem(LineStartItem)->GetBoolProperty(iqOccupiesLine))
            width += para.FirstIndent;
    }
    return Resolution ? RPScreenToDeviceX(width, *Resolution) : width;
}

int32_t TCustomRPFormattedData::ItemMinWidth(int32_t ItemNo, const TRPScreenDeviceInfo* Resolution,
                                             gui::TCanvas& Canvas) {
    TCustomRPItemInfo& item = *GetItem(ItemNo);
    int32_t width = item.GetMinWidth(Resolution, &Canvas, this);
    // The item after a list marker stays on the marker's line, so the two need room together.
    if (item.GetContinuesPrevItem() && IsListMarkerItem(ItemNo - 1))
        width += GetItem(ItemNo - 1)->GetMinWidth(Resolution, &Canvas, this);
    return width;
}

int32_t TCustomRPFormattedData::TextWidthOf(int32_t ItemNo, gui::TCanvas& Canvas) {
    const TCustomRPItemInfo& item = *GetItem(ItemNo);
    // The style stays applied to Canvas after the call; each text selects its own before
    // measuring.
    GetRPStyle()->ApplyTextStyle(Canvas, GetEffectiveStyle(item), false, 0,
                                 (GetFlags() & rpdfUseStylePPI) != 0, GetParaBiDiMode(item.ParaNo));
    return RPTextWidth(GetRawItemText(ItemNo), Canvas, item.ItemOptions);
}

int32_t TCustomRPFormattedData::LineMinWidth(int32_t ItemNo, int32_t& ParaStartItem,
                                             const TRPScreenDeviceInfo* Resolution,
                                             gui::TCanvas& Canvas) {
    const int32_t first = GetFirstLineItem(ItemNo);
    // A negative ParaStartItem means not known yet. It is filled in by reference, so a caller
    // walking the lines pays for the search once.
    if (ParaStartItem < 0) ParaStartItem = GetFirstParaItem(first);
    int32_t last = first;
    while (last + 1 < GetItemCount() && !StartsNewLine(last + 1))
        ++last;
    const int32_t indent = LineIndentWidth(first, ParaStartItem, Resolution);
    int32_t width = 0;
    // With an indent of 20 and items of 100 and 50, a paragraph that does not wrap needs 170. One
    // that wraps needs 120, as each item can stand on a line of its own behind the indent.
    if (!ParagraphWraps(GetItemPara(first))) {
        width = indent;
        for (int32_t i = first; i <= last; ++i)
            width += GetItemStyle(i) < 0 ? GetItem(i)->GetMinWidth(Resolution, &Canvas, this)
                                         : TextWidthOf(i, Canvas);
    } else {
        for (int32_t i = first; i <= last; ++i)
            width = std::max(width, indent + ItemMinWidth(i, Resolution, Canvas));
    }
    return width;
}

int32_t TCustomRPFormattedData::GetMinDocWidth(int32_t First, const TRPScreenDeviceInfo* Resolution,
                                               gui::TCanvas* Canvas) {
    if (!Canvas || First >= GetItemCount()) return 0;
    // Equal resolutions need no scaling, which a null pointer tells the functions below.
    if (Resolution && Resolution->ppixScreen == Resolution->ppixDevice &&
        Resolution->ppiyScreen == Resolution->ppiyDevice)
        Resolution = nullptr;
    int32_t paraStart = -1, result = 0;
    // Begins at the start of the logical line holding First, so that line is measured whole. The
    // inner loop steps at least once and stops at the next line start.
    for (int32_t i = GetFirstLineItem(First); i < GetItemCount();) {
        if (IsParaStart(i)) paraStart = i;
        result = std::max(result, LineMinWidth(i, paraStart, Resolution, *Canvas));
        do
            ++i;
        while (i < GetItemCount() && !StartsNewLine(i));
    }
    return result;
}

int32_t TCustomRPFormattedData::GetItemMinWidth(int32_t ItemNo) {
    gui::TCanvas* canvas = GetCanvas();
    if (!canvas) return 0;
    int32_t paraStart = -1;
    // The result is for the whole logical line around the item, in unscaled units, not for the
    // item alone.
    return LineMinWidth(ItemNo, paraStart, nullptr, *canvas);
}

int32_t TCustomRPFormattedData::GetRangeMinWidth(int32_t FirstItemNo, int32_t LastItemNo) {
    gui::TCanvas* canvas = GetCanvas();
    if (LastItemNo < FirstItemNo || !canvas) return 0;
    const int32_t firstLine = GetFirstLineItem(FirstItemNo);
    int32_t paraStart = -1;
    // Within one wrapping line, just the items of the range count, each with the line's indent.
    // Without wrapping the items cannot be separated, so the whole line is measured.
    if (firstLine == GetFirstLineItem(LastItemNo)) {
        if (!ParagraphWraps(GetItemPara(firstLine)))
            return LineMinWidth(FirstItemNo, paraStart, nullptr, *canvas);
        const int32_t indent = LineIndentWidth(firstLine, GetFirstParaItem(firstLine), nullptr);
        int32_t width = 0;
        for (int32_t i = FirstItemNo; i <= LastItemNo; ++i)
            width = std::max(width, indent + ItemMinWidth(i, nullptr, *canvas));
        return width;
    }
    // A range over several lines is measured in whole lines, including items of the first and last
    // line that lie outside the range.
    int32_t result = 0;
    for (int32_t i = firstLine; i <= LastItemNo;) {
        if (IsParaStart(i)) paraStart = i;
        result = std::max(result, LineMinWidth(i, paraStart, nullptr, *canvas));
        do
            ++i;
        while (i < GetItemCount() && !StartsNewLine(i));
    }
    return result;
}

} // namespace richtext
