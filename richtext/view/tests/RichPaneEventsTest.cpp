// The view's document raises the view's events: what each answers with and
// without a handler, and the paths where they matter (hints under the
// mouse, links written into HTML and RTF, pictures left out of RPF).
#include "RichPaneTestSupport.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/ImageList.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Streams.h"
#include "richtext/interchange/RPWriterHooks.h"
#include "richtext/model/RPGraphicItem.h"
#include "richtext/model/tests/RPToolTestSupport.h"

#include "richtext/view/RichPane.h"
#include <fstream>
#include <functional>

using namespace richtext;
using namespace richtext::testing;

namespace {

// Drives the view's events, mostly by calling the document's Do methods directly and comparing the
// answers with and without a handler set on the pane. The remaining tests reach the same events by
// real paths: a mouse move, saving HTML and RTF, and a round trip through RPF. Each test gets a
// freshly shown pane, so handlers left set do not carry over to the next. The sheet is declared
// before the pane and so outlives it.
class RichPaneEvents : public GuiTest {
protected:
    void SetUp() override {
        pane = ShowPane<TRichPane>(sheet, 300, 200);
        ASSERT_TRUE(pane);
    }
    TRichPaneRPData& Data() { return pane->RPData(); }

    TRPStyle sheet;
    std::unique_ptr<TRichPane> pane;
};

TEST_F(RichPaneEvents, ALinkedPictureIsShownToTheHandlerAsAHotOne) {
    const std::vector<std::pair<int32_t, int32_t>> kinds = {{rpsPicture, rpsHotPicture},
                                                            {rpsBullet, rpsHotspot},
                                                            {3, 3},
                                                            {rpsHotPicture, rpsHotPicture}};
    // The run without a handler comes first. Both runs must give the same style, because the
    // handler only records what it sees: a picture becomes a hot picture and a bullet a hotspot,
    // while style 3 and a hot picture stay as they are.
    for (bool handled : {false, true}) {
        int32_t seen = 0;
        pane->OnReadHyperlink = nullptr;
        if (handled)
            pane->OnReadHyperlink = [&](TCustomRichPane&, const std::string&, const std::string&,
                                        TRPLoadFormat, int32_t& StyleNo, TRPTag&,
                                        std::string&) { seen = StyleNo; };
        for (auto [read, shown] : kinds) {
            int32_t styleNo = read;
            TRPTag tag;
            std::string name;
            Data().DoReadHyperlink("x.htm", "", rplfRTF, styleNo, tag, name);
            EXPECT_EQ(styleNo, shown) << read;
            if (handled) {
                // The style was already converted when the handler was called; converting it
                // afterwards would show rpsPicture here.
                EXPECT_EQ(seen, shown) << read;
            }
        }
    }
}

TEST_F(RichPaneEvents, AnItemsHintGoesThroughOnItemHintToTheDefault) {
    pane->AddText("with tip", 0, 0);
    pane->AddText("without", 0, 0);
    pane->GetItem(0)->Hint = "tip";
    auto hint = [&](int32_t ItemNo) {
        // The text starts out stale to show that the call replaces it and does not append to it or
        // keep it.
        std::string text = "stale";
        Data().DoItemHint(Data(), ItemNo, text, "default");
        return text;
    };
    EXPECT_EQ(hint(0), "tip");
    EXPECT_EQ(hint(1), "default");
    EXPECT_EQ(hint(-1), "default");
    pane->OnItemHint = [](TCustomRichPane&, TCustomRPData& RPData, int32_t ItemNo,
                          std::string& Text) {
        // The handler receives the item's own hint, not the default. Item 1 has none, so its text
        // becomes "" + "+" + "without"; the default is filled in only when the text is still empty
        // after the handler.
        Text = ItemNo == 0 ? "" : Text + "+" + RPData.GetRawItemText(ItemNo);
    };
    EXPECT_EQ(hint(0), "default"); // emptied by the handler
    EXPECT_EQ(hint(1), "+without");
    // The handler is not asked about item -1: its answer would contain a "+".
    EXPECT_EQ(hint(-1), "default");
}

TEST_F(RichPaneEvents, TheMouseOverAnItemShowsItsHint) {
    pane->Options.Include(rpoShowItemHints);
    pane->AddText("hinted text", 0, 0);
    pane->GetItem(0)->Hint = "tip";
    pane->FormatDocument();
    // The first draw item gives the position of the text, known only after formatting. The point
    // lies 5 pixels in from its left edge and halfway down, so it hits the item itself.
    const TRPDrawLineInfo& item = *Data().DrawLines.GetItem(0);
    QTest::mouseMove(pane->Widget(), QPoint(item.Left + 5, item.Top + item.Height / 2));
    EXPECT_EQ(pane->GetHint(), "tip");
}

TEST_F(RichPaneEvents, LinksAreWrittenWithTheirHintsAndTheURLsAskedFor) {
    RPInstallWriters();
    pane->AddText("the link", 3, 0);
    pane->GetItem(0)->Hint = "tip";
    pane->FormatDocument();
    // Collects the item number of each address asked for, so that the number of questions can be
    // checked as well as the links written.
    std::vector<int32_t> asked;
    pane->OnURLNeeded = [&](TCustomRichPane&, int32_t Id, std::string& URL) {
        asked.push_back(Id);
        URL = "http://x";
    };
    auto rtf = [&] {
        rtl::TMemoryStream stream;
        EXPECT_TRUE(pane->SaveRTFToStream(stream, false));
        return stream.DataString();
    };
    const std::string file = TempPath("view", "link.htm");
    // Each call saves to the same file again and reads the whole page back, so the result reflects
    // the hint and the handlers set at that moment.
    auto html = [&] {
        EXPECT_TRUE(pane->SaveHTML(file, "Link", "img", {}));
        std::ifstream page(file);
        return std::string(std::istreambuf_iterator<char>(page), {});
    };
    EXPECT_NE(html().find("<a href=\"http://x\" title=\"tip\">"), std::string::npos);
    // The literal stands for two backslashes before the "o" in the stream: the field's \o switch
    // has its backslash escaped, as RTF text requires.
    EXPECT_NE(rtf().find("HYPERLINK \"http://x\" \\\\o \"tip\""), std::string::npos);
    // One question per save, each for item 0: the page first, then the RTF.
    EXPECT_EQ(asked, (std::vector<int32_t>{0, 0}));
    // A letter beyond ASCII is escaped once, as RTF text; the page writes
    // Czech quotes in its own code page, as it writes its text.
    pane->GetItem(0)->Hint = rtl::Utf8ToAnsi("čau");
    EXPECT_NE(rtf().find("\\\\o \"\\'e8au\""), std::string::npos) << rtf();
    pane->GetItem(0)->Hint = rtl::Utf8ToAnsi("„čau“");
    EXPECT_NE(html().find(rtl::Utf8ToAnsi("title=\"„čau“\"")), std::string::npos);
    pane->GetItem(0)->Hint = "tip";

    // A handler that writes links itself is given the hint and no target.
    pane->OnWriteHyperlink = [](TCustomRichPane&, int32_t, TCustomRPData&, int32_t, TRPSaveFormat,
                                std::string& Target, std::string& Extras) {
        EXPECT_EQ(Target, "");
        Target = "own.htm";
        Extras += " class=x";
    };
    EXPECT_NE(html().find("<a href=\"own.htm\" title=\"tip\" class=x>"), std::string::npos);
    // The four are the two saves counted above plus one RTF and one HTML save with the Czech
    // hints. The rtf() streamed after that RTF check runs only if the check fails, so it adds none
    // here.
    EXPECT_EQ(asked.size(), 4u) << "the handler writes the link: no address is asked";
    std::remove(file.c_str());
}

// The questions the document asks its view, each answered by the view's
// handler: the answer without a handler, the answer the handler gives
// (built from what it was given), and whether AssignEvents copies it.
struct TQuestion {
    const char* Name;
    // Takes the document as a parameter, so the same question can be put to this view and later to
    // another one.
    std::function<std::string(TRichPaneRPData&)> Ask;
    std::string Unhandled, Handled;
    bool Copied;
};

TEST_F(RichPaneEvents, EachQuestionOfTheDocumentReachesItsHandler) {
    pane->AddText("text", 0, 0);
    // The handlers compare the control and the picture by address, and the question about the list
    // does the same with its result, so these must be the very objects passed through, not copies.
    // The tag is compared by value.
    rtl::TComponent control;
    gui::TCustomImageList list;
    const gui::TBitmap picture(2, 2);
    TRPTag tag;
    tag.Text = "t";
    std::vector<std::string> told;
    const std::vector<TQuestion> questions = {
        {"RPF picture",
         [&](TRichPaneRPData& D) { return D.DoRPFPictureNeeded("pic", tag) ? "given" : ""; }, "",
         "given", true},
        {"RPF control",
         [&](TRichPaneRPData& D) { return D.DoRPFControlNeeded("ctl", tag) ? "given" : ""; }, "",
         "given", true},
        {"RPF image list",
         [&](TRichPaneRPData& D) { return D.DoRPFImageListNeeded(7) == &list ? "given" : ""; }, "",
         "given", true},
        {"component",
         [&](TRichPaneRPData& D) { return D.DoSaveComponentToFile("dir/", control, rpsfRTF); }, "",
         "dir/ 2", true},
        {"item",
         [&](TRichPaneRPData& D) {
             std::string output;
             const bool own = D.DoSaveItemToFile("dir/", D, 0, rpsfHTML, true, output);
             // The method returns true when the handler has done the saving, that is, when it
             // cleared DoDefault.
             return (own ? "own " : "default ") + output;
         },
         "default ", "own 0 1 1", true},
        {"HTML picture",
         [&](TRichPaneRPData& D) {
             std::string location;
             // Starts as false, yet the answer without a handler is "default": the method sets the
             // flag itself before anyone is asked.
             bool doDefault = false;
             D.DoHTMLSaveImage(D, -1, "dir/", gui::clRed, location, doDefault);
             return location + (doDefault ? " default" : " own");
         },
         " default", "dir/-1 own", true},
        {"picture",
         [&](TRichPaneRPData& D) {
             std::string location;
             bool doDefault = false;
             // The counter goes in and out by reference. The handler uses 4 in the name and raises
             // it to 5, so "dir/img45" reads as the location "dir/img4" followed by the new
             // counter 5.
             int32_t counter = 4;
             D.DoSaveImage2(picture, rpsfHTML, "dir/", "img", counter, location, doDefault);
             return location + std::to_string(counter) + (doDefault ? " default" : " own");
         },
         "4 default", "dir/img45 own", true},
        {"RTF extra",
         [&](TRichPaneRPData& D) {
             return D.DoSaveRTFExtra(rp_rtfs_TextStyle, nullptr, 2, -1, true);
         },
         "", "0 2 -1 1", false},
        {"HTML extra", [&](TRichPaneRPData& D) { return D.DoSaveHTMLExtra(rp_thms_Body, true); },
         "", "2 1", false},
        {"paragraph", [&](TRichPaneRPData& D) { return D.DoSaveParaToHTML(3, true, false); }, "",
         "3 1 0", true},
        {"progress",
         [&](TRichPaneRPData& D) {
             D.DoProgress(rploLoading, rppstgRunning, 50);
             // The answer tells only whether a handler is set; what the handler was given goes
             // into the told list and is checked separately.
             return D.HasProgressHandler() ? "has" : "";
         },
         "", "has", false},
        {"item action",
         [&](TRichPaneRPData& D) {
             std::string text = "new";
             // The document is also passed as the last argument, through which the handler looks
             // up the item's number.
             D.DoItemAction(rpiaTextModifying, D.GetItem(0), text, &D);
             return text;
         },
         "new", "new!", true},
    };
    // This round must run before any handler is assigned below, as it records the answers the
    // document gives on its own.
    for (const TQuestion& q : questions)
        EXPECT_EQ(q.Ask(Data()), q.Unhandled) << q.Name;

    pane->OnRPFPictureNeeded = [&](TCustomRichPane&, const std::string& Name, const TRPTag& Tag,
                                   std::unique_ptr<gui::TGraphic>& Graphic) {
        // Answers only if the name and the tag arrive unchanged, so "given" proves the arguments
        // as well as the call. The handlers for controls and image lists work the same way.
        if (Name == "pic" && Tag == tag) Graphic = std::make_unique<gui::TBitmap>(1, 1);
    };
    pane->OnRPFControlNeeded = [&](TCustomRichPane&, const std::string& Name, const TRPTag& Tag,
                                   std::unique_ptr<rtl::TComponent>& Control) {
        if (Name == "ctl" && Tag == tag) Control = std::make_unique<rtl::TComponent>();
    };
    pane->OnRPFImageListNeeded = [&](TCustomRichPane&, int64_t Tag, gui::TCustomImageList*& List) {
        if (Tag == 7) List = &list;
    };
    pane->OnSaveComponentToFile = [&](TCustomRichPane&, const std::string& Path,
                                      rtl::TComponent& Control, TRPSaveFormat Format,
                                      std::string& Output) {
        if (&Control == &control) Output = Path + " " + std::to_string(Format);
    };
    pane->OnSaveItemToFile = [](TCustomRichPane&, const std::string&, TCustomRPData&,
                                int32_t ItemNo, TRPSaveFormat Format, bool Unicode,
                                std::string& Output, bool& DoDefault) {
        // A "?" would appear in the output if the flag did not arrive as true, and the comparison
        // would fail.
        Output = std::to_string(ItemNo) + " " + std::to_string(Format) + " " +
                 std::to_string(Unicode) + (DoDefault ? "" : "?");
        DoDefault = false;
    };
    pane->OnHTMLSaveImage = [](TCustomRichPane&, TCustomRPData&, int32_t ItemNo,
                               const std::string& Path, gui::TColor Color, std::string& Location,
                               bool& DoDefault) {
        // The location is filled in only when the colour and a true flag arrive; otherwise it
        // stays empty and the answer would be just " own".
        if (Color == gui::clRed && DoDefault) Location = Path + std::to_string(ItemNo);
        DoDefault = false;
    };
    pane->OnSaveImage2 = [&](TCustomRichPane&, const gui::TGraphic& Graphic, TRPSaveFormat,
                             const std::string& Path, const std::string& Prefix, int32_t& Counter,
                             std::string& Location, bool& DoDefault) {
        if (&Graphic == &picture && DoDefault) Location = Path + Prefix + std::to_string(Counter++);
        DoDefault = false;
    };
    pane->OnSaveRTFExtra = [](TCustomRichPane&, TRPRTFSaveArea Area, rtl::TPersistent*,
                              int32_t Index1, int32_t Index2, bool InStyleSheet,
                              std::string& Code) {
        Code = std::to_string(Area) + " " + std::to_string(Index1) + " " + std::to_string(Index2) +
               " " + std::to_string(InStyleSheet);
    };
    pane->OnSaveHTMLExtra = [](TCustomRichPane&, TRPHTMLSaveArea Area, bool CSS,
                               std::string& Code) {
        Code = std::to_string(Area) + " " + std::to_string(CSS);
    };
    pane->OnSaveParaToHTML = [](TCustomRichPane&, int32_t ItemNo, bool Start, bool CSS,
                                std::string& Code) {
        Code = std::to_string(ItemNo) + " " + std::to_string(Start) + " " + std::to_string(CSS);
    };
    pane->OnProgress = [&](TCustomRichPane&, TRPLongOperation, TRPProgressStage Stage,
                           uint8_t Percent) {
        told.push_back(std::to_string(Stage) + " " + std::to_string(Percent));
    };
    pane->OnItemAction = [](TCustomRichPane&, TRPItemAction Action, TCustomRPItemInfo* Item,
                            std::string& Text, TCustomRPData* RPData) {
        // Items carry no number here, so the document is asked for it. RPData is a pointer and is
        // checked before use.
        if (Action == rpiaTextModifying && RPData && RPData->GetItemNo(Item) == 0) Text += "!";
    };
    for (const TQuestion& q : questions)
        EXPECT_EQ(q.Ask(Data()), q.Handled) << q.Name;
    // One entry means the handler ran once. It is checked before the second view is asked the same
    // questions.
    EXPECT_EQ(told, std::vector<std::string>{"1 50"});

    // A view taking over the handlers answers as this one does.
    TRichPane other;
    // The other view needs an item 0 of its own, because the item questions refer to the document
    // they are put to.
    other.AddText("text", 0, 0);
    other.AssignEvents(*pane);
    // The RTF extra, HTML extra and progress handlers are not taken over, so those three questions
    // must get their unhandled answers here.
    for (const TQuestion& q : questions)
        EXPECT_EQ(q.Ask(other.RPData()), q.Copied ? q.Handled : q.Unhandled) << q.Name;
}

TEST_F(RichPaneEvents, PicturesLeftOutOfRPFAreAskedForByName) {
    auto bitmap = std::make_unique<gui::TBitmap>(8, 6);
    // The name given to the item is what the document later asks for, since it is written even
    // when the picture is not.
    pane->AddItem("logo", TRPGraphicItemInfo::CreateWith(&Data(), std::move(bitmap), rpvaBaseline));
    // Must come before saving: it keeps the picture's data out of the stream, so that loading has
    // to ask for it.
    pane->RPFOptions.Exclude(rpfoSavePicturesBody);
    rtl::TMemoryStream stream;
    ASSERT_TRUE(pane->SaveRPFToStream(stream, false));
    std::vector<std::string> asked;
    pane->OnRPFPictureNeeded = [&](TCustomRichPane&, const std::string& Name, const TRPTag&,
                                   std::unique_ptr<gui::TGraphic>& Graphic) {
        asked.push_back(Name);
        // Hands over a new picture through the unique_ptr, with the same 8 x 6 size as the one
        // left out.
        Graphic = std::make_unique<gui::TBitmap>(8, 6);
    };
    stream.SetPosition(0);
    ASSERT_TRUE(pane->LoadRPFFromStream(stream));
    EXPECT_EQ(asked, std::vector<std::string>{"logo"});
    // The pane still held the saved item when loading began. A count of 1 shows that loading
    // replaces the content; adding to it would give 2.
    ASSERT_EQ(pane->GetItemCount(), 1);
    ASSERT_NE(pane->GetItem(0)->GetImage(), nullptr);
    // The width can only come from the handler's bitmap, as the stream holds no picture data.
    EXPECT_EQ(pane->GetItem(0)->GetImage()->GetWidth(), 8);
}

} // namespace
