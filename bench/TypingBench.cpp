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
#include "BenchTextStyle.h"
#include "CzechParagraphs.h"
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

const std::string& ParagraphText(int32_t i) {
    const std::vector<std::string>& all = Paragraphs();
    return all[static_cast<size_t>(i) % all.size()];
}

void BM_EditorTyping(benchmark::State& state) {
    gui::EnsureWidgetApplication();
    gui::SetScreenPixelsPerInch(96);
    TRPStyle sheet;
    UseBenchTextStyle(sheet);
    TRichPaneEdit editor;
    editor.SetStyle(&sheet);
    editor.SetBounds(0, 0, 600, 400);
    TRPEditRPData& d = editor.EditData();
    const int32_t count = static_cast<int32_t>(state.range(0));
    for (int32_t i = 0; i < count; ++i)
        d.AddText(ParagraphText(i), 0, 0);
    editor.FormatDocument();
    const int32_t middle = count / 2;
    const std::string original = d.GetRawItemText(middle);
    d.SetCaretAtItem(middle, 10);
    int32_t typed = 0;
    for (auto _ : state) {
        // One key, as the keyboard types it: permission, the character with
        // its undo step, the partial layout, the caret, the notification.
        editor.TypeText(u"x");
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
    QTextEdit edit;
    QFont font("Liberation Sans");
    font.setPointSize(10);
    edit.setFont(font);
    edit.resize(600, 400);
    const int32_t count = static_cast<int32_t>(state.range(0));
    QString all;
    for (int32_t i = 0; i < count; ++i) {
        if (i > 0) all += QChar::ParagraphSeparator;
        all += QString::fromLatin1(ParagraphText(i).c_str());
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
        c.insertText(QStringLiteral("x"));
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

BENCHMARK(BM_EditorTyping)->Arg(100)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QTextEditTyping)->Arg(100)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
