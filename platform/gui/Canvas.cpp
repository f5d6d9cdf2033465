/*
 * Draws shapes, images and clip changes by handing them to a Qt painter, which is opened on the
 * device at the first call that needs it. Pen and Brush are plain values: shape methods copy them
 * into the painter just before drawing, so changing a field costs nothing and takes effect at the
 * next shape. Clip, origin, scale and saved states live in the painter and go when the canvas's
 * own painter is released, while font, pen, brush and PenPos stay with the canvas. Coordinates are
 * logical; code that reads image pixels directly must map them through the painter's transform
 * first.
 */
#include "Canvas.h"

#include "platform/gui/Graphic.h"
#include "platform/gui/Screen.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <algorithm>

namespace gui {

RTL_DEFINE_CLASS(TPen, rtl::TPersistent);

void TPen::Assign(const rtl::TPersistent& Source) {
    if (auto* pen = dynamic_cast<const TPen*>(&Source)) {
        Color = pen->Color;
        Width = pen->Width;
        Style = pen->Style;
    } else {
        TPersistent::Assign(Source);
    }
}

RTL_DEFINE_CLASS(TBrush, rtl::TPersistent);

void TBrush::Assign(const rtl::TPersistent& Source) {
    if (auto* brush = dynamic_cast<const TBrush*>(&Source)) {
        Color = brush->Color;
        Style = brush->Style;
    } else {
        TPersistent::Assign(Source);
    }
}

namespace {
QRect ToQRect(const TRect& r) {
    return QRect(r.Left, r.Top, r.Width(), r.Height());
}
} // namespace

// ownPainter is set only for a painter the canvas opened; painter is the one in use, owned or
// borrowed. image is the device seen as a QImage, or null when it is something else, and pixel
// reading and CopyRect depend on it.
struct TCanvas::TQtSide {
    std::unique_ptr<QPainter> ownPainter;
    QPainter* painter = nullptr;
    QPaintDevice* device = nullptr;
    QImage* image = nullptr;
};

TCanvas::TCanvas(QPaintDevice* device)
    : qt_(std::make_unique<TQtSide>()), ppiX_(ScreenPixelsPerInch()), ppiY_(ppiX_) {
    Font.SetPixelsPerInch(ppiY_);
    SetDevice(device);
}

// The painter is borrowed: ownPainter stays null, so ReleasePainter and the destructor leave it
// open for whoever began it.
TCanvas::TCanvas(QPainter& painter)
    : qt_(std::make_unique<TQtSide>()), ppiX_(ScreenPixelsPerInch()), ppiY_(ppiX_) {
    Font.SetPixelsPerInch(ppiY_);
    qt_->painter = &painter;
    qt_->device = painter.device();
    qt_->image = dynamic_cast<QImage*>(qt_->device);
}

// Ending an open painter touches its device, so the device must still exist when the canvas is
// destroyed.
TCanvas::~TCanvas() {
    ReleasePainter();
}

// Both values must be positive, or the call changes nothing. Only the vertical resolution sizes
// the font.
void TCanvas::SetPixelsPerInch(int32_t x, int32_t y) {
    if (x > 0 && y > 0) {
        ppiX_ = x;
        ppiY_ = y;
        Font.SetPixelsPerInch(y);
    }
}

QImage* TCanvas::Image() const {
    return qt_->image;
}

bool TCanvas::Painting() const {
    return qt_->ownPainter != nullptr;
}

void TCanvas::ReleasePainter() {
    if (qt_->ownPainter) {
        qt_->ownPainter->end();
        qt_->ownPainter.reset();
        qt_->painter = nullptr;
        // The saved states went with the painter, so levels handed out by SaveDC before this no
        // longer mean anything.
        saveLevel_ = 0;
    }
}

void TCanvas::SetDevice(QPaintDevice* device) {
    // The old painter has to end while qt_ still describes the device it was begun on.
    ReleasePainter();
    qt_->device = device;
    qt_->image = dynamic_cast<QImage*>(device);
}

void TCanvas::ResetState() {
    ReleasePainter();
    Font.Assign(TFont());
    Pen.Assign(TPen());
    Brush.Assign(TBrush());
    PenPos = TPoint();
    textAlign_ = TA_LEFT | TA_TOP;
    charExtra_ = 0;
    ppiX_ = ScreenPixelsPerInch();
    ppiY_ = ppiX_;
    Font.SetPixelsPerInch(ppiY_);
}

QPaintDevice* TCanvas::Device() const {
    return qt_->device;
}

// Opening lazily lets a canvas that only measures text do without a device. Antialiasing of shapes
// is off to keep edges on whole pixels.
QPainter& TCanvas::Painter() {
    if (!qt_->painter) {
        qt_->ownPainter = std::make_unique<QPainter>(qt_->device);
        qt_->painter = qt_->ownPainter.get();
        qt_->painter->setRenderHint(QPainter::Antialiasing, false);
        qt_->painter->setRenderHint(QPainter::TextAntialiasing, true);
    }
    return *qt_->painter;
}

void TCanvas::ApplyPen() {
    QPainter& p = Painter();
    if (Pen.Style == psClear) {
        p.setPen(Qt::NoPen);
        return;
    }
    // Indexed by TPenStyle, so the entries must follow that enum's order. psInsideFrame is a solid
    // line here; its inward placement is handled in Rectangle.
    static const Qt::PenStyle styles[] = {Qt::SolidLine,   Qt::DashLine,       Qt::DotLine,
                                          Qt::DashDotLine, Qt::DashDotDotLine, Qt::NoPen,
                                          Qt::SolidLine};
    QPen pen(ToQColor(Pen.Color));
    // Qt takes width 0 as a cosmetic pen that ignores scaling, so the width is raised to at least
    // 1.
    pen.setWidth(std::max(Pen.Width, 1));
    pen.setStyle(styles[Pen.Style]);
    pen.setCapStyle(Pen.Width > 1 ? Qt::RoundCap : Qt::FlatCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
}

void TCanvas::ApplyBrush() {
    QPainter& p = Painter();
    // Indexed by TBrushStyle and must keep its order.
    static const Qt::BrushStyle styles[] = {Qt::SolidPattern, Qt::NoBrush,         Qt::HorPattern,
                                            Qt::VerPattern,   Qt::FDiagPattern,    Qt::BDiagPattern,
                                            Qt::CrossPattern, Qt::DiagCrossPattern};
    if (Brush.Style == bsClear || Brush.Color == clNone)
        p.setBrush(Qt::NoBrush);
    else
        p.setBrush(QBrush(ToQColor(Brush.Color), styles[Brush.Style]));
}

void TCanvas::MoveTo(int32_t x, int32_t y) {
    PenPos = {x, y};
}

void TCanvas::LineTo(int32_t x, int32_t y) {
    TPoint from = PenPos;
    // The position moves before the early return, so a clear pen still advances it for the next
    // LineTo.
    PenPos = {x, y};
    if (Pen.Style == psClear || (from.X == x && from.Y == y)) return;
    ApplyPen(); // a flat cap leaves out the last point, as the platform does
    Painter().drawLine(QPoint(from.X, from.Y), QPoint(x, y));
}

void TCanvas::Polyline(const std::vector<TPoint>& points) {
    if (points.empty()) return;
    MoveTo(points[0].X, points[0].Y);
    for (size_t i = 1; i < points.size(); ++i)
        LineTo(points[i].X, points[i].Y);
}

void TCanvas::Polygon(const std::vector<TPoint>& points) {
    if (points.size() < 2) return;
    ApplyPen();
    ApplyBrush();
    QPolygon polygon;
    for (const TPoint& pt : points)
        polygon << QPoint(pt.X, pt.Y);
    Painter().drawPolygon(polygon, Qt::OddEvenFill);
}

// All polygons go into one path so that the fill rule works across them: a square inside another
// leaves a hole when alternating, but is filled by the winding rule if both run the same way
// round.
void TCanvas::PolyPolygon(const std::vector<std::vector<TPoint>>& polygons, bool winding) {
    QPainterPath path;
    path.setFillRule(winding ? Qt::WindingFill : Qt::OddEvenFill);
    for (const std::vector<TPoint>& points : polygons) {
        if (points.size() < 2) continue;
        QPolygonF polygon;
        for (const TPoint& pt : points)
            polygon << QPointF(pt.X, pt.Y);
        path.addPolygon(polygon);
        // addPolygon leaves the outline open; without closing it the pen would miss the edge from
        // last point to first.
        path.closeSubpath();
    }
    ApplyPen();
    ApplyBrush();
    Painter().drawPath(path);
}

void TCanvas::Rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (right - left < 1 || bottom - top < 1) return;
    if (Pen.Style == psInsideFrame && Pen.Width > 1) {
        // A wide inside-frame pen stays within the rectangle.
        const int32_t w = std::min({Pen.Width, (right - left + 1) / 2, (bottom - top + 1) / 2});
        ApplyBrush();
        QPainter& p = Painter();
        if (p.brush().style() != Qt::NoBrush)
            p.fillRect(QRect(left + w, top + w, right - left - 2 * w, bottom - top - 2 * w),
                       p.brush());
        const QColor c = ToQColor(Pen.Color);
        p.fillRect(QRect(left, top, right - left, w), c);
        p.fillRect(QRect(left, bottom - w, right - left, w), c);
        p.fillRect(QRect(left, top, w, bottom - top), c);
        p.fillRect(QRect(right - w, top, w, bottom - top), c);
        return;
    }
    ApplyPen();
    ApplyBrush();
    // With a pen the outline covers left..right-1; without one the fill is a
    // pixel smaller, as the platform draws it.
    Painter().drawRect(QRect(left, top, right - left - 1, bottom - top - 1));
}

void TCanvas::Ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (right - left < 1 || bottom - top < 1) return;
    ApplyPen();
    ApplyBrush();
    // Qt's outline reaches one pixel beyond the given size, hence the minus 1: left 0 and right 10
    // give a width of 9, and a one-pixel pen touches columns 0 to 9.
    Painter().drawEllipse(QRect(left, top, right - left - 1, bottom - top - 1));
}

