// Printing speed: about 100 A4 pages of Czech paragraphs (Liberation Sans
// 10, margins of 20 mm) written to a PDF file at 300 dots per inch, through
// the print component (copy of the view's document, formatting into pages,
// printing) and through QTextDocument::print with the same text, font,
// page and margins. Each iteration prints the whole document anew.
#include "BenchTextStyle.h"
#include "CzechParagraphs.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Font.h"
#include "platform/gui/Printer.h"
#include "platform/gui/QtFont.h"
#include "platform/gui/Screen.h"
#include "platform/rtl/CodePage.h"
#include "richtext/interchange/print/RPPrint.h"
#include "richtext/view/RichPane.h"

#include <QFont>
#include <QPageLayout>
#include <QPrinter>
#include <QTextDocument>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <string>

using namespace richtext;

namespace {

constexpr size_t kParagraphCount = 4500;
constexpr int kDpi = 300;
constexpr int kMarginMM = 20;

std::string PdfPath(const char* name) {
    return (std::filesystem::temp_directory_path() / name).string();
}

void Setup() {
    gui::EnsureWidgetApplication();
    gui::SetScreenPixelsPerInch(96);
}

void BM_RPPrintToPdf(benchmark::State& state) {
    Setup();
    TRPStyle sheet;
    UseBenchTextStyle(sheet);
    TRichPane pane;
    pane.SetStyle(&sheet);
    pane.LeftMargin = pane.RightMargin = pane.TopMargin = pane.BottomMargin = 0;
    for (size_t i = 0; i < kParagraphCount; ++i)
        pane.AddText(Paragraphs()[i], 0, 0);
    gui::TPrinter printer;
    printer.SetOutputFile(PdfPath("qv-print-bench.pdf"));
    printer.SetResolution(kDpi);
    printer.SetPaperSizeMM(210, 297);
    TRPPrint print(printer);
    print.LeftMarginMM = print.RightMarginMM = print.TopMarginMM = print.BottomMarginMM = kMarginMM;
    int32_t pages = 0;
    for (auto _ : state) {
        print.CopyFromView(pane);
        pages = print.FormatPages();
        print.Print("bench", 1, false);
    }
    state.counters["pages"] = pages;
}

void BM_QTextDocumentPrintToPdf(benchmark::State& state) {
    Setup();
    gui::TFont font;
    font.SetName("Liberation Sans");
    font.SetSize(10);
    font.SetCharset(gui::EASTEUROPE_CHARSET);
    std::u16string text;
    for (size_t i = 0; i < kParagraphCount; ++i) {
        if (!text.empty()) text += u'\n';
        text += rtl::AnsiToUnicode(Paragraphs()[i], 1250);
    }
    // Sized in points, so that the printer's resolution scales it as it
    // scales the text style.
    QFont qfont = gui::QtFontOf(font);
    qfont.setPointSize(10);
    QTextDocument document;
    document.setDefaultFont(qfont);
    document.setDocumentMargin(0);
    document.setPlainText(QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(PdfPath("qt-print-bench.pdf")));
    printer.setResolution(kDpi);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                      QMarginsF(kMarginMM, kMarginMM, kMarginMM, kMarginMM),
                                      QPageLayout::Millimeter));
    for (auto _ : state)
        document.print(&printer);
}

BENCHMARK(BM_RPPrintToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_QTextDocumentPrintToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
