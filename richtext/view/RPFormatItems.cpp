// Placing items on lines: the walk over the items, items that fill a line
// of their own (breaks, tables), inline rectangles (pictures, controls,
// tabs, labels, list markers), empty texts, and starting a new line (the
// trailing space and soft hyphen of the line before, its finishing, the
// indents and paragraph spacing of the new one).
#include "richtext/view/CRPFData.h"

#include "platform/rtl/SysUtils.h"
#include "richtext/model/RPUni.h"

#include <algorithm>

namespace richtext {

namespace {

// Text items carry a style number of zero or more, so a negative number marks a non-text item. Of
// those, the ones outside the TRPRectItemInfo family get a line to themselves; PlaceRectItem casts
// without a check and relies on this split.
bool IsFullLineItem(const TCustomRPItemInfo& Item) {
    return Item.StyleNo < 0 && !dynamic_cast<const TRPRectItemInfo*>(&Item);
}

} // namespace

// First and Last are both inclusive. S carries the pen position, line measures and next draw item
// slot from one part to the next, which is how a later item can continue the line an earlier one
// began.
void TCustomRPFormattedData::FormatItems(TRPLineFormatState& S, int32_t First, int32_t Last) {
    TRPStyle& sheet = *GetRPStyle();
    const bool showSpecial = GetOptions().Contains(rpoShowSpecialCharacters);
    for (int32_t i = First; i <= Last; ++i) {
        TCustomRPItemInfo& item = *GetItem(i);
        if (item.IsParaStart()) S.ParaStartItem = i;
        if (item.StyleNo < 0) {
            FormatItemPart(S, {}, {}, 0, GetItemLength(i), i);
            continue;
        }
        const std::string& text = GetRawItemText(i);
        const uint8_t options = item.ItemOptions;
        const std::string display =
            RPPrepareDrawText(text, *sheet.GetTextStyles().GetItem(GetEffectiveStyle(item)),
                              options, false, showSpecial, false);
        const int32_t length = RPTextLength(text, options);
        // An empty text must take this branch even in a justified paragraph: the word loop below
        // would run zero times for it and the item would end up with no draw item.
        if (sheet.GetParaStyles().GetItem(item.ParaNo)->Alignment != rpaJustify || length == 0) {
            FormatItemPart(S, display, text, 0, length, i);
            continue;
        }
        // Word by word: a chunk is an optional leading space and what
        // follows up to the next space.
        for (int32_t start = 0; start < length;) {
            // Starting at start + 1 guarantees progress even on consecutive spaces. Offsets here
            // are zero-based while RPIsSpaceAt counts from one, hence end + 1. For "ab cd" the
            // chunks are (0, 2) for "ab" and (2, 3) for " cd".
            int32_t end = start + 1;
            while (end < length && !RPIsSpaceAt(text, end + 1, options))
                ++end;
            FormatItemPart(S, display, text, start, end - start, i);
            start = end;
        }
    }
}

void TCustomRPFormattedData::FormatItemPart(TRPLineFormatState& S, std::string_view DisplayText,
                                            std::string_view Text, int32_t StartOffset,
                                            int32_t Count, int32_t ItemNo) {
    TCustomRPItemInfo& item = *GetItem(ItemNo);
    // Just the first chunk of an item that does not continue the line opens a paragraph start.
    // Without the StartOffset test, each later word of a justified text would reset these flags
    // again.
    if (!item.GetContinuesPrevItem() && StartOffset == 0) {
        S.ParaStart = true;
        S.SpaceSwallowed = false;
    }
    if (item.StyleNo >= 0) {
        if (Count == 0)
            PlaceEmptyText(S, StartOffset, ItemNo);
        else
            BreakText(S, DisplayText, Text, StartOffset, Count, ItemNo);
        return;
    }
    if (IsFullLineItem(item)) {
        PlaceFullLineItem(S, ItemNo);
        return;
    }
    PlaceRectItem(S, ItemNo);
    // PlaceRectItem has already advanced DrawItemIndex, so the rectangle just placed is at index -
    // 1. The item takes its number even when AddJump records nothing, so JumpIndex and JumpId
    // agree whenever an area is built.
    if (item.GetStyleBoolProperty(isqJump, *GetRPStyle())) {
        AddJump(S.DrawItemIndex - 1, JumpCounter, item.GetHypertextCursor(*GetRPStyle()));
        item.JumpIndex = JumpCounter++;
    }
}

void TCustomRPFormattedData::InsertDrawItem(TRPLineFormatState& S,
                                            std::unique_ptr<TRPDrawLineInfo> DrawItem,
                                            int32_t ItemNo, bool RecordFirst) {
    // Items shared with other data are not written to, so their DrawItemIndex stays as it was.
    // RecordFirst is meant for the first draw item of an item; the empty text passes StartOffset
    // == 0 for it.
    if (RecordFirst && !SharesItems()) GetItem(ItemNo)->DrawItemIndex = S.DrawItemIndex;
    DrawLines.InsertAt(S.DrawItemIndex, std::move(DrawItem));
    ++S.DrawItemIndex;
}

void TCustomRPFormattedData::AddJump(int32_t DrawItemNo, int32_t JumpId, TCursor Cursor) {
    if (!(GetFlags() & rpdfBuildJumps)) return;
    const TRPDrawLineInfo& drawItem = *DrawLines.GetItem(DrawItemNo);
    auto jump = std::make_unique<TRPJumpInfo>();
    // The rectangle is a copy of the draw item's current place and size, so the draw item has to
    // be inserted and sized before this is called.
    jump->RPData = this;
    jump->Left = drawItem.Left;
    jump->Top = drawItem.Top;
    jump->Width = drawItem.Width;
    jump->Height = drawItem.Height;
    jump->JumpId = JumpId;
    jump->DrawItemNo = DrawItemNo;
    jump->Cursor = Cursor;
    Jumps.Add(std::move(jump));
}

// EndIndex is exclusive. With line starts at 0 and 4, an EndIndex of 6 gives 4. The search stops
// at index 0 whether or not that draw item is flagged, and an EndIndex of 0 also gives 0.
int32_t TCustomRPFormattedData::LineStartBefore(int32_t EndIndex) const {
    int32_t i = EndIndex - 1;
    while (i > 0 && !DrawLines.GetItem(i)->LineStart)
        --i;
    return std::max(i, 0);
}

// Makes room above the baseline for a taller item by moving the baseline down, together with what
// already stands on the line. With an ascent of 12 and A of 20, the tops and BaselineY all grow by
// 8. The new item is not inserted yet, so callers compute its top from BaselineY afterwards.
void TCustomRPFormattedData::RaiseAscent(TRPLineFormatState& S, int32_t A) {
    if (A <= S.Ascent) return;
    const int32_t delta = A - S.Ascent;
    if (S.DrawItemIndex > 0)
        for (int32_t i = LineStartBefore(S.DrawItemIndex); i < S.DrawItemIndex; ++i)
            DrawLines.GetItem(i)->Top += delta;
    S.BaselineY += delta;
    S.Ascent = A;
}

void TCustomRPFormattedData::SelectTextStyle(TRPLineFormatState& S, int32_t ItemNo) {
    const int32_t styleNo = GetEffectiveStyle(*GetItem(ItemNo));
    // The canvas and metrics in S stay valid while the style is unchanged. Code that disturbs the
    // canvas font sets CachedStyleNo to -1 to force a new selection here.
    if (styleNo == S.CachedStyleNo && S.FontItem) return;
    S.FontCache->BiDiMode = GetParaBiDiMode(GetItemPara(ItemNo));
    TRPFontInfoCacheItem& info = S.FontCache->GetItems(styleNo);
    S.FontItem = &info;
    S.TextMetric = info.TextMetric;
    S.SubSuperOffset = info.SubSuperOffset;
    S.Canvas = info.Canvas;
    S.CachedStyleNo = styleNo;
    const int32_t spacing = info.FontInfo->CharSpacing;
    // Character spacing is set on the canvas here just when the layout device differs from the
    // screen, since the value then needs scaling with DevX, and when the item has no explicit
    // direction.
    if (spacing != 0 &&
        (S.Resolution.ppixScreen != S.Resolution.ppixDevice ||
         S.Resolution.ppiyScreen != S.Resolution.ppiyDevice) &&
        GetItemBiDiMode(ItemNo) == rpbdUnspecified)
        S.Canvas->SetTextCharacterExtra(DevX(S, spacing));
}

// ---- items that fill a line ----

void TCustomRPFormattedData::PlaceFullLineItem(TRPLineFormatState& S, int32_t ItemNo) {
    TCustomRPItemInfo& item = *GetItem(ItemNo);
    const TParaInfos& paras = GetRPStyle()->GetParaStyles();
    const TParaInfo& para = *paras.GetItem(item.ParaNo);
    // The line before must be complete before its lower edge can be used: first its open tab is
    // settled, then FinishLine runs, and the result moves the position for this item.
    FinishPendingTab(S);
    S.SkipBeforeLine(FinishLine(S, S.DrawItemIndex, true));
    // BelowBaseline is the distance from the last baseline to the next top, so spacing is added to
    // it. The two paragraph spacings add up rather than collapse: 10 after and 6 before give 16.
    // Item 0 has no paragraph before it.
    if (ItemNo > 0) S.BelowBaseline += DevY(S, paras.GetItem(GetItemPara(ItemNo - 1))->SpaceAfter);
    S.BelowBaseline += DevY(S, para.SpaceBefore);
    const uint16_t flags = GetFlags();
    std::unique_ptr<TRPDrawLineInfo> drawItem;
    int32_t breakGap = 0;
    if (item.StyleNo == rpsBreak) {
        S.BelowBaseline += DevY(S, paras.GetItem(0)->SpaceBefore);
        // A break is one unit high plus an equal gap above and below. An unscaled gap of 5 gives a
        // height of 11, which the position update at the end splits into 6 above the new baseline
        // and 5 below it.
        breakGap = DevY(S, 5);
        drawItem = TRPDrawLineInfo::CreateEx(S.LeftMarginDev, S.BaselineY + S.BelowBaseline,
                                             WrapWidth, 2 * breakGap + 1, ItemNo, 255);
    } else {
        // FirstIndent is left out here, unlike in PlaceRectItem, so a full-line item is aligned
        // between the plain left and right indents.
        const int32_t available = WrapWidth - DevX(S, para.LeftIndent + para.RightIndent);
        const int32_t minX = S.LeftMarginDev + DevX(S, para.LeftIndent);
        drawItem = (flags & rpdfPrintLayout) ? item.CreatePrintingDrawItem(this, S.Resolution)
                                             : std::make_unique<TRPDrawLineInfo>();
        int32_t baselineGap = 0, extraLeft = 0;
        item.AdjustToDocWidth(available, *drawItem, baselineGap, extraLeft, &S.Resolution, this,
                              S.FormatCanvas, (flags & rpdfPrintMeasure) != 0, S.ForceItemLayout,
                              S.ItemLayoutFlag);
        // The item may have left another font on the canvas, so the cached style is dropped and
        // the next text selects its font again.
        if (item.GetBoolProperty(iqChangesCanvasFont)) S.CachedStyleNo = -1;
        const auto& nonText = static_cast<const TRPNonTextItemInfo&>(item);
        drawItem->SetSize(DevX(S, nonText.GetWidth()), DevY(S, nonText.GetHeight()));
        int32_t x0 = minX;
        if (para.Alignment == rpaRight)
            x0 += available - drawItem->Width;
        else if (para.Alignment == rpaCenter)
            x0 += (available - drawItem->Width) / 2;
        // An item wider than the room starts at the margin and indent, not
        // in the margin or before the document's left edge.
        x0 = std::max(x0, minX);
        drawItem->SetPlacement(x0 + extraLeft, S.BaselineY + S.BelowBaseline, ItemNo, 255);
    }
    // Kept in locals because the draw item is handed over to DrawLines on the next line and the
    // pointer is empty after that.
    const int32_t left = drawItem->Left, top = drawItem->Top, height = drawItem->Height;
    InsertDrawItem(S, std::move(drawItem), ItemNo, true);
    if (flags & rpdfBuildJumps) item.BuildJumps(left, top, JumpCounter);
    if (item.StyleNo == rpsBreak) {
        S.BaselineY += S.BelowBaseline + breakGap + 1;
        S.BelowBaseline = breakGap;
        S.Ascent = breakGap;
    } else {
        // The baseline is put at the item's bottom edge with nothing below it, so the next line
        // begins directly underneath, plus any paragraph spacing.
        S.BaselineY += S.BelowBaseline + height;
        S.Ascent = height;
        S.BelowBaseline = 0;
    }
}

// ---- inline rectangles ----

void TCustomRPFormattedData::PlaceRectItem(TRPLineFormatState& S, int32_t ItemNo) {
    auto& item = static_cast<TRPRectItemInfo&>(*GetItem(ItemNo));
    TRPStyle& sheet = *GetRPStyle();
    const TParaInfo& para = *sheet.GetParaStyles().GetItem(item.ParaNo);
    const uint16_t flags = GetFlags();
    const int32_t available =
        WrapWidth - DevX(S, para.LeftIndent + para.RightIndent + para.FirstIndent);
    std::unique_ptr<TRPDrawLineInfo> drawItem =
        (flags & rpdfPrintLayout) ? item.CreatePrintingDrawItem(this, S.Resolution)
                                  : std::make_unique<TRPDrawLineInfo>();
    int32_t baselineGap = 0, extraLeft = 0;
    // This has to run before the sizes are read below, because items sized on the device report
    // their width and height through the draw item it fills.
    item.AdjustToDocWidth(available, *drawItem, baselineGap, extraLeft, &S.Resolution, this,
                          S.FormatCanvas, (flags & rpdfPrintMeasure) != 0, S.ForceItemLayout,
                          S.ItemLayoutFlag);
    if (item.GetBoolProperty(iqChangesCanvasFont)) S.CachedStyleNo = -1;
    int32_t w = 0, h = 0;
    // Device-sized items already give width, height and baseline gap in device units. The others
    // give screen units, and the baseline gap must be scaled along with the height or the item
    // would sit off the baseline.
    if (item.GetStyleBoolProperty(isqSizedOnDevice, sheet)) {
        w = drawItem->Width;
        h = drawItem->Height;
    } else {
        w = DevX(S, item.GetWidth());
        h = DevY(S, item.GetHeight());
        baselineGap = DevY(S, baselineGap);
    }
    const bool isTab = item.StyleNo == rpsTab;
    TRPTabAlign tabAlign = rptaLeft;
    std::string leader;
    // This width is provisional and serves the test of whether the tab fits on the line; it is
    // worked out again once the final line is known.
    if (isTab) {
        FinishPendingTab(S);
        const int32_t pos =
            sheet.GetNextTabStop(item.ParaNo, S.X + S.LineLeft, S.RightIndent, S.HangingIndent,
                                 GetBiDiMode(), S.Resolution, tabAlign, leader);
        w = pos - (S.X + S.LineLeft);
        // A right tab gives up its whole width to the text after it. A centred one leaves twice
        // the room to the right of the stop: with the pen at 100, a line from 0 to 500 and a stop
        // at 400, the tab takes 300 - 100 = 200, leaving 300 to 500, which is centred on 400.
        if (S.X + w <= S.LineWidth) {
            if (tabAlign == rptaRight)
                w = 0;
            else if (tabAlign == rptaCenter)
                w = std::max(0, w - (S.LineLeft + S.LineWidth - pos));
        }
    }
    // A positive shift raises the item. The associated text style's offset takes precedence over
    // VShift, which is either an absolute distance or a percentage of the height: 50 on a height
    // of 40 gives 20.
    int32_t shift = 0;
    const int32_t associated = item.GetAssociatedTextStyleNo();
    if (associated >= 0)
        shift = S.FontCache->GetItems(ResolveStyleNo(associated, item.ParaNo)).SubSuperOffset;
    else
        shift = item.VShiftAbs ? DevY(S, item.VShift) : rtl::MulDiv(h, item.VShift, 100);
    drawItem->SetSize(w, h);

    const bool continues = item.GetContinuesPrevItem();
    const bool afterMarker = ItemNo > 0 && GetItemStyle(ItemNo - 1) == rpsListMarker;
    const bool wraps = ParagraphWraps(item.ParaNo);
    // An item that does not fit still stays on the line if the paragraph does not wrap or if a
    // list marker stands right before it, so a marker is not left alone. MaxLength limits the line
    // by count as well as by width.
    const bool joins =
        continues && !dynamic_cast<TRPMultiDrawItemInfo*>(drawItem.get()) &&
        ((S.X + w <= S.LineWidth && !(S.MaxLength > 0 && S.LineCharCount == S.MaxLength)) ||
         !wraps || afterMarker);
    int32_t extra = 0;
    if (!joins) {
        // A line begun by wrapping is not a paragraph start, so StartNewLine adds no paragraph
        // spacing. Passing continues as TrimTrailing drops the space at which the line was broken.
        if (continues) S.ParaStart = false;
        extra = StartNewLine(S, ItemNo, continues);
    }
    const bool absolute = item.VAlign >= rpvaAbsTop;
    // The part of the item above the baseline. With a height of 40 and a baseline gap of 4 it is
    // 36, in the middle case 20, otherwise 0. HasAbsVAlign has to be set after StartNewLine, which
    // clears it.
    int32_t a = 0;
    if (item.VAlign == rpvaBaseline)
        a = h - baselineGap;
    else if (item.VAlign == rpvaMiddle)
        a = h / 2;
    else
        S.HasAbsVAlign = true;
    int32_t top = 0;
    uint8_t lineStart = 0;
    if (!joins) {
        lineStart = 255;
        top = S.BeginLine(extra, a + shift);
        S.BelowBaseline = absolute ? 0 : h - S.Ascent;
    } else {
        // RaiseAscent may move the baseline, so the top is computed after it. The part below the
        // baseline is what remains of the height: 40 - 36 - 0 = 4.
        RaiseAscent(S, a + shift);
        top = S.BaselineY - a - shift;
        if (!absolute) S.BelowBaseline = std::max(S.BelowBaseline, h - a - shift);
        ++S.LineCharCount;
    }
    const int32_t left = S.X + S.LineLeft + extraLeft;
    if (isTab) {
        // Starting a new line may have changed the pen and the line's left edge, so the stop is
        // looked up again from the final position, and the leader is stored with it.
        const int32_t pos = sheet.GetNextTabStop(item.ParaNo, left, S.RightIndent, S.HangingIndent,
                                                 GetBiDiMode(), S.Resolution, tabAlign, leader);
        static_cast<TRPTabItemInfo&>(item).Leader = leader;
        w = pos - left;
        if (tabAlign != rptaLeft) {
            w = tabAlign == rptaRight ? 0 : std::max(0, w - (S.LineLeft + S.LineWidth - pos));
            // The tab is not inserted yet, so DrawItemIndex is the slot it is about to take.
            // FinishPendingTab settles it at the next tab or at the end of the line.
            S.PendingTabDrawItem = S.DrawItemIndex;
            S.PendingTabAlign = tabAlign;
            S.PendingTabPos = pos;
        }
    }
    S.X += w + extraLeft;
    drawItem->SetPlacement(left, top, ItemNo, lineStart);
    drawItem->SetSize(w, h);
    drawItem->TextOffset = 0;
    drawItem->CharCount = 0;
    InsertDrawItem(S, std::move(drawItem), ItemNo, true);
    if (flags & rpdfBuildJumps) item.BuildJumps(left, top, JumpCounter);
}

// ---- empty texts ----

void TCustomRPFormattedData::PlaceEmptyText(TRPLineFormatState& S, int32_t StartOffset,
                                            int32_t ItemNo) {
    TCustomRPItemInfo& item = *GetItem(ItemNo);
    SelectTextStyle(S, ItemNo);
    const int32_t leading =
        (GetFlags() & rpdfUseExternalLeading) ? S.TextMetric.tmExternalLeading : 0;
    // A raised text moves extent from below the baseline to above it, with the sum unchanged:
    // ascent 12, descent 3 and offset 4 give 16 and -1.
    const int32_t ascent = S.TextMetric.tmAscent + leading + S.SubSuperOffset;
    const int32_t descent = S.TextMetric.tmDescent - S.SubSuperOffset;
    auto drawItem = std::make_unique<TRPDrawLineInfo>();
    int32_t top = 0;
    uint8_t lineStart = 0;
    if (!item.GetContinuesPrevItem()) {
        top = S.BeginLine(StartNewLine(S, ItemNo, false), ascent);
        S.BelowBaseline = descent;
        lineStart = 255;
    } else {
        RaiseAscent(S, ascent);
        top = S.BaselineY - ascent;
        S.BelowBaseline = std::max(S.BelowBaseline, descent);
    }
    drawItem->SetPlacement(S.X + S.LineLeft, top, ItemNo, lineStart);
    // The draw item has no width but keeps a line's height. TextOffset counts from one,
    // StartOffset from zero.
    drawItem->SetSize(0, S.FontItem->HyphenHeight);
    drawItem->TextOffset = StartOffset + 1;
    drawItem->CharCount = 0;
    if (S.FontItem->FontInfo->Jump) item.JumpIndex = -3;
    InsertDrawItem(S, std::move(drawItem), ItemNo, StartOffset == 0);
}

// ---- a new line ----

int32_t TCustomRPFormattedData::StartNewLine(TRPLineFormatState& S, int32_t ItemNo,
                                             bool TrimTrailing) {
    TCustomRPItemInfo& item = *GetItem(ItemNo);
    const int32_t lastNo = S.DrawItemIndex - 1;
    // Swallows one space at the end of the line before. SpaceSwallowed keeps a second call from
    // taking another until a new paragraph or line item resets it. A space that stands at the
    // start of its line is kept.
    if (TrimTrailing && !S.SpaceSwallowed && lastNo >= 0) {
        TRPDrawLineInfo& last = *DrawLines.GetItem(lastNo);
        const std::string& text = GetRawItemText(last.ItemNo);
        const uint8_t options = GetItemOptions(last.ItemNo);
        if (GetItemStyle(last.ItemNo) >= 0 && last.CharCount >= 1 &&
            RPIsSpaceAt(text, last.TextOffset + last.CharCount - 1, options) &&
            !IsDrawItemAtLineStart(lastNo)) {
            // The draw item is removed just when the one before belongs to the same item, so the
            // item keeps at least one. Otherwise it stays and may become empty.
            if (last.CharCount == 1 && lastNo > 0 &&
                DrawLines.GetItem(lastNo - 1)->ItemNo == last.ItemNo) {
                // A draw item of nothing but the swallowed space goes, with
                // its hyperlink area.
                for (int32_t j = Jumps.Count() - 1; j >= 0; --j)
                    if (Jumps.GetItem(j)->RPData == this && Jumps.GetItem(j)->DrawItemNo == lastNo)
                        Jumps.DeleteAndFree(j);
                DrawLines.DeleteAt(lastNo);
                --S.DrawItemIndex;
            } else {
                --last.CharCount;
                // Measured with the font of the item being shortened, since S.Canvas may hold
                // another style.
                gui::TCanvas& canvas =
                    *S.FontCache->GetItems(GetEffectiveStyle(*GetItem(last.ItemNo))).Canvas;
                last.Width = RPTextWidth(
                    RPCopyChars(text, last.TextOffset, last.CharCount, options), canvas, options);
            }
            S.SpaceSwallowed = true;
        }
    }
    if (TrimTrailing && !GetOptions().Contains(rpoShowSpecialCharacters) && S.DrawItemIndex > 0) {
        // Fetched again because the step above may have deleted the last draw item. A soft hyphen
        // at the break becomes visible, so the width grows by that of a hyphen.
        TRPDrawLineInfo& last = *DrawLines.GetItem(S.DrawItemIndex - 1);
        const uint8_t options = GetItemOptions(last.ItemNo);
        if (GetItemStyle(last.ItemNo) >= 0 && RPIsUnicodeText(options) && last.CharCount > 0) {
            const std::u16string lastChar = RPRawToWideString(RPCopyChars(
                GetRawItemText(last.ItemNo), last.TextOffset + last.CharCount - 1, 1, options));
            if (lastChar == u"\u00AD")
                last.Width +=
                    S.FontCache->GetItems(GetEffectiveStyle(*GetItem(last.ItemNo))).HyphenWidth;
        }
    }
    // The old line is finished while S still holds its width, indents and alignment flag; the
    // assignments below replace them.
    FinishPendingTab(S);
    const int32_t extra = FinishLine(S, S.DrawItemIndex, S.ParaStart);
    int32_t lineIndent = 0, rightIndent = 0, hangingIndent = 0;
    GetLineIndents(S, ItemNo, lineIndent, rightIndent, hangingIndent);
    S.HangingIndent = hangingIndent;
    S.RightIndent = rightIndent;
    // A line break begins a new line inside the same paragraph, so it gets no paragraph spacing
    // even though ParaStart is set.
    if (S.ParaStart && !item.GetBR()) {
        const TParaInfos& paras = GetRPStyle()->GetParaStyles();
        if (ItemNo > 0)
            S.BelowBaseline += DevY(S, paras.GetItem(GetItemPara(ItemNo - 1))->SpaceAfter);
        S.BelowBaseline += DevY(S, paras.GetItem(item.ParaNo)->SpaceBefore);
    }
    // A paragraph that does not wrap is measured against the whole layout width instead of the
    // wrap width.
    S.LineWidth =
        (ParagraphWraps(item.ParaNo) ? WrapWidth : LayoutWidth) - rightIndent - lineIndent;
    S.LineLeft = S.LeftMarginDev + lineIndent;
    S.LineCharCount = 0;
    S.HasAbsVAlign = false;
    return extra;
}

} // namespace richtext
