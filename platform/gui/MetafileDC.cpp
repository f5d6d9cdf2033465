/*
 * Keeps the drawing state that metafile records set and turns figures, text and bitmaps from
 * logical units into device pixels on a canvas. Figures go through DrawAligned or Draw, which map
 * them and apply the state's pen and brush just before drawing; after BeginPath they gather in
 * path_ until FillPath or SelectClipPath takes them. Clips are held in device pixels, cut to the
 * destination. Without a canvas, calls still keep state and count work against a limit but draw
 * nothing. The constructor borrows the canvas and the destructor puts its settings back, so the
 * canvas must outlive this object.
 */
#include "MetafileDC.h"

#include "platform/gui/Bitmap.h"
#include "platform/rtl/CodePage.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace gui {

namespace {
// Bounds of what one metafile may ask for.
constexpr size_t kMaxSavedStates = 256;
constexpr size_t kMaxWork = size_t{1} << 24; // points, characters and bitmap kilopixels

// These are GDI's own numbers, compared directly with the values the state holds, so they must not
// be renumbered.
constexpr int32_t PS_NULL = 5;
constexpr int32_t BS_NULL = 1;
constexpr int32_t BS_HATCHED = 2;
constexpr int32_t MM_TEXT = 1, MM_ISOTROPIC = 7, MM_ANISOTROPIC = 8;
constexpr uint32_t TA_UPDATECP = 1;

// GDI raster operation codes. Plain source copy has no name here because StretchBitmap treats an
// unlisted code with a bitmap as a copy.
constexpr uint32_t SRCAND = 0x008800C6, SRCPAINT = 0x00EE0086, SRCINVERT = 0x00660046,
                   PATCOPY = 0x00F00021, BLACKNESS = 0x00000042, WHITENESS = 0x00FF0062;

// Device pixels far beyond any canvas are kept at a distance that cannot
// overflow.
constexpr double kFar = 1e7;
// Clamps before rounding, as a double outside the range of int32_t cannot be converted. The limit
// of ten million also leaves room to add or subtract two results.
TPoint Pixel(QPointF p) {
    return {static_cast<int32_t>(std::lround(std::clamp(p.x(), -kFar, kFar))),
            static_cast<int32_t>(std::lround(std::clamp(p.y(), -kFar, kFar)))};
}

// The largest glyph drawn, in device pixels: a letter of it fills a page.
constexpr double kMaxGlyphPixels = 4096;

// Normalised first, so a rectangle with negative width or height keeps its area when cut to the
// far limits.
QRect PixelRect(const QRectF& r) {
    const QRectF far(-kFar, -kFar, 2 * kFar, 2 * kFar);
    return r.normalized().intersected(far).toRect();
}

// The ellipse inscribed in R from angle a0 to a1 (counter-clockwise as
// seen, in radians) as points.
std::vector<QPointF> EllipsePoints(const QRectF& r, double a0, double a1, int segments) {
    std::vector<QPointF> points;
    const QPointF c = r.center();
    const double a = r.width() / 2, b = r.height() / 2;
    // Both ends are included, so n segments give n + 1 points; over a full turn the last point
    // falls on the first.
    for (int i = 0; i <= segments; ++i) {
        const double t = a0 + (a1 - a0) * i / segments;
        // The sine is subtracted because y grows downwards, which makes growing angles run
        // counter-clockwise on screen.
        points.emplace_back(c.x() + a * std::cos(t), c.y() - b * std::sin(t));
    }
    return points;
}

// The angle is the ellipse's parameter, not the angle seen from the centre, so that EllipsePoints
// can use it. With radii 100 and 50, a point 100 right of and 50 above the centre gives 45
// degrees, though it is seen at about 27.
double AngleOf(const QRectF& r, QPointF p) {
    const QPointF c = r.center();
    // The tiny minimum keeps a flat ellipse from dividing by zero.
    const double a = std::max(r.width() / 2, 1e-9), b = std::max(r.height() / 2, 1e-9);
    return std::atan2(-(p.y() - c.y()) / b, (p.x() - c.x()) / a);
}
} // namespace

TMetafileDC::TMetafileDC(TCanvas* Canvas, const TRect& Dest)
    : canvas_(Canvas), dest_(Dest), frame_(Dest.Left, Dest.Top, Dest.Width(), Dest.Height()) {
    if (!canvas_) return;
    // The caller's pen, brush, font and text settings come back at the end.
    savedPen_.Assign(canvas_->Pen);
    savedBrush_.Assign(canvas_->Brush);
    savedFont_.Assign(canvas_->Font);
    savedAlign_ = canvas_->GetTextAlign();
    savedExtra_ = canvas_->GetTextCharacterExtra();
    canvas_->SaveDC();
    QPainter& p = canvas_->Painter();
    const QRegion dest(Dest.Left, Dest.Top, Dest.Width(), Dest.Height());
    // Taken once, from the clip the caller had set, cut to the destination. ApplyClip intersects
    // with it each time, so no clip record can open up area outside it.
    baseClip_ = p.hasClipping() ? p.clipRegion().intersected(dest) : dest;
    ApplyClip();
}

