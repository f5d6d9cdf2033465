/*
 * Answers the base control's questions from an attached print component and draws its pages,
 * directly or through a kept picture. The size, margin and count getters use print_ without a
 * test, so callers ask CanPreview first. The component is not owned: a free notification clears
 * the pointer when it is destroyed.
 */
#include "richtext/actions/preview/RPPrintPreview.h"

#include "richtext/interchange/print/RPPrint.h"

namespace richtext {

TRPPrintPreview::TRPPrintPreview() = default;

TRPPrintPreview::~TRPPrintPreview() {
    // Takes this control off the component's notification list, so a component that lives longer
    // does not notify a destroyed preview.
    SetRPPrint(nullptr);
}

void TRPPrintPreview::SetRPPrint(TRPPrint* Value) {
    if (print_) print_->RemoveFreeNotification(this);
    print_ = Value;
    if (Value) Value->FreeNotification(this);
    // Another component could match the cached page number, size and format counter, so the
    // picture must go with the old one.
    cache_ = {};
    UpdateZoom();
    Invalidate();
}

void TRPPrintPreview::Notification(rtl::TComponent& AComponent, rtl::TOperation Operation) {
    TCustomRPPrintPreview::Notification(AComponent, Operation);
    if (Operation == rtl::opRemove && &AComponent == print_) {
        // Cleared directly, because SetRPPrint would call back into the component that is being
        // removed.
        print_ = nullptr;
        cache_ = {};
    }
}

bool TRPPrintPreview::CanPreview() {
    return print_ && print_->IsReady() && print_->HasPrinter();
}

int32_t TRPPrintPreview::GetPageWidth() {
    return print_->GetPreviewPageWidth();
}

int32_t TRPPrintPreview::GetPageHeight() {
    return print_->GetPreviewPageHeight();
}

gui::TRect TRPPrintPreview::GetPrinterMargins() {
    gui::TRect margins;
    print_->GetPrinterMargins(margins, true);
    return margins;
}

int32_t TRPPrintPreview::GetPageCount() {
    return print_->GetPageCount();
}

void TRPPrintPreview::DrawPage(gui::TCanvas& Canvas, const gui::TRect& Rect) {
    if (!CachePageImage) {
        print_->DrawPreview(GetPageNo(), Canvas, Rect);
        return;
    }
    const int32_t width = Rect.Width(), height = Rect.Height();
    // A new zoom changes the size, so the page is drawn again rather than stretched. Scrolling
    // changes none of these values and reuses the picture.
    if (!cache_.Picture || cache_.PageNo != GetPageNo() || cache_.Width != width ||
        cache_.Height != height || cache_.FormatCounter != print_->FormatCounter) {
        cache_.Picture = std::make_unique<gui::TBitmap>(width, height);
        gui::TCanvas& canvas = cache_.Picture->Canvas();
        canvas.Brush.Color = gui::clWhite;
        canvas.FillRect({0, 0, width, height});
        print_->DrawPreview(GetPageNo(), canvas, {0, 0, width, height});
        canvas.ReleasePainter();
        cache_.PageNo = GetPageNo();
        cache_.Width = width;
        cache_.Height = height;
        cache_.FormatCounter = print_->FormatCounter;
    }
    Canvas.Draw(Rect.Left, Rect.Top, *cache_.Picture);
}

void TRPPrintPreview::DrawMargins(gui::TCanvas& Canvas, const gui::TRect& Rect, int32_t PageNo) {
    Canvas.Pen.Assign(MarginsPen);
    Canvas.Brush.Style = gui::bsClear;
    print_->DrawMarginsRect(Canvas, Rect, PageNo);
}

} // namespace richtext
