// The caret movements of the arrow keys, Home, End, Page Up and Page Down.
// Inside the caret's line only CaretOffs changes; reaching another line
// moves CaretDrawItemNo and rebuilds the line's positions. A True answer
// says the caret could not go further in that direction.
#include "richtext/editor/RPEditRPData.h"

#include "richtext/model/RPItem.h"
#include "richtext/model/RPStyle.h"
#include "richtext/model/RPUni.h"

#include <algorithm>

namespace richtext {

namespace {

// Word steps of Ctrl+Left: whether the boundary between P and C ends the
// count.
bool WordStartsAt(bool PrevDelimiter, bool CurDelimiter, bool CurSpace) {
    // A stop lies before the first letter after a delimiter and before a delimiter that follows a
    // word, but not before a space that follows a word. If comma and space both count as
    // delimiters, "ab, cd" has stops before the comma and before the c.
    return (PrevDelimiter && !CurDelimiter) || (!PrevDelimiter && CurDelimiter && !CurSpace);
}

} // namespace

// Takes the caret to a draw item on any line and rebuilds the positions of its line. On a list
// marker the caret is first moved off in the Forward direction; if that reaches another draw item,
// DrawOffset no longer applies, since it was an offset within the marker, and the rebuild here is
// skipped.
void TRPEditRPData::MoveCaretToDrawItem(int32_t DrawItemNo, int32_t DrawOffset, bool Forward) {
    CaretDrawItemNo = DrawItemNo;
    if (GetItemStyle(DrawLines.GetItem(DrawItemNo)->ItemNo) == rpsListMarker) {
        MoveCaretOffListMarker(Forward);
        if (CaretDrawItemNo != DrawItemNo) return;
    }
    BuildCaretPositionsAt(DrawOffset);
}

// Plain Home works on the positions already built for the line, while Ctrl+Home rebuilds them for
// the first line. The answer is Ctrl itself, whether or not the caret moved.
bool TRPEditRPData::CaretHome(bool Ctrl) {
    if (Ctrl) {
        MoveCaretToDrawItem(0, GetDrawItemStartOffset(0), true);
        // Gives 0 for a line that has positions and -1 for one that has none.
        CaretOffs = std::min<int32_t>(0, static_cast<int32_t>(CharPositions.size()) - 1);
        MoveCaretOffListMarker(true);
    } else {
        CaretOffs = 0;
        // A line can consist of several draw items, so the draw item must follow the position just
        // chosen.
        CaretDrawItemNo = CharPositions[0].DrawItemIndex;
    }
    ChangeCaret(false, true, false, true);
    return Ctrl;
}

bool TRPEditRPData::CaretEnd(bool Ctrl) {
    if (Ctrl) {
        const int32_t last = DrawLines.Count() - 1;
        MoveCaretToDrawItem(last, GetDrawItemEndOffset(last), false);
    }
    // Shared by both cases: after Ctrl the positions are those of the document's last line,
    // otherwise those of the caret's line. The draw item is read from the position so that the two
    // stay in step.
    CaretOffs = static_cast<int32_t>(CharPositions.size()) - 1;
    CaretDrawItemNo = CharPositions[CaretOffs].DrawItemIndex;
    ChangeCaret(false, true, false, true);
    return Ctrl;
}

bool TRPEditRPData::CaretLeft(bool Shift, bool Ctrl) {
    // With whole paragraphs being selected, a selection that already crosses a paragraph grows by
    // paragraphs, not by characters.
    if (Shift && GetRPStyle()->SelectionMode == rpsmParagraph && SelectionCrossesParagraph()) {
        CaretToPrevParaStart();
        return false;
    }
    const TRPCharPos caret = CharPositions[CaretOffs];
    const TRPDrawLineInfo& d = *DrawLines.GetItem(caret.DrawItemIndex);
    const int32_t itemNo = d.ItemNo;
    // Both offsets count from 1, hence the minus one: a draw item beginning at character 11 with
    // the caret at its offset 3 gives 13, the character right of the caret.
    const int32_t position = d.TextOffset + caret.DrawOffset - 1;
    // At the start of an item there is nothing to scan inside it, so Ctrl+Left then falls through
    // to the single step or the line change below.
    if (Ctrl && GetItemStyle(itemNo) >= 0 && position > 1) {
        const std::string& text = GetRawItemText(itemNo);
        const uint8_t options = GetItemOptions(itemNo);
        // One character is passed in any case, so the caret cannot stay where it is. In "ab cd"
        // with the caret at 6, behind the d, the boundary c|d raises the count to 2 and the one
        // before c ends the loop: 6 - 2 = 4, right before the c.
        int32_t count = 1;
        for (int32_t c = position - 2; c >= 1; --c) {
            if (WordStartsAt(IsDelimiter(text, c, options), IsDelimiter(text, c + 1, options),
                             RPIsSpaceAt(text, c + 1, options)))
                break;
            ++count;
        }
        int32_t drawItem = 0, drawOffset = 0;
        // An item may be wrapped over several lines, so the target character can lie in another
        // draw item than the caret's.
        ItemToDrawItem(itemNo, position - count, drawItem, drawOffset);
        MoveCaretToDrawItem(drawItem, drawOffset, false);
    } else if (CaretOffs == 0) {
        // The document also begins at draw item 1 when item 0 is a list marker, because the caret
        // does not go before the marker.
        if (caret.DrawItemIndex == 0 ||
            (CharPositions[0].DrawItemIndex == 1 && GetItemStyle(0) == rpsListMarker))
            return true;
        int32_t previous = CharPositions[0].DrawItemIndex - 1;
        // The draw item before the line's first position can be this line's own marker. With the
        // marker at 5 and the text at 6, the previous line ends at 4.
        if (GetItemStyle(DrawLines.GetItem(previous)->ItemNo) == rpsListMarker && previous > 0)
            --previous;
        MoveCaretToDrawItem(previous, GetDrawItemEndOffset(previous), false);
        CaretOffs = static_cast<int32_t>(CharPositions.size()) - 1;
    } else {
        // The item is offered the caret first; when it takes it, nothing changes here. Shift and
        // Ctrl skip the offer, so the caret passes over the item instead of entering it.
        if (Shift || Ctrl || !GetItem(itemNo)->EnterItem(1, 0))
            --CaretOffs;
        else
            return false;
    }
    ChangeCaret(false, true, false, true);
    return false;
}

bool TRPEditRPData::CaretRight(bool Shift, bool Ctrl) {
    if (Shift && GetRPStyle()->SelectionMode == rpsmParagraph && SelectionCrossesParagraph()) {
        CaretToNextParaEnd();
        return false;
    }
    const int32_t lastPosition = static_cast<int32_t>(CharPositions.size()) - 1;
    const int32_t lastDraw = CharPositions[lastPosition].DrawItemIndex;
    if (Ctrl) {
        // Ctrl+Right takes one plain step first, across the line's end if need be, and scans for
        // the word stop from there. That step guarantees progress even when the caret already
        // stands at a stop.
        if (CaretOffs == lastPosition) {
            if (lastDraw >= DrawLines.Count() - 1) return true;
            MoveCaretToDrawItem(lastDraw + 1, GetDrawItemStartOffset(lastDraw + 1), true);
            CaretOffs = 0;
        } else {
            ++CaretOffs;
        }
        // Read only after the step, which may have rebuilt CharPositions for the next line.
        const TRPCharPos caret = CharPositions[CaretOffs];
        const TRPDrawLineInfo& d = *DrawLines.GetItem(caret.DrawItemIndex);
        const int32_t itemNo = d.ItemNo;
        const int32_t position = d.TextOffset + caret.DrawOffset - 1;
        // The scan looks at the character before each place, so it needs one. At position 1 the
        // item's start itself is the stop.
        if (GetItemStyle(itemNo) >= 0 && position > 1) {
            const std::string& text = GetRawItemText(itemNo);
            const uint8_t options = GetItemOptions(itemNo);
            const int32_t length = RPTextLength(text, options);
            int32_t count = 0;
            // From position 2 in "ab cd" the loop passes 2 and 3 and stops at 4, where a space is
            // followed by c. Without a stop it ends at length + 1, behind the item's last
            // character.
            for (int32_t c = position; c <= length; ++c) {
                const bool prevDelimiter = IsDelimiter(text, c - 1, options);
                const bool curDelimiter = IsDelimiter(text, c, options);
                if ((RPIsSpaceAt(text, c - 1, options) && !RPIsSpaceAt(text, c, options)) ||
                    (prevDelimiter && !curDelimiter) ||
                    (!prevDelimiter && curDelimiter && !RPIsSpaceAt(text, c, options)))
                    break;
                ++count;
            }
            int32_t drawItem = 0, drawOffset = 0;
            ItemToDrawItem(itemNo, position + count, drawItem, drawOffset);
            MoveCaretToDrawItem(drawItem, drawOffset, true);
        }
    } else if (CaretOffs == lastPosition) {
        if (lastDraw >= DrawLines.Count() - 1) return true;
        MoveCaretToDrawItem(lastDraw + 1, GetDrawItemStartOffset(lastDraw + 1), true);
        CaretOffs = 0;
        // Moving off a list marker can leave CaretDrawItemNo beyond the line's first draw item.
        // CaretOffs is advanced to the first position of that draw item, or else the two would
        // name different places.
        while (CaretOffs + 1 < static_cast<int32_t>(CharPositions.size()) &&
               CharPositions[CaretOffs].DrawItemIndex < CaretDrawItemNo)
            ++CaretOffs;
    } else {
        // Moving right, the item to enter is the one at the next position, not the one at the
        // caret.
        const TRPCharPos& next = CharPositions[CaretOffs + 1];
        const int32_t nextItem = DrawLines.GetItem(next.DrawItemIndex)->ItemNo;
        if (Shift || Ctrl || !GetItem(nextItem)->EnterItem(0, 0))
            ++CaretOffs;
        else
            return false;
    }
    ChangeCaret(false, true, false, true);
    return false;
}

bool TRPEditRPData::CaretUp(bool Shift, bool Ctrl) {
    int32_t firstDraw = CharPositions.front().DrawItemIndex;
    // A marker in front of the first line's text still belongs to the first line.
    if (firstDraw == 1 && GetItemStyle(DrawLines.GetItem(0)->ItemNo) == rpsListMarker)
        firstDraw = 0;
    // Nothing lies above: Shift extends the selection to the line's start, and otherwise, or when
    // the caret is there already, the view scrolls to the top.
    if (firstDraw == 0) {
        if (Shift && CaretOffs != 0) {
            CaretOffs = 0;
            ChangeCaret(false, true, false, true);
        } else {
            VScrollTo(0, true);
        }
        return true;
    }
    if (Shift && GetRPStyle()->SelectionMode == rpsmParagraph && SelectionCrossesParagraph()) {
        CaretToPrevParaStart();
        return false;
    }
    int32_t previous = firstDraw - 1;
    if (GetItemStyle(DrawLines.GetItem(previous)->ItemNo) == rpsListMarker &&
        DrawLines.GetItem(previous)->LineStart && previous > 0)
        --previous;
    const int32_t x = CharPositions[CaretOffs].CaretX;
    int32_t drawItem = -1, offset = -1;
    // One pixel below the line's top is a point inside that line, so the search cannot land on the
    // line above it.
    FindDrawItemAt(x, DrawLines.GetItem(previous)->Top + 1, drawItem, offset, false);
    if (drawItem < 0) return false;
    const TRPDrawLineInfo& d = *DrawLines.GetItem(drawItem);
    // Only an item that really spans x may be entered, and it gets x in its own coordinates: with
    // Left 40 and Width 100 that means x from 40 to 139, passed on as 0 to 99.
    if (x >= d.Left && x < d.Left + d.Width && !Shift && !Ctrl &&
        GetItem(d.ItemNo)->EnterItem(3, x - d.Left))
        return false;
    MoveCaretToDrawItem(drawItem, offset, false);
    ChangeCaret(false, true, false, true);
    return false;
}

// Mirrors CaretUp: the line's last draw item decides whether a line follows, and the next line's
// first draw item gives the height to search at.
bool TRPEditRPData::CaretDown(bool Shift, bool Ctrl) {
    const int32_t lastDraw = CharPositions.back().DrawItemIndex;
    if (lastDraw >= DrawLines.Count() - 1) {
        const int32_t lastPosition = static_cast<int32_t>(CharPositions.size()) - 1;
        if (Shift && CaretOffs != lastPosition) {
            CaretOffs = lastPosition;
            ChangeCaret(false, true, false, true);
        } else {
            VScrollTo(LayoutHeight, true);
        }
        return true;
    }
    if (Shift && GetRPStyle()->SelectionMode == rpsmParagraph && SelectionCrossesParagraph()) {
        CaretToNextParaEnd();
        return false;
    }
    const int32_t x = CharPositions[CaretOffs].CaretX;
    int32_t drawItem = -1, offset = -1;
    FindDrawItemAt(x, DrawLines.GetItem(lastDraw + 1)->Top + 1, drawItem, offset, false);
    if (drawItem < 0) return false;
    const TRPDrawLineInfo& d = *DrawLines.GetItem(drawItem);
    if (x >= d.Left && x < d.Left + d.Width && !Shift && !Ctrl &&
        GetItem(d.ItemNo)->EnterItem(2, x - d.Left))
        return false;
    MoveCaretToDrawItem(drawItem, offset, true);
    ChangeCaret(false, true, false, true);
    return false;
}

void TRPEditRPData::CaretPageUp() {
    const int32_t x = CharPositions[CaretOffs].CaretX;
    // At least one pixel per step, so that a view of height 0 or 1 ends.
    const int32_t step = std::max(GetHeight() / 2, 1);
    // The search starts three quarters of a view above the visible top and climbs by half views.
    // With a height of 400 and an offset of 1000 it tries 700, 500, 300 and 100, and then goes to
    // the document's start.
    for (int32_t y = GetVScrollOffset() - 3 * GetHeight() / 4; y > 0; y -= step) {
        int32_t drawItem = -1, offset = -1;
        FindDrawItemAt(x, y, drawItem, offset, false);
        // Only an earlier draw item counts, so a hit on the caret's own line does not end the
        // search without movement.
        if (drawItem >= 0 && drawItem < CaretDrawItemNo) {
            MoveCaretToDrawItem(drawItem, offset, false);
            ChangeCaret(false, true, false, true);
            return;
        }
    }
    CaretHome(true);
}

void TRPEditRPData::CaretPageDown() {
    const int32_t x = CharPositions[CaretOffs].CaretX;
    const int32_t step = std::max(GetHeight() / 2, 1);
    // Starts three quarters down the visible view; a height of 400 and an offset of 1000 give
    // 1300, 1500 and so on up to the layout's end, after which the caret goes to the document's
    // end.
    for (int32_t y = GetVScrollOffset() + 3 * GetHeight() / 4; y < LayoutHeight; y += step) {
        int32_t drawItem = -1, offset = -1;
        FindDrawItemAt(x, y, drawItem, offset, false);
        if (drawItem >= 0 && drawItem > CaretDrawItemNo) {
            MoveCaretToDrawItem(drawItem, offset, true);
            ChangeCaret(false, false, false, true);
            // Brings the caret's new line to the top of the view. CaretDrawItemNo is used and not
            // drawItem, because the caret may have been moved off a list marker.
            VScrollTo(DrawLines.GetItem(CaretDrawItemNo)->Top, true);
            return;
        }
    }
    CaretEnd(true);
}

// Goes back to the start of the caret's paragraph, steps into the one before and goes back to its
// start. With paragraphs starting at 0, 4 and 9, a caret in 11 passes 9 and 8 and ends at 4. In
// the first paragraph it ends at 0.
void TRPEditRPData::CaretToPrevParaStart() {
    int32_t d = CaretDrawItemNo;
    while (d > 0 && !IsDrawItemParaStart(d))
        --d;
    if (d > 0) --d;
    while (d > 0 && !IsDrawItemParaStart(d))
        --d;
    MoveCaretToDrawItem(d, GetDrawItemStartOffset(d), true);
    ChangeCaret(false, true, false, true);
}

// The counterpart of CaretToPrevParaStart: with paragraphs starting at 0, 4 and 9 and a last draw
// item 12, a caret in 5 passes 8 and 9 and ends at 12. In the last paragraph it goes to that
// paragraph's end.
void TRPEditRPData::CaretToNextParaEnd() {
    const int32_t last = DrawLines.Count() - 1;
    int32_t d = CaretDrawItemNo;
    while (d < last && !IsDrawItemParaStart(d + 1))
        ++d;
    if (d < last) ++d;
    while (d < last && !IsDrawItemParaStart(d + 1))
        ++d;
    MoveCaretToDrawItem(d, GetDrawItemEndOffset(d), false);
    ChangeCaret(false, true, false, true);
}

} // namespace richtext