TMetafileDC::~TMetafileDC() {
    if (!canvas_) return;
    // Pairs with the SaveDC in the constructor; the saved objects and text settings are then put
    // back over whatever the records chose.
    canvas_->RestoreDC(-1);
    canvas_->Pen.Assign(savedPen_);
    canvas_->Brush.Assign(savedBrush_);
    canvas_->Font.Assign(savedFont_);
    canvas_->SetTextAlign(savedAlign_);
    canvas_->SetTextCharacterExtra(savedExtra_);
}

// ---- mapping ----

void TMetafileDC::SetDeviceFrame(const QRectF& Source) {
    // A zero side is refused because DeviceMapping divides by both.
    if (Source.width() != 0 && Source.height() != 0) frame_ = Source;
}

void TMetafileDC::SetMapMode(int32_t Mode) {
    state_.MapMode = Mode;
}
void TMetafileDC::SetWindowOrg(double X, double Y) {
    state_.WindowOrg = {X, Y};
}
void TMetafileDC::SetWindowExt(double X, double Y) {
    // Mapping divides by the window extent, so a zero on either axis leaves the old extent in
    // place.
    if (X == 0 || Y == 0) return;
    state_.WindowExt = {X, Y};
    // Tells Mapping that the records gave a window of their own, which matters when the window is
    // to fill the destination.
    state_.WindowSet = true;
}
void TMetafileDC::SetViewportOrg(double X, double Y) {
    state_.ViewportOrg = {X, Y};
}
void TMetafileDC::SetViewportExt(double X, double Y) {
    if (X != 0 && Y != 0) state_.ViewportExt = {X, Y};
}
void TMetafileDC::OffsetWindowOrg(double X, double Y) {
    state_.WindowOrg += QPointF(X, Y);
}
void TMetafileDC::OffsetViewportOrg(double X, double Y) {
    state_.ViewportOrg += QPointF(X, Y);
}
// Goes through SetWindowExt, so a product of zero is ignored there. An extent of 1000 scaled by 1
// over 2 becomes 500.
void TMetafileDC::ScaleWindowExt(double XNum, double XDen, double YNum, double YDen) {
    if (XDen != 0 && YDen != 0)
        SetWindowExt(state_.WindowExt.x() * XNum / XDen, state_.WindowExt.y() * YNum / YDen);
}
void TMetafileDC::ScaleViewportExt(double XNum, double XDen, double YNum, double YDen) {
    if (XDen != 0 && YDen != 0)
        SetViewportExt(state_.ViewportExt.x() * XNum / XDen, state_.ViewportExt.y() * YNum / YDen);
}
void TMetafileDC::SetWorldTransform(const QTransform& T) {
    // TextOut maps its end point back through the inverse, so a transform that has none is
    // dropped.
    if (T.isInvertible()) state_.World = T;
}
void TMetafileDC::ModifyWorldTransform(const QTransform& T, int32_t Mode) {
    // 1 identity, 2 left-multiply, 3 right-multiply, 4 set.
    QTransform world = Mode == 1   ? QTransform()
                       : Mode == 2 ? T * state_.World
                       : Mode == 3 ? state_.World * T
                       : Mode == 4 ? T
                                   : state_.World;
    // An unknown mode leaves the old matrix in place, and a product that cannot be inverted is
    // dropped like one set directly.
    if (world.isInvertible()) state_.World = world;
}
void TMetafileDC::SetReferenceResolution(double PixelsPerMMX, double PixelsPerMMY) {
    if (PixelsPerMMX > 0 && PixelsPerMMY > 0) {
        refX_ = PixelsPerMMX;
        refY_ = PixelsPerMMY;
    }
}

// Builds the matrix from logical units to canvas pixels: world transform first, then window and
// viewport, then the frame onto the destination. It is computed afresh from the current state, so
// a mapping record takes effect on the next drawing call but not on points or clips already
// mapped.
QTransform TMetafileDC::Mapping() const {
    const TState& s = state_;
    QTransform page = QTransform::fromTranslate(-s.WindowOrg.x(), -s.WindowOrg.y());
    const QRectF& f = frame_;
    if (windowFillsDest_) {
        // The window is stretched over the whole frame: 2000 units on a frame 100 wide scale by
        // 0.05. With no window given, coordinates are taken as frame units and the origin is
        // ignored.
        if (s.WindowSet)
            page *=
                QTransform::fromScale(f.width() / s.WindowExt.x(), f.height() / s.WindowExt.y()) *
                QTransform::fromTranslate(f.left(), f.top());
        else
            page = QTransform();
    } else {
        double sx = 1, sy = 1;
        switch (s.MapMode) {
        case MM_TEXT:
            break;
        case MM_ISOTROPIC:
        case MM_ANISOTROPIC:
            sx = s.ViewportExt.x() / s.WindowExt.x();
            sy = s.ViewportExt.y() / s.WindowExt.y();
            // Isotropic mapping takes the smaller scale for both axes and keeps each sign: 2 and
            // -0.5 become 0.5 and -0.5, so a flipped axis stays flipped.
            if (s.MapMode == MM_ISOTROPIC) {
                const double m = std::min(std::abs(sx), std::abs(sy));
                sx = std::copysign(m, sx);
                sy = std::copysign(m, sy);
            }
            break;
        default: {
            // Fixed units, y growing upwards: tenths and hundredths of a
            // millimetre, hundredths and thousandths of an inch, twips.
            static const double kUnitsPerMM[] = {10, 100, 100 / 25.4, 1000 / 25.4, 1440 / 25.4};
            // Modes 2 to 6 index the table, and the clamp keeps an unknown mode inside it. In mode
            // 2, at 4 pixels per millimetre, one unit is 4 / 10 = 0.4 pixels.
            const int i = std::clamp(s.MapMode, 2, 6) - 2;
            sx = refX_ / kUnitsPerMM[i];
            sy = -refY_ / kUnitsPerMM[i];
        }
        }
        page *= QTransform::fromScale(sx, sy) *
                QTransform::fromTranslate(s.ViewportOrg.x(), s.ViewportOrg.y());
    }
    // Qt applies the left factor of a product first, so changing this order would change the
    // picture.
    return s.World * page * DeviceMapping();
}

