// Painting speed: the 10,000-paragraph Czech document laid out at 600
// pixels (Liberation Sans 10, 96 pixels per inch), scrolled to its middle,
// beside QTextEdit showing the same text with the same font in a viewport
// of the same size. "FullScreen" paints the whole 600 x 800 client area;
// "ScrollLine" scrolls by one line and paints only the strip that scrolling
// uncovers (what both controls repaint after moving their pixels).
// "ListAddOnTop" adds a node with a sender's picture on top of a shown list
// of 10,000 (the chat's message list: a tree view of top-level nodes),
// selects it and paints the window at once, and drops the last node so the
// list keeps its length, beside a QListWidget (uniform item sizes, its
// fastest layout) doing the same with an icon of the same size.
#include "BenchTextStyle.h"
#include "CzechParagraphs.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Font.h"
#include "platform/gui/ImageList.h"
#include "platform/gui/QtFont.h"
#include "platform/gui/Screen.h"
#include "platform/gui/TreeView.h"
#include "richtext/view/RPLayoutRPData.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QScrollBar>
#include <QTextEdit>
#include <benchmark/benchmark.h>

using namespace richtext;

namespace {

constexpr int32_t kWidth = 600;
constexpr int32_t kHeight = 800;
constexpr int32_t kLine = 16;

struct RichDocument {
    TRPStyle sheet;
    TRPLayoutRPData data{&sheet};
    RichDocument() {
        gui::EnsureWidgetApplication();
        gui::SetScreenPixelsPerInch(96);
        UseBenchTextStyle(sheet);
        for (const std::string& p : Paragraphs())
            data.AddText(p, 0, 0);
        data.ClientHeight = kHeight;
        data.FormatAt(kWidth);
        data.VScrollOffset = data.LayoutHeight / 2;
    }
    void Paint(gui::TCanvas& canvas, const gui::TRect& r) {
        data.DrawBackground(canvas, r);
        data.PaintDocument(canvas, r, false, false, false, false);
    }
};

struct Editor {
    QTextEdit edit;
    Editor() {
        gui::TFont font;
        font.SetName("Liberation Sans");
        font.SetSize(10);
        font.SetCharset(gui::EASTEUROPE_CHARSET);
        std::u16string text;
        for (const std::string& p : Paragraphs()) {
            if (!text.empty()) text += u'\n';
            text += rtl::AnsiToUnicode(p, 1250);
        }
        edit.setFont(gui::QtFontOf(font));
        edit.setFrameStyle(QFrame::NoFrame);
        edit.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        edit.setPlainText(QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
        edit.resize(kWidth, kHeight);
        edit.show();
        QScrollBar* bar = edit.verticalScrollBar();
        bar->setValue(bar->maximum() / 2);
    }
};

void BM_RichPaneFullScreen(benchmark::State& state) {
    RichDocument doc;
    gui::TBitmap picture(kWidth, kHeight);
    for (auto _ : state)
        doc.Paint(picture.Canvas(), {0, 0, kWidth, kHeight});
}

void BM_QTextEditFullScreen(benchmark::State& state) {
    gui::EnsureWidgetApplication();
    Editor editor;
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (auto _ : state)
        editor.edit.viewport()->render(&image);
}

void BM_RichPaneScrollLine(benchmark::State& state) {
    RichDocument doc;
    gui::TBitmap strip(kWidth, kLine);
    int32_t direction = 1;
    for (auto _ : state) {
        doc.data.VScrollOffset += direction * kLine;
        direction = -direction;
        doc.Paint(strip.Canvas(), {0, kHeight - kLine, kWidth, kHeight});
    }
}

void BM_QTextEditScrollLine(benchmark::State& state) {
    gui::EnsureWidgetApplication();
    Editor editor;
    QImage strip(kWidth, kLine, QImage::Format_RGB32);
    QScrollBar* bar = editor.edit.verticalScrollBar();
    int32_t direction = 1;
    for (auto _ : state) {
        bar->setValue(bar->value() + direction * kLine);
        direction = -direction;
        editor.edit.viewport()->render(&strip, QPoint(),
                                       QRegion(0, kHeight - kLine, kWidth, kLine));
    }
}

constexpr int32_t kListNodes = 10000;
constexpr int32_t kListWidth = 150;
constexpr int32_t kListHeight = 400;
const char* const kSenders[] = {"alice", "bob", "carol", "dave", "eve"};

// The pictures of the senders, one colour each.
std::vector<QImage> SenderPictures() {
    std::vector<QImage> pictures;
    for (QRgb colour : {0xFFFF0000u, 0xFF0000FFu, 0xFF00A000u})
        pictures.emplace_back(16, 16, QImage::Format_RGB32).fill(colour);
    return pictures;
}

// Paints what the additions marked, as the event loop does next, and
// delivers whatever else they posted.
void PaintNow(QWidget& window) {
    QCoreApplication::sendPostedEvents(&window, QEvent::UpdateRequest);
    QCoreApplication::sendPostedEvents();
}

void BM_TreeViewListAddOnTop(benchmark::State& state) {
    gui::EnsureWidgetApplication();
    gui::TImageList pictures;
    for (const QImage& picture : SenderPictures()) {
        gui::TBitmap bitmap(16, 16);
        bitmap.SetImage(picture);
        pictures.Add(bitmap);
    }
    gui::TTreeView list;
    list.SetBounds(0, 0, kListWidth, kListHeight);
    list.SetImages(&pictures);
    for (int32_t i = 0; i < kListNodes; ++i)
        list.Add(kSenders[i % 5]).ImageIndex = i % 3;
    list.Widget()->show();
    QApplication::processEvents();
    int32_t n = 0;
    for (auto _ : state) {
        gui::TTreeNode& node = list.AddFirst(kSenders[n % 5]);
        node.ImageIndex = n++ % 3;
        list.SetSelected(&node);
        list.Delete(*list.Item(list.Count() - 1));
        PaintNow(*list.Widget());
    }
    list.SetImages(nullptr);
}

void BM_QListWidgetAddOnTop(benchmark::State& state) {
    gui::EnsureWidgetApplication();
    std::vector<QIcon> icons;
    for (const QImage& picture : SenderPictures())
        icons.emplace_back(QPixmap::fromImage(picture));
    QListWidget list;
    list.setUniformItemSizes(true);
    list.resize(kListWidth, kListHeight);
    for (int32_t i = 0; i < kListNodes; ++i)
        new QListWidgetItem(icons[size_t(i % 3)], kSenders[i % 5], &list);
    list.show();
    QApplication::processEvents();
    int32_t n = 0;
    for (auto _ : state) {
        list.insertItem(0, new QListWidgetItem(icons[size_t(n % 3)], kSenders[n % 5]));
        ++n;
        list.setCurrentRow(0);
        delete list.takeItem(list.count() - 1);
        PaintNow(list);
    }
}

BENCHMARK(BM_RichPaneFullScreen)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QTextEditFullScreen)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RichPaneScrollLine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QTextEditScrollLine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TreeViewListAddOnTop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QListWidgetAddOnTop)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