void TCanvas::FillRect(const TRect& r) {
    if (r.IsEmpty() || Brush.Style == bsClear || Brush.Color == clNone) return;
    ApplyBrush();
    Painter().fillRect(ToQRect(r), Painter().brush());
}

// The frame takes the brush's colour and ignores its style, so it is drawn even with bsClear; the
// pen plays no part.
void TCanvas::FrameRect(const TRect& r) {
    if (r.IsEmpty() || Brush.Color == clNone) return;
    QColor c = ToQColor(Brush.Color);
    QPainter& p = Painter();
    p.fillRect(QRect(r.Left, r.Top, r.Width(), 1), c);
    p.fillRect(QRect(r.Left, r.Bottom - 1, r.Width(), 1), c);
    p.fillRect(QRect(r.Left, r.Top, 1, r.Height()), c);
    p.fillRect(QRect(r.Right - 1, r.Top, 1, r.Height()), c);
}

TColor TCanvas::GetPixel(int32_t x, int32_t y) const {
    const QImage* image = qt_->image;
    if (!image) return clNone;
    // The image is indexed in device pixels: with the origin at (10, 5), logical point (2, 3)
    // reads pixel (12, 8). Points outside the image answer clNone.
    QPoint d = qt_->painter ? qt_->painter->transform().map(QPoint(x, y)) : QPoint(x, y);
    if (!image->valid(d)) return clNone;
    return FromQColor(QColor::fromRgba(image->pixel(d)));
}