// Moves the frame's corner to zero, scales the frame to the destination's size and moves it to the
// destination's corner. SelectClipRects uses this part alone, as its rectangles are already in
// device units.
QTransform TMetafileDC::DeviceMapping() const {
    const QRectF& f = frame_;
    return QTransform::fromTranslate(-f.left(), -f.top()) *
           QTransform::fromScale(dest_.Width() / f.width(), dest_.Height() / f.height()) *
           QTransform::fromTranslate(dest_.Left, dest_.Top);
}

// The root of the determinant is the mean scale of both axes, and rotation does not affect it.
// Scales of 2 and 8 give 4, so a pen of width 3 is 12 pixels wide. Zero or negative widths mean
// one pixel, and no pen gets thinner than that.
double TMetafileDC::PenPixels() const {
    if (state_.Pen.Width <= 0) return 1;
    const QTransform m = Mapping();
    return std::max(1.0, state_.Pen.Width * std::sqrt(std::abs(m.determinant())));
}

// ---- objects ----

void TMetafileDC::CreateObject(uint32_t Index, TMetafileObject Object) {
    // The limit bounds what the map can hold; an index already in use has its object replaced.
    if (Index >= objectLimit_) throw EBadMetafile();
    objects_[Index] = std::move(Object);
}

// The values are copied into the state, so deleting or replacing the object later does not change
// what is selected. Selecting a region sets the clip instead, and an unknown index changes
// nothing.
void TMetafileDC::SelectObject(uint32_t Index) {
    auto it = objects_.find(Index);
    if (it == objects_.end()) return;
    const TMetafileObject& o = it->second;
    if (o.Kind == TMetafileObject::Pen) state_.Pen = o.PenValue;
    if (o.Kind == TMetafileObject::Brush) state_.Brush = o.BrushValue;
    if (o.Kind == TMetafileObject::Font) state_.Font = o.FontValue;
    if (o.Kind == TMetafileObject::Region) SelectClipRegion(Index);
}

// Indexes 0 to 4 are solid brushes, 5 the empty brush, 6 to 8 pens and 10 to 17 fonts, which all
// become the default font. Other numbers leave the state alone.
void TMetafileDC::SelectStockObject(uint32_t Stock) {
    static const TColor kBrushes[] = {clWhite, 0xC0C0C0, 0x808080, 0x404040, clBlack};
    if (Stock <= 4) state_.Brush = {0, kBrushes[Stock], 0, {}};
    if (Stock == 5) state_.Brush = {BS_NULL, clWhite, 0, {}};
    if (Stock == 6 || Stock == 7) state_.Pen = {0, 0, Stock == 6 ? clWhite : clBlack};
    if (Stock == 8) state_.Pen = {PS_NULL, 0, clBlack};
    if (Stock >= 10 && Stock <= 17) state_.Font = {};
}

void TMetafileDC::DeleteObject(uint32_t Index) {
    objects_.erase(Index);
}

// ---- saved states and the clip ----

void TMetafileDC::SaveDC() {
    // Keeps a metafile that saves without restoring from growing the stack without end.
    if (saved_.size() >= kMaxSavedStates) throw EBadMetafile();
    saved_.push_back(state_);
}

void TMetafileDC::RestoreDC(int32_t Level) {
    // A negative level counts back from the current one; a positive one
    // names the state saved at that depth.
    const int64_t depth = static_cast<int64_t>(saved_.size());
    // With three states saved, -1 gives index 2, the newest, and 1 gives index 0, the oldest.
    // Level 0 gives -1 and is ignored by the range check below.
    const int64_t target = Level < 0 ? depth + Level : static_cast<int64_t>(Level) - 1;
    if (target < 0 || target >= depth) return;
    state_ = saved_[static_cast<size_t>(target)];
    // The restored state is dropped too, along with those saved after it, so a level can be
    // restored only once.
    saved_.resize(static_cast<size_t>(target));
    // The painter keeps its own clip, so the restored one has to be handed to it again.
    ApplyClip();
}

// Must follow each change of state_.Clip, as the painter does not see the state. An unset clip
// means the base clip alone, while a set but empty region lets nothing through.
void TMetafileDC::ApplyClip() {
    if (!canvas_) return;
    canvas_->Painter().setClipRegion(state_.Clip ? baseClip_.intersected(*state_.Clip) : baseClip_);
}

