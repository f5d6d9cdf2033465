// A large deletion and its undo through the editor control, as the user
// does them: a text of 4, 16 and 64 MB (the Czech paragraphs, one
// paragraph per line, windows-1250) pasted from the clipboard into an
// empty editor 600 pixels wide, all of it selected and deleted, and the
// deletion undone. Each step is timed alone, the others set up outside
// the timing; the MB/s rate (the text's size over the time) stays the same
// at every size when a step is linear in what it handles. Beside it a
// QTextEdit of the same width and font takes the same steps: paste from
// the clipboard, select all and delete, undo, each with its layout.
// The undo is timed on the other text sets too (4 and 16 MB of
// characters): the Czech paragraphs with quotation marks, dashes and
// ellipses, Hebrew and Chinese paragraphs (pasted in a Unicode style).
#include "BenchTextStyle.h"
#include "ScriptParagraphs.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Screen.h"
#include "richtext/editor/RPEditRPData.h"
#include "richtext/editor/RichPaneEdit.h"

#include <QAbstractTextDocumentLayout>
#include <QTextCursor>
#include <QTextEdit>
#include <benchmark/benchmark.h>
#include <string>

using namespace richtext;

namespace {

enum TStep { stPaste, stDelete, stUndo };

// The clipboard's text: paragraphs on lines of their own up to Characters
// (the bytes of the Czech text in windows-1250).
void PutTextOnClipboard(const TTextSet& set, size_t Characters) {
    std::u16string text;
    text.reserve(Characters + 4096);
    for (size_t i = 0; text.size() < Characters; ++i)
        text += set.Paragraphs[i % set.Paragraphs.size()] + u"\r\n";
    gui::TClipboardWriter writer;
    writer.AddText(text);
    writer.Commit();
}

void BM_LargeDeletion(benchmark::State& state, TStep step, TTextSetId id = tsCzech) {
    gui::EnsureWidgetApplication();
    gui::SetScreenPixelsPerInch(96);
    const TTextSet& set = TextSet(id);
    const size_t bytes = static_cast<size_t>(state.range(0)) << 20;
    PutTextOnClipboard(set, bytes);
    TRPStyle sheet;
    UseBenchTextStyle(sheet);
    sheet.GetTextStyles().GetItem(0)->Unicode = set.Unicode;
    for (auto _ : state) {
        state.PauseTiming();
        TRichPaneEdit editor;
        editor.SetStyle(&sheet);
        editor.SetBounds(0, 0, 600, 400);
        editor.FormatDocument();
        if (step == stPaste) state.ResumeTiming();
        editor.Paste();
        if (step == stPaste) state.PauseTiming();
        editor.SelectAll();
        if (step == stDelete) state.ResumeTiming();
        editor.DeleteSelection();
        if (step == stDelete) state.PauseTiming();
        if (step == stUndo) state.ResumeTiming();
        editor.Undo();
        if (step == stUndo) state.PauseTiming();
        benchmark::DoNotOptimize(editor.EditData().GetItemCount());
        editor.Clear(); // the freeing is nobody's step
        state.ResumeTiming();
    }
    state.counters["MB/s"] = benchmark::Counter(static_cast<double>(state.range(0)),
                                                benchmark::Counter::kIsIterationInvariantRate);
}

void BM_QTextEditLargeDeletion(benchmark::State& state, TStep step, TTextSetId id = tsCzech) {
    gui::EnsureWidgetApplication();
    gui::SetScreenPixelsPerInch(96);
    PutTextOnClipboard(TextSet(id), static_cast<size_t>(state.range(0)) << 20);
    QFont font("Liberation Sans");
    font.setPointSize(10);
    for (auto _ : state) {
        state.PauseTiming();
        QTextEdit edit;
        edit.setFont(font);
        edit.resize(600, 400);
        auto laidOut = [&] {
            benchmark::DoNotOptimize(edit.document()->documentLayout()->documentSize());
        };
        if (step == stPaste) state.ResumeTiming();
        edit.paste();
        laidOut();
        if (step == stPaste) state.PauseTiming();
        edit.selectAll();
        if (step == stDelete) state.ResumeTiming();
        edit.textCursor().removeSelectedText();
        laidOut();
        if (step == stDelete) state.PauseTiming();
        if (step == stUndo) state.ResumeTiming();
        edit.undo();
        laidOut();
        if (step == stUndo) state.PauseTiming();
        edit.clear();
        state.ResumeTiming();
    }
    state.counters["MB/s"] = benchmark::Counter(static_cast<double>(state.range(0)),
                                                benchmark::Counter::kIsIterationInvariantRate);
}

void Sizes(benchmark::internal::Benchmark* b) {
    b->ArgName("MB")->Arg(4)->Arg(16)->Arg(64)->Iterations(3);
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

void SetSizes(benchmark::internal::Benchmark* b) {
    b->ArgName("MB")->Arg(4)->Arg(16)->Iterations(3);
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

} // namespace

BENCHMARK_CAPTURE(BM_LargeDeletion, paste, stPaste)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_LargeDeletion, delete_all, stDelete)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_LargeDeletion, undo_delete, stUndo)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_QTextEditLargeDeletion, paste, stPaste)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_QTextEditLargeDeletion, delete_all, stDelete)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_QTextEditLargeDeletion, undo_delete, stUndo)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_LargeDeletion, undo_czech_punctuated, stUndo, tsCzechPunctuated)
    ->Apply(SetSizes);
BENCHMARK_CAPTURE(BM_QTextEditLargeDeletion, undo_czech_punctuated, stUndo, tsCzechPunctuated)
    ->Apply(SetSizes);
BENCHMARK_CAPTURE(BM_LargeDeletion, undo_hebrew, stUndo, tsHebrew)->Apply(SetSizes);
BENCHMARK_CAPTURE(BM_QTextEditLargeDeletion, undo_hebrew, stUndo, tsHebrew)->Apply(SetSizes);
BENCHMARK_CAPTURE(BM_LargeDeletion, undo_chinese, stUndo, tsChinese)->Apply(SetSizes);
BENCHMARK_CAPTURE(BM_QTextEditLargeDeletion, undo_chinese, stUndo, tsChinese)->Apply(SetSizes);
BENCHMARK_MAIN();
