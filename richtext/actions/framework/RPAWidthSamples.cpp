/*
 * Draws sample items for lists of widths, in the rectangle given by the caller. Both routines fill
 * the background first, which also sets the brush back to solid after a selection frame has left
 * it clear.
 */
#include "richtext/actions/framework/RPAWidthSamples.h"

namespace richtext {

namespace {

void FillItem(gui::TCanvas& Canvas, const gui::TRect& Rect) {
    Canvas.Brush.Style = gui::bsSolid;
    Canvas.Brush.Color = gui::clWindow;
    Canvas.FillRect(Rect);
}

void FrameSelected(gui::TCanvas& Canvas, const gui::TRect& Rect, bool Selected) {
    if (!Selected) return;
    Canvas.Pen.Color = gui::clHighlight;
    Canvas.Pen.Width = 2;
    // Keeps the two-pixel frame wholly inside the item.
    Canvas.Pen.Style = gui::psInsideFrame;
    Canvas.Brush.Style = gui::bsClear;
    Canvas.Rectangle(Rect);
}

void Line(gui::TCanvas& Canvas, gui::TColor Color, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {
    Canvas.Pen.Color = Color;
    Canvas.MoveTo(X1, Y1);
    Canvas.LineTo(X2, Y2);
}

} // namespace

void RPADrawLineWidthItem(gui::TCanvas& Canvas, const gui::TRect& Rect, int32_t Width,
                          gui::TColor Color, bool Selected) {
    const int level = Canvas.SaveDC();
    // The line is drawn three pixels past both sides so that its ends are cut off here; RestoreDC
    // lifts the clipping again.
    Canvas.IntersectClipRect(Rect);
    FillItem(Canvas, Rect);
    Canvas.Pen.Style = gui::psSolid;
    // Width 0 still gives a line one pixel thick.
    Canvas.Pen.Width = Width + 1;
    const int32_t middle = (Rect.Top + Rect.Bottom) / 2;
    Line(Canvas, Color, Rect.Left - 3, middle, Rect.Right + 3, middle);
    FrameSelected(Canvas, Rect, Selected);
    Canvas.RestoreDC(level);
}

void RPADrawBorderWidthItem(gui::TCanvas& Canvas, const gui::TRect& Rect, int32_t Count,
                            gui::TColor TopLeftColor, gui::TColor BottomRightColor, bool Selected) {
    FillItem(Canvas, Rect);
    FrameSelected(Canvas, Rect, Selected);
    // The pen is set after FrameSelected, which leaves it two pixels wide.
    Canvas.Pen.Style = gui::psSolid;
    Canvas.Pen.Width = 1;
    gui::TRect r{Rect.Left + 4, Rect.Top + 4, Rect.Right - 4, Rect.Bottom - 4};
    // Count 0 draws one frame and Count 2 draws three, if there is room. An item 20 high leaves 12
    // after the margins and loses 2 per frame, so six frames fit at most.
    for (int32_t i = 0; i <= Count && r.Left < r.Right && r.Top < r.Bottom; ++i) {
        Line(Canvas, TopLeftColor, r.Left, r.Bottom - 1, r.Left, r.Top);
        Line(Canvas, TopLeftColor, r.Left, r.Top, r.Right - 1, r.Top);
        Line(Canvas, BottomRightColor, r.Right - 1, r.Top, r.Right - 1, r.Bottom - 1);
        Line(Canvas, BottomRightColor, r.Right - 1, r.Bottom - 1, r.Left, r.Bottom - 1);
        r = {r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
    }
}

} // namespace richtext
