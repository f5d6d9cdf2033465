// Layout speed: a document of 10,000 paragraphs, about 1 MB of
// windows-1250 (Czech) text, laid out at a client width of 600 pixels with
// Liberation Sans 10 at 96 pixels per inch; beside it QTextDocument laying
// out the same text with the same font at the same text width (590 pixels
// between margins of 5). Each iteration lays the whole document out anew;
// the bytes/second counter is the text size (characters) over the time.
// The text sets: the Czech paragraphs, the same with quotation marks,
// dashes and ellipses, Hebrew and Chinese paragraphs (a Unicode style).
#include "BenchTextStyle.h"
#include "ScriptParagraphs.h"
#include "platform/gui/Font.h"
#include "platform/gui/QtFont.h"
#include "platform/gui/Screen.h"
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

void BM_RichTextLayout(benchmark::State& state, TTextSetId id) {
    Setup();
    const TTextSet& set = TextSet(id);
    TRPStyle sheet;
    UseBenchTextStyle(sheet);
    sheet.GetTextStyles().GetItem(0)->Unicode = set.Unicode;
    TRPLayoutRPData data(&sheet);
    data.LeftMargin = data.RightMargin = kMargin;
    for (const std::u16string& p : set.Paragraphs)
        data.AppendUnicodeTextWithTag(p, 0, 0, {});
    for (auto _ : state) {
        data.FormatAt(kClientWidth);
        benchmark::DoNotOptimize(data.LayoutHeight);
    }
    state.counters["lines"] = static_cast<double>(data.DrawLines.Count());
    state.counters["height"] = data.LayoutHeight;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * set.Characters));
}

void BM_QTextDocumentLayout(benchmark::State& state, TTextSetId id) {
    Setup();
    // The font our text style makes: the same face, size and hinting.
    gui::TFont font;
    font.SetName("Liberation Sans");
    font.SetSize(10);
    font.SetCharset(gui::EASTEUROPE_CHARSET);
    const TTextSet& set = TextSet(id);
    std::u16string text;
    for (const std::u16string& p : set.Paragraphs) {
        if (!text.empty()) text += u'\n';
        text += p;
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
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * set.Characters));
}

#define LAYOUT_BENCHMARKS(set, id)                                                                 \
    BENCHMARK_CAPTURE(BM_RichTextLayout, set, id)->Unit(benchmark::kMillisecond);                  \
    BENCHMARK_CAPTURE(BM_QTextDocumentLayout, set, id)->Unit(benchmark::kMillisecond)
LAYOUT_BENCHMARKS(czech, tsCzech);
LAYOUT_BENCHMARKS(czech_punctuated, tsCzechPunctuated);
LAYOUT_BENCHMARKS(hebrew, tsHebrew);
LAYOUT_BENCHMARKS(chinese, tsChinese);

} // namespace

BENCHMARK_MAIN();
