// From a point of a laid-out document to the draw item under it and the
// caret offset nearest to it, in visual order on right-to-left lines.
#include "richtext/view/CRPFData.h"

#include "richtext/model/RPUni.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace richtext {

namespace {

// Right and bottom edges are excluded, so a point on the border of two adjoining items belongs to
// one of them: with Left 10 and Width 5 it takes X from 10 to 14.
bool Contains(const TRPDrawLineInfo& d, int32_t X, int32_t Y) {
    return d.Left <= X && X < d.Left + d.Width && d.Top <= Y && Y < d.Top + d.Height;
}

} // namespace

// Strict lookup that gives -1 for a point in no draw item. Item 0 is tested by itself, so the
// search below starts at 1; it halves on Top alone and so relies on the lines being stored from
// top to bottom.
int32_t TCustomRPFormattedData::GetDrawItemAtPoint(int32_t X, int32_t Y) const {
    const int32_t count = DrawLines.Count();
    if (count == 0) return -1;
    auto item = [&](int32_t i) -> const TRPDrawLineInfo& { return *DrawLines.GetItem(i); };
    if (Contains(item(0), X, Y)) return 0;
    if (count == 1) return -1;
    int32_t lo = 1, hi = count - 1;
    while (hi - lo > 1) {
        const int32_t mid = (lo + hi) / 2;
        if (Y < item(mid).Top)
            hi = mid;
        else
            lo = mid;
    }
    // Back to the first draw item of the line that reaches down to it.
    while (lo > 1 && item(lo - 1).Top + item(lo - 1).Height > item(lo).Top)
        --lo;
    // The halving can stop with hi not yet tried, so two spans are scanned. With tops 0, 20, 20,
    // 40, heights 20 and Y 45, lo stops at 2 and steps back to 1; the first round covers rows 20
    // to 39 and the second finds item 3.
    int32_t i = lo;
    for (int round = 0; round < 2 && i < count; ++round) {
        const int32_t spanTop = item(i).Top;
        const int32_t spanBottom = spanTop + item(i).Height - 1;
        for (; i < count && item(i).Top <= spanBottom; ++i)
            if (item(i).Top >= spanTop && Contains(item(i), X, Y)) return i;
    }
    return -1;
}

