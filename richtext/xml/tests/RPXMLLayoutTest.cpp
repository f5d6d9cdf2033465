// The layout, background and print settings in rich-text XML: what a view
// writes on "document", background pictures in files of their own names,
// settings left alone when not loaded, the picture format flags, and the
// print element's margins, unreadable and out-of-range values included.
#include "richtext/xml/RPXMLLayout.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Printer.h"
#include "platform/gui/Screen.h"
#include "platform/rtl/Streams.h"
#include "richtext/interchange/print/RPPrint.h"
#include "richtext/xml/RPXMLEditPane.h"
#include "richtext/xml/RPXMLViewPane.h"
#include "richtext/xml/RichPaneXML.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace richtext;

namespace {

class RPXMLLayout : public ::testing::Test {
protected:
    void SetUp() override {
        gui::EnsureWidgetApplication();
        gui::SetScreenPixelsPerInch(96);
        sheet.GetTextStyles().Add();
        sheet.GetParaStyles().Add();
        pane = std::make_unique<TRichPane>();
        pane->SetStyle(&sheet);
        pane->SetBounds(0, 0, 300, 200);
        pane->AddText("Text", 0, 0);
        viewPane = std::make_unique<TRPXMLViewPane>(*pane);
        xml.RichPane = viewPane.get();
        xml.RootElement = "book";
    }
    std::string Save() {
        rtl::TMemoryStream stream;
        xml.SaveToStream(stream);
        std::string text(stream.GetSize(), '\0');
        stream.SetPosition(0);
        stream.Read(text.data(), static_cast<int32_t>(text.size()));
        return text;
    }
    void Load(const std::string& text) {
        rtl::TMemoryStream stream;
        stream.Write(text.data(), static_cast<int32_t>(text.size()));
        stream.SetPosition(0);
        xml.LoadFromStream(stream);
    }
    static std::string Body(const std::string& documentAttributes, const std::string& print = {}) {
        return "<?xml version=\"1.0\" encoding=\"windows-1250\"?>\n<book>" + print +
               "<document stringtags=\"0\" " + documentAttributes + "><p>x</p></document></book>";
    }

    TRPStyle sheet;
    std::unique_ptr<TRichPane> pane;
    std::unique_ptr<TRPXMLViewPane> viewPane;
    TRichPaneXML xml;
};

TEST_F(RPXMLLayout, ViewWritesItsSettingsOnTheDocumentElement) {
    pane->Color = gui::clYellow;
    pane->LeftMargin = 7;
    const std::string text = Save();
    for (const char* attr :
         {"backstyle=\"color\"", "backcolor=\"clYellow\"", "hscrollbarvisible=", "vsmallstep=",
          "leftmargin=\"7\"", "showpagebreaks=", "autocopyrtf=", "checkevent=\"none\"",
          "bidimode=\"none\"", "rtfdefaultimgformat=", "rpfsavelayout=", "tabnavigation=\"tab\"",
          "allowselection=\"1\""})
        EXPECT_NE(text.find(attr), std::string::npos) << attr << " in " << text;
    EXPECT_EQ(text.find("<print"), std::string::npos);
    xml.SaveBackground = false;
    EXPECT_EQ(Save().find("backstyle"), std::string::npos);
}

TEST_F(RPXMLLayout, EditorWritesItsOptionsInPlaceOfTheViewsNavigation) {
    TRichPaneEdit editor;
    editor.SetStyle(&sheet);
    editor.AddText("Text", 0, 0);
    editor.EditorOptions = {rpoCtrlJumps, rpoWantTabs};
    TRPXMLEditPane editPane(editor);
    xml.RichPane = &editPane;
    const std::string text = Save();
    for (const char* attr : {"cleartagbystylechange=\"0\"", "ctrljump=\"1\"", "ignoreenter=\"0\"",
                             "ignoretab=\"0\"", "langautoswitch=\"0\""})
        EXPECT_NE(text.find(attr), std::string::npos) << attr << " in " << text;
    EXPECT_EQ(text.find("tabnavigation"), std::string::npos);
    EXPECT_EQ(text.find("allowselection"), std::string::npos);
    // Read back: "ignoretab" 1 clears wanting tabs; the view's attributes
    // do not reach an editor, nor the editor's a view.
    Load(Body("ignoretab=\"1\" ignoreenter=\"1\" langautoswitch=\"1\" ctrljump=\"x\" "
              "allowselection=\"0\""));
    EXPECT_EQ(editor.EditorOptions,
              TRPEditorOptions({rpoCtrlJumps, rpoDoNotWantReturns, rpoAutoSwitchLang}));
    EXPECT_TRUE(editor.GetAllowSelection());
    xml.RichPane = viewPane.get();
    Load(Body("ignoretab=\"0\" allowselection=\"0\""));
    EXPECT_FALSE(pane->GetAllowSelection());
}

TEST_F(RPXMLLayout, BackgroundPictureFilesNeverReplaceOlderOnes) {
    const std::string folder = std::string(RP_ARTIFACTS_DIR) + "/xml-background/";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    gui::TBitmap picture(8, 8);
    pane->SetBackgroundBitmap(&picture);
    pane->SetBackgroundStyle(bsTiledAndScrolled);
    xml.SaveImgToFiles = true;
    xml.BaseFilePath = folder;
    const std::string first = Save();
    const std::string second = Save();
    EXPECT_NE(first.find("backimgsource=\"backimg"), std::string::npos) << first;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                            std::filesystem::directory_iterator()),
              2);
    // Loading a trusted document reads its picture back.
    pane->SetBackgroundStyle(bsNoBitmap);
    Load(second);
    EXPECT_EQ(pane->GetBackgroundStyle(), bsTiledAndScrolled);
    ASSERT_NE(pane->Background().GetImage(), nullptr);
    EXPECT_EQ(pane->Background().GetImage()->GetWidth(), 8);
}

