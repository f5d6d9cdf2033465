// Painting of the ruler: background band, margins, scale, table markers,
// default tabs, tabs and indent markers, in that order; painting also
// stores the pixel places that hit testing uses.
#include "ruler/CustomRuler.h"
#include "ruler/RulerMarks.h"

#include "platform/gui/Canvas.h"

#include <cmath>
#include <numbers>
#include <string>

namespace ruler {

using gui::TCanvas;

namespace {

// The spacing of the scale at a zoom of 100, in display units: Label is the distance between two
// numbers, Tick the distance between small ticks.
struct TScaleSteps {
    int32_t Label;
    TRulerFloat Tick;
    int Ticks; // on each side of the half-label tick
};

// For the listed units, Ticks + 1 steps of Tick make half a Label, so the small ticks fill the gap
// evenly. Inches: 3 steps of 0.125 on each side of 0.5 give 0.125 to 0.375 and 0.625 to 0.875.
// Keep that relation when changing a row.
TScaleSteps ScaleSteps(TRulerUnits u) {
    switch (u) {
    case ruInches:
        return {1, 0.125L, 3};
    case ruCentimeters:
        return {1, 0.25L, 1};
    case ruMillimeters:
        return {20, 2.5L, 3};
    case ruPicas:
        return {6, 1, 2};
    case ruPixels:
        return {100, 10, 4};
    case ruPoints:
        return {36, 6, 2};
    }
    // Any other unit value gets a number and a half tick per unit, with no small ticks.
    return {1, 1, 0};
}

// Strict comparisons: rectangles that merely share an edge do not intersect.
bool Intersects(const TRect& a, const TRect& b) {
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

// Widening char by char is enough because decimal digits are plain ASCII.
std::u16string Digits(int64_t n) {
    const std::string s = std::to_string(n);
    return std::u16string(s.begin(), s.end());
}

void VTick(TCanvas& c, int32_t x, int32_t y, int32_t length) {
    c.MoveTo(x, y);
    c.LineTo(x, y + length);
}

void HTick(TCanvas& c, int32_t x, int32_t y, int32_t length) {
    c.MoveTo(x, y);
    c.LineTo(x + length, y);
}

} // namespace

// The 7 rows left out at the bottom of a horizontal ruler hold the itBoth marker and the level
// buttons, which PaintIndents places at this rectangle's Bottom.
TRect TCustomRuler::PaintRect() const {
    if (rulerType_ == rtVertical) return {0, 0, width_ - 1, height_};
    return {0, 0, width_, height_ - 7};
}

void TCustomRuler::Paint(TCanvas& c) {
    // The parent's background shows behind the ruler; while a drag has
    // switched that off for the window, the ruler paints it itself.
    const bool parentBackground = ParentBackground || savedParentBackground_;
    // The host is asked only when the parent's background is wanted; if it reports false, the fill
    // with Color takes over.
    if (!parentBackground || !host_->PaintParentBackground(c)) {
        c.Brush.Style = gui::bsSolid;
        c.Brush.Color = Color;
        c.FillRect({0, 0, width_, height_});
    }
    if (rulerType_ == rtVertical)
        PaintVertical(c);
    else
        PaintHorizontal(c);
}

// Later steps draw over earlier ones. PaintMargins must also precede PaintScale, which reads the
// margin positions stored there to place its origin and to keep numbers off the grips.
void TCustomRuler::PaintHorizontal(TCanvas& c) {
    PaintBackground(c);
    PaintMargins(c);
    PaintScale(c);
    tableEditor_->Paint(c);
    PaintDefaultTabs(c);
    PaintTabs(c);
    PaintIndents(c);
}

void TCustomRuler::PaintVertical(TCanvas& c) {
    PaintBackground(c);
    PaintMargins(c);
    PaintScale(c);
    tableEditor_->Paint(c);
}

void TCustomRuler::PaintBackground(TCanvas& c) {
    const TRect R = PaintRect();
    const bool vertical = rulerType_ == rtVertical;
    const bool rtl = !vertical && IsRightToLeft();
    // Along the ruler's axis: clip to the control, mirror in right-to-left.
    auto place = [&](TRect r) {
        if (rtl) r = {width_ - r.Right, r.Top, width_ - r.Left, r.Bottom};
        const int32_t length = vertical ? height_ : width_;
        int32_t& lo = vertical ? r.Top : r.Left;
        int32_t& hi = vertical ? r.Bottom : r.Right;
        if (lo < 1) lo = 0;
        if (hi > length) hi = length;
        return r;
    };
    // An empty or inverted rectangle, as when the control is shorter than the inset, is not drawn.
    auto before = [&](TRect r) { return vertical ? r.Top < r.Bottom : r.Left < r.Right; };
    c.Brush.Style = gui::bsSolid;
    c.Brush.Color = rulerColor_;
    TRect band = vertical ? TRect{2, inset_, R.Right - 1, R.Bottom - 1}
                          : TRect{inset_, 2, R.Right, R.Bottom - 1};
    band = place(band);
    if (before(band)) {
        c.FillRect(band);
        const TRect around =
            place(TRect{band.Left - 1, band.Top - 1, band.Right + 1, band.Bottom + 1});
        if (!flat_) DrawSunkenEdge(c, around);
    }
    c.Brush.Color = gui::clBtnFace;
    // First pixel after the page along the axis. With an inset of 10 and a page of 600 pixels this
    // is 611; in a control 500 wide the strip past the page is then inverted and gets skipped.
    const int32_t pageEnd =
        Rnd(UnitsToZoomedPixels(vertical ? pageHeight_ : pageWidth_)) + inset_ + 1;
    TRect past = vertical ? TRect{2, pageEnd, R.Right - 1, R.Bottom - 1}
                          : TRect{pageEnd, 2, R.Right, R.Bottom - 1};
    if (rtl) past = {width_ - past.Right, past.Top, width_ - past.Left, past.Bottom};
    if (before(past)) {
        c.FillRect(past);
        if (vertical)
            past.Top -= 1;
        else if (rtl)
            past.Right += 2;
        else
            past.Left -= 1;
        if (!flat_) DrawEtchedEdge(c, past);
    }
}

// Both horizontal margins are worked out in reading direction, measured from the inset, and
// mirrored at the end for right-to-left. The result is the plain layout rectangle; PaintMargins
// clips it and applies a dragged position.
TRect TCustomRuler::MarginRect(TMarginType m) const {
    auto span = [&](TRulerFloat v) { return Rnd(UnitsToZoomedPixels(v)); };
    if (rulerType_ == rtVertical) {
        if (m == mtTop) return {4, inset_ + 1, width_ - 4, inset_ + span(GetTopMargin())};
        return {4, inset_ + span(pageHeight_ - GetBottomMargin()), width_ - 4,
                inset_ + span(pageHeight_)};
    }
    const bool rtl = IsRightToLeft();
    // True for the margin where reading starts: mtLeft in left-to-right, mtRight in right-to-left.
    const bool start = (m == mtLeft) != rtl;
    TRect r{0, 4, 0, height_ - 10};
    if (start) {
        r.Left = rtl ? inset_ : inset_ + 1;
        r.Right = inset_ + span(StartMargin());
    } else {
        // The difference is converted as one value, so this edge is rounded once, from the same
        // origin as the page end.
        r.Left = inset_ + span(pageWidth_ - EndMargin());
        r.Right = inset_ + span(pageWidth_) - (rtl ? 1 : 0);
    }
    return MirrorRect(r);
}

void TCustomRuler::PaintMargins(TCanvas& c) {
    const bool vertical = rulerType_ == rtVertical;
    const int32_t length = vertical ? height_ : width_;
    for (TMarginType m : vertical ? std::array{mtTop, mtBottom} : std::array{mtLeft, mtRight}) {
        TRect a = MarginRect(m);
        // The leading margin's inner edge is its far side along the axis.
        const bool leading = m == mtLeft || m == mtTop;
        // These are references into a, so the changes to lo, hi and the across values below
        // reshape the rectangle that is filled.
        int32_t& lo = vertical ? a.Top : a.Left;
        int32_t& hi = vertical ? a.Bottom : a.Right;
        int32_t& across1 = vertical ? a.Left : a.Top;
        int32_t& across2 = vertical ? a.Right : a.Bottom;
        // While a margin grip is dragged, the stored position is left alone and the band follows
        // it instead of the layout. Otherwise it is refreshed here, before the clipping and the
        // early exit, so that it is current even for a margin that is not drawn.
        if (dragKind_ != diMarginGrip) margins_[m].Position = leading ? hi : lo;
        if (leading)
            hi = margins_[m].Position;
        else
            lo = margins_[m].Position + 1;
        lo = std::max(lo, 2);
        hi = std::min(hi, length - 2);
        if (hi < lo) continue;
        // Without the sunken edge the band grows by 2 pixels across the ruler and by 1 at its
        // outer end; the inner edge, which marks the margin, stays put.
        if (flat_) {
            across1 -= 2;
            across2 += 2;
            if (leading)
                lo -= 1;
            else
                hi += 1;
        }
        c.Brush.Style = gui::bsSolid;
        c.Brush.Color = marginColor_;
        c.FillRect(a);
        const TColor grip = MarginSettings.GetGripColor();
        // A grip in the colour of the margin or of the ruler would not stand out on one side of
        // the edge, so none is drawn.
        if (grip == marginColor_ || grip == rulerColor_) continue;
        const int32_t size = MarginSettings.GetGripSize(), h = size / 2;
        if (leading) {
            // Turns the band into a grip straddling the inner edge. With size 5 and the edge at
            // 100, h is 2, lo becomes 98 and hi 103. The order matters: hi is computed from the
            // new lo.
            lo = std::max(lo, hi - h);
            hi = std::min(lo + size, hi + h + 1);
        } else {
            // Mirror image of the leading case, with lo starting one past the stored position: for
            // a position of 200 and size 5, hi becomes 203 and lo 198.
            hi = std::min(hi, lo + h);
            lo = std::max(hi - size, lo - h - 1);
        }
        if (hi >= lo) {
            c.Brush.Color = grip;
            c.FillRect(a);
        }
    }
}

// Draws one number per pass together with the half tick and small ticks that lie before it, moving
// in reading direction until a number starts beyond the control.
void TCustomRuler::PaintScale(TCanvas& c) {
    const TRect R = PaintRect();
    const bool vertical = rulerType_ == rtVertical;
    c.Font.Assign(*font_);
    const int32_t angle = font_->GetOrientation();
    // The orientation is in tenths of a degree, so 1800 is half a turn.
    const TRulerFloat radians = angle * std::numbers::pi_v<TRulerFloat> / 1800;
    const TRulerFloat cosA = std::cos(radians), sinA = std::sin(radians);

    const int32_t H = c.TextHeight(u"0123456789");
    const int32_t across = vertical ? R.Right : R.Bottom;
    // Tick lengths follow the font height, and ticks and numbers are centred across the band. For
    // a height of 13 and a band ending at 18, short ticks are 2 long from 9, half ticks 4 long
    // from 8, and numbers start at 3.
    const int32_t shortLen = H / 5, halfLen = H / 3;
    const int32_t shortAt = (across - 2 - shortLen) / 2 + 2;
    const int32_t halfAt = (across - 2 - halfLen) / 2 + 2;
    const int32_t numberAt = (across - 2 - H) / 2 + 2;

    // Spreads the numbers when zoomed out: at zoom 50 d is 2, so inches are labelled 2, 4, 6 with
    // ticks every 0.25. It never drops below 1, so zooming in does not refine the scale.
    const int32_t d = std::max(1, Rnd(TRulerFloat(100) / zoom_));
    const TScaleSteps steps = ScaleSteps(unitsDisplay_);
    const int64_t L = int64_t(steps.Label) * d;
    const TRulerFloat T = steps.Tick * d;
    const TRulerFloat displayPerInch = UnitsPerInch(unitsDisplay_);

    std::array<TRect, 2> grips;
    const int32_t g = MarginSettings.GetGripSize() / 2 + 1;
    const auto [m1, m2] = vertical ? std::pair{mtTop, mtBottom} : std::pair{mtLeft, mtRight};
    // Zones across the whole band around the margin edges, one pixel wider on each side than half
    // a grip.
    for (int k = 0; k < 2; ++k) {
        const int32_t p = margins_[k == 0 ? m1 : m2].Position;
        grips[k] =
            vertical ? TRect{R.Left, p - g, R.Right, p + g} : TRect{p - g, R.Top, p + g, R.Bottom};
    }

    int32_t o = 0;
    int64_t i0 = 0;
    if (options_.Contains(roScaleRelativeToMargin)) {
        o = vertical ? margins_[mtTop].Position - inset_ : LogicalX(StartMarginPos(), inset_);
        // With the origin at the margin, numbering has to begin before it to cover the margin
        // itself. This counts display units, while the loop counts labels of L units; as L is at
        // least 1, the start is early enough, and surplus passes fall outside the clip.
        i0 = Trunc(ZoomedPixelsToUnits(-o) * displayPerInch / UnitsPerInch(unitsProgram_)) - 1;
    }

    // The clip region set below must not reach the painters that run next; RestoreDC(-1) at the
    // end brings back this state.
    c.SaveDC();
    TRect clip{0, 0, width_, height_};
    if (vertical) {
        clip.Top += inset_;
        if (options_.Contains(roClipScaleAtPageSize)) {
            clip.Bottom = Rnd(UnitsToZoomedPixels(pageHeight_)) + clip.Top + 1;
            clip = {clip.Left + 3, clip.Top + 1, clip.Right - 3, clip.Bottom - 1};
        } else {
            clip = {clip.Left + 3, clip.Top + 3, clip.Right - 3, clip.Bottom - 3};
        }
    } else {
        clip.Left += inset_;
        const bool toPage = options_.Contains(roClipScaleAtPageSize);
        if (toPage) clip.Right = Rnd(UnitsToZoomedPixels(pageWidth_)) + clip.Left + 1;
        clip = MirrorRect(clip);
        const int32_t dx = toPage ? 1 : 3;
        clip = {clip.Left + dx, clip.Top + 3, clip.Right - dx, clip.Bottom - 3};
    }
    c.IntersectClipRect(clip);
    c.Pen.Color = gui::clBlack;
    c.Brush.Style = gui::bsClear;
    const bool shortHalf = unitsDisplay_ == ruPicas || unitsDisplay_ == ruPoints;
    const bool suppress = options_.Contains(roSuppressScaleAtMarginGrips);
    auto tick = [&](int32_t at, int32_t from, int32_t len) {
        if (vertical)
            HTick(c, from, at, len);
        else
            VTick(c, at, from, len);
    };

    for (int64_t i = i0 + 1;; ++i) {
        // Each place is computed afresh from i, so rounding does not add up along the ruler. For
        // inches at 96 dpi, zoom 100 and no offset, the first number is 96 pixels past the inset,
        // its half tick 48, and the small ticks lie 12 pixels apart.
        int32_t x = inset_ + o + ZoomPixels(TRulerFloat(L) * i * screenDpi_ / displayPerInch);
        int32_t m = inset_ + o +
                    ZoomPixels(TRulerFloat(L) * (i * screenDpi_ - screenDpi_ / 2) / displayPerInch);
        if (!vertical) {
            x = LogicalX(x, 0);
            m = LogicalX(m, 0);
        }
        // The sign is dropped, so numbers count upwards in both directions from the margin.
        const std::u16string text = Digits(std::llabs(L * i));
        const int32_t w = c.TextWidth(text);
        int32_t left, top, drawX, drawY, along;
        if (!vertical) {
            if (angle == 0) {
                left = x - w / 2;
                top = numberAt;
            } else {
                left = x - Rnd((w * cosA + H * sinA) * 0.5L);
                top = Rnd((w * sinA + (R.Bottom - R.Top) - H * cosA) * 0.5L) + 1;
            }
            drawX = left;
            drawY = top;
            // Converted back to reading direction, so that the value grows with i in right-to-left
            // too and the loop ends.
            along = LogicalX(left, 0);
        } else if (angle == 900) {
            // Text turned by 90 degrees runs upwards, so it is anchored at its lower end, while
            // the box used for the overlap test has width and height swapped.
            left = (R.Right - H - 2) / 2 + 2;
            top = x - w / 2;
            drawX = left;
            drawY = x + w / 2;
            along = drawY;
        } else {
            left = Rnd((R.Right - R.Left - w * cosA - H * sinA) * 0.5L) + 1;
            top = x + Rnd((w * sinA - H * cosA) * 0.5L);
            drawX = left;
            drawY = top;
            along = drawY;
        }
        const TRect box = vertical && angle == 900 ? TRect{left, top, left + H, top + w}
                                                   : TRect{left, top, left + w, top + H};
        // Only the number gives way to a grip; the ticks are still drawn.
        if (!(suppress && (Intersects(box, grips[0]) || Intersects(box, grips[1]))))
            c.RotatedTextOut(drawX, drawY, angle, text);
        if (shortHalf)
            tick(m, shortAt, shortLen);
        else
            tick(m, halfAt, halfLen);
        for (int k = 1; k <= steps.Ticks; ++k) {
            const int32_t step = ZoomPixels(k * T * screenDpi_ / displayPerInch);
            tick(m - step, shortAt, shortLen);
            tick(m + step, shortAt, shortLen);
        }
        if (along > (vertical ? height_ : width_)) break;
    }
    c.RestoreDC(-1);
}

// Marks the default tab stops between the margins, or within the active table cell, starting after
// the last tab that has been set.
void TCustomRuler::PaintDefaultTabs(TCanvas& c) {
    if (!TabSettings.GetOptions().Contains(toShowDefaultTabs)) return;
    const TRect R = PaintRect();
    TRulerTableEditor& te = *tableEditor_;
    const bool table = te.GetActive();
    // The margin positions are screen places; LogicalX turns them into reading direction, so the
    // loop can run upwards in both directions.
    int32_t a = LogicalX(StartMarginPos(), 0), b = LogicalX(EndMarginPos(), 0);
    if (table) {
        const TRect cell = te.CellRect(te.CellIndex);
        a = cell.Left;
        b = cell.Right;
    }
    int32_t from = a;
    // Relies on the last tab in the list being the farthest one.
    if (tabs_->Count() > 0)
        from += Rnd(UnitsToZoomedPixels((*tabs_)[tabs_->Count() - 1].GetPosition()));
    if (TabSettings.GetOptions().Contains(toDontShowDefaultTabsBeforeLeftIndent))
        from = std::max(from,
                        table ? te.IndentMarkerPos(itLeft)
                              : a + Rnd(UnitsToZoomedPixels(GetFirstIndent() + GetLeftIndent())));
    c.Pen.Color = gui::clBtnShadow;
    // Kept unzoomed and unrounded; the zoom is applied to the whole multiple, which keeps distant
    // stops exact.
    const TRulerFloat step = UnitsToPixels(GetDefaultTabWidth());
    for (int64_t k = 1;; ++k) {
        // At least a pixel per step, so a tiny width cannot stall the loop.
        const int32_t e =
            a + std::max<int32_t>(int32_t(std::min<int64_t>(k, INT32_MAX)), ZoomPixels(step * k));
        if (e >= b) break;
        // Stops are counted from the margin, not from the last tab. With a at 100, a step of 48
        // and the last tab at 200, 148 and 196 are skipped and 244 is the first one drawn.
        if (e <= from) continue;
        const int32_t x = table ? te.CellLogicalX(e, 0) : LogicalX(e, 0);
        const int32_t y = flat_ ? R.Bottom : R.Bottom - 2;
        VTick(c, x, y, 2);
    }
}

void TCustomRuler::PaintTabs(TCanvas& c) {
    const TRect R = PaintRect();
    const int32_t rtlShift = IsRightToLeft() ? -1 : 0;
    if (options_.Contains(roItemsShowLastPos) && ghostTab_) {
        c.Pen.Color = gui::clBtnShadow;
        DrawTabGlyph(c, ghostTab_->GetAlign(), ghostTab_->Left + rtlShift, ghostTab_->Top);
    }
    TRulerTableEditor& te = *tableEditor_;
    for (int i = 0; i < tabs_->Count(); ++i) {
        TTab& tab = (*tabs_)[i];
        c.Pen.Color = tab.Deleting ? gui::clBtnFace : tab.GetColor();
        // A drag in progress owns the tab's pixel place, so it is not recomputed from the stored
        // position then. The right-to-left shift is applied at drawing and is not part of Left.
        if (dragKind_ != diTab) {
            const int32_t span = Rnd(UnitsToZoomedPixels(tab.GetPosition()));
            if (te.GetActive())
                tab.Left = te.CellLogicalX(te.CellRect(te.CellIndex).Left + span, tab.Offset());
            else
                tab.Left = LogicalX(LogicalX(StartMarginPos(), 0) + span, tab.Offset());
        }
        tab.Top = R.Bottom - 8; // a tab just added is drawn in place at once
        DrawTabGlyph(c, tab.DisplayAlign(), tab.Left + rtlShift, tab.Top);
    }
}

// Screen place of a marker from the current indents. The left indent counts from the first indent,
// not from the margin: 0.5 and 0.25 put itLeft and itBoth at 0.75. The right indent is measured
// back from the end margin.
int32_t TCustomRuler::IndentMarkerLeft(TIndentType t) const {
    const TRulerTableEditor& te = *tableEditor_;
    if (te.GetActive()) return te.CellLogicalX(te.IndentMarkerPos(t), 4);
    auto span = [&](TRulerFloat v) { return Rnd(UnitsToZoomedPixels(v)); };
    switch (t) {
    case itFirst:
        return LogicalX(LogicalX(StartMarginPos(), 0) + span(GetFirstIndent()), 4);
    case itLeft:
    case itBoth:
        return LogicalX(LogicalX(StartMarginPos(), 0) + span(GetFirstIndent() + GetLeftIndent()),
                        4);
    case itRight:
        return LogicalX(LogicalX(EndMarginPos(), 0) - span(GetRightIndent()), 4);
    }
    return 0;
}

// The buttons sit 8 pixels to either side of the itBoth marker, so its Left and Top must be set
// before the call.
void TCustomRuler::PaintLevelButtons(TCanvas& c, const TIndent& both, bool ghost) {
    if (!listEditor_->ShowsLevelButtons()) return;
    const bool type1 = listEditor_->GetLevelGraphic() == lgType1;
    const TMarkerStyle style{true, IndentSettings.GetOptions().Contains(ioExtraShadow) && !ghost,
                             ghost};
    DrawMarkerGraphic(c, type1 ? mgLevelDec1 : mgLevelDec2, both.Left - 8, both.Top, style);
    DrawMarkerGraphic(c, type1 ? mgLevelInc1 : mgLevelInc2, both.Left + 8, both.Top, style);
}

void TCustomRuler::PaintIndents(TCanvas& c) {
    const TRect R = PaintRect();
    static constexpr TIndentType order[] = {itRight, itLeft, itFirst, itBoth};
    if (options_.Contains(roItemsShowLastPos)) {
        // Ghosts of the saved places go first, so the live markers cover them.
        for (TIndentType t : order) {
            const TIndent& ghost = savedIndents_[t];
            DrawMarkerGraphic(c, ghost.Graphic, ghost.Left, ghost.Top, {false, false, true});
            if (t == itBoth && ghost.Graphic != mgNone) PaintLevelButtons(c, ghost, true);
        }
    }
    const TIndentOptions opts = IndentSettings.GetOptions();
    // Indexed by TIndentType, so the entries must follow the order of that enumeration.
    static constexpr TIndentOption shows[] = {ioShowLeftIndent, ioShowFirstIndent,
                                              ioShowHangingIndent, ioShowRightIndent};
    for (TIndentType t : order) {
        TIndent& marker = indents_[t];
        // During an indent drag the markers keep the places they have; otherwise Left and Top are
        // stored even for markers whose option is off.
        if (dragKind_ != diIndent) {
            marker.Left = IndentMarkerLeft(t);
            marker.Top = t == itFirst ? 0 : t == itBoth ? R.Bottom : R.Bottom - 7;
        }
        if (opts.Contains(shows[t]))
            DrawMarkerGraphic(c, marker.Graphic, marker.Left, marker.Top,
                              {true, opts.Contains(ioExtraShadow), false});
        // Not tied to the marker's own show option.
        if (t == itBoth) PaintLevelButtons(c, marker, false);
    }
}

} // namespace ruler