namespace {
QRegion DeviceRect(const QTransform& m, const QRectF& r) {
    return QRegion(PixelRect(m.mapRect(r.normalized())));
}
} // namespace

// The rectangle is turned into pixels at once, so later mapping changes do not move the clip.
// Under a rotation its bounding box is used.
void TMetafileDC::IntersectClipRect(const QRectF& R) {
    const QRegion r = DeviceRect(Mapping(), R);
    state_.Clip = state_.Clip ? state_.Clip->intersected(r) : r;
    ApplyClip();
}

// With no clip set there is nothing to subtract from, so the whole destination stands in for it.
void TMetafileDC::ExcludeClipRect(const QRectF& R) {
    const QRegion all(dest_.Left, dest_.Top, dest_.Width(), dest_.Height());
    state_.Clip = (state_.Clip ? *state_.Clip : all).subtracted(DeviceRect(Mapping(), R));
    ApplyClip();
}

void TMetafileDC::SelectClipRects(const std::vector<QRectF>& DeviceRects, int32_t Mode) {
    Count(DeviceRects.size());
    QRegion region;
    for (const QRectF& r : DeviceRects)
        region += DeviceRect(DeviceMapping(), r);
    ReplaceClip(region, Mode);
}

void TMetafileDC::SelectClipRegion(uint32_t Index) {
    auto it = objects_.find(Index);
    // An index that names no region removes the metafile's clip rather than leaving the last one
    // in force.
    if (it == objects_.end() || it->second.Kind != TMetafileObject::Region) return ResetClip();
    const std::vector<QRectF>& rects = it->second.RegionRects;
    Count(rects.size());
    // Each rectangle maps as a polygon, so that a turned mapping turns the
    // region too.
    const QTransform m = Mapping();
    QRegion region;
    for (const QRectF& r : rects) {
        // Without rotation or shear a mapped rectangle is still a rectangle, so the polygon is not
        // needed.
        if (m.type() <= QTransform::TxScale) {
            region += DeviceRect(m, r);
            continue;
        }
        QPolygon polygon;
        for (const QPointF& p : m.map(QPolygonF(r.normalized())))
            polygon << QPoint(Pixel(p).X, Pixel(p).Y);
        region += QRegion(polygon);
    }
    // Mode 5 is none of the combining modes, so the region replaces the clip.
    ReplaceClip(region, 5);
}

void TMetafileDC::ReplaceClip(const QRegion& region, int32_t Mode) {
    const QRegion current =
        state_.Clip ? *state_.Clip : QRegion(dest_.Left, dest_.Top, dest_.Width(), dest_.Height());
    // And, or, exclusive or, difference; anything else copies.
    state_.Clip = Mode == 1   ? current.intersected(region)
                  : Mode == 2 ? current.united(region)
                  : Mode == 3 ? current.xored(region)
                  : Mode == 4 ? current.subtracted(region)
                              : region;
    ApplyClip();
}

void TMetafileDC::ResetClip() {
    state_.Clip.reset();
    ApplyClip();
}

void TMetafileDC::OffsetClip(double X, double Y) {
    if (!state_.Clip) return;
    const QTransform m = Mapping();
    // Subtracting the mapped origin removes the translation and leaves a pure distance: at a scale
    // of 0.5, an offset of 10 units moves the clip 5 pixels.
    const QPointF d = m.map(QPointF(X, Y)) - m.map(QPointF(0, 0));
    const TPoint shift = Pixel(d);
    state_.Clip->translate(shift.X, shift.Y);
    ApplyClip();
}

// ---- drawing ----

void TMetafileDC::CountPixels(uint64_t Pixels) {
    // Counts whole blocks of 1024 pixels, so a bitmap of 1024 by 1024 costs 1024 units. The
    // minimum keeps the value within size_t and still large enough to pass the limit.
    Count(static_cast<size_t>(std::min<uint64_t>(Pixels / 1024, kMaxWork)));
}

// Adds to one total for the whole picture and gives up once it passes the limit. Callers count
// before the costly part, and also without a canvas, so a checking run meets these counts too.
void TMetafileDC::Count(size_t Points) {
    work_ += Points;
    if (work_ > kMaxWork) throw EBadMetafile();
}

void TMetafileDC::ApplyPen() {
    static const TPenStyle kStyles[] = {psSolid,      psDash,  psDot,  psDashDot,
                                        psDashDotDot, psClear, psSolid};
    TPen& pen = canvas_->Pen;
    // The low four bits hold the line style and the higher ones are dropped. Style 5 is the empty
    // pen, and values above 6 are drawn solid.
    pen.Style = kStyles[std::clamp(state_.Pen.Style & 0xF, 0, 6)];
    pen.Color = state_.Pen.Color;
    pen.Width = static_cast<int32_t>(std::lround(PenPixels()));
}

