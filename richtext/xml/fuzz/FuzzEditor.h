// The chat's message editor for the fuzz targets that paste a body into
// it: the default sheet with a Unicode and a bold text style and a centred
// paragraph added (a body that brings its own replaces it), and the XML
// component that reads a body into the editor and writes what it would send;
// and the process those targets run in.
#pragma once

#include "platform/gui/Controls.h"
#include "platform/gui/MessageService.h"
#include "platform/gui/PngImage.h"
#include "platform/gui/Screen.h"
#include "richtext/editor/RichPaneEdit.h"
#include "richtext/interchange/RPRTFBuilder.h"
#include "richtext/interchange/RPWriterHooks.h"
#include "richtext/model/RPRTFPicture.h"
#include "richtext/model/RPStyle.h"
#include "richtext/xml/RPXMLEditPane.h"
#include "richtext/xml/RichPaneXML.h"
#include "richtext/xml/fuzz/FuzzBodies.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace richtext::fuzzing {

struct ChatEditor {
    ChatEditor(int32_t Width, int32_t Height) : width(Width), height(Height), pane(edit) {
        TFontInfos& texts = sheet.GetTextStyles();
        texts.Add()->Unicode = true;
        texts.Add()->Style.Include(gui::fsBold);
        sheet.GetParaStyles().Add()->Alignment = rpaCenter;
        edit.SetStyle(&sheet);
        edit.SetBounds(0, 0, Width, Height);
        edit.Options.Include(rpoTagsArePChars);
        xml.RichPane = &pane;
        RPXMLUseChatForm(xml, true);
    }
    // False when the body is refused with a clean error.
    bool Load(const std::string& Bytes) {
        if (!ReadBody(Bytes, [&](rtl::TStream& stream) { xml.LoadFromStream(stream); }))
            return false;
        edit.FormatDocument();
        return true;
    }
    std::string Save() { return SaveBody(xml); }

    const int32_t width, height;
    TRPStyle sheet;
    // The component owns the image lists of the bullets it read, which the
    // editor's document uses until it is gone.
    TRichPaneXML xml;
    TRichPaneEdit edit;
    TRPXMLEditPane pane;
};

// An error the program shows ends the run: no step may fail.
class FailingMessages : public gui::TMessageService {
public:
    gui::TModalResult MessageDlg(const std::string& Text, const std::string&, gui::TMsgDlgType,
                                 uint32_t) override {
        std::fprintf(stderr, "message box: %s\n", Text.c_str());
        std::abort();
    }
};

// Once per process: widgets, a screen of 96 pixels per inch, error boxes
// that end the run, and as the chat sets them up, the writers that copying
// and printing use, the RTF reader that pasting uses and its PNG pictures.
inline void SetUpProcess() {
    static FailingMessages messages;
    static const bool done = [] {
        gui::EnsureWidgetApplication();
        gui::SetScreenPixelsPerInch(96);
        gui::SetMessageService(&messages);
        RPInstallWriters();
        RPInstallRTFReader();
        RPPngGraphicClass = gui::TPngImage::StaticClass();
        return true;
    }();
    (void)done;
}

} // namespace richtext::fuzzing
