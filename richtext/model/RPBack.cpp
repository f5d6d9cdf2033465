// Backgrounds: the colour under the picture and the picture placed by its
// style over any part of an area, and the zigzag of misspelled words.
#include "richtext/model/CRPData.h"
#include "richtext/model/RPFuncs.h"
#include "richtext/model/RPViewServices.h"

#include "platform/gui/Bitmap.h"

#include <algorithm>

namespace richtext {

namespace {

// Paints a background in two layers: a colour passed in by the caller, then the owned picture
// placed by Style. Draw puts the picture straight on the canvas, while DrawPart prepares it in a
// bitmap, scales it to a device and crops it to the part. Both take a part of a larger area, so
// that neighbouring parts fit together for the area-anchored styles. The zigzag under misspelled
// words is separate and shares no state with this. The single-copy test relies on bsCentered and
// the corner styles standing last in the enumeration.
bool IsSingleCopyStyle(TBackgroundStyle Style) {
    return Style >= bsCentered;
}

// A tile count divides by the picture's size, which is never below 1.
int32_t AtLeastOne(int32_t Value) {
    return std::max(Value, 1);
}

} // namespace

void TRPBackground::AssignImage(const gui::TGraphic* Graphic) {
    // Passing the picture already held must stop here, as the reset below would destroy it before
    // it could be copied.
    if (Graphic == image_.get()) return;
    image_.reset();
    if (!Graphic) return;
    std::unique_ptr<rtl::TPersistent> copy = rtl::CreateObject(Graphic->ClassType());
    auto* graphic = dynamic_cast<gui::TGraphic*>(copy.get());
    if (!graphic) return;
    graphic->Assign(*Graphic);
    // Ownership passes on only after Assign, so a copy that throws is still freed; the old picture
    // is gone by then.
    copy.release();
    image_.reset(graphic);
}

// Only bsTiledAndScrolled moves its tiles with the scroll offsets in Draw; the other picture
// styles stay fixed to the area, so shifting pixels already on screen would misplace them.
bool TRPBackground::NeedsFullRedraw() const {
    return image_ && !image_->Empty() && Style != bsNoBitmap && Style != bsTiledAndScrolled;
}

// Not the opposite of HasPicture: with bsTiled and no picture, both are false.
bool TRPBackground::IsEmpty() const {
    return Style == bsNoBitmap && (!image_ || image_->Empty());
}

bool TRPBackground::HasPicture() const {
    return Style != bsNoBitmap && image_ && !image_->Empty();
}

// Tells whether the picture lets colour show, through its transparency or around a single copy.
// Without a picture the answer is false, even though Draw does fill the part then.
bool TRPBackground::NeedsColorFill() const {
    return image_ && !image_->Empty() &&
           (RPIsGraphicTransparent(*image_) || IsSingleCopyStyle(Style));
}

// Eight styles fold into four, so a round trip through SetItemBackStyle loses detail: bsTopLeft
// reads as rpbsCentered and would be set back as bsCentered.
TRPItemBackgroundStyle TRPBackground::GetItemBackStyle() const {
    switch (Style) {
    case bsNoBitmap:
        return rpbsColor;
    case bsStretched:
        return rpbsStretched;
    case bsTiled:
    case bsTiledAndScrolled:
        return rpbsTiled;
    default:
        return rpbsCentered;
    }
}

void TRPBackground::SetItemBackStyle(TRPItemBackgroundStyle Value) {
    // Value is the index, so the entries must follow the order of the item style enumerators, and
    // Value must be one of these four.
    static constexpr TBackgroundStyle styles[] = {bsNoBitmap, bsStretched, bsTiled, bsCentered};
    Style = styles[Value];
}

// All drawing below takes the part's top left corner as 0,0. With Clip the origin is moved there;
// without it, the caller must have set the origin already and must limit the output itself, since
// tiles and pictures may reach past the part.
void TRPBackground::Draw(gui::TCanvas& Canvas, const gui::TRect& Rect, int32_t HScroll,
                         int32_t VScroll, int32_t AreaX, int32_t AreaY, int32_t AreaWidth,
                         int32_t AreaHeight, gui::TColor Color, bool Clip, bool ToPrinter) const {
    int saved = 0;
    if (Clip) {
        saved = Canvas.SaveDC();
        // Clipping comes before the origin moves because Rect is in the caller's coordinates;
        // afterwards its offset would count twice.
        Canvas.IntersectClipRect(Rect);
        Canvas.MoveViewportOrg(Rect.Left, Rect.Top);
    }
    struct Restore {
        gui::TCanvas& canvas;
        int level;
        ~Restore() {
            // Level 0 means that nothing was saved, so the caller's canvas state is left alone.
            if (level) canvas.RestoreDC(level);
        }
    } restore{Canvas, saved};

    // The part in area coordinates.
    const gui::TRect r{Rect.Left - AreaX, Rect.Top - AreaY, Rect.Right - AreaX,
                       Rect.Bottom - AreaY};
    const gui::TGraphic* picture = image_.get();
    const bool hasPicture = picture && !picture->Empty();
    // An opaque picture that is tiled or stretched hides the colour, so the fill is skipped for
    // it.
    if (Color != gui::clNone && (!hasPicture || RPIsGraphicTransparent(*picture) ||
                                 Style == bsNoBitmap || IsSingleCopyStyle(Style))) {
        Canvas.Brush.Style = gui::bsSolid;
        Canvas.Brush.Color = Color;
        Canvas.FillRect({0, 0, r.Width(), r.Height()});
    }
    if (!hasPicture || Style == bsNoBitmap) return;

    const int32_t w = picture->GetWidth(), h = picture->GetHeight();
    auto put = [&](int32_t x, int32_t y) {
        if (ToPrinter)
            RPDrawGraphic(Canvas, x, y, false, *picture, nullptr, -1, -1);
        else
            Canvas.Draw(x, y, *picture);
    };
    const int32_t tw = AtLeastOne(w), th = AtLeastOne(h);
    switch (Style) {
    // The picture takes the size of the whole area, shifted back by the part's offset: a part
    // starting 30 pixels into the area draws it at x = -30 and shows its own slice.
    case bsStretched:
        if (ToPrinter)
            RPDrawGraphic(Canvas, -r.Left, -r.Top, true, *picture, nullptr, AreaWidth, AreaHeight);
        else
            Canvas.StretchDraw(gui::Bounds(-r.Left, -r.Top, AreaWidth, AreaHeight), *picture);
        break;
    case bsTiled:
        // Starts with the tile lying across the part's edge. With tiles 32 wide and a part from 70
        // to 150, columns 2 to 4 land at -6, 26 and 58, which covers all 80 pixels.
        for (int32_t row = r.Top / th; row <= r.Bottom / th; ++row)
            for (int32_t col = r.Left / tw; col <= r.Right / tw; ++col)
                put(col * tw - r.Left, row * th - r.Top);
        break;
    case bsTiledAndScrolled:
        // Scrolling shifts the grid against the area: at HScroll 40, a part at 0 with tiles 32
        // wide starts with column 1 at x = -8.
        for (int32_t row = (r.Top + VScroll) / th; row <= (r.Bottom + VScroll) / th; ++row)
            for (int32_t col = (r.Left + HScroll) / tw; col <= (r.Right + HScroll) / tw; ++col)
                put(col * tw - HScroll - r.Left, row * th - VScroll - r.Top);
        break;
    case bsCentered:
        // For an area 200 wide, a picture 50 wide and a part starting at 60, x is 75 - 60 = 15. A
        // picture larger than the area gets a negative offset and is cut on both sides.
        put((AreaWidth - w) / 2 - r.Left, (AreaHeight - h) / 2 - r.Top);
        break;
    case bsTopLeft:
        put(-r.Left, -r.Top);
        break;
    case bsTopRight:
        put(AreaWidth - w - r.Left, -r.Top);
        break;
    case bsBottomLeft:
        put(-r.Left, AreaHeight - h - r.Top);
        break;
    case bsBottomRight:
        put(AreaWidth - w - r.Left, AreaHeight - h - r.Top);
        break;
    case bsNoBitmap:
        break;
    }
}

// PartRect and AreaRect are in device units, while the picture and its bitmaps are in screen
// pixels; Resolution converts between them. No clip is set here, so put crops overhanging pictures
// itself.
void TRPBackground::DrawPart(gui::TCanvas& Canvas, const gui::TRect& PartRect,
                             const gui::TRect& AreaRect, const TRPScreenDeviceInfo& Resolution,
                             gui::TColor Color, bool GraphicFlag,
                             TRPPrintedBackgroundSource* Document, int32_t BackgroundMode) const {
    const int saved = Canvas.SaveDC();
    struct Restore {
        gui::TCanvas& canvas;
        int level;
        ~Restore() { canvas.RestoreDC(level); }
    } restore{Canvas, saved};
    Canvas.MoveViewportOrg(PartRect.Left, PartRect.Top);
    const int32_t pw = PartRect.Width(), ph = PartRect.Height();
    // The area's corner in the part's coordinates.
    const int32_t ax = AreaRect.Left - PartRect.Left, ay = AreaRect.Top - PartRect.Top;
    const gui::TGraphic* picture = image_.get();
    const bool hasPicture = picture && !picture->Empty();
    // Unlike in Draw, transparency alone asks for no fill, because the bitmap prepared below
    // already has the colour under the picture.
    if (Color != gui::clNone && (!hasPicture || Style == bsNoBitmap || IsSingleCopyStyle(Style))) {
        Canvas.Brush.Style = gui::bsSolid;
        Canvas.Brush.Color = Color;
        Canvas.FillRect({0, 0, pw, ph});
    }
    if (!hasPicture || Style == bsNoBitmap) return;

    // The picture on its colour, at its screen size.
    const int32_t w = AtLeastOne(picture->GetWidth()), h = AtLeastOne(picture->GetHeight());
    const bool seeThrough = Color == gui::clNone && RPIsGraphicTransparent(*picture);
    const bool onPage = seeThrough && Document;
    gui::TBitmap work(w, h);
    if (Color != gui::clNone) {
        work.Canvas().Brush.Style = gui::bsSolid;
        work.Canvas().Brush.Color = Color;
        work.Canvas().FillRect({0, 0, w, h});
    }
    work.Canvas().Draw(0, 0, *picture);
    work.Canvas().ReleasePainter();
    // A transparent picture without a colour goes on what the page shows
    // under the place it is drawn at (part coordinates), or as it is.
    auto laidOnPage = [&](int32_t x, int32_t y) {
        // Done anew for each position, since the page may look different under every tile. Adding
        // the part's corner turns part coordinates into page coordinates.
        Document->DrawBackgroundToBitmap(PartRect.Left + x, PartRect.Top + y, BackgroundMode,
                                         Resolution, work);
        // Stretching to the bitmap's current size serves both the normal w by h bitmap and the one
        // resized for bsStretched.
        work.Canvas().StretchDraw({0, 0, work.GetWidth(), work.GetHeight()}, *picture);
        work.Canvas().ReleasePainter();
    };
    // This is a reference, so what laidOnPage later paints into the work bitmap is what gets
    // drawn.
    const gui::TGraphic& tile = seeThrough && !onPage ? *picture : work;
    const int32_t wd = AtLeastOne(RPScreenToDeviceX(w, Resolution));
    const int32_t hd = AtLeastOne(RPScreenToDeviceY(h, Resolution));

    auto put = [&](int32_t x, int32_t y) {
        if (onPage) laidOnPage(x, y);
        if (x >= 0 && y >= 0 && x + wd <= pw && y + hd <= ph) {
            RPDrawGraphic(Canvas, x, y, GraphicFlag, tile, &Resolution, w, h);
            return;
        }
        // Only the piece inside the part, its overhang taken off in
        // screen pixels.
        const int32_t left = RPDeviceToScreenX(std::max(0, -x), Resolution);
        const int32_t top = RPDeviceToScreenY(std::max(0, -y), Resolution);
        const int32_t right = RPDeviceToScreenX(std::max(0, x + wd - pw), Resolution);
        const int32_t bottom = RPDeviceToScreenY(std::max(0, y + hd - ph), Resolution);
        // If 40 screen pixels make 200 on the device, a tile at 900 in a part 1000 wide overhangs
        // by 100, or 20 screen pixels, leaving a piece 20 wide.
        const int32_t pieceW = w - left - right, pieceH = h - top - bottom;
        // The tile loops run one step too far when the part is an exact multiple of the tile: at
        // width 400 and tiles of 200, the third starts at 400 and has nothing left to draw.
        if (pieceW < 1 || pieceH < 1) return;
        gui::TBitmap piece(pieceW, pieceH);
        piece.Canvas().Draw(-left, -top, tile);
        piece.Canvas().ReleasePainter();
        RPDrawGraphic(Canvas, std::max(x, 0), std::max(y, 0), GraphicFlag, piece, &Resolution,
                      pieceW, pieceH);
    };
    const int32_t aw = AreaRect.Width(), ah = AreaRect.Height();
    switch (Style) {
    case bsStretched: {
        const int32_t sw = RPDeviceToScreenX(aw, Resolution),
                      sh = RPDeviceToScreenY(ah, Resolution);
        if (onPage && sw > 0 && sh > 0) {
            // The picture stretched over what the page shows under the area.
            work.SetSize(sw, sh);
            laidOnPage(0, 0);
        }
        RPDrawGraphic(Canvas, 0, 0, GraphicFlag, tile, &Resolution, sw, sh);
        break;
    }
    case bsTiled:
    case bsTiledAndScrolled:
        // The grid starts at the part's corner; scrolling does not apply.
        for (int32_t row = 0; row <= ph / hd; ++row)
            for (int32_t col = 0; col <= pw / wd; ++col)
                put(col * wd, row * hd);
        break;
    case bsCentered:
        // The area's corner is negative when the part starts inside the area: with ax -150, area
        // width 1000 and picture width 200, x is 250. A picture crossing two parts is drawn in
        // pieces, one by each.
        put(ax + (aw - wd) / 2, ay + (ah - hd) / 2);
        break;
    case bsTopLeft:
        put(ax, ay);
        break;
    case bsTopRight:
        put(ax + aw - wd, ay);
        break;
    case bsBottomLeft:
        put(ax, ay + ah - hd);
        break;
    case bsBottomRight:
        put(ax + aw - wd, ay + ah - hd);
        break;
    case bsNoBitmap:
        break;
    }
}

// Points step by 2 and alternate between Bottom - 2 and Bottom; the last is moved to the right
// edge. From 10 to 17 they lie at 10, 12, 14 and 17. A width of 2 or less gives no line, and
// beyond 1024 points the last segment simply runs on to the edge.
std::vector<gui::TPoint> RPZigzagPoints(const gui::TRect& Rect) {
    std::vector<gui::TPoint> points;
    for (int32_t x = Rect.Left; x < Rect.Right && points.size() < 1024; x += 2)
        points.push_back({x, points.size() % 2 == 0 ? Rect.Bottom - 2 : Rect.Bottom});
    if (points.size() < 2) return {};
    points.back().X = Rect.Right;
    return points;
}

// Needs a document with a style, which supplies the colour. The pen is shared with the caller's
// other drawing, so its colour, width and style are put back afterwards.
void TRPWordMisspellPainter::Draw(gui::TCanvas& Canvas, const TRPDrawLineInfo&,
                                  TCustomRPData& Document, const gui::TRect& Rect, int32_t) {
    const std::vector<gui::TPoint> points = RPZigzagPoints(Rect);
    if (points.empty()) return;
    const gui::TColor color = Canvas.Pen.Color;
    const int32_t width = Canvas.Pen.Width;
    const gui::TPenStyle style = Canvas.Pen.Style;
    Canvas.Pen.Color = Document.GetRPStyle()->LiveSpellingColor;
    Canvas.Pen.Width = 1;
    Canvas.Pen.Style = gui::psSolid;
    Canvas.Polyline(points);
    Canvas.Pen.Color = color;
    Canvas.Pen.Width = width;
    Canvas.Pen.Style = style;
}

} // namespace richtext
