// Feeds arbitrary bytes to the chat viewer's XML component, as a received
// body and as an insertion that merges styles. A load must end in success
// or a clean error; whatever loaded must save to a body that loads and
// saves to the same bytes again, and must load again from its RPF, as the
// copy a printout takes and the block the clipboard carries. What loaded
// is then used as a shown message is: laid out narrower and wide again,
// which must give the same layout, selected with the mouse and whole,
// painted each time, and copied as RTF, which must read back. The viewer
// then shows the next message, as the chat's viewer does, which must lay
// out and save as in a viewer of its own.
#include "platform/gui/Screen.h"
#include "richtext/interchange/RPChatRTF.h"
#include "richtext/interchange/RPRTF.h"
#include "richtext/interchange/RPRTFBuilder.h"
#include "richtext/interchange/RPWriterHooks.h"
#include "richtext/model/RPRTFReaderProperties.h"
#include "richtext/model/tests/RPFTestSupport.h"
#include "richtext/view/RPLayoutDump.h"
#include "richtext/view/RPLayoutRPData.h"
#include "richtext/xml/RPXMLLayoutPane.h"
#include "richtext/xml/RichPaneXML.h"
#include "richtext/xml/fuzz/FuzzBodies.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace richtext;

namespace {

// A viewer: a sheet of two text styles (one Unicode) and one paragraph
// style, laid out offscreen, with the chat's component for received bodies.
struct Viewer {
    Viewer() : data(&sheet), pane(data) {
        sheet.GetTextStyles().Add()->Unicode = true;
        xml.RichPane = &pane;
        RPXMLUseChatForm(xml, true);
    }
    bool Load(const std::string& bytes, bool insert) {
        return fuzzing::ReadBody(bytes, [&](rtl::TStream& stream) {
            if (insert) {
                int32_t at = data.GetItemCount() / 2;
                xml.InsertFromStreamAt(stream, at);
            } else {
                xml.LoadFromStream(stream);
            }
        });
    }
    std::string Save() { return fuzzing::SaveBody(xml); }

    TRPStyle sheet;
    TRPLayoutRPData data;
    TRPXMLLayoutPane pane;
    TRichPaneXML xml;
};

// A message with a numbered list, in a table cell too.
const char* const kNextMessage =
    "<?xml version=\"1.0\" encoding=\"windows-1250\"?><book><style><font/><para/><list>"
    "<marker type=\"decimal\" formatstr=\"%0:s.\"/></list></style><document>"
    "<marker styleno=\"0\"/><text br=\"0\">next</text><table rows=\"1\" cols=\"1\"><row>"
    "<cell><marker styleno=\"0\"/><text br=\"0\">message</text></cell></row></table>"
    "</document></book>";

// What the user does with a shown message: selects part of it with the
// mouse, then all of it, each time painted, and copies it as RTF, which
// must read back.
void SelectPaintAndCopy(TRPLayoutRPData& data) {
    data.Options.Include(rpoAllowSelection);
    data.FormatAt(300);
    // A window made narrower and wide again shows the message as before.
    const std::string layout = RPDumpLayout(data);
    data.FormatAt(173);
    data.FormatAt(300);
    if (RPDumpLayout(data) != layout) std::abort();
    const int32_t bottom = std::clamp(data.LayoutHeight - 2, 1, 3000);
    data.MouseDown(gui::mbLeft, {gui::ssLeft}, 40, 3);
    data.MouseMove({gui::ssLeft}, 150, bottom / 2);
    data.MouseMove({gui::ssLeft}, 290, bottom);
    data.MouseUp(gui::mbLeft, {}, 290, bottom);
    if (data.LayoutHeight < 8000) (void)data.RenderAt(300);
    data.SelectAll();
    if (data.LayoutHeight < 8000) (void)data.RenderAt(300);
    rtl::TMemoryStream rtf;
    TRPRTFSaveArgs args;
    args.SelectionOnly = true;
    if (!data.SaveRTFToStream(rtf, args)) std::abort();
    TRPStyle sheet;
    TRPLayoutRPData copy(&sheet);
    TRPRTFReaderProperties options;
    RPUseChatRTFReading(options);
    rtf.SetPosition(0);
    TRPRTFDocumentBuilder builder(options, copy, 0, false);
    if (builder.Read(rtf, false) != rtf_ec_OK) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    static const bool gui = (gui::EnsureGuiApplication(), RPInstallWriters(), true);
    (void)gui;
    const std::string input(reinterpret_cast<const char*>(bytes), size);

    Viewer first;
    if (first.Load(input, false)) {
        const std::string saved = first.Save();
        Viewer second;
        if (!second.Load(saved, false)) std::abort();
        const std::string again = second.Save();
        Viewer third;
        if (!third.Load(again, false) || third.Save() != again) std::abort();
        if (!testing::RPFReadsBack(first.data)) std::abort();
        SelectPaintAndCopy(first.data);
    }
    // The next message shows as in a viewer of its own: nothing of the
    // bytes before it stays. The chat's viewer reads each body from the tag
    // mode it was made with (number tags, as here).
    Viewer fresh;
    first.data.Options.Exclude(rpoTagsArePChars);
    if (!first.Load(kNextMessage, false) || !fresh.Load(kNextMessage, false)) std::abort();
    first.data.FormatAt(300);
    fresh.data.FormatAt(300);
    if (RPDumpLayout(first.data) != RPDumpLayout(fresh.data) || first.Save() != fresh.Save())
        std::abort();

    Viewer target;
    target.data.AddText("before", 0, 0);
    target.data.AddText("after", 0, -1);
    target.xml.InsStyleLoadingMode = slmMerge;
    target.Load(input, true);
    target.Save();
    return 0;
}
