// RTF reading speed: a file of about 10 MB as a word processor writes it
// (font, colour, style and list tables; paragraphs of formatted runs with
// escaped bytes and Unicode characters; numbered paragraphs; tables;
// fields; bookmarks; a picture in hexadecimal now and then), tokenised by
// our reader with every text event counted, and read into a document by
// the document builder, beside the unrtf program and LibreOffice (headless)
// converting the same file to text, in the same run. The bytes/second
// counter is the file size over the time; the programs' times include
// their start-up (a few milliseconds for unrtf, seconds for LibreOffice).
#include "BenchDocument.h"
#include "richtext/interchange/RPRTF.h"
#include "richtext/interchange/RPRTFBuilder.h"

#include "platform/gui/Screen.h"
#include "platform/rtl/CodePage.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

using namespace richtext;

namespace {

// A floor, not an exact size: MakeRTF tests it before each paragraph, so the file ends a little
// past 10,485,760 bytes.
constexpr size_t kTargetBytes = 10u << 20;

// Builds the RTF text in memory, one paragraph or table at a time. The generator has a fixed seed
// and is reduced with a plain modulo, so every run measures the same text.
std::string MakeRTF() {
    std::mt19937 random(1);
    auto pick = [&](int n) { return static_cast<int>(random() % n); };
    // Words in code page 1250, as the document's \ansicpg says.
    std::vector<std::string> kWords;
    // The literals are UTF-8 and become one byte per letter here, which the \' escapes below
    // depend on. There are 15 words, the bound given to each pick(15) that indexes them; change
    // both together.
    for (const char* word :
         {"zpráva", "message", "odstavec", "table", "rich", "text", "Čeština", "písmo", "formát",
          "dokument", "kurzíva", "tučně", "barva", "the", "and"})
        kWords.push_back(rtl::Utf8ToAnsi(word, 1250));
    // Numbered paragraphs reach their list by a chain: \ls1 names the override, which names
    // \listid7. In \leveltext the first byte is the length 2, covering the level's placeholder and
    // the full stop; \levelnumbers says that the placeholder stands at position 1.
    std::string rtf = "{\\rtf1\\ansi\\ansicpg1250\\deff0\\deflang1029"
                      "{\\fonttbl{\\f0\\fswiss\\fcharset238 Arial CE;}{\\f1\\froman\\fcharset238 "
                      "Times New Roman CE;}{\\f2\\fmodern Courier New;}}"
                      "{\\colortbl;\\red0\\green0\\blue0;\\red255\\green0\\blue0;\\red0\\green128"
                      "\\blue0;}{\\stylesheet{\\s0\\f0\\fs20 Normal;}{\\s1\\b\\fs32 Heading 1;}}"
                      "{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc0"
                      "\\levelstartat1{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}\\fi-360"
                      "\\li720}\\listid7}}{\\*\\listoverridetable{\\listoverride\\listid7"
                      "\\listoverridecount0\\ls1}}"
                      "{\\info{\\title Benchmark}{\\author qvChat}}\\paperw11906\\paperh16838\r\n";
    // The extra room is for the last paragraph, which starts below the target and may run past it.
    rtf.reserve(kTargetBytes + 4096);
    int paragraph = 0;
    while (rtf.size() < kTargetBytes) {
        ++paragraph;
        // The count starts at 1 and this test comes first, so a table displaces whatever else its
        // number would bring: paragraph 350 is a table although it divides by 7.
        if (paragraph % 50 == 0) { // a table of two rows
            for (int row = 0; row < 2; ++row) {
                rtf += "\\trowd\\trgaph108\\trleft-108\\clbrdrt\\brdrs\\brdrw10\\cellx3000"
                       "\\clbrdrt\\brdrs\\brdrw10\\cellx6000\\pard\\intbl\\plain\\f0\\fs20 ";
                rtf += kWords[pick(15)];
                rtf += "\\cell ";
                rtf += kWords[pick(15)];
                rtf += "\\cell\\row\r\n";
            }
            // Takes the text out of the table. Paragraph 3201 (97 * 33) follows the table of 3200
            // and writes its picture before its own \pard, so without this one the picture would
            // still fall under \intbl.
            rtf += "\\pard ";
            continue;
        }
        if (paragraph % 97 == 0) { // a small picture
            rtf += "{\\pict\\pngblip\\picw16\\pich16\\picwgoal240\\pichgoal240 ";
            // 512 digits make 256 bytes of picture data.
            for (int i = 0; i < 512; ++i)
                rtf += "0123456789abcdef"[pick(16)];
            rtf += "}";
        }
        if (paragraph % 7 == 0)
            rtf += "\\pard\\plain\\s0\\fi-360\\li720\\ls1\\f0\\fs20 ";
        else
            rtf +=
                "\\pard\\plain\\s0\\qj\\li" + std::to_string(pick(4) * 360) + "\\sa120\\f0\\fs20 ";
        const int runs = 3 + pick(6);
        for (int r = 0; r < runs; ++r) {
            // Cases 3 to 5 fall to the default, so about half the runs are unformatted. Each run
            // opens a group, and its closing brace ends the formatting without a switch-off word.
            switch (pick(6)) {
            case 0:
                rtf += "{\\b ";
                break;
            case 1:
                rtf += "{\\i\\cf2 ";
                break;
            case 2:
                rtf += "{\\f1\\fs24\\ul ";
                break;
            default:
                rtf += "{";
            }
            const int words = 4 + pick(12);
            for (int w = 0; w < words; ++w) {
                // Czech letters as escaped bytes of code page 1250.
                for (unsigned char c : kWords[pick(15)]) {
                    // The unsigned type of c matters: as a signed char, a letter above 0x7F would
                    // be negative and pass this test unescaped. The letter č is 0xE8 and comes out
                    // as \'e8.
                    if (c < 0x80) {
                        rtf += static_cast<char>(c);
                    } else {
                        char hex[8];
                        std::snprintf(hex, sizeof hex, "\\'%02x", c);
                        rtf += hex;
                    }
                }
                rtf += ' ';
            }
            // A euro sign as a Unicode character, then its code page 1250 byte as the
            // one-character fallback that a Unicode reader skips.
            if (pick(8) == 0) rtf += "\\u8364\\'80 ";
            if (pick(20) == 0) rtf += "{\\*\\bkmkstart b" + std::to_string(paragraph) + "}";
            if (pick(30) == 0)
                rtf += "{\\field{\\*\\fldinst HYPERLINK \"http://example.com/\"}{\\fldrslt link}}";
            rtf += "}";
        }
        rtf += "\\par\r\n";
    }
    return rtf + "}";
}

// Writes the file on the first call and returns the same path afterwards. The benchmarks call it
// before their loops, so generating the text is not timed.
const std::string& FileName() {
    static const std::string name = "/tmp/rtfbench_" + std::to_string(getpid()) + ".rtf";
    static const bool written = [] {
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before its path is returned.
        std::ofstream(name, std::ios::binary) << MakeRTF();
        // Registered after name is constructed, so it runs before name is destroyed.
        std::atexit([] { std::remove(name.c_str()); });
        return true;
    }();
    (void)written;
    return name;
}

// Opens the file at its end, where the position equals the size.
int64_t FileSize() {
    std::ifstream file(FileName(), std::ios::binary | std::ios::ate);
    return static_cast<int64_t>(file.tellg());
}

void BM_RTFReaderTokenise(benchmark::State& state) {
    gui::EnsureGuiApplication();
    const std::string& file = FileName();
    for (auto _ : state) {
        // A new reader each round carries no state over; constructing it is part of the time.
        TRPRTFReader reader;
        size_t bytes = 0, runs = 0;
        // The handlers only add up totals, giving each text event a consumer; the reported rate
        // comes from the file size instead.
        reader.OnNewText = [&](TRPRTFReader&, const std::string& text, TRPRTFPosition) {
            bytes += text.size();
            ++runs;
        };
        reader.OnNewUnicodeText = [&](TRPRTFReader&, const std::u16string& text, TRPRTFPosition) {
            bytes += text.size();
            ++runs;
        };
        if (reader.ReadFromFileName(file) != rtf_ec_OK) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(bytes);
        benchmark::DoNotOptimize(runs);
    }
    state.SetBytesProcessed(state.iterations() * FileSize());
}

void BM_RTFBuilderDocument(benchmark::State& state) {
    gui::EnsureGuiApplication();
    RPInstallRTFReader();
    const std::string& file = FileName();
    TRPRTFReaderProperties options;
    options.TextStyleMode = options.ParaStyleMode = rprsAddIfNeeded;
    options.UnicodeMode = rpruMixed;
    for (auto _ : state) {
        // Sheet and document are new each round, so nothing read earlier is left in them. The
        // sheet is declared first and so outlives the document built on it; destroying both is
        // timed too.
        TRPStyle sheet;
        TBenchData document(sheet);
        if (options.ReadFromFile(file, document) != rtf_ec_OK) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(document.GetItemCount());
    }
    state.SetBytesProcessed(state.iterations() * FileSize());
}

void BM_LibreOfficeToText(benchmark::State& state) {
    if (std::system("command -v soffice >/dev/null 2>&1") != 0) {
        state.SkipWithError("LibreOffice is not installed");
        return;
    }
    // A profile of its own, made before the timing starts.
    const std::string folder = FileName() + ".office";
    const std::string command = "timeout 300 soffice -env:UserInstallation=file://" + folder +
                                "/profile --headless --convert-to txt --outdir " + folder + " " +
                                FileName() + " >/dev/null 2>&1";
    // The untimed run that creates the profile. If it fails, the loop below makes no rounds, and
    // the folder is still removed.
    if (std::system(command.c_str()) != 0) state.SkipWithError("LibreOffice failed");
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("LibreOffice failed");
    state.SetBytesProcessed(state.iterations() * FileSize());
    std::filesystem::remove_all(folder);
}

void BM_UnrtfToText(benchmark::State& state) {
    if (std::system("command -v unrtf >/dev/null 2>&1") != 0) {
        state.SkipWithError("unrtf is not installed");
        return;
    }
    // unrtf writes the pictures it meets into its working folder.
    const std::string folder = FileName() + ".unrtf";
    // The cd affects only the child shell, and the absolute input path still resolves after it.
    // Since the parts are joined by &&, a failed mkdir or cd also counts as a failure.
    const std::string command = "mkdir -p " + folder + " && cd " + folder +
                                " && timeout 300 unrtf --text " + FileName() + " >/dev/null 2>&1";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("unrtf failed");
    state.SetBytesProcessed(state.iterations() * FileSize());
    std::filesystem::remove_all(folder);
}

} // namespace

// Wall-clock time is used throughout because the work of the external programs would not show in
// this process's own CPU time.
BENCHMARK(BM_RTFReaderTokenise)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RTFBuilderDocument)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UnrtfToText)->Unit(benchmark::kMillisecond)->UseRealTime();
// A fixed count spares the library its trial calls to find one, each of which would build a
// profile and convert once more untimed.
BENCHMARK(BM_LibreOfficeToText)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK_MAIN();
