/*
 * Turns a view's document into pages and sends them to a printer or a preview canvas. CopyFromView
 * fills data_, FormatPages computes the page metrics and breaks the text into pages, and the
 * printing and drawing methods then work on those pages. Normally data_ holds its own copy of the
 * items; when that copy comes out incomplete it shares the view's items, and marks taken of them
 * are compared before a print job and before each page. Page measures are in device pixels counted
 * from the corner of the printable area, not from the paper's edge.
 */
#include "richtext/interchange/print/RPPrint.h"

#include "platform/gui/Graphic.h"
#include "platform/gui/Screen.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"
#include "richtext/model/RPFuncs.h"
#include "richtext/view/RichPane.h"

#include <algorithm>

namespace richtext {

namespace {
constexpr int32_t kFormatCounterLimit = 10000;

// An inch is 25.4 mm, or 127/5, so pixels are MM * Dpi * 5 / 127 in whole numbers. 20 mm at 600
// dpi is 20 * 3000 / 127, which gives 472.
int32_t MMToDevice(int32_t MM, int32_t Dpi) {
    return rtl::MulDiv(MM, Dpi * 5, 127);
}
} // namespace

TRPPrint::TRPPrint(gui::TPrinter& APrinter)
    : Printer(APrinter), data_(std::make_unique<TPrintableRPData>(*this, nullptr)) {
    gui::RegisterGraphicClasses(); // the picture classes a copied document names
    RPInstallTablePrinting();
}

TRPPrint::~TRPPrint() = default;

RTL_DEFINE_CLASS(TRPPrint, rtl::TComponent);

void TRPPrint::NotifyFormatting(int32_t PageCompleted, TRPPrintingStep Step) {
    if (OnFormatting) OnFormatting(*data_, PageCompleted, Step);
}

void TRPPrint::Clear() {
    data_->ClearNotes();
    data_->Pages.clear();
    data_->ClearFormatting();
    data_->Clear();
    data_->StopSharingItems();
    // Without a shared view CheckSharedItems has nothing to compare and lets every page through.
    sharedView_ = nullptr;
    sharedMarks_.clear();
    ready_ = false;
}

std::vector<TRPPrint::TItemMark> TRPPrint::MarkItems(const TCustomRPData& Data) {
    std::vector<TItemMark> marks;
    for (int32_t i = 0; i < Data.GetItemCount(); ++i) {
        const TCustomRPItemInfo* item = Data.GetItem(i);
        marks.push_back(
            {item, item->StyleNo, item->ParaNo, item->ItemOptions, Data.GetRawItemText(i).size()});
    }
    return marks;
}

void TRPPrint::CheckSharedItems() const {
    if (sharedView_ && MarkItems(sharedView_->RPData()) != sharedMarks_)
        throw ERichPaneError("The document was changed after it was formatted for printing");
}

void TRPPrint::CopyFromView(TCustomRichPane& View) {
    Clear();
    // A cell edited in place holds its text in its editor: the printout
    // would lack it.
    View.WriteBackCellEditor();
    // The printout owns a copy of the items: the view may change them
    // before the pages are printed.
    rtl::TMemoryStream stream;
    // The options belong to the view and are only borrowed for the write, so they are put back on
    // success and on an exception alike. The result is tested after that, so a failed write leaves
    // them restored too.
    const TRPFOptions saved = View.RPFOptions;
    View.RPFOptions = TRPFOptions{rpfoSavePicturesBody, rpfoSaveBinary};
    bool written = false;
    try {
        written = View.RPData().WriteRPFRange(stream, 0, gui::clNone, nullptr, nullptr);
    } catch (...) {
        View.RPFOptions = saved;
        throw;
    }
    View.RPFOptions = saved;
    if (!written) throw ERichPaneError("The document cannot be copied for printing");
    data_->Sheet = View.GetStyle();
    data_->RPFOptions = TRPFOptions{rpfoIgnoreUnknownPicFmt, rpfoIgnoreUnknownCtrls};
    // The view's options before its items: they say whether tags are texts,
    // which is how the copy's tags were written.
    data_->Options = View.Options;
    stream.SetPosition(0);
    gui::TColor color = gui::clNone;
    if (!data_->LoadRPFFromStream(stream, color, nullptr, nullptr))
        throw ERichPaneError("The document cannot be copied for printing");
    // A differing item count is the sign that the stored form lost something: a view of 5 items
    // that loads as 4 is not printed from the copy. The partial copy is dropped first, then the
    // view's own items are shared and marked. From then on the view must outlive its use here,
    // because sharedView_ is a plain pointer.
    if (data_->GetItemCount() != View.GetItemCount()) {
        data_->Clear();
        data_->ShareItemsFrom(View.RPData());
        sharedView_ = &View;
        sharedMarks_ = MarkItems(View.RPData());
    }
    data_->LeftMargin = View.LeftMargin;
    data_->RightMargin = View.RightMargin;
    data_->TopSpaceScreen = View.TopMargin;
    data_->BottomSpaceScreen = View.BottomMargin;
    data_->Color = View.GetColor();
    data_->BiDiMode = View.GetBiDiMode();
    background_ = std::make_unique<TRPBackground>(false);
    // A page shows its picture from its own top: nothing scrolls there.
    background_->Style =
        View.GetBackgroundStyle() == bsTiledAndScrolled ? bsTiled : View.GetBackgroundStyle();
    background_->AssignImage(View.Background().GetImage());
    // background_ owns the object and data_ only points to it, so the pointer is set again
    // whenever a new background is made.
    data_->Background = background_.get();
}

// Converts the margins, which count from the paper's edge, into distances from the printable area.
// With a physical width of 4960, a printable width of 4760 and an offset of 100, rightRest is 100;
// a left margin of 472 pixels then becomes a PageLeft of 372.
void TRPPrint::CalcPageMetrics() {
    TPrintableRPData& d = *data_;
    const int32_t dpiX = Printer.GetResolutionX(), dpiY = Printer.GetResolutionY();
    const int32_t offX = Printer.GetPhysicalOffsetX(), offY = Printer.GetPhysicalOffsetY();
    const int32_t rightRest = Printer.GetPhysicalWidth() - Printer.GetPageWidth() - offX;
    const int32_t bottomRest = Printer.GetPhysicalHeight() - Printer.GetPageHeight() - offY;
    d.PageWidth = Printer.GetPageWidth();
    d.PageHeight = Printer.GetPageHeight();
    d.PageLeft = MMToDevice(LeftMarginMM, dpiX) - offX;
    d.PageTop = MMToDevice(TopMarginMM, dpiY) - offY;
    d.PageRight = MMToDevice(RightMarginMM, dpiX) - rightRest;
    d.PageBottom = MMToDevice(BottomMarginMM, dpiY) - bottomRest;
    // On a mirrored page the right margin lies on the left side, so it is reduced by the left
    // offset and not by rightRest.
    d.MirroredLeft = MMToDevice(RightMarginMM, dpiX) - offX;
    if (FixMarginsMode == rpfmmAutoCorrect) {
        // A margin inside the unprintable area moves the text, which keeps
        // its width.
        if (d.PageLeft < 0) {
            // With PageLeft -30 and PageRight 200 the result is 0 and 170: the text starts 30
            // pixels further right and ends 30 further right. The right margin must be changed
            // before PageLeft is zeroed.
            d.PageRight += d.PageLeft;
            d.PageLeft = 0;
        }
        if (d.PageTop < 0) {
            d.PageBottom += d.PageTop;
            d.PageTop = 0;
        }
        // A margin still negative here would run past the printable area, so the text is cut back
        // to its edge. With rpfmmIgnore negative values stay as they are.
        d.PageRight = std::max(d.PageRight, 0);
        d.PageBottom = std::max(d.PageBottom, 0);
        d.MirroredLeft = std::max(d.MirroredLeft, 0);
    }
    // The resolution is set before it is read back for converting the view's top and bottom space
    // from screen to device pixels.
    d.SetDeviceResolution(dpiY);
    const TRPScreenDeviceInfo sad = d.GetResolution();
    d.TopSpace = RPScreenToDeviceY(d.TopSpaceScreen, sad);
    d.BottomSpace = RPScreenToDeviceY(d.BottomSpaceScreen, sad);
    // Margins wider than the page leave a text area of one pixel.
    d.ClientWidth = std::max(d.PageWidth - d.PageLeft - d.PageRight, 1);
    d.ClientHeight = std::max(d.GetTextHeight(), 1);
}

int32_t TRPPrint::FormatPages() {
    FormatCounter = (FormatCounter + 1) % kFormatCounterLimit;
    // Stays false until the pages are complete, so an exception during formatting leaves the
    // printout not ready.
    ready_ = false;
    data_->ClearNotes();
    data_->Pages.clear();
    NotifyFormatting(0, rppsStarting);
    // A missing style sheet counts as having no printer. The finished event is still sent, so each
    // starting event is paired on this path too.
    hasPrinter_ = Printer.HasPrinter() && data_->Sheet;
    if (!hasPrinter_) {
        data_->ClearFormatting();
        NotifyFormatting(0, rppsFinished);
        return 0;
    }
    // The shared items as formatted now are what printing must find.
    if (sharedView_) sharedMarks_ = MarkItems(sharedView_->RPData());
    // Must come before Paginate, which takes the page height and the top and bottom space from
    // these metrics.
    CalcPageMetrics();
    data_->Transparent = TransparentBackground;
    data_->ColorMode = ColorMode;
    data_->Format(false);
    data_->Paginate();
    ready_ = true;
    NotifyFormatting(GetPageCount(), rppsFinished);
    return GetPageCount();
}

int32_t TRPPrint::GetPageCount() const {
    return data_->GetTotalPageCount();
}

// With no pages the range is 1 to 0, and PrintPages returns without a job or an event.
void TRPPrint::Print(const std::string& Title, int32_t Copies, bool Collate) {
    PrintPages(1, GetPageCount(), Title, Copies, Collate);
}

void TRPPrint::PrintPages(int32_t FirstPageNo, int32_t LastPageNo, const std::string& Title,
                          int32_t Copies, bool Collate) {
    if (LastPageNo < FirstPageNo) return;
    // The checks come before the first event and before BeginDoc, so a refused range or a changed
    // document leaves the printer untouched.
    CheckSharedItems();
    data_->CheckPageNo(FirstPageNo);
    data_->CheckPageNo(LastPageNo);
    Copies = std::max(Copies, 1);
    if (OnSendingToPrinter) OnSendingToPrinter(*data_, 0, rppsStarting);
    const int32_t savedCopies = Printer.Copies;
    // Collated copies the device makes itself; all others are drawn here.
    const bool deviceCopies = Collate && Printer.CanCopy();
    const int32_t runs = deviceCopies ? 1 : Copies;
    Printer.Title = Title;
    Printer.Copies = deviceCopies ? Copies : 1;
    try {
        Printer.BeginDoc();
        const int32_t pages = LastPageNo - FirstPageNo + 1;
        const int32_t total = pages * runs;
        for (int32_t n = 0; n < total; ++n) {
            // For pages 2 to 4 in 2 runs n goes from 0 to 5. Collated, n % 3 gives 2, 3, 4, 2, 3,
            // 4; otherwise n / 2 gives 2, 2, 3, 3, 4, 4.
            const int32_t page = FirstPageNo + (Collate ? n % pages : n / runs);
            DrawPage(page, Printer.Canvas(), false);
            if (OnSendingToPrinter) OnSendingToPrinter(*data_, page, rppsProceeding);
            // BeginDoc has already opened the first page, and a call after the last one would add
            // an empty sheet.
            if (n + 1 < total) Printer.NewPage();
        }
        Printer.EndDoc();
    } catch (...) {
        // Errors from drawing and from the event handler end up here as well as printer errors. No
        // finished event follows.
        Printer.Abort();
        Printer.Copies = savedCopies;
        throw;
    }
    Printer.Copies = savedCopies;
    if (OnSendingToPrinter) OnSendingToPrinter(*data_, 0, rppsFinished);
}

void TRPPrint::DrawPage(int32_t PageNo, gui::TCanvas& Canvas, bool Preview) {
    // Checked again for each page, since an event handler may change the view between two pages of
    // a job.
    CheckSharedItems();
    data_->DrawPage(PageNo, Canvas, Preview);
}

void TRPPrint::DrawPreview(int32_t PageNo, gui::TCanvas& Canvas, const gui::TRect& PageRect) {
    Canvas.Brush.Style = gui::bsSolid;
    Canvas.Brush.Color = gui::clWhite;
    Canvas.FillRect(PageRect);
    const TPrintableRPData& d = *data_;
    // Text width plus both margins gives back PageWidth, unless the margins were so wide that
    // ClientWidth was raised to 1. The callback draws in device pixels and RPDrawScaledPage fits
    // this size into PageRect.
    const int32_t w = d.ClientWidth + d.PageLeft + d.PageRight;
    const int32_t h = d.GetTextHeight() + d.PageTop + d.PageBottom;
    RPDrawScaledPage(Canvas, PageRect, w, h, Printer.GetResolutionX(), Printer.GetResolutionY(),
                     [&] { DrawPage(PageNo, Canvas, true); });
}

void TRPPrint::DrawMarginsRect(gui::TCanvas& Canvas, const gui::TRect& PageRect, int32_t PageNo) {
    const TPrintableRPData& d = *data_;
    const int32_t W = d.ClientWidth + d.PageLeft + d.PageRight;
    const int32_t H = d.GetTextHeight() + d.PageTop + d.PageBottom;
    // W and H are the divisors below. With W 4760 and a PageRect 476 wide, a left of 372 lands 37
    // pixels in.
    if (W <= 0 || H <= 0) return;
    const int32_t w = PageRect.Width(), h = PageRect.Height();
    const int32_t left = d.GetPrintableAreaLeft(PageNo);
    Canvas.Rectangle(PageRect.Left + rtl::MulDiv(left, w, W),
                     PageRect.Top + rtl::MulDiv(d.PageTop, h, H),
                     PageRect.Left + rtl::MulDiv(left + d.ClientWidth, w, W),
                     PageRect.Top + rtl::MulDiv(d.GetTextHeight() + d.PageTop, h, H));
}

// At 600 dpi and a 96 dpi screen, 4800 device pixels become 768.
int32_t TRPPrint::ToScreen(int32_t Value) const {
    return rtl::MulDiv(Value, RPGetScreenPixelsPerInch(), Printer.GetResolutionX());
}

void TRPPrint::GetPrinterMargins(gui::TRect& Rect, bool InScreenPixels) const {
    Rect.Left = Printer.GetPhysicalOffsetX();
    Rect.Top = Printer.GetPhysicalOffsetY();
    // What remains of the paper after the printable width and the left offset. The four fields are
    // margin widths, not the corners of a rectangle.
    Rect.Right = Printer.GetPhysicalWidth() - Printer.GetPageWidth() - Rect.Left;
    Rect.Bottom = Printer.GetPhysicalHeight() - Printer.GetPageHeight() - Rect.Top;
    if (!InScreenPixels) return;
    Rect = {ToScreen(Rect.Left), ToScreen(Rect.Top), ToScreen(Rect.Right), ToScreen(Rect.Bottom)};
}

// Measures the same printable page as DrawPreview, without the unprintable paper edges.
int32_t TRPPrint::GetPreviewPageWidth() const {
    return ToScreen(data_->ClientWidth + data_->PageLeft + data_->PageRight);
}

int32_t TRPPrint::GetPreviewPageHeight() const {
    return ToScreen(data_->GetTextHeight() + data_->PageTop + data_->PageBottom);
}

} // namespace richtext