// Works in two stages: first the line from Y, then the item and caret offset from X. Unless Strict
// is set, a point outside all items still gets the nearest one on its line; with Strict a miss
// leaves both results at -1, as does an empty document.
void TCustomRPFormattedData::FindDrawItemAt(int32_t X, int32_t Y, int32_t& DrawItemNo,
                                            int32_t& Offset, bool Strict) {
    DrawItemNo = -1;
    Offset = -1;
    const int32_t count = DrawLines.Count();
    if (count == 0) return;
    auto item = [&](int32_t i) -> const TRPDrawLineInfo& { return *DrawLines.GetItem(i); };

    // The line.
    int32_t found = 0;
    if (count > 1 && Y >= item(0).Top + item(0).Height) {
        int32_t lo = 1, hi = count - 1;
        while (hi - lo > 1) {
            const int32_t mid = (lo + hi) / 2;
            if (item(mid).Top > Y)
                hi = mid;
            else
                lo = mid;
        }
        // The loop ends with lo and hi side by side and hi perhaps not compared, so it is checked
        // here.
        found = item(hi).Top <= Y ? hi : lo;
    }
    int32_t first = 0, last = 0;
    GetLineDrawItems(found, first, last);
    // Items of one line can have different tops, so the search by Top may settle on the line
    // above. The next line is taken as soon as one of its items starts at or above Y.
    if (last + 1 < count) {
        int32_t nextFirst = 0, nextLast = 0;
        GetLineDrawItems(last + 1, nextFirst, nextLast);
        for (int32_t i = nextFirst; i <= nextLast; ++i)
            if (item(i).Top <= Y) {
                first = nextFirst;
                last = nextLast;
                break;
            }
    }

    // The order to test in: visual (from the right in right-to-left
    // paragraphs) on lines of a paragraph with a direction.
    const TRPBiDiMode bidi = GetParaBiDiMode(GetItemPara(item(first).ItemNo));
    const bool rtl = bidi == rpbdRightToLeft;
    std::vector<int32_t> order;
    for (int32_t i = first; i <= last; ++i)
        order.push_back(i);
    // The sort makes neighbours in the order neighbours on screen, which the gap tests below
    // depend on. Without a direction the stored order is used as it is.
    if (bidi != rpbdUnspecified)
        std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
            return rtl ? item(a).Left > item(b).Left : item(a).Left < item(b).Left;
        });
    for (size_t k = 0; k < order.size(); ++k) {
        const TRPDrawLineInfo& d = item(order[k]);
        bool match = false;
        if (Strict) {
            match = d.Left <= X && X < d.Left + d.Width && d.Top <= Y && Y <= d.Top + d.Height;
        } else if (!rtl) {
            // Each item owns the space up to the left edge of the next, and the outer two own the
            // margins. With items at 10 to 29 and 40 to 59, X 35 goes to the first and X 3 does
            // too. Right-to-left lines mirror this, so there X 35 goes to the item at 40.
            match =
                (X >= d.Left || k == 0) && (k + 1 == order.size() || X < item(order[k + 1]).Left);
        } else {
            const TRPDrawLineInfo* next = k + 1 < order.size() ? &item(order[k + 1]) : nullptr;
            match = (X < d.Left + d.Width || k == 0) && (!next || X >= next->Left + next->Width);
        }
        if (match) DrawItemNo = order[k];
    }
    if (DrawItemNo < 0) return;

    const TRPDrawLineInfo& d = item(DrawItemNo);
    Offset = 0;
    // An item that is not text has two offsets, 0 before it and 1 after it. Reading direction
    // swaps the halves: with Left 10 and Width 20, X 12 gives 0, but 1 in a right-to-left
    // paragraph.
    if (GetItemStyle(d.ItemNo) < 0) {
        const bool leftHalf = X <= d.Left + d.Width / 2;
        Offset = leftHalf != rtl ? 0 : 1;
    } else if (d.CharCount == 0) {
        Offset = 1;
    } else {
        gui::TCanvas* canvas = GetCanvas();
        const uint8_t options = GetItemOptions(d.ItemNo);
        // Besides returning the text, this call sets the text style on the canvas, so it must come
        // before either measurement below.
        const std::string text = PrepareDrawItemText(DrawItemNo, bidi);
        int32_t index = 0;
        std::vector<int32_t> positions;
        // With mixed directions the caret positions need not grow with the index, so all of them
        // are compared and the first of equal distances wins. JustifyExtra is taken off the width
        // here and added back to each position.
        if (canvas && GetItemBiDiMode(d.ItemNo) != rpbdUnspecified &&
            RPGetCaretPositions(*canvas, text, positions, d.Width - d.JustifyExtra, options)) {
            int32_t best = -1;
            for (int32_t i = 0; i <= d.CharCount && i < static_cast<int32_t>(positions.size());
                 ++i) {
                const int32_t distance = std::abs(d.Left + d.JustifyExtra + positions[i] - X);
                if (best < 0 || distance < best) {
                    best = distance;
                    index = i;
                }
            }
        } else if (canvas) {
            std::vector<int32_t> extents;
            int32_t fit = 0;
            RPGetTextFit(*canvas, text, 10 * d.Width, options, fit, extents);
            int32_t bestPos = d.Left;
            int32_t best = std::abs(X - bestPos);
            // Each extent is the far edge of a character, hence index i + 1. On a tie the later
            // caret place wins when X lies past the earlier one: with Left 100, no JustifyExtra
            // and extents 10 and 20, X 105 gives index 1 while X 104 stays at 0.
            for (int32_t i = 0; i < static_cast<int32_t>(extents.size()) && i < d.CharCount; ++i) {
                const int32_t candidate = d.Left + d.JustifyExtra + extents[i];
                const int32_t distance = std::abs(X - candidate);
                if (distance < best || (distance == best && (rtl ? X <= bestPos : X >= bestPos))) {
                    best = distance;
                    bestPos = candidate;
                    index = i + 1;
                }
            }
        }
        // A caret never stands inside a character of several units.
        if (index > 0 && index < d.CharCount) {
            // The step starts from the unit before the caret. If a character takes units 1 and 2
            // and TextOffset is 1, index 1 leads to position 3, so the caret moves forward to
            // index 2.
            const int32_t after =
                GetNextCharPos(GetRawItemText(d.ItemNo), d.ItemNo, d.TextOffset + index - 1);
            if (after > d.TextOffset + index) index = after - d.TextOffset;
        }
        // Text offsets count from 1, so CharCount + 1 stands after the last character. Without a
        // canvas index is still 0 and the caret goes to the start.
        Offset = std::min(index + 1, d.CharCount + 1);
        if (Offset < 1 && d.CharCount > 0) Offset = 1;
    }
    // A loose hit on a list marker is passed on to the start of the draw item after it.
    if (!Strict && IsListMarkerItem(d.ItemNo) && DrawItemNo + 1 < count) {
        ++DrawItemNo;
        Offset = GetDrawItemStartOffset(DrawItemNo);
    }
}

// Returns the text in the form it is drawn, so that measured positions agree with the screen. The
// style is left set on the canvas for the caller; with no canvas only the text is prepared.
std::string TCustomRPFormattedData::PrepareDrawItemText(int32_t DrawItemNo, TRPBiDiMode BiDi) {
    const TRPDrawLineInfo& d = *DrawLines.GetItem(DrawItemNo);
    const TCustomRPItemInfo& textItem = *GetItem(d.ItemNo);
    TRPStyle& sheet = *GetRPStyle();
    const int32_t styleNo = GetEffectiveStyle(textItem);
    if (gui::TCanvas* canvas = GetCanvas())
        sheet.ApplyTextStyle(*canvas, styleNo, false, 0, (GetFlags() & rpdfUseStylePPI) != 0, BiDi);
    return RPPrepareDrawText(DrawLines.GetDrawItemText(DrawItemNo, *this),
                             *sheet.GetTextStyles().GetItem(styleNo), textItem.ItemOptions,
                             IsDrawItemWrapEnd(DrawItemNo),
                             GetOptions().Contains(rpoShowSpecialCharacters), false);
}

// Keeps the remembered item while the point stays inside it and searches again only after it
// leaves. The range check comes first because the index may outlive a layout with more items.
// Nothing changes while an item holds the mouse capture.
void TCustomRPFormattedData::UpdateDrawItemUnderMouse(int32_t X, int32_t Y, int32_t HScroll,
                                                      int32_t VScroll) {
    if (MouseCaptureItem) return;
    const int32_t x = X + HScroll, y = Y + VScroll;
    if (DrawItemUnderMouse >= DrawLines.Count() ||
        (DrawItemUnderMouse >= 0 && !Contains(*DrawLines.GetItem(DrawItemUnderMouse), x, y)))
        DrawItemUnderMouse = -1;
    if (DrawItemUnderMouse < 0) DrawItemUnderMouse = GetDrawItemAtPoint(x, y);
}

} // namespace richtext
