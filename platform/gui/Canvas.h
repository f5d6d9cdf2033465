// A drawing surface (on an image, or a widget's painter during a paint
// event) with the platform's pen, brush and font objects, pixel
// rules (rectangles exclude their right and bottom edges, lines their last
// point), clip and origin that can be saved and restored, and text output
// and measuring with whole-pixel advances: the extent of a string equals the
// sum of its characters' advances, right-to-left runs are placed in visual
// order, and character spacing is added to every character.
#pragma once

#include "platform/gui/Colors.h"
#include "platform/gui/Font.h"
#include "platform/gui/Types.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

// The Qt side of the canvas (its devices and painter) is only named here:
// the GUI layer, tests and benchmarks include Qt's headers themselves, and
// the engines, built without Qt's include paths, draw through the canvas.
class QImage;
class QPaintDevice;
class QPainter;

namespace gui {

class TGraphic;

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum TBrushStyle {
    bsSolid,
    bsClear,
    bsHorizontal,
    bsVertical,
    bsFDiagonal,
    bsBDiagonal,
    bsCross,
    bsDiagCross
};

class TPen : public rtl::TPersistent {
public:
    RTL_DECLARE_CLASS;
    void Assign(const rtl::TPersistent& Source) override;

    TColor Color = clBlack;
    int32_t Width = 1;
    TPenStyle Style = psSolid;
};

class TBrush : public rtl::TPersistent {
public:
    RTL_DECLARE_CLASS;
    void Assign(const rtl::TPersistent& Source) override;

    TColor Color = clWhite;
    TBrushStyle Style = bsSolid;
};

// Text alignment flags of the canvas (the reference point of text output).
constexpr uint32_t TA_LEFT = 0;
constexpr uint32_t TA_RIGHT = 2;
constexpr uint32_t TA_CENTER = 6;
constexpr uint32_t TA_TOP = 0;
constexpr uint32_t TA_BOTTOM = 8;
constexpr uint32_t TA_BASELINE = 24;
constexpr uint32_t TA_RTLREADING = 256;

// Options of ExtTextOut.
constexpr uint32_t ETO_OPAQUE = 2;
constexpr uint32_t ETO_CLIPPED = 4;

// Flags of GetCharacterPlacement and GetFontLanguageInfo.
constexpr uint32_t GCP_DBCS = 0x0001;
constexpr uint32_t GCP_REORDER = 0x0002;
constexpr uint32_t GCP_USEKERNING = 0x0008;
constexpr uint32_t GCP_GLYPHSHAPE = 0x0010;
constexpr uint32_t GCP_LIGATE = 0x0020;
constexpr uint32_t GCP_DIACRITIC = 0x0100;
constexpr uint32_t GCP_KASHIDA = 0x0400;

// Character classes of a placement.
constexpr uint8_t GCPCLASS_LATIN = 1;
constexpr uint8_t GCPCLASS_RTL = 2; // Hebrew and Arabic

struct TTextMetric {
    int32_t tmHeight = 0;
    int32_t tmAscent = 0;
    int32_t tmDescent = 0;
    int32_t tmInternalLeading = 0;
    int32_t tmExternalLeading = 0;
    int32_t tmAveCharWidth = 0;
    int32_t tmMaxCharWidth = 0;
    int32_t tmWeight = 0;
    int32_t tmOverhang = 0;
    uint8_t tmItalic = 0;
    uint8_t tmUnderlined = 0;
    uint8_t tmStruckOut = 0;
    uint8_t tmCharSet = 0;
};

// Metrics of a scalable font, in pixels at the font's size; positions are
// measured up from the baseline (an underscore below it is negative).
struct TOutlineTextMetric {
    TTextMetric otmTextMetrics;
    uint32_t otmEMSquare = 0;
    int32_t otmAscent = 0;
    int32_t otmDescent = 0;
    uint32_t otmLineGap = 0;
    uint32_t otmsCapEmHeight = 0;
    uint32_t otmsXHeight = 0;
    TPoint otmptSubscriptSize;
    TPoint otmptSubscriptOffset;
    TPoint otmptSuperscriptSize;
    TPoint otmptSuperscriptOffset;
    uint32_t otmsStrikeoutSize = 0;
    int32_t otmsStrikeoutPosition = 0;
    int32_t otmsUnderscoreSize = 0;
    int32_t otmsUnderscorePosition = 0;
};

// Placement of a text: for every character (logical order) its visual
// position, its class and its advance, and the size of the whole text.
struct TCharacterPlacement {
    TSize Size;
    std::vector<int32_t> Order;
    std::vector<uint8_t> Class;
    std::vector<int32_t> Dx;
};

class TCanvas {
public:
    // A canvas with no device, for measuring text at the screen's
    // resolution.
    TCanvas() : TCanvas(static_cast<QPaintDevice*>(nullptr)) {}
    // A canvas that paints on the device with a painter of its own, begun
    // on first use.
    explicit TCanvas(QPaintDevice* device);
    // A canvas on a painter that someone else began and ends (a widget's
    // paint event).
    explicit TCanvas(QPainter& painter);
    ~TCanvas();
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    TFont Font;
    TPen Pen;
    TBrush Brush;

    // The device's resolution (the screen's unless set); fonts of this
    // canvas are sized for it.
    int32_t PixelsPerInchX() const { return ppiX_; }
    int32_t PixelsPerInchY() const { return ppiY_; }
    void SetPixelsPerInch(int32_t x, int32_t y);

