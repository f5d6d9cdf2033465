// The graphics helpers: lines and underlines, outline metrics, picture
// transparency and palettes, drawing pictures and frames.
#include "platform/gui/Jpeg.h"
#include "richtext/model/RPFuncs.h"

namespace richtext {

// ---- graphics ----

namespace {
bool IsThick(TRPUnderlineType t) {
    return t == rputThick || t == rputThickDotted || t == rputThickDashed ||
           t == rputThickLongDashed || t == rputThickDashDotted || t == rputThickDashDotDotted;
}
} // namespace

// Right comes before Left in the parameters, here and in RPDrawStyledLine; both are int32_t, so
// swapped arguments still compile.
void RPDrawUnderline(gui::TCanvas& Canvas, TRPUnderlineType UnderlineType, gui::TColor Color,
                     int32_t Thickness, int32_t Y, int32_t Right, int32_t Left) {
    // Thick types differ from their thin partners only in this doubling, which is why they share
    // the cases below. Plain thick matches no case and is drawn as a solid line.
    if (IsThick(UnderlineType)) Thickness *= 2;
    int32_t kind = 0, period = 0;
    switch (UnderlineType) {
    case rputDotted:
    case rputThickDotted:
        kind = 2;
        // Periods are in units of 1/96 inch; RPDrawStyledLine scales them to the canvas.
        period = 4;
        break;
    case rputDashed:
    case rputThickDashed:
        kind = 3;
        period = 12;
        break;
    case rputLongDashed:
    case rputThickLongDashed:
        kind = 3;
        period = 24;
        break;
    case rputDashDotted:
    case rputThickDashDotted:
        kind = 4;
        period = 14;
        break;
    case rputDashDotDotted:
    case rputThickDashDotDotted:
        kind = 5;
        period = 16;
        break;
    case rputDouble: {
        int32_t half = std::max<int32_t>(static_cast<int32_t>(rtl::Round(Thickness / 2.0)), 1);
        RPDrawStyledLine(Canvas, Color, 0, 0, Y - Thickness, Right, Left, half);
        RPDrawStyledLine(Canvas, Color, 0, 0, Y + Thickness, Right, Left, half);
        return;
    }
    default:
        break;
    }
    RPDrawStyledLine(Canvas, Color, kind, period, Y, Right, Left, Thickness);
}

std::optional<gui::TOutlineTextMetric> RPGetOutlineTextMetrics(gui::TCanvas& Canvas) {
    return Canvas.GetOutlineTextMetrics();
}

// A bitmap answers for itself, a JPEG counts as opaque, and any other kind of graphic counts as
// transparent.
bool RPIsGraphicTransparent(const gui::TGraphic& Graphic) {
    if (auto* bitmap = dynamic_cast<const gui::TBitmap*>(&Graphic)) return bitmap->GetTransparent();
    return dynamic_cast<const gui::TJPEGImage*>(&Graphic) == nullptr;
}

void RPSetGraphicPalette(gui::TGraphic& Graphic, const gui::TLogPalette* LogPalette) {
    if (!LogPalette) return;
    // A palette applies to 8-bit pixels, so a JPEG is switched to that format before it is given
    // one.
    if (auto* jpeg = dynamic_cast<gui::TJPEGImage*>(&Graphic)) jpeg->PixelFormat = gui::jf8Bit;
    Graphic.SetPalette(*LogPalette);
}

void RPDrawGraphic(gui::TCanvas& Canvas, int32_t X, int32_t Y, bool Stretch,
                   const gui::TGraphic& Graphic, const TRPScreenDeviceInfo* Info, int32_t Width,
                   int32_t Height) {
    // The graphic's own size is filled in before scaling, so own and given sizes are both treated
    // as screen pixels when Info is present. X and Y are not scaled and must already be device
    // coordinates.
    if (Width < 0) Width = Graphic.GetWidth();
    if (Height < 0) Height = Graphic.GetHeight();
    if (Info) {
        Width = RPScreenToDeviceX(Width, *Info);
        Height = RPScreenToDeviceY(Height, *Info);
    }
    gui::TRect rect = gui::Bounds(X, Y, Width, Height);
    if (Stretch) {
        Canvas.StretchDraw(rect, Graphic);
        return;
    }
    // On a true-colour device the halftone and the device-independent paths
    // give the same picture: the bitmap's pixels copied into the rectangle.
    if (auto* bitmap = dynamic_cast<const gui::TBitmap*>(&Graphic))
        bitmap->DrawOpaque(Canvas, rect);
}

void RPFrameRect(gui::TCanvas& Canvas, gui::TColor Color, const gui::TRect& Rect) {
    if (Color == gui::clNone) return;
    Canvas.Pen.Color = Color;
    Canvas.Pen.Style = gui::psSolid;
    Canvas.Pen.Width = 1;
    // A clear brush keeps Rectangle from painting over the inside. The pen and brush settings are
    // not restored afterwards.
    Canvas.Brush.Style = gui::bsClear;
    Canvas.Rectangle(Rect);
}

void RPDrawStyledLine(gui::TCanvas& Canvas, gui::TColor Color, int32_t Kind, int32_t Period,
                      int32_t Y, int32_t Right, int32_t Left, int32_t Width) {
    Width = std::max(Width, 1);
    // Centres the line on Y: with Y 10 and Width 3 it covers rows 9 to 11.
    int32_t top = Y - Width / 2;
    if (Kind == 0 && Width == 1) {
        Canvas.Pen.Color = Color;
        Canvas.Pen.Width = 1;
        Canvas.Pen.Style = gui::psSolid;
        Canvas.MoveTo(Left, Y);
        Canvas.LineTo(Right, Y);
        return;
    }
    Canvas.Brush.Color = Color;
    Canvas.Brush.Style = gui::bsSolid;
    Canvas.Pen.Style = gui::psClear;
    // Cuts a dash off at Right and skips empty ones, so the loops below may step past the end.
    auto dash = [&](int32_t x, int32_t length) {
        if (length > 0 && x < Right)
            Canvas.FillRect({x, top, std::min(x + length, Right), top + Width});
    };
    if (Kind == 0) {
        dash(Left, Right - Left);
        return;
    }
    if (Kind == 1) {
        // Dots and gaps are both Width wide, and Period is not used: with Width 4, dots start at
        // 0, 8, 16. At a Width of 2 or less a circle would not show, so squares are drawn.
        for (int32_t x = Left; x < Right; x += 2 * Width) {
            if (Width > 2)
                Canvas.Ellipse(x, top, std::min(x + Width + 1, Right), top + Width + 1);
            else
                dash(x, Width);
        }
        return;
    }
    // The period in device pixels: 12 at 192 pixels per inch gives 24.
    int32_t p = static_cast<int32_t>(rtl::Round(Period * Canvas.PixelsPerInchX() / 96.0));
    // A length is a fraction of the period or, when that is 0, a multiple of the line width.
    auto part = [&](double numerator, double denominator, int32_t widths) {
        return p > 0 ? static_cast<int32_t>(rtl::Round(p * numerator / denominator))
                     : widths * Width;
    };
    // Each kind is a list of (dash length, advance) steps, repeated.
    std::vector<std::pair<int32_t, int32_t>> steps;
    switch (Kind) {
    case 2:
        steps = {{part(1, 2, 1), p > 0 ? p : 2 * Width}};
        break;
    case 3:
        steps = {{part(2, 3, 2), p > 0 ? p : 3 * Width}};
        break;
    case 4:
        // With p = 14: dash 8, advance 10, then dot 2, advance 4, which adds up to one period.
        steps = {{part(4, 7, 2), part(5, 7, 3)}, {part(1, 7, 1), part(2, 7, 2)}};
        break;
    case 5:
        // With p = 16: dash 6, advance 8, then two dots of 2, each advancing 4.
        steps = {{part(3, 8, 2), part(1, 2, 3)},
                 {part(1, 8, 1), part(1, 4, 2)},
                 {part(1, 8, 1), part(1, 4, 2)}};
        break;
    // Unknown kinds are drawn solid.
    default:
        dash(Left, Right - Left);
        return;
    }
    for (int32_t x = Left; x < Right;)
        for (const auto& [length, advance] : steps) {
            dash(x, length);
            // Rounding can make an advance 0 for a tiny period; at least one pixel guarantees that
            // the loop ends.
            x += std::max(advance, 1);
        }
}

} // namespace richtext
