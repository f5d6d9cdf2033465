// Feeds arbitrary bytes to the RPF reader, as a whole load and as an
// insertion that merges styles. The reader must end in success or a clean
// failure; whatever loads must save to a form that loads and saves to the
// same bytes again, in text and in binary mode, with tags that are numbers
// and with tags that are texts (as the chat's editor pastes a block).
// Tables are among the item kinds it reads, so cells (and what they hold)
// are read too. A document that held the bytes is emptied by reading them
// into it again.
#include "richtext/model/tests/RPFTestSupport.h"

#include "platform/gui/Screen.h"
#include "richtext/table/RPTableItem.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace richtext;
using namespace richtext::testing;

namespace {

// Everything is loaded, and saved with the bodies of pictures and controls.
const TRPFOptions kLoadEverything = {
    rpfoLoadBack,         rpfoLoadLayout,      rpfoLoadDocProperties, rpfoSaveTextStyles,
    rpfoSaveParaStyles,   rpfoSaveLayout,      rpfoSaveBack,          rpfoSaveDocProperties,
    rpfoSavePicturesBody, rpfoSaveControlsBody};

// Loads bytes into a fresh document and saves it again.
struct Loaded {
    Loaded(const std::string& bytes, bool binary, bool textTags) : data(&sheet) {
        FillTestSheet(sheet);
        if (textTags) {
            TRPOptions options = data.GetOptions();
            options.Include(rpoTagsArePChars);
            data.SetOptions(options);
        }
        data.RPFOptions = kLoadEverything;
        if (binary) data.RPFOptions.Include(rpfoSaveBinary);
        data.PrevMarkers = std::make_unique<TRPMarkerList>();
        ok = LoadFromString(data, bytes, &background, &layout);
    }
    std::string Save() { return SaveToString(data, 0, &background, &layout); }

    TRPStyle sheet;
    TRPFTestData data;
    TRPBackground background{true};
    TRPLayoutInfo layout;
    bool ok = false;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    static const bool ready = (gui::EnsureGuiApplication(),
                               // Links the table's item kind in, which registers it.
                               TRPTableItemInfo::StaticClass() != nullptr);
    (void)ready;
    const std::string input(reinterpret_cast<const char*>(bytes), size);

    for (bool textTags : {false, true})
        for (bool binary : {false, true}) {
            Loaded first(input, binary, textTags);
            (void)LoadFromString(first.data, input, &first.background, &first.layout);
            if (!first.ok) continue;
            const std::string saved = first.Save();
            if (saved == "<write failed>") std::abort();
            Loaded second(saved, binary, textTags);
            if (!second.ok || second.Save() != saved) std::abort();
        }

    // Inserted into a document of its own, with style maps.
    TRPStyle sheet;
    FillTestSheet(sheet);
    TRPFTestData target(&sheet);
    target.TextReadMode = rpf_sInsertMerge;
    target.ParaReadMode = rpf_sInsertMap;
    target.AddText("before", 0, 0);
    target.AddText("after", 1, -1);
    InsertFromString(target, input, 1);
    SaveToString(target);
    return 0;
}
