// Table layout speed: a table of 200 rows and 10 columns with a short
// sentence in every cell, laid out in a document 600 pixels wide with
// Liberation Sans 10 at 96 pixels per inch (the columns share the width,
// so most cells wrap to two or three lines); beside it QTextDocument with
// the same table (full width, the same padding and spacing) and text.
// Each iteration lays the whole table out anew: every cell's minimal
// width, the column widths, every cell's lines and the row heights.
#include "platform/gui/Font.h"
#include "platform/gui/QtFont.h"
#include "platform/gui/Screen.h"
#include "richtext/table/RPTableItem.h"
#include "richtext/view/RPLayoutRPData.h"

#include <QAbstractTextDocumentLayout>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QTextTableFormat>
#include <benchmark/benchmark.h>
#include <string>

using namespace richtext;

namespace {

constexpr int32_t kRows = 200;
constexpr int32_t kCols = 10;
constexpr int32_t kClientWidth = 600;

std::string CellText(int32_t row, int32_t col) {
    static const char* const words[] = {"table", "cell", "with", "some", "words", "in", "it"};
    std::string text("r");
    text.append(std::to_string(row)).append("c").append(std::to_string(col));
    for (int32_t i = 0; i < 3 + (row + col) % 4; ++i)
        text.append(" ").append(words[(row * 7 + col * 3 + i) % 7]);
    return text;
}

void Setup() {
    gui::EnsureGuiApplication();
    gui::SetScreenPixelsPerInch(96);
}

void BM_RichTextTableLayout(benchmark::State& state) {
    Setup();
    TRPStyle sheet;
    TFontInfo& style = *sheet.GetTextStyles().GetItem(0);
    style.FontName = "Liberation Sans";
    style.Size = 10;
    TRPLayoutRPData data(&sheet);
    data.LeftMargin = data.RightMargin = data.TopMargin = data.BottomMargin = 0;
    auto table = TRPTableItemInfo::CreateWith(kRows, kCols, &data);
    for (int32_t r = 0; r < kRows; ++r)
        for (int32_t c = 0; c < kCols; ++c) {
            TRPTableCellData& cell = *table->GetCell(r, c);
            cell.Clear();
            cell.AddText(CellText(r, c), 0, 0);
        }
    TRPTableItemInfo* t = table.get();
    data.AddItem({}, std::move(table));
    for (auto _ : state) {
        t->Changed();
        data.FormatAt(kClientWidth);
        benchmark::DoNotOptimize(t->FormattingInfo.Height);
    }
    state.counters["height"] = t->FormattingInfo.Height;
}

void BM_QTextDocumentTableLayout(benchmark::State& state) {
    Setup();
    gui::TFont font;
    font.SetName("Liberation Sans");
    font.SetSize(10);
    QTextDocument document;
    document.setDefaultFont(gui::QtFontOf(font));
    document.setDocumentMargin(0);
    QTextCursor cursor(&document);
    QTextTableFormat format;
    format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    format.setCellPadding(1);
    format.setCellSpacing(2);
    format.setBorder(0);
    QTextTable* table = cursor.insertTable(kRows, kCols, format);
    for (int32_t r = 0; r < kRows; ++r)
        for (int32_t c = 0; c < kCols; ++c)
            table->cellAt(r, c).firstCursorPosition().insertText(
                QString::fromStdString(CellText(r, c)));
    document.setTextWidth(kClientWidth);
    for (auto _ : state) {
        document.markContentsDirty(0, document.characterCount());
        benchmark::DoNotOptimize(document.documentLayout()->documentSize());
    }
    state.counters["height"] = document.documentLayout()->documentSize().height();
}

BENCHMARK(BM_RichTextTableLayout)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QTextDocumentTableLayout)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