// Hatch numbers 0 to 5 pick from the table; a hatched brush with another number falls back to a
// solid fill.
void TMetafileDC::ApplyBrush() {
    static const TBrushStyle kHatches[] = {bsHorizontal, bsVertical, bsFDiagonal,
                                           bsBDiagonal,  bsCross,    bsDiagCross};
    TBrush& brush = canvas_->Brush;
    brush.Color = state_.Brush.Color;
    // A bitmap brush fills through FillPattern; the canvas only outlines.
    brush.Style =
        state_.Brush.Style == BS_NULL || PatternBrush() ? bsClear
        : state_.Brush.Style == BS_HATCHED && state_.Brush.Hatch >= 0 && state_.Brush.Hatch <= 5
            ? kHatches[state_.Brush.Hatch]
            : bsSolid;
}

void TMetafileDC::AddFigures(const std::vector<TFigure>& Figures) {
    path_.insert(path_.end(), Figures.begin(), Figures.end());
}

// Common end of the figure methods: counts the points, then either stores the figures in the open
// path or maps and draws them. Open figures are drawn as lines straight away; closed ones are
// collected and drawn together afterwards.
void TMetafileDC::Draw(const std::vector<TFigure>& Figures) {
    size_t points = 0;
    for (const TFigure& f : Figures)
        points += f.Points.size();
    Count(points);
    // Path figures stay in logical units and are mapped only when the path is filled, stroked or
    // made a clip.
    if (inPath_) return AddFigures(Figures);
    if (!canvas_) return;
    const QTransform m = Mapping();
    std::vector<std::vector<TPoint>> closed;
    for (const TFigure& f : Figures) {
        std::vector<TPoint> pixels;
        for (const QPointF& p : f.Points)
            pixels.push_back(Pixel(m.map(p)));
        if (f.Closed)
            closed.push_back(std::move(pixels));
        else {
            ApplyPen();
            canvas_->Polyline(pixels);
        }
    }
    if (closed.empty()) return;
    // The pattern goes down first so that the outline lies over it. The null style is tested as
    // well because FillPath sets it to stroke a path without filling, whatever pattern the brush
    // holds.
    if (PatternBrush() && state_.Brush.Style != BS_NULL) FillPattern(closed);
    ApplyPen();
    ApplyBrush();
    // One call for all closed figures lets the fill rule work across them: under the odd-even
    // rule, a square inside another leaves a hole.
    canvas_->PolyPolygon(closed, state_.Winding);
}

void TMetafileDC::FillPattern(const std::vector<std::vector<TPoint>>& Polygons) {
    QPainterPath path;
    path.setFillRule(state_.Winding ? Qt::WindingFill : Qt::OddEvenFill);
    for (const std::vector<TPoint>& points : Polygons) {
        QPolygonF polygon;
        for (const TPoint& p : points)
            polygon << QPointF(p.X, p.Y);
        path.addPolygon(polygon);
        path.closeSubpath();
    }
    // A copy, so recolouring a monochrome tile leaves the brush's pattern as it was and the next
    // fill can use other text and background colours.
    QImage tile = state_.Brush.Pattern;
    if (state_.Brush.Mono) {
        // Coloured again for every fill, so every fill counts its pixels.
        CountPixels(static_cast<uint64_t>(tile.width()) * tile.height());
        const QRgb dark = ToQColor(state_.TextColor).rgb(), light = ToQColor(state_.BkColor).rgb();
        for (int y = 0; y < tile.height(); ++y)
            for (int x = 0; x < tile.width(); ++x)
                tile.setPixel(x, y, qGray(tile.pixel(x, y)) < 128 ? dark : light);
    }
    // The tiles start at the picture's corner wherever it is drawn.
    QBrush brush(tile);
    brush.setTransform(QTransform::fromTranslate(dest_.Left, dest_.Top));
    canvas_->Painter().fillPath(path, brush);
}

bool TMetafileDC::DrawAligned(const QRectF& R,
                              void (TCanvas::*Shape)(int32_t, int32_t, int32_t, int32_t)) {
    // Without rotation or shear the canvas draws the shape itself, with the
    // platform's pixel rules.
    const QTransform m = Mapping();
    // Inside a path the figure must be recorded, and a pattern needs FillPattern, so both cases
    // are left to the caller's fallback through Draw.
    if (inPath_ || !canvas_ || PatternBrush() || m.m12() != 0 || m.m21() != 0 ||
        m.type() > QTransform::TxScale)
        return false;
    Count(4);
    // The edges are passed as left plus width because QRect's right() is one less: left 10 and
    // width 5 must end at 15, not 14.
    const QRect d = PixelRect(m.mapRect(R));
    ApplyPen();
    ApplyBrush();
    (canvas_->*Shape)(d.left(), d.top(), d.left() + d.width(), d.top() + d.height());
    return true;
}

void TMetafileDC::Rectangle(const QRectF& R) {
    const QRectF r = R.normalized();
    if (!DrawAligned(r, &TCanvas::Rectangle))
        Draw({{{r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()}, true}});
}

namespace {
// Picks the number of segments from the size on the device, so large curves stay smooth and small
// ones cheap. An ellipse of 100 by 60 pixels gets 80; the result stays within 8 to 256.
int Segments(const QTransform& m, const QRectF& r) {
    const QRectF d = m.mapRect(r);
    return static_cast<int>(std::clamp((d.width() + d.height()) / 2, 8.0, 256.0));
}
} // namespace

