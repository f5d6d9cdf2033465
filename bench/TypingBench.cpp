// Typing one character into the middle of a document through the editor
// control: the character goes into the caret's text item with its undo
// record, the paragraphs around it are laid out again in place and the
// caret is placed after it. The
// documents hold 100, 10,000 and 100,000 paragraphs of Czech text
// (windows-1250, Liberation Sans 10, 96 pixels per inch) in an editor 600
// pixels wide; the caret stands in the middle paragraph. Beside it a
// QTextEdit with the same paragraphs takes the same character through its
// cursor at the same place. Every 32 characters the typed run is taken
// out again outside the timing, so that the paragraph keeps its size.
// The text sets (first argument): the Czech paragraphs, the same with
// quotation marks, dashes and ellipses, Hebrew and Chinese paragraphs (in
// a Unicode style, a letter of their own typed).
#include "BenchTextStyle.h"
#include "ScriptParagraphs.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Screen.h"
#include "richtext/editor/RPEditRPData.h"
#include "richtext/editor/RichPaneEdit.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <benchmark/benchmark.h>
#include <string>

using namespace richtext;

namespace {

constexpr int32_t kRun = 32;

const std::u16string& ParagraphText(const TTextSet& set, int32_t i) {
    return set.Paragraphs[static_cast<size_t>(i) % set.Paragraphs.size()];
}

void BM_EditorTyping(benchmark::State& state) {
    gui::EnsureWidgetApplication();
    gui::SetScreenPixelsPerInch(96);
    const TTextSet& set = TextSet(state.range(0));
    TRPStyle sheet;
    UseBenchTextStyle(sheet);
    sheet.GetTextStyles().GetItem(0)->Unicode = set.Unicode;
    TRichPaneEdit editor;
    editor.SetStyle(&sheet);
    editor.SetBounds(0, 0, 600, 400);
    TRPEditRPData& d = editor.EditData();
    const int32_t count = static_cast<int32_t>(state.range(1));
    for (int32_t i = 0; i < count; ++i)
        d.AppendUnicodeTextWithTag(ParagraphText(set, i), 0, 0, {});
    editor.FormatDocument();
    const int32_t middle = count / 2;
    const std::string original = d.GetRawItemText(middle);
    d.SetCaretAtItem(middle, 10);
    const std::u16string key(1, set.Typed);
    int32_t typed = 0;
    for (auto _ : state) {
        // One key, as the keyboard types it: permission, the character with
        // its undo step, the partial layout, the caret, the notification.
        editor.TypeText(key);
        if (++typed == kRun) {
            state.PauseTiming();
            d.SetRawItemText(middle, original);
            d.UndoList.Clear();
            d.FormatParasAroundDrawItems(d.CaretDrawItemNo, d.CaretDrawItemNo, 0, false);
            d.SetCaretAtItem(middle, 10);
            typed = 0;
            state.ResumeTiming();
        }
    }
    state.counters["paragraphs"] = count;
}

void BM_QTextEditTyping(benchmark::State& state) {
    gui::EnsureWidgetApplication();
    gui::SetScreenPixelsPerInch(96);
    const TTextSet& set = TextSet(state.range(0));
    QTextEdit edit;
    QFont font("Liberation Sans");
    font.setPointSize(10);
    edit.setFont(font);
    edit.resize(600, 400);
    const int32_t count = static_cast<int32_t>(state.range(1));
    QString all;
    for (int32_t i = 0; i < count; ++i) {
        if (i > 0) all += QChar::ParagraphSeparator;
        all += QString::fromStdU16String(ParagraphText(set, i));
    }
    edit.setPlainText(all);
    edit.document()->documentLayout()->documentSize();
    const QTextBlock block = edit.document()->findBlockByNumber(count / 2);
    QTextCursor cursor(block);
    cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 9);
    const int32_t start = cursor.position();
    edit.setTextCursor(cursor);
    int32_t typed = 0;
    for (auto _ : state) {
        QTextCursor c = edit.textCursor();
        c.insertText(QString(QChar(set.Typed)));
        edit.setTextCursor(c);
        edit.ensureCursorVisible();
        benchmark::DoNotOptimize(edit.document()->documentLayout()->documentSize());
        if (++typed == kRun) {
            state.PauseTiming();
            QTextCursor back(edit.document());
            back.setPosition(start);
            back.setPosition(start + kRun, QTextCursor::KeepAnchor);
            back.removeSelectedText();
            back.setPosition(start);
            edit.setTextCursor(back);
            typed = 0;
            state.ResumeTiming();
        }
    }
    state.counters["paragraphs"] = count;
}

} // namespace

namespace {
// Every text set in documents of 100 and 10,000 paragraphs, the Czech one
// in 100,000 too.
void Documents(benchmark::internal::Benchmark* b) {
    b->ArgNames({"set", "paragraphs"})->Unit(benchmark::kMicrosecond);
    for (int64_t set : {tsCzech, tsCzechPunctuated, tsHebrew, tsChinese})
        for (int64_t count : {100, 10000})
            b->Args({set, count});
    b->Args({tsCzech, 100000});
}
} // namespace

BENCHMARK(BM_EditorTyping)->Apply(Documents);
BENCHMARK(BM_QTextEditTyping)->Apply(Documents);
BENCHMARK_MAIN();