void TCanvas::SetPixel(int32_t x, int32_t y, TColor color) {
    Painter().fillRect(QRect(x, y, 1, 1), ToQColor(color));
}

void TCanvas::InvertRect(const TRect& r) {
    QPainter& painter = Painter();
    const QPainter::CompositionMode mode = painter.compositionMode();
    // White has every colour bit set, so the exclusive-or turns a channel of 0x20 into 0xDF. The
    // old mode must come back, or later drawing would be combined the same way.
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.fillRect(QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top), Qt::white);
    painter.setCompositionMode(mode);
}

void TCanvas::DrawFocusRect(const TRect& r) {
    if (r.Right - r.Left < 1 || r.Bottom - r.Top < 1) return;
    // The frame's pixels in a checkerboard from its corner, each once.
    QList<QPoint> dots;
    // A pixel listed twice would be inverted back, so the rows take the corners and the columns
    // skip them. A 3 by 3 rectangle gets just its four corners, the offsets with an even sum.
    auto dot = [&](int32_t x, int32_t y) {
        if ((x - r.Left + y - r.Top) % 2 == 0) dots.append(QPoint(x, y));
    };
    for (int32_t x = r.Left; x < r.Right; ++x) {
        dot(x, r.Top);
        if (r.Bottom - 1 > r.Top) dot(x, r.Bottom - 1);
    }
    for (int32_t y = r.Top + 1; y < r.Bottom - 1; ++y) {
        dot(r.Left, y);
        if (r.Right - 1 > r.Left) dot(r.Right - 1, y);
    }
    QPainter& painter = Painter();
    painter.save();
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.setPen(QPen(Qt::white, 0));
    painter.drawPoints(dots.constData(), static_cast<int>(dots.size()));
    painter.restore();
}

