// Around the placing of draw items on a line: the indents that decide
// where a line starts and how wide it is (list levels included), the
// completion of right and centre tabs, and finishing a full line:
// alignment, justification, line spacing, items aligned to the line's top,
// bottom or middle, and the visual order of right-to-left runs.
#include "richtext/view/CRPFData.h"

#include "platform/rtl/CharDirection.h"
#include "platform/rtl/CodePage.h"
#include "richtext/model/RPMarker.h"
#include "richtext/model/RPUni.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace richtext {

// An index out of range gives False, so a neighbour's number may be asked about without checking
// it first.
bool TCustomRPFormattedData::IsListMarkerItem(int32_t ItemNo) const {
    return ItemNo >= 0 && ItemNo < GetItemCount() && GetItemStyle(ItemNo) == rpsListMarker;
}

// Returns the list level that governs a paragraph, or null if it is in no list. The level comes
// from the marker that starts the paragraph. Failing that, a continuation line of a document whose
// first paragraph began elsewhere takes it from GetListStartInfo.
const TRPListLevel* TCustomRPFormattedData::GetParaListLevel(int32_t ParaStartItem,
                                                             bool ForContinuation) {
    if (ParaStartItem < 0 || ParaStartItem >= GetItemCount()) return nullptr;
    const TRPStyle& sheet = *GetRPStyle();
    // Only list markers have the marker style, which spares the cast for
    // the plain paragraphs every line asks about.
    if (GetItem(ParaStartItem)->StyleNo == rpsListMarker)
        if (const auto* marker = dynamic_cast<const TRPMarkerItemInfo*>(GetItem(ParaStartItem)))
            if (const TRPListLevel* level = marker->GetLevelInfo(sheet)) return level;
    int32_t listNo = -1, level = -1;
    if (ForContinuation && ParaStartItem == 0 && (State & rpstFirstParaAborted) &&
        GetListStartInfo(listNo, level))
        return RPGetListLevel(sheet, listNo, level);
    return nullptr;
}

// Yields the indents of the line that ItemNo starts, converted by DevX. HangingIndent leaves out
// the first-line indent and LineIndent includes it, so the two differ only on the first line of a
// paragraph outside a list.
void TCustomRPFormattedData::GetLineIndents(TRPLineFormatState& S, int32_t ItemNo,
                                            int32_t& LineIndent, int32_t& RightIndent,
                                            int32_t& HangingIndent) {
    // A negative ParaStartItem means not yet known; the item found is kept in S for later lines.
    if (S.ParaStartItem < 0) S.ParaStartItem = GetFirstParaItem(ItemNo);
    const TCustomRPItemInfo& item = *GetItem(ItemNo);
    const TParaInfo& para = *GetRPStyle()->GetParaStyles().GetItem(item.ParaNo);
    const bool rtl = GetParaBiDiMode(item.ParaNo) == rpbdRightToLeft;
    // A part whose first paragraph continues a list begun before it lays
    // that paragraph out as a continuation.
    const bool continuation =
        !S.ParaStart || item.GetBR() || (S.ParaStartItem == 0 && (State & rpstFirstParaAborted));
    const TRPListLevel* level = GetParaListLevel(S.ParaStartItem, continuation);
    int32_t left = 0, right = 0, first = 0;
    if (level) {
        // With a marker indent of 24 and a left indent of 48, the line that starts with the marker
        // begins at 24 and the lines after it at 48. In a right-to-left paragraph the same values
        // are applied on the right, and the left keeps the paragraph's own indent.
        const bool markerLine = !continuation && ItemNo == S.ParaStartItem;
        const int32_t levelIndent = markerLine ? level->MarkerIndent : level->LeftIndent;
        left = rtl ? para.LeftIndent : levelIndent;
        right = rtl ? levelIndent : para.RightIndent;
    } else {
        left = para.LeftIndent;
        right = para.RightIndent;
        // A line break within a paragraph counts as a continuation and gets no first-line indent;
        // nor does an item that takes up a whole line.
        if (!continuation && !item.GetBoolProperty(iqOccupiesLine)) first = para.FirstIndent;
    }
    HangingIndent = DevX(S, left);
    LineIndent = DevX(S, left + first);
    RightIndent = DevX(S, right);
}

