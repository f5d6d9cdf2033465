// Parsing XML text into a document tree (and writing it back) for the
// chat's message bodies: a windows-1250 rich-text document of many small
// elements with attributes, text and CDATA, of 1 MB and 20 MB, generated
// here. Our library against pugixml's DOM and libxml2's DOM reader on the
// same bytes, in the same run; each parse reports the heap its tree holds
// per input byte ("heap/byte"). Documents of 65536 distinct element names
// show what interning costs: names that all share one bucket of the stored
// name table (a hostile document) and ordinary names, each parsed into the
// shared name table that already knows them and into a new table that
// meets every name for the first time; the ordinary names are also
// parsed shuffled into the shared table that learnt them in order. The
// heap keeps freed memory for all three: on this virtual machine
// touching a fresh page costs more than parsing it, and glibc would
// otherwise hand every freed tree back to the system.
#include "xml/XmlCore.h"
#include "xml/XmlNodes.h"

#include "platform/rtl/CodePage.h"

#include "bench/KeepFreedMemory.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <malloc.h>
#include <memory>
#include <pugixml.hpp>
#include <random>
#include <sstream>
#include <string>
#include <unordered_map>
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

constexpr uint32_t ManyNameCount = 1 << 16;

// <r><n0/><n1/>...</r> with the names.
std::string ManyNamesDocument(const std::vector<std::string>& names) {
    std::string xml = "<r>";
    for (const std::string& name : names)
        xml += '<' + name + "/>";
    return xml + "</r>";
}

// Sixteen blocks of "ab" or "bA", which add the same to the stored table's
// name hash: every name lands in one bucket.
std::string SharedBucketName(uint32_t bits) {
    std::string name;
    for (int b = 0; b < 16; ++b)
        name += bits >> b & 1 ? "bA" : "ab";
    return name;
}

// Names as a schema might have them: a word and a number.
std::string OrdinaryName(uint32_t i) {
    static const char* const words[] = {"item", "entry", "field", "row", "cell", "node", "value"};
    return std::string(words[i % 7]) + '.' + std::to_string(i);
}

enum class TInput { Message1MB, Message20MB, SharedBucketNames, OrdinaryNames, ShuffledNames };

// The names of a many-names input.
const std::vector<std::string>& Names(TInput input) {
    auto make = [](std::string (*name)(uint32_t)) {
        std::vector<std::string> names;
        for (uint32_t i = 0; i < ManyNameCount; ++i)
            names.push_back(name(i));
        return names;
    };
    static const std::vector<std::string> sharedBucket = make(SharedBucketName);
    static const std::vector<std::string> ordinary = make(OrdinaryName);
    static const std::vector<std::string> shuffled = [] {
        std::vector<std::string> names = ordinary;
        std::shuffle(names.begin(), names.end(), std::mt19937(12345));
        return names;
    }();
    return input == TInput::SharedBucketNames ? sharedBucket
           : input == TInput::ShuffledNames   ? shuffled
                                              : ordinary;
}

const std::string& Input(TInput input) {
    static const std::string small = MessageBody(1 << 20);
    static const std::string large = MessageBody(20 << 20);
    static const std::string sharedBucket = ManyNamesDocument(Names(TInput::SharedBucketNames));
    static const std::string ordinary = ManyNamesDocument(Names(TInput::OrdinaryNames));
    static const std::string shuffled = ManyNamesDocument(Names(TInput::ShuffledNames));
    switch (input) {
    case TInput::Message1MB:
        return small;
    case TInput::Message20MB:
        return large;
    case TInput::SharedBucketNames:
        return sharedBucket;
    case TInput::ShuffledNames:
        return shuffled;
    case TInput::OrdinaryNames:
        break;
    }
    return ordinary;
}

void Throughput(benchmark::State& state, size_t size) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}