void TCanvas::Draw(int32_t x, int32_t y, const TGraphic& graphic) {
    graphic.Draw(*this, Bounds(x, y, graphic.GetWidth(), graphic.GetHeight()));
}

void TCanvas::StretchDraw(const TRect& r, const TGraphic& graphic) {
    graphic.Draw(*this, r);
}

void TCanvas::DrawImage(const TRect& dest, const QImage& image) {
    if (dest.IsEmpty() || image.isNull()) return;
    Painter().drawImage(ToQRect(dest), image);
}

void TCanvas::CopyRect(const TRect& dest, const TCanvas& source, const TRect& sourceRect) {
    const TQtSide& other = *source.qt_;
    if (!other.image || dest.IsEmpty() || sourceRect.IsEmpty()) return;
    QRect from = ToQRect(sourceRect);
    // sourceRect is in the source canvas's logical units, while its image is read in device
    // pixels.
    if (other.painter) from = other.painter->transform().mapRect(from);
    Painter().drawImage(ToQRect(dest), *other.image, from);
}

int TCanvas::SaveDC() {
    Painter().save();
    return ++saveLevel_;
}

void TCanvas::RestoreDC(int level) {
    // At level 3, -1 gives target 2 and undoes one save; level 2 gives target 1 and undoes two,
    // back to the state before the SaveDC that answered 2. The loop stops at 0, so saves made
    // outside this canvas are not popped.
    int target = level < 0 ? saveLevel_ + level : level - 1;
    while (saveLevel_ > std::max(target, 0)) {
        Painter().restore();
        --saveLevel_;
    }
}

void TCanvas::IntersectClipRect(const TRect& r) {
    QPainter& p = Painter();
    p.setClipRect(ToQRect(r), p.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
}

void TCanvas::ExcludeClipRect(const TRect& r) {
    QPainter& p = Painter();
    // With no clip there is nothing to subtract from, so the whole device, in logical units,
    // stands in for it.
    QRegion region = p.hasClipping() ? p.clipRegion() : QRegion(ToQRect(ClipRect()));
    p.setClipRegion(region.subtracted(QRegion(ToQRect(r))));
}

void TCanvas::RemoveClip() {
    Painter().setClipping(false);
}

TRect TCanvas::ClipRect() const {
    QRect r;
    const QPainter* painter = qt_->painter;
    const QPaintDevice* device = qt_->device;
    if (painter && painter->hasClipping()) {
        r = painter->clipBoundingRect().toAlignedRect();
    } else {
        r = QRect(0, 0, device ? device->width() : 0, device ? device->height() : 0);
        // The device's bounds are turned back into logical units: origin (10, 10) on a 100 by 100
        // device gives -10, -10, 90, 90.
        if (painter) r = painter->transform().inverted().mapRect(r);
    }
    // QRect's right() and bottom() name the last pixel inside, whereas TRect excludes its far
    // edges, so these are computed from the size.
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

TPoint TCanvas::GetViewportOrg() const {
    if (!qt_->painter) return {};
    QTransform t = qt_->painter->transform();
    return {static_cast<int32_t>(t.dx()), static_cast<int32_t>(t.dy())};
}

// Replaces the origin rather than adding to it, and carries over the scale; any rotation or shear
// is dropped.
void TCanvas::SetViewportOrg(TPoint origin) {
    const QTransform t = Painter().transform();
    Painter().setTransform(QTransform(t.m11(), 0, 0, t.m22(), origin.X, origin.Y));
}

void TCanvas::SetViewportScale(double sx, double sy) {
    const QTransform t = Painter().transform();
    Painter().setTransform(QTransform(sx, 0, 0, sy, t.dx(), t.dy()));
}

// The shift is in device pixels and is not multiplied by the scale, since the origin is added
// after scaling.
void TCanvas::MoveViewportOrg(int32_t dx, int32_t dy) {
    TPoint o = GetViewportOrg();
    SetViewportOrg({o.X + dx, o.Y + dy});
}

} // namespace gui
