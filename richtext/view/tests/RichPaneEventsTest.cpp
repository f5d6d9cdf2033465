// The view's document raises the view's events: what each answers with and
// without a handler, and the paths where they matter (hints under the
// mouse, links written into HTML and RTF).
#include "RichPaneTestSupport.h"
#include "richtext/view/RichPane.h"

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

} // namespace