// Settles a right or centre tab once the text after it has been placed, because its width depends
// on that text. The tab is widened and everything after it moves right by the same amount.
// Clearing PendingTabDrawItem makes a second call do nothing.
void TCustomRPFormattedData::FinishPendingTab(TRPLineFormatState& S) {
    if (S.PendingTabDrawItem < 0) return;
    TRPDrawLineInfo& tab = *DrawLines.GetItem(S.PendingTabDrawItem);
    const int32_t lastNo = S.DrawItemIndex - 1;
    const TRPDrawLineInfo& last = *DrawLines.GetItem(lastNo);
    // A tab position beyond the line's right edge is treated as that edge.
    const int32_t pos = std::min(S.PendingTabPos, S.LineLeft + S.LineWidth);
    int32_t shift = 0;
    // For a position of 200, with the tab ending at 100 and the text at 160, a right tab shifts by
    // 200 - 160 = 40. A centre tab shifts by (400 - 100 - 160) / 2 = 70, which puts the text at
    // 170 to 230, centred on 200.
    if (S.PendingTabAlign == rptaRight)
        shift = pos - (last.Left + last.Width);
    else if (S.PendingTabAlign == rptaCenter)
        shift = (2 * pos - tab.Left - tab.Width - last.Left - last.Width) / 2;
    // Text that already reaches past the position stays where it is; the tab is not made narrower.
    shift = std::max(shift, 0);
    tab.Width += shift;
    for (int32_t i = S.PendingTabDrawItem + 1; i <= lastNo; ++i)
        DrawLines.GetItem(i)->Left += shift;
    S.X += shift;
    S.PendingTabDrawItem = -1;
}

