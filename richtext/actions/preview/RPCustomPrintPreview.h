// The print preview control: one page of a printout shown as a sheet of
// paper with a shadow on a coloured background, at a zoom in percent, by
// page width or by whole page. It knows nothing of printing: descendants
// give the page size, the printer's margins, the page count and draw the
// page. A click switches between 100 percent and the zoom used before.
#pragma once

#include "platform/gui/Canvas.h"
#include "richtext/model/RPDocParams.h"
#include "richtext/view/RPScroller.h"

#include <functional>

namespace richtext {

enum TRPClickMode { rpcmNone, rpcmSwitchZoom };

// The cursors of the zoom a click would set.
constexpr gui::TCursor crRPZoomIn = 102;
constexpr gui::TCursor crRPZoomOut = 103;

class TCustomRPPrintPreview : public TRPScroller {
public:
    TCustomRPPrintPreview();
    ~TCustomRPPrintPreview() override;

    gui::TCursor ZoomInCursor = crRPZoomIn;
    gui::TCursor ZoomOutCursor = crRPZoomOut;
    std::function<void(TCustomRPPrintPreview&)> OnZoomChanged;
    // Clear pens draw nothing.
    gui::TPen MarginsPen;
    gui::TPen PrintableAreaPen;
    TRPClickMode ClickMode = rpcmSwitchZoom;
    gui::TColor PageBorderColor = gui::clHighlight;
    int32_t PageBorderWidth = 2;
    gui::TColor ShadowColor = gui::cl3DDkShadow;
    int32_t ShadowWidth = 4;
    int32_t BackgroundMargin = 20;
    gui::TColor Color = gui::clBtnShadow;

    int32_t GetPageNo() const { return pageNo_; }
    // No range check: callers clamp.
    virtual void SetPageNo(int32_t Value);
    int32_t GetZoomPercent() const { return zoomPercent_; }
    // Keeps the zoom mode.
    void SetZoomPercent(int32_t Value);
    // Percent mode at Value.
    void SetZoom(int32_t Value);
    TRPZoomMode GetZoomMode() const { return zoomMode_; }
    void SetZoomMode(TRPZoomMode Value);
    // Applies the zoom of the current mode again.
    void UpdateZoom();
    void First();
    void Prev();
    void Next();
    void Last();

    // The rectangles of the last paint (client coordinates).
    gui::TRect PaperRect() const;
    gui::TRect PageRect() const;

    // What descendants answer.
    virtual bool CanPreview() { return true; }
    virtual void DrawPage(gui::TCanvas& /*Canvas*/, const gui::TRect& /*Rect*/) {}
    virtual int32_t GetPageWidth() { return -1; }
    virtual int32_t GetPageHeight() { return -1; }
    // The printer's unprintable margins (left, top, right, bottom).
    virtual gui::TRect GetPrinterMargins() { return {}; }
    virtual int32_t GetPageCount() { return 1; }
    virtual void DrawMargins(gui::TCanvas& /*Canvas*/, const gui::TRect& /*Rect*/,
                             int32_t /*PageNo*/) {}
    virtual void DrawPrintableArea(gui::TCanvas& Canvas, const gui::TRect& Rect, int32_t PageNo);

protected:
    int32_t GetDefaultVScrollStep() const override { return 1; }
    void Paint(gui::TCanvas& Canvas, const gui::TRect& ClipRect) override;
    void Resize() override;
    void Click() override;
    void MouseDown(gui::TMouseButton Button, gui::TShiftState Shift, int32_t X, int32_t Y) override;

private:
    void UpdateCursor();

    int32_t pageNo_ = 1;
    int32_t zoomPercent_ = 100;
    TRPZoomMode zoomMode_ = rpzmFullPage;
    int32_t altZoom_ = 50;
    int32_t imageWidth_ = 0, imageHeight_ = 0;
    int32_t paperWidth_ = 0, paperHeight_ = 0;
    gui::TRect margins_;
    int32_t scrollWidth_ = 10, scrollHeight_ = 10;
};

} // namespace richtext
