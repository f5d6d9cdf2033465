// Chat-body speed: a document of 5,000 paragraphs of Czech text, each in
// three runs (plain, bold, plain), about 1 MB of windows-1250 text, saved
// as the chat's XML body and loaded back by TRichPaneXML; beside it
// QTextDocument exporting the same content as HTML (toHtml) and importing
// that HTML (setHtml). Loading is measured without laying the document out
// (QTextDocument lays out only on demand), with the chat viewer's settings
// (styles replaced, untrusted body). The bytes/second counter is the size
// of the written body (or page) over the time.
// Showing a body of one Hebrew word of 10,000 and 100,000 letters (a
// hostile peer's) is loaded and laid out at 600 pixels, beside
// QTextDocument laying out the same word; the time per letter stays the
// same at both lengths when showing it is linear.
#include "ScriptParagraphs.h"
#include "platform/gui/Screen.h"
#include "platform/rtl/CodePage.h"
#include "richtext/view/RPLayoutRPData.h"
#include "richtext/xml/RichPaneXML.h"

#include <QAbstractTextDocumentLayout>
#include <QString>
#include <QTextCursor>
#include <QTextDocument>
#include <benchmark/benchmark.h>
#include <random>
#include <string>
#include <vector>

using namespace richtext;

namespace {

constexpr int32_t kChatParagraphs = 5000;
constexpr size_t kChatBytes = 1u << 20;

struct Paragraph {
    std::string runs[3]; // windows-1250: plain, bold, plain
};

const std::vector<Paragraph>& ChatParagraphs() {
    static const std::vector<Paragraph> paragraphs = [] {
        static const char* const words[] = {
            "příliš", "žluťoučký", "kůň",     "úpěl",      "ďábelské", "ódy",    "na",
            "kraji",  "lesa",      "stála",   "chaloupka", "a",        "v",      "ní",
            "žila",   "stará",     "babička", "se",        "svým",     "vnukem", "který",
            "rád",    "četl",      "knihy",   "o",         "dalekých", "zemích", "&",
            "<moře>", "hory",      "řeky",    "čas",       "běží",     "dál"};
        std::mt19937 random(7);
        std::vector<Paragraph> result;
        const size_t perRun = kChatBytes / kChatParagraphs / 3;
        for (int32_t p = 0; p < kChatParagraphs; ++p) {
            Paragraph paragraph;
            for (std::string& run : paragraph.runs) {
                const size_t length = perRun / 2 + random() % perRun;
                std::string utf8 = " ";
                while (utf8.size() < length) {
                    utf8 += words[random() % (sizeof words / sizeof *words)];
                    utf8 += ' ';
                }
                run = rtl::Utf8ToAnsi(utf8, 1250);
            }
            result.push_back(std::move(paragraph));
        }
        return result;
    }();
    return paragraphs;
}

// A pane that keeps the document as it is read: no layout.
class TUnformattedPane : public IRPXMLPane {
public:
    explicit TUnformattedPane(TRPLayoutRPData& data) : data_(data) {}
    TCustomRPData& GetPaneData() override { return data_; }
    void ClearDocument() override { data_.Clear(); }
    void FormatDocument() override {}

private:
    TRPLayoutRPData& data_;
};

// A pane that lays the document out as the chat's viewer shows it.
class TShownPane : public IRPXMLPane {
public:
    explicit TShownPane(TRPLayoutRPData& data) : data_(data) {}
    TCustomRPData& GetPaneData() override { return data_; }
    void ClearDocument() override { data_.Clear(); }
    void FormatDocument() override { data_.FormatAt(600); }

private:
    TRPLayoutRPData& data_;
};

template <class Pane> struct ChatDocument {
    ChatDocument() : data(&sheet), pane(data) {
        gui::EnsureGuiApplication();
        gui::SetScreenPixelsPerInch(96);
        sheet.GetTextStyles().GetItem(0)->Charset = gui::EASTEUROPE_CHARSET;
        TFontInfo& bold = *sheet.GetTextStyles().Add();
        bold.Charset = gui::EASTEUROPE_CHARSET;
        bold.Style.Include(gui::fsBold);
        xml.RichPane = &pane;
        RPXMLUseChatForm(xml, true);
    }
    void Fill() {
        for (const Paragraph& p : ChatParagraphs()) {
            data.AddText(p.runs[0], 0, 0);
            data.AddText(p.runs[1], 1, -1);
            data.AddText(p.runs[2], 0, -1);
        }
    }
    std::string Save() {
        rtl::TMemoryStream stream;
        xml.SaveToStream(stream);
        return stream.DataString();
    }
    void Load(const std::string& body) {
        rtl::TMemoryStream stream;
        stream.WriteString(body);
        stream.SetPosition(0);
        xml.LoadFromStream(stream);
    }

    TRPStyle sheet;
    TRPLayoutRPData data;
    Pane pane;
    TRichPaneXML xml;
};

QString Wide(const std::string& ansi) {
    const std::u16string wide = rtl::AnsiToUnicode(ansi, 1250);
    return QString::fromUtf16(wide.data(), static_cast<qsizetype>(wide.size()));
}

QTextDocument& QtDocument() {
    static QTextDocument* document = [] {
        gui::EnsureGuiApplication();
        auto* d = new QTextDocument;
        QTextCursor cursor(d);
        QTextCharFormat plain, bold;
        bold.setFontWeight(QFont::Bold);
        bool first = true;
        for (const Paragraph& p : ChatParagraphs()) {
            if (!first) cursor.insertBlock();
            first = false;
            cursor.insertText(Wide(p.runs[0]), plain);
            cursor.insertText(Wide(p.runs[1]), bold);
            cursor.insertText(Wide(p.runs[2]), plain);
        }
        return d;
    }();
    return *document;
}

void BM_RichPaneXMLSave(benchmark::State& state) {
    ChatDocument<TUnformattedPane> document;
    document.Fill();
    size_t bytes = 0;
    for (auto _ : state)
        bytes = document.Save().size();
    state.counters["body"] = static_cast<double>(bytes);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void BM_RichPaneXMLLoad(benchmark::State& state) {
    ChatDocument<TUnformattedPane> source;
    source.Fill();
    const std::string body = source.Save();
    ChatDocument<TUnformattedPane> target;
    for (auto _ : state) {
        target.Load(body);
        benchmark::DoNotOptimize(target.data.GetItemCount());
    }
    state.counters["items"] = target.data.GetItemCount();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * body.size()));
}

