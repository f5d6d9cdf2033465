// Painting a laid-out document into a rectangle of its control: paragraph
// backgrounds and borders, text backgrounds, page breaks, checkpoints,
// every draw item with its selection state, paragraph marks when special
// characters are shown, word marks, and the hook the editor adds its caret
// through. Single items paint themselves; text runs, colours and marks are
// the style sheet's.
#include "richtext/view/CRPFData.h"

#include "richtext/model/RPUni.h"

#include "platform/gui/Bitmap.h"
#include "platform/gui/Graphic.h"

#include <algorithm>
#include <cctype>

namespace richtext {

namespace {

constexpr char16_t kParagraphMark = 0x00B6;
// The return arrow: the font "Symbol" has it at 0xBF, which this platform's
// fonts do not map; the Unicode arrow shows the same glyph in any font.
constexpr char16_t kLineBreakMark = 0x21B5;

// True for non-text items other than rectangular ones; PaintItemDrawItem sends them to
// PaintFullWidth, which gets a right edge instead of a draw item.
bool IsFullLineItem(const TCustomRPItemInfo& Item) {
    return Item.StyleNo < 0 && !dynamic_cast<const TRPRectItemInfo*>(&Item);
}

// Compares without regard to case. The four-iterator std::equal also fails on different lengths,
// so "symbol" matches "Symbol" but "Symbol2" does not.
bool SameFace(const std::string& a, const char* b) {
    return std::equal(a.begin(), a.end(), b, b + std::char_traits<char>::length(b),
                      [](char x, char y) { return std::tolower(x) == std::tolower(y); });
}

} // namespace

// What one paint needs from step to step.
struct TCustomRPFormattedData::PaintPass {
    gui::TCanvas& Canvas;
    TRPStyle& Sheet;
    // Subtracted from document coordinates to get canvas coordinates. With a scroll offset of 100
    // and Rect.Left 20 the shift is 120, so a draw item at Left 150 is painted at x 30.
    int32_t XShift;
    int32_t YShift;
    bool Focused;
    bool SpecialChars;
    bool ShowSelection;
    // SelStart and SelEnd are draw item numbers, SelStart being negative without a range. In text
    // the offsets are 1-based and the end is exclusive: offsets 2 and 5 select characters 2 to 4.
    int32_t SelStart, SelEnd, SelStartOffs, SelEndOffs;
    // The text style the canvas font holds now, or -1 when that is unknown. Code that changes the
    // font outside ApplyStyleOnce has to set it back to -1, or the next text is drawn in the wrong
    // font.
    int32_t AppliedStyle = -1;
    // Unlike AppliedStyle this survives the resets to -1, so a paragraph mark after a non-text
    // item can take the style of the text painted before it.
    int32_t LastTextStyle = -1;
    // The selection band of the current line (rpssLines).
    int32_t BandTop = 0, BandBottom = 0;
};

// Paints in layers, later ones over earlier ones: paragraph backgrounds, text backgrounds, soft
// page breaks, the draw items, word marks and last the hook. The steps share one PaintPass, and
// the first and last draw item found here bound them all.
void TCustomRPFormattedData::PaintDocument(gui::TCanvas& Canvas, const gui::TRect& Rect,
                                           bool FromLineStart, bool OnlyWhole, bool SpecialMode,
                                           bool PrintToBitmap) {
    TRPStyle* sheet = GetRPStyle();
    // Past this point there is at least one draw item, which the code below relies on when it
    // reads DrawLines at first.
    if (!sheet || DrawLines.Count() == 0) return;
    const TRPOptions options = GetOptions();
    PaintPass p{Canvas,
                *sheet,
                GetHScrollOffset() + Rect.Left,
                GetVScrollOffset() + Rect.Top,
                ControlFocused(),
                options.Contains(rpoShowSpecialCharacters),
                false,
                -1,
                -1,
                0,
                0};
    GetDrawSelectionBounds(p.SelStart, p.SelEnd, p.SelStartOffs, p.SelEndOffs, true);
    // The all-selected state counts as a selection even when the bounds give no range, so the
    // painting steps test both.
    p.ShowSelection = p.SelStart >= 0 || (State & rpstAllSelected);
    // The area in document coordinates.
    const int32_t hs = GetHScrollOffset(), vs = GetVScrollOffset();
    // Shifted by the scroll offset alone, for comparison with Top and Height of the layout; XShift
    // and YShift also hold the corner of Rect and serve only for drawing.
    const gui::TRect area{Rect.Left + hs, Rect.Top + vs, Rect.Right + hs, Rect.Bottom + vs};
    Canvas.Brush.Style = gui::bsClear;

    int32_t first = std::max(FindDrawItemAtY(area.Top, rpfdLineMode), 0);
    // Skips a line cut by the upper edge: painting begins at the first line start whose Top is not
    // above the area. The search stops at the last draw item even if that one does not qualify.
    if (FromLineStart)
        while (first < DrawLines.Count() - 1 &&
               !(DrawLines.GetItem(first)->LineStart && DrawLines.GetItem(first)->Top >= area.Top))
            ++first;
    // The last line that reaches into the area.
    int32_t last = DrawLines.Count() - 1;
    // Only line starts are tested, so a line is taken whole or not at all, even where its items
    // have different tops. The search begins after first, so at least one draw item stays in the
    // range.
    for (int32_t j = first + 1; j < DrawLines.Count(); ++j) {
        const TRPDrawLineInfo& d = *DrawLines.GetItem(j);
        if (d.LineStart && d.Top >= area.Bottom) {
            last = j - 1;
            break;
        }
    }

    PaintParagraphBackgrounds(p, first, last);
    if (sheet->OnDrawTextBack)
        for (int32_t j = first; j <= last; ++j) {
            const TRPDrawLineInfo& d = *DrawLines.GetItem(j);
            const TCustomRPItemInfo& item = *GetItem(d.ItemNo);
            if (item.StyleNo < 0) continue;
            TRPTextDrawStates state;
            if (IsHovered(item)) state.Include(rptsHover);
            sheet->DrawTextBackground(Canvas, GetEffectiveStyle(item), d.Left - p.XShift,
                                      d.Top - p.YShift, d.Width, d.Height, state, this, d.ItemNo);
        }
    PaintSoftPageBreaks(p, first, last);

    for (int32_t j = first; j <= last; ++j) {
        const TRPDrawLineInfo& d = *DrawLines.GetItem(j);
        // A draw item that reaches below the area is left out along with its paragraph mark, while
        // the loop goes on, since a lower neighbour in the line may still fit.
        if (OnlyWhole && d.Top + d.Height > area.Bottom) continue;
        // The band has to be known before the first item of the line is painted, because both item
        // and text painting fill their selection from it.
        if (d.LineStart) StartSelectionBand(p, j);
        TCustomRPItemInfo& item = *GetItem(d.ItemNo);
        const bool firstOfItem = IsFirstDrawItemOfItem(j);
        // The break belongs above the whole line, so it is drawn once, at the item's first draw
        // item, and not at all at the very top of the document.
        if (firstOfItem && options.Contains(rpoShowPageBreaks) && item.GetPageBreakBefore() &&
            j > 0) {
            int32_t lineFirst, lineLast;
            GetLineDrawItems(j, lineFirst, lineLast);
            sheet->DrawPageBreak(Canvas, LineTop(lineFirst) - p.YShift - 1, p.XShift, rppbPageBreak,
                                 GetParentControl(), *this, d.ItemNo);
            // Makes the next text apply its style again rather than rely on the canvas font as it
            // was before the page break was drawn.
            p.AppliedStyle = -1;
        }
        if (firstOfItem && options.Contains(rpoShowCheckpoints) && item.Checkpoint)
            sheet->DrawCheckpoint(Canvas, d.Left - p.XShift, d.Top - p.YShift, d.ItemNo, p.XShift,
                                  item.Checkpoint->RaiseEvent, GetParentControl(), this, 0,
                                  std::max(GetWidth(), GetHScrollRange()));
        if (item.StyleNo < 0)
            PaintItemDrawItem(p, j, SpecialMode, PrintToBitmap);
        else
            PaintTextDrawItem(p, j);
        if (p.SpecialChars && EndsLogicalLine(j)) PaintParagraphMark(p, j);
    }

    // Comes after the loop so that a mark lies over the text and over the selection fill of
    // neighbouring draw items.
    PaintWordMarks(p, first, last);
    // This checkpoint belongs to no item, hence the -1 for the item number; it is placed at the
    // end of the layout, above the bottom margin.
    if (NotAddedCP && options.Contains(rpoShowCheckpoints))
        sheet->DrawCheckpoint(Canvas, -1, LayoutHeight - p.YShift - GetBottomMargin(), -1, p.XShift,
                              NotAddedCP->RaiseEvent, GetParentControl(), this, 0,
                              std::max(GetWidth(), GetHScrollRange()));
    PaintHook(Canvas, p.XShift, p.YShift, first, last);
}

// Accepts any draw item of the line, as GetLineDrawItems finds both ends. The minimum is needed
// because items of different height in one line can have different tops.
int32_t TCustomRPFormattedData::LineTop(int32_t LineFirst) const {
    int32_t first, last;
    GetLineDrawItems(LineFirst, first, last);
    int32_t top = DrawLines.GetItem(first)->Top;
    for (int32_t k = first + 1; k <= last; ++k)
        top = std::min(top, DrawLines.GetItem(k)->Top);
    return top;
}

bool TCustomRPFormattedData::IsHovered(const TCustomRPItemInfo& Item) const {
    // Items sharing the hovered jump index light up together; the style property is asked as well,
    // so a matching index on an item that is no jump has no effect.
    return (State & rpstHoverActive) && HoverJumpNo >= 0 && Item.JumpIndex == HoverJumpNo &&
           Item.GetStyleBoolProperty(isqJump, *GetRPStyle());
}

// Right edge of the text area in document coordinates, right margin included. A maximum text width
// below 1 means no limit. With margins of 5 and a maximum of 500 the edge is at 510, or at the
// scroll range if that is smaller.
int32_t TCustomRPFormattedData::TextAreaRight() const {
    if (GetOptions().Contains(rpoClientTextWidth)) return GetWidth();
    if (GetMaxTextWidth() < 1) return GetHScrollRange();
    return std::min(GetHScrollRange(), GetLeftMargin() + GetMaxTextWidth() + GetRightMargin());
}

void TCustomRPFormattedData::PaintParagraphBackgrounds(PaintPass& P, int32_t First, int32_t Last) {
    TRPStyle& sheet = P.Sheet;
    // Goes back to the paragraph's first draw item, even above the painted range, because the box
    // and its border are measured over the whole paragraph. For the same reason the end found
    // below may lie past Last.
    int32_t start = First;
    while (start > 0 && !IsDrawItemParaStart(start))
        --start;
    while (start <= Last) {
        int32_t end = start;
        while (end + 1 < DrawLines.Count() && !IsDrawItemParaStart(end + 1))
            ++end;
        const TRPDrawLineInfo& firstDraw = *DrawLines.GetItem(start);
        const TCustomRPItemInfo& firstItem = *GetItem(firstDraw.ItemNo);
        const TParaInfo& para = *sheet.GetParaStyles().GetItem(firstItem.ParaNo);
        // A paragraph that begins with a break item gets neither background nor border. Otherwise
        // the box is worked out only if there is a colour, a border or a handler to use it.
        if (firstItem.StyleNo != rpsBreak &&
            (para.Background.Color != gui::clNone || para.Border.Style != rpbNone ||
             sheet.OnDrawParaBack)) {
            gui::TRect r;
            // Only a negative first indent moves the box: margin 5, left indent 30 and first
            // indent -10 give 25, while a first indent of +10 leaves it at 35.
            r.Left = GetLeftMargin() + para.LeftIndent + std::min(para.FirstIndent, 0);
            // Makes the same choice as TextAreaRight but without the cap at the scroll range, then
            // takes off the right margin and indent.
            const int32_t right =
                (GetOptions().Contains(rpoClientTextWidth) ? GetWidth()
                 : GetMaxTextWidth() < 1                   ? GetHScrollRange()
                                         : GetLeftMargin() + GetMaxTextWidth() + GetRightMargin()) -
                GetRightMargin() - para.RightIndent;
            r.Right = right;
            r.Top = firstDraw.Top;
            r.Bottom = firstDraw.Top;
            for (int32_t k = start; k <= end; ++k) {
                const TRPDrawLineInfo& d = *DrawLines.GetItem(k);
                // Content wider than the text area, such as a large picture, widens the box so
                // that it stays inside the border.
                r.Right = std::max(r.Right, d.Left + d.Width);
                r.Top = std::min(r.Top, d.Top);
                r.Bottom = std::max(r.Bottom, d.Top + d.Height + d.ExtraSpaceBelow);
            }
            r = {r.Left - P.XShift, r.Top - P.YShift, r.Right - P.XShift, r.Bottom - P.YShift};
            // The background is inflated on a copy, so its padding does not move the border, which
            // is drawn from r and afterwards, on top of the background.
            gui::TRect grown = r;
            para.Background.InflateRect(grown);
            // Set before the call so that a paragraph background handler can tell which document
            // and paragraph is being drawn; the item is the paragraph's last one.
            sheet.DrawingItemNo = DrawLines.GetItem(end)->ItemNo;
            sheet.DrawingData = this;
            sheet.DrawParaBackground(P.Canvas, firstItem.ParaNo, grown, rpcmColor);
            para.Border.Draw(r, P.Canvas);
        }
        start = end + 1;
    }
}

// Relies on the list being in document order: breaks before the first painted item are skipped,
// and the first one past Last ends the loop.
void TCustomRPFormattedData::PaintSoftPageBreaks(PaintPass& P, int32_t First, int32_t Last) {
    TRPSoftPageBreakList* breaks = GetSoftPageBreaks();
    if (!breaks || !GetOptions().Contains(rpoShowPageBreaks)) return;
    const int32_t firstItem = DrawLines.GetItem(First)->ItemNo;
    for (int32_t i = 0; i < breaks->Count(); ++i) {
        const TRPSoftPageBreakInfo& info = *breaks->GetItem(i);
        if (info.ItemNo < firstItem) continue;
        int32_t drawNo, drawOffset;
        ItemToDrawItem(info.ItemNo, info.Offset, drawNo, drawOffset);
        if (drawNo < 0 || drawNo > Last) break;
        // A break at the very top of the document separates nothing and is not drawn, unless it
        // lies inside the item (ExtraData of 0 or more).
        if (drawNo == 0 && info.ExtraData < 0) continue;
        // With ExtraData the item itself tells how far below its top the break lies; otherwise the
        // break goes above the line that holds the position. One pixel is taken off below to put
        // it just over that place.
        const int32_t y = info.ExtraData >= 0
                              ? GetItem(info.ItemNo)->GetSoftPageBreakOffset(info.ExtraData) +
                                    DrawLines.GetItem(drawNo)->Top
                              : LineTop(drawNo);
        P.Sheet.DrawPageBreak(P.Canvas, y - P.YShift - 1, P.XShift, rppbSoftPageBreak,
                              GetParentControl(), *this, info.ItemNo);
    }
}

// Measures the height all selected parts of a line share in the rpssLines style, so that items of
// unequal height get an even selection. In other styles, or with nothing selected, the band is
// left as it was and is not read.
void TCustomRPFormattedData::StartSelectionBand(PaintPass& P, int32_t LineFirst) {
    if (P.Sheet.SelectionStyle != rpssLines || !P.ShowSelection) return;
    int32_t first, last;
    GetLineDrawItems(LineFirst, first, last);
    P.BandTop = DrawLines.GetItem(first)->Top;
    P.BandBottom = P.BandTop;
    for (int32_t k = first; k <= last; ++k) {
        const TRPDrawLineInfo& d = *DrawLines.GetItem(k);
        P.BandTop = std::min(P.BandTop, d.Top);
        P.BandBottom = std::max(P.BandBottom, d.Top + d.Height + d.ExtraSpaceBelow);
    }
    const TCustomRPItemInfo& item = *GetItem(DrawLines.GetItem(first)->ItemNo);
    // Takes in the paragraph spacing, so that the bands of selected neighbouring paragraphs leave
    // no gap. A first line with its top at 100 and SpaceBefore 6 starts its band at 94.
    if (GetItemBiDiMode(DrawLines.GetItem(first)->ItemNo) == rpbdUnspecified) {
        const TParaInfo& para = *P.Sheet.GetParaStyles().GetItem(item.ParaNo);
        if (IsDrawItemParaStart(first)) P.BandTop -= para.SpaceBefore;
        if (IsDrawItemParaEnd(last)) P.BandBottom += para.SpaceAfter;
    }
    // From here on the band is in canvas coordinates; those who fill it must not subtract YShift
    // again.
    P.BandTop -= P.YShift;
    P.BandBottom -= P.YShift;
}

// Left and Right are canvas coordinates, like the band. A selection colour of clNone fills
// nothing, and the brush is left clear so that text drawn next does not paint over its background.
void TCustomRPFormattedData::FillSelectionBand(PaintPass& P, int32_t Left, int32_t Right) {
    const gui::TColor color = P.Focused ? P.Sheet.SelColor : P.Sheet.InactiveSelColor;
    if (color == gui::clNone) return;
    P.Canvas.Brush.Style = gui::bsSolid;
    P.Canvas.Brush.Color = color;
    P.Canvas.FillRect({Left, P.BandTop, Right, P.BandBottom});
    P.Canvas.Brush.Style = gui::bsClear;
}

void TCustomRPFormattedData::PaintItemDrawItem(PaintPass& P, int32_t DrawItemNo, bool SpecialMode,
                                               bool PrintToBitmap) {
    TRPDrawLineInfo& d = *DrawLines.GetItem(DrawItemNo);
    TCustomRPItemInfo& item = *GetItem(d.ItemNo);
    TRPItemDrawStates state;
    // A non-text item has only two positions, 0 before it and 1 after it. A range ending at 0 or
    // starting at 1 therefore merely touches it, while 0 to 1 on the same draw item selects it.
    const bool inSelection = P.SelStart >= 0 && DrawItemNo >= P.SelStart &&
                             DrawItemNo <= P.SelEnd &&
                             !(DrawItemNo == P.SelEnd && P.SelEndOffs == 0) &&
                             !(DrawItemNo == P.SelStart && P.SelStartOffs == 1) &&
                             !(P.SelStart == P.SelEnd && P.SelStartOffs == P.SelEndOffs);
    const bool selected = inSelection || (State & rpstAllSelected);
    if (selected) state.Include(rpidsSelected);
    if (&item == CurrentItem) state.Include(rpidsCurrent);
    if (IsHovered(item)) state.Include(rpidsHover);
    if (P.Focused) state.Include(rpidsControlFocused);
    if (GetFlags() & rpdfUseStylePPI) state.Include(rpidsStylePPI);
    if (GetItemBiDiMode(d.ItemNo) == rpbdRightToLeft) state.Include(rpidsRightToLeft);
    if (P.SpecialChars) state.Include(rpidsShowSpecialCharacters);
    if (SpecialMode) state.Include(rpidsSpecialMode);
    if (PrintToBitmap) state.Include(rpidsPrintToBitmap);

    if (IsFullLineItem(item)) {
        const int32_t right = TextAreaRight() - GetRightMargin();
        item.PaintFullWidth(d.Left - P.XShift, right - P.XShift, d.Top - P.YShift, P.Canvas, state,
                            P.Sheet, this);
    } else {
        // The band is filled before the item paints itself, so it shows only where the item leaves
        // it uncovered. List markers get no band.
        if (selected && P.Sheet.SelectionStyle == rpssLines && item.StyleNo != rpsListMarker)
            FillSelectionBand(P, d.Left - P.XShift, d.Left + d.Width - P.XShift);
        // An item too large for a bitmap paints itself directly.
        if (PrintToBitmap && item.GetStyleBoolProperty(isqPrintAsBitmap, P.Sheet) &&
            gui::GraphicSizeAccepted(item.GetImageWidth(P.Sheet), item.GetImageHeight(P.Sheet))) {
            // The bitmap holds the image without its border, which is why it is placed further in
            // by the border's width and height. If the item reports failure, nothing is drawn for
            // it.
            gui::TBitmap bitmap(item.GetImageWidth(P.Sheet), item.GetImageHeight(P.Sheet));
            if (item.PrintToBitmap(bitmap, false, this, &d, -1, rpcmColor))
                P.Canvas.Draw(d.Left - P.XShift + item.GetBorderWidth(),
                              d.Top - P.YShift + item.GetBorderHeight(), bitmap);
        } else {
            item.Paint(d.Left - P.XShift, d.Top - P.YShift, P.Canvas, state, P.Sheet, &d);
        }
    }
    // Such an item leaves its own font on the canvas, so the style cached in the pass no longer
    // holds.
    if (item.GetBoolProperty(iqChangesCanvasFont)) P.AppliedStyle = -1;
    P.Canvas.Brush.Style = gui::bsClear;
}

// Gives the text in the form in which it is drawn. Text painting and word marks both use it, so
// widths measured for a mark belong to the characters on screen. The result counts bytes, two per
// character for Unicode text.
std::string TCustomRPFormattedData::DisplayTextOf(int32_t DrawItemNo, bool SpecialChars) {
    const TRPDrawLineInfo& d = *DrawLines.GetItem(DrawItemNo);
    const TCustomRPItemInfo& item = *GetItem(d.ItemNo);
    return RPPrepareDrawText(DrawLines.GetDrawItemText(DrawItemNo, *this),
                             *GetRPStyle()->GetTextStyles().GetItem(GetEffectiveStyle(item)),
                             item.ItemOptions, IsDrawItemWrapEnd(DrawItemNo), SpecialChars, false);
}

// Neighbouring draw items of one style share a single font setup. This holds only as long as
// AppliedStyle is reset wherever the canvas font is changed by other means.
void TCustomRPFormattedData::ApplyStyleOnce(PaintPass& P, int32_t StyleNo, int32_t ItemNo) {
    if (P.AppliedStyle == StyleNo) return;
    P.Sheet.ApplyTextStyle(P.Canvas, StyleNo, false, 0, (GetFlags() & rpdfUseStylePPI) != 0,
                           GetItemBiDiMode(ItemNo));
    P.AppliedStyle = StyleNo;
    P.LastTextStyle = StyleNo;
}

// Unselected or wholly selected text takes one run. Partly selected text is first drawn whole as
// unselected, then the selected characters are drawn over it at their measured place.
void TCustomRPFormattedData::PaintTextDrawItem(PaintPass& P, int32_t DrawItemNo) {
    const TRPDrawLineInfo& d = *DrawLines.GetItem(DrawItemNo);
    const TCustomRPItemInfo& item = *GetItem(d.ItemNo);
    const int32_t styleNo = GetEffectiveStyle(item);
    ApplyStyleOnce(P, styleNo, d.ItemNo);
    const bool hover = IsHovered(item);
    const std::string display = DisplayTextOf(DrawItemNo, P.SpecialChars);
    const size_t unit = RPIsUnicodeText(item.ItemOptions) ? 2 : 1;
    // Takes a 1-based character position: from 3 with count 2 in Unicode text gives 4 bytes
    // starting at byte 4. The result is a view into display and must not outlive it.
    auto chars = [&](int32_t from, int32_t count) {
        return std::string_view(display).substr((from - 1) * unit, count * unit);
    };
    const bool allSelected = (State & rpstAllSelected) != 0;
    const bool inRange = P.SelStart >= 0 && DrawItemNo >= P.SelStart && DrawItemNo <= P.SelEnd &&
                         !(P.SelStart == P.SelEnd && P.SelStartOffs == P.SelEndOffs);
    // SelEndOffs is exclusive, so with 5 characters an end of 6 covers the whole draw item, while
    // an end of 5 leaves the last character out.
    const bool whole =
        allSelected || (inRange && (P.SelStart < DrawItemNo || P.SelStartOffs <= 1) &&
                        (P.SelEnd > DrawItemNo || P.SelEndOffs > d.CharCount));
    // Tells whether this is the last draw item of its item; a wrapped item has several, and only
    // the last one may report rptsItemEnd.
    const bool ends = IsDrawItemParaEnd(DrawItemNo) || DrawItemNo == DrawLines.Count() - 1 ||
                      DrawLines.GetItem(DrawItemNo + 1)->ItemNo != d.ItemNo;

    // One run: Leading is the justification space before its first
    // character (the run that starts the draw item has it).
    auto drawRun = [&](std::string_view text, int32_t x, int32_t width, int32_t leading,
                       bool selected, bool startsDrawItem, bool endsDrawItem, int32_t offset) {
        TRPTextDrawStates state;
        if (P.Focused) state.Include(rptsControlFocused);
        if (selected) state.Include(rptsSelected);
        if (hover) state.Include(rptsHover);
        // The four position states are of use only to a text handler and are left out without one.
        if (P.Sheet.OnDrawStyleText) {
            if (startsDrawItem) state.Include(rptsDrawItemStart);
            if (startsDrawItem && d.TextOffset == 1) state.Include(rptsItemStart);
            if (endsDrawItem) state.Include(rptsDrawItemEnd);
            if (endsDrawItem && ends) state.Include(rptsItemEnd);
        }
        if (P.SpecialChars) state.Include(rptsSpecialCharacters);
        P.Sheet.ApplyTextStyleColor(P.Canvas, styleNo, state, rpcmColor, false);
        // Fills with the brush colour that ApplyTextStyleColor has just set, so it has to come
        // after that call and before the text. One pixel more on both sides closes the gaps to
        // neighbouring runs; the brush style is put back for the text.
        if (selected && P.Sheet.SelectionStyle == rpssLines && width > 0) {
            const gui::TBrushStyle style = P.Canvas.Brush.Style;
            P.Canvas.Brush.Style = gui::bsSolid;
            P.Canvas.FillRect({x - 1, P.BandTop, x + width + 1, P.BandBottom});
            P.Canvas.Brush.Style = style;
        }
        P.Sheet.DrawTextStyleText(text, P.Canvas, styleNo, leading, x, d.Top - P.YShift, width,
                                  d.Height, state, GetItemBiDiMode(d.ItemNo), rpcmColor, false,
                                  false, this, d.ItemNo, offset);
    };

    const int32_t x = d.Left - P.XShift;
    const int32_t firstChar = d.TextOffset;
    if (whole || !inRange) {
        drawRun(display, x, d.Width, d.JustifyExtra, whole, true, true, firstChar);
        return;
    }
    drawRun(display, x, d.Width, d.JustifyExtra, false, true, true, firstChar);
    const int32_t from = P.SelStart == DrawItemNo && P.SelStartOffs > 1 ? P.SelStartOffs : 1;
    // Turns the exclusive end into the last selected character: an end offset of 4 gives 3, and an
    // end offset of 1 gives 0, which leaves nothing to draw.
    const int32_t to =
        P.SelEnd == DrawItemNo && P.SelEndOffs <= d.CharCount ? P.SelEndOffs - 1 : d.CharCount;
    if (from > to) return;
    const TRPBiDiMode bidi = GetItemBiDiMode(d.ItemNo);
    // In bidirectional text a run of consecutive characters can fall into separate pieces on
    // screen, so measuring a prefix would not find them. If the range drawing reports failure, the
    // plain way below is taken.
    if (bidi != rpbdUnspecified) {
        TRPTextDrawStates state{rptsSelected};
        if (hover) state.Include(rptsHover);
        if (P.Focused) state.Include(rptsControlFocused);
        P.Sheet.ApplyTextStyleColor(P.Canvas, styleNo, state, rpcmColor, false);
        if (RPDrawBiDiTextRange(x + d.JustifyExtra, d.Top - P.YShift, d.Width - d.JustifyExtra,
                                true, from, to, item.ItemOptions, P.Canvas, display, d.Height))
            return;
    }
    // Measured with the font applied at the top of this method.
    const int32_t before =
        from > 1 ? RPTextWidth(chars(1, from - 1), P.Canvas, item.ItemOptions) : 0;
    int32_t width = RPTextWidth(chars(from, to - from + 1), P.Canvas, item.ItemOptions);
    int32_t leading = 0;
    int32_t runX = x + before;
    // The justification space lies before the first character of the draw item. With x 100,
    // JustifyExtra 4 and 20 pixels of text before the range, the run starts at 124; a range from
    // character 1 starts at 100 and includes the 4 pixels as leading.
    if (from == 1) {
        leading = d.JustifyExtra;
        width += d.JustifyExtra;
    } else {
        runX += d.JustifyExtra;
    }
    // The last argument is the position within the item: a draw item starting at character 11 with
    // the range from its third character gives 13.
    drawRun(chars(from, to - from + 1), runX, width, leading, true, from == 1, to == d.CharCount,
            firstChar + from - 1);
}

// A line that is merely wrapped does not count: the next draw item must belong to another item,
// and that item must start a new line. The last draw item of the document always ends one.
bool TCustomRPFormattedData::EndsLogicalLine(int32_t DrawItemNo) const {
    if (DrawItemNo == DrawLines.Count() - 1) return true;
    const int32_t next = DrawItemNo + 1;
    return DrawLines.GetItem(next)->ItemNo != DrawLines.GetItem(DrawItemNo)->ItemNo &&
           StartsNewLine(DrawLines.GetItem(next)->ItemNo);
}

void TCustomRPFormattedData::PaintParagraphMark(PaintPass& P, int32_t DrawItemNo) {
    const TRPDrawLineInfo& d = *DrawLines.GetItem(DrawItemNo);
    // When the next item continues the paragraph after a line break, the return arrow is shown in
    // place of the paragraph mark.
    const bool beforeBreak = DrawItemNo < DrawLines.Count() - 1 &&
                             GetItem(DrawLines.GetItem(DrawItemNo + 1)->ItemNo)->GetBR();
    // Falls back to style 0 when no text has been painted yet in this pass.
    const int32_t styleNo = std::max(P.LastTextStyle, 0);
    P.AppliedStyle = -1;
    ApplyStyleOnce(P, styleNo, d.ItemNo);
    P.Sheet.ApplyTextStyleColor(P.Canvas, styleNo, {}, rpcmColor, false);
    gui::TFont& font = P.Canvas.Font;
    const std::string face = font.GetName();
    // Symbol fonts have other glyphs at these character codes, so the mark is drawn in a text font
    // of the same size.
    if (font.GetCharset() == gui::SYMBOL_CHARSET || SameFace(face, "Symbol") ||
        SameFace(face, "Wingdings")) {
        font.SetName("Arial");
        font.SetCharset(gui::DEFAULT_CHARSET);
    }
    std::u16string mark(1, kParagraphMark);
    if (beforeBreak) mark = std::u16string(1, kLineBreakMark);
    const gui::TSize size = P.Canvas.TextExtent(mark);
    const bool rtl = GetItemBiDiMode(d.ItemNo) == rpbdRightToLeft;
    // The mark follows the text in reading direction: left of the draw item in right-to-left text,
    // otherwise at its right end. It is aligned to the bottom of the draw item.
    const int32_t x = rtl ? d.Left - size.cx - P.XShift : d.Left + d.Width - P.XShift;
    P.Canvas.Brush.Style = gui::bsClear;
    P.Canvas.TextOut(x, d.Top + d.Height - size.cy - P.YShift, mark);
    // The font may now be Arial, so the next text has to apply its style anew.
    P.AppliedStyle = -1;
}

void TCustomRPFormattedData::PaintWordMarks(PaintPass& P, int32_t First, int32_t Last) {
    for (int32_t j = First; j <= Last; ++j) {
        const TRPDrawLineInfo& d = *DrawLines.GetItem(j);
        TCustomRPItemInfo& item = *GetItem(d.ItemNo);
        const TRPWordPainterList* marks = item.StyleNo >= 0 ? item.GetWordMarks() : nullptr;
        if (!marks || marks->Count() == 0) continue;
        // The font is needed here to measure the text before and under the mark, since the pass
        // may have ended with another style.
        ApplyStyleOnce(P, GetEffectiveStyle(item), d.ItemNo);
        const std::string display = DisplayTextOf(j, P.SpecialChars);
        const size_t unit = RPIsUnicodeText(item.ItemOptions) ? 2 : 1;
        for (int32_t m = 0; m < marks->Count(); ++m) {
            TRPWordPainter& painter = *marks->GetItem(m);
            // Strict bounds: a word that only borders the draw item has no
            // characters in it.
            if (painter.StartOffset + painter.Length <= d.TextOffset ||
                d.TextOffset + d.CharCount <= painter.StartOffset)
                continue;
            // Cuts the word to this draw item and counts from its first character. A word at 8
            // with length 6, in a draw item starting at 11 with 20 characters, gives 1 to 3; the
            // rest is marked in the draw item before.
            const int32_t from = std::max(1, painter.StartOffset - d.TextOffset + 1);
            const int32_t to =
                std::min(d.CharCount, painter.StartOffset + painter.Length - d.TextOffset);
            if (from > to) continue;
            gui::TRect r{0, 0, 0, d.Height};
            int32_t left = 0, right = 0;
            // Bidirectional text is asked for the bounds of the range; where that fails, and for
            // other text, the left edge is the width of the characters before the word.
            if (GetItemBiDiMode(d.ItemNo) != rpbdUnspecified &&
                RPGetCharRangeBounds(P.Canvas, display, from, to - from + 1,
                                     d.Width - d.JustifyExtra, item.ItemOptions, left, right)) {
                r.Left = left;
                r.Right = right;
            } else {
                const std::string_view text(display);
                r.Left = from < 2 ? 0
                                  : RPTextWidth(text.substr(0, (from - 1) * unit), P.Canvas,
                                                item.ItemOptions);
                r.Right =
                    r.Left + RPTextWidth(text.substr((from - 1) * unit, (to - from + 1) * unit),
                                         P.Canvas, item.ItemOptions);
            }
            // Until here the rectangle is relative to the start of the text. The justification
            // space is added because the measured widths do not contain it.
            const int32_t dx = d.Left + d.JustifyExtra - P.XShift, dy = d.Top - P.YShift;
            painter.Draw(P.Canvas, d, *this, {r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy},
                         m);
        }
    }
}

// Finds what lies behind an item: the paragraph's own colour if it has one, else the control's
// colour, and with a background picture a bitmap of that part. Callers must go by UsesBitmap,
// since Bitmap may be set while it is false.
void TCustomRPFormattedData::GetItemBackground(int32_t ItemNo, const gui::TRect& Rect,
                                               bool FromItem, gui::TColor& Color,
                                               std::unique_ptr<gui::TBitmap>& Bitmap,
                                               bool& UsesBitmap) {
    UsesBitmap = false;
    const TRPStyle* style = GetRPStyle();
    Color = gui::clNone;
    if (style && ItemNo >= 0 && ItemNo < GetItemCount()) {
        const int32_t paraNo = GetItemPara(ItemNo);
        if (paraNo >= 0 && paraNo < style->GetParaStyles().Count())
            Color = style->GetParaStyles().GetItem(paraNo)->Background.Color;
    }
    if (Color != gui::clNone) return;
    Color = GetColor();
    const TRPBackground* background = GetBackground();
    if (!background || background->Style == bsNoBitmap) return;
    if (!Bitmap) Bitmap = std::make_unique<gui::TBitmap>(1, 1);
    int32_t drawItemNo = -1;
    if (ItemNo >= 0 && ItemNo < GetItemCount()) ItemToFirstDrawItem(ItemNo, drawItemNo);
    if (drawItemNo < 0 || drawItemNo >= DrawLines.Count()) return;
    UsesBitmap = true;
    // Either rectangle is in document coordinates, as the scroll offset is taken off at the end;
    // with FromItem it is the item's image without its border.
    gui::TRect r = Rect;
    if (FromItem) {
        const TRPDrawLineInfo& d = *DrawLines.GetItem(drawItemNo);
        const TCustomRPItemInfo& item = *GetItem(ItemNo);
        r = gui::Bounds(d.Left + item.GetBorderWidth(), d.Top + item.GetBorderHeight(),
                        item.GetImageWidth(*style), item.GetImageHeight(*style));
    }
    // Keeps the bitmap at least 1 by 1 for an empty rectangle or image.
    Bitmap->SetSize(std::max(r.Width(), 1), std::max(r.Height(), 1));
    gui::TCanvas& canvas = Bitmap->Canvas();
    canvas.Brush.Style = gui::bsSolid;
    canvas.Brush.Color = Color;
    canvas.FillRect({0, 0, Bitmap->GetWidth(), Bitmap->GetHeight()});
    const int32_t hoff = GetHScrollOffset(), voff = GetVScrollOffset();
    DrawBackground(canvas, {r.Left - hoff, r.Top - voff, r.Right - hoff, r.Bottom - voff});
}

// The canvas stands for Rect alone, with its top left corner at 0,0, which is why the plain fill
// uses only the width and height of Rect. Without a background and with colour clNone the canvas
// stays untouched.
void TCustomRPFormattedData::DrawBackground(gui::TCanvas& Canvas, const gui::TRect& Rect) {
    const gui::TColor color = GetColor();
    TRPBackground* background = GetBackground();
    int32_t ox = 0, oy = 0;
    GetOrigin(ox, oy);
    if (!background) {
        if (color == gui::clNone) return;
        Canvas.Brush.Style = gui::bsSolid;
        Canvas.Brush.Color = color;
        Canvas.FillRect({0, 0, Rect.Width(), Rect.Height()});
        return;
    }
    background->Draw(Canvas, Rect, GetHScrollOffset() + ox, GetVScrollOffset() + oy, 0, 0,
                     GetWidth(), GetHeight(), color, false, false);
}

// Numbers outside the layout are ignored. Grow widens the area on all four sides, for drawing that
// reaches past the draw item: a width of 50 with Grow 2 invalidates 54 pixels.
void TCustomRPFormattedData::InvalidateDrawItem(int32_t DrawItemNo, int32_t Grow) {
    if (DrawItemNo < 0 || DrawItemNo >= DrawLines.Count()) return;
    BeforeInvalidate();
    const TRPDrawLineInfo& d = *DrawLines.GetItem(DrawItemNo);
    const int32_t x = d.Left - GetHScrollOffset(), y = d.Top - GetVScrollOffset();
    InvalidateRectInControl({x - Grow, y - Grow, x + d.Width + Grow, y + d.Height + Grow});
}

} // namespace richtext
