// The view's document raises the view's events: what each answers with and
// without a handler, and the paths where they matter (hints under the
// mouse, links written into HTML and RTF).
#include "RichPaneTestSupport.h"
#include "platform/rtl/Streams.h"
#include "richtext/interchange/RPWriterHooks.h"
#include "richtext/model/tests/RPToolTestSupport.h"

#include "richtext/view/RichPane.h"
#include <fstream>

using namespace richtext;
using namespace richtext::testing;

namespace {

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
        std::string text = "stale";
        Data().DoItemHint(Data(), ItemNo, text, "default");
        return text;
    };
    EXPECT_EQ(hint(0), "tip");
    EXPECT_EQ(hint(1), "default");
    EXPECT_EQ(hint(-1), "default");
    pane->OnItemHint = [](TCustomRichPane&, TCustomRPData& RPData, int32_t ItemNo,
                          std::string& Text) {
        Text = ItemNo == 0 ? "" : Text + "+" + RPData.GetRawItemText(ItemNo);
    };
    EXPECT_EQ(hint(0), "default"); // emptied by the handler
    EXPECT_EQ(hint(1), "+without");
    EXPECT_EQ(hint(-1), "default");
}

TEST_F(RichPaneEvents, TheMouseOverAnItemShowsItsHint) {
    pane->Options.Include(rpoShowItemHints);
    pane->AddText("hinted text", 0, 0);
    pane->GetItem(0)->Hint = "tip";
    pane->FormatDocument();
    const TRPDrawLineInfo& item = *Data().DrawLines.GetItem(0);
    QTest::mouseMove(pane->Widget(), QPoint(item.Left + 5, item.Top + item.Height / 2));
    EXPECT_EQ(pane->GetHint(), "tip");
}

TEST_F(RichPaneEvents, LinksAreWrittenWithTheirHintsAndTheURLsAskedFor) {
    RPInstallWriters();
    pane->AddText("the link", 3, 0);
    pane->GetItem(0)->Hint = "tip";
    pane->FormatDocument();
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
    auto html = [&] {
        EXPECT_TRUE(pane->SaveHTML(file, "Link", "img", {}));
        std::ifstream page(file);
        return std::string(std::istreambuf_iterator<char>(page), {});
    };
    EXPECT_NE(html().find("<a href=\"http://x\" title=\"tip\">"), std::string::npos);
    EXPECT_NE(rtf().find("HYPERLINK \"http://x\" \\\\o \"tip\""), std::string::npos);
    EXPECT_EQ(asked, (std::vector<int32_t>{0, 0}));

    // A handler that writes links itself is given the hint and no target.
    pane->OnWriteHyperlink = [](TCustomRichPane&, int32_t, TCustomRPData&, int32_t, TRPSaveFormat,
                                std::string& Target, std::string& Extras) {
        EXPECT_EQ(Target, "");
        Target = "own.htm";
        Extras += " class=x";
    };
    EXPECT_NE(html().find("<a href=\"own.htm\" title=\"tip\" class=x>"), std::string::npos);
    EXPECT_EQ(asked.size(), 2u);
    std::remove(file.c_str());
}

} // namespace
