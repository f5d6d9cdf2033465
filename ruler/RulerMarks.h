// All the ruler's artwork as vector drawing: tab glyphs, indent markers and
// list-level buttons, table border, column and row markers, and the sunken
// and etched edges of the page band. Coordinates are the top-left corner of
// a mark in client pixels; lines leave out their last point.
#pragma once

#include "ruler/RulerTypes.h"

namespace gui {
class TCanvas;
}

namespace ruler {

void DrawTabGlyph(gui::TCanvas& c, TTabAlign align, int32_t x, int32_t y);

struct TMarkerStyle {
    bool Highlight = true;
    bool Shadow = false;
    bool Ghost = false;
};
void DrawMarkerGraphic(gui::TCanvas& c, TMarkerGraphic kind, int32_t x, int32_t y,
                       TMarkerStyle style);

enum TTableMarkerKind { tmBorder, tmSeparator };
void DrawTableMarker(gui::TCanvas& c, TRect r, bool vertical, TTableMarkerKind kind, bool flat,
                     TColor background, TColor foreground);

// Edges around a rectangle: sunken (both borders sunk) and etched.
void DrawSunkenEdge(gui::TCanvas& c, TRect r);
void DrawEtchedEdge(gui::TCanvas& c, TRect r);

} // namespace ruler
