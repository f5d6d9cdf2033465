// List markers on the screen and on paper: the marker font, the size of
// the marker's content, its place before the paragraph's text (its
// alignment and the indents of its level), and its painting.
#include "richtext/model/RPMarker.h"

#include "platform/gui/Bitmap.h"
#include "platform/gui/Metafile.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/SysUtils.h"
#include "richtext/model/CRPData.h"
#include "richtext/model/RPSeqItem.h"
#include "richtext/model/RPUni.h"

#include <algorithm>

namespace richtext {

// Measuring and painting both call this before they handle the text, so a marker is painted with
// the same font it was measured with. The canvas's previous font, character spacing and alignment
// are overwritten and not put back here.
void RPApplyMarkerFont(gui::TCanvas& Canvas, const TRPListLevel& ListLevel,
                       const TRPStyle& RPStyle) {
    const TRPMarkerFont defaultFont;
    const TRPMarkerFont& font = ListLevel.FindFont() ? *ListLevel.FindFont() : defaultFont;
    Canvas.Font.Assign(font);
    // The font keeps its point size on any canvas, or takes the style
    // sheet's resolution when the text styles carry one.
    int32_t ppi = RPStyle.GetTextStyles().PixelsPerInchOverride;
    if (ppi <= 0) ppi = Canvas.Font.GetPixelsPerInch();
    // This must follow Assign, which would otherwise replace the height. A 12-point font at 96
    // pixels per inch gets 12 * 96 / 72 = 16, passed as -16 because a negative height means
    // character height, not cell height. A font without a positive size keeps the height it was
    // assigned.
    if (font.GetSize() > 0) Canvas.Font.SetHeight(-rtl::MulDiv(font.GetSize(), ppi, 72));
    Canvas.SetTextCharacterExtra(0);
    Canvas.SetTextAlign(gui::TA_LEFT | gui::TA_TOP);
}

namespace {

const TRPStyle* SheetOf(const TCustomRPData* data) {
    return data ? data->GetRPStyle() : nullptr;
}

bool IsImageListType(TRPListType type) {
    return type == rplstImageList || type == rplstImageListCounter;
}

// The one-byte marker text in the code page of the canvas's font.
std::u16string WideText(const gui::TCanvas& canvas, std::string_view text) {
    // The charset comes from the canvas, so RPApplyMarkerFont has to run first; with another font
    // selected the bytes would be read in that font's code page.
    return rtl::AnsiToUnicode(text,
                              RPResolveCodePage(RPCharsetToCodePage(canvas.Font.GetCharset())));
}

// The text a level shows: its Unicode bullet, or the marker text.
std::u16string ShownText(const gui::TCanvas& canvas, const TRPListLevel& level,
                         const std::string& markerText) {
    return level.ListType == rplstUnicodeBullet ? level.FormatStringW
                                                : WideText(canvas, markerText);
}

} // namespace

// ---- measures ----

struct TRPMarkerItemInfo::Geometry {
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t Descent = 0;
    int32_t HShift = 0;     // the left overhang
    int32_t DrawOffset = 0; // added to x when painting
};

int32_t TRPMarkerItemInfo::GetListImageIndex(const TRPListLevel& ListLevel) const {
    // Counter 1 shows ImageIndex itself, hence the -1: with ImageIndex 3, counter 2 gives image 4.
    // The result is not checked against the image list here; PaintMarker does that before drawing.
    return ListLevel.ListType == rplstImageListCounter
               ? RPAddToCounter(ListLevel.ImageIndex, RPAddToCounter(Counter, -1))
               : ListLevel.ImageIndex;
}

// Gives the unscaled size. Measure converts it for a device, and SaveToHTML writes it as it
// stands. Text levels give 0 because their size depends on a canvas and its font.
int32_t TRPMarkerItemInfo::GetImageWidth(const TRPStyle& RPStyle) const {
    const TRPListLevel* level = GetLevelInfo(RPStyle);
    if (!level) return 0;
    if (level->ListType == rplstPicture)
        return level->GetPicture() ? level->GetPicture()->GetWidth() : 0;
    if (IsImageListType(level->ListType))
        return level->GetImageList() ? level->GetImageList()->GetWidth() : 0;
    return 0;
}

int32_t TRPMarkerItemInfo::GetImageHeight(const TRPStyle& RPStyle) const {
    const TRPListLevel* level = GetLevelInfo(RPStyle);
    if (!level) return 0;
    if (level->ListType == rplstPicture)
        return level->GetPicture() ? level->GetPicture()->GetHeight() : 0;
    if (IsImageListType(level->ListType))
        return level->GetImageList() ? level->GetImageList()->GetHeight() : 0;
    return 0;
}

// Works in three steps: the size of the content, its split around the marker position by the
// alignment, and the room up to the paragraph's text. Without a style sheet, a list or a level
// every measure stays 0, so the marker takes no space.
TRPMarkerItemInfo::Geometry TRPMarkerItemInfo::Measure(gui::TCanvas* Canvas, TCustomRPData* RPData,
                                                       const TRPScreenDeviceInfo* Sad,
                                                       bool MinWidthMode) const {
    Geometry g;
    const TRPStyle* style = SheetOf(RPData);
    const TRPListLevel* level = style && ListNo >= 0 && Level >= 0 ? GetLevelInfo(*style) : nullptr;
    if (!level) return g;
    // The content.
    int32_t w = 0, h = 0;
    if (level->ListType == rplstPicture || IsImageListType(level->ListType)) {
        w = GetImageWidth(*style);
        h = GetImageHeight(*style);
        if (Sad) {
            // Images are sized in screen pixels and need converting for the device. Text needs no
            // such step, as it is measured on the target canvas with a font sized for it.
            w = RPScreenToDeviceX(w, *Sad);
            h = RPScreenToDeviceY(h, *Sad);
        }
    } else if (Canvas) {
        RPApplyMarkerFont(*Canvas, *level, *style);
        const gui::TSize extent = Canvas->TextExtent(ShownText(*Canvas, *level, MarkerText));
        w = extent.cx;
        h = extent.cy;
        g.Descent = Canvas->GetTextMetrics().tmDescent;
    }
    // Its parts before and after the marker position.
    int32_t before = 0, after = w;
    if (level->MarkerAlignment == rpmaRight) {
        before = w;
        after = 0;
    } else if (level->MarkerAlignment == rpmaCenter) {
        // The odd pixel goes before the position: a width of 15 gives 7 after and 8 before.
        after = w / 2;
        before = w - after;
    }
    // The paragraph's text starts this far after the marker position.
    int32_t indent = level->FirstIndent + level->LeftIndent - level->MarkerIndent;
    if (Sad) indent = RPScreenToDeviceX(indent, *Sad);
    // The minimum width leaves out the part before the marker position and returns before height
    // and shift are set, so only Width is of use to GetMinWidth.
    if (MinWidthMode) {
        g.Width = std::max(after, indent);
        return g;
    }
    // The text starts at its indent, or right behind the marker when the marker is wider than
    // that. With first indent 0, left indent 48 and marker indent 24, the room is 24; a
    // left-aligned marker 30 wide pushes it to 30.
    after = std::max(after, indent);
    // In a right-to-left paragraph the content sits at the right end of the item's width. For a
    // right-aligned marker 20 wide with 24 of room, before is 20 and after 24, so it is drawn 24
    // to the right; left to right, the item is instead shifted by -20.
    if (RPData && RPData->GetParaBiDiMode(ParaNo) == rpbdRightToLeft) {
        g.HShift = before;
        g.DrawOffset = before + after - w;
    } else {
        g.HShift = -before;
    }
    g.Width = before + after;
    g.Height = h;
    return g;
}

int32_t TRPMarkerItemInfo::GetMinWidth(const TRPScreenDeviceInfo* Sad, gui::TCanvas* Canvas,
                                       TCustomRPData* RPData) {
    return Measure(Canvas, RPData, Sad, true).Width;
}

// The available width is ignored: a marker is never wrapped or squeezed. The draw offset is kept
// only in DrawItem, from which PaintMarker later adds it to x.
void TRPMarkerItemInfo::AdjustToDocWidth(int32_t, TRPDrawLineInfo& DrawItem, int32_t& ADescent,
                                         int32_t& HShift, const TRPScreenDeviceInfo* Sad,
                                         TCustomRPData* RPData, gui::TCanvas* Canvas, bool Printing,
                                         bool, bool) {
    const Geometry g = Measure(Canvas, RPData, Sad, false);
    DrawItem.Width = g.Width;
    DrawItem.Height = g.Height;
    DrawItem.OffsX = g.DrawOffset;
    ADescent = g.Descent;
    HShift = g.HShift;
    // The fields hold the screen layout that GetWidth, GetHeight and GetLeftOverhang report, so a
    // layout for printing must not overwrite them with device measures.
    if (Printing) return;
    Width = g.Width;
    Height = g.Height;
    Descent = g.Descent;
    LeftOverhang = g.HShift;
}

// ---- queries ----

bool TRPMarkerItemInfo::GetBoolProperty(TRPItemQuery Query) const {
    // Painting leaves the marker font on the canvas, so a caller has to set its own font again
    // before drawing other text.
    if (Query == iqChangesCanvasFont || Query == iqUnicodeText) return true;
    return TRPRectItemInfo::GetBoolProperty(Query);
}

bool TRPMarkerItemInfo::GetStyleBoolProperty(TRPItemStyleQuery Query, TRPStyle& RPStyle) const {
    switch (Query) {
    case isqPrintAsBitmap: {
        const TRPListLevel* level = GetLevelInfo(RPStyle);
        if (!level) return false;
        // Image-list images and raster pictures are printed by way of PrintToBitmap. Metafiles and
        // text can be drawn straight on the printer's canvas, where they keep its full resolution.
        if (IsImageListType(level->ListType)) return true;
        return level->ListType == rplstPicture && level->GetPicture() &&
               !dynamic_cast<const gui::TMetafile*>(level->GetPicture());
    }
    case isqSizedOnDevice:
        return true;
    default:
        return TRPRectItemInfo::GetStyleBoolProperty(Query, RPStyle);
    }
}

// ---- painting ----

void TRPMarkerItemInfo::PaintMarker(int32_t X, int32_t Y, gui::TCanvas& Canvas,
                                    TRPColorMode ColorMode, const TRPStyle& RPStyle,
                                    const TRPDrawLineInfo* DrawItem) const {
    // A negative list number means that no marker is shown, so nothing is drawn.
    const TRPListLevel* level = ListNo >= 0 && Level >= 0 ? GetLevelInfo(RPStyle) : nullptr;
    if (!level) return;
    if (DrawItem) X += DrawItem->OffsX;
    if (level->ListType == rplstPicture) {
        if (level->GetPicture()) Canvas.Draw(X, Y, *level->GetPicture());
        return;
    }
    if (IsImageListType(level->ListType)) {
        const int32_t index = GetListImageIndex(*level);
        const gui::TCustomImageList* images = level->GetImageList();
        // A counting level can run past its images: with 5 images starting at index 0, counter 6
        // asks for index 5 and nothing is drawn.
        if (images && index >= 0 && index < images->Count()) images->Draw(Canvas, X, Y, index);
        return;
    }
    RPApplyMarkerFont(Canvas, *level, RPStyle);
    // The color is adapted after the font is applied, since applying it sets the level's own color
    // again. The color mode affects text only; the picture and image branches have already
    // returned.
    Canvas.Font.SetColor(RPApplyColorModeText(Canvas.Font.GetColor(), ColorMode));
    // A clear brush keeps the text from filling the background behind it.
    Canvas.Brush.Style = gui::bsClear;
    Canvas.TextOut(X, Y, ShownText(Canvas, *level, MarkerText));
}

// The draw state is not used, so a marker looks the same whether or not it is selected.
void TRPMarkerItemInfo::Paint(int32_t X, int32_t Y, gui::TCanvas& Canvas, TRPItemDrawStates,
                              TRPStyle& RPStyle, TRPDrawLineInfo* DrawItem) {
    PaintMarker(X, Y, Canvas, rpcmColor, RPStyle, DrawItem);
}

void TRPMarkerItemInfo::Print(gui::TCanvas& Canvas, int32_t X, int32_t Y, int32_t, bool,
                              const TRPScreenDeviceInfo&, TCustomRPData* RPData,
                              TRPDrawLineInfo* DrawItem, int32_t, TRPColorMode ColorMode) {
    if (const TRPStyle* style = SheetOf(RPData))
        PaintMarker(X, Y, Canvas, ColorMode, *style, DrawItem);
}

bool TRPMarkerItemInfo::PrintToBitmap(gui::TBitmap& Bitmap, bool, TCustomRPData* RPData,
                                      TRPDrawLineInfo* DrawItem, int32_t, TRPColorMode ColorMode) {
    const TRPStyle* style = SheetOf(RPData);
    if (!style) return false;
    // The marker is drawn from the bitmap's own origin, not at page coordinates. Without a style
    // sheet the bitmap is left untouched and the result is false.
    PaintMarker(0, 0, Bitmap.Canvas(), ColorMode, *style, DrawItem);
    return true;
}

} // namespace richtext
