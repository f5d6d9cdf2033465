// Parsing XML text into a document tree (and writing it back) for the
// chat's message bodies: a windows-1250 rich-text document of many small
// elements with attributes, text and CDATA, of 1 MB and 20 MB, generated
// here. Our library against pugixml's DOM and libxml2's DOM reader on the
// same bytes, in the same run. A hostile document of 65536 distinct element
// names that all share one bucket of the name table shows that such names
// cost no more than others. The heap keeps freed memory for all three:
// on this virtual machine touching a fresh page costs more than parsing it,
// and glibc would otherwise hand every freed tree back to the system.
#include "xml/XmlCore.h"

#include "platform/rtl/CodePage.h"

#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <malloc.h>
#include <pugixml.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A document like the bodies the chat sends: styles, then paragraphs of
// styled text runs, some of them CDATA, with Czech text in windows-1250.
std::string MessageBody(size_t size) {
    const std::vector<std::string> words = [] {
        std::vector<std::string> w;
        for (const char* utf8 :
             {"Dobrý",    "den", "jak",    "se",      "máš",   "žluťoučký", "kůň", "úpěl",
              "ďábelské", "ódy", "zpráva", "přišla",  "včera", "večer",     "a",   "odpověď",
              "čeká",     "na",  "tebe",   "<tučně>", "&",     "řádek"})
            w.push_back(rtl::Utf8ToAnsi(utf8, rtl::CP_ANSI));
        return w;
    }();
    auto escape = [](const std::string& s) {
        std::string out;
        for (char c : s)
            out += c == '<' ? "&lt;" : c == '&' ? "&amp;" : std::string(1, c);
        return out;
    };
    uint32_t seed = 12345;
    auto next = [&](uint32_t n) {
        seed = seed * 1103515245 + 12345;
        return (seed >> 16) % n;
    };
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"windows-1250\"?>\r\n<richtext version=\"2\">"
        "\r\n<styles>";
    for (int s = 0; s < 20; ++s)
        xml += "<textstyle id=\"" + std::to_string(s) + "\" font=\"Arial\" size=\"" +
               std::to_string(8 + s % 6) + "\" color=\"#" + std::to_string(100000 + s * 7919) +
               "\" bold=\"" + std::to_string(s % 2) + "\"/>";
    xml += "</styles>\r\n<body>";
    while (xml.size() < size) {
        xml += "\r\n<p style=\"" + std::to_string(next(5)) + "\" align=\"left\">";
        for (uint32_t run = 0, runs = 1 + next(5); run < runs; ++run) {
            std::string text;
            for (uint32_t w = 0, count = 1 + next(8); w < count; ++w)
                text += (w ? " " : "") + words[next(static_cast<uint32_t>(words.size()))];
            xml += "<t s=\"" + std::to_string(next(20)) + "\">";
            xml += next(4) == 0 ? "<![CDATA[" + text + "]]>" : escape(text);
            xml += "</t>";
        }
        if (next(3) == 0) xml += "<br/>";
        xml += "</p>";
    }
    return xml + "\r\n</body>\r\n</richtext>";
}

// <r><abab...ab/><bAab...ab/>...</r>: "ab" and "bA" add the same to the
// name hash, so every name lands in one bucket.
std::string SharedBucketNames() {
    constexpr int blocks = 16;
    std::string xml = "<r>";
    for (int bits = 0; bits < (1 << blocks); ++bits) {
        xml += '<';
        for (int b = 0; b < blocks; ++b)
            xml += bits >> b & 1 ? "bA" : "ab";
        xml += "/>";
    }
    return xml + "</r>";
}

const std::string& Input(int64_t megabytes) {
    if (megabytes == 0) {
        static const std::string hostile = SharedBucketNames();
        return hostile;
    }
    if (megabytes == 1) {
        static const std::string small = MessageBody(1 << 20);
        return small;
    }
    static const std::string large = MessageBody(20 << 20);
    return large;
}

void Throughput(benchmark::State& state, size_t size) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}

// Parses the input once untimed, so that every parser finds the heap grown
// to its needs, then times parsing and freeing the tree.
template <class TParse> void ParseLoop(benchmark::State& state, TParse parse) {
    const std::string& text = Input(state.range(0));
    if (!parse(text)) state.SkipWithError("parse failed");
    for (auto _ : state)
        parse(text);
    Throughput(state, text.size());
}

void BM_Ours_Parse(benchmark::State& state) {
    ParseLoop(state, [](const std::string& text) {
        xml::IXmlDocumentPtr doc = xml::MakeXmlDocument();
        doc->LoadFromString(text);
        return doc->GetDocumentElement() != nullptr;
    });
}

void BM_Pugixml_Parse(benchmark::State& state) {
    ParseLoop(state, [](const std::string& text) {
        pugi::xml_document doc;
        return static_cast<bool>(doc.load_buffer(text.data(), text.size()));
    });
}

void BM_Libxml2_Parse(benchmark::State& state) {
    ParseLoop(state, [](const std::string& text) {
        xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr,
                                      XML_PARSE_NOBLANKS | XML_PARSE_HUGE);
        xmlFreeDoc(doc);
        return doc != nullptr;
    });
}

void BM_Ours_Write(benchmark::State& state) {
    const std::string& text = Input(state.range(0));
    xml::IXmlDocumentPtr doc = xml::MakeXmlDocument();
    doc->SetKeepWhitespace(true);
    doc->LoadFromString(text);
    for (auto _ : state)
        benchmark::DoNotOptimize(doc->GetXml());
    Throughput(state, text.size());
}

void BM_Pugixml_Write(benchmark::State& state) {
    const std::string& text = Input(state.range(0));
    pugi::xml_document doc;
    doc.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_ws_pcdata);
    for (auto _ : state) {
        std::ostringstream out;
        doc.save(out, "", pugi::format_raw);
        benchmark::DoNotOptimize(out.str());
    }
    Throughput(state, text.size());
}

} // namespace

// Argument: the input's size in MB; 0 for the names that share a bucket.
BENCHMARK(BM_Ours_Parse)->Arg(1)->Arg(20)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pugixml_Parse)->Arg(1)->Arg(20)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Libxml2_Parse)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ours_Write)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pugixml_Write)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