// Builds the outline from four quarter ellipses; the straight sides come from joining the end of
// one corner to the start of the next. The corner size is limited to the rectangle, so opposite
// corners meet at most and never cross.
void TMetafileDC::RoundRect(const QRectF& R, double W, double H) {
    const QRectF r = R.normalized();
    const double w = std::min(std::abs(W), r.width()), h = std::min(std::abs(H), r.height());
    // A corner ellipse of 20 by 20 pixels has 20 segments, so each quarter gets 20 / 4 + 2 = 7.
    const int n = Segments(Mapping(), QRectF(0, 0, w, h)) / 4 + 2;
    const double pi = std::numbers::pi;
    TFigure f{{}, true};
    auto corner = [&](double x, double y, double a0) {
        for (const QPointF& p : EllipsePoints(QRectF(x, y, w, h), a0, a0 + pi / 2, n))
            f.Points.push_back(p);
    };
    // Corners run counter-clockwise from the top right, matching the direction of EllipsePoints;
    // another order would make the outline cross itself.
    corner(r.right() - w, r.top(), 0);
    corner(r.left(), r.top(), pi / 2);
    corner(r.left(), r.bottom() - h, pi);
    corner(r.right() - w, r.bottom() - h, 3 * pi / 2);
    Draw({f});
}

void TMetafileDC::Ellipse(const QRectF& R) {
    const QRectF r = R.normalized();
    if (!DrawAligned(r, &TCanvas::Ellipse))
        Draw({{EllipsePoints(r, 0, 2 * std::numbers::pi, Segments(Mapping(), r)), true}});
}

// Runs counter-clockwise from the direction of Start to that of End; the two points need not lie
// on the ellipse. Kind 0 leaves the arc open, 2 closes it through the centre as a pie, and other
// values close it with a chord.
void TMetafileDC::Arc(const QRectF& R, QPointF Start, QPointF End, int Kind) {
    const QRectF r = R.normalized();
    const double a0 = AngleOf(r, Start);
    double a1 = AngleOf(r, End);
    // From 90 to 0 degrees becomes 90 to 360. Equal directions give a full ellipse.
    if (a1 <= a0) a1 += 2 * std::numbers::pi;
    TFigure f{EllipsePoints(r, a0, a1, Segments(Mapping(), r)), Kind != 0};
    if (Kind == 2) f.Points.push_back(r.center());
    Draw({f});
}

void TMetafileDC::SetPixel(double X, double Y, TColor C) {
    Count(1);
    if (!canvas_) return;
    const TPoint p = Pixel(Map({X, Y}));
    canvas_->SetPixel(p.X, p.Y, C);
}

// Each group of three points is two controls and an end, and that end starts the next curve. Every
// curve yields 16 points without its start, which the caller must supply. Points left over after
// the last full group are ignored: seven points make two curves, or 32 points.
std::vector<QPointF> TMetafileDC::FlattenBeziers(QPointF Start,
                                                 const std::vector<QPointF>& Points) {
    constexpr int kSteps = 16;
    std::vector<QPointF> out;
    QPointF p0 = Start;
    for (size_t i = 0; i + 2 < Points.size(); i += 3) {
        const QPointF p1 = Points[i], p2 = Points[i + 1], p3 = Points[i + 2];
        for (int s = 1; s <= kSteps; ++s) {
            const double t = static_cast<double>(s) / kSteps, u = 1 - t;
            out.push_back(u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 +
                          t * t * t * p3);
        }
        p0 = p3;
    }
    return out;
}

// Outside a path this only remembers the position; inside one it also starts a new open figure
// there.
void TMetafileDC::MoveTo(double X, double Y) {
    state_.Position = {X, Y};
    if (inPath_) path_.push_back({{state_.Position}, false});
}

void TMetafileDC::LineTo(double X, double Y) {
    const QPointF from = state_.Position;
    state_.Position = {X, Y};
    if (inPath_) {
        Count(1);
        // After a closed figure, or when the path is still empty, the line starts a new figure
        // from the old position instead of extending a finished one.
        if (path_.empty() || path_.back().Closed) path_.push_back({{from}, false});
        path_.back().Points.push_back(state_.Position);
        return;
    }
    Draw({{{from, state_.Position}, false}});
}

void TMetafileDC::BeginPath() {
    inPath_ = true;
    path_.clear();
}

// Only marks the figure; the current position stays, so a following LineTo starts from there.
void TMetafileDC::CloseFigure() {
    if (inPath_ && !path_.empty()) path_.back().Closed = true;
}

void TMetafileDC::FillPath(bool Fill, bool Stroke) {
    // Must be cleared before Draw, which would otherwise put the figures back into the path. The
    // swap also leaves path_ empty for the next one.
    inPath_ = false;
    std::vector<TFigure> figures;
    figures.swap(path_);
    if (!canvas_ || figures.empty()) return;
    // Draw takes pen and brush from the state, so the unwanted one is made null for this call and
    // both are put back afterwards.
    const TMetafilePen pen = state_.Pen;
    const TMetafileBrush brush = state_.Brush;
    if (!Stroke) state_.Pen.Style = PS_NULL;
    if (!Fill) state_.Brush.Style = BS_NULL;
    // Filling closes every figure because Draw fills only closed ones; a path that is only stroked
    // keeps its open ends.
    if (Fill)
        for (TFigure& f : figures)
            f.Closed = true;
    Draw(figures);
    state_.Pen = pen;
    state_.Brush = brush;
}

