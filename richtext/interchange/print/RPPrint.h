// The print component: takes a snapshot of a view's document, formats it
// into pages for a printer with margins in millimetres, lays out footnotes
// at the bottom of their pages and endnotes after the text, prints all
// pages or a range with copies and collation, and draws any page scaled
// into a rectangle for a preview. A printer failure aborts the job and
// gives the printer back its copies before the error reaches the caller.
#pragma once

#include "platform/gui/Printer.h"
#include "platform/rtl/Classes.h"
#include "richtext/interchange/print/RPPrintableRPData.h"
#include "richtext/interchange/print/RPTablePrint.h"

#include <functional>
#include <memory>
#include <vector>

namespace richtext {

class TCustomRichPane;

enum TRPPrintingStep { rppsStarting, rppsProceeding, rppsFinished };
enum TRPFixMarginsMode { rpfmmAutoCorrect, rpfmmIgnore };

using TRPPrintingEvent = std::function<void(TCustomRPFormattedData& Sender, int32_t PageCompleted,
                                            TRPPrintingStep Step)>;
class TRPPrint;
using TRPPagePrepaintEvent =
    std::function<void(TRPPrint& Sender, int32_t PageNo, gui::TCanvas& Canvas, bool Preview,
                       const gui::TRect& PageRect, const gui::TRect& PrintAreaRect)>;

class TRPPrint : public rtl::TComponent {
public:
    // The printer formatted for and printed on is not owned.
    explicit TRPPrint(gui::TPrinter& Printer);
    ~TRPPrint() override;
    RTL_DECLARE_CLASS;

    gui::TPrinter& Printer;

    bool PreviewCorrection = true;
    bool TransparentBackground = false;
    TRPColorMode ColorMode = rpcmPrinterColor;
    bool ClipMargins = false;
    bool MirrorMargins = false;
    int32_t LeftMarginMM = 20;
    int32_t RightMarginMM = 20;
    int32_t TopMarginMM = 20;
    int32_t BottomMarginMM = 20;
    int32_t HeaderYMM = 10;
    int32_t FooterYMM = 10;
    TRPFixMarginsMode FixMarginsMode = rpfmmAutoCorrect;
    TRPPrintingEvent OnFormatting;
    TRPPrintingEvent OnSendingToPrinter;
    TRPPagePrepaintEvent OnPagePrepaint;
    TRPPagePrepaintEvent OnPagePostpaint;
    TRPPrintComponentEvent<TRPPrint> OnPrintComponent;

    // ---- the printout ----
    // Takes a copy of the view's document (later edits of the view do not
    // reach the printout), its margins, colour, background and direction.
    // Items the document's stored form cannot carry yet (tables) make the
    // printout share the view's items instead: then drawing and printing
    // raise ERichPaneError once the view's items have changed.
    void CopyFromView(TCustomRichPane& View);
    // Formats the copy into pages for the printer; 0 pages and HasPrinter
    // False without a printer.
    int32_t FormatPages();
    bool IsReady() const { return ready_; }
    bool HasPrinter() const { return hasPrinter_; }
    // Advances with every formatting, 0 after 9999.
    int32_t FormatCounter = 0;
    // Pages of the main text plus the pages endnotes add.
    int32_t GetPageCount() const;
    TPrintableRPData& GetPrintableData() { return *data_; }
    // Empties the printout.
    void Clear();

    // ---- printing ----
    // Every page, the endnote pages after the main text included;
    // PrintPages raises ERichPaneError before the job starts when the
    // printout lacks a page of the range.
    void Print(const std::string& Title, int32_t Copies, bool Collate);
    void PrintPages(int32_t FirstPageNo, int32_t LastPageNo, const std::string& Title,
                    int32_t Copies, bool Collate);

    // ---- drawing and preview ----
    // Draws a page on a canvas in device pixels of the printer, the
    // canvas origin at the printable area's top left.
    void DrawPage(int32_t PageNo, gui::TCanvas& Canvas, bool Preview);
    // Draws a page scaled into a rectangle of a screen canvas.
    void DrawPreview(int32_t PageNo, gui::TCanvas& Canvas, const gui::TRect& PageRect);
    // The rectangle of the text area of a page scaled into PageRect.
    void DrawMarginsRect(gui::TCanvas& Canvas, const gui::TRect& PageRect, int32_t PageNo);
    // The unprintable margins of the printer (left, top, right, bottom) in
    // device pixels, or in screen pixels.
    void GetPrinterMargins(gui::TRect& Rect, bool InScreenPixels) const;
    int32_t GetPreviewPageWidth() const;
    int32_t GetPreviewPageHeight() const;

    // Raised by the printable data.
    void NotifyFormatting(int32_t PageCompleted, TRPPrintingStep Step);

private:
    // What identifies the shared items of a view: every item with its
    // kind, paragraph, options and text length.
    struct TItemMark {
        const TCustomRPItemInfo* Item;
        int32_t StyleNo, ParaNo, Options;
        size_t TextLength;
        bool operator==(const TItemMark&) const = default;
    };
    static std::vector<TItemMark> MarkItems(const TCustomRPData& Data);
    void CheckSharedItems() const;
    void CalcPageMetrics();
    int32_t ToScreen(int32_t Value) const;

    std::unique_ptr<TPrintableRPData> data_;
    std::unique_ptr<TRPBackground> background_;
    TCustomRichPane* sharedView_ = nullptr;
    std::vector<TItemMark> sharedMarks_;
    bool ready_ = false;
    bool hasPrinter_ = false;
};

} // namespace richtext