    // The image this canvas paints on, when it paints on one.
    QImage* Image() const;
    // Ends the own painter (before its image changes); the next drawing
    // begins a new one with no clip and no origin.
    void ReleasePainter();
    // Whether the own painter is open: drawing then goes on into the
    // device without beginning anew, which an image would notice.
    bool Painting() const;
    // Points the canvas at another device, keeping font, pen and brush.
    void SetDevice(QPaintDevice* device);
    // Back to the state of a new canvas on the same device (default font,
    // pen, brush, resolution and text state; its own painter ended, so no
    // clip or origin), so that a reused canvas measures as a new one.
    void ResetState();

    // Lines and shapes.
    TPoint PenPos;
    void MoveTo(int32_t x, int32_t y);
    void LineTo(int32_t x, int32_t y);
    void Polyline(const std::vector<TPoint>& points);
    void Polygon(const std::vector<TPoint>& points);
    // Closed polygons filled together (by the winding rule, or alternating)
    // and outlined with the pen.
    void PolyPolygon(const std::vector<std::vector<TPoint>>& polygons, bool winding);
    void Rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void Rectangle(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
    void Ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void FillRect(const TRect& r);
    void FrameRect(const TRect& r);
    TColor GetPixel(int32_t x, int32_t y) const;
    void SetPixel(int32_t x, int32_t y, TColor color);
    // Inverts the colours of the pixels in the rectangle (twice restores).
    void InvertRect(const TRect& r);
    // The keyboard-focus mark: a dotted frame just inside r that inverts
    // what it covers, so that drawing it twice takes it away again.
    void DrawFocusRect(const TRect& r);

    // Images and graphics.
    void Draw(int32_t x, int32_t y, const TGraphic& graphic);
    void StretchDraw(const TRect& r, const TGraphic& graphic);
    void DrawImage(const TRect& dest, const QImage& image);
    void CopyRect(const TRect& dest, const TCanvas& source, const TRect& sourceRect);

    // Clip and origin. SaveDC answers the new level; RestoreDC goes back to
    // a level (a negative one counts back from the current level).
    int SaveDC();
    void RestoreDC(int level);
    void IntersectClipRect(const TRect& r);
    void ExcludeClipRect(const TRect& r);
    void RemoveClip();
    TRect ClipRect() const; // the clip's bounds, or the whole device
    TPoint GetViewportOrg() const;
    void SetViewportOrg(TPoint origin);
    void MoveViewportOrg(int32_t dx, int32_t dy);
    // Logical units are scaled by sx and sy before the viewport origin is
    // added (1 and 1 after painting begins).
    void SetViewportScale(double sx, double sy);

    // Text state.
    uint32_t GetTextAlign() const { return textAlign_; }
    void SetTextAlign(uint32_t flags) { textAlign_ = flags; }
    int32_t GetTextCharacterExtra() const { return charExtra_; }
    void SetTextCharacterExtra(int32_t extra) { charExtra_ = extra; }

    // Text output. Text is opaque (its cell filled with the brush) unless
    // the brush is clear; ExtTextOut fills its rectangle with ETO_OPAQUE and
    // clips to it with ETO_CLIPPED, and places characters by `dx` (one
    // advance per character, logical order) when given.
    void TextOut(int32_t x, int32_t y, std::u16string_view text);
    void TextRect(const TRect& r, int32_t x, int32_t y, std::u16string_view text);
    void ExtTextOut(int32_t x, int32_t y, uint32_t options, const TRect* rect,
                    std::u16string_view text, const std::vector<int32_t>* dx = nullptr);
    // Text turned counter-clockwise by an angle in tenths of a degree about
    // its reference point (x, y), as a font with that escapement writes it.
    void RotatedTextOut(int32_t x, int32_t y, int32_t angle, std::u16string_view text);

    // Text measuring with the canvas font and character extra.
    TSize TextExtent(std::u16string_view text);
    int32_t TextWidth(std::u16string_view text) { return TextExtent(text).cx; }
    int32_t TextHeight(std::u16string_view text) { return TextExtent(text).cy; }
    // The advance of every character (logical order).
    std::vector<int32_t> CharacterAdvances(std::u16string_view text);
    // The extent of the text; `extents` (when given) receives the extent of
    // the first i + 1 characters for every i; `fit` (when given) the number
    // of characters whose extent is at most maxExtent.
    TSize GetTextExtentExPoint(std::u16string_view text, int32_t maxExtent, int32_t* fit,
                               std::vector<int32_t>* extents);
    TTextMetric GetTextMetrics();
    // None for fonts without outline metrics.
    std::optional<TOutlineTextMetric> GetOutlineTextMetrics();
    uint32_t GetFontLanguageInfo();
    // Placement with the visual order of right-to-left runs (GCP_REORDER);
    // False when the text cannot be placed.
    bool GetCharacterPlacement(std::u16string_view text, uint32_t flags,
                               TCharacterPlacement& placement);

    QPainter& Painter();

private:
    struct Run;
    QPaintDevice* Device() const;
    std::vector<Run> LayOut(std::u16string_view text, const std::vector<int32_t>* dx);
    void ApplyPen();
    void ApplyBrush();
    void DrawRun(const Run& run, std::u16string_view text, int32_t x, int32_t baseline,
                 bool useAdvances);
    // Draws laid-out runs (placed: at advances the caller gave) and answers
    // x plus their width.
    int32_t OutputRuns(int32_t x, int32_t y, uint32_t options, const TRect* rect,
                       std::u16string_view text, const std::vector<Run>& runs, bool placed);

    // The device and its painter.
    struct TQtSide;
    std::unique_ptr<TQtSide> qt_;
    int32_t ppiX_;
    int32_t ppiY_;
    uint32_t textAlign_ = TA_LEFT | TA_TOP;
    int32_t charExtra_ = 0;
    int saveLevel_ = 0;
};

} // namespace gui
