// RTF and HTML export speed: a document of about 10 MB of text (paragraphs
// in six text styles, runs of UTF-16 text, numbered and bulleted list
// paragraphs) written as RTF, as classic HTML and as HTML with CSS, beside
// Qt's QTextDocument writing the same content (the same paragraphs, runs,
// formats and lists) as HTML in the same run. The bytes/second counter is
// the text of the document over the time.
#include "BenchDocument.h"
#include "richtext/interchange/RPWriterHooks.h"
#include "richtext/model/CRPData.h"
#include "richtext/model/RPMarker.h"
#include "richtext/model/RPUni.h"

#include "platform/gui/Screen.h"
#include "platform/rtl/CodePage.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <benchmark/benchmark.h>
#include <random>
#include <string>
#include <vector>

using namespace richtext;

namespace {

// One generated list of paragraphs feeds both sides: Content() builds it, Fill() turns it into our
// document and QtDocument() into Qt's, and the benchmarks at the end only write those two
// documents out. The style sheet, the content and both documents are function-local statics built
// on first use, so each benchmark fetches its document before it enters Measure(), which keeps the
// building out of the timed loop. Style and list numbers in the content are plain indexes that the
// sheet and Qt's formats must both honour.
constexpr size_t kTargetBytes = 10u << 20;

// One paragraph of the content: its list (-1 none, 0 numbered, 1
// bulleted) and its runs, each a text style and its text (UTF-8).
struct Run {
    int32_t Style;
    std::string Text;
    bool Wide;
};
struct Paragraph {
    // Used directly as the list style number in Fill() and as the index into lists[] in
    // QtDocument(), so another kind of list needs an entry in both.
    int32_t List = -1;
    std::vector<Run> Runs;
};

TRPStyle& Sheet() {
    // Never deleted, so the reference stays valid until the process ends and no destructor runs at
    // exit.
    static TRPStyle* sheet = [] {
        gui::EnsureGuiApplication();
        RPInstallWriters();
        auto* s = new TRPStyle;
        // The same code page to which Fill() converts the narrow runs.
        s->DefCodePage = 1250;
        // Content() hard-codes this index for wide runs; a style added before it would shift them
        // to another style.
        s->GetTextStyles().Add()->Unicode = true; // style 6
        TRPListLevel& number = *s->GetListStyles().Add()->Levels.Add();
        number.ListType = rplstDecimal;
        number.FormatString = "%0:s.";
        s->GetListStyles().Add()->Levels.Add()->ListType = rplstBullet;
        return s;
    }();
    return *sheet;
}

const std::vector<Paragraph>& Content() {
    static const std::vector<Paragraph> content = [] {
        std::vector<Paragraph> paragraphs;
        // A fixed seed repeats the same content on every run of one build.
        std::mt19937 random(1);
        const std::string words = "lorem ipsum dolor sit amet consectetur adipiscing elit sed do ";
        size_t bytes = 0;
        // Tested once per paragraph, so the last one may carry the total slightly past the target.
        while (bytes < kTargetBytes) {
            Paragraph p;
            const uint32_t kind = random() % 10;
            p.List = kind == 0 ? 0 : kind == 1 ? 1 : -1;
            for (uint32_t r = 0, runs = 1 + random() % 4; r < runs; ++r) {
                // The start is 0 to 19 and the length 10 to 49. The source has 62 characters, so a
                // run from 19 gets at most 43: substr cuts at the end and cannot throw here.
                std::string text = words.substr(random() % 20, 10 + random() % 40);
                const bool wide = random() % 8 == 0;
                // Adds four bytes to the count but only two UTF-16 units.
                if (wide) text += "\xC4\x8D\xC5\x99"; // two Czech letters
                bytes += text.size();
                p.Runs.push_back({wide ? 6 : static_cast<int32_t>(random() % 4), text, wide});
            }
            paragraphs.push_back(std::move(p));
        }
        return paragraphs;
    }();
    return content;
}

// Counts UTF-8 bytes without markers or paragraph breaks; every writer's rate is divided from this
// same figure.
size_t ContentBytes() {
    size_t bytes = 0;
    for (const Paragraph& p : Content())
        for (const Run& r : p.Runs)
            bytes += r.Text.size();
    return bytes;
}

void Fill(TCustomRPData& data) {
    for (const Paragraph& p : Content()) {
        bool first = true;
        if (p.List >= 0) {
            data.AddItem({}, TRPMarkerItemInfo::CreateWith(&data, p.List, 0, 1, false));
            data.AddMarkerToList(data.GetItemCount() - 1);
            first = false;
        }
        for (const Run& r : p.Runs) {
            // The paragraph's first item passes 0 and later ones -1, which continues the
            // paragraph. After a marker even the first run passes -1, so it stays on the marker's
            // line.
            const int32_t para = first ? 0 : -1;
            if (r.Wide)
                data.AppendRawText(RPWideStringToRaw(rtl::Utf8ToUtf16(r.Text)), r.Style, para, {});
            else
                data.AddText(rtl::Utf8ToAnsi(r.Text, 1250), r.Style, para);
            first = false;
        }
    }
}

TBenchData& Document() {
    static TBenchData* data = [] {
        auto* d = new TBenchData(Sheet());
        Fill(*d);
        return d;
    }();
    return *data;
}

// The same content as a Qt document, in formats like the style sheet's.
QTextDocument& QtDocument() {
    static QTextDocument* document = [] {
        auto* d = new QTextDocument;
        QTextCursor cursor(d);
        // Seven entries make index 6, the wide runs' style, valid.
        std::vector<QTextCharFormat> formats(7);
        formats[0].setFontFamilies({"Arial"});
        for (QTextCharFormat& f : formats) {
            f.setFontFamilies({"Arial"});
            f.setFontPointSize(10);
        }
        formats[1].setFontWeight(QFont::Bold);
        formats[1].setForeground(Qt::blue);
        formats[2].setFontWeight(QFont::Bold);
        formats[2].setForeground(Qt::darkBlue);
        formats[3].setFontItalic(true);
        formats[3].setForeground(Qt::darkRed);
        QTextListFormat numbered, bulleted;
        numbered.setStyle(QTextListFormat::ListDecimal);
        bulleted.setStyle(QTextListFormat::ListDisc);
        QTextList* lists[2] = {nullptr, nullptr};
        bool firstBlock = true;
        for (const Paragraph& p : Content()) {
            // A new QTextDocument already holds one empty block, which takes the first paragraph.
            // The fresh format keeps a new block from inheriting the previous block's list.
            if (!firstBlock) cursor.insertBlock(QTextBlockFormat());
            firstBlock = false;
            if (p.List >= 0) {
                // The first paragraph of each kind creates the list and later ones join it, even
                // with plain paragraphs between, so numbering runs on.
                if (lists[p.List])
                    lists[p.List]->add(cursor.block());
                else
                    lists[p.List] = cursor.createList(p.List == 0 ? numbered : bulleted);
            }
            for (const Run& r : p.Runs)
                cursor.insertText(QString::fromStdString(r.Text), formats[r.Style]);
        }
        return d;
    }();
    return *document;
}

template <class Write> void Measure(benchmark::State& state, Write write) {
    size_t size = 0;
    for (auto _ : state)
        size = write();
    // ContentBytes() walks the whole content, so it is called after the timed loop.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * ContentBytes()));
    state.counters["output_MB"] = static_cast<double>(size) / (1 << 20);
}

void BM_OurRTF(benchmark::State& state) {
    TBenchData& data = Document();
    Measure(state, [&] {
        // A new stream for each pass, so growing and freeing its memory is part of the time.
        rtl::TMemoryStream stream;
        if (!data.SaveRTFToStream(stream, {})) state.SkipWithError("RTF failed");
        return static_cast<size_t>(stream.GetSize());
    });
}

void BM_OurHTML(benchmark::State& state) {
    TBenchData& data = Document();
    Measure(state, [&] {
        rtl::TMemoryStream stream;
        if (!data.SaveHTMLToStream(stream, {})) state.SkipWithError("HTML failed");
        return static_cast<size_t>(stream.GetSize());
    });
}

void BM_OurCSSHTML(benchmark::State& state) {
    TBenchData& data = Document();
    Measure(state, [&] {
        rtl::TMemoryStream stream;
        if (!data.SaveCSSHTMLToStream(stream, {})) state.SkipWithError("CSS HTML failed");
        return static_cast<size_t>(stream.GetSize());
    });
}

void BM_QTextDocumentHTML(benchmark::State& state) {
    QTextDocument& document = QtDocument();
    // toHtml() returns UTF-16; the conversion to UTF-8 is timed too and makes the size a byte
    // count like the streams'.
    Measure(state, [&] { return static_cast<size_t>(document.toHtml().toUtf8().size()); });
}

} // namespace

BENCHMARK(BM_OurRTF)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OurHTML)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OurCSSHTML)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QTextDocumentHTML)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
