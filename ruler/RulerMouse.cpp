// The mouse on the ruler: hit testing, hover cursors and hints, and the drag
// state machine (press grabs an item, moves keep it within its limits,
// release writes the value and fires the item's events).
#include "ruler/CustomRuler.h"

namespace ruler {

using gui::TShiftState;

namespace {

// Zones are single bits, so a hit can be tested against a whole group with one mask.
constexpr THitZones IndentZones =
    Zone(hzBothIndent) | Zone(hzFirstIndent) | Zone(hzLeftIndent) | Zone(hzRightIndent);
constexpr THitZones MarginAreaZones = Zone(hzTopMarginArea) | Zone(hzBottomMarginArea) |
                                      Zone(hzLeftMarginArea) | Zone(hzRightMarginArea);
constexpr THitZones GripZones =
    Zone(hzTopGrip) | Zone(hzBottomGrip) | Zone(hzLeftGrip) | Zone(hzRightGrip);
constexpr THitZones BorderZones =
    Zone(hzTopBorder) | Zone(hzBottomBorder) | Zone(hzLeftBorder) | Zone(hzRightBorder);
constexpr THitZones LevelZones = Zone(hzLevelDec) | Zone(hzLevelInc);
constexpr THitZones TableDragZones =
    Zone(hzTableColumn) | Zone(hzTableRow) | Zone(hzBottomBorder) | Zone(hzRightBorder);

// The k-th zone of a group of four (indents, margins, grips, borders).
THitZone NthZone(THitZone first, int k) {
    // Relies on the four zones of a group being consecutive and in the order of the matching
    // indent, margin or border enum, because k is used both as an offset here and as the enum's
    // value by the callers.
    return THitZone(int(first) + k);
}

// The number (0..3) of the lowest zone of a group of four.
int LowestOfFour(THitZones zones, THitZone first) {
    // Markers can overlap and a hit can then carry several zones; the lowest one wins, so the Both
    // marker comes before the other indents.
    for (int k = 0; k < 4; ++k)
        if (zones & Zone(NthZone(first, k))) return k;
    return -1;
}

// The step is in the display unit itself; SnapToRuler converts it to the program's unit.
TRulerFloat SnapStep(TRulerUnits u) {
    switch (u) {
    case ruInches:
        return 1.0L / 16;
    case ruCentimeters:
        return 0.25L;
    case ruMillimeters:
        return 2.5L;
    case ruPicas:
        return 0.5L;
    case ruPixels:
        return 5;
    case ruPoints:
        return 6;
    }
    return 1;
}

} // namespace

// The size of the drawn marker. Its point, the place that stands for the indent's value, is 4
// pixels from the left, which is why the drag code keeps adding or taking away 4.
TRect TCustomRuler::IndentRect(TIndentType t) const {
    const TIndent& m = indents_[t];
    return {m.Left, m.Top, m.Left + 9, m.Top + (t == itBoth ? 7 : 8)};
}

// A shift of 8 for a width of 9 makes each button share one pixel column with the Both marker. The
// flag really picks the right-hand button; HitTest decides what that button does in right-to-left
// reading.
TRect TCustomRuler::LevelButtonRect(bool increase) const {
    TRect r = IndentRect(itBoth);
    const int32_t d = increase ? 8 : -8;
    return {r.Left + d, r.Top, r.Right + d, r.Bottom};
}

// A strip four pixels wide centred on the margin's inner edge: a left margin ending at 100 gives a
// grip from 98 to 102.
TRect TCustomRuler::MarginGripRect(TMarginType m) const {
    const TRect a = MarginRect(m);
    switch (m) {
    case mtTop:
        return {a.Left, a.Bottom - 2, a.Right, a.Bottom + 2};
    case mtBottom:
        return {a.Left, a.Top - 2, a.Right, a.Top + 2};
    case mtLeft:
        return {a.Right - 2, a.Top, a.Right + 2, a.Bottom};
    case mtRight:
        return {a.Left - 2, a.Top, a.Left + 2, a.Bottom};
    }
    return a;
}

// The search does not stop at a match, so of overlapping tabs the last in the collection is found.
// The width follows the glyph's alignment as displayed.
int TCustomRuler::TabAtPos(int32_t x, int32_t y) const {
    int found = -1;
    for (int i = 0; i < tabs_->Count(); ++i) {
        const TTab& t = (*tabs_)[i];
        const TTabAlign a = t.DisplayAlign();
        const int32_t w = (a == taLeftAlign || a == taRightAlign) ? 6 : 8;
        if (TRect{t.Left, t.Top, t.Left + w, t.Top + 6}.Contains({x, y})) found = i;
    }
    return found;
}

// Tries the groups in order of priority and returns at the first that answers: indents with level
// buttons, tabs, table separators, margin grips, margin areas. Several bits can be set when indent
// markers overlap. The index is that of a tab, column or row and stays -1 for everything else,
// where HitZoneIndex finds the number from the zones.
THitZones TCustomRuler::HitTest(int32_t x, int32_t y, int& index) const {
    THitZones zones = 0;
    index = -1;
    const TPoint p{x, y};
    const bool vertical = rulerType_ == rtVertical;
    if (!vertical) {
        for (int t = itBoth; t <= itRight; ++t)
            if (IndentRect(TIndentType(t)).Contains(p)) zones |= Zone(NthZone(hzBothIndent, t));
        if (listEditor_->ShowsLevelButtons()) {
            const bool rtl = IsRightToLeft();
            // The left button lowers the level in left-to-right reading and raises it in
            // right-to-left, where the text starts from the other side.
            if (LevelButtonRect(false).Contains(p)) zones |= Zone(rtl ? hzLevelInc : hzLevelDec);
            if (LevelButtonRect(true).Contains(p)) zones |= Zone(rtl ? hzLevelDec : hzLevelInc);
        }
        if (zones) return zones;
        if ((index = TabAtPos(x, y)) >= 0) return Zone(hzTab);
    }
    // Table separators and the far border (the near one is never grabbed
    // here), then the margins' grips and areas along the ruler's axis.
    const TRulerTableEditor& te = *tableEditor_;
    if (te.GetActive() && te.Options.Contains(teoAdjustable)) {
        if ((index = vertical ? te.RowAt(x, y) : te.ColumnAt(x, y)) >= 0)
            return Zone(vertical ? hzTableRow : hzTableColumn);
        const TBorderType far = vertical ? btBottom : btRight;
        if (te.BorderRect(far).Contains(p)) return Zone(NthZone(hzTopBorder, far));
    }
    const std::array<TMarginType, 2> margins =
        vertical ? std::array{mtTop, mtBottom} : std::array{mtLeft, mtRight};
    if (MarginSettings.GetOptions().Contains(moAdjustable)) {
        for (TMarginType m : margins)
            if (MarginGripRect(m).Contains(p)) zones |= Zone(NthZone(hzTopGrip, m));
        if (zones) return zones;
    }
    for (TMarginType m : margins)
        if (MarginRect(m).Contains(p)) zones |= Zone(NthZone(hzTopMarginArea, m));
    return zones;
}

// The result can be cast to the indent, border or margin enum of the group hit. Tabs, columns,
// rows and level buttons belong to no group of four and give -1.
int TCustomRuler::HitZoneIndex(THitZones zones) {
    for (THitZone first : {hzBothIndent, hzTopBorder, hzTopMarginArea, hzTopGrip}) {
        const int k = LowestOfFour(zones, first);
        if (k >= 0) return k;
    }
    return -1;
}

// Takes a client pixel to program units, rounds it to the nearest grid step and takes it back to a
// client pixel. The grid starts at the page's edge or, with fromMargin, at the margin. With inches
// for both units the step is 0.0625, so a point 0.70 from the margin is 11.2 steps, rounds to 11
// and lands at 0.6875.
int32_t TCustomRuler::SnapToRuler(int32_t x, bool fromMargin) const {
    const bool vertical = rulerType_ == rtVertical;
    const TRulerFloat step =
        SnapStep(unitsDisplay_) * UnitsPerInch(unitsProgram_) / UnitsPerInch(unitsDisplay_);
    const TRulerFloat p = ZoomedPixelsToUnits(vertical ? x - inset_ : LogicalX(x, inset_));
    const TRulerFloat margin = vertical ? GetTopMargin() : StartMargin();
    const TRulerFloat r =
        fromMargin ? margin + step * Rnd((p - margin) / step) : step * Rnd(p / step);
    const int32_t at = Rnd(UnitsToZoomedPixels(r)) + inset_;
    return vertical ? at : LogicalX(at, 0);
}

// Limits an item's left edge v so that its point, k pixels further in, stays on the page. With
// inset_ 10, a page of 600 pixels and k = 4, v runs from 6 to 606 and the point from 10 to 610. In
// right-to-left reading the page starts on the right, so the minimum and the maximum change
// places.
int32_t TCustomRuler::PageClamp(int32_t v, int32_t k) const {
    if (rulerType_ == rtVertical)
        return std::min(std::max(v, inset_ - k),
                        Rnd(UnitsToZoomedPixels(pageHeight_)) + inset_ - k);
    const int32_t w = Rnd(UnitsToZoomedPixels(pageWidth_));
    if (IsRightToLeft()) return std::max(std::min(v, LogicalX(inset_, k)), LogicalX(inset_ + w, k));
    return std::min(std::max(v, inset_ - k), inset_ + w - k);
}

void TCustomRuler::SetScreenCursorTo(TCursor c) {
    // Remembered because PressItem looks at it to choose the drag offset.
    screenCursor_ = c;
    host_->SetScreenCursor(c);
}

void TCustomRuler::SetDragBackground(bool on) {
    if (on) {
        // Calls must come in pairs: switching on twice would save the already cleared flag and
        // lose the real setting.
        savedParentBackground_ = ParentBackground;
        ParentBackground = false;
    } else if (savedParentBackground_) {
        ParentBackground = true;
        savedParentBackground_ = false;
    }
}

// The window is told whenever the text changes, also when the pointer
// goes straight from one item to the next, so that its hint never shows
// the item left behind; moving over the same item does not show it anew.
void TCustomRuler::ShowRulerHint(const std::string& text) {
    if (rulerHintShowing_ && Hint == text) return;
    // Saved only when the first hint of a run appears; saving again on the way from item to item
    // would keep an item's text as if it were the ruler's own.
    if (!rulerHintShowing_) savedHint_ = Hint;
    Hint = text;
    rulerHintShowing_ = true;
    host_->ActivateHint(Hint);
}

void TCustomRuler::HideRulerHint() {
    // Moves over empty places call this again and again; the host is told only the first time.
    if (!rulerHintShowing_) return;
    rulerHintShowing_ = false;
    Hint = savedHint_;
    host_->ActivateHint(Hint);
}

// --- Press -----------------------------------------------------------------

void TCustomRuler::MouseDown(gui::TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
    // Done before the button is looked at, for any button, because MouseUp restores the value for
    // any button too.
    savedShowHint_ = ShowHint;
    ShowHint = false;
    int index;
    const THitZones zones = HitTest(x, y, index);
    if (button != gui::mbLeft) return;
    if (shift.Contains(gui::ssDouble)) {
        // A double click goes to the item the press before it grabbed: lastClickKind_ keeps the
        // kind, and dragIndex_ still holds the number because FinishDrag does not reset it. No
        // drag starts, and clearing the kind keeps a further double click from reporting the same
        // item again.
        switch (lastClickKind_) {
        case diIndent:
            DoIndentDblClick(TIndentType(dragIndex_));
            break;
        case diTab:
            DoTabDblClick(dragIndex_);
            break;
        case diColumn:
            DoTableColumnDblClick(dragIndex_);
            break;
        case diRow:
            DoTableRowDblClick(dragIndex_);
            break;
        case diBorder:
            DoTableBorderDblClick(TBorderType(dragIndex_));
            break;
        case diMarginArea:
        case diMarginGrip:
            DoMarginDblClick(TMarginType(dragIndex_));
            break;
        case diNone:
            break;
        }
        lastClickKind_ = diNone;
        return;
    }
    dragKind_ = diNone;
    const TAddTabOnLeftClick adding = TabSettings.AddTabOnLeftClick;
    // The first setting also accepts a click on a margin area, since masking those zones out must
    // leave nothing; the second needs a hit on nothing at all.
    const bool addsTab =
        rulerType_ == rtHorizontal && ((adding == taEnabled && (zones & ~MarginAreaZones) == 0) ||
                                       (adding == taOnlyBetweenMargins && zones == 0));
    if (addsTab)
        TryAddTab(x);
    else
        PressItem(zones, index, shift, x, y);
    lastClickKind_ = dragKind_;
}

void TCustomRuler::TryAddTab(int32_t x) {
    if (tabs_->Count() >= maxTabs_) return; // nothing at all happens
    tabs_->BeginUpdate();
    TTab& tab = tabs_->Add();
    const int32_t offset = tab.Offset();
    if (TabSettings.GetOptions().Contains(toSnapToRuler)) x = SnapToRuler(x, true) + offset;
    const TRulerTableEditor& te = *tableEditor_;
    // In table mode a tab's position counts from the left of the caret's cell, otherwise from the
    // start margin. ReleaseTab makes the same choice.
    if (te.GetActive())
        tab.SetPosition(
            ZoomedPixelsToUnits(te.CellLogicalX(x, 0) - te.CellRect(te.CellIndex).Left));
    else
        tab.SetPosition(ZoomedPixelsToUnits(LogicalX(x, inset_)) - StartMargin());
    // The new tab is reported when it is released.
    tabs_->SuppressChange = true;
    // Closing the update calls Changed, so the suppression has to be in force around exactly this
    // call.
    tabs_->EndUpdate();
    tabs_->SuppressChange = false;
    // The new tab goes straight into a drag: until the button is released it moves, and can be
    // thrown away, like a tab that was grabbed.
    dragKind_ = diTab;
    dragIndex_ = tab.Index();
    dragOffset_ = offset;
    SetDragBackground(true);
    tab.Left = x - offset;
    DoRulerItemSelect(x);
}

// Acts on one group only and records what the moves will need: the kind, the item's number and the
// pointer's distance from the item's place. That distance is kept through the drag so that the
// item does not jump to the pointer. Table items are handed on to the table editor.
void TCustomRuler::PressItem(THitZones zones, int index, TShiftState shift, int32_t x, int32_t y) {
    if (zones & IndentZones) {
        SetScreenCursorTo(IndentSettings.GetDragCursor());
        dragKind_ = diIndent;
        dragIndex_ = HitZoneIndex(zones);
        if (options_.Contains(roItemsShowLastPos)) savedIndents_ = indents_;
        // How far the first-line marker stands from the left marker. DragIndent keeps this
        // distance while Both is dragged; for the other markers it is 0.
        bothOffset_ =
            (zones & Zone(hzBothIndent)) ? indents_[itFirst].Left - indents_[itLeft].Left : 0;
        const TIndent& marker = indents_[dragIndex_];
        // With the split cursor the pointer is moved onto the marker's point, hence 4. Otherwise
        // it stays where it was pressed: at 103 on a marker at 100 the offset is 3. This must be
        // worked out before x is overwritten below.
        dragOffset_ = screenCursor_ == gui::crHSplit ? 4 : x - marker.Left;
        x = marker.Left + 4;
        if (IndentSettings.GetDragCursor() == gui::crHSplit) host_->MovePointer(x, y);
        SetDragBackground(true);
        DoRulerItemSelect(x);
    } else if (zones & LevelZones) {
        // Level buttons leave dragKind_ at diNone, so no drag follows; MouseUp reports their
        // release from its own hit test.
        if (zones & Zone(hzLevelDec)) DoLevelButtonDown(-1);
        if (zones & Zone(hzLevelInc)) DoLevelButtonDown(+1);
    } else if (zones & Zone(hzTab)) {
        TTab& tab = (*tabs_)[index];
        SetScreenCursorTo(TabSettings.GetDragCursor());
        dragKind_ = diTab;
        dragIndex_ = index;
        dragOffset_ = x - tab.Left;
        if (options_.Contains(roItemsShowLastPos)) {
            // The ghost belongs to a collection of its own and is never added to tabs_, so it is
            // neither counted against maxTabs_ nor found by TabAtPos.
            if (!ghostOwner_) ghostOwner_ = std::make_unique<TTabs>(*this);
            ghostTab_ = std::make_unique<TTab>(*ghostOwner_);
            ghostTab_->AssignGhost(tab);
            ghostTab_->SetAlign(tab.DisplayAlign());
        }
        SetDragBackground(true);
        DoRulerItemSelect(tab.Left + tab.Offset());
    } else if (zones & (Zone(hzTableColumn) | Zone(hzTableRow) | BorderZones)) {
        tableEditor_->Press(zones, index, shift.Contains(gui::ssShift), x, y);
    } else if (zones & GripZones) {
        SetScreenCursorTo(MarginSettings.GetDragCursor());
        dragKind_ = diMarginGrip;
        dragIndex_ = HitZoneIndex(zones);
        dragOffset_ = (rulerType_ == rtVertical ? y : x) - margins_[dragIndex_].Position;
        SetDragBackground(true);
        DoRulerItemSelect(margins_[dragIndex_].Position);
    } else if (zones & MarginAreaZones) {
        // An area cannot be moved. Recording it lets MouseUp report a click when the button is
        // released inside the same area.
        dragKind_ = diMarginArea;
        dragIndex_ = HitZoneIndex(zones);
    }
}

// --- Move ------------------------------------------------------------------

void TCustomRuler::MouseMove(TShiftState, int32_t x, int32_t y) {
    switch (dragKind_) {
    case diNone:
        Hover(x, y);
        break;
    case diIndent:
        DragIndent(x);
        break;
    case diTab:
        DragTab(x, y);
        break;
    case diMarginGrip:
        DragMarginGrip(x, y);
        break;
    case diColumn:
    case diRow:
    case diBorder:
        tableEditor_->Drag(x, y);
        break;
    case diMarginArea:
        // Nothing moves, but the kind being set keeps Hover from changing cursor and hint while
        // the button is down.
        break;
    }
}

void TCustomRuler::Hover(int32_t x, int32_t y) {
    int index;
    const THitZones zones = HitTest(x, y, index);
    // Grips and table separators show the drag cursor before they are pressed; indents and tabs
    // change the cursor only once they are grabbed.
    host_->SetControlCursor((zones & (GripZones | TableDragZones)) ? MarginSettings.GetDragCursor()
                                                                   : Cursor);
    using T = TRulerTexts;
    int text = -1;
    if (zones & Zone(hzTab)) {
        switch ((*tabs_)[index].GetAlign()) {
        case taCenterAlign:
            text = T::HintTabCenter;
            break;
        case taRightAlign:
            text = T::HintTabRight;
            break;
        case taDecimalAlign:
            text = T::HintTabDecimal;
            break;
        case taWordBarAlign:
            text = T::HintTabWordBar;
            break;
        case taLeftAlign:
            text = T::HintTabLeft;
            break;
        }
    } else {
        // The first matching entry wins, so the order settles overlapping markers. The Both marker
        // carries the left indent's text and the left marker the hanging one, because moving the
        // left marker alone leaves the first line where it is. Margin areas have no entry and so
        // hide the hint.
        static constexpr std::pair<THitZone, int> hints[] = {
            {hzBothIndent, T::HintIndentLeft},    {hzFirstIndent, T::HintIndentFirst},
            {hzLeftIndent, T::HintIndentHanging}, {hzRightIndent, T::HintIndentRight},
            {hzLevelDec, T::HintLevelDec},        {hzLevelInc, T::HintLevelInc},
            {hzBottomGrip, T::HintMarginBottom},  {hzLeftGrip, T::HintMarginLeft},
            {hzRightGrip, T::HintMarginRight},    {hzTopGrip, T::HintMarginTop},
            {hzTableColumn, T::HintColumnMove},   {hzLeftBorder, T::HintColumnMove},
            {hzRightBorder, T::HintColumnMove},   {hzTopBorder, T::HintRowMove},
            {hzBottomBorder, T::HintRowMove},     {hzTableRow, T::HintRowMove}};
        for (const auto& [zone, hint] : hints)
            if (zones & Zone(zone)) {
                text = hint;
                break;
            }
    }
    if (text >= 0)
        ShowRulerHint(RulerTexts.GetText(text));
    else
        HideRulerHint();
}

void TCustomRuler::DragIndent(int32_t x) {
    const bool rtl = IsRightToLeft();
    // Limits toward the end side and toward the start side, mirrored in
    // right-to-left.
    auto notPast = [rtl](int32_t l, int32_t v) { return rtl ? std::max(l, v) : std::min(l, v); };
    // In left-to-right reading notPast(300, 280) gives 280 and notBefore gives 300; in
    // right-to-left the two results change places.
    auto notBefore = [rtl](int32_t l, int32_t v) { return rtl ? std::min(l, v) : std::max(l, v); };
    const int32_t G = rtl ? -markerGap_ : markerGap_;
    const int32_t o = bothOffset_;
    // Splits the first-line marker's distance by direction: oEnd is set when it stands nearer the
    // line's end than the left marker, oStart when it stands nearer the start. Adding one of them
    // to L gives whichever of the two markers meets that limit first.
    const int32_t oEnd = (rtl ? o < 0 : o > 0) ? o : 0;
    const int32_t oStart = (rtl ? o > 0 : o < 0) ? o : 0;
    const bool keep = IndentSettings.GetOptions().Contains(ioKeepWithinMargins);
    const TRulerTableEditor& te = *tableEditor_;
    const bool table = te.GetActive();
    const TIndentType kind = TIndentType(dragIndex_);

    // A snapped place is that of the marker's point, so 4 is taken away to get the left edge.
    int32_t L = IndentSettings.GetOptions().Contains(ioSnapToRuler) ? SnapToRuler(x, true) - 4
                                                                    : x - dragOffset_;
    const int32_t clampShift = kind == itBoth ? oStart : 0;
    // Clamps the foremost marker and shifts back. Left to right with inset_ 0 and oStart -20, an L
    // of 10 becomes -10, is held at -4 and comes back as 16, which leaves the first-line marker's
    // point exactly at the page's edge.
    L = PageClamp(L + clampShift, 4) - clampShift;
    switch (kind) {
    case itFirst:
    case itLeft:
        // The first-line and left markers stop markerGap_ short of the right one, which leaves
        // some width for text. The margin comes next, and the table's own limit has the last word.
        L = notPast(L, indents_[itRight].Left - G);
        if (keep) L = notBefore(L, StartMarginPos() - 4);
        if (table) L = te.ConstrainIndent(kind, L);
        break;
    case itBoth:
        L = notPast(L + oEnd, indents_[itRight].Left - G) - oEnd;
        if (keep) {
            L = notBefore(L + oStart, StartMarginPos() - 4) - oStart;
            if (table) L = te.ConstrainIndent(kind, L + oStart) - oStart;
        }
        break;
    case itRight:
        // The right marker has to clear both the first-line and the left marker, whichever reaches
        // further.
        L = notBefore(L, indents_[itFirst].Left + G);
        L = notBefore(L, indents_[itLeft].Left + G);
        if (keep) L = notPast(L, EndMarginPos() - 4);
        if (table) L = te.ConstrainIndent(kind, L);
        break;
    }
    indents_[kind].Left = L;
    // The Both marker sits under the left one and follows it; the first-line marker stays, so only
    // the hanging part changes.
    if (kind == itLeft) indents_[itBoth].Left = L;
    if (kind == itBoth) {
        indents_[itFirst].Left = L + o;
        indents_[itLeft].Left = L;
    }
    DoRulerItemMove(L + 4, false);
    Invalidate();
}

void TCustomRuler::DragTab(int32_t x, int32_t y) {
    TTab& tab = (*tabs_)[dragIndex_];
    const int32_t offset = tab.Offset();
    // Leaving the ruler above or below only marks the tab. ReleaseTab deletes it, and moving back
    // before that clears the mark.
    tab.Deleting = y < 0 || y > height_;
    const int32_t left = TabSettings.GetOptions().Contains(toSnapToRuler)
                             ? SnapToRuler(x, true) - offset
                             : x - dragOffset_;
    tab.Left = PageClamp(left, offset);
    SetScreenCursorTo(tab.Deleting ? TabSettings.GetDeleteCursor() : TabSettings.GetDragCursor());
    DoRulerItemMove(tab.Left + offset, tab.Deleting);
    Invalidate();
}

void TCustomRuler::DragMarginGrip(int32_t x, int32_t y) {
    const bool snap = MarginSettings.GetOptions().Contains(moSnapToRuler);
    const int32_t G = markerGap_;
    int32_t m;
    if (rulerType_ == rtVertical) {
        m = snap ? SnapToRuler(y, false) : y - dragOffset_;
        // The margin's edge stays on the page, and the two margins stay markerGap_ apart.
        m = std::min(std::max(m, inset_), Rnd(UnitsToZoomedPixels(pageHeight_)) + inset_);
        if (dragIndex_ == mtTop)
            m = std::min(m, margins_[mtBottom].Position - G);
        else
            m = std::max(m, margins_[mtTop].Position + G);
    } else {
        m = snap ? SnapToRuler(x, false) : x - dragOffset_;
        m = PageClamp(m, 0);
        const TIndent &first = indents_[itFirst], &left = indents_[itLeft],
                      &right = indents_[itRight];
        // Indents count from their margin, so a margin that moves will take its indents along once
        // the value is written. The limits below therefore keep room for the indent on the moving
        // side, in pixels, before the opposite marker.
        const int32_t r = Rnd(UnitsToZoomedPixels(GetRightIndent()));
        int32_t f = Rnd(UnitsToZoomedPixels(GetFirstIndent()));
        if (dragIndex_ == mtLeft) {
            m = std::min(m, margins_[mtRight].Position - G);
            if (!IsRightToLeft()) {
                // The line that starts furthest in decides. With a first-line indent of 40 pixels,
                // a left marker 30 further in, a gap of 10 and the right marker's point at 500, f
                // is 70 and the margin stops at 420.
                if (left.Left > first.Left) f += left.Left - first.Left;
                m = std::min(m, right.Left + 4 - f - G);
            } else {
                m = std::min(m, first.Left + 4 - r - G);
                m = std::min(m, left.Left + 4 - r - G);
            }
        } else {
            m = std::max(m, margins_[mtLeft].Position + G);
            if (!IsRightToLeft()) {
                // From the other side: the right margin less the right indent must stay a gap
                // beyond both the first-line and the left marker.
                m = std::max(m, first.Left + 4 + r + G);
                m = std::max(m, left.Left + 4 + r + G);
            } else {
                if (first.Left > left.Left) f += first.Left - left.Left;
                m = std::max(m, right.Left + 4 + f + G);
            }
        }
    }
    // Only the pixel place changes during the drag; ReleaseMarginGrip turns it into a margin.
    margins_[dragIndex_].Position = m;
    DoRulerItemMove(m, false);
    Invalidate();
}

// --- Release ---------------------------------------------------------------

void TCustomRuler::MouseUp(gui::TMouseButton button, TShiftState, int32_t x, int32_t y) {
    const TDragItem kind = dragKind_;
    if (kind != diNone) {
        // The drag ends even when applying its value fails.
        struct EndDrag {
            TCustomRuler& r;
            ~EndDrag() {
                // On the normal path FinishDrag has already done this for indents, tabs and grips;
                // repeating it does no harm, and when a handler throws this is what ends the drag.
                r.dragKind_ = diNone;
                r.SetScreenCursorTo(gui::crDefault);
            }
        } end{*this};
        switch (kind) {
        case diIndent:
            ReleaseIndent(x, y);
            break;
        case diTab:
            ReleaseTab(x, y);
            break;
        case diMarginGrip:
            ReleaseMarginGrip(x, y);
            break;
        case diColumn:
        case diRow:
        case diBorder:
            tableEditor_->Release(x, y);
            break;
        case diMarginArea:
            // The drag is over before the click event, so its handler finds the ruler at rest.
            dragKind_ = diNone;
            if (MarginRect(TMarginType(dragIndex_)).Contains({x, y}))
                DoMarginClick(TMarginType(dragIndex_));
            break;
        case diNone:
            break;
        }
    }
    int index;
    // Tested anew, since the release may have moved or deleted what was under the pointer.
    const THitZones zones = HitTest(x, y, index);
    if (zones & Zone(hzLevelDec)) DoLevelButtonUp(-1);
    if (zones & Zone(hzLevelInc)) DoLevelButtonUp(+1);
    if (TabSettings.GetOptions().Contains(toAdvancedTabs) && button == gui::mbRight &&
        (zones & Zone(hzTab)) && index >= 0) {
        // The menu's choice comes back through TabAlignMenuClick, which is given only the menu
        // item, so the tab's number is kept here.
        tabMenuTag_ = index;
        host_->PopupTabMenu(x, y);
    }
    ShowHint = savedShowHint_;
}

// The release notifications, then the drag ends (before any click event).
void TCustomRuler::FinishDrag() {
    // The item is reported while dragKind_ still says what was dragged. The callers fire their
    // click events only after this returns.
    DoRulerItemRelease();
    SetDragBackground(false);
    dragKind_ = diNone;
    SetScreenCursorTo(gui::crDefault);
}

void TCustomRuler::ReleaseIndent(int32_t mx, int32_t my) {
    // Takes the last-position markers off the ruler, since nothing is drawn for mgNone.
    for (TIndent& ghost : savedIndents_)
        ghost.Graphic = mgNone;
    const TIndentType kind = TIndentType(dragIndex_);
    const int32_t x = indents_[kind].Left + 4;
    if (tableEditor_->GetActive()) {
        tableEditor_->ApplyIndentFromCell(kind, x);
    } else {
        const TRulerFloat p = ZoomedPixelsToUnits(LogicalX(x, inset_));
        switch (kind) {
        case itFirst:
            // The left indent counts from the first line, so it has to change for the left marker
            // to stay put, and it must be stored first because it needs the old first indent. With
            // a start margin of 1, first 0.5 and left 0.25 the left marker is at 1.75; dropping
            // the first line at 2 gives left -0.25 and first 1, again 1.75.
            StoreLeftIndent(StartMargin() + GetFirstIndent() + GetLeftIndent() - p);
            SetFirstIndent(p - StartMargin());
            break;
        case itLeft:
            SetLeftIndent(p - GetFirstIndent() - StartMargin());
            break;
        case itBoth:
            // The Both marker stands at the left marker's place. Changing the first indent alone
            // moves both lines, as the left indent is relative to it.
            SetFirstIndent(p - GetLeftIndent() - StartMargin());
            break;
        case itRight:
            SetRightIndent(pageWidth_ - EndMargin() - p);
            break;
        }
    }
    FinishDrag();
    if (IndentRect(kind).Contains({mx, my})) DoIndentClick(kind);
}

void TCustomRuler::ReleaseTab(int32_t mx, int32_t my) {
    ghostTab_.reset();
    TTab& tab = (*tabs_)[dragIndex_];
    // Copied now because Delete destroys the tab that the reference names.
    const bool deleted = tab.Deleting;
    if (deleted) {
        tabs_->Delete(dragIndex_);
    } else {
        const int32_t x = tab.Left + tab.Offset();
        const TRulerTableEditor& te = *tableEditor_;
        if (te.GetActive())
            tab.SetPosition(
                ZoomedPixelsToUnits(te.CellLogicalX(x, 0) - te.CellRect(te.CellIndex).Left));
        else
            tab.SetPosition(ZoomedPixelsToUnits(LogicalX(x, inset_)) - StartMargin());
    }
    FinishDrag();
    // A click counts only when the pointer is still over the tab with the dragged number.
    if (!deleted && TabAtPos(mx, my) == dragIndex_) DoTabClick(dragIndex_);
}

void TCustomRuler::ReleaseMarginGrip(int32_t mx, int32_t my) {
    const TMarginType m = TMarginType(dragIndex_);
    const int32_t pos = margins_[m].Position;
    if (rulerType_ == rtVertical) {
        const TRulerFloat p = ZoomedPixelsToUnits(pos - inset_);
        if (m == mtTop)
            SetTopMargin(p);
        else
            SetBottomMargin(pageHeight_ - p);
    } else {
        const TRulerFloat p = ZoomedPixelsToUnits(LogicalX(pos, inset_));
        const bool rtl = IsRightToLeft();
        // In right-to-left reading p is measured from the right edge, so the left margin is what
        // remains: on a page 8 wide, a left grip at 7 gives a margin of 1.
        if (m == mtLeft)
            SetLeftMargin(rtl ? pageWidth_ - p : p);
        else
            SetRightMargin(rtl ? p : pageWidth_ - p);
    }
    FinishDrag();
    if (MarginGripRect(m).Contains({mx, my})) DoMarginClick(m);
}

void TCustomRuler::TabAlignMenuClick(int item) {
    // The tab's number was stored when the menu opened and the tabs may have changed since, so it
    // is checked again along with the menu item; if either is out of range nothing happens.
    if (tabMenuTag_ < 0 || tabMenuTag_ >= tabs_->Count() || item < 0 ||
        item >= int(TabMenuItems.size()))
        return;
    (*tabs_)[tabMenuTag_].SetAlign(TabMenuItems[item].Align);
}

} // namespace ruler
