/*
 * Turns a page size and a zoom into rectangles, scroll ranges and a painted sheet. Each change of
 * zoom ends in SetZoomPercent, which stores the scaled sizes of paper, page and margins; PaperRect
 * and PageRect place them by the scroll position, and Paint draws the result. The mode decides the
 * percent in UpdateZoom and the scroll ranges in SetZoomPercent, so it has to be set before either
 * runs. Descendants are asked for sizes and the page count only after CanPreview has said yes.
 */
#include "richtext/actions/preview/RPCustomPrintPreview.h"

#include "platform/gui/Bitmap.h"
#include "platform/gui/Cursors.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>

namespace richtext {

namespace {

// A magnifying glass with a plus (zoom in) or a minus.
void RegisterZoomCursor(gui::TCursor Id, bool Plus) {
    // The cursor ids are shared by all previews, so the pictures are drawn and registered once.
    if (gui::IsCursorKnown(Id)) return;
    gui::TBitmap picture(32, 32);
    gui::TCanvas& canvas = picture.Canvas();
    canvas.Brush.Color = gui::clWhite;
    canvas.FillRect({0, 0, 32, 32});
    canvas.Pen.Color = gui::clBlack;
    canvas.Pen.Width = 2;
    canvas.Brush.Style = gui::bsClear;
    canvas.Ellipse(1, 1, 19, 19);
    canvas.MoveTo(16, 16);
    canvas.LineTo(26, 26);
    canvas.MoveTo(6, 10);
    canvas.LineTo(15, 10);
    if (Plus) {
        canvas.MoveTo(10, 6);
        canvas.LineTo(10, 15);
    }
    canvas.ReleasePainter();
    // White was the fill, so all but the black strokes becomes see-through. The hot spot 10, 10 is
    // the centre of the lens, whose box runs from 1 to 19.
    picture.SetTransparentColor(gui::clWhite);
    gui::RegisterCursor(Id, picture, {10, 10});
}

} // namespace

TCustomRPPrintPreview::TCustomRPPrintPreview() {
    RegisterZoomCursor(crRPZoomIn, true);
    RegisterZoomCursor(crRPZoomOut, false);
    MarginsPen.Color = gui::clSilver;
    MarginsPen.Style = gui::psClear;
    PrintableAreaPen.Color = gui::clRed;
    PrintableAreaPen.Style = gui::psClear;
    SetBorder(true);
    SetBounds(0, 0, 100, 100);
    VScrollStep = GetDefaultVScrollStep();
}

TCustomRPPrintPreview::~TCustomRPPrintPreview() = default;

void TCustomRPPrintPreview::SetPageNo(int32_t Value) {
    pageNo_ = Value;
    Invalidate();
}

void TCustomRPPrintPreview::SetZoomMode(TRPZoomMode Value) {
    zoomMode_ = Value;
    UpdateZoom();
}

void TCustomRPPrintPreview::SetZoom(int32_t Value) {
    zoomMode_ = rpzmCustom;
    SetZoomPercent(Value);
}

void TCustomRPPrintPreview::UpdateZoom() {
    if (!CanPreview()) return;
    const int32_t margins = 2 * BackgroundMargin;
    // However small the window, the page keeps a zoom of at least 1.
    switch (zoomMode_) {
    case rpzmFullPage: {
        // The outer bounds less one scroll bar do not depend on whether a bar is showing. With a
        // bar of 16, bounds of 592 by 320 and a page of 800 by 1000, the width allows 536 * 100 /
        // 800 = 67 and the height 264 * 100 / 1000 = 26; the smaller, 26, is set.
        const gui::TRect bounds = GetBoundsRect();
        const int32_t bar = ScrollBarSize();
        const int32_t byWidth =
            rtl::MulDiv(bounds.Width() - bar - margins, 100, std::max(GetPageWidth(), 1));
        const int32_t byHeight =
            rtl::MulDiv(bounds.Height() - bar - margins, 100, std::max(GetPageHeight(), 1));
        SetZoomPercent(std::max(std::min(byWidth, byHeight), 1));
        break;
    }
    case rpzmPageWidth:
        SetZoomPercent(
            std::max(rtl::MulDiv(ClientWidth() - margins, 100, std::max(GetPageWidth(), 1)), 1));
        break;
    case rpzmCustom:
        SetZoomPercent(zoomPercent_);
        break;
    }
}

void TCustomRPPrintPreview::SetZoomPercent(int32_t Value) {
    const int32_t previous = zoomPercent_;
    // Remembers the zoom being left for 100, to which the next click returns. altZoom_ therefore
    // never holds 100, and the two zooms a click switches between always differ.
    if (Value == 100 && zoomPercent_ != 100) altZoom_ = zoomPercent_;
    zoomPercent_ = Value;
    if (!CanPreview()) return;
    margins_ = GetPrinterMargins();
    const int32_t pageWidth = GetPageWidth(), pageHeight = GetPageHeight();
    imageWidth_ = rtl::MulDiv(pageWidth, Value, 100);
    imageHeight_ = rtl::MulDiv(pageHeight, Value, 100);
    // Needs the unscaled margins, so it must come before margins_ is scaled below. A page 700 wide
    // with margins of 20 at 50 percent gives an image of 350, margins of 10 and paper of 370.
    paperWidth_ = rtl::MulDiv(pageWidth + margins_.Left + margins_.Right, Value, 100);
    paperHeight_ = rtl::MulDiv(pageHeight + margins_.Top + margins_.Bottom, Value, 100);
    margins_ = {rtl::MulDiv(margins_.Left, Value, 100), rtl::MulDiv(margins_.Top, Value, 100),
                rtl::MulDiv(margins_.Right, Value, 100), rtl::MulDiv(margins_.Bottom, Value, 100)};
    Invalidate();
    const int32_t margins = 2 * BackgroundMargin;
    switch (zoomMode_) {
    case rpzmFullPage:
        // A range of 10 is smaller than a usual window, so PaperRect takes the client size and
        // centres the sheet in it.
        scrollWidth_ = scrollHeight_ = 10;
        break;
    case rpzmPageWidth:
        scrollWidth_ = 10;
        scrollHeight_ = margins + paperHeight_;
        break;
    case rpzmCustom:
        scrollWidth_ = margins + paperWidth_;
        scrollHeight_ = margins + paperHeight_;
        break;
    }
    UpdateScrollBars(scrollWidth_, scrollHeight_, true, false);
    UpdateCursor();
    // Raised last, when sizes, scroll bars and cursor already match the new zoom. Applying the
    // same percent again raises nothing.
    if (Value != previous && OnZoomChanged) OnZoomChanged(*this);
}

void TCustomRPPrintPreview::UpdateCursor() {
    if (ClickMode == rpcmNone) {
        SetCursor(gui::crDefault);
        return;
    }
    // The same choice as in Click: at 100 with 50 remembered the cursor is the zoom-out one, at 50
    // the zoom-in one.
    const int32_t next = zoomPercent_ == 100 ? altZoom_ : 100;
    SetCursor(next > zoomPercent_ ? ZoomInCursor : ZoomOutCursor);
}

void TCustomRPPrintPreview::First() {
    SetPageNo(1);
}

void TCustomRPPrintPreview::Prev() {
    if (pageNo_ > 1) SetPageNo(pageNo_ - 1);
}

void TCustomRPPrintPreview::Next() {
    if (CanPreview() && pageNo_ < GetPageCount()) SetPageNo(pageNo_ + 1);
}

void TCustomRPPrintPreview::Last() {
    if (CanPreview()) SetPageNo(GetPageCount());
}

gui::TRect TCustomRPPrintPreview::PaperRect() const {
    const int32_t width = std::max(ClientWidth(), scrollWidth_);
    const int32_t height = std::max(ClientHeight(), scrollHeight_);
    // HScrollPos counts pixels, VScrollPos steps of VScrollStep pixels. In percent mode, paper 800
    // wide in a client 600 wide makes the width 840, so left is 20 at scroll position 0.
    const int32_t left = (width - paperWidth_) / 2 - HScrollPos;
    const int32_t top = (height - paperHeight_) / 2 - VScrollPos * VScrollStep;
    return {left, top, left + paperWidth_, top + paperHeight_};
}

gui::TRect TCustomRPPrintPreview::PageRect() const {
    const gui::TRect paper = PaperRect();
    const int32_t left = paper.Left + margins_.Left, top = paper.Top + margins_.Top;
    return {left, top, left + imageWidth_, top + imageHeight_};
}

void TCustomRPPrintPreview::DrawPrintableArea(gui::TCanvas& Canvas, const gui::TRect& Rect,
                                              int32_t /*PageNo*/) {
    Canvas.Pen.Assign(PrintableAreaPen);
    Canvas.Brush.Style = gui::bsClear;
    Canvas.Rectangle(Rect);
}

void TCustomRPPrintPreview::Paint(gui::TCanvas& Canvas, const gui::TRect& /*ClipRect*/) {
    // The platform paints into a back buffer and shows it in one step, so
    // zooming and scrolling do not flicker.
    Canvas.Brush.Style = gui::bsSolid;
    Canvas.Brush.Color = Color;
    Canvas.FillRect(ClientRect());
    if (!CanPreview()) return;
    const gui::TRect paper = PaperRect();
    const gui::TRect page = PageRect();
    if (ShadowWidth > 0) {
        Canvas.Brush.Color = ShadowColor;
        Canvas.FillRect({paper.Left + ShadowWidth, paper.Top + ShadowWidth,
                         paper.Right + ShadowWidth, paper.Bottom + ShadowWidth});
    }
    Canvas.Brush.Color = gui::clWhite;
    Canvas.FillRect(paper);
    // The clip keeps the descendant's drawing out of the margins. It is undone before the border,
    // which runs round the whole paper.
    const int32_t level = Canvas.SaveDC();
    Canvas.IntersectClipRect(page);
    DrawPage(Canvas, page);
    Canvas.RestoreDC(level);
    if (PageBorderColor != gui::clNone) {
        Canvas.Pen.Color = PageBorderColor;
        Canvas.Pen.Style = gui::psSolid;
        Canvas.Pen.Width = PageBorderWidth;
        Canvas.Brush.Style = gui::bsClear;
        Canvas.Rectangle(paper);
    }
    if (PrintableAreaPen.Style != gui::psClear) DrawPrintableArea(Canvas, page, pageNo_);
    if (MarginsPen.Style != gui::psClear) DrawMargins(Canvas, page, pageNo_);
}

void TCustomRPPrintPreview::Resize() {
    TRPScroller::Resize();
    UpdateZoom();
}

void TCustomRPPrintPreview::Click() {
    TRPScroller::Click();
    if (ClickMode != rpcmSwitchZoom) return;
    // SetZoom also changes the mode to percent, so after a click a resize no longer refits the
    // page.
    SetZoom(zoomPercent_ == 100 ? altZoom_ : 100);
}

void TCustomRPPrintPreview::MouseDown(gui::TMouseButton Button, gui::TShiftState Shift, int32_t X,
                                      int32_t Y) {
    if (CanFocus()) SetFocus();
    TRPScroller::MouseDown(Button, Shift, X, Y);
}

} // namespace richtext
