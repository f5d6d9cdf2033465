// A document laid out for a printer: its items (shared with the document it
// prints, never freed by it) formatted in device pixels of the printer on a
// format canvas of the printer's resolution, and the drawing of a range of
// its draw items into the text area of a page on any canvas (printer or
// preview): paragraph backgrounds and borders, text in the colour mode,
// items printing themselves, and one part of a split item at either end.
#pragma once

#include "platform/gui/Bitmap.h"
#include "richtext/view/RPLayoutRPData.h"

#include <cstdint>
#include <functional>

namespace richtext {

// The draw items of one page and how document y maps to the page: items
// before and at a continued part are placed at y - StartY, the items after
// a continued part at the top at y - StartY2. A part is the index of a
// split draw item's part, -1 for none.
struct TRPPageRange {
    int32_t First = 0;
    int32_t Last = -1;
    int32_t FirstPart = -1;
    int32_t LastPart = -1;
    int32_t StartY = 0;
    int32_t StartY2 = 0;
};

// Runs Draw on Canvas with a page of Width x Height pixels of a device of
// DpiX x DpiY scaled into Rect; the canvas is put back afterwards.
void RPDrawScaledPage(gui::TCanvas& Canvas, const gui::TRect& Rect, int32_t Width, int32_t Height,
                      int32_t DpiX, int32_t DpiY, const std::function<void()>& Draw);

class TCustomPrintableRPData : public TRPLayoutRPData, public TRPPrintedBackgroundSource {
public:
    explicit TCustomPrintableRPData(TRPStyle* Style);

    bool ShareItems() const override { return true; }
    // Draws and lays out at the printer's resolution from now on.
    void SetDeviceResolution(int32_t Dpi);
    // The screen and device resolutions of the format canvas.
    TRPScreenDeviceInfo GetResolution();
    // The width of the text between the document's margins (device pixels).
    int32_t GetTextWidth();
    // The document's colour for printing: clNone when transparent.
    gui::TColor GetPrintColor() const { return Transparent ? gui::clNone : Color; }
    bool Transparent = false;
    TRPColorMode ColorMode = rpcmPrinterColor;

    // Every draw item of the document, placed from its top.
    TRPPageRange GetWholeRange() const {
        TRPPageRange range;
        range.Last = DrawLines.Count() - 1;
        return range;
    }
    // The document that draws the page this one is drawn on (nil: this
    // one), which holds the page's background picture while the page is
    // drawn: its size in screen pixels, its top-left at PageBitmapLeft,
    // PageBitmapTop of the canvas.
    TCustomPrintableRPData* PageData = nullptr;
    std::unique_ptr<gui::TBitmap> PageBitmap;
    int32_t PageBitmapLeft = 0;
    int32_t PageBitmapTop = 0;
    // Fills Bitmap (screen pixels) with what lies under an item of
    // paragraph ParaNo whose top-left is at X, Y of the canvas: the
    // paragraph's colour, the colour of a document placed on the page (a
    // cell), the page's background picture, the page's colour, or white.
    void DrawBackgroundToBitmap(int32_t X, int32_t Y, int32_t ParaNo, gui::TBitmap& Bitmap,
                                const TRPScreenDeviceInfo& Sad);
    // The same under the item being drawn; with BackgroundMode not 0 a
    // table being drawn adds its own background.
    void DrawBackgroundToBitmap(int32_t X, int32_t Y, int32_t BackgroundMode,
                                const TRPScreenDeviceInfo& Resolution,
                                gui::TBitmap& Bitmap) override;

    // Measures again the footnote labels and note references among the
    // draw items First..Last, whose numbers are the page's, and realigns
    // their lines.
    void RemeasureNoteLabels(int32_t First, int32_t Last);

    // Draws the range with the text area's top-left at (X0, Y0) of the
    // canvas, telling of each hyperlink and checkpoint drawn. Raises
    // ERichPaneError without a style sheet.
    void DrawRange(gui::TCanvas& Canvas, const TRPPageRange& Range, int32_t X0, int32_t Y0,
                   bool Preview);

    // A hyperlink or a checkpoint was drawn: the document that holds it,
    // its item and where on the canvas (the draw item's rectangle, the
    // checkpoint's place). A document placed on a page tells the page's.
    virtual void NotifyHyperlinkDrawn(TCustomRPData& RPData, int32_t ItemNo,
                                      const gui::TRect& Rect);
    virtual void NotifyCheckpointDrawn(TCustomRPData& RPData, int32_t ItemNo, int32_t X, int32_t Y);
    // The document whose items are printed here (a table cell's).
    virtual TCustomRPData& GetOriginalRPData() { return *this; }
    // A control on a page of the document, or in a cell or a note on it,
    // prints as the page's document asks.
    bool GetPrintComponentImage(rtl::TComponent& Control,
                                std::unique_ptr<gui::TBitmap>& Image) override;

private:
    void DrawParagraphBackgrounds(gui::TCanvas& Canvas, const TRPPageRange& Range, int32_t X0,
                                  int32_t Y0, const TRPScreenDeviceInfo& Sad);
    void DrawItem(gui::TCanvas& Canvas, int32_t DrawItemNo, int32_t Part, int32_t X, int32_t Y,
                  int32_t Right, bool Preview, const TRPScreenDeviceInfo& Sad);
    void DrawText(gui::TCanvas& Canvas, int32_t DrawItemNo, int32_t X, int32_t Y);
    // Items printed through a picture of the screen's resolution: it is
    // filled with what lies under the item, the item draws itself on it,
    // and it is drawn scaled to the device. False when the item draws no
    // picture.
    bool PrintThroughBitmap(gui::TCanvas& Canvas, TRPDrawLineInfo& DrawItem, int32_t Part,
                            int32_t X, int32_t Y, int32_t Right, bool Preview,
                            const TRPScreenDeviceInfo& Sad);

    int32_t drawingItemNo_ = -1; // the draw item DrawItem is drawing
};

} // namespace richtext
