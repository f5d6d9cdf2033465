/*
 * Draws the marks by plotting pixels and filling polygons. Paths of points go through Segment,
 * which paints the first point of a run but not its last, so the corners of a path are not painted
 * twice and its end coordinate lies one beyond the last pixel wanted. The page band's edges are
 * two one-pixel rings, one inside the other. Pen and brush are left as last set, so a caller that
 * goes on drawing must set its own.
 */
#include "ruler/RulerMarks.h"

#include "platform/gui/Canvas.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace ruler {

using gui::TCanvas;

namespace {

using Path = std::vector<TPoint>;

// The marks' lines run along the axes or at 45 degrees. Each is plotted
// pixel by pixel from its first point up to, not including, its last, in
// whichever direction it runs.
void Segment(TCanvas& c, TPoint from, TPoint to) {
    // For an axis or diagonal line the division is exact, a step of -1, 0 or 1 per pixel: from
    // (8,4) to (4,0) n is 4 and the pixels are (8,4), (7,3), (6,2) and (5,1). Two equal points
    // give n = 0, so nothing is plotted and nothing is divided by zero.
    const int32_t dx = to.X - from.X, dy = to.Y - from.Y;
    const int32_t n = std::max(std::abs(dx), std::abs(dy));
    for (int32_t i = 0; i < n; ++i)
        c.SetPixel(from.X + dx * i / n, from.Y + dy * i / n, c.Pen.Color);
    // The pen rests on the unpainted end, where LineOn takes up the next segment.
    c.PenPos = to;
}

void Line(TCanvas& c, const Path& points) {
    for (size_t i = 1; i < points.size(); ++i)
        Segment(c, points[i - 1], points[i]);
}

// Continues a line from the pen's place.
void LineOn(TCanvas& c, const Path& points) {
    for (const TPoint& p : points)
        Segment(c, c.PenPos, p);
}

void HLine(TCanvas& c, int32_t x1, int32_t x2, int32_t y, TColor color) {
    c.Pen.Color = color;
    Segment(c, {x1, y}, {x2, y});
}

void VLine(TCanvas& c, int32_t x, int32_t y1, int32_t y2, TColor color) {
    c.Pen.Color = color;
    Segment(c, {x, y1}, {x, y2});
}

// One ring of an edge: top and left in one colour, bottom and right in another.
void Ring(TCanvas& c, TRect r, TColor topLeft, TColor bottomRight) {
    // The bottom and right lines are drawn so that they own the two shared corners: for {0,0,4,4}
    // the top line covers x 0 to 2 and the bottom line x 0 to 3. An empty rectangle draws nothing,
    // which also covers one that Shrunk has used up.
    if (r.Right - r.Left < 1 || r.Bottom - r.Top < 1) return;
    HLine(c, r.Left, r.Right - 1, r.Top, topLeft);
    VLine(c, r.Left, r.Top, r.Bottom - 1, topLeft);
    HLine(c, r.Left, r.Right, r.Bottom - 1, bottomRight);
    VLine(c, r.Right - 1, r.Top, r.Bottom - 1, bottomRight);
}

TRect Shrunk(TRect r) {
    return {r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
}

} // namespace

// Uses the pen colour the caller has set. Strokes are two pixels thick; left and right glyphs are
// 6 pixels wide, the others have a box of 8, and all are 6 high. TabAtPos tests the same sizes, so
// both must change together.
void DrawTabGlyph(TCanvas& c, TTabAlign align, int32_t x, int32_t y) {
    auto centre = [&] {
        Line(c, {{x, y + 5}, {x + 8, y + 5}});
        Line(c, {{x, y + 4}, {x + 8, y + 4}});
        Line(c, {{x + 3, y}, {x + 3, y + 4}});
        Line(c, {{x + 4, y}, {x + 4, y + 4}});
    };
    switch (align) {
    case taLeftAlign:
        Line(c, {{x, y}, {x, y + 5}, {x + 6, y + 5}});
        Line(c, {{x + 1, y}, {x + 1, y + 4}, {x + 6, y + 4}});
        break;
    case taCenterAlign:
        centre();
        break;
    case taRightAlign:
        // The foot runs leftward to x - 1, which is not painted, so its last pixel is at x.
        Line(c, {{x + 5, y}, {x + 5, y + 5}, {x - 1, y + 5}});
        Line(c, {{x + 4, y}, {x + 4, y + 4}, {x - 1, y + 4}});
        break;
    case taDecimalAlign:
        centre();
        Line(c, {{x + 6, y + 1}, {x + 8, y + 1}});
        Line(c, {{x + 6, y + 2}, {x + 8, y + 2}});
        break;
    case taWordBarAlign:
        Line(c, {{x + 3, y}, {x + 3, y + 6}});
        Line(c, {{x + 4, y}, {x + 4, y + 6}});
        break;
    }
}

// Chooses an outline, a highlight and a shadow path by kind, then paints them in that order so
// that the inner lines lie over the fill. The outlines stay within 9 by 8 pixels, or 9 by 7 for
// the Both marker and the level buttons, which is what IndentRect and LevelButtonRect assume.
void DrawMarkerGraphic(TCanvas& c, TMarkerGraphic kind, int32_t x, int32_t y, TMarkerStyle style) {
    struct Shape {
        Path polygon, highlight, shadow;
    };
    Shape s;
    switch (kind) {
    case mgNone:
        // Leaves the canvas untouched; ReleaseIndent uses this kind to make the saved markers
        // vanish.
        return;
    case mgIndentUp:
        s = {{{x + 4, y}, {x + 8, y + 4}, {x + 8, y + 7}, {x, y + 7}, {x, y + 4}},
             {{x + 4, y + 1}, {x + 1, y + 4}, {x + 1, y + 6}},
             {{x + 7, y + 6}, {x + 7, y + 4}, {x + 3, y}}};
        break;
    case mgIndentDown:
        s = {{{x, y}, {x + 8, y}, {x + 8, y + 3}, {x + 4, y + 7}, {x, y + 3}},
             {{x + 4, y + 6}, {x + 1, y + 3}, {x + 1, y + 1}, {x + 7, y + 1}},
             {{x + 7, y + 3}, {x + 3, y + 7}}};
        break;
    case mgBoth:
    case mgLevelDec2:
    case mgLevelInc2:
        s = {{{x, y}, {x + 8, y}, {x + 8, y + 6}, {x, y + 6}, {x, y}},
             {{x + 1, y + 4}, {x + 1, y + 1}, {x + 7, y + 1}},
             {{x + 7, y + 5}, {x, y + 5}}};
        break;
    case mgLevelDec1:
        s = {{{x + 8, y}, {x + 5, y}, {x + 2, y + 3}, {x + 5, y + 6}, {x + 8, y + 6}},
             {{x + 3, y + 3}, {x + 5, y + 1}, {x + 7, y + 1}},
             {{x + 7, y + 5}, {x + 5, y + 5}, {x + 2, y + 2}}};
        break;
    case mgLevelInc1:
        s = {{{x, y}, {x + 3, y}, {x + 6, y + 3}, {x + 3, y + 6}, {x, y + 6}},
             {{x + 1, y + 4}, {x + 1, y + 1}, {x + 3, y + 1}},
             {{x + 5, y + 3}, {x + 3, y + 5}, {x, y + 5}}};
        break;
    }
    c.Brush.Style = gui::bsSolid;
    c.Brush.Color = gui::clBtnFace;
    c.Pen.Color = style.Ghost ? gui::clBtnShadow : gui::clBlack;
    c.Polygon(s.polygon);
    if (!style.Ghost && style.Highlight) {
        c.Pen.Color = gui::clWhite;
        Line(c, s.highlight);
        if (style.Shadow) {
            c.Pen.Color = gui::clBtnShadow;
            // The shadow path has no starting point of its own but goes on from where the
            // highlight ended, so nothing may move the pen between the two.
            LineOn(c, s.shadow);
        }
    }
    if (kind == mgLevelDec2 || kind == mgLevelInc2) {
        c.Pen.Color = gui::clBlack;
        if (kind == mgLevelDec2) {
            // An arrow pointing left: a shaft from x + 6 to x + 2, crossed by a column of five
            // pixels and, nearer the tip, one of three.
            Line(c, {{x + 6, y + 3}, {x + 1, y + 3}});
            Line(c, {{x + 4, y + 1}, {x + 4, y + 6}});
            Line(c, {{x + 3, y + 2}, {x + 3, y + 5}});
        } else {
            Line(c, {{x + 2, y + 3}, {x + 7, y + 3}});
            Line(c, {{x + 4, y + 1}, {x + 4, y + 6}});
            Line(c, {{x + 5, y + 2}, {x + 5, y + 5}});
        }
    }
}

void DrawTableMarker(TCanvas& c, TRect r, bool vertical, TTableMarkerKind kind, bool flat,
                     TColor background, TColor foreground) {
    c.Brush.Style = gui::bsSolid;
    c.Brush.Color = background;
    // With the pen in the background colour no frame shows, and the marker is two pixels narrower
    // on both long sides.
    if (flat) {
        c.Pen.Color = background;
        if (vertical)
            c.Rectangle(r.Left + 2, r.Top, r.Right - 2, r.Bottom);
        else
            c.Rectangle(r.Left, r.Top + 2, r.Right, r.Bottom - 2);
    } else {
        c.Pen.Color = gui::clBlack;
        c.Rectangle(r);
        c.Pen.Color = gui::clWhite;
        if (vertical)
            Line(c, {{r.Right - 2, r.Top + 1}, {r.Left + 1, r.Top + 1}, {r.Left + 1, r.Top + 8}});
        else
            Line(c, {{r.Left + 7, r.Top + 1}, {r.Left + 1, r.Top + 1}, {r.Left + 1, r.Bottom - 2}});
    }
    c.Pen.Color = foreground;
    if (kind == tmBorder) {
        // A grip of dots.
        if (vertical) {
            // Every second pixel in three rows, three pixels clear of both ends; a marker six
            // pixels long or shorter gets no dots. The offsets 2, 4 and 6 are centred in a marker
            // nine pixels thick.
            for (int32_t x = r.Left + 3; x < r.Right - 3; x += 2)
                for (int32_t dy : {2, 4, 6})
                    c.SetPixel(x, r.Top + dy, foreground);
        } else {
            for (int32_t y = r.Top + 3; y < r.Bottom - 3; y += 2)
                for (int32_t dx : {2, 4, 6})
                    c.SetPixel(r.Left + dx, y, foreground);
        }
        return;
    }
    // Two brackets facing each other.
    if (vertical) {
        // Both feet of a bracket end level although the coordinates differ: the path starts on Top
        // + 2, which is painted, and stops at Top + 1, which is not.
        const int32_t x1 = r.Left + 5, x2 = r.Right - 6;
        Line(c, {{x1, r.Top + 2}, {x1, r.Top + 3}, {x2, r.Top + 3}, {x2, r.Top + 1}});
        Line(c, {{x1, r.Top + 6}, {x1, r.Top + 5}, {x2, r.Top + 5}, {x2, r.Top + 7}});
    } else {
        const int32_t y1 = r.Top + 5, y2 = r.Bottom - 6;
        Line(c, {{r.Left + 2, y1}, {r.Left + 3, y1}, {r.Left + 3, y2}, {r.Left + 1, y2}});
        Line(c, {{r.Left + 6, y1}, {r.Left + 5, y1}, {r.Left + 5, y2}, {r.Left + 7, y2}});
    }
}

void DrawSunkenEdge(TCanvas& c, TRect r) {
    Ring(c, r, gui::clBtnShadow, gui::clBtnHighlight);
    Ring(c, Shrunk(r), gui::cl3DDkShadow, gui::cl3DLight);
}

void DrawEtchedEdge(TCanvas& c, TRect r) {
    Ring(c, r, gui::clBtnShadow, gui::clBtnHighlight);
    // The inner ring swaps the colours of the outer one, which gives a groove; the sunken edge
    // keeps the dark side at the top left in both rings.
    Ring(c, Shrunk(r), gui::clBtnHighlight, gui::clBtnShadow);
}

} // namespace ruler
