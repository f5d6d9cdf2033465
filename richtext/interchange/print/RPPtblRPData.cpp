/*
 * Prints a laid-out document onto a canvas, where positions are device pixels while margins,
 * indents and picture sizes are screen pixels scaled by GetResolution. DrawRange is the way in: it
 * paints paragraph backgrounds for the whole range first, then walks the draw items and sends text
 * to DrawText and the rest to DrawItem, which hands tables their part and may take an item through
 * a bitmap. Documents placed on a page reach it through PageData, for notifications, control
 * pictures and the background under an item. The resolution must be set before formatting, since
 * the layout and the drawing both read it from the format canvas.
 */
#include "richtext/interchange/print/RPPtblRPData.h"

#include "platform/gui/Graphic.h"
#include "richtext/interchange/print/RPTablePrint.h"
#include "richtext/model/RPFuncs.h"
#include "richtext/model/RPItemPrint.h"
#include "richtext/model/RPNote.h"

#include <algorithm>

namespace richtext {

namespace {
// A negative StyleNo marks an item that is not text. Those that are not rectangle items have no
// width of their own to rely on here, so they are drawn out to the right edge of the text.
bool IsFullLineItem(const TCustomRPItemInfo& Item) {
    return Item.StyleNo < 0 && !dynamic_cast<const TRPRectItemInfo*>(&Item);
}
} // namespace

// An empty page or target rectangle draws nothing, which also keeps the divisions below from
// dividing by zero. A page 2400 wide shown in a rectangle 600 wide gets a scale of 0.25, so Draw
// goes on using page pixels.
void RPDrawScaledPage(gui::TCanvas& Canvas, const gui::TRect& Rect, int32_t Width, int32_t Height,
                      int32_t DpiX, int32_t DpiY, const std::function<void()>& Draw) {
    if (Width <= 0 || Height <= 0 || Rect.Width() <= 0 || Rect.Height() <= 0) return;
    const int32_t ppiX = Canvas.PixelsPerInchX(), ppiY = Canvas.PixelsPerInchY();
    const int level = Canvas.SaveDC();
    Canvas.SetViewportOrg({Rect.Left, Rect.Top});
    Canvas.SetViewportScale(static_cast<double>(Rect.Width()) / Width,
                            static_cast<double>(Rect.Height()) / Height);
    // The resolution is put back by hand next to RestoreDC, both after a normal run and when Draw
    // throws.
    Canvas.SetPixelsPerInch(DpiX, DpiY);
    try {
        Draw();
    } catch (...) {
        Canvas.SetPixelsPerInch(ppiX, ppiY);
        Canvas.RestoreDC(level);
        throw;
    }
    Canvas.SetPixelsPerInch(ppiX, ppiY);
    Canvas.RestoreDC(level);
}

// The vertical margins are zeroed so that the layout adds none of its own; whoever calls DrawRange
// chooses where the text begins through Y0.
TCustomPrintableRPData::TCustomPrintableRPData(TRPStyle* Style) : TRPLayoutRPData(Style) {
    Flags = rpdfPrintLayout | rpdfPrintMeasure | rpdfTrimSpaces;
    TopMargin = 0;
    BottomMargin = 0;
}

// One value serves both axes. Text already formatted keeps its old measures, so this has to come
// before Format.
void TCustomPrintableRPData::SetDeviceResolution(int32_t Dpi) {
    GetCanvas()->SetPixelsPerInch(Dpi, Dpi);
}

TRPScreenDeviceInfo TCustomPrintableRPData::GetResolution() {
    TRPScreenDeviceInfo sad;
    GetResolutionInfo(*GetCanvas(), sad);
    return sad;
}

// ClientWidth is already in device pixels and only the margins are scaled. With 6 device pixels to
// a screen pixel, a ClientWidth of 4800 and margins of 50 each leave 4800 - 300 - 300 = 4200.
int32_t TCustomPrintableRPData::GetTextWidth() {
    const TRPScreenDeviceInfo sad = GetResolution();
    return ClientWidth - RPScreenToDeviceX(LeftMargin, sad) - RPScreenToDeviceX(RightMargin, sad);
}

void TCustomPrintableRPData::DrawRange(gui::TCanvas& Canvas, const TRPPageRange& Range, int32_t X0,
                                       int32_t Y0, bool Preview) {
    if (!GetRPStyle())
        throw ERichPaneError("Style of printable TRichPane component is not assigned");
    // A default TRPPageRange has Last = -1 and so counts as empty.
    if (Range.Last < Range.First || DrawLines.Count() == 0) return;
    const TRPScreenDeviceInfo sad = GetResolution();
    Canvas.Brush.Style = gui::bsClear;
    // All backgrounds come before any item, since a paragraph's box painted later would cover text
    // already drawn.
    DrawParagraphBackgrounds(Canvas, Range, X0, Y0, sad);
    const int32_t right = X0 + RPScreenToDeviceX(LeftMargin, sad) + GetTextWidth();
    int32_t shift = Range.StartY;
    TRPStyle& sheet = *GetRPStyle();
    for (int32_t j = Range.First; j <= Range.Last; ++j) {
        const TRPDrawLineInfo& d = *DrawLines.GetItem(j);
        // The first item is a continuation when FirstPart is set. It then sits at the top of the
        // text area whatever its document position, and if it is also the last item its FirstPart
        // wins over LastPart.
        const bool continued = j == Range.First && Range.FirstPart >= 0;
        const int32_t part = continued ? Range.FirstPart : j == Range.Last ? Range.LastPart : -1;
        const int32_t y = continued ? Y0 : Y0 + d.Top - shift;
        TCustomRPItemInfo& item = *GetItem(d.ItemNo);
        if (item.GetStyleBoolProperty(isqJump, sheet))
            NotifyHyperlinkDrawn(GetOriginalRPData(), d.ItemNo,
                                 gui::Bounds(X0 + d.Left, y, d.Width, d.Height));
        // An item may be wrapped over several draw items or cut over pages; testing for its first
        // draw item and for no continuation reports its checkpoint once.
        if (item.Checkpoint && !continued && FindFirstDrawItemOf(d.ItemNo) == j) {
            NotifyCheckpointDrawn(GetOriginalRPData(), d.ItemNo, X0 + d.Left, y);
            if (GetOptions().Contains(rpoShowCheckpoints))
                sheet.DrawCheckpoint(Canvas, X0 + d.Left, y, d.ItemNo, 0,
                                     item.Checkpoint->RaiseEvent, GetParentControl(), this, X0,
                                     right - X0);
        }
        if (item.StyleNo >= 0)
            DrawText(Canvas, j, X0 + d.Left, y);
        else
            DrawItem(Canvas, j, part, X0 + d.Left, y, right, Preview, sad);
        // From here on positions count from StartY2: with StartY2 = 900, a following item whose
        // Top is 950 lands at Y0 + 50. DrawParagraphBackgrounds switches at the same point, and
        // the two must agree or boxes part from their text.
        if (continued) shift = Range.StartY2;
    }
}

void TCustomPrintableRPData::NotifyHyperlinkDrawn(TCustomRPData& RPData, int32_t ItemNo,
                                                  const gui::TRect& Rect) {
    // The test against this stops a document that names itself as its page from calling itself
    // forever. RPData passes through unchanged, so the page still learns which document holds the
    // item.
    if (PageData && PageData != this) PageData->NotifyHyperlinkDrawn(RPData, ItemNo, Rect);
}

void TCustomPrintableRPData::NotifyCheckpointDrawn(TCustomRPData& RPData, int32_t ItemNo, int32_t X,
                                                   int32_t Y) {
    if (PageData && PageData != this) PageData->NotifyCheckpointDrawn(RPData, ItemNo, X, Y);
}

bool TCustomPrintableRPData::GetPrintComponentImage(rtl::TComponent& Control,
                                                    std::unique_ptr<gui::TBitmap>& Image) {
    if (PageData && PageData != this) return PageData->GetPrintComponentImage(Control, Image);
    return TRPLayoutRPData::GetPrintComponentImage(Control, Image);
}

// Gathers the draw items of each paragraph within the range and paints one box around them. A
// paragraph that began on an earlier page or goes on to the next gets a box around just the lines
// shown here.
void TCustomPrintableRPData::DrawParagraphBackgrounds(gui::TCanvas& Canvas,
                                                      const TRPPageRange& Range, int32_t X0,
                                                      int32_t Y0, const TRPScreenDeviceInfo& Sad) {
    TRPStyle& sheet = *GetRPStyle();
    int32_t shift = Range.StartY;
    for (int32_t start = Range.First; start <= Range.Last;) {
        int32_t end = start;
        while (end < Range.Last && !IsDrawItemParaStart(end + 1))
            ++end;
        const TCustomRPItemInfo& firstItem = *GetItem(DrawLines.GetItem(start)->ItemNo);
        const TParaInfo& para = *sheet.GetParaStyles().GetItem(firstItem.ParaNo);
        int32_t top = INT32_MAX, bottom = INT32_MIN;
        for (int32_t k = start; k <= end; ++k) {
            const TRPDrawLineInfo& d = *DrawLines.GetItem(k);
            const bool continued = k == Range.First && Range.FirstPart >= 0;
            const int32_t y = continued ? Y0 : Y0 + d.Top - shift;
            int32_t height = d.Height + d.ExtraSpaceBelow;
            // A split item counts with the height of the part shown, not its full height, or the
            // box would run past the slice on the page.
            if (auto* split = dynamic_cast<const TRPMultiDrawItemInfo*>(&d)) {
                const int32_t part = continued         ? Range.FirstPart
                                     : k == Range.Last ? Range.LastPart
                                                       : -1;
                if (part >= 0 && part < split->PartsList.Count())
                    height = split->PartsList.GetItem(part)->Height;
            }
            // Items on one line can differ in top and height, so the box takes the extremes of
            // them all.
            top = std::min(top, y);
            bottom = std::max(bottom, y + height);
            if (continued) shift = Range.StartY2;
        }
        // Breaks get no box. For the others the work is skipped unless there is a colour, a border
        // or a handler that may paint.
        if (firstItem.StyleNo != rpsBreak &&
            (para.Background.Color != gui::clNone || para.Border.Style != rpbNone ||
             sheet.OnDrawParaBack)) {
            const int32_t left = X0 + RPScreenToDeviceX(LeftMargin, Sad);
            // Only a negative first indent moves the left edge: LeftIndent 40 with FirstIndent -15
            // starts the box at 25 screen pixels, while FirstIndent +15 leaves it at 40.
            gui::TRect r{
                left + RPScreenToDeviceX(para.LeftIndent + std::min(para.FirstIndent, 0), Sad), top,
                left + GetTextWidth() - RPScreenToDeviceX(para.RightIndent, Sad), bottom};
            // The background is enlarged by its own offsets, but the border is drawn from the
            // rectangle before that growth, so the two keep separate distances from the text.
            gui::TRect grown = r;
            para.Background.InflateRectScaled(grown, Sad);
            // The sheet's DrawingItemNo and DrawingData are set before the call so that they
            // describe this paragraph while its background is drawn.
            sheet.DrawingItemNo = DrawLines.GetItem(end)->ItemNo;
            sheet.DrawingData = this;
            sheet.DrawParaBackground(Canvas, firstItem.ParaNo, grown, ColorMode);
            para.Border.DrawScaled(r, Canvas, ColorMode, Sad);
            Canvas.Brush.Style = gui::bsClear;
        }
        start = end + 1;
    }
}

void TCustomPrintableRPData::DrawItem(gui::TCanvas& Canvas, int32_t DrawItemNo, int32_t Part,
                                      int32_t X, int32_t Y, int32_t Right, bool Preview,
                                      const TRPScreenDeviceInfo& Sad) {
    TRPDrawLineInfo& d = *DrawLines.GetItem(DrawItemNo);
    TCustomRPItemInfo& item = *GetItem(d.ItemNo);
    const int level = Canvas.SaveDC();
    // drawingItemNo_ tells the background callback which item is being drawn. The old value comes
    // back with the canvas state even if the item throws.
    const int32_t outerItem = drawingItemNo_;
    drawingItemNo_ = DrawItemNo;
    TRPFinally restore([&] {
        Canvas.RestoreDC(level);
        Canvas.Brush.Style = gui::bsClear;
        drawingItemNo_ = outerItem;
    });
    // A part shows its slice of the item at Y: the item is drawn moved up
    // by where the slice begins, clipped to the slice (a picture for the
    // bitmap holds the slice at its top).
    const int32_t partY = Y;
    auto* split = dynamic_cast<TRPMultiDrawItemInfo*>(&d);
    if (split && Part >= 0 && Part < split->PartsList.Count()) {
        // With a slice 200 high that begins 600 device pixels into the item, the clip covers Y to
        // Y + 200 and the item is drawn from Y - 600.
        Canvas.IntersectClipRect({X, Y, Right, Y + split->PartsList.GetItem(Part)->Height});
        Y -= RPScreenToDeviceY(RPPrintPartTop(&d, Part), Sad);
    }
    const int32_t right = IsFullLineItem(item) ? Right : X + d.Width;
    // Tables pick their own rows for the part. Other items go through a bitmap if they ask for it,
    // and print directly when PrintThroughBitmap returns false.
    if (auto* table = dynamic_cast<TRPTablePrintInfo*>(&d))
        table->DrawPart(Canvas, X, Y, Part, ColorMode, Preview, *this);
    else if (!item.GetStyleBoolProperty(isqPrintAsBitmap, *GetRPStyle()) ||
             !PrintThroughBitmap(Canvas, d, Part, X, partY, right, Preview, Sad))
        item.Print(Canvas, X, Y, right, Preview, Sad, this, &d, Part, ColorMode);
}

// Y is the top of the slice, not the shifted top of the item. Until the final RPDrawGraphic the
// work stays on the bitmap, so a false result leaves the canvas unpainted and the caller can print
// the item directly.
bool TCustomPrintableRPData::PrintThroughBitmap(gui::TCanvas& Canvas, TRPDrawLineInfo& DrawItem,
                                                int32_t Part, int32_t X, int32_t Y, int32_t Right,
                                                bool Preview, const TRPScreenDeviceInfo& Sad) {
    TCustomRPItemInfo& item = *GetItem(DrawItem.ItemNo);
    const TRPStyle& sheet = *GetRPStyle();
    int32_t width = item.GetImageWidth(sheet);
    const int32_t height = item.GetImageHeight(sheet);
    // The bitmap is in screen pixels, so the device width left on the line is scaled back.
    if (IsFullLineItem(item)) width = RPDeviceToScreenX(Right - X, Sad);
    // An item too large for a bitmap prints itself directly.
    if (width <= 0 || height <= 0 || !gui::GraphicSizeAccepted(width, height)) return false;
    const int32_t x = X + RPScreenToDeviceX(item.GetBorderWidth(), Sad);
    const int32_t y = Y + RPScreenToDeviceY(item.GetBorderHeight(), Sad);
    gui::TBitmap picture(width, height);
    picture.SetPixelFormat(gui::pf32bit);
    // The background has to be there before the item draws itself, because the finished picture is
    // put on the page as an opaque rectangle.
    DrawBackgroundToBitmap(x, y, item.ParaNo, picture, Sad);
    if (!item.PrintToBitmap(picture, Preview, this, &DrawItem, Part, ColorMode)) return false;
    picture.Canvas().ReleasePainter();
    RPDrawGraphic(Canvas, x, y, true, picture, &Sad, -1, -1);
    return true;
}

// Takes the first colour that applies: the paragraph's, that of a document placed on the page, the
// page picture, the page's colour, then white. A ParaNo out of range, such as -1, skips the
// paragraph's.
void TCustomPrintableRPData::DrawBackgroundToBitmap(int32_t X, int32_t Y, int32_t ParaNo,
                                                    gui::TBitmap& Bitmap,
                                                    const TRPScreenDeviceInfo& Sad) {
    TCustomPrintableRPData& page = PageData ? *PageData : *this;
    gui::TColor color = gui::clNone;
    if (ParaNo >= 0 && ParaNo < GetRPStyle()->GetParaStyles().Count())
        color = GetRPStyle()->GetParaStyles().GetItem(ParaNo)->Background.Color;
    // A cell's own colour covers the page; the page's colour lies under its
    // picture.
    if (color == gui::clNone && &page != this) color = GetPrintColor();
    gui::TCanvas& canvas = Bitmap.Canvas();
    const gui::TRect all{0, 0, Bitmap.GetWidth(), Bitmap.GetHeight()};
    if (color == gui::clNone && page.PageBitmap) {
        // The picture is moved so that the piece under the item falls at the bitmap's origin: X =
        // 700 and PageBitmapLeft = 100 at 6 device pixels to one give left = 100, and the picture
        // is drawn from -100. White is filled first for places the picture does not reach.
        const int32_t left = RPDeviceToScreenX(X - page.PageBitmapLeft, Sad);
        const int32_t top = RPDeviceToScreenY(Y - page.PageBitmapTop, Sad);
        canvas.Brush.Style = gui::bsSolid;
        canvas.Brush.Color = gui::clWhite;
        canvas.FillRect(all);
        page.PageBitmap->DrawOpaque(canvas, gui::Bounds(-left, -top, page.PageBitmap->GetWidth(),
                                                        page.PageBitmap->GetHeight()));
        return;
    }
    if (color == gui::clNone) color = page.GetPrintColor();
    if (color == gui::clNone) color = gui::clWhite;
    canvas.Brush.Style = gui::bsSolid;
    canvas.Brush.Color = RPApplyColorModeBack(color, ColorMode);
    canvas.FillRect(all);
}

// Serves items that ask for their backdrop while printing. With no item being drawn the paragraph
// is given as -1; a table adds its own background last, over what lies beneath it.
void TCustomPrintableRPData::DrawBackgroundToBitmap(int32_t X, int32_t Y, int32_t BackgroundMode,
                                                    const TRPScreenDeviceInfo& Resolution,
                                                    gui::TBitmap& Bitmap) {
    TRPDrawLineInfo* d = drawingItemNo_ >= 0 && drawingItemNo_ < DrawLines.Count()
                             ? DrawLines.GetItem(drawingItemNo_)
                             : nullptr;
    DrawBackgroundToBitmap(X, Y, d ? GetItem(d->ItemNo)->ParaNo : -1, Bitmap, Resolution);
    if (auto* table = dynamic_cast<TRPTablePrintInfo*>(d); table && BackgroundMode != 0)
        table->DrawOwnBackground(Bitmap, X, Y, ColorMode);
}

// First and Last are clamped to the existing draw items, so a range from an empty document does
// nothing.
void TCustomPrintableRPData::RemeasureNoteLabels(int32_t First, int32_t Last) {
    gui::TCanvas& canvas = *GetCanvas();
    for (int32_t j = std::max(First, 0); j <= Last && j < DrawLines.Count(); ++j) {
        TRPDrawLineInfo* d = DrawLines.GetItem(j);
        // The labels in a table's cells show their pages' numbers too.
        if (auto* table = dynamic_cast<TRPTablePrintInfo*>(d)) table->RemeasureNoteLabels();
        auto* reference = dynamic_cast<TRPFootnoteDrawItem*>(d);
        TCustomRPItemInfo* item = GetItem(d->ItemNo);
        // Only labels whose text depends on a note number are measured again; other labels keep
        // the width from the layout.
        const bool numbered =
            (reference && reference->DocumentRef) || dynamic_cast<TRPNoteReferenceItemInfo*>(item);
        if (auto* label = dynamic_cast<TRPLabelItemInfo*>(item); label && numbered)
            ChangeDrawItemWidth(j, label->GetTextWidth(canvas, d, this));
    }
}

// The order matters: handler background, font, spacing, colours, then the text itself. The spacing
// is set after ApplyTextStyle so that the scaled value is the one in force.
void TCustomPrintableRPData::DrawText(gui::TCanvas& Canvas, int32_t DrawItemNo, int32_t X,
                                      int32_t Y) {
    TRPStyle& sheet = *GetRPStyle();
    const TRPDrawLineInfo& d = *DrawLines.GetItem(DrawItemNo);
    const int32_t styleNo = GetEffectiveStyle(*GetItem(d.ItemNo));
    const TRPBiDiMode bidi = GetItemBiDiMode(d.ItemNo);
    // The handler's background lies under the run, drawn before the style
    // sets the canvas for the text.
    sheet.DrawTextBackground(Canvas, styleNo, X, Y, d.Width, d.Height, TRPTextDrawStates(), this,
                             d.ItemNo);
    sheet.ApplyTextStyle(Canvas, styleNo, false, 0, false, bidi);
    // The style's letter spacing is in screen pixels; the layout measured
    // it in printer pixels.
    if (bidi == rpbdUnspecified)
        Canvas.SetTextCharacterExtra(RPScreenToDeviceX(
            sheet.GetTextStyles().GetItem(styleNo)->CharSpacing, GetResolution()));
    sheet.ApplyTextStyleColor(Canvas, styleNo, TRPTextDrawStates(), ColorMode, true);
    sheet.DrawTextStyleText(DisplayTextOf(DrawItemNo, false), Canvas, styleNo, d.JustifyExtra, X, Y,
                            d.Width, d.Height, TRPTextDrawStates(), bidi, ColorMode, false, true,
                            this, d.ItemNo, d.TextOffset);
    Canvas.Brush.Style = gui::bsClear;
}

} // namespace richtext
