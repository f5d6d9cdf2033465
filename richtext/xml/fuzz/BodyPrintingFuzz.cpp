// Feeds arbitrary bytes to the chat's message editor as a received body
// that the user pasted into it, then prints it as the editor's print
// commands do: the printout takes a copy of the document and cuts it into
// pages of A4 (upright or turned, drawn from the bytes) with the chat's
// margins, the preview draws the pages, the first pages go to a PDF file,
// and the editor shows where the pages break, also once its window is
// narrower. Cutting must end, each page must begin after the one before it
// at a draw item of the copy, and printing must leave the editor's layout
// as it was (a copy may share the editor's tables).
#include "platform/gui/Bitmap.h"
#include "platform/gui/Printer.h"
#include "richtext/editor/RPEditRPData.h"
#include "richtext/interchange/print/RPPrint.h"
#include "richtext/interchange/print/RPPrintableRPData.h"
#include "richtext/view/RPLayoutDump.h"
#include "richtext/xml/fuzz/FuzzEditor.h"

#include <QWidget>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

using namespace richtext;

namespace {

// The pages follow one another: each begins at a draw item of the copy,
// later than the page before it or at a later part of the same item.
void CheckPages(TPrintableRPData& Printout) {
    const TRPPageCollection& pages = Printout.Pages;
    const int32_t drawItems = Printout.DrawLines.Count();
    for (size_t i = 0; i < pages.size(); ++i) {
        const TRPPageInfo& page = pages[i];
        const bool inside = drawItems == 0
                                ? page.StartDrawItemNo == 0
                                : page.StartDrawItemNo >= 0 && page.StartDrawItemNo < drawItems;
        const bool after = i == 0 || page.StartDrawItemNo > pages[i - 1].StartDrawItemNo ||
                           (page.StartDrawItemNo == pages[i - 1].StartDrawItemNo &&
                            page.StartPart > pages[i - 1].StartPart);
        if (!inside || !after) {
            std::fprintf(stderr, "page %zu begins at draw item %d part %d of %d\n", i + 1,
                         page.StartDrawItemNo, page.StartPart, drawItems);
            std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    fuzzing::SetUpProcess();
    static const std::string pdf = (std::filesystem::temp_directory_path() /
                                    ("body-printing-" + std::to_string(getpid()) + ".pdf"))
                                       .string();

    fuzzing::ChatEditor edited(260, 300);
    if (!edited.Load(std::string(reinterpret_cast<const char*>(bytes), size))) return 0;
    if (edited.edit.GetItemCount() == 0) return 0;

    // The chat's printer settings: A4 at the printer's resolution, margins
    // of 20 mm, the preview corrected and the margins clipped.
    gui::TPrinter printer;
    printer.SetOutputFile(pdf);
    printer.SetPaperSizeMM(210, 297);
    if (size % 2) printer.SetOrientation(gui::poLandscape);
    TRPPrint print(printer);
    print.PreviewCorrection = true;
    print.ClipMargins = true;

    const std::string shownBefore = RPDumpLayout(edited.edit.EditData());
    print.CopyFromView(edited.edit);
    const int32_t pages = print.FormatPages();
    if (pages < 1) {
        std::fprintf(stderr, "%d pages\n", pages);
        std::abort();
    }
    CheckPages(print.GetPrintableData());

    const int32_t shown = std::min(pages, 4);
    gui::TBitmap preview(print.GetPreviewPageWidth() / 4, print.GetPreviewPageHeight() / 4);
    for (int32_t page = 1; page <= shown; ++page)
        print.DrawPreview(page, preview.Canvas(), {0, 0, preview.GetWidth(), preview.GetHeight()});
    print.DrawPreview(print.GetPageCount(), preview.Canvas(),
                      {0, 0, preview.GetWidth(), preview.GetHeight()});
    print.PrintPages(1, std::min(pages, 2), "Fuzz", 1, false);

    const std::string shownAfter = RPDumpLayout(edited.edit.EditData());
    if (shownAfter != shownBefore) {
        std::fprintf(stderr, "== shown before\n%s== shown after printing\n%s", shownBefore.c_str(),
                     shownAfter.c_str());
        std::abort();
    }

    // The breaks stay shown while the window is made narrower.
    edited.edit.TakeSoftPageBreaks(print.GetPrintableData());
    (void)edited.edit.ClientWidget()->grab();
    edited.edit.SetBounds(0, 0, 160, 300);
    (void)edited.edit.ClientWidget()->grab();
    std::filesystem::remove(pdf);
    return 0;
}
