// The caret of the editor's document: the caret positions of the caret's
// line (built per draw item, whole characters only, right-to-left runs in
// visual order), placing and showing the caret with what depends on it
// (current styles, current item, hyperlink under the caret, scrolling),
// and formatting that keeps the caret's character.
#include "richtext/editor/RPEditRPData.h"

#include "platform/rtl/SysUtils.h"
#include "platform/rtl/TextBoundaries.h"
#include "richtext/editor/RichPaneEdit.h"
#include "richtext/model/RPItem.h"
#include "richtext/model/RPUni.h"

#include <algorithm>

namespace richtext {

struct TRPEditRPData::CaretPass {
    // The caret's place in its draw item, as the index from 0 of the character it follows; a
    // negative value means before the first character.
    int32_t Wanted = -1;
    TRPFontInfoCache* Fonts = nullptr;
    // The canvas carrying the font of a text style, as layout measured.
    gui::TCanvas* CanvasFor(TRPEditRPData& Data, const TCustomRPItemInfo& Item) {
        if (!Fonts) return nullptr;
        Fonts->BiDiMode = Data.GetParaBiDiMode(Item.ParaNo);
        return Fonts->GetItems(Data.GetEffectiveStyle(Item)).Canvas;
    }
};

namespace {

// A caret out of step with the layout, set right where it was found. The
// report is for the developers: a sink (a test's) always gets it, the
// standard error stream only in a debug build.
void ReportCaretRepair(const std::string& Message) {
#ifdef NDEBUG
    if (!rtl::LogErrorSink) return;
#endif
    rtl::LogError(Message);
}

// PlaceCaret draws at X + Shift - 1, so a Shift of 1 keeps the x given, 0 moves the caret one
// pixel left and 2 one pixel right. Offset is a draw offset, counted from 1 in text and from 0 in
// other items.
TRPCharPos Position(int32_t X, int32_t DrawItem, int32_t Offset, int32_t Shift) {
    TRPCharPos p;
    p.CaretX = X;
    p.DrawItemIndex = DrawItem;
    p.DrawOffset = Offset;
    p.CaretShift = Shift;
    return p;
}

} // namespace

// Rebuilds CharPositions for the whole line of CaretDrawItemNo and sets CaretOffs to the index
// that matches Wanted. A draw item after the first adds only what lies past its start, because its
// start is the closing position of the one before. With no valid draw item the list is left empty
// and CaretOffs untouched.
void TRPEditRPData::BuildCaretPositions(int32_t Wanted) {
    CharPositions.clear();
    if (CaretDrawItemNo < 0 || CaretDrawItemNo >= DrawLines.Count()) return;
    CaretOffs = CaretNotFound;
    int32_t first = CaretDrawItemNo;
    while (first > 0 && !DrawLines.GetItem(first)->LineStart)
        --first;
    int32_t last = CaretDrawItemNo;
    while (last + 1 < DrawLines.Count() && !DrawLines.GetItem(last + 1)->LineStart)
        ++last;
    // A marker with a draw item after it on its line gets no positions, so a caret on it moves to
    // the start of the next one: text gives 1 - 2 = -1 and other items 0 - 2 = -2, both before the
    // first character. A marker alone on its line keeps its positions.
    if (GetItemStyle(DrawLines.GetItem(first)->ItemNo) == rpsListMarker && first < last) {
        if (CaretDrawItemNo == first) {
            CaretDrawItemNo = first + 1;
            Wanted = GetDrawItemStartOffset(CaretDrawItemNo) - 2;
        }
        ++first;
    }
    CaretPass pass;
    pass.Wanted = Wanted;
    gui::TCanvas* canvas = GetCanvas();
    if (canvas) {
        ResetFontInfoCache(canvas);
        pass.Fonts = GetFontInfoCache(canvas, this);
    }
    try {
        for (int32_t d = first; d <= last; ++d) {
            const bool firstOfLine = d == first;
            // AddComplexPositions returns false before it adds a position, so the plain pass can
            // take over the draw item without doubling them.
            if (GetItemBiDiMode(DrawLines.GetItem(d)->ItemNo) != rpbdUnspecified &&
                AddComplexPositions(pass, d, firstOfLine))
                continue;
            AddPlainPositions(pass, d, firstOfLine);
        }
    } catch (...) {
        FreeFontInfoCache(pass.Fonts);
        throw;
    }
    FreeFontInfoCache(pass.Fonts);
    if (CaretOffs == CaretNotFound && !CharPositions.empty()) {
        // Every position of the line was made, so a caret not found lies
        // past the draw item's last one: it takes the nearest.
        ReportCaretRepair("Caret position clamped in draw item " + std::to_string(CaretDrawItemNo));
        CaretOffs = static_cast<int32_t>(CharPositions.size()) - 1;
        for (int32_t i = 0; i < static_cast<int32_t>(CharPositions.size()); ++i)
            if (CharPositions[i].DrawItemIndex == CaretDrawItemNo) CaretOffs = i;
    }
}

// Turns a draw offset into the Wanted index. In text, offset 1 gives -1, before the first
// character, and 3 gives 1, after the second; in other items offset 0 gives -1 and 1 gives 0.
void TRPEditRPData::BuildCaretPositionsAt(int32_t DrawOffset) {
    const bool text = CaretDrawItemNo >= 0 && CaretDrawItemNo < DrawLines.Count() &&
                      IsTextDrawItem(CaretDrawItemNo);
    BuildCaretPositions(text ? DrawOffset - 2 : DrawOffset - 1);
}

// Adds the positions after whole characters of the draw item. Xs[n] is the x after n units, so
// CharCount + 1 entries are expected. Three plain letters yield draw offsets 2 and 3 with a
// nonzero Shift, and 2, 3 and 4 with Shift 0.
void TRPEditRPData::AddTextPositions(CaretPass& P, int32_t DrawItemNo,
                                     const std::vector<int32_t>& Xs, int32_t Shift) {
    const TRPDrawLineInfo& d = *DrawLines.GetItem(DrawItemNo);
    const std::string& text = GetRawItemText(d.ItemNo);
    const bool unicode = RPIsUnicodeText(GetItemOptions(d.ItemNo));
    const bool caretHere = CaretDrawItemNo == DrawItemNo;
    // Positions after whole characters only: a letter with its combining
    // marks, or a surrogate pair, is one step. Two units that never join
    // (most text) need no search for the boundary between them.
    const auto units = static_cast<int32_t>(text.size() / 2);
    auto unitAt = [&](int32_t i) {
        return static_cast<char16_t>(static_cast<uint8_t>(text[2 * i]) |
                                     static_cast<uint8_t>(text[2 * i + 1]) << 8);
    };
    int32_t offset = 0;
    while (offset < d.CharCount) {
        int32_t next = offset + 1;
        if (unicode) {
            // itemPos counts from 1, so as an index from 0 it names the unit after the current
            // one: with TextOffset 1 and offset 0, units 0 and 1 are compared. The item's last
            // unit has no neighbour and goes to GetNextCharPos.
            const int32_t itemPos = d.TextOffset + offset;
            if (itemPos < 1 || itemPos >= units ||
                !rtl::IsBoundaryBetween(unitAt(itemPos - 1), unitAt(itemPos)))
                next = GetNextCharPos(text, d.ItemNo, itemPos) - d.TextOffset;
            // Keeps the loop moving by at least one unit, and ends a character that would reach
            // past this draw item at its last unit.
            next = std::clamp(next, offset + 1, d.CharCount);
        }
        const bool closing = next >= d.CharCount;
        if (closing && Shift != 0) break; // the plain pass adds its closing position
        CharPositions.push_back(
            Position(d.Left + d.JustifyExtra + Xs[std::min<size_t>(next, Xs.size() - 1)],
                     DrawItemNo, next + 1, Shift));
        // A wanted index inside a joined character lands after it: for a pair covering offsets 2
        // and 3, next is 4, and both 2 and 3 pick this position.
        if (caretHere && CaretOffs == CaretNotFound && P.Wanted >= offset && P.Wanted < next)
            CaretOffs = static_cast<int32_t>(CharPositions.size()) - 1;
        offset = next;
    }
}

void TRPEditRPData::AddPlainPositions(CaretPass& P, int32_t DrawItemNo, bool FirstOfLine) {
    const TRPDrawLineInfo& d = *DrawLines.GetItem(DrawItemNo);
    const bool text = GetItemStyle(d.ItemNo) >= 0;
    const bool rtlPara = GetParaBiDiMode(GetItemPara(d.ItemNo)) == rpbdRightToLeft;
    const bool caretHere = CaretDrawItemNo == DrawItemNo;
    auto mark = [&] { CaretOffs = static_cast<int32_t>(CharPositions.size()) - 1; };
    // Only the line's first draw item gets an opening position. For an empty text it would repeat
    // the closing position, so it is left out.
    if (FirstOfLine && !(text && GetRawItemText(d.ItemNo).empty())) {
        if (!text && rtlPara)
            CharPositions.push_back(Position(d.Left + d.Width, DrawItemNo, 0, 2));
        else
            CharPositions.push_back(Position(d.Left, DrawItemNo, text ? 1 : 0, 1));
        if (caretHere && P.Wanted < 0) mark();
    }
    gui::TCanvas* canvas = text ? P.CanvasFor(*this, *GetItem(d.ItemNo)) : nullptr;
    if (text && d.CharCount > 0 && canvas) {
        TCustomRPItemInfo& item = *GetItem(d.ItemNo);
        const TFontInfo& style = *GetRPStyle()->GetTextStyles().GetItem(GetEffectiveStyle(item));
        const uint8_t options = item.ItemOptions;
        const std::string shown = RPPrepareDrawText(
            DrawLines.GetDrawItemText(DrawItemNo, *this), style, options,
            IsDrawItemWrapEnd(DrawItemNo), GetOptions().Contains(rpoShowSpecialCharacters), false);
        // Every character is measured, whatever its width: a run of
        // zero-width characters still has its inner positions.
        int32_t fit = 0;
        std::vector<int32_t> extents;
        RPGetTextFit(*canvas, shown, INT32_MAX / 2, options, fit, extents);
        std::vector<int32_t> xs(d.CharCount + 1, 0);
        // xs[n] is the width of the first n units. Where measuring gives fewer extents the last
        // width repeats: extents 5 and 9 for three units give 0, 5, 9, 9.
        for (int32_t i = 0; i < d.CharCount; ++i)
            xs[i + 1] = i < static_cast<int32_t>(extents.size()) ? extents[i] : xs[i];
        // Widths must not run backwards, or the caret would step back within the run: 0, 7, 6, 12
        // becomes 0, 7, 7, 12.
        for (int32_t i = 1; i <= d.CharCount; ++i)
            xs[i] = std::max(xs[i], xs[i - 1]);
        // Inner positions sit after characters; the opening one is made above.
        AddTextPositions(P, DrawItemNo, xs, 1);
    }
    const int32_t endOffset = GetDrawItemEndOffset(DrawItemNo);
    if (!text && rtlPara)
        CharPositions.push_back(Position(d.Left, DrawItemNo, endOffset, 1));
    else
        CharPositions.push_back(Position(d.Left + d.Width, DrawItemNo, endOffset, text ? 1 : 2));
    // The caret's own draw item ends with its caret not found: the caret
    // was wanted beyond the last inner position, or the item is an empty
    // text at the line's start, whose only position this is.
    const bool notFound = caretHere && CaretOffs == CaretNotFound;
    // A caret wanted before the first character of the next draw item takes this closing position,
    // as that item makes no opening one of its own.
    if ((CaretDrawItemNo == DrawItemNo + 1 && P.Wanted < 0) || notFound) mark();
}

// Uses the positions RPGetCaretPositions reports for the run, where a later character may lie
// further left. It returns false for an item that is not text, a missing canvas or too few
// positions, and then leaves CharPositions unchanged.
bool TRPEditRPData::AddComplexPositions(CaretPass& P, int32_t DrawItemNo, bool FirstOfLine) {
    const TRPDrawLineInfo& d = *DrawLines.GetItem(DrawItemNo);
    if (GetItemStyle(d.ItemNo) < 0) return false;
    TCustomRPItemInfo& item = *GetItem(d.ItemNo);
    gui::TCanvas* canvas = P.CanvasFor(*this, item);
    std::vector<int32_t> xs;
    if (!canvas ||
        !RPGetCaretPositions(*canvas, DrawLines.GetDrawItemText(DrawItemNo, *this), xs,
                             d.Width - d.JustifyExtra, item.ItemOptions) ||
        static_cast<int32_t>(xs.size()) < d.CharCount + 1)
        return false;
    const bool caretHere = CaretDrawItemNo == DrawItemNo;
    if (FirstOfLine) {
        CharPositions.push_back(Position(d.Left + d.JustifyExtra + xs[0], DrawItemNo, 1, 0));
        if (caretHere && P.Wanted < 0) CaretOffs = static_cast<int32_t>(CharPositions.size()) - 1;
    } else if (CaretDrawItemNo == DrawItemNo && P.Wanted < 0 && !CharPositions.empty() &&
               CaretOffs == CaretNotFound) {
        CaretOffs = static_cast<int32_t>(CharPositions.size()) - 1;
    }
    AddTextPositions(P, DrawItemNo, xs, 0);
    if (caretHere && CaretOffs == CaretNotFound && P.Wanted >= 0)
        CaretOffs = static_cast<int32_t>(CharPositions.size()) - 1;
    if (CaretDrawItemNo == DrawItemNo + 1 && P.Wanted < 0)
        CaretOffs = static_cast<int32_t>(CharPositions.size()) - 1;
    return true;
}

// Puts the caret at the start of the document, past a leading marker if something follows it. On
// an empty layout CaretDrawItemNo becomes -1, which PlaceCaret takes as no caret.
void TRPEditRPData::ResetCaretToStart() {
    CaretDrawItemNo = DrawLines.Count() > 0 ? 0 : -1;
    CaretOffs = 0;
    MoveCaretOffListMarker(true);
    if (CaretDrawItemNo >= 0) {
        BuildCaretPositions(GetDrawItemStartOffset(CaretDrawItemNo) - 2);
        if (CaretOffs < 0 || CaretOffs >= static_cast<int32_t>(CharPositions.size())) CaretOffs = 0;
    }
}

void TRPEditRPData::ChangeCaret(bool /*ForceCreate*/, bool MakeVisible, bool KeepCurStyles,
                                bool RecheckResizer) {
    // Goes first because Resizer decides below whether the caret is shown at all.
    if (RecheckResizer && !(State & rpstFormatLocked)) UpdateResizer();
    if (State & rpstFormatLocked) return;
    TCustomRichPaneEdit* editor = Editor();
    const bool caretInside =
        PartiallySelectedItem || GetInplaceEditor() || (State & rpstAllSelected);
    // An item's sizing handles stand in for the caret, which still gives
    // the current styles.
    const bool handlesShown = Resizer != nullptr;
    if ((caretInside || handlesShown) && editor) {
        editor->HideCaret();
        editor->DoCaretMove();
    }
    if (caretInside) return;
    int32_t x = 0, y = 0;
    if (!handlesShown) PlaceCaret(x, y);
    if (CaretDrawItemNo != -1) {
        ApplyCaretStyles(KeepCurStyles);
        if (!handlesShown && MakeVisible && CaretHeight != 0 && !MouseCaptureItem)
            MakeRectVisible(x, y, 5, CaretHeight);
    }
    if (editor) editor->DoCaretMove();
}

void TRPEditRPData::PlaceCaret(int32_t& X, int32_t& Y) {
    int32_t height = 0;
    if (CaretDrawItemNo != -1) {
        if (CaretOffs < 0 || CaretOffs >= static_cast<int32_t>(CharPositions.size())) {
            // A position the line does not have: the caret goes to the
            // document start, where the next placement succeeds.
            ReportCaretRepair("Invalid caret position: draw item " +
                              std::to_string(CaretDrawItemNo) + ", index " +
                              std::to_string(CaretOffs));
            ResetCaretToStart();
            throw ERichPaneError("Invalid caret position. Please contact the developer, if you "
                                 "can reproduce this problem");
        }
        const TRPCharPos& p = CharPositions[CaretOffs];
        // The position may belong to the draw item before the one asked for, when the two share a
        // spot, so the index is brought in line with it.
        CaretDrawItemNo = p.DrawItemIndex;
        const TRPDrawLineInfo& d = *DrawLines.GetItem(CaretDrawItemNo);
        height = std::min(d.Height + 2, 1000);
        X = p.CaretX + p.CaretShift - 1;
        Y = d.Top - 1;
        if (TCustomRichPaneEdit* editor = Editor()) {
            // CaretHeight still holds the height of the previous placement; 0 means that one made
            // no caret to destroy.
            if (CaretHeight != 0 && editor->Focused()) editor->DestroyCaret();
            // While a drag is over the editor, its drop caret is the only one.
            const bool hidden =
                IsDropTarget() ||
                (editor->GetReadOnly() && editor->EditorOptions.Contains(rpoHideReadOnlyCaret));
            // The caret stands on the bottom edge of the draw item: with Top 100, Height 20 and no
            // scrolling, height is 22 and the rectangle runs from 98 to 120. On very tall items
            // the limit of 1000 shortens it from the top. The rectangle is set even when no system
            // caret is created.
            CustomCaretRect = {X - GetHScrollOffset(),
                               Y + 1 - GetVScrollOffset() + d.Height - height,
                               X - GetHScrollOffset() + 1, Y + 1 - GetVScrollOffset() + d.Height};
            if (!hidden && editor->Focused() && editor->CustomCaretInterval < 1) {
                editor->CreateCaret(1, height);
                editor->SetCaretPos(CustomCaretRect.Left, CustomCaretRect.Top);
                editor->ShowCaret();
            }
        }
    }
    CaretHeight = height;
}

// At the end of a draw item the caret's spot is also the start of the next one, and the styles
// come from that next item if it continues the line. With a forward selection they stay with the
// item that holds the caret.
int32_t TRPEditRPData::CaretStyleItemNo() const {
    const int32_t itemNo = DrawLines.GetItem(CaretDrawItemNo)->ItemNo;
    const int32_t next = CaretDrawItemNo + 1;
    if (IsSelectionForward() || next >= DrawLines.Count() || CaretOffs < 0 ||
        CaretOffs >= static_cast<int32_t>(CharPositions.size()) ||
        CharPositions[CaretOffs].DrawOffset != GetDrawItemEndOffset(CaretDrawItemNo))
        return itemNo;
    const int32_t nextItemNo = DrawLines.GetItem(next)->ItemNo;
    return GetItem(nextItemNo)->GetContinuesPrevItem() ? nextItemNo : itemNo;
}

// The paragraph style and the current-item highlight follow the item that holds the caret, while
// the text style and the hyperlink follow CaretStyleItemNo, which may give the next item.
// CaretDrawItemNo must be valid.
void TRPEditRPData::ApplyCaretStyles(bool KeepCurStyles) {
    TCustomRPItemInfo& caretItem = *GetItem(DrawLines.GetItem(CaretDrawItemNo)->ItemNo);
    TRPStyle& sheet = *GetRPStyle();
    if (!KeepCurStyles) SetCurParaStyleFromData(caretItem.ParaNo);
    if (caretItem.GetStyleBoolProperty(isqCurrentHighlight, sheet)) {
        if (CurrentItem != &caretItem) {
            CurrentItem = &caretItem;
            InvalidateControl();
        }
    } else if (CurrentItem) {
        CurrentItem = nullptr;
        InvalidateControl();
    }
    TCustomRPItemInfo& item = *GetItem(CaretStyleItemNo());
    if (!KeepCurStyles) {
        int32_t style = -1, stored = -1;
        if (item.StyleNo >= 0) {
            style = GetEffectiveStyle(item);
            stored = item.StyleNo;
        } else if (item.GetAssociatedTextStyleNo() >= 0 &&
                   item.GetBoolProperty(iqFollowsTextStyle)) {
            stored = item.GetAssociatedTextStyleNo();
            style = ResolveStyleNo(stored, item.ParaNo);
        }
        if (style >= 0) {
            const TFontInfos& styles = sheet.GetTextStyles();
            if (styles.GetItem(style)->Protection.Contains(rpprDoNotAutoSwitch)) {
                // A style marked rpprDoNotAutoSwitch does not become current just because the
                // caret enters it. The last style that could is set again, if its number is still
                // within the sheet and it does not resolve to a marked style in this paragraph.
                const int32_t last = LastSwitchableTextStyleNo;
                if (last >= 0 && last < styles.Count() &&
                    !styles.GetItem(ResolveStyleNo(last, item.ParaNo))
                         ->Protection.Contains(rpprDoNotAutoSwitch))
                    SetCurTextStyleFromData(last);
            } else {
                SetCurTextStyleFromData(stored);
                LastSwitchableTextStyleNo = stored;
            }
        }
    }
    TCustomRichPaneEdit* editor = Editor();
    const bool jump = item.GetStyleBoolProperty(isqJump, sheet) &&
                      !(editor && editor->EditorOptions.Contains(rpoNoCaretHighlightJumps));
    if (jump) {
        HoverJumpNo = item.JumpIndex;
        State |= rpstHoverActive;
        InvalidateControl();
    } else if (State & rpstHoverActive) {
        HoverJumpNo = -1;
        State &= ~rpstHoverActive;
        InvalidateControl();
    }
}

// Gives an empty document one empty text item for the caret to stand in, which needs a style
// sheet. Callers such as GetCaretItemNo can therefore change the document and its layout.
void TRPEditRPData::EnsureCaretItem() {
    if (GetItemCount() > 0 || !GetRPStyle()) return;
    AddText({}, CurTextStyleNo, CurParaStyleNo);
    Format(false);
    if (DrawLines.Count() > 0) {
        CaretDrawItemNo = 0;
        BuildCaretPositions(-1);
        CaretOffs = 0;
    }
}

void TRPEditRPData::DoFormat(bool KeepPosition, bool Force, bool NoScrollRestore, int32_t Depth,
                             gui::TCanvas* Canvas, bool OnlyAppended, bool ForceItemLayout,
                             bool ItemLayoutFlag) {
    if (State & rpstFormatLocked) return;
    EnsureCaretItem();
    if (SkipNextFormat) {
        SkipNextFormat = false;
        return;
    }
    const bool handleCaret = Depth == 0 && GetRPStyle();
    int32_t caretItem = -1, caretOffset = 0;
    const bool caretKnown = CaretDrawItemNo >= 0 && CaretOffs >= 0 &&
                            CaretOffs < static_cast<int32_t>(CharPositions.size());
    // Formatting may renumber the draw items, so the caret is kept as an item and an offset in it
    // and turned back into a draw item afterwards.
    if (handleCaret && (KeepPosition || OnlyAppended) && caretKnown) {
        const TRPCharPos& p = CharPositions[CaretOffs];
        DrawItemToItem(p.DrawItemIndex, p.DrawOffset, caretItem, caretOffset);
    }
    TRichPaneRPData::DoFormat(KeepPosition, Force, NoScrollRestore, Depth, Canvas, OnlyAppended,
                              ForceItemLayout, ItemLayoutFlag);
    if (handleCaret) {
        // Without a saved caret, or when its item number is past the end, the selection is dropped
        // and the caret goes to the first draw item.
        if (caretItem >= 0 && caretItem < GetItemCount()) {
            int32_t offset = 0;
            ItemToDrawItem(caretItem, caretOffset, CaretDrawItemNo, offset);
            BuildCaretPositionsAt(offset);
        } else if (DrawLines.Count() > 0) {
            Deselect(nullptr, false);
            CaretDrawItemNo = 0;
            BuildCaretPositions(GetItemStartOffset(DrawLines.GetItem(0)->ItemNo) - 2);
            CaretOffs = 0;
        } else {
            CaretDrawItemNo = CaretOffs = -1;
        }
        // With rpstStylesFromCaret set, the current styles are taken from the caret; without it
        // formatting leaves them as they are. The flag serves one format and is cleared below.
        if (CaretDrawItemNo >= 0) ChangeCaret(false, false, !(State & rpstStylesFromCaret), true);
    }
    if (Depth == 0) State &= ~rpstStylesFromCaret;
}

int32_t TRPEditRPData::GetCaretItemNo() {
    EnsureCaretItem();
    if (PartiallySelectedItem) return GetItemNo(PartiallySelectedItem);
    if (TCustomRPItemInfo* edited = GetEditedItem()) return GetItemNo(edited);
    if (CaretDrawItemNo < 0 || CaretDrawItemNo >= DrawLines.Count()) return -1;
    return DrawLines.GetItem(CaretDrawItemNo)->ItemNo;
}

// With a wrapped text whose second line starts at TextOffset 11, draw offset 3 is item offset 11 +
// 3 - 1 = 13. The result is -1 when the caret has no valid position, and 1 while an item is edited
// or partly selected.
int32_t TRPEditRPData::GetCaretOffset() {
    EnsureCaretItem();
    if (PartiallySelectedItem || GetEditedItem()) return 1;
    if (CaretDrawItemNo < 0 || CaretOffs < 0 ||
        CaretOffs >= static_cast<int32_t>(CharPositions.size()))
        return -1;
    const TRPCharPos& p = CharPositions[CaretOffs];
    const TRPDrawLineInfo& d = *DrawLines.GetItem(p.DrawItemIndex);
    if (GetItemStyle(d.ItemNo) < 0) return p.DrawOffset;
    return d.TextOffset + p.DrawOffset - 1;
}

// When the caret's item is not text, the start of the next item serves if that is text on the same
// line. ItemNo and Offset are written even when the result is false.
bool TRPEditRPData::GetCaretTextPosition(int32_t& ItemNo, int32_t& Offset) {
    ItemNo = GetCaretItemNo();
    Offset = GetCaretOffset();
    if (ItemNo < 0) return false;
    if (GetItemStyle(ItemNo) >= 0) return true;
    const int32_t next = ItemNo + 1;
    if (next >= GetItemCount() || StartsNewLine(next) || GetItemStyle(next) < 0) return false;
    ItemNo = next;
    Offset = GetItemStartOffset(next);
    return true;
}

void TRPEditRPData::SetCaretAtItem(int32_t ItemNo, int32_t Offset) {
    if (ItemNo < 0 || ItemNo >= GetItemCount() || DrawLines.Count() == 0) return;
    Deselect(nullptr, false);
    int32_t drawOffset = 0;
    ItemToDrawItem(ItemNo, Offset, CaretDrawItemNo, drawOffset);
    if (CaretDrawItemNo < 0) return;
    BuildCaretPositionsAt(drawOffset);
    ChangeCaret(false, true, false, true);
}

// Goes forward when asked, or when the marker is the first draw item, and otherwise to the end of
// the draw item before it. With ToNext set but nothing after the marker it also goes back, and a
// marker that is the only draw item keeps the caret.
void TRPEditRPData::MoveCaretOffListMarker(bool ToNext) {
    if (CaretDrawItemNo < 0 || CaretDrawItemNo >= DrawLines.Count() ||
        GetItemStyle(DrawLines.GetItem(CaretDrawItemNo)->ItemNo) != rpsListMarker)
        return;
    if ((ToNext || CaretDrawItemNo == 0) && CaretDrawItemNo + 1 < DrawLines.Count()) {
        ++CaretDrawItemNo;
        BuildCaretPositions(GetDrawItemStartOffset(CaretDrawItemNo) - 2);
    } else if (CaretDrawItemNo > 0) {
        --CaretDrawItemNo;
        BuildCaretPositionsAt(GetDrawItemEndOffset(CaretDrawItemNo));
    }
}

// Makes a like choice for an item position held by the caller; the caret itself is not touched.
// Offset 1 on the marker also goes forward.
void TRPEditRPData::MoveOffListMarker(int32_t& ItemNo, int32_t& Offset, bool ToNext) const {
    if (ItemNo < 0 || ItemNo >= GetItemCount() || GetItemStyle(ItemNo) != rpsListMarker) return;
    if ((ToNext || ItemNo == 0 || Offset == 1) && ItemNo + 1 < GetItemCount()) {
        ++ItemNo;
        Offset = GetItemStartOffset(ItemNo);
    } else if (ItemNo > 0) {
        --ItemNo;
        Offset = GetItemEndOffset(ItemNo);
    }
}

} // namespace richtext
