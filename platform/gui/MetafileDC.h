// The drawing state a metafile's records act on, played onto a canvas:
// pens, brushes and fonts in a table of objects, text and background
// settings, saved states, the clip, paths, and the mapping of logical
// coordinates (world transform, window and viewport, map mode) into the
// destination rectangle. Without a canvas it only keeps the state, so that
// a metafile can be checked without drawing. Every count is bounded: a
// metafile is untrusted input.
#pragma once

#include "platform/gui/Canvas.h"

#include <QImage>
#include <QRegion>
#include <QTransform>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace gui {

// A record the player cannot accept: the metafile is not valid.
class EBadMetafile : public std::exception {};

struct TMetafilePen {
    int32_t Style = 0; // PS_SOLID .. PS_INSIDEFRAME
    double Width = 0;  // logical units; 0 is one pixel
    TColor Color = clBlack;
};
struct TMetafileBrush {
    int32_t Style = 0; // BS_SOLID, BS_NULL, BS_HATCHED, BS_DIBPATTERN
    TColor Color = clWhite;
    int32_t Hatch = 0;
    QImage Pattern;    // the tile of a bitmap brush
    bool Mono = false; // its dark pixels take the text colour, the others the background's
};
struct TMetafileFont {
    TLogFont LogFont;
    std::u16string FaceW; // the face of a wide font record
};
struct TMetafileObject {
    enum TKind { Pen, Brush, Font, Region, Other } Kind = Other;
    TMetafilePen PenValue;
    TMetafileBrush BrushValue;
    TMetafileFont FontValue;
    std::vector<QRectF> RegionRects; // logical rectangles that make the region
};

// Points in logical coordinates; a figure is closed when it is a shape.
struct TFigure {
    std::vector<QPointF> Points;
    bool Closed = false;
};

class TMetafileDC {
public:
    // Canvas may be null (checking only). Dest is the rectangle the
    // picture fills on the canvas.
    TMetafileDC(TCanvas* Canvas, const TRect& Dest);
    ~TMetafileDC();

    bool Drawing() const { return canvas_ != nullptr; }

    // ---- mapping ----
    // Device space (reference pixels, or metafile units) onto the
    // destination: Source is the rectangle of device space it fills.
    void SetDeviceFrame(const QRectF& Source);
    void SetMapMode(int32_t Mode);
    void SetWindowOrg(double X, double Y);
    void SetWindowExt(double X, double Y);
    void SetViewportOrg(double X, double Y);
    void SetViewportExt(double X, double Y);
    void OffsetWindowOrg(double X, double Y);
    void OffsetViewportOrg(double X, double Y);
    void ScaleWindowExt(double XNum, double XDen, double YNum, double YDen);
    void ScaleViewportExt(double XNum, double XDen, double YNum, double YDen);
    void SetWorldTransform(const QTransform& T);
    void ModifyWorldTransform(const QTransform& T, int32_t Mode);
    // Logical units of the fixed map modes per reference pixel.
    void SetReferenceResolution(double PixelsPerMMX, double PixelsPerMMY);
    // When set, the window's rectangle fills the destination (Windows
    // metafiles, which leave the viewport to whoever plays them).
    void SetWindowFillsDest(bool Value) { windowFillsDest_ = Value; }

    // ---- objects ----
    void CreateObject(uint32_t Index, TMetafileObject Object);
    void SelectObject(uint32_t Index);
    void SelectStockObject(uint32_t Stock);
    void DeleteObject(uint32_t Index);
    // Object indexes must stay below the limit.
    void SetObjectLimit(uint32_t Count) { objectLimit_ = Count; }
    bool HasObject(uint32_t Index) const { return objects_.contains(Index); }

    // ---- settings ----
    void SetBkMode(int32_t Mode) { state_.BkMode = Mode; }
    void SetBkColor(TColor C) { state_.BkColor = C; }
    void SetTextColor(TColor C) { state_.TextColor = C; }
    void SetTextAlign(uint32_t A) { state_.TextAlign = A; }
    void SetPolyFillMode(int32_t Mode) { state_.Winding = Mode == 2; }
    void SetCharExtra(int32_t Extra) { state_.CharExtra = Extra; }
    void SaveDC();
    void RestoreDC(int32_t Level);