// Finishes the line whose last draw item is EndIndex - 1: it aligns or justifies it, applies line
// spacing and reorders it for its direction. Returns the extra height the line needs below it,
// which may be negative with a percentage under 100.
int32_t TCustomRPFormattedData::FinishLine(TRPLineFormatState& S, int32_t EndIndex,
                                           bool LastOfParagraph) {
    // The flag excuses one call only: it is cleared here, so the next line is finished as usual.
    if (S.NoLinePending) {
        S.NoLinePending = false;
        return 0;
    }
    if (EndIndex <= 0) return 0;
    const int32_t lastNo = EndIndex - 1;
    TRPDrawLineInfo& last = *DrawLines.GetItem(lastNo);
    const TCustomRPItemInfo& lastItem = *GetItem(last.ItemNo);
    // An item that occupies its whole line is left where it was placed.
    if (lastItem.StyleNo < 0 && lastItem.GetBoolProperty(iqOccupiesLine)) return 0;
    const int32_t firstNo = LineStartBefore(EndIndex);
    const TParaInfo& para = *GetRPStyle()->GetParaStyles().GetItem(lastItem.ParaNo);
    const TRPBiDiMode bidi = GetParaBiDiMode(lastItem.ParaNo);
    TRPAlignment align = para.Alignment;
    // A paragraph with a set direction is not justified, so the sharing of free space below does
    // not meet lines that ReorderLine rearranges.
    if (align == rpaJustify && bidi != rpbdUnspecified) align = rpaLeft;
    const int32_t lineRight = S.LineLeft + S.LineWidth;
    int32_t shift = 0;
    // If the line may reach 500 and ends at 440, right alignment shifts by 60 and centring by 30.
    // For justification the 60 is not a shift but the free space to share out. A centred line that
    // is too long is not moved left.
    if (align == rpaRight || align == rpaCenter || (align == rpaJustify && !LastOfParagraph)) {
        shift = lineRight - (last.Left + last.Width);
        if (align == rpaCenter) shift = std::max(shift / 2, 0);
    }
    const int32_t absExtra = S.HasAbsVAlign ? ApplyAbsVAlign(firstNo, lastNo) : 0;

    int32_t extra = 0;
    if (para.LineSpacingType == rplsSpaceBetween && para.LineSpacing >= 0) {
        extra = DevY(S, para.LineSpacing);
    } else if (para.LineSpacingType == rplsPercent && para.LineSpacing != 100 &&
               para.LineSpacing >= 50) {
        // Only text counts towards the percentage, so a tall picture does not inflate the spacing:
        // text 20 high at 150 percent adds 10, and at 80 percent gives -4. A line without text
        // leaves top above bottom and adds nothing.
        int32_t top = std::numeric_limits<int32_t>::max();
        int32_t bottom = std::numeric_limits<int32_t>::min();
        for (int32_t i = firstNo; i <= lastNo; ++i) {
            const TRPDrawLineInfo& d = *DrawLines.GetItem(i);
            if (GetItemStyle(d.ItemNo) < 0) continue;
            top = std::min(top, d.Top);
            bottom = std::max(bottom, d.Top + d.Height);
        }
        if (top <= bottom)
            extra = gui::ClampExtent(int64_t{bottom - top} * (para.LineSpacing - 100) / 100);
    }
    if (extra != 0)
        for (int32_t i = firstNo; i <= lastNo; ++i)
            DrawLines.GetItem(i)->ExtraSpaceBelow = extra;
    // Added after ExtraSpaceBelow is stored, so the draw items record the line spacing alone while
    // the caller gets both parts.
    extra += absExtra;

    if (align != rpaJustify || LastOfParagraph) {
        // The shift comes before the reordering, which starts from the first draw item's position.
        for (int32_t i = firstNo; i <= lastNo; ++i)
            DrawLines.GetItem(i)->Left += shift;
        if (bidi != rpbdUnspecified) ReorderLine(S, firstNo, lastNo, bidi);
        return extra;
    }
    // A last draw item that also starts the line is the only one, and there is no gap to widen.
    if (last.LineStart) return extra;
    // The gaps after the line's last tab share the free space; earlier
    // gaps get the smaller shares.
    auto isTab = [&](int32_t i) { return GetItemStyle(DrawLines.GetItem(i)->ItemNo) == rpsTab; };
    // A gap is a draw item whose text begins with a space; its share of the free space is added to
    // its own width.
    auto beginsWithSpace = [&](int32_t i) {
        const TRPDrawLineInfo& d = *DrawLines.GetItem(i);
        return GetItemStyle(d.ItemNo) >= 0 && d.CharCount > 0 &&
               RPIsSpaceAt(GetRawItemText(d.ItemNo), d.TextOffset, GetItemOptions(d.ItemNo));
    };
    // Walks back to the line's last tab or its first draw item. What lies up to there keeps its
    // place, so text aligned by a tab is not disturbed.
    int32_t stop = lastNo;
    while (stop > firstNo && !DrawLines.GetItem(stop)->LineStart && !isTab(stop))
        --stop;
    int32_t count = 0;
    for (int32_t i = stop + 1; i <= lastNo; ++i)
        if (beginsWithSpace(i)) ++count;
    for (int32_t i = stop + 1; i <= lastNo; ++i) {
        TRPDrawLineInfo& d = *DrawLines.GetItem(i);
        if (count > 0 && beginsWithSpace(i)) {
            // Dividing what is left by the gaps that are left uses up the free space exactly: 10
            // over 3 gaps gives 3, then 7 / 2 = 3, then 4.
            const int32_t add = shift / count;
            d.JustifyExtra = add;
            d.Width += add;
            shift -= add;
            --count;
        }
        if (!d.LineStart) {
            const TRPDrawLineInfo& previous = *DrawLines.GetItem(i - 1);
            // Positions follow from the previous draw item, whose width may just have grown.
            d.Left = previous.Left + previous.Width;
        }
    }
    return extra;
}

// Places the items aligned to the line's top, bottom or middle, and returns how much lower the
// line now reaches. The extent of the other draw items has to be known first, hence two passes. If
// an aligned item sticks out above the line, the whole line moves down so that its top stays
// within the space it was given.
int32_t TCustomRPFormattedData::ApplyAbsVAlign(int32_t First, int32_t Last) {
    auto absAlign = [&](int32_t i) -> const TRPRectItemInfo* {
        const auto* rect =
            dynamic_cast<const TRPRectItemInfo*>(GetItem(DrawLines.GetItem(i)->ItemNo));
        // Relies on the order of the enumeration: any value from rpvaAbsTop on counts as
        // line-relative, and those other than top and bottom are treated as middle.
        return rect && rect->VAlign >= rpvaAbsTop ? rect : nullptr;
    };
    int32_t lineTop = DrawLines.GetItem(First)->Top;
    int32_t lineBottom = lineTop;
    for (int32_t i = First; i <= Last; ++i) {
        if (absAlign(i)) continue;
        const TRPDrawLineInfo& d = *DrawLines.GetItem(i);
        lineTop = std::min(lineTop, d.Top);
        lineBottom = std::max(lineBottom, d.Top + d.Height);
    }
    int32_t absTop = lineTop, absBottom = lineBottom;
    for (int32_t i = First; i <= Last; ++i) {
        const TRPRectItemInfo* rect = absAlign(i);
        if (!rect) continue;
        TRPDrawLineInfo& d = *DrawLines.GetItem(i);
        if (rect->VAlign == rpvaAbsTop)
            d.Top = lineTop;
        else if (rect->VAlign == rpvaAbsBottom)
            d.Top = lineBottom - d.Height;
        else
            d.Top = (lineTop + lineBottom - d.Height) / 2;
        absTop = std::min(absTop, d.Top);
        absBottom = std::max(absBottom, d.Top + d.Height);
    }
    if (absTop < lineTop) {
        const int32_t down = lineTop - absTop;
        for (int32_t i = First; i <= Last; ++i)
            DrawLines.GetItem(i)->Top += down;
        absBottom += down;
    }
    // lineBottom is still the bottom before the move. For text from 100 to 120 and a picture 50
    // high in the middle, the picture's top is (220 - 50) / 2 = 85. All move down by 15, the
    // picture then ends at 150, and 150 - 120 = 30 is returned.
    return std::max(0, absBottom - lineBottom);
}