void BM_QTextDocumentToHtml(benchmark::State& state) {
    QTextDocument& document = QtDocument();
    size_t bytes = 0;
    for (auto _ : state)
        bytes = static_cast<size_t>(document.toHtml().toUtf8().size());
    state.counters["page"] = static_cast<double>(bytes);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void BM_QTextDocumentSetHtml(benchmark::State& state) {
    const QString html = QtDocument().toHtml();
    QTextDocument target;
    for (auto _ : state) {
        target.setHtml(html);
        benchmark::DoNotOptimize(target.blockCount());
    }
    state.counters["blocks"] = target.blockCount();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * html.toUtf8().size()));
}

void BM_RichPaneXMLShowHebrewWord(benchmark::State& state) {
    const auto letters = static_cast<size_t>(state.range(0));
    ChatDocument<TUnformattedPane> source;
    source.sheet.GetTextStyles().GetItem(0)->Unicode = true;
    source.data.AppendUnicodeTextWithTag(HebrewWord(letters), 0, 0, {});
    const std::string body = source.Save();
    ChatDocument<TShownPane> target;
    for (auto _ : state) {
        target.Load(body);
        benchmark::DoNotOptimize(target.data.LayoutHeight);
    }
    state.counters["lines"] = static_cast<double>(target.data.DrawLines.Count());
    state.counters["per_letter"] = benchmark::Counter(
        static_cast<double>(letters),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_QTextDocumentShowHebrewWord(benchmark::State& state) {
    gui::EnsureGuiApplication();
    const auto letters = static_cast<size_t>(state.range(0));
    const std::u16string word = HebrewWord(letters);
    const QString text = QString::fromStdU16String(word);
    QTextDocument document;
    document.setTextWidth(600);
    for (auto _ : state) {
        document.setPlainText(text);
        benchmark::DoNotOptimize(document.documentLayout()->documentSize());
    }
    state.counters["per_letter"] = benchmark::Counter(
        static_cast<double>(letters),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_RichPaneXMLSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QTextDocumentToHtml)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RichPaneXMLLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QTextDocumentSetHtml)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RichPaneXMLShowHebrewWord)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QTextDocumentShowHebrewWord)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
