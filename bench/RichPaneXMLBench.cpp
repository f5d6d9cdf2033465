// Chat-body speed: a document of 5,000 paragraphs of Czech text, each in
// three runs (plain, bold, plain), about 1 MB of windows-1250 text, saved
// as the chat's XML body and loaded back by TRichPaneXML; beside it
// QTextDocument exporting the same content as HTML (toHtml) and importing
// that HTML (setHtml). Loading is measured without laying the document out
// (QTextDocument lays out only on demand), with the chat viewer's settings
// (styles replaced, untrusted body). The bytes/second counter is the size
// of the written body (or page) over the time.
#include "platform/gui/Screen.h"
#include "platform/rtl/CodePage.h"
#include "richtext/view/RPLayoutRPData.h"
#include "richtext/xml/RichPaneXML.h"

#include <QString>
#include <QTextCursor>
#include <QTextDocument>
#include <benchmark/benchmark.h>
#include <random>
#include <string>
#include <vector>

using namespace richtext;

namespace {

constexpr int32_t kParagraphs = 5000;
constexpr size_t kTargetBytes = 1u << 20;

struct Paragraph {
    std::string runs[3]; // windows-1250: plain, bold, plain
};

const std::vector<Paragraph>& Paragraphs() {
    static const std::vector<Paragraph> paragraphs = [] {
        static const char* const words[] = {
            "příliš", "žluťoučký", "kůň",     "úpěl",      "ďábelské", "ódy",    "na",
            "kraji",  "lesa",      "stála",   "chaloupka", "a",        "v",      "ní",
            "žila",   "stará",     "babička", "se",        "svým",     "vnukem", "který",
            "rád",    "četl",      "knihy",   "o",         "dalekých", "zemích", "&",
            "<moře>", "hory",      "řeky",    "čas",       "běží",     "dál"};
        std::mt19937 random(7);
        std::vector<Paragraph> result;
        const size_t perRun = kTargetBytes / kParagraphs / 3;
        for (int32_t p = 0; p < kParagraphs; ++p) {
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

struct ChatDocument {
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
        for (const Paragraph& p : Paragraphs()) {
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

    TRPStyle sheet;
    TRPLayoutRPData data;
    TUnformattedPane pane;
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
        for (const Paragraph& p : Paragraphs()) {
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
    ChatDocument document;
    document.Fill();
    size_t bytes = 0;
    for (auto _ : state)
        bytes = document.Save().size();
    state.counters["body"] = static_cast<double>(bytes);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void BM_RichPaneXMLLoad(benchmark::State& state) {
    ChatDocument source;
    source.Fill();
    const std::string body = source.Save();
    ChatDocument target;
    for (auto _ : state) {
        rtl::TMemoryStream stream;
        stream.WriteString(body);
        stream.SetPosition(0);
        target.xml.LoadFromStream(stream);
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

BENCHMARK(BM_RichPaneXMLSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QTextDocumentToHtml)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RichPaneXMLLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QTextDocumentSetHtml)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