    // ---- clip (logical rectangles) ----
    void IntersectClipRect(const QRectF& R);
    void ExcludeClipRect(const QRectF& R);
    void ResetClip();
    // Rectangles in device units combined with the clip (1 and, 2 or,
    // 3 exclusive or, 4 difference, 5 copy).
    void SelectClipRects(const std::vector<QRectF>& DeviceRects, int32_t Mode);
    // The region object at Index becomes the clip; any other index takes
    // the clip away.
    void SelectClipRegion(uint32_t Index);
    void OffsetClip(double X, double Y);

    // ---- drawing ----
    void MoveTo(double X, double Y);
    void LineTo(double X, double Y);
    QPointF Position() const { return state_.Position; }
    // Open figures are stroked; closed ones filled, then stroked.
    void Draw(const std::vector<TFigure>& Figures);
    void Rectangle(const QRectF& R);
    void RoundRect(const QRectF& R, double W, double H);
    void Ellipse(const QRectF& R);
    // Kind 0 an arc, 1 a chord, 2 a pie.
    void Arc(const QRectF& R, QPointF Start, QPointF End, int Kind);
    void SetPixel(double X, double Y, TColor C);
    // Bezier points after the start point, in threes.
    static std::vector<QPointF> FlattenBeziers(QPointF Start, const std::vector<QPointF>& Points);

    // Paths: between BeginPath and EndPath the drawing above is collected.
    void BeginPath();
    void EndPath() { inPath_ = false; }
    void CloseFigure();
    void FillPath(bool Fill, bool Stroke);
    void SelectClipPath();

    // Text at a logical point; Dx holds logical advances (or is empty).
    void TextOut(double X, double Y, std::u16string_view Text, const std::vector<int32_t>& Dx,
                 uint32_t Options, const QRectF* Rect);

    // Bitmaps count by their pixels towards the work a metafile may ask
    // for, whether they are drawn or only checked.
    void CountPixels(uint64_t Pixels);
    // A bitmap stretched over a logical rectangle with a raster operation
    // (an empty one, 0 x 0, is the whole picture); without a bitmap the
    // brush fills it (pattern operations).
    void StretchBitmap(const QRectF& Dest, const class TBitmap* Bitmap, const QRect& Source,
                       uint32_t Rop);

private:
    struct TState {
        TMetafilePen Pen;
        TMetafileBrush Brush;
        TMetafileFont Font;
        int32_t BkMode = 2; // opaque
        TColor BkColor = clWhite;
        TColor TextColor = clBlack;
        uint32_t TextAlign = 0;
        bool Winding = false;
        int32_t CharExtra = 0;
        QPointF Position;
        int32_t MapMode = 1;
        QPointF WindowOrg, ViewportOrg;
        QPointF WindowExt{1, 1}, ViewportExt{1, 1};
        bool WindowSet = false;
        QTransform World;
        std::optional<QRegion> Clip; // device pixels of the canvas
    };

    QTransform Mapping() const;
    QTransform DeviceMapping() const; // device space onto the destination
    QPointF Map(QPointF P) const { return Mapping().map(P); }
    double PenPixels() const;
    void ApplyClip();
    void AddFigures(const std::vector<TFigure>& Figures);
    void Count(size_t Points);
    void ApplyPen();
    void ApplyBrush();
    bool PatternBrush() const { return !state_.Brush.Pattern.isNull(); }
    // Fills device polygons with the bitmap brush's tiles.
    void FillPattern(const std::vector<std::vector<TPoint>>& Polygons);
    void ReplaceClip(const QRegion& Region, int32_t Mode);
    // Draws the shape with the canvas when the mapping keeps it upright.
    bool DrawAligned(const QRectF& R, void (TCanvas::*Shape)(int32_t, int32_t, int32_t, int32_t));

    TCanvas* canvas_;
    TRect dest_;
    QRegion baseClip_; // the destination within the caller's clip
    TPen savedPen_;
    TBrush savedBrush_;
    TFont savedFont_;
    uint32_t savedAlign_ = 0;
    int32_t savedExtra_ = 0;
    QRectF frame_;
    double refX_ = 96 / 25.4, refY_ = 96 / 25.4;
    bool windowFillsDest_ = false;
    TState state_;
    std::vector<TState> saved_;
    std::map<uint32_t, TMetafileObject> objects_;
    uint32_t objectLimit_ = 0;
    bool inPath_ = false;
    std::vector<TFigure> path_;
    size_t work_ = 0;
};

} // namespace gui
