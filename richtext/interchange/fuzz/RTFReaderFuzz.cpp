// Feeds arbitrary bytes to the RTF reader with every event handled as the
// document builder handles them: text styles and paragraph styles chosen
// for each run (added in one pass, closest in the other), pictures decoded
// and taken or declined, tables, notes and headers followed. The read must
// end with one of its result codes, and nothing may read a file. Then the
// document builder itself reads the bytes into a laid-out document, as a
// whole and inserted between two paragraphs; the result is laid out (the
// same again after a narrower width) and painted, and emptied by reading
// the bytes into the document again. What was read whole is written as
// RTF, as the editor copies it, and that RTF must read back; so must its
// RPF, as a printout copies it.
#include "platform/gui/PngImage.h"
#include "platform/gui/Screen.h"
#include "richtext/interchange/RPRTF.h"
#include "richtext/interchange/RPRTFBuilder.h"
#include "richtext/interchange/RPRTFStyleMatch.h"
#include "richtext/interchange/RPWriterHooks.h"
#include "richtext/model/RPItem.h"
#include "richtext/model/tests/RPFTestSupport.h"
#include "richtext/view/RPLayoutDump.h"
#include "richtext/view/RPLayoutRPData.h"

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

// A document whose tags are texts and whose links write the target they
// keep there, as the chat editor's do.
class TLinkingDocument : public TRPLayoutRPData {
public:
    explicit TLinkingDocument(TRPStyle* Style) : TRPLayoutRPData(Style) {
        TRPOptions options = GetOptions();
        options.Include(rpoTagsArePChars);
        SetOptions(options);
    }
    void DoWriteHyperlink(int32_t, TCustomRPData& Data, int32_t ItemNo, TRPSaveFormat,
                          std::string& Target, std::string&) override {
        Target = Data.GetItemTag(ItemNo).Text;
    }
};

int32_t BuildInto(TCustomRPData& document, const std::string& input, bool inserting) {
    TRPRTFReaderProperties options;
    options.TextStyleMode = options.ParaStyleMode = rprsAddIfNeeded;
    options.UnicodeMode = rpruMixed;
    options.BasePath = "/";
    rtl::TMemoryStream stream(input);
    TRPRTFDocumentBuilder builder(options, document, inserting ? 1 : 0, inserting);
    const int32_t result = builder.Read(stream, false);
    if (result < rtf_ec_OK || result > rtf_ec_HandlerException) std::abort();
    return result;
}

// Our own RTF and RPF of a document always read.
void WriteAndReadBack(TCustomRPData& document) {
    if (!testing::RPFReadsBack(document)) std::abort();
    rtl::TMemoryStream rtf;
    if (!document.SaveRTFToStream(rtf, {})) std::abort();
    TRPStyle sheet;
    TRPLayoutRPData copy(&sheet);
    if (BuildInto(copy, rtf.DataString(), false) != rtf_ec_OK) std::abort();
}

void Build(const std::string& input, bool inserting) {
    TRPStyle sheet;
    TLinkingDocument document(&sheet);
    for (int pass = 0; pass < 2; ++pass) {
        document.Clear();
        if (inserting) {
            document.AddText("before", 0, 0);
            document.AddText("after", 0, 0);
        }
        const int32_t result = BuildInto(document, input, inserting);
        document.FormatAt(300);
        // A window made narrower and wide again shows the document as before.
        const std::string layout = RPDumpLayout(document);
        document.FormatAt(173);
        document.FormatAt(300);
        if (RPDumpLayout(document) != layout) std::abort();
        // Painting a document taller than a few screens adds nothing.
        if (document.LayoutHeight < 8000) (void)document.RenderAt(300);
        if (pass == 0 && !inserting && result == rtf_ec_OK) WriteAndReadBack(document);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    static const bool ready = [] {
        gui::EnsureGuiApplication();
        gui::SetScreenPixelsPerInch(96);
        RPPngGraphicClass = gui::TPngImage::StaticClass();
        RPInstallWriters();
        return true;
    }();
    (void)ready;
    const std::string input(reinterpret_cast<const char*>(bytes), size);
    Read(input, rprsAddIfNeeded, true);
    Read(input, rprsUseClosest, false);
    Build(input, false);
    Build(input, true);
    return 0;
}
