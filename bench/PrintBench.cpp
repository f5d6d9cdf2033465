// Printing speed: about 100 A4 pages of Czech paragraphs (Liberation Sans
// 10, margins of 20 mm) written to a PDF file at 300 dots per inch, through
// the print component (copy of the view's document, formatting into pages,
// printing) and through QTextDocument::print with the same text, font,
// page and margins. Each iteration prints the whole document anew.
//
// A table whose one cell runs over 10, 50 and 200 pages, printed the same
// way, beside the same lines as plain paragraphs: the time per page (the
// "page" counter, inverted) stays flat as the cell grows.
#include "BenchTextStyle.h"
#include "CzechParagraphs.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Font.h"
#include "platform/gui/Printer.h"
#include "platform/gui/QtFont.h"
#include "platform/gui/Screen.h"
#include "platform/rtl/ChildProcess.h"
#include "platform/rtl/CodePage.h"
#include "richtext/interchange/print/RPPrint.h"
#include "richtext/table/RPTableCell.h"
#include "richtext/table/RPTableItem.h"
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

// In a folder of this process, removed when it ends.
std::string PdfPath(const char* name) {
    static const rtl::TTempFolder folder("qvprintbench-");
    return (std::filesystem::path(folder.Path()) / name).string();
}

void Setup() {
    gui::EnsureWidgetApplication();
    gui::SetScreenPixelsPerInch(96);
}

// Prints Pane to an A4 PDF at 300 dots per inch each iteration; the
// counters give the pages and the time per page.
void PrintEachIteration(benchmark::State& state, TRichPane& pane, const char* file) {
    gui::TPrinter printer;
    printer.SetOutputFile(PdfPath(file));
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
    state.counters["page"] = benchmark::Counter(
        pages, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// A view with the benchmarks' text style, its sheet kept beside it.
struct TBenchPane {
    TRPStyle sheet;
    TRichPane pane;
    TBenchPane() {
        Setup();
        UseBenchTextStyle(sheet);
        pane.SetStyle(&sheet);
    }
};

void BM_RPPrintToPdf(benchmark::State& state) {
    TBenchPane bench;
    TRichPane& pane = bench.pane;
    pane.LeftMargin = pane.RightMargin = pane.TopMargin = pane.BottomMargin = 0;
    for (size_t i = 0; i < kParagraphCount; ++i)
        pane.AddText(Paragraphs()[i], 0, 0);
    PrintEachIteration(state, pane, "qv-print-bench.pdf");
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

// One-line paragraphs of Czech text, as many as fill Pages pages (A4,
// 20 mm margins, 10-point text: 63 lines a page).
std::vector<std::string> LinesFor(int64_t Pages) {
    std::vector<std::string> lines;
    for (int64_t i = 0; i < Pages * 63; ++i)
        lines.push_back(Paragraphs()[static_cast<size_t>(i) % kParagraphCount].substr(0, 60));
    return lines;
}

void BM_RPPrintTallCellToPdf(benchmark::State& state) {
    TBenchPane bench;
    TRichPane& pane = bench.pane;
    auto table = TRPTableItemInfo::CreateWith(1, 1, &pane.RPData());
    table->ParaNo = 0;
    TRPTableCellData& cell = *table->GetCell(0, 0);
    cell.Clear();
    for (const std::string& line : LinesFor(state.range(0)))
        cell.AddText(line, 0, 0);
    pane.AddItem({}, std::move(table));
    PrintEachIteration(state, pane, "qv-print-cell-bench.pdf");
}

void BM_RPPrintLinesToPdf(benchmark::State& state) {
    TBenchPane bench;
    TRichPane& pane = bench.pane;
    for (const std::string& line : LinesFor(state.range(0)))
        pane.AddText(line, 0, 0);
    PrintEachIteration(state, pane, "qv-print-lines-bench.pdf");
}

BENCHMARK(BM_RPPrintToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_QTextDocumentPrintToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RPPrintTallCellToPdf)
    ->Arg(10)
    ->Arg(50)
    ->Arg(200)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_RPPrintLinesToPdf)
    ->Arg(10)
    ->Arg(50)
    ->Arg(200)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace

BENCHMARK_MAIN();