size_t HeapInUse() {
    struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// Parses the input once untimed, so that every parser finds the heap grown
// to its needs (and our shared name table holds the names), then measures
// the heap one tree holds and times parsing and freeing the tree. load
// answers an owner of the tree, null when the parse failed.
template <class TLoad> void ParseLoop(benchmark::State& state, TInput input, TLoad load) {
    const std::string& text = Input(input);
    if (!load(text)) return state.SkipWithError("parse failed");
    size_t before = HeapInUse();
    auto tree = load(text);
    size_t held = HeapInUse() - before;
    tree = nullptr;
    for (auto _ : state)
        benchmark::DoNotOptimize(load(text));
    Throughput(state, text.size());
    state.counters["heap/byte"] = static_cast<double>(held) / static_cast<double>(text.size());
}

xml::IXmlDocumentPtr OursLoad(const std::string& text, const xml::IXmlNameTablePtr& names) {
    xml::IXmlDocumentPtr doc = xml::MakeXmlDocument({}, {}, {}, names);
    doc->LoadFromString(text);
    return doc->GetDocumentElement() ? doc : nullptr;
}

// Into the library's shared name table, as the chat parses its messages.
void BM_Ours_Parse(benchmark::State& state, TInput input) {
    ParseLoop(state, input, [](const std::string& text) { return OursLoad(text, nullptr); });
}

// Names the shared table learnt in another order: each is found through
// the table's index, none as the one after the name before.
void BM_Ours_ParseKnownShuffled(benchmark::State& state, TInput input) {
    OursLoad(Input(TInput::OrdinaryNames), nullptr);
    BM_Ours_Parse(state, input);
}

// Into a new name table each time: every name is interned for the first time.
void BM_Ours_ParseNewNames(benchmark::State& state, TInput input) {
    ParseLoop(state, input, [](const std::string& text) {
        return OursLoad(text, xml::IXmlNameTablePtr(new xml::TXmlNameTable()));
    });
}

void BM_Pugixml_Parse(benchmark::State& state, TInput input) {
    ParseLoop(state, input, [](const std::string& text) {
        auto doc = std::make_unique<pugi::xml_document>();
        return doc->load_buffer(text.data(), text.size()) ? std::move(doc) : nullptr;
    });
}

void BM_Libxml2_Parse(benchmark::State& state, TInput input) {
    ParseLoop(state, input, [](const std::string& text) {
        return std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)>(
            xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr,
                          XML_PARSE_NOBLANKS | XML_PARSE_HUGE),
            xmlFreeDoc);
    });
}

// Interning the names into a new table, beside inserting them into a
// standard hash map from name to id: what a hash insert costs.
void BM_Ours_Intern(benchmark::State& state, TInput input) {
    const std::vector<std::string>& names = Names(input);
    for (auto _ : state) {
        rtl::TIntfPtr<xml::TXmlNameTable> table(new xml::TXmlNameTable());
        for (const std::string& name : names)
            benchmark::DoNotOptimize(table->GetID(name));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * names.size()));
}

void BM_StdUnorderedMap_Intern(benchmark::State& state, TInput input) {
    const std::vector<std::string>& names = Names(input);
    for (auto _ : state) {
        std::unordered_map<std::string, int32_t> table;
        for (const std::string& name : names)
            benchmark::DoNotOptimize(
                table.emplace(name, static_cast<int32_t>(table.size())).first->second);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * names.size()));
}

void BM_Ours_Write(benchmark::State& state, TInput input) {
    const std::string& text = Input(input);
    xml::IXmlDocumentPtr doc = xml::MakeXmlDocument();
    doc->SetKeepWhitespace(true);
    doc->LoadFromString(text);
    for (auto _ : state)
        benchmark::DoNotOptimize(doc->GetXml());
    Throughput(state, text.size());
}

void BM_Pugixml_Write(benchmark::State& state, TInput input) {
    const std::string& text = Input(input);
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

#define XML_BENCH(function, input)                                                                 \
    BENCHMARK_CAPTURE(function, input, TInput::input)->Unit(benchmark::kMillisecond)

XML_BENCH(BM_Ours_Parse, Message1MB);
XML_BENCH(BM_Pugixml_Parse, Message1MB);
XML_BENCH(BM_Libxml2_Parse, Message1MB);
XML_BENCH(BM_Ours_Parse, Message20MB);
XML_BENCH(BM_Pugixml_Parse, Message20MB);
XML_BENCH(BM_Libxml2_Parse, Message20MB);
XML_BENCH(BM_Ours_Parse, SharedBucketNames);
XML_BENCH(BM_Ours_ParseNewNames, SharedBucketNames);
XML_BENCH(BM_Pugixml_Parse, SharedBucketNames);
XML_BENCH(BM_Ours_Parse, OrdinaryNames);
XML_BENCH(BM_Ours_ParseNewNames, OrdinaryNames);
XML_BENCH(BM_Pugixml_Parse, OrdinaryNames);
XML_BENCH(BM_Ours_ParseKnownShuffled, ShuffledNames);
XML_BENCH(BM_Pugixml_Parse, ShuffledNames);
XML_BENCH(BM_Ours_Intern, SharedBucketNames);
XML_BENCH(BM_StdUnorderedMap_Intern, SharedBucketNames);
XML_BENCH(BM_Ours_Intern, OrdinaryNames);
XML_BENCH(BM_StdUnorderedMap_Intern, OrdinaryNames);
XML_BENCH(BM_Ours_Write, Message1MB);
XML_BENCH(BM_Pugixml_Write, Message1MB);
XML_BENCH(BM_Ours_Write, Message20MB);
XML_BENCH(BM_Pugixml_Write, Message20MB);

int main(int argc, char** argv) {
    return RunKeepingFreedMemory(argc, argv);
}
