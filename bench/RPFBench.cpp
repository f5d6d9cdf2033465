// RPF speed: documents of about 10 MB and 100 MB in their text form, of
// mixed items (one-byte and UTF-16 texts in groups and alone, tabs, lines,
// list markers, labels, numbered sequences, checkpoints), saved as text and
// as binary RPF, and each form loaded into a document of its own. The
// bytes/second counter is the RPF size over the time, so equal rates at
// both sizes show time linear in the size; there is no peer library for
// the engine's own format, so the figures stand alone.
#include "richtext/model/CRPData.h"
#include "richtext/model/RPLabelItem.h"
#include "richtext/model/RPMarker.h"
#include "richtext/model/RPSeqItem.h"
#include "richtext/model/RPUni.h"

#include "platform/gui/Screen.h"

#include "bench/KeepFreedMemory.h"

#include <benchmark/benchmark.h>
#include <map>
#include <random>
#include <string>

using namespace richtext;

namespace {

// A view's own document with a style sheet and fixed RPF options.
class TBenchData : public TCustomRPData {
public:
    TBenchData(TRPStyle& sheet, bool binary) : sheet_(sheet) {
        options_ = {rpfoSaveTextStyles, rpfoSaveParaStyles};
        if (binary) options_.Include(rpfoSaveBinary);
    }
    ~TBenchData() override { Clear(); }
    TRPStyle* GetRPStyle() const override { return &sheet_; }
    uint16_t GetFlags() const override { return rpdfViewRoot; }
    void SetFlags(uint16_t) override {}
    TRPFOptions GetRPFOptions() const override { return options_; }
    void SetRPFOptions(TRPFOptions Value) override { options_ = Value; }
    std::string DoURLNeeded(int32_t) override { return {}; }
    void DoControlAction(TRPControlAction, int32_t, rtl::TComponent*) override {}

private:
    TRPStyle& sheet_;
    TRPFOptions options_;
};

TRPStyle& Sheet() {
    static TRPStyle* sheet = [] {
        gui::EnsureGuiApplication();
        auto* s = new TRPStyle;
        s->GetTextStyles().Add()->Unicode = true; // the last one
        TRPListLevel& level = *s->GetListStyles().Add()->Levels.Add();
        level.ListType = rplstDecimal;
        return s;
    }();
    return *sheet;
}

// Appends items until the document's text RPF would be about Megabytes.
void Fill(TCustomRPData& data, int64_t Megabytes) {
    const size_t target = static_cast<size_t>(Megabytes) << 20;
    std::mt19937 random(1);
    const int32_t unicodeStyle = Sheet().GetTextStyles().Count() - 1;
    std::string words = "lorem ipsum dolor sit amet consectetur adipiscing elit sed do ";
    size_t bytes = 0;
    for (int32_t n = 0; bytes < target; ++n) {
        const std::string text = words.substr(random() % 20, 10 + random() % 40);
        switch (random() % 12) {
        case 0:
            data.AddItem({}, TRPMarkerItemInfo::CreateWith(&data, 0, 0, 1, false));
            data.AddMarkerToList(data.GetItemCount() - 1);
            data.AddText(text, 0, -1);
            bytes += 40 + text.size();
            break;
        case 1: {
            auto tab = std::make_unique<TRPTabItemInfo>();
            tab->ParaNo = -1;
            data.AddItem({}, std::move(tab));
            bytes += 20;
            break;
        }
        case 2:
            data.AddItem({}, TRPBreakItemInfo::CreateWith(&data, 1, blsSolid, gui::clNone));
            bytes += 30;
            break;
        case 3: {
            auto label = std::make_unique<TRPLabelItemInfo>();
            label->Text = text;
            label->ParaNo = -1;
            data.AddItem({}, std::move(label));
            bytes += 50 + text.size();
            break;
        }
        case 4:
            data.AddItem({},
                         TRPSeqItemInfo::CreateWith(&data, "figure", rpseqDecimal, 0, 1, false));
            data.AddSeqToList(data.GetItemCount() - 1);
            bytes += 60;
            break;
        case 5:
            data.AddNamedCheckpoint("mark" + std::to_string(n), false, {});
            data.AddText(text, 1, 0);
            bytes += 40 + text.size();
            break;
        case 6:
        case 7: {
            std::u16string wide(text.begin(), text.end());
            wide += u"\u010D\u0159";
            data.AppendRawText(RPWideStringToRaw(wide), unicodeStyle, -1, {});
            bytes += 20 + 4 * wide.size();
            break;
        }
        default:
            // Paragraphs of one style, written as groups of lines.
            data.AddText(text, 0, 0);
            bytes += 1 + text.size();
            break;
        }
    }
}

const std::string& Saved(bool binary, int64_t megabytes) {
    static std::map<std::pair<bool, int64_t>, std::string> forms;
    std::string& form = forms[{binary, megabytes}];
    if (form.empty()) {
        TBenchData data(Sheet(), binary);
        Fill(data, megabytes);
        rtl::TMemoryStream stream;
        data.SaveRPFToStream(stream, false, gui::clNone, nullptr, nullptr);
        form = stream.DataString();
    }
    return form;
}

void BM_SaveRPF(benchmark::State& state) {
    const bool binary = state.range(0) != 0;
    TBenchData data(Sheet(), binary);
    Fill(data, state.range(1));
    size_t size = 0;
    // One stream, grown by a first save and then emptied but keeping its
    // memory, so that each round times the writer rather than the kernel
    // handing out fresh pages.
    rtl::TMemoryStream stream;
    data.SaveRPFToStream(stream, false, gui::clNone, nullptr, nullptr);
    for (auto _ : state) {
        stream.Clear();
        if (!data.SaveRPFToStream(stream, false, gui::clNone, nullptr, nullptr))
            state.SkipWithError("save failed");
        size = static_cast<size_t>(stream.GetSize());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
    state.counters["items"] = data.GetItemCount();
}

void BM_LoadRPF(benchmark::State& state) {
    const bool binary = state.range(0) != 0;
    const std::string& rpf = Saved(binary, state.range(1));
    // A load clears what the document held, as reloading a view does.
    TBenchData data(Sheet(), binary);
    rtl::TMemoryStream stream(rpf);
    for (auto _ : state) {
        stream.SetPosition(0);
        gui::TColor color;
        if (!data.LoadRPFFromStream(stream, color, nullptr, nullptr))
            state.SkipWithError("load failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * rpf.size()));
    state.counters["items"] = data.GetItemCount();
}

} // namespace

// Each form at both sizes: binary 0/1, megabytes 10/100.
BENCHMARK(BM_SaveRPF)
    ->ArgNames({"binary", "MB"})
    ->ArgsProduct({{0, 1}, {10, 100}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadRPF)
    ->ArgNames({"binary", "MB"})
    ->ArgsProduct({{0, 1}, {10, 100}})
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return RunKeepingFreedMemory(argc, argv);
}