void TMetafileDC::SelectClipPath() {
    inPath_ = false;
    std::vector<TFigure> figures;
    figures.swap(path_);
    QRegion region;
    // Uses the mapping in force now, not the one at the time the points were added.
    const QTransform m = Mapping();
    for (const TFigure& f : figures) {
        QPolygon polygon;
        for (const QPointF& p : f.Points)
            polygon << QPoint(Pixel(m.map(p)).X, Pixel(m.map(p)).Y);
        region += QRegion(polygon, state_.Winding ? Qt::WindingFill : Qt::OddEvenFill);
    }
    state_.Clip = state_.Clip ? state_.Clip->intersected(region) : region;
    ApplyClip();
}

// ---- text ----

void TMetafileDC::TextOut(double X, double Y, std::u16string_view Text,
                          const std::vector<int32_t>& Dx, uint32_t Options, const QRectF* Rect) {
    Count(Text.size() + 1);
    const bool update = (state_.TextAlign & TA_UPDATECP) != 0;
    const QPointF at = update ? state_.Position : QPointF(X, Y);
    if (!canvas_) return;
    const QTransform m = Mapping();
    // The lengths of the mapped unit vectors give the scale of each axis free of any rotation,
    // which is handled as an angle further down.
    const double sx = std::hypot(m.m11(), m.m12()), sy = std::hypot(m.m21(), m.m22());
    TLogFont lf = state_.Font.LogFont;
    if (!state_.Font.FaceW.empty()) lf.lfFaceName = rtl::UnicodeToAnsi(state_.Font.FaceW);
    if (lf.lfFaceName.empty()) lf.lfFaceName = "Arial";
    // Glyphs far taller or wider than any picture show nothing more, but
    // cost time and memory to make: they stop at kMaxGlyphPixels.
    auto pixels = [](double size) {
        return static_cast<int32_t>(
            std::lround(std::clamp(size, -kMaxGlyphPixels, kMaxGlyphPixels)));
    };
    // A height of zero stands for -12. The sign is kept through scaling, since in a LOGFONT it
    // tells character height from cell height: -12 at a scale of 0.5 becomes -6.
    lf.lfHeight = pixels((lf.lfHeight == 0 ? -12 : lf.lfHeight) * sy);
    lf.lfWidth = pixels(lf.lfWidth * sx);
    // Text that rounds to no height at all draws nothing.
    if (lf.lfHeight == 0) return;
    // Each glyph is as much work as a bitmap of its box.
    const uint64_t side = static_cast<uint64_t>(std::abs(lf.lfHeight));
    // The wider of height and width is used, so a font stretched sideways costs more. It is
    // counted before the canvas is given the font.
    CountPixels(Text.size() * side * std::max<uint64_t>(side, std::abs(lf.lfWidth)));
    canvas_->Font.SetLogFont(lf);
    canvas_->Font.SetColor(state_.TextColor);
    canvas_->Brush.Style = state_.BkMode == 2 ? bsSolid : bsClear;
    canvas_->Brush.Color = state_.BkColor;
    // The flag is taken out because the position is kept in this object's state and moved at the
    // end of this method.
    canvas_->SetTextAlign(state_.TextAlign & ~TA_UPDATECP);
    // The text's extent stays within kFar, so that no sum of its advances
    // the canvas makes can overflow.
    const double extraLimit = kFar / static_cast<double>(std::max<size_t>(Text.size(), 1));
    canvas_->SetTextCharacterExtra(static_cast<int32_t>(
        std::lround(std::clamp(state_.CharExtra * sx, -extraLimit, extraLimit))));
    std::vector<int32_t> dx;
    double sum = 0, rounded = 0;
    for (size_t i = 0; i < Text.size() && !Dx.empty(); ++i) {
        // Whole pixels whose running sum follows the scaled advances; a
        // character past the advances given takes the last one.
        sum = std::clamp(sum + Dx[std::min(i, Dx.size() - 1)] * sx, -kFar, kFar);
        // Rounding against the running total keeps errors from adding up: three advances of 3 at a
        // scale of 0.5 become 2, 1 and 2 pixels, where rounding each alone would give 6 in all.
        dx.push_back(static_cast<int32_t>(std::lround(sum - rounded)));
        rounded += dx.back();
    }
    const TPoint p = Pixel(m.map(at));
    TRect clip;
    if (Rect) {
        const QRect d = PixelRect(m.mapRect(Rect->normalized()));
        clip = {d.left(), d.top(), d.left() + d.width(), d.top() + d.height()};
    }
    // The escapement turns the baseline counter-clockwise on the device,
    // in tenths of a degree, and a turning world transform turns it
    // further; the glyphs turn with it.
    double turn = (lf.lfEscapement % 3600) / 10.0;
    // The direction of the mapped x axis gives the rotation on the device. It is subtracted
    // because the device's y axis points down, while turn counts counter-clockwise.
    if (m.type() >= QTransform::TxRotate) {
        const QPointF axis = m.map(QPointF(1, 0)) - m.map(QPointF(0, 0));
        turn -= std::atan2(axis.y(), axis.x()) * 180 / std::numbers::pi;
    }
    // The remainder treats whole turns in either direction as none, so upright text goes straight
    // to the canvas with its rectangle and options.
    if (std::remainder(turn, 360) == 0) {
        canvas_->ExtTextOut(p.X, p.Y, Options & (ETO_OPAQUE | ETO_CLIPPED), Rect ? &clip : nullptr,
                            Text, Dx.empty() ? nullptr : &dx);
    } else {
        QPainter& painter = canvas_->Painter();
        painter.save();
        // The rectangle stays upright: it is filled and clips as given.
        if (Rect && (Options & ETO_OPAQUE)) canvas_->FillRect(clip);
        if (Rect && (Options & ETO_CLIPPED))
            painter.setClipRect(QRect(clip.Left, clip.Top, clip.Width(), clip.Height()),
                                Qt::IntersectClip);
        // Moving the origin to the anchor before rotating makes the text turn about that point, so
        // it is then drawn at 0, 0. Qt rotates clockwise for positive angles, hence the minus
        // sign.
        painter.translate(p.X, p.Y);
        painter.rotate(-turn);
        canvas_->ExtTextOut(0, 0, 0, nullptr, Text, Dx.empty() ? nullptr : &dx);
        painter.restore();
    }
    if (update) {
        // The next text starts where this one ends along its baseline.
        const double width = Dx.empty() ? canvas_->TextWidth(Text) : sum;
        const double angle = turn * std::numbers::pi / 180;
        // A width of 50 at 90 degrees ends 50 pixels above the start, as y grows downwards.
        const QPointF end = m.map(at) + QPointF(width * std::cos(angle), -width * std::sin(angle));
        // The position is kept in logical units, so the end point goes back through the inverse
        // mapping.
        state_.Position = m.inverted().map(end);
    }
}

