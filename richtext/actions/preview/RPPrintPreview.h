// The print preview bound to a print component: the pages it formatted,
// their size and the printer's margins in screen pixels, and each page
// drawn through the component (kept as a picture with CachePageImage until
// the page, its size or the formatting changes).
#pragma once

#include "platform/gui/Bitmap.h"
#include "richtext/actions/preview/RPCustomPrintPreview.h"

#include <memory>

namespace richtext {

class TRPPrint;

class TRPPrintPreview : public TCustomRPPrintPreview {
public:
    TRPPrintPreview();
    ~TRPPrintPreview() override;

    TRPPrint* GetRPPrint() const { return print_; }
    // Applies the zoom again; nil when the component is destroyed.
    void SetRPPrint(TRPPrint* Value);
    bool CachePageImage = false;

    bool CanPreview() override;
    void DrawPage(gui::TCanvas& Canvas, const gui::TRect& Rect) override;
    int32_t GetPageWidth() override;
    int32_t GetPageHeight() override;
    gui::TRect GetPrinterMargins() override;
    int32_t GetPageCount() override;
    void DrawMargins(gui::TCanvas& Canvas, const gui::TRect& Rect, int32_t PageNo) override;
    void Notification(rtl::TComponent& AComponent, rtl::TOperation Operation) override;

private:
    struct TPageCache {
        std::unique_ptr<gui::TBitmap> Picture;
        int32_t PageNo = 0, Width = 0, Height = 0, FormatCounter = -1;
    };
    TRPPrint* print_ = nullptr;
    TPageCache cache_;
};

} // namespace richtext