TEST_F(RPXMLLayout, ReadingAppliesTakesOnlySaneValues) {
    struct Case {
        const char* attributes;
        int32_t leftMargin;
        int32_t maxTextWidth;
    };
    for (const Case& c : {Case{"leftmargin=\"12\" maxtextwidth=\"400\"", 12, 400},
                          Case{"leftmargin=\"abc\" maxtextwidth=\"\"", 5, 0},
                          Case{"leftmargin=\"-40\" maxtextwidth=\"2000000000\"", 0, 32000},
                          Case{"LEFTMARGIN=\"99999\"", 1000, 0}}) {
        SCOPED_TRACE(c.attributes);
        pane->LeftMargin = 5;
        pane->MaxTextWidth = 0;
        Load(Body(c.attributes));
        EXPECT_EQ(pane->LeftMargin, c.leftMargin);
        EXPECT_EQ(pane->MaxTextWidth, c.maxTextWidth);
    }
}

TEST_F(RPXMLLayout, NothingChangesWithoutLoadBackground) {
    xml.LoadBackground = false;
    pane->Color = gui::clRed;
    Load(Body("backstyle=\"stretch\" backcolor=\"clBlue\" leftmargin=\"44\" bidimode=\"rtl\""));
    EXPECT_EQ(pane->Color, gui::clRed);
    EXPECT_EQ(pane->GetBackgroundStyle(), bsNoBitmap);
    EXPECT_EQ(pane->LeftMargin, 5);
    EXPECT_EQ(pane->GetBiDiMode(), rpbdUnspecified);
}

TEST_F(RPXMLLayout, DefaultPictureFormatFlags) {
    pane->RTFOptions.Exclude(rprtfSaveBitmapDefault);
    pane->RTFOptions.Include(rprtfSaveEMFDefault);
    Load(Body("rtfdefaultimgformat=\"WMF\""));
    EXPECT_FALSE(pane->RTFOptions.Contains(rprtfSaveBitmapDefault));
    EXPECT_FALSE(pane->RTFOptions.Contains(rprtfSaveEMFDefault));
    Load(Body("rtfdefaultimgformat=\"bmp\" rtftransformjpeg=\"0\""));
    EXPECT_TRUE(pane->RTFOptions.Contains(rprtfSaveBitmapDefault));
    EXPECT_TRUE(pane->RTFOptions.Contains(rprtfSaveJpegAsJpeg));
}

TEST_F(RPXMLLayout, PrintSettingsRoundTripAndRejectBadValues) {
    gui::TPrinter printer;
    TRPPrint print(printer);
    print.LeftMarginMM = 31;
    print.MirrorMargins = true;
    print.TransparentBackground = true;
    xml.RPPrint = &print;
    xml.SavePrint = true;
    const std::string text = Save();
    EXPECT_NE(text.find("<print bottommargin=\"20\" leftmargin=\"31\" rightmargin=\"20\" "
                        "topmargin=\"20\" headermarginy=\"10\" footermarginy=\"10\" "
                        "mirrormargins=\"1\" previewcorrect=\"1\" printback=\"0\""),
              std::string::npos)
        << text;
    TRPPrint read(printer);
    xml.RPPrint = &read;
    xml.LoadPrint = true;
    Load(text);
    EXPECT_EQ(read.LeftMarginMM, 31);
    EXPECT_TRUE(read.MirrorMargins);
    EXPECT_TRUE(read.TransparentBackground);
    Load(Body("", "<print leftmargin=\"abc\" topmargin=\"-3\" rightmargin=\"100000\" "
                  "printback=\"1\"/>"));
    EXPECT_EQ(read.LeftMarginMM, 31);
    EXPECT_EQ(read.TopMarginMM, 0);
    EXPECT_EQ(read.RightMarginMM, 500);
    EXPECT_FALSE(read.TransparentBackground);
}

} // namespace
