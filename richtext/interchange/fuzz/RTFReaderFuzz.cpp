// Feeds arbitrary bytes to the RTF reader with every event handled as the
// document builder handles them: text styles and paragraph styles chosen
// for each run (added in one pass, closest in the other), pictures decoded
// and taken or declined, tables, notes and headers followed. The read must
// end with one of its result codes, and nothing may read a file.
#include "platform/gui/PngImage.h"
#include "platform/gui/Screen.h"
#include "richtext/interchange/RPRTF.h"
#include "richtext/interchange/RPRTFStyleMatch.h"
#include "richtext/model/RPItem.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace richtext;

namespace {

void Read(const std::string& input, TRPReaderStyleMode mode, bool unicode) {
    TRPStyle sheet;
    TRPRTFStyleMatcher matcher(sheet, 96.0 / 1440);
    matcher.TextStyleMode = matcher.ParaStyleMode = mode;
    TRPRTFReader reader;
    reader.PixelsPerInch = 96;
    reader.TabsAsRuns = unicode;
    reader.BasePath = "/";
    auto styles = [&](TRPRTFReader& r, bool isUnicode) {
        matcher.ChooseTextStyle(r, isUnicode, false, r.GetState().InNote);
        matcher.ChooseParaStyle(r.GetState().ParaProps);
    };
    reader.OnNewText = [&](TRPRTFReader& r, const std::string&, TRPRTFPosition) {
        styles(r, false);
    };
    if (unicode)
        reader.OnNewUnicodeText = [&](TRPRTFReader& r, const std::u16string&, TRPRTFPosition) {
            styles(r, true);
        };
    reader.OnNewPicture = [](TRPRTFReader&, TRPRTFPicture* picture,
                             std::unique_ptr<gui::TGraphic>& graphic, TRPRTFPosition,
                             const std::string&, bool& inserted) {
        inserted = graphic && (!picture || picture->DisplayWidth % 2 == 0);
        if (graphic) (void)graphic->Empty();
    };
    reader.OnNewObject = [](TRPRTFReader&, TRPRTFObject& object, TRPRTFPosition, bool& inserted) {
        inserted = object.Data.GetSize() % 2 == 0;
    };
    reader.OnTable = [&](TRPRTFReader& r, TRPRTFTableEventKind kind, bool& processed) {
        if (const TRPRTFRowProperties* row = r.GetState().GetRowProperties())
            processed = kind != rpf_tbl_TableEnd || row->CellCount() > 0;
        matcher.DefaultParaStyle(rpaLeft);
    };
    reader.OnHeaderFooter = [](TRPRTFReader&, TRPRTFHeaderFooterType, bool, bool& supported) {
        supported = true;
    };
    reader.OnNote = [](TRPRTFReader&, TRPRTFNoteEventType, TRPRTFPosition) {};
    reader.OnNewSeq = [](TRPRTFReader&, TRPRTFPosition, const std::string&, TRPRTFSeqType, bool,
                         int32_t) {};
    reader.OnBookmarkStart = [](TRPRTFReader&, const std::string&) {};
    reader.OnUpdateMarker = [](TRPRTFReader& r) { (void)r.GetPendingMarker(); };
    reader.OnRequiredPageBreak = [](TRPRTFReader&) {};
    rtl::TMemoryStream stream(input);
    const TRPRTFErrorCode result = reader.ReadFromStream(stream);
    if (result < rtf_ec_OK || result > rtf_ec_HandlerException) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    static const bool ready = [] {
        gui::EnsureGuiApplication();
        gui::SetScreenPixelsPerInch(96);
        RPPngGraphicClass = gui::TPngImage::StaticClass();
        return true;
    }();
    (void)ready;
    const std::string input(reinterpret_cast<const char*>(bytes), size);
    Read(input, rprsAddIfNeeded, true);
    Read(input, rprsUseClosest, false);
    return 0;
}
