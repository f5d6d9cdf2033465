// Layout speed: a document of 10,000 paragraphs, about 1 MB of
// windows-1250 (Czech) text, laid out at a client width of 600 pixels with
// Liberation Sans 10 at 96 pixels per inch; beside it QTextDocument laying
// out the same text with the same font at the same text width (590 pixels
// between margins of 5). Each iteration lays the whole document out anew;
// the bytes/second counter is the text size over the time.
#include "BenchTextStyle.h"
#include "CzechParagraphs.h"
#include "platform/gui/Font.h"
#include "platform/gui/QtFont.h"
#include "platform/gui/Screen.h"
#include "platform/rtl/CodePage.h"
#include "richtext/view/RPLayoutRPData.h"

#include <QAbstractTextDocumentLayout>
#include <QString>
#include <QTextDocument>
#include <benchmark/benchmark.h>
#include <string>
#include <vector>

using namespace richtext;

namespace {

constexpr int32_t kClientWidth = 600;
constexpr int32_t kMargin = 5;

void Setup() {
    gui::EnsureGuiApplication();
    gui::SetScreenPixelsPerInch(96);
}

void BM_RichTextLayout(benchmark::State& state) {
    Setup();
    TRPStyle sheet;
    UseBenchTextStyle(sheet);
    TRPLayoutRPData data(&sheet);
    data.LeftMargin = data.RightMargin = kMargin;
    for (const std::string& p : Paragraphs())
        data.AddText(p, 0, 0);
    for (auto _ : state) {
        data.FormatAt(kClientWidth);
        benchmark::DoNotOptimize(data.LayoutHeight);
    }
    state.counters["lines"] = static_cast<double>(data.DrawLines.Count());
    state.counters["height"] = data.LayoutHeight;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * TotalBytes()));
}

void BM_QTextDocumentLayout(benchmark::State& state) {
    Setup();
    // The font our text style makes: the same face, size and hinting.
    gui::TFont font;
    font.SetName("Liberation Sans");
    font.SetSize(10);
    font.SetCharset(gui::EASTEUROPE_CHARSET);
    std::u16string text;
    for (const std::string& p : Paragraphs()) {
        if (!text.empty()) text += u'\n';
        text += rtl::AnsiToUnicode(p, 1250);
    }
    QTextDocument document;
    document.setDefaultFont(gui::QtFontOf(font));
    document.setDocumentMargin(kMargin);
    document.setPlainText(QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
    document.setTextWidth(kClientWidth);
    for (auto _ : state) {
        document.markContentsDirty(0, document.characterCount());
        benchmark::DoNotOptimize(document.documentLayout()->documentSize());
    }
    state.counters["height"] = document.documentLayout()->documentSize().height();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * TotalBytes()));
}

BENCHMARK(BM_RichTextLayout)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QTextDocumentLayout)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