// Rearranges a line's draw items from logical to visual order by changing their Left only; their
// order in DrawLines stays logical. The widths and the shift from alignment must be final by now.
void TCustomRPFormattedData::ReorderLine(const TRPLineFormatState& S, int32_t First, int32_t Last,
                                         TRPBiDiMode Dir) {
    const TRPStyle& sheet = *GetRPStyle();
    const TRPDrawLineInfo& firstItem = *DrawLines.GetItem(First);
    const TCustomRPItemInfo& item = *GetItem(firstItem.ItemNo);
    // The first line of a right-to-left paragraph (or line break) takes its
    // first-line indent from the right.
    if (Dir == rpbdRightToLeft && item.DrawItemIndex == First && !item.GetContinuesPrevItem()) {
        const auto* marker = dynamic_cast<const TRPMarkerItemInfo*>(&item);
        const int32_t back = marker
                                 ? -marker->GetLeftOverhang()
                                 : DevX(S, sheet.GetParaStyles().GetItem(item.ParaNo)->FirstIndent);
        for (int32_t i = First; i <= Last; ++i)
            DrawLines.GetItem(i)->Left -= back;
    }
    // Checked after the indent is corrected, since a line of one draw item needs that too.
    if (First == Last) return;

    // The direction each draw item starts and ends in.
    const int32_t n = Last - First + 1;
    // Items that are not text keep the paragraph's direction.
    std::vector<TRPBiDiMode> starts(n, Dir), ends(n, Dir);
    for (int32_t k = 0; k < n; ++k) {
        const TRPDrawLineInfo& d = *DrawLines.GetItem(First + k);
        const int32_t styleNo = GetItemStyle(d.ItemNo);
        if (styleNo < 0) continue;
        const TFontInfo& font =
            *sheet.GetTextStyles().GetItem(GetEffectiveStyle(*GetItem(d.ItemNo)));
        // The font's direction replaces the paragraph's as the default, and a first or last
        // character with a strong direction of its own overrides it in turn. Spaces and other
        // neutral characters leave the default.
        if (font.BiDiMode != rpbdUnspecified) starts[k] = ends[k] = font.BiDiMode;
        if (d.CharCount == 0) continue;
        std::u16string text;
        const std::string chars = DrawLines.GetDrawItemText(First + k, *this);
        if (RPIsUnicodeText(GetItemOptions(d.ItemNo)))
            text = RPRawToWideString(chars);
        else
            text = rtl::AnsiToUnicode(chars, RPResolveCodePage(GetStyleCodePage(styleNo)));
        if (text.empty()) continue;
        auto classify = [](char16_t c, TRPBiDiMode& direction) {
            const rtl::TCharDirection cd = rtl::GetCharDirection(c);
            if (cd == rtl::cdLeftToRight) direction = rpbdLeftToRight;
            if (cd == rtl::cdRightToLeft) direction = rpbdRightToLeft;
        };
        classify(text.front(), starts[k]);
        classify(text.back(), ends[k]);
    }
    // The visual order: runs against the paragraph's direction are laid
    // out the other way round.
    std::vector<int32_t> order;
    // pos is where the next draw item goes in the visual order. In a left-to-right paragraph with
    // directions L, R, R, L, items 0 and 1 are appended, item 2 continues the right-to-left run
    // and goes in before 1, and item 3 is appended: 0, 2, 1, 3. In a right-to-left paragraph with
    // R, L, L, R the result is 3, 1, 2, 0.
    TRPBiDiMode prevEnd = Dir;
    size_t pos = 0;
    for (int32_t k = 0; k < n; ++k) {
        // A draw item continues a run only if it starts in the direction the previous one ended
        // in; otherwise it is placed by the paragraph's direction.
        const TRPBiDiMode d = starts[k] == prevEnd ? starts[k] : Dir;
        prevEnd = ends[k];
        if (d == rpbdLeftToRight) {
            if (Dir == rpbdLeftToRight)
                pos = order.size();
            else if (pos < order.size())
                ++pos;
        } else if (Dir == rpbdRightToLeft) {
            pos = 0;
        }
        order.insert(order.begin() + static_cast<ptrdiff_t>(pos), k);
    }
    // Each draw item keeps the gap before it.
    std::vector<int32_t> gaps(n, 0);
    // All gaps are read before the loop below changes any Left, since each depends on the old
    // position of its neighbour.
    for (int32_t k = 1; k < n; ++k) {
        const TRPDrawLineInfo& previous = *DrawLines.GetItem(First + k - 1);
        gaps[k] = DrawLines.GetItem(First + k)->Left - (previous.Left + previous.Width);
    }
    int32_t x = DrawLines.GetItem(First)->Left;
    for (int32_t k : order) {
        TRPDrawLineInfo& d = *DrawLines.GetItem(First + k);
        d.Left = x + gaps[k];
        x = d.Left + d.Width;
    }
}