// ---- bitmaps ----

void TMetafileDC::StretchBitmap(const QRectF& Dest, const TBitmap* Bitmap, const QRect& Source,
                                uint32_t Rop) {
    Count(1);
    if (!canvas_) return;
    const QTransform m = Mapping();
    // A bitmap drawn to no size at all (a metafile that only wraps a
    // picture, as some writers make them) fills the picture's frame.
    const bool wholeFrame = Bitmap && Dest.width() == 0 && Dest.height() == 0;
    const QRectF mapped =
        wholeFrame ? QRectF(dest_.Left, dest_.Top, dest_.Width(), dest_.Height()) : m.mapRect(Dest);
    const QRect d = PixelRect(mapped);
    const TRect target{d.left(), d.top(), d.left() + d.width(), d.top() + d.height()};
    if (target.IsEmpty()) return;
    QPainter& p = canvas_->Painter();
    // With no bitmap, or with an operation that ignores it, the rectangle is filled with the
    // brush, or with black or white.
    if (!Bitmap || Rop == PATCOPY || Rop == BLACKNESS || Rop == WHITENESS) {
        if (PatternBrush() && Rop != BLACKNESS && Rop != WHITENESS) {
            FillPattern({{{target.Left, target.Top},
                          {target.Right, target.Top},
                          {target.Right, target.Bottom},
                          {target.Left, target.Bottom}}});
            return;
        }
        ApplyBrush();
        // Overrides what ApplyBrush set, so black and white fill solidly even when the selected
        // brush is null or hatched.
        if (Rop == BLACKNESS || Rop == WHITENESS) {
            canvas_->Brush.Style = bsSolid;
            canvas_->Brush.Color = Rop == BLACKNESS ? clBlack : clWhite;
        }
        canvas_->FillRect(target);
        return;
    }
    QImage image = Bitmap->ToImage();
    // An invalid source rectangle means the whole bitmap. A valid one is cut to the image, and
    // nothing is drawn if no part of it is left.
    const QRect source = Source.isValid() ? Source.intersected(image.rect()) : image.rect();
    if (source.isEmpty()) return;
    image = image.copy(source);
    // A destination given right to left or bottom to top mirrors the image.
    const QPointF a = m.map(Dest.topLeft()), b = m.map(Dest.bottomRight());
    // Comparing mapped corners catches a negative size as well as a mapping that flips an axis;
    // when both occur on one axis they cancel out. A left edge at 100 with width -100 maps to 100
    // and 0 at scale 1, so the image is mirrored sideways.
    image = image.mirrored(b.x() < a.x(), b.y() < a.y());
    const QPainter::CompositionMode mode =
        Rop == SRCAND      ? QPainter::RasterOp_SourceAndDestination
        : Rop == SRCPAINT  ? QPainter::RasterOp_SourceOrDestination
        : Rop == SRCINVERT ? QPainter::RasterOp_SourceXorDestination
                           : QPainter::CompositionMode_SourceOver;
    // The painter is shared with the canvas, so the mode is put back; otherwise later drawing
    // would be combined with the picture as well.
    const QPainter::CompositionMode before = p.compositionMode();
    p.setCompositionMode(mode);
    canvas_->DrawImage(target, image);
    p.setCompositionMode(before);
}

} // namespace gui
