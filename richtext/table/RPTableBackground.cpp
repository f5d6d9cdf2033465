/*
 * Backs the picture behind a table or cell with a TRPBackground that exists only while it has a
 * picture or a picture style, so owners keep a null pointer in the plain case. The setters and the
 * exchange each create the object on demand and end with the same emptiness test, which frees it
 * again. Drawing starts at RPFillItemBackground, which paints a bare colour itself and passes real
 * backgrounds on to RPDrawItemBackground. The stream pair writes and reads a class name followed
 * by the picture bytes, and reading goes through the name check before any object is created.
 */
#include "richtext/table/RPTableBackground.h"

#include "richtext/model/RPFMisc.h"
#include "richtext/model/RPFuncs.h"
#include "richtext/model/RPStyleProps.h"

#include <algorithm>

namespace richtext {

namespace {
// A picture class name longer than this is not one.
constexpr int32_t kMaxGraphicClassNameLength = 64;
} // namespace

std::unique_ptr<gui::TGraphic> RPCreateBackgroundGraphic(std::string_view ClassName) {
    // Stored data names the class: only plain picture formats qualify.
    if (ClassName != "TBitmap" && ClassName != "TJPEGImage" && ClassName != "TPngImage")
        return nullptr;
    // Registration has to come before the lookup, because GetClass finds registered classes only;
    // an unregistered name ends in the same null result as a refused one.
    gui::RegisterGraphicClasses();
    rtl::TPersistentClass cls = rtl::GetClass(ClassName);
    return cls ? RPCreateGraphic(cls) : nullptr;
}

// The name's length goes first so that the reader can check it before it allocates the string.
void RPWriteBackgroundImgBytes(rtl::TStream& Stream, const gui::TGraphic& Graphic) {
    const std::string name = Graphic.ClassName();
    RPFWriteInt32(Stream, static_cast<int32_t>(name.size()));
    Stream.WriteBuffer(name.data(), static_cast<int64_t>(name.size()));
    RPFWriteGraphicBytes(Stream, Graphic);
}

std::unique_ptr<gui::TGraphic> RPReadBackgroundImgBytes(rtl::TStream& Stream) {
    // Measured before the length is read, so it still includes those 4 bytes; hence the comparison
    // with remaining - 4. With 20 bytes left, a name may take at most 16.
    const int64_t remaining = Stream.GetSize() - Stream.GetPosition();
    const int32_t length = RPFReadInt32(Stream);
    if (length <= 0 || length > kMaxGraphicClassNameLength || length > remaining - 4)
        throw ERichPaneError("Invalid background picture class name");
    std::string name(static_cast<size_t>(length), '\0');
    Stream.ReadBuffer(name.data(), length);
    std::unique_ptr<gui::TGraphic> graphic = RPCreateBackgroundGraphic(name);
    // Nothing is handed out until the picture has been read too: an exception here or in the next
    // call leaves the caller without a result and frees the new object.
    if (!graphic) throw ERichPaneError("Invalid background picture class name");
    RPFReadGraphicBytes(Stream, *graphic);
    return graphic;
}

TBackgroundStyle RPItemBackgroundToStyle(TRPItemBackgroundStyle Value) {
    switch (Value) {
    case rpbsStretched:
        return bsStretched;
    case rpbsTiled:
        return bsTiled;
    case rpbsCentered:
        return bsCentered;
    default:
        return bsNoBitmap;
    }
}

// Not an exact inverse of RPItemBackgroundToStyle: bsTiledAndScrolled reads as rpbsTiled, which
// converts back to bsTiled. Any style not listed reads as the colour style.
TRPItemBackgroundStyle RPStyleToItemBackground(TBackgroundStyle Value) {
    switch (Value) {
    case bsStretched:
        return rpbsStretched;
    case bsTiled:
    case bsTiledAndScrolled:
        return rpbsTiled;
    case bsCentered:
        return rpbsCentered;
    default:
        return rpbsColor;
    }
}

// A picture under bsNoBitmap, or a picture style without a picture, still counts as something to
// keep.
bool RPBackgroundIsEmpty(const TRPBackground* Background) {
    if (!Background) return true;
    const gui::TGraphic* image = Background->GetImage();
    return (!image || image->Empty()) && Background->Style == bsNoBitmap;
}

// A background made here starts out tiled, while an existing one keeps its style, so a picture
// given to a colour-only background is stored under that style. A null or empty Graphic removes
// the picture and the style together.
void RPAssignBackgroundImage(std::unique_ptr<TRPBackground>& Holder, const gui::TGraphic* Graphic) {
    const bool hasPicture = Graphic && !Graphic->Empty();
    if (!Holder && !hasPicture) return;
    if (!Holder) {
        Holder = std::make_unique<TRPBackground>(false);
        Holder->Style = bsTiled;
    }
    // The clone is finished before SetImage runs, so Graphic is read while the old picture is
    // still in place.
    Holder->SetImage(hasPicture ? RPCloneGraphic(*Graphic) : nullptr);
    // Without this reset a leftover style such as bsStretched would make the test below keep the
    // object.
    if (!hasPicture) Holder->Style = bsNoBitmap;
    if (RPBackgroundIsEmpty(Holder.get())) Holder.reset();
}

void RPSetBackgroundStyle(std::unique_ptr<TRPBackground>& Holder, TRPItemBackgroundStyle Value) {
    // Compared as item styles, with no object counting as rpbsColor. Asking for rpbsTiled on a
    // bsTiledAndScrolled background therefore changes nothing and keeps the scrolling variant.
    if (Holder ? RPStyleToItemBackground(Holder->Style) == Value : Value == rpbsColor) return;
    if (!Holder) Holder = std::make_unique<TRPBackground>(false);
    Holder->Style = RPItemBackgroundToStyle(Value);
    // A style waits for its picture; only no picture and no style is empty.
    if (RPBackgroundIsEmpty(Holder.get())) Holder.reset();
}

void RPExchangeBackgroundImage(std::unique_ptr<TRPBackground>& Holder,
                               std::unique_ptr<gui::TGraphic>& Image, TBackgroundStyle& Style) {
    // The old picture and style are taken out before the new ones go in, then returned through the
    // parameters, so a second call with the same variables swaps back. From a null Holder and a
    // tiled picture, the first call leaves Image null and Style bsNoBitmap; the second frees
    // Holder again.
    std::unique_ptr<gui::TGraphic> old = Holder ? Holder->TakeImage() : nullptr;
    const TBackgroundStyle oldStyle = Holder ? Holder->Style : bsNoBitmap;
    if (!Holder) Holder = std::make_unique<TRPBackground>(false);
    Holder->SetImage(std::move(Image));
    Holder->Style = Style;
    if (RPBackgroundIsEmpty(Holder.get())) Holder.reset();
    Image = std::move(old);
    Style = oldStyle;
}

void RPDrawItemBackground(gui::TCanvas& Canvas, const TRPBackground& Background,
                          const gui::TRect& Box, const gui::TRect& Area, gui::TColor Color) {
    const int level = Canvas.SaveDC();
    // Pictures are placed by Box and may reach past Area; this clip cuts them off, and RestoreDC
    // at the end lifts it.
    Canvas.IntersectClipRect(Area);
    if (Color != gui::clNone) {
        Canvas.Brush.Style = gui::bsSolid;
        Canvas.Brush.Color = Color;
        Canvas.FillRect(Area);
    }
    // The colour style keeps its picture for a later style but shows none.
    const gui::TGraphic* image = Background.GetImage();
    // The size test also protects the tiling below, which divides by the width and height and
    // steps by them.
    if (Background.HasPicture() && image->GetWidth() > 0 && image->GetHeight() > 0) {
        const int32_t w = image->GetWidth(), h = image->GetHeight();
        switch (RPStyleToItemBackground(Background.Style)) {
        case rpbsStretched:
            Canvas.StretchDraw(Box, *image);
            break;
        case rpbsCentered:
            // In a box 100 wide a picture 40 wide starts 30 in; one 140 wide starts at -20 and
            // sticks out equally on both sides.
            Canvas.Draw(Box.Left + (Box.Right - Box.Left - w) / 2,
                        Box.Top + (Box.Bottom - Box.Top - h) / 2, *image);
            break;
        default: {
            // Tiles from the box's corner, only those that reach the area.
            const int32_t firstX = Box.Left + std::max(0, (Area.Left - Box.Left) / w) * w;
            // Whole tiles above the area are skipped. With Box.Top 10, Area.Top 75 and h 30, 65 /
            // 30 gives 2 and the first row starts at 70. The max keeps the start at the box's
            // corner when the area begins above it.
            const int32_t firstY = Box.Top + std::max(0, (Area.Top - Box.Top) / h) * h;
            for (int32_t y = firstY; y < std::min(Box.Bottom, Area.Bottom); y += h)
                for (int32_t x = firstX; x < std::min(Box.Right, Area.Right); x += w)
                    Canvas.Draw(x, y, *image);
        }
        }
    }
    Canvas.RestoreDC(level);
}

void RPFillItemBackground(gui::TCanvas& Canvas, const TRPBackground* Background,
                          const gui::TRect& Box, const gui::TRect& Area, gui::TColor Color) {
    if (Background) {
        RPDrawItemBackground(Canvas, *Background, Box, Area, Color);
    } else if (Color != gui::clNone) {
        Canvas.Brush.Style = gui::bsSolid;
        Canvas.Brush.Color = Color;
        Canvas.FillRect(Area);
    }
}

// The clNone test comes first, so a transparent table or cell does not turn white when white
// backgrounds are wanted.
gui::TColor RPTableBackColor(gui::TColor Color, bool WhiteBackground, TRPColorMode ColorMode) {
    if (Color == gui::clNone) return Color;
    return WhiteBackground ? gui::clWhite : RPApplyColorModeBack(Color, ColorMode);
}

} // namespace richtext