// Gives one draw item of a finished line a new width and adjusts the rest of that line by its
// alignment, without formatting again. Line breaks are not reconsidered.
void TCustomRPFormattedData::ChangeDrawItemWidth(int32_t DrawItemNo, int32_t NewWidth) {
    TRPDrawLineInfo& drawItem = *DrawLines.GetItem(DrawItemNo);
    const int32_t delta = NewWidth - drawItem.Width;
    drawItem.Width = NewWidth;
    if (delta == 0) return;
    int32_t first = 0, last = 0;
    GetLineDrawItems(DrawItemNo, first, last);
    switch (GetRPStyle()->GetParaStyles().GetItem(GetItemPara(drawItem.ItemNo))->Alignment) {
    case rpaLeft:
    case rpaCenter:
        for (int32_t i = DrawItemNo + 1; i <= last; ++i)
            DrawLines.GetItem(i)->Left += delta;
        break;
    case rpaRight:
        // The right edge stays put: growing from 30 to 40 moves this draw item and those before it
        // left by 10, and those after it do not move.
        for (int32_t i = first; i <= DrawItemNo; ++i)
            DrawLines.GetItem(i)->Left -= delta;
        break;
    case rpaJustify: {
        auto beginsWithSpace = [&](const TRPDrawLineInfo& d) {
            return GetItemStyle(d.ItemNo) >= 0 && d.CharCount > 0 &&
                   RPIsSpaceAt(GetRawItemText(d.ItemNo), d.TextOffset, GetItemOptions(d.ItemNo));
        };
        int32_t count = 0;
        for (int32_t i = first; i <= last; ++i)
            if (beginsWithSpace(*DrawLines.GetItem(i))) ++count;
        if (count == 0) break;
        // Takes the growth out of the widened gaps: a delta of 6 over three gaps with 5 extra each
        // takes 2 from each. acc carries the resulting move to the draw items that follow. A
        // negative delta gives negative shares, which widen the gaps instead.
        int32_t acc = 0, remaining = delta;
        for (int32_t i = first; i <= last; ++i) {
            TRPDrawLineInfo& d = *DrawLines.GetItem(i);
            d.Left += acc;
            if (remaining != 0 && beginsWithSpace(d)) {
                // A gap gives up no more than its JustifyExtra, so a space does not shrink below
                // its natural width; what it could not give is asked of the gaps after it.
                const int32_t r = std::min(remaining / count, d.JustifyExtra);
                d.JustifyExtra -= r;
                d.Width -= r;
                acc -= r;
                remaining -= r;
                --count;
            }
        }
        // Added to the moves above, this brings the line's end back to where it was, provided the
        // gaps could absorb the whole delta.
        for (int32_t i = DrawItemNo + 1; i <= last; ++i)
            DrawLines.GetItem(i)->Left += delta;
        break;
    }
    }
}

} // namespace richtext
